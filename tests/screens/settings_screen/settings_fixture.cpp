/*
 * Reads the status text and buttons of the screen's cards by searching the live widgets on every
 * call, so no pointer is kept across a rebuild. Methods that go through _screen need make_screen()
 * first; a button not found gives null.
 */
#include "tests/screens/settings_screen/settings_fixture.h"

#include <QLabel>

QString SettingsScreenTest::status_text() const {
    return _screen->_ai_status_label != nullptr ? _screen->_ai_status_label->text() : QString();
}

QStringList SettingsScreenTest::ai_buttons() const {
    QStringList Texts;
    for (const QPushButton* Button : _screen->_ai_card->findChildren<QPushButton*>()) {
        Texts.append(Button->text());
    }
    return Texts;
}

QPushButton* SettingsScreenTest::ai_button(const QString& Text) const {
    return card_button(_screen->_ai_card, Text);
}

QPushButton* SettingsScreenTest::card_button(const ProfileCard* Card, const QString& Text) {
    for (QPushButton* Button : Card->findChildren<QPushButton*>()) {
        if (Button->text() == Text) {
            return Button;
        }
    }
    return nullptr;
}
