#pragma once

#include <QString>
#include <memory>
#include <utility>

class QAbstractButton;
class QApplication;
class QMessageBox;
class QPushButton;
class QWidget;

// What follows the splash: the held-back loading, the sign-in gate, the first-run
// permission wizard and the main window, or, after a failed start, the failure dialog.
// GUI thread, inside the event loop.

// Registers the compiled images under ":/images/" and reports it on standard output
// ("✅ Resources loaded successfully", or the two warning lines). True on success.
bool load_compiled_images();

inline constexpr const char* SIGN_IN_SHOWN_LINE = "🔑 Waiting for sign-in";

// The main window the launch made, or null before it (and after a rejected gate).
QWidget* launched_main_window();
// Lets the main window and its view-model go; called once the event loop has ended.
void release_launched_main_window();

// The two sentences of the failure dialog: (Headline, NextStep).
std::pair<QString, QString> startup_failure_text(const QString& LogPath, const QString& SupportEmail);
// LogFile with its first occurrence of the home folder replaced by "~".
QString home_relative_path(const QString& LogFile);

struct StartupFailureBox {
    std::unique_ptr<QMessageBox> Box;
    QAbstractButton* RevealButton = nullptr;
    QPushButton* QuitButton = nullptr;
};
// The "Tallowmere couldn't start" box with ErrorMessage in its details.
StartupFailureBox make_startup_failure_box(const QString& ErrorMessage);

// A second start on a data folder that another running Tallowmere holds: the box that
// says so, and the exit status of that start (it ends without reading or writing anything
// in the data folder).
inline constexpr int ALREADY_OPEN_EXIT_STATUS = 1;
std::unique_ptr<QMessageBox> make_already_open_box();
// Shows that box (through the dialog functions) and returns ALREADY_OPEN_EXIT_STATUS; its
// headline also goes to standard error once the box is on screen, for whoever started
// the program from a console.
int tell_already_open();

// What SIGTERM and SIGINT do once the application object exists: the same as quitting.
// The main window, when there is one, is closed through its own close, which saves every
// screen's pending work first (and may ask what to do about work it could not save); then
// the event loops end with status 0. A second signal while the first is being handled
// ends them at once.
void quit_on_termination_signal();

namespace app_launch {

// True when the person may go on to the main window: a kept session passes at once,
// otherwise the sign-in window decides (accepted after a sign-in or sign-up). Once the
// sign-in window is on screen, SIGN_IN_SHOWN_LINE goes to standard output.
bool _run_auth_gate();
// The launch after the splash's Finished: images, registrations, splash closed, gate,
// wizard, main window shown, then the two closing console lines. A rejected gate quits
// with status 0. An error is logged and shown as an unexpected error and the program
// ends with status 1, so no windowless process stays behind.
void _launch_main_window(QApplication& App, QWidget& Splash);
// The splash's Failed: closes the splash, shows the failure box, reveals the crash log
// (or its folder) when asked, then ends the event loop with status 1.
void _on_startup_failed(QApplication& App, QWidget& Splash, const QString& ErrorMessage);

}  // namespace app_launch
