#include <gtest/gtest.h>
#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest/QTest>
#include <memory>

#include "widgets/flow_layout.h"

namespace {

QWidget* block(int Width, int Height = 30) {
    auto* Widget = new QWidget;
    Widget->setFixedSize(Width, Height);
    return Widget;
}

// A bar of the given item widths, each 30 px high, laid out but never shown.
struct LooseBar {
    QWidget Owner;
    FlowLayout* Layout;
    QList<QWidget*> Items;

    explicit LooseBar(const QList<int>& Widths, bool IsLastItemRightAligned = false)
        : Layout(new FlowLayout(&Owner, DEFAULT_BAR_MARGINS, DEFAULT_ITEM_SPACING, DEFAULT_ROW_SPACING,
                                IsLastItemRightAligned)) {
        for (int Width : Widths) {
            Items.append(block(Width));
            Layout->addWidget(Items.last());
        }
    }
    void place(int Width) { Layout->setGeometry(QRect(0, 0, Width, Layout->heightForWidth(Width))); }
    QPoint at(int Index) const { return Items.at(Index)->geometry().topLeft(); }
};

// A window whose bar sits at the top of a vertical box, as on a screen.
struct BarWindow {
    QWidget Window;
    QWidget* BarWidget = new QWidget;
    FlowLayout* Layout = new FlowLayout(BarWidget);

    BarWindow() {
        auto* Outer = new QVBoxLayout(&Window);
        Outer->setContentsMargins(0, 0, 0, 0);
        apply_flow_size_policy(BarWidget);
        Outer->addWidget(BarWidget);
        Outer->addStretch(1);
    }
};

// Groups of three 30 px controls: 98 px without the separator, 103 px with it.
ToolbarGroup* group_of_three() {
    return build_toolbar_group({block(30, 20), block(30, 20), block(30, 20)});
}

// The bottom edge of the lowest placed item plus the bottom margin: the height the placed
// rows really need.
int placed_height(const QLayout& Layout) {
    int Bottom = 0;
    for (int Index = 0; Index < Layout.count(); ++Index) {
        const QWidget* Widget = Layout.itemAt(Index)->widget();
        if (Widget == nullptr || !Widget->isHidden()) {
            Bottom = qMax(Bottom, Layout.itemAt(Index)->geometry().bottom() + 1);
        }
    }
    return Bottom + Layout.contentsMargins().bottom();
}

// True when no row of the bar starts with a shown separator and every group beside
// another item shows its separator.
bool separators_follow_rows(const QList<ToolbarGroup*>& Groups) {
    for (const ToolbarGroup* Group : Groups) {
        const bool IsRowStart = Group->x() == DEFAULT_BAR_MARGINS.left();
        if (Group->separator->isHidden() != IsRowStart) {
            return false;
        }
    }
    return true;
}

}  // namespace

// With the default margins a 200 px bar has its inner edge at 192: an item that ends
// there stays on the row, one a pixel wider opens a second row, and an item wider than
// the row overflows from the left edge of a row of its own.
TEST(FlowLayout, BreaksRowsOnlyPastTheInnerRightEdge) {
    const struct {
        const char* Name;
        QList<int> Widths;
        int Height;
        QList<QPoint> Positions;
    } Cases[] = {
        {"three of 90", {90, 90, 90}, 72, {{8, 4}, {102, 4}, {8, 38}}},
        {"ends on the inner edge", {90, 90}, 38, {{8, 4}, {102, 4}}},
        {"a pixel wider", {90, 91}, 72, {{8, 4}, {8, 38}}},
        {"wider than the row, first", {250, 20}, 72, {{8, 4}, {8, 38}}},
        {"wider than the row, second", {20, 250}, 72, {{8, 4}, {8, 38}}},
    };
    for (const auto& Case : Cases) {
        LooseBar Bar(Case.Widths);
        EXPECT_EQ(Bar.Layout->heightForWidth(200), Case.Height) << Case.Name;
        Bar.place(200);
        for (int Index = 0; Index < Case.Positions.size(); ++Index) {
            EXPECT_EQ(Bar.at(Index), Case.Positions.at(Index)) << Case.Name << " item " << Index;
        }
    }
}

TEST(FlowLayout, SizesAndItemList) {
    FlowLayout Empty;
    EXPECT_EQ(Empty.sizeHint(), QSize(16, 8));
    EXPECT_EQ(Empty.minimumSize(), QSize(16, 8));
    EXPECT_EQ(Empty.heightForWidth(500), 8);
    EXPECT_EQ(Empty.itemAt(-1), nullptr);
    EXPECT_EQ(Empty.takeAt(0), nullptr);

    LooseBar Bar({40, 120, 60});
    // Minimum: the widest item only. Hint: everything on one row with two gaps.
    EXPECT_EQ(Bar.Layout->minimumSize(), QSize(120 + 16, 30 + 8));
    EXPECT_EQ(Bar.Layout->sizeHint(), QSize(40 + 120 + 60 + 2 * 4 + 16, 30 + 8));
    EXPECT_EQ(Bar.Layout->expandingDirections(), Qt::Orientations());
    EXPECT_EQ(Bar.Layout->itemAt(3), nullptr);
    std::unique_ptr<QLayoutItem> Taken(Bar.Layout->takeAt(1));
    EXPECT_EQ(Taken->widget(), Bar.Items.at(1));
    EXPECT_EQ(Bar.Layout->count(), 2);
}

// A hidden widget is not placed and takes no room, though the one-row hint still counts
// the gap beside it.
TEST(FlowLayout, HiddenWidgetLeavesNoGap) {
    LooseBar Bar({40, 50, 60});
    Bar.Items.at(1)->hide();
    Bar.place(300);
    EXPECT_EQ(Bar.at(0), QPoint(8, 4));
    EXPECT_EQ(Bar.at(2), QPoint(8 + 40 + 4, 4));
    EXPECT_EQ(Bar.Layout->sizeHint().width(), 16 + 40 + 60 + 2 * 4);
    // Only 40 and 60 have to fit: 8 + 40 + 4 + 60 = 112.
    EXPECT_EQ(Bar.Layout->heightForWidth(112 + 8), 38);
}

TEST(FlowLayout, RightAlignedLastItem) {
    const struct {
        const char* Name;
        QList<int> Widths;
        bool IsLastHidden;
        QPoint Last;  // of the last shown item
    } Cases[] = {
        {"fits: flush right", {50, 40}, false, {192 - 40, 4}},
        {"does not fit: left edge of a new row", {150, 40}, false, {8, 38}},
        {"only item: left edge", {40}, false, {8, 4}},
        {"hidden last item passes it on", {50, 40, 30}, true, {192 - 40, 4}},
    };
    for (const auto& Case : Cases) {
        LooseBar Bar(Case.Widths, true);
        if (Case.IsLastHidden) {
            Bar.Items.last()->hide();
        }
        Bar.place(200);
        const int LastShown = static_cast<int>(Case.Widths.size()) - (Case.IsLastHidden ? 2 : 1);
        EXPECT_EQ(Bar.at(LastShown), Case.Last) << Case.Name;
        EXPECT_EQ(Bar.at(0), QPoint(8, 4)) << Case.Name;
    }
}

// A long command bar must not hold its window wider than its widest control: at that
// width every button still lies inside the bar, and the parent grants the wrapped rows.
TEST(FlowLayout, LongBarNeverForcesItsWindowWider) {
    BarWindow Bar;
    FlowLayout* Layout = Bar.Layout;
    QWidget* BarWidget = Bar.BarWidget;
    QWidget& Window = Bar.Window;
    QList<QPushButton*> Buttons;
    int Widest = 0;
    for (int Index = 0; Index < 40; ++Index) {
        Buttons.append(new QPushButton(QStringLiteral("Command %1%2").arg(Index).arg(QString(Index % 7, u'w'))));
        Layout->addWidget(Buttons.last());
        Widest = qMax(Widest, Buttons.last()->sizeHint().width());
    }
    EXPECT_LE(Window.minimumSizeHint().width(), Widest + 16);

    // The window asks for the height of the wrapped rows at that width.
    Window.resize(Widest + 16, Window.heightForWidth(Widest + 16));
    Window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window));
    QApplication::processEvents();
    EXPECT_EQ(Window.width(), Widest + 16);
    for (const QPushButton* Button : Buttons) {
        EXPECT_LE(Button->geometry().right(), BarWidget->width() - 1) << Button->text().toStdString();
        EXPECT_LE(Button->geometry().bottom(), BarWidget->height() - 1) << Button->text().toStdString();
    }
}

TEST(ToolbarGroup, SeparatorAndWidth) {
    auto Group = std::unique_ptr<ToolbarGroup>(group_of_three());
    ASSERT_NE(Group->separator, nullptr);
    EXPECT_EQ(Group->sizeHint().width(), 1 + 4 + 3 * 30 + 2 * 4);
    EXPECT_EQ(Group->hint_width_change(true), -5);
    Group->set_is_row_start(true);
    EXPECT_TRUE(Group->separator->isHidden());
    EXPECT_EQ(Group->sizeHint().width(), 3 * 30 + 2 * 4);
    EXPECT_EQ(Group->hint_width_change(true), 0);
    EXPECT_EQ(Group->hint_width_change(false), 5);
    Group->set_is_row_start(false);
    EXPECT_EQ(Group->sizeHint().width(), 103);

    ToolbarGroup Plain({block(30, 20)}, 0, false);
    EXPECT_EQ(Plain.separator, nullptr);
    Plain.set_is_row_start(false);
    EXPECT_EQ(Plain.sizeHint().width(), 30);
    EXPECT_EQ(Plain.hint_width_change(false), 0);

    // The separator alone: 1 px shown, nothing hidden (no spacing without a neighbour).
    ToolbarGroup Lone;
    EXPECT_EQ(Lone.hint_width_change(true), -1);
    Lone.set_is_row_start(true);
    EXPECT_EQ(Lone.sizeHint().width(), 0);

    // In an ordinary box layout nobody tells the group anything: the separator shows.
    QWidget Box;
    auto* BoxLayout = new QHBoxLayout(&Box);
    ToolbarGroup* Boxed = group_of_three();
    BoxLayout->addWidget(block(30));
    BoxLayout->addWidget(Boxed);
    Box.show();
    QApplication::processEvents();
    EXPECT_TRUE(Boxed->separator->isVisible());
}

// No row starts with a separator: a group that wraps hides its separator in the same
// pass, and shows it again when a wider bar brings it back beside another item.
TEST(ToolbarGroup, SeparatorsFollowRowStartsAsTheBarResizes) {
    BarWindow Bar;
    FlowLayout* Layout = Bar.Layout;
    QWidget* BarWidget = Bar.BarWidget;
    QWidget& Window = Bar.Window;
    QList<ToolbarGroup*> Groups;
    for (int Index = 0; Index < 4; ++Index) {
        Groups.append(group_of_three());
        Layout->addWidget(Groups.last());
    }
    Window.resize(600, 200);
    Window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window));
    QApplication::processEvents();
    EXPECT_TRUE(Groups.at(0)->separator->isHidden());
    EXPECT_EQ(Groups.at(3)->y(), Groups.at(0)->y());
    EXPECT_TRUE(separators_follow_rows(Groups));

    for (int Width : {250, 130, 600}) {
        Window.resize(Width, 200);
        QApplication::processEvents();
        EXPECT_TRUE(separators_follow_rows(Groups)) << Width;
        EXPECT_GE(BarWidget->height(), placed_height(*Layout)) << Width;
    }
    EXPECT_EQ(Groups.at(3)->y(), Groups.at(0)->y());
    EXPECT_FALSE(Groups.at(3)->separator->isHidden());
}

// Counts the layout requests a widget receives.
class LayoutRequestCounter : public QObject {
public:
    int Count = 0;

protected:
    bool eventFilter(QObject* /*Watched*/, QEvent* Event) override {
        if (Event->type() == QEvent::LayoutRequest) {
            ++Count;
        }
        return false;
    }
};

// The width at which a group fits beside its neighbour only without its separator. A
// group that showed its separator on the last pass wraps and hides it; the next pass
// must not bring it back beside the neighbour, or the bar would re-lay itself out
// forever. The measured height must also hold the rows that are placed.
TEST(ToolbarGroup, ResizeSettlesWhereOnlyTheSeparatorDecides) {
    BarWindow Bar;
    FlowLayout* Layout = Bar.Layout;
    QWidget* BarWidget = Bar.BarWidget;
    QWidget& Window = Bar.Window;
    ToolbarGroup* First = group_of_three();
    ToolbarGroup* Second = group_of_three();
    Layout->addWidget(First);
    Layout->addWidget(Second);
    Window.resize(400, 200);
    Window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window));
    QApplication::processEvents();
    ASSERT_FALSE(Second->separator->isHidden());

    // 8 + 98 + 4 + 98 + 8 = 216 holds the second group only without its separator.
    LayoutRequestCounter Counter;
    BarWidget->installEventFilter(&Counter);
    Window.resize(218, 200);
    for (int Pass = 0; Pass < 5; ++Pass) {
        QApplication::processEvents();
    }
    Counter.Count = 0;
    QApplication::processEvents();
    EXPECT_EQ(Counter.Count, 0);
    // The second row of 20 px groups: 4 + 20 + 4.
    EXPECT_EQ(Second->pos(), QPoint(8, 28));
    EXPECT_TRUE(Second->separator->isHidden());
    EXPECT_GE(BarWidget->height(), placed_height(*Layout));
}

// The measuring pass answers the height of the rows the next placing pass makes at that
// width, whatever separators the last placing pass left, going narrower and wider.
TEST(ToolbarGroup, MeasuredHeightMatchesPlacedRows) {
    QWidget Owner;
    auto* Layout = new FlowLayout(&Owner);
    Layout->addWidget(block(70, 20));
    for (int Index = 0; Index < 4; ++Index) {
        Layout->addWidget(group_of_three());
    }
    Layout->addWidget(block(45, 20));
    QList<int> Widths;
    for (int Width = 520; Width >= 100; Width -= 3) {
        Widths.append(Width);
    }
    for (int Width = 100; Width <= 520; Width += 7) {
        Widths.append(Width);
    }
    for (int Width : Widths) {
        const int Measured = Layout->heightForWidth(Width);
        Layout->setGeometry(QRect(0, 0, Width, Measured));
        ASSERT_EQ(Measured, placed_height(*Layout)) << Width;
    }
}
