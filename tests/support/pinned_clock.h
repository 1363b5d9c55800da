#pragma once

#include "utils/utc_clock.h"

// Pins the program's UTC clock for as long as it lives; advance() moves it on.
class PinnedClock {
public:
    // 2026-03-05T14:07:09+00:00 unless told otherwise.
    explicit PinnedClock(qint64 StartMicros = 1'772'719'629'000'000) : Now(StartMicros) { set_utc_now_for_tests(Now); }
    ~PinnedClock() { set_utc_now_for_tests(std::nullopt); }
    PinnedClock(const PinnedClock&) = delete;
    PinnedClock& operator=(const PinnedClock&) = delete;

    qint64 now() const { return Now; }
    void advance_micros(qint64 Micros) {
        Now += Micros;
        set_utc_now_for_tests(Now);
    }
    void advance_seconds(qint64 Seconds) { advance_micros(Seconds * 1'000'000); }

private:
    qint64 Now;
};
