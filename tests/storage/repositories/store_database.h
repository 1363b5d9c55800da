#pragma once

// Shared by the store tests: the two kinds of database a store meets, and small readers
// of what it wrote.

#include <QFile>
#include <QString>
#include <QVariant>
#include <ostream>
#include <stdexcept>

#include "platform/crash_logger.h"
#include "storage/migrations/migration_runner.h"
#include "tests/storage/migrations/head_schema.h"
#include "utils/sqlite_db.h"

// A database brought to the newest revision by the chain, or a new file on which the
// store creates its own tables.
enum class DatabaseKind { ChainHead, StoreCreated };

inline std::ostream& operator<<(std::ostream& Out, DatabaseKind Kind) {
    return Out << (Kind == DatabaseKind::ChainHead ? "ChainHead" : "StoreCreated");
}

inline const char* database_kind_name(DatabaseKind Kind) {
    return Kind == DatabaseKind::ChainHead ? "ChainHead" : "StoreCreated";
}

// Path of the database under Folder, upgraded to the head for ChainHead.
inline QString prepare_database(const QString& Folder, DatabaseKind Kind) {
    const QString Path = Folder + QStringLiteral("/proposals.db");
    if (Kind == DatabaseKind::ChainHead) {
        upgrade_database(Path);
    }
    return Path;
}

inline int execute_sql(const QString& DbPath, const QString& Sql, const QVariantList& Values = {}) {
    SqliteConnection Connection(DbPath);
    return Connection.execute(Sql, Values);
}

inline QVariant scalar_sql(const QString& DbPath, const QString& Sql, const QVariantList& Values = {}) {
    SqliteConnection Connection(DbPath, SqliteConnection::OpenMode::ReadOnly);
    return Connection.scalar(Sql, Values);
}

inline QString crash_log_text() {
    QFile File(crash_log_file());
    if (!File.open(QIODevice::ReadOnly)) {
        return QString();
    }
    return QString::fromUtf8(File.readAll());
}

// The table of that name at the newest revision.
inline const ExpectedTable& head_table(const char* Name) {
    for (const ExpectedTable& Table : head_tables()) {
        if (QString::fromLatin1(Table.Name) == QLatin1String(Name)) {
            return Table;
        }
    }
    throw std::out_of_range(Name);
}
