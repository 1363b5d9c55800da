#pragma once

#include <QSet>
#include <QString>
#include <initializer_list>

class SqliteConnection;

// One step of the schema revision chain. Upgrade and Downgrade run on the runner's
// connection inside the runner's transaction: they never open a connection, begin a
// transaction or commit, and they catch nothing.
struct Revision {
    QString Id;            // twelve lower-case hexadecimal digits
    QString DownRevision;  // the parent's id; empty for the root
    QString Slug;          // lower-case words joined by underscores
    QString Message;       // one-line description
    void (*Upgrade)(SqliteConnection&) = nullptr;
    void (*Downgrade)(SqliteConnection&) = nullptr;
};

// A column that a revision adds when the table lacks it. Default is the SQL literal as
// it goes into the statement ("''", "2.5", "NULL").
struct NewColumn {
    const char* Name;
    const char* Type;
    const char* Default;
};

// Names of the table's columns (PRAGMA table_info), compared exactly.
QSet<QString> existing_columns(SqliteConnection& Connection, const QString& Table);

// Adds each column whose name the table does not have yet, in the given order, with
// "ALTER TABLE <Table> ADD COLUMN <Name> <Type><Constraint><Default>". The existing names
// are read once, before the first change; a column that is there is left as it is,
// whatever its type or default. Table and columns are fixed names of the chain, never
// outside input.
void add_missing_columns(SqliteConnection& Connection, const QString& Table, std::initializer_list<NewColumn> Columns,
                         const QString& Constraint);
