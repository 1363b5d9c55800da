#include "platform/unsaved_work.h"

#include <QMetaObject>
#include <QObject>
#include <exception>

#include "platform/crash_logger.h"

namespace {

// The class name as declared, without its namespace.
QString declared_class_name(const QObject* Screen) {
    return QString::fromLatin1(Screen->metaObject()->className()).section(QStringLiteral("::"), -1);
}

}  // namespace

QStringList save_all_pending_work(const QList<QObject*>& Screens) {
    QStringList NotSaved;
    for (QObject* Screen : Screens) {
        auto* Saver = dynamic_cast<SavesPendingWork*>(Screen);
        if (Saver == nullptr) {
            continue;
        }
        const QString ClassName = declared_class_name(Screen);
        const QString Context = QStringLiteral("save_pending_changes:") + ClassName;
        try {
            NotSaved.append(Saver->save_pending_changes());
            continue;
        } catch (const std::exception& Error) {
            log_exception(Context, Error);
        } catch (...) {
            log_exception(Context, QStringLiteral("unknown error"));
        }
        NotSaved.append(QStringLiteral("changes in ") + QString(ClassName).remove(QStringLiteral("Screen")));
    }
    return NotSaved;
}
