/*
 * Pins down how a label found on a form is answered from the data of a BuildContext. The tests go
 * from lookup to output: label_value picks a fact, a certificate number, the signatory or today's
 * date, _signatory chooses the person behind the contact labels, and _fill_label_field writes the
 * answer into a paragraph. A label without an answer gives std::nullopt, and the line filler then
 * records it in the BuildResult under its section. Tests that need a gap take their own copy of
 * the full context and remove data from it.
 */
#include <gtest/gtest.h>

#include "services/import/base/import_kinds.h"
#include "services/import/build/import_profile_sections.h"
#include "services/import/outline/import_outline_records.h"
#include "tests/support/profile_fixture.h"

using namespace import_document_builder;

namespace {

// Returned by value, so a test can drop facts or switch flags without affecting another. The
// values differ from each other, which makes a label matched to the wrong row show up as another
// field's value.
BuildContext full_context() {
    BuildContext Context;
    Context.Facts = {
        {QStringLiteral("NGOName"), QStringLiteral("Asha Trust")},
        {QStringLiteral("DarpanId"), QStringLiteral("MH/2020/1")},
        {QStringLiteral("RegistrationNumber"), QStringLiteral("REG-9")},
        {QStringLiteral("RegistrationDate"), QStringLiteral("5 March 2015")},
        {QStringLiteral("RegistrationType"), QStringLiteral("Trust")},
        {QStringLiteral("EstablishedYear"), QStringLiteral("2010")},
        {QStringLiteral("Address"), QStringLiteral("12 Main Road")},
        {QStringLiteral("Email"), QStringLiteral("info@asha.org")},
        {QStringLiteral("Phone"), QStringLiteral("98200")},
        {QStringLiteral("Website"), QStringLiteral("asha.org")},
        {QStringLiteral("GrantCall.MaxFunding"), QStringLiteral("5,00,000")},
        {QStringLiteral("GrantCall.DonorName"), QStringLiteral("Tata Trusts")},
        {QStringLiteral("GrantCall.Title"), QStringLiteral("Clean Water")},
        {QStringLiteral("State"), QStringLiteral("Maharashtra")},
        {QStringLiteral("Districts"), QStringLiteral("Pune")},
        {QStringLiteral("FocusAreas"), QStringLiteral("Health")},
        {QStringLiteral("Mission"), QStringLiteral("Water for all")},
        {QStringLiteral("VisionValues"), QStringLiteral("Dignity")},
    };
    NGOProfile Profile;
    // The Secretary stands before the director, so "Contact person" gives Bina only if the search
    // goes by role first. Going by list order alone would give Anil.
    Profile.TeamMembers = {team_member(QStringLiteral("Anil"), QStringLiteral("Secretary")),
                           team_member(QStringLiteral("Bina"), QStringLiteral("Programme Director"))};
    // The first PAN has no number. "PAN No." must still give AAAPL, so the lookup has to go on
    // past a certificate of the right type whose number is empty.
    Profile.LegalCertificates = {legal_certificate(QStringLiteral("PAN"), QString()),
                                 legal_certificate(QStringLiteral("PAN"), QStringLiteral("AAAPL")),
                                 legal_certificate(QStringLiteral("12A"), QStringLiteral("12A-1")),
                                 legal_certificate(QStringLiteral("80G"), QStringLiteral("80G-1")),
                                 legal_certificate(QStringLiteral("FCRA"), QStringLiteral("FC-1")),
                                 legal_certificate(QStringLiteral("CSR-1"), QStringLiteral("CSR00001"))};
    Context.NgoProfile = Profile;
    Context.ProposalTitle = QStringLiteral("Our proposal");
    // A day above 12 tells the two date orders apart: 16/12/2026 day first, 12/16/2026 month
    // first.
    Context.Today = QDate(2026, 12, 16);
    return Context;
}

// One label per row of the label table, the order cases between rows, and the labels that
// must stay unanswered.
TEST(ImportLabelFields, LabelValues) {
    const BuildContext Context = full_context();
    // Compares unequal to an optional that holds an empty string, so these rows also fail if
    // label_value answers with an empty text instead of nothing.
    const std::optional<QString> None;
    // Several labels contain the words of more than one row, and the expected value shows which
    // wins: "E-mail address" is the e-mail and "Website address" the website, while "Rural
    // address" is the postal address. "12A registration" gives the certificate number 12A-1, not
    // REG-9, yet "CSR registration number" gives REG-9. "Update" and "Company name" contain "date"
    // and "pan" inside longer words and must stay unanswered, as must dates that are not today's,
    // such as "End date".
    const QList<std::pair<const char*, std::optional<QString>>> Cases = {
        {"Name of the Organisation", QStringLiteral("Asha Trust")},
        {"NGO Darpan ID", QStringLiteral("MH/2020/1")},
        {"Registration No.", QStringLiteral("REG-9")},
        {"CSR registration number", QStringLiteral("REG-9")},
        {"Date of registration", QStringLiteral("5 March 2015")},
        {"Legal status", QStringLiteral("Trust")},
        {"Year of establishment", QStringLiteral("2010")},
        {"E-mail", QStringLiteral("info@asha.org")},
        {"E-mail address", QStringLiteral("info@asha.org")},
        {"Website address", QStringLiteral("asha.org")},
        {"URL", QStringLiteral("asha.org")},
        {"Rural address", QStringLiteral("12 Main Road")},
        {"Address:", QStringLiteral("12 Main Road")},
        {"Contact number", QStringLiteral("98200")},
        {"Project title", QStringLiteral("Clean Water")},
        {"Amount requested", QStringLiteral("5,00,000")},
        {"Donor", QStringLiteral("Tata Trusts")},
        {"Contact person", QStringLiteral("Bina")},
        {"Designation", QStringLiteral("Programme Director")},
        {"State", QStringLiteral("Maharashtra")},
        {"District", QStringLiteral("Pune")},
        {"Annual budget", None},
        {"Date", QStringLiteral("16/12/2026")},
        {"Dated", QStringLiteral("16/12/2026")},
        {"Date of submission", QStringLiteral("16/12/2026")},
        {"Update", None},
        {"Project start date", None},
        {"End date", None},
        {"Date of birth", None},
        {"Expiry date", None},
        {"Date of establishment", None},
        {"PAN No.", QStringLiteral("AAAPL")},
        {"Company name", None},
        {"12A registration", QStringLiteral("12A-1")},
        {"80G", QStringLiteral("80G-1")},
        {"FCRA", QStringLiteral("FC-1")},
        {"CSR-1", QStringLiteral("CSR00001")},
        {"Focus areas", QStringLiteral("Health")},
        {"Mission", QStringLiteral("Water for all")},
        {"Vision", QStringLiteral("Dignity")},
        {"Favourite colour", None},
    };
    for (const auto& [Label, Expected] : Cases) {
        EXPECT_EQ(label_value(QString::fromUtf8(Label), Context), Expected) << Label;
    }
}

TEST(ImportLabelFields, TitleDateOrderAndMissingData) {
    BuildContext Context = full_context();
    // Day first is the default, as the rows of LabelValues expect 16/12/2026 without setting the
    // flag.
    Context.IsDayFirst = false;
    EXPECT_EQ(label_value(QStringLiteral("Date"), Context), QStringLiteral("12/16/2026"));

    const QString Label = QStringLiteral("Name of the project");
    EXPECT_EQ(label_value(Label, Context), QStringLiteral("Clean Water"));
    // With the grant call's title gone, the same label has to fall back to ProposalTitle. Before
    // this step both titles are held and the grant call's one wins.
    Context.Facts.removeIf([](const auto& Fact) { return Fact.first == QLatin1String("GrantCall.Title"); });
    EXPECT_EQ(label_value(Label, Context), QStringLiteral("Our proposal"));
    // A donor's form is named after its own title ("Application Form \u2014 Call 2027") or its
    // file: neither is the project's title.
    Context.Kind = KIND_TEMPLATE;
    EXPECT_EQ(label_value(Label, Context), std::nullopt);
    // Back to a proposal before the title is cleared; otherwise the template kind alone would
    // explain the missing answer and the empty title would go untested.
    Context.Kind = KIND_PROPOSAL;
    Context.ProposalTitle.clear();
    EXPECT_EQ(label_value(Label, Context), std::nullopt);

    // No profile: neither signatory nor certificates; an empty fact is not held.
    BuildContext Bare;
    Bare.Facts = {{QStringLiteral("Email"), QString()}};
    for (const char* Unheld : {"Contact person", "Designation", "PAN", "E-mail"}) {
        EXPECT_EQ(label_value(QString::fromUtf8(Unheld), Bare), std::nullopt) << Unheld;
    }
}

// Looks at the choice of person apart from any label. The result is a pair of name and role as
// written in the profile, and a pair of empty strings when no member fits or there is no profile.
TEST(ImportLabelFields, Signatory) {
    struct Case {
        const char* What;
        QList<TeamMember> Members;
        std::pair<QString, QString> Expected;
    };
    // The search takes one role word at a time through the whole list, ignoring case and accepting
    // it inside a longer role. So B, a Programme Director, beats A, a Secretary listed earlier,
    // and "director" in lower case beats a later "Executive Director". A match without a name does
    // not end the search: it moves on to C.
    const QList<Case> Cases = {
        {"role words before members",
         {team_member(QStringLiteral("A"), QStringLiteral("Secretary")),
          team_member(QStringLiteral("B"), QStringLiteral("Programme Director"))},
         {QStringLiteral("B"), QStringLiteral("Programme Director")}},
        {"a nameless director is passed over",
         {team_member(QString(), QStringLiteral("Director")),
          team_member(QStringLiteral("C"), QStringLiteral("General Secretary"))},
         {QStringLiteral("C"), QStringLiteral("General Secretary")}},
        {"the first director signs",
         {team_member(QStringLiteral("D"), QStringLiteral("director")),
          team_member(QStringLiteral("E"), QStringLiteral("Executive Director"))},
         {QStringLiteral("D"), QStringLiteral("director")}},
        {"substring",
         {team_member(QStringLiteral("F"), QStringLiteral("Vice President"))},
         {QStringLiteral("F"), QStringLiteral("Vice President")}},
        {"nobody qualifies", {team_member(QStringLiteral("G"), QStringLiteral("Accountant"))}, {}},
    };
    for (const Case& Each : Cases) {
        NGOProfile Profile;
        Profile.TeamMembers = Each.Members;
        EXPECT_EQ(_signatory(Profile), Each.Expected) << Each.What;
    }
    EXPECT_EQ(_signatory(std::nullopt), (std::pair<QString, QString>()));
}

TEST(ImportLabelFields, FieldLines) {
    BuildContext Context = full_context();
    // Leaves "Registration No." a known label without a value, to be treated like "Signature",
    // which has no source at all.
    Context.Facts.removeIf([](const auto& Fact) { return Fact.first == QLatin1String("RegistrationNumber"); });
    BodyItem Item;
    Item.Style = QStringLiteral("font-size:11pt;");
    Item.Align = QStringLiteral("center");
    // The label is what stands before the first colon, trimmed, and a full-width colon counts too:
    // "E-mail: x: y" is split after "E-mail" and all the rest is replaced. Without a value, a run
    // of underscores survives, but a hint such as "(in INR)" is dropped and leaves "Annual
    // turnover: ".
    const QList<std::pair<QString, QString>> Cases = {
        {QStringLiteral("Mission\uFF1A ..."), QStringLiteral("Mission: Water for all")},
        {QStringLiteral("Vision"), QStringLiteral("Vision: Dignity")},
        // no value: the line to write on stays
        {QStringLiteral("  Registration No. : ________"), QStringLiteral("Registration No.: ________")},
        {QStringLiteral("Signature: ____________________"), QStringLiteral("Signature: ____________________")},
        {QStringLiteral("Annual turnover: (in INR)"), QStringLiteral("Annual turnover: ")},
        {QStringLiteral("E-mail: x: y"), QStringLiteral("E-mail: info@asha.org")},
    };
    // Shared by all rows, so the unresolved labels pile up in the order of the calls and can be
    // checked together after the loop.
    BuildResult Result;
    for (const auto& [Text, Expected] : Cases) {
        Item.Text = Text;
        EXPECT_EQ(_fill_label_field(Item, Context, QStringLiteral("s4"), Result), _p(Expected, Item.Style, Item.Align))
            << Text.toStdString();
    }
    // Labels that found a value must not appear here; the list holds the cleaned label, without
    // colon or underscores.
    EXPECT_EQ(Result.UnresolvedLabels.keys(), QStringList{QStringLiteral("s4")});
    EXPECT_EQ(Result.UnresolvedLabels.value(QStringLiteral("s4")),
              (QStringList{QStringLiteral("Registration No."), QStringLiteral("Signature"),
                           QStringLiteral("Annual turnover")}));

    // An item without any text is not an error: its label is empty, and the line comes out as a
    // bare colon in the same style and alignment.
    Item.Text.reset();
    EXPECT_EQ(_fill_label_field(Item, Context, QStringLiteral("s5"), Result),
              _p(QStringLiteral(": "), Item.Style, Item.Align));
}

}  // namespace
