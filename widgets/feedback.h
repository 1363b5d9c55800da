#pragma once

#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QList>
#include <QPair>
#include <QRect>
#include <QString>
#include <functional>

class QPushButton;
class QTimer;

// How the program tells the user what happened: a toast for something that has just
// happened, a field error beside the input that failed, a banner for a condition that
// lasts, and the three-part text of the message boxes that remain.

// Default time in ms from construction until a toast dismisses itself.
inline constexpr int TOAST_DURATION_MS = 5000;
// Gap between a toast and its parent's right and bottom edges; also the least distance
// kept from the left and top edges.
inline constexpr int TOAST_MARGIN_PX = 16;
// Space between toasts shown at once.
inline constexpr int TOAST_GAP_PX = 8;
inline constexpr int TOAST_MAX_WIDTH_PX = 460;
// The height at the bottom of a toast's parent whose controls a toast keeps clear of (at
// least three toasts' height).
inline constexpr int TOAST_BOTTOM_BAND_PX = 120;

// The small font that cannot fail: feedback is shown from error paths, some after the
// settings failed to load, and must not turn a handled problem into a crash.
class FontManagerSafe {
public:
    FontManagerSafe() = delete;
    static QFont small();
};

// A transient message laid over its parent at the bottom-right, never modal and never
// taking the focus, with at most one action. It shows itself at construction, follows
// the parent's size, dismisses itself after DurationMs (0 or less: never by itself) and
// deletes itself after its fade-out. The parent owns it.
class Toast : public QFrame {
    Q_OBJECT
    friend class WidgetKitProbe;

public:
    Toast(QWidget* Parent, const QString& Message, const QString& Kind = QStringLiteral("info"),
          const QString& ActionText = QString(), std::function<void()> OnAction = {},
          int DurationMs = TOAST_DURATION_MS);

    // Begins dismissal; a second call does nothing.
    void dismiss();
    bool eventFilter(QObject* Watched, QEvent* Event) override;

protected:
    // A toast the pointer rests on stays: its time runs again once the pointer leaves.
    void enterEvent(QEnterEvent* Event) override;
    void leaveEvent(QEvent* Event) override;

signals:
    // Once per toast, when its dismissal begins (before the fade-out).
    void Dismissed();

private:
    void _reposition();
    // Starts the time left, unless the pointer rests on the toast.
    void _run_time_left(bool IsPointerAway);

    // Places this toast with its bottom edge at Bottom, or above the controls there.
    void _place(int Bottom);
    // Where the shown controls of Parent lie, in Parent's coordinates (none of a toast's).
    QList<QRect> _controls_below(const QWidget& Parent) const;

    QLabel* _message_label;
    QTimer* _timer;
    // The time left while the toast is not counting (not shown yet, or under the pointer).
    int _time_left_ms = 0;
    bool _is_dismissing = false;
};

// The one entry point the screens use; it neither looks for nor moves earlier toasts.
Toast* show_toast(QWidget* Parent, const QString& Message, const QString& Kind = QStringLiteral("info"),
                  const QString& ActionText = QString(), std::function<void()> OnAction = {},
                  int DurationMs = TOAST_DURATION_MS);

// Dismisses every toast shown over Parent or a widget inside it: what they spoke of has gone
// (another proposal opened).
void dismiss_toasts(QWidget* Parent);

// How long after a toast's fade-out a click where it stood is still taken as meant for it.
inline constexpr int TOAST_CLICK_GUARD_MS = 600;
// The least time a toast stays once the pointer has left it.
inline constexpr int TOAST_AFTER_POINTER_MS = 1500;
// A toast that leaves from under the pointer: the clicks that land in GlobalRect of Window
// until its fade-out and a moment after reach nothing (they were meant for the toast).
void guard_clicks_after_toast(const QRect& GlobalRect, const QWidget* Window);
// Whether a click at Global would be swallowed so now.
bool is_click_guarded_after_toast(const QPoint& Global);

// The validation message beside one input, hidden until show_for. Marking a field gives
// it the dynamic property "IsInvalid" and an inline sheet of its own; clearing gives back
// the sheet the field had before.
class FieldError : public QLabel {
    Q_OBJECT

public:
    explicit FieldError(QWidget* Field = nullptr, QWidget* Parent = nullptr);

    // Shows Message, marks the field and, with MoveFocus, puts the focus there.
    void show_for(const QString& Message, bool MoveFocus = true);
    // Hides the message and unmarks the field; the focus stays where it is.
    void clear_error();

private:
    QWidget* _field;
};

// A lasting condition, shown until it stops being true or the user dismisses it.
class Banner : public QFrame {
    Q_OBJECT

public:
    explicit Banner(QWidget* Parent = nullptr, const QString& Message = QString(),
                    const QString& Kind = QStringLiteral("info"), const QString& ActionText = QString(),
                    bool IsDismissible = true);

    void set_message(const QString& Message);
    QPushButton* action_button() const { return _action_button; }

signals:
    void Dismissed();
    void ActionTriggered();

private:
    void _on_dismiss();

    QLabel* _message_label;
    QPushButton* _action_button = nullptr;
};

// The text of an error dialog: what happened, why, what to do next, trimmed and
// separated by blank lines; a blank cause or next step is left out.
QString build_error_details(const QString& Summary, const QString& Cause, const QString& NextStep);
