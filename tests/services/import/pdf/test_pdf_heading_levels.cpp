/*
 * Checks how the PDF import decides which lines are headings and at what level. The median line
 * size of the pages serves as the body size, larger sizes are mapped to levels, and a line is then
 * judged by its name, number, size and boldness against that map. The map and line tests take a
 * body size written by hand, so a wrong median does not make them fail as well. The last two tests
 * deal with headings that wrap: one judges a single line while blocks are still being gathered,
 * the other joins neighbours in a finished list of blocks.
 */
#include <gtest/gtest.h>

#include "pdf_page_records.h"
#include "services/import/base/imported_text.h"
#include "services/import/pdf/pdf_heading_levels.h"

using namespace proposal_import;

namespace {

// One page of one-run lines of the given sizes, each with Words words.
PdfPageLayout sized_page(const QList<std::pair<double, int>>& SizeCounts, int Words = 2) {
    QList<PdfLinePtr> Lines;
    double Y = 800.0;
    // Groups run down the page at one pitch of 20 points and one left edge, so size is the only
    // thing that tells their lines apart.
    for (const auto& [Size, Count] : SizeCounts) {
        for (int Index = 0; Index < Count; ++Index) {
            Lines.append(make_text_line(QStringList(Words, QStringLiteral("Word")).join(u' '), 72, Y, Size));
            Y -= 20.0;
        }
    }
    return make_page(Lines);
}

// Text goes into both PlainText and Html, so a joined heading can be checked in each. Blocks left
// at the default style count as alike; a test passes another style to keep two headings apart.
Block heading_block(const QString& Text, int Level, const QString& Style = QStringLiteral("s")) {
    Block Made;
    Made.Kind = QStringLiteral("heading");
    Made.Level = Level;
    Made.Style = Style;
    Made.PlainText = Text;
    Made.Html = Text;
    return Made;
}

}  // namespace

TEST(PdfHeadingLevels, BodySizeIsTheMedianOfVisibleLines) {
    // The sizes 10, 10, 10, 12 and 18 have 10 in the middle, where their average would be 12: a
    // few large headings do not raise the body size.
    EXPECT_EQ(_body_point_size({sized_page({{10, 3}, {12, 1}, {18, 1}})}), 10.0);
    // Lines of all pages are pooled. 10, 10, 11, 11 is an even count, so the two middle sizes are
    // averaged to 10.5.
    EXPECT_EQ(_body_point_size({sized_page({{10, 2}}), sized_page({{11, 2}})}), 10.5);
    PdfPageLayout Blank = sized_page({});
    // A line of spaces set at 30 points is not counted, which leaves no sizes at all: the body
    // size is then 0.0 and the map stays empty.
    Blank.Lines.append(make_text_line(QStringLiteral("  "), 72, 700, 30));
    EXPECT_EQ(_body_point_size({Blank}), 0.0);
    EXPECT_TRUE(_heading_size_levels({Blank}, 0.0).isEmpty());
}

TEST(PdfHeadingLevels, SizeMapCountsFromTheMostFrequentHeadingSize) {
    struct MapCase {
        QList<std::pair<double, int>> SizeCounts;
        HeadingSizeLevels Expected;
    };
    // In the first case 14 is the most frequent size above the body's, with 5 lines, so it is
    // level 1; the larger 16 shares that level, and 12 and 11.5 step down to 2 and 3. In the
    // second, 14 and 16 tie and the smaller is the base; were it 16, 14 would be level 2. In the
    // third, 15 is the sixth size counted from 20, and 14 stays at 6 because levels go no deeper.
    const MapCase Cases[] = {
        {{{10, 20}, {16, 3}, {14, 5}, {12, 2}, {11.5, 1}}, {{16, 1}, {14, 1}, {12, 2}, {11.5, 3}}},
        {{{10, 20}, {14, 4}, {16, 4}}, {{14, 1}, {16, 1}}},
        {{{10, 20}, {20, 5}, {19, 1}, {18, 1}, {17, 1}, {16, 1}, {15, 1}, {14, 1}},
         {{20, 1}, {19, 2}, {18, 3}, {17, 4}, {16, 5}, {15, 6}, {14, 6}}},
        // 10 × 1.12 is a little above 11.2 in double precision.
        {{{10, 20}, {11.2, 3}, {11.3, 1}}, {{11.3, 1}}},
        {{{10, 20}}, {}},
    };
    for (const MapCase& Case : Cases) {
        const QList<PdfPageLayout> Pages{sized_page(Case.SizeCounts)};
        EXPECT_EQ(_heading_size_levels(Pages, 10.0), Case.Expected) << Case.SizeCounts.size();
    }
    // A line of 15 words is never counted; one of 14 is.
    EXPECT_TRUE(_heading_size_levels({sized_page({{16, 1}}, 15)}, 10.0).isEmpty());
    EXPECT_EQ(_heading_size_levels({sized_page({{16, 1}}, 14)}, 10.0), (HeadingSizeLevels{{16, 1}}));
}

TEST(PdfHeadingLevels, HeadingTestDecidesByNameNumberSizeThenBold) {
    struct LevelCase {
        QString Text;
        double Size;
        bool Bold;
        // No value means that the line is not a heading.
        std::optional<int> Expected;
    };
    // 11 points is not in the map, so a level for a line of that size has to come from its name,
    // its number or its boldness.
    const HeadingSizeLevels Levels{{16, 1}, {14, 1}, {12, 2}};
    // A number's depth outranks the other signs: "4.1 Budget" at 14 points is level 2 although its
    // size and its name each give 1. Bold type at 11 points, with no name or number to go by,
    // gives 1 for capitals and 2 otherwise.
    const LevelCase Cases[] = {
        {"Our approach", 16, false, 1},
        {"Our approach", 12, false, 2},
        {"Our approach", 11, false, std::nullopt},
        {"Our approach", 11, true, 2},
        {"BACKGROUND", 11, true, 1},
        {"ANNEX 2", 11, true, 1},
        {"Partners, donors", 11, true, 2},  // bold at body size: a comma does not matter
        {"partners and donors", 11, true, 2},
        {"Partners, donors", 16, true, std::nullopt},  // heading-sized: a comma rules it out
        {"partners and donors", 16, true, std::nullopt},
        {"info@ngo.org", 16, false, std::nullopt},
        {"Our approach.", 16, false, std::nullopt},
        {"Our approach:", 16, false, 1},
        {"123456", 11, true, std::nullopt},  // a page number
        // A rule or an ornament between parts, however set.
        {"-------------------------", 16, true, std::nullopt},
        {"* * *", 11, true, std::nullopt},
        {"Budget", 11, false, 1},  // a standard section in any type
        {"General Objective", 11, false, 2},
        {"3. Budget", 11, false, 1},
        {"3.1 Our approach", 11, true, 2},
        // A sub-section numbered n.m keeps its depth, also when it bears a standard name.
        {"2.2 Approach", 11, true, 2},
        {"4.1 Budget", 14, false, 2},
        {"3.1.2 Our approach", 16, false, 3},
        {"1. Train teachers.", 11, true, 1},  // a numbered heading may end a sentence
        // In body type a number is an item of a numbered list.
        {"1. Train teachers.", 11, false, std::nullopt},
        {"1. Train teachers", 11, false, std::nullopt},
        {"Page 3 of 12", 16, false, std::nullopt},
        {QStringList(15, "Word").join(u' '), 16, true, std::nullopt},
        {QStringList(14, "Word").join(u' '), 16, false, 1},
    };
    for (const LevelCase& Case : Cases) {
        RunLook Look;
        Look.IsBold = Case.Bold;
        const PdfLinePtr Line = make_text_line(Case.Text, 72, 700, Case.Size, Look);
        EXPECT_EQ(_pdf_heading_level(*Line, Case.Text, 10.0, Levels), Case.Expected)
            << Case.Text.toStdString() << " " << Case.Size << " " << Case.Bold;
    }
    // No size test without a body size.
    EXPECT_EQ(_pdf_heading_level(*make_text_line("Our approach", 72, 700, 16), "Our approach", 0.0, Levels),
              std::nullopt);
    // Two columns on one line are never a heading.
    RunLook Bold;
    Bold.IsBold = true;
    // Bold 11-point words would pass as a level 2 heading, as "Our approach" does above; the wide
    // gap between the runs at 72 and 300 is what rules this line out.
    const PdfLinePtr TwoColumns =
        make_pdf_line({make_pdf_run("Item", 72, 11, Bold), make_pdf_run("Cost", 300, 11, Bold)}, 700);
    EXPECT_EQ(_pdf_heading_level(*TwoColumns, "ItemCost", 10.0, Levels), std::nullopt);
}

TEST(PdfHeadingLevels, ContinuationCarriesTheHeadingInItsOwnLook) {
    const PdfLinePtr Line = make_text_line("of the project", 72, 680, 16);
    // The style is built from the line's own runs, so the open heading matches the line exactly
    // and each check below changes one condition at a time.
    const QString Style = _text_block("heading", _pdf_runs(*Line, {})).Style;
    const QList<Block> Open{heading_block("Goals", 1, Style)};
    // The line continues the heading because that is the last block, no paragraph is buffered, the
    // styles agree and the text starts in lower case. It takes over the heading's level, 1.
    EXPECT_EQ(_heading_continuation_level(Open, {}, *Line, "of the project", {}), 1);

    RunLook Red;
    Red.Color = "#ff0000";
    const PdfLinePtr RedLine = make_text_line("of the project", 72, 680, 16, Red);
    EXPECT_EQ(_heading_continuation_level(Open, {}, *RedLine, "of the project", {}), std::nullopt);
    // A colon closes a heading, so nothing after it can continue it.
    EXPECT_EQ(_heading_continuation_level({heading_block("Goals:", 1, Style)}, {}, *Line, "of the project", {}),
              std::nullopt);
    // A line already waiting in the paragraph buffer stands between the heading and this line.
    EXPECT_EQ(_heading_continuation_level(Open, {Line}, *Line, "of the project", {}), std::nullopt);
    // A capital starts something new.
    EXPECT_EQ(_heading_continuation_level(Open, {}, *Line, "Of the project", {}), std::nullopt);
    EXPECT_EQ(_heading_continuation_level({}, {}, *Line, "of the project", {}), std::nullopt);
}

TEST(PdfHeadingLevels, WrappedHeadingsJoinIntoTheFirst) {
    Block Body;
    Body.Kind = "paragraph";
    Body.PlainText = "body";
    Block First = heading_block("Building the", 1);
    // Only the first part gets a page number, so the merged block shows whether it keeps the first
    // part's fields.
    First.SourcePage = 2;
    // Nine blocks become seven, as only the first three join. After them a join is stopped in turn
    // by a capital, a different level, another capital, a colon at the end of the block before, a
    // different style, and a block that is no heading.
    const QList<Block> Given{First,
                             heading_block("community centre", 1),
                             heading_block("of the valley", 1),
                             heading_block("Next heading", 1),
                             heading_block("of another level", 2),
                             heading_block("Ends here:", 2),
                             heading_block("not joined", 2),
                             heading_block("other style", 2, "t"),
                             Body};
    const QList<Block> Merged = _merge_wrapped_headings(Given);
    QStringList Texts;
    for (const Block& Each : Merged) {
        Texts.append(Each.PlainText);
    }
    EXPECT_EQ(Texts, (QStringList{"Building the community centre of the valley", "Next heading", "of another level",
                                  "Ends here:", "not joined", "other style", "body"}));
    EXPECT_EQ(Merged.first().Html, QStringLiteral("Building the community centre of the valley"));
    EXPECT_EQ(Merged.first().SourcePage, 2);
    // The joined text must go into a new list, with the caller's blocks left as they were.
    EXPECT_EQ(Given.first().PlainText, QStringLiteral("Building the"));
}
