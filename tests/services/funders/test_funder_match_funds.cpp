/*
 * Checks the path from a catalogue of funds to stored grant calls. Date reading, name keys and
 * list merging come first, then the selection by country, the 20-key record of a fund and the
 * sorting of intake rows. The later tests build a draft from a record and decide whether a stored
 * call already covers a fund. The EnsureFundCalls tests join these steps on a real repository in a
 * temporary home: an existing call is reused, and a new one is made only where writing is allowed
 * and, unless told otherwise, a page has been read.
 */
#include <gtest/gtest.h>

#include "services/funders/funder_match.h"
#include "storage/repositories/grant_call_repository.h"
#include "tests/support/temp_home.h"

using namespace funder_match;

namespace {

// The defaults give an open call for Kenya with a fixed funder and no deadline, so a test states
// only what it is about.
FundCall fund(const QString& Id, const QString& Name, const QStringList& Countries = {"KE"},
              const QString& Deadline = QString()) {
    FundCall Call;
    Call.Id = Id;
    Call.FundName = Name;
    Call.FunderName = QStringLiteral("Lake Basin Trust");
    Call.Kind = QStringLiteral("grant");
    Call.EligibleCountries = Countries;
    Call.Deadline = Deadline;
    return Call;
}

QStringList names_of(const QList<FundCall>& Calls) {
    QStringList Names;
    for (const FundCall& Call : Calls) {
        Names.append(Call.FundName);
    }
    return Names;
}

QStringList names_of(const QList<FundIntake>& Rows) {
    QStringList Names;
    for (const FundIntake& Row : Rows) {
        Names.append(Row.Fund.FundName);
    }
    return Names;
}

TEST(IsoDate, ReadsTheThreeIsoFormsAndNothingElse) {
    // Calendar and week dates are read with all dashes or with none; a mix is refused. A week
    // without a day means its Monday, so "2026-W50" is 7 December 2026. Nothing is trimmed, and a
    // time part or digits outside ASCII make the text no date.
    const QList<QPair<QString, std::optional<QDate>>> Cases = {
        {"2026-12-14", QDate(2026, 12, 14)},
        {"20261214", QDate(2026, 12, 14)},
        {"2026-W50-1", QDate(2026, 12, 7)},
        {"2026W501", QDate(2026, 12, 7)},
        {"2026-W50", QDate(2026, 12, 7)},
        {"2026W507", QDate(2026, 12, 13)},
        {"2026-W01-1", QDate(2025, 12, 29)},  // the week year begins in December
        {"2026-W53-1", QDate(2026, 12, 28)},  // 2026 has 53 weeks
        {"2025-W53-1", std::nullopt},         // 2025 has 52
        {"2026-W50-8", std::nullopt},
        {"2026-W00-1", std::nullopt},
        {"2026-W501", std::nullopt},  // dashes used once only
        {"2026W50-1", std::nullopt},
        {"2026-1214", std::nullopt},
        {"202612-14", std::nullopt},
        {"2026-02-30", std::nullopt},
        {"2024-02-29", QDate(2024, 2, 29)},
        {"0000-01-01", std::nullopt},
        {"2026-12-14T10:00", std::nullopt},
        {" 2026-12-14", std::nullopt},
        {"2026-12-14 ", std::nullopt},
        {"2026-1-05", std::nullopt},
        {QString::fromUtf8("２０２６-12-14"), std::nullopt},  // full-width digits
        {"14 Dec 2026", std::nullopt},
        {"soon", std::nullopt},
        {"", std::nullopt},
        {QString(), std::nullopt},
    };
    for (const auto& [Text, Expected] : Cases) {
        EXPECT_EQ(_iso_date(Text), Expected) << Text.toStdString();
    }
    // The same digits are a date as text but not as a number: a JSON value has to be a string.
    EXPECT_EQ(_iso_date(JsonValue(20261214)), std::nullopt);
    EXPECT_EQ(_iso_date(JsonValue()), std::nullopt);
    EXPECT_EQ(_iso_date(JsonValue("2026-12-14")), QDate(2026, 12, 14));
}

TEST(FormatCallDate, DayMonthAbbreviationYearOrNothing) {
    // Week dates are accepted here too, and the day loses its leading zero. Unreadable text gives
    // an empty string and is not passed through.
    const QList<QPair<QString, QString>> Cases = {
        {"2026-12-14", "14 Dec 2026"},
        {"2026-01-05", "5 Jan 2026"},
        {"2026-W50-1", "7 Dec 2026"},
        {"", ""},
        {QString(), ""},
        {"word", ""},
        {"2026-12-14T09:00:00", ""},
        {" 2026-12-14", ""},
        {"2026-02-30", ""},
    };
    for (const auto& [Iso, Expected] : Cases) {
        EXPECT_EQ(format_call_date(Iso), Expected) << Iso.toStdString();
    }
}

TEST(FundsForCountry, OpenCallsOfTheCountryLocalFirstByFoldedName) {
    const QDate Today(2026, 12, 14);
    // A call is open through the day of its deadline, so "today" stays and "past" goes. A deadline
    // that cannot be read, such as "mid December", does not close a call.
    const QList<FundCall> Catalog = {
        fund("w1", "Aardvark World Prize", {"*"}),
        fund("l1", "beta", {"KE"}),
        fund("both", "Both Fund", {"KE", "*"}),
        fund("l2", "Alpha", {"KE", "UG"}),
        fund("today", "Closes Today", {"KE"}, "2026-12-14"),
        fund("past", "Closed Yesterday", {"KE"}, "2026-12-13"),
        fund("odd", "Odd Deadline", {"KE"}, "mid December"),
        fund("ug", "Uganda Only", {"UG"}),
        fund("pastw", "Past World", {"*"}, "2026-01-01"),
    };
    // Local calls come first, then worldwide ones, each group by folded name, which puts "Alpha"
    // before "beta". "Both Fund" lists KE and the star and is sorted with the worldwide calls.
    const QStringList Kenya = {"Alpha", "beta", "Closes Today", "Odd Deadline", "Aardvark World Prize", "Both Fund"};
    EXPECT_EQ(names_of(funds_for_country("KE", Catalog, Today)), Kenya);
    EXPECT_EQ(names_of(funds_for_country(" ke ", Catalog, Today)), Kenya);
    EXPECT_EQ(names_of(funds_for_country("FR", Catalog, Today)), QStringList({"Aardvark World Prize", "Both Fund"}));
    // Without a country nothing is returned, not even the worldwide calls.
    for (const QString& Empty : {QString(), QString(""), QString(" \t")}) {
        EXPECT_TRUE(funds_for_country(Empty, Catalog, Today).isEmpty());
    }
    // No catalogue at all selects the shipped one, which is different from passing an empty list.
    // The early day keeps deadlines after it from closing calls.
    EXPECT_FALSE(funds_for_country("KE", std::nullopt, QDate(2000, 1, 1)).isEmpty());  // the shipped list
}

TEST(FundsForCountry, EqualFoldedNamesKeepCatalogueOrder) {
    // All three names fold to "strasse fund", so only a stable sort keeps a, b, c. The ids are
    // compared because they show the order directly.
    const QList<FundCall> Catalog = {fund("a", "STRASSE Fund"), fund("b", QString::fromUtf8("Straße Fund")),
                                     fund("c", "strasse fund")};
    QStringList Ids;
    for (const FundCall& Call : funds_for_country("KE", Catalog, QDate(2026, 1, 1))) {
        Ids.append(Call.Id);
    }
    EXPECT_EQ(Ids, QStringList({"a", "b", "c"}));
}

TEST(NameKey, PunctuationSpacingCaseAndTrailingYears) {
    // Years are removed only at the end, as separate words and repeatedly: "Fund 2025 2026 2027"
    // becomes "fund". A name that is nothing but a year keeps it, since the key would otherwise be
    // empty, and 1850 is not taken for a year. Punctuation turns into a space, so "Sea-Level"
    // matches "Sea Level".
    const QList<QPair<QString, QString>> Cases = {
        {"Coastal Residency Programme 2027", "coastal residency programme"},
        {"Coastal Residency Programme", "coastal residency programme"},
        {"Fund 2025/26", "fund"},
        {"Fund 2025-2026", "fund"},
        {"Fund 2025 2026 2027", "fund"},
        {"Sea-Level Global Competition", "sea level global competition"},
        {"  Water   Fund\t", "water fund"},
        {QString::fromUtf8("Straße Fund"), "strasse fund"},
        {"Fund 1850", "fund 1850"},
        {"Fund2026", "fund2026"},
        {"2026", "2026"},
        {"?!", ""},
        {"", ""},
    };
    for (const auto& [Name, Expected] : Cases) {
        EXPECT_EQ(_name_key(Name), Expected) << Name.toStdString();
    }
}

TEST(MergeFundLists, ShippedFirstFeedRowsOnlyWhenNew) {
    // Shipped rows are taken as they are, even when two share the id s1; only feed rows are
    // checked for repeats.
    const QList<FundCall> Shipped = {fund("s1", "Coastal Residency Programme"), fund("s2", "Water Fund 2026"),
                                     fund("s1", "Same Id Shipped")};
    // A feed row is compared with the shipped rows and also with feed rows already accepted.
    // "FUND" falls to "Fund 2025-26" because both have the key "fund", and the second f4 falls by
    // its id.
    const QList<FundCall> Feed = {
        fund("s1", "Different Name"),                    // id already shipped
        fund("f1", "Coastal Residency Programme 2027"),  // same name key
        fund("f2", "Water Fund"),                        // shipped name carries the year
        fund("f3", "..."),                               // no name key
        fund("f4", "Fund 2025-26"),
        fund("f5", "FUND"),  // same key as the row before
        fund("f4", "Another Name"),
        fund("f6", "New Listing"),
    };
    EXPECT_EQ(names_of(merge_fund_lists(Shipped, Feed)),
              QStringList({"Coastal Residency Programme", "Water Fund 2026", "Same Id Shipped", "Fund 2025-26",
                           "New Listing"}));
}

TEST(FundRecord, CatalogueRecordHasTheTwentyKeysInOrder) {
    FundCall Call = fund("f1", "Water Fund");
    Call.DetailUrl = "https://funder.example.org/water";
    Call.Summary = "Wells.";
    Call.OpenedOn = "2026-10-01";
    Call.ListedOn = "2026-10-02";
    Call.SourceName = "Listing";
    Call.Deadline = "2026-12-14";
    Call.Duration = "8 months";
    Call.DurationDays = 240;
    // Unset fields are still present, as empty strings or empty arrays, so a reader can rely on
    // the keys being there.
    const JsonValue Expected(JsonValue::Object{
        {"fund_id", "f1"},
        {"fund_name", "Water Fund"},
        {"funder_name", "Lake Basin Trust"},
        {"kind", "grant"},
        {"detail_url", "https://funder.example.org/water"},
        {"source_url", ""},
        {"source_kind", ""},
        {"opened_on", "2026-10-01"},
        {"listed_on", "2026-10-02"},
        {"source_name", "Listing"},
        {"deadline", "2026-12-14"},
        {"duration", "8 months"},
        {"duration_days", 240},
        {"description", "Wells."},
        {"eligibility", ""},
        {"funding", ""},
        {"focus_areas", JsonValue::array()},
        {"required_documents", JsonValue::array()},
        {"requirements", ""},
        {"attachments", JsonValue::array()},
    });
    EXPECT_EQ(catalog_record(Call), Expected);
    // A missing duration is null, which keeps it apart from a real 0, while a missing date is an
    // empty string.
    EXPECT_TRUE(catalog_record(fund("f2", "No Days")).value("duration_days").is_null());
    EXPECT_TRUE(catalog_record(fund("f2", "No Days")).value("opened_on").is_string());
}

TEST(FundRecord, MergedRecordLaysNonEmptyPageValuesOver) {
    FundCall Call = fund("f1", "Water Fund", {"KE"}, "2026-12-14");
    Call.DurationDays = 240;
    Call.ListedOn = "2026-10-02";
    // Both a null value and an empty object count as having no page, and the catalogue record
    // comes back unchanged.
    EXPECT_EQ(merged_record(Call, JsonValue()), catalog_record(Call));
    EXPECT_EQ(merged_record(Call, JsonValue::object()), catalog_record(Call));

    JsonValue Page = JsonValue::object();
    Page.insert("deadline", "");
    // Zero is not treated as empty, so it replaces the 240 days of the catalogue, while the empty
    // deadline above leaves 2026-12-14 in place.
    Page.insert("duration_days", 0);
    Page.insert("required_documents", JsonValue::array());
    Page.insert("focus_areas", JsonValue(JsonValue::Array{"Water", "Health"}));
    Page.insert("eligibility", "Registered NGOs");
    Page.insert("source_kind", "pdf");
    // The name and the listing date belong to the catalogue: the page cannot change them even with
    // a non-empty value.
    Page.insert("fund_name", "Renamed");
    Page.insert("listed_on", "2020-01-01");
    const JsonValue Record = merged_record(Call, Page);
    EXPECT_EQ(Record.value("deadline"), JsonValue("2026-12-14"));
    EXPECT_EQ(Record.value("duration_days"), JsonValue(0));
    EXPECT_EQ(Record.value("required_documents"), JsonValue::array());
    EXPECT_EQ(Record.value("focus_areas"), JsonValue(JsonValue::Array{"Water", "Health"}));
    EXPECT_EQ(Record.value("eligibility"), JsonValue("Registered NGOs"));
    EXPECT_EQ(Record.value("source_kind"), JsonValue("pdf"));
    EXPECT_EQ(Record.value("fund_name"), JsonValue("Water Fund"));
    EXPECT_EQ(Record.value("listed_on"), JsonValue("2026-10-02"));
    // The page adds no keys of its own; its values only land in the 20 existing ones.
    EXPECT_EQ(Record.members().size(), 20);

    // Index 3 is focus_areas, the fourth key inserted above. Reordering the inserts would make
    // this line touch another value.
    Page.members()[3].second.append("Later");  // the record holds its own copy
    EXPECT_EQ(Record.value("focus_areas").size(), 2);
}

// Builds an intake row whose record differs from its fund: Values go into the record only, while
// the fund keeps its defaults. The sort tests therefore show that the order is taken from the
// record.
FundIntake row(const QString& Name, const QList<JsonValue::Member>& Values) {
    FundCall Call = fund(Name, Name);
    JsonValue Record = catalog_record(Call);
    for (const auto& [Key, Value] : Values) {
        Record.insert(Key, Value);
    }
    return FundIntake{Call, Record, std::nullopt, false};
}

TEST(SortFunds, EachKeyOrdersItsValueThenNameThenInput) {
    // The earliest deadline comes first and a row without one goes last.
    const QList<FundIntake> Deadlines = {row("a", {{"deadline", "2026-12-14"}}), row("b", {{"deadline", ""}}),
                                         row("c", {{"deadline", "2026-12-06"}})};
    EXPECT_EQ(names_of(sort_funds(Deadlines, SORT_DEADLINE)), QStringList({"c", "a", "b"}));

    // Newest first, with the listing date standing in where no opening date is given: "listed" on
    // 20 November comes before "opened" on 1 November. Rows with neither follow by name. A null or
    // unknown key falls back to this order.
    const QList<FundIntake> Opened = {row("Neither B", {}), row("opened", {{"opened_on", "2026-11-01"}}),
                                      row("Neither A", {}), row("listed", {{"listed_on", "2026-11-20"}})};
    const QStringList OpenedOrder = {"listed", "opened", "Neither A", "Neither B"};
    for (const QString& Key : {QString("opened"), QString(), QString("nonsense")}) {
        EXPECT_EQ(names_of(sort_funds(Opened, Key)), OpenedOrder) << Key.toStdString();
    }

    // Only whole numbers count as a duration. The fraction 2.5 and the text "9" are treated like a
    // missing value, so these three rows end the list, ordered by name.
    const QList<FundIntake> Durations = {row("d240", {{"duration_days", 240}}), row("none", {}),
                                         row("d42", {{"duration_days", 42}}),   row("d730", {{"duration_days", 730}}),
                                         row("frac", {{"duration_days", 2.5}}), row("text", {{"duration_days", "9"}})};
    EXPECT_EQ(names_of(sort_funds(Durations, SORT_DURATION)),
              QStringList({"d42", "d240", "d730", "frac", "none", "text"}));

    // The deadline on "ALPHA" must have no influence here. The two call ids tell the rows with
    // equal folded names apart.
    QList<FundIntake> Names = {row("beta", {}), row("Alpha", {}), row("ALPHA", {{"deadline", "2026-01-01"}})};
    Names[1].GrantCallId = 1;
    Names[2].GrantCallId = 2;
    for (const QString& Key : {SORT_ALL, SORT_FUND}) {
        const QList<FundIntake> Sorted = sort_funds(Names, Key);
        EXPECT_EQ(names_of(Sorted), QStringList({"Alpha", "ALPHA", "beta"}));
        EXPECT_EQ(Sorted[0].GrantCallId, 1);  // equal folded names keep their input order
    }
    EXPECT_EQ(names_of(Names), QStringList({"beta", "Alpha", "ALPHA"}));  // the input is not changed
}

TEST(DateRank, DatedBeforeUndatedNewestFirstNegates) {
    // The first number puts dated before undated, the second is the day counted from 0001-01-01 as
    // day 1. Newest first negates only the second number, so undated rows stay last in both
    // directions.
    EXPECT_EQ(_date_rank("0001-01-01", false), (QPair<int, qint64>(0, 1)));
    EXPECT_EQ(_date_rank("0001-01-02", true), (QPair<int, qint64>(0, -2)));
    // 1721425 is the Julian day just before 0001-01-01, which makes that date day 1.
    EXPECT_EQ(_date_rank("2026-12-14", false).second, QDate(2026, 12, 14).toJulianDay() - 1721425);
    EXPECT_EQ(_date_rank("later", true), (QPair<int, qint64>(1, 0)));
}

TEST(GrantCallFromRecord, BuildsTheDraftFromRecordAndFund) {
    FundCall Call = fund("f1", "Health Research Fund");
    Call.Kind = "research";
    Call.DetailUrl = "https://funder.example.org/health";
    Call.Summary = "  Listing summary.  ";
    JsonValue Record = catalog_record(Call);
    // The blank entry and the second "Health" are there to be dropped; the order of the others is
    // kept.
    Record.insert("focus_areas", JsonValue(JsonValue::Array{"Research", "", "Health", "Health"}));
    Record.insert("eligibility", "Registered NGOs");
    Record.insert("requirements", "Two referees");
    Record.insert("required_documents", JsonValue(JsonValue::Array{"Budget", "Audit"}));
    Record.insert("funding", "  up to USD 20,000 ");
    Record.insert("deadline", "2026-12-14");
    const GrantCall Draft = _grant_call_from_record(Call, Record, "org-1");
    EXPECT_EQ(Draft.Title, "Health Research Fund");
    EXPECT_EQ(Draft.DonorName, "Lake Basin Trust");
    EXPECT_EQ(Draft.FocusAreas, QStringList({"Research", "Health"}));
    EXPECT_EQ(Draft.MaxFunding, "up to USD 20,000");
    EXPECT_EQ(Draft.Deadline, QDate(2026, 12, 14));
    EXPECT_EQ(Draft.RequiredDocuments, QStringList({"Budget", "Audit"}));
    // The summary is trimmed, and the address follows after one blank line.
    EXPECT_EQ(Draft.Description, "Listing summary.\n\nSource: https://funder.example.org/health");
    // Eligibility, requirements and documents take one line each, in this order, with the
    // documents joined by semicolons.
    EXPECT_EQ(Draft.KeyPoints, "Registered NGOs\nTwo referees\nDocuments to include: Budget; Audit");
    EXPECT_EQ(Draft.Status, GRANT_CALL_STATUS_DRAFT);
    EXPECT_EQ(Draft.OrganizationId, "org-1");
    EXPECT_FALSE(Draft.Id.has_value());
}

TEST(GrantCallFromRecord, EmptyRecordsLongTextsAndUnknownKinds) {
    FundCall Bare = fund("f1", "Bare Fund");
    // With no focus areas in the record, the kind of the fund becomes the only focus area.
    Bare.Kind = "fellowship";
    Bare.DetailUrl = "https://funder.example.org/bare";
    JsonValue Record = catalog_record(Bare);
    Record.insert("deadline", "14 Dec 2026");
    GrantCall Draft = _grant_call_from_record(Bare, Record, "org-1");
    // The blank line before the source stays even when there is no text in front of it.
    EXPECT_EQ(Draft.Description, "\n\nSource: https://funder.example.org/bare");
    // Empty key points are replaced by this hint, so the draft does not leave the field blank.
    EXPECT_EQ(Draft.KeyPoints, "Open the call page to confirm the current requirements.");
    EXPECT_EQ(Draft.FocusAreas, QStringList({"fellowship"}));
    EXPECT_EQ(Draft.Deadline, std::nullopt);
    EXPECT_TRUE(Draft.RequiredDocuments.isEmpty());

    Bare.DetailUrl.clear();
    // Without an address there is no source line either. A null record is accepted and read as
    // having no values.
    EXPECT_EQ(_grant_call_from_record(Bare, JsonValue(), "org-1").Description, "");

    // A source line of 40 characters leaves 8,960 for the text; the line itself is whole.
    const QString Url = "https://example.org/" + QString(10, 'u');
    // The record still holds the earlier detail_url, so the result also shows that source_url is
    // preferred over it.
    Record.insert("source_url", Url);
    Record.insert("description", QString(10000, QChar(0x00E9)));
    Record.insert("eligibility", QString(3000, 'e'));
    Draft = _grant_call_from_record(Bare, Record, "org-1");
    // The whole description is limited to 9,000 characters, and the text gives way to the source
    // line. That line is two line breaks, "Source: " with 8 characters and an address of 30,
    // together 40.
    EXPECT_EQ(Draft.Description, QString(8960, QChar(0x00E9)) + "\n\nSource: " + Url);
    // Key points have a limit of their own: 3,000 characters of eligibility are cut to 2,000.
    EXPECT_EQ(Draft.KeyPoints.size(), 2000);

    // Characters outside the basic plane count once and are never split.
    Record.insert("description", QString::fromUcs4(U"\U0001F4A7").repeated(9000));
    Draft = _grant_call_from_record(Bare, Record, "org-1");
    // These 8,960 characters take 17,920 UTF-16 units, so a limit counted with size() would cut
    // the text far too early.
    EXPECT_EQ(Draft.Description, QString::fromUcs4(U"\U0001F4A7").repeated(8960) + "\n\nSource: " + Url);
}

TEST(TitleMatches, TrimmedFoldedTitleAndNoConflictingDonor) {
    struct Case {
        QString Title;
        QString Donor;
        QString FundName;
        QString Funder;
        bool IsMatch;
    };
    // Stricter than the name key: the year counts and inner spaces are not collapsed, so "Water
    // Fund" with two spaces is no match. Outer blanks and case are ignored. A donor speaks against
    // a match only when both sides name one, and a blank funder counts as none.
    const QList<Case> Cases = {
        {" water fund 2026 ", "", "Water Fund 2026", "Lake Basin Trust", true},
        {"Water Fund", "", "Water Fund 2026", "Lake Basin Trust", false},
        {"Water  Fund", "", "Water Fund", "", false},
        {QString::fromUtf8("STRASSE Fund"), "", QString::fromUtf8("Straße Fund"), "", true},
        {"Water Fund", " lake basin TRUST ", "Water Fund", "Lake Basin Trust", true},
        {"Water Fund", "Other Foundation", "Water Fund", "Lake Basin Trust", false},
        {"Water Fund", "Other Foundation", "Water Fund", " ", true},
        {"", "", "", "", true},
    };
    for (const Case& Each : Cases) {
        GrantCall Call;
        Call.Title = Each.Title;
        Call.DonorName = Each.Donor;
        FundCall Fund = fund("f", Each.FundName);
        Fund.FunderName = Each.Funder;
        EXPECT_EQ(_title_matches(Call, Fund), Each.IsMatch)
            << Each.Title.toStdString() << " / " << Each.Donor.toStdString();
    }
}

TEST(HasPage, OnlyANonEmptySourceKind) {
    // The catalogue record already has the source_kind key with an empty value, so testing only
    // whether the key exists would be wrong.
    JsonValue Record = catalog_record(fund("f", "F"));
    EXPECT_FALSE(_has_page(Record));
    EXPECT_FALSE(_has_page(JsonValue()));
    Record.insert("source_kind", "html");
    EXPECT_TRUE(_has_page(Record));
}

class EnsureFundCalls : public TempHomeTest {
protected:
    void SetUp() override {
        // The base class has to run first, because the database path is built from home().
        TempHomeTest::SetUp();
        _store.emplace(home() + "/db/proposals.db");
    }
    // Dereferences without a check, which is valid only after SetUp has filled the store.
    const GrantCallRepository& store() const { return *_store; }
    qint64 stored(const QString& Title, const QString& OrganizationId = DEFAULT_ORGANIZATION_ID,
                  const QString& Donor = QString()) const {
        GrantCall Call;
        Call.Title = Title;
        Call.DonorName = Donor;
        // Saved status differs from the draft status of calls made from a fund, so a stored call
        // can be told from a generated one.
        Call.Status = GRANT_CALL_STATUS_SAVED;
        Call.Description = "Typed by the user.";
        Call.OrganizationId = OrganizationId;
        return store().save(Call);
    }
    static JsonValue read_page(const FundCall& Fund) {
        JsonValue Record = catalog_record(Fund);
        // A non-empty source_kind is what makes _has_page accept the record; all else is plain
        // catalogue data.
        Record.insert("source_kind", "html");
        return Record;
    }

private:
    // Held as an optional because the path is not known when the fixture is constructed.
    std::optional<GrantCallRepository> _store;
};

TEST_F(EnsureFundCalls, FindsExistingCallsWithoutChangingThem) {
    // The outer spaces and lower case check that a call typed by hand is still found for "Water
    // Fund 2026".
    const qint64 Existing = stored("  water fund 2026 ");
    const GrantCall Before = *store().get_by_id(Existing);
    const QList<FundCall> Funds = {fund("f1", "Water Fund 2026"), fund("f2", "Other Fund")};
    // The result must be the same in both modes: the first fund is found, and the second has no
    // page, so allowing writes makes no difference to it.
    for (const bool IsWriteAllowed : {true, false}) {
        const QList<FundIntake> Rows = ensure_fund_calls(Funds, {}, DEFAULT_ORGANIZATION_ID, &store(), IsWriteAllowed);
        ASSERT_EQ(Rows.size(), 2);
        EXPECT_EQ(Rows[0].GrantCallId, Existing);
        EXPECT_FALSE(Rows[0].WasCreated);
        EXPECT_EQ(Rows[0].Record, catalog_record(Funds[0]));
        EXPECT_EQ(Rows[1].GrantCallId, std::nullopt);  // no page read: nothing made
        EXPECT_FALSE(Rows[1].IsReading);
        EXPECT_TRUE(Rows[1].FailedReason.isEmpty());
    }
    // Compares the whole call with the copy taken before, so a tidied title or changed status
    // would show up.
    EXPECT_EQ(*store().get_by_id(Existing), Before);
    EXPECT_EQ(store().list_all().size(), 1);
    EXPECT_TRUE(ensure_fund_calls({}, {}, DEFAULT_ORGANIZATION_ID, &store()).isEmpty());
}

TEST_F(EnsureFundCalls, AnotherFundersCallOfTheSameNameIsNotReused) {
    // The title fits but the donor names another funder, which counts as a conflict, so a second
    // call with the same title is created.
    stored("Water Fund", DEFAULT_ORGANIZATION_ID, "Other Foundation");
    const FundCall Fund = fund("f1", "Water Fund");
    const QList<FundIntake> Rows =
        ensure_fund_calls({Fund}, {{"f1", read_page(Fund)}}, DEFAULT_ORGANIZATION_ID, &store());
    ASSERT_EQ(Rows.size(), 1);
    EXPECT_TRUE(Rows[0].WasCreated);
    EXPECT_EQ(store().get_by_id(*Rows[0].GrantCallId)->DonorName, "Lake Basin Trust");
}

TEST_F(EnsureFundCalls, CreatesOnlyWhereAllowedAndOncePerName) {
    const FundCall Read = fund("read", "Read Fund");
    const FundCall Listed = fund("listed", "Listed Fund");
    const FundCall Twin = fund("twin", "READ FUND");
    // "listed" has a record, but an empty one, which does not count as a page. "twin" has none at
    // all and can only be matched by its name.
    const QHash<QString, JsonValue> Records = {{"read", read_page(Read)}, {"listed", JsonValue::object()}};
    // The order matters: "Read Fund" is created first, so that "READ FUND", two places later,
    // finds it by its folded title.
    const QList<FundIntake> Rows = ensure_fund_calls({Read, Listed, Twin}, Records, "org-1", &store());
    ASSERT_EQ(Rows.size(), 3);
    EXPECT_TRUE(Rows[0].WasCreated);
    EXPECT_EQ(Rows[0].Record, Records["read"]);
    EXPECT_EQ(Rows[1].GrantCallId, std::nullopt);         // page required, none read
    EXPECT_EQ(Rows[1].Record, catalog_record(Listed));    // an empty record is replaced
    EXPECT_EQ(Rows[2].GrantCallId, Rows[0].GrantCallId);  // found in the same run
    EXPECT_FALSE(Rows[2].WasCreated);
    // Three funds leave one stored call: one created, one skipped for want of a page and one
    // reused.
    EXPECT_EQ(store().list_by_organization("org-1").size(), 1);
    EXPECT_EQ(store().get_by_id(*Rows[0].GrantCallId)->Status, GRANT_CALL_STATUS_DRAFT);

    // The listing text is enough when no page is required.
    const QList<FundIntake> Again = ensure_fund_calls({Listed}, {}, "org-1", &store(), true, false);
    EXPECT_TRUE(Again[0].WasCreated);
    EXPECT_EQ(store().list_by_organization("org-1").size(), 2);
}

TEST_F(EnsureFundCalls, EmptyOrganisationMeansTheDefaultOne) {
    // The title is identical on purpose: the search stays within one organisation, so this call
    // must not be found.
    stored("Elsewhere Fund", "org-2");
    const QList<FundIntake> Rows =
        ensure_fund_calls({fund("f", "Elsewhere Fund")}, {}, QString(), &store(), true, false);
    EXPECT_TRUE(Rows[0].WasCreated);  // another organisation's call is not this one's
    EXPECT_EQ(store().get_by_id(*Rows[0].GrantCallId)->OrganizationId, DEFAULT_ORGANIZATION_ID);
}

}  // namespace
