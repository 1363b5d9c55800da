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
#include "tests/support/local_accounts.h"
#include "widgets/dialogs.h"
#include "widgets/feedback.h"

using namespace login;

// Readable failures for texts.
// File-local, yet at global scope: the test framework finds it beside QString.
static void PrintTo(const QString& Text, std::ostream* Out) {
    *Out << '"' << Text.toStdString() << '"';
}

namespace {

const QString EMAIL = QStringLiteral("amina@example.org");
const QString PASSWORD = QStringLiteral("river-bend-42");

QString shown(const QString& Message) {
    return QStringLiteral("✕ ") + Message;
}

// The message a FieldError shows, or "" while it is hidden.
QString showing(const FieldError* Error) {
    return Error->isVisibleTo(Error->window()) ? Error->text() : QString();
}

// The page in a dialog of its own, as the sign-in window holds it: Return in a field also
// reaches the dialog's default button.
struct HostedPage {
    QDialog Window;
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
        Page->_sign_in_button->setDefault(false);
        Page->_sign_in_button->setDefault(true);
        QApplication::setActiveWindow(&Window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&Window));
    }

    void attempt(const QString& Email, const QString& Password) {
        Page->_email_input->setText(Email);
        Page->_password_input->setText(Password);
        QTest::mouseClick(Page->_sign_in_button, Qt::LeftButton);
    }
};

class LoginScreenTest : public AuthScreenTest {};

}  // namespace

TEST(LoginMessages, LockoutMessageCountsInPlainDigits) {
    EXPECT_EQ(lockout_message(60), QStringLiteral("Too many wrong passwords. For your security, try again in 60 s."));
    EXPECT_EQ(lockout_message(1234),
              QStringLiteral("Too many wrong passwords. For your security, try again in 1234 s."));
}

TEST_F(LoginScreenTest, ResetPrefillsTheLatestAddressOnlyIntoAnEmptyFieldAndFocusesWhereTypingGoesNext) {
    const struct {
        const char* Name;
        bool HasAccounts;
        QString Typed;
        QString ExpectedEmail;
        bool FocusOnPassword;
    } Cases[] = {
        {"no account", false, QString(), QString(), false},
        {"latest sign-in suggested", true, QString(), EMAIL, true},
        {"typed address kept", true, QStringLiteral("Other@Example.org"), QStringLiteral("Other@Example.org"), true},
        {"spaces count as filled", true, QStringLiteral("   "), QStringLiteral("   "), true},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TearDown();
        SetUp();
        if (Case.HasAccounts) {
            add_quick_account(QStringLiteral("early@example.org"), PASSWORD,
                              QStringLiteral("2026-01-01T10:00:00+00:00"));
            add_quick_account(EMAIL, PASSWORD, QStringLiteral("2026-06-01T10:00:00+00:00"));
            add_quick_account(QStringLiteral("never@example.org"), PASSWORD);
        }
        HostedPage Host;
        LoginScreen* Page = Host.Page;
        Page->_email_input->setText(Case.Typed);
        Page->_password_input->setText(PASSWORD);
        Page->_password_toggle_button->click();
        Page->_show_notice(MESSAGE_PASSWORD_RESET);
        Page->_keep_signed_in_checkbox->setChecked(false);
        Page->_email_error->show_for(MESSAGE_EMAIL);

        Page->reset();
        EXPECT_EQ(Page->_email_input->text(), Case.ExpectedEmail);
        EXPECT_EQ(QApplication::focusWidget(), Case.FocusOnPassword ? Page->_password_input : Page->_email_input);
        EXPECT_TRUE(Page->_password_input->text().isEmpty());
        EXPECT_EQ(Page->_password_input->echoMode(), QLineEdit::Password);
        EXPECT_EQ(Page->_password_toggle_button->text(), QStringLiteral("Show"));
        EXPECT_EQ(Page->_password_toggle_button->accessibleName(), QStringLiteral("Show password"));
        EXPECT_FALSE(Page->_notice_label->isVisibleTo(Page));
        EXPECT_TRUE(showing(Page->_email_error).isEmpty());
        EXPECT_FALSE(Page->_keep_signed_in_checkbox->isChecked());  // the person's choice stays
        EXPECT_TRUE(Page->_create_account_row->isVisibleTo(Page));
        EXPECT_TRUE(Page->_sign_in_button->isEnabled());
    }
}

TEST_F(LoginScreenTest, EachAnswerShowsItsMessageUnderTheFieldToFixAndFocusesIt) {
    add_quick_account(EMAIL, PASSWORD);
    HostedPage Host;
    LoginScreen* Page = Host.Page;
    QSignalSpy SignedIn(Page, &LoginScreen::SignedIn);
    const struct {
        const char* Name;
        QString Email;
        QString Password;
        FieldError* Error;
        QString Message;
        QLineEdit* Focus;
    } Cases[] = {
        {"invalid address, empty password", QStringLiteral("amina@example"), QString(), Page->_email_error,
         MESSAGE_EMAIL, Page->_email_input},
        {"empty password", EMAIL, QString(), Page->_password_error, MESSAGE_PASSWORD, Page->_password_input},
        {"unknown address", QStringLiteral("nobody@example.org"), PASSWORD, Page->_email_error, MESSAGE_NOT_FOUND,
         Page->_email_input},
        {"wrong password", EMAIL, QStringLiteral("wrong-pass-1"), Page->_password_error, MESSAGE_WRONG_PASSWORD,
         Page->_password_input},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        Page->_show_notice(MESSAGE_PASSWORD_RESET);
        Host.attempt(Case.Email, Case.Password);
        FieldError* Other = Case.Error == Page->_email_error ? Page->_password_error : Page->_email_error;
        EXPECT_EQ(showing(Case.Error), shown(Case.Message));
        EXPECT_TRUE(showing(Other).isEmpty());
        EXPECT_TRUE(showing(Page->_form_error).isEmpty());
        EXPECT_EQ(QApplication::focusWidget(), Case.Focus);
        EXPECT_FALSE(Page->_notice_label->isVisibleTo(Page));     // a new attempt hides the notice
        EXPECT_EQ(Page->_password_input->text(), Case.Password);  // nothing typed is lost
        EXPECT_EQ(Page->_email_input->text(), Case.Email);
    }
    // The wrong password stays, wholly selected, so typing replaces it.
    EXPECT_EQ(Page->_password_input->selectedText(), QStringLiteral("wrong-pass-1"));
    EXPECT_EQ(SignedIn.count(), 0);

    // Typing hides both field errors at once.
    QTest::keyClick(Page->_password_input, Qt::Key_X);
    EXPECT_TRUE(showing(Page->_password_error).isEmpty());

    // The address goes out trimmed and in lower case; the field keeps it as typed.
    Host.attempt(QStringLiteral("  Amina@Example.ORG "), PASSWORD);
    EXPECT_EQ(SignedIn.count(), 1);
    EXPECT_EQ(Page->_email_input->text(), QStringLiteral("  Amina@Example.ORG "));
    ASSERT_TRUE(AuthService::instance().current_session().has_value());
}

TEST_F(LoginScreenTest, OneReturnInThePasswordFieldRunsOneAttempt) {
    add_quick_account(EMAIL, PASSWORD);
    HostedPage Host;
    LoginScreen* Page = Host.Page;
    Page->_email_input->setText(EMAIL);
    Page->_password_input->setText(QStringLiteral("wrong-pass-1"));
    // The fifth wrong password in a row locks the address: four presses count four.
    for (int Press = 0; Press < 4; ++Press) {
        QTest::keyClick(Page->_password_input, Qt::Key_Return);
        ASSERT_EQ(showing(Page->_password_error), shown(MESSAGE_WRONG_PASSWORD)) << "press " << Press + 1;
    }
    EXPECT_EQ(Page->lockout_seconds_left(), 0);
    QTest::keyClick(Page->_password_input, Qt::Key_Enter);
    EXPECT_GE(Page->lockout_seconds_left(), 59);  // whole seconds left of the first 60
}

TEST_F(LoginScreenTest, ALockForRemovedSignInRecordsSaysSoRatherThanBlamingPasswords) {
    add_quick_account(EMAIL, PASSWORD);
    ASSERT_EQ(AuthService::instance().sign_in(EMAIL, PASSWORD).Status, QStringLiteral("ok"));
    QFile::remove(auth_state_path());
    AuthService::reset_instance_for_tests();  // the next start

    HostedPage Host;
    Host.attempt(EMAIL, PASSWORD);
    const int Start = Host.Page->lockout_seconds_left();
    ASSERT_GE(Start, LOCKOUT_MAX_SECONDS - 1);
    EXPECT_EQ(showing(Host.Page->_form_error), shown(changed_records_lock_message(Start)));
    EXPECT_FALSE(Host.Page->_sign_in_button->isEnabled());
    Host.Page->_on_lockout_tick();
    EXPECT_EQ(Host.Page->_sign_in_button->toolTip(), changed_records_lock_message(Start - 1));
}

TEST_F(LoginScreenTest, LockoutCountsDownBlocksAttemptsAndEndsByItself) {
    add_quick_account(EMAIL, PASSWORD);
    HostedPage Host;
    LoginScreen* Page = Host.Page;
    for (int Attempt = 0; Attempt < 5; ++Attempt) {
        Host.attempt(EMAIL, QStringLiteral("wrong-pass-1"));
    }
    // The service reports the whole seconds left of its first 60.
    const int Start = Page->lockout_seconds_left();
    ASSERT_GE(Start, 59);
    EXPECT_EQ(showing(Page->_form_error), shown(lockout_message(Start)));
    EXPECT_FALSE(Page->_sign_in_button->isEnabled());
    EXPECT_EQ(Page->_sign_in_button->toolTip(), lockout_message(Start));
    EXPECT_TRUE(Page->_lockout_timer->isActive());
    EXPECT_EQ(Page->_lockout_timer->interval(), 1000);

    Page->_on_lockout_tick();
    Page->_on_lockout_tick();
    EXPECT_EQ(showing(Page->_form_error), shown(lockout_message(Start - 2)));
    EXPECT_EQ(Page->_sign_in_button->toolTip(), lockout_message(Start - 2));

    // Return with the right password does nothing: the service would answer afresh and
    // the count would jump back up.
    Page->_password_input->setText(PASSWORD);
    Page->_password_input->setFocus();
    QTest::keyClick(Page->_password_input, Qt::Key_Return);
    EXPECT_EQ(Page->lockout_seconds_left(), Start - 2);
    EXPECT_TRUE(showing(Page->_password_error).isEmpty());

    // Typing and showing the page again keep the lockout message.
    QTest::keyClick(Page->_email_input, Qt::Key_Space);
    Page->reset();
    EXPECT_EQ(showing(Page->_form_error), shown(lockout_message(Start - 2)));
    EXPECT_FALSE(Page->_sign_in_button->isEnabled());

    while (Page->lockout_seconds_left() > 1) {
        Page->_on_lockout_tick();
    }
    EXPECT_EQ(showing(Page->_form_error), shown(lockout_message(1)));
    Page->_on_lockout_tick();
    EXPECT_TRUE(showing(Page->_form_error).isEmpty());
    EXPECT_TRUE(Page->_sign_in_button->isEnabled());
    EXPECT_TRUE(Page->_sign_in_button->toolTip().isEmpty());
    EXPECT_FALSE(Page->_lockout_timer->isActive());

    // A reported count of 0 still locks for a second.
    Page->_begin_lockout(0);
    EXPECT_EQ(showing(Page->_form_error), shown(lockout_message(1)));
}

TEST_F(LoginScreenTest, ShowToggleAndNoticeReadAloudWithoutTheirGlyphs) {
    HostedPage Host;
    LoginScreen* Page = Host.Page;
    QTest::mouseClick(Page->_password_toggle_button, Qt::LeftButton);
    EXPECT_EQ(Page->_password_input->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(Page->_password_toggle_button->text(), QStringLiteral("Hide"));
    EXPECT_EQ(Page->_password_toggle_button->accessibleName(), QStringLiteral("Hide password"));

    Page->_show_notice(MESSAGE_PASSWORD_RESET);
    EXPECT_TRUE(Page->_notice_label->isVisibleTo(Page));
    EXPECT_EQ(Page->_notice_label->accessibleName(),
              QStringLiteral("Password changed. Sign in with your new password."));
    // Typing leaves the notice alone.
    QTest::keyClick(Page->_email_input, Qt::Key_A);
    EXPECT_TRUE(Page->_notice_label->isVisibleTo(Page));

    QSignalSpy Requested(Page, &LoginScreen::CreateAccountRequested);
    QTest::mouseClick(Page->_create_account_link, Qt::LeftButton);
    EXPECT_EQ(Requested.count(), 1);
}

TEST_F(LoginScreenTest, TabVisitsTheControlsInReadingOrder) {
    HostedPage Host;
    LoginScreen* Page = Host.Page;
    const QList<QWidget*> Order = {Page->_password_input, Page->_password_toggle_button, Page->_keep_signed_in_checkbox,
                                   Page->_sign_in_button, Page->_forgot_password_link,   Page->_create_account_link};
    Page->_email_input->setFocus();
    for (QWidget* Expected : Order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), Expected) << Expected->accessibleName().toStdString();
    }
}

TEST_F(LoginScreenTest, ForgotPasswordDialogStartsFromTheTypedAddressAndAResetFillsItIn) {
    add_quick_account(EMAIL, PASSWORD);
    HostedPage Host;
    LoginScreen* Page = Host.Page;
    Page->_email_input->setText(QStringLiteral("  Amina@Example.org "));
    Page->_password_input->setText(QStringLiteral("forgotten"));
    Page->_email_error->show_for(MESSAGE_NOT_FOUND);

    // Closed without a reset: nothing on the page changes.
    QString GivenEmail;
    {
        ScopedDialogHandlers Answer({.Exec = [&](QDialog& Dialog) {
            GivenEmail = static_cast<ForgotPasswordDialog&>(Dialog)._online_tab->_email_input->text();
            return int(QDialog::Rejected);
        }});
        QTest::mouseClick(Page->_forgot_password_link, Qt::LeftButton);
    }
    EXPECT_EQ(GivenEmail, QStringLiteral("Amina@Example.org"));  // trimmed, capitals as typed
    EXPECT_EQ(Page->_password_input->text(), QStringLiteral("forgotten"));
    EXPECT_EQ(showing(Page->_email_error), shown(MESSAGE_NOT_FOUND));
    EXPECT_FALSE(Page->_notice_label->isVisibleTo(Page));

    // A reset with the recovery code: the address it reset, an empty password, the notice.
    {
        ScopedDialogHandlers Answer({.Exec = [&](QDialog& Dialog) {
            auto& Forgot = static_cast<ForgotPasswordDialog&>(Dialog);
            Forgot._tabs->setCurrentWidget(Forgot._recovery_tab);
            Forgot._recovery_tab->_email_input->setText(QStringLiteral("Amina@Example.org"));
            Forgot._recovery_tab->_recovery_code_input->setText(QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZ"));
            Forgot._recovery_tab->_new_password_input->setText(QStringLiteral("new-river-43"));
            Forgot._recovery_tab->_reset_button->click();
            return Forgot.result();
        }});
        QTest::mouseClick(Page->_forgot_password_link, Qt::LeftButton);
    }
    EXPECT_EQ(Page->_email_input->text(), EMAIL);
    EXPECT_TRUE(Page->_password_input->text().isEmpty());
    EXPECT_TRUE(showing(Page->_email_error).isEmpty());
    EXPECT_TRUE(Page->_notice_label->isVisibleTo(Page));
    EXPECT_EQ(Page->_notice_label->text(), MESSAGE_PASSWORD_RESET);
    EXPECT_EQ(QApplication::focusWidget(), Page->_password_input);
}
