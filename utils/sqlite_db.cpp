#include "utils/sqlite_db.h"

#include <sqlite3.h>
#include <utility>

SqliteError::SqliteError(const QString& Message, int ResultCode) : AppError(Message), Code(ResultCode) {}

SqliteConnection::SqliteConnection(const QString& DbPath, OpenMode Mode) : Path(DbPath) {
    int Flags = SQLITE_OPEN_FULLMUTEX;
    switch (Mode) {
    case OpenMode::ReadWriteCreate: Flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE; break;
    case OpenMode::ReadWrite: Flags |= SQLITE_OPEN_READWRITE; break;
    case OpenMode::ReadOnly: Flags |= SQLITE_OPEN_READONLY; break;
    }
    const QByteArray Utf8 = DbPath.toUtf8();
    const int Rc = sqlite3_open_v2(Utf8.constData(), &Db, Flags, nullptr);
    if (Rc != SQLITE_OK) {
        const QString Detail = Db ? QString::fromUtf8(sqlite3_errmsg(Db)) : QString::fromUtf8(sqlite3_errstr(Rc));
        sqlite3_close_v2(Db);
        Db = nullptr;
        throw SqliteError(QStringLiteral("Could not open the database %1: %2").arg(DbPath, Detail), Rc);
    }
    sqlite3_extended_result_codes(Db, 1);
    sqlite3_busy_timeout(Db, 5000);
}

SqliteConnection::SqliteConnection(SqliteConnection&& Other) noexcept
    : Db(std::exchange(Other.Db, nullptr)), Path(std::move(Other.Path)) {}

SqliteConnection::~SqliteConnection() {
    if (Db) {
        sqlite3_close_v2(Db);
    }
}

void SqliteConnection::raise(const QString& What, int ResultCode) const {
    throw SqliteError(QStringLiteral("%1: %2").arg(What, QString::fromUtf8(sqlite3_errmsg(Db))), ResultCode);
}

void SqliteConnection::exec(const QString& Sql) {
    char* Error = nullptr;
    const int Rc = sqlite3_exec(Db, Sql.toUtf8().constData(), nullptr, nullptr, &Error);
    if (Rc != SQLITE_OK) {
        const QString Message = Error ? QString::fromUtf8(Error) : QString::fromUtf8(sqlite3_errstr(Rc));
        sqlite3_free(Error);
        throw SqliteError(QStringLiteral("Database statement failed: %1").arg(Message), Rc);
    }
}

SqliteStatement SqliteConnection::prepare(const QString& Sql) { return SqliteStatement(*this, Sql); }

SqliteStatement SqliteConnection::query(const QString& Sql, const QVariantList& Params) {
    SqliteStatement Statement(*this, Sql);
    Statement.bind_all(Params);
    return Statement;
}

int SqliteConnection::execute(const QString& Sql, const QVariantList& Params) {
    SqliteStatement Statement = query(Sql, Params);
    while (Statement.step()) {
    }
    return changes();
}

QVariant SqliteConnection::scalar(const QString& Sql, const QVariantList& Params) {
    SqliteStatement Statement = query(Sql, Params);
    if (!Statement.step()) {
        return QVariant();
    }
    return Statement.value(0);
}

qint64 SqliteConnection::last_insert_rowid() const { return sqlite3_last_insert_rowid(Db); }

int SqliteConnection::changes() const { return sqlite3_changes(Db); }

bool SqliteConnection::in_transaction() const { return sqlite3_get_autocommit(Db) == 0; }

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

SqliteStatement::SqliteStatement(SqliteConnection& Owner, const QString& Sql) : Connection(&Owner) {
    const QByteArray Utf8 = Sql.toUtf8();
    const int Rc = sqlite3_prepare_v2(Owner.handle(), Utf8.constData(), static_cast<int>(Utf8.size()), &Stmt, nullptr);
    if (Rc != SQLITE_OK) {
        Owner.raise(QStringLiteral("Could not prepare a database statement"), Rc);
    }
}

SqliteStatement::~SqliteStatement() {
    if (Stmt) {
        sqlite3_finalize(Stmt);
    }
}

SqliteStatement::SqliteStatement(SqliteStatement&& Other) noexcept
    : Connection(Other.Connection), Stmt(Other.Stmt), Columns(std::move(Other.Columns)) {
    Other.Stmt = nullptr;
}

void SqliteStatement::bind(int Index, const QVariant& Value) {
    int Rc = SQLITE_OK;
    if (!Value.isValid() || Value.isNull()) {
        Rc = sqlite3_bind_null(Stmt, Index);
    } else {
        switch (Value.typeId()) {
        case QMetaType::Bool: Rc = sqlite3_bind_int64(Stmt, Index, Value.toBool() ? 1 : 0); break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::ULong:
        case QMetaType::ULongLong: Rc = sqlite3_bind_int64(Stmt, Index, Value.toLongLong()); break;
        case QMetaType::Double:
        case QMetaType::Float: Rc = sqlite3_bind_double(Stmt, Index, Value.toDouble()); break;
        case QMetaType::QByteArray: {
            const QByteArray Bytes = Value.toByteArray();
            Rc = sqlite3_bind_blob64(Stmt, Index, Bytes.constData(), static_cast<sqlite3_uint64>(Bytes.size()),
                                     SQLITE_TRANSIENT);
            break;
        }
        default: {
            const QByteArray Text = Value.toString().toUtf8();
            Rc = sqlite3_bind_text64(Stmt, Index, Text.constData(), static_cast<sqlite3_uint64>(Text.size()),
                                     SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
        }
        }
    }
    if (Rc != SQLITE_OK) {
        Connection->raise(QStringLiteral("Could not bind a value"), Rc);
    }
}

void SqliteStatement::bind_all(const QVariantList& Values) {
    for (int I = 0; I < Values.size(); ++I) {
        bind(I + 1, Values.at(I));
    }
}

bool SqliteStatement::step() {
    const int Rc = sqlite3_step(Stmt);
    if (Rc == SQLITE_ROW) {
        return true;
    }
    if (Rc == SQLITE_DONE) {
        return false;
    }
    Connection->raise(QStringLiteral("Database statement failed"), Rc);
}

void SqliteStatement::reset() {
    sqlite3_reset(Stmt);
    sqlite3_clear_bindings(Stmt);
}

int SqliteStatement::column_count() const { return sqlite3_column_count(Stmt); }

QString SqliteStatement::column_name(int Index) const { return QString::fromUtf8(sqlite3_column_name(Stmt, Index)); }

bool SqliteStatement::has_column(const QString& Name) const {
    if (Columns.isEmpty()) {
        for (int I = 0; I < column_count(); ++I) {
            Columns.insert(column_name(I), I);
        }
    }
    return Columns.contains(Name);
}

int SqliteStatement::index_of(const QString& Name) const {
    if (!has_column(Name)) {
        throw SqliteError(QStringLiteral("No column named %1 in the result").arg(Name), SQLITE_ERROR);
    }
    return Columns.value(Name);
}

QVariant SqliteStatement::value(int Index) const {
    switch (sqlite3_column_type(Stmt, Index)) {
    case SQLITE_INTEGER: return QVariant(static_cast<qlonglong>(sqlite3_column_int64(Stmt, Index)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(Stmt, Index));
    case SQLITE_BLOB: {
        const void* Data = sqlite3_column_blob(Stmt, Index);
        const int Size = sqlite3_column_bytes(Stmt, Index);
        return QVariant(QByteArray(static_cast<const char*>(Data), Size));
    }
    case SQLITE_NULL: return QVariant(QMetaType::fromType<QString>());
    default: {
        const auto* Text = reinterpret_cast<const char*>(sqlite3_column_text(Stmt, Index));
        const int Size = sqlite3_column_bytes(Stmt, Index);
        return QVariant(QString::fromUtf8(Text, Size));
    }
    }
}

QVariant SqliteStatement::value(const QString& Name) const { return value(index_of(Name)); }

QString SqliteStatement::text(const QString& Name) const {
    const int Index = index_of(Name);
    if (sqlite3_column_type(Stmt, Index) == SQLITE_NULL) {
        return QString();
    }
    const auto* Text = reinterpret_cast<const char*>(sqlite3_column_text(Stmt, Index));
    return QString::fromUtf8(Text, sqlite3_column_bytes(Stmt, Index));
}

qint64 SqliteStatement::integer(const QString& Name) const { return sqlite3_column_int64(Stmt, index_of(Name)); }

double SqliteStatement::real(const QString& Name) const { return sqlite3_column_double(Stmt, index_of(Name)); }

QByteArray SqliteStatement::blob(const QString& Name) const {
    const int Index = index_of(Name);
    const void* Data = sqlite3_column_blob(Stmt, Index);
    return QByteArray(static_cast<const char*>(Data), sqlite3_column_bytes(Stmt, Index));
}

bool SqliteStatement::is_null(const QString& Name) const {
    return sqlite3_column_type(Stmt, index_of(Name)) == SQLITE_NULL;
}

SqliteTransaction::SqliteTransaction(SqliteConnection& Owner, Kind Mode) : Connection(Owner) {
    Connection.exec(Mode == Kind::Immediate ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
}

SqliteTransaction::~SqliteTransaction() {
    if (!Done && Connection.in_transaction()) {
        try {
            Connection.exec(QStringLiteral("ROLLBACK"));
        } catch (...) {
            // The connection closes next; SQLite rolls back an open transaction then.
        }
    }
}

void SqliteTransaction::commit() {
    Connection.exec(QStringLiteral("COMMIT"));
    Done = true;
}

QString sql_quote_identifier(const QString& Name) {
    QString Escaped = Name;
    Escaped.replace(u'"', QStringLiteral("\"\""));
    return QLatin1Char('"') + Escaped + QLatin1Char('"');
}
