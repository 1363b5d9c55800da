#pragma once

#include <QThread>

#include "utils/app_error.h"

// A read on a thread someone asked to stop (QThread::requestInterruption).
class ReadInterrupted : public AppError {
public:
    using AppError::AppError;
};

// Ends the work of a thread asked to stop: long readers check between their steps, so a
// cancelled read ends soon instead of running on to the end of the file.
inline void throw_if_interrupted() {
    if (QThread::currentThread()->isInterruptionRequested()) {
        throw ReadInterrupted(QStringLiteral("The read was stopped."));
    }
}
