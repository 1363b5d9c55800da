/*
 * Drives a real sign-up page through its widgets and checks what a person would see and what ends
 * up in the account store. The fixture builds a fresh, active page for each test. AuthProbe
 * reaches the page's inner widgets and checks, so the tests can type, click and read errors
 * directly. Simple tests look at one rule at a time, such as dial codes, phone digits or password
 * strength. The longest one follows a submitted form through the recovery code dialog into the
 * user repository and the current session, then submits again on the state that is left.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "auth/auth_service.h"
#include "desktop/look/theme.h"
#include "desktop/registry/screen_factory.h"
#include "screens/auth/recovery_code_dialog.h"
#include "screens/auth/signup_screen.h"
#include "screens/auth/widgets_common.h"
#include "storage/repositories/user_repository.h"
#include "tests/support/auth_probe.h"
#include "tests/support/destroy_while_typing.h"
#include "tests/support/temp_home.h"
#include "widgets/dialogs.h"
#include "widgets/feedback.h"
#include "widgets/searchable_combo_box.h"

using namespace signup;

namespace {

// Looks at isHidden() rather than isVisible(), so the answer depends on the label's own state and
// not on whether its window is on screen. The cross and space are part of the label's text, so
// callers pass the bare message.
bool is_showing(const FieldError* Error, const QString& Message) {
    return !Error->isHidden() && Error->text() == QStringLiteral("✕ ") + Message;
}

// Owns the page under test and the helpers that act on it. Tests that check focus rely on the
// window having been made active here.
class SignUpScreenTest : public TempHomeTest {
protected:
    // The base fixture is set up before the page is built, and TearDown() undoes the two in
    // reverse.
    void SetUp() override {
        TempHomeTest::SetUp();
        _page = std::make_unique<SignUpScreen>();
        _page->resize(576, 700);
        _page->show();
        // hasFocus() and focusWidget() only report a field in the active window, so each test
        // waits for activation. A failed assertion here skips the test body instead of letting
        // every focus check fail.
        QApplication::setActiveWindow(_page.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(_page.get()));
    }
    void TearDown() override {
        // The page goes before the service it works with is reset. After a test that has given the
        // page away, this reset() acts on an empty pointer and does nothing.
        _page.reset();
        AuthService::reset_instance_for_tests();
        TempHomeTest::TearDown();
    }

    // Types as a person would (each keystroke edits the field), then leaves with Return.
    static void type_and_leave(QLineEdit* Field, const QString& Text) {
        Field->setFocus();
        // Selecting the old text makes the first key replace it, so a field can be reused from
        // case to case.
        Field->selectAll();
        // keyClicks() with an empty string sends no key at all, so emptying the field needs a
        // Backspace on the selection.
        if (Text.isEmpty()) {
            QTest::keyClick(Field, Qt::Key_Backspace);
        } else {
            QTest::keyClicks(Field, Text);
        }
        // In a line edit, Return ends editing as leaving does but keeps the focus there. That is
        // why a test can look at the check's result and still expect hasFocus().
        QTest::keyClick(Field, Qt::Key_Return);
    }

    QString dial_code() const { return AuthProbe::dial_code_combo(*_page)->current_value().toString(); }
    // Reads the secondary text of the selected row, because countries can share a code and the
    // code alone doesn't tell which row is chosen.
    QString dial_code_country() const {
        return AuthProbe::dial_code_combo(*_page)
            ->itemData(AuthProbe::dial_code_combo(*_page)->currentIndex(), ROLE_SECONDARY_TEXT)
            .toString();
    }

    // Values are padded, mixed in case and punctuated on purpose, so that a stored account shows
    // what was normalised. The calling code is not set here: it comes from Kenya as +254 unless a
    // code was picked before. setText() does not end editing, so filling the form does not run the
    // checks made on leaving a field.
    void fill_valid_form() {
        AuthProbe::full_name_input(*_page)->setText(QStringLiteral("  Amina Okafor "));
        AuthProbe::email_input(*_page)->setText(QStringLiteral(" Amina@Example.ORG "));
        AuthProbe::organization_input(*_page)->setText(QStringLiteral(" Lake Basin Trust "));
        AuthProbe::country_combo(*_page)->set_current_value(QStringLiteral("Kenya"));
        AuthProbe::phone_number_input(*_page)->setText(QStringLiteral("(0700) 123-456"));
        AuthProbe::password_input(*_page)->setText(QStringLiteral(" river-bend-42 "));
        AuthProbe::confirm_password_input(*_page)->setText(QStringLiteral(" river-bend-42 "));
    }

    // Reset in TearDown(), or moved out by a test that destroys the page itself.
    std::unique_ptr<SignUpScreen> _page;
};

}  // namespace

TEST_F(SignUpScreenTest, StartsEmptyWithNamedFieldsInReadingOrder) {
    EXPECT_EQ(AuthProbe::country_combo(*_page)->current_value().toString(), QStringLiteral("India"));
    EXPECT_EQ(dial_code(), QStringLiteral("+91"));
    // With no password there is nothing to rate, so the bar is hidden and the hint stands without
    // a strength in front of it.
    EXPECT_TRUE(AuthProbe::strength_bar(*_page)->isHidden());
    EXPECT_FALSE(AuthProbe::password_hint(*_page)->isHidden());
    EXPECT_EQ(AuthProbe::password_hint(*_page)->text(), PASSWORD_HINT);
    for (const auto& Rule : AuthProbe::field_rules(*_page)) {
        EXPECT_TRUE(Rule.Error->isHidden());
    }
    EXPECT_EQ(AuthProbe::password_toggle_button(*_page)->text(), QStringLiteral("Show"));
    EXPECT_EQ(AuthProbe::submit_button(*_page)->text(), QStringLiteral("Create account"));
    // The button is enabled even on an empty form, because the checks run when it is pressed.
    EXPECT_TRUE(AuthProbe::submit_button(*_page)->isEnabled());

    // The suffix is added once, whatever happens later.
    _page->reset();
    // Two resets in a row would expose a suffix added on each one, as in "Email, required,
    // required". The calling code box carries no suffix at all.
    _page->reset();
    const QList<QPair<QWidget*, QString>> Names{
        {AuthProbe::full_name_input(*_page), "Full name, required"},
        {AuthProbe::email_input(*_page), "Email, required"},
        {AuthProbe::organization_input(*_page), "Organization name, required"},
        {AuthProbe::country_combo(*_page), "Country, required"},
        {AuthProbe::phone_number_input(*_page), "Phone number, required"},
        {AuthProbe::password_input(*_page), "Password, required"},
        {AuthProbe::confirm_password_input(*_page), "Confirm password, required"},
        {AuthProbe::dial_code_combo(*_page), "Country calling code"},
    };
    for (const auto& [Widget, Name] : Names) {
        EXPECT_EQ(Widget->accessibleName(), Name);
    }

    // Tab walks the form in reading order.
    const QList<QWidget*> Order{AuthProbe::email_input(*_page),
                                AuthProbe::organization_input(*_page),
                                AuthProbe::country_combo(*_page),
                                AuthProbe::dial_code_combo(*_page),
                                AuthProbe::phone_number_input(*_page),
                                AuthProbe::password_input(*_page),
                                AuthProbe::password_toggle_button(*_page),
                                AuthProbe::confirm_password_input(*_page),
                                AuthProbe::submit_button(*_page),
                                AuthProbe::sign_in_link(*_page)};
    // The walk starts from the full name field, which has the focus again after reset(). Without
    // that start every later comparison would be off.
    ASSERT_TRUE(AuthProbe::full_name_input(*_page)->hasFocus());
    for (QWidget* Expected : Order) {
        // Each Tab goes to whatever holds the focus now, so the stops are chained: one wrong stop
        // also shifts the ones after it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), Expected) << Expected->accessibleName().toStdString();
    }

    QSignalSpy SwitchSpy(_page.get(), &SignUpScreen::SwitchToLoginRequested);
    QTest::mouseClick(AuthProbe::sign_in_link(*_page), Qt::LeftButton);
    EXPECT_EQ(SwitchSpy.count(), 1);
}

// Country and calling code have values from the start or by choice, so they don't count as typing.
// Neither does a name made of spaces.
TEST_F(SignUpScreenTest, HasTypedAnythingCountsTextFieldsOnly) {
    EXPECT_FALSE(_page->has_typed_anything());
    AuthProbe::country_combo(*_page)->set_current_value(QStringLiteral("Kenya"));
    AuthProbe::dial_code_combo(*_page)->set_current_value(QStringLiteral("+44"));
    AuthProbe::full_name_input(*_page)->setText(QStringLiteral("   "));
    EXPECT_FALSE(_page->has_typed_anything());
    // Each field is filled alone and cleared again, which proves that any one of them is enough by
    // itself.
    for (QLineEdit* Field : {AuthProbe::full_name_input(*_page), AuthProbe::email_input(*_page),
                             AuthProbe::organization_input(*_page), AuthProbe::phone_number_input(*_page),
                             AuthProbe::password_input(*_page), AuthProbe::confirm_password_input(*_page)}) {
        Field->setText(QStringLiteral(" x "));
        EXPECT_TRUE(_page->has_typed_anything()) << Field->accessibleName().toStdString();
        Field->clear();
    }
}

TEST_F(SignUpScreenTest, DialCodeFollowsTheCountryUntilThePersonPicksOne) {
    AuthProbe::country_combo(*_page)->set_current_value(QStringLiteral("Kenya"));
    EXPECT_EQ(dial_code(), QStringLiteral("+254"));
    // An Indian number is the phone's example only with India's calling code.
    EXPECT_FALSE(AuthProbe::phone_number_input(*_page)->placeholderText().contains(QStringLiteral("98765")));
    AuthProbe::country_combo(*_page)->set_current_value(QStringLiteral("India"));
    EXPECT_EQ(AuthProbe::phone_number_input(*_page)->placeholderText(), QStringLiteral("98765 43210"));
    // Canada shares +1 with the United States, and the row that ends up selected is the one
    // labelled United States.
    AuthProbe::country_combo(*_page)->set_current_value(QStringLiteral("Canada"));
    EXPECT_EQ(dial_code(), QStringLiteral("+1"));
    EXPECT_EQ(dial_code_country(), QStringLiteral("United States"));
    // The error is put up by hand so that the next country change can be seen to take it down.
    AuthProbe::country_error(*_page)->show_for(MESSAGE_COUNTRY, false);
    // "Other" brings no calling code of its own, so the +1 from Canada stays.
    AuthProbe::country_combo(*_page)->set_current_value(QStringLiteral("Other"));
    EXPECT_EQ(dial_code(), QStringLiteral("+1"));
    EXPECT_TRUE(AuthProbe::country_error(*_page)->isHidden());

    // Picked by the person: a country change leaves it.
    AuthProbe::dial_code_combo(*_page)->set_current_value(QStringLiteral("+44"));
    // Nepal alone would give +977, as the reset below shows. The +44 set on the box itself counts
    // as the person's pick and wins.
    AuthProbe::country_combo(*_page)->set_current_value(QStringLiteral("Nepal"));
    EXPECT_EQ(dial_code(), QStringLiteral("+44"));

    // reset() keeps the country and makes the code follow it again.
    _page->reset();
    EXPECT_EQ(AuthProbe::country_combo(*_page)->current_value().toString(), QStringLiteral("Nepal"));
    EXPECT_EQ(dial_code(), QStringLiteral("+977"));
    AuthProbe::country_combo(*_page)->set_current_value(QStringLiteral("Kenya"));
    EXPECT_EQ(dial_code(), QStringLiteral("+254"));
    AuthProbe::country_combo(*_page)->set_current_value(QStringLiteral("Other"));
    // Changing to "Other" leaves the previous code alone, but reset() chooses the code afresh, and
    // with no code for the country it falls back to the default.
    _page->reset();
    EXPECT_EQ(dial_code(), DEFAULT_DIAL_CODE);
}

// Digits are kept as typed and not converted to ASCII. Superscript and circled digits count too,
// while Ⅻ and ½ are numbers but not digits, so "Ⅻ ½ call me" gives an empty string.
TEST_F(SignUpScreenTest, PhoneDigitsKeepEveryDigitOfAnyScript) {
    const struct {
        QString Typed;
        QString Digits;
    } Cases[] = {
        {"+91 98765-43210", "919876543210"},
        {"(0700) 123 456", "0700123456"},
        {"९८७६ ٤٥ １２", "९८७६٤٥１２"},
        {"²³ ①", "²³①"},
        {"Ⅻ ½ call me", ""},
        {"", ""},
    };
    for (const auto& Case : Cases) {
        AuthProbe::phone_number_input(*_page)->setText(Case.Typed);
        EXPECT_EQ(AuthProbe::phone_digits(*_page), Case.Digits) << Case.Typed.toStdString();
        // Extracting the digits must not rewrite what the person sees in the field.
        EXPECT_EQ(AuthProbe::phone_number_input(*_page)->text(), Case.Typed);
    }
    // Mathematical digits lie outside the Basic Multilingual Plane.
    AuthProbe::phone_number_input(*_page)->setText(QString::fromUcs4(U"\U0001D7D9\U0001D7DA-3"));
    // Each of the two digits is a surrogate pair in a QString. Testing one QChar at a time would
    // see only halves and drop them, so the expected text is five code units: two pairs and the 3.
    EXPECT_EQ(AuthProbe::phone_digits(*_page), QString::fromUcs4(U"\U0001D7D9\U0001D7DA3"));
}

// Rows run in order on one page, and later rows depend on earlier ones. The password row
// "abcdefg1" leaves its text behind, so the confirmation "abcdefg2" fails and "abcdefg1" passes.
TEST_F(SignUpScreenTest, EachFieldIsCheckedOnLeavingAndClearedOnTyping) {
    // Exactly as long as the name field allows, so it tests the upper edge; "A" and "Al" test the
    // lower one. Spaces around the name are not counted, which is why "  A  " fails as well.
    const QString Eighty(80, QLatin1Char('a'));
    const struct {
        QLineEdit* Field;
        FieldError* Error;
        QString Typed;
        QString Message;  // "" when the field passes
    } Cases[] = {
        {AuthProbe::full_name_input(*_page), AuthProbe::full_name_error(*_page), "A", MESSAGE_FULL_NAME},
        {AuthProbe::full_name_input(*_page), AuthProbe::full_name_error(*_page), "  A  ", MESSAGE_FULL_NAME},
        {AuthProbe::full_name_input(*_page), AuthProbe::full_name_error(*_page), "Al", ""},
        {AuthProbe::full_name_input(*_page), AuthProbe::full_name_error(*_page), Eighty, ""},
        {AuthProbe::email_input(*_page), AuthProbe::email_error(*_page), " a@b.org ", ""},
        {AuthProbe::email_input(*_page), AuthProbe::email_error(*_page), "a@b", MESSAGE_EMAIL},
        {AuthProbe::email_input(*_page), AuthProbe::email_error(*_page), "   ", MESSAGE_EMAIL},
        {AuthProbe::organization_input(*_page), AuthProbe::organization_error(*_page), "   ", MESSAGE_ORGANIZATION},
        {AuthProbe::phone_number_input(*_page), AuthProbe::phone_error(*_page), "call me", MESSAGE_PHONE},
        {AuthProbe::phone_number_input(*_page), AuthProbe::phone_error(*_page), "ext 1", ""},
        {AuthProbe::password_input(*_page), AuthProbe::password_error(*_page), "abcdefg", MESSAGE_PASSWORD},
        {AuthProbe::password_input(*_page), AuthProbe::password_error(*_page), "abcdefg1", ""},
        {AuthProbe::confirm_password_input(*_page), AuthProbe::confirm_error(*_page), "abcdefg2", MESSAGE_CONFIRM},
        {AuthProbe::confirm_password_input(*_page), AuthProbe::confirm_error(*_page), "abcdefg1", ""},
    };
    for (const auto& Case : Cases) {
        type_and_leave(Case.Field, Case.Typed);
        // The row before may have left this field's error showing, so a hidden error also proves
        // that typing or passing took it down.
        if (Case.Message.isEmpty()) {
            EXPECT_TRUE(Case.Error->isHidden()) << Case.Typed.toStdString();
        } else {
            EXPECT_TRUE(is_showing(Case.Error, Case.Message)) << Case.Typed.toStdString();
            // Leaving never moves the focus.
            EXPECT_TRUE(Case.Field->hasFocus());
        }
    }
    // The message is compared with its literal text, so rewording the constant has to be a
    // deliberate change here as well.
    EXPECT_EQ(MESSAGE_EMAIL, QStringLiteral("Enter an email address like name@example.org."));
    EXPECT_EQ(AuthProbe::email_input(*_page)->placeholderText(), EXAMPLE_EMAIL);
    EXPECT_EQ(AuthProbe::full_name_input(*_page)->maxLength(), 80);
    EXPECT_EQ(AuthProbe::phone_number_input(*_page)->maxLength(), 20);

    // A shown error goes at the first keystroke; leaving the emptied field shows nothing.
    type_and_leave(AuthProbe::full_name_input(*_page), QStringLiteral("A"));
    ASSERT_FALSE(AuthProbe::full_name_error(*_page)->isHidden());
    // An emptied field is treated differently from one holding only spaces: "   " in the email row
    // above does get an error. Required but empty fields are caught by the full check instead.
    type_and_leave(AuthProbe::full_name_input(*_page), QString());
    EXPECT_TRUE(AuthProbe::full_name_error(*_page)->isHidden());

    // The hint and the password error never show together.
    type_and_leave(AuthProbe::password_input(*_page), QStringLiteral("short"));
    EXPECT_FALSE(AuthProbe::password_error(*_page)->isHidden());
    EXPECT_TRUE(AuthProbe::password_hint(*_page)->isHidden());
    // The password is now "shortx", still too short, so the error has gone because of the
    // keystroke and not because the text passes.
    QTest::keyClick(AuthProbe::password_input(*_page), Qt::Key_X);
    EXPECT_TRUE(AuthProbe::password_error(*_page)->isHidden());
    EXPECT_FALSE(AuthProbe::password_hint(*_page)->isHidden());
}

TEST_F(SignUpScreenTest, FullCheckMarksEveryFailureAndFocusesTheFirst) {
    fill_valid_form();
    AuthProbe::full_name_input(*_page)->setText(QStringLiteral("A"));
    AuthProbe::phone_number_input(*_page)->setText(QStringLiteral("none"));
    // The focus starts on a field that is neither of the failing ones, so finding it on the full
    // name shows that the check moved it there. Full name comes before phone in the form, so it
    // wins.
    AuthProbe::organization_input(*_page)->setFocus();
    EXPECT_FALSE(AuthProbe::validate_all(*_page));
    EXPECT_TRUE(is_showing(AuthProbe::full_name_error(*_page), MESSAGE_FULL_NAME));
    EXPECT_TRUE(is_showing(AuthProbe::phone_error(*_page), MESSAGE_PHONE));
    EXPECT_TRUE(AuthProbe::email_error(*_page)->isHidden());
    EXPECT_TRUE(AuthProbe::full_name_input(*_page)->hasFocus());

    fill_valid_form();
    // Index -1 means no country is selected, which the ordinary choices in the list cannot
    // produce.
    AuthProbe::country_combo(*_page)->setCurrentIndex(-1);
    EXPECT_FALSE(AuthProbe::validate_all(*_page));
    EXPECT_TRUE(is_showing(AuthProbe::country_error(*_page), MESSAGE_COUNTRY));
    // This error was showing after the check above, so the state of each field follows its present
    // value.
    EXPECT_TRUE(AuthProbe::full_name_error(*_page)->isHidden());
    EXPECT_TRUE(AuthProbe::country_combo(*_page)->hasFocus());

    fill_valid_form();
    // Two empty passwords match each other, so only the password field is marked and the
    // confirmation stays quiet.
    AuthProbe::password_input(*_page)->clear();
    AuthProbe::confirm_password_input(*_page)->clear();
    EXPECT_FALSE(AuthProbe::validate_all(*_page));
    EXPECT_TRUE(is_showing(AuthProbe::password_error(*_page), MESSAGE_PASSWORD));
    EXPECT_TRUE(AuthProbe::confirm_error(*_page)->isHidden());
    EXPECT_TRUE(AuthProbe::password_hint(*_page)->isHidden());

    // A mismatch with an empty confirm field stays through password changes.
    AuthProbe::password_input(*_page)->setText(QStringLiteral("abcdefg1"));
    // The password passes by itself now, and the empty confirmation no longer matches it.
    EXPECT_FALSE(AuthProbe::validate_all(*_page));
    EXPECT_TRUE(is_showing(AuthProbe::confirm_error(*_page), MESSAGE_CONFIRM));
    AuthProbe::password_input(*_page)->setText(QStringLiteral("abcdefg12"));
    EXPECT_FALSE(AuthProbe::confirm_error(*_page)->isHidden());
    // With text in the confirm field a password change clears it, without a new check.
    AuthProbe::confirm_password_input(*_page)->setText(QStringLiteral("zzz"));
    AuthProbe::password_input(*_page)->setText(QStringLiteral("abcdefg123"));
    // "zzz" still differs from "abcdefg123", so the hidden error means it was cleared, not that
    // the fields match.
    EXPECT_TRUE(AuthProbe::confirm_error(*_page)->isHidden());

    fill_valid_form();
    // When everything passes, the check has no field to point to and leaves the focus where it
    // was.
    AuthProbe::phone_number_input(*_page)->setFocus();
    EXPECT_TRUE(AuthProbe::validate_all(*_page));
    for (const auto& Rule : AuthProbe::field_rules(*_page)) {
        EXPECT_TRUE(Rule.Error->isHidden());
    }
    EXPECT_TRUE(AuthProbe::phone_number_input(*_page)->hasFocus());
}

// "abcdefG1" is as long as "abcdefg1" and scores one higher for its capital letter; the
// twelve-character case reaches 3. Scores 0 and 1 share the danger colour, so the label is what
// tells them apart.
TEST_F(SignUpScreenTest, StrengthBarColourAndHintFollowTheScore) {
    const struct {
        QString Password;
        int Score;
        QString Label;
        QString Token;
    } Cases[] = {
        {"abc", 0, "Too weak", "danger"},
        {"abcdefg1", 1, "Weak", "danger"},
        {"abcdefG1", 2, "Medium", "warning"},
        {"abcdefghijK1", 3, "Strong", "success"},
    };
    for (const auto& Case : Cases) {
        AuthProbe::password_input(*_page)->setText(Case.Password);
        EXPECT_FALSE(AuthProbe::strength_bar(*_page)->isHidden());
        EXPECT_EQ(AuthProbe::strength_bar(*_page)->value(), Case.Score);
        // The colour is looked for in the style sheet text, so the spacing of the chunk rule has
        // to match exactly.
        EXPECT_TRUE(AuthProbe::strength_bar(*_page)->styleSheet().contains(
            QStringLiteral("QProgressBar::chunk { background:") + COLORS[Case.Token]))
            << Case.Password.toStdString();
        // For "abcdefg1" this reads "Strength: Weak. " followed by the usual hint, so the rating
        // never replaces the advice.
        EXPECT_EQ(AuthProbe::password_hint(*_page)->text(),
                  QStringLiteral("Strength: ") + Case.Label + QStringLiteral(". ") + PASSWORD_HINT);
    }
    AuthProbe::password_input(*_page)->clear();
    EXPECT_TRUE(AuthProbe::strength_bar(*_page)->isHidden());
    EXPECT_EQ(AuthProbe::password_hint(*_page)->text(), PASSWORD_HINT);

    // Show governs both password fields; reset() hides them again.
    QTest::mouseClick(AuthProbe::password_toggle_button(*_page), Qt::LeftButton);
    EXPECT_EQ(AuthProbe::password_input(*_page)->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(AuthProbe::confirm_password_input(*_page)->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(AuthProbe::password_toggle_button(*_page)->text(), QStringLiteral("Hide"));
    // The button's visible text is one word, while its accessible name says what is hidden. Both
    // have to change with each click.
    EXPECT_EQ(AuthProbe::password_toggle_button(*_page)->accessibleName(), QStringLiteral("Hide passwords"));
    _page->reset();
    EXPECT_EQ(AuthProbe::password_input(*_page)->echoMode(), QLineEdit::Password);
    EXPECT_EQ(AuthProbe::confirm_password_input(*_page)->echoMode(), QLineEdit::Password);
    EXPECT_EQ(AuthProbe::password_toggle_button(*_page)->accessibleName(), QStringLiteral("Show passwords"));
}

// Steps build on each other: an invalid form, the first account, the same address again, then a
// second account. The spy and the list of codes keep counting throughout, so the later counts also
// prove that nothing extra happened in between.
TEST_F(SignUpScreenTest, CreatesTheOwnerShowsTheCodeThenStaff) {
    QStringList ShownCodes;
    bool IsCursorBack = false;
    bool IsLeavingByEscape = false;
    DialogHandlers Handlers;
    // Stands in for running a dialog, since a real modal exec() would wait for a person. It writes
    // to the locals above by reference, so they have to outlive the handlers.
    Handlers.Exec = [&](QDialog& Dialog) {
        // Message boxes come through the same handler as the code dialog, so they are sorted out
        // first. Pressing the button by its label gives the answer a person would give who leaves
        // without saving the code.
        if (auto* Box = qobject_cast<QMessageBox*>(&Dialog)) {
            for (QAbstractButton* Button : Box->buttons()) {
                if (Button->text() == QStringLiteral("Continue without saving")) {
                    Button->click();
                }
            }
            return 0;
        }
        auto* CodeDialog = qobject_cast<RecoveryCodeDialog*>(&Dialog);
        EXPECT_NE(CodeDialog, nullptr);
        // Read while the dialog is up: the busy cursor must be gone before the person is asked to
        // do something. Checking only after sign-up would miss a cursor that was restored late.
        IsCursorBack = QApplication::overrideCursor() == nullptr;
        for (QLabel* Label : Dialog.findChildren<QLabel*>()) {
            // The label is found by its accessible name, so this also holds the code to being
            // announced under that name.
            if (Label->accessibleName() == QStringLiteral("Recovery code")) {
                ShownCodes.append(Label->text());
            }
        }
        // Set later in the test, so that one handler covers both ways of leaving the dialog.
        if (IsLeavingByEscape) {
            Dialog.reject();
        } else {
            Dialog.accept();
        }
        return Dialog.result();
    };
    ScopedDialogHandlers Scope(Handlers);
    QSignalSpy SignedUpSpy(_page.get(), &SignUpScreen::SignedUp);

    // An invalid form calls nothing but still clears an earlier form error.
    AuthProbe::form_error(*_page)->show_for(QStringLiteral("earlier"), false);
    QTest::mouseClick(AuthProbe::submit_button(*_page), Qt::LeftButton);
    EXPECT_TRUE(AuthProbe::form_error(*_page)->isHidden());
    EXPECT_TRUE(AuthProbe::submit_button(*_page)->isEnabled());
    EXPECT_TRUE(ShownCodes.isEmpty());

    fill_valid_form();
    QTest::mouseClick(AuthProbe::submit_button(*_page), Qt::LeftButton);
    // The count is asserted because the next line reads the first entry, which exists only if the
    // signal was sent.
    ASSERT_EQ(SignedUpSpy.count(), 1);
    EXPECT_EQ(SignedUpSpy.at(0).at(0).toString(), QStringLiteral("amina@example.org"));
    ASSERT_EQ(ShownCodes.size(), 1);
    EXPECT_EQ(ShownCodes[0].size(), 29);
    EXPECT_TRUE(IsCursorBack);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // After success the button stays disabled and keeps its busy text. Only reset() gives back the
    // normal state, as checked further down.
    EXPECT_FALSE(AuthProbe::submit_button(*_page)->isEnabled());
    EXPECT_EQ(AuthProbe::submit_button(*_page)->text(), QStringLiteral("Creating account…"));
    EXPECT_EQ(AuthProbe::submit_button(*_page)->toolTip(),
              QStringLiteral("Creating your account. This takes a moment"));

    // Values reach the store normalised, each in its own column.
    const std::optional<UserAccount> Owner = UserRepository().get_by_email(QStringLiteral("amina@example.org"));
    ASSERT_TRUE(Owner.has_value());
    EXPECT_EQ(Owner->FullName, QStringLiteral("Amina Okafor"));
    // The typed "(0700) 123-456" becomes 0700123456 and goes behind Kenya's +254. The leading zero
    // is kept.
    EXPECT_EQ(Owner->Phone, QStringLiteral("+2540700123456"));
    EXPECT_EQ(Owner->Country, QStringLiteral("Kenya"));
    EXPECT_EQ(Owner->OrganizationName, QStringLiteral("Lake Basin Trust"));
    // The first account in the store becomes the owner.
    EXPECT_EQ(Owner->Role, ROLE_OWNER);
    // The password is not trimmed, unlike the other texts: it has to match with its outer spaces,
    // against a hash rather than stored text.
    EXPECT_TRUE(check_secret(QStringLiteral(" river-bend-42 "), Owner->PasswordHash));
    // Signing up also signs the person in, so a session exists without a visit to the login page.
    const std::optional<JsonValue> Session = AuthService::instance().current_session();
    ASSERT_TRUE(Session.has_value());
    EXPECT_EQ(Session->value(QStringLiteral("email")).to_string(), QStringLiteral("amina@example.org"));

    // The same address again: the service's refusal, everything else kept.
    _page->reset();
    EXPECT_EQ(AuthProbe::submit_button(*_page)->text(), QStringLiteral("Create account"));
    fill_valid_form();
    AuthProbe::phone_number_input(*_page)->setFocus();
    QTest::mouseClick(AuthProbe::submit_button(*_page), Qt::LeftButton);
    // The form holds the address in mixed case with spaces around it, yet it is recognised as the
    // one stored in lower case.
    EXPECT_TRUE(is_showing(AuthProbe::form_error(*_page), MESSAGE_ACCOUNT_EXISTS));
    EXPECT_TRUE(AuthProbe::submit_button(*_page)->isEnabled());
    EXPECT_EQ(AuthProbe::submit_button(*_page)->text(), QStringLiteral("Create account"));
    EXPECT_TRUE(AuthProbe::submit_button(*_page)->toolTip().isEmpty());
    // The field keeps what was typed; normalising applies to the value sent on and not to the text
    // on screen.
    EXPECT_EQ(AuthProbe::email_input(*_page)->text(), QStringLiteral(" Amina@Example.ORG "));
    EXPECT_EQ(SignedUpSpy.count(), 1);
    // A refused sign-up creates no recovery code, so no dialog may have run.
    EXPECT_EQ(ShownCodes.size(), 1);

    // A second account is Staff; leaving the code dialog by Escape still signs up once.
    IsLeavingByEscape = true;
    // Only the address changes. The other fields still hold the values from the refused attempt.
    AuthProbe::email_input(*_page)->setText(QStringLiteral("joseph@example.org"));
    // With no calling code selected, the phone number is stored as its digits alone, without a
    // plus sign, as checked below.
    AuthProbe::dial_code_combo(*_page)->setCurrentIndex(-1);
    QTest::mouseClick(AuthProbe::submit_button(*_page), Qt::LeftButton);
    ASSERT_EQ(SignedUpSpy.count(), 2);
    EXPECT_EQ(SignedUpSpy.at(1).at(0).toString(), QStringLiteral("joseph@example.org"));
    EXPECT_EQ(ShownCodes.size(), 2);
    const std::optional<UserAccount> Staff = UserRepository().get_by_email(QStringLiteral("joseph@example.org"));
    ASSERT_TRUE(Staff.has_value());
    EXPECT_EQ(Staff->Role, ROLE_STAFF);
    EXPECT_EQ(Staff->Phone, QStringLiteral("0700123456"));
    // The new account takes over the current session from the first one.
    EXPECT_EQ(AuthService::instance().current_session()->value(QStringLiteral("email")).to_string(),
              QStringLiteral("joseph@example.org"));
}

// An unexpected failure in the store leaves the page as an exception. On the way out the cursor
// and the button must be restored, or the person could not try again.
TEST_F(SignUpScreenTest, AFailingStoreGivesTheButtonBack) {
    // The account store turns into a folder after the page has its service.
    const QString DbPath = UserRepository().db_path();
    ASSERT_TRUE(QFile::remove(DbPath));
    // A folder in the file's place makes the store impossible to open as a database, while its
    // path still exists.
    ASSERT_TRUE(QDir().mkpath(DbPath));
    fill_valid_form();
    // Uses click() instead of a simulated mouse press, which would deliver an event: Qt does not
    // support exceptions thrown out of event handlers.
    EXPECT_ANY_THROW(AuthProbe::submit_button(*_page)->click());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(AuthProbe::submit_button(*_page)->isEnabled());
    EXPECT_EQ(AuthProbe::submit_button(*_page)->text(), QStringLiteral("Create account"));
    // The form error is for refusals by the service, so a failure that is thrown leaves it hidden.
    EXPECT_TRUE(AuthProbe::form_error(*_page)->isHidden());
}

TEST_F(SignUpScreenTest, RegisteredUnderItsScreenKey) {
    register_signup_screen();
    // The factory hands back a plain QWidget that is owned here, so the cast is what proves which
    // page was made.
    const std::unique_ptr<QWidget> Made = ScreenFactory::create(QStringLiteral("SignUp"));
    EXPECT_NE(qobject_cast<SignUpScreen*>(Made.get()), nullptr);
}

TEST_F(SignUpScreenTest, GoesDownWholeWithThePasswordConfirmationHalfTyped) {
    // The confirmation's check reads the page's other password box.
    QLineEdit* Confirmation = nullptr;
    // Both password fields hide their text at the start, so both match. The loop keeps the last
    // match and does not stop at the first.
    for (QLineEdit* Field : _page->findChildren<QLineEdit*>()) {
        if (Field->echoMode() == QLineEdit::Password) {
            Confirmation = Field;
        }
    }
    // The pointer is looked up before the page is moved away, since the field belongs to the page
    // and dies with it.
    destroy_while_typing(std::move(_page), Confirmation, QStringLiteral("25"));
}
