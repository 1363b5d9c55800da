#pragma once

// Driving the GUI thread's event loop through a piece of work while measuring the longest
// stretch it was busy without returning to the loop: the gaps between the ticks of a timer
// that asks to run at every turn. The benchmarks of the maker's import use it.

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <optional>

// Calls Start, then turns the event loop until IsDone (asked every millisecond) is true.
// Returns the longest stretch in milliseconds, from just before Start to the end; none, at
// once, when Start returns false (nothing was started).
inline std::optional<qint64> run_measuring_gui_stretch(const std::function<bool()>& Start,
                                                       const std::function<bool()>& IsDone) {
    qint64 LongestStretchMs = 0;
    QElapsedTimer SinceTick;
    QTimer Ticks;
    Ticks.setInterval(0);
    QObject::connect(&Ticks, &QTimer::timeout,
                     [&] { LongestStretchMs = std::max(LongestStretchMs, SinceTick.restart()); });
    QEventLoop Loop;
    QTimer Check;
    Check.setInterval(1);
    QObject::connect(&Check, &QTimer::timeout, [&] {
        if (IsDone()) {
            Loop.quit();
        }
    });
    SinceTick.start();
    Ticks.start();
    Check.start();
    if (!Start()) {
        return std::nullopt;
    }
    Loop.exec();
    // The stretch the loop ended in counts too.
    return std::max(LongestStretchMs, SinceTick.elapsed());
}
