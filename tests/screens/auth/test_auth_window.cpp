#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <memory>
#include <ostream>

#include "auth/auth_service.h"
#include "screens/auth/auth_window.h"
#include "screens/auth/login_screen.h"
#include "screens/auth/recovery_code_dialog.h"
#include "screens/auth/signup_screen.h"
#include "tests/support/local_accounts.h"
#include "widgets/dialogs.h"

using namespace auth_window;

// File-local, yet at global scope: the test framework finds it beside QString.
static void PrintTo(const QString& Text, std::ostream* Out) {
    *Out << '"' << Text.toStdString() << '"';
}

namespace {

const QString EMAIL = QStringLiteral("amina@example.org");
const QString PASSWORD = QStringLiteral("river-bend-42");

// Answers every quit question by pressing Key in it, as a person would, and keeps what
// it asked.
struct QuitQuestionAnswer {
    int Asked = 0;
    QString Title;
    QString Text;
    QString Informative;
    ScopedDialogHandlers Handlers;

    explicit QuitQuestionAnswer(Qt::Key Key)
        : Handlers({.Exec = [this, Key](QDialog& Dialog) {
              auto& Box = dynamic_cast<QMessageBox&>(Dialog);
              ++Asked;
              Title = Box.windowTitle();
              Text = Box.text();
              Informative = Box.informativeText();
              Box.show();
              QTest::keyClick(&Box, Key);
              return Box.result();
          }}) {}
};

std::unique_ptr<AuthWindow> open_window() {
    auto Window = std::make_unique<AuthWindow>();
    Window->show();
    QApplication::setActiveWindow(Window.get());
    EXPECT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    return Window;
}

class AuthWindowTest : public AuthScreenTest {};

}  // namespace

TEST(AuthWindowFit, WindowIsFittedToTheAvailableAreaAndCentred) {
    const QSize Start(WINDOW_WIDTH, WINDOW_HEIGHT);
    const struct {
        QRect Available;
        QRect Expected;
    } Cases[] = {
        {QRect(0, 0, 1280, 800), QRect(160, 50, 960, 700)},
        {QRect(0, 0, 960, 700), QRect(0, 0, 960, 700)},
        {QRect(0, 0, 900, 800), QRect(0, 50, 900, 700)},
        {QRect(0, 0, 700, 500), QRect(-10, -10, 720, 520)},  // the minimum, past both edges alike
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(fitted_geometry(Start, Case.Available), Case.Expected)
            << Case.Available.width() << "x" << Case.Available.height();
    }
}

TEST_F(AuthWindowTest, OpensOnTheSignUpPageWithoutAccountsAndSignsUpIntoASession) {
    std::unique_ptr<AuthWindow> Window = open_window();
    ASSERT_EQ(Window->_stack->currentWidget(), Window->_signup_screen);
    EXPECT_EQ(Window->windowTitle(), QStringLiteral("Tallowmere"));
    EXPECT_TRUE(Window->current_session().members().isEmpty());

    SignUpScreen* Page = Window->_signup_screen;
    Page->_full_name_input->setText(QStringLiteral("Amina Okafor"));
    Page->_email_input->setText(QStringLiteral("Amina@Example.org"));
    Page->_organization_input->setText(QStringLiteral("Lake Basin Trust"));
    Page->_phone_number_input->setText(QStringLiteral("700000000"));
    Page->_password_input->setText(PASSWORD);
    Page->_confirm_password_input->setText(PASSWORD);
    int CodesShown = 0;
    {
        ScopedDialogHandlers Answer({.Exec = [&](QDialog& Dialog) {
            CodesShown += dynamic_cast<RecoveryCodeDialog*>(&Dialog) != nullptr;
            return int(QDialog::Accepted);
        }});
        QTest::mouseClick(Page->_submit_button, Qt::LeftButton);
    }
    EXPECT_EQ(CodesShown, 1);
    EXPECT_EQ(Window->result(), QDialog::Accepted);
    EXPECT_EQ(Window->current_session().value(QStringLiteral("email")).to_string(), EMAIL);
    EXPECT_EQ(Window->current_session().value(QStringLiteral("organization_name")).to_string(),
              QStringLiteral("Lake Basin Trust"));
}

TEST_F(AuthWindowTest, OpensOnTheSignInPageWithAnAccountAndOneReturnIsOneAttempt) {
    add_quick_account(EMAIL, PASSWORD);
    std::unique_ptr<AuthWindow> Window = open_window();
    LoginScreen* Page = Window->_login_screen;
    ASSERT_EQ(Window->_stack->currentWidget(), Page);
    // The page was reset before it showed: the address suggested, typing goes to the password.
    EXPECT_EQ(Page->_email_input->text(), EMAIL);
    EXPECT_EQ(QApplication::focusWidget(), Page->_password_input);

    // Four wrong presses are four failures, not eight: the fifth would lock the address.
    QTest::keyClicks(Page->_password_input, QStringLiteral("wrong-pass-1"));
    for (int Press = 0; Press < 4; ++Press) {
        QTest::keyClick(Page->_password_input, Qt::Key_Return);
    }
    EXPECT_EQ(Page->lockout_seconds_left(), 0);
    EXPECT_NE(Window->result(), QDialog::Accepted);

    Page->_password_input->setText(PASSWORD);
    QTest::keyClick(Page->_email_input, Qt::Key_Return);  // Return in the address: the default button
    EXPECT_EQ(Window->result(), QDialog::Accepted);
    EXPECT_EQ(Window->current_session().value(QStringLiteral("email")).to_string(), EMAIL);
}

TEST_F(AuthWindowTest, AcceptsOnlyWithASessionRecord) {
    // A kept session: accepted during construction, and exec() returns at once.
    add_quick_account(EMAIL, PASSWORD);
    ASSERT_EQ(AuthService::instance().sign_in(EMAIL, PASSWORD).Status, QStringLiteral("ok"));
    {
        AuthWindow Window;
        EXPECT_EQ(Window.result(), QDialog::Accepted);
        EXPECT_EQ(Window.current_session().value(QStringLiteral("email")).to_string(), EMAIL);
        EXPECT_EQ(Window.exec(), QDialog::Accepted);
    }

    // A page that reports a sign-in while nobody is signed in does not open the way: the
    // window stays on the sign-in page, reset.
    AuthService::instance().sign_out();
    std::unique_ptr<AuthWindow> Window = open_window();
    ASSERT_EQ(Window->_stack->currentWidget(), Window->_login_screen);
    Window->_login_screen->_password_input->setText(PASSWORD);
    emit Window->_login_screen->SignedIn();
    emit Window->_signup_screen->SignedUp(EMAIL);
    EXPECT_NE(Window->result(), QDialog::Accepted);
    EXPECT_TRUE(Window->isVisible());
    EXPECT_EQ(Window->_stack->currentWidget(), Window->_login_screen);
    EXPECT_TRUE(Window->_login_screen->_password_input->text().isEmpty());
    EXPECT_TRUE(Window->current_session().members().isEmpty());
}

TEST_F(AuthWindowTest, PageSwitchesResetTheKeptPagesWithoutMakingThemAgain) {
    add_quick_account(EMAIL, PASSWORD);
    std::unique_ptr<AuthWindow> Window = open_window();
    LoginScreen* Login = Window->_login_screen;
    SignUpScreen* SignUp = Window->_signup_screen;
    Login->_password_input->setText(PASSWORD);

    QTest::mouseClick(Login->_create_account_link, Qt::LeftButton);
    EXPECT_EQ(Window->_stack->currentWidget(), SignUp);
    SignUp->_full_name_input->setText(QStringLiteral("Amina"));
    QTest::mouseClick(SignUp->_sign_in_link, Qt::LeftButton);
    EXPECT_EQ(Window->_stack->currentWidget(), Login);
    EXPECT_TRUE(Login->_password_input->text().isEmpty());  // reset on showing
    QTest::mouseClick(Login->_create_account_link, Qt::LeftButton);
    EXPECT_EQ(Window->_stack->currentWidget(), SignUp);

    EXPECT_EQ(Window->_stack->count(), 2);
    EXPECT_EQ(Window->_login_screen, Login);
    EXPECT_EQ(Window->_signup_screen, SignUp);
    EXPECT_EQ(Window->findChildren<LoginScreen*>().size(), 1);
    EXPECT_EQ(Window->findChildren<SignUpScreen*>().size(), 1);
}

TEST_F(AuthWindowTest, QuitQuestionNamesWhatIsLostOnEachPage) {
    std::unique_ptr<AuthWindow> Window = open_window();
    QuitQuestionAnswer Answer(Qt::Key_Escape);

    QTest::keyClick(Window.get(), Qt::Key_Escape);
    EXPECT_EQ(Answer.Title, QStringLiteral("Quit Tallowmere?"));
    EXPECT_EQ(Answer.Text, QStringLiteral("Quit Tallowmere?"));
    EXPECT_EQ(Answer.Informative, QStringLiteral("You can create your account the next time you open it."));

    Window->_signup_screen->_organization_input->setText(QStringLiteral("L"));
    QTest::keyClick(Window.get(), Qt::Key_Escape);
    EXPECT_EQ(Answer.Informative, QStringLiteral("What you've typed on this page won't be kept."));

    Window->_show_login();
    Window->_login_screen->_email_input->setText(EMAIL);
    QTest::keyClick(Window.get(), Qt::Key_Escape);
    EXPECT_EQ(Answer.Informative, QStringLiteral("You can sign in again the next time you open it."));
    EXPECT_EQ(Answer.Asked, 3);
}

TEST_F(AuthWindowTest, EscapeTwiceKeepsEverythingEscapeThenEnterQuits) {
    std::unique_ptr<AuthWindow> Window = open_window();
    Window->_signup_screen->_full_name_input->setText(QStringLiteral("Amina Okafor"));
    QSignalSpy Rejected(Window.get(), &QDialog::rejected);
    {
        QuitQuestionAnswer Answer(Qt::Key_Escape);
        QTest::keyClick(Window->_signup_screen->_full_name_input, Qt::Key_Escape);
        EXPECT_EQ(Answer.Asked, 1);
    }
    EXPECT_TRUE(Window->isVisible());
    EXPECT_EQ(Rejected.count(), 0);
    EXPECT_EQ(Window->_stack->currentWidget(), Window->_signup_screen);
    EXPECT_EQ(Window->_signup_screen->_full_name_input->text(), QStringLiteral("Amina Okafor"));

    QuitQuestionAnswer Answer(Qt::Key_Return);
    QTest::keyClick(Window->_signup_screen->_full_name_input, Qt::Key_Escape);
    EXPECT_EQ(Answer.Asked, 1);
    EXPECT_FALSE(Window->isVisible());
    EXPECT_EQ(Rejected.count(), 1);
}

TEST_F(AuthWindowTest, TitleBarCloseRejectsWithoutAsking) {
    std::unique_ptr<AuthWindow> Window = open_window();
    QuitQuestionAnswer Answer(Qt::Key_Return);
    QSignalSpy Rejected(Window.get(), &QDialog::rejected);
    EXPECT_TRUE(Window->close());
    EXPECT_EQ(Answer.Asked, 0);
    EXPECT_FALSE(Window->isVisible());
    EXPECT_EQ(Rejected.count(), 1);
}
