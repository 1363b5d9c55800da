#pragma once

// Work run beside the calling thread on a thread started ahead of it, which waits for it. The
// system places a thread started anew by how busy each processor has lately been: beside a
// thread that has just waited a while (on a reading process, say), it often lands on that
// thread's own processor, and the two then take turns on it while others stand idle. A
// waiting thread that is woken goes to an idle processor.

#include <functional>
#include <future>
#include <memory>
#include <type_traits>
#include <utility>

// Runs Job on a thread that waits for a work, else on a thread of its own (as std::async
// would), and returns at once. Either thread ends with Job, which must not throw.
void run_on_waiting_thread(std::function<void()> Job);

// Starts threads until at least Count (up to 8) wait, each for one work, and returns once
// they wait: the works handed out next find them waiting, wherever the system placed them.
void keep_threads_waiting(int Count);

// Threads that wait for a work now.
int waiting_thread_count();

// The result of a work run beside (run_beside): given by get() as std::future gives it, its
// error thrown again there. Like std::async's, it waits for its work when it goes or is
// replaced, so that a work never outlives what it was handed by reference.
template <typename Value>
class BesideWork {
public:
    BesideWork() = default;
    explicit BesideWork(std::future<Value> Future) : _future(std::move(Future)) {}
    BesideWork(BesideWork&& Other) noexcept = default;
    BesideWork& operator=(BesideWork&& Other) noexcept {
        if (this != &Other) {
            wait();
            _future = std::move(Other._future);
        }
        return *this;
    }
    BesideWork(const BesideWork&) = delete;
    BesideWork& operator=(const BesideWork&) = delete;
    ~BesideWork() { wait(); }

    bool valid() const { return _future.valid(); }
    Value get() { return _future.get(); }
    void wait() const {
        if (_future.valid()) {
            _future.wait();
        }
    }

private:
    std::future<Value> _future;
};

// Runs Work() on a waiting thread and gives its result.
template <typename Work>
BesideWork<std::invoke_result_t<Work&>> run_beside(Work Job) {
    using Value = std::invoke_result_t<Work&>;
    auto Task = std::make_shared<std::packaged_task<Value()>>(std::move(Job));
    BesideWork<Value> Result(Task->get_future());
    run_on_waiting_thread([Task] { (*Task)(); });
    return Result;
}
