#pragma once

#include <QString>

#include "utils/app_error.h"

// The call page could not be read. Reason is "offline" (no answer came: no connection, a
// time-out, a network or TLS failure) or "unreadable" (no usable page came back).
class FundPageError : public AppError {
public:
    explicit FundPageError(const QString& Word) : AppError(Word), Reason(Word) {}
    QString Reason;
};
