/*
 * Looks up the AI card's status text and push buttons in the live widget tree on each call, so a
 * test sees the card as last rebuilt; the screen must be made first.
 */
#include "tests/screens/settings/settings_fixture.h"

#include <QLabel>

QString SettingsScreenTest::status_text() const {
    return ai_status_label(*_screen) != nullptr ? ai_status_label(*_screen)->text() : QString();
}

QStringList SettingsScreenTest::ai_buttons() const {
    QStringList Texts;
    for (const QPushButton* Button : ai_card(*_screen)->findChildren<QPushButton*>()) {
        Texts.append(Button->text());
    }
    return Texts;
}

QPushButton* SettingsScreenTest::ai_button(const QString& Text) const {
    return card_button(ai_card(*_screen), Text);
}

// The text must match exactly; the first match wins, and null means no such button.
QPushButton* SettingsScreenTest::card_button(const ProfileCard* Card, const QString& Text) {
    for (QPushButton* Button : Card->findChildren<QPushButton*>()) {
        if (Button->text() == Text) {
            return Button;
        }
    }
    return nullptr;
}
