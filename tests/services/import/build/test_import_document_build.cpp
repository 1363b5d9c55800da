// The whole-document build and the section bodies of the three import kinds.

#include <gtest/gtest.h>

#include "services/import/build/import_document_builder.h"
#include "services/import/build/import_profile_sections.h"
#include "services/import/outline/import_outline_records.h"
#include "services/import/plan/import_matcher.h"
#include "services/import/plan/import_template.h"

using namespace import_document_builder;

namespace {

const QString S3 = QStringLiteral("s3");

// Sets kind and style only; text, shell, role and picture size are added by the helpers below or
// by the test itself.
BodyItem body(const char* Kind, const char* Style = "") {
    return BodyItem{.Kind = QString::fromUtf8(Kind), .Style = QString::fromUtf8(Style)};
}

// The shell is what makes a table writable. A body("table") without one produces no output, which
// the section without text relies on.
BodyItem table_body(const QList<QStringList>& Rows) {
    BodyItem Item = body("table");
    Item.Shell = TableShell{.Rows = Rows, .HasHeaderRow = true};
    return Item;
}

// Template sections are steered by the role of each paragraph, so the kind is the same for all of
// them and only TemplateRole differs.
BodyItem role(const QString& Role, const char* Text, const char* Style = "") {
    BodyItem Item = body("paragraph", Style);
    Item.TemplateRole = Role;
    Item.Text = QString::fromUtf8(Text);
    return Item;
}

// Key defaults to no value, which is different from a key holding an empty string; the template
// tests pass both.
PlanItem plan_item(const QString& SourceId, const QString& Action, std::optional<QString> Key = {}) {
    PlanItem Item;
    Item.SourceId = SourceId;
    Item.Heading = SourceId;
    Item.Action = Action;
    Item.OrgKey = std::move(Key);
    return Item;
}

// Returns the slot indexes in order and checks on the way that each slot's anchor agrees with its
// section and index. A section missing from Slots also gives an empty list, so tests that care
// about the difference check contains as well. The checks are EXPECT because a fatal ASSERT cannot
// be used in a function that returns a value.
QList<int> slot_numbers(const BuildResult& Result, const QString& SourceId) {
    QList<int> Numbers;
    for (const SlotInfo& Slot : Result.Slots.value(SourceId)) {
        EXPECT_EQ(Slot.Anchor, slot_anchor(Slot.SourceId, Slot.SlotIndex));
        EXPECT_EQ(Slot.SourceId, SourceId);
        Numbers.append(Slot.SlotIndex);
    }
    return Numbers;
}

// Index -1 marks a slot that belongs to no item of the source body. For s3 the anchor is
// tm-slot-s3--1, the second hyphen being the minus sign.
QString lone_slot(const QString& SourceId, const QString& Style = {}) {
    return _p(QString(), Style, {}, slot_anchor(SourceId, -1));
}

// Holds just enough for the organisation's own content: members for the team section and one
// heading for the Contents.
BuildContext team_context() {
    BuildContext Context{.Kind = KIND_PROPOSAL};
    Context.Facts = {{QStringLiteral("TeamMembers"), QStringLiteral("Ravi; Mina")}};
    Context.Headings = {{1, QStringLiteral("Aims"), QStringLiteral("s2")}};
    return Context;
}

// The number in an anchor is the item's position in the body, not a running count of slots. The
// table at position 2 takes no slot but still uses up its number, so the bullet after it is 3.
TEST(ImportProposalBody, SlotsFollowTheBlocksTheModelWrites) {
    const BodyItem First = body("paragraph", "font-size:11pt;");
    const BodyItem Second = body("paragraph", "font-size:10pt;");
    const BodyItem Table = table_body({{QStringLiteral("Item"), QStringLiteral("Cost")}});
    const BodyItem Bullet = body("bullet", "color:#333333;");
    const OutlineNode Node{.Id = S3, .Body = {First, Second, Table, Bullet}};
    PlanItem Item = plan_item(S3, ACTION_FILL_AI);
    BuildResult Result;
    EXPECT_EQ(_proposal_body(Node, Item, team_context(), Result),
              _slot_paragraph(First, QStringLiteral("tm-slot-s3-0")) +
                  _slot_paragraph(Second, QStringLiteral("tm-slot-s3-1")) + _shell(*Table.Shell) +
                  _slot_list(Bullet, QStringLiteral("tm-slot-s3-3")));
    EXPECT_EQ(slot_numbers(Result, S3), (QList<int>{0, 1, 3}));
    // The third slot is the bullet at position 3; its kind follows the source item.
    EXPECT_EQ(Result.Slots.value(S3).at(2).Kind, QStringLiteral("bullet"));
    EXPECT_TRUE(Result.TemplateFilled.isEmpty());
}

// When the model is not to write the section, the source's paragraphs and list items disappear,
// while the picture's frame stays in each case and the table shell stays unless the organisation's
// content replaces it.
TEST(ImportProposalBody, EachActionKeepsShellsAndFrames) {
    BuildContext Context = team_context();
    ProposalBudget Budget;
    Budget.TotalAmount = 1000;
    ProposalBudgetLine Pumps;
    Pumps.Name = QStringLiteral("Pumps");
    Pumps.Amount = 1000;
    Pumps.Percent = 100;
    Budget.Lines = {Pumps};
    Context.Budget = Budget;
    const BodyItem Table = table_body({{QStringLiteral("Name"), QStringLiteral("Role")}});
    BodyItem Picture = body("image");
    Picture.ImageBox = {200, 100};
    // The picture is at position 4, which gives its frame the id s3-4.
    const QList<BodyItem> Blocks = {body("paragraph"), Table, body("number"), body("paragraph"), Picture};
    // The expected frame is rendered into a separate result, so its id does not mix with those
    // checked in the loop.
    BuildResult FrameResult;
    const QString Frame = _image(Picture, QStringLiteral("s3-4"), Context, false, FrameResult);
    const QString Shell = _shell(*Table.Shell);
    PlanItem TeamItem = plan_item(S3, ACTION_FILL_TEMPLATE, QStringLiteral("team"));
    BuildResult Scratch;
    const QString Team = render_template_section(TeamItem, Context, Scratch);
    const QString Contents = render_contents(Context.Headings);
    const QString BudgetTable = render_budget(Context.Budget);
    // The expected strings come from the same renderers the builder uses. If one of them were
    // empty, its case would pass without showing that anything was inserted.
    ASSERT_FALSE(BudgetTable.isEmpty());
    ASSERT_FALSE(Team.isEmpty());
    ASSERT_FALSE(Contents.isEmpty());
    struct Case {
        QString Action;
        std::optional<QString> Key;
        QString Expected;
        bool IsFilled;
    };
    // A key counts only together with the fill action: keep with the key "contents" still leaves
    // the source's shell. "legal status" has no fact behind it in this context, so nothing is
    // filled and the section is not marked as filled.
    const QList<Case> Cases = {
        // The organisation's Contents and budget take the place of the source's table; the team
        // does not.
        {ACTION_FILL_TEMPLATE, QStringLiteral("contents"), Contents + Frame, true},
        {ACTION_FILL_TEMPLATE, QStringLiteral("budget"), BudgetTable + Frame, true},
        {ACTION_FILL_TEMPLATE, QStringLiteral("team"), Team + Shell + Frame, true},
        {ACTION_FILL_TEMPLATE, QStringLiteral("legal status"), Shell + Frame, false},
        {ACTION_KEEP, QStringLiteral("contents"), Shell + Frame, false},
        {ACTION_EMPTY, std::nullopt, Shell + Frame, false},
    };
    for (const Case& Each : Cases) {
        const OutlineNode Node{.Id = S3, .Body = Blocks};
        PlanItem Item = plan_item(S3, Each.Action, Each.Key);
        BuildResult Result;
        EXPECT_EQ(_proposal_body(Node, Item, Context, Result), Each.Expected) << Each.Action.toStdString();
        // The section is entered with an empty list, which tells a section that was built and has
        // no slots from one that was never built.
        EXPECT_TRUE(Result.Slots.contains(S3) && Result.Slots.value(S3).isEmpty());
        EXPECT_EQ(Result.TemplateFilled.contains(S3), Each.IsFilled);
        // The key is read only for filled cases, because the last case has none to dereference.
        EXPECT_EQ(Result.TemplateFilled.value(S3), Each.IsFilled ? *Each.Key : QString());
        EXPECT_EQ(Result.FrameIds, QStringList{QStringLiteral("s3-4")});
    }
}

// A section the model should write must offer a place for the text even when its source had no
// paragraph or list item. The second round uses an empty body and must give the slot alone.
TEST(ImportProposalBody, ASectionWithoutTextGetsOneSlotAtTheEnd) {
    BodyItem Picture = body("image");
    Picture.ImageBox = {120, 80};
    const BodyItem Table = table_body({{QStringLiteral("A")}});
    BodyItem Bare = body("table");  // no shell: nothing to write
    const BuildContext Context = team_context();
    for (const QList<BodyItem>& Blocks : QList<QList<BodyItem>>{{Table, Picture, Bare, body("rule")}, {}}) {
        const OutlineNode Node{.Id = S3, .Body = Blocks};
        PlanItem Item = plan_item(S3, ACTION_FILL_AI);
        BuildResult Result;
        // Takes the id registered while the expected picture is rendered, keeping the tested
        // result to what _proposal_body adds.
        BuildResult Frames;
        // The table without a shell and the rule add nothing, so only the shell and the frame at
        // position 1 come before the slot.
        const QString Kept =
            Blocks.isEmpty() ? QString()
                             : _shell(*Table.Shell) + _image(Picture, QStringLiteral("s3-1"), Context, false, Frames);
        EXPECT_EQ(_proposal_body(Node, Item, Context, Result), Kept + lone_slot(S3));
        EXPECT_EQ(slot_numbers(Result, S3), QList<int>{-1});
        EXPECT_EQ(Result.Slots.value(S3).first().Kind, QStringLiteral("paragraph"));
    }
}

// An outline gives its headings but not its content: neither the paragraph nor the table of this
// node appears in any expected output. What is left is a single slot, the organisation's content,
// or nothing.
TEST(ImportOutlineBody, OneSlotOrTheOrganisationsContent) {
    const BuildContext Context = team_context();
    const OutlineNode Node{.Id = QStringLiteral("s4"),
                           .Body = {body("paragraph"), table_body({{QStringLiteral("A")}})}};
    PlanItem TeamItem = plan_item(Node.Id, ACTION_FILL_TEMPLATE, QStringLiteral("team"));
    BuildResult Scratch;
    const QString Team = render_template_section(TeamItem, Context, Scratch);
    struct Case {
        QString Action;
        std::optional<QString> Key;
        QString Expected;
        QList<int> Slots;
    };
    const QList<Case> Cases = {
        {ACTION_FILL_AI, std::nullopt, lone_slot(Node.Id), {-1}},
        {ACTION_FILL_TEMPLATE, QStringLiteral("team"), Team, {}},
        {ACTION_FILL_TEMPLATE, QStringLiteral("legal status"), QString(), {}},
        {ACTION_KEEP, std::nullopt, QString(), {}},
        {ACTION_EMPTY, QStringLiteral("team"), QString(), {}},
    };
    for (const Case& Each : Cases) {
        PlanItem Item = plan_item(Node.Id, Each.Action, Each.Key);
        BuildResult Result;
        EXPECT_EQ(_outline_body(Node, Item, Context, Result), Each.Expected) << Each.Action.toStdString();
        EXPECT_TRUE(Result.Slots.contains(Node.Id));
        EXPECT_EQ(slot_numbers(Result, Node.Id), Each.Slots);
        // Only the team case expects the team's content, so the comparison doubles as the flag for
        // a filled section.
        EXPECT_EQ(Result.TemplateFilled.contains(Node.Id), Each.Expected == Team);
    }
    // Shows that the rendered team really contains the member from the facts, since the cases
    // above compare it only with itself.
    EXPECT_TRUE(Team.contains(QStringLiteral("Ravi")));
}

TEST(ImportTemplateBody, PlaceholdersTakeTheirValueLiterally) {
    // The angle brackets and the \1 and $1 in these facts must come through as plain text, neither
    // dropped nor treated as references to a match.
    BuildContext Context{.Kind = KIND_TEMPLATE};
    // A donor's form takes the project's title from the call, never from its own name.
    Context.Facts = {{QStringLiteral("NGOName"), QStringLiteral("Asha & <Sons>")},
                     {QStringLiteral("GrantCall.Title"), QStringLiteral("Water \\1 $1")}};
    // Differs from the title in the facts on purpose: if the builder used this one, the expected
    // "Water" lines would not match.
    Context.ProposalTitle = QStringLiteral("Application Form 2027");
    const QString Style = QStringLiteral("font-size:11pt;");
    const QString Align = QStringLiteral("center");
    // An empty expected value means that the line is dropped altogether. With two blanks after one
    // label only the first is filled, so "Project title: ______ and ______" keeps its second
    // blank.
    const QList<std::pair<const char*, QString>> Cases = {
        {"Project title: [insert project title]", QStringLiteral("Project title: Water \\1 $1")},
        {"[Insert name of the organisation]", QStringLiteral("Asha & <Sons>")},
        {"Project title: ______ and ______", QStringLiteral("Project title: Water \\1 $1 and ______")},
        {"______", QString()},
        // A label's own blank is that field's place: the donor's line stays for it.
        {"Registration No.: ______", QStringLiteral("Registration No.: ______")},
        // The form's own words beside a line to write on stay, whatever goes in the blank.
        {"Notes ______", QStringLiteral("Notes ______")},
        {"Место регистрации…………", QStringLiteral("Место регистрации…………")},
        {"____________ (name of the organisation)", QStringLiteral("____________ (name of the organisation)")},
        // A prompt in brackets is the answer's place, its words the donor's request to replace it.
        {"Summary [insert your answer]", QString()},
    };
    for (const auto& [Text, Filled] : Cases) {
        BodyItem Placeholder = role(ROLE_PLACEHOLDER, Text, "font-size:11pt;");
        Placeholder.Align = Align;
        const OutlineNode Node{.Id = S3, .Body = {Placeholder}};
        // The action is keep, so a slot that appears here comes from the unanswered placeholder
        // and not from a request to write the section.
        PlanItem Item = plan_item(S3, ACTION_KEEP);
        BuildResult Result;
        // A placeholder left without a value leaves its section a slot to type the answer in.
        EXPECT_EQ(_template_body(Node, Item, Context, Result),
                  Filled.isEmpty() ? _p(QString(), {}, {}, slot_anchor(S3, -1)) : _p(Filled, Style, Align))
            << Text;
        EXPECT_TRUE(Item.Notes.isEmpty());
    }
}

// Follows one donor section through all its roles. The order of the output is that of the body,
// except that the answer slot comes last however early the empty answer stands.
TEST(ImportTemplateBody, TheDonorsFormWithOneAnswerSlot) {
    const BuildContext Context{.Kind = KIND_TEMPLATE};
    // A header row above a row of empty cells, with the role of a table the applicant is to
    // complete.
    const BodyItem Grid = [] {
        BodyItem Item = table_body({{QStringLiteral("Colour"), QStringLiteral("Shape")}, {QString(), QString()}});
        Item.TemplateRole = ROLE_EMPTY_TABLE;
        return Item;
    }();
    // Carries both Text and Html; the expected output uses Html, so the bold word survives.
    BodyItem Answer = role(ROLE_ANSWER, "We dig wells.", "color:#202020;");
    Answer.Html = QStringLiteral("We <b>dig</b> wells.");
    BodyItem Picture = body("image");  // no source block
    BodyItem Kept = table_body({{QStringLiteral("Year")}});
    // The empty answer writes nothing but lends its 12pt style to the slot at the end, and the
    // colour of the later answer is not used. The picture has no block to take markup from and the
    // question text is not repeated, so neither adds output. The table without a role keeps its
    // shell and, unlike the two grids, causes no note.
    const OutlineNode Node{
        .Id = S3,
        .Body = {role(ROLE_GUIDANCE, "Delete this note before you send the form."),
                 role(ROLE_GUIDANCE, "Describe your aims in 300 words."), role(ROLE_ANSWER, "", "font-size:12pt;"),
                 Grid, Answer, Picture, Kept, Grid, role(ROLE_QUESTION, "What will change?")}};
    // Not const, because _template_body writes its notes for the user into the plan item.
    PlanItem Item = plan_item(S3, ACTION_FILL_AI);
    BuildResult Result;
    // Compared as std::string so that a mismatch in this long markup is printed as readable text.
    EXPECT_EQ(_template_body(Node, Item, Context, Result).toStdString(),
              (_p(QStringLiteral("Describe your aims in 300 words."), QString(), QString()) + _shell(*Grid.Shell) +
               _html_paragraph(*Answer.Html, Answer.Style) + _shell(*Kept.Shell) + _shell(*Grid.Shell) +
               lone_slot(S3, QStringLiteral("font-size:12pt;")))
                  .toStdString());
    // One note per grid that nothing could fill.
    EXPECT_EQ(Item.Notes, QStringList(2, QStringLiteral("Table left for you to fill")));
    EXPECT_EQ(slot_numbers(Result, S3), QList<int>{-1});
    // The donor's instruction stays, its words unchanged; only the note that asks to be
    // deleted stays out, named with what else does.
    EXPECT_EQ(Result.TakenOut, (QMap<QString, int>{{QStringLiteral("paragraphs"), 1}}));
}

// Only the "bullets" format turns the answer slot into a list; the others, and a section with no
// requirement, get a paragraph. The slot's index is -1 in both forms.
TEST(ImportTemplateBody, TheSlotFollowsWhatTheQuestionAsks) {
    const OutlineNode Node{.Id = S3, .Body = {role(ROLE_GUIDANCE, "List the risks.")}};
    BodyItem Bullet = body("bullet");
    for (const char* Format : {"bullets", "narrative", "table", "yes/no", "attachment", ""}) {
        BuildContext Context{.Kind = KIND_TEMPLATE};
        // The empty string stands for a section about which nothing is known, so no requirement is
        // entered at all.
        if (*Format != '\0') {
            Context.Requirements.insert(S3, Requirement{.SourceId = S3, .Format = QString::fromUtf8(Format)});
        }
        // Wrapped in QByteArray to compare the characters; comparing the two pointers would not do
        // that.
        const bool IsList = QByteArray(Format) == "bullets";
        PlanItem Item = plan_item(S3, ACTION_FILL_AI);
        BuildResult Result;
        EXPECT_EQ(_template_body(Node, Item, Context, Result),
                  _p(QStringLiteral("List the risks."), QString(), QString()) +
                      (IsList ? _slot_list(Bullet, QStringLiteral("tm-slot-s3--1")) : lone_slot(S3)))
            << Format;
        // Stops the test here if the list is empty, since first() needs an element.
        ASSERT_EQ(Result.Slots.value(S3).size(), 1);
        EXPECT_EQ(Result.Slots.value(S3).first().Kind, IsList ? QStringLiteral("bullet") : QStringLiteral("paragraph"));
    }
}

// The donor's guidance stays under every action, and the organisation's content follows it when
// there is some. A key that matches nothing, or an empty one, adds nothing, and keep ignores its
// key.
TEST(ImportTemplateBody, OtherActionsAddNoSlot) {
    const BuildContext Context = team_context();
    const OutlineNode Node{.Id = S3, .Body = {role(ROLE_GUIDANCE, "Name your team.")}};
    PlanItem TeamItem = plan_item(S3, ACTION_FILL_TEMPLATE, QStringLiteral("team"));
    BuildResult Scratch;
    const QString Team = render_template_section(TeamItem, Context, Scratch);
    const QList<std::tuple<QString, std::optional<QString>, QString>> Cases = {
        {ACTION_FILL_TEMPLATE, QStringLiteral("team"), Team},
        {ACTION_FILL_TEMPLATE, QStringLiteral("any unmatched heading"), QString()},
        {ACTION_FILL_TEMPLATE, QString(), QString()},
        {ACTION_KEEP, QStringLiteral("team"), QString()},
        {ACTION_EMPTY, std::nullopt, QString()},
    };
    for (const auto& [Action, Key, Expected] : Cases) {
        PlanItem Item = plan_item(S3, Action, Key);
        BuildResult Result;
        EXPECT_EQ(_template_body(Node, Item, Context, Result),
                  _p(QStringLiteral("Name your team."), QString(), QString()) + Expected)
            << Action.toStdString();
        // The entry must exist although it is empty, as in the proposal import.
        EXPECT_TRUE(Result.Slots.contains(S3) && Result.Slots.value(S3).isEmpty());
    }
}

// A section with children is level 1 and one without is level 2. Designated initialisers run in
// order, so Children is read for the level before it is moved from; swapping the two would make
// every section level 2.
OutlineNode section(const char* Id, const char* Heading, QList<OutlineNode> Children = {}) {
    return OutlineNode{.Id = QString::fromUtf8(Id),
                       .Heading = QString::fromUtf8(Heading),
                       .Level = Children.isEmpty() ? 2 : 1,
                       .Children = std::move(Children)};
}

// Order comes from the outline and not from the plan, whose items are shuffled on purpose. The
// section s3 has an empty heading, so only its slot is written.
TEST(ImportDocumentDriver, HeadingsInOutlineOrderAndBodiesOfPlannedSections) {
    SourceOutline Outline;
    Outline.Sections = {section("s1", "Aims", {section("s2", "Goals")}), section("s3", ""), section("s4", "Team")};
    // Index 2 is s4, whose heading is therefore expected with a page break before it.
    Outline.Sections[2].StartedNewPage = true;
    ImportPlan Plan;
    Plan.Items = {plan_item(QStringLiteral("s1"), ACTION_KEEP), plan_item(QStringLiteral("s9"), ACTION_FILL_AI),
                  plan_item(QStringLiteral("s3"), ACTION_FILL_AI), plan_item(QStringLiteral("s1"), ACTION_FILL_AI)};
    BuildContext Context{.Kind = KIND_OUTLINE};
    ImportedProposal Imported;
    // One block is enough to show that the driver hands the imported blocks on to the context.
    Imported.Blocks = {proposal_import::Block{.Kind = QStringLiteral("paragraph"), .PlainText = QStringLiteral("x")}};
    const BuildResult Result = build_import_html(Imported, Outline, Plan, Context);
    // The later of two items for s1 decides; s2 and s4 have headings only; s9 names no node.
    EXPECT_EQ(Result.Html, _heading(Outline.Sections[0]) + lone_slot(QStringLiteral("s1")) +
                               _heading(Outline.Sections[0].Children[0]) + lone_slot(QStringLiteral("s3")) +
                               _heading(Outline.Sections[2], true));
    EXPECT_EQ(Result.Slots.keys(), (QStringList{QStringLiteral("s1"), QStringLiteral("s3")}));
    // The driver changes the context it is given: afterwards it holds the blocks and the list of
    // headings that the Contents are rendered from.
    EXPECT_EQ(Context.Blocks.size(), 1);
    EXPECT_EQ(Context.Headings, contents_headings(Outline, Plan));
}

TEST(ImportDocumentDriver, CoversAndEmptyDocuments) {
    const QString Cover = QStringLiteral("<p>Our cover</p><div style=\"page-break-before:always;\"></div>");
    SourceOutline Outline;
    Outline.Sections = {section("s1", "Aims")};
    Outline.Sections[0].StartedNewPage = true;
    // Stays empty, so the section in these cases gets its heading and no body.
    ImportPlan Plan;
    struct Case {
        QString Kind;
        QString CoverPage;
        bool HasSections;
        QString Expected;
    };
    const QString Heading = _heading(Outline.Sections[0], true);
    // A document without sections becomes a single empty paragraph, and a cover page in the
    // context does not change that: the proposal case has one and it is left out.
    const QList<Case> Cases = {
        // The cover's own break and the heading's both stand.
        {KIND_OUTLINE, Cover, true, Cover + Heading},     {KIND_OUTLINE, QString(), true, Heading},
        {KIND_OUTLINE, QString(), false, _p(QString())},  {KIND_PROPOSAL, Cover, false, _p(QString())},
        {KIND_TEMPLATE, QString(), false, _p(QString())},
    };
    for (const Case& Each : Cases) {
        // A fresh outline for each case, either a copy of the one above or one with neither cover
        // nor sections.
        SourceOutline Source = Each.HasSections ? Outline : SourceOutline{};
        BuildContext Context{.Kind = Each.Kind, .CoverPageHtml = Each.CoverPage};
        EXPECT_EQ(build_import_html(ImportedProposal{}, Source, Plan, Context).Html, Each.Expected)
            << Each.Kind.toStdString();
    }
}

}  // namespace
