/*
 * Checks how apply_template_plan rewrites plan rows, and how complete_outline and
 * missing_standard_sections compare an outline with the standard sections. The plan tests build an
 * outline, a requirement map and a plan that share the id "s1", run the rules once and compare the
 * row. Body items carry a role and no text, so the outcome rests on roles, headings and the
 * requirement. The outline tests start from bare headings, and complete_outline changes the
 * outline it is given, so headings are read after the call.
 */
#include <gtest/gtest.h>
#include <QStringList>

#include "services/import/outline/import_outline_records.h"
#include "services/import/plan/import_matcher.h"
#include "services/import/plan/import_template.h"
#include "utils/heading_key.h"

namespace {

// Text and Words stay at their defaults: the rules tested here have to decide from the role alone.
BodyItem with_role(const QString& Role) {
    BodyItem Item;
    Item.Kind = "paragraph";
    Item.TemplateRole = Role;
    return Item;
}

// Normalized is derived from the heading with the shared helper, so a numbered heading such as "1.
// Introduction" is compared in the same form as elsewhere in the program.
OutlineNode heading(const QString& Id, const QString& Text, QList<BodyItem> Body = {}) {
    OutlineNode Node;
    Node.Id = Id;
    Node.Heading = Text;
    Node.Normalized = normalize_heading_text(Text);
    Node.Level = 1;
    Node.Body = std::move(Body);
    return Node;
}

SourceOutline outline_of(const QStringList& Headings) {
    SourceOutline Outline;
    for (const QString& Text : Headings) {
        // The id is made from the size before the append, so the headings get s1, s2, s3 in list
        // order.
        Outline.Sections.append(heading(QStringLiteral("s%1").arg(Outline.Sections.size() + 1), Text));
    }
    return Outline;
}

QStringList headings_of(const SourceOutline& Outline) {
    QStringList Texts;
    for (const OutlineNode& Node : Outline.Sections) {
        Texts.append(Node.Heading);
    }
    return Texts;
}

}  // namespace

TEST(TemplatePlan, RulesInOrder) {
    // These texts are compared whole, dash included, so rewording a reason in the planner means
    // changing it here too.
    const QString Fields = "Form fields filled from your Profile";
    const QString Answered = "Your existing answer is kept \u2014 polish it if you like";
    const QString Attach = "Attach the document the donor asks for";
    const QString Mandatory = "Mandatory question \u2014 nothing in your profile to answer it from";
    // Each requirement made here carries a 500-word limit and three points to cover. A case that
    // expects no notes therefore shows that its rule left them out, not that there was nothing to
    // note.
    const auto Asked = [](const QString& Guidance, bool HasAnswer = false, const QString& Format = "narrative",
                          bool IsMandatory = false) {
        Requirement Item;
        Item.Guidance = Guidance;
        Item.HasAnswer = HasAnswer;
        Item.Format = Format;
        Item.IsMandatory = IsMandatory;
        Item.LimitUnit = "words";
        Item.LimitMax = 500;
        Item.MustCover = {"objectives", "activities", "budget"};
        return Item;
    };
    // The wording the planner gives the requirement above: one line for the limit, one for the
    // points joined with "; ". These notes are expected only where an answer still has to be
    // written.
    const QStringList Notes = {"Limit: 500 words", "Must cover: objectives; activities; budget"};
    const BodyItem Label = with_role(ROLE_LABEL_FIELD), Blank = with_role(ROLE_PLACEHOLDER), Picture = with_role(""),
                   Guide = with_role(ROLE_GUIDANCE);
    // The cases fix which rule wins when several apply. "answered wins" is an attachment,
    // mandatory and has a label field, yet the row is kept. "fields beat attachment" fills the
    // label from the profile. One guidance item or non-empty guidance beside the label is enough
    // to leave the row to be written, and a placeholder without a label does not count as a form
    // field.
    const struct {
        QString Name;
        QList<BodyItem> Body;
        Requirement Asked;
        // PlanAction is what the row holds before the rules run; the other three are what it must
        // hold afterwards. The mandatory cases differ only in PlanAction: starting from
        // ACTION_EMPTY the row gets the "nothing in your profile" reason, starting from
        // ACTION_FILL_AI it gets none.
        QString PlanAction, Action, Marker, Reason;
        QStringList Notes;
    } Cases[] = {
        {"fields only",
         {Label, Blank, Picture},
         Asked(""),
         ACTION_FILL_AI,
         ACTION_FILL_TEMPLATE,
         MARKER_FILLED,
         Fields,
         {}},
        {"fields with guidance",
         {Label, Guide},
         Asked("Say who"),
         ACTION_FILL_AI,
         ACTION_FILL_AI,
         MARKER_REVIEW,
         "",
         Notes},
        {"placeholders only", {Blank}, Asked(""), ACTION_FILL_AI, ACTION_FILL_AI, MARKER_REVIEW, "", Notes},
        {"no body", {}, Asked(""), ACTION_FILL_AI, ACTION_FILL_AI, MARKER_REVIEW, "", Notes},
        {"answered wins",
         {Label},
         Asked("", true, "attachment", true),
         ACTION_EMPTY,
         ACTION_KEEP,
         MARKER_FILLED,
         Answered,
         {}},
        {"fields beat attachment",
         {Label},
         Asked("", false, "attachment"),
         ACTION_FILL_AI,
         ACTION_FILL_TEMPLATE,
         MARKER_FILLED,
         Fields,
         {}},
        {"attachment",
         {Guide},
         Asked("Attach it", false, "attachment"),
         ACTION_EMPTY,
         ACTION_FILL_TEMPLATE,
         MARKER_REVIEW,
         Attach,
         {}},
        {"mandatory and empty",
         {Guide},
         Asked("x", false, "narrative", true),
         ACTION_EMPTY,
         ACTION_EMPTY,
         MARKER_REVIEW,
         Mandatory,
         Notes},
        {"mandatory and written",
         {Guide},
         Asked("x", false, "narrative", true),
         ACTION_FILL_AI,
         ACTION_FILL_AI,
         MARKER_REVIEW,
         "",
         Notes},
    };
    for (const auto& Case : Cases) {
        SourceOutline Outline;
        Outline.Sections = {heading("s1", "Question", Case.Body)};
        RequirementMap Requirements;
        Requirements.insert("s1", Case.Asked);
        ImportPlan Plan;
        PlanItem Row;
        Row.SourceId = "s1";
        Row.Action = Case.PlanAction;
        Row.Marker = MARKER_REVIEW;
        // A row whose id is in neither the outline nor the requirements. It must come out equal to
        // what went in, so the rules may not assume that each row has a node.
        PlanItem Stranger;
        Stranger.SourceId = "s9";
        Plan.Items = {Row, Stranger};
        apply_template_plan(Plan, Outline, Requirements, OrgOutline{});
        EXPECT_EQ(Plan.Items[0].Action, Case.Action) << Case.Name.toStdString();
        EXPECT_EQ(Plan.Items[0].Marker, Case.Marker) << Case.Name.toStdString();
        EXPECT_EQ(Plan.Items[0].Reason, Case.Reason) << Case.Name.toStdString();
        EXPECT_EQ(Plan.Items[0].Notes, Case.Notes) << Case.Name.toStdString();
        EXPECT_EQ(Plan.Items[1], Stranger) << Case.Name.toStdString();
    }
}

// A form's sign-off block waits for the signatory's own hand: no answer is written under
// it, whether it carries the donor's declaration text, only its lines, or no requirement.
TEST(TemplatePlan, ASignOffBlockIsKeptForTheSignatory) {
    // The expected reason for the blocks left to the signatory, compared word for word.
    const QString SignOff = "The form's sign-off is kept as the donor wrote it \u2014 sign it by hand";
    Requirement Declaration;
    Declaration.Guidance = "I confirm that the information in this application is true and complete.";
    Requirement Lines;
    Lines.Guidance = "Signed on behalf of the applicant organisation";
    const struct {
        QString Heading;
        QList<BodyItem> Body;
        // Empty means that no entry goes into the map for "s1", which is different from an entry
        // with default values. "Authorised Signatory" uses it to show that the heading alone is
        // enough to keep the block.
        std::optional<Requirement> Asked;
        QString Action, Reason;
    } Cases[] = {
        {"Part 5. Declaration",
         {with_role(ROLE_GUIDANCE), with_role(ROLE_LABEL_FIELD)},
         Declaration,
         ACTION_KEEP,
         SignOff},
        {"3. Signature", {with_role(ROLE_GUIDANCE)}, Lines, ACTION_KEEP, SignOff},
        {"Authorised Signatory", {}, std::nullopt, ACTION_KEEP, SignOff},
        // Lines the profile can fill are filled, as on any part of the form.
        {"Section D. Declaration",
         {with_role(ROLE_LABEL_FIELD)},
         Requirement{},
         ACTION_FILL_TEMPLATE,
         "Form fields filled from your Profile"},
    };
    for (const auto& Case : Cases) {
        SourceOutline Outline;
        Outline.Sections = {heading("s1", Case.Heading, Case.Body)};
        RequirementMap Requirements;
        if (Case.Asked) {
            Requirements.insert("s1", *Case.Asked);
        }
        ImportPlan Plan;
        PlanItem Row;
        Row.SourceId = "s1";
        Row.Heading = Case.Heading;
        // The row carries the matcher's result for its heading; the other plan tests in this file
        // leave Match at its default.
        Row.Match = match_heading(Outline.Sections[0].Normalized);
        Row.Action = ACTION_FILL_AI;
        Row.Marker = MARKER_REVIEW;
        Plan.Items = {Row};
        apply_template_plan(Plan, Outline, Requirements, OrgOutline{});
        // The two declaration cases differ in their guidance: with the donor's text to confirm the
        // block is kept, with only a label field it is filled from the profile.
        EXPECT_EQ(Plan.Items[0].Action, Case.Action) << Case.Heading.toStdString();
        EXPECT_EQ(Plan.Items[0].Reason, Case.Reason) << Case.Heading.toStdString();
    }
}

TEST(TemplatePlan, CompletesAnOutline) {
    // Added is what complete_outline returns, without numbers; After is the outline's headings,
    // with them. Annexures takes the highest number plus one, not the last: 3, 9 and 4 give "10.
    // Annexures". The style is copied, so "2 Problem" leads to "3 Annexures" without a dot. Three
    // numbered headings out of six are enough to number it, one out of five is not. An empty
    // outline still gets both sections.
    const struct {
        QStringList Headings, Added, After;
    } Cases[] = {
        {{"1. Introduction", "2. Problem", "3. Budget"},
         {"Cover Letter", "Annexures"},
         {"Cover Letter", "1. Introduction", "2. Problem", "3. Budget", "4. Annexures"}},
        {{"1 Introduction", "2 Problem"},
         {"Cover Letter", "Annexures"},
         {"Cover Letter", "1 Introduction", "2 Problem", "3 Annexures"}},
        {{"1. Aims", "Team", "Budget", "Risks", "Plan"},
         {"Cover Letter", "Annexures"},
         {"Cover Letter", "1. Aims", "Team", "Budget", "Risks", "Plan", "Annexures"}},
        {{"3. Aims", "9. Team", "4. Plan", "Risks", "Goals", "Costs"},
         {"Cover Letter", "Annexures"},
         {"Cover Letter", "3. Aims", "9. Team", "4. Plan", "Risks", "Goals", "Costs", "10. Annexures"}},
        {{"Cover Letter", "Budget", "Annexures"}, {}, {"Cover Letter", "Budget", "Annexures"}},
        {{}, {"Cover Letter", "Annexures"}, {"Cover Letter", "Annexures"}},
    };
    for (const auto& Case : Cases) {
        SourceOutline Outline = outline_of(Case.Headings);
        EXPECT_EQ(complete_outline(Outline), Case.Added) << Case.Headings.join(" | ").toStdString();
        // Read after the call above, which puts the new sections into Outline; swapping the two
        // checks would compare the headings as they were before.
        EXPECT_EQ(headings_of(Outline), Case.After);
        EXPECT_TRUE(complete_outline(Outline).isEmpty());  // a second run adds nothing
    }

    // Checks the nodes behind the added headings. Their ids run a1, a2, apart from the s1, s2 of
    // the outline they join, and Normalized drops the number that the heading "3. Annexures"
    // shows.
    SourceOutline Numbered = outline_of({"1. Introduction", "2. Problem"});
    complete_outline(Numbered);
    EXPECT_EQ(Numbered.Sections.first().Id, "a1");
    EXPECT_EQ(Numbered.Sections.first().Normalized, "cover letter");
    EXPECT_TRUE(Numbered.Sections.first().IsAdded);
    EXPECT_EQ(Numbered.Sections.last().Id, "a2");
    EXPECT_EQ(Numbered.Sections.last().Normalized, "annexures");
    EXPECT_EQ(Numbered.Sections.last().Level, 1);

    // A sub-heading that stands for the annexures is enough.
    SourceOutline WithSub = outline_of({"Budget"});
    WithSub.Sections[0].Children = {heading("s2", "Annexures")};
    // Annexures is found among the children of "Budget", so only Cover Letter is added.
    EXPECT_EQ(complete_outline(WithSub), QStringList{"Cover Letter"});
}

TEST(TemplatePlan, MissingStandardSections) {
    // The standard sections in the order the function reports them. The order matters, because the
    // empty outline further down must return exactly this list.
    const QStringList All = {
        "Executive Summary", "Project Overview", "Problem Statement", "Objectives", "Beneficiaries",  "Methodology",
        "Timeline",          "Budget",           "Risk Analysis",     "M&E",        "Sustainability", "Conclusion"};
    EXPECT_TRUE(missing_standard_sections(outline_of(All)).isEmpty());
    QStringList WithoutME = All;
    WithoutME.removeAll("M&E");
    // Taking out one name must bring back that name and nothing else, which shows that the eleven
    // left are each recognised by their own heading.
    EXPECT_EQ(missing_standard_sections(outline_of(WithoutME)), QStringList{"M&E"});
    // A heading that names a standard section the registry has no key for still stands for it,
    // numbered or as a sub-heading.
    QStringList WithoutConclusion = All;
    WithoutConclusion.removeAll("Conclusion");
    EXPECT_EQ(missing_standard_sections(outline_of(WithoutConclusion)), QStringList{"Conclusion"});
    SourceOutline Numbered = outline_of({"12. Conclusion"});
    EXPECT_FALSE(missing_standard_sections(Numbered).contains("Conclusion"));
    SourceOutline Nested = outline_of({"Budget"});
    Nested.Sections[0].Children = {heading("s2", "Conclusion")};
    EXPECT_FALSE(missing_standard_sections(Nested).contains("Conclusion"));
    EXPECT_EQ(missing_standard_sections(SourceOutline{}), All);
    // "Budget" covers one of the twelve names. "Cover Letter" is not among them and covers none,
    // so eleven stay missing.
    EXPECT_EQ(missing_standard_sections(outline_of({"Budget", "Cover Letter"})).size(), All.size() - 1);
}

// A part of the form over its own questions asks nothing itself; a parent worded as a
// question, or one with the donor's own text to answer, still waits for its answer.
TEST(TemplatePlan, APartHeadingOverItsQuestionsWaitsForNoAnswer) {
    // Each heading is given one child question. Without guidance or a limit in the heading the
    // part is kept as it stands, even when its body holds a guidance item. "Describe your
    // organisation" and "(max. 500 words)" still ask for text, and a label field is filled from
    // the profile.
    const struct {
        const char* Heading;
        QList<BodyItem> Body;
        QString Action, Marker;
    } Cases[] = {
        {"Part 2. The project", {}, ACTION_KEEP, MARKER_FILLED},
        {"Section B. Your project", {with_role(ROLE_GUIDANCE)}, ACTION_KEEP, MARKER_FILLED},
        {"2. Describe your organisation", {}, ACTION_FILL_AI, MARKER_REVIEW},
        {"Part 3. Implementation (max. 500 words)", {}, ACTION_FILL_AI, MARKER_REVIEW},
        {"Part 4. Budget", {with_role(ROLE_LABEL_FIELD)}, ACTION_FILL_TEMPLATE, MARKER_FILLED},
    };
    for (const auto& Case : Cases) {
        OutlineNode Part = heading("s1", QString::fromUtf8(Case.Heading), Case.Body);
        // The child is what makes this node a part over its own questions. It has no requirement
        // and no plan row, so only the parent's row is under test.
        Part.Children = {heading("s2", "2.1 What problem does the project address?")};
        SourceOutline Outline;
        Outline.Sections = {Part};
        RequirementMap Requirements;
        // A default requirement has no guidance, limit or answer. What separates the cases is
        // therefore the wording of the heading and the roles in the body.
        Requirements.insert("s1", Requirement{});
        ImportPlan Plan;
        PlanItem Row;
        Row.SourceId = "s1";
        Row.Action = ACTION_FILL_AI;
        Row.Marker = MARKER_REVIEW;
        Plan.Items = {Row};
        apply_template_plan(Plan, Outline, Requirements, OrgOutline{});
        EXPECT_EQ(Plan.Items[0].Action, Case.Action) << Case.Heading;
        EXPECT_EQ(Plan.Items[0].Marker, Case.Marker) << Case.Heading;
    }
}
