/*
 * Settles where the database file lies and opens connections to it. The path is resolved first,
 * because SQLite can create a missing file but not a missing folder.
 */
#include "storage/repositories/store_support.h"

#include <sqlite3.h>
#include <QDir>
#include <QFileInfo>

#include "platform/config.h"
#include "utils/clock.h"

QString resolve_store_db_path(const QString& DbPath) {
    // The settings are loaded only when no path was given.
    const QString Path = DbPath.isEmpty() ? AppConfig::load().db_path.value() : DbPath;
    const QString Folder = QFileInfo(Path).absolutePath();
    // mkpath also succeeds for a folder that exists, so resolving a path twice does no harm.
    if (!QDir().mkpath(Folder)) {
        throw SqliteError(QStringLiteral("Could not create the database folder %1").arg(Folder), SQLITE_CANTOPEN);
    }
    return Path;
}

SqliteConnection open_store_connection(const QString& DbPath, const StoreConnectionOptions& Options) {
    SqliteConnection Connection(DbPath);
    sqlite3_busy_timeout(Connection.handle(), Options.BusyTimeoutMs);
    if (Options.ForeignKeys) {
        Connection.exec(QStringLiteral("PRAGMA foreign_keys = ON"));
    }
    return Connection;
}

QString local_timestamp_now() {
    return local_now().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
}
