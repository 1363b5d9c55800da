#pragma once

#include <QString>
#include <stdexcept>

// Base of every error class the program raises itself. Each subsystem derives its own
// classes from it; the message is meant for a person and says what to do next.
class AppError : public std::runtime_error {
public:
    explicit AppError(const QString& Message);
    QString message() const;
};
