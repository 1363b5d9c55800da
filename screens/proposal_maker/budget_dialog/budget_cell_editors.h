#pragma once

#include <QStyledItemDelegate>

// Number editors of a budget table's Amount and % columns. They do no arithmetic: the
// spin box's value goes to the model's setData, which settles everything. The amount
// editor carries no currency symbol; the display text stays the model's.
class AmountDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    // Decimals: the currency's number of decimal places.
    explicit AmountDelegate(int Decimals, QObject* Parent = nullptr);

    QWidget* createEditor(QWidget* Parent, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;
    void setEditorData(QWidget* Editor, const QModelIndex& Index) const override;
    void setModelData(QWidget* Editor, QAbstractItemModel* Model, const QModelIndex& Index) const override;

private:
    int _decimals;
};

class PercentDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* Parent, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;
    void setEditorData(QWidget* Editor, const QModelIndex& Index) const override;
    void setModelData(QWidget* Editor, QAbstractItemModel* Model, const QModelIndex& Index) const override;
};

namespace budget_dialog {

inline constexpr double AMOUNT_EDITOR_MAXIMUM = 1e15;

}  // namespace budget_dialog
