#include "platform/waiting_threads.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

// The most threads kept waiting for a work at once.
constexpr int MOST_WAITING = 8;

struct WaitingThreads {
    std::mutex Lock;
    std::condition_variable Ready;
    std::deque<std::function<void()>> Jobs;
    // Threads started to wait that no queued job has claimed yet.
    int Idle = 0;
    // Threads started to wait that have not reached their wait yet, and the word of each that
    // has.
    int Arriving = 0;
    std::condition_variable Arrived;
};

// Never destroyed: threads may still wait on it while the process ends.
WaitingThreads& waiting() {
    static WaitingThreads* const Shared = new WaitingThreads();
    return *Shared;
}

// A thread started to wait takes one work and ends with it, as a thread started for that
// work would: the heap it allocates from is chosen at its first allocation, in the work.
void serve_one() {
    WaitingThreads& Threads = waiting();
    std::function<void()> Job;
    {
        std::unique_lock Locked(Threads.Lock);
        --Threads.Arriving;
        Threads.Arrived.notify_all();
        Threads.Ready.wait(Locked, [&Threads] { return !Threads.Jobs.empty(); });
        Job = std::move(Threads.Jobs.front());
        Threads.Jobs.pop_front();
    }
    Job();
}

}  // namespace

void run_on_waiting_thread(std::function<void()> Job) {
    WaitingThreads& Threads = waiting();
    {
        const std::lock_guard Locked(Threads.Lock);
        if (Threads.Idle > 0) {
            --Threads.Idle;
            Threads.Jobs.push_back(std::move(Job));
            Threads.Ready.notify_one();
            return;
        }
    }
    // None waits: a thread of its own.
    std::thread(std::move(Job)).detach();
}

void keep_threads_waiting(int Count) {
    WaitingThreads& Threads = waiting();
    int Missing = 0;
    {
        const std::lock_guard Locked(Threads.Lock);
        Missing = std::min(Count, MOST_WAITING) - Threads.Idle;
    }
    for (int Started = 0; Started < Missing; ++Started) {
        try {
            std::thread(serve_one).detach();
        } catch (const std::system_error&) {
            // The works then start threads of their own, as they would have anyway.
            break;
        }
        // Counted once started, whether or not it has reached its wait yet.
        const std::lock_guard Locked(Threads.Lock);
        ++Threads.Idle;
        ++Threads.Arriving;
    }
    // A work handed to a thread before it waits runs where the thread was placed.
    std::unique_lock Locked(Threads.Lock);
    Threads.Arrived.wait(Locked, [&Threads] { return Threads.Arriving <= 0; });
}

int waiting_thread_count() {
    WaitingThreads& Threads = waiting();
    const std::lock_guard Locked(Threads.Lock);
    return Threads.Idle;
}
