// Works run beside the calling thread on threads started ahead of them, which wait for them.
#include <gtest/gtest.h>

#include <QThread>
#include <atomic>
#include <stdexcept>
#include <thread>

#include "platform/waiting_threads.h"

namespace {

// Hands every waiting thread a work that ends at once, so that a case counts from none.
void take_every_waiting_thread() {
    while (waiting_thread_count() > 0) {
        run_beside([] {}).get();
    }
}

}  // namespace

// Threads started ahead wait, each for one work: a work takes one of them (not a thread of
// its own, nor the caller's), and gives back what it returns or throws.
TEST(WaitingThreads, AWorkTakesAThreadThatWaitsAndGivesBackItsResult) {
    take_every_waiting_thread();
    keep_threads_waiting(2);
    EXPECT_EQ(waiting_thread_count(), 2);
    // Asked again, nothing more starts; more than the bound are never kept.
    keep_threads_waiting(2);
    EXPECT_EQ(waiting_thread_count(), 2);

    BesideWork<std::thread::id> Ran = run_beside([] { return std::this_thread::get_id(); });
    EXPECT_EQ(waiting_thread_count(), 1);
    EXPECT_NE(Ran.get(), std::this_thread::get_id());

    BesideWork<int> Failed = run_beside([]() -> int { throw std::runtime_error("the work failed"); });
    EXPECT_EQ(waiting_thread_count(), 0);
    EXPECT_THROW(Failed.get(), std::runtime_error);

    // With none waiting, a work runs on a thread of its own.
    EXPECT_NE(run_beside([] { return std::this_thread::get_id(); }).get(), std::this_thread::get_id());
    EXPECT_EQ(waiting_thread_count(), 0);

    keep_threads_waiting(20);
    EXPECT_EQ(waiting_thread_count(), 8);
    take_every_waiting_thread();
}

// A result that goes, or is replaced, waits for its work first, as std::async's does: a work
// never outlives what it was handed by reference.
TEST(WaitingThreads, AResultWaitsForItsWorkWhenItGoesOrIsReplaced) {
    std::atomic<int> Ended{0};
    const auto slow_work = [&Ended] {
        QThread::msleep(50);
        ++Ended;
    };
    keep_threads_waiting(1);
    { BesideWork<void> Dropped = run_beside(slow_work); }
    EXPECT_EQ(Ended, 1);
    BesideWork<void> Replaced = run_beside(slow_work);
    Replaced = run_beside([] {});
    EXPECT_EQ(Ended, 2);
    Replaced.get();
    EXPECT_FALSE(Replaced.valid());
}
