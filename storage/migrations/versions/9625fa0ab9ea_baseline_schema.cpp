/*
 * Root of the schema chain: creates the tables for profiles, grant calls, proposals and proposal
 * versions. Later revisions add columns to proposals and grant_calls, so these statements describe
 * the starting shape and not the current one. The runner calls upgrade first for a database that
 * records no revision.
 */
#include "storage/migrations/versions/revisions.h"
#include "utils/sqlite_db.h"

namespace {

// IF NOT EXISTS is the whole guard: a table the stores already made stays as it is.
const char* const STATEMENTS[] = {
    "CREATE TABLE IF NOT EXISTS ngo_profiles ("
    " Id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " OrganizationId TEXT NOT NULL UNIQUE,"
    " DataJson TEXT NOT NULL,"
    " CreatedAt TEXT NOT NULL,"
    " UpdatedAt TEXT NOT NULL"
    ")",
    "CREATE TABLE IF NOT EXISTS grant_calls ("
    " Id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " Title TEXT NOT NULL,"
    " DonorName TEXT,"
    " FocusAreas TEXT,"
    " MaxFunding TEXT,"
    " Deadline TEXT,"
    " RequiredDocuments TEXT,"
    " KeyPoints TEXT,"
    " Checklist TEXT,"
    " Status TEXT NOT NULL DEFAULT 'draft',"
    " CreatedAt TEXT NOT NULL,"
    " UpdatedAt TEXT NOT NULL"
    ")",
    "CREATE TABLE IF NOT EXISTS proposals ("
    " Id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " OrganizationId TEXT NOT NULL,"
    " GrantCallId INTEGER,"
    " Title TEXT NOT NULL,"
    " DonorName TEXT,"
    " ContentHtml TEXT,"
    " Status TEXT NOT NULL DEFAULT 'Draft',"
    " ThemeName TEXT NOT NULL DEFAULT 'NGO Classic',"
    " CustomSectionNames TEXT,"
    " CreatedAt TEXT NOT NULL,"
    " UpdatedAt TEXT NOT NULL"
    ")",
    "CREATE TABLE IF NOT EXISTS proposal_versions ("
    " Id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " ProposalId INTEGER NOT NULL,"
    " VersionNumber INTEGER NOT NULL,"
    " Label TEXT,"
    " CreatedBy TEXT,"
    " CreatedAt TEXT NOT NULL,"
    " Trigger TEXT NOT NULL,"
    " ContentCompressed BLOB NOT NULL,"
    " WordCount INTEGER NOT NULL DEFAULT 0,"
    " IsPinned INTEGER NOT NULL DEFAULT 0,"
    " IsManual INTEGER NOT NULL DEFAULT 0"
    ")",
};

// No table here references another by foreign key, so their order is free, and deleting a proposal
// does not by itself remove its rows in proposal_versions.
void upgrade(SqliteConnection& Connection) {
    for (const char* Statement : STATEMENTS) {
        Connection.exec(QString::fromLatin1(Statement));
    }
}

// A downgrade to base clears the recorded revision but keeps these tables and their data; the next
// upgrade then runs over them.
void downgrade(SqliteConnection&) {}

}  // namespace

// The empty parent id is what makes revision_chain take this as the root.
Revision revision_9625fa0ab9ea() {
    return {QStringLiteral("9625fa0ab9ea"),    QString(), QStringLiteral("baseline_schema"),
            QStringLiteral("baseline schema"), &upgrade,  &downgrade};
}
