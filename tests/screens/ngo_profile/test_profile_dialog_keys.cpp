/*
 * Shows profile dialogs without a blocking exec, sends key and mouse events to the widgets that
 * the probes hand out, then checks the dialog's result, visibility and values. Message boxes
 * raised on the way are answered by a handler that answer_boxes_with installs, which also records
 * their titles in _asked. A test that expects a question must install its answer before it sends
 * the key. Values are read with value_of, which still works after the dialog has closed because
 * the object outlives its window.
 */
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <functional>

#include "screens/ngo_profile/ai_preferences_dialog.h"
#include "screens/ngo_profile/dialogs.h"
#include "tests/screens/ngo_profile/profile_dialog_test.h"
#include "tests/support/ai_preferences_dialog_probe.h"
#include "tests/support/identity_dialogs_probe.h"
#include "utils/json_text.h"
#include "widgets/chip_field.h"
#include "widgets/kit/widgets_common.h"

// The profile dialogs as a person drives them with the keyboard: Enter in a line field
// saves, Enter in a chip field adds the chip and nothing else, text left in a chip field is
// kept on Save, and Escape asks before it throws typed text away.

namespace {

NGOProfile named_profile() {
    NGOProfile Profile;
    Profile.NGOName = QStringLiteral("Asha Shiksha Trust");
    return Profile;
}

// Takes the first line edit found among the field's descendants. The result is null if there is
// none, and callers use it unchecked.
QLineEdit* chip_input(ChipField* Field) {
    return Field->findChild<QLineEdit*>();
}

// The value of one field in the dialog's result, as the profile stores it.
JsonValue value_of(const ProfileEditDialog& Dialog, const QString& Field) {
    // The local keeps the values alive for the whole loop; looping straight over
    // get_values().pairs() could leave a reference into a destroyed temporary.
    const ProfileValues Values = Dialog.get_values();
    for (const auto& [Name, Value] : Values.pairs()) {
        if (Name == Field) {
            return Value;
        }
    }
    // ADD_FAILURE marks the test failed but lets it go on, as a function that returns a value
    // cannot use the fatal ASSERT forms. The caller then compares against a default JsonValue.
    ADD_FAILURE() << "no value for " << Field.toStdString();
    return {};
}

QStringList texts_of(const JsonValue& Value) {
    QStringList Texts;
    for (const JsonValue& Each : Value.items()) {
        Texts.append(Each.to_string());
    }
    return Texts;
}

}  // namespace

class ProfileDialogKeys : public ProfileDialogTest {
protected:
    // Message boxes are answered with Answer and their titles recorded.
    void answer_boxes_with(QMessageBox::StandardButton Answer) {
        DialogHandlers Handlers;
        // The returned button code is what the asking code sees as the person's choice. The lambda
        // holds this, so it must not outlive the fixture.
        Handlers.Exec = [this, Answer](QDialog& Dialog) {
            _asked.append(Dialog.windowTitle());
            return static_cast<int>(Answer);
        };
        _answers.reset();  // the earlier answers go first, so they restore the fixture's handlers
        // Assigning without the reset above would build the new guard first and destroy the old
        // one second, and the old one's restore would then undo the new handlers.
        _answers = std::make_unique<ScopedDialogHandlers>(Handlers);
    }

    void TearDown() override {
        // Guards unwind in reverse order: this one goes before the base fixture takes down its own
        // state.
        _answers.reset();
        ProfileDialogTest::TearDown();
    }

    QStringList _asked;
    // Null until a test calls answer_boxes_with; until then the base fixture's handlers stay in
    // force.
    std::unique_ptr<ScopedDialogHandlers> _answers;
};

TEST_F(ProfileDialogKeys, EnterInALineFieldSavesWhatWasTyped) {
    ContactIdentityDialog Dialog(named_profile());
    Dialog.show();
    IdentityDialogsProbe::tagline_input(Dialog)->setFocus();
    QTest::keyClicks(IdentityDialogsProbe::tagline_input(Dialog), QStringLiteral("Every child reads"));
    QTest::keyClick(IdentityDialogsProbe::tagline_input(Dialog), Qt::Key_Return);
    EXPECT_EQ(Dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(Dialog.isVisible());
    EXPECT_EQ(value_of(Dialog, QStringLiteral("Tagline")).to_string(), QStringLiteral("Every child reads"));
}

TEST_F(ProfileDialogKeys, EnterInAChipFieldAddsTheChipAndTextLeftTypedIsKeptOnSave) {
    FocusSdgsDialog Dialog(named_profile());
    Dialog.show();
    QLineEdit* Input = chip_input(IdentityDialogsProbe::focus_chip_field(Dialog));
    Input->setFocus();
    QTest::keyClicks(Input, QStringLiteral("Girls' education"));
    QTest::keyClick(Input, Qt::Key_Return);
    // Save is the default button, so a Return that got past the chip field would have accepted and
    // hidden the dialog.
    EXPECT_TRUE(Dialog.isVisible());
    EXPECT_EQ(IdentityDialogsProbe::focus_chip_field(Dialog)->values(),
              QStringList{QStringLiteral("Girls' education")});
    EXPECT_TRUE(Input->text().isEmpty());

    // No Return follows, so this text is still pending when Save is clicked and has to become the
    // second focus area, after the existing chip.
    QTest::keyClicks(Input, QStringLiteral("Adult literacy"));
    QTest::mouseClick(Dialog.findChild<QPushButton*>(QStringLiteral("CardSaveButton")), Qt::LeftButton);
    EXPECT_EQ(Dialog.result(), QDialog::Accepted);
    EXPECT_EQ(texts_of(value_of(Dialog, QStringLiteral("FocusAreas"))),
              (QStringList{QStringLiteral("Girls' education"), QStringLiteral("Adult literacy")}));
}

TEST_F(ProfileDialogKeys, EnterInPreferredTermsAddsOnlyTheChip) {
    AIPreferencesDialog Dialog(named_profile());
    Dialog.show();
    // Counted before typing, so the check holds however many rows the dialog starts with. An
    // unchanged count at the end shows that Return did not also add a banned term.
    const int BannedRows = banned_terms_table(Dialog)->row_widgets().size();
    QLineEdit* Input = chip_input(preferred_terms_chip_field(Dialog));
    Input->setFocus();
    QTest::keyClicks(Input, QStringLiteral("learners"));
    QTest::keyClick(Input, Qt::Key_Return);
    EXPECT_TRUE(Dialog.isVisible());
    EXPECT_EQ(preferred_terms_chip_field(Dialog)->values(), QStringList{QStringLiteral("learners")});
    EXPECT_EQ(banned_terms_table(Dialog)->row_widgets().size(), BannedRows);
}

TEST_F(ProfileDialogKeys, SaveIsTheDefaultButtonOfEveryProfileDialog) {
    const NGOProfile Profile = named_profile();
    std::vector<std::unique_ptr<ProfileEditDialog>> Dialogs;
    Dialogs.push_back(std::make_unique<ContactIdentityDialog>(Profile));
    Dialogs.push_back(std::make_unique<FocusSdgsDialog>(Profile));
    Dialogs.push_back(std::make_unique<GeographyDialog>(Profile));
    Dialogs.push_back(std::make_unique<AIPreferencesDialog>(Profile));
    for (const auto& Dialog : Dialogs) {
        // Counting instead of stopping at the first match makes both no default button and two
        // default buttons fail.
        int Defaults = 0;
        for (QPushButton* Button : Dialog->findChildren<QPushButton*>()) {
            if (Button->isDefault()) {
                ++Defaults;
                EXPECT_EQ(Button->text(), QStringLiteral("\U0001F4BE Save")) << Dialog->windowTitle().toStdString();
            }
        }
        EXPECT_EQ(Defaults, 1) << Dialog->windowTitle().toStdString();
    }
}

// Opened from its card, a dialog puts the caret in its first field, so the keys go there
// and not to a button that Enter would press. (The AI preferences open on choices.)
TEST_F(ProfileDialogKeys, TheFirstFieldTakesTheKeysWhenADialogOpens) {
    const NGOProfile Profile = named_profile();
    std::vector<std::unique_ptr<ProfileEditDialog>> Dialogs;
    Dialogs.push_back(std::make_unique<ContactIdentityDialog>(Profile));
    Dialogs.push_back(std::make_unique<FocusSdgsDialog>(Profile));
    Dialogs.push_back(std::make_unique<GeographyDialog>(Profile));
    for (const auto& Dialog : Dialogs) {
        SCOPED_TRACE(Dialog->windowTitle().toStdString());
        Dialog->show();
        // The widget that takes the keys once the window is active.
        QWidget* Focused = Dialog->focusWidget();
        // Fatal, because the next line dereferences the pointer in its failure message.
        ASSERT_NE(Focused, nullptr);
        EXPECT_TRUE(is_text_entry(Focused)) << Focused->metaObject()->className();
        Dialog->close();
    }
    FocusSdgsDialog Focus(Profile);
    Focus.show();
    // The loop accepts any text entry; this pins the exact one, the input inside the focus chip
    // field.
    EXPECT_EQ(Focus.focusWidget(), chip_input(IdentityDialogsProbe::focus_chip_field(Focus)));
}

TEST_F(ProfileDialogKeys, EscapeClosesAtOnceWhenNothingWasTyped) {
    answer_boxes_with(QMessageBox::Cancel);
    ContactIdentityDialog Dialog(named_profile());
    Dialog.show();
    QTest::keyClick(IdentityDialogsProbe::tagline_input(Dialog), Qt::Key_Escape);
    // The Cancel answer would have kept the dialog open, so a needless question would show up both
    // here and in the visibility check.
    EXPECT_TRUE(_asked.isEmpty());
    EXPECT_FALSE(Dialog.isVisible());
    EXPECT_EQ(Dialog.result(), QDialog::Rejected);
}

TEST_F(ProfileDialogKeys, EscapeAsksBeforeTypedTextIsLost) {
    struct Case {
        const char* Name;
        // Leaves unsaved input in the dialog; the two cases differ in whether that input has
        // become a chip yet.
        std::function<void(FocusSdgsDialog&)> Type;
    };
    const QList<Case> Cases = {
        {"a chip added",
         [](FocusSdgsDialog& Dl) {
             add_chip_by_typing(IdentityDialogsProbe::focus_chip_field(Dl), QStringLiteral("Water"));
         }},
        {"text left in a chip field",
         [](FocusSdgsDialog& Dl) {
             // Without Return, "Wat" stays plain text in the input and is not among the chips, yet
             // it must count as a change.
             QTest::keyClicks(chip_input(IdentityDialogsProbe::focus_chip_field(Dl)), QStringLiteral("Wat"));
         }},
    };
    for (const Case& Each : Cases) {
        SCOPED_TRACE(Each.Name);
        // Both cases share one fixture, so titles recorded in the first would otherwise still be
        // in the list when the second compares it with a single title.
        _asked.clear();
        answer_boxes_with(QMessageBox::Cancel);
        FocusSdgsDialog Dialog(named_profile());
        Dialog.show();
        Each.Type(Dialog);
        QTest::keyClick(chip_input(IdentityDialogsProbe::focus_chip_field(Dialog)), Qt::Key_Escape);
        // Comparing the whole list also proves that one Escape asks exactly once.
        EXPECT_EQ(_asked, QStringList{QStringLiteral("Discard changes?")});
        EXPECT_TRUE(Dialog.isVisible());

        answer_boxes_with(QMessageBox::Discard);
        // Cancel left the input in place, so the same key raises the question again, and this time
        // the answer lets the dialog close as rejected.
        QTest::keyClick(chip_input(IdentityDialogsProbe::focus_chip_field(Dialog)), Qt::Key_Escape);
        EXPECT_FALSE(Dialog.isVisible());
        EXPECT_EQ(Dialog.result(), QDialog::Rejected);
    }
}
