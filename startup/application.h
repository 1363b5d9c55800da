#pragma once

#include <QApplication>
#include <QString>
#include <functional>
#include <memory>

class QMessageBox;

// The program's application object. An exception that escapes an event handler or a
// slot is logged under "Unhandled exception" and shown in the "Unexpected Error" box;
// the event loop then goes on with the next event.
class TallowmereApplication : public QApplication {
    Q_OBJECT
public:
    TallowmereApplication(int& Argc, char** Argv);
    ~TallowmereApplication() override;

    bool notify(QObject* Receiver, QEvent* Event) override;
};

// Delivers Event to Receiver through the application's own dispatch; an exception that
// escapes is logged and shown as an unexpected error, and the event counts as unhandled.
bool deliver_event_guarded(QObject* Receiver, QEvent* Event);

// The "Unexpected Error" box for an error with Message: critical icon, one OK button.
std::unique_ptr<QMessageBox> make_unexpected_error_box(const QString& Message);
// Runs that box through the program's dialog functions on the GUI thread; from another
// thread it shows nothing (the error is in the log already).
void show_unexpected_error(const QString& Message);

// SIGTERM and SIGINT (a log-out or shutdown, Ctrl+C in a console) no longer end the process
// where it stands: each becomes a call of OnSignal on the GUI thread, inside the event loop
// (the handler only writes a byte into a pipe that a socket notifier reads). Needs the
// application object; a later call replaces OnSignal. Does nothing on Windows.
void install_termination_handler(std::function<void()> OnSignal);
