#include "widgets/field_wheel_guard.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QScrollBar>
#include <QTabBar>
#include <QWheelEvent>
#include <QWidget>

namespace {

FieldWheelGuard* InstalledWheelGuard = nullptr;

}  // namespace

bool is_wheel_stepped_field(const QWidget* Widget) {
    // A tab bar steps too: a notch over it would switch the page it heads.
    if (qobject_cast<const QAbstractSpinBox*>(Widget) != nullptr || qobject_cast<const QComboBox*>(Widget) != nullptr ||
        qobject_cast<const QTabBar*>(Widget) != nullptr) {
        return true;
    }
    return qobject_cast<const QAbstractSlider*>(Widget) != nullptr &&
           qobject_cast<const QScrollBar*>(Widget) == nullptr;
}

bool field_has_keyboard_focus(const QWidget* Field) {
    const QWidget* Focused = QApplication::focusWidget();
    return Focused != nullptr && (Focused == Field || Field->isAncestorOf(Focused));
}

bool FieldWheelGuard::eventFilter(QObject* Watched, QEvent* Event) {
    const QEvent::Type Type = Event->type();
    if (Type == QEvent::FocusIn) {
        return _select_on_focus(Watched, static_cast<QFocusEvent*>(Event));
    }
    if (Type != QEvent::Wheel && Type != QEvent::Polish && Type != QEvent::Show) {
        return false;
    }
    if (!Watched->isWidgetType()) {
        return false;
    }
    auto* Widget = static_cast<QWidget*>(Watched);
    if (Type == QEvent::Wheel && Event->spontaneous()) {
        const auto* Wheel = static_cast<const QWheelEvent*>(Event);
        _spontaneous_wheel = Wheel;
        _spontaneous_time = Wheel->timestamp();
    }
    if (!is_wheel_stepped_field(Widget)) {
        return false;
    }
    if (Type != QEvent::Wheel) {
        // Qt hands the focus to a Qt::WheelFocus widget before the wheel event reaches any
        // filter, so the policy itself must leave the wheel out.
        if ((Widget->focusPolicy() & Qt::WheelFocus) == Qt::WheelFocus) {
            Widget->setFocusPolicy(Qt::StrongFocus);
        }
        return false;
    }
    if (field_has_keyboard_focus(Widget) && !Widget->property(WHEEL_NEVER_STEPS_PROPERTY).toBool()) {
        return false;
    }
    // Ignored and consumed: the field does not see it, and Qt offers a wheel event from the
    // window system to the widgets around the field in turn, up to the scroll area that takes
    // it. One sent by the program itself goes to no other widget, so it is offered on here.
    auto* Wheel = static_cast<QWheelEvent*>(Event);
    const bool IsPassedOnByQt = Wheel == _spontaneous_wheel && Wheel->timestamp() == _spontaneous_time;
    if (!Wheel->spontaneous() && !IsPassedOnByQt) {
        _offer_to_surroundings(Widget, *Wheel);
    }
    Event->ignore();
    return true;
}

bool FieldWheelGuard::_select_on_focus(QObject* Watched, QFocusEvent* Focus) {
    auto* SpinBox = qobject_cast<QAbstractSpinBox*>(Watched);
    const Qt::FocusReason Reason = Focus->reason();
    if (SpinBox == nullptr || Reason == Qt::MouseFocusReason || Reason == Qt::PopupFocusReason ||
        Reason == Qt::ActiveWindowFocusReason) {
        return false;
    }
    // A spin box reached from the keyboard (Tab, a table moving on to its cell) is typed
    // over, not typed into: the box takes its focus first, then its text is selected.
    SpinBox->event(Focus);
    SpinBox->selectAll();
    return true;
}

void FieldWheelGuard::_offer_to_surroundings(QWidget* Field, const QWheelEvent& Wheel) {
    QPointF Position = Wheel.position();
    for (QWidget* At = Field; !At->isWindow() && !At->testAttribute(Qt::WA_NoMousePropagation);) {
        Position += QPointF(At->pos());
        At = At->parentWidget();
        if (At == nullptr) {
            return;
        }
        QWheelEvent Offered(Position, Wheel.globalPosition(), Wheel.pixelDelta(), Wheel.angleDelta(), Wheel.buttons(),
                            Wheel.modifiers(), Wheel.phase(), Wheel.inverted(), Wheel.source(), Wheel.pointingDevice());
        Offered.setAccepted(true);
        if (QApplication::sendEvent(At, &Offered) && Offered.isAccepted()) {
            return;
        }
    }
}

FieldWheelGuard* install_field_wheel_guard(QApplication* Application) {
    if (InstalledWheelGuard == nullptr) {
        InstalledWheelGuard = new FieldWheelGuard(Application);
        Application->installEventFilter(InstalledWheelGuard);
    }
    return InstalledWheelGuard;
}
