/*
 * Runs the database backup functions against real SQLite files in a temporary home and judges them
 * by what lies on disk afterwards. A test builds a database, calls either create_backup, which
 * copies on each call, or backup_if_needed_today, which first asks whether the day already has a
 * copy, and then looks at the dated folders and row counts. An empty result can mean that no copy
 * was needed or that a copy did not verify, so the tests also check the folder and
 * has_backed_up_today. Other cases kill a process midway, damage pages, or fill the backups folder
 * to watch old days being pruned.
 */
#include <gtest/gtest.h>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>

#include "platform/db_backup.h"
#include "tests/support/crashed_writer.h"
#include "tests/support/pinned_clock.h"
#include "tests/support/temp_home.h"
#include "utils/sqlite_db.h"

namespace {

QString today() {
    return QDate::currentDate().toString(Qt::ISODate);
}

// The schema carries traps for later checks: AUTOINCREMENT makes SQLite keep its own
// sqlite_sequence table, the doubled quotes create a table really named odd"name, and items_name
// gives one test an index page to damage. The folder must exist and the tables must not, since
// CREATE TABLE has no IF NOT EXISTS.
void make_database(const QString& Path, int Rows) {
    SqliteConnection Db(Path);
    Db.exec(
        QStringLiteral("CREATE TABLE items (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT);"
                       "CREATE INDEX items_name ON items(name);"
                       "CREATE TABLE \"odd\"\"name\" (x);"
                       "CREATE TABLE alembic_version (version_num VARCHAR(32) NOT NULL);"));
    // One transaction around the inserts spares SQLite a separate commit for each row.
    SqliteTransaction Tx(Db);
    for (int I = 0; I < Rows; ++I) {
        Db.execute(QStringLiteral("INSERT INTO items (name) VALUES (?)"), {QStringLiteral("row %1").arg(I)});
    }
    Db.execute(QStringLiteral("INSERT INTO \"odd\"\"name\" VALUES (1)"));
    Tx.commit();
}

}  // namespace

class Backups : public TempHomeTest {
protected:
    void SetUp() override {
        TempHomeTest::SetUp();
        _db_path = home() + QStringLiteral("/Tallowmere_Data/proposals.db");
        // SQLite creates a missing database file but not its missing parent folder.
        QDir().mkpath(QFileInfo(_db_path).absolutePath());
    }
    void TearDown() override {
        // Cleared after each test so that a step hook cannot fire in the next one.
        set_backup_step_hook(nullptr);
        TempHomeTest::TearDown();
    }
    QString backups() const { return home() + QStringLiteral("/Tallowmere_Data/backups"); }
    // Hidden files are listed too, so a leftover with a leading dot would show up. A folder that
    // does not exist also gives an empty list.
    QStringList today_files() const {
        return QDir(backups() + QLatin1Char('/') + today()).entryList(QDir::Files | QDir::Hidden);
    }
    QString _db_path;
};

TEST_F(Backups, FirstRunWithoutDatabaseMakesNoCopy) {
    EXPECT_FALSE(backup_if_needed_today(_db_path).has_value());
    EXPECT_TRUE(QFileInfo(backups()).isDir());
    EXPECT_TRUE(QDir(backups()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(Backups, DailyCopyIsVerifiedAndTakenOncePerDay) {
    make_database(_db_path, 50);
    const auto First = backup_if_needed_today(_db_path);
    ASSERT_TRUE(First.has_value());
    EXPECT_EQ(*First, backups() + QLatin1Char('/') + today() + QStringLiteral("/proposals.db"));
    EXPECT_EQ(table_row_counts(*First), table_row_counts(_db_path));
    EXPECT_EQ(table_row_counts(*First).value(QStringLiteral("items")), 50);
    // The source does hold sqlite_sequence, because rows went into an AUTOINCREMENT table; the
    // counts leave it out.
    EXPECT_FALSE(table_row_counts(*First).contains(QStringLiteral("sqlite_sequence")));
    EXPECT_EQ(table_row_counts(*First).value(QStringLiteral("odd\"name")), 1);

    EXPECT_TRUE(has_backed_up_today(_db_path));
    // The second call returns nothing because the day's copy exists, not because copying failed.
    EXPECT_FALSE(backup_if_needed_today(_db_path).has_value());
    EXPECT_EQ(today_files().size(), 1);
}

TEST_F(Backups, LaterCopiesOfTheDayNeverShareANameOrOverwrite) {
    make_database(_db_path, 3);
    // The pinned time fixes the suffix at 100500. With the plain name, _100500 and _100500_2 all
    // taken, the next free name is _100500_3. Day is spelled out because today() asks the system
    // date.
    const PinnedClock Clock(QDateTime(QDate(2026, 3, 4), QTime(10, 5, 0)));
    const QString Day = backups() + QStringLiteral("/2026-03-04/");
    write_test_file(Day + QStringLiteral("proposals.db"), "first");
    write_test_file(Day + QStringLiteral("proposals_100500.db"), "second");
    write_test_file(Day + QStringLiteral("proposals_100500_2.db"), "third");

    const auto Copy = create_backup(_db_path);
    ASSERT_TRUE(Copy.has_value());
    EXPECT_EQ(*Copy, Day + QStringLiteral("proposals_100500_3.db"));
    EXPECT_EQ(table_row_counts(*Copy).value(QStringLiteral("items")), 3);
    EXPECT_EQ(read_test_file(Day + QStringLiteral("proposals.db")), "first");
    EXPECT_EQ(read_test_file(Day + QStringLiteral("proposals_100500.db")), "second");
    EXPECT_EQ(read_test_file(Day + QStringLiteral("proposals_100500_2.db")), "third");
}

TEST_F(Backups, WriterKilledInsideATransactionIsRolledBackBeforeTheCopy) {
    make_database(_db_path, 20);
    // Each unfinished row holds 800 hex characters, so 300 of them put about 240,000 characters
    // into the open transaction. After the rollback 20 rows must remain, not 320.
    kill_writer_inside_transaction(_db_path, QStringLiteral("INSERT INTO items (name) VALUES (hex(randomblob(400)))"),
                                   300);
    const auto Copy = backup_if_needed_today(_db_path);
    ASSERT_TRUE(Copy.has_value());
    // A journal that is gone shows that the rollback was completed in the source itself, not just
    // in the copy.
    EXPECT_FALSE(QFileInfo::exists(_db_path + QStringLiteral("-journal")));
    {
        SqliteConnection Db(_db_path, SqliteConnection::OpenMode::ReadOnly);
        EXPECT_EQ(Db.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    }
    EXPECT_EQ(table_row_counts(_db_path).value(QStringLiteral("items")), 20);
    EXPECT_EQ(table_row_counts(*Copy).value(QStringLiteral("items")), 20);
}

using BackupsDeathTest = Backups;

// The program killed between the steps of the day's copy: what it leaves never counts as
// the day's backup, and the next start removes it and makes a proved copy.
TEST_F(BackupsDeathTest, AKillBetweenTheStepsLeavesNothingThatCountsAndTheNextStartCopies) {
    // The fast style forks and runs the statement at once, so the child works on the database made
    // below instead of running the test again from its start.
    GTEST_FLAG_SET(death_test_style, "fast");
    make_database(_db_path, 30);
    for (const BackupStep KillAfter : {BackupStep::Copied, BackupStep::Verified}) {
        SCOPED_TRACE(static_cast<int>(KillAfter));
        // The hook is set in the forked child only, so the parent's later call runs through
        // undisturbed. SIGKILL cannot be caught, so no cleanup code runs. If the awaited step
        // never came, _Exit(0) would end the child normally and the expectation would fail.
        EXPECT_EXIT(
            {
                set_backup_step_hook([KillAfter](BackupStep Step, const QString&) {
                    if (Step == KillAfter) {
                        std::raise(SIGKILL);
                    }
                });
                backup_if_needed_today(_db_path);
                std::_Exit(0);
            },
            ::testing::KilledBySignal(SIGKILL), "");
        const QString Day = backups() + QLatin1Char('/') + today();
        EXPECT_EQ(QDir(Day).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QFileInfo(partial_backup_path(Day + QStringLiteral("/proposals.db"))).fileName()});
        EXPECT_FALSE(has_backed_up_today(_db_path));

        const auto Copy = backup_if_needed_today(_db_path);
        ASSERT_TRUE(Copy.has_value());
        EXPECT_EQ(*Copy, Day + QStringLiteral("/proposals.db"));
        EXPECT_EQ(table_row_counts(*Copy).value(QStringLiteral("items")), 30);
        EXPECT_EQ(QDir(Day).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("proposals.db")});
        // Without this the second round would find a finished copy for today, return early and
        // never reach the hook.
        QDir(Day).removeRecursively();
    }
}

// A kill inside the copy step itself leaves a half-written partial copy with a hot journal
// beside it; opening it would roll it back to an empty database. It never counts, and
// the next start clears both files, also in an older day's folder.
TEST_F(Backups, APartialCopyWithAHotJournalIsRemovedAndNeverCounts) {
    make_database(_db_path, 30);
    const QString Day = backups() + QLatin1Char('/') + today();
    const QString OldDay = backups() + QStringLiteral("/2020-01-01");
    for (const QString& Folder : {Day, OldDay}) {
        const QString Partial = partial_backup_path(Folder + QStringLiteral("/proposals.db"));
        ASSERT_TRUE(QDir().mkpath(Folder));
        // Five rows here against 30 in the real database let the count below tell a fresh copy
        // from a revived partial one.
        make_database(Partial, 5);
        kill_writer_inside_transaction(Partial,
                                       QStringLiteral("INSERT INTO items (name) VALUES (hex(randomblob(400)))"), 300);
    }
    // This is no database at all, yet it must survive: clearing partial files leaves finished
    // names in older folders alone.
    write_test_file(OldDay + QStringLiteral("/proposals.db"), "an older finished copy");
    EXPECT_FALSE(has_backed_up_today(_db_path));

    const auto Copy = backup_if_needed_today(_db_path);
    ASSERT_TRUE(Copy.has_value());
    EXPECT_EQ(table_row_counts(*Copy).value(QStringLiteral("items")), 30);
    EXPECT_EQ(QDir(Day).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("proposals.db")});
    EXPECT_EQ(QDir(OldDay).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("proposals.db")});
}

TEST_F(Backups, CopyFailingVerificationLeavesNothingBehind) {
    make_database(_db_path, 400);
    // Damage the index's root page; the online copy carries the damage over page by page.
    int RootPage = 0;
    int PageSize = 0;
    {
        SqliteConnection Db(_db_path);
        RootPage = Db.scalar(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name='items_name'")).toInt();
        PageSize = Db.scalar(QStringLiteral("PRAGMA page_size")).toInt();
    }
    {
        QFile File(_db_path);
        ASSERT_TRUE(File.open(QIODevice::ReadWrite));
        // SQLite numbers pages from 1, so page 4 with 4096-byte pages starts at byte 12288. The
        // connection is closed before this write, and the file closes at the end of the block, so
        // the damage is on disk before the copy starts.
        File.seek(static_cast<qint64>(RootPage - 1) * PageSize);
        File.write(QByteArray(PageSize, '\x5a'));
    }
    EXPECT_FALSE(create_backup(_db_path).has_value());
    // The day's folder stays, which also proves that the empty listing below comes from a real
    // folder.
    EXPECT_TRUE(QFileInfo(backups() + QLatin1Char('/') + today()).isDir());
    EXPECT_TRUE(today_files().isEmpty());
    EXPECT_FALSE(has_backed_up_today(_db_path));  // the gate counts verified copies only
}

TEST_F(Backups, CopyStepFailureThrowsAndLeavesNothingBehind) {
    write_test_file(_db_path, QByteArray(8192, 'x'));  // not a database
    // A source that cannot be copied throws, whereas a finished copy that does not verify gives an
    // empty result.
    EXPECT_ANY_THROW(create_backup(_db_path));
    EXPECT_TRUE(today_files().isEmpty());
    EXPECT_FALSE(has_backed_up_today(_db_path));
}

TEST_F(Backups, DatabaseWithoutTablesVerifies) {
    {
        SqliteConnection Db(_db_path);
        // Setting user_version makes SQLite write a real header; merely opening a new path would
        // leave an empty file. Having no tables to count must not be taken for a failed check.
        Db.exec(QStringLiteral("PRAGMA user_version = 3"));
    }
    EXPECT_TRUE(create_backup(_db_path).has_value());
}

TEST_F(Backups, AnyMatchingEntryInTodaysFolderCountsAsTodaysCopy) {
    make_database(_db_path, 1);
    // The content is one letter, so the daily check goes by the file's name and does not open it.
    write_test_file(backups() + QLatin1Char('/') + today() + QStringLiteral("/proposals_leftover.db"), "x");
    EXPECT_TRUE(has_backed_up_today(_db_path));
    EXPECT_FALSE(backup_if_needed_today(_db_path).has_value());
}

TEST_F(Backups, RetentionKeepsTheFourteenHighestNamesAndToday) {
    make_database(_db_path, 1);
    for (int Day = 1; Day <= 14; ++Day) {
        // Padding to two digits makes text order match date order, as pruning goes by name.
        QDir().mkpath(backups() + QStringLiteral("/2020-01-%1").arg(Day, 2, 10, QLatin1Char('0')));
    }
    write_test_file(backups() + QStringLiteral("/notes.txt"), "kept");
    ASSERT_TRUE(create_backup(_db_path).has_value());
    QStringList Folders = QDir(backups()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Fourteen old folders and today's make 15, so the lowest name, 2020-01-01, goes. The plain
    // file notes.txt is left alone.
    EXPECT_EQ(Folders.size(), 14);
    EXPECT_FALSE(Folders.contains(QStringLiteral("2020-01-01")));
    EXPECT_TRUE(Folders.contains(today()));
    EXPECT_TRUE(QFileInfo(backups() + QStringLiteral("/notes.txt")).isFile());

    // Fourteen names above today's: today's folder still stays.
    for (int I = 0; I < 14; ++I) {
        // Letters sort after digits, so the zz names fill all fourteen places. Today's folder is
        // kept on top of them, which makes 15, and the remaining 2020 folders go.
        QDir().mkpath(backups() + QStringLiteral("/zz-%1").arg(I));
    }
    ASSERT_TRUE(create_backup(_db_path).has_value());
    Folders = QDir(backups()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    EXPECT_EQ(Folders.size(), 15);
    EXPECT_TRUE(Folders.contains(today()));
    EXPECT_FALSE(Folders.contains(QStringLiteral("2020-01-14")));
}

TEST_F(Backups, PruningNeverFollowsALinkOutOfTheBackupsFolder) {
    make_database(_db_path, 1);
    const QString Outside = home() + QStringLiteral("/Documents/important");
    write_test_file(Outside + QStringLiteral("/grant.txt"), "keep me");
    ASSERT_TRUE(QDir().mkpath(backups()));
    // The link's name sorts below all the others, which makes it the first candidate for removal.
    // Deleting through it would empty the folder it points to.
    ASSERT_TRUE(QFile::link(Outside, backups() + QStringLiteral("/2000-archive")));
    for (int Day = 1; Day <= 14; ++Day) {
        QDir().mkpath(backups() + QStringLiteral("/2020-01-%1").arg(Day, 2, 10, QLatin1Char('0')));
    }
    ASSERT_TRUE(create_backup(_db_path).has_value());
    EXPECT_EQ(read_test_file(Outside + QStringLiteral("/grant.txt")), "keep me");
    EXPECT_TRUE(QFileInfo(backups() + QStringLiteral("/2000-archive")).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(backups() + QStringLiteral("/2020-01-01")));  // real folders still go
    EXPECT_TRUE(QFileInfo::exists(backups() + QStringLiteral("/2020-01-02")));
}
