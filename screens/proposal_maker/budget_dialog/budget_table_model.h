#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

#include "models/budget.h"

// The budget editor's names live in their own namespace: other screens and dialogs of the
// program have columns, roles and size limits of the same names.
namespace budget_dialog {

// Columns of every budget table.
inline constexpr int COLUMN_CATEGORY = 0;
inline constexpr int COLUMN_AMOUNT = 1;
inline constexpr int COLUMN_PERCENT = 2;
inline constexpr int COLUMN_LOCK = 3;
inline constexpr int COLUMN_COUNT = 4;
extern const QStringList COLUMN_HEADERS;
// Custom data role: the row's line, as a copy (a ProposalBudgetLine in the variant).
inline constexpr int LINE_ROLE = Qt::UserRole + 1;
extern const QString LOCK_TOOLTIP;
extern const QString NEW_CATEGORY_NAME;
extern const QString NEW_SUBCATEGORY_NAME;

}  // namespace budget_dialog

// Hands out the LocalId of every line a budget editor adds: it only grows, so an id once
// given (even to a line removed since) is never given again while one editor is open.
// Shared by all tables of one editor.
class LocalIdCounter {
public:
    explicit LocalIdCounter(const ProposalBudget& Budget) : _next(next_local_id(Budget)) {}
    // A fresh id, above every id of Budget and every id handed out before.
    qint64 draw(const ProposalBudget& Budget);

private:
    qint64 _next = 1;
};

// Gives every line of Budget without a LocalId (or with one an earlier line already holds)
// a fresh one from Counter, so every line can be found by its LocalId.
void ensure_distinct_local_ids(ProposalBudget& Budget, LocalIdCounter& Counter);

// One section tab of a budget as a four-column table: its categories in the budget's order,
// each followed by its sub-categories. The budget is not owned: the models of one editor
// share it and change it in place. Rows are kept as LocalIds and their lines found when
// needed, so appends and removals made through another tab's model never leave a row
// pointing at a moved line. GUI thread only.
class BudgetTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    // Counter: the editor's shared id source; none gives the model one of its own.
    BudgetTableModel(ProposalBudget& Budget, const QString& SectionTab, int Decimals, QObject* Parent = nullptr,
                     std::shared_ptr<LocalIdCounter> Counter = nullptr);

    const QString& section_tab() const { return _section_tab; }

    // Renews the display rows; views receive a model reset.
    void rebuild();
    // The line shown at Row, or none out of range. Valid until the budget's lines change.
    ProposalBudgetLine* line_at(int Row) const;
    static bool is_child(const ProposalBudgetLine& Line);
    bool has_children(const ProposalBudgetLine& Line) const;
    // True only for a tab with rows that are all locked.
    bool are_all_locked() const;
    void set_all_locked(bool IsLocked);

    int rowCount(const QModelIndex& Parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& Parent = QModelIndex()) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& Index) const override;
    QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;
    // Names, locks, amounts and percentages. An amount or percentage that is no finite
    // number is refused; a locked row's is refused with EditRejected.
    bool setData(const QModelIndex& Index, const QVariant& Value, int Role = Qt::EditRole) override;

    // New rows; each returns its row index (add_subcategory: -1 without a row at ParentRow).
    int add_category(const QString& Name = budget_dialog::NEW_CATEGORY_NAME);
    int add_subcategory(int ParentRow, const QString& Name = budget_dialog::NEW_SUBCATEGORY_NAME);
    // Removes the row and its sub-categories; their amount becomes unallocated.
    bool remove_row(int Row);
    // After the total was changed outside the model: the tab settled again.
    void resettle();

signals:
    void EditRejected(const QString& Message);

private:
    ProposalBudgetLine* _find(qint64 LocalId) const;
    BudgetLineRefs _sibling_rows(ProposalBudgetLine& Line) const;
    double _total_for(const ProposalBudgetLine& Line) const;
    ProposalBudgetLine* _parent_of(const ProposalBudgetLine& Line) const;
    bool _set_number(ProposalBudgetLine& Line, int Column, double Value);

    ProposalBudget* _budget;
    QString _section_tab;
    int _decimals;
    std::shared_ptr<LocalIdCounter> _counter;
    QList<qint64> _rows;  // LocalIds, in display order
    // Where each LocalId last stood in the budget's lines; checked before use.
    mutable QHash<qint64, qsizetype> _positions;
};

Q_DECLARE_METATYPE(ProposalBudgetLine)
