#include <gtest/gtest.h>
#include <QAbstractEventDispatcher>
#include <QElapsedTimer>
#include <QObject>
#include <QTextDocument>

#include "widgets/turn_sharing.h"

namespace {

// Long enough that a loaded machine does not make a fresh turn look busy.
constexpr int BUSY_MS = 50;
constexpr int LONGEST_WAIT_MS = 300;

void keep_busy(int Ms) {
    QElapsedTimer Clock;
    Clock.start();
    while (Clock.elapsed() <= Ms) {
    }
}

void next_turn() {
    emit QAbstractEventDispatcher::instance()->awake();
}

}  // namespace

// The loop's turns are told by its own wake-ups: a step in a fresh turn runs, one after other
// work has kept the turn busy waits for the next turn, and a loop that stays busy turn after
// turn lets it run once it has waited its longest.
TEST(TurnSharing, AStepWaitsOutABusyTurnButNeverForever) {
    QObject Owner;
    TurnSharing Sharing(&Owner, BUSY_MS, LONGEST_WAIT_MS);

    next_turn();
    EXPECT_FALSE(Sharing.should_wait()) << "a fresh turn";
    keep_busy(BUSY_MS);
    EXPECT_TRUE(Sharing.should_wait()) << "a turn other work kept busy";
    next_turn();
    EXPECT_FALSE(Sharing.should_wait()) << "the next turn";

    QElapsedTimer Waited;
    Waited.start();
    int BusyTurns = 0;
    bool IsWaiting = true;
    while (IsWaiting && BusyTurns < 100) {
        next_turn();
        keep_busy(BUSY_MS);
        IsWaiting = Sharing.should_wait();
        ++BusyTurns;
    }
    EXPECT_FALSE(IsWaiting) << "a loop that is always busy";
    EXPECT_GE(Waited.elapsed(), LONGEST_WAIT_MS);
    // Having run, the step waits afresh in the next busy turn; so it does after a run it was
    // made to take without asking.
    next_turn();
    keep_busy(BUSY_MS);
    EXPECT_TRUE(Sharing.should_wait()) << "a busy turn after the run";
    keep_busy(LONGEST_WAIT_MS);
    Sharing.end_wait();
    EXPECT_TRUE(Sharing.should_wait()) << "a busy turn after a run taken without asking";
}

// A step of a short text's work is a millisecond: a turn that has run that long already is
// busy for it, so two such steps never share a turn; a long text's longer steps keep the
// turn's own measure.
TEST(TurnSharing, AShortTextsStepFindsATurnBusyFromItsOwnLength) {
    QTextDocument Short;
    Short.setPlainText(QStringLiteral("A line.\n").repeated(10));
    QTextDocument Long;
    Long.setPlainText(QStringLiteral("A line.\n").repeated(TurnSharing::SHORT_STEP_BLOCKS + 1));
    ASSERT_EQ(TurnSharing::step_ms(Short), TurnSharing::SHORT_STEP_MS);
    ASSERT_GT(TurnSharing::step_ms(Long), TurnSharing::SHORT_STEP_MS);

    struct Case {
        const char* Name;
        const QTextDocument& Text;
        int BusyForMs;
        bool IsWaiting;
    };
    const Case Cases[] = {
        {"short text, a turn busy for its step", Short, 2 * TurnSharing::SHORT_STEP_MS, true},
        {"long text, the same turn", Long, 2 * TurnSharing::SHORT_STEP_MS, false},
        {"long text, a turn busy for the turn's measure", Long, BUSY_MS, true},
    };
    for (const Case& Each : Cases) {
        QObject Owner;
        TurnSharing Sharing(&Owner, BUSY_MS, LONGEST_WAIT_MS);
        QElapsedTimer Turn;
        Turn.start();
        next_turn();
        keep_busy(Each.BusyForMs);
        const bool IsWaiting = Sharing.should_wait(&Each.Text);
        // A loaded machine may hold the thread off in the middle of the turn, which then ran
        // a long text's step after all: a turn not waited in is judged only if it was short.
        if (!Each.IsWaiting && Turn.elapsed() >= TurnSharing::step_ms(Each.Text)) {
            continue;
        }
        EXPECT_EQ(IsWaiting, Each.IsWaiting) << Each.Name;
    }
}
