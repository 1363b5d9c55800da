/*
 * Seeds a database with the proposals and grant calls of two organisations and a folder of cached
 * fund calls, resets one organisation, and checks what is gone and what stays. A reset has two
 * steps: plan counts and changes nothing, then run takes that plan, makes a backup first and
 * deletes only when it succeeded. Time may pass between the two, so several tests change the
 * database in between. The expected numbers follow from the rows and files the fixture creates, so
 * a change to the seed data changes them too. Recognising a draft made by the finder is tested on
 * its own, without a database.
 */
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/imported_fonts.h"
#include "services/donor_export/donor_template_exporter.h"
#include "services/local/imported_files.h"
#include "services/local/workspace_reset.h"
#include "storage/migrations/migration_runner.h"
#include "tests/support/temp_home.h"
#include "utils/sqlite_db.h"

namespace {

// Every seeded row is created at STAMP. A call updated at LATER therefore has two different times,
// which is how an edited draft differs from an untouched one.
const QString STAMP = QStringLiteral("2026-12-01T09:00:00");
const QString LATER = QStringLiteral("2026-12-02T10:30:00");

// Adds a proposal with two versions and, on request, a budget of two lines, so the tests can see
// that dependent rows go with their proposal.
qint64 add_proposal(SqliteConnection& Db, const QString& Organization, bool HasBudget) {
    Db.execute(
        QStringLiteral("INSERT INTO proposals (OrganizationId, Title, CreatedAt, UpdatedAt) VALUES (?, ?, ?, ?)"),
        {Organization, QStringLiteral("Clean water"), STAMP, STAMP});
    // Read before the versions go in, since each further insert on this connection changes the
    // last row id.
    const qint64 Id = Db.last_insert_rowid();
    for (int Version = 1; Version <= 2; ++Version) {
        Db.execute(QStringLiteral("INSERT INTO proposal_versions (ProposalId, VersionNumber, CreatedAt, Trigger, "
                                  "ContentCompressed) VALUES (?, ?, ?, 'manual', ?)"),
                   {Id, Version, STAMP, QByteArray("x")});
    }
    if (HasBudget) {
        Db.execute(QStringLiteral("INSERT INTO proposal_budgets (ProposalId, CreatedAt, UpdatedAt) VALUES (?, ?, ?)"),
                   {Id, STAMP, STAMP});
        const qint64 BudgetId = Db.last_insert_rowid();
        for (const char* Line : {"Staff", "Travel"}) {
            Db.execute(QStringLiteral("INSERT INTO proposal_budget_lines (BudgetId, Name) VALUES (?, ?)"),
                       {BudgetId, QString::fromLatin1(Line)});
        }
    }
    return Id;
}

// With the defaults the call is a draft whose two times are equal, that is, one nobody has touched
// since it was made.
qint64 add_call(SqliteConnection& Db, const QString& Organization, const QString& Title, const QString& Description,
                const QString& Status = QStringLiteral("draft"), const QString& UpdatedAt = STAMP) {
    Db.execute(QStringLiteral("INSERT INTO grant_calls (Title, Status, CreatedAt, UpdatedAt, OrganizationId, "
                              "Description) VALUES (?, ?, ?, ?, ?, ?)"),
               {Title, Status, STAMP, UpdatedAt, Organization, Description});
    return Db.last_insert_rowid();
}

// Opens a connection of its own for each query, so it can read a backup file as well as the live
// database. The value need not be a count; one test fetches a single id with it.
qint64 count(const QString& DbPath, const QString& Sql, const QVariantList& Params = {}) {
    SqliteConnection Db(DbPath);
    return Db.scalar(Sql, Params).toLongLong();
}

// The address stands in a paragraph of its own at the end of the text, the shape by which a finder
// draft is known.
const QString SOURCE = QStringLiteral("Funds water projects.\n\nSource: https://funds.example.org/call/7");

// Starts each test with three proposals, two of them for ngo-a, six grant calls and four files in
// the cache folder. Of the calls, only _finder_draft and _legacy_draft may be removed by a reset
// of ngo-a; each of the others has one trait that must save it.
class WorkspaceResetTest : public TempHomeTest {
protected:
    void SetUp() override {
        // Has to come first, because home() is used for the paths right below.
        TempHomeTest::SetUp();
        _db_path = home() + QStringLiteral("/proposals.db");
        _cache_dir = home() + QStringLiteral("/fund_calls");
        QDir().mkpath(_cache_dir);
        // These two are the files a plan counts. The ".tmp" file below is removed by a run without
        // being counted in the plan, and the text file must survive.
        for (const char* Name : {"call_1.json", "_open_funds.json"}) {
            write_test_file(_cache_dir + "/" + Name, "{}");
        }
        write_test_file(_cache_dir + "/call_2.json.tmp", "{");
        write_test_file(_cache_dir + "/readme.txt", "keep");
        // Creates the tables, so it has to run before the first insert.
        upgrade_database(_db_path);
        SqliteConnection Db(_db_path);
        Db.execute(QStringLiteral("INSERT INTO ngo_profiles (OrganizationId, DataJson, CreatedAt, UpdatedAt) "
                                  "VALUES ('ngo-a', '{}', ?, ?)"),
                   {STAMP, STAMP});
        // The other organisation's proposal is added between the two of ngo-a, so the ids to
        // delete are not one unbroken range.
        _proposal_a1 = add_proposal(Db, QStringLiteral("ngo-a"), true);
        _proposal_b = add_proposal(Db, QStringLiteral("ngo-b"), true);
        _proposal_a2 = add_proposal(Db, QStringLiteral("ngo-a"), false);
        _finder_draft = add_call(Db, QStringLiteral("ngo-a"), QStringLiteral("Water Fund"), SOURCE);
        // Has no source paragraph and is recognised by the wording of its title and description
        // together.
        _legacy_draft = add_call(Db, QStringLiteral("ngo-a"), QStringLiteral("Kenya Grant Call"),
                                 QStringLiteral("Country match from Tallowmere"));
        // Untouched like the two above, but nothing in its text marks it as a finder draft, so it
        // counts as the user's own.
        _typed_draft = add_call(Db, QStringLiteral("ngo-a"), QStringLiteral("My own call"), QStringLiteral("notes"));
        // The same text as the finder draft with another status: the text alone must not be enough
        // to delete a call.
        _saved_call =
            add_call(Db, QStringLiteral("ngo-a"), QStringLiteral("Water Fund"), SOURCE, QStringLiteral("saved"));
        // Still a draft with the finder's text, but updated after it was created, so the user's
        // changes are kept.
        _edited_draft =
            add_call(Db, QStringLiteral("ngo-a"), QStringLiteral("Water Fund"), SOURCE, QStringLiteral("draft"), LATER);
        _other_org_draft = add_call(Db, QStringLiteral("ngo-b"), QStringLiteral("Water Fund"), SOURCE);
    }

    // Without a routine the reset makes a real backup, whose path the first fixture test opens.
    // Tests that pass one decide how the backup ends. All stores work on the fixture's database
    // and cache folder.
    WorkspaceReset make_reset(BackupRoutine Backup = {}) {
        auto Stores = std::make_shared<RepositoryWorkspaceResetStores>(
            ProposalRepository(_db_path), GrantCallRepository(_db_path), BudgetRepository(_db_path),
            FundCallCache(_cache_dir));
        return WorkspaceReset(Stores, std::move(Backup));
    }

    QString _db_path;
    QString _cache_dir;
    qint64 _proposal_a1 = 0, _proposal_a2 = 0, _proposal_b = 0;
    qint64 _finder_draft = 0, _legacy_draft = 0, _typed_draft = 0, _saved_call = 0, _edited_draft = 0,
           _other_org_draft = 0;
};

}  // namespace

// A source paragraph at the very end is enough with any title that is not blank. With text after
// it, the title must also be one of the listed funds: "Anything" fails there, while "  water fund
// " matches "Water Fund" once blanks and case are ignored. A listed title without a source
// paragraph is not enough.
TEST(FinderDraft, Recognition) {
    const QString Url = QStringLiteral("\n\nSource: https://funds.example.org/c/1");
    // The list is untidy on purpose, with blanks around a name and an empty entry. The sharp s
    // must match "STRASSE FUND", which needs case folding, since lowering the letters would leave
    // "ss" and the sharp s different.
    const QStringList Funds{QStringLiteral("  Stra\u00dfe Fund "), QString(), QStringLiteral("Water Fund")};
    const struct {
        const char* Name;
        QString Title;
        QString Description;
        bool Expected;
    } Cases[] = {
        {"source paragraph at the end", "Anything", "About." + Url, true},
        {"source paragraph then blanks", "Anything", "About." + Url + " \n\n ", true},
        {"http address", "Anything", "About.\n\nSource: http://x.org/a", true},
        {"empty title", "", "About." + Url, false},
        {"blank title", " \u00a0\t", "About." + Url, false},
        {"legacy wording any case", "Kenya GRANT CALL", "A COUNTRY MATCH FROM TALLOWMERE.", true},
        {"legacy title without the mark", "Kenya grant call", "About.", false},
        {"text after the source, unlisted title", "Anything", "About." + Url + "\n\nMore text", false},
        {"text after the source, listed title", "  water fund ", "About." + Url + "\n\nMore text", true},
        {"sharp s against double s", "STRASSE FUND", "About." + Url + "\nMore", true},
        {"listed title without source paragraph", "Water Fund", "About.", false},
        {"single line feed before source", "Water Fund", "About.\nSource: https://x.org/a", false},
        {"other scheme, unlisted", "Anything", "About.\n\nSource: ftp://x.org/a", false},
        {"other scheme, listed", "Water Fund", "About.\n\nSource: ftp://x.org/a", true},
    };
    for (const auto& Case : Cases) {
        const ResetDraftCall Call{1, Case.Title, Case.Description};
        EXPECT_EQ(is_finder_draft(Call, Funds), Case.Expected) << Case.Name;
    }
}

TEST_F(WorkspaceResetTest, PlanCountsThenRunRemovesOnlyThatOrganisation) {
    const WorkspaceReset Reset = make_reset();
    // The second argument holds the known fund titles. Both drafts expected here are recognised by
    // their text, and later tests pass an empty list and still find them.
    const ResetPlan Plan = Reset.plan(QStringLiteral("ngo-a"), {QStringLiteral("Water Fund")});
    EXPECT_EQ(Plan.OrganizationId, QStringLiteral("ngo-a"));
    EXPECT_EQ(Plan.ProposalCount, 2);
    // In the order the calls were added, with the titles below in the same order.
    EXPECT_EQ(Plan.DraftCallIds, (QList<qint64>{_finder_draft, _legacy_draft}));
    EXPECT_EQ(Plan.DraftCallTitles, (QStringList{"Water Fund", "Kenya Grant Call"}));
    // The two ".json" files. The run reports three, because it also clears the unfinished ".tmp"
    // file.
    EXPECT_EQ(Plan.SavedFileCount, 2);
    EXPECT_FALSE(Plan.IsEmpty());
    // Planning changed nothing.
    EXPECT_EQ(count(_db_path, QStringLiteral("SELECT COUNT(*) FROM proposals")), 3);

    const ResetResult Result = Reset.run(Plan);
    // The copy must still hold all three proposals and all six calls, which shows that it was made
    // before the first delete.
    ASSERT_TRUE(Result.BackupPath.has_value());
    EXPECT_EQ(count(*Result.BackupPath, QStringLiteral("SELECT COUNT(*) FROM proposals")), 3);
    EXPECT_EQ(count(*Result.BackupPath, QStringLiteral("SELECT COUNT(*) FROM grant_calls")), 6);
    EXPECT_EQ(Result.DeletedProposalIds, (QList<qint64>{_proposal_a1, _proposal_a2}));
    EXPECT_EQ(Result.DeletedCallIds, (QList<qint64>{_finder_draft, _legacy_draft}));
    EXPECT_EQ(Result.DeletedFileCount, 3);  // the partial write counts too

    // The seed has six versions, two budgets and four budget lines. Taking away both proposals of
    // ngo-a leaves the two versions, one budget and two lines of ngo-b. The profile of ngo-a is
    // not part of a reset.
    const struct {
        const char* Sql;
        qint64 Expected;
    } Remaining[] = {
        {"SELECT COUNT(*) FROM proposals WHERE OrganizationId = 'ngo-a'", 0},
        {"SELECT COUNT(*) FROM proposals WHERE OrganizationId = 'ngo-b'", 1},
        {"SELECT COUNT(*) FROM proposal_versions", 2},
        {"SELECT COUNT(*) FROM proposal_budgets", 1},
        {"SELECT COUNT(*) FROM proposal_budget_lines", 2},
        {"SELECT COUNT(*) FROM ngo_profiles", 1},
    };
    for (const auto& Check : Remaining) {
        EXPECT_EQ(count(_db_path, QString::fromLatin1(Check.Sql)), Check.Expected) << Check.Sql;
    }
    // One budget is left, so this reads its owner: the right budget stayed, not merely the right
    // number.
    EXPECT_EQ(count(_db_path, QStringLiteral("SELECT ProposalId FROM proposal_budgets")), _proposal_b);
    SqliteConnection Db(_db_path);
    QList<qint64> CallsLeft;
    SqliteStatement Rows = Db.query(QStringLiteral("SELECT Id FROM grant_calls ORDER BY Id"));
    while (Rows.step()) {
        CallsLeft.append(Rows.integer(QStringLiteral("Id")));
    }
    // The ids rise in the order the fixture added the calls, which is the order of this list.
    EXPECT_EQ(CallsLeft, (QList<qint64>{_typed_draft, _saved_call, _edited_draft, _other_org_draft}));
    EXPECT_EQ(QDir(_cache_dir).entryList(QDir::Files), QStringList{"readme.txt"});
}

// An empty organisation name stands for "default", both when planning and when running.
TEST_F(WorkspaceResetTest, EmptyOrganisationAndEmptyPlan) {
    const WorkspaceReset Reset = make_reset();
    // With the folder gone there are no files to count, so the plan can be empty. The run below
    // must also cope with the missing folder.
    QDir(_cache_dir).removeRecursively();
    const ResetPlan Plan = Reset.plan(QString(), {});
    EXPECT_EQ(Plan.OrganizationId, QStringLiteral("default"));
    EXPECT_TRUE(Plan.IsEmpty());

    // The proposal arrives after the empty plan was made. The run finds it nevertheless, since it
    // looks the proposals up again.
    SqliteConnection(_db_path).execute(QStringLiteral("INSERT INTO proposals (OrganizationId, Title, CreatedAt, "
                                                      "UpdatedAt) VALUES ('default', 'T', ?, ?)"),
                                       {STAMP, STAMP});
    // plan has already filled in "default", so the name is cleared on a copy to show that run
    // makes the same substitution itself.
    ResetPlan Unnamed = Plan;
    Unnamed.OrganizationId.clear();
    const ResetResult Result = Reset.run(Unnamed);
    EXPECT_EQ(Result.DeletedProposalIds.size(), 1);
    EXPECT_EQ(Result.DeletedFileCount, 0);
}

// A routine can fail by returning no path, by a standard exception or by throwing something else,
// here an int that a handler for std::exception would miss. Each must reach the caller as a
// ResetBackupError that carries the database path.
TEST_F(WorkspaceResetTest, FailedBackupDeletesNothing) {
    const struct {
        const char* Name;
        BackupRoutine Backup;
    } Cases[] = {
        {"no copy", [](const QString&) { return std::optional<QString>(); }},
        {"error", [](const QString&) -> std::optional<QString> { throw std::runtime_error("disk full"); }},
        {"error of no standard type", [](const QString&) -> std::optional<QString> { throw 28; }},
    };
    // The cases share one database and one folder. That works because a failed run leaves both
    // unchanged, so the same totals hold in every round.
    for (const auto& Case : Cases) {
        const WorkspaceReset Reset = make_reset(Case.Backup);
        const ResetPlan Plan = Reset.plan(QStringLiteral("ngo-a"), {});
        try {
            Reset.run(Plan);
            // Reached only when run returned normally, which means it went on without a backup.
            ADD_FAILURE() << Case.Name;
        } catch (const ResetBackupError& Error) {
            EXPECT_EQ(Error.db_path(), _db_path) << Case.Name;
            EXPECT_EQ(Error.message(), _db_path) << Case.Name;
        }
        EXPECT_EQ(count(_db_path, QStringLiteral("SELECT COUNT(*) FROM proposals")), 3) << Case.Name;
        EXPECT_EQ(count(_db_path, QStringLiteral("SELECT COUNT(*) FROM grant_calls")), 6) << Case.Name;
        // The two ".json" files, the unfinished one and the text file.
        EXPECT_EQ(QDir(_cache_dir).entryList(QDir::Files).size(), 4) << Case.Name;
    }
}

// Proposals and calls are treated differently: proposals are looked up afresh when the run starts,
// while a call goes only if it was in the plan and still qualifies.
TEST_F(WorkspaceResetTest, RunDeletesWhatExistsNowButSparesDraftsSavedMeanwhile) {
    const WorkspaceReset Reset = make_reset();
    const ResetPlan Plan = Reset.plan(QStringLiteral("ngo-a"), {});
    {
        // The inner block closes this connection before the run opens the database.
        SqliteConnection Db(_db_path);
        add_proposal(Db, QStringLiteral("ngo-a"), true);
        // The user saved the finder draft after the confirmation was shown.
        Db.execute(QStringLiteral("UPDATE grant_calls SET Status = 'saved', UpdatedAt = ? WHERE Id = ?"),
                   {LATER, _finder_draft});
    }
    const ResetResult Result = Reset.run(Plan);
    // The two seeded proposals and the one added after planning.
    EXPECT_EQ(Result.DeletedProposalIds.size(), 3);
    // Only the calls that went: the intake screen closes their tabs.
    EXPECT_EQ(Plan.DraftCallIds, (QList<qint64>{_finder_draft, _legacy_draft}));
    // The plan still names both drafts, so a caller has to take the removed calls from the result,
    // not from the plan.
    EXPECT_EQ(Result.DeletedCallIds, QList<qint64>{_legacy_draft});
    EXPECT_EQ(count(_db_path, QStringLiteral("SELECT COUNT(*) FROM grant_calls WHERE Id = ?"), {_finder_draft}), 1);
    // The budgets of the first and of the newly added proposal are gone; the one of ngo-b is left.
    EXPECT_EQ(count(_db_path, QStringLiteral("SELECT COUNT(*) FROM proposal_budgets")), 1);
}

// A proposal whose row cannot be read is deleted with the others, so the confirmation
// counts it too.
TEST_F(WorkspaceResetTest, PlanCountsEveryProposalTheRunDeletes) {
    // Leaves broken JSON in one column of the second proposal. A count that loaded each proposal
    // and skipped the unreadable ones would give 1, while the run deletes 2.
    SqliteConnection(_db_path).execute(
        QStringLiteral("UPDATE proposals SET CustomSectionNames = '{broken' WHERE Id = ?"), {_proposal_a2});
    const WorkspaceReset Reset = make_reset();
    const ResetPlan Plan = Reset.plan(QStringLiteral("ngo-a"), {});
    EXPECT_EQ(Plan.ProposalCount, 2);
    EXPECT_EQ(Reset.run(Plan).DeletedProposalIds, (QList<qint64>{_proposal_a1, _proposal_a2}));
}

TEST_F(WorkspaceResetTest, WithoutDatabaseNoBackupIsMade) {
    int BackupCalls = 0;
    // Returning no path would make the run fail if the routine were called, so a run that ends
    // normally already shows it was skipped. The counter states it outright.
    const WorkspaceReset Reset = make_reset([&](const QString&) {
        ++BackupCalls;
        return std::optional<QString>();
    });
    // The stores made the file; it went after they were made.
    ASSERT_TRUE(QFile::remove(_db_path));
    // Planning against a missing database gives zero proposals instead of an error.
    const ResetPlan Plan = Reset.plan(QStringLiteral("ngo-a"), {});
    EXPECT_EQ(Plan.ProposalCount, 0);
    const ResetResult Result = Reset.run(Plan);
    EXPECT_EQ(BackupCalls, 0);
    EXPECT_FALSE(Result.BackupPath.has_value());
    // The cache folder does not depend on the database, so its two ".json" files and the
    // unfinished one are still removed.
    EXPECT_EQ(Result.DeletedFileCount, 3);
    // Opening a SQLite database normally creates a missing file, so neither step may open it here
    // without checking first.
    EXPECT_FALSE(QFileInfo::exists(_db_path));
}

// The copies of imported files and the faces saved from imported PDFs belong to the
// proposals: they go with them, after the backup, and stay while another organisation's
// stored proposal still names them.
TEST_F(WorkspaceResetTest, ImportedFilesGoWithTheProposalsThatUseThem) {
    const QString Kept = QStringLiteral("0123456789abcdef.docx");
    // Gives the proposal of ngo-b both kinds of reference: the name of a copied source inside its
    // import plan, and a font family in its text. The family "Imported Kept-0123456789" stands for
    // the file "Kept-0123456789.ttf", the name without its first word.
    SqliteConnection(_db_path).execute(
        QStringLiteral("UPDATE proposals SET ImportPlanJson = ?, ContentHtml = ? WHERE Id = ?"),
        {QStringLiteral("{\"Extra\": {\"source_copy\": \"") + Kept + QStringLiteral("\"}}"),
         QStringLiteral("<p style=\"font-family:'Imported Kept-0123456789', serif;\">x</p>"), _proposal_b});
    const QString Sources = sources_dir();
    const QString Fonts = fonts_dir();
    // One file of each kind is named by the proposal of ngo-b and one by no proposal, so each
    // folder should lose exactly one file in the first successful run.
    for (const QString& Path : {Sources + "/" + Kept, Sources + "/fedcba9876543210.pdf", Fonts + "/Kept-0123456789.ttf",
                                Fonts + "/Gone-0123456789.ttf"}) {
        write_test_file(Path, "bytes");
    }

    // A failed backup removes nothing.
    EXPECT_THROW(make_reset([](const QString&) { return std::optional<QString>(); }).run(ResetPlan{}),
                 ResetBackupError);
    // Even the empty plan above needs a backup before anything is removed, and these files wait
    // for it just as the rows do.
    EXPECT_EQ(QDir(Sources).entryList(QDir::Files).size(), 2);
    EXPECT_EQ(QDir(Fonts).entryList(QDir::Files).size(), 2);

    const WorkspaceReset Reset = make_reset();
    Reset.run(Reset.plan(QStringLiteral("ngo-a"), {}));
    // The deciding question is whether any remaining proposal names the file, not who imported it:
    // the kept copy survives a reset of ngo-a because ngo-b uses it.
    EXPECT_EQ(QDir(Sources).entryList(QDir::Files), QStringList{Kept});
    EXPECT_EQ(QDir(Fonts).entryList(QDir::Files), QStringList{"Kept-0123456789.ttf"});

    // The last proposal gone, nothing of the other organisation stays behind.
    Reset.run(Reset.plan(QStringLiteral("ngo-b"), {}));
    // With the proposal of ngo-b deleted, the references that held the two kept files are gone as
    // well.
    EXPECT_TRUE(QDir(Sources).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(QDir(Fonts).entryList(QDir::Files).isEmpty());
}

// At every start the faces no stored proposal is set in go, and the copies stay.
TEST_F(WorkspaceResetTest, StartKeepsOnlyTheFacesAProposalUses) {
    EXPECT_EQ(remove_unused_imported_fonts(ProposalRepository(_db_path)), 0);  // no folder yet
    // Only this proposal names an imported face, so one of the two font files below is in use.
    SqliteConnection(_db_path).execute(
        QStringLiteral("UPDATE proposals SET ContentHtml = ? WHERE Id = ?"),
        {QStringLiteral("<p style=\"font-family:'Imported Kept-0123456789';\">x</p>"), _proposal_a2});
    for (const QString& Path : {fonts_dir() + "/Kept-0123456789.ttf", fonts_dir() + "/Gone-0123456789.ttf",
                                sources_dir() + "/fedcba9876543210.pdf"}) {
        write_test_file(Path, "bytes");
    }
    // The result is the number of font files removed, here "Gone-0123456789.ttf" alone.
    EXPECT_EQ(remove_unused_imported_fonts(ProposalRepository(_db_path)), 1);
    EXPECT_EQ(QDir(fonts_dir()).entryList(QDir::Files), QStringList{"Kept-0123456789.ttf"});
    // No proposal names this copy either, yet it stays: this cleaning concerns the fonts folder
    // only, unlike a reset, which clears both.
    EXPECT_EQ(QDir(sources_dir()).entryList(QDir::Files).size(), 1);
}
