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
#include "tests/support/auth_probe.h"
#include "tests/support/local_accounts.h"
#include "widgets/dialogs.h"

using namespace auth_window;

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
        {QRect(0, 0, 911, 512), QRect(0, 0, 911, 512)},  // 150 % of 1366x768: below the least size
        {QRect(0, 0, 700, 500), QRect(0, 0, 700, 500)},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(fitted_geometry(Start, Case.Available), Case.Expected)
            << Case.Available.width() << "x" << Case.Available.height();
    }
}

TEST_F(AuthWindowTest, OpensOnTheSignUpPageWithoutAccountsAndSignsUpIntoASession) {
    std::unique_ptr<AuthWindow> Window = open_window();
    ASSERT_EQ(AuthProbe::stack(*Window)->currentWidget(), AuthProbe::signup_screen(*Window));
    EXPECT_EQ(Window->windowTitle(), QStringLiteral("Tallowmere"));
    EXPECT_TRUE(Window->current_session().members().isEmpty());

    SignUpScreen* Page = AuthProbe::signup_screen(*Window);
    AuthProbe::full_name_input(*Page)->setText(QStringLiteral("Amina Okafor"));
    AuthProbe::email_input(*Page)->setText(QStringLiteral("Amina@Example.org"));
    AuthProbe::organization_input(*Page)->setText(QStringLiteral("Lake Basin Trust"));
    AuthProbe::phone_number_input(*Page)->setText(QStringLiteral("700000000"));
    AuthProbe::password_input(*Page)->setText(PASSWORD);
    AuthProbe::confirm_password_input(*Page)->setText(PASSWORD);
    int CodesShown = 0;
    {
        ScopedDialogHandlers Answer({.Exec = [&](QDialog& Dialog) {
            CodesShown += dynamic_cast<RecoveryCodeDialog*>(&Dialog) != nullptr;
            return int(QDialog::Accepted);
        }});
        QTest::mouseClick(AuthProbe::submit_button(*Page), Qt::LeftButton);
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
    LoginScreen* Page = AuthProbe::login_screen(*Window);
    ASSERT_EQ(AuthProbe::stack(*Window)->currentWidget(), Page);
    // The page was reset before it showed: the address suggested, typing goes to the password.
    EXPECT_EQ(AuthProbe::email_input(*Page)->text(), EMAIL);
    EXPECT_EQ(QApplication::focusWidget(), AuthProbe::password_input(*Page));

    // Four wrong presses are four failures, not eight: the fifth would lock the address.
    QTest::keyClicks(AuthProbe::password_input(*Page), QStringLiteral("wrong-pass-1"));
    for (int Press = 0; Press < 4; ++Press) {
        QTest::keyClick(AuthProbe::password_input(*Page), Qt::Key_Return);
    }
    EXPECT_EQ(AuthProbe::lockout_seconds_left(*Page), 0);
    EXPECT_NE(Window->result(), QDialog::Accepted);

    AuthProbe::password_input(*Page)->setText(PASSWORD);
    QTest::keyClick(AuthProbe::email_input(*Page), Qt::Key_Return);  // Return in the address: the default button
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
    ASSERT_EQ(AuthProbe::stack(*Window)->currentWidget(), AuthProbe::login_screen(*Window));
    AuthProbe::password_input(*AuthProbe::login_screen(*Window))->setText(PASSWORD);
    emit AuthProbe::login_screen(*Window)->SignedIn();
    emit AuthProbe::signup_screen(*Window)->SignedUp(EMAIL);
    EXPECT_NE(Window->result(), QDialog::Accepted);
    EXPECT_TRUE(Window->isVisible());
    EXPECT_EQ(AuthProbe::stack(*Window)->currentWidget(), AuthProbe::login_screen(*Window));
    EXPECT_TRUE(AuthProbe::password_input(*AuthProbe::login_screen(*Window))->text().isEmpty());
    EXPECT_TRUE(Window->current_session().members().isEmpty());
}

TEST_F(AuthWindowTest, PageSwitchesResetTheKeptPagesWithoutMakingThemAgain) {
    add_quick_account(EMAIL, PASSWORD);
    std::unique_ptr<AuthWindow> Window = open_window();
    LoginScreen* Login = AuthProbe::login_screen(*Window);
    SignUpScreen* SignUp = AuthProbe::signup_screen(*Window);
    AuthProbe::password_input(*Login)->setText(PASSWORD);

    QTest::mouseClick(AuthProbe::create_account_link(*Login), Qt::LeftButton);
    EXPECT_EQ(AuthProbe::stack(*Window)->currentWidget(), SignUp);
    AuthProbe::full_name_input(*SignUp)->setText(QStringLiteral("Amina"));
    QTest::mouseClick(AuthProbe::sign_in_link(*SignUp), Qt::LeftButton);
    EXPECT_EQ(AuthProbe::stack(*Window)->currentWidget(), Login);
    EXPECT_TRUE(AuthProbe::password_input(*Login)->text().isEmpty());  // reset on showing
    QTest::mouseClick(AuthProbe::create_account_link(*Login), Qt::LeftButton);
    EXPECT_EQ(AuthProbe::stack(*Window)->currentWidget(), SignUp);

    EXPECT_EQ(AuthProbe::stack(*Window)->count(), 2);
    EXPECT_EQ(AuthProbe::login_screen(*Window), Login);
    EXPECT_EQ(AuthProbe::signup_screen(*Window), SignUp);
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

    AuthProbe::organization_input(*AuthProbe::signup_screen(*Window))->setText(QStringLiteral("L"));
    QTest::keyClick(Window.get(), Qt::Key_Escape);
    EXPECT_EQ(Answer.Informative, QStringLiteral("What you've typed on this page won't be kept."));

    AuthProbe::show_login(*Window);
    AuthProbe::email_input(*AuthProbe::login_screen(*Window))->setText(EMAIL);
    QTest::keyClick(Window.get(), Qt::Key_Escape);
    EXPECT_EQ(Answer.Informative, QStringLiteral("You can sign in again the next time you open it."));
    EXPECT_EQ(Answer.Asked, 3);
}

TEST_F(AuthWindowTest, EscapeTwiceKeepsEverythingEscapeThenEnterQuits) {
    std::unique_ptr<AuthWindow> Window = open_window();
    AuthProbe::full_name_input(*AuthProbe::signup_screen(*Window))->setText(QStringLiteral("Amina Okafor"));
    QSignalSpy Rejected(Window.get(), &QDialog::rejected);
    {
        QuitQuestionAnswer Answer(Qt::Key_Escape);
        QTest::keyClick(AuthProbe::full_name_input(*AuthProbe::signup_screen(*Window)), Qt::Key_Escape);
        EXPECT_EQ(Answer.Asked, 1);
    }
    EXPECT_TRUE(Window->isVisible());
    EXPECT_EQ(Rejected.count(), 0);
    EXPECT_EQ(AuthProbe::stack(*Window)->currentWidget(), AuthProbe::signup_screen(*Window));
    EXPECT_EQ(AuthProbe::full_name_input(*AuthProbe::signup_screen(*Window))->text(), QStringLiteral("Amina Okafor"));

    QuitQuestionAnswer Answer(Qt::Key_Return);
    QTest::keyClick(AuthProbe::full_name_input(*AuthProbe::signup_screen(*Window)), Qt::Key_Escape);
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
