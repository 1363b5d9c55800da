#include "widgets/turn_sharing.h"

#include <QAbstractEventDispatcher>
#include <QTextDocument>
#include <algorithm>

int TurnSharing::step_ms(const QTextDocument& Document) {
    return Document.blockCount() <= SHORT_STEP_BLOCKS ? SHORT_STEP_MS : LONG_STEP_MS;
}

TurnSharing::TurnSharing(QObject* Parent, int BusyTurnMs, int LongestWaitMs)
    : QObject(Parent), _busy_turn_ms(BusyTurnMs), _longest_wait_ms(LongestWaitMs) {
    // A turn begins when the loop wakes, and when it is about to sleep with nothing left to do.
    if (QAbstractEventDispatcher* Dispatcher = QAbstractEventDispatcher::instance(thread())) {
        const auto turn_begins = [this] { _turn_clock.start(); };
        connect(Dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, turn_begins);
        connect(Dispatcher, &QAbstractEventDispatcher::awake, this, turn_begins);
    }
}

bool TurnSharing::should_wait(const QTextDocument* Document) {
    const int BusyMs = Document != nullptr ? std::min(_busy_turn_ms, step_ms(*Document)) : _busy_turn_ms;
    constexpr qint64 NS_PER_MS = 1000 * 1000;
    if (_turn_clock.isValid() && _turn_clock.nsecsElapsed() >= BusyMs * NS_PER_MS) {
        if (!_waiting.isValid()) {
            _waiting.start();
        }
        if (_waiting.elapsed() < _longest_wait_ms) {
            return true;
        }
    }
    _waiting.invalidate();
    return false;
}

void TurnSharing::end_wait() {
    _waiting.invalidate();
}
