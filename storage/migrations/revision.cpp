/*
 * Helpers that let a revision add columns to a table that may already have some of them.
 */
#include "storage/migrations/revision.h"

#include "utils/sqlite_db.h"

QSet<QString> existing_columns(SqliteConnection& Connection, const QString& Table) {
    const QStringList Names = Connection.column_names(Table);
    return QSet<QString>(Names.cbegin(), Names.cend());
}

void add_missing_columns(SqliteConnection& Connection, const QString& Table, std::initializer_list<NewColumn> Columns,
                         const QString& Constraint) {
    // This set is not updated in the loop, so a name listed twice would fail at its second ALTER
    // TABLE.
    const QSet<QString> Existing = existing_columns(Connection, Table);
    for (const NewColumn& Column : Columns) {
        const QString Name = QString::fromLatin1(Column.Name);
        if (Existing.contains(Name)) {
            continue;
        }
        // Constraint brings its own spaces, giving for example "ADD COLUMN MarginTopCm REAL NOT
        // NULL DEFAULT 2.5".
        Connection.exec(QStringLiteral("ALTER TABLE ") + Table + QStringLiteral(" ADD COLUMN ") + Name +
                        QLatin1Char(' ') + QString::fromLatin1(Column.Type) + Constraint +
                        QString::fromLatin1(Column.Default));
    }
}
