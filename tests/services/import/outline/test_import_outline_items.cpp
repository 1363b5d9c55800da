/*
 * Checks how single blocks of an imported proposal turn into outline items: a table into a shell
 * without its amounts, a picture into its boxes, a text into word and sentence counts, and a run
 * of list items into one slot. Small helpers build Block values by hand and _describe_block turns
 * each into a BodyItem. _merge_list_items then folds the described items, so the list test depends
 * on both steps.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "services/import/outline/import_outline_internal.h"

// GoogleTest finds this by argument-dependent lookup in the global namespace, where QString lives,
// so it cannot move into the unnamed namespace below. It is inline because other test files define
// the same function and may be linked into one program.
inline void PrintTo(const QString& Value, std::ostream* Out) {
    *Out << '"' << Value.toStdString() << '"';
}

namespace {

using namespace import_outline_detail;
using proposal_import::Block;

Block table(QList<QStringList> Rows, bool HasHeaderRow = false) {
    Block Table;
    Table.Kind = QStringLiteral("table");
    Table.Rows = std::move(Rows);
    Table.HasHeaderRow = HasHeaderRow;
    return Table;
}

Block text_block(const QString& Kind, const QString& Text) {
    Block Each;
    Each.Kind = Kind;
    Each.PlainText = Text;
    return Each;
}

QList<BodyItem> described(const QList<Block>& Blocks) {
    QList<BodyItem> Items;
    for (qsizetype Index = 0; Index < Blocks.size(); ++Index) {
        Items << _describe_block(Blocks[Index], static_cast<int>(Index));
    }
    return Items;
}

TEST(OutlineItems, CellTextDropsTagsAndDecodesReferences) {
    // Tags go before references are decoded: "a &lt;b&gt; c" keeps its "<b>", which would vanish
    // in the other order. No-break spaces count as blanks, so a cell of nothing else comes out
    // empty. A bare "<" is read as a tag up to the next ">", which leaves "3 2" of "3 < 4 and 5 >
    // 2".
    const struct {
        const char* Html;
        const char* Text;
    } Cases[] = {
        {"<b></b><i> </i>", ""},
        {" \n\t ", ""},
        {"&nbsp;&#160;&nbsp;", ""},
        {"Seeds<br>and <b>tools</b>", "Seeds and tools"},
        // A word Word keeps in several runs is one word: only a break or a block parts words.
        {"<span style=\"font-weight:700;\">De</span><span>s</span><b>cription</b>", "Description"},
        {"Seeds<p>and</p><div>tools</div>", "Seeds and tools"},
        {"a &lt;b&gt; c", "a <b> c"},
        {"3 < 4 and 5 > 2", "3 2"},
        {"<span\nstyle=\"x\">Cost</span> &amp; <i>time</i>", "Cost & time"},
        {"", ""},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(_cell_text(QString::fromUtf8(Case.Html)), QString::fromUtf8(Case.Text)) << Case.Html;
    }
}

TEST(OutlineItems, TablesBecomeShellsWithoutTheirAmounts) {
    // An empty grid needs a labelled first row with nothing but empty rows under it, and then
    // counts as having a header row even though the block's flag is false. The row "1", "Rs 5,000"
    // keeps its "1" as a first-column label, so that table is no empty grid. "Rs 2,000 in 2024"
    // loses both its amount and its year and leaves "in".
    const struct {
        const char* Name;
        Block Table;
        QList<QStringList> ShellRows;
        bool IsEmptyGrid;
        bool HasHeaderRow;
    } Cases[] = {
        {"one row keeps the block's header flag", table({{"Item", "Cost"}}, true), {{"Item", "Cost"}}, false, true},
        {"empty grid", table({{"Item", "<b></b>"}, {"", ""}, {}}), {{"Item", ""}, {"", ""}, {}}, true, true},
        {"empty first row", table({{"", ""}, {"", ""}}), {{"", ""}, {"", ""}}, false, false},
        {"number-only rows are no empty grid",
         table({{"No.", "Amount"}, {"1", "Rs 5,000"}}),
         {{"No.", "Amount"}, {"1", ""}},
         false,
         false},
        // Labels keep their figures (the header row, the first column, cells of text); only
        // the amounts go.
        {"labels keep their figures",
         table({{"Indicator", "Year 1", "Year 2"},
                {"Share of businesses trading after 12 months", "40%", "Rs 2,000 in 2024"},
                {"Field officers (3)", "150 words", "12 teachers 5 days"},
                {"1. Savings groups formed", "20", "15/04/2026"}}),
         {{"Indicator", "Year 1", "Year 2"},
          {"Share of businesses trading after 12 months", "", "in"},
          {"Field officers (3)", "150 words", "12 teachers 5 days"},
          {"1. Savings groups formed", "", ""}},
         false,
         false},
        // A nested table's cells are lines of their own: its labels keep their figures at any
        // depth, its amounts go.
        {"a nested table's labels keep their figures",
         table({{"Item", "Cost"},
                {"Treatment plants",
                 "<table><tr><td>Year 1</td><td>EUR 12,000</td></tr><tr><td>Year 2</td><td><table><tr><td>Phase "
                 "3</td><td>4,000</td></tr></table></td></tr></table>"}}),
         {{"Item", "Cost"}, {"Treatment plants", "Year 1 Year 2 Phase 3"}},
         false,
         false},
        {"no rows", table({}), {}, false, false},
    };
    for (const auto& Case : Cases) {
        const BodyItem Item = _describe_block(Case.Table, 4);
        // The checks below dereference Shell, so a missing one ends the test here. A table with no
        // rows has a shell too.
        ASSERT_TRUE(Item.Shell) << Case.Name;
        EXPECT_EQ(Item.Shell->Rows, Case.ShellRows) << Case.Name;
        EXPECT_EQ(Item.Shell->IsEmptyGrid, Case.IsEmptyGrid) << Case.Name;
        EXPECT_EQ(Item.Shell->HasHeaderRow, Case.HasHeaderRow) << Case.Name;
        EXPECT_EQ(Item.BlockIndex, 4);
        EXPECT_EQ(Item.Sentences, 0);
    }

    // The item's own text and word count keep the figures; only the shell loses them.
    Block Budget = table({{"Item", "Cost"}, {"Seeds &amp; tools", "Rs 5,000 in 2024"}, {}});
    Budget.ColumnWidths = {70.0, 30.0};
    Budget.ColumnAligns = {"", "right"};
    const BodyItem Item = _describe_block(Budget, 0);
    // Cells are joined by " | " and rows by a line break; the third row has no cells and adds an
    // empty line, hence the break at the end.
    EXPECT_EQ(Item.Text, QStringLiteral("Item | Cost\nSeeds & tools | Rs 5,000 in 2024\n"));
    // Item, Cost, Seeds, &, tools, Rs, 5,000, in and 2024: the sign between Seeds and tools is a
    // word, the bars put between cells are not.
    EXPECT_EQ(Item.Words, 9);
    EXPECT_EQ(Item.Shell->Rows[1], (QStringList{"Seeds & tools", "in"}));
    EXPECT_EQ(Item.Shell->ColumnWidths, (QList<double>{70.0, 30.0}));
    EXPECT_EQ(Item.Shell->ColumnAligns, (QStringList{"", "right"}));
    EXPECT_EQ(_describe_block(table({}), 0).Text, QString());
}

TEST(OutlineItems, PicturesKeepTheirBoxes) {
    Block Word;
    Word.Kind = QStringLiteral("image");
    Word.ImageWidthPx = 320;
    Block PdfRow = Word;
    PdfRow.ImageHeightPx = 200;
    PdfRow.ImageSizes = {{320, 200, 0}, {160, 90, 12}, {100, 66, 3}};
    PdfRow.Images = {{"data:a", 320}, {"data:b", 160}, {"data:c", 100}};
    Block TwoUnmeasured = Word;
    TwoUnmeasured.Images = {{"data:a", 150}, {"data:b", 90}};
    Block OneUnmeasured = Word;
    OneUnmeasured.Images = {{"data:a", 150}};

    // Sizes given by the block go through as they are. Without them, two pictures get a box each
    // from their own width and a height of 0, while a single picture gets none: its ImageBox stays
    // 320 wide, from the block, and not 150, from the picture.
    const struct {
        const char* Name;
        Block Picture;
        std::pair<int, int> Box;
        QList<QList<int>> Boxes;
    } Cases[] = {
        {"Word picture", Word, {320, 0}, {}},
        {"PDF row of three", PdfRow, {320, 200}, {{320, 200, 0}, {160, 90, 12}, {100, 66, 3}}},
        {"two pictures without sizes", TwoUnmeasured, {320, 0}, {{150, 0}, {90, 0}}},
        {"one picture without sizes", OneUnmeasured, {320, 0}, {}},
    };
    for (const auto& Case : Cases) {
        const BodyItem Item = _describe_block(Case.Picture, 0);
        EXPECT_EQ(Item.ImageBox, Case.Box) << Case.Name;
        EXPECT_EQ(Item.ImageBoxes, Case.Boxes) << Case.Name;
        EXPECT_EQ(Item.Words, 0) << Case.Name;
    }
}

TEST(OutlineItems, TextBlocksCountWordsAndSentences) {
    // The no-break space after "up." must part words, or the count would be 7 and not 8.
    Block Paragraph = text_block("paragraph", QStringLiteral("Wells dry up.\u00A0Families walk far. we go"));
    Paragraph.Style = QStringLiteral("font-size:11pt");
    Paragraph.Align = QStringLiteral("justify");
    Paragraph.LineHeight = 1.15;
    Paragraph.SpaceBeforePt = 3.0;
    Paragraph.SpaceAfterPt = 6.0;
    Paragraph.SourcePage = 2;
    Paragraph.IsItalic = true;
    Paragraph.IsFormField = true;
    Paragraph.Html = QStringLiteral("Wells <b>dry</b> up.");
    const BodyItem Item = _describe_block(Paragraph, 9);
    // Whole items are compared, so members not named here are expected at their default values.
    // The named ones must follow the struct's declaration order to compile.
    EXPECT_EQ(Item, (BodyItem{.Kind = "paragraph",
                              .BlockIndex = 9,
                              .Style = "font-size:11pt",
                              .Align = "justify",
                              .LineHeight = 1.15,
                              .SpaceBeforePt = 3.0,
                              .SpaceAfterPt = 6.0,
                              .Page = 2,
                              .Words = 8,
                              .Sentences = 2,
                              .IsItalic = true,
                              .IsFormField = true,
                              .Text = Paragraph.PlainText,
                              .Html = Paragraph.Html}));
    const BodyItem Rule = _describe_block(text_block("rule", QString()), 1);
    EXPECT_EQ(Rule.Words, 0);
    EXPECT_EQ(Rule.Sentences, 0);
}

TEST(OutlineItems, RunsOfListItemsFoldIntoOneSlot) {
    // Neighbours of the same kind share a slot; a paragraph or a change of kind starts a new one.
    // A list of one item still counts 1, while a paragraph has 0.
    const struct {
        const char* Name;
        QList<Block> Blocks;
        QStringList Kinds;
        QList<int> Items;
    } Cases[] = {
        {"bullets around a paragraph",
         {text_block("bullet", "a"), text_block("bullet", "b"), text_block("paragraph", "p"),
          text_block("bullet", "c")},
         {"bullet", "paragraph", "bullet"},
         {2, 0, 1}},
        {"bullet then number", {text_block("bullet", "a"), text_block("number", "b")}, {"bullet", "number"}, {1, 1}},
    };
    for (const auto& Case : Cases) {
        const QList<BodyItem> Merged = _merge_list_items(described(Case.Blocks));
        QStringList Kinds;
        QList<int> Items;
        for (const BodyItem& Item : Merged) {
            Kinds << Item.Kind;
            Items << Item.Items;
        }
        EXPECT_EQ(Kinds, Case.Kinds) << Case.Name;
        EXPECT_EQ(Items, Case.Items) << Case.Name;
    }

    // Words per item rounds halves to the even neighbour.
    const struct {
        const char* First;
        const char* Second;
        int Words;
        // 3 words in 2 items are 1.5 and give 2, 5 in 2 are 2.5 and give 2 as well, 7 in 2 are 3.5
        // and give 4. An empty item still divides: 0 and 2 words give 1.
        int WordsPerItem;
    } Averages[] = {
        {"one", "one two", 3, 2},
        {"one two", "one two three", 5, 2},
        {"one two three", "one two three four", 7, 4},
        {"solo words here", nullptr, 3, 3},
        {"", "one two", 2, 1},
    };
    for (const auto& Case : Averages) {
        QList<Block> Blocks = {text_block("number", QString::fromUtf8(Case.First))};
        // The list holds one block here, so last() is the first item. Its page 2 differs from the
        // second item's 3 to show which one the merged list takes.
        Blocks.last().SourcePage = 2;
        if (Case.Second != nullptr) {
            Blocks << text_block("number", QString::fromUtf8(Case.Second));
            Blocks.last().SourcePage = 3;
        }
        const QList<BodyItem> Merged = _merge_list_items(described(Blocks));
        ASSERT_EQ(Merged.size(), 1);
        const BodyItem& List = Merged.first();
        EXPECT_EQ(List.Words, Case.Words) << Case.First;
        EXPECT_EQ(List.WordsPerItem, Case.WordsPerItem) << Case.First;
        EXPECT_EQ(List.ListItems->size(), Blocks.size());
        EXPECT_EQ(List.ListItems->first(), QString::fromUtf8(Case.First));
        // The first item's own fields stand for the list.
        EXPECT_EQ(List.Text, QString::fromUtf8(Case.First));
        EXPECT_EQ(List.Page, 2);
        EXPECT_EQ(List.BlockIndex, 0);
    }
}

}  // namespace
