/*
 * Runs the full start-up migration, run_migrations, against real SQLite files in a temporary home
 * and checks both the database and the backup copies it leaves behind. The tests build a starting
 * file (missing, empty, at an earlier revision, made without a revision record, or damaged), run
 * the migration, then compare schema, rows, stored revision and copies. Where a copy is made, it
 * must show the state from before the upgrade. Connections that prepare a file sit in their own
 * scope, so that they are closed before the migration opens it or its raw bytes are read.
 */
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/db_backup.h"
#include "storage/migrations/db_migrations.h"
#include "storage/migrations/migration_runner.h"
#include "tests/storage/migrations/head_schema.h"
#include "tests/support/temp_home.h"
#include "utils/sqlite_db.h"

namespace {

// Written out instead of being asked from the runner, so appending a revision to the chain makes
// these tests fail until this id is moved on.
const QString HEAD = QStringLiteral("f3b7d2a9c458");

// Opens read-only, so looking at a file or a copy cannot create or change it. The result is empty
// when no revision is recorded, and an empty optional never equals HEAD, so a file without a
// record fails the comparison instead of passing by accident.
std::optional<QString> revision_of(const QString& DbPath) {
    SqliteConnection Connection(DbPath, SqliteConnection::OpenMode::ReadOnly);
    return stored_revision(Connection);
}

// Gives the items of After that are missing from Before, in After's order; items that disappeared
// are not reported. With Before {x} and After {x, y} the result is {y}.
QStringList added(const QStringList& After, const QStringList& Before) {
    QStringList New;
    for (const QString& Item : After) {
        if (!Before.contains(Item)) {
            New << Item;
        }
    }
    return New;
}

// Runs the statements in list order on one connection, so a table must come before the rows
// inserted into it. The connection closes on return, which leaves the file free for the migration.
void run_statements(const QString& DbPath, const QStringList& Statements) {
    // SQLite creates a missing file but not a missing directory, so the folder has to exist before
    // the connection opens.
    QDir().mkpath(QFileInfo(DbPath).absolutePath());
    SqliteConnection Connection(DbPath);
    for (const QString& Statement : Statements) {
        Connection.exec(Statement);
    }
}

class DbMigrationsTest : public TempHomeTest {
protected:
    // Gives the path without creating its folder. Tests that open the file themselves make the
    // folder first.
    QString db_path() const { return home() + QStringLiteral("/Tallowmere_Data/proposals.db"); }
};

// With no file there is nothing to preserve, so no copy may appear. run_migrations also has to
// create the missing parent folders itself, since the test does not.
TEST_F(DbMigrationsTest, NewFileInMissingFolderIsCreatedAtHeadWithoutCopy) {
    const QString Path = home() + QStringLiteral("/not/yet/there/proposals.db");
    run_migrations(Path);
    expect_head_schema(Path);
    EXPECT_EQ(revision_of(Path), HEAD);
    EXPECT_TRUE(backup_copies().isEmpty());

    // The next start finds it at the head: no copy, nothing changes.
    const QStringList Before = database_dump(Path);
    run_migrations(Path);
    EXPECT_EQ(database_dump(Path), Before);
    EXPECT_TRUE(backup_copies().isEmpty());
}

TEST_F(DbMigrationsTest, EveryEarlierRevisionReachesHeadWithItsRowsAfterOneCopy) {
    // The rows as a database made at the head holds them: old rows must read the same,
    // with the later columns at their defaults.
    const QString ReferencePath = home() + QStringLiteral("/reference.db");
    upgrade_database(ReferencePath);
    {
        SqliteConnection Reference(ReferencePath);
        seed_rows(Reference);
    }
    SqliteConnection Reference(ReferencePath, SqliteConnection::OpenMode::ReadOnly);

    // One database is built per revision, in chain order from root to head. The ThemeRenamed flag
    // below depends on that order.
    const std::vector<Revision> Chain = revision_chain();
    bool ThemeRenamed = false;
    for (const Revision& Start : Chain) {
        SCOPED_TRACE(Start.Id.toStdString());
        const QString Path = home() + QStringLiteral("/at_") + Start.Id + QStringLiteral("/proposals.db");
        QDir().mkpath(QFileInfo(Path).absolutePath());
        // Stops the upgrade at Start, which gives a database shaped as it was at that revision,
        // before rows are added.
        upgrade_database(Path, Start.Id);
        QStringList TablesBefore;
        {
            SqliteConnection Connection(Path);
            seed_rows(Connection);
            // Lists the tables that exist at this revision. Tables created by later revisions are
            // empty here but filled in the reference, so comparing those would fail.
            TablesBefore = user_tables(Connection);
        }
        // All rounds share one home, so copies from earlier rounds are still there. Only the
        // difference to this list belongs to the current round.
        const QStringList CopiesBefore = backup_copies();

        run_migrations(Path);

        expect_head_schema(Path);
        EXPECT_EQ(revision_of(Path), HEAD);
        const QStringList NewCopies = added(backup_copies(), CopiesBefore);
        if (Start.Id == HEAD) {
            EXPECT_TRUE(NewCopies.isEmpty());
        } else {
            // An ASSERT, because first() on an empty list is invalid. The copy must carry the
            // starting revision, which shows it was taken before the upgrade and not after.
            ASSERT_EQ(NewCopies.size(), 1);
            EXPECT_EQ(revision_of(NewCopies.first()), Start.Id);
        }

        // The rename runs only for databases that had not reached it yet.
        ThemeRenamed = ThemeRenamed || Start.Id == QLatin1String("b2e6d4f9a013");
        SqliteConnection Connection(Path, SqliteConnection::OpenMode::ReadOnly);
        for (const QString& Table : TablesBefore) {
            QStringList Expected = table_rows(Reference, Table);
            if (Table == QLatin1String("proposals") && !ThemeRenamed) {
                // The trailing comma ties the match to the end of the value, so a longer theme
                // name that merely begins with "NGO Classic" is not rewritten.
                Expected.replaceInStrings(QStringLiteral("ThemeName=NGO Classic,"),
                                          QStringLiteral("ThemeName=Classic,"));
            }
            EXPECT_EQ(table_rows(Connection, Table), Expected) << Table.toStdString();
        }
    }
}

// An existing file of zero bytes is treated differently from a missing one: it is copied first,
// then goes through all revisions as a new database would.
TEST_F(DbMigrationsTest, EmptyFileIsCopiedAndGetsTheWholeChain) {
    write_test_file(db_path(), QByteArray());
    run_migrations(db_path());
    expect_head_schema(db_path());
    EXPECT_EQ(revision_of(db_path()), HEAD);
    EXPECT_EQ(backup_copies().size(), 1);
}

TEST_F(DbMigrationsTest, TablesMadeByTheStoresAreCopiedThenCompletedInPlace) {
    // The stores' own shape: later proposal columns before the timestamps, "Classic" as the
    // declared theme, grant calls already with every column.
    run_statements(
        db_path(),
        {QStringLiteral(
             "CREATE TABLE IF NOT EXISTS proposals (Id INTEGER PRIMARY KEY AUTOINCREMENT, OrganizationId TEXT NOT NULL,"
             " GrantCallId INTEGER, Title TEXT NOT NULL, DonorName TEXT, ContentHtml TEXT,"
             " Status TEXT NOT NULL DEFAULT 'Draft', ThemeName TEXT NOT NULL DEFAULT 'Classic', CustomSectionNames "
             "TEXT,"
             " MarginTopCm REAL NOT NULL DEFAULT 2.5, MarginBottomCm REAL NOT NULL DEFAULT 2.5,"
             " MarginLeftCm REAL NOT NULL DEFAULT 2.5, MarginRightCm REAL NOT NULL DEFAULT 2.5,"
             " HeaderText TEXT NOT NULL DEFAULT '', FooterText TEXT NOT NULL DEFAULT '',"
             " ShowPageNumbers INTEGER NOT NULL DEFAULT 1, ImportedFrom TEXT NOT NULL DEFAULT '',"
             " PreserveSourceFormatting INTEGER NOT NULL DEFAULT 0, ImportKind TEXT NOT NULL DEFAULT '',"
             " ImportPlanJson TEXT NOT NULL DEFAULT '', TemplateId TEXT NOT NULL DEFAULT '',"
             " CreatedAt TEXT NOT NULL, UpdatedAt TEXT NOT NULL)"),
         QStringLiteral("INSERT INTO proposals (OrganizationId, Title, ThemeName, HeaderText, CreatedAt, UpdatedAt)"
                        " VALUES ('default', 'A', 'NGO Classic', 'Head', 't', 't'),"
                        " ('default', 'B', 'Formal Tender', '', 't', 't')"),
         QStringLiteral(
             "CREATE TABLE IF NOT EXISTS grant_calls (Id INTEGER PRIMARY KEY AUTOINCREMENT, Title TEXT NOT NULL,"
             " DonorName TEXT, FocusAreas TEXT, MaxFunding TEXT, Deadline TEXT, RequiredDocuments TEXT,"
             " KeyPoints TEXT, Checklist TEXT, Status TEXT NOT NULL DEFAULT 'draft', CreatedAt TEXT NOT NULL,"
             " UpdatedAt TEXT NOT NULL, OrganizationId TEXT DEFAULT 'default', MaxFundingAmount REAL DEFAULT NULL,"
             " MaxFundingCurrency TEXT DEFAULT '', Description TEXT DEFAULT '', Sdgs TEXT DEFAULT '[]',"
             " IsSdgSelectionManual INTEGER DEFAULT 0)"),
         QStringLiteral(
             "INSERT INTO grant_calls (Title, OrganizationId, CreatedAt, UpdatedAt)"
             " VALUES ('No owner', NULL, 't', 't'), ('Empty owner', '', 't', 't'), ('Acme', 'acme', 't', 't')"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS answer_snippets (Id INTEGER PRIMARY KEY AUTOINCREMENT,"
                        " OrganizationId TEXT NOT NULL, Label TEXT NOT NULL, BodyHtml TEXT NOT NULL DEFAULT '',"
                        " BodyText TEXT NOT NULL DEFAULT '', SectionKey TEXT NOT NULL DEFAULT '',"
                        " Tags TEXT NOT NULL DEFAULT '', UsedCount INTEGER NOT NULL DEFAULT 0,"
                        " CreatedAt TEXT NOT NULL, UpdatedAt TEXT NOT NULL)"),
         QStringLiteral("CREATE INDEX IF NOT EXISTS idx_answer_snippets_org ON answer_snippets(OrganizationId)"),
         QStringLiteral("CREATE INDEX IF NOT EXISTS idx_answer_snippets_section"
                        " ON answer_snippets(OrganizationId, SectionKey)"),
         QStringLiteral("INSERT INTO answer_snippets (OrganizationId, Label, Tags, CreatedAt, UpdatedAt)"
                        " VALUES ('default', 'Mission', 'water, health', 't', 't')")});
    // Taken before the run, to be compared with the copy afterwards.
    const QMap<QString, qint64> CountsBefore = table_row_counts(db_path());
    QStringList ProposalColumns;
    {
        SqliteConnection Connection(db_path(), SqliteConnection::OpenMode::ReadOnly);
        ProposalColumns = Connection.column_names(QStringLiteral("proposals"));
    }

    run_migrations(db_path());

    const QStringList Copies = backup_copies();
    ASSERT_EQ(Copies.size(), 1);
    // These tables came without a revision record, so the copy must have none either. A revision
    // here would mean the copy was taken after the upgrade had begun.
    EXPECT_EQ(revision_of(Copies.first()), std::nullopt);
    EXPECT_EQ(table_row_counts(Copies.first()), CountsBefore);

    EXPECT_EQ(revision_of(db_path()), HEAD);
    // proposals is named separately because its column order and declared theme differ from those
    // of a migrated table; the checks below cover it.
    expect_head_schema(db_path(), {QStringLiteral("proposals")});
    SqliteConnection Connection(db_path(), SqliteConnection::OpenMode::ReadOnly);
    // The proposals table keeps the stores' column order and declared theme.
    EXPECT_EQ(Connection.column_names(QStringLiteral("proposals")), ProposalColumns);
    EXPECT_EQ(Connection.scalar(QStringLiteral("SELECT dflt_value FROM pragma_table_info('proposals')"
                                               " WHERE name = 'ThemeName'")),
              QVariant(QStringLiteral("'Classic'")));
    // Row A had "NGO Classic" and becomes "Classic" with its header kept; row B keeps its theme
    // and has an empty header, hence the trailing slash. The inner ORDER BY fixes the row order.
    EXPECT_EQ(Connection.scalar(QStringLiteral("SELECT group_concat(ThemeName || '/' || HeaderText, '|')"
                                               " FROM (SELECT * FROM proposals ORDER BY Id)")),
              QVariant(QStringLiteral("Classic/Head|Formal Tender/")));
    // A NULL owner and an empty owner both become "default", while "acme" is left alone.
    EXPECT_EQ(Connection.scalar(QStringLiteral("SELECT group_concat(OrganizationId, '|')"
                                               " FROM (SELECT * FROM grant_calls ORDER BY Id)")),
              QVariant(QStringLiteral("default|default|acme")));
    EXPECT_EQ(Connection.scalar(QStringLiteral("SELECT Tags FROM answer_snippets")),
              QVariant(QStringLiteral("water, health")));
}

// The revision is checked after the copy is made, so a refused database still leaves one copy
// behind, holding the same unknown id.
TEST_F(DbMigrationsTest, UnknownStoredRevisionFailsAfterTheCopyAndChangesNothing) {
    QDir().mkpath(QFileInfo(db_path()).absolutePath());
    upgrade_database(db_path());
    {
        SqliteConnection Connection(db_path());
        seed_rows(Connection);
        Connection.execute(QStringLiteral("UPDATE alembic_version SET version_num = ?"),
                           {QStringLiteral("0123456789ab")});
    }
    // Compares raw bytes, which is stricter than comparing rows: even a rewrite with equal content
    // would show.
    const QByteArray Before = read_test_file(db_path());

    // Stays empty if nothing is thrown, so the checks on its text then fail.
    QString Message;
    try {
        run_migrations(db_path());
    } catch (const MigrationError& Error) {
        Message = Error.message();
    }
    EXPECT_TRUE(Message.contains(QStringLiteral("\"0123456789ab\""))) << Message.toStdString();
    EXPECT_TRUE(Message.contains(db_path())) << Message.toStdString();
    EXPECT_EQ(read_test_file(db_path()), Before);

    const QStringList Copies = backup_copies();
    ASSERT_EQ(Copies.size(), 1);
    EXPECT_EQ(revision_of(Copies.first()), QStringLiteral("0123456789ab"));
}

TEST_F(DbMigrationsTest, CopyThatFailsVerificationStopsBeforeTheUpgrade) {
    // A damaged page in a table: readable enough for the revision check, but its copy
    // cannot pass verification.
    int PageSize = 0;
    {
        QDir().mkpath(QFileInfo(db_path()).absolutePath());
        SqliteConnection Connection(db_path());
        Connection.exec(QStringLiteral("CREATE TABLE filler (Text TEXT)"));
        for (int I = 0; I < 200; ++I) {
            Connection.execute(QStringLiteral("INSERT INTO filler (Text) VALUES (?)"),
                               {QString(1000, QLatin1Char('a'))});
        }
        // The damage must cover exactly one page, so the size is asked of the database instead of
        // assumed.
        PageSize = Connection.scalar(QStringLiteral("PRAGMA page_size")).toInt();
    }
    QByteArray Bytes = read_test_file(db_path());
    // Makes sure the overwritten page lies well inside the file. 200 rows of 1000 characters take
    // about 50 pages of 4096 bytes.
    ASSERT_GT(Bytes.size(), PageSize * 10);
    // Overwrites the sixth page and keeps the file length. With 4096-byte pages that is bytes
    // 20480 to 24575. The first page, with the file header and the start of the schema, stays
    // intact, so the file still opens.
    Bytes.replace(PageSize * 5, PageSize, QByteArray(PageSize, '\xff'));
    write_test_file(db_path(), Bytes);

    QString Message;
    try {
        run_migrations(db_path());
    } catch (const MigrationBackupFailedError& Error) {
        Message = Error.message();
    }
    EXPECT_EQ(Message, QStringLiteral("Could not create/verify a safety backup of ") + db_path() +
                           QStringLiteral(" -- migration aborted."));
    // The source keeps its damaged bytes exactly, and the copy that failed verification does not
    // remain among the backups.
    EXPECT_EQ(read_test_file(db_path()), Bytes);
    EXPECT_TRUE(backup_copies().isEmpty());
}

}  // namespace
