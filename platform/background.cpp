#include "platform/background.h"

#include <QThread>
#include <exception>

#include "platform/crash_logger.h"
#include "platform/thread_keeper.h"

namespace {

// The call's value, or an empty std::any when it threw.
std::any make_call(std::function<std::any()>& Callable) {
    try {
        return Callable();
    } catch (const std::exception& Error) {
        log_exception(QStringLiteral("background call"), Error);
    } catch (...) {
        log_exception(QStringLiteral("background call"), QStringLiteral("unknown error"));
    }
    return {};
}

}  // namespace

BackgroundRun run_in_background_any(QObject* Parent, BackgroundOptions Options, std::function<std::any()> Callable,
                                    std::function<void(const std::any&)> OnFinished) {
    const CancelToken Cancel = Options.Cancel;
    const QPointer<QObject> Receiver(Parent);
    const bool HasReceiver = Parent != nullptr;
    // Runs on the calling thread, queued there by the worker.
    auto Deliver = [Receiver, HasReceiver, Cancel, IsStillCurrent = std::move(Options.IsStillCurrent),
                    OnFinished = std::move(OnFinished)](const std::any& Result) {
        if ((HasReceiver && Receiver.isNull()) || Cancel.is_cancelled()) {
            return;
        }
        if (IsStillCurrent && !IsStillCurrent()) {
            return;
        }
        OnFinished(Result);
    };

    // Takes the result on the calling thread. Not the thread object: waits for conditions
    // may delete that (once finished) before a result queued on it is seen. The relay goes
    // only once it has handed the result over.
    auto* Relay = new QObject();
    // The thread has no parent: a parent destroyed mid-run would destroy a running thread,
    // which aborts the program. The thread keeper deletes it once it has finished. It has
    // no event loop: it ends as soon as the call has returned.
    QThread* Thread = QThread::create([Relay, Callable = std::move(Callable), Deliver = std::move(Deliver)]() mutable {
        std::any Result = make_call(Callable);
        // What the call captured goes here, on the worker.
        Callable = nullptr;
        QMetaObject::invokeMethod(
            Relay,
            [Relay, Deliver = std::move(Deliver), Result = std::move(Result)] {
                Relay->deleteLater();
                Deliver(Result);
            },
            Qt::QueuedConnection);
    });
    if (HasReceiver) {
        // A receiver that goes away stops the call; the connection ends with the thread.
        QObject::connect(Parent, &QObject::destroyed, Thread, [Cancel] { Cancel.cancel(); });
    }
    Thread->start();
    keep_thread_until_finished(Thread);
    return BackgroundRun{Thread, Cancel};
}
