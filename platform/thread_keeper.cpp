#include "platform/thread_keeper.h"

#include <QDeadlineTimer>
#include <QList>
#include <QSet>
#include <QThread>
#include <mutex>

namespace {

std::mutex KEEPER_MUTEX;

QSet<QThread*>& kept_threads() {
    // Never destroyed: a thread may finish while the process is ending.
    static auto* Threads = new QSet<QThread*>();
    return *Threads;
}

void release(QThread* Thread) {
    {
        std::lock_guard Lock(KEEPER_MUTEX);
        if (!kept_threads().remove(Thread)) {
            return;
        }
    }
    Thread->deleteLater();
}

}  // namespace

void keep_thread_until_finished(QThread* Thread) {
    if (Thread == nullptr) {
        return;
    }
    {
        std::lock_guard Lock(KEEPER_MUTEX);
        if (kept_threads().contains(Thread)) {
            return;
        }
        kept_threads().insert(Thread);
    }
    QObject::connect(
        Thread, &QThread::finished, Thread, [Thread] { release(Thread); }, Qt::DirectConnection);
    if (Thread->isFinished() || !Thread->isRunning()) {
        // Finished before the connection was made, or never started.
        if (!Thread->isRunning()) {
            release(Thread);
        }
    }
}

int kept_thread_count() {
    std::lock_guard Lock(KEEPER_MUTEX);
    return static_cast<int>(kept_threads().size());
}

bool wait_for_kept_threads(int TimeoutMs) {
    QList<QThread*> Running;
    {
        std::lock_guard Lock(KEEPER_MUTEX);
        Running = QList<QThread*>(kept_threads().cbegin(), kept_threads().cend());
    }
    // No event loop runs now, so a thread that finishes is not deleted while it is waited for.
    const QDeadlineTimer Deadline(TimeoutMs);
    bool IsAllFinished = true;
    for (QThread* Thread : Running) {
        IsAllFinished = Thread->wait(Deadline) && IsAllFinished;
    }
    return IsAllFinished;
}
