#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QObject;

// A screen that can hold work the user has not saved yet. save_pending_changes() stores
// it silently (no dialog) and returns a short, readable name for each item it could not
// store, in the screen's own order; it may also throw, and then the whole screen counts
// as not saved.
class SavesPendingWork {
public:
    virtual ~SavesPendingWork() = default;
    virtual QStringList save_pending_changes() = 0;
};

// Asks every screen that implements SavesPendingWork, in the order given, and returns
// the names of what was not saved (empty: nothing lost). A screen that throws is logged
// under "save_pending_changes:<ClassName>" and reported as "changes in <ClassName without
// "Screen">"; the others are still asked. Shows nothing. GUI thread.
QStringList save_all_pending_work(const QList<QObject*>& Screens);
