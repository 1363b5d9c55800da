/*
 * Checks how a flat list of imported blocks becomes an outline of cover and sections, and what is
 * derived from it: page setup, names, topics, masked text and the stored form. Helpers build the
 * blocks and wrap them as an imported file, build_source_outline turns that into an outline, and
 * shape() flattens the result to one line that a table row can state as a string. Some name and
 * topic tests skip that path and hand an outline made by hand to _build_patterns_and_terms.
 * Several tests put 61 or more words on page 1 for one reason: up to 60, the page would become the
 * cover and its heading would be no section. The last test follows an outline through
 * drop_source_text, which leaves only hashes of the wording.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "services/import/outline/import_outline_internal.h"
#include "services/quality/import_fact_check.h"

// GoogleTest finds this overload by argument-dependent lookup, so it has to stand in QString's own
// namespace, the global one, and not in the unnamed namespace below. It makes a failed comparison
// show readable text in quotes.
inline void PrintTo(const QString& Value, std::ostream* Out) {
    *Out << '"' << Value.toStdString() << '"';
}

namespace {

using namespace import_outline_detail;
using proposal_import::Block;

// Sets only the four fields that most cases vary. A test that needs rows, HTML, alignment or a
// page break sets them on the returned block. A plain block lands on page 1 with level 0.
Block block(const char* Kind, const QString& Text, int Page = 1, int Level = 0) {
    Block Each;
    Each.Kind = QString::fromUtf8(Kind);
    Each.PlainText = Text;
    Each.SourcePage = Page;
    Each.Level = Level;
    return Each;
}

// Page comes before Level, so heading("Intro", 3, 2) is a level 2 heading on page 3, and
// heading("H", 1, 3) is a level 3 heading on page 1.
Block heading(const char* Text, int Page = 1, int Level = 1) {
    return block("heading", QString::fromUtf8(Text), Page, Level);
}

// Gives a text of an exact word count: words(3) is "word word word". The filler has no capitals,
// so it adds no names, and its four letters are too few for a topic, so it can pad a page without
// touching the other results.
QString words(int Count) {
    return QStringList(Count, QStringLiteral("word")).join(u' ');
}

// Margins, header text and the page count stay unset here, so a test that checks them must fill
// them in before it builds the outline. The blocks come in by value and are moved on, which leaves
// a caller's own list usable for the next build.
ImportedProposal imported(QList<Block> Blocks, const char* Kind = "docx") {
    ImportedProposal Imported;
    Imported.SourceFileName = QStringLiteral("theirs.docx");
    Imported.FileKind = QString::fromUtf8(Kind);
    Imported.Blocks = std::move(Blocks);
    return Imported;
}

// The outline as one line: the cover's items by block index ("h" marks a cover heading),
// then every section in walk order with its level, own block range and body indexes.
QString shape(const SourceOutline& Outline) {
    // For example "s0[0h 1] | s1/L1 2-3[2]" is a cover made of heading block 0 and block 1, then a
    // level 1 section that starts at block 2 and ends before block 3. The end index is exclusive.
    // An outline with neither cover nor sections gives an empty string.
    QStringList Parts;
    const auto body_of = [](const OutlineNode& Node) {
        QStringList Indexes;
        // List items that follow each other share one body item, listed by the index of its first
        // block: bullets at blocks 1 and 2 show up as "1" alone. A gap in the indexes is therefore
        // not a lost block.
        for (const BodyItem& Item : Node.Body) {
            Indexes << QString::number(Item.BlockIndex) + (Item.Kind == QStringLiteral("cover-heading") ? "h" : "");
        }
        return Indexes.join(u' ');
    };
    if (Outline.Cover) {
        Parts << QStringLiteral("s0[%1]").arg(body_of(*Outline.Cover));
    }
    // The walk gives a parent before its children, and a section's range stops where its first
    // child begins. Nesting itself is not visible in the line, only the levels are; a test that
    // cares about parents has to look at Children.
    for (const OutlineNode& Node : walk(Outline.Sections)) {
        Parts << QStringLiteral("%1/L%2 %3-%4[%5]")
                     .arg(Node.Id)
                     .arg(Node.Level)
                     .arg(Node.BlockStart)
                     .arg(Node.BlockEnd)
                     .arg(body_of(Node));
    }
    return Parts.join(QStringLiteral(" | "));
}

TEST(OutlineBuild, TheCoverIsPageOneOrWhatStandsBeforeTheFirstHeading) {
    // The indexes in Shape are positions in the row's Blocks, so putting a block into a row shifts
    // the numbers after it. A section's own heading is part of its range but not of its body:
    // "s1/L1 0-2[1]" is heading 0 with block 1 beneath it. A heading on the cover does count as an
    // item and carries the "h".
    const struct {
        const char* Name;
        QList<Block> Blocks;
        const char* Shape;
    } Cases[] = {
        {"no blocks", {}, ""},
        {"one page opening with a heading", {heading("Intro"), block("paragraph", words(80))}, "s1/L1 0-2[1]"},
        {"first heading, 61 words on page 1: no cover",
         {heading("Intro"), block("paragraph", words(61)), block("paragraph", words(5), 2), heading("Next", 2)},
         "s1/L1 0-3[1 2] | s2/L1 3-4[]"},
        {"first heading, 60 words on page 1: page 1 is the cover",
         {heading("Intro"), block("paragraph", words(60)), block("paragraph", words(5), 2), heading("Next", 2)},
         "s0[0h 1] | s1/L1 2-3[2] | s2/L1 3-4[]"},
        {"500 words and a picture on page 1",
         {block("paragraph", words(500)), block("image", QString()), heading("Intro"), block("paragraph", "x", 2)},
         "s0[0 1 2h] | s1/L1 3-4[3]"},
        {"list items are no running text",
         {heading("Title"), block("bullet", words(100)), block("paragraph", words(10)), heading("Intro", 2)},
         "s0[0h 1 2] | s1/L1 3-4[]"},
        {"first heading is block 4 on a long page 1",
         {block("paragraph", words(50)), block("paragraph", words(50)), block("paragraph", words(50)),
          block("paragraph", words(50)), heading("Intro"), block("paragraph", "x", 2)},
         "s0[0 1 2 3] | s1/L1 4-6[5]"},
        // Without a heading on page 1, page 1 alone is tested; the body after it waits in
        // an untitled section.
        {"blocks but no heading, short page 1",
         {block("paragraph", "Annual report"), block("paragraph", words(90), 2), block("bullet", "a", 3)},
         "s0[0] | s1/L1 1-3[1 2]"},
        {"blocks but no heading, one page",
         {block("paragraph", "Annual report"), block("paragraph", words(90))},
         "s1/L1 0-2[0 1]"},
        {"first heading on page 3, short page 1",
         {block("paragraph", "Title"), block("paragraph", words(90), 2), heading("Intro", 3, 2),
          block("paragraph", "x", 3)},
         "s0[0] | s1/L1 1-2[1] | s2/L2 2-4[3]"},
        // A short first section alone on page 1 is a section when its heading names one.
        {"a numbered first section with one sentence",
         {heading("1. Executive Summary"), block("paragraph", "Safe water for 3,200 households in Sironko."),
          heading("2. Problem Statement", 2), block("paragraph", words(90), 2)},
         "s1/L1 0-2[1] | s2/L1 2-4[3]"},
        {"a standard section name with one sentence",
         {heading("Project Summary"), block("paragraph", "Girls stay in school."), heading("Background", 2),
          block("paragraph", words(90), 2)},
         "s1/L1 0-2[1] | s2/L1 2-4[3]"},
        // Each list on the cover stays apart from the next: one merged across a heading
        // would stand for the heading and lose the last item.
        {"two lists under the cover's own headings",
         {heading("Key Features", 1, 2), block("bullet", "Mail merge"), block("bullet", "Charts"),
          heading("Compatible Versions", 1, 2), block("bullet", "Word 2016"), block("bullet", "Word 2019"),
          heading("File Formats", 2), block("paragraph", words(90), 2)},
         "s0[0h 1 3h 4] | s1/L1 6-8[7]"},
        {"a title with the call's year stays on the cover",
         {heading("2027 Water Appeal"), block("paragraph", "Prepared for the Water Trust."),
          heading("Executive Summary", 2), block("paragraph", words(90), 2)},
         "s0[0h 1] | s1/L1 2-4[3]"},
        {"a section name over lines that end no sentence stays on the cover",
         {heading("Project Summary"), block("paragraph", "Asha Foundation"), block("paragraph", "March 2027"),
          heading("Background", 2), block("paragraph", words(90), 2)},
         "s0[0h 1 2] | s1/L1 3-5[4]"},
        {"first heading on page 3, long page 1",
         {block("paragraph", words(90)), block("paragraph", words(90), 2), heading("Intro", 3),
          block("paragraph", "x", 3)},
         "s1/L1 0-2[0 1] | s2/L1 2-4[3]"},
        // A first page of headings alone is a page of sections; a Contents on the cover's page
        // is the first section.
        {"a page of headings",
         {heading("Section 1"), heading("Item 1"), heading("Conclusion"), heading("Section 2", 2),
          block("paragraph", words(90), 2)},
         "s1/L1 0-1[] | s2/L1 1-2[] | s3/L1 2-3[] | s4/L1 3-5[4]"},
        {"a cover with its Contents",
         {block("paragraph", "Safe Water"), heading("Contents"), block("paragraph", "Budget\t2"), heading("Budget", 2),
          block("paragraph", words(90), 2)},
         "s0[0] | s1/L1 1-3[2] | s2/L1 3-5[4]"},
    };
    // The rows pin both sides of the limit: 60 words of running text on page 1 make it the cover,
    // 61 do not. A picture lifts the limit, as the 500-word row shows. Without one, a long page 1
    // can still give up the blocks before its first heading, as in the row where that heading is
    // block 4.
    for (const auto& Case : Cases) {
        const SourceOutline Outline = build_source_outline(imported(Case.Blocks));
        // EXPECT lets the remaining rows run after a mismatch, and the row's name is what tells
        // them apart in the output.
        EXPECT_EQ(shape(Outline), QString::fromUtf8(Case.Shape)) << Case.Name;
    }
}

// On a form, the form's name set as its first heading stays on the cover when the next
// heading asks (lettered, numbered or worded as a question); a heading that opens the
// form's parts stays a section.
TEST(OutlineBuild, AFormsNameAboveItsQuestionsStaysOnTheCover) {
    // The blocks all lie on page 1, so it is the next heading and not a page change that ends the
    // cover. In the second row the paragraph between name and question goes with the name, giving
    // "s0[0h 1]". In the last row the next heading asks nothing, so the name becomes an empty
    // section, "s1/L1 0-1[]".
    const struct {
        const char* Name;
        QList<Block> Blocks;
        const char* Shape;
    } Cases[] = {
        {"lettered fields under the form's name",
         {heading("Community Fund \u2014 Short Application"), heading("A. Name of organisation"),
          heading("B. Summary of the project (max. 100 words)")},
         "s0[0h] | s1/L1 1-2[] | s2/L1 2-3[]"},
        {"a question under the form's name",
         {heading("Small Grants 2027"), block("paragraph", "Answer in English."),
          heading("What problem does the project address?")},
         "s0[0h 1] | s1/L1 2-3[]"},
        {"a part heading first stays a section",
         {heading("Section A. About your organisation"), block("table", "Legal name | "),
          heading("Section B. Your project")},
         "s1/L1 0-2[1] | s2/L1 2-3[]"},
        {"a name over a heading that asks nothing stays a section",
         {heading("Small Grants 2027"), heading("About your organisation"), block("paragraph", "Legal name:")},
         "s1/L1 0-1[] | s2/L1 1-3[2]"},
    };
    for (const auto& Case : Cases) {
        // The true argument has the blocks read as a form. The other tests leave it out and get
        // the rules for an ordinary document.
        const SourceOutline Outline = build_source_outline(imported(Case.Blocks), true);
        EXPECT_EQ(shape(Outline), QString::fromUtf8(Case.Shape)) << Case.Name;
    }
}

TEST(OutlineBuild, TheCoverNodeKeepsItsItemsInBlockOrder) {
    // Blocks 0 to 3 are on page 1 and hold few words, so they form the cover. The paragraph on
    // page 2 has no heading and opens the untitled section s1.
    const SourceOutline Outline = build_source_outline(imported({
        block("bullet", "one two"),
        heading("Title"),
        block("bullet", "three"),
        block("paragraph", words(4)),
        block("paragraph", "body", 2),
    }));
    // ASSERT rather than EXPECT, because the next line dereferences the cover and the test must
    // stop if there is none.
    ASSERT_TRUE(Outline.Cover);
    const OutlineNode& Cover = *Outline.Cover;
    // The heading parts the two lists: each keeps its own items, on its side of it.
    EXPECT_EQ(shape(Outline), QStringLiteral("s0[0 1h 2 3] | s1/L1 4-5[4]"));
    EXPECT_EQ(Cover.Body[0].ListItems, (QStringList{"one two"}));
    // A heading on the cover keeps its text in the body item, since the cover node is not opened
    // by a heading the way a section is.
    EXPECT_EQ(Cover.Body[1].Text, QStringLiteral("Title"));
    EXPECT_EQ(Cover.Body[2].ListItems, (QStringList{"three"}));
    EXPECT_EQ(Cover.Id, QStringLiteral("s0"));
    // The end is exclusive here too: blocks 0 to 3 belong to the cover, and block 4 is the first
    // one after it.
    EXPECT_EQ(Cover.BlockEnd, 4);
    // The cover's words are not counted, although its paragraph alone has four. Its level is 0,
    // below the 1 at which section levels start.
    EXPECT_EQ(Cover.WordCount, 0);
    EXPECT_EQ(Cover.EndPage, 1);
    EXPECT_EQ(Cover.Level, 0);
}

TEST(OutlineBuild, HeadingLevelsNestUnderTheNearestSmallerLevel) {
    // Levels outside 1 to 6 are pulled to the nearer end, so 0 and -2 become 1 and 9 becomes 6. A
    // jump within the range is kept: a level 3 heading straight after a level 1 heading stays at
    // 3.
    const struct {
        QList<int> Levels;
        const char* Shape;
    } Cases[] = {
        {{1, 3, 2, 1}, "s1/L1 0-1[] | s2/L3 1-2[] | s3/L2 2-3[] | s4/L1 3-4[]"},
        {{0, 9, 6, -2}, "s1/L1 0-1[] | s2/L6 1-2[] | s3/L6 2-3[] | s4/L1 3-4[]"},
    };
    for (const auto& Case : Cases) {
        QList<Block> Blocks;
        for (const int Level : Case.Levels) {
            // The headings share one text, so nothing but the level can decide the shape.
            Blocks << heading("H", 1, Level);
        }
        const SourceOutline Outline = build_source_outline(imported(Blocks));
        EXPECT_EQ(shape(Outline), QString::fromUtf8(Case.Shape));
    }
    // The same levels as the first row, now checked as a tree, which shape() does not show. C at
    // level 2 cannot go under B at level 3, so both become children of A.
    const SourceOutline Nested = build_source_outline(
        imported({heading("A", 1, 1), heading("B", 1, 3), heading("C", 1, 2), heading("D", 1, 1)}));
    ASSERT_EQ(Nested.Sections.size(), 2);
    EXPECT_EQ(Nested.Sections[0].Children.size(), 2);
    // D is the second top-level section but has the id s4, because ids are numbered in walk order
    // through the children as well: A is s1, B is s2, C is s3.
    EXPECT_EQ(Nested.Sections[1].Id, QStringLiteral("s4"));
}

// A heading numbered in a deeper scheme than the open heading above it ("I." > "A." > "1.")
// stands under it, whatever level its reader gave it; letters run on past "H." and "B.".
TEST(OutlineBuild, ADeeperNumberingSchemeNeverLiftsAHeadingAboveItsParent) {
    // Each pair holds a heading's text and the level its reader gave it; Levels holds what the
    // outline should make of them. In the first row "1. Founding" comes in at level 1 but stands
    // under "A. History" at 2, so it becomes 3, while "1. Training" directly under "II. Project"
    // becomes 2. In the third row "I. Budget" follows "H. Risks", so it is read as a letter and
    // not as a roman number, and stays at 1.
    const struct {
        QList<std::pair<const char*, int>> Headings;
        QList<int> Levels;
    } Cases[] = {
        {{{"I. Background", 1},
          {"A. History", 2},
          {"1. Founding", 1},
          {"2. Growth", 1},
          {"B. Governance", 2},
          {"II. Project", 1},
          {"1. Training", 1}},
         {1, 2, 3, 3, 2, 1, 2}},
        {{{"I. Background", 1}, {"A. History", 1}, {"1. Founding", 1}, {"II. Project", 1}}, {1, 2, 3, 1}},
        {{{"H. Risks", 1}, {"I. Budget", 1}, {"1. Staff", 1}, {"C. Annex", 1}}, {1, 1, 2, 1}},
        // Numbers alone, or under an unnumbered heading, keep their levels.
        {{{"1. Summary", 1}, {"2. Budget", 1}, {"Staff", 2}, {"1. Field officers", 2}}, {1, 1, 2, 2}},
    };
    for (const auto& Case : Cases) {
        QList<Block> Blocks;
        for (const auto& [Text, Level] : Case.Headings) {
            // Twenty words under each of four or more headings put at least 80 on page 1. That is
            // above the 60-word limit, so the first heading is not drawn onto a cover and the
            // levels line up with the headings one for one.
            Blocks << heading(Text, 1, Level) << block("paragraph", words(20));
        }
        const SourceOutline Outline = build_source_outline(imported(Blocks));
        QList<int> Levels;
        for (const OutlineNode& Node : walk(Outline.Sections)) {
            Levels << Node.Level;
        }
        EXPECT_EQ(Levels, Case.Levels) << Case.Headings.first().first;
    }
}

// A file of list items alone, read as headings at their depth, is a list's outline; one word
// of prose, or a heading of its own, makes it a document.
TEST(OutlineBuild, AFileOfListItemsAloneIsAListsOutline) {
    // ListLevel is what tells a heading read from a list item apart from a heading of the
    // document's own; without it the block would be the same as one from heading().
    const auto item = [](const char* Text, int Depth) {
        Block Each = heading(Text, 1, Depth);
        Each.ListLevel = Depth;
        return Each;
    };
    // The empty paragraph is there on purpose: a block without words is no prose and must not turn
    // the list into a document.
    EXPECT_TRUE(
        build_source_outline(imported({item("Background", 1), item("Pumps", 2), block("paragraph", "")})).IsListOnly);
    // A single item is not enough to be a list's outline, while the case above passes with two.
    EXPECT_FALSE(build_source_outline(imported({item("Background", 1)})).IsListOnly);
    EXPECT_FALSE(build_source_outline(imported({item("Background", 1), item("Pumps", 2), block("paragraph", words(3))}))
                     .IsListOnly);
    EXPECT_FALSE(build_source_outline(imported({heading("Plan"), item("Background", 1), item("Pumps", 2)})).IsListOnly);
}

TEST(OutlineBuild, SectionsKnowTheirPagesRangesAndOwnWords) {
    // The number and the colon are in the text so that Heading can be checked to keep them and
    // Normalized to lose them. The level stays 1 as given, since "3.1" has no numbered heading
    // above it.
    Block Budget = heading("3.1 Budget:", 2);
    // Style, alignment and HTML are set to values that no other block here has, so finding them on
    // the node shows that they came from this heading.
    Budget.Style = QStringLiteral("font-weight:bold");
    Budget.Align = QStringLiteral("center");
    Budget.Html = QStringLiteral("<b>3.1 Budget:</b>");
    const SourceOutline Outline = build_source_outline(imported({
        heading("Intro"),
        block("paragraph", words(61)),
        Budget,
        block("paragraph", words(4), 2),
        block("table", QString(), 4),
        heading("Detail", 4, 2),
        block("paragraph", words(7), 5),
        heading("Empty", 6),
    }));
    // Section s2 ends at block 5, where its child s3 begins, so the child's blocks 5 and 6 are not
    // part of the parent's range.
    EXPECT_EQ(shape(Outline), QStringLiteral("s1/L1 0-2[1] | s2/L1 2-5[3 4] | s3/L2 5-7[6] | s4/L1 7-8[]"));
    const OutlineNode& Node = Outline.Sections[1];
    EXPECT_EQ(Node.Heading, QStringLiteral("3.1 Budget:"));
    // The number, the colon and the capital are gone: "3.1 Budget:" is compared with other
    // headings as "budget".
    EXPECT_EQ(Node.Normalized, QStringLiteral("budget"));
    EXPECT_EQ(Node.HeadingStyle, Budget.Style);
    EXPECT_EQ(Node.HeadingAlign, Budget.Align);
    EXPECT_EQ(Node.HeadingHtml, Budget.Html);
    EXPECT_EQ(Node.StartPage, 2);
    // The end page comes from the section's own last block, the table on page 4. The child's
    // paragraph on page 5 does not extend it.
    EXPECT_EQ(Node.EndPage, 4);
    // Only the section's own paragraph counts here. The table is empty, and the child's seven
    // words are counted on the child.
    EXPECT_EQ(Node.WordCount, 4);
    EXPECT_EQ(Node.Children[0].WordCount, 7);
    // A section with nothing under its heading starts and ends on the heading's page.
    EXPECT_EQ(Outline.Sections[2].StartPage, 6);
    EXPECT_EQ(Outline.Sections[2].EndPage, 6);
}

TEST(OutlineBuild, PageSetupAndNewPagesFollowTheFileKind) {
    // Broken is on the same page as the heading before it, so its explicit page break is the one
    // thing that can make it start a new page.
    Block Broken = heading("Broken", 2);
    Broken.PageBreakBefore = true;
    const QList<Block> Blocks = {heading("First"), block("paragraph", words(61)), heading("Moved on", 2), Broken,
                                 heading("Later", 3)};
    // NewPages follows the four headings First, Moved on, Broken and Later. For docx and doc, a
    // change of page number or an explicit break counts. For pdf, or with no kind given, only the
    // explicit break does, so Moved on and Later are false although their pages change. First is
    // false throughout, as it opens the file without a break.
    const struct {
        const char* Kind;
        bool IsMarginsExact;
        QList<bool> NewPages;
    } Cases[] = {
        {"docx", true, {false, true, true, true}},
        {"doc", true, {false, true, true, true}},
        {"pdf", false, {false, false, true, false}},
        {"", false, {false, false, true, false}},
    };
    for (const auto& Case : Cases) {
        ImportedProposal Imported = imported(Blocks, Case.Kind);
        // Only the top and right margins are given, so the check below also shows that a margin
        // that was not read stays empty instead of turning into 0.
        Imported.MarginTopCm = 2.54;
        Imported.MarginRightCm = 1.9;
        Imported.HeaderText = QStringLiteral("Head");
        const SourceOutline Outline = build_source_outline(Imported);
        QList<bool> NewPages;
        for (const OutlineNode& Node : walk(Outline.Sections)) {
            NewPages << Node.StartedNewPage;
        }
        EXPECT_EQ(NewPages, Case.NewPages) << Case.Kind;
        EXPECT_EQ(Outline.Page.IsMarginsExact, Case.IsMarginsExact) << Case.Kind;
        // The order matters: top is the first slot and right the last, unlike the top, right,
        // bottom, left order of CSS.
        EXPECT_EQ(Outline.Page.MarginsCm,
                  (std::array<std::optional<double>, 4>{2.54, std::nullopt, std::nullopt, 1.9}));
        EXPECT_EQ(Outline.Page.Header, QStringLiteral("Head"));
        EXPECT_EQ(Outline.Page.Footer, QString());
        EXPECT_EQ(Outline.FileKind, QString::fromUtf8(Case.Kind));
    }
    // A page break before the very first block is the only way it opens a page.
    Block Opening = heading("Opening", 1);
    Opening.PageBreakBefore = true;
    EXPECT_TRUE(build_source_outline(imported({Opening})).Sections[0].StartedNewPage);

    // With no page count from the file, the count comes from the blocks, here 3. A count from the
    // file wins over them, and with neither blocks nor a count the result is 1, so it does not
    // drop to 0.
    ImportedProposal Counted = imported(Blocks);
    EXPECT_EQ(build_source_outline(Counted).Page.Count, 3);
    Counted.SourcePageCount = 7;
    EXPECT_EQ(build_source_outline(Counted).Page.Count, 7);
    ImportedProposal Empty = imported({});
    EXPECT_EQ(build_source_outline(Empty).Page.Count, 1);
    Empty.SourcePageCount = 4;
    EXPECT_EQ(build_source_outline(Empty).Page.Count, 4);
    // The file name is carried over even when there are no blocks to outline.
    EXPECT_EQ(build_source_outline(Empty).File, QStringLiteral("theirs.docx"));
}

// A node as the stored form gives it back: without its source text, block positions and
// the heading's alignment and HTML, and with picture sizes only on pictures.
OutlineNode as_stored(OutlineNode Node) {
    // Node is a copy, so the built outline keeps its text. The values set here are the ones a node
    // has after it is read back, and they must change together with what to_json writes and the
    // parser restores.
    Node.HeadingAlign.clear();
    Node.HeadingHtml.clear();
    Node.BlockStart = 0;
    Node.BlockEnd = 0;
    for (BodyItem& Item : Node.Body) {
        Item.BlockIndex = -1;
        Item.IsFormField = false;
        Item.Text.reset();
        Item.ListItems.reset();
        Item.Html.reset();
        Item.Masked = QString();
        // Other kinds of item may hold a box in memory that the stored form leaves out, so it is
        // cleared for them. Pictures keep theirs, and the sizes are compared for real.
        if (Item.Kind != QStringLiteral("image")) {
            Item.ImageBox = {0, 0};
            Item.ImageBoxes.clear();
        }
    }
    // The same applies at every depth, so that a parent is compared with children that are in
    // stored form too.
    for (OutlineNode& Child : Node.Children) {
        Child = as_stored(Child);
    }
    return Node;
}

TEST(OutlineBuild, ABuiltOutlineReadsBackNodeByNode) {
    // The blocks are filled with as many kinds of value as possible (picture sizes, rows with
    // markup, column widths, a line height, italics), since a field left at its default would
    // compare equal even if storing had lost it.
    Block Picture = block("image", QString(), 2);
    Picture.ImageWidthPx = 300;
    Picture.ImageSizes = {{300, 200, 0}, {100, 80, 5}};
    Block Table = block("table", QString(), 2);
    Table.Rows = {{"<b>Item</b>", "Cost"}, {"Seeds", "12"}};
    Table.HasHeaderRow = true;
    Table.ColumnWidths = {62.5, 37.5};
    Block Heading = heading("Approach", 2, 2);
    Heading.Align = QStringLiteral("center");
    Heading.Html = QStringLiteral("<b>Approach</b>");
    Block Quote = block("paragraph", QStringLiteral("Rivers Trust said the Lotus Fund may help us."), 2);
    Quote.IsItalic = true;
    // as_stored sets this flag back to false, so the comparison expects the read-back node without
    // it.
    Quote.IsFormField = true;
    Quote.LineHeight = 1.5;
    const SourceOutline Outline = build_source_outline(imported({
        heading("Intro"),
        block("paragraph", words(70)),
        heading("Plan", 2),
        Quote,
        block("number", "first step"),
        block("number", "second"),
        Heading,
        Picture,
        Table,
    }));
    // The full round trip: outline to JSON, JSON to text in the cache style, text back to JSON,
    // and from there to nodes keyed by id. Nested sections are in the hash as well, which is why
    // three entries are expected: Intro, Plan and Approach under Plan.
    const QHash<QString, OutlineNode> Stored = nodes_by_id(parse_json(write_json(Outline.to_json(), JsonStyle::Cache)));
    EXPECT_EQ(Stored.size(), 3);
    for (const OutlineNode& Node : walk(Outline.Sections)) {
        // For an id that is not in the hash, value() gives a default node, so a lost section shows
        // up as a failed comparison and not as a crash.
        EXPECT_EQ(Stored.value(Node.Id), as_stored(Node)) << Node.Id.toStdString();
    }
}

TEST(OutlineNames, TheSourceOrganisationIsTheMostFrequentName) {
    // A lone "Trust" is no candidate. In the second row both names occur twice and the one met
    // first wins. In the third, "Asha Trust" and "Asha  Trust" with two spaces count once each, so
    // "Delta Bank" wins with two.
    const struct {
        const char* Name;
        QStringList Texts;
        const char* Guess;
    } Cases[] = {
        {"none", {"Rain fell on the Trust."}, ""},
        {"first of equal counts", {"Asha Trust and Delta Bank.", "Delta Bank met Asha Trust."}, "Asha Trust"},
        {"spacing makes another candidate",
         {"Asha Trust and Delta Bank.", "Asha  Trust met Delta Bank."},
         "Delta Bank"},
        // The name in a sentence with its article is the header's name without it.
        {"the article is no part of the name",
         {"The Kestrel Valley Water Trust repairs pumps.", "Kestrel Valley Water Trust \u00b7 Page 2 of 6"},
         "Kestrel Valley Water Trust"},
    };
    for (const auto& Case : Cases) {
        QList<Block> Blocks;
        for (const QString& Text : Case.Texts) {
            Blocks << block("paragraph", Text);
        }
        EXPECT_EQ(_guess_source_org(Blocks), QString::fromUtf8(Case.Guess)) << Case.Name;
    }
}

TEST(OutlineNames, NamesAndTopicsAreGatheredPerSectionAndForTheFile) {
    // The first paragraph is alone on page 1 and becomes the cover. The filler on page 2 opens the
    // untitled section at index 0, which puts Intro at index 1 and Plan at 2. "canals" reaches
    // exactly three uses, one under Intro and two at the end of Plan, so it is counted over the
    // whole file and not per section.
    const SourceOutline Outline = build_source_outline(imported({
        block("paragraph", "Sunrise Water Trust"),
        block("paragraph", words(3), 2),
        heading("Intro", 2),
        block("paragraph",
              "Sunrise Water Trust digs wells with Mira Osk in India. The irrigation canals feed "
              "irrigation farms near Kota district."),
        block("bullet", "More irrigation for Nashik. A farm of community gardens"),
        block("table", QString(), 2),
        heading("Plan", 3),
        block("paragraph", "Then irrigation grows, said Lena Dorr. Irrigation is key. canals canals"),
    }));
    // The name stands on the cover and again under Intro, and no other name occurs twice.
    EXPECT_EQ(Outline.SourceOrgName, QStringLiteral("Sunrise Water Trust"));
    EXPECT_EQ(Outline.Sections[1].ForeignNames, (QStringList{"Sunrise Water Trust", "Mira Osk", "Kota", "Nashik"}));
    EXPECT_EQ(Outline.Sections[2].ForeignNames, (QStringList{"Lena Dorr"}));
    EXPECT_EQ(Outline.Cover->ForeignNames, (QStringList{"Sunrise Water Trust"}));
    // The file's list starts with the source organisation and then follows the sections in order,
    // with a name that was already listed left out.
    EXPECT_EQ(Outline.ForeignNames, (QStringList{"Sunrise Water Trust", "Mira Osk", "Kota", "Nashik", "Lena Dorr"}));
    // Lower-case words of five letters or more seen three times or more are topics (a list
    // item's first entry is read with its text as well); capitalised uses, shorter words
    // and generic words ("community") never count, and "gardens" is seen only twice.
    EXPECT_EQ(Outline.ForeignTopics, (QStringList{"irrigation", "canals"}));
    // A section gets the topics of the whole file, not just those in its own text. The cover gets
    // none.
    for (const OutlineNode& Node : walk(Outline.Sections)) {
        EXPECT_EQ(Node.ForeignTopics, Outline.ForeignTopics) << Node.Id.toStdString();
    }
    EXPECT_TRUE(Outline.Cover->ForeignTopics.isEmpty());

    const OutlineNode& Intro = Outline.Sections[1];
    // India is left standing and is missing from the names above as well. Kota, written with
    // "district", turns into [PLACE], while Nashik in the list item below turns into [NAME].
    EXPECT_EQ(Intro.Body[0].Masked, MaskedText(QStringLiteral("[NAME] digs wells with [NAME] in India. The irrigation "
                                                              "canals feed irrigation farms near [PLACE] district.")));
    EXPECT_EQ(Intro.Body[0].Pattern->Voice, QStringLiteral("third-person"));
    // For a list the masked text is a list of strings, one for each item, and not a single string.
    // The comparison covers which of the two it holds.
    EXPECT_EQ(Intro.Body[1].Masked, MaskedText(QStringList{"More irrigation for [NAME]. A farm of community gardens"}));
    EXPECT_EQ(Intro.Body[1].Pattern->Role, QStringLiteral("list"));
    // The table has no rows, and no pattern is built for it.
    EXPECT_FALSE(Intro.Body[2].Pattern);
}

// Other organisations' proposals as they are written: their own name, their partners' and
// their places are names, written with or without capitals inside a word or joined by "for"
// and "of"; a common word that a title, a heading or a sentence's capitals happen to
// capitalise ("Water", "Summary", "Education") is nobody's name.
TEST(OutlineNames, ANameIsNeverALoneCommonWord) {
    // Names and NotNames are looked up as whole entries. "Water" in NotNames is not upset by
    // "Kestrel Valley Water Trust", only by an entry that is exactly "Water". Further names that a
    // row does not mention go unnoticed.
    const struct {
        const char* Name;
        QStringList Texts;
        QStringList Names;
        QStringList NotNames;
    } Cases[] = {
        {"a title capitalises the word the body writes in lower case",
         {"Safe Water for the Kestrel Valley", "A proposal by The Kestrel Valley Water Trust to the Harlow Foundation",
          "Girls walk two hours a day to carry water from the river."},
         {"Kestrel Valley Water Trust", "Harlow Foundation"},
         {"Water"}},
        {"a name with capitals inside it",
         {"Submitted by: WaterAid Ghana",
          "Since 2015 WaterAid has repaired 40 pumps with the Ministry of Sanitation "
          "in Tamale."},
         {"WaterAid", "Ministry of Sanitation", "Tamale"},
         {"Ministry", "Sanitation"}},
        {"a name joined by \"for\"",
         {"Since 2018, Water for People has drilled wells in Kamonyi with Nyota Health."},
         {"Water for People", "Kamonyi", "Nyota Health"},
         {"Water", "People"}},
        {"a name with a suffix and one of its words alone",
         {"In 2022 Pratham Education Foundation tested reading in 600 schools of Jaipur district.",
          "Each year our Education team reads with the children of Jaipur."},
         {"Pratham Education Foundation", "Jaipur"},
         {"Education"}},
        {"the words of a Contents and its headings",
         {"Contents", "Executive Summary", "Problem Statement", "Monitoring and Evaluation",
          "The Board read the Summary, then the Evaluation, with Meera Joshi."},
         {"Meera Joshi"},
         {"Summary", "Evaluation", "Statement"}},
        {"the entries of a Contents with their numbers and pages",
         {"Contents", "I. Organisational Background\t2", "II. Background and Rationale\t3", "A. Climate Pressures\t4",
          "1. Cyclone Exposure\t4", "2. Mangrove Loss\t4", "III. Our Partners\t5",
          "The delta committees met with Meera Joshi."},
         {"Meera Joshi"},
         {"Background", "Rationale", "Pressures", "Exposure", "Loss", "Partne", "Partners"}},
        {"a footnote's and a numbered label's first word",
         {"The two years cost 54,600 pounds.", "Note 2: Quotes from two licensed contractors, February 2026.",
          "Objective 1: Improve the pumps of Harlow Cross with Nyota Health."},
         {"Harlow Cross", "Nyota Health"},
         {"Quotes", "Improve"}},
    };
    for (const auto& Case : Cases) {
        QList<Block> Blocks;
        for (const QString& Text : Case.Texts) {
            // Headings and Contents lines come in as plain paragraphs too, so they have to be
            // recognised by their wording, numbers and tabs, with no help from the block kind.
            Blocks << block("paragraph", Text);
        }
        const SourceOutline Outline = build_source_outline(imported(Blocks));
        for (const QString& Name : Case.Names) {
            // The message prints the whole list that was found, because the name alone would not
            // show whether it was missed or cut differently.
            EXPECT_TRUE(Outline.ForeignNames.contains(Name))
                << Case.Name << ": " << Name.toStdString() << " in " << Outline.ForeignNames.join(u'|').toStdString();
        }
        for (const QString& Word : Case.NotNames) {
            EXPECT_FALSE(Outline.ForeignNames.contains(Word))
                << Case.Name << ": " << Word.toStdString() << " in " << Outline.ForeignNames.join(u'|').toStdString();
        }
    }
}

TEST(OutlineNames, TablesListsAndTheCoverAddNamesInTheirPlace) {
    // The outline is put together by hand to reach states that are awkward to get from blocks,
    // such as a table with text but no rows and a list without items.
    SourceOutline Outline;
    Outline.SourceOrgName = QStringLiteral("Asha Trust");
    OutlineNode Section{.Id = QStringLiteral("s1")};
    Section.Body = {
        BodyItem{.Kind = "table", .Text = QStringLiteral("Partner | with Mira Osk | near Pune")},
        BodyItem{.Kind = "table", .Text = QString()},
        BodyItem{.Kind = "bullet", .ListItems = QStringList()},
        BodyItem{.Kind = "paragraph", .Text = QStringLiteral("We met Tara Vell.")},
    };
    OutlineNode Cover{.Id = QStringLiteral("s0")};
    Cover.Body = {BodyItem{.Kind = "paragraph", .Text = QStringLiteral("Prepared by Ravi Kel for India.")}};
    Outline.Sections = {Section};
    Outline.Cover = Cover;
    // Works on the outline in place: it reads Body and SourceOrgName and fills in names, topics,
    // masks and patterns.
    _build_patterns_and_terms(Outline);

    const OutlineNode& Built = Outline.Sections[0];
    // Names from running text come before names from tables, although the table stands first in
    // the body. The cell text "Partner" is no name.
    EXPECT_EQ(Built.ForeignNames, (QStringList{"Tara Vell", "Mira Osk", "Pune"}));
    EXPECT_EQ(Outline.Cover->ForeignNames, (QStringList{"Ravi Kel"}));
    // The order for the file is the organisation, then the sections, then the cover, even though
    // the cover comes first in the document.
    EXPECT_EQ(Outline.ForeignNames, (QStringList{"Asha Trust", "Tara Vell", "Mira Osk", "Pune", "Ravi Kel"}));
    // An empty list is masked as an empty list, not as an empty string, and still gets the role
    // "list".
    EXPECT_EQ(Built.Body[2].Masked, MaskedText(QStringList()));
    EXPECT_EQ(Built.Body[2].Pattern->Role, QStringLiteral("list"));
    EXPECT_FALSE(Built.Body[0].Pattern);

    // An outline without sections must get through as well. With no organisation the names stay
    // empty, with no blank entry in them; with one, it is the single entry.
    SourceOutline Bare;
    _build_patterns_and_terms(Bare);
    EXPECT_TRUE(Bare.ForeignNames.isEmpty());
    Bare.SourceOrgName = QStringLiteral("Asha Trust");
    _build_patterns_and_terms(Bare);
    EXPECT_EQ(Bare.ForeignNames, (QStringList{"Asha Trust"}));
    EXPECT_TRUE(Bare.ForeignTopics.isEmpty());

    // Entries are trimmed before they are compared, empty ones are dropped and the first of equal
    // ones stays. Case counts: "Pune" and "PUNE" are both kept, and "District" is left out while
    // "district" stays.
    EXPECT_EQ(_dedupe({" Pune ", "Pune", "", "District", "district", "PUNE"}),
              (QStringList{"Pune", "district", "PUNE"}));
}

TEST(OutlineNames, AtMostTwelveTopicsSeenThreeTimesEach) {
    // Fifteen qualifying words: the first three four times, the rest three times, so the
    // cut at twelve keeps the words counted first among the equal counts.
    QStringList Words;
    // Runs from "topicaa" to "topicoo". The words differ only in their last two letters, and all
    // have the length a topic needs.
    for (char Letter = 'a'; Letter < 'a' + 15; ++Letter) {
        Words << QStringLiteral("topic") + QChar(Letter) + QChar(Letter);
    }
    QString Text;
    for (int Round = 0; Round < 3; ++Round) {
        Text += Words.join(u' ') + u' ';
    }
    // The extra round lifts the first three words to four uses. "farm" and "community" are seen
    // three times as well, so only their length and their generic meaning can keep them out.
    Text += Words.mid(0, 3).join(u' ') + QStringLiteral(" farm farm farm community community community");
    SourceOutline Outline;
    Outline.Sections = {OutlineNode{.Id = QStringLiteral("s1"), .Body = {BodyItem{.Kind = "paragraph", .Text = Text}}}};
    _build_patterns_and_terms(Outline);
    // Three words with four uses and the first nine of the twelve with three make up the limit of
    // twelve.
    EXPECT_EQ(Outline.ForeignTopics, Words.mid(0, 12));
}

TEST(OutlineDrop, DroppingKeepsHashesAndLeavesNoSourceSentence) {
    const QStringList Paragraphs = {
        "Our volunteers repaired the old stone wells of the valley last spring.",
        "Each family now draws clean water within a short walk of home.",
    };
    // The second bullet has only five words, too few for an eight-word run of its own. It can be
    // found later only if the two bullets are hashed as one running text.
    const QStringList Bullets = {"Repair every broken hand pump in the upper", "valley hamlets before the rains"};
    ImportedProposal Imported = imported({
        block("paragraph", "Cover note of the valley wells team with more words"),
        block("paragraph", words(3), 2),
        heading("Water", 2),
        block("paragraph", Paragraphs[0], 2),
        block("bullet", Bullets[0], 2),
        block("bullet", Bullets[1], 2),
        heading("More", 3, 2),
        block("paragraph", Paragraphs[1], 3),
        block("table", QString(), 3),
    });
    // The indexes are positions in the list above: block 3 is the first paragraph under "Water"
    // and block 8 is the table. The HTML repeats the paragraph, so a text dropped in one place but
    // kept in the other would be noticed.
    Imported.Blocks[3].Html = QStringLiteral("<i>") + Paragraphs[0] + QStringLiteral("</i>");
    Imported.Blocks[8].Rows = {{"Item", "Cost"}, {"Pumps", "Rs 4,000"}};
    SourceOutline Outline = build_source_outline(Imported);
    drop_source_text(Outline);

    EXPECT_TRUE(Outline.IsTextDropped);
    // The cover goes in first, so index 1 is the untitled section, 2 is "Water" and 3 is "More".
    // The size is asserted before these indexes are used.
    QList<OutlineNode> Nodes = {*Outline.Cover};
    for (const OutlineNode& Node : walk(Outline.Sections)) {
        Nodes << Node;
    }
    ASSERT_EQ(Nodes.size(), 4);
    for (const OutlineNode& Node : Nodes) {
        for (const BodyItem& Item : Node.Body) {
            // The masked text has to go too, since it still holds the source's wording around the
            // placeholders.
            EXPECT_FALSE(Item.Text || Item.ListItems || Item.Html) << Node.Id.toStdString();
            EXPECT_EQ(Item.Masked, MaskedText(QString()));
        }
    }
    EXPECT_EQ(Nodes[2].Heading, QStringLiteral("Water"));
    // A table keeps its header row and first column as a frame. The figure "Rs 4,000" is emptied,
    // but its cell stays, so the rows keep their width.
    EXPECT_EQ(Nodes[3].Body[1].Shell->Rows, (QList<QStringList>{{"Item", "Cost"}, {"Pumps", ""}}));

    // The check is made on the written text, so it also catches wording left in a field that the
    // loop above does not look at.
    const QString Stored = write_json(Outline.to_json(), JsonStyle::Cache);
    for (const QString& Sentence : Paragraphs + Bullets) {
        EXPECT_FALSE(Stored.contains(Sentence)) << Sentence.toStdString();
        // Half a sentence is looked for as well, so that a text which was only shortened does not
        // pass.
        EXPECT_FALSE(Stored.contains(Sentence.left(Sentence.size() / 2))) << Sentence.toStdString();
    }
    // The wording lives on only as eight-word runs: the list's items run on into each
    // other, and the cover is hashed as well.
    EXPECT_TRUE(copies_source(Paragraphs[1], &Outline.SourceShingleHashes));
    // Three words from the end of the first bullet and the five of the second make exactly one run
    // of eight.
    EXPECT_TRUE(
        copies_source(QStringLiteral("in the upper valley hamlets before the rains"), &Outline.SourceShingleHashes));
    EXPECT_TRUE(
        copies_source(QStringLiteral("Cover note of the valley wells team with"), &Outline.SourceShingleHashes));

    // Dropping twice must change nothing. By the second call there is no text left to hash, so
    // hashes built anew from the items would be lost.
    const SourceOutline Once = Outline;
    drop_source_text(Outline);
    EXPECT_EQ(Outline.to_json(), Once.to_json());
    EXPECT_EQ(Outline.SourceShingleHashes, Once.SourceShingleHashes);
    EXPECT_EQ(Outline.Sections, Once.Sections);
}

}  // namespace
