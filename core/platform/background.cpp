#include "core/platform/background.h"

#include <QThread>
#include <exception>

#include "core/crash_logger.h"
#include "core/thread_keeper.h"

CallableWorker::CallableWorker(std::function<std::any()> Callable, CancelToken Cancel)
    : _callable(std::move(Callable)), _cancel(std::move(Cancel)) {}

void CallableWorker::run() {
    if (!_cancel.is_cancelled()) {
        try {
            _result = _callable();
        } catch (const std::exception& Error) {
            _result.reset();
            log_exception(QStringLiteral("background call"), Error);
        } catch (...) {
            _result.reset();
            log_exception(QStringLiteral("background call"), QStringLiteral("unknown error"));
        }
    }
    // The call and what it captured go here, on the worker thread.
    _callable = nullptr;
    emit Finished();
}

BackgroundRun run_in_background_any(QObject* Parent, BackgroundOptions Options, std::function<std::any()> Callable,
                                    std::function<void(const std::any&)> OnFinished) {
    // The thread has no parent: a parent destroyed mid-run would destroy a running thread,
    // which aborts the program. The thread keeper deletes it once it has finished.
    auto* Thread = new QThread();
    const CancelToken Cancel = Options.Cancel;
    auto* Worker = new CallableWorker(std::move(Callable), Cancel);
    Worker->moveToThread(Thread);
    QObject::connect(Thread, &QThread::started, Worker, &CallableWorker::run);

    const QPointer<QObject> Receiver(Parent);
    const bool HasReceiver = Parent != nullptr;
    if (HasReceiver) {
        // A receiver that goes away stops the call; the connection ends with the thread.
        QObject::connect(Parent, &QObject::destroyed, Thread, [Cancel] { Cancel.cancel(); });
    }
    // Queued onto the thread object, which lives on the calling thread and outlasts the
    // run, so the thread is told to quit even when the receiver has gone. The worker, and
    // with it the result, lives until the thread has finished, which only this quit allows.
    QObject::connect(
        Worker, &CallableWorker::Finished, Thread,
        [Thread, Worker, Receiver, HasReceiver, Cancel, IsStillCurrent = std::move(Options.IsStillCurrent),
         OnFinished = std::move(OnFinished)] {
            struct QuitAtEnd {
                QThread* Thread;
                ~QuitAtEnd() { Thread->quit(); }
            } Quit{Thread};
            if ((HasReceiver && Receiver.isNull()) || Cancel.is_cancelled()) {
                return;
            }
            if (IsStillCurrent && !IsStillCurrent()) {
                return;
            }
            OnFinished(Worker->result());
        },
        Qt::QueuedConnection);
    QObject::connect(Thread, &QThread::finished, Worker, &QObject::deleteLater);

    Thread->start();
    keep_thread_until_finished(Thread);
    return BackgroundRun{Thread, Worker, Cancel};
}
