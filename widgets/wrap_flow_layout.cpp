#include "widgets/wrap_flow_layout.h"

#include <QWidget>

WrapFlowLayout::WrapFlowLayout(QWidget* Parent, int Margin, int Spacing) : ItemListLayout(Parent) {
    if (Parent != nullptr) {
        setContentsMargins(Margin, Margin, Margin, Margin);
    }
    setSpacing(Spacing);
}

Qt::Orientations WrapFlowLayout::expandingDirections() const {
    return {};
}

bool WrapFlowLayout::hasHeightForWidth() const {
    return true;
}

int WrapFlowLayout::heightForWidth(int Width) const {
    return _do_layout(QRect(0, 0, Width, 0), true);
}

void WrapFlowLayout::setGeometry(const QRect& Rect) {
    QLayout::setGeometry(Rect);
    _do_layout(Rect, false);
}

QSize WrapFlowLayout::sizeHint() const {
    return minimumSize();
}

QSize WrapFlowLayout::minimumSize() const {
    // The widest and the tallest item (perhaps two different ones), never the row of all.
    QSize Size;
    for (QLayoutItem* Item : _items) {
        Size = Size.expandedTo(Item->minimumSize());
    }
    const QMargins Margins = contentsMargins();
    return Size + QSize(Margins.left() + Margins.right(), Margins.top() + Margins.bottom());
}

int WrapFlowLayout::_do_layout(const QRect& Rect, bool TestOnly) const {
    int X = Rect.x();
    int Y = Rect.y();
    int LineHeight = 0;
    const int Spacing = spacing();
    for (QLayoutItem* Item : _items) {
        int NextX = X + Item->sizeHint().width() + Spacing;
        // Rect.right() is the last pixel inside: an item ending exactly on the far edge
        // already wraps. A row of zero-height items so far never wraps.
        if (NextX - Spacing > Rect.right() && LineHeight > 0) {
            X = Rect.x();
            Y = Y + LineHeight + Spacing;
            NextX = X + Item->sizeHint().width() + Spacing;
            LineHeight = 0;
        }
        if (!TestOnly) {
            Item->setGeometry(QRect(QPoint(X, Y), Item->sizeHint()));
        }
        X = NextX;
        LineHeight = qMax(LineHeight, Item->sizeHint().height());
    }
    return Y + LineHeight - Rect.y();
}
