#pragma once

#include <QPixmap>
#include <QStackedWidget>
#include <functional>
#include <optional>

class QWidget;

// The one place the program animates: short opacity fades, never longer than
// MAX_DURATION_MS and switched off entirely under reduced motion, when every call gives
// its end state at once. Durations are in milliseconds.
inline constexpr int MAX_DURATION_MS = 200;
inline constexpr int SCREEN_FADE_MS = 150;
inline constexpr int TOAST_FADE_MS = 140;
inline constexpr int ROW_FADE_MS = 140;
inline constexpr int ROW_STAGGER_MS = 18;
inline constexpr int ROW_STAGGER_LIMIT = 10;
// The widget property that holds the running fade's animation (a
// QPointer<QPropertyAnimation>) while it is in flight.
inline constexpr const char* ANIMATION_PROPERTY = "_MotionAnimation";

// Never instantiated; GUI thread only.
class MotionFactory {
    friend class WidgetKitProbe;

public:
    MotionFactory() = delete;

    // True when animations run. The first query reads the operating system's setting.
    static bool is_enabled();
    // Overrides the system's setting; no value means read it again at the next query.
    static void set_reduced_motion(std::optional<bool> IsReduced);

    // Opacity 0 to 1, starting after DelayMs; the effect is removed at the end.
    static void fade_in(QWidget* Widget, int DurationMs = TOAST_FADE_MS, int DelayMs = 0);
    // Opacity 1 to 0, then OnFinished; the effect stays. With motion off OnFinished runs
    // at once.
    static void fade_out(QWidget* Widget, std::function<void()> OnFinished, int DurationMs = TOAST_FADE_MS);
    // Rows arriving top to bottom: the first ROW_STAGGER_LIMIT fade in a beat apart.
    static void stagger_in(const QList<QWidget*>& Widgets);
    // Lays Snapshot over Host and fades it out, so the new content replaces the old in place.
    static void cross_fade_from(QWidget* Host, const QPixmap& Snapshot);

private:
    static int _clamp(double DurationMs);
    static void _fade(QWidget* Widget, double Start, double End, int DurationMs, int DelayMs = 0,
                      std::function<void()> OnFinished = {}, bool IsKeepingEffect = false);

    static std::optional<bool> _is_reduced_motion;
};

// A page stack whose page changes cross-fade a picture of the old page over the new one;
// no live page ever carries a graphics effect. Its own setCurrentIndex and
// setCurrentWidget hide the base class's: hold it by this class, so every change fades.
class CrossFadeStackedWidget : public QStackedWidget {
    Q_OBJECT
    friend class WidgetKitProbe;

public:
    using QStackedWidget::QStackedWidget;

public slots:
    void setCurrentIndex(int Index);
    void setCurrentWidget(QWidget* Widget);

private:
    // A picture of the current page when a fade will run; a null pixmap otherwise.
    QPixmap _snapshot() const;
};
