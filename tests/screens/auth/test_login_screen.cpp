/*
 * Drives a real LoginScreen with mouse and key events and checks what a person would see or have
 * in focus next. A typical test adds an account, opens the page in a HostedPage, acts on it
 * through AuthProbe, which hands out the page's widgets and inner steps, and reads the result
 * straight away. shown() builds the text an error should have and showing() reads the text it has,
 * so the two are compared throughout. The service's count of wrong passwords carries over from one
 * attempt to the next within a test, so the order of attempts matters. Lockout seconds pass by
 * calling the tick by hand, not by waiting.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>
#include <ostream>

#include "auth/auth_service.h"
#include "screens/auth/forgot_password_dialog.h"
#include "screens/auth/login_screen.h"
#include "tests/support/auth_probe.h"
#include "tests/support/local_accounts.h"
#include "widgets/dialogs.h"
#include "widgets/feedback.h"

using namespace login;

namespace {

// Already trimmed and in lower case. Tests type variants with spaces and capitals and expect them
// to reach this same account.
const QString EMAIL = QStringLiteral("amina@example.org");
const QString PASSWORD = QStringLiteral("river-bend-42");

// A FieldError puts this mark and a space in front of its message, so expected texts need the same
// prefix before they can be compared with text().
QString shown(const QString& Message) {
    return QStringLiteral("✕ ") + Message;
}

// The message a FieldError shows, or "" while it is hidden.
QString showing(const FieldError* Error) {
    // Visibility is asked relative to the window, so an error counts as showing when nothing
    // between it and the window is hidden, whatever the state of the window itself.
    return Error->isVisibleTo(Error->window()) ? Error->text() : QString();
}

// The page in a dialog of its own, as the sign-in window holds it: Return in a field also
// reaches the dialog's default button.
struct HostedPage {
    QDialog Window;
    // Not deleted here: adding it to the layout makes it a child of Window, which deletes it when
    // the host goes out of scope.
    LoginScreen* Page;

    HostedPage() : Page(new LoginScreen()) {
        auto* Layout = new QVBoxLayout(&Window);
        Layout->setContentsMargins(0, 0, 0, 0);
        Layout->addWidget(Page);
        Window.resize(600, 700);
        Page->reset();
        Window.show();
        // As the sign-in window does on every showing: the page's own default button is
        // the dialog's, not whichever button the dialog would pick by itself.
        AuthProbe::sign_in_button(*Page)->setDefault(false);
        // Turning the flag off first makes this a real change even if the button was already
        // marked as default, so the dialog is told about it again.
        AuthProbe::sign_in_button(*Page)->setDefault(true);
        QApplication::setActiveWindow(&Window);
        // QApplication::focusWidget() only reports a widget of the active window, so the focus
        // checks depend on this wait. It is EXPECT because the ASSERT macros return from the
        // function, which a constructor does not allow.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&Window));
    }

    // Fills both fields, replacing what they held, and clicks the button as a person would. The
    // click is handled before mouseClick returns, so callers check the answer on the next line.
    // While a lockout has the button disabled, this is no way to start an attempt.
    void attempt(const QString& Email, const QString& Password) {
        AuthProbe::email_input(*Page)->setText(Email);
        AuthProbe::password_input(*Page)->setText(Password);
        QTest::mouseClick(AuthProbe::sign_in_button(*Page), Qt::LeftButton);
    }
};

class LoginScreenTest : public AuthScreenTest {};

}  // namespace

TEST(LoginMessages, LockoutMessageCountsInPlainDigits) {
    EXPECT_EQ(lockout_message(60), QStringLiteral("Too many wrong passwords. For your security, try again in 60 s."));
    // A number formatted for a locale could come out as "1,234"; four digits are the shortest
    // count that would show such a separator.
    EXPECT_EQ(lockout_message(1234),
              QStringLiteral("Too many wrong passwords. For your security, try again in 1234 s."));
}

// Each row dirties every part of the page that reset() has to put back, calls it once, and checks
// that only the typed address and the "keep signed in" choice survive.
TEST_F(LoginScreenTest, ResetPrefillsTheLatestAddressOnlyIntoAnEmptyFieldAndFocusesWhereTypingGoesNext) {
    const struct {
        const char* Name;
        bool HasAccounts;
        QString Typed;
        QString ExpectedEmail;
        // False only where the address field is still empty after the reset; once it holds
        // something, even three spaces, the password is what comes next.
        bool FocusOnPassword;
    } Cases[] = {
        {"no account", false, QString(), QString(), false},
        {"latest sign-in suggested", true, QString(), EMAIL, true},
        {"typed address kept", true, QStringLiteral("Other@Example.org"), QStringLiteral("Other@Example.org"), true},
        {"spaces count as filled", true, QStringLiteral("   "), QStringLiteral("   "), true},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // The fixture was already set up before the body began, so it is torn down first and then
        // set up anew for this row. The last SetUp is matched by the TearDown that runs after the
        // body.
        TearDown();
        SetUp();
        if (Case.HasAccounts) {
            add_quick_account(QStringLiteral("early@example.org"), PASSWORD,
                              QStringLiteral("2026-01-01T10:00:00+00:00"));
            // The latest sign-in is added between an older one and an account without a sign-in
            // time, so picking the first or the last account would give the wrong address.
            add_quick_account(EMAIL, PASSWORD, QStringLiteral("2026-06-01T10:00:00+00:00"));
            add_quick_account(QStringLiteral("never@example.org"), PASSWORD);
        }
        // Made inside the loop, so the window and its page are gone before the next row tears the
        // fixture down.
        HostedPage Host;
        LoginScreen* Page = Host.Page;
        // HostedPage has already run reset() once and may have filled in the address. Writing the
        // row's text, empty in the first two rows, gives the second call its own prefill to do.
        AuthProbe::email_input(*Page)->setText(Case.Typed);
        AuthProbe::password_input(*Page)->setText(PASSWORD);
        // Makes the password readable, so that reset() has to switch both the echo mode and the
        // button's label back.
        AuthProbe::password_toggle_button(*Page)->click();
        AuthProbe::show_notice(*Page, MESSAGE_PASSWORD_RESET);
        AuthProbe::keep_signed_in_checkbox(*Page)->setChecked(false);
        AuthProbe::email_error(*Page)->show_for(MESSAGE_EMAIL);

        Page->reset();
        EXPECT_EQ(AuthProbe::email_input(*Page)->text(), Case.ExpectedEmail);
        EXPECT_EQ(QApplication::focusWidget(),
                  Case.FocusOnPassword ? AuthProbe::password_input(*Page) : AuthProbe::email_input(*Page));
        EXPECT_TRUE(AuthProbe::password_input(*Page)->text().isEmpty());
        EXPECT_EQ(AuthProbe::password_input(*Page)->echoMode(), QLineEdit::Password);
        EXPECT_EQ(AuthProbe::password_toggle_button(*Page)->text(), QStringLiteral("Show"));
        EXPECT_EQ(AuthProbe::password_toggle_button(*Page)->accessibleName(), QStringLiteral("Show password"));
        EXPECT_FALSE(AuthProbe::notice_label(*Page)->isVisibleTo(Page));
        EXPECT_TRUE(showing(AuthProbe::email_error(*Page)).isEmpty());
        EXPECT_FALSE(AuthProbe::keep_signed_in_checkbox(*Page)->isChecked());  // the person's choice stays
        EXPECT_TRUE(AuthProbe::create_account_row(*Page)->isVisibleTo(Page));
        EXPECT_TRUE(AuthProbe::sign_in_button(*Page)->isEnabled());
    }
}

// All rows run on one page, so each also shows that the error left by the row before is cleared.
// The first row has two faults and expects only the address error: the address is checked before
// the password.
TEST_F(LoginScreenTest, EachAnswerShowsItsMessageUnderTheFieldToFixAndFocusesIt) {
    add_quick_account(EMAIL, PASSWORD);
    HostedPage Host;
    LoginScreen* Page = Host.Page;
    // Listens from before the first attempt, so the counts below cover the whole test: 0 after the
    // four refusals, 1 after the sign-in that succeeds.
    QSignalSpy SignedIn(Page, &LoginScreen::SignedIn);
    const struct {
        const char* Name;
        QString Email;
        QString Password;
        FieldError* Error;
        QString Message;
        QLineEdit* Focus;
    } Cases[] = {
        {"invalid address, empty password", QStringLiteral("amina@example"), QString(), AuthProbe::email_error(*Page),
         MESSAGE_EMAIL, AuthProbe::email_input(*Page)},
        {"empty password", EMAIL, QString(), AuthProbe::password_error(*Page), MESSAGE_PASSWORD,
         AuthProbe::password_input(*Page)},
        {"unknown address", QStringLiteral("nobody@example.org"), PASSWORD, AuthProbe::email_error(*Page),
         MESSAGE_NOT_FOUND, AuthProbe::email_input(*Page)},
        {"wrong password", EMAIL, QStringLiteral("wrong-pass-1"), AuthProbe::password_error(*Page),
         MESSAGE_WRONG_PASSWORD, AuthProbe::password_input(*Page)},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        AuthProbe::show_notice(*Page, MESSAGE_PASSWORD_RESET);
        Host.attempt(Case.Email, Case.Password);
        // The field error this row does not expect; it must be hidden, even if the previous row
        // had shown it.
        FieldError* Other = Case.Error == AuthProbe::email_error(*Page) ? AuthProbe::password_error(*Page)
                                                                        : AuthProbe::email_error(*Page);
        EXPECT_EQ(showing(Case.Error), shown(Case.Message));
        EXPECT_TRUE(showing(Other).isEmpty());
        EXPECT_TRUE(showing(AuthProbe::form_error(*Page)).isEmpty());
        EXPECT_EQ(QApplication::focusWidget(), Case.Focus);
        EXPECT_FALSE(AuthProbe::notice_label(*Page)->isVisibleTo(Page));     // a new attempt hides the notice
        EXPECT_EQ(AuthProbe::password_input(*Page)->text(), Case.Password);  // nothing typed is lost
        EXPECT_EQ(AuthProbe::email_input(*Page)->text(), Case.Email);
    }
    // The wrong password stays, wholly selected, so typing replaces it.
    EXPECT_EQ(AuthProbe::password_input(*Page)->selectedText(), QStringLiteral("wrong-pass-1"));
    EXPECT_EQ(SignedIn.count(), 0);

    // Typing hides both field errors at once.
    QTest::keyClick(AuthProbe::password_input(*Page), Qt::Key_X);
    EXPECT_TRUE(showing(AuthProbe::password_error(*Page)).isEmpty());

    // The address goes out trimmed and in lower case; the field keeps it as typed.
    Host.attempt(QStringLiteral("  Amina@Example.ORG "), PASSWORD);
    // The account is stored under the plain lower-case address, so this sign-in can only succeed
    // if the typed form was normalised on the way out.
    EXPECT_EQ(SignedIn.count(), 1);
    EXPECT_EQ(AuthProbe::email_input(*Page)->text(), QStringLiteral("  Amina@Example.ORG "));
    ASSERT_TRUE(AuthService::instance().current_session().has_value());
}

// Return could reach both the field and the dialog's default button. If each started an attempt,
// the presses would count 2, 4 and then 5, and the lock would come during the third press instead
// of on the fifth.
TEST_F(LoginScreenTest, OneReturnInThePasswordFieldRunsOneAttempt) {
    add_quick_account(EMAIL, PASSWORD);
    HostedPage Host;
    LoginScreen* Page = Host.Page;
    AuthProbe::email_input(*Page)->setText(EMAIL);
    AuthProbe::password_input(*Page)->setText(QStringLiteral("wrong-pass-1"));
    // The fifth wrong password in a row locks the address: four presses count four.
    for (int Press = 0; Press < 4; ++Press) {
        QTest::keyClick(AuthProbe::password_input(*Page), Qt::Key_Return);
        ASSERT_EQ(showing(AuthProbe::password_error(*Page)), shown(MESSAGE_WRONG_PASSWORD)) << "press " << Press + 1;
    }
    EXPECT_EQ(AuthProbe::lockout_seconds_left(*Page), 0);
    // The keypad's Enter is a different key code from Return and has to start an attempt just the
    // same; this is the fifth wrong one.
    QTest::keyClick(AuthProbe::password_input(*Page), Qt::Key_Enter);
    EXPECT_GE(AuthProbe::lockout_seconds_left(*Page), 59);  // whole seconds left of the first 60
}

TEST_F(LoginScreenTest, ALockForRemovedSignInRecordsSaysSoRatherThanBlamingPasswords) {
    add_quick_account(EMAIL, PASSWORD);
    // Signing in first gives the service records of a sign-in, which the next line then removes.
    ASSERT_EQ(AuthService::instance().sign_in(EMAIL, PASSWORD).Status, QStringLiteral("ok"));
    QFile::remove(auth_state_path());
    AuthService::reset_instance_for_tests();  // the next start

    HostedPage Host;
    // The password is right, so the lock that follows cannot come from a wrong one.
    Host.attempt(EMAIL, PASSWORD);
    const int Start = AuthProbe::lockout_seconds_left(*Host.Page);
    // One second of slack: the count is in whole seconds, and a moment may pass between the lock
    // and this reading.
    ASSERT_GE(Start, LOCKOUT_MAX_SECONDS - 1);
    EXPECT_EQ(showing(AuthProbe::form_error(*Host.Page)), shown(changed_records_lock_message(Start)));
    EXPECT_FALSE(AuthProbe::sign_in_button(*Host.Page)->isEnabled());
    // After a tick the text is built again from the new count. It must keep giving the changed
    // records as the reason, not fall back to the wrong-password wording.
    AuthProbe::on_lockout_tick(*Host.Page);
    EXPECT_EQ(AuthProbe::sign_in_button(*Host.Page)->toolTip(), changed_records_lock_message(Start - 1));
}

// Follows one lockout from the fifth wrong password to its end. Every expected message is worked
// out from Start, so the test holds whether the service reported 59 or 60.
TEST_F(LoginScreenTest, LockoutCountsDownBlocksAttemptsAndEndsByItself) {
    add_quick_account(EMAIL, PASSWORD);
    HostedPage Host;
    LoginScreen* Page = Host.Page;
    for (int Attempt = 0; Attempt < 5; ++Attempt) {
        Host.attempt(EMAIL, QStringLiteral("wrong-pass-1"));
    }
    // The service reports the whole seconds left of its first 60.
    const int Start = AuthProbe::lockout_seconds_left(*Page);
    ASSERT_GE(Start, 59);
    EXPECT_EQ(showing(AuthProbe::form_error(*Page)), shown(lockout_message(Start)));
    EXPECT_FALSE(AuthProbe::sign_in_button(*Page)->isEnabled());
    EXPECT_EQ(AuthProbe::sign_in_button(*Page)->toolTip(), lockout_message(Start));
    EXPECT_TRUE(AuthProbe::lockout_timer(*Page)->isActive());
    EXPECT_EQ(AuthProbe::lockout_timer(*Page)->interval(), 1000);

    // Each call stands for one second of the timer: a count of 60 becomes 58 without any waiting.
    AuthProbe::on_lockout_tick(*Page);
    AuthProbe::on_lockout_tick(*Page);
    EXPECT_EQ(showing(AuthProbe::form_error(*Page)), shown(lockout_message(Start - 2)));
    EXPECT_EQ(AuthProbe::sign_in_button(*Page)->toolTip(), lockout_message(Start - 2));

    // Return with the right password does nothing: the service would answer afresh and
    // the count would jump back up.
    AuthProbe::password_input(*Page)->setText(PASSWORD);
    AuthProbe::password_input(*Page)->setFocus();
    QTest::keyClick(AuthProbe::password_input(*Page), Qt::Key_Return);
    // The hand-made ticks put the page ahead of the service's clock, so a fresh answer from the
    // service would show here as a count near Start instead of Start - 2.
    EXPECT_EQ(AuthProbe::lockout_seconds_left(*Page), Start - 2);
    EXPECT_TRUE(showing(AuthProbe::password_error(*Page)).isEmpty());

    // Typing and showing the page again keep the lockout message.
    QTest::keyClick(AuthProbe::email_input(*Page), Qt::Key_Space);
    Page->reset();
    EXPECT_EQ(showing(AuthProbe::form_error(*Page)), shown(lockout_message(Start - 2)));
    EXPECT_FALSE(AuthProbe::sign_in_button(*Page)->isEnabled());

    // Stops at 1 so that the message for the last second can be checked; the one further tick
    // below ends the lockout.
    while (AuthProbe::lockout_seconds_left(*Page) > 1) {
        AuthProbe::on_lockout_tick(*Page);
    }
    EXPECT_EQ(showing(AuthProbe::form_error(*Page)), shown(lockout_message(1)));
    AuthProbe::on_lockout_tick(*Page);
    EXPECT_TRUE(showing(AuthProbe::form_error(*Page)).isEmpty());
    EXPECT_TRUE(AuthProbe::sign_in_button(*Page)->isEnabled());
    EXPECT_TRUE(AuthProbe::sign_in_button(*Page)->toolTip().isEmpty());
    EXPECT_FALSE(AuthProbe::lockout_timer(*Page)->isActive());

    // A reported count of 0 still locks for a second.
    AuthProbe::begin_lockout(*Page, 0);
    EXPECT_EQ(showing(AuthProbe::form_error(*Page)), shown(lockout_message(1)));
}

// Covers what a screen reader is given for the toggle and the notice, and how long the notice
// stays while the person types.
TEST_F(LoginScreenTest, ShowToggleAndNoticeReadAloudWithoutTheirGlyphs) {
    HostedPage Host;
    LoginScreen* Page = Host.Page;
    QTest::mouseClick(AuthProbe::password_toggle_button(*Page), Qt::LeftButton);
    EXPECT_EQ(AuthProbe::password_input(*Page)->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(AuthProbe::password_toggle_button(*Page)->text(), QStringLiteral("Hide"));
    EXPECT_EQ(AuthProbe::password_toggle_button(*Page)->accessibleName(), QStringLiteral("Hide password"));

    AuthProbe::show_notice(*Page, MESSAGE_PASSWORD_RESET);
    EXPECT_TRUE(AuthProbe::notice_label(*Page)->isVisibleTo(Page));
    // Written out in words instead of being taken from MESSAGE_PASSWORD_RESET, so a glyph carried
    // over from the visible text would make this fail.
    EXPECT_EQ(AuthProbe::notice_label(*Page)->accessibleName(),
              QStringLiteral("Password changed. Sign in with your new password."));
    // Typing leaves the notice alone.
    QTest::keyClick(AuthProbe::email_input(*Page), Qt::Key_A);
    // Field errors go away at the first key; the notice stays until an attempt or a reset() hides
    // it.
    EXPECT_TRUE(AuthProbe::notice_label(*Page)->isVisibleTo(Page));

    QSignalSpy Requested(Page, &LoginScreen::CreateAccountRequested);
    QTest::mouseClick(AuthProbe::create_account_link(*Page), Qt::LeftButton);
    EXPECT_EQ(Requested.count(), 1);
}

TEST_F(LoginScreenTest, TabVisitsTheControlsInReadingOrder) {
    HostedPage Host;
    LoginScreen* Page = Host.Page;
    // The address field is left out because the walk starts there; the first Tab must land on the
    // password.
    const QList<QWidget*> Order = {AuthProbe::password_input(*Page),          AuthProbe::password_toggle_button(*Page),
                                   AuthProbe::keep_signed_in_checkbox(*Page), AuthProbe::sign_in_button(*Page),
                                   AuthProbe::forgot_password_link(*Page),    AuthProbe::create_account_link(*Page)};
    AuthProbe::email_input(*Page)->setFocus();
    for (QWidget* Expected : Order) {
        // The key goes to whichever widget has the focus now, so a wrong stop also shifts the
        // checks after it. The first failure is the one to look at.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), Expected) << Expected->accessibleName().toStdString();
    }
}

// Opens the dialog twice from the same page, first cancelled and then completed, so the second
// half starts from the fields and the error that the first half left alone.
TEST_F(LoginScreenTest, ForgotPasswordDialogStartsFromTheTypedAddressAndAResetFillsItIn) {
    add_quick_account(EMAIL, PASSWORD);
    HostedPage Host;
    LoginScreen* Page = Host.Page;
    AuthProbe::email_input(*Page)->setText(QStringLiteral("  Amina@Example.org "));
    AuthProbe::password_input(*Page)->setText(QStringLiteral("forgotten"));
    AuthProbe::email_error(*Page)->show_for(MESSAGE_NOT_FOUND);

    // Closed without a reset: nothing on the page changes.
    QString GivenEmail;
    {
        // The handler answers in place of a person while the click on the link is still being
        // handled, and its return value is the dialog's result. The braces end its scope before
        // the next handler is set.
        ScopedDialogHandlers Answer({.Exec = [&](QDialog& Dialog) {
            GivenEmail =
                AuthProbe::email_input(*AuthProbe::online_tab(static_cast<ForgotPasswordDialog&>(Dialog)))->text();
            return int(QDialog::Rejected);
        }});
        QTest::mouseClick(AuthProbe::forgot_password_link(*Page), Qt::LeftButton);
    }
    EXPECT_EQ(GivenEmail, QStringLiteral("Amina@Example.org"));  // trimmed, capitals as typed
    EXPECT_EQ(AuthProbe::password_input(*Page)->text(), QStringLiteral("forgotten"));
    EXPECT_EQ(showing(AuthProbe::email_error(*Page)), shown(MESSAGE_NOT_FOUND));
    EXPECT_FALSE(AuthProbe::notice_label(*Page)->isVisibleTo(Page));

    // A reset with the recovery code: the address it reset, an empty password, the notice.
    {
        ScopedDialogHandlers Answer({.Exec = [&](QDialog& Dialog) {
            // The cast is unchecked and relies on the link opening this kind of dialog and no
            // other.
            auto& Forgot = static_cast<ForgotPasswordDialog&>(Dialog);
            AuthProbe::tabs(Forgot)->setCurrentWidget(AuthProbe::recovery_tab(Forgot));
            AuthProbe::email_input(*AuthProbe::recovery_tab(Forgot))->setText(QStringLiteral("Amina@Example.org"));
            // Has to be the code that the service accepts for the quick account; otherwise the
            // reset is refused and the checks after this block fail.
            AuthProbe::recovery_code_input(*AuthProbe::recovery_tab(Forgot))
                ->setText(QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZ"));
            AuthProbe::new_password_input(*AuthProbe::recovery_tab(Forgot))->setText(QStringLiteral("new-river-43"));
            AuthProbe::reset_button(*AuthProbe::recovery_tab(Forgot))->click();
            // A dialog's result is 0, the same as Rejected, until it is closed with another one,
            // so a refused reset would look like a cancelled dialog to the page.
            return Forgot.result();
        }});
        QTest::mouseClick(AuthProbe::forgot_password_link(*Page), Qt::LeftButton);
    }
    // The field held the address with spaces and capitals, and the dialog was given capitals too.
    // The plain form here shows that the page took over the address the reset reported.
    EXPECT_EQ(AuthProbe::email_input(*Page)->text(), EMAIL);
    EXPECT_TRUE(AuthProbe::password_input(*Page)->text().isEmpty());
    EXPECT_TRUE(showing(AuthProbe::email_error(*Page)).isEmpty());
    EXPECT_TRUE(AuthProbe::notice_label(*Page)->isVisibleTo(Page));
    EXPECT_EQ(AuthProbe::notice_label(*Page)->text(), MESSAGE_PASSWORD_RESET);
    EXPECT_EQ(QApplication::focusWidget(), AuthProbe::password_input(*Page));
}
