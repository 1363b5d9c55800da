/*
 * Checks classify_import_document, which scores an outline and its form fields and settles on
 * proposal, template or outline with a confidence and a description. Most outlines are built by
 * hand, often from paragraphs with a word count but no text, so that length and wording can be
 * varied apart. Expected confidences are exact and show where the score changes band. Further
 * tests cover promote_short_lines_to_headings, which edits blocks before an outline is built, and
 * texts that look like blanks without being any: table answers, code samples and the leaders of a
 * Contents.
 */
#include <gtest/gtest.h>

#include "services/import/base/proposal_import_records.h"
#include "services/import/outline/import_outline.h"
#include "services/import/outline/import_outline_records.h"
#include "services/import/plan/import_matcher.h"
#include "services/import/plan/import_template.h"
#include "utils/heading_key.h"
#include "utils/text_utils.h"

namespace {

// Giving Words sets a length without any text, so paragraph("", 100) weighs as a hundred words and
// holds nothing that could match as a blank, a limit or an instruction.
BodyItem paragraph(const QString& Text, int Words = -1) {
    BodyItem Item;
    Item.Kind = "paragraph";
    Item.Text = Text;
    Item.Words = Words < 0 ? static_cast<int>(split_whitespace(Text).size()) : Words;
    return Item;
}

// The counter is static and runs on through the tests of this file. Ids are therefore unique, but
// which number a section gets depends on what ran before, so no test should rely on one.
OutlineNode section(const QString& Heading, QList<BodyItem> Body = {}) {
    static int Next = 0;
    OutlineNode Node;
    Node.Id = QStringLiteral("s%1").arg(++Next);
    Node.Heading = Heading;
    Node.Normalized = normalize_heading_text(Heading);
    Node.Level = 1;
    Node.Body = std::move(Body);
    return Node;
}

// Three plain headings with bodies of 0 to 4 words, plus Extra in the first body.
SourceOutline three_headings(const QList<BodyItem>& Extra = {}, int FillerWords = 0) {
    // FillerWords is the body of the third section. With the four words in the second it sets the
    // total: 16 makes 20 words, 17 makes 21.
    SourceOutline Outline;
    Outline.Sections = {section("Background", Extra), section("Approach", {paragraph("one two three four")}),
                        section("Team", {paragraph("", FillerWords)})};
    return Outline;
}

// One section of a hundred words, so the point that short bodies add to the template score does
// not apply.
SourceOutline long_story() {
    SourceOutline Outline;
    Outline.Sections = {section("Story", {paragraph("", 100)})};
    return Outline;
}

// Makes Count equal fields. With the default Value they are blanks still to fill; any text makes
// them filled controls.
QList<FormField> fields(const QString& Kind, int Count, const QString& Value = QString()) {
    FormField Field;
    Field.Kind = Kind;
    Field.Value = Value;
    Field.Source = QStringLiteral("docx");
    return QList<FormField>(Count, Field);
}

proposal_import::Block block(const QString& Kind, const QString& Text, int Level = 0) {
    proposal_import::Block Block;
    Block.Kind = Kind;
    Block.PlainText = Text;
    Block.Level = Level;
    return Block;
}

}  // namespace

TEST(ImportScenario, LabelsAndKinds) {
    EXPECT_EQ(SCENARIO_LABELS.size(), 3);
    // The order of the lists is checked along with the wording, as entries are reached by index:
    // template at 1, outline at 2.
    EXPECT_EQ(SCENARIO_LABELS[1],
              std::make_pair(KIND_TEMPLATE, QStringLiteral("A donor's proposal template \u2014 fill it in")));
    EXPECT_EQ(SCENARIO_SHORT_LABELS[2], std::make_pair(KIND_OUTLINE, QStringLiteral("a headings-only outline")));
    // A plan that nobody has classified counts as a proposal.
    EXPECT_EQ(ImportPlan().Kind, KIND_PROPOSAL);
}

TEST(ImportScenario, ClassifiesByScore) {
    // Counts as one blank and two words. With the four words of "Approach" that makes the "6 words
    // of text" expected for the single-placeholder case.
    const BodyItem Placeholder = paragraph("[insert name]");
    // The template score picks the band. A score of 3 is a proposal at 0.6, 5 a proposal at 0.45,
    // 7 a template at 0.45, and from 8 on the confidence is 0.55 + score / 40, so 9 gives 0.775.
    // Three blank text fields reach 0.8, a score of 10, on an empty outline and 0.775 beside the
    // long story, whose body earns no point for being short. The outline cases turn on one word:
    // 20 words give 0.9, 21 give 0.75.
    const struct {
        SourceOutline Outline;
        QList<FormField> Fields;
        QString Kind;
        double Confidence;
        QString Description;
    } Cases[] = {
        {three_headings({}, 16), {}, KIND_OUTLINE, 0.9, "looks like an outline: 3 headings, almost no text"},
        {three_headings({}, 17), {}, KIND_OUTLINE, 0.75, "looks like an outline: 3 headings, almost no text"},
        // One to four placeholders: scores 3, 5, 7 and 9.
        {three_headings({Placeholder}), {}, KIND_PROPOSAL, 0.6, "looks like a completed proposal: 6 words of text"},
        {three_headings({Placeholder, Placeholder}),
         {},
         KIND_PROPOSAL,
         0.45,
         "closest match \u2014 few clear signals either way"},
        {three_headings({Placeholder, Placeholder, Placeholder}),
         {},
         KIND_TEMPLATE,
         0.45,
         "closest match \u2014 few clear signals either way"},
        {three_headings({Placeholder, Placeholder, Placeholder, Placeholder}),
         {},
         KIND_TEMPLATE,
         0.55 + 9 / 40.0,
         "looks like one: 3 questions, 4 blank fields"},
        // Signature fields count for nothing; three others score 9 alone (8 + the short bodies).
        {SourceOutline{}, fields("signature", 3), KIND_PROPOSAL, 0.6,
         "looks like a completed proposal: 0 words of text"},
        {SourceOutline{}, fields("text", 3), KIND_TEMPLATE, 0.8, "looks like one: 3 blank fields"},
        // Word controls the writer has filled (a budget whose cells are controls) are no blanks.
        {SourceOutline{}, fields("text", 3, "EUR 12,000"), KIND_PROPOSAL, 0.6,
         "looks like a completed proposal: 0 words of text"},
        {long_story(), fields("choice", 3), KIND_TEMPLATE, 0.775, "looks like one: 1 questions, 3 blank fields"},
    };
    for (const auto& Case : Cases) {
        const Classification Result = classify_import_document(Case.Outline, Case.Fields);
        EXPECT_EQ(Result.Kind, Case.Kind) << Case.Description.toStdString();
        EXPECT_DOUBLE_EQ(Result.Confidence, Case.Confidence) << Case.Description.toStdString();
        EXPECT_EQ(Result.Description, Case.Description);
        // The limit lies at 0.6 and includes it, so the "closest match" results at 0.45 are the
        // ones that are not confident.
        EXPECT_EQ(Result.IsConfident(), Case.Confidence >= 0.6);
    }
}

// Many donors ask their questions in a table: the question in one cell, the cells beside it
// left for the answer. Such a row asks as a question heading does, and its limit counts; the
// same table answered is a proposal's.
TEST(ImportScenario, QuestionsAskedInATableMakeAForm) {
    // Builds a table as the classifier sees it: one line a row, "|" between the cells. The bars
    // are taken out before counting, so Words covers the cell text alone.
    const auto Table = [](const QStringList& Rows) {
        BodyItem Item;
        Item.Kind = "table";
        Item.Text = Rows.join(u'\n');
        for (const QString& Row : Rows) {
            // remove changes the string it is called on and Row is const, so a copy is made first;
            // Item.Text keeps its bars.
            Item.Words += static_cast<int>(split_whitespace(QString(Row).remove(u'|')).size());
        }
        return Item;
    };
    // Puts the same Answer into each answer cell. An empty one leaves rows ending in "| ", which
    // is what makes them open questions.
    const auto Form = [&Table](const QString& Answer) {
        SourceOutline Outline;
        Outline.Sections = {
            section("1. Applicant",
                    {Table({"Name of applicant organisation | " + Answer, "Contact person | " + Answer})}),
            section("2. Concept",
                    {Table({"Question | Your answer", "2.1 What is the project about? (max. 100 words) | " + Answer,
                            "2.2 Who are the people you will work with? (max. 80 words) | " + Answer,
                            "2.3 What will it cost in total? (one figure in EUR) | " + Answer})}),
            section("3. Signature", {paragraph("Name of authorised signatory: ____"), paragraph("Signature: ____")}),
        };
        return Outline;
    };
    // A funder's eligibility grid: questions down the side, a Yes / No column to tick.
    SourceOutline Eligibility;
    Eligibility.Sections = {
        section("Section B. Eligibility",
                {Table({"Criterion | Yes / No", "Is your organisation registered for at least three years? | ",
                        "Has your organisation had audited accounts in each of the last two years? | ",
                        "Describe your work with the communities named in the call (max. 150 words) | "})})};
    const Classification Blank = classify_import_document(Form(""));
    EXPECT_EQ(Blank.Kind, KIND_TEMPLATE) << Blank.Description.toStdString();
    // The three rows numbered 2.1 to 2.3 are the questions. The header row "Question | Your
    // answer" and the two applicant rows add none.
    EXPECT_EQ(Blank.signal("question_headings"), 3);
    // Only the 100 and 80 word notes are limits; "(one figure in EUR)" is not.
    EXPECT_EQ(Blank.signal("limits"), 2);
    EXPECT_EQ(classify_import_document(Eligibility).Kind, KIND_TEMPLATE);
    const QString Answer =
        "Seed banks run by women's groups in twelve villages of Junnar block, with 900 small farming households, "
        "at a total cost of 48,000 euros over two years, shared with the district's agriculture office.";
    const Classification Answered = classify_import_document(Form(Answer));
    // The questions and their "(max. ...)" notes are still in the table, but with the cell beside
    // them filled they count neither as questions nor as limits.
    EXPECT_EQ(Answered.signal("question_headings"), 0);
    EXPECT_EQ(Answered.signal("limits"), 0);
}

TEST(ImportScenario, TemplateScoresAndSignals) {
    // A long body (no point for short ones); each instruction scores 2, italic text 1.
    const auto Scored = [](const QString& Heading, int Instructions, int Italics) {
        // The 400 words keep the body long, so the score is made up of the instructions and
        // italics alone.
        QList<BodyItem> Body = {paragraph("", 400)};
        for (int I = 0; I < Instructions; ++I) {
            Body.append(paragraph("Describe the need"));
        }
        for (int I = 0; I < Italics; ++I) {
            // The text is a single space, which counts no words and matches no pattern; the italic
            // flag is all it adds.
            BodyItem Item = paragraph(" ");
            Item.IsItalic = true;
            Body.append(Item);
        }
        SourceOutline Outline;
        Outline.Sections = {section(Heading, Body)};
        return classify_import_document(Outline);
    };
    // With two points an instruction and one for italics, 2 and 1 make 5, still a proposal, while
    // 3 and 0 make 6, the first template score. 4 and 0 make 8, the first confident one: 0.55 + 8
    // / 40 = 0.75. 4 and 3 make 11.
    const struct {
        int Instructions, Italics;
        QString Kind;
        double Confidence;
    } Cases[] = {
        {2, 0, KIND_PROPOSAL, 0.45}, {2, 1, KIND_PROPOSAL, 0.45}, {3, 0, KIND_TEMPLATE, 0.45},
        {3, 1, KIND_TEMPLATE, 0.45}, {4, 0, KIND_TEMPLATE, 0.75}, {4, 3, KIND_TEMPLATE, 0.55 + 11 / 40.0},
    };
    for (const auto& Case : Cases) {
        const Classification Result = Scored("Plan", Case.Instructions, Case.Italics);
        EXPECT_EQ(Result.Kind, Case.Kind) << Case.Instructions << " " << Case.Italics;
        EXPECT_DOUBLE_EQ(Result.Confidence, Case.Confidence) << Case.Instructions << " " << Case.Italics;
    }
    // No headings, limits or blanks: nothing after the colon.
    EXPECT_EQ(Scored("", 4, 0).Description, "looks like one: ");

    // 16 and more: 0.95. Four limits in headings and bodies, four label fields, a question.
    SourceOutline Outline;
    BodyItem Grid;
    Grid.Kind = "table";
    Grid.Words = 3;
    // Shell has to be given a value before the flag can be set through it. The flag is what makes
    // this table count under "empty_tables" and not only under "tables".
    Grid.Shell = TableShell{};
    Grid.Shell->IsEmptyGrid = true;
    Outline.Sections = {
        section("Budget (max. 2 pages) within 3 pages", {paragraph("Name: ____"), paragraph("Date:"), Grid}),
        section("What is the need?",
                {paragraph("up to 200 words, (50 words max)"), paragraph("Title: [x]"), paragraph("Place:")}),
    };
    const Classification Template = classify_import_document(Outline);
    EXPECT_EQ(Template.Kind, KIND_TEMPLATE);
    // The formula 0.55 + score / 40 reaches 0.95 at a score of 16, and higher scores stay there.
    EXPECT_DOUBLE_EQ(Template.Confidence, 0.95);
    // The list is compared in order, so a new or moved signal in the classifier changes this test.
    // The median comes from bodies of 6 words (2 + 1 + 3 for the grid) and 10 words (7 + 2 + 1),
    // which gives 8.
    const QList<std::pair<QString, int>> Signals = {
        {"form_fields", 0},  {"placeholders", 1},    {"label_fields", 4},      {"instructions", 0},
        {"limits", 3},       {"guidance_styled", 0}, {"question_headings", 1}, {"headings", 2},
        {"empty_tables", 1}, {"tables", 1},          {"median_body_words", 8},
    };
    EXPECT_EQ(Template.Signals, Signals);
    // The "2 questions" are the count of headings; just one of the two is worded as a question.
    EXPECT_EQ(Template.Description, "looks like one: 2 questions, 3 word limits, 5 blank fields");
}

TEST(ImportScenario, MedianAndWordsOfText) {
    // Bodies of 4 and 5 words: a median of 4.5 is below 5 and stored as 4.
    SourceOutline Outline;
    // The section without a body belongs in the median: 0, 4, 5, 9 gives 4.5. Without it the
    // middle value would be 5, no longer below the bound.
    Outline.Sections = {section("A", {paragraph("", 4)}), section("B", {paragraph("", 5)}), section("C", {}),
                        section("D", {paragraph("", 9)})};
    const Classification Outlined = classify_import_document(Outline);
    EXPECT_EQ(Outlined.signal("median_body_words"), 4);
    EXPECT_EQ(Outlined.Kind, KIND_OUTLINE);

    // A length of 299 words stays at the lower confidence of 0.6, and 1,234 reaches 0.85. Larger
    // numbers also check the thousands separators, with one comma and with two.
    for (const auto& [Words, Confidence, Text] :
         {std::tuple{1234, 0.85, "1,234"}, std::tuple{299, 0.6, "299"}, std::tuple{1234567, 0.85, "1,234,567"}}) {
        SourceOutline Prose;
        Prose.Sections = {section("Story", {paragraph("", Words)})};
        const Classification Result = classify_import_document(Prose);
        EXPECT_EQ(Result.Kind, KIND_PROPOSAL);
        EXPECT_DOUBLE_EQ(Result.Confidence, Confidence);
        EXPECT_EQ(Result.Description, QStringLiteral("looks like a completed proposal: %1 words of text").arg(Text));
    }
}

TEST(ImportScenario, QuestionHeadings) {
    // A heading is a question when it opens with a word such as "What", "Describe" or "List",
    // after any number and even without a space as in "3.List", or when it ends in a question
    // mark, trailing spaces allowed. "Listing" shows that the opening word must be whole.
    for (const auto& [Heading, Expected] :
         {std::pair{"What is the need", true}, std::pair{"2.1.4 Describe the team", true}, std::pair{"Budget?  ", true},
          std::pair{"3.List partners", true}, std::pair{"Listing partners", false}, std::pair{"Budget", false}}) {
        EXPECT_EQ(QUESTION_HEADING_PATTERN().match(Heading).hasMatch(), Expected) << Heading;
    }
}

TEST(ImportScenario, ShortLinesBecomeHeadings) {
    // A level follows the parts of the typed number: "1" gives 1, "3.1" gives 2, "1.2.3" gives 3,
    // and a line without a number gives 1. The real heading keeps its level 2. The table and the
    // empty paragraph stay as they are, and the full stop in the table does not prevent the
    // promotion.
    const QList<proposal_import::Block> Lines = {
        block("paragraph", "1 Introduction"),
        block("paragraph", "3.1 Budget"),
        block("heading", "Team", 2),
        block("table", "x y z."),
        block("paragraph", ""),
        block("bullet", "Why now?"),
        block("number", "1.2.3 Risks:"),
    };
    // Promotion works in place, so Lines is kept to check that no text was changed.
    QList<proposal_import::Block> Promoted = Lines;
    ASSERT_TRUE(promote_short_lines_to_headings(Promoted));
    const QList<std::pair<QString, int>> Expected = {{"heading", 1},   {"heading", 2}, {"heading", 2}, {"table", 0},
                                                     {"paragraph", 0}, {"heading", 1}, {"heading", 3}};
    for (qsizetype I = 0; I < Expected.size(); ++I) {
        EXPECT_EQ(std::make_pair(Promoted[I].Kind, Promoted[I].Level), Expected[I]) << I;
        // Only kind and level may change; the number stays in the text.
        EXPECT_EQ(Promoted[I].PlainText, Lines[I].PlainText);
    }
    EXPECT_FALSE(promote_short_lines_to_headings(Promoted));  // three headings now

    // Takes the blocks by value and checks both signs of a refusal: the result is false and no
    // block was touched, not even the short ones.
    const auto Unchanged = [](QList<proposal_import::Block> Blocks) {
        const QList<proposal_import::Block> Before = Blocks;
        EXPECT_FALSE(promote_short_lines_to_headings(Blocks));
        EXPECT_EQ(Blocks, Before);
    };
    QList<proposal_import::Block> Forty(40, block("paragraph", "Goal"));
    // Copied before Forty is promoted, so it still holds plain paragraphs. The added empty block
    // brings it to 41 and is enough for a refusal, while forty blocks are accepted: blocks without
    // text count towards the bound.
    QList<proposal_import::Block> FortyOne = Forty;
    FortyOne.append(block("paragraph", ""));
    EXPECT_TRUE(promote_short_lines_to_headings(Forty));
    Unchanged(FortyOne);
    // One thing stands in the way in each of the next lists: a line ending in a full stop, only
    // two lines with text, three headings already present, and a line of eleven words.
    Unchanged({block("paragraph", "Aims"), block("paragraph", "Our work ends here."), block("paragraph", "Team")});
    Unchanged({block("paragraph", "Aims"), block("paragraph", "Team"), block("paragraph", "")});
    Unchanged({block("heading", "A", 1), block("heading", "B", 1), block("heading", "C", 1), block("paragraph", "D")});
    Unchanged({block("paragraph", "Aims"), block("paragraph", "Team"),
               block("paragraph", "one two three four five six seven eight nine ten eleven")});
    Unchanged({});
}

// A file that holds only a short list is read as an outline at the list's own depth: an
// item nested in another becomes a section below it, never one beside it.
TEST(ImportScenario, ShortListItemsBecomeHeadingsAtTheirDepth) {
    const auto item = [](const QString& Kind, const QString& Text, int Depth) {
        proposal_import::Block Block = block(Kind, Text);
        Block.ListLevel = Depth;
        return Block;
    };
    // The depth comes from ListLevel and not from the number in the text, as "Deep point" has none
    // and still goes to 3. The last item lies at depth 9 and is held at heading level 6, the
    // deepest that is given.
    QList<proposal_import::Block> Blocks = {item("bullet", "Head 1", 1), item("bullet", "Head 1.1", 2),
                                            item("number", "Deep point", 3), item("bullet", "Head 2", 1),
                                            item("bullet", "Very deep", 9)};
    ASSERT_TRUE(promote_short_lines_to_headings(Blocks));
    QList<int> Levels;
    for (const proposal_import::Block& Each : Blocks) {
        EXPECT_EQ(Each.Kind, "heading") << Each.PlainText.toStdString();
        Levels.append(Each.Level);
    }
    EXPECT_EQ(Levels, QList<int>({1, 2, 3, 1, 6}));
}

TEST(ImportScenario, HeadinglessFileReadsAsOneProposalRow) {
    ImportedProposal Imported;
    Imported.SourceFileName = "story.docx";
    QStringList Words;
    for (int I = 0; I < 1234; ++I) {
        Words.append(QStringLiteral("word"));
    }
    // Cuts the 1,234 words into twelve paragraphs of 100 and a last one of 34, as mid stops at the
    // end of the list. The full stop is joined to the last word of each, so the count is
    // unchanged.
    for (qsizetype At = 0; At < Words.size(); At += 100) {
        Imported.Blocks.append(block("paragraph", Words.mid(At, 100).join(' ') + '.'));
    }
    const SourceOutline Outline = build_source_outline(Imported);
    const Classification Result = classify_import_document(Outline, Imported.FormFields);
    EXPECT_EQ(Result.Kind, KIND_PROPOSAL);
    EXPECT_DOUBLE_EQ(Result.Confidence, 0.85);
    EXPECT_EQ(Result.Description, "looks like a completed proposal: 1,234 words of text");
    // Without headings the text still gives one section, and so one row in the plan rather than an
    // empty plan.
    EXPECT_EQ(build_import_plan(Outline.Sections, OrgOutline{}, Imported.SourceFileName, Result.Kind).Items.size(), 1);
}

TEST(ImportScenario, ProseListsAndFiguresOutweighQuestionHeadings) {
    // A filled proposal whose headings ask questions and whose lines look like labels: its
    // prose, list items, budget figures and picture say it is written, not a form to fill.
    const auto Prose = [](int Words) { return paragraph(QStringLiteral("We train farmers."), Words); };
    BodyItem List;
    List.Kind = "bullet";
    // Ten equal items, reported as "10 list items". Words is not set for the block, and the items
    // do not enter the words of text.
    List.ListItems = QStringList(10, QStringLiteral("Seed bank in one village"));
    BodyItem Budget;
    Budget.Kind = "table";
    // Five rows with two amounts each make the "10 figures"; the years in the header row are not
    // among them.
    Budget.Text = QStringLiteral(
        "Item | 2026 | 2027\nSeeds | 1,200 | 1,400\nTraining | 800 | 900\nStaff | 4,000 | "
        "4,200\nTravel | 300 | 350\nTotal | 6,300 | 6,850");
    Budget.Shell = TableShell{};
    BodyItem Picture;
    Picture.Kind = "image";
    SourceOutline Written;
    Written.Sections = {
        section("1. What problem does the project address? (max. 300 words)", {Prose(120)}),
        section("2. Who will benefit? (max. 200 words)", {Prose(90), List}),
        section("3. How will you work? (max. 300 words)", {Prose(128), Picture}),
        section("4. What will it cost? (max. 100 words)", {Budget}),
        section("5. How will you measure results?", {paragraph("Each quarter, by village.")}),
        section("6. Who is the contact?", {paragraph("Meera Rao, Director.")}),
    };
    const Classification Result = classify_import_document(Written);
    EXPECT_EQ(Result.Kind, KIND_PROPOSAL) << Result.Description.toStdString();
    // The 338 words are 120 + 90 + 128, the three long paragraphs. The short lines under headings
    // 5 and 6 are not part of the sum, and no blanks are found although the headings ask
    // questions.
    EXPECT_EQ(Result.Description.toStdString(),
              "looks like a completed proposal: 338 words of text, 10 list items, 10 figures and 0 blank fields");

    // The same questions with a blank under each are a form, however long its guidance.
    SourceOutline Form;
    for (const OutlineNode& Node : Written.Sections) {
        // Keeps the headings and their limits and puts 60 words of text above each blank, so the
        // blank is what turns the result from proposal to template.
        Form.Sections.append(section(Node.Heading, {Prose(60), paragraph("[Your answer]")}));
    }
    EXPECT_EQ(classify_import_document(Form).Kind, KIND_TEMPLATE);
}

// Brackets and braces in code (a paragraph set in a monospaced face, or a monospaced run
// inside prose) are syntax, no blanks to fill: a manual full of code samples is no form,
// while the same brackets in prose still are.
TEST(ImportScenario, CodeSamplesHoldNoBlanks) {
    // Style is set on a whole paragraph and RunStyle on spans inside prose, so both places where a
    // typeface can mark code are tried. The texts are the same in each call, and a different
    // result can only come from the fonts.
    const auto classified = [](const QString& Style, const QString& RunStyle) {
        SourceOutline Outline;
        for (const QString& Heading : {QStringLiteral("Templates"), QStringLiteral("Variables"),
                                       QStringLiteral("Filters"), QStringLiteral("Options")}) {
            BodyItem Code = paragraph("pandoc --template=<name> {title} <type-of-output>");
            Code.Style = Style;
            BodyItem Prose = paragraph("Pass the option <name> as in {title} for each document.");
            // Html repeats the sentence in Text with its brackets escaped. The two have to stay in
            // step, because the spans show which parts of that sentence are set in the given font.
            // Both "%1" markers are replaced by the one arg call.
            Prose.Html = QStringLiteral(
                             "Pass the option <span style=\"%1\">&lt;name&gt;</span> as in <span "
                             "style=\"%1\">{title}</span> for each document.")
                             .arg(RunStyle);
            Outline.Sections.append(section(Heading, {Code, Prose}));
        }
        const Classification Result = classify_import_document(Outline);
        return std::pair(Result.Kind, Result.signal(QStringLiteral("placeholders")));
    };
    const QString Mono = QStringLiteral("font-family:'Courier New', monospace;font-size:10pt;");
    const QString Serif = QStringLiteral("font-family:'Cambria', serif;");
    EXPECT_EQ(classified(Mono, Mono), std::pair(KIND_PROPOSAL, 0));
    // Each section holds five blanks, three in the command line and two in the sentence, and four
    // sections make 20. In the monospaced font the same texts count none.
    EXPECT_EQ(classified(Serif, Serif), std::pair(KIND_TEMPLATE, 20));
}

// A printed Contents draws its leaders as dots ("A. History.......2", as a PDF of a Word or
// LibreOffice Contents shows them): its entries are no blanks to fill, so a proposal with a
// Contents reads as the proposal it is on every road, its leaders dots or tabs.
TEST(ImportScenario, AContentsLeadersAreNoBlanks) {
    // Ordinary sentences for each section, so that without false blanks the document can only look
    // like a written proposal.
    const QString Prose = QStringLiteral(
        "The committees of the delta agreed this part of the work at their spring meeting, and wrote it down "
        "with us in the words they chose, so that every village can read what was promised.");
    const QStringList Headings = {
        "I. Organisational Background", "A. History",        "1. Founding", "2. Growth", "B. Governance",
        "II. Background and Rationale", "III. Our Partners", "IV. Budget"};
    // Both forms of leader have to give the same result. The long run of dots is the harder one,
    // being close to the dotted line that a form leaves for an answer.
    for (const QString& Leader : {QStringLiteral("\t"), QStringLiteral("....................................")}) {
        SourceOutline Outline;
        QList<BodyItem> Entries;
        for (const QString& Heading : Headings) {
            Entries.append(paragraph(Heading + Leader + QStringLiteral("2")));
        }
        // The Contents is a section of its own with one paragraph an entry, each ending in the
        // page number. Eight entries taken for blanks would be more than enough to turn the result
        // into a template.
        Outline.Sections.append(section(QStringLiteral("Contents"), Entries));
        for (const QString& Heading : Headings) {
            Outline.Sections.append(section(Heading, {paragraph(Prose)}));
        }
        const Classification Result = classify_import_document(Outline);
        EXPECT_EQ(Result.Kind, KIND_PROPOSAL) << Result.Description.toStdString();
        EXPECT_EQ(Result.signal(QStringLiteral("placeholders")), 0);
    }
}
