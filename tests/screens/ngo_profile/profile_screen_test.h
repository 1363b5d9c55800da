#pragma once

#include <gtest/gtest.h>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QTextEdit>
#include <memory>

#include "screens/ngo_profile/screen.h"
#include "storage/repositories/ngo_profile_repository.h"
#include "tests/screens/ngo_profile/profile_dialog_test.h"
#include "tests/support/ngo_profile_screen_probe.h"
#include "widgets/kit/widgets_common.h"

// The profile screen on a stored profile, shown offscreen at the size of the program's
// window, with the dialogs' fixture (pinned clock, answered boxes and dialogs).
class ProfileScreenTest : public ProfileDialogTest {
protected:
    void TearDown() override {
        _screen.reset();
        ProfileDialogTest::TearDown();
    }

    // Stores Profile as the default organisation's and opens the screen on it.
    NGOProfileScreen& open_screen(const NGOProfile& Profile = NGOProfile()) {
        NGOProfileRepository().save(Profile);
        _screen = std::make_unique<NGOProfileScreen>();
        _screen->resize(1280, 800);
        _screen->show();
        return *_screen;
    }

    static NGOProfile stored() { return NGOProfileRepository().get_by_organization().value(); }

    // The card of that title the grid holds now.
    ProfileCard* card(const QString& Title) const {
        for (ProfileCard* Card : NGOProfileScreenProbe::profile_cards(*_screen)) {
            if (Card->key() == Title) {
                return Card;
            }
        }
        ADD_FAILURE() << "no card " << Title.toStdString();
        return nullptr;
    }

    // The labels a card shows below its header and above its footer, in order.
    static QList<QLabel*> body_labels(const ProfileCard* Card) {
        QList<QLabel*> Labels;
        for (QLabel* Label : Card->findChildren<QLabel*>()) {
            if (Label != Card->title_label && Label != Card->gain_label && Label != Card->badge_label &&
                Label != Card->footer_label) {
                Labels.append(Label);
            }
        }
        return Labels;
    }

    static QStringList body_texts(const ProfileCard* Card) {
        QStringList Texts;
        for (const QLabel* Label : body_labels(Card)) {
            Texts.append(Label->text());
        }
        return Texts;
    }

    static QPushButton* button(const ProfileCard* Card, const QString& Text) {
        for (QPushButton* Button : Card->findChildren<QPushButton*>()) {
            if (Button->text() == Text) {
                return Button;
            }
        }
        return nullptr;
    }

    // Clicks the card's button of that text where a person sees it: once every card of
    // the grid has grown to the size its content asks for.
    void click(const QString& Title, const QString& Text) {
        const bool IsLaidOut = QTest::qWaitFor([this] {
            for (const ProfileCard* Card : NGOProfileScreenProbe::profile_cards(*_screen)) {
                if (Card->height() < Card->minimumSizeHint().height()) {
                    return false;
                }
            }
            return true;
        });
        ASSERT_TRUE(IsLaidOut);
        QPushButton* Button = button(card(Title), Text);
        ASSERT_NE(Button, nullptr) << Title.toStdString() << " has no " << Text.toStdString();
        QTest::mouseClick(Button, Qt::LeftButton);
    }

    QTextEdit* editor(const QString& Title) const { return card(Title)->findChild<QTextEdit*>(); }

    // Replaces the open editor's text by typing.
    void type_into(const QString& Title, const QString& Text) {
        QTextEdit* Editor = editor(Title);
        ASSERT_NE(Editor, nullptr) << Title.toStdString() << " is not being edited";
        Editor->selectAll();
        QTest::keyClick(Editor, Qt::Key_Delete);
        type_on(Editor, Text);
    }

    // Types Text key by key; line breaks and tabs as their keys.
    static void type_on(QTextEdit* Editor, const QString& Text) {
        for (const QChar Character : Text) {
            if (Character == QLatin1Char('\n')) {
                QTest::keyClick(Editor, Qt::Key_Return);
            } else if (Character == QLatin1Char('\t')) {
                QTest::keyClick(Editor, Qt::Key_Tab);
            } else {
                QTest::keyClicks(Editor, QString(Character));
            }
        }
    }

    static bool footer_shown(const ProfileCard* Card) { return !Card->footer_label->isHidden(); }

    inline static const QString EDIT = QStringLiteral("\u270F\uFE0F Edit");
    inline static const QString SAVE = QStringLiteral("\U0001F4BE Save");
    inline static const QString CANCEL = QStringLiteral("\u2716 Cancel");
    inline static const QString POLISH = QStringLiteral("\u2728 Polish wording (offline AI)");
    inline static const QString MISSION = QStringLiteral("Mission");
    inline static const QString VISION = QStringLiteral("Vision & Values");

    std::unique_ptr<NGOProfileScreen> _screen;
};
