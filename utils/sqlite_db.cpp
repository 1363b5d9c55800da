/*
 * Wraps SQLite's C interface so that handles are released by destructors and failures arrive as
 * SqliteError. A connection makes statements; a statement is bound, stepped and read by column,
 * and points back at its connection for error messages, so it must end before that connection
 * does. The one-call helpers (execute, scalar, has_table) all go through query(), which prepares
 * and binds. A transaction object sends BEGIN, COMMIT and ROLLBACK through exec() on the same
 * connection.
 */
#include "utils/sqlite_db.h"

#include <sqlite3.h>
#include <QStringList>
#include <utility>

#include "utils/code_points.h"

SqliteError::SqliteError(const QString& Message, int ResultCode) : AppError(Message), _code(ResultCode) {}

SqliteConnection::SqliteConnection(const QString& DbPath, OpenMode Mode) : _path(DbPath) {
    int Flags = SQLITE_OPEN_FULLMUTEX;
    switch (Mode) {
        case OpenMode::ReadWriteCreate:
            Flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
            break;
        case OpenMode::ReadWrite:
            Flags |= SQLITE_OPEN_READWRITE;
            break;
        case OpenMode::ReadOnly:
            Flags |= SQLITE_OPEN_READONLY;
            break;
    }
    const QByteArray Utf8 = DbPath.toUtf8();
    const int Rc = sqlite3_open_v2(Utf8.constData(), &_db, Flags, nullptr);
    // SQLite can hand back a handle even when opening fails, and the message lives in it, so it is
    // read before the close. The destructor does not run for a constructor that throws, so the
    // handle is closed here; closing a null one does nothing.
    if (Rc != SQLITE_OK) {
        const QString Detail = _db ? QString::fromUtf8(sqlite3_errmsg(_db)) : QString::fromUtf8(sqlite3_errstr(Rc));
        sqlite3_close_v2(_db);
        _db = nullptr;
        throw SqliteError(QStringLiteral("Could not open the database %1: %2").arg(DbPath, Detail), Rc);
    }
    // From here on errors carry the finer codes: a broken UNIQUE constraint gives 2067 instead of
    // 19. A caller that wants the primary code masks with 0xFF (2067 & 0xFF = 19).
    sqlite3_extended_result_codes(_db, 1);
    sqlite3_busy_timeout(_db, 5000);
}

SqliteConnection::SqliteConnection(SqliteConnection&& Other) noexcept
    : _db(std::exchange(Other._db, nullptr)), _path(std::move(Other._path)) {}

SqliteConnection::~SqliteConnection() {
    if (_db) {
        sqlite3_close_v2(_db);
    }
}

// The message is that of the latest call on this connection, so raise() has to follow the failing
// call before anything else uses the handle.
void SqliteConnection::raise(const QString& What, int ResultCode) const {
    throw SqliteError(QStringLiteral("%1: %2").arg(What, QString::fromUtf8(sqlite3_errmsg(_db))), ResultCode);
}

// Statements run one after another and stop at the first failure; outside a transaction, those
// before it stay in effect. The error text is allocated by SQLite, so it is copied and then freed
// before the throw.
void SqliteConnection::exec(const QString& Sql) {
    char* Error = nullptr;
    const int Rc = sqlite3_exec(_db, Sql.toUtf8().constData(), nullptr, nullptr, &Error);
    if (Rc != SQLITE_OK) {
        const QString Message = Error ? QString::fromUtf8(Error) : QString::fromUtf8(sqlite3_errstr(Rc));
        sqlite3_free(Error);
        throw SqliteError(QStringLiteral("Database statement failed: %1").arg(Message), Rc);
    }
}

SqliteStatement SqliteConnection::prepare(const QString& Sql) {
    return SqliteStatement(*this, Sql);
}

SqliteStatement SqliteConnection::query(const QString& Sql, const QVariantList& Params) {
    SqliteStatement Statement(*this, Sql);
    Statement.bind_all(Params);
    return Statement;
}

int SqliteConnection::execute(const QString& Sql, const QVariantList& Params) {
    SqliteStatement Statement = query(Sql, Params);
    // Rows the statement returns are dropped; it must run to its end before changes() is read.
    while (Statement.step()) {
    }
    return changes();
}

// No row gives an invalid QVariant, while a NULL in the first column gives a valid but null one,
// so isValid() tells the two apart.
QVariant SqliteConnection::scalar(const QString& Sql, const QVariantList& Params) {
    SqliteStatement Statement = query(Sql, Params);
    if (!Statement.step()) {
        return QVariant();
    }
    return Statement.value(0);
}

qint64 SqliteConnection::last_insert_rowid() const {
    return sqlite3_last_insert_rowid(_db);
}

// SQLite keeps the count of the latest INSERT, UPDATE or DELETE; other statements, such as CREATE
// TABLE, leave it as it was.
int SqliteConnection::changes() const {
    return sqlite3_changes(_db);
}

bool SqliteConnection::in_transaction() const {
    return sqlite3_get_autocommit(_db) == 0;
}

// The comparison with the stored name respects case, and views do not count.
bool SqliteConnection::has_table(const QString& Table) {
    return scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='table' AND name=?"), {Table}).isValid();
}

QStringList SqliteConnection::column_names(const QString& Table) {
    QStringList Names;
    SqliteStatement Statement = prepare(QStringLiteral("PRAGMA table_info(%1)").arg(sql_quote_identifier(Table)));
    while (Statement.step()) {
        Names << Statement.text(QStringLiteral("name"));
    }
    return Names;
}

SqliteStatement::SqliteStatement(SqliteConnection& Owner, const QString& Sql) : _connection(&Owner) {
    const QByteArray Utf8 = Sql.toUtf8();
    // The length is in UTF-8 bytes, not characters. Only the first statement in Sql is compiled.
    // On failure SQLite leaves _stmt null, so throwing from here leaks nothing.
    const int Rc = sqlite3_prepare_v2(Owner.handle(), Utf8.constData(), static_cast<int>(Utf8.size()), &_stmt, nullptr);
    if (Rc != SQLITE_OK) {
        Owner.raise(QStringLiteral("Could not prepare a database statement"), Rc);
    }
}

SqliteStatement::~SqliteStatement() {
    if (_stmt) {
        sqlite3_finalize(_stmt);
    }
}

// Moving the list keeps each text's bytes at the same address, so pointers already bound stay
// valid. The source's handle is cleared so that only one object finalizes it.
SqliteStatement::SqliteStatement(SqliteStatement&& Other) noexcept
    : _connection(Other._connection),
      _stmt(Other._stmt),
      _columns(std::move(Other._columns)),
      _bound_texts(std::move(Other._bound_texts)) {
    Other._stmt = nullptr;
}

// Bind before the first step() or after reset(); SQLite refuses a new value while the statement is
// part way through its rows.
void SqliteStatement::bind(int Index, const QVariant& Value) {
    int Rc = SQLITE_OK;
    if (!Value.isValid() || Value.isNull()) {
        Rc = sqlite3_bind_null(_stmt, Index);
    } else {
        switch (Value.typeId()) {
            case QMetaType::Bool:
                Rc = sqlite3_bind_int64(_stmt, Index, Value.toBool() ? 1 : 0);
                break;
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::Long:
            case QMetaType::LongLong:
            case QMetaType::Short:
            case QMetaType::UShort:
            case QMetaType::ULong:
            case QMetaType::ULongLong:
                Rc = sqlite3_bind_int64(_stmt, Index, Value.toLongLong());
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                Rc = sqlite3_bind_double(_stmt, Index, Value.toDouble());
                break;
            case QMetaType::QByteArray: {
                const QByteArray Bytes = Value.toByteArray();
                // Bytes ends with this case, so SQLite is told to take its own copy.
                Rc = sqlite3_bind_blob64(_stmt, Index, Bytes.constData(), static_cast<sqlite3_uint64>(Bytes.size()),
                                         SQLITE_TRANSIENT);
                break;
            }
            default:
                // Made at its exact size and kept by the statement until it is reset, so the
                // database reads it in place: a long document's text is not held three times.
                bind_utf8(Index, utf8_exact(Value.toString()));
                return;
        }
    }
    if (Rc != SQLITE_OK) {
        _connection->raise(QStringLiteral("Could not bind a value"), Rc);
    }
}

void SqliteStatement::bind_utf8(int Index, const QByteArray& Utf8) {
    // SQLITE_STATIC makes SQLite keep the bare pointer, so the text is stored first and bound from
    // the stored entry. Later appends may move the list's entries but not the bytes they share.
    // Binding an index again keeps the earlier text too, until reset().
    _bound_texts.append(Utf8);
    const QByteArray& Text = _bound_texts.constLast();
    const int Rc = sqlite3_bind_text64(_stmt, Index, Text.constData(), static_cast<sqlite3_uint64>(Text.size()),
                                       SQLITE_STATIC, SQLITE_UTF8);
    if (Rc != SQLITE_OK) {
        _connection->raise(QStringLiteral("Could not bind a value"), Rc);
    }
}

// The value at list position 0 goes to parameter 1. Parameters beyond the list stay unbound and
// read as NULL; a value too many raises an error.
void SqliteStatement::bind_all(const QVariantList& Values) {
    for (int I = 0; I < Values.size(); ++I) {
        bind(I + 1, Values.at(I));
    }
}

// Stop at the first false: SQLite would run the statement again from the start on a further call.
bool SqliteStatement::step() {
    const int Rc = sqlite3_step(_stmt);
    if (Rc == SQLITE_ROW) {
        return true;
    }
    if (Rc == SQLITE_DONE) {
        return false;
    }
    _connection->raise(QStringLiteral("Database statement failed"), Rc);
}

// The bindings point into _bound_texts, so they are cleared before the texts are freed. The result
// of sqlite3_reset only repeats the error of the last step, which step() has already raised.
void SqliteStatement::reset() {
    sqlite3_reset(_stmt);
    sqlite3_clear_bindings(_stmt);
    _bound_texts.clear();
}

int SqliteStatement::column_count() const {
    return sqlite3_column_count(_stmt);
}

QString SqliteStatement::column_name(int Index) const {
    return QString::fromUtf8(sqlite3_column_name(_stmt, Index));
}

// The name index is built on first use and kept across reset(). Names match by exact case, and if
// two columns share a name the later one wins.
bool SqliteStatement::has_column(const QString& Name) const {
    if (_columns.isEmpty()) {
        for (int I = 0; I < column_count(); ++I) {
            _columns.insert(column_name(I), I);
        }
    }
    return _columns.contains(Name);
}

int SqliteStatement::index_of(const QString& Name) const {
    // Without this check the hash would return 0 for an unknown name and the first column would be
    // read instead.
    if (!has_column(Name)) {
        throw SqliteError(QStringLiteral("No column named %1 in the result").arg(Name), SQLITE_ERROR);
    }
    return _columns.value(Name);
}

QVariant SqliteStatement::value(int Index) const {
    switch (sqlite3_column_type(_stmt, Index)) {
        case SQLITE_INTEGER:
            return QVariant(static_cast<qlonglong>(sqlite3_column_int64(_stmt, Index)));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_column_double(_stmt, Index));
        case SQLITE_BLOB: {
            const void* Data = sqlite3_column_blob(_stmt, Index);
            const int Size = sqlite3_column_bytes(_stmt, Index);
            return QVariant(QByteArray(static_cast<const char*>(Data), Size));
        }
        case SQLITE_NULL:
            // A null QVariant that still has a type: bind() turns it back into NULL.
            return QVariant(QMetaType::fromType<QString>());
        default: {
            const auto* Text = reinterpret_cast<const char*>(sqlite3_column_text(_stmt, Index));
            const int Size = sqlite3_column_bytes(_stmt, Index);
            return QVariant(QString::fromUtf8(Text, Size));
        }
    }
}

QVariant SqliteStatement::value(const QString& Name) const {
    return value(index_of(Name));
}

QString SqliteStatement::text(const QString& Name) const {
    const int Index = index_of(Name);
    // The type is checked before the text is fetched, because fetching may convert the column. A
    // number reads as its text, 42 as "42".
    if (sqlite3_column_type(_stmt, Index) == SQLITE_NULL) {
        return QString();
    }
    const auto* Text = reinterpret_cast<const char*>(sqlite3_column_text(_stmt, Index));
    return QString::fromUtf8(Text, sqlite3_column_bytes(_stmt, Index));
}

// SQLite converts other types itself: text "12" reads as 12, and 2.9 as 2.
qint64 SqliteStatement::integer(const QString& Name) const {
    return sqlite3_column_int64(_stmt, index_of(Name));
}

double SqliteStatement::real(const QString& Name) const {
    return sqlite3_column_double(_stmt, index_of(Name));
}

QByteArray SqliteStatement::blob(const QString& Name) const {
    const int Index = index_of(Name);
    const void* Data = sqlite3_column_blob(_stmt, Index);
    return QByteArray(static_cast<const char*>(Data), sqlite3_column_bytes(_stmt, Index));
}

bool SqliteStatement::is_null(const QString& Name) const {
    return sqlite3_column_type(_stmt, index_of(Name)) == SQLITE_NULL;
}

// SQLite does not nest BEGIN, so a second transaction on the same connection throws here.
SqliteTransaction::SqliteTransaction(SqliteConnection& Owner, Kind Mode) : _connection(Owner) {
    _connection.exec(Mode == Kind::Immediate ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
}

SqliteTransaction::~SqliteTransaction() {
    // SQLite may already have rolled back by itself, for instance on a full disk; a ROLLBACK would
    // then fail.
    if (!_done && _connection.in_transaction()) {
        try {
            _connection.exec(QStringLiteral("ROLLBACK"));
        } catch (...) {
            // The connection closes next; SQLite rolls back an open transaction then.
        }
    }
}

void SqliteTransaction::commit() {
    _connection.exec(QStringLiteral("COMMIT"));
    // Set only after COMMIT succeeds, so that a failed one is still rolled back by the destructor.
    _done = true;
}

QString sql_quote_identifier(const QString& Name) {
    QString Escaped = Name;
    // Inner quotes are doubled before the outer pair is added, or that pair would be doubled too.
    Escaped.replace(u'"', QStringLiteral("\"\""));
    return QLatin1Char('"') + Escaped + QLatin1Char('"');
}
