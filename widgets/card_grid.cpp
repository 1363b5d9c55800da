#include "widgets/card_grid.h"

#include <QGridLayout>
#include <QResizeEvent>

namespace {

// Spacing of the grid, both ways; also added once to the width in the column formula.
constexpr int CARD_GRID_SPACING_PX = 10;
constexpr int CARD_GRID_MAX_COLUMNS = 4;

}  // namespace

CardGrid::CardGrid(QWidget* Parent) : QWidget(Parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    _layout = new QGridLayout(this);
    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->setSpacing(CARD_GRID_SPACING_PX);
}

QList<QWidget*> CardGrid::cards() const {
    QList<QWidget*> Cards;
    Cards.reserve(_cards.size());
    for (const QPointer<QWidget>& Card : _cards) {
        if (Card != nullptr) {
            Cards.append(Card);
        }
    }
    return Cards;
}

void CardGrid::set_cards(const QList<QWidget*>& Cards) {
    for (const QPointer<QWidget>& Card : std::as_const(_cards)) {
        if (Card == nullptr) {
            continue;
        }
        _layout->removeWidget(Card);
        // A card handed over again stays: deleting it would leave the grid holding a
        // destroyed widget.
        if (!Cards.contains(Card.data())) {
            Card->deleteLater();
        }
    }
    _cards.clear();
    for (QWidget* Card : Cards) {
        _cards.append(Card);
        // Only when it moves: setting the same parent again restyles the whole card.
        if (Card->parentWidget() != this) {
            Card->setParent(this);
        }
        Card->setMinimumWidth(CARD_GRID_CARD_MIN_WIDTH_PX);
        Card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }
    _column_count = 0;
    _place_cards();
}

void CardGrid::resizeEvent(QResizeEvent* Event) {
    QWidget::resizeEvent(Event);
    _place_cards();
}

int CardGrid::_columns_for_width(int Width) {
    return qMax(1, qMin(CARD_GRID_MAX_COLUMNS, (Width + CARD_GRID_SPACING_PX) / CARD_GRID_COLUMN_TARGET_PX));
}

void CardGrid::_place_cards() {
    const int Columns = _columns_for_width(width());
    if (Columns == _column_count) {
        return;
    }
    _column_count = Columns;
    const QList<QWidget*> Cards = cards();
    for (QWidget* Card : Cards) {
        _layout->removeWidget(Card);
    }
    for (int Index = 0; Index < Cards.size(); ++Index) {
        _layout->addWidget(Cards.at(Index), Index / Columns, Index % Columns);
    }
    for (int Column = 0; Column < CARD_GRID_MAX_COLUMNS; ++Column) {
        _layout->setColumnStretch(Column, Column < Columns ? 1 : 0);
    }
    for (QWidget* Card : Cards) {
        Card->show();
    }
}
