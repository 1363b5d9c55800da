#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <initializer_list>

#include "utils/app_error.h"

struct sqlite3;
struct sqlite3_stmt;

// An error reported by SQLite; code() is SQLite's primary or extended result code.
class SqliteError : public AppError {
public:
    SqliteError(const QString& Message, int ResultCode);
    int code() const { return _code; }

private:
    int _code;
};

class SqliteStatement;

// One connection to one database file. Opened with a 5 s busy wait; closed on destruction.
// A connection belongs to the thread that uses it: open one per operation.
class SqliteConnection {
public:
    enum class OpenMode { ReadWriteCreate, ReadWrite, ReadOnly };

    explicit SqliteConnection(const QString& Path, OpenMode Mode = OpenMode::ReadWriteCreate);
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;
    // Hands the open file over; only while no statement of it is alive.
    SqliteConnection(SqliteConnection&& Other) noexcept;
    SqliteConnection& operator=(SqliteConnection&&) = delete;

    sqlite3* handle() const { return _db; }
    const QString& path() const { return _path; }

    // Runs one or more statements without parameters (schema text, pragmas).
    void exec(const QString& Sql);
    SqliteStatement prepare(const QString& Sql);
    // Prepares, binds the positional parameters in order and returns the statement
    // ready for step().
    SqliteStatement query(const QString& Sql, const QVariantList& Params = {});
    // Runs a statement to its end and returns the number of rows it changed.
    int execute(const QString& Sql, const QVariantList& Params = {});
    // First column of the first row, or an invalid QVariant when there is no row.
    QVariant scalar(const QString& Sql, const QVariantList& Params = {});

    qint64 last_insert_rowid() const;
    int changes() const;
    bool in_transaction() const;

    // True when a table of that name exists in the main database.
    bool has_table(const QString& Table);
    // Column names of a table in declaration order (PRAGMA table_info).
    QStringList column_names(const QString& Table);

    [[noreturn]] void raise(const QString& What, int ResultCode) const;

private:
    sqlite3* _db = nullptr;
    QString _path;
};

// A prepared statement. Values bind by position (1-based) from QVariant: an invalid
// QVariant (or one made null from a type alone) as NULL, bool and integers as INTEGER,
// double as REAL, QByteArray as BLOB, anything else as TEXT. A null QString is not a null
// QVariant on Qt 6 and binds as empty text, which the NOT NULL text columns rely on; pass
// QVariant() for NULL. Rows are read by column name.
class SqliteStatement {
public:
    SqliteStatement(SqliteConnection& Connection, const QString& Sql);
    ~SqliteStatement();
    SqliteStatement(SqliteStatement&& Other) noexcept;
    SqliteStatement& operator=(SqliteStatement&&) = delete;
    SqliteStatement(const SqliteStatement&) = delete;

    void bind(int Index, const QVariant& Value);
    // Binds Utf8 as text (the statement keeps it and reads it in place): a long text made as
    // UTF-8 is not held a second time as QString while the database reads it.
    void bind_utf8(int Index, const QByteArray& Utf8);
    void bind_all(const QVariantList& Values);
    // Advances to the next row; false when the statement is done.
    bool step();
    void reset();

    int column_count() const;
    QString column_name(int Index) const;
    bool has_column(const QString& Name) const;
    QVariant value(int Index) const;
    QVariant value(const QString& Name) const;  // throws SqliteError for an unknown column
    QString text(const QString& Name) const;    // NULL reads as empty text
    qint64 integer(const QString& Name) const;  // NULL reads as 0
    double real(const QString& Name) const;     // NULL reads as 0.0
    QByteArray blob(const QString& Name) const;
    bool is_null(const QString& Name) const;

private:
    int index_of(const QString& Name) const;

    SqliteConnection* _connection;
    sqlite3_stmt* _stmt = nullptr;
    mutable QHash<QString, int> _columns;
    // The texts bound to the statement, which reads them in place until it is reset or ends.
    QList<QByteArray> _bound_texts;
};

// Begins a transaction on construction; rolls it back on destruction unless commit()
// ran. Use IMMEDIATE for operations that write, so the write lock is taken up front.
class SqliteTransaction {
public:
    enum class Kind { Deferred, Immediate };
    explicit SqliteTransaction(SqliteConnection& Connection, Kind Mode = Kind::Immediate);
    ~SqliteTransaction();
    SqliteTransaction(const SqliteTransaction&) = delete;
    SqliteTransaction& operator=(const SqliteTransaction&) = delete;
    void commit();

private:
    SqliteConnection& _connection;
    bool _done = false;
};

// Writes a name as a double-quoted SQL identifier ("a""b").
QString sql_quote_identifier(const QString& Name);
