/*
 * Second link of the chain, directly after the baseline: adds the users table, one row per email.
 */
#include "storage/migrations/versions/revisions.h"
#include "utils/sqlite_db.h"

namespace {

// UNIQUE compares emails by SQLite's default case-sensitive rule, so two spellings that differ in
// case count as two users. A users table that already exists is kept, whatever its columns.
void upgrade(SqliteConnection& Connection) {
    Connection.exec(
        QStringLiteral("CREATE TABLE IF NOT EXISTS users ("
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
                       ")"));
}

// The table and its accounts stay, and a repeated upgrade finds them again.
void downgrade(SqliteConnection&) {}

}  // namespace

Revision revision_39ddf2193d5a() {
    return {QStringLiteral("39ddf2193d5a"),
            QStringLiteral("9625fa0ab9ea"),
            QStringLiteral("users_table"),
            QStringLiteral("users table (login/sign-up gate)"),
            &upgrade,
            &downgrade};
}
