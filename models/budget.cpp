#include "models/budget.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

#include "utils/numeric.h"

namespace {

bool has_parent(const ProposalBudgetLine& Line) {
    return Line.ParentId.has_value() || Line.ParentLocalId != 0;
}

bool is_child_of(const ProposalBudgetLine& Line, const ProposalBudgetLine& Parent) {
    if (Parent.Id.has_value() && Line.ParentId == Parent.Id) {
        return true;
    }
    return Parent.LocalId != 0 && Line.ParentLocalId == Parent.LocalId;
}

bool tab_matches(const ProposalBudgetLine& Line, const std::optional<QString>& SectionTab) {
    return !SectionTab.has_value() || Line.SectionTab == *SectionTab;
}

// Rows that may take a share of a difference: unlocked, not Excluding, and not a row
// whose amount is the sum of its children (a share given there would be undone by the
// next roll-up and never reach the total).
BudgetLineRefs editable_rows(const ProposalBudget& Owner, const BudgetLineRefs& Lines,
                             const ProposalBudgetLine* Excluding) {
    BudgetLineRefs Rows;
    for (ProposalBudgetLine* Line : Lines) {
        if (!Line->IsLocked && Line != Excluding && !Owner.has_children(*Line)) {
            Rows.append(Line);
        }
    }
    return Rows;
}

double sum_amounts(const BudgetLineRefs& Lines) {
    NeumaierAccumulator Sum;
    for (const ProposalBudgetLine* Line : Lines) {
        Sum.add(Line->Amount);
    }
    return Sum.total();
}

}  // namespace

LockedRowError::LockedRowError() : AppError(QStringLiteral("This row is locked. Unlock it to change its amount.")) {}

double BudgetTemplate::total_percent() const {
    NeumaierAccumulator Sum;
    for (const BudgetTemplateCategory& Category : Categories) {
        Sum.add(Category.DefaultPercent);
    }
    return round_to_places(Sum.total(), PERCENT_DECIMALS);
}

// Copies every field, as the implicit copy would (a field added to the record must be
// added here too), then gives the lines a buffer of their own.
ProposalBudget::ProposalBudget(const ProposalBudget& Other)
    : Id(Other.Id),
      ProposalId(Other.ProposalId),
      TotalAmount(Other.TotalAmount),
      CurrencyCode(Other.CurrencyCode),
      SourceTemplateName(Other.SourceTemplateName),
      CreatedAt(Other.CreatedAt),
      UpdatedAt(Other.UpdatedAt),
      Lines(Other.Lines) {
    Lines.detach();
}

ProposalBudget& ProposalBudget::operator=(const ProposalBudget& Other) {
    if (this != &Other) {
        ProposalBudget Copy(Other);
        *this = std::move(Copy);
    }
    return *this;
}

QStringList ProposalBudget::section_tabs() const {
    QStringList Tabs;
    for (const ProposalBudgetLine& Line : Lines) {
        if (!Tabs.contains(Line.SectionTab)) {
            Tabs.append(Line.SectionTab);
        }
    }
    if (Tabs.isEmpty()) {
        Tabs.append(DEFAULT_SECTION_TAB);
    }
    return Tabs;
}

BudgetLineRefs ProposalBudget::lines_in_tab(const QString& SectionTab) {
    BudgetLineRefs Found;
    for (ProposalBudgetLine& Line : Lines) {
        if (Line.SectionTab == SectionTab) {
            Found.append(&Line);
        }
    }
    return Found;
}

ConstBudgetLineRefs ProposalBudget::lines_in_tab(const QString& SectionTab) const {
    ConstBudgetLineRefs Found;
    for (const ProposalBudgetLine& Line : Lines) {
        if (Line.SectionTab == SectionTab) {
            Found.append(&Line);
        }
    }
    return Found;
}

BudgetLineRefs ProposalBudget::top_level_lines(const std::optional<QString>& SectionTab) {
    BudgetLineRefs Found;
    for (ProposalBudgetLine& Line : Lines) {
        if (tab_matches(Line, SectionTab) && !has_parent(Line)) {
            Found.append(&Line);
        }
    }
    return Found;
}

ConstBudgetLineRefs ProposalBudget::top_level_lines(const std::optional<QString>& SectionTab) const {
    ConstBudgetLineRefs Found;
    for (const ProposalBudgetLine& Line : Lines) {
        if (tab_matches(Line, SectionTab) && !has_parent(Line)) {
            Found.append(&Line);
        }
    }
    return Found;
}

// A row is never its own child, even when a broken link points it at itself: its amount
// would otherwise be rolled up from itself.
BudgetLineRefs ProposalBudget::children_of(const ProposalBudgetLine& Parent) {
    BudgetLineRefs Found;
    for (ProposalBudgetLine& Line : Lines) {
        if (&Line != &Parent && is_child_of(Line, Parent)) {
            Found.append(&Line);
        }
    }
    return Found;
}

ConstBudgetLineRefs ProposalBudget::children_of(const ProposalBudgetLine& Parent) const {
    ConstBudgetLineRefs Found;
    for (const ProposalBudgetLine& Line : Lines) {
        if (&Line != &Parent && is_child_of(Line, Parent)) {
            Found.append(&Line);
        }
    }
    return Found;
}

bool ProposalBudget::has_children(const ProposalBudgetLine& Line) const {
    return std::any_of(Lines.cbegin(), Lines.cend(), [&Line](const ProposalBudgetLine& Other) {
        return &Other != &Line && is_child_of(Other, Line);
    });
}

double ProposalBudget::allocated_amount(const std::optional<QString>& SectionTab) const {
    // Only top-level rows count: a sub-category's amount is already inside its parent's.
    NeumaierAccumulator Sum;
    for (const ProposalBudgetLine* Line : top_level_lines(SectionTab)) {
        Sum.add(Line->Amount);
    }
    return round_to_places(Sum.total(), 6);
}

double ProposalBudget::unallocated_amount(const std::optional<QString>& SectionTab) const {
    return round_to_places(TotalAmount - allocated_amount(SectionTab), 6);
}

double ProposalBudget::allocated_percent(const std::optional<QString>& SectionTab) const {
    if (TotalAmount <= 0.0) {
        return 0.0;
    }
    return round_to_places(allocated_amount(SectionTab) / TotalAmount * 100.0, PERCENT_DECIMALS);
}

double ProposalBudget::unallocated_percent(const std::optional<QString>& SectionTab) const {
    if (TotalAmount <= 0.0) {
        return 0.0;
    }
    return round_to_places(100.0 - allocated_percent(SectionTab), PERCENT_DECIMALS);
}

bool ProposalBudget::is_fully_allocated(const std::optional<QString>& SectionTab) const {
    return std::fabs(unallocated_amount(SectionTab)) < AMOUNT_EPSILON && TotalAmount > 0.0;
}

bool ProposalBudget::is_over_allocated(const std::optional<QString>& SectionTab) const {
    return unallocated_amount(SectionTab) < -AMOUNT_EPSILON;
}

bool ProposalBudget::is_empty() const {
    return Lines.isEmpty() && TotalAmount <= 0.0;
}

double round_amount(double Amount, int Decimals) {
    return round_to_places(Amount, Decimals);
}

double percent_of(double Amount, double Total) {
    if (Total <= 0.0) {
        return 0.0;
    }
    return round_to_places(Amount / Total * 100.0, PERCENT_DECIMALS);
}

void recompute_percentages(const BudgetLineRefs& Lines, double Total) {
    // Without a total the shares are kept, so that the first positive total can turn
    // them back into amounts.
    if (Total <= 0.0) {
        return;
    }
    for (ProposalBudgetLine* Line : Lines) {
        Line->Percent = percent_of(Line->Amount, Total);
    }
}

void roll_up_parent_amounts(ProposalBudget& Budget) {
    BudgetLineRefs All;
    for (ProposalBudgetLine& Line : Budget.Lines) {
        All.append(&Line);
    }
    for (ProposalBudgetLine* Line : All) {
        const BudgetLineRefs Children = Budget.children_of(*Line);
        if (!Children.isEmpty()) {
            Line->Amount = round_to_places(sum_amounts(Children), 6);
        }
    }
    recompute_percentages(All, Budget.TotalAmount);
}

void distribute_difference(const ProposalBudget& Owner, const BudgetLineRefs& Lines, double Difference,
                           const ProposalBudgetLine* Excluding) {
    const BudgetLineRefs Targets = editable_rows(Owner, Lines, Excluding);
    if (Targets.isEmpty() || std::fabs(Difference) < AMOUNT_EPSILON) {
        return;
    }
    const double Base = sum_amounts(Targets);
    if (Base > 0.0) {
        QList<double> NewAmounts;
        for (const ProposalBudgetLine* Line : Targets) {
            NewAmounts.append(std::max(0.0, Line->Amount + Difference * (Line->Amount / Base)));
        }
        for (qsizetype Index = 0; Index < Targets.size(); ++Index) {
            Targets[Index]->Amount = NewAmounts[Index];
        }
        return;
    }
    const double Share = Difference / static_cast<double>(Targets.size());
    for (ProposalBudgetLine* Line : Targets) {
        Line->Amount = std::max(0.0, Line->Amount + Share);
    }
}

namespace {

// A line that holds an amount of its own: a row without sub-lines, or a sub-line of a row
// whose amount is the sum of its sub-lines (Parent then points at that row).
struct Leaf {
    ProposalBudgetLine* Line = nullptr;
    ProposalBudgetLine* Parent = nullptr;

    bool is_unlocked() const { return !Line->IsLocked && (Parent == nullptr || !Parent->IsLocked); }
};

// Largest amount first; among equal amounts the first in list order.
QList<Leaf> largest_first(QList<Leaf> Leaves) {
    std::stable_sort(Leaves.begin(), Leaves.end(),
                     [](const Leaf& Left, const Leaf& Right) { return Left.Line->Amount > Right.Line->Amount; });
    return Leaves;
}

QList<Leaf> unlocked_only(const QList<Leaf>& Leaves) {
    QList<Leaf> Unlocked;
    for (const Leaf& Candidate : Leaves) {
        if (Candidate.is_unlocked()) {
            Unlocked.append(Candidate);
        }
    }
    return Unlocked;
}

long long to_units(double Amount, int Decimals) {
    return std::llround(Amount * std::pow(10.0, Decimals));
}

// Adds Part to the leaf and, for a sub-line, to its parent, so that the parent stays the
// sum of its sub-lines and the rows being settled change by exactly Part.
void add_to_leaf(const ProposalBudget& Owner, const Leaf& Target, double Part, int Decimals) {
    Target.Line->Amount = round_to_places(Target.Line->Amount + Part, Decimals);
    if (Target.Parent != nullptr) {
        Target.Parent->Amount = round_to_places(Target.Parent->Amount + Part, Decimals);
        if (Owner.TotalAmount > 0.0) {
            Target.Line->Percent = percent_of(Target.Line->Amount, Owner.TotalAmount);
        }
    }
}

}  // namespace

void settle_rounding(ProposalBudget& Owner, const BudgetLineRefs& Lines, double Total, int Decimals,
                     bool IsLockIgnored) {
    for (ProposalBudgetLine* Line : Lines) {
        Line->Amount = round_to_places(Line->Amount, Decimals);
    }
    if (Total <= 0.0) {
        return;
    }
    const double Remainder = round_to_places(Total - sum_amounts(Lines), Decimals);
    // The remainder is a whole number of minor units; count them to compare exactly.
    const long long RemainderUnits = to_units(Remainder, Decimals);
    const long long ToleranceUnits = std::max<long long>(Lines.size(), 1);
    if (RemainderUnits == 0 || std::llabs(RemainderUnits) > ToleranceUnits) {
        recompute_percentages(Lines, Total);
        return;
    }

    // The remainder goes onto a line that holds its own amount: first the rows without
    // sub-lines, then the sub-lines of the other rows (a parent's amount only ever comes
    // from its sub-lines, so a share given to the parent itself would be undone).
    QList<Leaf> Rows;
    QList<Leaf> SubLines;
    for (ProposalBudgetLine* Line : Lines) {
        const BudgetLineRefs Children = Owner.children_of(*Line);
        if (Children.isEmpty()) {
            Rows.append(Leaf{Line, nullptr});
            continue;
        }
        for (ProposalBudgetLine* Child : Children) {
            if (!Owner.has_children(*Child)) {
                SubLines.append(Leaf{Child, Line});
            }
        }
    }
    const QList<Leaf> Everything = largest_first(Rows) + largest_first(SubLines);
    QList<Leaf> Candidates = largest_first(unlocked_only(Rows)) + largest_first(unlocked_only(SubLines));
    if (Candidates.isEmpty() && IsLockIgnored) {
        Candidates = Everything;
    }
    if (Candidates.isEmpty()) {
        // Every line locked while locks are respected: the remainder stays unplaced.
        recompute_percentages(Lines, Total);
        return;
    }

    // A line never goes below zero: a negative remainder goes to the largest candidate
    // that can carry it, else to the largest line that can (locked or not), else it is
    // taken from the largest lines in turn.
    const auto can_carry = [&](const Leaf& Candidate) {
        return to_units(Candidate.Line->Amount, Decimals) + RemainderUnits >= 0;
    };
    const Leaf* Chosen = nullptr;
    for (const QList<Leaf>* Pool : std::initializer_list<const QList<Leaf>*>{&Candidates, &Everything}) {
        const auto Found = std::find_if(Pool->cbegin(), Pool->cend(), can_carry);
        if (Found != Pool->cend()) {
            Chosen = &*Found;
            break;
        }
    }
    if (Chosen != nullptr) {
        add_to_leaf(Owner, *Chosen, Remainder, Decimals);
    } else {
        long long LeftUnits = -RemainderUnits;
        for (const Leaf& Candidate : Everything) {
            const long long TakenUnits = std::min(LeftUnits, to_units(Candidate.Line->Amount, Decimals));
            if (TakenUnits > 0) {
                add_to_leaf(Owner, Candidate, -static_cast<double>(TakenUnits) / std::pow(10.0, Decimals), Decimals);
                LeftUnits -= TakenUnits;
            }
        }
    }
    recompute_percentages(Lines, Total);
}

void set_line_amount(ProposalBudget& Owner, const BudgetLineRefs& Lines, ProposalBudgetLine& Target, double NewAmount,
                     double Total, int Decimals, bool IsRedistributed) {
    if (Target.IsLocked) {
        throw LockedRowError();
    }
    const double Rounded = std::max(0.0, round_to_places(NewAmount, Decimals));
    double Difference = Target.Amount - Rounded;
    // While part of the total is not yet allocated, the edit takes from that share, and the
    // rows the writer typed stay as typed; only what the share cannot cover is spread.
    double Allocated = 0.0;
    for (const ProposalBudgetLine* Line : Lines) {
        Allocated += Line->Amount;
    }
    if (const double Unallocated = Total - Allocated; IsRedistributed && Unallocated >= AMOUNT_EPSILON) {
        Difference = Difference > 0.0 ? 0.0 : std::min(0.0, Difference + Unallocated);
    }
    Target.Amount = Rounded;
    if (IsRedistributed) {
        distribute_difference(Owner, Lines, Difference, &Target);
    }
    settle_rounding(Owner, Lines, Total, Decimals);
}

void set_line_percent(ProposalBudget& Owner, const BudgetLineRefs& Lines, ProposalBudgetLine& Target, double NewPercent,
                      double Total, int Decimals, bool IsRedistributed) {
    const double Percent = std::max(0.0, round_to_places(NewPercent, PERCENT_DECIMALS));
    set_line_amount(Owner, Lines, Target, Total * Percent / 100.0, Total, Decimals, IsRedistributed);
}

void rescale_to_total(ProposalBudget& Budget, double NewTotal, int Decimals) {
    const double OldTotal = Budget.TotalAmount;
    Budget.TotalAmount = std::max(0.0, round_to_places(NewTotal, Decimals));
    if (OldTotal > 0.0) {
        const double Factor = Budget.TotalAmount / OldTotal;
        for (ProposalBudgetLine& Line : Budget.Lines) {
            Line.Amount = round_to_places(Line.Amount * Factor, Decimals);
        }
    } else {
        for (ProposalBudgetLine& Line : Budget.Lines) {
            Line.Amount = round_to_places(Budget.TotalAmount * Line.Percent / 100.0, Decimals);
        }
    }
    for (const QString& Tab : Budget.section_tabs()) {
        const BudgetLineRefs TopLevelLines = Budget.top_level_lines(Tab);
        // Sub-lines first, against their parent's new amount, so that each parent is the
        // sum of its sub-lines again; then the tab against the total, where a remainder
        // that lands on a sub-line moves its parent with it.
        for (ProposalBudgetLine* Line : TopLevelLines) {
            const BudgetLineRefs Children = Budget.children_of(*Line);
            if (!Children.isEmpty()) {
                settle_rounding(Budget, Children, Line->Amount, Decimals, true);
            }
        }
        settle_rounding(Budget, TopLevelLines, Budget.TotalAmount, Decimals, true);
    }
    roll_up_parent_amounts(Budget);
}

void apply_template_to_budget(ProposalBudget& Budget, const BudgetTemplate* Template, int Decimals) {
    Budget.Lines.clear();
    Budget.SourceTemplateName = Template != nullptr ? Template->Name : QString();
    if (Template == nullptr) {
        return;
    }
    QList<BudgetTemplateCategory> Categories = Template->Categories;
    std::stable_sort(Categories.begin(), Categories.end(),
                     [](const BudgetTemplateCategory& Left, const BudgetTemplateCategory& Right) {
                         return Left.SortOrder < Right.SortOrder;
                     });
    qint64 NextLocalId = 1;
    for (const BudgetTemplateCategory& Category : Categories) {
        ProposalBudgetLine Line;
        Line.Name = Category.Name;
        Line.Amount = round_to_places(Budget.TotalAmount * Category.DefaultPercent / 100.0, Decimals);
        Line.Percent = round_to_places(Category.DefaultPercent, PERCENT_DECIMALS);
        Line.IsLocked = Category.IsLocked;
        Line.SectionTab = DEFAULT_SECTION_TAB;
        Line.SortOrder = Category.SortOrder;
        Line.LocalId = NextLocalId++;
        Budget.Lines.append(Line);
    }
    settle_rounding(Budget, Budget.top_level_lines(DEFAULT_SECTION_TAB), Budget.TotalAmount, Decimals);
}

bool has_hand_edited_rows(const ProposalBudget& Budget) {
    if (Budget.Lines.isEmpty()) {
        return false;
    }
    if (Budget.SourceTemplateName.isEmpty()) {
        return true;
    }
    const double Tolerance = std::max(AMOUNT_EPSILON, Budget.TotalAmount * 0.000001);
    for (const ProposalBudgetLine& Line : Budget.Lines) {
        const double Expected = Budget.TotalAmount * Line.Percent / 100.0;
        if (std::fabs(Line.Amount - Expected) > Tolerance) {
            return true;
        }
    }
    return false;
}

qint64 next_local_id(const ProposalBudget& Budget) {
    qint64 Largest = 0;
    for (const ProposalBudgetLine& Line : Budget.Lines) {
        Largest = std::max(Largest, Line.LocalId);
    }
    return Largest + 1;
}
