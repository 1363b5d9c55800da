/*
 * Checks the two steps that turn a read document into a new proposal: measuring and gating an
 * analysis, and preparing the plan and HTML from it. Most tests build blocks in memory, let
 * analysis_of derive an outline from them, and pass that with an organisation outline to
 * prepare_import, whose plan, notes, requirements and HTML are then compared. Others call one
 * inner step of import_pipeline on a hand-made plan and build, so that a single rule shows by
 * itself. prepare_import changes the analysis it is given by dropping the text from its outline,
 * so an analysis serves one call and a second preparation starts from a new one.
 */
#include <gtest/gtest.h>

#include <functional>

#include "services/import/base/proposal_import_patterns.h"
#include "services/import/intake/import_pipeline.h"
#include "services/import/outline/import_outline.h"
#include "tests/support/profile_fixture.h"

namespace {

using proposal_import::Block;

// Compared as a whole string, dash and warning sign included. The proposal and outline tests
// demand it as the first note, which also keeps the template test's check for its absence
// meaningful: a change of wording fails there instead of passing unnoticed here.
const QString GRANT_CALL_NOTE = QStringLiteral(
    "No grant call linked \u2014 donor name, amount asked and donor alignment are left as \u26A0 blanks.");

// Level decides the nesting in the outline: a level 2 heading after a level 1 heading becomes its
// sub-section. Designated initialisers must follow the order in which Block declares its fields.
Block heading(const QString& Text, int Level = 1) {
    return Block{.Kind = QStringLiteral("heading"), .PlainText = Text, .Level = Level};
}

Block paragraph(const QString& Text) {
    return Block{.Kind = QStringLiteral("paragraph"), .PlainText = Text};
}

// An analysis as the worker half leaves it, from blocks made in memory.
ImportAnalysis analysis_of(const QList<Block>& Blocks, const QList<FormField>& Fields = {}) {
    ImportAnalysis Analysis;
    Analysis.Imported.SourceFileName = QStringLiteral("x.docx");
    Analysis.Imported.Blocks = Blocks;
    Analysis.Imported.FormFields = Fields;
    // Built last, because it is derived from the blocks and form fields set above. A test that
    // needs another outline changes the blocks before calling this, or edits Outline itself
    // afterwards, as the outline gate test does.
    Analysis.Outline = build_source_outline(Analysis.Imported);
    return Analysis;
}

// A small organisation: its name, mission and one team member; no grant call, no budget.
OrgOutline small_org(const ::GrantCall* Call = nullptr) {
    // Static, so the address put into OrgContext below stays valid after this function returns. It
    // is filled once and shared by the tests as a const record. The call, by contrast, belongs to
    // the test that passes it, and null means that no grant call is linked.
    static const NGOProfile Profile = [] {
        NGOProfile Record;
        Record.NGOName = QStringLiteral("Asha Trust");
        Record.Mission = QStringLiteral("Clean water for every village.");
        Record.TeamMembers = {team_member(QStringLiteral("Meera Rao"), QStringLiteral("Director"))};
        return Record;
    }();
    return build_org_outline(OrgContext{&Profile, Call});
}

// Keeps plan order and repeated ids, so comparing the result with an expected list checks order
// and duplicates as well as membership.
QStringList ids(const ImportPlan& Plan) {
    QStringList Out;
    for (const PlanItem& Item : Plan.Items) {
        Out.append(Item.SourceId);
    }
    return Out;
}

// An item with no match, notes or body. The action and marker default to their empty values, so a
// gate test names just the id and heading it cares about.
PlanItem plan_item(const QString& Id, const QString& Heading, const QString& Action = ACTION_EMPTY,
                   const QString& Marker = MARKER_EMPTY) {
    PlanItem Item;
    Item.SourceId = Id;
    Item.Heading = Heading;
    Item.Action = Action;
    Item.Marker = Marker;
    return Item;
}

// Turns a gate's throw into a string, so that passing and failing cases can sit in one table. A
// call that returns normally gives the fixed "(no failure)" text; an exception of another type is
// not caught here and fails the test.
QString gate_message(const std::function<void()>& Call) {
    try {
        Call();
    } catch (const ImportGateError& Error) {
        return Error.message();
    }
    return QStringLiteral("(no failure)");
}

// Extra is an ordered list of key and value pairs; wrapping it in a JsonValue lets it be looked up
// by key. Tests that expect a key to be missing ask contains instead of reading a value through
// this.
JsonValue extra(const ImportPlan& Plan, const QString& Key) {
    return JsonValue(Plan.Extra).value(Key);
}

}  // namespace

// The share is the unreadable weight divided by the code points of the whole text. A run such as
// "(cid:123)" weighs 6 but still adds its own 9 characters to the length: with 291 letters after
// it the share is 6/300, the same 0.02 as one bad character in 50.
TEST(ImportAnalysis, GarbageShareCountsCodePointsAndCidRunsAsSix) {
    const QString Fffd = QStringLiteral("\uFFFD");
    const struct {
        const char* Name;
        QString Text;
        double Expected;
    } Cases[] = {
        {"empty", QString(), 0.0},
        {"1 in 50", Fffd + QString(49, u'a'), 1.0 / 50.0},
        {"1 in 49", Fffd + QString(48, u'a'), 1.0 / 49.0},
        {"cid run in 300", QStringLiteral("(cid:123)") + QString(291, u'a'), 6.0 / 300.0},
        {"digits of another script", QStringLiteral("(cid:\u0661\u0662)") + QString(3, u'a'), 6.0 / 11.0},
        {"upper-case CID", QStringLiteral("(CID:1)") + QString(3, u'a'), 0.0},
        {"cid without digits", QStringLiteral("(cid:)"), 0.0},
        {"U+E000", QStringLiteral("\uE000a"), 0.5},
        {"U+F8FF", QStringLiteral("\uF8FFa"), 0.5},
        {"U+F900", QStringLiteral("\uF900a"), 0.0},
        // A supplementary character is one code point (two UTF-16 units) and does not count.
        {"U+F0000", QStringLiteral("\U000F0000") + Fffd, 0.5},
        {"only unreadable", Fffd + Fffd + QStringLiteral("\uE001"), 1.0},
    };
    for (const auto& Case : Cases) {
        // Exact equality of doubles works because the expected values are written as the same
        // quotients of small whole numbers. Rounding or summing shares inside the function would
        // break it.
        EXPECT_EQ(garbage_share(Case.Text), Case.Expected) << Case.Name;
    }
    // The limit itself passes; the gate warns only above it.
    EXPECT_FALSE(garbage_share(Fffd + QString(49, u'a')) > GARBAGE_SHARE_LIMIT);
    // One in 49 is about 0.0204, the nearest case above the one in 50 that passes. Together the
    // two pin the limit from both sides.
    EXPECT_TRUE(garbage_share(Fffd + QString(48, u'a')) > GARBAGE_SHARE_LIMIT);
    EXPECT_FALSE(garbage_share(QStringLiteral("(cid:123)") + QString(291, u'a')) > GARBAGE_SHARE_LIMIT);
}

// The gate compares the plan's source ids with the outline nodes that have a heading or a body, in
// walk order. A section lost, doubled or moved between outline and plan is therefore stopped
// before anything is built from it.
TEST(ImportPreparation, OutlineGateWantsEveryNodeWithContentOnceInWalkOrder) {
    ImportAnalysis Analysis = analysis_of(
        {heading("Summary"), paragraph("Text."), heading("Budget", 2), paragraph("More."), heading("Team")});
    // A node with neither heading nor body is not expected.
    OutlineNode Bare;
    Bare.Id = QStringLiteral("bare");
    // Appended at the end, so the walk meets it last. The case that adds an item for it puts that
    // item exactly where the walk would, and is still refused: a node without content must have no
    // item.
    Analysis.Outline.Sections.append(Bare);
    QStringList Expected;
    for (const OutlineNode& Node : walk(Analysis.Outline.Sections)) {
        if (Node.Id != u"bare") {
            Expected.append(Node.Id);
        }
    }
    // Stops the test here if the outline has another shape, since the cases below index Expected
    // up to 2.
    ASSERT_EQ(Expected.size(), 3);

    // The id doubles as the heading, so no item is refused for lack of one and the cases differ in
    // their ids alone.
    const auto plan_of = [](const QStringList& Ids) {
        ImportPlan Plan;
        for (const QString& Id : Ids) {
            Plan.Items.append(plan_item(Id, Id));
        }
        return Plan;
    };
    const struct {
        const char* Name;
        QStringList Ids;
        bool Passes;
    } Cases[] = {
        {"exact", Expected, true},
        {"one missing", Expected.mid(0, 2), false},
        {"one repeated", Expected + QStringList{Expected[1]}, false},
        {"two swapped", {Expected[1], Expected[0], Expected[2]}, false},
        {"an item for the bare node", Expected + QStringList{QStringLiteral("bare")}, false},
        {"empty plan", {}, false},
    };
    for (const auto& Case : Cases) {
        // Missing, repeated, swapped and surplus items give the same message, so the table needs
        // just a pass or fail flag. An empty plan fails too, because the outline has three
        // sections with content.
        const QString Message = gate_message([&] { check_outline_integrity(Analysis.Outline, plan_of(Case.Ids)); });
        EXPECT_EQ(Message, Case.Passes ? QStringLiteral("(no failure)") : OUTLINE_GATE_MESSAGE) << Case.Name;
    }
    // The plan the planner builds passes, and so does the walk over sub-sections.
    EXPECT_EQ(ids(build_import_plan(Analysis.Outline.Sections, small_org())), Expected);
}

// A section's anchor is "tm-sec-" followed by its source id, held in a name attribute. Later steps
// can find a section by it, so a headed item without its anchor makes the build fail.
TEST(ImportPreparation, BuildGateLooksForEveryHeadedItemsAnchor) {
    ImportPlan Plan;
    // The second item has no heading, so no anchor is asked for it: the HTML below lacks tm-sec-s2
    // and still passes.
    Plan.Items = {plan_item("s1", "Summary"), plan_item("s2", ""), plan_item("s3", "Budget")};
    BuildResult Build;
    Build.Html = QStringLiteral(R"(<h1><a name="tm-sec-s1"></a>Summary</h1><h1><a name="tm-sec-s3"></a>Budget</h1>)");
    EXPECT_EQ(gate_message([&] { import_pipeline::_verify_build(Plan, Build); }), QStringLiteral("(no failure)"));

    // The anchor must be a name attribute of its own: a longer id or bare text is not it.
    for (const QString& Html : {QStringLiteral(R"(<a name="tm-sec-s1"></a>)"),
                                QStringLiteral(R"(<a name="tm-sec-s1"></a><a name="tm-sec-s30"></a>)"),
                                QStringLiteral(R"(<a name="tm-sec-s1"></a>tm-sec-s3)")}) {
        // The lambda holds Plan and Build by reference, so replacing Html is enough to try the
        // next text. In "tm-sec-s30" the closing quote does not follow s3, so a check by prefix
        // would wrongly accept it.
        Build.Html = Html;
        EXPECT_EQ(gate_message([&] { import_pipeline::_verify_build(Plan, Build); }), BUILD_GATE_MESSAGE)
            << Html.toStdString();
    }
    // Read in one pass, the names decide as a search of the HTML for each anchor did.
    for (const QString& Html :
         {QStringLiteral(R"(<p><a name="tm-sec-s3"></a>Budget</p><p><a name="tm-sec-s1">Summary</a></p>)"),
          QStringLiteral(R"(<a xname="tm-sec-s1"></a><a name="tm-sec-s3"></a>)"),
          QStringLiteral(R"(<a name="name="tm-sec-s1"></a><a name="tm-sec-s3" href="#x"></a>)"),
          QStringLiteral(R"(<a name="tm-sec-s1"></a><a name="tm-sec-s3)"),
          QStringLiteral(R"(<a name=""></a>name="tm-sec-s1" name="tm-sec-s3")"), QString()}) {
        Build.Html = Html;
        // A plain search serves as the reference answer. It finds both names in the reversed
        // order, after "xname=", inside the doubled quote and outside a tag, so those four texts
        // pass. The name with no closing quote and the empty HTML fail.
        const bool IsEveryAnchorThere = Html.contains(QStringLiteral(R"(name="tm-sec-s1")")) &&
                                        Html.contains(QStringLiteral(R"(name="tm-sec-s3")"));
        EXPECT_EQ(gate_message([&] { import_pipeline::_verify_build(Plan, Build); }),
                  IsEveryAnchorThere ? QStringLiteral("(no failure)") : BUILD_GATE_MESSAGE)
            << Html.toStdString();
    }
}

// Two independent rules write item notes. Labels the profile could not fill are listed on the
// item, and turn a filled marker into a partial one; a section meant for the model with no slot
// gets a note but keeps its marker.
TEST(ImportPreparation, ItemNotesForUnfilledLabelsAndSectionsWithoutASlot) {
    ImportPlan Plan;
    Plan.Items = {plan_item("s1", "Identity", ACTION_FILL_TEMPLATE, MARKER_FILLED),
                  plan_item("s2", "Approach", ACTION_FILL_AI, MARKER_REVIEW),
                  plan_item("s3", "Budget", ACTION_FILL_AI, MARKER_FILLED),
                  plan_item("s4", "Team", ACTION_FILL_AI, MARKER_FILLED),
                  plan_item("s5", "Annex", ACTION_KEEP, MARKER_FILLED)};
    BuildResult Build;
    // Keys are source ids. "cover" and "s9" belong to no item of the plan, so their labels must
    // appear nowhere and must not disturb the other items.
    Build.UnresolvedLabels = {
        {"s1", {"PAN", "FCRA No."}}, {"s2", {"Date of birth"}}, {"cover", {"Reference"}}, {"s9", {"Unknown"}}};
    // An empty list for s3 and no entry for s4 mean the same thing: nowhere to write. Items s1 and
    // s5 have no slots either, but the model does not write them, so they get no such note.
    Build.Slots = {{"s2", {SlotInfo{.Anchor = slot_anchor("s2", -1), .SourceId = "s2", .SlotIndex = -1}}}, {"s3", {}}};
    import_pipeline::_note_items(Plan, Build);

    const struct {
        QString Marker;
        QStringList Notes;
    } Expected[] = {
        {MARKER_PARTIAL, {"Fields not in your profile: PAN, FCRA No."}},
        {MARKER_REVIEW, {"Fields not in your profile: Date of birth"}},
        {MARKER_FILLED, {"No place to write this section"}},  // an empty slot list
        {MARKER_FILLED, {"No place to write this section"}},  // no entry at all
        {MARKER_FILLED, {}},                                  // not written by the model
    };
    // The expected rows stand in item order, one for each item. Item s2 shows that a review marker
    // is not replaced by the partial one although it has an unfilled label.
    for (qsizetype I = 0; I < Plan.Items.size(); ++I) {
        EXPECT_EQ(Plan.Items[I].Marker, Expected[I].Marker) << I;
        EXPECT_EQ(Plan.Items[I].Notes, Expected[I].Notes) << I;
        // Notes and markers may change in this step, the actions may not: an item without a slot
        // is still listed as one for the model.
        EXPECT_EQ(Plan.Items[I].Action, QList<QString>({ACTION_FILL_TEMPLATE, ACTION_FILL_AI, ACTION_FILL_AI,
                                                        ACTION_FILL_AI, ACTION_KEEP})[I]);
    }
}

// The suggested value goes into the plan as a "Fill" member beside the document's own "Value", so
// what the donor's file held and what the profile offers stay apart.
TEST(ImportPreparation, FormFieldsArePrefilledOnlyWhereTheyHoldNoValue) {
    const auto field = [](const QString& Name, const QString& Label, const QString& Value = QString()) {
        return FormField{.Name = Name, .Label = Label, .Value = Value, .MaxLength = 40, .Source = "pdf"};
    };
    ImportedProposal Imported;
    Imported.FormFields = {field("org", "Name of the organisation"), field("org2", "Organisation name", "Kept Ltd"),
                           field("Organisation name", ""), field("hobby", "Favourite colour"), field("", "")};
    BuildContext Context;
    // The lookup draws on the organisation's facts alone, so a field whose label matches none of
    // them, such as the favourite colour, is listed without a "Fill".
    Context.Facts = small_org().AllFacts;

    ImportPlan Plan;
    // The old entry sits between two others to show that it is replaced where it stands: three
    // pairs before and three after, with "form_fields" still at index 1. Appending a second pair
    // instead would leave two values under one key.
    Plan.Extra = {{"source_copy", "abc.pdf"}, {"form_fields", "old"}, {"after", 1}};
    import_pipeline::_prefill_form_fields(Plan, Imported, Context);

    // Replaced in place; every field listed with its own ten members, "Fill" after them.
    ASSERT_EQ(Plan.Extra.size(), 3);
    EXPECT_EQ(Plan.Extra[1].first, "form_fields");
    const JsonValue::Array Entries = Plan.Extra[1].second.items();
    ASSERT_EQ(Entries.size(), 5);
    // Comparing the written JSON pins the order of the members as well as their values, and shows
    // that empty members are written out, not left off.
    EXPECT_EQ(write_json(Entries[0], JsonStyle::Plan),
              R"({"Name": "org", "Label": "Name of the organisation", "Value": "", "Placeholder": "", )"
              R"("MaxLength": 40, "Kind": "text", "Source": "pdf", "PrintedLabel": "", "Options": [], "Asks": "", )"
              R"("Fill": "Asha Trust"})");
    EXPECT_FALSE(Entries[1].contains("Fill"));  // holds a value already
    EXPECT_EQ(Entries[1].value("Value").to_string(), "Kept Ltd");
    EXPECT_EQ(Entries[2].value("Fill").to_string(), "Asha Trust");  // the name stands in for the label
    EXPECT_FALSE(Entries[3].contains("Fill"));                      // nothing in the profile
    EXPECT_FALSE(Entries[4].contains("Fill"));                      // neither label nor name
    EXPECT_TRUE(Imported.FormFields[0].Value.isEmpty());            // the document's own fields stay

    // With no form fields the key is not added at all, not even with an empty list, so a reader
    // can take its presence to mean that the document had fields.
    ImportPlan Untouched;
    import_pipeline::_prefill_form_fields(Untouched, ImportedProposal{}, Context);
    EXPECT_TRUE(Untouched.Extra.isEmpty());
}

// Runs the whole preparation on twelve blocks: six headings, each with one paragraph below it. The
// checks follow the result from matching through notes and toast to the HTML and the emptied
// outline.
TEST(ImportPreparation, AProposalIsPlannedBuiltAndStrippedOfItsText) {
    // Headings that each meet a different rule of the plan.
    ImportAnalysis Analysis =
        analysis_of({heading("Table of Contents"), paragraph("1. Executive Summary"), heading("1. Executive Summary"),
                     paragraph("Our summary in the Kestrel Valley Water Trust's words."), heading("Our Team"),
                     paragraph("Their staff."), heading("Staff costs"), paragraph("Salaries."), heading("Budget"),
                     paragraph("Costs."), heading("Budget plan"), paragraph("Plan.")},
                    {FormField{.Name = "org", .Label = "Organisation name"}});
    // Another organisation's words the writer asked to have rewritten.
    Analysis.IsRewriteAsked = true;
    // Analysis is passed as a variable that the call changes, which is why the outline can be
    // inspected for dropped text at the end of the test.
    const PreparedImport Result = prepare_import(Analysis, KIND_PROPOSAL, small_org());

    EXPECT_EQ(Result.Kind, KIND_PROPOSAL);
    const ImportPlan& Plan = Result.Plan;
    ASSERT_EQ(Plan.Items.size(), 6);
    const struct {
        std::optional<QString> OrgKey;
        QString Action, Marker, Rule;
        std::optional<QString> Suggestion;
    } Expected[] = {
        {CONTENTS_KEY, ACTION_FILL_TEMPLATE, MARKER_FILLED, "contents", std::nullopt},
        {"executive summary", ACTION_FILL_AI, MARKER_FILLED, "exact", std::nullopt},
        {"team", ACTION_FILL_TEMPLATE, MARKER_FILLED, "alias", std::nullopt},
        {UNMATCHED_KEY, ACTION_FILL_AI, MARKER_REVIEW, "keyword-taken", "team"},
        {"budget", ACTION_FILL_TEMPLATE, MARKER_REVIEW, "exact", std::nullopt},
        {"budget", ACTION_FILL_TEMPLATE, MARKER_REVIEW, "keyword", "budget"},
    };
    // The leading number of "1. Executive Summary" does not prevent an exact match. "Staff costs"
    // is left unmatched for review with "team" as its suggestion, since "Our Team" already has
    // that key, while "Budget plan" does share the key "budget" with the heading before it.
    for (qsizetype I = 0; I < 6; ++I) {
        const PlanItem& Item = Plan.Items[I];
        EXPECT_EQ(Item.OrgKey, Expected[I].OrgKey) << I;
        EXPECT_EQ(Item.Action, Expected[I].Action) << I;
        EXPECT_EQ(Item.Marker, Expected[I].Marker) << I;
        EXPECT_EQ(Item.Match.Rule, Expected[I].Rule) << I;
        // The suggestion is optional, so none at all is distinct from an empty string. An item can
        // carry one and still be matched, as "Budget plan" is.
        EXPECT_EQ(Item.Match.Suggestion, Expected[I].Suggestion) << I;
    }
    // The profile has no budget, so both items that use that key carry the note, which goes with
    // their review marker.
    for (const qsizetype I : {4, 5}) {
        EXPECT_TRUE(Plan.Items[I].Notes.contains("No budget linked to this proposal yet")) << I;
    }
    ASSERT_FALSE(Plan.Notes.isEmpty());
    EXPECT_EQ(Plan.Notes.first(), GRANT_CALL_NOTE);
    // These two kinds of note belong to an import as an outline, where parts are added and gaps
    // listed. A proposal keeps the sections it came with.
    for (const QString& Note : Plan.Notes) {
        EXPECT_FALSE(Note.startsWith("Added: ") || Note.startsWith("Missing compared")) << Note.toStdString();
    }
    // The counts follow from the table above: contents, summary and team are filled, which makes
    // 3; staff costs and the two budget items need review, which makes 3; no item is partial or
    // empty.
    EXPECT_EQ(plan_summary_toast(Plan, "x.docx"),
              "Imported x.docx \u2014 6 sections \u00B7 3 \u2705 \u00B7 0 \u25D0 \u00B7 3 \u26A0 \u00B7 0 \u26AA. "
              "The original is saved in \U0001F552 History.");

    // Only a template's form fields and questions are read.
    EXPECT_FALSE(JsonValue(Plan.Extra).contains("form_fields"));
    EXPECT_EQ(Result.Requirements.size(), 0);
    // Every heading has its anchor in the new document, and the source's text is gone.
    for (const PlanItem& Item : Plan.Items) {
        EXPECT_TRUE(Result.Build.Html.contains(QStringLiteral("name=\"tm-sec-%1\"").arg(Item.SourceId)));
    }
    EXPECT_FALSE(Result.Build.Html.contains("other organisation's words"));
    EXPECT_TRUE(Analysis.Outline.IsTextDropped);
    // The flag alone would not prove that the text went, so every body item is visited, those of
    // sub-sections included. The items themselves remain; their text is unset, not blank.
    for (const OutlineNode& Node : walk(Analysis.Outline.Sections)) {
        for (const BodyItem& Item : Node.Body) {
            EXPECT_FALSE(Item.Text.has_value()) << Node.Id.toStdString();
        }
    }
}

// An outline without a cover letter and annexures gets both, under the ids a1 and a2. A cover page
// is named in the same note when its HTML is given, but does not cause a note by itself, as the
// last case shows.
TEST(ImportPreparation, AnOutlineGetsItsAddedPartsAndTheMissingSectionsNoted) {
    const struct {
        const char* Name;
        QList<Block> Blocks;
        QString CoverPageHtml;
        QStringList AddedIds;
        QString AddedNote;  // empty: no "Added: " note
    } Cases[] = {
        {"both added, with a cover",
         {heading("Budget"), heading("Timeline")},
         "<p>Our cover</p>",
         {"a1", "a2"},
         "Added: Cover Letter, Annexures, Cover page"},
        {"both added, no cover",
         {heading("Budget"), heading("Timeline")},
         "",
         {"a1", "a2"},
         "Added: Cover Letter, Annexures"},
        {"both present, with a cover",
         {heading("Cover Letter"), heading("Budget"), heading("Annexures")},
         "<p>Our cover</p>",
         {},
         ""},
    };
    for (const auto& Case : Cases) {
        ImportAnalysis Analysis = analysis_of(Case.Blocks);
        const PreparedImport Result =
            prepare_import(Analysis, KIND_OUTLINE, small_org(), std::nullopt, std::nullopt, std::nullopt, QString(),
                           std::nullopt, true, QString(), Case.CoverPageHtml);
        const QStringList Planned = ids(Result.Plan);
        for (const QString& Id : Case.AddedIds) {
            EXPECT_TRUE(Planned.contains(Id)) << Case.Name;
        }
        // Every block in these cases is a heading, so the number of blocks is the number of
        // sections read. The sum then shows that nothing was planned twice and nothing beyond the
        // listed parts was added.
        EXPECT_EQ(Planned.size(), Case.Blocks.size() + Case.AddedIds.size()) << Case.Name;
        const QStringList& Notes = Result.Plan.Notes;
        ASSERT_GE(Notes.size(), 2) << Case.Name;
        EXPECT_EQ(Notes[0], GRANT_CALL_NOTE) << Case.Name;
        // The notes have a fixed order: grant call, added parts, missing sections. The middle one
        // may be absent, so this index moves from 1 to 2 only when it was there, and then points
        // at the missing sections.
        qsizetype Next = 1;
        if (!Case.AddedNote.isEmpty()) {
            EXPECT_EQ(Notes[Next++], Case.AddedNote) << Case.Name;
        }
        EXPECT_TRUE(Notes[Next].startsWith("Missing compared to a complete proposal: Executive Summary, "))
            << Case.Name << " " << Notes[Next].toStdString();
        EXPECT_TRUE(Notes[Next].endsWith(" \u2014 add any of them from the \U0001F4CB Sections tab.")) << Case.Name;
        // Each case has a Budget heading, so a list of missing sections that names it would be
        // ignoring what the document holds.
        EXPECT_FALSE(Notes[Next].contains("Budget")) << Case.Name;
    }
}

// A template is the kind whose questions become requirements and whose form fields are prefilled.
// The day is an argument, so the date put into a field can be tested against a fixed value.
TEST(ImportPreparation, ATemplateReadsItsQuestionsAndPrefillsItsFieldsForTheGivenDay) {
    const QList<Block> Blocks = {heading("1. Project Summary"), paragraph("Describe your project in 200 words."),
                                 heading("2. Budget"), paragraph("Provide a budget table.")};
    const QList<FormField> Fields = {{.Name = "d", .Label = "Date"}, {.Name = "n", .Label = "Name of organisation"}};
    ::GrantCall Call;
    Call.Title = QStringLiteral("Water for All");
    Call.DonorName = QStringLiteral("Blue Fund");

    ImportAnalysis Analysis = analysis_of(Blocks, Fields);
    // The call is given twice: to small_org, for the organisation's facts, and here, for the
    // preparation itself. The last two arguments are the day and its order: 5 March 2026 with true
    // gives 05/03/2026.
    const PreparedImport Result = prepare_import(Analysis, KIND_TEMPLATE, small_org(&Call), std::nullopt, Call,
                                                 std::nullopt, "Title", QDate(2026, 3, 5), true);
    EXPECT_EQ(Result.Requirements.size(), 2);
    EXPECT_TRUE(Analysis.Outline.IsTextDropped);
    EXPECT_FALSE(Result.Plan.Notes.contains(GRANT_CALL_NOTE));
    const JsonValue::Array Entries = extra(Result.Plan, "form_fields").items();
    ASSERT_EQ(Entries.size(), 2);
    EXPECT_EQ(Entries[0].value("Fill").to_string(), "05/03/2026");
    EXPECT_EQ(Entries[1].value("Fill").to_string(), "Asha Trust");

    // No day given: the day of the call, month first when asked.
    ImportAnalysis Again = analysis_of(Blocks, Fields);
    // Uses a newly made analysis, since the first call dropped the text of the other one. The
    // false at the end puts the month first.
    const PreparedImport Today = prepare_import(Again, KIND_TEMPLATE, small_org(), std::nullopt, std::nullopt,
                                                std::nullopt, QString(), std::nullopt, false);
    EXPECT_EQ(extra(Today.Plan, "form_fields").items()[0].value("Fill").to_string(),
              QDate::currentDate().toString("MM/dd/yyyy"));

    // A template without form fields leaves Extra alone.
    ImportAnalysis Bare = analysis_of(Blocks);
    EXPECT_TRUE(prepare_import(Bare, KIND_TEMPLATE, small_org()).Plan.Extra.isEmpty());
}

// A marker the toast does not know still counts as a section but goes into none of the four
// tallies, so two sections show a single tick. The optional third argument adds the "as ..." part,
// and zero counts are printed, not left out.
TEST(ImportPreparation, SummaryToast) {
    ImportPlan Plan;
    Plan.Items = {plan_item("s1", "A", ACTION_FILL_AI, MARKER_FILLED), plan_item("s2", "B", ACTION_FILL_AI, "ODD")};
    EXPECT_EQ(plan_summary_toast(Plan, "Plan 2025.pdf", "a donor's template"),
              "Imported Plan 2025.pdf as a donor's template \u2014 2 sections \u00B7 1 \u2705 \u00B7 0 \u25D0 "
              "\u00B7 0 \u26A0 \u00B7 0 \u26AA. The original is saved in \U0001F552 History.");
    EXPECT_EQ(plan_summary_toast(ImportPlan{}, "a.docx"),
              "Imported a.docx \u2014 0 sections \u00B7 0 \u2705 \u00B7 0 \u25D0 \u00B7 0 \u26A0 \u00B7 0 \u26AA. "
              "The original is saved in \U0001F552 History.");
}

TEST(ImportPipeline, AFormsFirstPageOfQuestionsIsPartOfTheForm) {
    // The title and the instruction stay the cover; the fields table and the questions on
    // the same page are sections of the form, each with its place for an answer.
    Block Title = paragraph("Application Form \u2014 Call 2027");
    Block Intro = paragraph("Please complete every part of this form in English.");
    Block Part = heading("Part 1. Applicant details");
    Block Fields{.Kind = QStringLiteral("table"), .Rows = {{"Organisation name", ""}, {"Email", ""}, {"Duration", ""}}};
    Block Question = heading("2.1 What problem does the project address?", 2);
    Block Guidance = paragraph("[Your answer]");
    Block Later = heading("Part 3. Implementation");
    Block LaterText = paragraph("3.1 Describe the main activities (maximum 300 words)");
    // The pages must be set before analysis_of is called, as the braces there copy the blocks: a
    // later change to these variables would not reach the analysis.
    for (Block* Each : {&Title, &Intro, &Part, &Fields, &Question, &Guidance}) {
        Each->SourcePage = 1;
    }
    Later.SourcePage = LaterText.SourcePage = 2;
    ImportAnalysis Analysis = analysis_of({Title, Intro, Part, Fields, Question, Guidance, Later, LaterText});
    ASSERT_TRUE(Analysis.Outline.Cover.has_value());  // read alone, page 1 looks like a cover

    const NGOProfile Profile = [] {
        NGOProfile Record;
        Record.NGOName = QStringLiteral("Asha Trust");
        Record.Email = QStringLiteral("office@asha.org");
        return Record;
    }();
    const PreparedImport Prepared =
        prepare_import(Analysis, KIND_TEMPLATE, build_org_outline(OrgContext{&Profile, nullptr}), Profile);
    QStringList Headings;
    for (const PlanItem& Item : Prepared.Plan.Items) {
        Headings.append(Item.Heading);
    }
    // The title and instruction form no section. The questions of page 1 come in document order
    // with the one of page 2, so reading the form's first page as a cover has cost it no section.
    EXPECT_EQ(Headings, (QStringList{"Part 1. Applicant details", "2.1 What problem does the project address?",
                                     "Part 3. Implementation"}));
    const QString& Html = Prepared.Build.Html;
    EXPECT_TRUE(Html.contains("Application Form \u2014 Call 2027")) << Html.toStdString();
    // the title shares page 1 with the form's first part: no page break between them
    EXPECT_FALSE(Html.left(Html.indexOf("Part 1. Applicant details")).contains(proposal_import::PAGE_BREAK_DIV));
    // the fields table takes the profile's values; the question has its slot
    EXPECT_TRUE(Html.contains("Asha Trust"));
    EXPECT_TRUE(Html.contains("office@asha.org"));
    // Item 1 is question 2.1. Its slot name is built from the item's own source id, so the check
    // holds whatever ids the outline gives out.
    const QString Id = Prepared.Plan.Items[1].SourceId;
    EXPECT_TRUE(Html.contains(QStringLiteral("tm-slot-") + Id + "--1"));
}

TEST(ImportPipeline, WhatATemplateBuildLeavesOutIsListedWithTheWayToKeepIt) {
    // A proposal read as a template: its prose and list items are not carried over, and the
    // plan's notes say so, with the way to read it as a proposal.
    Block Bullet{.Kind = QStringLiteral("bullet"), .PlainText = QStringLiteral("Seed bank in Junnar")};
    // Three of the five blocks are body text, yet the note counts one paragraph and one list item:
    // the bracketed "[Insert amount]" is a place to fill, not prose of the donor, and is not
    // counted as left out.
    ImportAnalysis Analysis = analysis_of(
        {heading("1. What problem does the project address? (max. 300 words)"),
         paragraph("Floods in 2024 and 2025 washed away the seed stores of 900 small farms in Junnar block."), Bullet,
         heading("2. Budget"), paragraph("[Insert amount]")});
    const PreparedImport Prepared = prepare_import(Analysis, KIND_TEMPLATE, small_org());
    const QString Note = QStringLiteral(
        "Left out of the new document as the donor's own text: 1 paragraph, 1 list item. If the file is a "
        "filled proposal, read it as one to keep them: right-click the text, \U0001F4C4 Read as something else, "
        "\u201CAn existing proposal \u2014 rewrite it for my organisation\u201D.");
    // Looks for the complete note as one entry of the list, so the counts, the singular forms and
    // the advice must all match; its place among the other notes is left open.
    EXPECT_TRUE(Prepared.Plan.Notes.contains(Note)) << Prepared.Plan.Notes.join("\n").toStdString();

    // A form that keeps every line of its own says nothing of what it left out, and, asking
    // for no fact of a call, nothing of a call's blanks.
    ImportAnalysis Whole =
        analysis_of({heading("1. What problem does the project address? (max. 300 words)"), heading("2. Budget")});
    const PreparedImport Kept = prepare_import(Whole, KIND_TEMPLATE, small_org());
    for (const QString& Each : Kept.Plan.Notes) {
        EXPECT_FALSE(Each.startsWith(u"Left out of the new document") || Each.startsWith(u"No grant call linked"))
            << Each.toStdString();
    }
    // A kind with a count of zero adds nothing, and with nothing else to report the note is empty.
    EXPECT_TRUE(import_pipeline::_taken_out_note({{QStringLiteral("figures"), 0}}).isEmpty());
}
