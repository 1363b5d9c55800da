#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class QGridLayout;
class QResizeEvent;

// Width in px per column that the column count aims at.
inline constexpr int CARD_GRID_COLUMN_TARGET_PX = 300;
// Minimum width in px given to every card; below the column target, so a change to more
// columns never holds the grid wider than the width it has.
inline constexpr int CARD_GRID_CARD_MIN_WIDTH_PX = 200;

// Lays cards out row by row in one to four columns, (width + 10) // 300 of them, sharing
// the width equally. The grid adopts the cards it is handed and disposes of them when it
// is handed a new set. A resize re-places the cards only when the column count changes.
// GUI thread only.
class CardGrid : public QWidget {
    Q_OBJECT

public:
    explicit CardGrid(QWidget* Parent = nullptr);

    // The cards in display order; a copy.
    QList<QWidget*> cards() const;
    // Columns of the last placement: 0 before the first one, then 1 to 4.
    int column_count() const { return _column_count; }
    // Replaces the cards and places them at once. Cards held before and not named again
    // leave the layout now and are deleted when control returns to the event loop; a card
    // named again is kept and placed in its new position.
    void set_cards(const QList<QWidget*>& Cards);

protected:
    void resizeEvent(QResizeEvent* Event) override;

private:
    static int _columns_for_width(int Width);
    void _place_cards();

    QGridLayout* _layout = nullptr;
    // Guarded, so a card its screen deletes drops out instead of dangling.
    QList<QPointer<QWidget>> _cards;
    int _column_count = 0;
};
