#pragma once

// The machine's one-minute load average as /proc/loadavg gives it (-1 when it cannot be
// read): printed beside every figure of a benchmark that times what the writer waits for.

#include <QFile>

inline double load_average() {
    QFile File(QStringLiteral("/proc/loadavg"));
    if (!File.open(QIODevice::ReadOnly)) {
        return -1.0;
    }
    return File.readAll().split(' ').value(0).toDouble();
}
