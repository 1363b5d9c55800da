/*
 * Tests the migration runner directly, without the backup step: the shape of the revision chain,
 * upgrades to the head or to a chosen revision, downgrades, and refusal of a bad revision record.
 * Most tests bring a database to some revision, alter it by hand, run the runner again and compare
 * dumps, columns or rows. The fixture's helpers open a new connection per call and close it on
 * return, so they can be mixed freely with upgrade_database and downgrade_database, which take a
 * path.
 */
#include <gtest/gtest.h>
#include <QDir>
#include <QFileInfo>

#include "storage/migrations/migration_runner.h"
#include "tests/storage/migrations/head_schema.h"
#include "tests/support/temp_home.h"
#include "utils/sqlite_db.h"

namespace {

// Must equal the last entry of the expected chain below; a new revision means changing both.
const QString HEAD = QStringLiteral("f3b7d2a9c458");

class MigrationRunnerTest : public TempHomeTest {
protected:
    // Lies directly in the temporary home, so no folder has to be made before the file is opened.
    QString db_path() const { return home() + QStringLiteral("/proposals.db"); }

    // Reads the record from the file again at each call, so it reflects what the last upgrade or
    // downgrade left there. Empty when no revision is recorded.
    std::optional<QString> revision() const {
        SqliteConnection Connection(db_path(), SqliteConnection::OpenMode::ReadOnly);
        return stored_revision(Connection);
    }

    // Opens for writing and creates the file when it is missing, so a test can begin with its own
    // tables before the runner has ever seen the database.
    void exec(const QString& Sql) const {
        SqliteConnection Connection(db_path());
        Connection.exec(Sql);
    }

    // Returns an invalid QVariant when the query yields no row, which one test uses to prove
    // absence. The file must already exist, because a read-only open does not create it.
    QVariant scalar(const QString& Sql) const {
        SqliteConnection Connection(db_path(), SqliteConnection::OpenMode::ReadOnly);
        return Connection.scalar(Sql);
    }
};

// Pins the order, ids and texts of the whole chain. Stored databases refer to revisions by id, so
// changing an existing id would leave them with a record the runner does not know. New revisions
// go at the end of the table.
TEST(RevisionChain, RunsFromTheRootToTheHeadAlongParentLinks) {
    const struct {
        const char* Id;
        const char* Slug;
        const char* Message;
    } Expected[] = {
        {"9625fa0ab9ea", "baseline_schema", "baseline schema"},
        {"39ddf2193d5a", "users_table", "users table (login/sign-up gate)"},
        {"536d0c1c467d", "proposal_margins", "proposal margins (margin ruler)"},
        {"7b3e1d0c9f42", "proposal_header_footer", "proposal page header & footer"},
        {"c4a71f2b6e08", "budget_tables", "budget templates & per-proposal budgets"},
        {"a91c4d7e2b05", "proposal_imported_from", "proposal imported-source flag"},
        {"b8f2c6a41d37", "answer_snippets", "answer library snippets"},
        {"d3e5a7c81b64", "proposal_preserve_source_formatting", "proposal preserve-source-formatting flag"},
        {"f1a6c8b204e9", "grant_call_org_and_currency",
         "grant call: per-organization scoping and a numeric funding ceiling"},
        {"e7c3a9d15f20", "proposal_import_kind_and_plan", "proposal import kind + import plan"},
        {"a3d9f5e2c871", "proposal_template_id", "proposal template id"},
        {"b2e6d4f9a013", "rename_ngo_classic_theme", "rename NGO Classic theme"},
        {"c9d4e1f7a2b6", "grant_call_description_and_sdgs", "grant call: Description, SDGs and the manual-SDG flag"},
        {"d8b3f6a1c0e5", "grant_call_deadline_time_and_minimum",
         "grant call: the deadline's time and zone, and the smallest grant"},
        {"e4a2c7b9d316", "grant_call_source_text", "grant call: the text of the call as it was read"},
        {"f3b7d2a9c458", "proposal_listing_index", "proposal listing: newest first from an index"},
    };
    const std::vector<Revision> Chain = revision_chain();
    ASSERT_EQ(Chain.size(), std::size(Expected));
    // Starts empty because the root has no parent. After that, each revision must name the one
    // before it: "39ddf2193d5a" must point to "9625fa0ab9ea", which rules out gaps and branches.
    QString Parent;
    for (size_t I = 0; I < Chain.size(); ++I) {
        EXPECT_EQ(Chain[I].Id, QString::fromLatin1(Expected[I].Id));
        EXPECT_EQ(Chain[I].DownRevision, Parent);
        EXPECT_EQ(Chain[I].Slug, QString::fromLatin1(Expected[I].Slug));
        EXPECT_EQ(Chain[I].Message, QString::fromLatin1(Expected[I].Message));
        Parent = Chain[I].Id;
    }
    EXPECT_EQ(head_revision(), HEAD);
}

TEST_F(MigrationRunnerTest, NewDatabaseHasExactlyTheTablesOfTheHead) {
    upgrade_database(db_path());
    expect_head_schema(db_path());
    EXPECT_EQ(revision(), HEAD);
    // One row, not one per revision: the record is replaced as the chain advances.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM alembic_version")).toInt(), 1);
    EXPECT_TRUE(scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'alembic_version'"))
                    .toString()
                    .contains(QStringLiteral("CONSTRAINT alembic_version_pkc PRIMARY KEY (version_num)")));

    // Lists the expected foreign keys as column->table.column plus the delete action. Empty text
    // means the table must have none.
    const struct {
        const char* Table;
        const char* Expected;
    } ForeignKeys[] = {
        {"budget_template_categories", "TemplateId->budget_templates.Id CASCADE"},
        {"proposal_budget_lines", "BudgetId->proposal_budgets.Id CASCADE"},
        {"proposals", ""},
        {"proposal_versions", ""},
        {"proposal_budgets", ""},
    };
    for (const auto& Case : ForeignKeys) {
        // Joins all foreign keys of a table into one string, so an extra key fails the comparison
        // too. Without keys group_concat gives NULL, which toString() turns into the expected
        // empty text. The column names from, table and to are quoted because they are SQL
        // keywords.
        EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(\"from\" || '->' || \"table\" || '.' || \"to\" || ' ' ||"
                                        " on_delete) FROM pragma_foreign_key_list('%1')")
                             .arg(QString::fromLatin1(Case.Table)))
                      .toString(),
                  QString::fromLatin1(Case.Expected))
            << Case.Table;
    }
}

// Checks two kinds of repeat: an upgrade of a database already at the head, which has nothing to
// do, and a run of the whole chain over tables that already have their final shape. The second
// requires that revisions tolerate finding their own tables, columns and indexes in place.
TEST_F(MigrationRunnerTest, RunningTheWholeChainAgainChangesNothing) {
    upgrade_database(db_path());
    {
        SqliteConnection Connection(db_path());
        seed_rows(Connection);
    }
    // Stored under the current name after the rename ran: must stay as it is.
    exec(QStringLiteral("UPDATE proposals SET ThemeName = 'Classic' WHERE ThemeName = 'NGO Classic'"));
    // Taken after the theme update above. A seeded row still called "NGO Classic" would be renamed
    // by the second pass through the chain, and the dumps would differ for that reason alone.
    const QStringList Before = database_dump(db_path());

    upgrade_database(db_path());
    EXPECT_EQ(database_dump(db_path()), Before);

    // Forget the record: every revision runs a second time over its own work.
    exec(QStringLiteral("DELETE FROM alembic_version"));
    upgrade_database(db_path());
    EXPECT_EQ(database_dump(db_path()), Before);
}

// An upgrade is all or nothing across the revisions it runs, not per revision. The revisions
// between the start and the rename succeed, yet their columns and tables must be gone again after
// the failure.
TEST_F(MigrationRunnerTest, FailingRevisionLeavesTheDatabaseAtItsOldRevision) {
    upgrade_database(db_path(), QStringLiteral("39ddf2193d5a"));
    // The theme rename, ten revisions later, then fails on its UPDATE.
    exec(
        QStringLiteral("INSERT INTO proposals (OrganizationId, Title, ThemeName, CreatedAt, UpdatedAt)"
                       " VALUES ('default', 'Old', 'NGO Classic', 't', 't')"));
    // The trigger fires per updated row, so it needs the "NGO Classic" row inserted above; without
    // a matching row the rename would succeed. Adding columns does not fire it, which lets the
    // earlier revisions through.
    exec(
        QStringLiteral("CREATE TRIGGER refuse_update BEFORE UPDATE ON proposals"
                       " BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    const QStringList Before = database_dump(db_path());

    EXPECT_THROW(upgrade_database(db_path()), SqliteError);
    EXPECT_EQ(database_dump(db_path()), Before);
    // The record must go back together with the schema. If it stayed at a later revision, the next
    // upgrade would skip work that had been undone.
    EXPECT_EQ(revision(), QStringLiteral("39ddf2193d5a"));
}

// Starts from hand-made tables without a revision record, where some columns of later revisions
// already exist with other types or defaults. Those must keep their definition and data, while the
// missing ones are appended.
TEST_F(MigrationRunnerTest, ColumnRevisionsAddOnlyMissingColumnsAndKeepExistingOnes) {
    exec(
        QStringLiteral("CREATE TABLE proposals (Id INTEGER PRIMARY KEY AUTOINCREMENT, OrganizationId TEXT NOT NULL, "
                       "Title TEXT NOT NULL,"
                       " ThemeName TEXT NOT NULL DEFAULT 'Classic', HeaderText INTEGER DEFAULT 7, ImportKind TEXT, "
                       "CreatedAt TEXT NOT NULL, UpdatedAt TEXT NOT NULL)"));
    exec(
        QStringLiteral("CREATE TABLE grant_calls (Id INTEGER PRIMARY KEY AUTOINCREMENT, Title TEXT NOT NULL,"
                       " Sdgs TEXT NOT NULL DEFAULT 'none', CreatedAt TEXT NOT NULL, UpdatedAt TEXT NOT NULL)"));
    exec(
        QStringLiteral("INSERT INTO proposals (OrganizationId, Title, ImportKind, CreatedAt, UpdatedAt)"
                       " VALUES ('default', 'Old', 'outline', 't', 't')"));

    upgrade_database(db_path());

    SqliteConnection Connection(db_path(), SqliteConnection::OpenMode::ReadOnly);
    // New columns come after UpdatedAt in chain order, and HeaderText and ImportKind stay where
    // they were. The baseline leaves an existing table as it is, so its own columns such as
    // DonorName and Status are not filled in: 18 columns here against 23 in a full table.
    EXPECT_EQ(
        Connection.column_names(QStringLiteral("proposals")),
        (QStringList{"Id", "OrganizationId", "Title", "ThemeName", "HeaderText", "ImportKind", "CreatedAt", "UpdatedAt",
                     "MarginTopCm", "MarginBottomCm", "MarginLeftCm", "MarginRightCm", "FooterText", "ShowPageNumbers",
                     "ImportedFrom", "PreserveSourceFormatting", "ImportPlanJson", "TemplateId"}));
    // Index 4 counts from zero and is HeaderText. It keeps INTEGER and default 7, since a column
    // is matched by name and not by definition.
    EXPECT_EQ(actual_columns(Connection, QStringLiteral("proposals")).at(4),
              QStringLiteral("HeaderText INTEGER notnull=0 default=7 pk=0"));
    // The old row shows three sources of values: "outline" was stored, 7 and "Classic" come from
    // the hand-made defaults, and the rest, such as margins of 2.5, from the defaults of the added
    // columns.
    EXPECT_EQ(table_rows(Connection, QStringLiteral("proposals")),
              QStringList{QStringLiteral(
                  "Id=1, OrganizationId=default, Title=Old, ThemeName=Classic, HeaderText=7, ImportKind=outline, "
                  "CreatedAt=t, UpdatedAt=t,"
                  " MarginTopCm=2.5, MarginBottomCm=2.5, MarginLeftCm=2.5, MarginRightCm=2.5, FooterText=,"
                  " ShowPageNumbers=1, ImportedFrom=, PreserveSourceFormatting=0, ImportPlanJson=, TemplateId=")});
    EXPECT_EQ(Connection.column_names(QStringLiteral("grant_calls")),
              (QStringList{"Id", "Title", "Sdgs", "CreatedAt", "UpdatedAt", "OrganizationId", "MaxFundingAmount",
                           "MaxFundingCurrency", "Description", "IsSdgSelectionManual", "MinFundingAmount",
                           "DeadlineTime", "SourceText"}));
}

// Drops the table after the baseline has created it, so the later grant call revisions meet a
// database without it. They must pass over it without failing and without recreating the table or
// its index.
TEST_F(MigrationRunnerTest, GrantCallRevisionsSkipAMissingTable) {
    upgrade_database(db_path(), QStringLiteral("9625fa0ab9ea"));
    exec(QStringLiteral("DROP TABLE grant_calls"));
    upgrade_database(db_path());
    EXPECT_EQ(revision(), HEAD);
    // Selects 1 instead of a count, so that no match means no row and therefore an invalid value.
    EXPECT_FALSE(scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name IN ('grant_calls',"
                                       " 'ix_grant_calls_organization')"))
                     .isValid());
}

// The rename compares the whole name with case and spaces: "ngo classic" and "NGO Classic " with a
// trailing space stay. The downgrade is not an exact inverse, because it cannot tell a renamed
// "Classic" from one stored that way, so both become "NGO Classic".
TEST_F(MigrationRunnerTest, ThemeRenameMatchesTheExactOldNameAndDowngradeWritesItBack) {
    const struct {
        const char* Stored;
        const char* AfterUpgrade;
        const char* AfterDowngrade;
    } Cases[] = {
        {"NGO Classic", "Classic", "NGO Classic"},     {"Classic", "Classic", "NGO Classic"},
        {"ngo classic", "ngo classic", "ngo classic"}, {"NGO Classic ", "NGO Classic ", "NGO Classic "},
        {"Modern Blue", "Modern Blue", "Modern Blue"},
    };
    // The revision directly before the rename, so the rows are in place when it runs.
    upgrade_database(db_path(), QStringLiteral("a3d9f5e2c871"));
    {
        SqliteConnection Connection(db_path());
        for (const auto& Case : Cases) {
            // The title holds the original theme name and is not touched by the rename, so it
            // serves as the key for finding a row afterwards.
            Connection.execute(QStringLiteral("INSERT INTO proposals (OrganizationId, Title, ThemeName, CreatedAt,"
                                              " UpdatedAt) VALUES ('default', ?, ?, 't', 't')"),
                               {QString::fromLatin1(Case.Stored), QString::fromLatin1(Case.Stored)});
        }
    }
    // Reads into a map and closes its connection before returning, so nothing holds the file open
    // when the downgrade starts.
    const auto themes = [this]() {
        QMap<QString, QString> Themes;
        SqliteConnection Connection(db_path(), SqliteConnection::OpenMode::ReadOnly);
        SqliteStatement Rows = Connection.query(QStringLiteral("SELECT Title, ThemeName FROM proposals"));
        while (Rows.step()) {
            Themes.insert(Rows.text("Title"), Rows.text("ThemeName"));
        }
        return Themes;
    };

    upgrade_database(db_path(), QStringLiteral("b2e6d4f9a013"));
    QMap<QString, QString> Upgraded = themes();
    downgrade_database(db_path(), QStringLiteral("a3d9f5e2c871"));
    QMap<QString, QString> Downgraded = themes();
    EXPECT_EQ(revision(), QStringLiteral("a3d9f5e2c871"));
    for (const auto& Case : Cases) {
        // A missing row gives an empty string, which matches none of the expected names, so lost
        // rows are noticed as well.
        EXPECT_EQ(Upgraded.value(QString::fromLatin1(Case.Stored)), QString::fromLatin1(Case.AfterUpgrade))
            << Case.Stored;
        EXPECT_EQ(Downgraded.value(QString::fromLatin1(Case.Stored)), QString::fromLatin1(Case.AfterDowngrade))
            << Case.Stored;
    }
}

// Going down to "base" clears the record but keeps nearly all of the schema: the snippet table and
// its two indexes go, while other tables, and columns added by later revisions, remain.
TEST_F(MigrationRunnerTest, DowngradeToBaseDropsOnlyTheSnippetLibrary) {
    upgrade_database(db_path());
    downgrade_database(db_path(), QStringLiteral("base"));
    EXPECT_EQ(revision(), std::nullopt);
    SqliteConnection Connection(db_path(), SqliteConnection::OpenMode::ReadOnly);
    QStringList Expected;
    for (const ExpectedTable& Table : head_tables()) {
        if (QLatin1String(Table.Name) != QLatin1String("answer_snippets")) {
            Expected << QString::fromLatin1(Table.Name);
        }
    }
    // The lists are compared in order, so the expected names are sorted to match the order
    // user_tables returns.
    Expected.sort();
    EXPECT_EQ(user_tables(Connection), Expected);
    QMap<QString, QString> Indexes = head_indexes();
    Indexes.remove(QStringLiteral("idx_answer_snippets_org"));
    Indexes.remove(QStringLiteral("idx_answer_snippets_section"));
    EXPECT_EQ(named_indexes(Connection), Indexes);
    // The full width at the head: 11 baseline columns plus the 12 added along the chain, none of
    // them removed on the way down.
    EXPECT_EQ(actual_columns(Connection, QStringLiteral("proposals")).size(), 23);
}

TEST_F(MigrationRunnerTest, RecordedRevisionProblemsFailBeforeAnythingRuns) {
    // The second case uses two ids the chain does know, so the number of rows is the sole reason
    // for refusal.
    const struct {
        const char* Name;
        QStringList Rows;
        const char* MessagePart;
    } Cases[] = {
        {"unknown id", {"ffffffffffff"}, "\"ffffffffffff\""},
        {"two rows", {"9625fa0ab9ea", "39ddf2193d5a"}, "more than one"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // Both cases use the same path, so the previous file has to go before the table is created
        // again.
        QFile::remove(db_path());
        exec(
            QStringLiteral("CREATE TABLE alembic_version (version_num VARCHAR(32) NOT NULL,"
                           " CONSTRAINT alembic_version_pkc PRIMARY KEY (version_num))"));
        for (const QString& Row : Case.Rows) {
            SqliteConnection Connection(db_path());
            Connection.execute(QStringLiteral("INSERT INTO alembic_version (version_num) VALUES (?)"), {Row});
        }
        const QStringList Before = database_dump(db_path());
        try {
            upgrade_database(db_path());
            // Reached only when no exception came, which would otherwise let the case pass
            // unnoticed.
            ADD_FAILURE() << "upgrade went through";
        } catch (const MigrationError& Error) {
            EXPECT_TRUE(Error.message().contains(QString::fromLatin1(Case.MessagePart))) << Error.what();
        }
        // The dump must be unchanged, so the refusal has to come before the baseline creates its
        // first table.
        EXPECT_EQ(database_dump(db_path()), Before);
    }
}

}  // namespace
