/*
 * Creates the answer snippet table with two indexes, and unlike a revision whose downgrade is
 * empty, removes them again on the way back. The upgrade also accepts a database where the table
 * or an index already exists.
 */
#include "storage/migrations/versions/revisions.h"
#include "utils/sqlite_db.h"

namespace {

// The same statements the answer snippet store runs when it is constructed.
const char* const STATEMENTS[] = {
    "CREATE TABLE IF NOT EXISTS answer_snippets ("
    " Id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " OrganizationId TEXT NOT NULL,"
    " Label TEXT NOT NULL,"
    " BodyHtml TEXT NOT NULL DEFAULT '',"
    " BodyText TEXT NOT NULL DEFAULT '',"
    " SectionKey TEXT NOT NULL DEFAULT '',"
    " Tags TEXT NOT NULL DEFAULT '',"
    " UsedCount INTEGER NOT NULL DEFAULT 0,"
    " CreatedAt TEXT NOT NULL,"
    " UpdatedAt TEXT NOT NULL"
    ")",
    "CREATE INDEX IF NOT EXISTS idx_answer_snippets_org ON answer_snippets(OrganizationId)",
    "CREATE INDEX IF NOT EXISTS idx_answer_snippets_section ON answer_snippets(OrganizationId, SectionKey)",
};

// The array order matters: the table has to exist before the indexes on it can be created.
void upgrade(SqliteConnection& Connection) {
    for (const char* Statement : STATEMENTS) {
        Connection.exec(QString::fromLatin1(Statement));
    }
}

// Removes the snippet library with every stored snippet.
void downgrade(SqliteConnection& Connection) {
    // SQLite would drop both indexes along with the table; IF EXISTS lets the downgrade pass when
    // some of the three are already gone.
    Connection.exec(QStringLiteral("DROP INDEX IF EXISTS idx_answer_snippets_section"));
    Connection.exec(QStringLiteral("DROP INDEX IF EXISTS idx_answer_snippets_org"));
    Connection.exec(QStringLiteral("DROP TABLE IF EXISTS answer_snippets"));
}

}  // namespace

Revision revision_b8f2c6a41d37() {
    return {QStringLiteral("b8f2c6a41d37"),
            QStringLiteral("a91c4d7e2b05"),
            QStringLiteral("answer_snippets"),
            QStringLiteral("answer library snippets"),
            &upgrade,
            &downgrade};
}
