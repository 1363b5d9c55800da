// One section tab of a budget as an editable table: names, amounts, percentages and locks,
// with every number settled by the budget's own allocation arithmetic.
#include "screens/proposal_maker/budget_dialog/budget_table_model.h"

#include <QColor>
#include <QSet>
#include <cmath>

#include "platform/locale/locale_service.h"
#include "services/budget/budget_chart.h"
#include "utils/numeric.h"
#include "widgets/kit/widgets_common.h"

namespace budget_dialog {

// Indexed by the COLUMN_ constants, so the order must match theirs and there must be COLUMN_COUNT
// entries.
const QStringList COLUMN_HEADERS{QStringLiteral("Category"), QStringLiteral("Amount"), QStringLiteral("%"),
                                 QStringLiteral("Lock")};
const QString LOCK_TOOLTIP = QStringLiteral("A locked row keeps its amount when another row is edited");
const QString NEW_CATEGORY_NAME = QStringLiteral("New category");
const QString NEW_SUBCATEGORY_NAME = QStringLiteral("New sub-category");

}  // namespace budget_dialog

using namespace budget_dialog;

namespace {

const QString SUBCATEGORY_INDENT = QStringLiteral("    ");

}  // namespace

qint64 LocalIdCounter::draw(const ProposalBudget& Budget) {
    // Takes the higher of the two, since lines may have come into the budget by another way than
    // this counter. If _next is 8 and the budget asks for 12, the result is 12 and the next draw
    // starts at 13.
    const qint64 Id = std::max(_next, next_local_id(Budget));
    _next = Id + 1;
    return Id;
}

// The first line holding an id keeps it and later ones are renumbered: of ids 3, 0, 3 only the
// second and third change. Each draw looks at the whole budget, so a fresh id does not clash with
// a line still to be visited.
void ensure_distinct_local_ids(ProposalBudget& Budget, LocalIdCounter& Counter) {
    QSet<qint64> Seen;
    for (ProposalBudgetLine& Line : Budget.Lines) {
        if (Line.LocalId == 0 || Seen.contains(Line.LocalId)) {
            Line.LocalId = Counter.draw(Budget);
        }
        Seen.insert(Line.LocalId);
    }
}

// Only the address of Budget is kept, so it must outlive the model. Models of one editor should be
// given the same Counter, because a private one knows nothing of ids that other tables handed out
// for lines removed since.
BudgetTableModel::BudgetTableModel(ProposalBudget& Budget, const QString& SectionTab, int Decimals, QObject* Parent,
                                   std::shared_ptr<LocalIdCounter> Counter)
    : QAbstractTableModel(Parent),
      _budget(&Budget),
      _section_tab(SectionTab),
      _decimals(Decimals),
      _counter(Counter ? std::move(Counter) : std::make_shared<LocalIdCounter>(Budget)) {
    rebuild();
}

void BudgetTableModel::rebuild() {
    beginResetModel();
    // Rows are found by LocalId, so every line needs a distinct one.
    ensure_distinct_local_ids(*_budget, *_counter);
    _rows.clear();
    _positions.clear();
    for (const ProposalBudgetLine* Category : std::as_const(*_budget).top_level_lines(_section_tab)) {
        _rows.append(Category->LocalId);
        for (const ProposalBudgetLine* Child : std::as_const(*_budget).children_of(*Category)) {
            _rows.append(Child->LocalId);
        }
    }
    endResetModel();
}

// Tries the remembered position first and trusts it only if the line there still carries the id.
// If id 7 was at position 4 and the line at 2 is removed, position 4 no longer matches, so the map
// is relearned and 7 is found at 3. An id no longer in the budget costs a full pass and gives
// null.
ProposalBudgetLine* BudgetTableModel::_find(qint64 LocalId) const {
    QList<ProposalBudgetLine>& Lines = _budget->Lines;
    const qsizetype Known = _positions.value(LocalId, -1);
    if (Known >= 0 && Known < Lines.size() && Lines[Known].LocalId == LocalId) {
        return &Lines[Known];
    }
    // The lines moved since: learn every position again in one pass.
    _positions.clear();
    ProposalBudgetLine* Found = nullptr;
    for (qsizetype Position = 0; Position < Lines.size(); ++Position) {
        _positions.insert(Lines[Position].LocalId, Position);
        if (!Found && Lines[Position].LocalId == LocalId) {
            Found = &Lines[Position];
        }
    }
    return Found;
}

ProposalBudgetLine* BudgetTableModel::line_at(int Row) const {
    if (Row < 0 || Row >= _rows.size()) {
        return nullptr;
    }
    return _find(_rows[Row]);
}

bool BudgetTableModel::is_child(const ProposalBudgetLine& Line) {
    // Either link is enough: a line may know its parent by ParentLocalId, where 0 means none, or
    // by ParentId.
    return Line.ParentLocalId != 0 || Line.ParentId.has_value();
}

bool BudgetTableModel::has_children(const ProposalBudgetLine& Line) const {
    return _budget->has_children(Line);
}

bool BudgetTableModel::are_all_locked() const {
    if (_rows.isEmpty()) {
        return false;
    }
    for (int Row = 0; Row < _rows.size(); ++Row) {
        const ProposalBudgetLine* Line = line_at(Row);
        // A row whose line has left the budget, for instance through another tab's model, is
        // passed over until the next rebuild.
        if (Line && !Line->IsLocked) {
            return false;
        }
    }
    return true;
}

void BudgetTableModel::set_all_locked(bool IsLocked) {
    // An empty tab has no last row, and the signal below would carry invalid indexes.
    if (_rows.isEmpty()) {
        return;
    }
    for (int Row = 0; Row < _rows.size(); ++Row) {
        if (ProposalBudgetLine* Line = line_at(Row)) {
            Line->IsLocked = IsLocked;
        }
    }
    emit dataChanged(index(0, COLUMN_LOCK), index(rowCount() - 1, COLUMN_LOCK), {Qt::CheckStateRole});
}

int BudgetTableModel::rowCount(const QModelIndex& Parent) const {
    // Qt's convention for tables: cells have no children, so a valid parent reports 0.
    return Parent.isValid() ? 0 : static_cast<int>(_rows.size());
}

int BudgetTableModel::columnCount(const QModelIndex& Parent) const {
    return Parent.isValid() ? 0 : COLUMN_COUNT;
}

QVariant BudgetTableModel::headerData(int Section, Qt::Orientation Orientation, int Role) const {
    if (Role == Qt::DisplayRole && Orientation == Qt::Horizontal && Section >= 0 && Section < COLUMN_COUNT) {
        return COLUMN_HEADERS[Section];
    }
    return {};
}

Qt::ItemFlags BudgetTableModel::flags(const QModelIndex& Index) const {
    // A row whose line is gone is neither enabled nor selectable, rather than an error.
    const ProposalBudgetLine* Line = Index.isValid() ? line_at(Index.row()) : nullptr;
    if (!Line) {
        return Qt::NoItemFlags;
    }
    const Qt::ItemFlags Base = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (Index.column() == COLUMN_LOCK) {
        return Base | Qt::ItemIsUserCheckable;
    }
    // Tested before the lock, so the names of locked rows and of parents can still be edited.
    if (Index.column() == COLUMN_CATEGORY) {
        return Base | Qt::ItemIsEditable;
    }
    // A parent's numbers follow its sub-categories; a locked row's are fixed.
    if (has_children(*Line) || Line->IsLocked) {
        return Base;
    }
    return Base | Qt::ItemIsEditable;
}

QVariant BudgetTableModel::data(const QModelIndex& Index, int Role) const {
    const ProposalBudgetLine* Line = Index.isValid() ? line_at(Index.row()) : nullptr;
    if (!Line) {
        return {};
    }
    const int Column = Index.column();
    switch (Role) {
        case LINE_ROLE:
            return QVariant::fromValue(*Line);
        case Qt::DisplayRole:
            if (Column == COLUMN_CATEGORY) {
                // The indent belongs to the display text only. The edit role returns the bare
                // name, so the spaces do not reach the editor or the stored name.
                return is_child(*Line) ? SUBCATEGORY_INDENT + Line->Name : Line->Name;
            }
            if (Column == COLUMN_AMOUNT) {
                return LocaleService::instance().format_currency(Line->Amount);
            }
            if (Column == COLUMN_PERCENT) {
                return percent_text(Line->Percent, PERCENT_DECIMALS);
            }
            return {};
        case Qt::EditRole:
            if (Column == COLUMN_CATEGORY) {
                return Line->Name;
            }
            if (Column == COLUMN_AMOUNT) {
                return Line->Amount;
            }
            if (Column == COLUMN_PERCENT) {
                // The editor receives the stored value, while the display role shows it to
                // PERCENT_DECIMALS places.
                return Line->Percent;
            }
            return {};
        case Qt::CheckStateRole:
            if (Column == COLUMN_LOCK) {
                return Line->IsLocked ? Qt::Checked : Qt::Unchecked;
            }
            return {};
        case Qt::TextAlignmentRole:
            if (Column == COLUMN_AMOUNT || Column == COLUMN_PERCENT) {
                return static_cast<int>(Qt::AlignRight | Qt::AlignVCenter);
            }
            return {};
        case Qt::DecorationRole:
            // The swatch is the colour of the row's slice in the pie: categories above 0
            // only, numbered among themselves, so a row at 0 shifts no colour.
            if (Column == COLUMN_CATEGORY && !is_child(*Line)) {
                // Without a slot the row has no slice, and so gets no swatch.
                if (const std::optional<int> Slot = budget_color_slot(*_budget, *Line, _section_tab)) {
                    return QColor(slice_color_for(*Slot));
                }
            }
            return {};
        case Qt::ToolTipRole:
            if (Column == COLUMN_LOCK) {
                return LOCK_TOOLTIP;
            }
            return {};
        default:
            return {};
    }
}

// Each path that returns false sends no dataChanged, so views keep what they show. Names and locks
// touch one cell; a number goes through _set_number() and may change other rows as well.
bool BudgetTableModel::setData(const QModelIndex& Index, const QVariant& Value, int Role) {
    ProposalBudgetLine* Line = Index.isValid() ? line_at(Index.row()) : nullptr;
    if (!Line) {
        return false;
    }
    const int Column = Index.column();
    if (Role == Qt::CheckStateRole && Column == COLUMN_LOCK) {
        // Only a full check locks the row; a partial one counts as unlocked.
        Line->IsLocked = Value.toInt() == Qt::Checked;
        emit dataChanged(Index, Index);
        return true;
    }
    if (Role != Qt::EditRole) {
        return false;
    }
    if (Column == COLUMN_CATEGORY) {
        const QString Name = Value.toString().trimmed();
        // A blank name is refused and the old one stays.
        if (Name.isEmpty()) {
            return false;
        }
        Line->Name = Name;
        emit dataChanged(Index, Index);
        return true;
    }
    if (Column != COLUMN_AMOUNT && Column != COLUMN_PERCENT) {
        return false;
    }
    bool IsNumber = false;
    const double Number = Value.toDouble(&IsNumber);
    // The conversion also accepts texts such as "inf" and "nan", which would spread through the
    // sums of the tab.
    if (!IsNumber || !std::isfinite(Number)) {
        return false;
    }
    if (!_set_number(*Line, Column, Number)) {
        return false;
    }
    // Must come before the signal, so that views reading the new data find the parents already in
    // step with their sub-categories.
    roll_up_parent_amounts(*_budget);
    // Numbers changed, rows did not. A reset here would take the open cell editor from
    // the view while its delegate is still committing and closing it.
    emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    return true;
}

// A category is set among the tab's categories against the grant total, with redistribution on. A
// sub-category is set among its siblings against its parent's amount, with redistribution off.
bool BudgetTableModel::_set_number(ProposalBudgetLine& Line, int Column, double Value) {
    const BudgetLineRefs Siblings = _sibling_rows(Line);
    const double Total = _total_for(Line);
    const bool IsRedistributed = !is_child(Line);
    try {
        if (Column == COLUMN_AMOUNT) {
            set_line_amount(*_budget, Siblings, Line, Value, Total, _decimals, IsRedistributed);
        } else if (IsRedistributed) {
            set_line_percent(*_budget, Siblings, Line, Value, Total, _decimals, IsRedistributed);
        } else {
            // A sub-category's percentage is read against the grant total, the base its
            // cell shows, then applied as the matching amount within its family.
            const double Percent = std::max(0.0, round_to_places(Value, PERCENT_DECIMALS));
            set_line_amount(*_budget, Siblings, Line, _budget->TotalAmount * Percent / 100.0, Total, _decimals, false);
        }
    } catch (const LockedRowError& Error) {
        emit EditRejected(Error.message());
        return false;
    }
    return true;
}

// The result refers to lines inside the budget, so it holds only until lines are added or removed.
// A sub-category whose parent is not found in this tab stands alone, and _total_for() then
// measures it against the grant total.
BudgetLineRefs BudgetTableModel::_sibling_rows(ProposalBudgetLine& Line) const {
    if (!is_child(Line)) {
        return _budget->top_level_lines(_section_tab);
    }
    if (const ProposalBudgetLine* Parent = _parent_of(Line)) {
        return _budget->children_of(*Parent);
    }
    return {&Line};
}

double BudgetTableModel::_total_for(const ProposalBudgetLine& Line) const {
    if (is_child(Line)) {
        if (const ProposalBudgetLine* Parent = _parent_of(Line)) {
            return Parent->Amount;
        }
    }
    return _budget->TotalAmount;
}

ProposalBudgetLine* BudgetTableModel::_parent_of(const ProposalBudgetLine& Line) const {
    for (ProposalBudgetLine* Category : _budget->top_level_lines(_section_tab)) {
        for (const ProposalBudgetLine* Child : std::as_const(*_budget).children_of(*Category)) {
            // Compares addresses, not ids: Line must be the element in the budget's own list, as
            // line_at() returns it. A copy would find no parent.
            if (Child == &Line) {
                return Category;
            }
        }
    }
    return nullptr;
}

int BudgetTableModel::add_category(const QString& Name) {
    ProposalBudgetLine Line;
    Line.Name = Name;
    Line.SectionTab = _section_tab;
    Line.SortOrder = static_cast<int>(_budget->Lines.size());
    // Drawn before the append, so rebuild() finds the id distinct, leaves it alone, and the lookup
    // below can rely on it.
    Line.LocalId = _counter->draw(*_budget);
    const qint64 LocalId = Line.LocalId;
    _budget->Lines.append(Line);
    rebuild();
    return static_cast<int>(_rows.indexOf(LocalId));
}

int BudgetTableModel::add_subcategory(int ParentRow, const QString& Name) {
    ProposalBudgetLine* Parent = line_at(ParentRow);
    if (!Parent) {
        return -1;
    }
    // One level only: a sub-category's row adds to its own category.
    if (is_child(*Parent)) {
        if (ProposalBudgetLine* Category = _parent_of(*Parent)) {
            Parent = Category;
        }
    }
    // The new line links to its parent by this id, and a ParentLocalId of 0 would mean no parent.
    if (Parent->LocalId == 0) {
        Parent->LocalId = _counter->draw(*_budget);
    }
    ProposalBudgetLine Line;
    Line.Name = Name;
    Line.SectionTab = _section_tab;
    Line.ParentLocalId = Parent->LocalId;
    Line.SortOrder = static_cast<int>(_budget->Lines.size());
    Line.LocalId = _counter->draw(*_budget);
    const qint64 LocalId = Line.LocalId;
    _budget->Lines.append(Line);  // Parent may move with this append: not used after it
    roll_up_parent_amounts(*_budget);
    rebuild();
    // The new row is seldom the last one, hence the search: with rows A, A1, B, a sub-category
    // added to A appears above B.
    return static_cast<int>(_rows.indexOf(LocalId));
}

bool BudgetTableModel::remove_row(int Row) {
    const ProposalBudgetLine* Line = line_at(Row);
    if (!Line) {
        return false;
    }
    // Lines are marked by address, which works only while the budget's list stays untouched; that
    // is why the survivors are gathered in a second list first.
    QSet<const ProposalBudgetLine*> Doomed{Line};
    for (const ProposalBudgetLine* Child : std::as_const(*_budget).children_of(*Line)) {
        Doomed.insert(Child);
    }
    QList<ProposalBudgetLine> Kept;
    Kept.reserve(_budget->Lines.size());
    // Read as const on purpose: a non-const loop may detach a shared list and move its lines, and
    // no address would match any more.
    for (const ProposalBudgetLine& Each : std::as_const(_budget->Lines)) {
        if (!Doomed.contains(&Each)) {
            Kept.append(Each);
        }
    }
    // From here on Line and the pointers in Doomed are dangling and must not be used.
    _budget->Lines = Kept;
    // Brings a category back in step when one of its sub-categories was removed; rebuild() then
    // shows the settled amounts.
    roll_up_parent_amounts(*_budget);
    rebuild();
    return true;
}

// Settles the categories against the new total, then rolls up the parents, and only then resets
// the views, so they read final numbers. Because of that reset it must not be called while a cell
// editor is committing; setData() sends dataChanged instead.
void BudgetTableModel::resettle() {
    settle_rounding(*_budget, _budget->top_level_lines(_section_tab), _budget->TotalAmount, _decimals);
    roll_up_parent_amounts(*_budget);
    rebuild();
}
