#pragma once

#include <QElapsedTimer>
#include <QObject>

// Long work the GUI thread does a step a turn of its event loop (counting a long text's pages,
// writing a save's slices) leaves a turn that other work has already kept busy to the next
// one, so two short steps never add up to one long wait for the writer: the landing's last
// results and a page count step, each a few milliseconds, would otherwise hold the window in
// one turn. A loop that stays busy turn after turn still lets the work go on, after at most
// LongestWaitMs of waiting.
class TurnSharing final : public QObject {
public:
    static constexpr int BUSY_TURN_MS = 2;
    static constexpr int LONGEST_WAIT_MS = 50;

    explicit TurnSharing(QObject* Parent, int BusyTurnMs = BUSY_TURN_MS, int LongestWaitMs = LONGEST_WAIT_MS);

    // Whether the work should wait for the next turn: the present one has run BusyTurnMs
    // already and the work has not waited LongestWaitMs in a row. False ends the wait.
    bool should_wait();
    // The work ran without asking (a save that must be written now): a wait starts afresh.
    void end_wait();

private:
    QElapsedTimer _turn_clock;
    QElapsedTimer _waiting;
    int _busy_turn_ms;
    int _longest_wait_ms;
};
