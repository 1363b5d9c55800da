/*
 * Maps between UserAccount records and the rows of one SQLite table. Building the object creates
 * the table, which the other operations then rely on. Reads run a query and pass the current row
 * to row_to_model; writes run in a transaction whose commit comes last, so an error before it
 * stores nothing. Addresses pass through normalize_email both when stored and when looked up,
 * which is why plain equality in the SQL finds them.
 */
#include "storage/repositories/user_repository.h"

#include <QDateTime>

#include "storage/repositories/store_support.h"
#include "utils/clock.h"
#include "utils/sqlite_db.h"
#include "utils/text_utils.h"

namespace {

// UNIQUE compares the exact text, so it catches two spellings of one address only because create
// normalises first. AUTOINCREMENT does not reuse the ids of deleted rows, so id order stays
// creation order. last_login_at may be NULL: no login yet.
const QString SCHEMA = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS users ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " full_name TEXT NOT NULL,"
    " email TEXT NOT NULL UNIQUE,"
    " phone TEXT NOT NULL,"
    " country TEXT NOT NULL,"
    " organization_name TEXT NOT NULL,"
    " password_hash TEXT NOT NULL,"
    " recovery_hash TEXT NOT NULL,"
    " role TEXT NOT NULL,"
    " created_at TEXT NOT NULL,"
    " last_login_at TEXT"
    ")");

}  // namespace

UserRepository::UserRepository(const QString& Path) : _db_path(resolve_store_db_path(Path)) {
    SqliteConnection Connection = open_store_connection(_db_path);
    SqliteTransaction Transaction(Connection);
    Connection.exec(SCHEMA);
    Transaction.commit();
}

QString UserRepository::normalize_email(const QString& Email) {
    return trim_unicode(Email).toLower();
}

// Splits the count into whole seconds and a rest: 1'000'042 gives second 1 and rest 42, so
// "1970-01-01T00:00:01.000042+00:00". The zero padding to six digits matters, since ".42" would
// mean another time. A text without fraction still sorts first within its second, because '+'
// comes before '.' in character order.
QString UserRepository::format_utc_timestamp(qint64 MicrosecondsSinceEpoch) {
    const qint64 Seconds = MicrosecondsSinceEpoch / 1'000'000;
    const qint64 Fraction = MicrosecondsSinceEpoch % 1'000'000;
    QString Text = QDateTime::fromSecsSinceEpoch(Seconds, Qt::UTC).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    if (Fraction != 0) {
        Text += QStringLiteral(".%1").arg(Fraction, 6, 10, QLatin1Char('0'));
    }
    return Text + QStringLiteral("+00:00");
}

QString UserRepository::utc_timestamp_now() {
    return format_utc_timestamp(utc_now_microseconds());
}

UserAccount UserRepository::row_to_model(const SqliteStatement& Row) {
    std::optional<QString> LastLogin;
    // NULL becomes an empty optional, so "no login yet" stays distinct from a stored text.
    if (!Row.is_null(QStringLiteral("last_login_at"))) {
        LastLogin = Row.text(QStringLiteral("last_login_at"));
    }
    return UserAccount(Row.integer(QStringLiteral("id")), Row.text(QStringLiteral("full_name")),
                       Row.text(QStringLiteral("email")), Row.text(QStringLiteral("phone")),
                       Row.text(QStringLiteral("country")), Row.text(QStringLiteral("organization_name")),
                       Row.text(QStringLiteral("password_hash")), Row.text(QStringLiteral("recovery_hash")),
                       Row.text(QStringLiteral("role")), Row.text(QStringLiteral("created_at")), LastLogin);
}

bool UserRepository::has_any_account() const {
    SqliteConnection Connection = open_store_connection(_db_path);
    // A valid result means that a row came back; its value is not looked at. LIMIT 1 ends the
    // query at the first row.
    return Connection.scalar(QStringLiteral("SELECT 1 FROM users LIMIT 1")).isValid();
}

std::optional<UserAccount> UserRepository::get_by_email(const QString& Email) const {
    SqliteConnection Connection = open_store_connection(_db_path);
    SqliteStatement Row =
        Connection.query(QStringLiteral("SELECT * FROM users WHERE email = ?"), {normalize_email(Email)});
    // One step is enough, since the UNIQUE column allows one match at most.
    if (!Row.step()) {
        return std::nullopt;
    }
    return row_to_model(Row);
}

std::optional<UserAccount> UserRepository::get_by_id(qint64 UserId) const {
    SqliteConnection Connection = open_store_connection(_db_path);
    SqliteStatement Row = Connection.query(QStringLiteral("SELECT * FROM users WHERE id = ?"), {UserId});
    if (!Row.step()) {
        return std::nullopt;
    }
    return row_to_model(Row);
}

QList<UserAccount> UserRepository::list_all() const {
    SqliteConnection Connection = open_store_connection(_db_path);
    SqliteStatement Row = Connection.query(QStringLiteral("SELECT * FROM users ORDER BY id ASC"));
    QList<UserAccount> Accounts;
    while (Row.step()) {
        Accounts.append(row_to_model(Row));
    }
    return Accounts;
}

qint64 UserRepository::create(const UserAccount& User) const {
    const QString Now = utc_timestamp_now();
    SqliteConnection Connection = open_store_connection(_db_path);
    SqliteTransaction Transaction(Connection);
    // The values must stand in the order of the column list. The empty QVariant stands for NULL in
    // last_login_at.
    Connection.execute(
        QStringLiteral("INSERT INTO users (full_name, email, phone, country, organization_name,"
                       " password_hash, recovery_hash, role, created_at, last_login_at)"
                       " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {User.FullName, normalize_email(User.Email), User.Phone, User.Country, User.OrganizationName, User.PasswordHash,
         User.RecoveryHash, User.Role, User.CreatedAt.isEmpty() ? Now : User.CreatedAt,
         User.LastLoginAt ? QVariant(*User.LastLoginAt) : QVariant()});
    // SQLite keeps this id per connection, so it must be read from the one that ran the INSERT.
    const qint64 Id = Connection.last_insert_rowid();
    Transaction.commit();
    return Id;
}

// Sql must have two placeholders, the new value first and the address second, because they are
// bound in that order. Callers pass fixed statements and leave the address as typed; it is
// normalised here.
void UserRepository::update_by_email(const QString& Sql, const QString& Value, const QString& Email) const {
    SqliteConnection Connection = open_store_connection(_db_path);
    SqliteTransaction Transaction(Connection);
    Connection.execute(Sql, {Value, normalize_email(Email)});
    Transaction.commit();
}

void UserRepository::update_password_hash(const QString& Email, const QString& NewPasswordHash) const {
    update_by_email(QStringLiteral("UPDATE users SET password_hash = ? WHERE email = ?"), NewPasswordHash, Email);
}

void UserRepository::update_recovery_hash(const QString& Email, const QString& NewRecoveryHash) const {
    update_by_email(QStringLiteral("UPDATE users SET recovery_hash = ? WHERE email = ?"), NewRecoveryHash, Email);
}

void UserRepository::record_login(const QString& Email) const {
    update_by_email(QStringLiteral("UPDATE users SET last_login_at = ? WHERE email = ?"), utc_timestamp_now(), Email);
}
