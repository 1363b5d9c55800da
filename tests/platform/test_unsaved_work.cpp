// Saving every screen's pending work: order of the names, a failing screen logged and
// reported without stopping the others, screens that hold nothing skipped.
#include <gtest/gtest.h>
#include <QFile>
#include <QObject>
#include <stdexcept>

#include "platform/crash_logger.h"
#include "platform/unsaved_work.h"
#include "tests/support/temp_home.h"

namespace {

// Stands for a screen that answers normally: it returns the fixed names it was given and counts
// how often it was asked.
class ListingScreen : public QObject, public SavesPendingWork {
    Q_OBJECT
public:
    explicit ListingScreen(QStringList Returned) : Names(std::move(Returned)) {}
    QStringList save_pending_changes() override {
        ++Calls;
        return Names;
    }
    QStringList Names;
    int Calls = 0;
};

class ProposalMakerScreen : public QObject, public SavesPendingWork {
    Q_OBJECT
public:
    QStringList save_pending_changes() override { throw std::runtime_error("disk full"); }
};

class ScreenListScreen : public QObject, public SavesPendingWork {
    Q_OBJECT
public:
    // An int does not derive from std::exception, so a handler for that type alone would let it
    // through.
    QStringList save_pending_changes() override { throw 42; }
};

class SavingTest : public TempHomeTest {};

TEST_F(SavingTest, CollectsInOrderAndCarriesOnPastAFailure) {
    ListingScreen First({QStringLiteral("grant call \u201cA\u201d"), QStringLiteral("grant call \u201cB\u201d")});
    ProposalMakerScreen Failing;
    // Does not implement SavesPendingWork, so it must add neither a name nor a log entry.
    QObject HoldsNothing;
    ListingScreen Third({QStringLiteral("budget template \u201cCore\u201d")});

    // The failure comes second of four, so a run that stopped there would lose the budget template
    // and leave Third unasked. A screen that throws is reported by its class name without Screen,
    // in its own place in the order: ProposalMakerScreen gives "changes in ProposalMaker".
    const QStringList NotSaved = save_all_pending_work({&First, &Failing, &HoldsNothing, &Third});

    EXPECT_EQ(
        NotSaved,
        QStringList({QStringLiteral("grant call \u201cA\u201d"), QStringLiteral("grant call \u201cB\u201d"),
                     QStringLiteral("changes in ProposalMaker"), QStringLiteral("budget template \u201cCore\u201d")}));
    EXPECT_EQ(Third.Calls, 1);
    QFile Log(crash_log_file());
    ASSERT_TRUE(Log.open(QIODevice::ReadOnly));
    const QString Text = QString::fromUtf8(Log.readAll());
    // One entry for one failure: a screen that returns names has unsaved work too, but is not
    // logged.
    EXPECT_EQ(Text.count(QStringLiteral("] save_pending_changes:")), 1) << Text.toStdString();
    EXPECT_TRUE(Text.contains(QStringLiteral("] save_pending_changes:ProposalMakerScreen\n")));
    EXPECT_TRUE(Text.contains(QStringLiteral("disk full")));
}

TEST_F(SavingTest, EveryScreenInTheNameGoesAndTheLogKeepsIt) {
    ScreenListScreen Failing;
    // Screen is dropped both at the front and at the end of ScreenListScreen, which leaves List.
    EXPECT_EQ(save_all_pending_work({&Failing}), QStringList{QStringLiteral("changes in List")});
    QFile Log(crash_log_file());
    ASSERT_TRUE(Log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(Log.readAll()).contains(QStringLiteral("save_pending_changes:ScreenListScreen")));
}

TEST_F(SavingTest, NothingToAskGivesNothing) {
    QObject Plain;
    EXPECT_TRUE(save_all_pending_work({}).isEmpty());
    EXPECT_TRUE(save_all_pending_work({&Plain}).isEmpty());
    // With no failure the log file is not even created.
    EXPECT_FALSE(QFile::exists(crash_log_file()));
}

}  // namespace

#include "test_unsaved_work.moc"
