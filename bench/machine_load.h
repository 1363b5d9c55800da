#pragma once

// The machine's one-minute load average as /proc/loadavg gives it (-1 when it cannot be
// read): printed beside every figure of a benchmark that times what the writer waits for;
// and this process's memory as /proc/self/status gives it.

#include <QByteArray>
#include <QFile>

inline double load_average() {
    QFile File(QStringLiteral("/proc/loadavg"));
    if (!File.open(QIODevice::ReadOnly)) {
        return -1.0;
    }
    return File.readAll().split(' ').value(0).toDouble();
}

// A figure of this process from /proc/self/status in MB ("VmRSS", "VmHWM"); 0 when unread.
inline double process_mb(const QByteArray& Name) {
    QFile Status(QStringLiteral("/proc/self/status"));
    if (!Status.open(QIODevice::ReadOnly)) {
        return 0.0;
    }
    for (const QByteArray& Line : Status.readAll().split('\n')) {
        if (Line.startsWith(Name + ':')) {
            return Line.mid(Name.size() + 1).trimmed().split(' ').first().toDouble() / 1024.0;
        }
    }
    return 0.0;
}

// Starts the peak resident size again from the present one (Linux: "5" to clear_refs).
inline void reset_peak_memory() {
    QFile Refs(QStringLiteral("/proc/self/clear_refs"));
    if (Refs.open(QIODevice::WriteOnly)) {
        Refs.write("5");
    }
}
