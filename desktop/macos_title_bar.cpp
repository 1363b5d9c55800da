#include "desktop/macos_title_bar.h"

#include <QGuiApplication>
#include <QWidget>

namespace {

// Only under the cocoa platform is a widget's native handle an NSView; treating another
// platform's handle as one would crash the process.
bool has_native_cocoa_window(QWidget* Window) {
    if (!is_native_title_centred() || Window == nullptr) {
        return false;
    }
    if (QGuiApplication::platformName() != QStringLiteral("cocoa")) {
        return false;
    }
    return Window->windowHandle() != nullptr;
}

}  // namespace

bool is_native_title_centred() {
#if defined(Q_OS_MACOS)
    return true;
#else
    return false;
#endif
}

bool set_left_aligned_title(QWidget* Window, const QString& Text) {
    Q_UNUSED(Text);
    if (!has_native_cocoa_window(Window)) {
        return false;
    }
    // This build carries no bridge to AppKit: the system keeps its own centred title.
    return false;
}
