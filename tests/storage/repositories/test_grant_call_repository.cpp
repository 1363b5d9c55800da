/*
 * Runs GrantCallRepository against real SQLite files and checks both what it returns and what it
 * leaves in the table. Tests save calls through the repository, then use raw SQL to read columns,
 * set time stamps or damage a row, since the repository offers no way to do that here. The
 * GrantCallStore tests are parameterised and run through the instantiation near the end.
 * GrantCallOlderTable stands apart because it must build an outdated table before the repository
 * first opens the file.
 */
#include <gtest/gtest.h>
#include <QFile>

#include "storage/repositories/grant_call_repository.h"
#include "tests/storage/repositories/store_test_support.h"

namespace {

// Builds a call whose texts hold accents, quotes, line breaks and an emoji, so that a fault in
// escaping or encoding shows up in the round trip. Id and UpdatedAt stay unset because the store
// supplies them.
GrantCall full_call() {
    GrantCall Call;
    Call.Title = QStringLiteral("Sant\u00e9 rurale \u2014 appel 2027");
    Call.DonorName = QStringLiteral("Fondation \u00c9clair");
    Call.FocusAreas = {QStringLiteral("Sant\u00e9"), QStringLiteral("Water \U0001F4A7")};
    Call.MaxFunding = QStringLiteral("up to \u20ac50,000");
    Call.MaxFundingAmount = 50000.0;
    Call.MaxFundingCurrency = QStringLiteral("EUR");
    Call.MinFundingAmount = 5000.0;
    Call.Deadline = QDate(2027, 2, 28);
    Call.DeadlineTime = QStringLiteral("23:59 CEST");
    Call.RequiredDocuments = {QStringLiteral("Audit 2025"), QStringLiteral("Budget")};
    Call.Description = QStringLiteral("Clinics in \"remote\" districts.");
    Call.KeyPoints = QStringLiteral("Two years\nCo-funding 10%");
    Call.SourceText = QStringLiteral("Sant\u00e9 rurale \u2014 appel 2027\n\n- Cliniques mobiles\n- Eau potable\n");
    Call.Checklist = {make_checklist_item(QStringLiteral("Audit 2025"), QStringLiteral("Document"),
                                          QStringLiteral("missing"), QString(), false),
                      make_checklist_item(QStringLiteral("Registered \u2265 3 years"), QStringLiteral("Eligibility"),
                                          QStringLiteral("met"), QStringLiteral("Since 1998"), true)};
    Call.Sdgs = {QStringLiteral("3 Good Health & Well-being"), QStringLiteral("6 Clean Water & Sanitation")};
    Call.IsSdgSelectionManual = true;
    Call.Status = GRANT_CALL_STATUS_SAVED;
    Call.OrganizationId = QStringLiteral("org-1");
    return Call;
}

// With only a title given, this is a draft of the default organisation, which is what
// list_unedited_drafts looks for by default.
GrantCall titled(const QString& Title, const QString& OrganizationId = DEFAULT_ORGANIZATION_ID,
                 const QString& Status = GRANT_CALL_STATUS_DRAFT) {
    GrantCall Call;
    Call.Title = Title;
    Call.OrganizationId = OrganizationId;
    Call.Status = Status;
    return Call;
}

QStringList titles(const QList<GrantCall>& Calls) {
    QStringList Titles;
    for (const GrantCall& Call : Calls) {
        Titles << Call.Title;
    }
    return Titles;
}

// An earlier shape of the table, without columns such as OrganizationId, Sdgs, SourceText and
// MaxFundingAmount. The repository has to add them when it opens the file.
const QString OLD_TABLE = QStringLiteral(
    "CREATE TABLE grant_calls (Id INTEGER PRIMARY KEY AUTOINCREMENT, Title TEXT NOT NULL, DonorName TEXT,"
    " FocusAreas TEXT, MaxFunding TEXT, Deadline TEXT, RequiredDocuments TEXT, KeyPoints TEXT, Checklist TEXT,"
    " Status TEXT NOT NULL DEFAULT 'draft', CreatedAt TEXT NOT NULL, UpdatedAt TEXT NOT NULL)");

}  // namespace

class GrantCallStore : public StoreTest {
protected:
    // The column name is put into the SQL text because SQLite cannot bind identifiers; the Id is
    // bound. NULL comes back as an empty string, so tests that care about NULL call sql_value and
    // isNull instead.
    QString column_text(qint64 Id, const char* Column) const {
        return sql_value(QStringLiteral("SELECT %1 FROM grant_calls WHERE Id = ?").arg(QLatin1String(Column)), {Id})
            .toString();
    }
    // Replaces the clock times written by save, so that tests of ordering and of edited drafts
    // need not wait for a second to pass.
    void set_stamps(qint64 Id, const char* CreatedAt, const char* UpdatedAt) const {
        run_sql(QStringLiteral("UPDATE grant_calls SET CreatedAt = ?, UpdatedAt = ? WHERE Id = ?"),
                {QString::fromLatin1(CreatedAt), QString::fromLatin1(UpdatedAt), Id});
    }
};

TEST_P(GrantCallStore, CreatesItsTableOnceWithEveryColumnAndTheIndex) {
    const GrantCallRepository Store(_db_path);
    expect_head_columns("grant_calls");
    {
        // The inner scope closes this read-only connection before the next save writes to the same
        // file.
        SqliteConnection Connection(_db_path, SqliteConnection::OpenMode::ReadOnly);
        EXPECT_EQ(named_indexes(Connection).value(QStringLiteral("ix_grant_calls_organization")),
                  QStringLiteral("grant_calls(OrganizationId)"));
    }
    Store.save(titled(QStringLiteral("Kept")));
    const QStringList Before = database_dump(_db_path);
    // Opening a second repository on a finished table must change nothing, so creation has to be
    // repeatable.
    const GrantCallRepository Again(_db_path);
    EXPECT_EQ(database_dump(_db_path), Before);
    if (starts_at_head()) {
        expect_head_schema(_db_path);
    }
}

TEST_P(GrantCallStore, EveryFieldRoundTripsWithListsAsCompactAsciiJson) {
    const GrantCallRepository Store(_db_path);
    const GrantCall Call = full_call();
    const qint64 Id = Store.save(Call);
    // save leaves its argument alone and returns the new Id. A caller must store that Id in the
    // call, or the next save inserts another row.
    EXPECT_FALSE(Call.Id.has_value());

    const std::optional<GrantCall> Read = Store.get_by_id(Id);
    ASSERT_TRUE(Read.has_value());
    ASSERT_TRUE(Read->UpdatedAt.has_value());
    EXPECT_EQ(Read->UpdatedAt->toString(Qt::ISODate), column_text(Id, "UpdatedAt"));
    // The stamp comes from the local clock at the time of saving, so a few seconds of tolerance
    // are allowed, and the expected call below borrows the value that was read.
    EXPECT_LE(qAbs(Read->UpdatedAt->secsTo(QDateTime::currentDateTime())), 5);
    GrantCall Expected = Call;
    Expected.Id = Id;
    Expected.UpdatedAt = Read->UpdatedAt;
    EXPECT_EQ(*Read, Expected);

    EXPECT_EQ(column_text(Id, "FocusAreas"), QStringLiteral("[\"Sant\\u00e9\", \"Water \\ud83d\\udca7\"]"));
    EXPECT_EQ(column_text(Id, "Checklist"),
              QStringLiteral("[{\"Text\": \"Audit 2025\", \"Category\": \"Document\", \"Status\": \"missing\","
                             " \"Reason\": \"\", \"IsConfirmed\": false}, {\"Text\": \"Registered \\u2265 3 years\","
                             " \"Category\": \"Eligibility\", \"Status\": \"met\", \"Reason\": \"Since 1998\","
                             " \"IsConfirmed\": true}]"));
    EXPECT_EQ(column_text(Id, "Title"), Call.Title);  // plain text columns stay as they are
    EXPECT_EQ(column_text(Id, "Deadline"), QStringLiteral("2027-02-28"));
    // An insert writes the same stamp to both columns. list_unedited_drafts depends on this, since
    // equal stamps are how it recognises a draft that was not edited.
    EXPECT_EQ(column_text(Id, "CreatedAt"), column_text(Id, "UpdatedAt"));
    EXPECT_TRUE(LOCAL_STAMP.match(column_text(Id, "CreatedAt")).hasMatch());

    // A second save of a record without Id is a second row.
    EXPECT_EQ(Store.save(Call), Id + 1);

    // An update replaces every written column and leaves CreatedAt.
    set_stamps(Id, "2020-01-01T00:00:00", "2020-01-01T00:00:00");
    // The empty organisation is stored as the default one, which is why the expected value is
    // changed before the comparison.
    GrantCall Emptied = titled(QStringLiteral("Emptied"), QString());
    Emptied.Id = Id;
    EXPECT_EQ(Store.save(Emptied), Id);
    Emptied.OrganizationId = DEFAULT_ORGANIZATION_ID;
    Emptied.UpdatedAt = Store.get_by_id(Id)->UpdatedAt;
    EXPECT_EQ(Store.get_by_id(Id), Emptied);
    EXPECT_EQ(column_text(Id, "CreatedAt"), QStringLiteral("2020-01-01T00:00:00"));
    // A missing deadline or amount is stored as NULL, so an update really clears the old value
    // instead of leaving 2027-02-28 or 50000 behind.
    EXPECT_TRUE(sql_value(QStringLiteral("SELECT Deadline FROM grant_calls WHERE Id = ?"), {Id}).isNull());
    EXPECT_TRUE(sql_value(QStringLiteral("SELECT MaxFundingAmount FROM grant_calls WHERE Id = ?"), {Id}).isNull());
}

TEST_P(GrantCallStore, SavingACallWhoseRowIsGoneRaisesAndWritesNothing) {
    const GrantCallRepository Store(_db_path);
    GrantCall Call = titled(QStringLiteral("Deleted meanwhile"));
    Call.Id = Store.save(Call);
    Store.delete_grant_call(*Call.Id);
    const QStringList Before = database_dump(_db_path);
    // A set Id means update, even when it is 0; only a call without an Id is inserted. If no row
    // matches, save throws instead of quietly creating one, so a deleted call cannot come back.
    for (const qint64 Id : {*Call.Id, qint64(0), qint64(999)}) {
        Call.Id = Id;
        EXPECT_THROW(Store.save(Call), GrantCallStoreError) << Id;
    }
    EXPECT_EQ(database_dump(_db_path), Before);
    EXPECT_FALSE(Store.get_by_id(999).has_value());
}

// The five calls differ in one respect each: "edited" has an UpdatedAt one second after CreatedAt,
// "kept" has equal stamps but the saved status, and "foreign" belongs to another organisation.
// That leaves "untouched" and "same second" as unedited drafts of the default organisation.
TEST_P(GrantCallStore, OrganisationListsCountsAndUneditedDrafts) {
    const GrantCallRepository Store(_db_path);
    const qint64 Untouched = Store.save(titled(QStringLiteral("untouched"), QString()));  // stored as default
    const qint64 Edited = Store.save(titled(QStringLiteral("edited")));
    const qint64 Kept = Store.save(titled(QStringLiteral("kept"), DEFAULT_ORGANIZATION_ID, GRANT_CALL_STATUS_SAVED));
    const qint64 Foreign = Store.save(titled(QStringLiteral("foreign"), QStringLiteral("org-2")));
    const qint64 SameSecond = Store.save(titled(QStringLiteral("same second")));
    set_stamps(Untouched, "2026-05-01T09:00:00", "2026-05-01T09:00:00");
    set_stamps(Edited, "2026-05-01T09:00:00", "2026-05-01T09:00:01");
    set_stamps(Kept, "2026-05-01T08:00:00", "2026-05-01T08:00:00");
    set_stamps(Foreign, "2026-05-01T09:00:00", "2026-05-01T09:00:00");
    set_stamps(SameSecond, "2026-05-01T09:00:00", "2026-05-01T09:00:00");

    const QStringList Drafts = {QStringLiteral("untouched"), QStringLiteral("same second")};
    EXPECT_EQ(titles(Store.list_unedited_drafts()), Drafts);
    EXPECT_EQ(titles(Store.list_unedited_drafts(QString())), Drafts);  // empty means the default organisation
    EXPECT_EQ(titles(Store.list_unedited_drafts(QStringLiteral("org-2"))), QStringList{QStringLiteral("foreign")});
    // Organisation ids are compared with case, so "DEFAULT" does not match the default one.
    EXPECT_TRUE(Store.list_unedited_drafts(QStringLiteral("DEFAULT")).isEmpty());

    // Oldest first; calls inserted in the same second by Id.
    EXPECT_EQ(titles(Store.list_by_organization()),
              (QStringList{QStringLiteral("kept"), QStringLiteral("untouched"), QStringLiteral("edited"),
                           QStringLiteral("same second")}));
    EXPECT_EQ(Store.count_by_organization(), 4);
    EXPECT_EQ(Store.count_by_organization(QStringLiteral("org-2")), 1);
    // The empty text is looked up as it is, and save never stores it.
    EXPECT_TRUE(Store.list_by_organization(QString()).isEmpty());
    EXPECT_EQ(Store.count_by_organization(QString()), 0);

    // Most recently updated first.
    EXPECT_EQ(titles(Store.list_all()).first(), QStringLiteral("edited"));
    EXPECT_EQ(titles(Store.list_all()).last(), QStringLiteral("kept"));

    // Only the listed ids that are still unedited drafts of the organisation go.
    EXPECT_EQ(Store.delete_unedited_drafts(QString(), {SameSecond, Edited, Kept, Foreign, Untouched, SameSecond, 999}),
              (QList<qint64>{Untouched, SameSecond}));
    EXPECT_EQ(titles(Store.list_by_organization()), (QStringList{QStringLiteral("kept"), QStringLiteral("edited")}));
    EXPECT_EQ(Store.count_by_organization(QStringLiteral("org-2")), 1);
}

TEST_P(GrantCallStore, StoredListTextsThatMeanNoItems) {
    const GrantCallRepository Store(_db_path);
    const qint64 Id = Store.save(full_call());
    // QVariant() binds SQL NULL. All four forms must read as an empty list and not as a damaged
    // row.
    for (const QVariant& Stored : {QVariant(QStringLiteral("[]")), QVariant(), QVariant(QString::fromLatin1("")),
                                   QVariant(QStringLiteral("null"))}) {
        // ?1 appears four times but is bound once, so the list columns receive the same text.
        run_sql(QStringLiteral("UPDATE grant_calls SET FocusAreas = ?1, RequiredDocuments = ?1, Checklist = ?1,"
                               " Sdgs = ?1 WHERE Id = ?2"),
                {Stored, Id});
        const GrantCall Read = *Store.get_by_id(Id);
        const std::string Label = Stored.isNull() ? "NULL" : Stored.toString().toStdString();
        EXPECT_TRUE(Read.FocusAreas.isEmpty()) << Label;
        EXPECT_TRUE(Read.RequiredDocuments.isEmpty()) << Label;
        EXPECT_TRUE(Read.Checklist.isEmpty()) << Label;
        EXPECT_TRUE(Read.Sdgs.isEmpty()) << Label;
    }
}

// One damaged row must not hide the others: lists leave it out and log its Id, while get_by_id
// throws because the caller asked for that very row.
TEST_P(GrantCallStore, AnUnreadableRowIsSkippedInListsAndLogged) {
    const GrantCallRepository Store(_db_path);
    // In turn: a date that is not in ISO form, JSON cut short, an object where a list is needed,
    // and a bare number.
    const struct {
        const char* Column;
        const char* Stored;
    } Damage[] = {
        {"Deadline", "31/12/2026"},
        {"FocusAreas", "[\"unclosed\""},
        {"Checklist", "{\"Text\": \"not a list\"}"},
        {"Sdgs", "5"},
    };
    for (const auto& Case : Damage) {
        const qint64 Good = Store.save(titled(QStringLiteral("good")));
        const qint64 Bad = Store.save(titled(QStringLiteral("bad")));
        run_sql(QStringLiteral("UPDATE grant_calls SET %1 = ? WHERE Id = ?").arg(QLatin1String(Case.Column)),
                {QString::fromLatin1(Case.Stored), Bad});

        EXPECT_EQ(titles(Store.list_all()), QStringList{QStringLiteral("good")}) << Case.Column;
        EXPECT_EQ(titles(Store.list_by_organization()), QStringList{QStringLiteral("good")}) << Case.Column;
        EXPECT_EQ(titles(Store.list_unedited_drafts()), QStringList{QStringLiteral("good")}) << Case.Column;
        EXPECT_THROW(Store.get_by_id(Bad), GrantCallStoreError) << Case.Column;
        EXPECT_TRUE(crash_log().contains(QStringLiteral("grant call %1").arg(Bad))) << Case.Column;
        // Deleting works on an unreadable row too. It also empties the table, so the next case
        // again expects exactly one good call.
        EXPECT_EQ(Store.delete_many({Good, Bad}), 2);
    }

    // A time stamp that does not parse only leaves UpdatedAt empty.
    const qint64 Id = Store.save(titled(QStringLiteral("odd stamp")));
    run_sql(QStringLiteral("UPDATE grant_calls SET UpdatedAt = 'yesterday' WHERE Id = ?"), {Id});
    const std::optional<GrantCall> Read = Store.get_by_id(Id);
    ASSERT_TRUE(Read.has_value());
    EXPECT_FALSE(Read->UpdatedAt.has_value());
    EXPECT_EQ(Store.list_all().size(), 1);
}

TEST_P(GrantCallStore, DeleteManyCountsTheRowsThatWent) {
    const GrantCallRepository Store(_db_path);
    const qint64 First = Store.save(titled(QStringLiteral("first")));
    const qint64 Second = Store.save(titled(QStringLiteral("second")));
    const qint64 Third = Store.save(titled(QStringLiteral("third")));

    // Of five entries two rows go: the empty Id is skipped, the repeated First counts once and 999
    // matches nothing.
    EXPECT_EQ(Store.delete_many({First, std::nullopt, First, 999, Second}), 2);
    EXPECT_EQ(titles(Store.list_all()), QStringList{QStringLiteral("third")});
    // Deleting an unknown Id is not an error, unlike saving to one.
    Store.delete_grant_call(999);
    Store.delete_grant_call(Third);
    EXPECT_TRUE(Store.list_all().isEmpty());
    // Ids are never handed out again.
    EXPECT_EQ(Store.save(titled(QStringLiteral("fourth"))), Third + 1);

    // Nothing to delete opens no database at all.
    ASSERT_TRUE(QFile::remove(_db_path));
    EXPECT_EQ(Store.delete_many({}), 0);
    EXPECT_EQ(Store.delete_many({std::nullopt, std::nullopt}), 0);
    EXPECT_FALSE(QFile::exists(_db_path));
}

// TEST_P bodies run only for an instantiated fixture; without this line none of the GrantCallStore
// tests would execute.
INSTANTIATE_STORE_TESTS(GrantCallStore);

class GrantCallOlderTable : public TempHomeTest {};

TEST_F(GrantCallOlderTable, GainsTheMissingColumnsAndItsRowsReadWithTheirDefaults) {
    const QString DbPath = home() + QStringLiteral("/old.db");
    {
        // This connection must close at the end of the scope, before the repository alters the
        // table.
        SqliteConnection Connection(DbPath);
        Connection.exec(OLD_TABLE);
        // The stamp 't' is no valid time, so UpdatedAt reads as empty and the row is still listed.
        // The NULL texts must read as empty values.
        Connection.execute(
            QStringLiteral("INSERT INTO grant_calls (Title, DonorName, FocusAreas, CreatedAt,"
                           " UpdatedAt) VALUES ('Old call', NULL, NULL, 't', 't')"));
        // One newer column already there: the others still follow in their order.
        Connection.exec(QStringLiteral("ALTER TABLE grant_calls ADD COLUMN OrganizationId TEXT DEFAULT 'default'"));
    }
    // The constructor itself upgrades the table; no separate call is needed before reading.
    const GrantCallRepository Store(DbPath);
    {
        SqliteConnection Connection(DbPath, SqliteConnection::OpenMode::ReadOnly);
        for (const ExpectedTable& Table : head_tables()) {
            if (QString::fromLatin1(Table.Name) == QLatin1String("grant_calls")) {
                EXPECT_EQ(actual_columns(Connection, QStringLiteral("grant_calls")), expected_columns(Table));
            }
        }
        EXPECT_TRUE(named_indexes(Connection).contains(QStringLiteral("ix_grant_calls_organization")));
    }
    const QList<GrantCall> Calls = Store.list_all();
    ASSERT_EQ(Calls.size(), 1);
    // The old row gets its status and organisation from the column defaults, which match those of
    // titled(). As the first row of the table it has Id 1.
    GrantCall Expected = titled(QStringLiteral("Old call"));
    Expected.Id = 1;
    EXPECT_EQ(Calls.at(0), Expected);
}
