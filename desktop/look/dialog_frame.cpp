#include "desktop/look/dialog_frame.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace {

// Window at Wanted, cut down to its screen's free area (the frame's title bar and edges, where
// the platform tells them, take room too), and moved in by as much as it overhangs the
// screen's edge (a remembered place, a parent near the edge), so that its buttons show.
void bring_within_screen(QWidget& Window, QSize Wanted) {
    const QScreen* Screen = Window.screen();
    if (Screen != nullptr) {
        const QSize FrameRoom = Window.frameGeometry().size() - Window.size();
        Wanted = Wanted.boundedTo(Screen->availableGeometry().size() - FrameRoom);
    }
    if (Wanted != Window.size()) {
        Window.resize(Wanted);
    }
    if (Screen != nullptr) {
        const QRect Area = Screen->availableGeometry();
        const QRect Frame = Window.frameGeometry();
        if (!Area.contains(Frame)) {
            const int X = std::max(Area.left(), std::min(Frame.left(), Area.right() + 1 - Frame.width()));
            const int Y = std::max(Area.top(), std::min(Frame.top(), Area.bottom() + 1 - Frame.height()));
            Window.move(X, Y);
        }
    }
}

// Keeps its window's least size within the screen the window is on, from the window's first
// show (when its platform window, which tells of a move to another screen, exists).
class ScreenLeastSize : public QObject {
public:
    ScreenLeastSize(QWidget& Window, const QSize& Least) : QObject(&Window), _window(Window), _least(Least) {
        Window.installEventFilter(this);
        follow_screen();
    }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        if (Watched == &_window && Event->type() == QEvent::Show) {
            follow_screen();
        }
        return false;
    }

private:
    void follow_screen() {
        QWindow* Handle = _window.windowHandle();
        if (Handle == nullptr || _followed == Handle) {
            return;
        }
        _followed = Handle;
        // Fitted in the turn after: the move that brought the window there has settled then.
        connect(Handle, &QWindow::screenChanged, this, [this] {
            _window.setMinimumSize(least_size_within_screen(_window, _least));
            QTimer::singleShot(0, this, [this] { bring_within_screen(_window, _window.size()); });
        });
    }

    QWidget& _window;
    QSize _least;
    QPointer<QWindow> _followed;
};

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
    bring_within_screen(Dialog, WantedSize);
}

QSize least_size_within_screen(const QWidget& Window, const QSize& Least) {
    const QScreen* Screen = Window.screen();
    // The frame's title bar and edges take room too, once the window has one.
    const QSize FrameRoom = Window.frameGeometry().size() - Window.size();
    return Screen != nullptr ? Least.boundedTo(Screen->availableGeometry().size() - FrameRoom) : Least;
}

void keep_least_size_within_screen(QWidget& Window, const QSize& Least) {
    Window.setMinimumSize(least_size_within_screen(Window, Least));
    new ScreenLeastSize(Window, Least);
}
