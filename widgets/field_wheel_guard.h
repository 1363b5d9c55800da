#pragma once

#include <QObject>

class QApplication;
class QFocusEvent;
class QWheelEvent;
class QWidget;

// A field that steps its value (a spin box or date field, a drop-down or font box, a slider)
// takes the wheel only while it holds the keyboard focus: without it the wheel passes on to
// what scrolls around the field, so scrolling a form never changes a value. A field never
// takes the focus from a wheel notch either. One application-wide filter holds the rule for
// every such widget of the program; scroll bars are not fields and keep the wheel; tab bars
// are, since a notch would switch their page. The same filter has a spin box reached from the
// keyboard select its text, so what is typed replaces the value.

// Boolean dynamic property: the field never takes the wheel, focused or not, because a change
// of it switches or unlinks what the screen shows (the proposal open, its grant call). Only
// a click or a key changes it.
inline constexpr const char* WHEEL_NEVER_STEPS_PROPERTY = "IsWheelNeverStepping";

// Whether Widget is a field whose value the wheel steps.
bool is_wheel_stepped_field(const QWidget* Widget);
// Whether Field, or the editor inside it, holds the keyboard focus.
bool field_has_keyboard_focus(const QWidget* Field);

class FieldWheelGuard : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    // A spin box that takes the focus from the keyboard selects its text.
    static bool _select_on_focus(QObject* Watched, QFocusEvent* Focus);
    // Offers Wheel to the widgets around Field, innermost first, until one takes it.
    static void _offer_to_surroundings(QWidget* Field, const QWheelEvent& Wheel);
    // The wheel event from the window system on its way now: Qt hands the same event on to
    // the widgets around the one under the pointer, no longer marked as from the window
    // system. Such an event is passed on by Qt itself and is not offered a second time.
    const QWheelEvent* _spontaneous_wheel = nullptr;
    quint64 _spontaneous_time = 0;
};

// Installs the one guard on the application, once; later calls return it.
FieldWheelGuard* install_field_wheel_guard(QApplication* Application);
