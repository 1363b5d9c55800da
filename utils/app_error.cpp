#include "utils/app_error.h"

#include <execinfo.h>

namespace {
constexpr int MAX_FRAMES = 64;
}

AppError::AppError(const QString& Message) : std::runtime_error(Message.toStdString()) {
    void* Addresses[MAX_FRAMES];
    const int Count = backtrace(Addresses, MAX_FRAMES);
    // The first frame is this constructor; the caller's frames follow.
    if (Count > 1) {
        _frames.assign(Addresses + 1, Addresses + Count);
    }
}

QString AppError::message() const {
    return QString::fromUtf8(what());
}
