/*
 * Runs NGOProfileRepository against real SQLite files and checks both what it returns and what it
 * leaves in the ngo_profiles table. A profile is stored as one row whose DataJson holds the whole
 * record, so the tests move between the repository and plain SQL: row() reads the raw document,
 * and run_sql plants documents or stamps that the store itself would not write. full_profile
 * supplies the record for the round trip. The ProfileStore tests are parameterised and share the
 * fixture's _db_path, while StoreDefaultPath covers a store built without a path.
 */
#include <gtest/gtest.h>
#include <QFileInfo>

#include "platform/config.h"
#include "storage/repositories/ngo_profile_repository.h"
#include "tests/storage/repositories/store_test_support.h"
#include "utils/json_text.h"

namespace {

// Every top-level field away from its default, with text outside ASCII and beyond the
// Basic Multilingual Plane.
NGOProfile full_profile(const QString& OrganizationId) {
    NGOProfile Profile;
    // Unlike the key the row will get, so the round trip can tell the Id written in the document
    // from the Id taken from the row.
    Profile.Id = 77;
    Profile.OrganizationId = OrganizationId;
    Profile.NGOName = QStringLiteral("Asha \u0906\u0936\u093e Trust \u20b9");
    Profile.RegistrationType = QStringLiteral("Society");
    Profile.Tagline = QStringLiteral("Water for every village \U0001F30A");
    Profile.EstablishedYear = QStringLiteral("1998");
    Profile.Address = QStringLiteral("12 Lake Road\nPune");
    Profile.Email = QStringLiteral("info@asha.example");
    Profile.Phone = QStringLiteral("+91 20 5555 0101");
    Profile.Website = QStringLiteral("https://asha.example");
    Profile.LogoPath = QStringLiteral("/logos/asha.png");
    Profile.RegistrationNumber = QStringLiteral("MH/123/98");
    Profile.RegistrationDate = QDate(1998, 4, 1);
    Profile.Mission = QStringLiteral("Clean \"safe\" water.");
    Profile.VisionValues = QStringLiteral("Dignity");
    Profile.FocusAreas = {QStringLiteral("WASH"), QStringLiteral("Health")};
    Profile.Sdgs = {ALL_SDGS.at(5)};
    // The first certificate carries a number, a date and a path, the second only its type, so the
    // stored list shows a written date beside a null one and filled strings beside empty ones.
    LegalCertificate Certificate(QStringLiteral("80G"));
    Certificate.Number = QStringLiteral("80G-1");
    Certificate.ExpiryDate = QDate(2027, 3, 31);
    Certificate.FilePath = QStringLiteral("/docs/80g.pdf");
    Profile.LegalCertificates = {Certificate, LegalCertificate(QStringLiteral("PAN"))};
    Profile.Country = QStringLiteral("India");
    Profile.State = QStringLiteral("Maharashtra");
    Profile.Districts = {QStringLiteral("Pune")};
    Profile.Villages = {QStringLiteral("Khed"), QStringLiteral("Mulshi")};
    Profile.IsAspirationalDistrict = true;
    Profile.TeamMembers = {{QStringLiteral("Meera"), QStringLiteral("Director"), QStringLiteral("Board"),
                            QStringLiteral("Founder"), QStringLiteral("/p/m.jpg")}};
    Profile.AnnualBudget = QStringLiteral("\u20b92,50,00,000");
    Profile.AuditReports = {{QStringLiteral("2024-25"), QStringLiteral("/a/2425.pdf")}};
    Profile.BankAccountNumber = QStringLiteral("0012345");
    Profile.BankIfsc = QStringLiteral("SBIN0000001");
    Profile.FcraAccountNumber = QStringLiteral("FCRA-9");
    Profile.FundingHistory = {
        {QStringLiteral("2023"), QStringLiteral("A Trust"), QStringLiteral("10 lakh"), QStringLiteral("WASH")}};
    Profile.ImpactMetrics = {{QStringLiteral("Wells"), QStringLiteral("120")}};
    Profile.SuccessStories = {{QStringLiteral("Khed"), QStringLiteral("A well."), QStringLiteral("/s.jpg")}};
    Profile.GalleryPhotos = {{QStringLiteral("/g.jpg"), QStringLiteral("Well"), QStringLiteral("WASH"), true}};
    Profile.CoverPage.Layout = QStringLiteral("Minimal");
    Profile.CoverPage.ShowDate = true;
    Profile.FoundingStory = QStringLiteral("Founded after a drought.");
    Profile.Milestones = {{QStringLiteral("2005"), QStringLiteral("100th well")}};
    Profile.ApproachDescription = QStringLiteral("Community-led");
    Profile.DarpanId = QStringLiteral("MH/2017/0001");
    Profile.Accreditations = {QStringLiteral("GuideStar")};
    Profile.Awards = {QStringLiteral("Water Award")};
    Profile.Partnerships = {QStringLiteral("District office")};
    Profile.AIPreferences.Tone = QStringLiteral("Persuasive");
    Profile.AIPreferences.BannedTerms = {{QStringLiteral("beneficiaries"), QStringLiteral("participants")}};
    // This is 2^53 + 1, the first whole number a double cannot hold. A codec that passed it
    // through a double would give back 9007199254740992, and the round trip would fail.
    Profile.AIPreferences.Seed = 9007199254740993LL;
    Profile.AIPreferences.SectionRules = {
        {QStringLiteral("Budget"), QStringLiteral("Prose"), 120, QStringLiteral("Simple"), QStringLiteral("High")}};
    Profile.ProposalsGeneratedCount = 4;
    return Profile;
}

// The raw text of one row, kept apart from NGOProfile so that a test can look at the stored
// document and stamps without the repository's decoding.
struct ProfileRow {
    QString DataJson;
    QString CreatedAt;
    QString UpdatedAt;
};

}  // namespace

class ProfileStore : public StoreTest {
protected:
    // Opens its own connection, so it sees what the store has committed and nothing held in
    // memory. The Id must belong to an existing row.
    ProfileRow row(qint64 Id) const {
        SqliteConnection Connection(_db_path);
        SqliteStatement Row = Connection.query(
            QStringLiteral("SELECT DataJson, CreatedAt, UpdatedAt FROM ngo_profiles WHERE Id = ?"), {Id});
        // step() has to run before the columns can be read. This is EXPECT and not ASSERT because
        // gtest's fatal assertions return without a value, which a function returning a ProfileRow
        // cannot do.
        EXPECT_TRUE(Row.step()) << "no row " << Id;
        return {Row.text(QStringLiteral("DataJson")), Row.text(QStringLiteral("CreatedAt")),
                Row.text(QStringLiteral("UpdatedAt"))};
    }
    int row_count() const { return sql_value(QStringLiteral("SELECT COUNT(*) FROM ngo_profiles")).toInt(); }
};

// Follows a database from no rows to one. Reading and listing must not create anything;
// get_or_create inserts on its first call and only reads on its second.
TEST_P(ProfileStore, StartsEmptyAndCreatesTheDefaultProfileOnce) {
    const NGOProfileRepository Store(_db_path);
    expect_head_columns("ngo_profiles");
    EXPECT_FALSE(Store.get_by_organization().has_value());
    EXPECT_TRUE(Store.list_all().isEmpty());
    EXPECT_TRUE(Store.list_organization_ids().isEmpty());
    EXPECT_EQ(row_count(), 0);

    const NGOProfile Created = Store.get_or_create();
    EXPECT_EQ(Created.Id, 1);
    EXPECT_EQ(Created.OrganizationId, DEFAULT_ORGANIZATION_ID);
    EXPECT_TRUE(Created.NGOName.isEmpty());
    const ProfileRow Stored = row(1);
    // The document keeps the null Id the profile had before it was inserted. The returned profile
    // has Id 1 because that value comes from the row's key.
    EXPECT_TRUE(Stored.DataJson.startsWith(QStringLiteral("{\"Id\": null, \"OrganizationId\": \"default\", ")))
        << Stored.DataJson.left(80).toStdString();
    EXPECT_TRUE(LOCAL_STAMP.match(Stored.CreatedAt).hasMatch()) << Stored.CreatedAt.toStdString();
    // Both columns must carry one and the same stamp on insert, so two separate readings of the
    // clock would risk a mismatch here.
    EXPECT_EQ(Stored.UpdatedAt, Stored.CreatedAt);

    EXPECT_EQ(Store.get_or_create(), Created);
    EXPECT_EQ(row_count(), 1);
    // The dump is taken before the second repository is built, so any schema or data change made
    // by a constructor on a database already in use shows up as a difference.
    const QStringList Before = database_dump(_db_path);
    const NGOProfileRepository Again(_db_path);
    EXPECT_EQ(database_dump(_db_path), Before);
    // The comparison with the head schema is made only when the run began from a database at head.
    if (starts_at_head()) {
        expect_head_schema(_db_path);
    }
}

TEST_P(ProfileStore, EveryFieldRoundTripsAsOneAsciiDocument) {
    const NGOProfileRepository Store(_db_path);
    const NGOProfile Profile = full_profile(QStringLiteral("org-\u00e9"));
    // The fixture must really move every field away from its default.
    const NGOProfile Blank;
    // Walks the record's own field list, so a field that is listed there but forgotten in
    // full_profile still writes its default and fails here by name.
    for (const FieldSpec<NGOProfile>& Field : RecordFields<NGOProfile>::fields()) {
        EXPECT_NE(Field.Write(Profile), Field.Write(Blank)) << Field.Name.toStdString();
    }

    const qint64 Id = Store.save(Profile);
    EXPECT_EQ(Profile.Id, 77);  // save leaves the object alone
    NGOProfile Expected = Profile;
    // Reading replaces the document's Id with the row's key; in every other field the profile must
    // come back equal.
    Expected.Id = Id;
    EXPECT_EQ(Store.get_by_organization(QStringLiteral("org-\u00e9")), Expected);
    EXPECT_EQ(Store.list_all(), QList<NGOProfile>{Expected});

    const ProfileRow Stored = row(Id);
    // Members in declaration order, nested records written whole, a blank after every
    // separator, and text outside ASCII as escapes.
    EXPECT_TRUE(Stored.DataJson.startsWith(
        QStringLiteral("{\"Id\": 77, \"OrganizationId\": \"org-\\u00e9\", \"NGOName\": \"Asha \\u0906\\u0936\\u093e "
                       "Trust \\u20b9\", \"RegistrationType\": \"Society\", ")))
        << Stored.DataJson.left(160).toStdString();
    // Excerpts rather than the whole document: an escaped line break, a date, nested lists and
    // records, a null date, and the seed as a plain integer with all its digits.
    for (const char* Part :
         {"\"Address\": \"12 Lake Road\\nPune\", ", "\"RegistrationDate\": \"1998-04-01\", ",
          "\"LegalCertificates\": [{\"CertType\": \"80G\", \"Number\": \"80G-1\", \"ExpiryDate\": \"2027-03-31\", "
          "\"IsPermanent\": false, \"FilePath\": \"/docs/80g.pdf\"}, {\"CertType\": \"PAN\", \"Number\": \"\", "
          "\"ExpiryDate\": null, \"IsPermanent\": false, \"FilePath\": \"\"}], ",
          "\"CoverPage\": {\"Layout\": \"Minimal\", \"ShowLogo\": true, ",
          "\"BannedTerms\": [{\"Phrase\": \"beneficiaries\", \"Replacement\": \"participants\"}], ",
          "\"Seed\": 9007199254740993, "}) {
        EXPECT_TRUE(Stored.DataJson.contains(QString::fromUtf8(Part))) << Part;
    }
    // The closing brackets end the last section rule, the SectionRules list and AIPreferences,
    // which shows that the count is the last member of the document.
    EXPECT_TRUE(Stored.DataJson.endsWith(QStringLiteral("}]}, \"ProposalsGeneratedCount\": 4}")));
    // U+1F30A as a surrogate pair: 0x1F30A - 0x10000 = 0xF30A, whose upper ten bits 0x3C give d83c
    // and whose lower ten bits 0x30A give df0a.
    EXPECT_TRUE(Stored.DataJson.contains(QStringLiteral("\\ud83c\\udf0a")));
    EXPECT_TRUE(Stored.DataJson.contains(QStringLiteral("\"Id\": 77, ")));
    // ASSERT ends the test at the first character outside ASCII instead of reporting one failure
    // for each of them.
    for (const QChar Character : Stored.DataJson) {
        ASSERT_LT(Character.unicode(), 0x80);
    }
    // Address holds a real line break, so this proves it was escaped and the document stays on one
    // line.
    EXPECT_FALSE(Stored.DataJson.contains(QLatin1Char('\n')));
}

TEST_P(ProfileStore, SaveRewritesTheOrganisationsRowAndKeepsItsCreationTime) {
    const NGOProfileRepository Store(_db_path);
    NGOProfile Profile = Store.get_or_create();
    // Moves CreatedAt to a time the clock cannot give now, so a save that stamped it afresh would
    // fail the check below.
    run_sql(QStringLiteral("UPDATE ngo_profiles SET CreatedAt = '2020-01-01T00:00:00', UpdatedAt = CreatedAt"));

    Profile.NGOName = QStringLiteral("Renamed");
    Profile.Id = 999;  // plays no part: the row is found by OrganizationId
    EXPECT_EQ(Store.save(Profile), 1);
    const ProfileRow Stored = row(1);
    EXPECT_EQ(Stored.CreatedAt, QStringLiteral("2020-01-01T00:00:00"));
    EXPECT_GT(Stored.UpdatedAt, Stored.CreatedAt);
    EXPECT_EQ(Store.get_by_organization()->NGOName, QStringLiteral("Renamed"));
    EXPECT_EQ(Store.get_by_organization()->Id, 1);

    // A profile moved to another organisation in memory becomes a second row.
    Profile.OrganizationId = QStringLiteral("second");
    // No row has the organisation "second" yet, so the same object that just updated row 1 is now
    // inserted as row 2, and row 1 keeps its content.
    EXPECT_EQ(Store.save(Profile), 2);
    EXPECT_EQ(row_count(), 2);
    EXPECT_EQ(Store.get_by_organization()->NGOName, QStringLiteral("Renamed"));
    QStringList Ids = Store.list_organization_ids();
    // Sorted first, so the test does not depend on the order in which the ids are returned.
    Ids.sort();
    EXPECT_EQ(Ids, (QStringList{QStringLiteral("default"), QStringLiteral("second")}));
}

TEST_P(ProfileStore, DocumentsOfOtherShapesStillRead) {
    const NGOProfileRepository Store(_db_path);
    // Plants a document with a foreign Id, a member the record does not have and most members
    // absent. It goes in by SQL because save writes complete documents.
    run_sql(QStringLiteral("INSERT INTO ngo_profiles (OrganizationId, DataJson, CreatedAt, UpdatedAt)"
                           " VALUES ('default', ?, 't', 't')"),
            {QStringLiteral("{\"Id\": 40, \"OrganizationId\": \"default\", \"NGOName\": \"Old \\u20b9\","
                            " \"RetiredField\": [1, 2]}")});
    const std::optional<NGOProfile> Read = Store.get_by_organization();
    ASSERT_TRUE(Read.has_value());
    EXPECT_EQ(Read->Id, 1);  // the row's key, not the document's
    EXPECT_EQ(Read->NGOName, QStringLiteral("Old \u20b9"));
    EXPECT_EQ(Read->RegistrationType, QStringLiteral("Trust"));  // missing member: default
    // The lookup is case-sensitive: "Default" does not find "default".
    EXPECT_FALSE(Store.get_by_organization(QStringLiteral("Default")).has_value());

    // Saving writes the document anew from the record, so a member that was ignored on reading is
    // gone afterwards.
    Store.save(*Read);
    EXPECT_FALSE(row(1).DataJson.contains(QStringLiteral("RetiredField")));
}

TEST_P(ProfileStore, AnUnreadableDocumentIsSkippedInTheListAndLogged) {
    const NGOProfileRepository Store(_db_path);
    Store.get_or_create(QStringLiteral("first"));
    // Row 2 is text that does not parse; row 3 below parses but is an array where an object is
    // needed. Good rows on both sides show that the list goes on past the damage.
    run_sql(
        QStringLiteral("INSERT INTO ngo_profiles (OrganizationId, DataJson, CreatedAt, UpdatedAt)"
                       " VALUES ('broken', '{not json', 't', 't')"));
    run_sql(
        QStringLiteral("INSERT INTO ngo_profiles (OrganizationId, DataJson, CreatedAt, UpdatedAt)"
                       " VALUES ('wrong-shape', '[1, 2]', 't', 't')"));
    Store.get_or_create(QStringLiteral("last"));

    const QList<NGOProfile> Listed = Store.list_all();
    // ASSERT, since at() below may only be called with an index inside the list.
    ASSERT_EQ(Listed.size(), 2);
    EXPECT_EQ(Listed.at(0).OrganizationId, QStringLiteral("first"));
    EXPECT_EQ(Listed.at(1).OrganizationId, QStringLiteral("last"));
    const QString Log = crash_log();
    EXPECT_TRUE(Log.contains(QStringLiteral("organisation profile in row 2"))) << Log.toStdString();
    EXPECT_TRUE(Log.contains(QStringLiteral("organisation profile in row 3"))) << Log.toStdString();

    // Read alone, the damaged profile is an error, not an empty profile.
    EXPECT_THROW(Store.get_by_organization(QStringLiteral("broken")), JsonParseError);
    EXPECT_THROW(Store.get_or_create(QStringLiteral("wrong-shape")), JsonCodecError);
}

TEST_P(ProfileStore, DeleteNeedsTheExactNameTyped) {
    // Both names are trimmed and then compared exactly, so letter case and inner spaces count. "
    // " and a tab both trim to nothing and match, while an empty entry never deletes a named
    // profile.
    const struct {
        const char* Stored;
        const char* Typed;
        bool IsDeleted;
    } Cases[] = {
        {"Asha Trust", "Asha Trust", true},
        {"Asha Trust", " \t Asha Trust\n\u3000", true},  // white space at the ends, ideographic too
        {" Asha Trust ", "Asha Trust", true},
        {"", "", true},
        {"   ", "\t", true},
        {"Asha Trust", "asha trust", false},
        {"Asha Trust", "Asha  Trust", false},
        {"Asha Trust", "", false},
        {"", "Asha Trust", false},
    };
    const NGOProfileRepository Store(_db_path);
    for (const auto& Case : Cases) {
        // Every case starts without a row for "org", because the case before it removed its own on
        // either branch.
        NGOProfile Profile = Store.get_or_create(QStringLiteral("org"));
        Profile.NGOName = QString::fromUtf8(Case.Stored);
        Store.save(Profile);
        const QString Typed = QString::fromUtf8(Case.Typed);
        if (Case.IsDeleted) {
            EXPECT_TRUE(Store.delete_profile(QStringLiteral("org"), Typed)) << Case.Typed;
            EXPECT_FALSE(Store.get_by_organization(QStringLiteral("org")).has_value()) << Case.Typed;
        } else {
            try {
                Store.delete_profile(QStringLiteral("org"), Typed);
                // Reached only if no exception came; without it a wrongly accepted name would pass
                // unnoticed.
                ADD_FAILURE() << "deleted after typing " << Case.Typed;
            } catch (const OrganizationNameMismatchError& Error) {
                EXPECT_EQ(Error.message(),
                          QStringLiteral("Typed name does not match the organization name on this profile."));
            }
            EXPECT_TRUE(Store.get_by_organization(QStringLiteral("org")).has_value()) << Case.Typed;
            // Removes the kept profile with its own stored name, so the next case begins with a
            // new one.
            Store.delete_profile(QStringLiteral("org"), QString::fromUtf8(Case.Stored));
        }
    }
    // An organisation without a profile gives false, not a name mismatch.
    EXPECT_FALSE(Store.delete_profile(QStringLiteral("nobody"), QStringLiteral("anything")));
}

TEST_P(ProfileStore, ARecreatedDefaultProfileComesLast) {
    const NGOProfileRepository Store(_db_path);
    const NGOProfile First = Store.get_or_create();
    Store.get_or_create(QStringLiteral("other"));
    // The default profile was created with an empty name, so an empty typed name matches it.
    ASSERT_TRUE(Store.delete_profile(DEFAULT_ORGANIZATION_ID, QString()));

    const NGOProfile Fresh = Store.get_or_create();
    EXPECT_EQ(Fresh.Id, 3);  // ids are never reused
    // Ids 1 and 2 were handed out before, so the new profile is row 3 and is listed after row 2,
    // although its organisation was the first one created.
    const QList<NGOProfile> Listed = Store.list_all();
    ASSERT_EQ(Listed.size(), 2);
    EXPECT_EQ(Listed.at(0).OrganizationId, QStringLiteral("other"));
    EXPECT_EQ(Listed.at(1).OrganizationId, DEFAULT_ORGANIZATION_ID);
}

// The TEST_P bodies above run only through an instantiation, which this macro supplies.
INSTANTIATE_STORE_TESTS(ProfileStore);

// Stands apart from ProfileStore because its test must build the store with no path.
class StoreDefaultPath : public TempHomeTest {};

TEST_F(StoreDefaultPath, AStoreWithoutAPathUsesTheConfiguredDatabase) {
    const QString Configured = AppConfig::load().db_path;
    const NGOProfileRepository Store;
    EXPECT_EQ(Store.db_path(), Configured);
    EXPECT_TRUE(QFileInfo(Configured).isFile());
    // Guards the test itself: the configured path has to lie in the temporary home, not in the
    // home of whoever runs the tests.
    EXPECT_TRUE(Configured.startsWith(home()));
}
