// Spin box editors of the budget table's number columns.
#include "screens/proposal_maker/budget_dialog/budget_cell_editors.h"

#include <QDoubleSpinBox>

#include "models/budget.h"

using budget_dialog::AMOUNT_EDITOR_MAXIMUM;

namespace {

// The edit-role value as a number; absent or not a number opens at 0.
void load_number(QWidget* Editor, const QModelIndex& Index) {
    auto* SpinBox = qobject_cast<QDoubleSpinBox*>(Editor);
    if (!SpinBox) {
        return;
    }
    bool IsNumber = false;
    // The raw edit-role value is read, not the display text, so a currency sign or a percent sign
    // in the cell never has to be parsed.
    const double Value = Index.data(Qt::EditRole).toDouble(&IsNumber);
    SpinBox->setValue(IsNumber ? Value : 0.0);
}

// Text typed but not yet taken over counts: Enter right after typing writes it.
void store_number(QWidget* Editor, QAbstractItemModel* Model, const QModelIndex& Index) {
    auto* SpinBox = qobject_cast<QDoubleSpinBox*>(Editor);
    // A foreign editor or a missing model writes nothing, so the cell keeps the value it had.
    if (!SpinBox || !Model) {
        return;
    }
    SpinBox->interpretText();
    Model->setData(Index, SpinBox->value(), Qt::EditRole);
}

}  // namespace

AmountDelegate::AmountDelegate(int Decimals, QObject* Parent) : QStyledItemDelegate(Parent), _decimals(Decimals) {}

QWidget* AmountDelegate::createEditor(QWidget* Parent, const QStyleOptionViewItem& /*Option*/,
                                      const QModelIndex& /*Index*/) const {
    auto* Editor = new QDoubleSpinBox(Parent);
    // Decimals come first because QDoubleSpinBox rounds its range and value to them.
    Editor->setDecimals(_decimals);
    // Without this the spin box stops at its default maximum of 99.99: an amount of 2,500 would
    // open as 99.99, and closing the editor would write that smaller number back.
    Editor->setMaximum(AMOUNT_EDITOR_MAXIMUM);
    Editor->setMinimum(0.0);
    Editor->setGroupSeparatorShown(true);
    Editor->setAccessibleName(QStringLiteral("Amount"));
    return Editor;
}

void AmountDelegate::setEditorData(QWidget* Editor, const QModelIndex& Index) const {
    load_number(Editor, Index);
}

void AmountDelegate::setModelData(QWidget* Editor, QAbstractItemModel* Model, const QModelIndex& Index) const {
    store_number(Editor, Model, Index);
}

QWidget* PercentDelegate::createEditor(QWidget* Parent, const QStyleOptionViewItem& /*Option*/,
                                       const QModelIndex& /*Index*/) const {
    auto* Editor = new QDoubleSpinBox(Parent);
    Editor->setDecimals(PERCENT_DECIMALS);
    // The limit holds for one cell only. Rows of 60 % and 70 % are both accepted here, and it is
    // the editor's summary that reports the section as over-allocated.
    Editor->setRange(0.0, 100.0);
    Editor->setSuffix(QStringLiteral(" %"));
    Editor->setAccessibleName(QStringLiteral("Percentage"));
    return Editor;
}

void PercentDelegate::setEditorData(QWidget* Editor, const QModelIndex& Index) const {
    load_number(Editor, Index);
}

void PercentDelegate::setModelData(QWidget* Editor, QAbstractItemModel* Model, const QModelIndex& Index) const {
    store_number(Editor, Model, Index);
}
