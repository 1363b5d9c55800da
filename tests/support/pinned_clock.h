#pragma once

#include <QDateTime>

#include "utils/clock.h"

// Pins the program's one clock for as long as it lives: UTC readings, local now and today
// all come from the pinned instant. advance_*() moves it on.
class PinnedClock {
public:
    // 2026-03-05T14:07:09+00:00 unless told otherwise.
    explicit PinnedClock(qint64 StartMicros = 1'772'719'629'000'000) : _now(StartMicros) { set_clock_for_tests(_now); }
    // Pinned at a local date and time.
    explicit PinnedClock(const QDateTime& Start) : PinnedClock(Start.toMSecsSinceEpoch() * 1000) {}
    ~PinnedClock() { set_clock_for_tests(std::nullopt); }
    PinnedClock(const PinnedClock&) = delete;
    PinnedClock& operator=(const PinnedClock&) = delete;

    qint64 now() const { return _now; }
    void advance_micros(qint64 Micros) {
        _now += Micros;
        set_clock_for_tests(_now);
    }
    void advance_seconds(qint64 Seconds) { advance_micros(Seconds * 1'000'000); }

private:
    qint64 _now;
};
