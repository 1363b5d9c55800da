/*
 * Runs opacity fades on widgets and skips them when less motion is asked for. The fades all go
 * through _fade, which records its animation in a property of the widget, so that the next fade
 * there can find and end it. CrossFadeStackedWidget takes a picture of the outgoing page,
 * switches, and has cross_fade_from fade that picture out above the new page.
 */
#include "widgets/motion.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPointer>
#include <QPropertyAnimation>
#include <QTimer>
#include <cmath>

#if defined(Q_OS_MACOS)
#include <QProcess>
#elif defined(Q_OS_WIN)
#include <windows.h>
#endif

// Empty until is_enabled first reads the system setting, then kept; passing an empty value to
// set_reduced_motion makes the next call read it again.
std::optional<bool> MotionFactory::_is_reduced_motion;

namespace {

// Whether the operating system asks for less motion. Any failure reads as not set.
bool _read_os_reduce_motion() {
#if defined(Q_OS_MACOS)
    QProcess Defaults;
    Defaults.setProcessChannelMode(QProcess::SeparateChannels);
    Defaults.start(QStringLiteral("defaults"), {QStringLiteral("read"), QStringLiteral("com.apple.universalaccess"),
                                                QStringLiteral("reduceMotion")});
    // Blocks the caller for up to a second, and a tool that fails to start also ends here.
    if (!Defaults.waitForFinished(1000)) {
        Defaults.kill();
        Defaults.waitForFinished(1000);
        return false;
    }
    return QString::fromUtf8(Defaults.readAllStandardOutput()).trimmed() == QStringLiteral("1");
#elif defined(Q_OS_WIN)
    BOOL IsEnabled = TRUE;
    if (!SystemParametersInfoW(SPI_GETCLIENTAREAANIMATION, 0, &IsEnabled, 0)) {
        return false;
    }
    return !IsEnabled;
#else
    // No desktop setting is read here: the preference counts as not set.
    return false;
#endif
}

}  // namespace

bool MotionFactory::is_enabled() {
    if (!_is_reduced_motion.has_value()) {
        _is_reduced_motion = _read_os_reduce_motion();
    }
    return !*_is_reduced_motion;
}

void MotionFactory::set_reduced_motion(std::optional<bool> IsReduced) {
    _is_reduced_motion = IsReduced;
}

int MotionFactory::_clamp(double DurationMs) {
    const double Whole = std::trunc(DurationMs);
    // Written as a negated test so that NaN gives 0 too; 0.9 truncates to 0 as well. The upper
    // bound is checked before the cast, which would be undefined for a value too large for int.
    if (!(Whole > 0)) {
        return 0;
    }
    return Whole >= MAX_DURATION_MS ? MAX_DURATION_MS : static_cast<int>(Whole);
}

void MotionFactory::_fade(QWidget* Widget, double Start, double End, int DurationMs, int DelayMs,
                          std::function<void()> OnFinished, bool IsKeepingEffect) {
    if (Widget == nullptr) {
        return;
    }
    // With motion off the widget keeps its opacity and OnFinished runs before _fade returns, so a
    // fade_out caller that wants the widget gone must hide it there.
    if (!is_enabled()) {
        if (OnFinished) {
            OnFinished();
        }
        return;
    }
    // A fade still in flight on the widget ends where it is; its completion never runs. One
    // still waiting for its delay is dropped, so its timer cannot start it later.
    const auto Running = Widget->property(ANIMATION_PROPERTY).value<QPointer<QPropertyAnimation>>();
    if (Running) {
        // Stopped means still waiting for its delay, since a finished fade clears the property. It
        // was never started with DeleteWhenStopped, so it must be deleted by hand.
        if (Running->state() == QAbstractAnimation::Stopped) {
            delete Running.data();
        } else {
            Running->stop();
        }
    }

    auto* Effect = new QGraphicsOpacityEffect(Widget);
    // Set before any delay, so a row waiting its turn does not flash at full opacity first.
    Effect->setOpacity(Start);
    Widget->setGraphicsEffect(Effect);

    auto* Animation = new QPropertyAnimation(Effect, "opacity", Widget);
    Animation->setDuration(_clamp(DurationMs));
    Animation->setStartValue(Start);
    Animation->setEndValue(End);
    Animation->setEasingCurve(QEasingCurve::OutCubic);
    Widget->setProperty(ANIMATION_PROPERTY, QVariant::fromValue(QPointer<QPropertyAnimation>(Animation)));

    const QPointer<QWidget> Target(Widget);
    const QPointer<QGraphicsOpacityEffect> OwnEffect(Effect);
    QObject::connect(Animation, &QAbstractAnimation::finished, Animation,
                     [Target, OwnEffect, OnFinished = std::move(OnFinished), IsKeepingEffect]() {
                         if (Target) {
                             // An effect installed by a newer fade stays.
                             if (!IsKeepingEffect && OwnEffect && Target->graphicsEffect() == OwnEffect.data()) {
                                 Target->setGraphicsEffect(nullptr);
                             }
                             Target->setProperty(ANIMATION_PROPERTY, QVariant());
                         }
                         // Runs last: a fade started from here records its own animation, which
                         // clearing the property afterwards would erase.
                         if (OnFinished) {
                             OnFinished();
                         }
                     });

    if (DelayMs > 0) {
        // The animation is the timer's context: a fade dropped meanwhile never starts.
        QTimer::singleShot(DelayMs, Animation,
                           [Animation]() { Animation->start(QAbstractAnimation::DeleteWhenStopped); });
    } else {
        Animation->start(QAbstractAnimation::DeleteWhenStopped);
    }
}

void MotionFactory::fade_in(QWidget* Widget, int DurationMs, int DelayMs) {
    _fade(Widget, 0.0, 1.0, DurationMs, DelayMs);
}

void MotionFactory::fade_out(QWidget* Widget, std::function<void()> OnFinished, int DurationMs) {
    // The effect is kept because removing it would bring the widget back at full opacity.
    _fade(Widget, 1.0, 0.0, DurationMs, 0, std::move(OnFinished), true);
}

void MotionFactory::stagger_in(const QList<QWidget*>& Widgets) {
    if (!is_enabled()) {
        return;
    }
    // Row 0 starts at once and row 3 after three stagger steps; rows from ROW_STAGGER_LIMIT on are
    // simply shown.
    for (int Index = 0; Index < Widgets.size() && Index < ROW_STAGGER_LIMIT; ++Index) {
        _fade(Widgets.at(Index), 0.0, 1.0, ROW_FADE_MS, Index * ROW_STAGGER_MS);
    }
}

void MotionFactory::cross_fade_from(QWidget* Host, const QPixmap& Snapshot) {
    if (!is_enabled() || Host == nullptr || Snapshot.isNull()) {
        return;
    }
    auto* Overlay = new QLabel(Host);
    Overlay->setObjectName(QStringLiteral("MotionCrossFade"));
    Overlay->setPixmap(Snapshot);
    Overlay->setGeometry(Host->rect());
    Overlay->setAttribute(Qt::WA_TransparentForMouseEvents);
    Overlay->show();
    Overlay->raise();
    const QPointer<QLabel> Guard(Overlay);
    _fade(
        Overlay, 1.0, 0.0, SCREEN_FADE_MS, 0,
        [Guard]() {
            if (Guard) {
                // Deferred because the animation now emitting finished is a child of the overlay.
                Guard->deleteLater();
            }
        },
        true);
}

QPixmap CrossFadeStackedWidget::_snapshot() const {
    QWidget* Current = currentWidget();
    if (MotionFactory::is_enabled() && Current != nullptr && isVisible()) {
        // Grabs the page rather than the stack, so an overlay still fading from an earlier switch
        // stays out of the picture.
        return Current->grab();
    }
    return QPixmap();
}

// The base setter is not virtual, so a call through a QStackedWidget pointer switches without a
// fade.
void CrossFadeStackedWidget::setCurrentIndex(int Index) {
    if (Index == currentIndex()) {
        QStackedWidget::setCurrentIndex(Index);
        return;
    }
    // Must come before the switch, after which currentWidget is already the new page.
    const QPixmap Snapshot = _snapshot();
    QStackedWidget::setCurrentIndex(Index);
    MotionFactory::cross_fade_from(this, Snapshot);
}

void CrossFadeStackedWidget::setCurrentWidget(QWidget* Widget) {
    setCurrentIndex(indexOf(Widget));
}
