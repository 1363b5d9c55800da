#include "core/application.h"

#include <QMessageBox>
#include <QThread>

#include "core/crash_logger.h"
#include "widgets/dialogs.h"

TallowmereApplication::TallowmereApplication(int& Argc, char** Argv) : QApplication(Argc, Argv) {
    set_unhandled_error_presenter(&show_unexpected_error);
}

TallowmereApplication::~TallowmereApplication() {
    set_unhandled_error_presenter({});
}

bool TallowmereApplication::notify(QObject* Receiver, QEvent* Event) { return deliver_event_guarded(Receiver, Event); }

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
