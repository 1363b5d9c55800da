#include "widgets/field_pair_row.h"
#include "widgets/accessibility.h"

#include <QBoxLayout>
#include <QLabel>
#include <QResizeEvent>

namespace {

// Between the two columns, beside each other or one above the other.
constexpr int COLUMN_SPACING_PX = 12;
// Between the label, the field and each widget below it.
constexpr int ROW_SPACING_PX = 4;

}  // namespace

FieldPairRow::FieldPairRow(const FieldColumn& Left, const FieldColumn& Right, QWidget* Parent) : QWidget(Parent) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    _layout = new QBoxLayout(QBoxLayout::LeftToRight, this);
    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->setSpacing(COLUMN_SPACING_PX);
    left_column = _build_column(Left);
    right_column = _build_column(Right);
    // Top alignment keeps the right label level with the left one when an error under
    // one field makes its column taller.
    _layout->addWidget(left_column, 1, Qt::AlignTop);
    _layout->addWidget(right_column, 1, Qt::AlignTop);
}

void FieldPairRow::resizeEvent(QResizeEvent* Event) {
    QWidget::resizeEvent(Event);
    _apply_width(Event->size().width());
}

QWidget* FieldPairRow::_build_column(const FieldColumn& Column) {
    auto* ColumnWidget = new QWidget;
    ColumnWidget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* Layout = new QVBoxLayout(ColumnWidget);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(ROW_SPACING_PX);
    QLabel* Label = nullptr;
    if (const auto* Ready = std::get_if<QLabel*>(&Column.Label); Ready != nullptr && *Ready != nullptr) {
        Label = *Ready;
    } else {
        const auto* Text = std::get_if<QString>(&Column.Label);
        Label = new QLabel(Text != nullptr ? *Text : QString());
    }
    label_field(Label, Column.Field);
    Layout->addWidget(Label);
    Layout->addWidget(Column.Field);
    for (QWidget* Below : Column.BelowWidgets) {
        if (Below != nullptr) {
            Layout->addWidget(Below);
        }
    }
    return ColumnWidget;
}

void FieldPairRow::_apply_width(int Width) {
    const bool IsStacked = Width > 0 && Width < STACK_BELOW_WIDTH_PX;
    if (IsStacked == _is_stacked) {
        return;
    }
    _is_stacked = IsStacked;
    _layout->setDirection(IsStacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
}
