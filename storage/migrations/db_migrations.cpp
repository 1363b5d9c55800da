#include "storage/migrations/db_migrations.h"

#include <QDir>
#include <QFileInfo>

#include "platform/db_backup.h"
#include "storage/migrations/migration_runner.h"
#include "utils/sqlite_db.h"

namespace {

// True when the recorded revision is not the head, also when none is recorded. The
// connection is closed again before the copy and the upgrade open theirs.
bool has_pending_migrations(const QString& DbPath) {
    const QString Head = head_revision();
    SqliteConnection Connection(DbPath, SqliteConnection::OpenMode::ReadWrite);
    return stored_revision(Connection) != Head;
}

}  // namespace

void run_migrations(const QString& DbPath) {
    if (QFileInfo::exists(DbPath) && has_pending_migrations(DbPath)) {
        if (!create_backup(DbPath)) {
            throw MigrationBackupFailedError(QStringLiteral("Could not create/verify a safety backup of ") + DbPath +
                                             QStringLiteral(" -- migration aborted."));
        }
    }
    const QString Folder = QFileInfo(DbPath).absolutePath();
    if (!QDir().mkpath(Folder)) {
        throw MigrationError(QStringLiteral("The folder %1 for the database could not be created.").arg(Folder));
    }
    upgrade_database(DbPath);
}
