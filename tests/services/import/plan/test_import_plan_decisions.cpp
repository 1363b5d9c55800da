/*
 * Checks how a heading of an imported document becomes a row of the plan. The first test gives
 * decide() a ready match and prepared organisation data, so that one decision is seen at a time.
 * The others go through build_import_plan(), where headings compete for keys, or correct a
 * finished plan with accept_match(). OrgFixture supplies the organisation data and expect_item()
 * compares the fields that a decision fills in.
 */
#include <gtest/gtest.h>
#include <QStringList>

#include "services/import/outline/import_outline_records.h"
#include "services/import/plan/import_matcher.h"
#include "utils/heading_key.h"

namespace {

const QString EM = QStringLiteral("\u2014");
const QString SOURCE_TABLE_NOTE = QStringLiteral("Table from the source \u2014 enter your figures");
const QString NO_BUDGET_NOTE = QStringLiteral("No budget linked to this proposal yet");

// The body gets a paragraph in any case, because a node with neither heading nor body has no row
// in the plan. Level stays 1 even for a node that is later nested, so nesting is carried by
// Children alone.
OutlineNode node(const QString& Id, const QString& Heading, bool HasTable = false, QList<OutlineNode> Children = {}) {
    OutlineNode Node;
    Node.Id = Id;
    Node.Heading = Heading;
    Node.Normalized = normalize_heading_text(Heading);
    Node.Level = 1;
    BodyItem Text;
    Text.Kind = QStringLiteral("paragraph");
    Node.Body.append(Text);
    if (HasTable) {
        BodyItem Table;
        Table.Kind = QStringLiteral("table");
        Node.Body.append(Table);
    }
    Node.Children = std::move(Children);
    return Node;
}

Match reading(const QString& Status, const QString& Key, const QString& Rule = QStringLiteral("exact")) {
    Match M;
    M.Status = Status;
    // An empty Key leaves the optional unset, which is not the same as a key holding an empty
    // string.
    if (!Key.isEmpty()) {
        M.Key = Key;
    }
    M.Confidence = 1.0;
    M.Rule = Rule;
    return M;
}

// Every registry key with no facts and no core pack; a case gives the sections it reads
// their own data.
struct OrgFixture {
    OrgOutline Org;

    // The outline of an empty profile supplies the program's own list of section keys. Sufficiency
    // is reset along with the facts, or a section could claim data that it no longer holds.
    OrgFixture() {
        const NGOProfile Profile;
        Org = build_org_outline(OrgContext{&Profile});
        for (auto& Entry : Org.Sections) {
            Entry.second.Facts.clear();
            Entry.second.Missing.clear();
            Entry.second.Sufficiency = SUFFICIENCY_NONE;
        }
        Org.CorePack.clear();
    }
    // The core pack decides between writing and leaving empty: team without facts is
    // ACTION_FILL_AI with it (B4) and ACTION_EMPTY without it (B6).
    OrgFixture& core() {
        Org.CorePack = {{"NGOName", "Asha Trust"}, {"Mission", "Clean water"}};
        return *this;
    }
    // Sets the three fields together, so leaving out Missing clears an earlier list. A key that is
    // not in Org.Sections changes nothing and raises no error; a misspelt one shows up just as a
    // case without its data. The .Org that ends a chain has to be copied into a value, as the
    // cases do, since the temporary fixture is gone at the end of the expression.
    OrgFixture& data(const QString& Key, const QString& Sufficiency, const FactList& Facts,
                     const QStringList& Missing = {}) {
        for (auto& Entry : Org.Sections) {
            if (Entry.first == Key) {
                Entry.second.Sufficiency = Sufficiency;
                Entry.second.Facts = Facts;
                Entry.second.Missing = Missing;
            }
        }
        return *this;
    }
};

// A nullopt OrgKey means that the row has no key at all, while UNMATCHED_KEY is a key like the
// others. Leaving out Notes demands a row without notes. An empty Trust or Reason also accepts a
// null QString, which Qt compares as equal.
struct Expected {
    std::optional<QString> OrgKey;
    QString Action, Marker, Trust, Reason;
    QStringList Notes = {};
};

void expect_item(const PlanItem& Item, const Expected& Want, const std::string& Label) {
    EXPECT_EQ(Item.OrgKey, Want.OrgKey) << Label;
    EXPECT_EQ(Item.Action, Want.Action) << Label;
    EXPECT_EQ(Item.Marker, Want.Marker) << Label;
    EXPECT_EQ(Item.Trust, Want.Trust) << Label;
    EXPECT_EQ(Item.Reason, Want.Reason) << Label;
    EXPECT_EQ(Item.Notes, Want.Notes) << Label;
}

}  // namespace

// Many cases are best read in pairs. In A7 team has full facts, yet as a duplicate it is written
// from the core pack; without a core pack the duplicate ends empty and without a key (A10). A9 and
// B2 are both unclear readings without facts: problem statement gives up its key, while cover
// letter keeps it and is filled from the template.
TEST(ImportPlanDecisions, TablesAAndB) {
    const FactList Facts = {{"Mission", "Clean water"}};
    // Follows the usual hint when the core pack steps in: B4 expects the team hint with this
    // suffix, B6 the bare hint.
    const QString CoreSuffix = QStringLiteral(" \u2014 written from your general profile; check it");
    const struct {
        const char* Label;
        // Mostly written out by hand, so that a case does not depend on how headings are matched;
        // A1 is the exception and calls match_heading().
        Match M;
        // Facts count as well as sufficiency. B1 has SUFFICIENCY_NONE, but its one
        // GrantCall.RequiredDocuments fact is enough to list the documents, where annexures
        // without facts stays empty (B6). For budget the fact that matters is Budget.Lines: with
        // Budget.TotalAmount alone the row still carries NO_BUDGET_NOTE.
        OrgOutline Org;
        // A table affects rows differently. Executive summary with full data is ACTION_FILL_AI and
        // drops from MARKER_FILLED to MARKER_REVIEW with SOURCE_TABLE_NOTE. Contents, and a budget
        // with lines, are ACTION_FILL_TEMPLATE and stay MARKER_FILLED.
        bool HasTable = false;
        // Comes from the caller, because decide() is given a single node and cannot see earlier
        // headings.
        bool IsDuplicate = false;
        // Trust depends on the key too: with partial facts team is TRUST_DIRECT and
        // MARKER_PARTIAL, but risk analysis is TRUST_DERIVED and has to be reviewed.
        Expected Want;
    } Cases[] = {
        {"A1 contents, even with a table",
         match_heading("table of contents"),
         OrgFixture().core().Org,
         true,
         false,
         {CONTENTS_KEY, ACTION_FILL_TEMPLATE, MARKER_FILLED, "", "Contents rebuilt from this proposal's headings"}},
        {"A2 unclear with facts",
         reading(UNCLEAR, "methodology", "keyword"),
         OrgFixture().data("methodology", SUFFICIENCY_PARTIAL, Facts).Org,
         false,
         false,
         {"methodology", ACTION_FILL_AI, MARKER_REVIEW, TRUST_DIRECT,
          "Read as Methodology " + EM + " confirm or change"}},
        {"A2 unclear budget without lines",
         reading(UNCLEAR, "budget", "keyword"),
         OrgFixture().data("budget", SUFFICIENCY_PARTIAL, {{"Budget.TotalAmount", "9,000"}}).Org,
         false,
         false,
         {"budget",
          ACTION_FILL_TEMPLATE,
          MARKER_REVIEW,
          TRUST_DIRECT,
          "Read as Budget " + EM + " confirm or change",
          {NO_BUDGET_NOTE}}},
        {"A3 full data",
         reading(MATCHED, "executive summary"),
         OrgFixture().data("executive summary", SUFFICIENCY_FULL, Facts).Org,
         false,
         false,
         {"executive summary", ACTION_FILL_AI, MARKER_FILLED, TRUST_DIRECT, ""}},
        {"A3 full data with a table",
         reading(MATCHED, "executive summary"),
         OrgFixture().data("executive summary", SUFFICIENCY_FULL, Facts).Org,
         true,
         false,
         {"executive summary", ACTION_FILL_AI, MARKER_REVIEW, TRUST_DIRECT, "", {SOURCE_TABLE_NOTE}}},
        {"A3 budget with lines and a table",
         reading(MATCHED, "budget"),
         OrgFixture().data("budget", SUFFICIENCY_FULL, {{"Budget.Lines", "Staff: 5,000"}}).Org,
         true,
         false,
         {"budget", ACTION_FILL_TEMPLATE, MARKER_FILLED, TRUST_DIRECT, ""}},
        {"A4 partial data",
         reading(MATCHED, "team"),
         OrgFixture().data("team", SUFFICIENCY_PARTIAL, Facts, {"Team members", "Board"}).Org,
         false,
         false,
         {"team", ACTION_FILL_TEMPLATE, MARKER_PARTIAL, TRUST_DIRECT, "Missing: Team members, Board"}},
        {"A4 on a derived key is reviewed and keeps its reason",
         reading(MATCHED, "risk analysis"),
         OrgFixture().data("risk analysis", SUFFICIENCY_PARTIAL, Facts, {"Risks"}).Org,
         false,
         false,
         {"risk analysis", ACTION_FILL_AI, MARKER_REVIEW, TRUST_DERIVED, "Missing: Risks"}},
        // The plan cannot know whether a table loses figures: the build names, in every
        // section's row, derived ones too, how many of the file's figures its tables lost.
        {"A5 derived data, the plan adds no table note",
         reading(MATCHED, "timeline"),
         OrgFixture().data("timeline", SUFFICIENCY_DERIVED, Facts).Org,
         true,
         false,
         {"timeline", ACTION_FILL_AI, MARKER_REVIEW, TRUST_DERIVED,
          "Written from related organisation data " + EM + " check and change it"}},
        {"A7 duplicate",
         reading(MATCHED, "team"),
         OrgFixture().core().data("team", SUFFICIENCY_FULL, Facts).Org,
         false,
         true,
         {UNMATCHED_KEY, ACTION_FILL_AI, MARKER_REVIEW, TRUST_DERIVED, "Possible duplicate of an earlier heading"}},
        {"A8 unmatched",
         Match{},
         OrgFixture().core().Org,
         false,
         false,
         {UNMATCHED_KEY, ACTION_FILL_AI, MARKER_REVIEW, TRUST_DERIVED,
          "No matching data " + EM + " written from your core profile"}},
        {"A9 unclear without facts, not a template section",
         reading(UNCLEAR, "problem statement", "similar"),
         OrgFixture().core().Org,
         false,
         false,
         {UNMATCHED_KEY, ACTION_FILL_AI, MARKER_REVIEW, TRUST_DERIVED,
          "No direct data for this section " + EM + " written from your core profile"}},
        {"A10 nothing to write from",
         reading(MATCHED, "problem statement"),
         OrgFixture().Org,
         true,
         false,
         {std::nullopt, ACTION_EMPTY, MARKER_EMPTY, "",
          "Nothing in the Profile to write from " + EM + " add your Mission and Approach"}},
        {"A10 duplicate without a core pack",
         reading(MATCHED, "team"),
         OrgFixture().Org,
         false,
         true,
         {std::nullopt, ACTION_EMPTY, MARKER_EMPTY, "",
          "Nothing in the Profile to write from " + EM + " add your Mission and Approach"}},
        {"B1 annexures with the donor's documents",
         reading(MATCHED, "annexures"),
         OrgFixture().data("annexures", SUFFICIENCY_NONE, {{"GrantCall.RequiredDocuments", "Audit"}}).Org,
         false,
         false,
         {"annexures", ACTION_FILL_TEMPLATE, MARKER_REVIEW, TRUST_DIRECT,
          "Documents required by the donor are listed " + EM + " some are not in your profile"}},
        {"B2 cover letter",
         reading(UNCLEAR, "cover letter", "similar"),
         OrgFixture().data("cover letter", SUFFICIENCY_NONE, {}, {"Mission", "Signatory"}).Org,
         false,
         false,
         {"cover letter", ACTION_FILL_TEMPLATE, MARKER_REVIEW, TRUST_DIRECT,
          "Letter frame filled from your profile " + EM + " add: Mission, Signatory"}},
        {"B3 budget with a table",
         reading(MATCHED, "budget"),
         OrgFixture().core().Org,
         true,
         false,
         {"budget",
          ACTION_FILL_TEMPLATE,
          MARKER_REVIEW,
          TRUST_DIRECT,
          "Table from the source " + EM + " enter your figures, or link a budget",
          {NO_BUDGET_NOTE}}},
        {"B4 team from the core pack",
         reading(MATCHED, "team"),
         OrgFixture().core().Org,
         false,
         false,
         {"team", ACTION_FILL_AI, MARKER_REVIEW, TRUST_DERIVED,
          QStringLiteral("Add team members in Profile \u2192 Team & Board") + CoreSuffix}},
        {"B5 budget",
         reading(MATCHED, "budget"),
         OrgFixture().core().Org,
         false,
         false,
         {"budget",
          ACTION_FILL_TEMPLATE,
          MARKER_REVIEW,
          TRUST_DIRECT,
          QStringLiteral("Link a budget to this proposal (\U0001F4B0 Budget tab)"),
          {NO_BUDGET_NOTE}}},
        {"B6 team without a core pack",
         reading(MATCHED, "team"),
         OrgFixture().Org,
         false,
         false,
         {"team", ACTION_EMPTY, MARKER_EMPTY, TRUST_DIRECT,
          QStringLiteral("Add team members in Profile \u2192 Team & Board")}},
        {"B6 annexures",
         reading(MATCHED, "annexures"),
         OrgFixture().core().Org,
         false,
         false,
         {"annexures", ACTION_EMPTY, MARKER_EMPTY, TRUST_DIRECT, "Add certificates and audit reports in Profile"}},
        {"B6 a key without a hint",
         reading(MATCHED, "cover page"),
         OrgFixture().core().data("cover page", SUFFICIENCY_NONE, {}, {"Organisation name", "Logo"}).Org,
         false,
         false,
         {"cover page", ACTION_EMPTY, MARKER_EMPTY, TRUST_DIRECT, "Add: Organisation name, Logo"}},
    };
    for (const auto& Case : Cases) {
        const OutlineNode Node = node("s1", "Heading", Case.HasTable);
        const PlanItem Item = decide(Node, Case.M, Case.Org, Case.IsDuplicate);
        expect_item(Item, Case.Want, Case.Label);
        // The row has to keep the match it was decided from. In A7 OrgKey becomes UNMATCHED_KEY,
        // and Item.Match is where the reading as team survives.
        EXPECT_EQ(Item.Match, Case.M) << Case.Label;
        EXPECT_EQ(Item.HasTableShell, Case.HasTable) << Case.Label;
        EXPECT_EQ(Item.IsDuplicate, Case.IsDuplicate) << Case.Label;
    }
}

// An exact heading beats a keyword reading even when it comes later: Key milestones loses timeline
// to the Timeline below it. Between two keyword readings the first keeps the key as UNCLEAR. Two
// exact headings both stay MATCHED, and the second is flagged as a duplicate. Budget can be
// shared: Budget plan and Costs of staff both keep their reading.
TEST(ImportPlanDecisions, CollisionsOverTheWholeDocument) {
    // The core pack is needed for the reason expected of a heading that lost its key; without it
    // that row would be empty and give the reason of A10.
    const OrgOutline Org = OrgFixture()
                               .core()
                               .data("team", SUFFICIENCY_FULL, {{"TeamMembers", "Ravi (Lead)"}})
                               .data("timeline", SUFFICIENCY_DERIVED, {{"FocusAreas", "Water"}})
                               .Org;
    const struct {
        const char* Label;
        QStringList Headings;
        QStringList Statuses;  // per heading, "taken" for a keyword that lost its key
        QList<bool> Duplicates;
    } Cases[] = {
        {"two exact team headings", {"Team", "Team"}, {MATCHED, MATCHED}, {false, true}},
        {"keyword before the exact heading", {"Key milestones", "Timeline"}, {"taken", MATCHED}, {false, false}},
        {"keyword after the exact heading", {"Timeline", "Key milestones"}, {MATCHED, "taken"}, {false, false}},
        {"two keyword timelines", {"Key milestones", "Gantt of tasks"}, {UNCLEAR, "taken"}, {false, false}},
        {"two keyword budgets", {"Budget plan", "Costs of staff"}, {UNCLEAR, UNCLEAR}, {false, false}},
    };
    for (const auto& Case : Cases) {
        QList<OutlineNode> Sections;
        for (const QString& Heading : Case.Headings) {
            Sections.append(node(QStringLiteral("s%1").arg(Sections.size() + 1), Heading));
        }
        const ImportPlan Plan = build_import_plan(Sections, Org);
        // Has to stop the test on a mismatch, since the loop below uses the row number as an index
        // into Duplicates and Statuses.
        ASSERT_EQ(Plan.Items.size(), Case.Headings.size()) << Case.Label;
        for (qsizetype I = 0; I < Plan.Items.size(); ++I) {
            const PlanItem& Item = Plan.Items[I];
            const std::string Label = std::string(Case.Label) + " #" + std::to_string(I);
            EXPECT_EQ(Item.IsDuplicate, Case.Duplicates[I]) << Label;
            // The losing row has no key, but Suggestion remembers the one it wanted. The expected
            // value is fixed to timeline, which fits the taken headings above; a taken case for
            // another key needs its own.
            if (Case.Statuses[I] == "taken") {
                EXPECT_EQ(Item.Match.Status, UNMATCHED) << Label;
                EXPECT_EQ(Item.Match.Key, std::nullopt) << Label;
                EXPECT_EQ(Item.Match.Rule, "keyword-taken") << Label;
                EXPECT_EQ(Item.Match.Suggestion, "timeline") << Label;
                EXPECT_EQ(Item.Reason, "No matching data " + EM + " written from your core profile") << Label;
            } else {
                EXPECT_EQ(Item.Match.Status, Case.Statuses[I]) << Label;
            }
        }
    }
    // The duplicate is written from the core pack; the first keeps its section.
    const ImportPlan Twice = build_import_plan({node("s1", "Team"), node("s2", "Team")}, Org);
    EXPECT_EQ(Twice.Items[0].OrgKey, "team");
    EXPECT_EQ(Twice.Items[1].OrgKey, UNMATCHED_KEY);
    EXPECT_EQ(Twice.Items[1].Reason, "Possible duplicate of an earlier heading");
}

// "Index" and "Content" title a Contents at the front of many proposals, and a book's index of
// its terms at the back: there its entries are the writer's own, never rebuilt from the
// headings. "Contents" is a Contents wherever it stands.
TEST(ImportPlanDecisions, AnIndexAtTheBackIsNoContents) {
    const OrgOutline Org = OrgFixture().core().Org;
    const struct {
        QStringList Headings;
        // Counted from 0 and judged against the length of the document: Index at 1 of five
        // headings is still a Contents, at 2 of three it is not. The cases do not pin down where
        // the front ends.
        qsizetype At;
        bool IsContents;
    } Cases[] = {
        {{"Index", "Budget", "Approach"}, 0, true},
        {{"Budget", "Approach", "Index"}, 2, false},
        {{"Budget", "Approach", "Content"}, 2, false},
        {{"Budget", "Approach", "Contents"}, 2, true},
        {{"Cover", "Index", "Budget", "Approach", "Risks"}, 1, true},
    };
    for (const auto& Case : Cases) {
        QList<OutlineNode> Sections;
        for (const QString& Heading : Case.Headings) {
            Sections.append(node(QStringLiteral("s%1").arg(Sections.size() + 1), Heading));
        }
        const ImportPlan Plan = build_import_plan(Sections, Org);
        ASSERT_EQ(Plan.Items.size(), Case.Headings.size());
        EXPECT_EQ(Plan.Items[Case.At].OrgKey == CONTENTS_KEY, Case.IsContents)
            << Case.Headings.join(", ").toStdString();
    }
}

// A parent comes before its children, and they come before its next sibling, so s3 inside s1 lands
// ahead of s4. The dropped s2 leaves no gap, which makes s3 Items[2].
TEST(ImportPlanDecisions, NodesAtEveryLevelInDocumentOrder) {
    EXPECT_TRUE(build_import_plan({}, OrgFixture().Org).Items.isEmpty());
    EXPECT_EQ(build_import_plan({}, OrgFixture().Org).Kind, "proposal");

    OutlineNode Bare = node("s2", "");
    Bare.Body.clear();  // no heading and no body: no row
    OutlineNode Text = node("s3", "");
    OutlineNode Added = node("a1", "Cover Letter");
    Added.IsAdded = true;
    const QList<OutlineNode> Sections = {Added, node("s1", "Budget", false, {Bare, Text}), node("s4", "Annexures")};
    const ImportPlan Plan = build_import_plan(Sections, OrgFixture().core().Org, "x.docx", "outline");
    EXPECT_EQ(Plan.File, "x.docx");
    EXPECT_EQ(Plan.Kind, "outline");
    QStringList Ids;
    for (const PlanItem& Item : Plan.Items) {
        Ids << Item.SourceId;
    }
    EXPECT_EQ(Ids, (QStringList{"a1", "s1", "s3", "s4"}));
    EXPECT_TRUE(Plan.Items[0].IsAdded);
    EXPECT_EQ(Plan.Items[2].Match, Match{});
    EXPECT_EQ(Plan.Items[2].OrgKey, UNMATCHED_KEY);  // body text without a heading: A8
}

TEST(ImportPlanDecisions, AcceptingAReading) {
    const OrgOutline Org = OrgFixture().core().data("team", SUFFICIENCY_FULL, {{"TeamMembers", "Ravi"}}).Org;
    const QList<OutlineNode> Sections = {node("s1", "Team"), node("s2", "Team"), node("s3", "Our partners")};
    ImportPlan Plan = build_import_plan(Sections, Org);
    // Old state is planted here so that the checks below can prove that accepting clears it.
    // Before is copied afterwards, so the comparison that follows the two refused calls covers
    // these fields as well.
    Plan.Items[1].IsChecked = true;
    Plan.Items[1].Notes = {"old note"};
    const ImportPlan Before = Plan;

    // An unknown row id and an unknown key both give nullptr, and neither may leave a half-made
    // change in the plan.
    EXPECT_EQ(accept_match(Plan, "zz", "team", Sections[1], Org), nullptr);
    EXPECT_EQ(accept_match(Plan, "s2", "not a key", Sections[1], Org), nullptr);
    EXPECT_EQ(Plan.Items, Before.Items);

    // A former duplicate takes the section as if it were the first; the other row stays.
    const PlanItem* Accepted = accept_match(Plan, "s2", "team", Sections[1], Org);
    // The result points into Plan.Items and is no copy, so it must not be used after the list has
    // been resized or replaced.
    ASSERT_EQ(Accepted, &Plan.Items[1]);
    EXPECT_EQ(Accepted->Match.Rule, "user");
    EXPECT_EQ(Accepted->Match.Confidence, 1.0);
    EXPECT_FALSE(Accepted->IsDuplicate);
    EXPECT_FALSE(Accepted->IsChecked);
    EXPECT_TRUE(Accepted->Notes.isEmpty());
    expect_item(*Accepted, {"team", ACTION_FILL_TEMPLATE, MARKER_FILLED, TRUST_DIRECT, ""}, "accepted");
    EXPECT_TRUE(Before.Items[1].IsDuplicate);  // a copy of the plan keeps its own rows
    EXPECT_EQ(Plan.Items[0], Before.Items[0]);
    EXPECT_EQ(Plan.Items[2], Before.Items[2]);
}

// Uses the facts that build_org_outline() draws from a real profile, without the fixture that
// blanks them. A name, a mission and one team member are enough to fill the summary and the team,
// while budget has nothing to draw on.
TEST(ImportPlanDecisions, ProposalReadAgainstASmallProfile) {
    NGOProfile Profile;
    Profile.NGOName = QStringLiteral("Asha Trust");
    Profile.Mission = QStringLiteral("Clean water for every village.");
    TeamMember Lead;
    Lead.Name = QStringLiteral("Ravi Kumar");
    Lead.Role = QStringLiteral("Director");
    Profile.TeamMembers = {Lead};
    const OrgOutline Org = build_org_outline(OrgContext{&Profile});

    QList<OutlineNode> Sections;
    for (const char* Heading :
         {"Table of Contents", "1. Executive Summary", "Our Team", "Staff costs", "Budget", "Budget plan"}) {
        Sections.append(node(QStringLiteral("s%1").arg(Sections.size() + 1), Heading));
    }
    const ImportPlan Plan = build_import_plan(Sections, Org, "x.docx");
    ASSERT_EQ(Plan.Items.size(), 6);
    EXPECT_EQ(Plan.Items[0].OrgKey, CONTENTS_KEY);
    expect_item(Plan.Items[1], {"executive summary", ACTION_FILL_AI, MARKER_FILLED, TRUST_DIRECT, ""}, "summary");
    expect_item(Plan.Items[2], {"team", ACTION_FILL_TEMPLATE, MARKER_FILLED, TRUST_DIRECT, ""}, "team");
    // Staff costs is read as team by a keyword, but Our Team holds that key, so the row falls back
    // to the core pack.
    EXPECT_EQ(Plan.Items[3].Match.Rule, "keyword-taken");
    EXPECT_EQ(Plan.Items[3].Match.Suggestion, "team");
    EXPECT_EQ(Plan.Items[3].Reason, "No matching data " + EM + " written from your core profile");
    // Both rows come out alike although Budget plan is an unclear reading: without budget facts
    // the hint to link a budget takes the place of the "Read as Budget" reason seen in A2. That is
    // why its status is checked separately below.
    for (const int I : {4, 5}) {
        expect_item(Plan.Items[I],
                    {"budget",
                     ACTION_FILL_TEMPLATE,
                     MARKER_REVIEW,
                     TRUST_DIRECT,
                     QStringLiteral("Link a budget to this proposal (\U0001F4B0 Budget tab)"),
                     {NO_BUDGET_NOTE}},
                    Plan.Items[I].Heading.toStdString());
    }
    EXPECT_EQ(Plan.Items[5].Match.Status, UNCLEAR);
    // Contents, summary and team make the 3 filled rows; Staff costs and the two budget rows make
    // the 3 to review.
    EXPECT_EQ(Plan.summary_text(),
              QStringLiteral("6 sections \u00B7 3 \u2705 \u00B7 0 \u25D0 \u00B7 3 \u26A0 \u00B7 0 \u26AA"));
    // The plan reads back from its text as it was written, fact texts aside.
    const std::optional<ImportPlan> Read = ImportPlan::from_json(Plan.to_json());
    ASSERT_TRUE(Read.has_value());
    EXPECT_EQ(Read->to_json(), Plan.to_json());
}
