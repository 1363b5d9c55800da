#pragma once

#include <QString>
#include <exception>

// Path of logs/crash.log in the data folder. Composing it creates nothing.
QString crash_log_file();

// Appends one entry to logs/crash.log: "[YYYY-MM-DD HH:MM:SS] Context", the error's type
// and message, then an empty line. File-system failures are swallowed: logging never
// throws. Safe on any thread.
void log_exception(const QString& Context, const std::exception& Error);
// For a caught error whose type is unknown (catch (...)).
void log_exception(const QString& Context, const QString& Description);
