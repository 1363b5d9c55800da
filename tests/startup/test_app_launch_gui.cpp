/*
 * Runs the launch steps of the application: loading the images, passing the sign-in gate, showing
 * the main window, and the ways a run can end or fail. Where a step opens a modal dialog, the Exec
 * lambda of a ScopedDialogHandlers receives it, notes what it says and supplies the answer, so no
 * user is needed. Steps that must happen inside the event loop are posted with a zero timer, and
 * the test then reads the exit status from QApplication::exec. The event loop, the sign-in service
 * and the launched window are shared by the whole process, so tests reset or release what they
 * leave behind.
 */
#include <gtest/gtest.h>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <csignal>
#include <functional>

#include "auth/auth_service.h"
#include "platform/crash_logger.h"
#include "platform/unsaved_work.h"
#include "screens/auth/auth_window.h"
#include "startup/app_launch.h"
#include "startup/application.h"
#include "tests/support/local_accounts.h"
#include "tests/support/main_window_probe.h"
#include "utils/constants.h"
#include "views/main_window.h"
#include "widgets/dialogs.h"
#include "widgets/motion.h"
#include "widgets/reveal.h"

namespace {

// Records the folders the file manager was asked to open.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    // In order of opening; googletest builds a new fixture for each test, so the list starts
    // empty.
    QList<QUrl> Opened;
public slots:
    // QDesktopServices calls this by the name given to setUrlHandler, so it has to remain a slot
    // called open; the compiler would not notice a rename.
    void open(const QUrl& Url) { Opened << Url; }
};

// While a test runs, file URLs go to the recorder instead of a real file manager, and the failure
// box is answered by code.
class StartupFailure : public TempHomeTest {
protected:
    void SetUp() override {
        TempHomeTest::SetUp();
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &_recorder, "open");
    }
    // The handler is registered for the whole process, so it is withdrawn before the fixture and
    // its recorder go.
    void TearDown() override {
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        TempHomeTest::TearDown();
    }
    // Runs the failure slot with Answer choosing in the box; returns the box's texts.
    QStringList run_failure(const std::function<void(QMessageBox&)>& Answer) {
        QStringList Seen;
        // The texts are collected before Answer runs, since a click may close the box. The cast to
        // a reference throws if some other dialog turns up. The returned 0 is the same for every
        // answer, so the launch code can tell them apart only by the button pressed in the box.
        ScopedDialogHandlers Handlers({.Exec = [&](QDialog& Dialog) {
            auto& Box = dynamic_cast<QMessageBox&>(Dialog);
            Seen << Box.windowTitle() << Box.text() << Box.informativeText() << Box.detailedText();
            Answer(Box);
            return 0;
        }});
        // The splash is shown first so that finding it hidden afterwards proves that the failure
        // step hid it.
        QWidget Splash;
        Splash.show();
        app_launch::_on_startup_failed(*qApp, Splash,
                                       QStringLiteral("MigrationBackupFailedError: first line\nsecond line"));
        EXPECT_FALSE(Splash.isVisible());
        return Seen;
    }
    // Matches the whole label and gives null when there is none. The callers click the result
    // directly, so the text they pass must be exactly the one on the button.
    static QAbstractButton* button(QMessageBox& Box, const QString& Text) {
        for (QAbstractButton* Button : Box.buttons()) {
            if (Button->text() == Text) {
                return Button;
            }
        }
        return nullptr;
    }

    UrlRecorder _recorder;
};

}  // namespace

// First in this file, so no earlier test has loaded the images in this process.
TEST(CompiledImages, NothingResolvesBeforeTheLaunchLoadsThem) {
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral(":/images/logo.png")));
    EXPECT_TRUE(load_compiled_images());
    const QImage Logo(QStringLiteral(":/images/logo.png"));
    // A size can only come from a decoded picture, so this checks more than that the name
    // resolves.
    EXPECT_EQ(Logo.size(), QSize(78, 79));
    EXPECT_TRUE(QFileInfo::exists(QStringLiteral(":/images/add student.png")));
    // An unknown name must still be missing after loading, or the checks above would prove
    // nothing.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral(":/images/nothing.png")));
}

TEST(StartupFailureText, NamesTheLogAndTheSupportAddress) {
    const auto [Headline, NextStep] =
        startup_failure_text(QStringLiteral("~/Tallowmere_Data/logs/crash.log"), QStringLiteral("help@example.org"));
    EXPECT_EQ(Headline, QStringLiteral("Tallowmere couldn't start."));
    EXPECT_EQ(NextStep, QStringLiteral("Close it and open it again. If this keeps happening, email the file crash.log "
                                       "to help@example.org so we can fix it. It's saved at:\n"
                                       "~/Tallowmere_Data/logs/crash.log"));
}

TEST_F(StartupFailure, TheBoxShowsTheLogUnderTheHomeSignAndTheErrorOnlyInItsDetails) {
    // The handler runs in place of exec, which would have shown the box, so the lambda shows it
    // before sending the key.
    const QStringList Seen = run_failure([](QMessageBox& Box) {
        // Enter presses "Quit", the default button, and reveals nothing.
        Box.show();
        QTest::keyClick(&Box, Qt::Key_Return);
    });
    // The order is that of run_failure: title, text, informative text, details.
    ASSERT_EQ(Seen.size(), 4);
    EXPECT_EQ(Seen[0], QStringLiteral("Tallowmere couldn't start"));
    EXPECT_EQ(Seen[1], QStringLiteral("Tallowmere couldn't start."));
    EXPECT_TRUE(Seen[2].endsWith(QStringLiteral("It's saved at:\n~/Tallowmere_Data/logs/crash.log")))
        << Seen[2].toStdString();
    // The path appears with the home folder shortened to a tilde, never spelled out.
    EXPECT_FALSE(Seen[2].contains(home()));
    EXPECT_TRUE(Seen[2].contains(QString::fromLatin1(SUPPORT_EMAIL)));
    EXPECT_FALSE(Seen[2].contains(QStringLiteral("first line")));
    EXPECT_EQ(Seen[3], QStringLiteral("MigrationBackupFailedError: first line\nsecond line"));
    EXPECT_TRUE(_recorder.Opened.isEmpty());

    // Builds the box directly to look at its buttons: revealing is an extra action, while quitting
    // is the accepting and default choice, which is why Enter quits.
    const StartupFailureBox Failure = make_startup_failure_box(QStringLiteral("x"));
    const QList<QAbstractButton*> Buttons = Failure.Box->buttons();
    EXPECT_EQ(Failure.RevealButton->text(), REVEAL_ACTION_LABEL);
    EXPECT_EQ(Failure.Box->buttonRole(Failure.RevealButton), QMessageBox::ActionRole);
    EXPECT_EQ(Failure.Box->buttonRole(Failure.QuitButton), QMessageBox::AcceptRole);
    EXPECT_EQ(Failure.Box->defaultButton(), Failure.QuitButton);
}

TEST_F(StartupFailure, RevealShowsTheLogsFolderOrNothingWhenThereIsNone) {
    const auto Reveal = [](QMessageBox& Box) { button(Box, REVEAL_ACTION_LABEL)->click(); };
    run_failure(Reveal);
    EXPECT_TRUE(_recorder.Opened.isEmpty());  // no logs folder yet: nothing to show

    // Writing this entry creates the logs folder, so the click that had nothing to open before now
    // opens it.
    log_exception(QStringLiteral("startup"), std::runtime_error("broken"));
    run_failure(Reveal);
    ASSERT_EQ(_recorder.Opened.size(), 1);
    // What is opened is the folder, not the log file in it. Cleaning the path removes a trailing
    // slash that would spoil the comparison.
    EXPECT_EQ(QDir::cleanPath(_recorder.Opened.first().toLocalFile()), QFileInfo(crash_log_file()).absolutePath());
}

TEST_F(StartupFailure, AFailedStartEndsTheEventLoopWithStatusOne) {
    // Asking the application to exit has no effect before its loop runs, so the failure is posted
    // and takes place inside exec.
    QTimer::singleShot(0,
                       [this] { run_failure([](QMessageBox& Box) { button(Box, QStringLiteral("Quit"))->click(); }); });
    EXPECT_EQ(QApplication::exec(), 1);
}

class AuthGate : public AuthScreenTest {};

TEST_F(AuthGate, AKeptSessionPassesWithoutTheSignInWindow) {
    register_auth_screens();
    int Shown = 0;
    // Counts the dialog and also rejects it, so a gate that wrongly opened the window would fail
    // both checks below.
    ScopedDialogHandlers Handlers({.Exec = [&](QDialog&) { return ++Shown, int(QDialog::Rejected); }});
    add_quick_account(QStringLiteral("ama@example.org"), QStringLiteral("Secret-pass-1"));
    ASSERT_EQ(
        AuthService::instance().sign_in(QStringLiteral("ama@example.org"), QStringLiteral("Secret-pass-1")).Status,
        QStringLiteral("ok"));
    EXPECT_TRUE(app_launch::_run_auth_gate());
    EXPECT_EQ(Shown, 0);
}

TEST_F(AuthGate, WithoutASessionTheSignInWindowDecides) {
    register_auth_screens();
    // Installations without a kept session: an account alone never lets anyone in.
    const struct {
        const char* Name;
        std::function<void()> Prepare;
    } Installations[] = {
        {"no account yet", [] {}},
        {"an account that never signed in",
         [] { add_quick_account(QStringLiteral("ama@example.org"), QStringLiteral("Secret-pass-1")); }},
        {"an account that signed out",
         [] {
             add_quick_account(QStringLiteral("ama@example.org"), QStringLiteral("Secret-pass-1"));
             AuthService& Service = AuthService::instance();
             ASSERT_EQ(Service.sign_in(QStringLiteral("ama@example.org"), QStringLiteral("Secret-pass-1")).Status,
                       QStringLiteral("ok"));
             Service.sign_out();
         }},
    };
    for (const auto& Installation : Installations) {
        // The service is a single shared instance, so it is reset once the new home is in place;
        // otherwise the session of the previous case could carry over.
        TemporaryHome InstallationHome;
        AuthService::reset_instance_for_tests();
        Installation.Prepare();
        // The stub signs nobody in, so the gate has to follow the window's answer alone, and the
        // second pass starts without a session as the first did.
        for (const int Answer : {int(QDialog::Rejected), int(QDialog::Accepted)}) {
            QStringList Seen;
            ScopedDialogHandlers Handlers({.Exec = [&](QDialog& Dialog) {
                Seen << QString::fromLatin1(Dialog.metaObject()->className());
                return Answer;
            }});
            EXPECT_EQ(app_launch::_run_auth_gate(), Answer == QDialog::Accepted) << Installation.Name;
            // Exactly one dialog is expected, and it must be the sign-in window itself.
            EXPECT_EQ(Seen, QStringList{QStringLiteral("AuthWindow")}) << Installation.Name;
        }
    }
    // Drops the instance made under the last temporary home, which no longer exists at this point.
    AuthService::reset_instance_for_tests();
}

TEST_F(AuthGate, TheLaunchEndsWithStatusZeroWhenTheSignInIsRejectedOrTheMainWindowCloses) {
    QWidget Splash;
    {
        // The enclosing block limits the rejecting handler to the first launch.
        ScopedDialogHandlers Handlers({.Exec = [](QDialog&) { return int(QDialog::Rejected); }});
        Splash.show();
        QTimer::singleShot(0, [&] { app_launch::_launch_main_window(*qApp, Splash); });
        EXPECT_EQ(QApplication::exec(), 0);
        EXPECT_FALSE(Splash.isVisible());
        EXPECT_EQ(launched_main_window(), nullptr);
    }
    add_quick_account(QStringLiteral("ama@example.org"), QStringLiteral("Secret-pass-1"));
    ASSERT_EQ(
        AuthService::instance().sign_in(QStringLiteral("ama@example.org"), QStringLiteral("Secret-pass-1")).Status,
        QStringLiteral("ok"));
    // Noted while the loop runs, because by the time exec returns the window has been closed.
    bool WasShown = false;
    QTimer::singleShot(0, [&] {
        app_launch::_launch_main_window(*qApp, Splash);
        QWidget* Window = launched_main_window();
        WasShown = Window != nullptr && Window->isVisible();
        // Closing the main window is what ends a normal run.
        QTimer::singleShot(0, [Window] { Window->close(); });
    });
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_TRUE(WasShown);
    // The launched window outlives the event loop and is kept until released here.
    release_launched_main_window();
}

// A screen whose pending work is stored when the main window asks.
class PendingWorkScreen : public QWidget, public SavesPendingWork {
public:
    QStringList save_pending_changes() override {
        ++Saves;
        return {};
    }
    // Counts the requests, so saving twice is told apart from saving once.
    int Saves = 0;
};

// A log-out or shutdown (SIGTERM) or Ctrl+C (SIGINT) quits as closing the main window does:
// every screen's pending work is saved first, and the run ends with status 0.
TEST_F(AuthGate, ATerminationSignalSavesPendingWorkAndEndsTheRunWithStatusZero) {
    add_quick_account(QStringLiteral("ama@example.org"), QStringLiteral("Secret-pass-1"));
    ASSERT_EQ(
        AuthService::instance().sign_in(QStringLiteral("ama@example.org"), QStringLiteral("Secret-pass-1")).Status,
        QStringLiteral("ok"));
    install_termination_handler(&quit_on_termination_signal);
    // Two rounds in one process also show that the handler still works after the first signal.
    for (const int Signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(Signal);
        QWidget Splash;
        // Once in the window's stack, the screen is not deleted here, so its count is read before
        // the window is released.
        auto* Screen = new PendingWorkScreen;
        QTimer::singleShot(0, [&] {
            app_launch::_launch_main_window(*qApp, Splash);
            auto* Window = dynamic_cast<MainWindow*>(launched_main_window());
            ASSERT_NE(Window, nullptr);
            content_stack(*Window)->addWidget(Screen);
            // Raised while the loop is running. By default either signal would kill the process;
            // the handler has to turn it into an ordinary quit for exec to return 0.
            std::raise(Signal);
        });
        EXPECT_EQ(QApplication::exec(), 0);
        EXPECT_EQ(Screen->Saves, 1);
        EXPECT_FALSE(launched_main_window()->isVisible());
        release_launched_main_window();
    }
}

TEST_F(AuthGate, ASecondStartOnAHeldDataFolderSaysTallowmereIsAlreadyOpen) {
    QStringList Seen;
    ScopedDialogHandlers Handlers({.Exec = [&](QDialog& Dialog) {
        auto& Box = dynamic_cast<QMessageBox&>(Dialog);
        Seen << Box.windowTitle() << Box.text() << Box.informativeText();
        return int(QMessageBox::Ok);
    }});
    // Calls the message step alone; no second process is started and no folder is held.
    EXPECT_EQ(tell_already_open(), ALREADY_OPEN_EXIT_STATUS);
    ASSERT_EQ(Seen.size(), 3);
    EXPECT_EQ(Seen.at(0), QStringLiteral("Tallowmere is already open"));
    EXPECT_EQ(Seen.at(1), QStringLiteral("Tallowmere is already open."));
    EXPECT_TRUE(Seen.at(2).contains(QStringLiteral("Only one Tallowmere at a time"))) << Seen.at(2).toStdString();
}

class UnhandledError : public TempHomeTest {};

TEST_F(UnhandledError, AnErrorInAClickHandlerIsLoggedShownAndTheWindowGoesOn) {
    QStringList Boxes;
    ScopedDialogHandlers Handlers({.Exec = [&](QDialog& Dialog) {
        auto& Box = dynamic_cast<QMessageBox&>(Dialog);
        Boxes << Box.windowTitle() + QLatin1Char('|') + Box.text();
        return int(QMessageBox::Ok);
    }});
    // The presenter is set for the whole process and is cleared after the clicks, so later tests
    // do not inherit it.
    set_unhandled_error_presenter(&show_unexpected_error);
    QPushButton Button(QStringLiteral("Export"));
    int Clicks = 0;
    // Throws on the first click only. The second click has to arrive normally and add no further
    // box.
    QObject::connect(&Button, &QPushButton::clicked, [&] {
        if (++Clicks == 1) {
            throw std::runtime_error("the exporter broke");
        }
    });
    Button.resize(120, 40);
    Button.show();
    const auto click = [&] {
        const QPointF At(10, 10);
        // The events are built by hand so they can go through deliver_event_guarded, which catches
        // what a handler throws. The buttons argument is the state after the event: left held for
        // the press, none for the release.
        QMouseEvent Press(QEvent::MouseButtonPress, At, Button.mapToGlobal(At), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QMouseEvent Release(QEvent::MouseButtonRelease, At, Button.mapToGlobal(At), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        deliver_event_guarded(&Button, &Press);
        deliver_event_guarded(&Button, &Release);
    };
    click();
    click();
    set_unhandled_error_presenter({});
    EXPECT_EQ(Clicks, 2);
    // The exception leaves the handler in the middle of the release, and the button must not stay
    // pressed because of it.
    EXPECT_FALSE(Button.isDown());
    ASSERT_EQ(Boxes.size(), 1);
    EXPECT_EQ(Boxes.first(),
              QStringLiteral("Unexpected Error|") + unexpected_error_text(QStringLiteral("the exporter broke")));
    EXPECT_TRUE(Boxes.first().endsWith(QStringLiteral("the exporter broke")));
    // The log entry names the type of the exception as well as its message.
    EXPECT_TRUE(QString::fromUtf8(read_test_file(crash_log_file()))
                    .contains(QStringLiteral("] Unhandled exception\nstd::runtime_error: the exporter broke\n")));
}

#include "test_app_launch_gui.moc"
