#pragma once

#include <QString>
#include <exception>
#include <functional>

// Path of logs/crash.log in the data folder. Composing it creates nothing.
QString crash_log_file();
// Path of logs/segfault.log, where a fatal fault leaves its stack dump.
QString segfault_log_file();

// Appends one entry to logs/crash.log: "[YYYY-MM-DD HH:MM:SS] Context", the error's
// trace (frames outermost first, for errors of the program's own classes, which record
// their stack where they are made), then "Type: message", then an empty line. An error
// nested in another (std::nested_exception) is written first, with a line that links the
// two. File-system failures are swallowed: logging never throws. Safe on any thread.
void log_exception(const QString& Context, const std::exception& Error);
// For a caught error whose type is unknown (catch (...)).
void log_exception(const QString& Context, const QString& Description);
// Whatever Error holds: a std::exception as above, anything else as "Unknown error".
void log_exception(const QString& Context, const std::exception_ptr& Error);

// Opens logs/segfault.log for good, writes the session banner and installs a handler for
// SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT that writes the fault's name and the
// faulting thread's frames there, then lets the fault take its ordinary course. A second
// call does nothing; when the file cannot be opened nothing is installed (a later call
// tries again).
void install_segfault_handler();

// The text of the "Unexpected Error" box for an error with Message.
QString unexpected_error_text(const QString& Message);

// Shows an unhandled error to the user; the application object installs one that opens
// the "Unexpected Error" box. Without one, the hook writes the error to standard error.
using UnhandledErrorPresenter = std::function<void(const QString& Message)>;
void set_unhandled_error_presenter(UnhandledErrorPresenter Presenter);

// Makes handle_unhandled_exception the program's answer to errors nothing caught: the
// entry sequence calls it with what escapes, the application object with what escapes
// an event handler or slot, and the terminate handler installed here with what escapes
// a thread's run (then the process aborts, leaving its fault dump).
void install_global_excepthook();
// Logs Error under "Unhandled exception" and shows it through the presenter (or on
// standard error). Never throws: a failure while showing is swallowed.
void handle_unhandled_exception(const std::exception_ptr& Error) noexcept;
