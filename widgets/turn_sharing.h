#pragma once

#include <QElapsedTimer>
#include <QObject>

class QTextDocument;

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

    // How long one step of such work on Document may run. On a text of up to SHORT_STEP_BLOCKS
    // blocks a millisecond: the step, the turn's repaint and the other work that shares the turn
    // stay a small part of what loading the text costs. A longer text's steps are LONG_STEP_MS:
    // in steps of a millisecond its count and its save take half as long again (each turn
    // resumes Qt's layout and hands a slice over afresh), while loading it costs hundreds.
    static constexpr int SHORT_STEP_MS = 1;
    static constexpr int LONG_STEP_MS = 4;
    static constexpr int SHORT_STEP_BLOCKS = 10000;
    static int step_ms(const QTextDocument& Document);

    explicit TurnSharing(QObject* Parent, int BusyTurnMs = BUSY_TURN_MS, int LongestWaitMs = LONGEST_WAIT_MS);

    // Whether the work should wait for the next turn: the present one has run BusyTurnMs
    // already and the work has not waited LongestWaitMs in a row. False ends the wait. For a
    // step on Document a turn is busy once it has run a step's length (step_ms) when that is
    // shorter, so two steps of a short text's work, each its millisecond, do not share a turn.
    bool should_wait(const QTextDocument* Document = nullptr);
    // The work ran without asking (a save that must be written now): a wait starts afresh.
    void end_wait();

private:
    QElapsedTimer _turn_clock;
    QElapsedTimer _waiting;
    int _busy_turn_ms;
    int _longest_wait_ms;
};
