#include "tests/support/qt_message_capture.h"

namespace {

QtMessageCapture* ACTIVE = nullptr;

bool is_platform_notice(const QString& Message) {
    return Message.startsWith(QLatin1String("This plugin does not support")) ||
           Message.contains(QLatin1String("XDG_RUNTIME_DIR"));
}

}  // namespace

QtMessageCapture::QtMessageCapture() : _outer(ACTIVE) {
    ACTIVE = this;
    _previous = qInstallMessageHandler(&QtMessageCapture::handle);
}

QtMessageCapture::~QtMessageCapture() {
    ACTIVE = _outer;
    qInstallMessageHandler(_previous);
}

void QtMessageCapture::handle(QtMsgType, const QMessageLogContext&, const QString& Message) {
    if (ACTIVE != nullptr && !is_platform_notice(Message)) {
        ACTIVE->_messages.append(Message);
    }
}
