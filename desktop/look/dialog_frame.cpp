#include "desktop/look/dialog_frame.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace {

bool is_dialog_window(const QWidget& Widget) {
    return Widget.isWindow() && Widget.windowType() == Qt::Dialog;
}

class DialogFrameFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        if (Event->type() == QEvent::Show && Watched->isWidgetType()) {
            auto* Widget = static_cast<QWidget*>(Watched);
            if (is_dialog_window(*Widget)) {
                fit_dialog_frame(*Widget);
            }
        }
        return false;
    }
};

QPointer<DialogFrameFilter>& installed_filter() {
    static QPointer<DialogFrameFilter> Filter;
    return Filter;
}

}  // namespace

Qt::WindowFlags dialog_window_flags(Qt::WindowFlags Flags) {
    if (Flags.testFlag(Qt::FramelessWindowHint)) {
        return Flags;
    }
    // Naming the hints (CustomizeWindowHint) stops the platform from adding its own set.
    Flags &= ~(Qt::WindowMinMaxButtonsHint | Qt::WindowFullscreenButtonHint);
    return Flags | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
}

void install_dialog_frame(QApplication& App) {
    if (installed_filter()) {
        return;
    }
    installed_filter() = new DialogFrameFilter(&App);
    App.installEventFilter(installed_filter());
}

void fit_dialog_frame(QWidget& Dialog) {
    const Qt::WindowFlags WantedFlags = dialog_window_flags(Dialog.windowFlags());
    if (WantedFlags != Dialog.windowFlags()) {
        // The window is being shown: setWindowFlags would hide it again, so the flags go to
        // the widget and straight to its platform window, which is not on screen yet.
        Dialog.overrideWindowFlags(WantedFlags);
        if (QWindow* Handle = Dialog.windowHandle()) {
            Handle->setFlags(WantedFlags);
        }
    }
    QSize WantedSize = Dialog.size().expandedTo(Dialog.sizeHint());
    if (Dialog.hasHeightForWidth()) {
        WantedSize.setHeight(std::max(WantedSize.height(), Dialog.heightForWidth(WantedSize.width())));
    }
    // A dialog grows to its content and never past the screen: one sized larger than the
    // screen (a fixed size under a large text setting) comes down to the screen's room. One
    // that fits keeps the size it was given.
    const QScreen* Screen = Dialog.screen();
    if (Screen != nullptr) {
        // The frame's title bar and edges, where the platform tells them, take room too.
        const QSize FrameRoom = Dialog.frameGeometry().size() - Dialog.size();
        WantedSize = WantedSize.boundedTo(Screen->availableGeometry().size() - FrameRoom);
    }
    if (WantedSize != Dialog.size()) {
        Dialog.resize(WantedSize);
    }
    // Placed running past the screen's edge (a remembered place, a parent near the edge), it
    // moves in by as much as it overhangs, so that its buttons show.
    if (Screen != nullptr) {
        const QRect Area = Screen->availableGeometry();
        const QRect Frame = Dialog.frameGeometry();
        if (!Area.contains(Frame)) {
            const int X = std::max(Area.left(), std::min(Frame.left(), Area.right() + 1 - Frame.width()));
            const int Y = std::max(Area.top(), std::min(Frame.top(), Area.bottom() + 1 - Frame.height()));
            Dialog.move(X, Y);
        }
    }
}

QSize least_size_within_screen(const QWidget& Window, const QSize& Least) {
    const QScreen* Screen = Window.screen();
    return Screen != nullptr ? Least.boundedTo(Screen->availableGeometry().size()) : Least;
}
