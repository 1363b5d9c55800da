#include "widgets/flow_layout.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QSizePolicy>

#include "desktop/look/theme.h"

FlowLayout::FlowLayout(QWidget* Parent, const QMargins& Margins, int ItemSpacing, int RowSpacing,
                       bool IsLastItemRightAligned)
    : ItemListLayout(Parent),
      _item_spacing(ItemSpacing),
      _row_spacing(RowSpacing),
      _is_last_item_right_aligned(IsLastItemRightAligned) {
    setContentsMargins(Margins);
}

Qt::Orientations FlowLayout::expandingDirections() const {
    return {};
}

bool FlowLayout::hasHeightForWidth() const {
    return true;
}

int FlowLayout::heightForWidth(int Width) const {
    return _lay_out(QRect(0, 0, Width, 0), true);
}

int FlowLayout::height_for_width_showing(int Width, const std::function<bool(const QWidget*)>& IsShown) const {
    return _lay_out(QRect(0, 0, Width, 0), true, &IsShown);
}

void FlowLayout::setGeometry(const QRect& Rect) {
    QLayout::setGeometry(Rect);
    _lay_out(Rect, false);
}

QSize FlowLayout::sizeHint() const {
    const QMargins Margins = contentsMargins();
    int Width = Margins.left() + Margins.right();
    int Height = 0;
    for (qsizetype Index = 0; Index < _items.size(); ++Index) {
        const QSize Hint = _items.at(Index)->sizeHint();
        Width += Hint.width() + (Index == 0 ? 0 : _item_spacing);
        Height = qMax(Height, Hint.height());
    }
    return QSize(Width, Height + Margins.top() + Margins.bottom());
}

QSize FlowLayout::minimumSize() const {
    int Widest = 0;
    int Tallest = 0;
    for (const QLayoutItem* Item : _items) {
        const QSize Minimum = Item->minimumSize();
        Widest = qMax(Widest, Minimum.width());
        Tallest = qMax(Tallest, Minimum.height());
    }
    const QMargins Margins = contentsMargins();
    return QSize(Widest + Margins.left() + Margins.right(), Tallest + Margins.top() + Margins.bottom());
}

int FlowLayout::_lay_out(const QRect& Rect, bool IsTestOnly, const std::function<bool(const QWidget*)>* IsShown) const {
    const QMargins Margins = contentsMargins();
    const QRect Effective = Rect.adjusted(Margins.left(), Margins.top(), -Margins.right(), -Margins.bottom());
    const int RowEnd = Effective.right() + 1;
    int X = Effective.x();
    int Y = Effective.y();
    int RowHeight = 0;

    QList<QLayoutItem*> VisibleItems;
    VisibleItems.reserve(_items.size());
    for (QLayoutItem* Item : _items) {
        const bool IsItemShown = Item->widget() == nullptr ||
                                 (IsShown != nullptr ? (*IsShown)(Item->widget()) : !Item->widget()->isHidden());
        if (IsItemShown) {
            VisibleItems.append(Item);
        }
    }
    const QLayoutItem* LastItem = VisibleItems.isEmpty() ? nullptr : VisibleItems.last();

    for (QLayoutItem* Item : VisibleItems) {
        auto* Group = qobject_cast<ToolbarGroup*>(Item->widget());
        // A hidden widget's item answers an empty size: measured as shown, it takes its own.
        QSize Hint =
            Item->widget() != nullptr && Item->widget()->isHidden() ? Item->widget()->sizeHint() : Item->sizeHint();
        bool IsRowStart = X == Effective.x();
        // A group that stays beside the item before it shows its separator, so the row
        // break is decided on that width, whatever the last pass left the separator at.
        // The decision then depends on the width alone: a pass at the same width repeats
        // it exactly, and the measuring pass agrees with the placing pass.
        const int WidthBeside = Hint.width() + (Group != nullptr ? Group->hint_width_change(false) : 0);
        if (!IsRowStart && X + WidthBeside > RowEnd) {
            X = Effective.x();
            Y += RowHeight + _row_spacing;
            RowHeight = 0;
            IsRowStart = true;
        }
        if (Group != nullptr) {
            if (IsTestOnly) {
                Hint.rwidth() += Group->hint_width_change(IsRowStart);
            } else {
                Group->set_is_row_start(IsRowStart);
                Hint = Item->sizeHint();
            }
        }
        int Column = X;
        if (_is_last_item_right_aligned && Item == LastItem && !IsRowStart) {
            Column = qMax(X, RowEnd - Hint.width());
        }
        if (!IsTestOnly) {
            Item->setGeometry(QRect(QPoint(Column, Y), Hint));
        }
        X = Column + Hint.width() + _item_spacing;
        RowHeight = qMax(RowHeight, Hint.height());
    }
    return Y + RowHeight - Rect.y() + Margins.bottom();
}

void apply_flow_size_policy(QWidget* Widget) {
    QSizePolicy Policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    Policy.setHeightForWidth(true);
    Widget->setSizePolicy(Policy);
}

ToolbarGroup::ToolbarGroup(const QList<QWidget*>& Widgets, int Spacing, bool HasSeparator, QWidget* Parent)
    : QWidget(Parent), _spacing(Spacing) {
    auto* Layout = new QHBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(Spacing);
    if (HasSeparator) {
        separator = new QFrame;
        separator->setFrameShape(QFrame::VLine);
        separator->setFixedWidth(1);
        separator->setStyleSheet(QStringLiteral("QFrame{background:") + COLORS["border"] +
                                 QStringLiteral("; border:none;}"));
        separator->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        Layout->addWidget(separator);
    }
    for (QWidget* Widget : Widgets) {
        Layout->addWidget(Widget);
    }
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ToolbarGroup::set_is_row_start(bool IsRowStart) {
    if (separator == nullptr || separator->isHidden() == IsRowStart) {
        return;
    }
    separator->setVisible(!IsRowStart);
    // The layout item that holds the group caches its size hint until the group asks for
    // a new geometry; this also has the bar lay out once more with the new width.
    updateGeometry();
}

int ToolbarGroup::hint_width_change(bool IsRowStart) const {
    if (separator == nullptr || separator->isHidden() == IsRowStart) {
        return 0;
    }
    // The box layout leaves a hidden widget out together with the spacing beside it; the
    // spacing only counts when some control of the group shows.
    int Change = separator->minimumWidth();
    for (int Index = 0; Index < layout()->count(); ++Index) {
        const QLayoutItem* Item = layout()->itemAt(Index);
        if (Item->widget() != separator && !Item->isEmpty()) {
            Change += _spacing;
            break;
        }
    }
    return IsRowStart ? -Change : Change;
}

ToolbarGroup* build_toolbar_group(const QList<QWidget*>& Widgets, int Spacing, bool HasSeparator) {
    return new ToolbarGroup(Widgets, Spacing, HasSeparator);
}
