#include "startup/application.h"

#include <QMessageBox>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#endif

#include "platform/crash_logger.h"
#include "widgets/dialogs.h"

namespace {

#ifndef Q_OS_WIN

// Read end and write end; made once per process and never closed.
int SIGNAL_PIPE[2] = {-1, -1};

void on_termination_signal(int) {
    // Only async-signal-safe calls here. A full pipe already holds a wake-up.
    const int SavedErrno = errno;
    const char Byte = 1;
    [[maybe_unused]] const ssize_t Written = ::write(SIGNAL_PIPE[1], &Byte, 1);
    errno = SavedErrno;
}

#endif

std::function<void()>& termination_callback() {
    static std::function<void()> Callback;
    return Callback;
}

}  // namespace

TallowmereApplication::TallowmereApplication(int& Argc, char** Argv) : QApplication(Argc, Argv) {
    set_unhandled_error_presenter(&show_unexpected_error);
}

TallowmereApplication::~TallowmereApplication() {
    set_unhandled_error_presenter({});
}

bool TallowmereApplication::notify(QObject* Receiver, QEvent* Event) {
    return deliver_event_guarded(Receiver, Event);
}

bool deliver_event_guarded(QObject* Receiver, QEvent* Event) {
    try {
        // The base class's dispatch, also when the application object is a plain one.
        return static_cast<QApplication*>(QCoreApplication::instance())->QApplication::notify(Receiver, Event);
    } catch (...) {
        handle_unhandled_exception(std::current_exception());
        return false;
    }
}

std::unique_ptr<QMessageBox> make_unexpected_error_box(const QString& Message) {
    auto Box = std::make_unique<QMessageBox>(QMessageBox::Critical, QStringLiteral("Unexpected Error"),
                                             unexpected_error_text(Message), QMessageBox::Ok);
    Box->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return Box;
}

void show_unexpected_error(const QString& Message) {
    if (QCoreApplication::instance() == nullptr || QThread::currentThread() != QCoreApplication::instance()->thread()) {
        return;
    }
    const std::unique_ptr<QMessageBox> Box = make_unexpected_error_box(Message);
    exec_dialog(*Box);
}

void install_termination_handler(std::function<void()> OnSignal) {
    termination_callback() = std::move(OnSignal);
#ifndef Q_OS_WIN
    static QPointer<QSocketNotifier> NOTIFIER;
    if (SIGNAL_PIPE[0] < 0 && ::pipe2(SIGNAL_PIPE, O_CLOEXEC | O_NONBLOCK) != 0) {
        return;
    }
    if (NOTIFIER.isNull()) {
        NOTIFIER = new QSocketNotifier(SIGNAL_PIPE[0], QSocketNotifier::Read, QCoreApplication::instance());
        QObject::connect(NOTIFIER, &QSocketNotifier::activated, NOTIFIER, [] {
            // Signals that came together make one request.
            char Buffer[64];
            while (::read(SIGNAL_PIPE[0], Buffer, sizeof(Buffer)) > 0) {
            }
            if (termination_callback()) {
                termination_callback()();
            }
        });
    }
    struct sigaction Action {};
    Action.sa_handler = &on_termination_signal;
    sigemptyset(&Action.sa_mask);
    Action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &Action, nullptr);
    ::sigaction(SIGINT, &Action, nullptr);
#endif
}
