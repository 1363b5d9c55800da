#include <gtest/gtest.h>
#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>

#include "widgets/field_pair_row.h"

namespace {

struct Fixture {
    QWidget Holder;
    QLineEdit* LeftField = new QLineEdit;
    QLineEdit* RightField = new QLineEdit;
    QLabel* LeftError = new QLabel(QStringLiteral("Enter a title."));
    QLabel* Currency = new QLabel(QStringLiteral("Amount (INR)"));
    FieldPairRow* Row;

    Fixture()
        : Row(new FieldPairRow({QStringLiteral("&Title"), LeftField, {nullptr, LeftError}}, {Currency, RightField},
                               &Holder)) {
        Holder.resize(800, 400);
    }
    void set_width(int Width) {
        Holder.show();
        Row->setGeometry(0, 0, Width, Row->sizeHint().height());
        QApplication::processEvents();
    }
    QLabel* left_label() const { return Row->left_column->findChild<QLabel*>(); }
    // Geometry in the row's own coordinates.
    static QRect in_row(const QWidget* Widget, const FieldPairRow* Row) {
        return QRect(Widget->mapTo(Row, QPoint(0, 0)), Widget->size());
    }
};

}  // namespace

TEST(FieldPairRow, StacksBetweenOneAndFourHundredFiftyNinePixels) {
    Fixture Fixture;
    EXPECT_FALSE(Fixture.Row->is_stacked());
    const QList<QPair<int, bool>> Cases{{459, true}, {460, false}, {1, true}, {0, false}, {300, true}};
    for (const auto& [Width, IsStacked] : Cases) {
        Fixture.set_width(Width);
        EXPECT_EQ(Fixture.Row->is_stacked(), IsStacked) << Width;
    }
}

// Stacked, the left column's label, field and error come first, then 12 px lower the
// right column; the nullptr below the left field is skipped.
TEST(FieldPairRow, StackedOrder) {
    Fixture Fixture;
    Fixture.set_width(300);
    Fixture.Row->resize(300, Fixture.Row->sizeHint().height());
    QApplication::processEvents();
    const QList<QWidget*> Order{Fixture.left_label(), Fixture.LeftField, Fixture.LeftError, Fixture.Currency,
                                Fixture.RightField};
    for (int Index = 1; Index < Order.size(); ++Index) {
        const QRect Above = Fixture::in_row(Order.at(Index - 1), Fixture.Row);
        const QRect Below = Fixture::in_row(Order.at(Index), Fixture.Row);
        EXPECT_EQ(Below.top() - Above.bottom() - 1, Index == 3 ? 12 : 4) << Index;
        EXPECT_EQ(Below.left(), 0) << Index;
    }
    EXPECT_EQ(Fixture.Row->left_column->layout()->count(), 3);
}

TEST(FieldPairRow, SideBySideLabelsStayLevelUnderAnError) {
    Fixture Fixture;
    Fixture.set_width(600);
    const QRect LeftLabel = Fixture::in_row(Fixture.left_label(), Fixture.Row);
    const QRect RightLabel = Fixture::in_row(Fixture.Currency, Fixture.Row);
    EXPECT_EQ(RightLabel.top(), LeftLabel.top());
    EXPECT_GT(RightLabel.left(), Fixture.LeftField->width());
    EXPECT_EQ(Fixture.LeftField->width(), Fixture.RightField->width());

    // The labels are the fields' buddies; a ready label is placed itself and follows the
    // screen's changes.
    EXPECT_EQ(Fixture.left_label()->text(), QStringLiteral("&Title"));
    EXPECT_EQ(Fixture.left_label()->buddy(), Fixture.LeftField);
    EXPECT_EQ(Fixture.Currency->buddy(), Fixture.RightField);
    EXPECT_EQ(Fixture.Currency->parentWidget(), Fixture.Row->right_column);
}
