#include <gtest/gtest.h>

#include <algorithm>

#include "pdf_page_records.h"
#include "services/import/pdf/pdf_page_assembly.h"
#include "services/import/pdf_layout/table_detection.h"

using namespace proposal_import;

namespace {

// A sentence long enough not to count as a short line among its like.
const QString SENTENCE = QStringLiteral("Our teams trained teachers in every village of the district.");

QStringList texts_of(const QList<Block>& Blocks) {
    QStringList Texts;
    for (const Block& Each : Blocks) {
        Texts.append(Each.PlainText);
    }
    return Texts;
}

// A line of Text at X on baseline Y, as a page element.
PageElement line_element(const QString& Text, double X, double Y) {
    return PageElement{Y, "line", make_text_line(Text, X, Y), false};
}

}  // namespace

TEST(PdfPageAssembly, ElementExtentsByKind) {
    PdfTable Table;
    Table.Top = 500;
    Table.Bottom = 400;
    PdfImage Low{.PageIndex = 0, .Name = {}, .X = 72, .Y = 100, .Width = 50, .Height = 40, .DataUri = {}};
    PdfImage High{.PageIndex = 0, .Name = {}, .X = 200, .Y = 120, .Width = 50, .Height = 60, .DataUri = {}};
    PdfRule Rule;
    Rule.Y = 300;
    struct ExtentCase {
        QString Kind;
        ElementPayload Payload;
        double Top;
        double Bottom;
    };
    const ExtentCase Cases[] = {
        {"table", Table, 500, 400},
        {"images", PdfImageRow{Low, High}, 180, 100},
        {"rule", Rule, 300, 300},
        {"line", make_text_line("text", 72, 700, 11), 711, 700},
        {"line", make_pdf_line({}, 650), 650, 650},
    };
    for (const ExtentCase& Case : Cases) {
        const ElementExtent Extent = _element_extent(Case.Kind, Case.Payload);
        EXPECT_EQ(Extent.Top, Case.Top) << Case.Kind.toStdString();
        EXPECT_EQ(Extent.Bottom, Case.Bottom) << Case.Kind.toStdString();
    }
}

TEST(PdfPageAssembly, GapWaitsForItsBlockAndRoundsToATenth) {
    QList<Block> Blocks(2);
    EXPECT_FALSE(_apply_gap(Blocks, std::nullopt));
    const PendingGap Waiting{2, 40.0};
    EXPECT_EQ(_apply_gap(Blocks, Waiting)->Gap, 40.0);
    const std::pair<double, double> Roundings[] = {{30.25, 30.2}, {30.75, 30.8}, {30.04, 30.0}};
    for (const auto& [Gap, Rounded] : Roundings) {
        Blocks[1].SpaceBeforePt = 0.0;
        EXPECT_FALSE(_apply_gap(Blocks, PendingGap{1, Gap}));
        EXPECT_EQ(Blocks[1].SpaceBeforePt, Rounded);
    }
    Blocks[0].SpaceBeforePt = 50.0;
    _apply_gap(Blocks, PendingGap{0, 31.0});
    EXPECT_EQ(Blocks[0].SpaceBeforePt, 50.0);
}

TEST(PdfPageAssembly, LargeGapEndsTheParagraphAndSpacesTheNextBlock) {
    struct GapCase {
        double Gap;
        QList<double> Spaces;
    };
    // Lines of 11 pt: a gap is the previous baseline less the next line's top.
    const GapCase Cases[] = {{30.0, {0.0}}, {30.1, {0.0, 30.1}}, {40.0, {0.0, 40.0}}};
    for (const GapCase& Case : Cases) {
        const double SecondY = 700.0 - Case.Gap - 11.0;
        QList<PdfPageLayout> Pages{
            make_page({make_text_line(SENTENCE, 72, 700), make_text_line(SENTENCE, 72, SecondY)})};
        QList<double> Spaces;
        for (const Block& Each : _pages_to_blocks(Pages, {})) {
            Spaces.append(Each.SpaceBeforePt);
        }
        EXPECT_EQ(Spaces, Case.Spaces) << Case.Gap;
    }
}

// A compound the document writes with its hyphen inside a line ("community-based") keeps it
// where a line's end breaks it at that hyphen, on any page; a word broken at a line's end
// that the document never writes so closes up.
TEST(PdfPageAssembly, ACompoundTheDocumentWritesWithItsHyphenKeepsItAtALinesEnd) {
    QList<PdfPageLayout> Pages{
        make_page({make_text_line("Calls favour community-based groups in each of the", 72, 700),
                   make_text_line("valleys, and well-run ones above all, for 4-year-olds.", 72, 686)}),
        make_page({make_text_line("We lead a network of the villages' own community-", 72, 700),
                   make_text_line("based groups in the district, each of them well-", 72, 686),
                   make_text_line("run by its own members, its elders and its commu-", 72, 672),
                   make_text_line("nity leaders of the valleys and the towns for 4-year-", 72, 658),
                   make_text_line("olds and their families in every one of them.", 72, 644)})};
    Pages[1].Index = 1;
    const QStringList Texts = texts_of(_pages_to_blocks(Pages, {}));
    ASSERT_EQ(Texts.size(), 2) << Texts.join(u'\n').toStdString();
    EXPECT_EQ(Texts[1],
              "We lead a network of the villages' own community-based groups in the district, each of them well-run "
              "by its own members, its elders and its community leaders of the valleys and the towns for 4-year-olds "
              "and their families in every one of them.");
}

TEST(PdfPageAssembly, OneLineParagraphTakesTheGapAboveAndPassesTheOneBelow) {
    QList<PdfPageLayout> Pages{make_page(
        {make_text_line(SENTENCE, 72, 700), make_text_line(SENTENCE, 72, 600), make_text_line(SENTENCE, 72, 500)})};
    const QList<Block> Blocks = _pages_to_blocks(Pages, {});
    ASSERT_EQ(Blocks.size(), 3);
    EXPECT_EQ(Blocks.at(0).SpaceBeforePt, 0.0);
    EXPECT_EQ(Blocks.at(1).SpaceBeforePt, 89.0);
    EXPECT_EQ(Blocks.at(2).SpaceBeforePt, 89.0);
}

// A paragraph set in type larger than the document's most common (whose tables, in smaller
// type, hold most of its text) is a paragraph, however its first line looks: the heading its
// first line would make runs on past a heading's words. A heading wrapped over two lines stays
// one.
TEST(PdfPageAssembly, AParagraphInLargerTypeThanTheTablesIsNoHeading) {
    QList<PdfLinePtr> Lines{make_text_line("Domestic Trade", 72, 780, 12),
                            make_text_line("This section presents statistics relating to", 72, 750, 8),
                            make_text_line("the distributive trades, specifically whole-", 72, 740, 8),
                            make_text_line("sale trade and retail trade. Service indus-", 72, 730, 8),
                            make_text_line("tries formerly here are now found elsewhere.", 72, 720, 8),
                            // A paragraph whose first line is indented.
                            make_text_line("Data on retail and wholesale trade appear in", 84, 705, 8),
                            make_text_line("several other sections, for instance those", 72, 695, 8),
                            make_text_line("on labour and on income and wealth.", 72, 685, 8),
                            make_text_line("Training teachers across the", 72, 660, 12),
                            make_text_line("valley and its villages", 72, 646, 12)};
    for (int Row = 0; Row < 40; ++Row) {
        Lines.append(make_text_line(QStringLiteral("Stores %1 120 4.5").arg(Row), 72, 600 - 9 * Row, 7));
    }
    QList<PdfPageLayout> Pages{make_page(Lines)};
    const QList<Block> Blocks = _pages_to_blocks(Pages, {});
    const QStringList Texts = texts_of(Blocks);
    ASSERT_GE(Texts.size(), 4);
    EXPECT_EQ(Texts.mid(0, 4),
              (QStringList{"Domestic Trade",
                           "This section presents statistics relating to the distributive trades, specifically "
                           "wholesale trade and retail trade. Service industries formerly here are now found "
                           "elsewhere.",
                           "Data on retail and wholesale trade appear in several other sections, for instance those on "
                           "labour and on income and wealth.",
                           "Training teachers across the valley and its villages"}));
    EXPECT_EQ(Blocks.at(1).Kind, "paragraph");
    EXPECT_EQ(Blocks.at(2).Kind, "paragraph");
    EXPECT_EQ(Blocks.at(3).Kind, "heading");
}

// A paragraph that opens with a heading run in, set in bold ("Censuses—Censuses of retail
// trade"), goes on past its first line: the bold words, wider than their letters' estimate,
// end where their glyphs are drawn, a space before the words after them, no column apart.
TEST(PdfPageAssembly, AParagraphOpeningWithABoldRunInHeadingStaysWhole) {
    const PdfRunPtr Heading = make_pdf_run(QString::fromUtf16(u"Censuses\u2014"), 27.38, 8, {.IsBold = true});
    for (qsizetype At = 0; At < Heading->Text.size(); ++At) {
        Heading->CharX.append(27.38 + 5.19 * static_cast<double>(At));
    }
    const QList<PdfLinePtr> Lines{make_pdf_line({Heading, make_pdf_run("Censuses of retail trade and", 76.91, 8)}, 700),
                                  make_text_line("wholesale trade have been taken at intervals", 27.38, 690, 8),
                                  make_text_line("since 1929, and every five years since then.", 27.38, 680, 8)};
    QList<PdfPageLayout> Pages{make_page(Lines)};
    EXPECT_EQ(texts_of(_pages_to_blocks(Pages, {})),
              QStringList{QString::fromUtf16(u"Censuses\u2014Censuses of retail trade and wholesale trade have been "
                                             u"taken at intervals since 1929, and every five years since then.")});
}

TEST(PdfPageAssembly, PagesNumberTheirBlocksAndBreakBeforeTheFirst) {
    PdfPageLayout Empty = make_page({});
    Empty.Index = 7;
    // A gap found at the foot of the second page dies with it.
    PdfPageLayout Second = make_page({make_text_line(SENTENCE, 72, 700), make_text_line(" ", 72, 300)});
    PdfPageLayout Third = make_page({make_text_line(SENTENCE, 72, 700), make_text_line(SENTENCE, 72, 686)});
    QList<PdfPageLayout> Pages{Empty, Second, Third};
    const QList<Block> Blocks = _pages_to_blocks(Pages, {});
    ASSERT_EQ(Blocks.size(), 2);
    EXPECT_EQ(Blocks.at(0).SourcePage, 2);
    EXPECT_TRUE(Blocks.at(0).PageBreakBefore);
    EXPECT_EQ(Blocks.at(1).SourcePage, 3);
    EXPECT_TRUE(Blocks.at(1).PageBreakBefore);
    EXPECT_EQ(Blocks.at(1).SpaceBeforePt, 0.0);
    EXPECT_EQ(Blocks.at(1).PlainText, SENTENCE + u' ' + SENTENCE);

    QList<PdfPageLayout> One{make_page({make_text_line(SENTENCE, 72, 700)})};
    EXPECT_FALSE(_pages_to_blocks(One, {}).first().PageBreakBefore);
}

TEST(PdfPageAssembly, LinesAreReadTopFirstAndMarkersJoinTheirItems) {
    const PdfLinePtr Marker = make_text_line("\u2022", 60, 600, 8);
    QList<PdfPageLayout> Pages{
        make_page({make_text_line("Lower line", 72, 600), Marker, make_text_line("Train teachers", 72, 590),
                   make_text_line("Budget", 72, 700)})};
    const QList<Block> Blocks = _pages_to_blocks(Pages, {});
    EXPECT_EQ(texts_of(Blocks), (QStringList{"Budget", "Lower line", "Train teachers"}));
    EXPECT_EQ(Blocks.at(2).Kind, QStringLiteral("bullet"));
    EXPECT_EQ(Pages.first().Lines.size(), 3);
    EXPECT_FALSE(Pages.first().Lines.contains(Marker));
}

TEST(PdfPageAssembly, TwoColumnPageIsReadColumnByColumn) {
    // 600 pt wide: a full-width heading, then three rows of two columns, the right one at 312.
    QList<PdfLinePtr> Lines{make_text_line("Our work in the valley", 72, 760, 16)};
    const QStringList Left{"The left column starts", "and goes on over", "three lines of text."};
    const QStringList Right{"The right column holds", "a paragraph of its", "own beside it."};
    for (int Row = 0; Row < 3; ++Row) {
        Lines.append(make_text_line(Left.at(Row), 72, 720 - 14 * Row));
        Lines.append(make_text_line(Right.at(Row), 312 + Row, 720.5 - 14 * Row));
    }
    QList<PdfPageLayout> Pages{make_page(Lines, 600)};
    EXPECT_EQ(texts_of(_pages_to_blocks(Pages, {})),
              (QStringList{"Our work in the valley",
                           "The left column starts and goes on over three lines of text. The right column holds a "
                           "paragraph of its own beside it."}));

    // Two rows only are no two-column page: the rows interleave.
    QList<PdfPageLayout> TwoRows{make_page(Lines.mid(0, 5), 600)};
    EXPECT_EQ(texts_of(_pages_to_blocks(TwoRows, {})),
              (QStringList{"Our work in the valley", "The right column holds The left column starts",
                           "a paragraph of its and goes on over"}));
}

TEST(PdfPageAssembly, ColumnSplitNeedsThreeAgreeingPairs) {
    auto Elements = [](const QList<std::pair<double, double>>& Pairs) {
        QList<PageElement> Made;
        double Y = 700;
        for (const auto& [LeftX, RightX] : Pairs) {
            for (const double X : {LeftX, RightX}) {
                Made.append(PageElement{Y, "line", make_text_line("words here", X, Y), false});
            }
            Y -= 14;
        }
        return Made;
    };
    EXPECT_EQ(_column_split(Elements({{72, 312}, {72, 320}, {72, 326}}), 600), 310.0);
    EXPECT_EQ(_column_split(Elements({{72, 312}, {72, 320}, {72, 327}}), 600), std::nullopt);     // 15 pt apart
    EXPECT_EQ(_column_split(Elements({{72, 400}, {72, 400}, {72, 400}}), 600), std::nullopt);     // right of 0.65
    EXPECT_EQ(_column_split(Elements({{150, 320}, {150, 320}, {150, 320}}), 600), std::nullopt);  // too close
    EXPECT_EQ(_column_split(Elements({{72, 312}, {72, 312}}), 600), std::nullopt);
}

TEST(PdfPageAssembly, SpanningElementsCutTheColumnsIntoPieces) {
    PdfRule Across;
    Across.X0 = 72;
    Across.X1 = 520;
    Across.Y = 600;
    PdfRule InColumn = Across;
    InColumn.X1 = 300;
    InColumn.Y = 560;
    QList<PageElement> Elements{line_element("L1", 72, 700), line_element("R1", 312, 700), line_element("L2", 72, 686),
                                line_element("R2", 312, 686), line_element("L3", 72, 672), line_element("R3", 312, 672),
                                PageElement{600, "rule", Across, false}, line_element("L4", 72, 580),
                                line_element("R4", 312, 580), PageElement{560, "rule", InColumn, false},
                                line_element("L5", 72, 540), line_element("R5", 312, 540),
                                PageElement{520, "rule", Across, false},
                                // Lines on both sides but no pair: this piece keeps its order.
                                line_element("R6", 312, 500), line_element("L6", 72, 480)};
    QStringList Order;
    QList<bool> Starts;
    for (const PageElement& Element : _reading_order(Elements, 600)) {
        const auto* Text = std::get_if<PdfLinePtr>(&Element.Payload);
        Order.append(Text ? (*Text)->Text() : Element.Kind);
        Starts.append(Element.StartsColumn);
    }
    EXPECT_EQ(Order, (QStringList{"L1", "L2", "L3", "R1", "R2", "R3", "rule", "L4", "rule", "L5", "R4", "R5", "rule",
                                  "R6", "L6"}));
    EXPECT_EQ(Starts, (QList<bool>{false, false, false, true, false, false, false, false, false, false, true, false,
                                   false, false, false}));
}

TEST(PdfPageAssembly, APairLeftOfTheSplitKeepsItsPiecesOrder) {
    PdfRule Across;
    Across.X0 = 72;
    Across.X1 = 520;
    Across.Y = 600;
    // Three pairs set the split at 310; below the rule, a pair whose right line starts at 215
    // (inside the right column's share of the page, left of the split) is all left of it.
    const QList<PageElement> Elements{line_element("L1", 20, 700),
                                      line_element("R1", 312, 700),
                                      line_element("L2", 20, 686),
                                      line_element("R2", 312, 686),
                                      line_element("L3", 20, 672),
                                      line_element("R3", 312, 672),
                                      PageElement{600, "rule", Across, false},
                                      line_element("L4", 20, 580),
                                      line_element("R4", 215, 580),
                                      line_element("L5", 20, 566)};
    QStringList Order;
    for (const PageElement& Element : _reading_order(Elements, 600)) {
        const auto* Text = std::get_if<PdfLinePtr>(&Element.Payload);
        Order.append(Text ? (*Text)->Text() : Element.Kind);
    }
    EXPECT_EQ(Order, (QStringList{"L1", "L2", "L3", "R1", "R2", "R3", "rule", "L4", "R4", "L5"}));
}

TEST(PdfPageAssembly, AFullWidthLineEndsTheColumnsAboveIt) {
    // The third left line is estimated to reach past the split, but it pairs with a right
    // line and so stays in its column; the full-width line below pairs with none.
    const QString LongLeft = QStringLiteral("L3 reaches far, or so its estimated width says.");
    ASSERT_GT(72 + make_text_line(LongLeft, 72, 0)->Runs.first()->EstimatedWidth(), 312.0);
    const QList<PageElement> Elements{
        line_element("L1", 72, 700),
        line_element("R1", 312, 700),
        line_element("L2", 72, 686),
        line_element("R2", 312, 686),
        line_element(LongLeft, 72, 672),
        line_element("R3", 312, 672),
        line_element("Full: the closing line that runs across the whole width of the page.", 72, 640),
        line_element("L4", 72, 620)};
    QStringList Order;
    for (const PageElement& Element : _reading_order(Elements, 600)) {
        Order.append(std::get<PdfLinePtr>(Element.Payload)->Text().section(u' ', 0, 0));
    }
    EXPECT_EQ(Order, (QStringList{"L1", "L2", "L3", "R1", "R2", "R3", "Full:", "L4"}));
}

// Two columns of a page 600 pt wide as a word processor sets them: the right one at 320,
// its baselines out of step with the left one's, and what stands below them.
TEST(PdfPageAssembly, ColumnsAreFoundFromWhereTheirLinesStart) {
    struct Placed {
        const char* Text;
        double X;
        double Y;
        double Size = 11.0;
    };
    struct ColumnCase {
        const char* Name;
        QList<Placed> Lines;
        QStringList Order;
    };
    const ColumnCase Cases[] = {
        {"a heading at the right column's top shifts its baselines",
         {{"L1", 72, 700},
          {"L2", 72, 685.5},
          {"L3", 72, 671},
          {"L4", 72, 656.5},
          {"R1 heading", 320, 698, 13},
          {"R2", 320, 679},
          {"R3", 320, 664.5},
          {"R4", 320, 650}},
         {"L1", "L2", "L3", "L4", "R1", "R2", "R3", "R4"}},
        {"a heading under a section whose left column ended above the right one's foot",
         {{"L1", 72, 700},
          {"L2", 72, 685.5},
          {"L3", 72, 671},
          {"R1", 320, 698},
          {"R2", 320, 683.5},
          {"R3", 320, 669},
          {"R4", 320, 654.5},
          {"After", 72, 620, 16}},
         {"L1", "L2", "L3", "R1", "R2", "R3", "R4", "After"}},
        {"the last page's left column runs on below the right one",
         {{"L1", 72, 700},
          {"L2", 72, 685.5},
          {"L3", 72, 671},
          {"L4", 72, 656.5},
          {"L5", 72, 642},
          {"R1", 320, 700},
          {"R2", 320, 685.5},
          {"R3", 320, 671}},
         {"L1", "L2", "L3", "L4", "L5", "R1", "R2", "R3"}},
        {"raised marks in mid-page are no column",
         {{"L1 text", 72, 700},
          {"1", 320, 704, 6},
          {"L2 text", 72, 685.5},
          {"2", 320, 689.5, 6},
          {"L3 text", 72, 671},
          {"3", 320, 675, 6}},
         {"1", "L1", "2", "L2", "3", "L3"}},
    };
    for (const ColumnCase& Case : Cases) {
        QList<PageElement> Elements;
        for (const Placed& Line : Case.Lines) {
            Elements.append(PageElement{Line.Y, "line", make_text_line(Line.Text, Line.X, Line.Y, Line.Size), false});
        }
        QStringList Order;
        for (const PageElement& Element : _reading_order(Elements, 600)) {
            Order.append(std::get<PdfLinePtr>(Element.Payload)->Text().section(u' ', 0, 0));
        }
        EXPECT_EQ(Order, Case.Order) << Case.Name;
    }
}

TEST(PdfPageAssembly, PicturesAndRulesTakeTheirPlaceAmongTheLines) {
    PdfPageLayout Page = make_page({make_text_line("Budget", 72, 700), make_text_line(SENTENCE, 72, 655)});
    // Its top reaches above the heading's baseline, its centre (655) lies below it.
    Page.Images.append(
        {.PageIndex = 0, .Name = "Im1", .X = 72, .Y = 600, .Width = 100, .Height = 110, .DataUri = "data:"});
    PdfRule Black;
    Black.X0 = 72;
    Black.X1 = 520;
    Black.Y = 655;
    PdfRule NearWhite = Black;
    NearWhite.Y = 500;
    NearWhite.Color = "#f8f8f8";
    Page.Rules = {NearWhite, Black};
    QList<PdfPageLayout> Pages{Page};
    QStringList Kinds;
    for (const Block& Each : _pages_to_blocks(Pages, {})) {
        Kinds.append(Each.Kind);
    }
    // At one height: the line, then the picture row, then the rule, as gathered.
    EXPECT_EQ(Kinds, (QStringList{"heading", "paragraph", "image", "rule"}));
}

TEST(PdfPageAssembly, TableLinesStayInTheCellsAndItsBordersGo) {
    QList<PdfLinePtr> Lines{make_text_line("Costs of the project", 72, 760)};
    const QList<QStringList> Rows{{"Item", "Qty", "Cost"}, {"Pumps", "4", "800"}, {"Tanks", "2", "700"}};
    for (qsizetype Row = 0; Row < Rows.size(); ++Row) {
        QList<PdfRunPtr> Cells;
        for (qsizetype Column = 0; Column < 3; ++Column) {
            Cells.append(make_pdf_run(Rows[Row][Column], QList<double>{72, 250, 400}[Column], 10));
        }
        Lines.append(make_pdf_line(Cells, 700 - 14 * Row));
    }
    Lines.append(make_text_line(SENTENCE, 72, 600));
    PdfPageLayout Page = make_page(Lines);
    const QList<PdfTable> Tables = detect_tables(Page);
    ASSERT_EQ(Tables.size(), 1);
    // 14.0 pt below the table is one of its borders; 14.5 pt above it is a rule of its own.
    PdfRule Border;
    Border.X0 = 72;
    Border.X1 = 500;
    Border.Y = Tables.first().Bottom - 14.0;
    PdfRule Apart = Border;
    Apart.Y = Tables.first().Top + 14.5;
    Page.Rules = {Border, Apart};
    QList<PdfPageLayout> Pages{Page};
    const QList<Block> Blocks = _pages_to_blocks(Pages, {});
    QStringList Kinds;
    for (const Block& Each : Blocks) {
        Kinds.append(Each.Kind);
        EXPECT_FALSE(Each.Kind != QStringLiteral("table") && Each.PlainText.contains(QStringLiteral("Pumps")));
    }
    EXPECT_EQ(Kinds, (QStringList{"paragraph", "rule", "table", "paragraph"}));
    EXPECT_EQ(Blocks.at(2).Rows.size(), 3);
}

// A page striped with more lines than any page has dividers draws a pattern: its text comes
// through and none of the stripes becomes a block of its own, while a page of a few
// dividers keeps each of them.
TEST(PdfPageAssembly, APageOfManyStrokesKeepsItsTextAndNoStrokeBlocks) {
    const auto RuleBlocks = [](int Count) {
        PdfPageLayout Page = make_page({make_text_line(SENTENCE, 72, 780), make_text_line(SENTENCE, 72, 760)});
        for (int Index = 0; Index < Count; ++Index) {
            PdfRule Stripe;
            Stripe.X0 = 72;
            Stripe.X1 = 520;
            Stripe.Y = 700 - 0.5 * Index;
            Page.Rules.append(Stripe);
        }
        QList<PdfPageLayout> Pages{Page};
        const QList<Block> Blocks = _pages_to_blocks(Pages, {});
        EXPECT_TRUE(std::any_of(Blocks.cbegin(), Blocks.cend(), [](const Block& Each) {
            return Each.PlainText.contains(SENTENCE);
        })) << Count;
        return std::count_if(Blocks.cbegin(), Blocks.cend(), [](const Block& Each) { return Each.Kind == u"rule"; });
    };
    EXPECT_EQ(RuleBlocks(3), 3);
    EXPECT_EQ(RuleBlocks(1000), 0);
}

// Pages 612 pt wide of three or four columns of 9-point prose, as a gazette or a newsletter
// sets them, and a form whose aligned groups are no columns.
TEST(PdfPageAssembly, PagesOfSeveralColumnsAreReadColumnByColumn) {
    // A line of Chars characters that begins with its name; 4.5 pt a character at 9 pt.
    const auto Prose = [](const QString& Name, int Chars) {
        QString Text = Name + QStringLiteral(" words");
        while (Text.size() < Chars) {
            Text += QStringLiteral(" words");
        }
        return Text.left(Chars);
    };
    struct ColumnsCase {
        const char* Name;
        QList<double> Starts;  // where each column's lines start
        int Chars;             // how long each column's lines are
        int Rows;
        bool HasTableBetween;  // a table across the page after the first two rows
        QStringList Order;
        int JoinedRow = -1;  // a row drawn as one line across the columns
    };
    const ColumnsCase Cases[] = {
        {"three columns under a heading, a closing line below",
         {45, 222, 399},
         37,
         4,
         false,
         {"Heading", "A0", "A1", "A2", "A3", "B0", "B1", "B2", "B3", "C0", "C1", "C2", "C3", "Closing"}},
        {"four columns",
         {40, 180, 320, 460},
         28,
         3,
         false,
         {"Heading", "A0", "A1", "A2", "B0", "B1", "B2", "C0", "C1", "C2", "D0", "D1", "D2", "Closing"}},
        {"a table across three columns stays between the stretches it parts",
         {45, 222, 399},
         37,
         4,
         true,
         {"Heading", "A0", "A1", "B0", "B1", "C0", "C1", "table", "A2", "A3", "B2", "B3", "C2", "C3", "Closing"}},
        {"a row drawn as one line across the columns",
         {45, 222, 399},
         37,
         4,
         false,
         {"Heading", "A0", "A1", "A2", "A3", "B0", "B1", "B2", "B3", "C0", "C1", "C2", "C3", "Closing"},
         1},
        // Label and value groups side by side over two lines only: no page of columns.
        {"a form of three groups over two lines",
         {45, 222, 399},
         37,
         2,
         false,
         {"Heading", "B0", "A0", "C0", "B1", "A1", "C1", "Closing"}},
        // Over four lines, but short labels and values are no column's prose.
        {"a form of short entries in three groups",
         {45, 222, 399},
         12,
         4,
         false,
         {"Heading", "B0", "A0", "C0", "B1", "A1", "C1", "B2", "A2", "C2", "B3", "A3", "C3", "Closing"}},
    };
    for (const ColumnsCase& Case : Cases) {
        QList<PageElement> Elements{PageElement{740, "line", make_text_line(Prose("Heading", 50), 40, 740, 16), false}};
        for (int Row = 0; Row < Case.Rows; ++Row) {
            // The table takes the place of a row's height and more.
            const double Y = 700 - 11 * Row - (Case.HasTableBetween && Row >= 2 ? 80 : 0);
            if (Row == Case.JoinedRow) {
                QList<PdfRunPtr> Runs;
                for (qsizetype Column = 0; Column < Case.Starts.size(); ++Column) {
                    const QString Name = QChar(static_cast<char16_t>(u'A' + Column)) + QString::number(Row);
                    Runs.append(make_pdf_run(Prose(Name, Case.Chars), Case.Starts.at(Column), 9));
                }
                Elements.append(PageElement{Y, "line", make_pdf_line(Runs, Y), false});
                continue;
            }
            for (qsizetype Column = 0; Column < Case.Starts.size(); ++Column) {
                const QString Name = QChar(static_cast<char16_t>(u'A' + Column)) + QString::number(Row);
                // Baselines of the columns out of step by a fraction of a point.
                const double Baseline = Y + 0.4 * static_cast<double>(Column % 2);
                Elements.append(
                    PageElement{Baseline, "line",
                                make_text_line(Prose(Name, Case.Chars), Case.Starts.at(Column), Baseline, 9), false});
            }
        }
        if (Case.HasTableBetween) {
            PdfTable Table;
            Table.Top = 670;
            Table.Bottom = 610;
            Table.ColumnEdges = {45, 222, 399, 567};
            Elements.append(PageElement{Table.Top, "table", Table, false});
        }
        Elements.append(PageElement{500, "line", make_text_line(Prose("Closing", 120), 45, 500, 9), false});
        QStringList Order;
        for (const PageElement& Element : _reading_order(Elements, 612)) {
            const auto* Text = std::get_if<PdfLinePtr>(&Element.Payload);
            Order.append(Text ? (*Text)->Text().section(u' ', 0, 0) : Element.Kind);
        }
        EXPECT_EQ(Order, Case.Order) << Case.Name;
    }
}

// The middle one of three columns stands about the page's centre: its lines are still a
// paragraph of prose set flush left, not a centred group kept line by line.
TEST(PdfPageAssembly, TheMiddleColumnOfThreeIsAParagraphOfItsOwn) {
    QList<PdfLinePtr> Lines;
    const QList<double> Starts{45, 222, 399};
    for (qsizetype Column = 0; Column < Starts.size(); ++Column) {
        const QString Name = QChar(static_cast<char16_t>(u'A' + Column));
        // Each column opens with a bold line of its own, so each holds a paragraph of its own.
        Lines.append(make_text_line(Name + QStringLiteral(" opens"), Starts.at(Column), 710, 9, {.IsBold = true}));
        for (int Row = 0; Row < 4; ++Row) {
            QString Text = Name + QString::number(Row) + QStringLiteral(" words");
            while (Text.size() < 37) {
                Text += QStringLiteral(" words");
            }
            // Each column keeps its own baselines: lines at one height across the page would
            // be taken for a table's rows.
            Lines.append(make_text_line(Text.left(37), Starts.at(Column),
                                        699 - 11 * Row - 3.0 * static_cast<double>(Column), 9));
        }
    }
    QList<PdfPageLayout> Pages{make_page(Lines, 612)};
    const QList<Block> Blocks = _pages_to_blocks(Pages, {});
    const auto Middle = std::find_if(Blocks.cbegin(), Blocks.cend(),
                                     [](const Block& Each) { return Each.PlainText.startsWith(QStringLiteral("B0")); });
    ASSERT_NE(Middle, Blocks.cend()) << texts_of(Blocks).join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(Middle->PlainText.contains(QStringLiteral("B3"))) << Middle->PlainText.toStdString();
    EXPECT_EQ(Middle->Align, QString());
}

// A two-column paper whose right column holds a figure's two captions side by side: the
// captions are no third column of the page, which stays a page of two.
TEST(PdfPageAssembly, CaptionsSideBySideInAColumnMakeNoColumnOfThePage) {
    const auto Prose = [](const QString& Name, int Chars, double X, double Y) {
        QString Text = Name + QStringLiteral(" words");
        while (Text.size() < Chars) {
            Text += QStringLiteral(" words");
        }
        return PageElement{Y, "line", make_text_line(Text.left(Chars), X, Y, 9), false};
    };
    QList<PageElement> Elements;
    QStringList Expected;
    QStringList Right;
    for (int Row = 0; Row < 17; ++Row) {
        const double Y = 700 - 11 * Row;
        Elements.append(Prose("L" + QString::number(Row), 50, 72, Y));
        Expected.append("L" + QString::number(Row));
        if (Row < 14) {
            Elements.append(Prose("R" + QString::number(Row), 50, 320, Y + 0.4));
            Right.append("R" + QString::number(Row));
        } else {
            Elements.append(Prose("a" + QString::number(Row), 24, 320, Y + 0.4));
            Elements.append(Prose("b" + QString::number(Row), 24, 450, Y + 0.2));
            Right << "a" + QString::number(Row) << "b" + QString::number(Row);
        }
    }
    Expected.append(Right);
    QStringList Order;
    for (const PageElement& Element : _reading_order(Elements, 612)) {
        Order.append(std::get<PdfLinePtr>(Element.Payload)->Text().section(u' ', 0, 0));
    }
    EXPECT_EQ(Order, Expected);
}
