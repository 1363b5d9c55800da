#pragma once

// Driving the GUI thread's event loop through a piece of work while measuring the longest
// stretch it was busy without returning to the loop: the gaps between the ticks of a timer
// that asks to run at every turn. The benchmarks that drive the maker use it.

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <optional>

// Turns the event loop until IsDone (asked every CheckMs) is true, or until TimeoutMs passed
// when one is given; whether IsDone held at the end. Without IsDone, turns it for TimeoutMs.
inline bool run_event_loop_until(const std::function<bool()>& IsDone, std::optional<int> TimeoutMs, int CheckMs = 5) {
    QEventLoop Loop;
    QTimer Check;
    Check.setInterval(CheckMs);
    QObject::connect(&Check, &QTimer::timeout, &Loop, [&] {
        if (IsDone && IsDone()) {
            Loop.quit();
        }
    });
    if (TimeoutMs) {
        QTimer::singleShot(*TimeoutMs, &Loop, &QEventLoop::quit);
    }
    Check.start();
    Loop.exec();
    return !IsDone || IsDone();
}

// Calls Start, then turns the event loop until IsDone (asked every millisecond) is true.
// Returns the longest stretch in nanoseconds, from just before Start to the end; none, at
// once, when Start returns false (nothing was started).
inline std::optional<qint64> run_measuring_gui_stretch_ns(const std::function<bool()>& Start,
                                                          const std::function<bool()>& IsDone) {
    qint64 LongestStretchNs = 0;
    QElapsedTimer SinceTick;
    QTimer Ticks;
    Ticks.setInterval(0);
    QObject::connect(&Ticks, &QTimer::timeout, [&] {
        LongestStretchNs = std::max(LongestStretchNs, SinceTick.nsecsElapsed());
        SinceTick.start();
    });
    SinceTick.start();
    Ticks.start();
    if (!Start()) {
        return std::nullopt;
    }
    run_event_loop_until(IsDone, std::nullopt, 1);
    // The stretch the loop ended in counts too.
    return std::max(LongestStretchNs, SinceTick.nsecsElapsed());
}

// The same in whole milliseconds.
inline std::optional<qint64> run_measuring_gui_stretch(const std::function<bool()>& Start,
                                                       const std::function<bool()>& IsDone) {
    const std::optional<qint64> Ns = run_measuring_gui_stretch_ns(Start, IsDone);
    return Ns ? std::optional<qint64>(*Ns / 1000000) : std::nullopt;
}
