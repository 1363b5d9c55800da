#pragma once

#include <QList>

class QObject;

// Cuts every signal connection from the descendants of Owner to Owner and to each of
// Receivers (functor connections whose context is one of them included).
//
// For the first line of the destructor of a widget whose child editors report
// editing-finished or focus-out to it: QWidget's own destructor hides a widget that is still
// shown, the focus leaves the editor, and the editor's signal would otherwise reach slots of
// a subclass whose members are already destroyed.
void release_descendant_connections(QObject* Owner, const QList<QObject*>& Receivers = {});
