/*
 * Checks the path from an organisation's records to an outline of what can be said in each section
 * of a document. SECTION_SOURCE_MAP lists the sections with the fields they draw on, read_field
 * turns one named field into display text, and build_org_outline uses both to judge each section
 * and collect the facts held. The sample builders hold half-filled records on purpose, so the
 * expected texts also show what is dropped. OrgContext carries pointers, so the records must
 * outlive it, and a null one means that record is not there.
 */
#include <gtest/gtest.h>

#include "services/profile/import_section_map.h"

namespace {

// Keeps the order of the facts, because the tests compare it as well as the names.
QStringList keys_of(const FactList& Facts) {
    QStringList Keys;
    for (const auto& Fact : Facts) {
        Keys.append(Fact.first);
    }
    return Keys;
}

// The gaps in these lists are test data for read_field. A team member without a name, a milestone
// without a text, and wholly empty funding and audit records leave no trace in the text, while an
// impact metric keeps its colon even when one side is empty (": 500", "Villages:").
NGOProfile full_profile() {
    NGOProfile Profile;
    Profile.Id = 7;
    Profile.NGOName = QStringLiteral("Green Fields Trust");
    Profile.Tagline = QStringLiteral("Seeds of change");
    Profile.LogoPath = QStringLiteral("/logo.png");
    Profile.Address = QStringLiteral("Ranchi");
    Profile.Email = QStringLiteral("info@example.org");
    Profile.Phone = QStringLiteral("123");
    Profile.Website = QStringLiteral("https://example.org");
    Profile.TeamMembers = {TeamMember{"Member One", "Director", "Staff", {}, {}},
                           TeamMember{"Member Two", {}, "Staff", {}, {}},
                           TeamMember{{}, "Accountant", "Staff", {}, {}}};
    Profile.Mission = QStringLiteral("Food for all.");
    // The repeated entry and the padded one show that the displayed list is trimmed but keeps
    // duplicates: "Education; Education; Health".
    Profile.FocusAreas = {QStringLiteral("Education"), QStringLiteral("Education"), QStringLiteral(" Health ")};
    Profile.ImpactMetrics = {{"Children reached", "12,000"}, {{}, "500"}, {"Villages", {}}};
    Profile.AIPreferences.ProofPoints = {{"Schools supported", "45"}, {"Teachers trained", {}}};
    Profile.AIPreferences.Programmes = {{"Seed banks", "Village seed banks"}};
    Profile.VisionValues = QStringLiteral("Dignity");
    Profile.EstablishedYear = QStringLiteral("1998");
    Profile.FoundingStory = QStringLiteral("Began in 1998.");
    Profile.Milestones = {{"2010", "Registered as a trust"}, {{}, "First school opened"}, {"2015", {}}};
    Profile.RegistrationNumber = QStringLiteral("R-1");
    LegalCertificate First(QStringLiteral("12A"));
    First.Number = QStringLiteral("AB123");
    Profile.LegalCertificates = {First, LegalCertificate(QStringLiteral("80G"))};
    Profile.RegistrationDate = QDate(2019, 11, 12);
    Profile.DarpanId = QStringLiteral("D-9");
    Profile.FundingHistory = {{"2022", {}, "5,00,000", "Education"}, {}};
    // The text is longer than the 240 characters that are displayed, so the expected value shows
    // the cut; no ellipsis is added.
    Profile.SuccessStories = {{"Water for all", QString(300, QLatin1Char('x')), {}}};
    Profile.Awards = {QStringLiteral("Award")};
    Profile.State = QStringLiteral("Jharkhand");
    Profile.Districts = {QStringLiteral("Ranchi")};
    Profile.Country = QStringLiteral("India");
    Profile.Villages = {QStringLiteral("Village A")};
    Profile.IsAspirationalDistrict = true;
    Profile.ApproachDescription = QStringLiteral("Field schools.");
    Profile.Sdgs = {QStringLiteral("2 Zero Hunger")};
    Profile.AuditReports = {{"2023-24", {}}, {{}, {}}};
    Profile.Partnerships = {QStringLiteral("Partner")};
    Profile.Accreditations = {QStringLiteral("Accredited")};
    return Profile;
}

GrantCall full_grant_call() {
    GrantCall Call;
    Call.Id = 3;
    Call.Title = QStringLiteral("Rural Futures");
    Call.DonorName = QStringLiteral("Example Foundation");
    Call.MaxFunding = QStringLiteral("INR 25,00,000");
    Call.KeyPoints = QStringLiteral("Farmers first");
    Call.Deadline = QDate(2025, 3, 5);
    // The blank entry is dropped and the padded one trimmed, which leaves "PAN card; 12A".
    Call.RequiredDocuments = {QStringLiteral("PAN card"), QStringLiteral("   "), QStringLiteral(" 12A ")};
    return Call;
}

// The three lines differ in what they lack: Staff has a name and an amount, Nameless only an
// amount, Travel only a name. A line needs a name to be shown, but not an amount, hence "Staff:
// 150,000; Travel: 0".
ProposalBudget sample_budget() {
    ProposalBudget Budget;
    Budget.TotalAmount = 2500000.0;
    ProposalBudgetLine Staff, Nameless, Travel;
    Staff.Name = QStringLiteral("Staff");
    Staff.Amount = 150000.0;
    Nameless.Amount = 5000.0;
    Travel.Name = QStringLiteral("Travel");
    Budget.Lines = {Staff, Nameless, Travel};
    return Budget;
}

}  // namespace

TEST(SectionSourceMap, RowsOrderFieldsAndAliasPairs) {
    const auto& Map = SECTION_SOURCE_MAP();
    // ASSERT, since first() and last() below need a list that is not empty.
    ASSERT_EQ(Map.size(), 23);
    EXPECT_EQ(Map.first().first, QStringLiteral("cover page"));
    EXPECT_EQ(Map.last().first, UNMATCHED_KEY);
    EXPECT_EQ(registry_row("legal status")->all_fields(),
              QStringList({"RegistrationNumber", "LegalCertificates", "RegistrationType", "RegistrationDate",
                           "DarpanId", "NGOName"}));
    EXPECT_EQ(registry_row(UNMATCHED_KEY)->all_fields(), CORE_PACK_FIELDS());
    // The alternatives in the nested groups come first and the flat list after them. "C" stands in
    // both and is kept once, at its first place, which gives A, B, C, D.
    EXPECT_EQ(import_section_map::_row("k", "K", FILL_AI, TRUST_DIRECT, {{"A"}, {"B", "C"}}, {"C", "D"}).all_fields(),
              QStringList({"A", "B", "C", "D"}));

    const auto Pairs = all_keys_and_aliases();
    EXPECT_EQ(Pairs.size(), 224);
    // A key is paired with itself before its aliases, so a lookup over the pairs also finds the
    // plain key.
    EXPECT_EQ(Pairs.mid(0, 4), (QList<std::pair<QString, QString>>{{"cover page", "cover page"},
                                                                   {"cover page", "cover"},
                                                                   {"cover page", "title page"},
                                                                   {"cover page", "front page"}}));
    // The fallback row is the last one in the map, but it must not be reachable by name, so it
    // adds no pair.
    for (const auto& Pair : Pairs) {
        EXPECT_NE(Pair.first, UNMATCHED_KEY);
    }
    EXPECT_TRUE(Pairs.contains(std::pair<QString, QString>("m&e", "monitoring & evaluation")));
    EXPECT_EQ(Pairs.count(std::pair<QString, QString>("cover letter", "covering letter")), 1);
    EXPECT_EQ(Pairs, all_keys_and_aliases());
}

TEST(ReadField, DisplayTextPerKindOfField) {
    const NGOProfile Profile = full_profile();
    const GrantCall Call = full_grant_call();
    const ProposalBudget Budget = sample_budget();
    const OrgContext Context{&Profile, &Call, &Budget};
    // Field names are matched with their letter case, and a dot leads into the grant call or the
    // budget. The last three rows show that a wrong case or an empty name after the dot gives
    // empty text and not an error.
    const struct {
        const char* Name;
        QString Text;
    } Cases[] = {
        {"TeamMembers", "Member One (Director); Member Two"},
        {"ImpactMetrics", "Children reached: 12,000; : 500; Villages:"},
        {"FundingHistory", "2022 5,00,000 Education"},
        {"LegalCertificates", "12A No. AB123; 80G"},
        {"AuditReports", "Audit report 2023-24"},
        {"Milestones", "2010: Registered as a trust; First school opened"},
        {"SuccessStories", "Water for all: " + QString(240, QLatin1Char('x'))},
        {"ProofPoints", "Schools supported (45); Teachers trained"},
        {"FlagshipProgrammes", "Seed banks: Village seed banks"},
        {"FocusAreas", "Education; Education; Health"},
        {"IsAspirationalDistrict", "Yes"},
        {"RegistrationDate", "12 November 2019"},
        {"CoverPage", "configured"},
        {"EstablishedYear", "1998"},
        {"GrantCall.Deadline", "5 March 2025"},
        {"GrantCall.RequiredDocuments", "PAN card; 12A"},
        {"Budget.TotalAmount", "2,500,000"},
        {"Budget.Lines", "Staff: 150,000; Travel: 0"},
        {"grantcall.Title", ""},
        {"coverpage", ""},
        {"GrantCall.", ""},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(read_field(Context, Case.Name), Case.Text) << Case.Name;
    }
    // With a null profile the grant call can still be read, and a field of a missing record is
    // empty text. QString compares null and empty as equal, so these checks do not tell the two
    // apart.
    const OrgContext NoProfile{nullptr, &Call, nullptr};
    EXPECT_EQ(read_field(NoProfile, "GrantCall.Title"), QStringLiteral("Rural Futures"));
    EXPECT_EQ(read_field(NoProfile, "NGOName"), QString());
    EXPECT_EQ(read_field(NoProfile, "Budget.TotalAmount"), QString());
    EXPECT_EQ(read_field(OrgContext{&Profile}, "GrantCall.Title"), QString());
}

TEST(ReadField, AmountsRoundHalfToEvenAndGroup) {
    // Only an exact zero is blank by default: 0.4 rounds to 0 but is still shown as "0". The
    // second argument makes a true zero visible too.
    EXPECT_EQ(import_section_map::_grouped_amount(0.0), QString());
    // A tie goes to the even neighbour: 1234.5 lies between 1234 and 1235 and becomes 1,234, where
    // rounding half up would give 1,235.
    EXPECT_EQ(import_section_map::_grouped_amount(1234.5), QStringLiteral("1,234"));
    EXPECT_EQ(import_section_map::_grouped_amount(0.4), QStringLiteral("0"));
    EXPECT_EQ(import_section_map::_grouped_amount(-1234567.0), QStringLiteral("-1,234,567"));
    EXPECT_EQ(import_section_map::_grouped_amount(0.0, true), QStringLiteral("0"));
}

TEST(OrgOutline, EmptyContextStillJudgesEveryRow) {
    const OrgOutline Outline = build_org_outline(OrgContext{});
    ASSERT_EQ(Outline.Sections.size(), 23);
    EXPECT_TRUE(Outline.AllFacts.isEmpty());
    EXPECT_TRUE(Outline.CorePack.isEmpty());
    EXPECT_FALSE(Outline.HasGrantCall);
    EXPECT_FALSE(Outline.NgoProfileId.has_value());
    for (const auto& [Key, Section] : Outline.Sections) {
        EXPECT_EQ(Section.Sufficiency, SUFFICIENCY_NONE) << Key.toStdString();
        // A row whose trust is derived asks for no field of its own, so it lists nothing as
        // missing even when nothing is known. Any other row must name its gaps here.
        EXPECT_EQ(Section.Missing.isEmpty(), Section.Trust == TRUST_DERIVED) << Key.toStdString();
    }
    // Fields that can stand in for each other are reported as one gap, joined by "or", because
    // either of them would close it.
    EXPECT_EQ(Outline.section("legal status")->Missing,
              QStringList({QStringLiteral("RegistrationNumber or LegalCertificates")}));
}

TEST(OrgOutline, SufficiencyAndFactsPerRow) {
    NGOProfile Profile;
    Profile.Id = 5;
    Profile.NGOName = QStringLiteral("Green Fields Trust");
    Profile.RegistrationNumber = QStringLiteral("R-1");
    Profile.FocusAreas = {QStringLiteral("Farming")};
    const OrgOutline Outline = build_org_outline(OrgContext{&Profile});
    // The registration number alone satisfies the "RegistrationNumber or LegalCertificates" group.
    // Fields such as DarpanId belong to the row too, but leaving them unset does not lower the
    // result.
    EXPECT_EQ(Outline.section("legal status")->Sufficiency, SUFFICIENCY_FULL);
    // Partial means that some of what the row needs is held: the profile does its share, and the
    // donor's name can only come from a grant call, which this context lacks.
    EXPECT_EQ(Outline.section("cover letter")->Sufficiency, SUFFICIENCY_PARTIAL);
    EXPECT_EQ(Outline.section("cover letter")->Missing, QStringList({"GrantCall.DonorName"}));
    EXPECT_EQ(Outline.section("timeline")->Sufficiency, SUFFICIENCY_DERIVED);
    EXPECT_EQ(Outline.section("budget")->Missing, QStringList({"Budget.Lines"}));
    EXPECT_EQ(Outline.NgoName, QStringLiteral("Green Fields Trust"));
    EXPECT_EQ(Outline.NgoProfileId, std::optional<qint64>(5));
    // A new profile holds its registration type and cover page too.
    EXPECT_EQ(keys_of(Outline.AllFacts),
              QStringList({"NGOName", "CoverPage", "FocusAreas", "RegistrationType", "RegistrationNumber"}));
}

TEST(OrgOutline, EveryFieldHeldGivesFortyFourFactsInRegistryOrder) {
    const NGOProfile Profile = full_profile();
    const GrantCall Call = full_grant_call();
    const ProposalBudget Budget = sample_budget();
    const OrgOutline Outline = build_org_outline(OrgContext{&Profile, &Call, &Budget});
    const QStringList Keys = keys_of(Outline.AllFacts);
    // The count and the slices below depend on each other: index 41 to 43 are the last three of 44
    // facts. A field added to the registry and to the sample records moves both.
    EXPECT_EQ(Keys.size(), 44);
    EXPECT_EQ(Keys.mid(0, 6),
              QStringList({"NGOName", "LogoPath", "Tagline", "CoverPage", "GrantCall.Title", "GrantCall.DonorName"}));
    EXPECT_EQ(Keys.mid(41), QStringList({"GrantCall.RequiredDocuments", "Partnerships", "Accreditations"}));
    // With every record filled, no core field is skipped, so the pack equals the full list in its
    // own order.
    EXPECT_EQ(keys_of(Outline.CorePack), CORE_PACK_FIELDS());
    EXPECT_EQ(Outline.DonorName, QStringLiteral("Example Foundation"));
    EXPECT_EQ(Outline.GrantCallId, std::optional<qint64>(3));
    EXPECT_TRUE(Outline.HasGrantCall);
}
