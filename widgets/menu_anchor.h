#pragma once
// Where a button's drop-down menu opens, also for a button that has no room to show and
// is reached from another control's menu (a toolbar's "More").
#include <QPoint>

class QWidget;

// Names StandIn as the control whose menu holds Button while Button is hidden.
void set_menu_stand_in(QWidget* Button, QWidget* StandIn);

// Under Button; while Button is hidden, under its shown stand-in, where the writer chose it.
QPoint drop_down_position(const QWidget* Button);
