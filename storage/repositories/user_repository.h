#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "models/user_account.h"

class SqliteStatement;

// The one place that reads and writes the users table (snake_case columns). Stores the
// hash texts it is given and never hashes or checks anything itself. E-mail addresses are
// trimmed of white space and lower-cased on the way in, so an address is found under any
// spelling that differs only in case or surrounding space. Times are UTC text with offset.
// Holds only the database path and opens a connection per operation; database errors
// (SqliteError) reach the caller, a clashing address as the unique-constraint error.
class UserRepository {
public:
    // An empty path means the configured db_path. Creates the folder and the table when
    // they are missing; an existing table is left as it is, whatever its columns.
    explicit UserRepository(const QString& DbPath = QString());

    const QString& db_path() const { return _db_path; }

    bool has_any_account() const;
    std::optional<UserAccount> get_by_email(const QString& Email) const;
    std::optional<UserAccount> get_by_id(qint64 UserId) const;
    // In creation order.
    QList<UserAccount> list_all() const;
    // Inserts the account (User.Id is ignored; an empty CreatedAt becomes now) and returns
    // its new id. User is not changed.
    qint64 create(const UserAccount& User) const;
    // The three updates change nothing for an address that no account has.
    void update_password_hash(const QString& Email, const QString& NewPasswordHash) const;
    void update_recovery_hash(const QString& Email, const QString& NewRecoveryHash) const;
    void record_login(const QString& Email) const;

    // Trimmed of Unicode white space at both ends and lower-cased; nothing else.
    static QString normalize_email(const QString& Email);
    // A UTC instant as "2026-03-05T14:07:09.123456+00:00", without the fraction when the
    // microseconds are zero. Texts of this form sort in time order.
    static QString format_utc_timestamp(qint64 MicrosecondsSinceEpoch);
    // Now, by the program's one clock (utils/clock).
    static QString utc_timestamp_now();

private:
    static UserAccount row_to_model(const SqliteStatement& Row);
    void update_by_email(const QString& Sql, const QString& Value, const QString& Email) const;

    QString _db_path;
};
