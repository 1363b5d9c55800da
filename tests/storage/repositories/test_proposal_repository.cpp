/*
 * Checks ProposalRepository on real SQLite files: saving, reading, listing, counting, deleting,
 * import plan updates and the schema its constructor sets up. The ProposalStore tests run once for
 * each of two databases, one at the head of the migration chain and one whose tables the store
 * creates itself, since the two differ in column order and in one default. Tests change rows with
 * execute_sql, mostly to set timestamps or to plant values, then read through the store, or look
 * at raw columns with scalar_sql. ProposalStoreSchema builds its own files, and QuarterStart needs
 * no database.
 */
#include <gtest/gtest.h>
#include <QDate>
#include <QDateTime>
#include <QFileInfo>

#include "platform/config.h"
#include "storage/repositories/proposal_repository.h"
#include "tests/storage/migrations/head_schema.h"
#include "tests/storage/repositories/store_database.h"
#include "tests/support/pinned_clock.h"
#include "tests/support/temp_home.h"

namespace {

// Leaves Id and UpdatedAt unset, since save supplies both. CreatedAt is set, which shows that an
// insert keeps a creation time it is given.
Proposal full_proposal() {
    Proposal Record;
    Record.OrganizationId = QStringLiteral("org-7");
    Record.GrantCallId = 42;
    Record.Title = QStringLiteral("Clean water for Tamil Nadu");
    Record.DonorName = QStringLiteral("Fondation \u00c9toile");
    Record.ContentHtml = QStringLiteral("<h1>Summary</h1><p>Wells &amp; pumps for 12 villages.</p>");
    Record.Status = QStringLiteral("Submitted");
    Record.ThemeName = QStringLiteral("Formal Tender");
    // The second name has Latin and Devanagari letters outside ASCII, so the stored JSON list has
    // to show escapes.
    Record.CustomSectionNames = {QStringLiteral("Gender lens"),
                                 QStringLiteral("Caf\u00e9 \u0928\u092e\u0938\u094d\u0924\u0947")};
    Record.MarginTopCm = 1.25;
    Record.MarginBottomCm = 3.0;
    Record.MarginLeftCm = 2.1;
    Record.MarginRightCm = 0.5;
    Record.HeaderText = QStringLiteral("{title} \u2014 {donor}");
    Record.FooterText = QStringLiteral("Page {page} of {pages}");
    Record.ShowPageNumbers = false;
    Record.ImportedFrom = QStringLiteral("draft.docx");
    Record.PreserveSourceFormatting = true;
    Record.ImportKind = QStringLiteral("docx");
    Record.ImportPlanJson = QStringLiteral("{\"Markers\": []}");
    Record.TemplateId = QStringLiteral("eu-horizon-ria");
    Record.CreatedAt = QStringLiteral("2026-01-05T08:00:00");
    return Record;
}

// The smallest record the tests save. Everything but the title and the organisation stays at the
// record's defaults.
Proposal titled(const QString& Title, const QString& Organization = DEFAULT_ORGANIZATION_ID) {
    Proposal Record;
    Record.Title = Title;
    Record.OrganizationId = Organization;
    return Record;
}

// Reduces a list to its titles in the same order, so one comparison checks both which proposals
// came back and how they were sorted.
QStringList titles(const QList<Proposal>& Proposals) {
    QStringList Titles;
    for (const Proposal& Record : Proposals) {
        Titles << Record.Title;
    }
    return Titles;
}

// The whole text must fit the format: "2026-01-05T08:00:00" passes, but the same text with
// milliseconds or a zone at its end does not.
bool is_timestamp(const QString& Text) {
    return QDateTime::fromString(Text, QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")).isValid();
}

// The proposals table as the store's own statement creates it.
ExpectedTable store_created_proposals() {
    // Derived from the head table, so a column added to the chain is expected here too. Two things
    // differ: the default of ThemeName, and the place of the two timestamps, which come last.
    ExpectedTable Table{"proposals", {}};
    ExpectedColumn CreatedAt{}, UpdatedAt{};
    // Column is a copy, so changing its default leaves the head table's own description untouched.
    for (ExpectedColumn Column : head_table("proposals").Columns) {
        const QString Name = QString::fromLatin1(Column.Name);
        if (Name == QLatin1String("ThemeName")) {
            Column.Default = "'Classic'";
        }
        if (Name == QLatin1String("CreatedAt")) {
            CreatedAt = Column;
        } else if (Name == QLatin1String("UpdatedAt")) {
            UpdatedAt = Column;
        } else {
            Table.Columns.push_back(Column);
        }
    }
    // Added after the loop, when all the other columns are in place, and in this order, because
    // the comparison covers the order of columns.
    Table.Columns.push_back(CreatedAt);
    Table.Columns.push_back(UpdatedAt);
    return Table;
}

}  // namespace

// Gives each test a temporary home and, in _path, a database of the kind named by the parameter.
class ProposalStore : public TempHomeTest, public ::testing::WithParamInterface<DatabaseKind> {
protected:
    void SetUp() override {
        // The base class goes first because the database is prepared inside the home it sets up.
        TempHomeTest::SetUp();
        _path = prepare_database(home(), GetParam());
    }
    QString _path;
};

TEST_P(ProposalStore, RoundTripsEveryFieldAndKeepsCreatedAtOnUpdate) {
    const ProposalRepository Store(_path);
    const Proposal Record = full_proposal();
    const qint64 Id = Store.save(Record);
    // Compared with a freshly built record, as save returns the new Id and must not write it into
    // its argument.
    EXPECT_EQ(Record, full_proposal()) << "the record passed in stays unchanged";

    std::optional<Proposal> Stored = Store.get_by_id(Id);
    ASSERT_TRUE(Stored);
    Proposal Expected = Record;
    Expected.Id = Id;
    // The store picks this stamp, so it is copied from the row and only its form is checked;
    // everything else is compared by value.
    Expected.UpdatedAt = Stored->UpdatedAt;
    EXPECT_EQ(*Stored, Expected);
    EXPECT_TRUE(is_timestamp(Stored->UpdatedAt)) << Stored->UpdatedAt.toStdString();
    // Reads the raw column, because a round trip alone would not show whether the names are stored
    // as escaped ASCII JSON.
    EXPECT_EQ(scalar_sql(_path, QStringLiteral("SELECT CustomSectionNames FROM proposals")).toString(),
              QStringLiteral("[\"Gender lens\", \"Caf\\u00e9 \\u0928\\u092e\\u0938\\u094d\\u0924\\u0947\"]"));

    // Stamps are kept to the second, so a quick second save could repeat the first one's. An old
    // value makes the new stamp certain to differ. The table has one row, so no WHERE is needed.
    execute_sql(_path, QStringLiteral("UPDATE proposals SET UpdatedAt='2000-01-01T00:00:00'"));
    Proposal Changed = *Stored;
    Changed.Title = QStringLiteral("Renamed");
    Changed.CustomSectionNames.clear();
    // An earlier creation time in the record must have no effect: only an insert takes CreatedAt
    // from it.
    Changed.CreatedAt = QStringLiteral("1999-01-01T00:00:00");
    EXPECT_EQ(Store.save(Changed), Id);
    const Proposal Reread = *Store.get_by_id(Id);
    EXPECT_EQ(Reread.Title, QStringLiteral("Renamed"));
    EXPECT_TRUE(Reread.CustomSectionNames.isEmpty());
    EXPECT_EQ(Reread.CreatedAt, Record.CreatedAt) << "an update never rewrites CreatedAt";
    EXPECT_NE(Reread.UpdatedAt, QStringLiteral("2000-01-01T00:00:00"));
    // An emptied list is stored as a JSON list with nothing in it, not as NULL.
    EXPECT_EQ(scalar_sql(_path, QStringLiteral("SELECT CustomSectionNames FROM proposals")).toString(),
              QStringLiteral("[]"));
}

TEST_P(ProposalStore, InsertWithoutCreatedAtStampsBothTimesAlike) {
    const ProposalRepository Store(_path);
    Proposal Record = titled(QStringLiteral("Fresh"));
    // One string is cleared and the next is a null QString, to show that both end up as empty
    // text.
    Record.ImportKind.clear();
    Record.TemplateId = QString();
    const Proposal Stored = *Store.get_by_id(Store.save(Record));
    EXPECT_TRUE(is_timestamp(Stored.CreatedAt));
    EXPECT_EQ(Stored.CreatedAt, Stored.UpdatedAt);
    // In SQL, joining anything with NULL gives NULL. The result "||" therefore proves that all
    // three columns hold empty strings, where a single NULL would have made the whole value empty.
    EXPECT_EQ(scalar_sql(_path, QStringLiteral("SELECT ImportKind || '|' || ImportPlanJson || '|' || TemplateId "
                                               "FROM proposals"))
                  .toString(),
              QStringLiteral("||"));
    EXPECT_FALSE(Record.Id);
    EXPECT_TRUE(Record.CreatedAt.isEmpty());
}

// An update that finds no row must throw. Inserting instead would bring back a proposal that was
// deleted while it was still open for editing.
TEST_P(ProposalStore, SavingADeletedProposalFailsAndWritesNothing) {
    const ProposalRepository Store(_path);
    Proposal Record = titled(QStringLiteral("Gone"));
    Record.Id = Store.save(Record);
    Store.delete_for_organization();
    Record.Title = QStringLiteral("Edited after the reset");
    EXPECT_THROW(Store.save(Record), ProposalStoreError);
    EXPECT_EQ(scalar_sql(_path, QStringLiteral("SELECT COUNT(*) FROM proposals")).toInt(), 0);

    // The Id has to appear in the message, so that the log or the user can tell which proposal was
    // meant.
    Record.Id = 9999;
    try {
        Store.save(Record);
        FAIL() << "saving an id without a row must fail";
    } catch (const ProposalStoreError& Error) {
        EXPECT_TRUE(Error.message().contains(QStringLiteral("9999"))) << Error.message().toStdString();
    }
}

TEST_P(ProposalStore, ListSkipsAnUnreadableRowAndLogsIt) {
    const ProposalRepository Store(_path);
    // NULL, an empty string, JSON null and a list of strings can be read, and the first three mean
    // no names. Cut-off text, text that is not JSON, an object and a list of numbers cannot.
    const struct {
        const char* Stored;
        bool Readable;
        QStringList Names;
    } Cases[] = {
        {nullptr, true, {}},       {"", true, {}},
        {"null", true, {}},        {"[\"A\", \"B\"]", true, {QStringLiteral("A"), QStringLiteral("B")}},
        {"[\"A\",", false, {}},    {"not json", false, {}},
        {"{\"A\": 1}", false, {}}, {"[1, 2]", false, {}},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Stored ? Case.Stored : "NULL");
        execute_sql(_path, QStringLiteral("DELETE FROM proposals"));
        // Starts each case with no log, so an entry from an earlier case cannot satisfy or spoil
        // the checks below.
        QFile::remove(crash_log_file());
        const qint64 Good = Store.save(titled(QStringLiteral("Good")));
        const qint64 Odd = Store.save(titled(QStringLiteral("Odd")));
        // An invalid QVariant binds as SQL NULL, which is how the nullptr case reaches the column.
        execute_sql(_path, QStringLiteral("UPDATE proposals SET CustomSectionNames=? WHERE Id=?"),
                    {Case.Stored ? QVariant(QString::fromUtf8(Case.Stored)) : QVariant(), Odd});

        const QList<Proposal> Listed = Store.list_all();
        if (Case.Readable) {
            EXPECT_EQ(Listed.size(), 2);
            EXPECT_EQ(Store.get_by_id(Odd)->CustomSectionNames, Case.Names);
            EXPECT_TRUE(crash_log_text().isEmpty());
        } else {
            EXPECT_EQ(titles(Listed), QStringList{QStringLiteral("Good")});
            // value(0) gives a default record when the list is empty, so a failed check above does
            // not become an access outside the list.
            EXPECT_EQ(Listed.value(0).Id, Good);
            EXPECT_TRUE(crash_log_text().contains(QStringLiteral("Skipped proposal %1").arg(Odd)))
                << crash_log_text().toStdString();
            // A list can leave a row out and log it, but a read of one proposal has to throw, as
            // an empty result would say that the row does not exist.
            EXPECT_THROW(Store.get_by_id(Odd), UnreadableRowError);
        }
    }
}

TEST_P(ProposalStore, ReadsByGrantCallAndOrganisation) {
    const ProposalRepository Store(_path);
    Proposal Older = titled(QStringLiteral("Older"));
    Older.GrantCallId = 5;
    Proposal Newer = titled(QStringLiteral("Newer"), QStringLiteral("other"));
    Newer.GrantCallId = 5;
    const qint64 OlderId = Store.save(Older);
    const qint64 NewerId = Store.save(Newer);
    const qint64 MiddleId = Store.save(titled(QStringLiteral("Middle")));
    // Saves made within one second would tie, so the stamps are set by hand. The rows were saved
    // as Older, Newer, Middle, but January, March and February put them in the order Newer,
    // Middle, Older.
    execute_sql(_path, QStringLiteral("UPDATE proposals SET UpdatedAt=? WHERE Id=?"),
                {QStringLiteral("2026-01-01T10:00:00"), OlderId});
    execute_sql(_path, QStringLiteral("UPDATE proposals SET UpdatedAt=? WHERE Id=?"),
                {QStringLiteral("2026-03-01T10:00:00"), NewerId});
    execute_sql(_path, QStringLiteral("UPDATE proposals SET UpdatedAt=? WHERE Id=?"),
                {QStringLiteral("2026-02-01T10:00:00"), MiddleId});

    // Older and Newer share call 5 and belong to different organisations. The latest update wins,
    // whichever organisation it is in.
    EXPECT_EQ(Store.get_by_grant_call_id(5)->Title, QStringLiteral("Newer"));
    EXPECT_FALSE(Store.get_by_grant_call_id(6));
    EXPECT_FALSE(Store.get_by_id(12345));
    const QStringList Everyone{QStringLiteral("Newer"), QStringLiteral("Middle"), QStringLiteral("Older")};
    EXPECT_EQ(titles(Store.list_all()), Everyone);
    // For list_all an empty organisation means no filter. The counting and deleting methods treat
    // an empty one differently.
    EXPECT_EQ(titles(Store.list_all(QString())), Everyone);
    EXPECT_EQ(titles(Store.list_all(DEFAULT_ORGANIZATION_ID)),
              (QStringList{QStringLiteral("Middle"), QStringLiteral("Older")}));
    EXPECT_TRUE(Store.list_all(QStringLiteral("nobody")).isEmpty());

    // Many calls in one read give what one read per call gives; a tie goes to the proposal
    // saved last.
    Proposal Tied = titled(QStringLiteral("Tied"));
    Tied.GrantCallId = 7;
    // Gives one proposal a text and a plan, so the reads without content further down have
    // something to leave out.
    Tied.ContentHtml = QStringLiteral("<p>Wells for twelve villages.</p>");
    Tied.ImportPlanJson = QStringLiteral("{\"items\":[]}");
    Proposal TiedLater = titled(QStringLiteral("Tied later"));
    TiedLater.GrantCallId = 7;
    Store.save(Tied);
    Store.save(TiedLater);
    // Puts both proposals of call 7 on the same second, which leaves only the order of saving to
    // decide between them.
    execute_sql(_path, QStringLiteral("UPDATE proposals SET UpdatedAt='2026-04-01T10:00:00' WHERE GrantCallId=7"));
    const QHash<qint64, Proposal> Linked = Store.get_by_grant_call_ids({5, 6, 7});
    // Call 6 has no proposal and so gets no entry at all, not an empty one: three calls asked for,
    // two keys returned.
    EXPECT_EQ(Linked.keys().size(), 2);
    EXPECT_EQ(Linked.value(5), *Store.get_by_grant_call_id(5));
    EXPECT_EQ(Linked.value(7).Title, QStringLiteral("Tied later"));
    EXPECT_EQ(Store.get_by_grant_call_id(7)->Title, QStringLiteral("Tied later"));
    // The list without texts is the list with every text and import plan left empty.
    QList<Proposal> WithoutTexts = Store.list_all();
    // Empties the copies in memory only; the stored rows keep their texts.
    for (Proposal& Record : WithoutTexts) {
        Record.ContentHtml.clear();
        Record.ImportPlanJson.clear();
    }
    EXPECT_EQ(Store.list_all_without_content(), WithoutTexts);
    // So is one proposal read without them; a missing one is none.
    for (const Proposal& Record : WithoutTexts) {
        EXPECT_EQ(Store.get_by_id_without_content(*Record.Id), Record);
    }
    EXPECT_FALSE(Store.get_by_id_without_content(999));
    // The titles alone come in the same order, ties too.
    QList<ProposalTitle> Titles;
    for (const Proposal& Record : WithoutTexts) {
        Titles.append({*Record.Id, Record.Title});
    }
    EXPECT_EQ(Store.list_titles(), Titles);
}

// A long import's row runs to megabytes with its timestamps after its text: the proposals
// listed newest first come from an index of that order, in whichever kind of database,
// not from a walk through every row and a sort of them.
TEST_P(ProposalStore, ListsNewestFirstFromAnIndexNotFromEveryRow) {
    const ProposalRepository Store(_path);
    // A read-only connection is enough, because EXPLAIN QUERY PLAN describes the statement without
    // running it. The store is built first, so the table and its index exist.
    SqliteConnection Connection(_path, SqliteConnection::OpenMode::ReadOnly);
    QStringList Plan;
    SqliteStatement Steps =
        Connection.query(QStringLiteral("EXPLAIN QUERY PLAN SELECT Id, Title FROM proposals ORDER BY UpdatedAt DESC"));
    while (Steps.step()) {
        Plan << Steps.text(QStringLiteral("detail"));
    }
    // The plan must have exactly one step. Without the index SQLite would add a second one, a
    // temporary B-tree for ORDER BY. The wording is SQLite's own, so another release of the
    // library may phrase the same plan differently.
    EXPECT_EQ(Plan, QStringList{QStringLiteral("SCAN proposals USING INDEX idx_proposals_updated_at")});
}

TEST_P(ProposalStore, DeletesOneOrganisationWithItsVersionsOnly) {
    const ProposalRepository Store(_path);
    Proposal First = titled(QStringLiteral("First"));
    // The Ids are kept because the deletion is later checked against them.
    First.Id = Store.save(First);
    Proposal Second = titled(QStringLiteral("Second"));
    Second.Id = Store.save(Second);
    Proposal Foreign = titled(QStringLiteral("Foreign"), QStringLiteral("other"));
    Foreign.Id = Store.save(Foreign);
    // Every proposal gets one version, so the versions left at the end show exactly whose were
    // deleted.
    for (const Proposal& Record : {First, Second, Foreign}) {
        Store.create_version(Record, QStringLiteral("v"), VERSION_TRIGGER_MANUAL, QStringLiteral("me"), true);
    }

    EXPECT_EQ(Store.count_for_organization(), 2);
    EXPECT_EQ(Store.count_for_organization(QString()), 2);  // empty means the default organisation
    EXPECT_EQ(Store.count_for_organization(QStringLiteral("other")), 1);
    EXPECT_TRUE(Store.delete_for_organization(QStringLiteral("nobody")).isEmpty());
    // Returns the Ids it removed, in the order they were saved here. An empty organisation stands
    // for the default one, so Foreign stays.
    EXPECT_EQ(Store.delete_for_organization(QString()), (QList<qint64>{*First.Id, *Second.Id}));
    EXPECT_EQ(titles(Store.list_all()), QStringList{QStringLiteral("Foreign")});
    // group_concat joins all the remaining ProposalIds with commas. A lone Id therefore means that
    // one version is left and that it belongs to Foreign.
    EXPECT_EQ(scalar_sql(_path, QStringLiteral("SELECT group_concat(ProposalId) FROM proposal_versions")).toString(),
              QString::number(*Foreign.Id));
    // A second deletion finds nothing and returns an empty list; it is not an error.
    EXPECT_TRUE(Store.delete_for_organization().isEmpty());
    EXPECT_EQ(Store.count_for_organization(), 0);
}

TEST_P(ProposalStore, CountsProposalsCreatedFromTheFirstDayOfTheQuarter) {
    // Fixes today at 10 May 2026, so the quarter and the counts below do not depend on the day the
    // tests run.
    const PinnedClock Clock(QDateTime(QDate(2026, 5, 10), QTime(12, 0)));
    const ProposalRepository Store(_path);
    const QDate Start = quarter_start(local_today());
    ASSERT_EQ(Start, QDate(2026, 4, 1));
    // The two sides of the boundary are 2026-04-01T00:00:00, which counts, and
    // 2026-03-31T23:59:59, which does not.
    const QString FirstSecond = Start.toString(Qt::ISODate) + QStringLiteral("T00:00:00");
    const QString LastSecondBefore = Start.addDays(-1).toString(Qt::ISODate) + QStringLiteral("T23:59:59");
    const struct {
        const char* Organization;
        QString CreatedAt;
    } Rows[] = {
        {"default", FirstSecond},
        {"default", LastSecondBefore},
        {"default", QStringLiteral("2999-01-01T00:00:00")},
        {"other", FirstSecond},
    };
    for (const auto& Row : Rows) {
        Proposal Record = titled(QStringLiteral("P"), QString::fromLatin1(Row.Organization));
        Record.CreatedAt = Row.CreatedAt;
        Store.save(Record);
    }
    // The two are the first second of the quarter and the row dated 2999: the count has a lower
    // bound but no upper one.
    EXPECT_EQ(Store.count_created_this_quarter(), 2);
    EXPECT_EQ(Store.count_created_this_quarter(QStringLiteral("other")), 1);
    // Here an empty organisation is matched as it stands and finds no rows, unlike in
    // count_for_organization, where it means the default one.
    EXPECT_EQ(Store.count_created_this_quarter(QString()), 0);
}

TEST_P(ProposalStore, ImportPlanUpdateTouchesNothingElse) {
    const ProposalRepository Store(_path);
    const qint64 Id = Store.save(full_proposal());
    // An old stamp makes it visible if the plan update touches UpdatedAt, which it must leave
    // alone.
    execute_sql(_path, QStringLiteral("UPDATE proposals SET UpdatedAt='2000-01-01T00:00:00'"));
    const Proposal Before = *Store.get_by_id(Id);

    Store.update_import_plan(Id, QStringLiteral("{\"Notes\": [\"x\"]}"));
    // Comparing whole records, with only the plan replaced, catches a change to any other field.
    Proposal Expected = Before;
    Expected.ImportPlanJson = QStringLiteral("{\"Notes\": [\"x\"]}");
    EXPECT_EQ(*Store.get_by_id(Id), Expected);

    Store.update_import_plan(Id, QString());
    // quote() writes an empty string as '' and a missing value as NULL, which a plain read would
    // both turn into an empty QString.
    EXPECT_EQ(scalar_sql(_path, QStringLiteral("SELECT quote(ImportPlanJson) FROM proposals")).toString(),
              QStringLiteral("''"));
    // An Id without a row is passed over quietly: nothing is thrown, unlike in save, and no row is
    // added.
    Store.update_import_plan(Id + 1, QStringLiteral("{}"));
    EXPECT_EQ(scalar_sql(_path, QStringLiteral("SELECT COUNT(*) FROM proposals")).toInt(), 1);

    // Given as UTF-8, the plan is stored as text, as the same plan given as QString is.
    const QString Plan = QStringLiteral("{\"Notes\": [\"Jal Sahe\u0932\u0940 \u2014 caf\u00e9 \U0001F331\"]}");
    Store.update_import_plan(Id, Plan.toUtf8());
    EXPECT_EQ(Store.get_by_id(Id)->ImportPlanJson, Plan);
    // Bytes bound as they are would be stored as a blob. It could still read back equal above, so
    // the column's type is checked separately.
    EXPECT_EQ(scalar_sql(_path, QStringLiteral("SELECT typeof(ImportPlanJson) FROM proposals")).toString(),
              QStringLiteral("text"));
    // For text, length() counts characters, and so does toUcs4(). QString::size() would be one too
    // high here, because U+1F331 takes two UTF-16 units.
    EXPECT_EQ(scalar_sql(_path, QStringLiteral("SELECT length(ImportPlanJson) FROM proposals")).toInt(),
              Plan.toUcs4().size());
    // An empty byte array must also be stored as empty text, not as NULL.
    Store.update_import_plan(Id, QByteArray());
    EXPECT_EQ(scalar_sql(_path, QStringLiteral("SELECT quote(ImportPlanJson) FROM proposals")).toString(),
              QStringLiteral("''"));
}

TEST_P(ProposalStore, ReadsStoredValuesTolerantly) {
    const ProposalRepository Store(_path);
    const qint64 Id = Store.save(titled(QStringLiteral("Raw")));
    // The cases run on one row in turn, and each sets just the columns it names, so values from
    // earlier cases remain. The checks are lambdas without captures, which is what lets them
    // convert to plain function pointers.
    const struct {
        const char* Assignment;
        bool (*Check)(const Proposal&);
    } Cases[] = {
        {"ThemeName='NGO Classic'", [](const Proposal& P) { return P.ThemeName == QLatin1String("Classic"); }},
        {"ThemeName='Modern Blue'", [](const Proposal& P) { return P.ThemeName == QLatin1String("Modern Blue"); }},
        {"ShowPageNumbers=2", [](const Proposal& P) { return P.ShowPageNumbers; }},
        {"ShowPageNumbers=0", [](const Proposal& P) { return !P.ShowPageNumbers; }},
        {"PreserveSourceFormatting=5", [](const Proposal& P) { return P.PreserveSourceFormatting; }},
        {"DonorName=NULL, ContentHtml=NULL",
         [](const Proposal& P) { return P.DonorName.isEmpty() && P.ContentHtml.isEmpty(); }},
        {"GrantCallId=NULL", [](const Proposal& P) { return !P.GrantCallId; }},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Assignment);
        execute_sql(_path, QStringLiteral("UPDATE proposals SET %1").arg(QString::fromLatin1(Case.Assignment)));
        EXPECT_TRUE(Case.Check(*Store.get_by_id(Id)));
    }
}

TEST_P(ProposalStore, ConstructingAgainChangesNothing) {
    { const ProposalRepository Store(_path); }
    // The first construction may still bring the file up to date, so the dump is taken after it.
    // The second one must find nothing left to do.
    const QStringList Before = database_dump(_path);
    { const ProposalRepository Store(_path); }
    EXPECT_EQ(database_dump(_path), Before);
}

// Runs every ProposalStore test on both kinds of database, including the one at the end of the
// file, since gtest does not mind whether a test is defined before or after its instantiation. The
// last argument puts the kind into the test's name.
INSTANTIATE_TEST_SUITE_P(Databases, ProposalStore,
                         ::testing::Values(DatabaseKind::ChainHead, DatabaseKind::StoreCreated),
                         [](const auto& Info) { return std::string(database_kind_name(Info.param)); });

// Not parameterised, because each test here chooses the state of the file it starts from.
class ProposalStoreSchema : public TempHomeTest {};

TEST_F(ProposalStoreSchema, CreatesBothTablesOnANewFileAndLeavesTheChainsShapeAlone) {
    // Neither folder exists yet, so building the store has to create the path as well as the file.
    const QString Fresh = home() + QStringLiteral("/deep/folder/proposals.db");
    { const ProposalRepository Store(Fresh); }
    SqliteConnection Connection(Fresh, SqliteConnection::OpenMode::ReadOnly);
    EXPECT_EQ(actual_columns(Connection, QStringLiteral("proposals")), expected_columns(store_created_proposals()));
    // proposal_versions has no shape of its own in a store-created file; it must equal the chain's
    // table.
    EXPECT_EQ(actual_columns(Connection, QStringLiteral("proposal_versions")),
              expected_columns(head_table("proposal_versions")));

    // Building a store on a database that is already at head must not alter its schema.
    const QString Chain = prepare_database(home(), DatabaseKind::ChainHead);
    { const ProposalRepository Store(Chain); }
    expect_head_schema(Chain);
}

TEST_F(ProposalStoreSchema, AddsTheMissingColumnsToAnOlderTable) {
    const QString Path = home() + QStringLiteral("/old.db");
    // A table without the margin, header, footer, page number, import and template columns, and
    // with the older default theme.
    execute_sql(Path, QStringLiteral(
                          "CREATE TABLE proposals (Id INTEGER PRIMARY KEY AUTOINCREMENT, OrganizationId TEXT NOT NULL, "
                          "GrantCallId INTEGER, Title TEXT NOT NULL, DonorName TEXT, ContentHtml TEXT, "
                          "Status TEXT NOT NULL DEFAULT 'Draft', ThemeName TEXT NOT NULL DEFAULT 'NGO Classic', "
                          "CustomSectionNames TEXT, CreatedAt TEXT NOT NULL, UpdatedAt TEXT NOT NULL)"));
    // The row goes in before the store is built, so it has to survive the added columns and get
    // usable values in them.
    execute_sql(Path, QStringLiteral("INSERT INTO proposals (OrganizationId, Title, ThemeName, CreatedAt, UpdatedAt) "
                                     "VALUES ('default', 'Old', 'NGO Classic', '2024-01-01T00:00:00', "
                                     "'2024-01-01T00:00:00')"));
    const ProposalRepository Store(Path);
    {
        SqliteConnection Connection(Path, SqliteConnection::OpenMode::ReadOnly);
        // The head table is the right measure here, not store_created_proposals: added columns go
        // after the timestamps, and ThemeName keeps the default it was created with.
        EXPECT_EQ(actual_columns(Connection, QStringLiteral("proposals")), expected_columns(head_table("proposals")));
    }
    // The added columns must read as the record's own defaults. The stored 'NGO Classic' reads as
    // "Classic", so ThemeName needs no line here.
    Proposal Expected = titled(QStringLiteral("Old"));
    Expected.Id = 1;
    Expected.CreatedAt = Expected.UpdatedAt = QStringLiteral("2024-01-01T00:00:00");
    EXPECT_EQ(*Store.get_by_id(1), Expected);
}

TEST_F(ProposalStoreSchema, WithoutAPathUsesTheConfiguredDatabase) {
    // The store is built with no argument and has to find the path in the configuration, then
    // create the file there.
    const ProposalRepository Store;
    EXPECT_EQ(Store.db_path(), AppConfig::load().db_path.value());
    EXPECT_TRUE(QFileInfo::exists(Store.db_path()));
}

TEST(QuarterStart, IsTheFirstDayOfTheQuarter) {
    // Covers the first or last day of each quarter and one day inside: 31 March still belongs to 1
    // January, while 1 April starts a new quarter.
    const struct {
        QDate Day;
        QDate Start;
    } Cases[] = {
        {QDate(2026, 1, 1), QDate(2026, 1, 1)},  {QDate(2026, 3, 31), QDate(2026, 1, 1)},
        {QDate(2026, 4, 1), QDate(2026, 4, 1)},  {QDate(2026, 5, 17), QDate(2026, 4, 1)},
        {QDate(2026, 9, 30), QDate(2026, 7, 1)}, {QDate(2026, 12, 31), QDate(2026, 10, 1)},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(quarter_start(Case.Day), Case.Start) << Case.Day.toString(Qt::ISODate).toStdString();
    }
}

// A save that keeps the plan text writes every other field and leaves the stored plan; a
// new proposal is always written whole.
TEST_P(ProposalStore, ASaveThatKeepsThePlanTextLeavesTheStoredOne) {
    const ProposalRepository Store(_path);
    Proposal Record = full_proposal();
    Record.ImportPlanJson = QStringLiteral("{\"items\": [], \"notes\": [\"first\"]}");
    // The record has no Id yet, so this is an insert. There is no stored plan to keep, and the
    // given one has to be written even with Kept.
    Record.Id = Store.save(Record, ProposalRepository::PlanText::Kept);
    EXPECT_EQ(Store.get_by_id(*Record.Id)->ImportPlanJson, Record.ImportPlanJson);

    Record.Title = QStringLiteral("Renamed");
    Record.ImportPlanJson = QStringLiteral("{\"items\": [], \"notes\": [\"second\"]}");
    // Now an update: the new title is written, but the plan in memory says "second" while the row
    // goes on saying "first".
    Store.save(Record, ProposalRepository::PlanText::Kept);
    Proposal Stored = *Store.get_by_id(*Record.Id);
    EXPECT_EQ(Stored.Title, QStringLiteral("Renamed"));
    EXPECT_EQ(Stored.ImportPlanJson, QStringLiteral("{\"items\": [], \"notes\": [\"first\"]}"));

    // Without the argument, save writes the plan too, so the row catches up with the record.
    Store.save(Record);
    EXPECT_EQ(Store.get_by_id(*Record.Id)->ImportPlanJson, Record.ImportPlanJson);
}
