/*
 * Checks that a QThread handed to keep_thread_until_finished is counted and stays alive while it
 * runs, and is deleted once it has ended. A flag holds the running threads in their loops until
 * the case lets them go. A QPointer, which turns null when its object is deleted, shows when that
 * happens.
 */
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <atomic>

#include "platform/thread_keeper.h"
#include "tests/support/ai_runtime_fixture.h"

TEST(ThreadKeeper, DeletesAThreadOnlyAfterItFinished) {
    std::atomic<bool> MayFinish{false};
    QThread* Running = QThread::create([&MayFinish] {
        while (!MayFinish) {
            QThread::msleep(5);
        }
    });
    QPointer<QThread> Watched(Running);
    Running->start();
    keep_thread_until_finished(Running);
    keep_thread_until_finished(Running);  // handed over twice, kept once
    EXPECT_EQ(kept_thread_count(), 1);
    // Gives a deletion queued too early the chance to run, so that the check below would catch it.
    QCoreApplication::processEvents();
    EXPECT_FALSE(Watched.isNull());

    MayFinish = true;
    EXPECT_TRUE(wait_until([&Watched] { return Watched.isNull(); }, 5000));
    EXPECT_EQ(kept_thread_count(), 0);

    // A thread that already ended goes at once.
    QThread* Ended = QThread::create([] {});
    QPointer<QThread> EndedWatched(Ended);
    Ended->start();
    // The thread has sent its finished signal by the time this returns, so that signal cannot be
    // what triggers the deletion.
    Ended->wait();
    keep_thread_until_finished(Ended);
    EXPECT_TRUE(wait_until([&EndedWatched] { return EndedWatched.isNull(); }, 5000));
}

TEST(ThreadKeeper, TheEndOfTheProgramWaitsForKeptThreadsUpToItsLimit) {
    std::atomic<bool> MayFinish{false};
    std::atomic<bool> IsDone{false};
    QThread* Slow = QThread::create([&] {
        while (!MayFinish) {
            QThread::msleep(5);
        }
        IsDone = true;
    });
    QPointer<QThread> Watched(Slow);
    Slow->start();
    keep_thread_until_finished(Slow);
    // Still running at the limit: the wait says so and gives up.
    EXPECT_FALSE(wait_for_kept_threads(20));
    MayFinish = true;
    EXPECT_TRUE(wait_for_kept_threads(10000));
    EXPECT_TRUE(IsDone);
    EXPECT_TRUE(wait_until([&Watched] { return Watched.isNull(); }, 5000));
    // With nothing kept any more, even a limit of zero counts as success.
    EXPECT_TRUE(wait_for_kept_threads(0));
}
