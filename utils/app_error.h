#pragma once

#include <QString>
#include <stdexcept>
#include <vector>

// Base of every error class the program raises itself. Each subsystem derives its own
// classes from it; the message is meant for a person and says what to do next.
// It remembers the call stack where it was made, so the crash log can show the frames
// through which it came.
class AppError : public std::runtime_error {
public:
    explicit AppError(const QString& Message);
    QString message() const;
    // Return addresses, innermost first, as backtrace() gave them in the constructor.
    const std::vector<void*>& stack_frames() const { return _frames; }

private:
    std::vector<void*> _frames;
};
