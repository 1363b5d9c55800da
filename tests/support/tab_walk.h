#pragma once

// Tab walks as a keyboard user makes them: every press goes to the widget that holds the
// keyboard focus, and each stop it reaches is one a person can see and leave.
#include <QApplication>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>

// How a stop is named in a failure: its object name, else its accessible name, else its class.
inline QString tab_stop_name(const QWidget* Stop) {
    if (Stop == nullptr) {
        return QStringLiteral("<nothing>");
    }
    if (!Stop->objectName().isEmpty()) {
        return Stop->objectName();
    }
    if (!Stop->accessibleName().isEmpty()) {
        return Stop->accessibleName();
    }
    return QString::fromLatin1(Stop->metaObject()->className());
}

// One press of Tab (IsForward) or Shift+Tab, sent where the focus is; answers where the focus
// went.
inline QWidget* press_tab(bool IsForward) {
    QWidget* From = QApplication::focusWidget();
    if (From == nullptr) {
        return nullptr;
    }
    if (IsForward) {
        QTest::keyClick(From, Qt::Key_Tab);
    } else {
        QTest::keyClick(From, Qt::Key_Backtab, Qt::ShiftModifier);
    }
    return QApplication::focusWidget();
}

// What is wrong with the press that took the focus from From to To, in words; empty when the
// focus moved on to a control shown with a size.
inline QString tab_press_fault(const QWidget* From, const QWidget* To) {
    if (To == nullptr) {
        return QStringLiteral("the focus went nowhere");
    }
    if (To == From) {
        return QStringLiteral("the focus stayed in ") + tab_stop_name(To);
    }
    if (!To->isVisible()) {
        return QStringLiteral("the focus went to the hidden ") + tab_stop_name(To);
    }
    if (To->width() <= 0 || To->height() <= 0) {
        return QStringLiteral("the focus went to the zero-sized ") + tab_stop_name(To);
    }
    return QString();
}

// A walk of Presses presses from the focus widget: the stops reached in order, and every
// fault seen on the way.
struct TabWalk {
    QList<QWidget*> Stops;
    QStringList Faults;

    QStringList stop_names() const {
        QStringList Names;
        for (const QWidget* Stop : Stops) {
            Names.append(tab_stop_name(Stop));
        }
        return Names;
    }
};

inline TabWalk walk_tab(int Presses, bool IsForward) {
    TabWalk Walk;
    for (int Press = 0; Press < Presses; ++Press) {
        QWidget* From = QApplication::focusWidget();
        QWidget* To = press_tab(IsForward);
        Walk.Stops.append(To);
        const QString Fault = tab_press_fault(From, To);
        if (!Fault.isEmpty()) {
            Walk.Faults.append(Fault);
        }
    }
    return Walk;
}
