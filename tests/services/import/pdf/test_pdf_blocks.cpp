/*
 * Checks the helpers that turn lines, tables, rules and pictures found on a PDF page into the
 * proposal's blocks, and those that then work on a list of blocks: joining contents entries,
 * joining a table across pages and moving footnotes. Small builders make the input by hand, and
 * flatteners reduce the results to plain strings that compare in one line. Many cases sit in
 * pairs, one just on a limit and one just past it. Positions are in points with y growing upwards,
 * while block sizes are in pixels, at 4/3 pixel to the point.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "services/import/pdf/proposal_import_pdf_blocks.h"
#include "tests/services/import/pdf/pdf_block_samples.h"

using namespace proposal_import;

namespace {

// Y is the lower edge, so the top is Y + Height. The data after "base64," is the plain name, not a
// real image, which lets a test tell from a block's URI which picture it came from.
PdfImage picture(const char* Name, double X, double Y, double Width, double Height) {
    return PdfImage{.Name = QString::fromUtf8(Name),
                    .X = X,
                    .Y = Y,
                    .Width = Width,
                    .Height = Height,
                    .DataUri = QStringLiteral("data:image/png;base64,") + QString::fromUtf8(Name)};
}

// Each row as its pictures' names joined by " ".
QStringList row_names(const QList<PdfImageRow>& Rows) {
    QStringList Names;
    for (const PdfImageRow& Row : Rows) {
        QStringList Row_;
        for (const PdfImage& Image : Row) {
            Row_.append(Image.Name);
        }
        Names.append(Row_.join(QLatin1Char(' ')));
    }
    return Names;
}

// A table of one column per pair of neighbouring edges, its single row holding Cells.
PdfTable table_of(const QList<double>& Edges, const QList<PdfCell>& Cells = {}, double Top = 700, double Bottom = 600) {
    // Top and Bottom default to 700 and 600; the inside test below measures its two points from
    // these.
    PdfTable Table;
    Table.Rows = {Cells};
    Table.ColumnEdges = Edges;
    Table.Top = Top;
    Table.Bottom = Bottom;
    return Table;
}

Block table_block(const QString& Key, const QString& Text, const QString& Style = QString()) {
    Block Item;
    Item.Kind = QStringLiteral("table");
    Item.ColumnKey = Key;
    Item.TableStyle = Style;
    Item.Rows = {{Text}};
    return Item;
}

// A contents entry as the merge step receives it: a table with no column key, marked by its style
// "leader". Style and PageBreak are parameters because a difference in either keeps two entries
// apart.
Block leader(const QString& Text, const QString& Style = QStringLiteral("font-size:11pt;"), bool PageBreak = false) {
    Block Item = table_block(QString(), Text, QStringLiteral("leader"));
    Item.Style = Style;
    Item.PlainText = Text;
    Item.PageBreakBefore = PageBreak;
    return Item;
}

// One list for each block, with a row's cells joined by "|". A block without rows, such as a
// paragraph, gives an empty list, so it still shows its place in the order.
QList<QStringList> rows_of(const QList<Block>& Blocks) {
    QList<QStringList> Rows;
    for (const Block& Item : Blocks) {
        QStringList Texts;
        for (const QStringList& Row : Item.Rows) {
            Texts.append(Row.join(QLatin1Char('|')));
        }
        Rows.append(Texts);
    }
    return Rows;
}

}  // namespace

// An entry needs exactly two stretches of text, the second a plain number of fewer than five
// digits. Dots may end the title, but when dots and number are in one stretch there is no column
// to split at and the line is refused.
TEST(PdfContentsEntries, ATextAndASmallNumberAcrossWhiteSpaceMakeAnEntry) {
    const struct {
        const char* Name;
        PdfLinePtr Line;
        QStringList Row;  // empty: no entry
    } Cases[] = {
        {"title and page", columns_line(0, 700, {{72, "Introduction"}, {500, "3"}}), {"Introduction", "3"}},
        {"dots end before the number",
         columns_line(0, 700, {{72, "Budget ....."}, {500, "12"}}),
         {"Budget .....", "12"}},
        {"five digits", columns_line(0, 700, {{72, "Introduction"}, {500, "12345"}}), {}},
        {"roman numeral", columns_line(0, 700, {{72, "Preface"}, {500, "iv"}}), {}},
        {"number with a separator", columns_line(0, 700, {{72, "Total"}, {500, "1,200"}}), {}},
        {"three columns", columns_line(0, 700, {{72, "Aims"}, {300, "Goals"}, {500, "4"}}), {}},
        {"one stretch with its dots", text_line(0, 700, "Introduction..........3"), {}},
        {"one column", text_line(0, 700, "7"), {}},
    };
    for (const auto& Case : Cases) {
        const std::optional<Block> Entry = _leader_block(*Case.Line, {});
        // ASSERT ends the whole test at the first wrong case; the check inside the block below
        // covers the cases where no entry is the right answer.
        ASSERT_EQ(Entry.has_value(), !Case.Row.isEmpty()) << Case.Name;
        if (Entry) {
            EXPECT_EQ(Entry->Kind, "table") << Case.Name;
            EXPECT_EQ(Entry->TableStyle, "leader") << Case.Name;
            EXPECT_EQ(Entry->Rows, QList<QStringList>{Case.Row}) << Case.Name;
            EXPECT_EQ(Entry->PlainText, Case.Line->Text()) << Case.Name;
        }
    }
}

// The block has a single style, taken from the title's run. A number that looks different can't be
// described by it, so its cell carries its own 9pt grey styling inline.
TEST(PdfContentsEntries, TheTextPartDecidesTheLookAndTheNumberKeepsItsOwn) {
    PdfLinePtr Line = columns_line(0, 700, {{72, "Methods"}, {500, "9"}}, 11);
    Line->Runs[1]->PointSize = 9;
    Line->Runs[1]->Color = QStringLiteral("#808080");
    const std::optional<Block> Entry = _leader_block(*Line, {});
    ASSERT_TRUE(Entry);
    EXPECT_EQ(Entry->Style, "font-family:'Helvetica Neue', Arial, sans-serif;font-size:11pt;");
    EXPECT_EQ(Entry->Rows.first().first(), "Methods");
    EXPECT_TRUE(Entry->Rows.first().last().contains("font-size:9pt;color:#808080;"))
        << Entry->Rows.first().last().toStdString();
}

// Only neighbours are compared. "Annex" has the look of the first three entries but starts a new
// table because the bold one stands between them, and the paragraph separates "Index" in the same
// way.
TEST(PdfContentsEntries, ConsecutiveEntriesInOneLookJoinIntoOneTable) {
    const Block Paragraph{.Kind = QStringLiteral("paragraph"), .PlainText = QStringLiteral("Between")};
    const QString Bold = QStringLiteral("font-size:11pt;font-weight:bold;");
    const QList<Block> Merged = _merge_leader_rows({
        leader("Aims\t1"),
        leader("Methods\t2"),
        leader("Budget\t3"),                                            // one table
        leader("Chapter\t4", Bold),                                     // another look
        leader("Annex\t5"),                                             // back again: a new table
        leader("Annex B\t6", QStringLiteral("font-size:11pt;"), true),  // starts a new page
        Paragraph,
        leader("Index\t7"),
    });
    EXPECT_EQ(
        rows_of(Merged),
        (QList<QStringList>{
            {"Aims\t1", "Methods\t2", "Budget\t3"}, {"Chapter\t4"}, {"Annex\t5"}, {"Annex B\t6"}, {}, {"Index\t7"}}));
    // The plain text is joined along with the rows, one entry to a line, so that both still say
    // the same.
    EXPECT_EQ(Merged.first().PlainText, "Aims\t1\nMethods\t2\nBudget\t3");
    // A paragraph and a table that isn't a contents entry pass through unchanged.
    const QList<Block> Plain = {Paragraph, table_block("50|150", "cell")};
    EXPECT_EQ(_merge_leader_rows(Plain), Plain);
}

// Lines of one cell are joined by a single space: "Total" gains one, while "Grand " already ends
// in one and doesn't get a second. A cell without lines and a cell whose line is empty both come
// out as an empty string.
TEST(PdfTables, CellsFlowTheirLinesAndColumnsGiveKeyAndWidths) {
    PdfLinePtr Total = text_line(0, 650, "Total");
    PdfLinePtr Budget = text_line(0, 638, "budget");
    PdfLinePtr Spaced = text_line(0, 650, "Grand ");
    PdfTable Table = table_of({50.0, 150.0, 450.0}, {{Total, Budget}, {Spaced, Budget}});
    Table.Rows.append({PdfCell{}, PdfCell{text_line(0, 620, "")}});
    Table.HasHeaderRow = true;
    Table.ColumnAligns = {QString(), QStringLiteral("right")};
    const Block Made = _pdf_table_block(Table, {});
    EXPECT_EQ(Made.Kind, "table");
    // Each cell keeps its runs' look around its text, as a paragraph keeps it in its style.
    QList<QStringList> Texts;
    for (QStringList Row : Made.Rows) {
        for (QString& Cell : Row) {
            EXPECT_TRUE(Cell.isEmpty() || Cell.startsWith(QStringLiteral("<span style=\"font-family:")))
                << Cell.toStdString();
            // The spans are checked first and then taken off, so the comparison below is about the
            // text alone.
            Cell.remove(QRegularExpression(QStringLiteral("</?span[^>]*>")));
        }
        Texts.append(Row);
    }
    EXPECT_EQ(Texts, (QList<QStringList>{{"Total budget", "Grand budget"}, {"", ""}}));
    EXPECT_TRUE(Made.HasHeaderRow);
    EXPECT_EQ(Made.ColumnAligns, QStringList({"", "right"}));
    EXPECT_EQ(Made.ColumnKey, "50|150|450");
    // The edges 50, 150 and 450 span 400 points, so the columns take 100/400 and 300/400 of the
    // width, given in percent.
    EXPECT_EQ(Made.ColumnWidths, QList<double>({25.0, 75.0}));
    EXPECT_EQ(Made.TableStyle, "");

    // Keys round the edges, with halves going to the even number (56.5 to 56, 57.5 to 58), while
    // widths use the unrounded edges. A column 1 point wide out of 45.5 would be 2.2 percent and
    // is raised to 4; its neighbour isn't reduced to make up for it. Fewer than two edges make no
    // column, so there are no widths.
    const struct {
        QList<double> Edges;
        QString Key;
        QList<double> Widths;
    } Cases[] = {
        {{56.7, 210.2, 399.9},
         "57|210|400",
         {(210.2 - 56.7) / (399.9 - 56.7) * 100.0, (399.9 - 210.2) / (399.9 - 56.7) * 100.0}},
        {{56.5, 57.5, 102.0}, "56|58|102", {4.0, 44.5 / 45.5 * 100.0}},
        {{57.0}, "57", {}},
        {{}, "", {}},
    };
    for (const auto& Case : Cases) {
        const Block Keyed = _pdf_table_block(table_of(Case.Edges), {});
        EXPECT_EQ(Keyed.ColumnKey, Case.Key);
        ASSERT_EQ(Keyed.ColumnWidths.size(), Case.Widths.size()) << Case.Key.toStdString();
        for (qsizetype Index = 0; Index < Case.Widths.size(); ++Index) {
            EXPECT_DOUBLE_EQ(Keyed.ColumnWidths[Index], Case.Widths[Index]) << Case.Key.toStdString();
        }
    }
}

// The line's left end is measured across and its middle up and down. The two points of slack apply
// at the left, top and bottom but not at the last border: 400.0 is inside and 400.1 is out. At y
// 698.5 the middle is 702, just 2 above the top of 700.
TEST(PdfTables, ALineIsInsideWithinTwoPointsAndOnlyWhenTheCellsHoldIt) {
    const struct {
        const char* Name;
        double X;
        double Y;  // a 10 pt line's middle is 3.5 pt above its baseline
        bool Inside;
    } Cases[] = {
        {"well inside", 200, 650, true},
        {"2.0 pt left of the first border", 98.0, 650, true},
        {"2.1 pt left", 97.9, 650, false},
        {"on the last border", 400.0, 650, true},
        {"0.1 pt right of it", 400.1, 650, false},
        {"middle 2.0 pt above the top", 200, 698.5, true},
        {"middle 2.1 pt above", 200, 698.6, false},
        {"middle 2.0 pt below the bottom", 200, 594.5, true},
        {"middle 2.1 pt below", 200, 594.4, false},
    };
    for (const auto& Case : Cases) {
        const PdfLinePtr Line = text_line(0, Case.Y, "cell text", Case.X);
        const PdfTable Table = table_of({100.0, 250.0, 400.0}, {{Line}});
        EXPECT_EQ(_line_inside_table(Line, Table), Case.Inside) << Case.Name;
    }
    // A row the table passed over (an empty middle cell) stays in the text flow.
    const PdfLinePtr Taken = text_line(0, 650, "Region A", 100);
    // This line lies within the table's borders, so position alone would claim it; it is refused
    // because no cell holds it. Counting it as inside would lose its text from both the table and
    // the flow.
    const PdfLinePtr Skipped = columns_line(0, 630, {{100, "Region B"}, {300, "12"}});
    const PdfTable Table = table_of({100.0, 250.0, 400.0}, {{Taken}, {text_line(0, 650, "Region A", 100)}});
    EXPECT_TRUE(_line_inside_table(Taken, Table));
    EXPECT_FALSE(_line_inside_table(Skipped, Table));
    // Without column edges there are no borders to measure from, so even a line that a cell holds
    // counts as outside.
    EXPECT_FALSE(_line_inside_table(Taken, table_of({}, {{Taken}})));
}

// The second argument is the index of the new page's first block. A join moves that block's rows
// into the block before it and removes it from the list.
TEST(PdfTables, ATableContinuedOnTheNextPageJoinsItsFirstPart) {
    const Block Paragraph{.Kind = QStringLiteral("paragraph")};
    // Three pages of one table: each page's part joins the first.
    QList<Block> Blocks = {Paragraph, table_block("50|150|450", "row 1")};
    Blocks.append(table_block("50|150|450", "row 2"));
    EXPECT_TRUE(_joined_across_page(Blocks, 2));
    // The list shrank to two blocks in the first join, so the third page's part again lands at
    // index 2.
    Blocks.append(table_block("50|150|450", "row 3"));
    Blocks.append(Paragraph);
    EXPECT_TRUE(_joined_across_page(Blocks, 2));
    EXPECT_EQ(rows_of(Blocks), (QList<QStringList>{{}, {"row 1", "row 2", "row 3"}, {}}));

    // A join needs equal, non-empty column keys, equal table styles and a block on both sides of
    // the page start. An index of 0 has nothing before it, and 2 in a list of two means the new
    // page brought no block. A refused pair must stay as two blocks.
    const struct {
        const char* Name;
        Block Previous;
        Block First;
        qsizetype PageStart;
    } Refused[] = {
        {"an edge a point apart", table_block("50|150|450", "a"), table_block("50|151|450", "b"), 1},
        {"no column key", table_block("", "a"), table_block("", "b"), 1},
        {"contents tables", leader("a"), leader("b"), 1},
        {"another style", table_block("50|150", "a", "leader"), table_block("50|150", "b"), 1},
        {"not a table", Paragraph, table_block("50|150", "b"), 1},
        {"first page", table_block("50|150", "a"), table_block("50|150", "b"), 0},
        {"page added nothing", table_block("50|150", "a"), table_block("50|150", "b"), 2},
    };
    for (const auto& Case : Refused) {
        QList<Block> Pair = {Case.Previous, Case.First};
        EXPECT_FALSE(_joined_across_page(Pair, Case.PageStart)) << Case.Name;
        EXPECT_EQ(Pair.size(), 2) << Case.Name;
    }
}

// The text runs from 72 to 523, a width of 451 points, and the line indented to 100 doesn't narrow
// it. A rule from 72 to 297.5 covers 225.5 of that, or 50 percent; one from paper edge to paper
// edge goes beyond 100 and isn't capped.
TEST(PdfRules, RuleBlocksGivePixelsAndShareOfTheTextWidth) {
    const PdfPageLayout Page = sample_page(0, {text_line(0, 700, "Body", 72), text_line(0, 680, "Indented", 100)});
    PdfPageLayout NoWidth = Page;
    NoWidth.Width = 0.0;
    // Thickness is converted to pixels and kept at 2 or more: 0.75 pt would be 1 px and becomes 2,
    // 3 pt gives 4, and 3.375 pt gives 4.5, which rounds to the even 4. An empty colour means
    // black.
    const struct {
        const char* Name;
        PdfRule Rule;
        const PdfPageLayout& On;
        QString Color;
        int Thickness;
        double Percent;
    } Cases[] = {
        {"0.75 pt across the text", {.X0 = 72, .X1 = 523, .Thickness = 0.75}, Page, "#000000", 2, 100.0},
        {"3 pt, half the width",
         {.X0 = 72, .X1 = 297.5, .Thickness = 3.0, .Color = "#cc0000"},
         Page,
         "#cc0000",
         4,
         50.0},
        {"4.5 px rounds to even",
         {.X0 = 0, .X1 = 595, .Thickness = 3.375, .Color = ""},
         Page,
         "#000000",
         4,
         595.0 / 451.0 * 100.0},
        {"no page width", {.X0 = 72, .X1 = 200}, NoWidth, "#000000", 2, 100.0},
    };
    for (const auto& Case : Cases) {
        const Block Made = _pdf_rule_block(Case.Rule, Case.On);
        EXPECT_EQ(Made.Kind, "rule") << Case.Name;
        EXPECT_EQ(Made.RuleColor, Case.Color) << Case.Name;
        EXPECT_EQ(Made.RuleThicknessPx, Case.Thickness) << Case.Name;
        EXPECT_DOUBLE_EQ(Made.RuleWidthPercent, Case.Percent) << Case.Name;
    }
}

// Pictures are taken from the highest top down, and one joins the first row whose band it overlaps
// by at least 0.35 of the shorter height. Tall spans 600 to 700 and short 686 to 726: 14 shared
// points of 40 are exactly 0.35, while starting at 686.1 leaves 13.9 and makes two rows.
TEST(PdfImageRows, PicturesThatShareABandFormOneRowLeftToRight) {
    // In the shared band case a and b leave 600 to 650. Picture c reaches up to 610 and so covers
    // 10 of those 50 points, too little, though it overlaps b alone by 60 of 100. Without the
    // narrowing band, a staircase of pictures would end up as one row.
    const struct {
        const char* Name;
        QList<PdfImage> Images;
        QStringList Rows;
    } Cases[] = {
        {"same top, right one first",
         {picture("right", 300, 500, 150, 100), picture("left", 72, 500, 150, 100)},
         {"left right"}},
        {"overlap of exactly 0.35 of the shorter",
         {picture("tall", 72, 600, 100, 100), picture("short", 300, 686, 100, 40)},
         {"tall short"}},
        {"a little less is two rows",
         {picture("tall", 72, 600, 100, 100), picture("short", 300, 686.1, 100, 40)},
         {"short", "tall"}},
        {"the row made first wins",
         {picture("a", 72, 600, 100, 100), picture("b", 200, 300, 100, 320), picture("c", 400, 605, 100, 10)},
         {"a c", "b"}},
        {"the band is what all members share",
         {picture("a", 72, 600, 100, 100), picture("b", 200, 550, 100, 100), picture("c", 400, 510, 100, 100)},
         {"a b", "c"}},
        {"height 0 never joins",
         {picture("flat", 72, 600, 100, 0), picture("photo", 300, 550, 100, 100)},
         {"photo", "flat"}},
        {"nothing joins a row of height 0",
         {picture("flat", 72, 600, 100, 0), picture("line", 300, 600, 100, 0)},
         {"flat", "line"}},
        {"no pictures", {}, {}},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(row_names(_image_rows(Case.Images)), Case.Rows) << Case.Name;
    }
}

TEST(PdfImageRows, OnlyThePagesFirstPicturesAreGrouped) {
    QList<PdfImage> Images;
    // Twenty pictures more than the limit, each a point lower than the last, so the surplus is
    // last both in the list and down the page.
    for (int Index = 0; Index < MAX_ROW_PICTURES + 20; ++Index) {
        Images.append(picture(Index < MAX_ROW_PICTURES ? "kept" : "left out", Index, 600 - Index, 10, 10));
    }
    qsizetype Grouped = 0;
    for (const PdfImageRow& Row : _image_rows(Images)) {
        for (const PdfImage& Image : Row) {
            EXPECT_EQ(Image.Name, "kept");
            ++Grouped;
        }
    }
    // The total shows that the surplus is dropped altogether and that no picture within the limit
    // is lost on the way.
    EXPECT_EQ(Grouped, MAX_ROW_PICTURES);
}

// Points become pixels first and the limits follow. 600 by 300 pt is 800 by 400 px, which the cap
// of 620 scales to 620 by 310; 10 pt is about 13 px and is raised to 24. A width that rounds to 0
// takes 420, with the height following the drawn ratio where there is one.
TEST(PdfImageRows, BlockGivesDrawnSizesInPixelsAndDrops) {
    const struct {
        const char* Name;
        PdfImage Image;
        int Width;
        int Height;
    } Cases[] = {
        {"wide picture is capped", picture("wide", 0, 0, 600, 300), 620, 310},
        {"10 pt is raised to 24 px", picture("small", 0, 0, 10, 10), 24, 24},
        {"0.3 pt rounds to 0 and takes the default", picture("thin", 0, 0, 0.3, 0.3), 420, 420},
        {"no width takes the default and its ratio", picture("none", 0, 0, 0, 50), 420, 277},
        {"100.5 px rounds to even", picture("half", 0, 0, 75.375, 75.375), 100, 100},
    };
    for (const auto& Case : Cases) {
        const Block Made = _pdf_image_block({Case.Image});
        EXPECT_EQ(Made.Kind, "image") << Case.Name;
        EXPECT_EQ(Made.ImageWidthPx, Case.Width) << Case.Name;
        EXPECT_EQ(Made.ImageHeightPx, Case.Height) << Case.Name;
        EXPECT_EQ(Made.Images, (QList<ImageEntry>{{Case.Image.DataUri, Case.Width}})) << Case.Name;
        EXPECT_EQ(Made.ImageUri, Case.Image.DataUri) << Case.Name;
    }

    // The tops are at 700 and 670, and the 30 points between them become a drop of 40 px, the
    // third number of a size. The first picture also supplies the block's single URI.
    const Block Row = _pdf_image_block({picture("high", 72, 600, 150, 100), picture("low", 300, 570, 150, 100)});
    EXPECT_EQ(Row.ImageSizes, (QList<ImageSize>{{200, 133, 0}, {200, 133, 40}}));
    EXPECT_EQ(Row.ImageUri, "data:image/png;base64,high");

    // An empty row is accepted and gives a block with no pictures and zero sizes, not the default
    // of 420.
    const Block Empty = _pdf_image_block({});
    EXPECT_TRUE(Empty.Images.isEmpty());
    EXPECT_TRUE(Empty.ImageSizes.isEmpty());
    EXPECT_EQ(Empty.ImageUri, "");
    EXPECT_EQ(Empty.ImageWidthPx, 0);
    EXPECT_EQ(Empty.ImageHeightPx, 0);
}

namespace {

// The size written into Style is what separates a footnote mark from ordinary text, and the page
// number limits where its note is looked for.
Block text_at(const char* Kind, const char* Text, double SizePt, int Page) {
    Block Made;
    Made.Kind = QString::fromUtf8(Kind);
    Made.PlainText = QString::fromUtf8(Text);
    Made.Html = Made.PlainText.toHtmlEscaped();
    Made.Style = QStringLiteral("font-size:%1pt;").arg(SizePt);
    Made.SourcePage = Page;
    return Made;
}

QStringList texts_of(const QList<Block>& Blocks) {
    QStringList Texts;
    for (const Block& Item : Blocks) {
        Texts << Item.PlainText;
    }
    return Texts;
}

}  // namespace

// A mark is a number in smaller type than the paragraph it precedes. When its note is found on the
// same page, the mark goes, and the note moves to the end of the section as "Note 1: ...", here
// past a paragraph on page 2 and up to the heading Budget.
TEST(PdfFootnotes, AMarksNoteOnItsPageClosesTheSectionAndALostNoteIsTold) {
    struct Case {
        const char* Name;
        QList<Block> Blocks;
        QStringList Expected;
        QStringList Warnings;
    };
    // In the second case no block starts with the mark's number, so nothing is removed and one
    // warning counts the loss. In the third, 2026 has the 11pt of its neighbour and is left alone
    // without a warning, although the next paragraph starts with the same digits.
    const QList<Case> Cases = {
        {"the note at the page's foot, the section running on",
         {text_at("heading", "Problem Statement", 16, 1), text_at("paragraph", "1", 7, 1),
          text_at("paragraph", "Half of the pumps are broken.", 11, 1),
          text_at("paragraph", "1District water survey, March 2025.", 9, 1),
          text_at("paragraph", "The wells dry up by April.", 11, 2), text_at("heading", "Budget", 16, 2)},
         {"Problem Statement", "Half of the pumps are broken.", "The wells dry up by April.",
          "Note 1: District water survey, March 2025.", "Budget"},
         {}},
        {"a mark whose note is on no page stays and is told",
         {text_at("paragraph", "2", 7, 1), text_at("paragraph", "The two years cost 54,600 pounds.", 11, 1),
          text_at("paragraph", "Every payment is read out.", 11, 2)},
         {"2", "The two years cost 54,600 pounds.", "Every payment is read out."},
         {"1 footnote could not be placed"}},
        {"a number in the paragraph's own size is no mark",
         {text_at("paragraph", "2026", 11, 1), text_at("paragraph", "2026 was a dry year.", 11, 1)},
         {"2026", "2026 was a dry year."},
         {}},
    };
    for (const Case& Each : Cases) {
        SCOPED_TRACE(Each.Name);
        // The call edits the list in place, so it works on a copy of the case's blocks.
        QList<Block> Blocks = Each.Blocks;
        QStringList Warnings;
        _land_footnotes(Blocks, Warnings);
        EXPECT_EQ(texts_of(Blocks), Each.Expected);
        EXPECT_EQ(Warnings, Each.Warnings);
    }
}
