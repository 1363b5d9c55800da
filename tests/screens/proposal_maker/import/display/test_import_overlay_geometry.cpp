#include <gtest/gtest.h>

#include "screens/proposal_maker/import/display/import_overlay_geometry.h"

TEST(ImportOverlayGeometry, ReadingSkeletonColumnAndRows) {
    struct Case {
        QSizeF Overlay;
        double Left, Width;
        qsizetype Bars;
        double LastTop, LastBottom;
    };
    const Case Cases[] = {
        {{900, 800}, 130, 640, 14, 428, 440},  // the whole pattern
        {{600, 800}, 40, 520, 14, 428, 440},
        {{900, 400}, 130, 640, 11, 358, 374},  // stops before entry 15, whose top 384 > 370
        {{900, 458}, 130, 640, 14, 428, 440},  // just tall enough for all of it
    };
    for (const Case& Each : Cases) {
        SCOPED_TRACE(testing::Message() << Each.Overlay.width() << "x" << Each.Overlay.height());
        const QList<SkeletonBar> Bars = skeleton_bars(Each.Overlay);
        ASSERT_EQ(Bars.size(), Each.Bars);
        EXPECT_EQ(Bars.first().Row, QRectF(Each.Left, 70, Each.Width, 22));
        EXPECT_EQ(Bars.first().Bar, QRectF(Each.Left, 70, Each.Width * 0.55, 22));
        EXPECT_EQ(Bars.last().Bar.top(), Each.LastTop);
        EXPECT_EQ(Bars.last().Bar.bottom(), Each.LastBottom);
    }
    EXPECT_EQ(skeleton_bars({900, 800})[1].Bar.top(), 120.0);  // after the gap
}

TEST(ImportOverlayGeometry, PillSpinnerCaretAndProgress) {
    // The pill: centred, 18 px above the bottom; the text area is the label plus 2 px.
    const PillGeometry Wide = pill_geometry({800, 600}, 200, 16);
    EXPECT_EQ(Wide.Pill, QRectF(274, 544, 252, 38));
    EXPECT_EQ(Wide.Spin, QRectF(288, 554, 14, 14));
    EXPECT_EQ(Wide.Text.width(), 202.0);
    EXPECT_EQ(Wide.Track, QRectF(293, 576, 214, 3));
    // Narrower than the label's advance + 76: 12 px from each side.
    const PillGeometry Narrow = pill_geometry({200, 600}, 300, 16);
    EXPECT_EQ(Narrow.Pill.left(), 12.0);
    EXPECT_EQ(Narrow.Pill.width(), 176.0);

    for (const auto& [Frame, Alpha] : {std::pair{0, 210}, {12, 90}, {24, 210}, {6, 150}}) {
        EXPECT_EQ(caret_alpha(Frame), Alpha) << Frame;
    }
    for (const auto& [Frame, Angle] : {std::pair{0, 0}, {1, -384}, {15, 0}}) {
        EXPECT_EQ(spinner_start_angle(Frame), Angle) << Frame;
    }

    const QRectF Track(10, 50, 140, 3);
    struct Case {
        int Frame, Done, Total, Writing;
        QRectF Piece;
    };
    const Case Cases[] = {
        {0, 5, 14, 3, QRectF(10, 50, 140 * 6.5 / 14, 3)},
        {0, 5, 14, 0, QRectF(10, 50, 140 * 5.5 / 14, 3)},
        {0, 14, 14, 2, QRectF(10, 50, 140, 3)},  // never past the end
        {0, 3, 0, 0, QRectF(10, 50, 42, 3)},     // indeterminate: at the left end, 30 %
        {18, 3, 0, 0, QRectF(10 + 182 * 0.5 - 42, 50, 42, 3)},
        {35, 3, 0, 0, QRectF(10 + 182 * 35 / 36.0 - 42, 50, 150 - (10 + 182 * 35 / 36.0 - 42), 3)},
    };
    for (const Case& Each : Cases) {
        const QRectF Piece = progress_piece(Track, Each.Frame, Each.Done, Each.Total, Each.Writing);
        EXPECT_NEAR(Piece.left(), Each.Piece.left(), 1e-9) << Each.Frame << " " << Each.Total;
        EXPECT_NEAR(Piece.width(), Each.Piece.width(), 1e-9) << Each.Frame << " " << Each.Total;
        EXPECT_EQ(Piece.top(), 50.0);
        EXPECT_EQ(Piece.height(), 3.0);
    }
}

TEST(ImportOverlayGeometry, ChipBesideItsHeading) {
    const QSize Overlay(800, 600);
    // 10 px after the caret, centred on a 30 px line.
    EXPECT_EQ(chip_rect(QRect(100, 200, 1, 30), 80, 16, Overlay), QRect(110, 205, 94, 20));
    // A heading ending near the right edge: 6 px from the edge, over the text if need be.
    EXPECT_EQ(chip_rect(QRect(760, 200, 1, 16), 80, 16, Overlay)->left(), 800 - 94 - 6);
    // A line lower than the chip: aligned with its top.
    EXPECT_EQ(chip_rect(QRect(100, 200, 1, 10), 80, 16, Overlay)->top(), 200);
    EXPECT_TRUE(chip_rect(QRect(100, -30, 1, 16), 80, 16, Overlay).has_value());  // drawn, cut off
    EXPECT_FALSE(chip_rect(QRect(100, -31, 1, 16), 80, 16, Overlay).has_value());
    EXPECT_FALSE(chip_rect(QRect(100, 601, 1, 16), 80, 16, Overlay).has_value());
}

// Neither the pill nor a chip lies over the writer's line: the pill goes to the top (also
// from the lines just typed and the page's controls, where the view leaves room), a chip is
// left out while the caret is on its line.
TEST(ImportOverlayGeometry, TheWritersLineStaysClear) {
    const QSizeF Size(800, 600);
    struct Case {
        const char* Name;
        std::optional<QRect> Line;
        double PillTop;
        QList<QRect> AlsoClear = {};
    };
    const Case Cases[] = {
        {"no line given", std::nullopt, 544},
        {"a line higher up", QRect(0, 300, 800, 22), 544},
        {"typing at the bottom of the view", QRect(0, 550, 800, 22), 18},
        {"a line across the whole view", QRect(0, 0, 800, 600), 544},
        {"the lines just typed reach the bottom place", QRect(0, 590, 800, 22), 18, {QRect(0, 536, 800, 76)}},
        {"a control where the pill would stand", QRect(0, 300, 800, 22), 18, {QRect(300, 550, 200, 28)}},
        {"both places taken: the farther from the caret", QRect(0, 100, 800, 22), 544, {QRect(0, 0, 800, 600)}},
        {"both places taken, the caret low", QRect(0, 480, 800, 22), 18, {QRect(0, 0, 800, 600)}},
        {"the caret's line wins over a control", QRect(0, 20, 800, 22), 544, {QRect(300, 550, 200, 28)}},
    };
    for (const Case& Each : Cases) {
        const PillGeometry Geometry = pill_geometry(Size, 200, 16, Each.Line, Each.AlsoClear);
        EXPECT_EQ(Geometry.Pill.top(), Each.PillTop) << Each.Name;
        EXPECT_EQ(Geometry.Track.top() - Geometry.Pill.top(), 32.0) << Each.Name;  // moves whole
    }
    const QSize Overlay(800, 600);
    EXPECT_FALSE(chip_rect(QRect(100, 200, 1, 30), 80, 16, Overlay, QRect(0, 198, 800, 34)).has_value());
    EXPECT_EQ(chip_rect(QRect(100, 200, 1, 30), 80, 16, Overlay, QRect(0, 260, 800, 34)), QRect(110, 205, 94, 20));
}

TEST(ImportOverlayGeometry, CentredCropKeepsTheBoxProportions) {
    const QSize Box(240, 160);
    EXPECT_EQ(centred_crop({1000, 500}, Box), QRect(125, 0, 750, 500));  // sides cut
    EXPECT_EQ(centred_crop({400, 800}, Box), QRect(0, 267, 400, 266));   // top and bottom cut
    EXPECT_EQ(centred_crop({480, 320}, Box), QRect(0, 0, 480, 320));     // nothing cut
}
