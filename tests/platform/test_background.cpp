#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QTest>
#include <QThread>
#include <atomic>
#include <optional>
#include <semaphore>
#include <stdexcept>

#include "platform/background.h"
#include "platform/thread_keeper.h"

class BackgroundRunnerTest : public ::testing::Test {
protected:
    void TearDown() override {
        // Leave no thread behind for the next test.
        EXPECT_TRUE(QTest::qWaitFor([] { return kept_thread_count() == 0; }, 10000));
        // Results still queued are handed over (or dropped) now, not in the next test.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TEST_F(BackgroundRunnerTest, ImmediateResultArrivesOnceOnTheGuiThreadAfterTheCallReturns) {
    QObject Receiver;
    int Calls = 0;
    std::optional<int> Received;
    QThread* CalledOn = nullptr;
    const BackgroundRun Run = run_in_background(
        &Receiver, [](int Left, int Right) { return Left + Right; },
        [&](std::optional<int> Result) {
            ++Calls;
            Received = Result;
            CalledOn = QThread::currentThread();
        },
        40, 2);
    EXPECT_EQ(Calls, 0);
    EXPECT_FALSE(Run.Thread.isNull());
    ASSERT_TRUE(QTest::qWaitFor([&] { return Calls > 0; }, 5000));
    EXPECT_EQ(Received, 42);
    EXPECT_EQ(CalledOn, QCoreApplication::instance()->thread());
    // The thread ends and goes; the result never comes twice.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Run.Thread.isNull(); }, 5000));
    EXPECT_EQ(Calls, 1);
}

TEST_F(BackgroundRunnerTest, RaisingCallDeliversTheEmptyResultOnce) {
    QObject Receiver;
    int Calls = 0;
    bool WasEmpty = false;
    run_in_background(
        &Receiver, []() -> QString { throw std::runtime_error("service down"); },
        [&](std::optional<QString> Result) {
            ++Calls;
            WasEmpty = !Result.has_value();
        });
    ASSERT_TRUE(QTest::qWaitFor([&] { return kept_thread_count() == 0; }, 5000));
    QCoreApplication::processEvents();
    EXPECT_EQ(Calls, 1);
    EXPECT_TRUE(WasEmpty);

    // A call that already answers with an optional is handed on as it is.
    std::optional<std::optional<int>> Nested;
    run_in_background(
        &Receiver, []() -> std::optional<int> { throw std::runtime_error("down"); },
        [&](std::optional<int> Result) { Nested = Result; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return Nested.has_value(); }, 5000));
    EXPECT_FALSE(Nested->has_value());
}

TEST_F(BackgroundRunnerTest, ReceiverDestroyedMidRunNeitherCrashesNorCallsBack) {
    auto* Receiver = new QObject();
    std::binary_semaphore Release(0);
    std::atomic<bool> Started = false;
    std::atomic<bool> CallEnded = false;
    bool CalledBack = false;
    const BackgroundRun Run = run_in_background(
        Receiver,
        [&] {
            Started = true;
            Release.acquire();
            CallEnded = true;
            return 7;
        },
        [&](std::optional<int>) { CalledBack = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return Started.load(); }, 10000));
    delete Receiver;  // the call is still waiting
    EXPECT_FALSE(Run.Thread.isNull());
    Release.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Run.Thread.isNull(); }, 5000));
    EXPECT_TRUE(CallEnded);
    EXPECT_FALSE(CalledBack);
}

TEST_F(BackgroundRunnerTest, ResultForAStaleTokenIsDroppedAndTheCurrentOneDelivered) {
    QObject Receiver;
    BackgroundEpoch Shown;
    std::binary_semaphore ReleaseFirst(0);
    QList<int> Delivered;
    const auto Keep = [&](std::optional<int> Result) { Delivered.append(Result.value_or(-1)); };

    // The first run answers for what was shown before the receiver moved on.
    run_in_background(
        &Receiver, BackgroundOptions{Shown.current_check(), {}},
        [&] {
            ReleaseFirst.acquire();
            return 1;
        },
        Keep);
    Shown.advance();
    run_in_background(
        &Receiver, BackgroundOptions{Shown.current_check(), {}}, [] { return 2; }, Keep);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Delivered.isEmpty(); }, 10000));
    ReleaseFirst.release();
    // A run queues its result before its thread ends, so none is still on its way after this.
    ASSERT_TRUE(QTest::qWaitFor([] { return kept_thread_count() == 0; }, 10000));
    QCoreApplication::processEvents();
    EXPECT_EQ(Delivered, QList<int>{2});

    // A caller's own check of the record id works the same way.
    int ShownRecord = 7;
    std::optional<int> ForRecord;
    run_in_background(
        &Receiver, BackgroundOptions{[&ShownRecord, Asked = 7] { return ShownRecord == Asked; }, {}}, [] { return 70; },
        [&](std::optional<int> Result) { ForRecord = Result; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return ForRecord.has_value(); }, 10000));
    EXPECT_EQ(ForRecord, 70);
}

TEST_F(BackgroundRunnerTest, CancelledRunIsSeenByTheCallAndDeliversNothing) {
    QObject Receiver;
    std::atomic<bool> Started = false;
    std::atomic<bool> SawCancel = false;
    bool Delivered = false;
    const BackgroundRun Run = run_in_background(
        &Receiver,
        [&](const CancelToken& Cancel, int Steps) {
            Started = true;
            int Done = 0;
            // Polls between its steps; the deadline only keeps a broken flag from hanging.
            for (QDeadlineTimer Deadline(30000); Done < Steps && !Deadline.hasExpired(); ++Done) {
                if (Cancel.is_cancelled()) {
                    SawCancel = true;
                    break;
                }
                QThread::yieldCurrentThread();
            }
            return Done;
        },
        [&](std::optional<int>) { Delivered = true; }, 1 << 30);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Started.load(); }, 10000));
    Run.Cancel.cancel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Run.Thread.isNull(); }, 10000));
    EXPECT_TRUE(SawCancel);
    EXPECT_FALSE(Delivered);

    // Cancelled before it began, the call still sees the flag and delivers nothing.
    BackgroundOptions Options;
    Options.Cancel.cancel();
    std::atomic<bool> SawEarlyCancel = false;
    const BackgroundRun Early = run_in_background(
        &Receiver, Options,
        [&](const CancelToken& Cancel) {
            SawEarlyCancel = Cancel.is_cancelled();
            return 0;
        },
        [&](std::optional<int>) { Delivered = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return Early.Thread.isNull(); }, 10000));
    EXPECT_TRUE(SawEarlyCancel);
    EXPECT_FALSE(Delivered);
}

TEST_F(BackgroundRunnerTest, ReceiverDestroyedMidRunCancelsTheCall) {
    auto* Receiver = new QObject();
    std::binary_semaphore Release(0);
    std::atomic<bool> Started = false;
    std::atomic<bool> SawCancel = false;
    bool CalledBack = false;
    const BackgroundRun Run = run_in_background(
        Receiver,
        [&](const CancelToken& Cancel) {
            Started = true;
            Release.acquire();
            SawCancel = Cancel.is_cancelled();
            return 7;
        },
        [&](std::optional<int>) { CalledBack = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return Started.load(); }, 10000));
    delete Receiver;
    EXPECT_TRUE(Run.Cancel.is_cancelled());
    Release.release();
    // The thread ends in the keeper, which deletes it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Run.Thread.isNull(); }, 10000));
    EXPECT_TRUE(SawCancel);
    EXPECT_FALSE(CalledBack);
}

TEST_F(BackgroundRunnerTest, ThreadEndsWithoutTheCallingThreadAndTheResultFollows) {
    QObject Receiver;
    std::optional<int> Received;
    const BackgroundRun Run = run_in_background(
        &Receiver, [] { return 5; }, [&](std::optional<int> Result) { Received = Result; });
    // Waiting here must not hold the thread up: it ends before its result is handed over.
    ASSERT_TRUE(Run.Thread->wait(QDeadlineTimer(10000)));
    EXPECT_FALSE(Received.has_value());
    // The finished thread may be deleted before the result is taken; it is not lost then.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(Run.Thread.isNull());
    QCoreApplication::processEvents();
    EXPECT_EQ(Received, 5);
}

TEST_F(BackgroundRunnerTest, ASignalHandlerWrappedByTheEpochRunsOnlyUntilTheNextAdvance) {
    QObject Worker;
    QObject Receiver;
    BackgroundEpoch Shown;
    QStringList Early;
    QStringList Later;
    QObject::connect(&Worker, &QObject::objectNameChanged, &Receiver,
                     Shown.if_current([&](const QString& Name) { Early.append(Name); }), Qt::QueuedConnection);
    Worker.setObjectName(QStringLiteral("first"));
    QCoreApplication::processEvents();
    EXPECT_EQ(Early, QStringList{"first"});

    // Queued before the advance, handed over after it: dropped, like every later one.
    Worker.setObjectName(QStringLiteral("queued"));
    Shown.advance();
    QObject::connect(&Worker, &QObject::objectNameChanged, &Receiver,
                     Shown.if_current([&](const QString& Name) { Later.append(Name); }), Qt::QueuedConnection);
    QCoreApplication::processEvents();
    Worker.setObjectName(QStringLiteral("second"));
    QCoreApplication::processEvents();
    EXPECT_EQ(Early, QStringList{"first"});
    EXPECT_EQ(Later, QStringList{"second"});
}
