#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "core/db_backup.h"
#include "tests/support/temp_home.h"
#include "utils/sqlite_db.h"

namespace {

QString today() { return QDate::currentDate().toString(Qt::ISODate); }

void make_database(const QString& Path, int Rows) {
    SqliteConnection Db(Path);
    Db.exec(QStringLiteral("CREATE TABLE items (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT);"
                           "CREATE INDEX items_name ON items(name);"
                           "CREATE TABLE \"odd\"\"name\" (x);"
                           "CREATE TABLE alembic_version (version_num VARCHAR(32) NOT NULL);"));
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
        DbPath = home() + QStringLiteral("/Tallowmere_Data/proposals.db");
        QDir().mkpath(QFileInfo(DbPath).absolutePath());
    }
    QString backups() const { return home() + QStringLiteral("/Tallowmere_Data/backups"); }
    QStringList today_files() const { return QDir(backups() + QLatin1Char('/') + today()).entryList(QDir::Files); }
    QString DbPath;
};

TEST_F(Backups, FirstRunWithoutDatabaseMakesNoCopy) {
    EXPECT_FALSE(backup_if_needed_today(DbPath).has_value());
    EXPECT_TRUE(QFileInfo(backups()).isDir());
    EXPECT_TRUE(QDir(backups()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(Backups, DailyCopyIsVerifiedAndTakenOncePerDay) {
    make_database(DbPath, 50);
    const auto First = backup_if_needed_today(DbPath);
    ASSERT_TRUE(First.has_value());
    EXPECT_EQ(*First, backups() + QLatin1Char('/') + today() + QStringLiteral("/proposals.db"));
    EXPECT_EQ(table_row_counts(*First), table_row_counts(DbPath));
    EXPECT_EQ(table_row_counts(*First).value(QStringLiteral("items")), 50);
    EXPECT_FALSE(table_row_counts(*First).contains(QStringLiteral("sqlite_sequence")));
    EXPECT_EQ(table_row_counts(*First).value(QStringLiteral("odd\"name")), 1);

    EXPECT_TRUE(has_backed_up_today(DbPath));
    EXPECT_FALSE(backup_if_needed_today(DbPath).has_value());
    EXPECT_EQ(today_files().size(), 1);
}

TEST_F(Backups, LaterCopiesOfTheDayNeverShareANameOrOverwrite) {
    make_database(DbPath, 3);
    const auto First = create_backup(DbPath);
    const auto Second = create_backup(DbPath);
    const auto Third = create_backup(DbPath);  // very likely the same second as the second copy
    ASSERT_TRUE(First && Second && Third);
    EXPECT_NE(*Second, *First);
    EXPECT_NE(*Third, *Second);
    EXPECT_TRUE(QFileInfo(*Second).fileName().startsWith(QStringLiteral("proposals_")));
    EXPECT_TRUE(QFileInfo(*Second).fileName().endsWith(QStringLiteral(".db")));
    EXPECT_EQ(today_files().size(), 3);
}

TEST_F(Backups, CopyFailingVerificationLeavesNothingBehind) {
    make_database(DbPath, 400);
    // Damage the index's root page; the online copy carries the damage over page by page.
    int RootPage = 0;
    int PageSize = 0;
    {
        SqliteConnection Db(DbPath);
        RootPage = Db.scalar(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name='items_name'")).toInt();
        PageSize = Db.scalar(QStringLiteral("PRAGMA page_size")).toInt();
    }
    {
        QFile File(DbPath);
        ASSERT_TRUE(File.open(QIODevice::ReadWrite));
        File.seek(static_cast<qint64>(RootPage - 1) * PageSize);
        File.write(QByteArray(PageSize, '\x5a'));
    }
    EXPECT_FALSE(create_backup(DbPath).has_value());
    EXPECT_TRUE(QFileInfo(backups() + QLatin1Char('/') + today()).isDir());
    EXPECT_TRUE(today_files().isEmpty());
    EXPECT_FALSE(has_backed_up_today(DbPath));  // the gate counts verified copies only
}

TEST_F(Backups, CopyStepFailureThrowsAndLeavesNothingBehind) {
    write_test_file(DbPath, QByteArray(8192, 'x'));  // not a database
    EXPECT_ANY_THROW(create_backup(DbPath));
    EXPECT_TRUE(today_files().isEmpty());
    EXPECT_FALSE(has_backed_up_today(DbPath));
}

TEST_F(Backups, DatabaseWithoutTablesVerifies) {
    { SqliteConnection Db(DbPath); Db.exec(QStringLiteral("PRAGMA user_version = 3")); }
    EXPECT_TRUE(create_backup(DbPath).has_value());
}

TEST_F(Backups, AnyMatchingEntryInTodaysFolderCountsAsTodaysCopy) {
    make_database(DbPath, 1);
    write_test_file(backups() + QLatin1Char('/') + today() + QStringLiteral("/proposals_leftover.db"), "x");
    EXPECT_TRUE(has_backed_up_today(DbPath));
    EXPECT_FALSE(backup_if_needed_today(DbPath).has_value());
}

TEST_F(Backups, RetentionKeepsTheFourteenHighestNamesAndToday) {
    make_database(DbPath, 1);
    for (int Day = 1; Day <= 14; ++Day) {
        QDir().mkpath(backups() + QStringLiteral("/2020-01-%1").arg(Day, 2, 10, QLatin1Char('0')));
    }
    write_test_file(backups() + QStringLiteral("/notes.txt"), "kept");
    ASSERT_TRUE(create_backup(DbPath).has_value());
    QStringList Folders = QDir(backups()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    EXPECT_EQ(Folders.size(), 14);
    EXPECT_FALSE(Folders.contains(QStringLiteral("2020-01-01")));
    EXPECT_TRUE(Folders.contains(today()));
    EXPECT_TRUE(QFileInfo(backups() + QStringLiteral("/notes.txt")).isFile());

    // Fourteen names above today's: today's folder still stays.
    for (int I = 0; I < 14; ++I) {
        QDir().mkpath(backups() + QStringLiteral("/zz-%1").arg(I));
    }
    ASSERT_TRUE(create_backup(DbPath).has_value());
    Folders = QDir(backups()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    EXPECT_EQ(Folders.size(), 15);
    EXPECT_TRUE(Folders.contains(today()));
    EXPECT_FALSE(Folders.contains(QStringLiteral("2020-01-14")));
}
