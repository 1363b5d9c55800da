#include <gtest/gtest.h>
#include <QSpacerItem>
#include <QWidget>

#include "widgets/wrap_flow_layout.h"

namespace {

QSpacerItem* item(int Width, int Height) {
    return new QSpacerItem(Width, Height, QSizePolicy::Fixed, QSizePolicy::Fixed);
}

}  // namespace

// Three 40 × 20 items with spacing 6 end exactly on pixel 132. A row keeps an item only
// while one pixel of the rectangle is left to its right, so 133 px holds all three and
// 132 px already wraps the third.
TEST(WrapFlowLayout, WrapsWhenAnItemWouldReachTheFarEdge) {
    WrapFlowLayout Layout(nullptr, 0, 6);
    for (int Index = 0; Index < 3; ++Index) {
        Layout.addItem(item(40, 20));
    }
    EXPECT_EQ(Layout.heightForWidth(133), 20);
    EXPECT_EQ(Layout.heightForWidth(132), 46);

    // Placed relative to the rectangle's corner; the height leaves the corner's y out.
    Layout.setGeometry(QRect(10, 5, 132, 100));
    EXPECT_EQ(Layout.itemAt(0)->geometry(), QRect(10, 5, 40, 20));
    EXPECT_EQ(Layout.itemAt(1)->geometry(), QRect(56, 5, 40, 20));
    EXPECT_EQ(Layout.itemAt(2)->geometry(), QRect(10, 31, 40, 20));
    Layout.setGeometry(QRect(10, 5, 133, 100));
    EXPECT_EQ(Layout.itemAt(2)->geometry(), QRect(102, 5, 40, 20));
}

TEST(WrapFlowLayout, RowsAtNarrowWidthsAndZeroHeightItems) {
    const struct {
        const char* Name;
        QList<QSize> Items;
        int Width;
        int Height;
    } Cases[] = {
        {"empty", {}, 100, 0},
        {"one item per row when nothing fits", {{50, 10}, {50, 30}, {50, 10}}, 20, 10 + 6 + 30 + 6 + 10},
        {"width 0", {{5, 10}, {5, 10}}, 0, 26},
        {"negative width", {{5, 10}, {5, 10}}, -5, 26},
        // A zero-height item never opens a row, so the wide item after it stays beside it.
        {"zero-height start", {{30, 0}, {200, 10}}, 100, 10},
        {"zero-height item shares the next row", {{5, 10}, {5, 0}, {5, 12}}, 0, 10 + 6 + 12},
    };
    for (const auto& Case : Cases) {
        WrapFlowLayout Layout(nullptr, 0, 6);
        for (const QSize& Size : Case.Items) {
            Layout.addItem(item(Size.width(), Size.height()));
        }
        EXPECT_EQ(Layout.heightForWidth(Case.Width), Case.Height) << Case.Name;
    }
}

TEST(WrapFlowLayout, ItemListAndReportedSizes) {
    QWidget Holder;
    auto* Layout = new WrapFlowLayout(&Holder, 5, 6);
    EXPECT_EQ(Holder.layout(), Layout);
    EXPECT_EQ(Layout->contentsMargins(), QMargins(5, 5, 5, 5));
    // Empty: the invalid size plus the margins.
    EXPECT_EQ(Layout->minimumSize(), QSize(9, 9));

    Layout->addItem(item(40, 10));
    Layout->addItem(item(20, 30));
    EXPECT_EQ(Layout->count(), 2);
    // The widest by the tallest item, never the whole row.
    EXPECT_EQ(Layout->minimumSize(), QSize(50, 40));
    EXPECT_EQ(Layout->sizeHint(), QSize(50, 40));
    EXPECT_TRUE(Layout->hasHeightForWidth());
    EXPECT_EQ(Layout->expandingDirections(), Qt::Orientations());

    EXPECT_EQ(Layout->itemAt(-1), nullptr);
    EXPECT_EQ(Layout->itemAt(2), nullptr);
    EXPECT_EQ(Layout->takeAt(2), nullptr);
    EXPECT_EQ(Layout->count(), 2);
    QLayoutItem* First = Layout->itemAt(0);
    QLayoutItem* Taken = Layout->takeAt(0);
    EXPECT_EQ(Taken, First);
    EXPECT_EQ(Layout->count(), 1);
    EXPECT_EQ(Layout->itemAt(0)->sizeHint(), QSize(20, 30));
    delete Taken;

    // Without a parent the margin is not applied.
    WrapFlowLayout Loose(nullptr, 5, 6);
    EXPECT_NE(Loose.contentsMargins(), QMargins(5, 5, 5, 5));
    EXPECT_EQ(Loose.spacing(), 6);
}
