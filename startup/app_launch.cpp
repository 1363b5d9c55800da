#include "startup/app_launch.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <cstdio>

#include "auth/auth_service.h"
#include "desktop/registry/registry.h"
#include "platform/app_paths.h"
#include "platform/crash_logger.h"
#include "resources/resources_rc.h"
#include "screens/auth/auth_window.h"
#include "screens/register_screens.h"
#include "services/donor_export/exporters.h"
#include "storage/context/app_context.h"
#include "utils/constants.h"
#include "viewmodels/main_viewmodel.h"
#include "views/main_window.h"
#include "views/permission_wizard.h"
#include "widgets/dialogs.h"
#include "widgets/reveal.h"

namespace {

// Held for the rest of the process once the launch has made them.
ViewWithViewModel LAUNCHED;

void print_line(const QString& Line, FILE* Stream = stdout) {
    const QByteArray Text = (Line + QLatin1Char('\n')).toUtf8();
    std::fwrite(Text.constData(), 1, static_cast<size_t>(Text.size()), Stream);
    // A reader of the console (a script, a start-time measurement) sees each line at once.
    std::fflush(Stream);
}

// Prints Line once Dialog is on screen, from inside its own event loop.
void print_when_shown(QDialog& Dialog, const QString& Line, FILE* Stream) {
    QTimer::singleShot(0, &Dialog, [&Dialog, Line, Stream] {
        if (Dialog.isVisible()) {
            print_line(Line, Stream);
        }
    });
}

const QString ALREADY_OPEN_HEADLINE = QStringLiteral("Tallowmere is already open.");

bool IS_QUITTING_ON_SIGNAL = false;

}  // namespace

bool load_compiled_images() {
    try {
        register_image_resources();
        if (!QFileInfo(QStringLiteral(":/images/logo.png")).isFile()) {
            throw std::runtime_error("the image bundle holds no :/images/logo.png");
        }
        print_line(QStringLiteral("✅ Resources loaded successfully"));
        return true;
    } catch (const std::exception& Error) {
        print_line(QStringLiteral("⚠️ Resource import warning: ") + QString::fromUtf8(Error.what()));
        print_line(QStringLiteral("   Icons may not show until fixed."));
        return false;
    }
}

namespace app_launch {

bool _run_auth_gate() {
    AuthService& Service = AuthService::instance();
    if (Service.resolve_gate() == GATE_SIGNED_IN) {
        return true;
    }
    AuthWindow Window;
    print_when_shown(Window, QString::fromUtf8(SIGN_IN_SHOWN_LINE), stdout);
    return exec_dialog(Window) == QDialog::Accepted;
}

void _launch_main_window(QApplication& App, QWidget& Splash) {
    try {
        load_compiled_images();
        register_main_viewmodel();
        register_auth_screens();
        register_content_screens(AppContext::for_program());
        register_main_window();
        // Every export format, in the export menu's order.
        register_exporters();

        Splash.close();
        if (!app_launch::_run_auth_gate()) {
            App.quit();
            return;
        }
        maybe_run_permission_wizard();

        LAUNCHED = create_view_with_viewmodel(QStringLiteral("MainWindow"));
        LAUNCHED.View->show();
        // From here closing the main window ends the program; the sign-in window and the
        // wizard, each alone on screen for a while, must not.
        App.setQuitOnLastWindowClosed(true);
        print_line(QStringLiteral("🚀 Tallowmere started successfully!"));
        print_line(QStringLiteral("📋 View-ViewModel registry loaded"));
    } catch (...) {
        handle_unhandled_exception(std::current_exception());
        Splash.close();
        if (LAUNCHED.View) {
            LAUNCHED.View->hide();
        }
        QCoreApplication::exit(1);
    }
}

}  // namespace app_launch

QWidget* launched_main_window() {
    return LAUNCHED.View.get();
}

void release_launched_main_window() {
    LAUNCHED.View.reset();
    LAUNCHED.ViewModel = {};
}

std::unique_ptr<QMessageBox> make_already_open_box() {
    auto Box = std::make_unique<QMessageBox>();
    Box->setIcon(QMessageBox::Information);
    Box->setWindowTitle(QStringLiteral("Tallowmere is already open"));
    Box->setText(ALREADY_OPEN_HEADLINE);
    Box->setInformativeText(QStringLiteral(
        "Only one Tallowmere at a time can work with your proposals, so that one window never overwrites "
        "what another has saved. Switch to the Tallowmere window that is open, or close it and start "
        "Tallowmere again."));
    Box->setStandardButtons(QMessageBox::Ok);
    return Box;
}

int tell_already_open() {
    const std::unique_ptr<QMessageBox> Box = make_already_open_box();
    print_when_shown(*Box,
                     ALREADY_OPEN_HEADLINE + QStringLiteral(" This start ends without changing anything in ") +
                         QDir::toNativeSeparators(data_dir_path()) + QLatin1Char('.'),
                     stderr);
    exec_dialog(*Box);
    return ALREADY_OPEN_EXIT_STATUS;
}

void quit_on_termination_signal() {
    if (IS_QUITTING_ON_SIGNAL) {
        // Asked again while the main window is still deciding (a question about work that
        // could not be saved is open): end now.
        QCoreApplication::exit(0);
        return;
    }
    if (QWidget* Window = launched_main_window(); Window != nullptr && Window->isVisible()) {
        IS_QUITTING_ON_SIGNAL = true;
        const bool IsClosed = Window->close();
        IS_QUITTING_ON_SIGNAL = false;
        if (!IsClosed) {
            // Work could not be saved and the person chose to stay.
            return;
        }
    }
    // Also ends a modal window's loop (the sign-in window, the start-up failure box), whose
    // caller then finishes as if it had been closed.
    QCoreApplication::exit(0);
}

std::pair<QString, QString> startup_failure_text(const QString& LogPath, const QString& SupportEmail) {
    return {QStringLiteral("Tallowmere couldn't start."),
            QStringLiteral("Close it and open it again. If this keeps happening, email the file crash.log to ") +
                SupportEmail + QStringLiteral(" so we can fix it. It's saved at:\n") + LogPath};
}

QString home_relative_path(const QString& LogFile) {
    const QString Home = QDir::homePath();
    QString Path = LogFile;
    const qsizetype At = Home.isEmpty() ? -1 : Path.indexOf(Home);
    if (At >= 0) {
        Path.replace(At, Home.size(), QStringLiteral("~"));
    }
    return Path;
}

StartupFailureBox make_startup_failure_box(const QString& ErrorMessage) {
    const auto [Headline, NextStep] =
        startup_failure_text(home_relative_path(crash_log_file()), QString::fromLatin1(SUPPORT_EMAIL));
    StartupFailureBox Result;
    Result.Box = std::make_unique<QMessageBox>();
    QMessageBox& Box = *Result.Box;
    Box.setIcon(QMessageBox::Critical);
    Box.setWindowTitle(QStringLiteral("Tallowmere couldn't start"));
    Box.setText(Headline);
    Box.setInformativeText(NextStep);
    Box.setDetailedText(ErrorMessage);
    Result.RevealButton = Box.addButton(REVEAL_ACTION_LABEL, QMessageBox::ActionRole);
    Result.QuitButton = Box.addButton(QStringLiteral("Quit"), QMessageBox::AcceptRole);
    Box.setDefaultButton(Result.QuitButton);
    return Result;
}

namespace app_launch {

void _on_startup_failed(QApplication& App, QWidget& Splash, const QString& ErrorMessage) {
    Q_UNUSED(App);
    Splash.close();
    const StartupFailureBox Failure = make_startup_failure_box(ErrorMessage);
    // Said on the console only now, on the thread that shows the box: a termination asked for
    // after this line can only reach the box's own loop, so the start ends as failed (1),
    // never as a quit of a program that started (0).
    print_line(QStringLiteral("Start-up failed: ") + ErrorMessage, stderr);
    exec_dialog(*Failure.Box);
    if (Failure.Box->clickedButton() == Failure.RevealButton) {
        const QString LogFile = crash_log_file();
        reveal_in_file_manager(QFileInfo::exists(LogFile) ? LogFile : QFileInfo(LogFile).absolutePath());
    }
    // The start failed: the exit status says so to whoever started the program.
    QCoreApplication::exit(1);
}

}  // namespace app_launch
