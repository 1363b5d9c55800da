/*
 * Checks the HTML that the import builds from an organisation's own data: team, registrations,
 * places, donor, budget, annexures, cover letter and tables left blank in the source. Most tests
 * call one renderer and compare its result with the same table or paragraph helper applied to the
 * expected text, so they fix content and order rather than markup; a few literal strings check the
 * markup and escaping. render_template_section is tested as the dispatcher that picks a renderer
 * by key and, for annexures, also changes the plan item. Amounts go through a replaceable money
 * writer, which the budget tests install for the length of a scope.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "services/document/proposal_text_format.h"
#include "services/import/build/import_profile_sections.h"
#include "services/import/plan/import_matcher.h"
#include "tests/support/budget_records.h"
#include "tests/support/profile_fixture.h"

using namespace import_document_builder;

namespace {

using Rows = QList<QStringList>;

// Amounts as a test currency, or, with Fail, as when the regional settings cannot be read.
class MoneyWriterScope {
public:
    explicit MoneyWriterScope(bool Fail = false) {
        // Fail is captured by value because the source is called after the constructor has
        // returned. The exception comes from asking for a writer, not from formatting an amount.
        set_money_writer_source([Fail]() -> MoneyWriter {
            if (Fail) {
                throw std::runtime_error("no settings");
            }
            return [](double Amount) { return QStringLiteral("Rs ") + QString::number(Amount, 'f', 2); };
        });
    }
    ~MoneyWriterScope() { set_money_writer_source({}); }
    // A copy would clear the source in its own destructor while the original scope was still in
    // use.
    MoneyWriterScope(const MoneyWriterScope&) = delete;
    MoneyWriterScope& operator=(const MoneyWriterScope&) = delete;
};

// For tables with a header row and default alignment; the budget test calls _table itself because
// it also passes alignments.
QString header_table(const Rows& Table) {
    return _table(Table, true);
}

// The context holds just enough for some sections, so a key that reaches the wrong renderer gives
// a visibly different result.
TEST(ImportProfileSections, DispatchByExactKey) {
    BuildContext Context;
    Context.Facts = {{QStringLiteral("State"), QStringLiteral("Goa")},
                     {QStringLiteral("GrantCall.Deadline"), QStringLiteral("1 May 2027")},
                     {QStringLiteral("TeamMembers"), QStringLiteral("Ravi")}};
    Context.CoverPageHtml = QStringLiteral("<p>cover</p>");
    Context.Headings = {{1, QStringLiteral("Aims"), QStringLiteral("s2")}};
    Context.ContentsEntryStyle = QStringLiteral("font-size:11pt;");
    Context.ContentsGapPt = 30.0;
    const QString Geography = render_geography(Context.Facts);
    // Guards the rows below that expect Geography: if it were empty, a dispatcher that rendered
    // nothing would satisfy them too.
    ASSERT_FALSE(Geography.isEmpty());
    // Keys are compared as they stand: "Beneficiaries" with a capital and "beneficiaries " with a
    // trailing blank find no renderer. Two keys may share one, as coverage and beneficiaries do. A
    // key that is known but has no data, such as "budget" here, gives the same empty string as no
    // key at all, so the caller can't tell the two apart by the result.
    const QList<std::pair<std::optional<QString>, QString>> Cases = {
        {QStringLiteral("geographic coverage"), Geography},
        {QStringLiteral("beneficiaries"), Geography},
        {QStringLiteral("Beneficiaries"), QString()},
        {QStringLiteral("beneficiaries "), QString()},
        {QStringLiteral("team"), render_team(Context.Facts, std::nullopt)},
        {QStringLiteral("donor details"), render_donor_details(Context.Facts)},
        {QStringLiteral("cover page"), QStringLiteral("<p>cover</p>")},
        {QStringLiteral("contents"),
         gap_spacer(30.0) + render_contents(Context.Headings, QStringLiteral("font-size:11pt;"))},
        {QStringLiteral("legal status"), QString()},
        {QStringLiteral("budget"), QString()},
        {QStringLiteral("mission"), QString()},
        {QString(), QString()},
        {std::nullopt, QString()},
    };
    for (const auto& [Key, Expected] : Cases) {
        PlanItem Item;
        Item.OrgKey = Key;
        Item.Marker = MARKER_FILLED;
        BuildResult Result;
        EXPECT_EQ(render_template_section(Item, Context, Result), Expected) << Key.value_or("none").toStdString();
        // Rendering these sections must leave the plan item alone. Annexures are the exception and
        // have their own test.
        EXPECT_EQ(Item.Marker, MARKER_FILLED);
        EXPECT_TRUE(Item.Notes.isEmpty());
    }
    // Nothing to show: no cover page, and a Contents without rows or gap.
    Context.CoverPageHtml.clear();
    Context.Headings.clear();
    // The gap has to go as well as the headings, since a spacer is put in front of the contents
    // when a gap is set.
    Context.ContentsGapPt = 0.0;
    for (const char* Key : {"cover page", "contents"}) {
        PlanItem Item;
        Item.OrgKey = QString::fromUtf8(Key);
        BuildResult Result;
        EXPECT_EQ(render_template_section(Item, Context, Result), QString()) << Key;
    }
}

TEST(ImportProfileSections, Team) {
    NGOProfile Named;
    // A member without a name is left out, but one without a role stays, with an empty cell. Of
    // these two, just Asha makes a row.
    Named.TeamMembers = {team_member(QString(), QStringLiteral("Director")),
                         team_member(QStringLiteral("Asha"), QString())};
    NGOProfile Nameless;
    Nameless.TeamMembers = {team_member(QString(), QStringLiteral("Director"))};
    // The text form is cut at semicolons, trimmed, and stripped of blank entries, so " Ravi ;  ;
    // Meena (Director) " gives two paragraphs and not three.
    const FactList Fallback = {{QStringLiteral("TeamMembers"), QStringLiteral(" Ravi ;  ; Meena (Director) ")}};

    EXPECT_EQ(render_team({}, Named),
              header_table({{QStringLiteral("Name"), QStringLiteral("Role")}, {QStringLiteral("Asha"), QString()}}));
    // Spelled out because both sides of the comparison above go through the same table helper,
    // which would hide a change in how an empty cell is written.
    EXPECT_TRUE(render_team({}, Named).contains(QStringLiteral("<td align=\"left\"></td>")));
    // A profile whose members are all nameless counts as no team, so the TeamMembers fact is used
    // just as it is without a profile.
    EXPECT_EQ(render_team(Fallback, Nameless), _p(QStringLiteral("Ravi")) + _p(QStringLiteral("Meena (Director)")));
    EXPECT_EQ(render_team(Fallback, std::nullopt), render_team(Fallback, Nameless));
    EXPECT_EQ(render_team({}, Nameless), QString());
}

TEST(ImportProfileSections, Legal) {
    const QStringList Header = {QStringLiteral("Registration"), QStringLiteral("Number / details")};
    NGOProfile Profile;
    // Covers the ways number and validity combine. 80G is marked permanent and also has an end
    // date: permanent wins and the date is not shown. Where the number is empty, as for 12A and
    // PAN, the detail starts with the bracket and no leading blank.
    Profile.LegalCertificates = {
        legal_certificate(QStringLiteral("12A"), QString(), std::nullopt, true),
        legal_certificate(QStringLiteral("80G"), QStringLiteral("G-7"), QDate(2027, 3, 5), true),
        legal_certificate(QStringLiteral("FCRA"), QStringLiteral("F-1"), QDate(2027, 3, 5)),
        legal_certificate(QStringLiteral("PAN"), QString(), QDate(2027, 3, 5)),
        legal_certificate(QStringLiteral("CSR-1"), QStringLiteral("C-1")),
    };
    struct Case {
        const char* What;
        FactList Facts;
        std::optional<NGOProfile> Profile;
        // Empty means that no HTML at all is expected, not a table with just its header.
        Rows Expected;
    };
    // The registration facts share one row: the type is its label, with "Registration" standing in
    // when there is none, and number and date are joined by a blank, as in "S-9 1 May 2001". The
    // date alone is enough for a row when a type is held.
    const QList<Case> Cases = {
        {"number alone",
         {{QStringLiteral("RegistrationNumber"), QStringLiteral("R-1")}},
         std::nullopt,
         {Header, {QStringLiteral("Registration"), QStringLiteral("R-1")}}},
        {"type and date",
         {{QStringLiteral("RegistrationType"), QStringLiteral("Trust")},
          {QStringLiteral("RegistrationDate"), QStringLiteral("1 May 2001")}},
         std::nullopt,
         {Header, {QStringLiteral("Trust"), QStringLiteral("1 May 2001")}}},
        {"type, number and date",
         {{QStringLiteral("RegistrationType"), QStringLiteral("Society")},
          {QStringLiteral("RegistrationNumber"), QStringLiteral("S-9")},
          {QStringLiteral("RegistrationDate"), QStringLiteral("1 May 2001")}},
         std::nullopt,
         {Header, {QStringLiteral("Society"), QStringLiteral("S-9 1 May 2001")}}},
        {"certificates",
         {},
         Profile,
         {Header,
          {QStringLiteral("12A"), QStringLiteral("(permanent)")},
          {QStringLiteral("80G"), QStringLiteral("G-7 (permanent)")},
          {QStringLiteral("FCRA"), QStringLiteral("F-1 (valid till 05 Mar 2027)")},
          {QStringLiteral("PAN"), QStringLiteral("(valid till 05 Mar 2027)")},
          {QStringLiteral("CSR-1"), QStringLiteral("C-1")}}},
        {"darpan only",
         {{QStringLiteral("DarpanId"), QStringLiteral("MH/1")}},
         NGOProfile(),
         {Header, {QStringLiteral("NGO Darpan ID"), QStringLiteral("MH/1")}}},
        {"nothing", {}, NGOProfile(), {}},
    };
    for (const Case& Each : Cases) {
        EXPECT_EQ(render_legal(Each.Facts, Each.Profile),
                  Each.Expected.isEmpty() ? QString() : header_table(Each.Expected))
            << Each.What;
    }
}

TEST(ImportProfileSections, GeographyAndDonorDetails) {
    const QString Aspirational = QStringLiteral("The project area includes an Aspirational (priority) District.");
    // Semicolons become commas and nothing else changes, so "Pune; Satara" keeps its blank while
    // "Wai;Koregaon" turns into "Wai,Koregaon". State follows the districts, and a country alone
    // still makes the sentence. The aspirational flag is not matched against an exact "Yes": "No
    // idea" brings the sentence as well.
    const QList<std::pair<FactList, QString>> Places = {
        {{{QStringLiteral("Country"), QStringLiteral("India")}}, _p(QStringLiteral("Districts and state: India."))},
        {{{QStringLiteral("Districts"), QStringLiteral("Pune; Satara")},
          {QStringLiteral("State"), QStringLiteral("Maharashtra")},
          {QStringLiteral("Villages"), QStringLiteral("Wai;Koregaon")},
          {QStringLiteral("IsAspirationalDistrict"), QStringLiteral("No idea")}},
         _p(QStringLiteral("Districts and state: Pune, Satara, Maharashtra.")) +
             _p(QStringLiteral("Villages: Wai,Koregaon.")) + _p(Aspirational)},
        {{{QStringLiteral("IsAspirationalDistrict"), QStringLiteral("Yes")}}, _p(Aspirational)},
        {{}, QString()},
    };
    for (const auto& [Facts, Expected] : Places) {
        EXPECT_EQ(render_geography(Facts), Expected);
    }

    const QStringList Header = {QStringLiteral("Item"), QStringLiteral("Details")};
    EXPECT_EQ(render_donor_details({{QStringLiteral("GrantCall.Deadline"), QStringLiteral("1 May 2027")}}),
              header_table({Header, {QStringLiteral("Deadline"), QStringLiteral("1 May 2027")}}));
    // The facts come in the reverse of the expected order, so the rows follow the renderer's own
    // order. The donor's name is expected as raw text handed to the table helper; escaping it
    // beforehand would make the ampersand come out differently.
    EXPECT_EQ(render_donor_details({{QStringLiteral("GrantCall.MaxFunding"), QStringLiteral("5,00,000")},
                                    {QStringLiteral("GrantCall.DonorName"), QStringLiteral("A & B")},
                                    {QStringLiteral("GrantCall.Title"), QStringLiteral("Water")}}),
              header_table({Header,
                            {QStringLiteral("Donor"), QStringLiteral("A & B")},
                            {QStringLiteral("Grant call"), QStringLiteral("Water")},
                            {QStringLiteral("Amount available"), QStringLiteral("5,00,000")}}));
    EXPECT_EQ(render_donor_details({}), QString());
}

TEST(ImportProfileSections, Budget) {
    const QStringList Header = {QStringLiteral("Budget head"), QStringLiteral("Amount"), QStringLiteral("Share")};
    const QStringList Aligns = {QStringLiteral("left"), QStringLiteral("right"), QStringLiteral("right")};
    ProposalBudget Budget;
    Budget.TotalAmount = 300000.0;
    Budget.Lines = {budget_line(1, QStringLiteral("Staff"), 100000.0, 33.333),
                    budget_line(2, QStringLiteral("Salaries"), 100000.0, 33.333, DEFAULT_SECTION_TAB, 1),
                    budget_line(3, QString(), 5.0, 1.0),
                    budget_line(4, QStringLiteral("Travel"), 200000.0, 66.667, QStringLiteral("Other tab")),
                    budget_line(5, QStringLiteral("Tools"), 1.5, 12.25)};
    {
        // Ends before the failing writer is installed further down.
        const MoneyWriterScope Money;
        // The last row shows TotalAmount as stored, not a sum: the rows shown add up to 300001.50,
        // yet the total reads 300000.00. Its share is the fixed text "100%", whatever the shares
        // above add up to.
        EXPECT_EQ(render_budget(Budget),
                  _table({Header,
                          {QStringLiteral("Staff"), QStringLiteral("Rs 100000.00"), QStringLiteral("33.3%")},
                          {QStringLiteral("Travel"), QStringLiteral("Rs 200000.00"), QStringLiteral("66.7%")},
                          {QStringLiteral("Tools"), QStringLiteral("Rs 1.50"), QStringLiteral("12.2%")},
                          {QStringLiteral("Total"), QStringLiteral("Rs 300000.00"), QStringLiteral("100%")}},
                         true, {}, Aligns));

        ProposalBudget OnlyChildren;
        // A named line is enough for a table, even if it is a child and so gets no row: header and
        // total remain. A budget whose lines are all nameless, as in the next case, gives nothing.
        OnlyChildren.Lines = {budget_line(2, QStringLiteral("Salaries"), 10.0, 100.0, DEFAULT_SECTION_TAB, 1)};
        EXPECT_EQ(render_budget(OnlyChildren),
                  _table({Header, {QStringLiteral("Total"), QStringLiteral("Rs 0.00"), QStringLiteral("100%")}}, true,
                         {}, Aligns));
        ProposalBudget Nameless;
        Nameless.Lines = {budget_line(1, QString(), 10.0, 100.0)};
        EXPECT_EQ(render_budget(Nameless), QString());
        EXPECT_EQ(render_budget(std::nullopt), QString());
    }
    // When no writer can be had, the exception must stay inside render_budget and the table still
    // be built. Amounts then have thousands separators but no currency and no decimals: 250000
    // becomes "250,000" and 2.5 becomes "2".
    const MoneyWriterScope Failing(true);
    ProposalBudget Plain;
    Plain.TotalAmount = 250000.0;
    Plain.Lines = {budget_line(1, QStringLiteral("Staff"), 250000.0, 100.0),
                   budget_line(2, QStringLiteral("Odd"), 2.5)};
    EXPECT_EQ(render_budget(Plain),
              _table({Header,
                      {QStringLiteral("Staff"), QStringLiteral("250,000"), QStringLiteral("100.0%")},
                      {QStringLiteral("Odd"), QStringLiteral("2"), QStringLiteral("0.0%")},
                      {QStringLiteral("Total"), QStringLiteral("250,000"), QStringLiteral("100%")}},
                     true, {}, Aligns));
}

TEST(ImportProfileSections, AnnexureItems) {
    const FactList Registered = {{QStringLiteral("RegistrationNumber"), QStringLiteral("R-1")}};
    NGOProfile Certified;
    // Two 80G certificates make one item, which keeps the place of the first and takes the number
    // of the last. CSR-1 has no number and is still listed, without the bracket.
    Certified.LegalCertificates = {legal_certificate(QStringLiteral("PAN"), QStringLiteral("P-1")),
                                   legal_certificate(QStringLiteral("80G"), QStringLiteral("1")),
                                   legal_certificate(QStringLiteral("12A"), QStringLiteral("AB/123")),
                                   legal_certificate(QStringLiteral("80G"), QStringLiteral("2")),
                                   legal_certificate(QStringLiteral("CSR-1"), QString())};
    // The limit of three reports is applied before blank years are dropped. The first three are
    // blank, 2021-22 and 2022-23, so two years are printed and 2023-24 is not reached.
    Certified.AuditReports = {AuditReport{QString(), {}}, AuditReport{QStringLiteral("2021-22"), {}},
                              AuditReport{QStringLiteral("2022-23"), {}}, AuditReport{QStringLiteral("2023-24"), {}}};
    const auto call = [](QStringList Documents) {
        GrantCall Call;
        Call.RequiredDocuments = std::move(Documents);
        return std::optional<GrantCall>(Call);
    };
    using Items = QList<std::pair<QString, bool>>;
    const QString Pan = QStringLiteral("PAN certificate (No. P-1)");
    const QString G80 = QStringLiteral("80G certificate (No. 2)");
    const QString A12 = QStringLiteral("12A certificate (No. AB/123)");
    const QString Csr = QStringLiteral("CSR-1 certificate");
    const QString Audit = QStringLiteral("Audited financial statements (2021-22, 2022-23)");
    const QString Registration = QStringLiteral("Registration certificate (No. R-1)");
    struct Case {
        const char* What;
        FactList Facts;
        std::optional<NGOProfile> Profile;
        std::optional<GrantCall> Call;
        Items Expected;
    };
    // Donor requirements come first in the donor's order, each replaced by the matching
    // credential; credentials not yet used follow in their usual order. A named certificate is
    // tried before the general registration, so "Copy of 12A registration certificate" gives the
    // 12A item if held, else the registration, else the donor's own words marked as not held.
    // "Company" and "Panchayat" contain "pan" but must not match PAN. A document asked for twice
    // is listed twice, but is not added again at the end.
    const QList<Case> Cases = {
        {"nothing held or asked", {}, std::nullopt, std::nullopt, {}},
        {"credentials only",
         Registered,
         Certified,
         std::nullopt,
         {{Registration, true}, {Pan, true}, {G80, true}, {A12, true}, {Csr, true}, {Audit, true}}},
        {"requirements first, then the rest",
         Registered,
         Certified,
         call({QStringLiteral("Copy of 12A registration certificate"), QStringLiteral("Audited accounts"),
               QStringLiteral("CSR-1 form")}),
         {{A12, true}, {Audit, true}, {Csr, true}, {Registration, true}, {Pan, true}, {G80, true}}},
        {"an unheld certificate falls to the registration",
         Registered,
         NGOProfile(),
         call({QStringLiteral("Copy of 12A registration certificate")}),
         {{Registration, true}}},
        {"not held at all",
         {},
         NGOProfile(),
         call({QStringLiteral("Copy of 12A registration certificate")}),
         {{QStringLiteral("Copy of 12A registration certificate"), false}}},
        {"certificate words are whole words",
         Registered,
         Certified,
         call({QStringLiteral("Company registration certificate"), QStringLiteral("Gram Panchayat NOC")}),
         {{Registration, true},
          {QStringLiteral("Gram Panchayat NOC"), false},
          {Pan, true},
          {G80, true},
          {A12, true},
          {Csr, true},
          {Audit, true}}},
        {"requirements are not merged",
         {},
         Certified,
         call({QStringLiteral("FCRA certificate"), QStringLiteral("PAN card"), QStringLiteral("PAN card")}),
         {{QStringLiteral("FCRA certificate"), false},
          {Pan, true},
          {Pan, true},
          {G80, true},
          {A12, true},
          {Csr, true},
          {Audit, true}}},
    };
    for (const Case& Each : Cases) {
        EXPECT_EQ(annexure_items(Each.Facts, Each.Profile, Each.Call), Each.Expected) << Each.What;
    }

    NGOProfile Odd;
    Odd.LegalCertificates = {legal_certificate(QStringLiteral("PAN"), QStringLiteral("A&B<1>"))};
    // The list escapes its text, while the names of missing documents come back raw, as they go on
    // into plain notes rather than HTML.
    const auto [Html, Missing] = render_annexures({}, Odd, call({QStringLiteral("Trust deed & bylaws")}));
    EXPECT_EQ(Html, QStringLiteral("<ol style=\"") + LIST_STYLE + QStringLiteral("\"><li style=\"") + LIST_ITEM_STYLE +
                        QStringLiteral("\">Trust deed &amp; bylaws</li><li style=\"") + LIST_ITEM_STYLE +
                        QStringLiteral("\">PAN certificate (No. A&amp;B&lt;1&gt;)</li></ol>"));
    EXPECT_EQ(Missing, QStringList{QStringLiteral("Trust deed & bylaws")});
    // With nothing held and nothing asked, the result is an empty string and not an empty list
    // element.
    EXPECT_EQ(render_annexures({}), (std::pair<QString, QStringList>()));
}

TEST(ImportProfileSections, AnnexureNotesAndMarker) {
    BuildContext Context;
    GrantCall Call;
    Call.RequiredDocuments = {QStringLiteral("Trust deed"), QStringLiteral("FCRA"), QStringLiteral("Board list")};
    Context.GrantCall = Call;
    // One note per missing document, in the donor's order; the reason below gives just their
    // number.
    const QStringList Notes = {
        QStringLiteral("Required by the donor \u2014 not in your documents: Trust deed"),
        QStringLiteral("Required by the donor \u2014 not in your documents: FCRA"),
        QStringLiteral("Required by the donor \u2014 not in your documents: Board list"),
    };
    const QString Reason = QStringLiteral("3 document(s) required by the donor are not in your profile");
    // A filled section is moved to review and its reason replaced. A section already marked empty
    // keeps both marker and reason, but still receives the notes.
    const QList<std::tuple<QString, QString, QString>> Cases = {
        {MARKER_FILLED, MARKER_REVIEW, Reason},
        {MARKER_EMPTY, MARKER_EMPTY, QStringLiteral("kept")},
    };
    for (const auto& [Marker, ExpectedMarker, ExpectedReason] : Cases) {
        PlanItem Item;
        Item.OrgKey = QStringLiteral("annexures");
        Item.Marker = Marker;
        Item.Reason = QStringLiteral("kept");
        BuildResult Result;
        EXPECT_EQ(render_template_section(Item, Context, Result),
                  render_annexures(Context.Facts, Context.NgoProfile, Context.GrantCall).first);
        EXPECT_EQ(Item.Notes, Notes);
        EXPECT_EQ(Item.Marker, ExpectedMarker);
        EXPECT_EQ(Item.Reason, ExpectedReason);
    }

    // With no donor requirements nothing can be missing, so a held registration is listed and the
    // item keeps its marker, with no notes and no reason.
    Context.GrantCall.reset();
    Context.Facts = {{QStringLiteral("RegistrationNumber"), QStringLiteral("R-1")}};
    PlanItem Held;
    Held.OrgKey = QStringLiteral("annexures");
    Held.Marker = MARKER_FILLED;
    BuildResult Result;
    EXPECT_FALSE(render_template_section(Held, Context, Result).isEmpty());
    EXPECT_EQ(Held.Marker, MARKER_FILLED);
    EXPECT_TRUE(Held.Notes.isEmpty() && Held.Reason.isEmpty());
}

TEST(ImportProfileSections, CoverLetter) {
    BuildContext Context;
    Context.Facts = {{QStringLiteral("NGOName"), QStringLiteral("Asha")},
                     {QStringLiteral("Address"), QStringLiteral("Pune")},
                     {QStringLiteral("Website"), QStringLiteral("asha.org")},
                     {QStringLiteral("RegistrationNumber"), QStringLiteral("R-1")},
                     {QStringLiteral("GrantCall.DonorName"), QStringLiteral("A & <B>")},
                     {QStringLiteral("GrantCall.Title"), QStringLiteral("Water")}};
    NGOProfile Profile;
    Profile.TeamMembers = {team_member(QStringLiteral("Anil"), QStringLiteral("Secretary")),
                           team_member(QStringLiteral("Bina"), QStringLiteral("Programme Director"))};
    Context.NgoProfile = Profile;
    Context.LogoUri = QStringLiteral("file:///home/a/logo.png");
    Context.Today = QDate(2026, 1, 5);
    BuildResult Result;
    // A slot already recorded for the section. The letter must append its own after it; assigning
    // a new list would lose this one.
    Result.Slots[QStringLiteral("s7")] = {
        SlotInfo{QStringLiteral("earlier"), QStringLiteral("s7"), 0, QStringLiteral("paragraph")}};
    const QString Html = render_cover_letter(QStringLiteral("s7"), Context, Result);

    // The letter in order: logo, letterhead, date, addressee, subject, salutation, blank
    // paragraphs, closing. E-mail and phone are not held here and leave no empty lines. The day of
    // the month has no leading zero, unlike the dates in the registration table.
    QString Expected = QStringLiteral("<p align=\"left\"><img src=\"file:///home/a/logo.png\" width=\"90\"></p>") +
                       _p(QStringLiteral("Asha")) + _p(QStringLiteral("Pune")) + _p(QStringLiteral("asha.org")) +
                       _p(QStringLiteral("Reg. No. R-1")) + _p(QStringLiteral("Date: 5 January 2026")) +
                       _p(QStringLiteral("To, A & <B>")) +
                       _p(QStringLiteral("Subject: Proposal for \u201CWater\u201D")) +
                       _p(QStringLiteral("Dear Sir/Madam,"));
    QList<SlotInfo> Slots = {SlotInfo{QStringLiteral("earlier"), QStringLiteral("s7"), 0, QStringLiteral("paragraph")}};
    // The three body paragraphs are empty but anchored, and each anchor is recorded as a slot with
    // the same index, so the paragraph and its entry in Result can be matched later. A change to
    // the numbering has to reach both.
    for (int Index : {100, 101, 102}) {
        const QString Anchor = slot_anchor(QStringLiteral("s7"), Index);
        Expected += _p(QString(), QString(), QString(), Anchor);
        Slots.append({Anchor, QStringLiteral("s7"), Index, QStringLiteral("paragraph")});
    }
    Expected +=
        _p(QStringLiteral("Yours sincerely,")) + _p(QStringLiteral("Bina \u00B7 Programme Director \u00B7 Asha"));
    EXPECT_EQ(Html, Expected);
    // The expected text above is built with the same paragraph helper, so the escaping is checked
    // here against literal output.
    EXPECT_TRUE(Html.contains(QStringLiteral("To, A &amp; &lt;B&gt;")));
    EXPECT_EQ(Result.Slots.value(QStringLiteral("s7")), Slots);
    EXPECT_TRUE(Result.Notes.isEmpty());

    // Nothing held: the frame starts at the date and the note names both missing items.
    BuildContext Bare;
    Bare.Today = QDate(2025, 3, 17);
    // The quotes must come out as &quot;, or the first one would end the src attribute.
    Bare.LogoUri = QStringLiteral("x\" onerror=\"y");
    BuildResult BareResult;
    const QString BareHtml = render_cover_letter(QStringLiteral("s2"), Bare, BareResult);
    EXPECT_TRUE(BareHtml.startsWith(QStringLiteral("<p align=\"left\"><img src=\"x&quot; onerror=&quot;y\"")));
    EXPECT_TRUE(BareHtml.contains(QStringLiteral("\" width=\"90\"></p>") + _p(QStringLiteral("Date: 17 March 2025")) +
                                  _p(QStringLiteral("To,")) + _p(QStringLiteral("Subject: Proposal"))));
    // Without a signatory and an organisation name the last line stays as an empty paragraph.
    EXPECT_TRUE(BareHtml.endsWith(_p(QStringLiteral("Yours sincerely,")) + _p(QString())));
    EXPECT_EQ(BareResult.Notes, QStringList{QStringLiteral("Cover letter: add the donor (link a grant call) and a "
                                                           "Director or Secretary in Team")});

    Bare.LogoUri.clear();
    // With no grant call title held, the proposal's own title goes into the subject. The donor is
    // now known, so the note asks for the signatory alone; a fresh BuildResult keeps the earlier
    // note out of the comparison.
    Bare.ProposalTitle = QStringLiteral("Our plan");
    Bare.Facts = {{QStringLiteral("GrantCall.DonorName"), QStringLiteral("D")}};
    BuildResult Second;
    const QString SecondHtml = render_cover_letter(QStringLiteral("s2"), Bare, Second);
    EXPECT_TRUE(SecondHtml.startsWith(_p(QStringLiteral("Date: 17 March 2025"))));
    EXPECT_TRUE(SecondHtml.contains(_p(QStringLiteral("Subject: Proposal for \u201COur plan\u201D"))));
    EXPECT_EQ(Second.Notes, QStringList{QStringLiteral("Cover letter: add a Director or Secretary in Team")});
}

TEST(ImportProfileSections, EmptyGrids) {
    const MoneyWriterScope Money;
    BuildContext Context;
    NGOProfile Profile;
    // Each source has one record that must not become a row: the nameless clerk, the nameless
    // metric and the child line Salaries.
    Profile.TeamMembers = {team_member(QStringLiteral("Asha"), QStringLiteral("Director")),
                           team_member(QString(), QStringLiteral("Clerk")),
                           team_member(QStringLiteral("Ravi"), QStringLiteral("Accountant"))};
    Profile.ImpactMetrics = {ImpactMetric{QStringLiteral("Wells"), QStringLiteral("12")},
                             ImpactMetric{QString(), QStringLiteral("3")}};
    Context.NgoProfile = Profile;
    ProposalBudget Budget;
    Budget.Lines = {budget_line(1, QStringLiteral("Staff"), 1000.0, 50.0),
                    budget_line(2, QStringLiteral("Salaries"), 1000.0, 50.0, DEFAULT_SECTION_TAB, 1),
                    budget_line(3, QStringLiteral("Travel"), 1000.0, 50.0)};
    Context.Budget = Budget;

    // Builds a table as read from a source document: a header, then blank rows, with equal widths
    // that add up to 100 and everything aligned left.
    const auto grid = [](const QStringList& Header, int BlankRows) {
        TableShell Shell;
        Shell.Rows = {Header};
        for (int Row = 0; Row < BlankRows; ++Row) {
            Shell.Rows.append(QStringList(Header.size(), QString()));
        }
        Shell.ColumnWidths = QList<double>(Header.size(), 100.0 / Header.size());
        Shell.ColumnAligns = QStringList(Header.size(), QStringLiteral("left"));
        Shell.IsEmptyGrid = true;
        return Shell;
    };
    const QString E;
    struct Case {
        const char* What;
        QStringList Header;
        int BlankRows;
        Rows Expected;  // below the header; empty: not filled
    };
    // The header cells decide the source, and a column that isn't recognised for it stays blank.
    // "Name" beside "Amount" makes a budget grid, so its name cells are empty. Rows grow when
    // there are more records than blanks, as for the team, and otherwise the blanks are kept: two
    // budget lines in a grid of five leave three. Unlike render_budget, no total row is added. A
    // responsibilities column takes the member's name but can't choose the team source by itself,
    // and the "rs" that ends "Partners" is not read as a currency.
    const QList<Case> Cases = {
        {"team",
         {QStringLiteral("Name"), QStringLiteral("Designation"), QStringLiteral("Responsibilities")},
         1,
         {{QStringLiteral("Asha"), QStringLiteral("Director"), QStringLiteral("Asha")},
          {QStringLiteral("Ravi"), QStringLiteral("Accountant"), QStringLiteral("Ravi")}}},
        {"a name column beside an amount is a budget grid",
         {QStringLiteral("Name"), QStringLiteral("Amount")},
         0,
         {{E, QStringLiteral("Rs 1000.00")}, {E, QStringLiteral("Rs 1000.00")}}},
        {"budget, padded to the source's rows",
         {QStringLiteral("Budget head"), QStringLiteral("Amount (Rs.)")},
         5,
         {{QStringLiteral("Staff"), QStringLiteral("Rs 1000.00")},
          {QStringLiteral("Travel"), QStringLiteral("Rs 1000.00")},
          {E, E},
          {E, E},
          {E, E}}},
        {"impact",
         {QStringLiteral("Indicator"), QStringLiteral("Baseline"), QStringLiteral("Target (numbers)")},
         0,
         {{QStringLiteral("Wells"), QStringLiteral("12"), E}}},
        {"roles and responsibilities is an owner column",
         {QStringLiteral("Roles and responsibilities"), QStringLiteral("Notes")},
         0,
         {}},
        {"partners is no amount column", {QStringLiteral("Partners"), QStringLiteral("Target")}, 0, {}},
        {"no source",
         {QStringLiteral("Activity"), QStringLiteral("Month"), QStringLiteral("Responsible person")},
         3,
         {}},
    };
    for (const Case& Each : Cases) {
        const TableShell Shell = grid(Each.Header, Each.BlankRows);
        const auto [Filled, IsFilled] = fill_empty_grid(Shell, Context);
        EXPECT_EQ(IsFilled, !Each.Expected.isEmpty()) << Each.What;
        if (!IsFilled) {
            // An unfilled grid must come back unchanged, still marked as empty.
            EXPECT_EQ(Filled, Shell) << Each.What;
            continue;
        }
        // Starting from the input shows what filling may change: the rows, the header flag and the
        // empty mark. Widths and alignments have to stay those of the source.
        TableShell Want = Shell;
        Want.Rows = Rows{Each.Header} + Each.Expected;
        Want.HasHeaderRow = true;
        Want.IsEmptyGrid = false;
        EXPECT_EQ(Filled, Want) << Each.What;
    }

    // A chosen source without records is not replaced by another; no rows, no columns.
    BuildContext Empty;
    // The context has neither profile nor budget, so these headers are recognised but have no
    // records. The whole shell is compared, blank rows included.
    for (const TableShell& Shell : {grid({QStringLiteral("Name"), QStringLiteral("Role")}, 2),
                                    grid({QStringLiteral("Budget head")}, 2), TableShell()}) {
        EXPECT_EQ(fill_empty_grid(Shell, Empty), std::make_pair(Shell, false));
    }
}

}  // namespace
