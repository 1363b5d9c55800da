/*
 * Pins the geometry that turns drawing operands into boxes, cells, rules and placed pictures.
 * Points and boxes first go through a matrix, paths are then recognised as boxes or stroked rules,
 * and sizes are judged against the page they stand on. Column or row edges that nearly coincide
 * are merged, and pictures lying on one another are thinned out. Most cases come in pairs on
 * either side of a limit, so they also record whether the limit itself is included.
 */
#include <gtest/gtest.h>

#include "services/import/pdf_layout/layout_geometry.h"
#include "tests/services/import/pdf_layout/layout_samples.h"

using namespace pdf_layout_reader;

namespace {

// The corner is fixed at (100, 100) because the size tests look at width and height; the fields
// run left, lower, right, upper.
PdfRect box(double Width, double Height) {
    return {100.0, 100.0, 100.0 + Width, 100.0 + Height};
}

// The data is a filler of DataLength letters, since its length is what decides between two
// overlapping pictures.
PdfImage picture(double X, double Y, double Width, double Height, int DataLength) {
    return {0, QString(), X, Y, Width, Height, QString(DataLength, u'a')};
}

}  // namespace

TEST(LayoutGeometry, PointsAndBoxesMapThroughTheWholeMatrix) {
    EXPECT_EQ(_point({5, 5}, {2, 0, 0, 2, 10, 20}), QPointF(20, 30));
    // A quarter turn (a turned page's): x comes from y and y from x.
    EXPECT_EQ(_point({5, 7}, {0, 1, -1, 0, 10, 20}), QPointF(3, 25));
    // The corners (100, 50) and (300, 70) map to x = 595 - y and y = x, giving 545 and 525 across
    // and 100 and 300 up; the result must be put in ascending order again.
    EXPECT_EQ(_rect_from_box(100, 50, 200, 20, {0, 1, -1, 0, 595, 0}), (PdfRect{525, 100, 545, 300}));
    // An operand that is not a number gives the plain origin, without even the matrix's offset of
    // (10, 20).
    EXPECT_EQ(_point({QStringLiteral("x"), 5}, {2, 0, 0, 2, 10, 20}), QPointF(0, 0));
    EXPECT_EQ(_rect_from_box(100, 700, 200, -20, IDENTITY_MATRIX), (PdfRect{100, 680, 300, 700}));
    // Qt's writer and browsers flip y: the box still comes out with its lower edge first.
    EXPECT_EQ(_rect_from_box(10, 10, 50, 20, {1, 0, 0, -1, 0, 842}), (PdfRect{10, 812, 60, 832}));
}

TEST(LayoutGeometry, FourCornerPathsWithStraightSidesAreBoxes) {
    struct Case {
        const char* What;
        QList<QPointF> Path;
        std::optional<PdfRect> Expected;
    };
    // A closing point must lie less than 2 from the start on each axis, while a corner may be off
    // by exactly 2.0. The box spans the outermost points, hence 102 in the last case, and the
    // closing point may be absent.
    const QList<Case> Cases = {
        {"closing point 1.9 off", {{0, 0}, {100, 0}, {100, 50}, {0, 50}, {1.9, 1.9}}, PdfRect{0, 0, 100, 50}},
        {"closing point 2.0 off", {{0, 0}, {100, 0}, {100, 50}, {0, 50}, {2.0, 0}}, std::nullopt},
        {"six points", {{0, 0}, {50, 0}, {100, 0}, {100, 50}, {0, 50}, {0, 0}}, std::nullopt},
        {"crossing order", {{0, 0}, {100, 0}, {0, 50}, {100, 50}}, PdfRect{0, 0, 100, 50}},
        {"corner 2.5 off", {{0, 0}, {100, 0}, {102.5, 50}, {0, 50}}, std::nullopt},
        {"corner 2.0 off", {{0, 0}, {100, 0}, {102.0, 50}, {0, 50}}, PdfRect{0, 0, 102, 50}},
    };
    for (const Case& Entry : Cases) {
        EXPECT_EQ(_rect_from_path(Entry.Path), Entry.Expected) << Entry.What;
    }
}

TEST(LayoutGeometry, FilledBoxesAreSortedIntoCellsAndRulesOnA4) {
    struct Case {
        double Width;
        double Height;
        bool IsCell;
        bool IsRule;
    };
    // A cell is at least 16 × 7 and at most half the page high (421 of 842); its width limit falls
    // between 559 and 560. A rule is at most 8 high, and a height of 0 still counts. Heights from
    // 7 to 8 can be both, so the two answers are checked separately.
    const QList<Case> Cases = {
        {16.0, 7.0, true, false}, {15.9, 7.0, false, false}, {16.0, 6.9, false, false},  {560, 20, false, false},
        {559, 20, true, false},   {100, 421.0, true, false}, {100, 421.1, false, false}, {100, 7.5, true, true},
        {500, 4, false, true},    {500, 8.0, true, true},    {500, 8.1, true, false},    {39.9, 4, false, false},
        {584, 4, false, false},   {30, 4, false, false},     {570, 20, false, false},    {100, 0, false, true},
    };
    const PdfPageLayout Layout = a4_page();
    for (const Case& Entry : Cases) {
        EXPECT_EQ(_is_cell_sized(box(Entry.Width, Entry.Height), Layout), Entry.IsCell)
            << Entry.Width << "x" << Entry.Height;
        EXPECT_EQ(_is_rule_shaped(box(Entry.Width, Entry.Height), Layout), Entry.IsRule)
            << Entry.Width << "x" << Entry.Height;
    }
    PdfPageLayout Unsized;
    // Without a page size there is nothing to measure the upper limits against, so a huge box
    // still passes as a cell.
    EXPECT_TRUE(_is_cell_sized(box(5000, 5000), Unsized));
}

TEST(LayoutGeometry, StrokedRulesAreLongNearlyHorizontalSegments) {
    const PdfPageLayout Layout = a4_page();
    PdfGraphicsState State;
    State.LineWidth = 0.5;
    // The line width of 0.5 is raised to a least thickness of 0.6, and a state without colours
    // draws black.
    EXPECT_EQ(_stroked_rule({{50, 700}, {545, 700}}, State, Layout), (PdfRule{0, 50, 545, 700, 0.6, "#000000"}));
    // On this page 80 points is too short for a rule and 90 is long enough.
    EXPECT_EQ(_stroked_rule({{100, 700}, {180, 700}}, State, Layout), std::nullopt);
    EXPECT_NE(_stroked_rule({{100, 700}, {190, 700}}, State, Layout), std::nullopt);
    // A segment drawn from right to left counts too; a rise of up to 1 point is accepted and Y is
    // the middle, here (700 + 701) / 2.
    EXPECT_EQ(_stroked_rule({{300, 700}, {100, 701}}, State, Layout)->Y, 700.5);
    EXPECT_EQ(_stroked_rule({{100, 700}, {300, 701.01}}, State, Layout), std::nullopt);
    EXPECT_EQ(_stroked_rule({{100, 100}, {100, 700}}, State, Layout), std::nullopt);
    EXPECT_EQ(_stroked_rule({{100, 700}, {200, 700}, {300, 700}}, State, Layout), std::nullopt);
    // Unlike the cell test, a page without a size yields no rule at all.
    EXPECT_EQ(_stroked_rule({{100, 700}, {300, 700}}, State, PdfPageLayout()), std::nullopt);

    struct Case {
        double LineWidth;
        QString Stroke;
        QString Fill;
        double Thickness;
        QString Color;
    };
    // A line width of 0 becomes 1.0. The stroke colour comes first, then the fill colour, then
    // black.
    const QList<Case> Cases = {
        {0.0, "", "#ff0000", 1.0, "#ff0000"},
        {3.0, "", "", 3.0, "#000000"},
        {1.0, "#0000ff", "#ff0000", 1.0, "#0000ff"},
    };
    for (const Case& Entry : Cases) {
        PdfGraphicsState Styled;
        Styled.LineWidth = Entry.LineWidth;
        Styled.Stroke = Entry.Stroke;
        Styled.Color = Entry.Fill;
        const std::optional<PdfRule> Rule = _stroked_rule({{100, 700}, {300, 700}}, Styled, Layout);
        ASSERT_TRUE(Rule);
        EXPECT_EQ(Rule->Thickness, Entry.Thickness);
        EXPECT_EQ(Rule->Color, Entry.Color);
    }
}

TEST(LayoutGeometry, EdgesMergeAgainstTheLastKeptValue) {
    EXPECT_EQ(_merge_edges({20.0, 10.0, 12.0, 14.5}), (QList<double>{10.0, 14.5, 20.0}));
    // Distance is measured from the last edge kept, not the last one seen: 11.5 is dropped beside
    // 10, and 13 stays because it is 3 from 10, though only 1.5 from 11.5.
    EXPECT_EQ(_merge_edges({10.0, 11.5, 13.0, 20.0}), (QList<double>{10.0, 13.0, 20.0}));
    EXPECT_TRUE(_merge_edges({}).isEmpty());
}

TEST(LayoutGeometry, ThePictureWithLessDataUnderAnotherGoes) {
    const PdfImage Photo = picture(100, 500, 200, 150, 900);
    const PdfImage Shadow = picture(95, 495, 210, 160, 100);
    EXPECT_EQ(_drop_backing_images({Shadow, Photo}), (QList<PdfImage>{Photo}));
    const PdfImage HeavyShadow = picture(95, 495, 210, 160, 1000);
    // Data length decides, not size or order: with 1000 letters against 900 the larger picture
    // behind wins and the photo goes.
    EXPECT_EQ(_drop_backing_images({HeavyShadow, Photo}), (QList<PdfImage>{HeavyShadow}));

    // Two pictures 100 wide shifted by 40, 30 and 20 share 60, 70 and 80 percent of their area; 70
    // percent is not yet enough to drop one.
    const QList<QPair<double, int>> Offsets = {{40, 2}, {30, 2}, {20, 1}};
    for (const auto& [Offset, Kept] : Offsets) {
        EXPECT_EQ(_drop_backing_images({picture(0, 0, 100, 100, 10), picture(Offset, 0, 100, 100, 20)}).size(), Kept)
            << Offset;
    }
    const PdfImage First = picture(0, 0, 100, 100, 10);
    const PdfImage Second = picture(5, 5, 100, 100, 10);
    // With equal data the earlier picture stays.
    EXPECT_EQ(_drop_backing_images({First, Second}), (QList<PdfImage>{First}));
    // A picture of zero width has no area to share, so neither is dropped, although it holds more
    // data.
    EXPECT_EQ(_drop_backing_images({picture(0, 0, 0, 100, 50), First}).size(), 2);

    const PdfImage Low = picture(300, 100, 50, 50, 10);
    const PdfImage HighRight = picture(300, 600, 50, 50, 10);
    const PdfImage HighLeft = picture(100, 600, 50, 50, 10);
    // The result is ordered from the top of the page down, then from left to right, whatever the
    // input order.
    EXPECT_EQ(_drop_backing_images({Low, HighRight, HighLeft}), (QList<PdfImage>{HighLeft, HighRight, Low}));
}
