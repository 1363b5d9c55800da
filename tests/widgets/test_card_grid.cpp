#include <gtest/gtest.h>
#include <QApplication>
#include <QGridLayout>
#include <QPointer>
#include <QtTest/QTest>

#include "widgets/card_grid.h"

namespace {

QList<QWidget*> new_cards(int Count) {
    QList<QWidget*> Cards;
    for (int Index = 0; Index < Count; ++Index) {
        Cards.append(new QWidget);
    }
    return Cards;
}

// A grid on a shown holder, so a change of its width delivers a resize event at once.
struct ShownGrid {
    QWidget Holder;
    CardGrid* Grid = new CardGrid(&Holder);

    ShownGrid() { Holder.resize(1300, 600); }
    void set_width(int Width) {
        Holder.show();
        Grid->setGeometry(0, 0, Width, 500);
        QApplication::processEvents();
    }
    // Row and column of a card in the grid layout, or (-1, -1) when it is not in it.
    QPair<int, int> cell(QWidget* Card) const {
        auto* Layout = static_cast<QGridLayout*>(Grid->layout());
        const int Index = Layout->indexOf(Card);
        if (Index < 0) {
            return {-1, -1};
        }
        int Row = 0;
        int Column = 0;
        int RowSpan = 0;
        int ColumnSpan = 0;
        Layout->getItemPosition(Index, &Row, &Column, &RowSpan, &ColumnSpan);
        return {Row, Column};
    }
    int stretch(int Column) const { return static_cast<QGridLayout*>(Grid->layout())->columnStretch(Column); }
};

void drain_deferred_deletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace

// n columns begin at 300 n - 10 px, capped at four.
TEST(CardGrid, ColumnsFollowTheWidth) {
    ShownGrid Shown;
    EXPECT_EQ(Shown.Grid->column_count(), 0);
    const QList<QPair<int, int>> Cases{{0, 1}, {589, 1}, {590, 2}, {889, 2}, {890, 3}, {1189, 3}, {1190, 4}, {5000, 4}};
    for (const auto& [Width, Columns] : Cases) {
        Shown.set_width(Width);
        EXPECT_EQ(Shown.Grid->column_count(), Columns) << Width;
    }
}

TEST(CardGrid, SevenCardsAtThreeColumns) {
    ShownGrid Shown;
    Shown.set_width(900);
    const QList<QWidget*> Cards = new_cards(7);
    Shown.Grid->set_cards(Cards);
    QApplication::processEvents();
    const QList<QPair<int, int>> Cells{{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}, {2, 0}};
    for (int Index = 0; Index < Cards.size(); ++Index) {
        EXPECT_EQ(Shown.cell(Cards.at(Index)), Cells.at(Index)) << Index;
        EXPECT_EQ(Cards.at(Index)->parentWidget(), Shown.Grid);
        EXPECT_EQ(Cards.at(Index)->minimumWidth(), CARD_GRID_CARD_MIN_WIDTH_PX);
    }
    // Three equal columns; the last card alone at the left of the third row.
    EXPECT_EQ(Cards.at(0)->width(), Cards.at(2)->width());
    EXPECT_NEAR(Cards.at(0)->width(), (900 - 2 * 10) / 3, 1);
    EXPECT_EQ(Cards.at(6)->x(), 0);
    EXPECT_GT(Cards.at(6)->y(), Cards.at(3)->y());
}

// A resize that keeps the column count places nothing: a card the caller hid stays
// hidden. A new count places every card again and shows them.
TEST(CardGrid, PlacesAgainOnlyWhenTheColumnCountChanges) {
    ShownGrid Shown;
    Shown.set_width(700);
    const QList<QWidget*> Cards = new_cards(3);
    Shown.Grid->set_cards(Cards);
    QApplication::processEvents();
    Cards.at(0)->hide();
    Shown.set_width(880);
    EXPECT_EQ(Shown.Grid->column_count(), 2);
    EXPECT_TRUE(Cards.at(0)->isHidden());
    EXPECT_EQ(Shown.cell(Cards.at(2)), qMakePair(1, 0));
    Shown.set_width(900);
    EXPECT_FALSE(Cards.at(0)->isHidden());
    EXPECT_EQ(Shown.cell(Cards.at(2)), qMakePair(0, 2));

    // From four columns to two the unused columns lose their stretch.
    Shown.set_width(1200);
    Shown.set_width(600);
    EXPECT_EQ(Shown.stretch(0), 1);
    EXPECT_EQ(Shown.stretch(1), 1);
    EXPECT_EQ(Shown.stretch(2), 0);
    EXPECT_EQ(Shown.stretch(3), 0);
}

// Replaced cards leave the layout at once and are deleted by the event loop; a card
// handed over again is kept and placed.
TEST(CardGrid, SetCardsReplacesAndDisposes) {
    ShownGrid Shown;
    Shown.set_width(600);
    const QList<QWidget*> First = new_cards(2);
    QPointer<QWidget> Dropped = First.at(0);
    QPointer<QWidget> Kept = First.at(1);
    Shown.Grid->set_cards(First);

    QWidget* Added = new QWidget;
    QList<QWidget*> Second{Kept.data(), Added};
    Shown.Grid->set_cards(Second);
    Second.append(new QWidget(&Shown.Holder));  // the caller's list is not the grid's
    ASSERT_FALSE(Dropped.isNull());
    EXPECT_EQ(Shown.cell(Dropped), qMakePair(-1, -1));
    drain_deferred_deletes();
    EXPECT_TRUE(Dropped.isNull());
    ASSERT_FALSE(Kept.isNull());
    EXPECT_EQ(Shown.cell(Kept), qMakePair(0, 0));
    EXPECT_EQ(Shown.cell(Added), qMakePair(0, 1));
    EXPECT_EQ(Shown.Grid->cards(), (QList<QWidget*>{Kept.data(), Added}));

    // An empty set disposes of everything and still places (at the same width).
    QPointer<QWidget> AddedGuard = Added;
    Shown.Grid->set_cards({});
    drain_deferred_deletes();
    EXPECT_TRUE(Kept.isNull());
    EXPECT_TRUE(AddedGuard.isNull());
    EXPECT_TRUE(Shown.Grid->cards().isEmpty());
    EXPECT_EQ(Shown.Grid->column_count(), 2);
}
