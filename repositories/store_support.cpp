#include "repositories/store_support.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <sqlite3.h>

#include "config.h"
#include "utils/sqlite_db.h"

QString resolve_store_db_path(const QString& DbPath) {
    const QString Path = DbPath.isEmpty() ? AppConfig::load().db_path.value() : DbPath;
    const QString Folder = QFileInfo(Path).absolutePath();
    if (!QDir().mkpath(Folder)) {
        throw SqliteError(QStringLiteral("Could not create the database folder %1").arg(Folder), SQLITE_CANTOPEN);
    }
    return Path;
}

QString local_timestamp_now() {
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}
