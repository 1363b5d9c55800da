/*
 * Exercises an answer snippet store on a real SQLite file, once on a database upgraded by the
 * migration chain and once on a file whose tables the store creates itself. The fixture prepares
 * the file, then opens the repository on it; tests write through the repository and read back
 * through it or through separate connections to the same path. Those side connections also
 * overwrite stamps and use counts, because stamps hold whole seconds and two saves within one
 * second would look alike. Two suites without parameters compare the created schema with the
 * newest one and check how search text becomes a LIKE pattern.
 */
#include <gtest/gtest.h>
#include <QDateTime>

#include "storage/repositories/answer_repository.h"
#include "tests/storage/migrations/head_schema.h"
#include "tests/storage/repositories/store_database.h"
#include "tests/support/temp_home.h"

namespace {

// A null BodyHtml, the default, is replaced by a paragraph holding the label, so a search for the
// label also finds it in the body. The check is isNull and not isEmpty: an empty but non-null
// string is kept and gives a snippet with an empty body. The label goes into the markup as it is,
// without escaping.
AnswerSnippet snippet(const QString& Label, const QString& BodyHtml = QString(), const QString& SectionKey = QString(),
                      const QStringList& Tags = {}) {
    AnswerSnippet Snippet;
    Snippet.Label = Label;
    Snippet.BodyHtml = BodyHtml.isNull() ? QStringLiteral("<p>%1</p>").arg(Label) : BodyHtml;
    Snippet.SectionKey = SectionKey;
    Snippet.Tags = Tags;
    return Snippet;
}

// Keeps the order of the list, so comparing the result checks a query's sorting as well as its
// contents. Tests that care only about the contents sort it first.
QStringList labels(const QList<AnswerSnippet>& Snippets) {
    QStringList Labels;
    for (const AnswerSnippet& Snippet : Snippets) {
        Labels << Snippet.Label;
    }
    return Labels;
}

}  // namespace

// The parameter is read in SetUp alone, so the expectations in the tests are the same for both
// kinds of database. A difference between the chain's table and the store's own shows as a test
// failing for one kind and passing for the other.
class AnswerStore : public TempHomeTest, public ::testing::WithParamInterface<DatabaseKind> {
protected:
    void SetUp() override {
        TempHomeTest::SetUp();
        // The upgrade has to finish before the repository opens the file. The other way round the
        // store would meet a path without tables and create its own, and the ChainHead run would
        // no longer start from the chain's tables.
        _path = prepare_database(home(), GetParam());
        _store.emplace(_path);
    }

    // Works on a copy, so the caller's record stays without an id; the new id has to be taken from
    // the returned snippet, as in *add(...).Id. save returns a reference to its argument, which is
    // copied out here before the parameter goes away.
    AnswerSnippet add(AnswerSnippet Snippet) { return _store->save(Snippet); }

    // Makes the ordering independent of the clock: UsedCount and UpdatedAt set directly.
    void set_order(qint64 Id, int UsedCount, const QString& UpdatedAt) {
        // The values bind in the order of the question marks, so Id comes last. The write bypasses
        // save and record_use, which would put their own values into these columns.
        execute_sql(_path, QStringLiteral("UPDATE answer_snippets SET UsedCount=?, UpdatedAt=? WHERE Id=?"),
                    {UsedCount, UpdatedAt, Id});
    }

    QString _path;
    // Optional because the path is known only once SetUp has the temporary home; emplace builds
    // the repository there.
    std::optional<AnswerRepository> _store;
};

TEST_P(AnswerStore, SavesEveryFieldAndUpdatesOnlyTheEditableOnes) {
    // The tags hold one word in two spellings. The stored text keeps both, \"Water, water,
    // health\", while reading gives the two tags water and health, so the merging of spellings
    // shows in what get returns and not in the column.
    AnswerSnippet Snippet =
        snippet(QStringLiteral("M&E approach"),
                QStringLiteral("<p>We track <b>outcomes</b>&nbsp;quarterly.</p><ul><li>KPIs</li></ul>"),
                QStringLiteral("monitoring_evaluation"),
                {QStringLiteral("Water"), QStringLiteral("water"), QStringLiteral("health")});
    Snippet.OrganizationId = QStringLiteral("org-2");
    Snippet.UsedCount = 3;
    // save fills in the caller's own record and returns that same object, which the address
    // comparison proves. The id check below is an ASSERT because later lines dereference the id.
    AnswerSnippet& Returned = _store->save(Snippet);
    EXPECT_EQ(&Returned, &Snippet);
    ASSERT_TRUE(Snippet.Id);
    EXPECT_EQ(Snippet.CreatedAt, Snippet.UpdatedAt);
    EXPECT_TRUE(QDateTime::fromString(Snippet.CreatedAt, QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")).isValid());

    {
        // The inner scope closes the statement and the read-only connection before the UPDATE
        // further down writes through another connection. BodyText is the plain text derived from
        // the markup: tags are dropped, the &nbsp; reads as a space and the list item starts a new
        // line.
        SqliteConnection Connection(_path, SqliteConnection::OpenMode::ReadOnly);
        SqliteStatement Row = Connection.query(QStringLiteral("SELECT * FROM answer_snippets"));
        ASSERT_TRUE(Row.step());
        EXPECT_EQ(Row.text(QStringLiteral("Tags")), QStringLiteral("Water, water, health"));
        EXPECT_EQ(Row.text(QStringLiteral("BodyText")), QStringLiteral("We track outcomes quarterly.\nKPIs"));
        EXPECT_EQ(Row.integer(QStringLiteral("UsedCount")), 3);
    }
    AnswerSnippet Expected = Snippet;
    Expected.Tags = {QStringLiteral("water"), QStringLiteral("health")};
    EXPECT_EQ(_store->get(*Snippet.Id), Expected);

    // Moves the save time far into the past. Without it, the second save could fall in the same
    // second as the first and leave an equal stamp, and a save that forgot to write UpdatedAt
    // would pass.
    execute_sql(_path, QStringLiteral("UPDATE answer_snippets SET UpdatedAt='2000-01-01T00:00:00'"));
    AnswerSnippet Edited = Expected;
    Edited.Label = QStringLiteral("Monitoring");
    Edited.BodyHtml = QStringLiteral("<p>New text</p>");
    Edited.SectionKey = QString();
    Edited.Tags = {};
    // These three changes must not reach the row: an update writes the label, body, section and
    // tags with a new save time, but leaves the organisation, use count and creation time as they
    // were first stored. Hence org-2, 3 and the first CreatedAt are expected below, not elsewhere,
    // 99 and 1999.
    Edited.OrganizationId = QStringLiteral("elsewhere");
    Edited.UsedCount = 99;
    Edited.CreatedAt = QStringLiteral("1999-01-01T00:00:00");
    _store->save(Edited);
    EXPECT_NE(Edited.UpdatedAt, QStringLiteral("2000-01-01T00:00:00"));
    const AnswerSnippet Stored = *_store->get(*Snippet.Id);
    EXPECT_EQ(Stored.Label, QStringLiteral("Monitoring"));
    EXPECT_EQ(Stored.BodyHtml, QStringLiteral("<p>New text</p>"));
    EXPECT_TRUE(Stored.SectionKey.isEmpty() && Stored.Tags.isEmpty());
    EXPECT_EQ(Stored.UpdatedAt, Edited.UpdatedAt);
    EXPECT_EQ(Stored.OrganizationId, QStringLiteral("org-2"));
    EXPECT_EQ(Stored.UsedCount, 3);
    EXPECT_EQ(Stored.CreatedAt, Snippet.CreatedAt);

    // A creation time already set on a new record is kept; it is filled in on insert only when
    // empty, as for the first snippet above.
    AnswerSnippet Dated = snippet(QStringLiteral("Dated"));
    Dated.CreatedAt = QStringLiteral("2025-06-01T12:00:00");
    _store->save(Dated);
    EXPECT_EQ(_store->get(*Dated.Id)->CreatedAt, QStringLiteral("2025-06-01T12:00:00"));
    // An id without a row gives an empty optional, not an exception.
    EXPECT_FALSE(_store->get(4242));
}

TEST_P(AnswerStore, SavingADeletedSnippetFailsAndLeavesTheRecordAlone) {
    const qint64 Id = *add(snippet(QStringLiteral("Mission"))).Id;
    // Stamps from another day, so that a save writing the time into the record shows.
    execute_sql(_path, QStringLiteral("UPDATE answer_snippets SET CreatedAt='2000-01-01T00:00:00', "
                                      "UpdatedAt='2000-01-02T00:00:00'"));
    AnswerSnippet Snippet = *_store->get(Id);
    _store->delete_snippet(Id);
    Snippet.Label = QStringLiteral("Edited elsewhere");
    // Copied after the label is changed and before the failing save, so the comparison covers the
    // whole record: the edited label stays, and the save time must still read 2000-01-02.
    const AnswerSnippet Before = Snippet;
    EXPECT_THROW(_store->save(Snippet), AnswerStoreError);
    EXPECT_EQ(Snippet, Before);
    EXPECT_EQ(_store->count(DEFAULT_ORGANIZATION_ID), 0);

    // The table is empty at this point. A plain SQLite rowid would start again from 1 and give the
    // new snippet the deleted one's id, so a stale record could then overwrite a stranger's row.
    const AnswerSnippet Next = add(snippet(QStringLiteral("Next")));
    EXPECT_GT(*Next.Id, *Before.Id) << "a deleted id is never given out again";
}

TEST_P(AnswerStore, SearchMatchesWhatWasTypedLiterally) {
    // Neighbouring rows differ only where a LIKE wildcard would match. Unescaped, 50% would also
    // find \"500 kg\" and a_b would also find \"axb\". The other rows each hold their search text
    // in one place: the body for the backslash, the tags for \"fund\", the markup alone for
    // \"li>\".
    add(snippet(QStringLiteral("Yield rose 50% in two years")));
    add(snippet(QStringLiteral("Yield rose 500 kg")));
    add(snippet(QStringLiteral("file a_b")));
    add(snippet(QStringLiteral("file axb")));
    add(snippet(QStringLiteral("Share"), QStringLiteral("<p>see C:\\docs</p>")));
    add(snippet(QStringLiteral("Health camps")));
    add(snippet(QStringLiteral("\u00c9cole rurale")));
    add(snippet(QStringLiteral("Items"), QStringLiteral("<ul><li>one</li><li>two</li></ul>")));
    add(snippet(QStringLiteral("Budget"), QStringLiteral("<p>Costs</p>"), QString(), {QStringLiteral("funding")}));
    add(snippet(QStringLiteral("two  spaces"), QStringLiteral("<p>x</p>")));
    // Matches the 50% search but belongs to another organisation, so it must appear in no result
    // below, nor in the counts of 10.
    AnswerSnippet Foreign = snippet(QStringLiteral("Yield rose 50% elsewhere"));
    Foreign.OrganizationId = QStringLiteral("other");
    add(Foreign);

    const struct {
        const char* Search;
        QStringList Labels;
    } Cases[] = {
        {"50%", {QStringLiteral("Yield rose 50% in two years")}},
        {"a_b", {QStringLiteral("file a_b")}},
        {"\\", {QStringLiteral("Share")}},
        {"c:\\d", {QStringLiteral("Share")}},
        {"HEALTH", {QStringLiteral("Health camps")}},
        {"\u00e9cole", {}},  // case is ignored for A to Z only
        {"\u00c9cole", {QStringLiteral("\u00c9cole rurale")}},
        {"li>", {}},  // the markup is never searched
        {"fund", {QStringLiteral("Budget")}},
        {"  ", {QStringLiteral("two  spaces")}},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Search);
        // The search texts hold accented letters as UTF-8 bytes, so fromLatin1 would turn each
        // such letter into two characters. Blanks are passed on untrimmed: two spaces find only
        // the label that holds two in a row.
        QStringList Found = labels(_store->list_snippets(DEFAULT_ORGANIZATION_ID, QString::fromUtf8(Case.Search)));
        Found.sort();
        EXPECT_EQ(Found, Case.Labels);
    }
    // A search left out and a null one both mean no filter.
    EXPECT_EQ(_store->list_snippets(DEFAULT_ORGANIZATION_ID).size(), 10);
    EXPECT_EQ(_store->list_snippets(DEFAULT_ORGANIZATION_ID, QString()).size(), 10);
}

// The filter looks at the joined text and not at single tags. \"g, w\" therefore finds A, whose
// tags are stored as \"funding, water\", although no tag reads that way. An empty filter lets
// every snippet of the organisation through.
TEST_P(AnswerStore, TagFilterIsAnEscapedSubstringOfTheTagsText) {
    add(snippet(QStringLiteral("A"), QString(), QString(), {QStringLiteral("funding"), QStringLiteral("water")}));
    add(snippet(QStringLiteral("B"), QString(), QString(), {QStringLiteral("50% match")}));
    add(snippet(QStringLiteral("C"), QString(), QString(), {QStringLiteral("500 match")}));
    add(snippet(QStringLiteral("D"), QString(), QString(), {QStringLiteral("co_op")}));
    add(snippet(QStringLiteral("E"), QString(), QString(), {QStringLiteral("coxop")}));
    const struct {
        const char* Tag;
        QStringList Labels;
    } Cases[] = {
        {"fund", {QStringLiteral("A")}},
        {"50%", {QStringLiteral("B")}},
        {"co_op", {QStringLiteral("D")}},
        {"g, w", {QStringLiteral("A")}},
        {"", {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("E")}},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Tag);
        QStringList Found = labels(
            _store->list_snippets(DEFAULT_ORGANIZATION_ID, QString(), std::nullopt, QString::fromUtf8(Case.Tag)));
        // The snippets are saved within moments of one another and their order depends on stamps
        // and ids, so the empty filter's five labels are compared sorted.
        Found.sort();
        EXPECT_EQ(Found, Case.Labels);
    }
}

TEST_P(AnswerStore, GroupsAndOrdersBySectionUseAndRecency) {
    const qint64 Budget = *add(snippet(QStringLiteral("budget-used"), QString(), QStringLiteral("budget"))).Id;
    const qint64 BudgetNew = *add(snippet(QStringLiteral("budget-new"), QString(), QStringLiteral("budget"))).Id;
    const qint64 Any = *add(snippet(QStringLiteral("any"))).Id;
    const qint64 AnyTwin = *add(snippet(QStringLiteral("any-twin"))).Id;
    const qint64 Risk = *add(snippet(QStringLiteral("risk"), QString(), QStringLiteral("risk"))).Id;
    set_order(Budget, 5, QStringLiteral("2026-01-01T00:00:00"));
    set_order(BudgetNew, 0, QStringLiteral("2026-02-01T00:00:00"));
    set_order(Any, 7, QStringLiteral("2026-01-01T00:00:00"));
    set_order(AnyTwin, 7, QStringLiteral("2026-01-01T00:00:00"));  // equal: the higher id first
    set_order(Risk, 1, QStringLiteral("2026-01-01T00:00:00"));

    // The use count outranks the save time: budget-new has the latest stamp but no uses, so it
    // comes last. The counts along the list read 7, 7, 5, 1, 0.
    const QStringList All{QStringLiteral("any-twin"), QStringLiteral("any"), QStringLiteral("budget-used"),
                          QStringLiteral("risk"), QStringLiteral("budget-new")};
    EXPECT_EQ(labels(_store->list_snippets(DEFAULT_ORGANIZATION_ID)), All);
    // ANY_SECTION_KEY selects the snippets saved without a section. That differs from leaving the
    // argument out, which returns all sections.
    EXPECT_EQ(labels(_store->list_snippets(DEFAULT_ORGANIZATION_ID, QString(), ANY_SECTION_KEY)),
              (QStringList{QStringLiteral("any-twin"), QStringLiteral("any")}));
    EXPECT_EQ(labels(_store->list_snippets(DEFAULT_ORGANIZATION_ID, QString(), QStringLiteral("budget"))),
              (QStringList{QStringLiteral("budget-used"), QStringLiteral("budget-new")}));

    // Matching holds the section's own snippets first and those without a section after them, so
    // budget-new with 0 uses precedes any-twin with 7. An unknown key still gets the snippets
    // without a section. An empty key matches nothing, and Others then lists the ones without a
    // section last. Inside each of these groups the usual order applies.
    const struct {
        const char* Key;
        QStringList Matching;
        QStringList Others;
    } Cases[] = {
        {"budget",
         {QStringLiteral("budget-used"), QStringLiteral("budget-new"), QStringLiteral("any-twin"),
          QStringLiteral("any")},
         {QStringLiteral("risk")}},
        {"unknown",
         {QStringLiteral("any-twin"), QStringLiteral("any")},
         {QStringLiteral("budget-used"), QStringLiteral("risk"), QStringLiteral("budget-new")}},
        {"",
         {},
         {QStringLiteral("budget-used"), QStringLiteral("risk"), QStringLiteral("budget-new"),
          QStringLiteral("any-twin"), QStringLiteral("any")}},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Key);
        const SectionSnippets Groups =
            _store->snippets_for_section(DEFAULT_ORGANIZATION_ID, QString::fromLatin1(Case.Key));
        EXPECT_EQ(labels(Groups.Matching), Case.Matching);
        EXPECT_EQ(labels(Groups.Others), Case.Others);
    }
    // The search narrows both groups, ignoring case: risk would otherwise stand in Others, and the
    // snippets without a section in Matching.
    const SectionSnippets Searched =
        _store->snippets_for_section(DEFAULT_ORGANIZATION_ID, QStringLiteral("budget"), QStringLiteral("USED"));
    EXPECT_EQ(labels(Searched.Matching), QStringList{QStringLiteral("budget-used")});
    EXPECT_TRUE(Searched.Others.isEmpty());
}

// The tag health occurs in two snippets and is listed once, while healthcare stays a tag of its
// own. Snippet d has neither tags nor a section and adds no empty entry to either list, though it
// counts towards the 4.
TEST_P(AnswerStore, TagsKeysAndCountsStayWithinTheOrganisation) {
    add(snippet(QStringLiteral("a"), QString(), QStringLiteral("risk"),
                {QStringLiteral("water"), QStringLiteral("health")}));
    add(snippet(QStringLiteral("b"), QString(), QStringLiteral("budget"),
                {QStringLiteral("healthcare"), QStringLiteral("health"), QStringLiteral("education")}));
    add(snippet(QStringLiteral("c"), QString(), QStringLiteral("budget")));
    add(snippet(QStringLiteral("d")));
    AnswerSnippet Foreign = snippet(QStringLiteral("e"), QString(), QStringLiteral("cover"), {QStringLiteral("zinc")});
    Foreign.OrganizationId = QStringLiteral("other");
    add(Foreign);

    EXPECT_EQ(_store->all_tags(DEFAULT_ORGANIZATION_ID),
              (QStringList{QStringLiteral("education"), QStringLiteral("health"), QStringLiteral("healthcare"),
                           QStringLiteral("water")}));
    EXPECT_EQ(_store->section_keys(DEFAULT_ORGANIZATION_ID),
              (QStringList{QStringLiteral("budget"), QStringLiteral("risk")}));
    EXPECT_EQ(_store->count(DEFAULT_ORGANIZATION_ID), 4);
    EXPECT_EQ(_store->count(QStringLiteral("other")), 1);
    EXPECT_EQ(_store->count(QStringLiteral("nobody")), 0);
    EXPECT_TRUE(_store->all_tags(QStringLiteral("nobody")).isEmpty());
    EXPECT_EQ(labels(_store->list_snippets(QStringLiteral("other"))), QStringList{QStringLiteral("e")});
}

// Tags that are prefixes of one another, more of them than a short insertion sort
// handles, in code-point order: a character outside the Basic Multilingual Plane comes
// after U+FF5E although its first UTF-16 unit is smaller.
TEST_P(AnswerStore, AllTagsAreInCodePointOrderEveryTime) {
    const QStringList Stored{
        QStringLiteral("funding"),    QStringLiteral("fun"),
        QStringLiteral("healthcare"), QStringLiteral("csr act"),
        QStringLiteral("fund"),       QStringLiteral("health"),
        QStringLiteral("csr"),        QStringLiteral("\U0001F600 smile"),
        QStringLiteral("\uFF5E"),     QStringLiteral("edu"),
        QStringLiteral("education"),  QStringLiteral("educational"),
        QStringLiteral("water"),      QStringLiteral("water supply"),
        QStringLiteral("wat"),        QStringLiteral("a"),
        QStringLiteral("ab"),         QStringLiteral("abc"),
        QStringLiteral("\u00e9cole"), QStringLiteral("\u00e9co"),
        QStringLiteral("csr  act 2"),
    };
    // Deals the 21 tags out four to a snippet, the last snippet getting the single one left, so
    // the list has to be gathered and sorted across rows.
    for (qsizetype Start = 0; Start < Stored.size(); Start += 4) {
        add(snippet(QStringLiteral("s%1").arg(Start), QString(), QString(), Stored.mid(Start, 4)));
    }
    // \"csr  act 2\" was saved with two spaces and comes back with one. The accented words follow
    // water because U+00E9 lies above the ASCII letters; no language's alphabet is applied.
    const QStringList Expected{
        QStringLiteral("a"),          QStringLiteral("ab"),           QStringLiteral("abc"),
        QStringLiteral("csr"),        QStringLiteral("csr act"),      QStringLiteral("csr act 2"),
        QStringLiteral("edu"),        QStringLiteral("education"),    QStringLiteral("educational"),
        QStringLiteral("fun"),        QStringLiteral("fund"),         QStringLiteral("funding"),
        QStringLiteral("health"),     QStringLiteral("healthcare"),   QStringLiteral("wat"),
        QStringLiteral("water"),      QStringLiteral("water supply"), QStringLiteral("\u00e9co"),
        QStringLiteral("\u00e9cole"), QStringLiteral("\uFF5E"),       QStringLiteral("\U0001F600 smile"),
    };
    // Asks repeatedly so that an order varying from call to call would show. The ASSERT stops at
    // the first wrong run instead of reporting twenty.
    for (int Run = 0; Run < 20; ++Run) {
        ASSERT_EQ(_store->all_tags(DEFAULT_ORGANIZATION_ID), Expected) << "run " << Run;
    }
}

TEST_P(AnswerStore, RecordingAUseCountsWithoutTouchingTheSaveTime) {
    const AnswerSnippet Saved = add(snippet(QStringLiteral("Mission")));
    execute_sql(_path, QStringLiteral("UPDATE answer_snippets SET UpdatedAt='2000-01-01T00:00:00'"));
    // record_use returns the count after the increment, and 0 when no row has the id. The old
    // stamp set above would change if a use were treated as an edit.
    EXPECT_EQ(_store->record_use(*Saved.Id), 1);
    EXPECT_EQ(_store->record_use(*Saved.Id), 2);
    const AnswerSnippet Used = *_store->get(*Saved.Id);
    EXPECT_EQ(Used.UsedCount, 2);
    EXPECT_EQ(Used.UpdatedAt, QStringLiteral("2000-01-01T00:00:00"));
    EXPECT_EQ(_store->record_use(*Saved.Id + 100), 0);
}

// The lambda turns the parameter into the last part of the test name, which googletest requires to
// be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Databases, AnswerStore, ::testing::Values(DatabaseKind::ChainHead, DatabaseKind::StoreCreated),
                         [](const auto& Info) { return std::string(database_kind_name(Info.param)); });

class AnswerStoreSchema : public TempHomeTest {};

// Stores are built in inner scopes so that they are gone before the file is inspected. The first
// path lies in a folder the test does not make, so the store has to. For the chain's database,
// equal dumps before and after show that opening a store on it alters nothing.
TEST_F(AnswerStoreSchema, CreatesTheTableAndIndexesOrLeavesTheChainsAlone) {
    const QString Fresh = home() + QStringLiteral("/new/proposals.db");
    { const AnswerRepository Store(Fresh); }
    {
        SqliteConnection Connection(Fresh, SqliteConnection::OpenMode::ReadOnly);
        EXPECT_EQ(actual_columns(Connection, QStringLiteral("answer_snippets")),
                  expected_columns(head_table("answer_snippets")));
        // value gives an empty string for an unknown name, so an absent index fails the comparison
        // too.
        const QMap<QString, QString> Indexes = named_indexes(Connection);
        EXPECT_EQ(Indexes.value(QStringLiteral("idx_answer_snippets_org")),
                  QStringLiteral("answer_snippets(OrganizationId)"));
        EXPECT_EQ(Indexes.value(QStringLiteral("idx_answer_snippets_section")),
                  QStringLiteral("answer_snippets(OrganizationId,SectionKey)"));
    }
    const QString Chain = prepare_database(home(), DatabaseKind::ChainHead);
    const QStringList Before = database_dump(Chain);
    { const AnswerRepository Store(Chain); }
    EXPECT_EQ(database_dump(Chain), Before);
}

// The order matters because escaping adds backslashes. Were % handled first, 50% would become
// 50\\% and the backslash step would double that to 50\\\\%, a literal backslash followed by a
// live wildcard. Empty text gives %%, which matches whatever text a column holds.
TEST(LikeTerm, EscapesBackslashFirstThenWildcards) {
    const struct {
        const char* Text;
        const char* Pattern;
    } Cases[] = {
        {"", "%%"}, {"50%", "%50\\%%"}, {"a_b", "%a\\_b%"}, {"c:\\x", "%c:\\\\x%"}, {"\\%_", "%\\\\\\%\\_%"},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(like_term(QString::fromLatin1(Case.Text)), QString::fromLatin1(Case.Pattern)) << Case.Text;
    }
}
