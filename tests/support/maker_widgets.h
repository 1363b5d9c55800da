#pragma once

#include <QPushButton>
#include <QString>
#include <QWidget>

// The proposal maker's widget of that object name and type, as a person finds it on
// screen; null when there is none.
template <class WidgetType = QPushButton>
WidgetType* maker_widget(const QWidget* Screen, const char* ObjectName) {
    return Screen->findChild<WidgetType*>(QString::fromLatin1(ObjectName));
}
