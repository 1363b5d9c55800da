#include <gtest/gtest.h>
#include <sqlite3.h>
#include <QDate>
#include <QDateTime>

#include "storage/repositories/answer_repository.h"
#include "storage/repositories/proposal_repository.h"
#include "storage/repositories/store_support.h"
#include "tests/support/pinned_clock.h"
#include "tests/support/temp_home.h"

namespace {

// SQLite acts on this clause, cascade included, only in a connection that has foreign_keys
// switched on, so the same tables serve both the strict and the relaxed test.
const QString LINKED_TABLES = QStringLiteral(
    "CREATE TABLE parents (Id INTEGER PRIMARY KEY);"
    "CREATE TABLE children (Id INTEGER PRIMARY KEY, ParentId INTEGER NOT NULL,"
    " FOREIGN KEY (ParentId) REFERENCES parents(Id) ON DELETE CASCADE);");

int child_count(SqliteConnection& Connection) {
    return Connection.scalar(QStringLiteral("SELECT COUNT(*) FROM children")).toInt();
}

}  // namespace

class StoreConnection : public TempHomeTest {
protected:
    void SetUp() override {
        TempHomeTest::SetUp();
        _db_path = resolve_store_db_path(home() + QStringLiteral("/stores/nested/proposals.db"));
        SqliteConnection Setup(_db_path);
        Setup.exec(LINKED_TABLES);
    }
    QString _db_path;
};

TEST_F(StoreConnection, DefaultsEnforceForeignKeysAndWaitFiveSecondsForALock) {
    SqliteConnection Connection = open_store_connection(_db_path);
    EXPECT_EQ(Connection.scalar(QStringLiteral("PRAGMA foreign_keys")).toInt(), 1);
    EXPECT_EQ(Connection.scalar(QStringLiteral("PRAGMA busy_timeout")).toInt(), 5000);

    try {
        // No parent 7 exists. The code compared below is the extended one, so an error carrying
        // only the general SQLITE_CONSTRAINT would not match.
        Connection.execute(QStringLiteral("INSERT INTO children (ParentId) VALUES (7)"));
        ADD_FAILURE() << "a row pointing at no parent was stored";
    } catch (const SqliteError& Error) {
        EXPECT_EQ(Error.code(), SQLITE_CONSTRAINT_FOREIGNKEY);
    }
    Connection.execute(QStringLiteral("INSERT INTO parents (Id) VALUES (1)"));
    Connection.execute(QStringLiteral("INSERT INTO children (ParentId) VALUES (1)"));
    // Only the parent is deleted here, so a count of 0 means the cascade removed the child.
    Connection.execute(QStringLiteral("DELETE FROM parents WHERE Id = 1"));
    EXPECT_EQ(child_count(Connection), 0);
}

TEST_F(StoreConnection, OptionsAreWhatTheConnectionGets) {
    SqliteConnection Connection = open_store_connection(_db_path, {.ForeignKeys = false, .BusyTimeoutMs = 250});
    EXPECT_EQ(Connection.scalar(QStringLiteral("PRAGMA foreign_keys")).toInt(), 0);
    EXPECT_EQ(Connection.scalar(QStringLiteral("PRAGMA busy_timeout")).toInt(), 250);
    Connection.execute(QStringLiteral("INSERT INTO children (ParentId) VALUES (7)"));
    EXPECT_EQ(child_count(Connection), 1);
}

// Just before a local midnight, so a reading of the system clock instead of the pinned one
// would show in the date as well as the time.
TEST_F(StoreConnection, StoresStampRowsWithThePinnedClock) {
    PinnedClock Clock(QDateTime(QDate(2026, 3, 4), QTime(23, 59, 30)));
    const QString Stamp = QStringLiteral("2026-03-04T23:59:30");
    EXPECT_EQ(local_timestamp_now(), Stamp);

    const ProposalRepository Proposals(_db_path);
    Proposal Record;
    Record.Title = QStringLiteral("Wells");
    Record.OrganizationId = DEFAULT_ORGANIZATION_ID;
    Record.Id = Proposals.save(Record);
    EXPECT_EQ(Proposals.get_by_id(*Record.Id)->CreatedAt, Stamp);
    // 23:59:30 plus 45 seconds is 00:00:15 on the next day, so the stamps below change in date
    // too.
    Clock.advance_seconds(45);
    EXPECT_EQ(Proposals.create_version(Record, QStringLiteral("Draft"), QStringLiteral("manual"), QString()).CreatedAt,
              QStringLiteral("2026-03-05T00:00:15"));

    const AnswerRepository Answers(_db_path);
    AnswerSnippet Snippet;
    Snippet.OrganizationId = DEFAULT_ORGANIZATION_ID;
    Snippet.Label = QStringLiteral("Mission");
    // The result of save() is not used here, unlike for the proposal above, so save() itself has
    // to fill in Snippet.Id before the next line dereferences it.
    Answers.save(Snippet);
    EXPECT_EQ(Answers.get(*Snippet.Id)->UpdatedAt, QStringLiteral("2026-03-05T00:00:15"));
}
