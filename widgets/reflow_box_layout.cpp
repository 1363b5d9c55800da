#include "widgets/reflow_box_layout.h"

#include <algorithm>

ReflowBoxLayout::ReflowBoxLayout(int OneColumnBelowPx, QWidget* Parent)
    : QBoxLayout(QBoxLayout::LeftToRight, Parent), _one_column_below_px(OneColumnBelowPx) {}

void ReflowBoxLayout::setGeometry(const QRect& Rect) {
    const Direction Wanted = Rect.width() < _one_column_below_px ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
    if (direction() != Wanted) {
        // The change asks for one more layout pass, which finds the direction settled.
        setDirection(Wanted);
    }
    QBoxLayout::setGeometry(Rect);
}

QSize ReflowBoxLayout::minimumSize() const {
    QSize Size = QBoxLayout::minimumSize();
    int Widest = 0;
    for (int Index = 0; Index < count(); ++Index) {
        if (QLayoutItem* Item = itemAt(Index); Item != nullptr && !Item->isEmpty()) {
            Widest = std::max(Widest, Item->minimumSize().width());
        }
    }
    const QMargins Margins = contentsMargins();
    Size.setWidth(std::min(Size.width(), Widest + Margins.left() + Margins.right()));
    return Size;
}
