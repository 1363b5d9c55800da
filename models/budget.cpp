#include "models/budget.h"

#include <algorithm>
#include <cmath>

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

// MayFallBackToParents: when no row without sub-categories can take the remainder, the
// largest parent takes it. Only for callers that settle each parent's children against
// its new amount afterwards, so that the roll-up reproduces it.
void settle_rows(const ProposalBudget& Owner, const BudgetLineRefs& Lines, double Total, int Decimals,
                 bool IsLockIgnored, bool MayFallBackToParents) {
    for (ProposalBudgetLine* Line : Lines) {
        Line->Amount = round_to_places(Line->Amount, Decimals);
    }
    if (Total <= 0.0) {
        return;
    }
    const double Remainder = round_to_places(Total - sum_amounts(Lines), Decimals);
    // The remainder is a whole number of minor units; count them to compare exactly.
    const long long RemainderUnits = std::llround(std::fabs(Remainder) * std::pow(10.0, Decimals));
    const long long ToleranceUnits = std::max<long long>(Lines.size(), 1);
    if (RemainderUnits < 1 || RemainderUnits > ToleranceUnits) {
        recompute_percentages(Lines, Total);
        return;
    }
    BudgetLineRefs Candidates = editable_rows(Owner, Lines, nullptr);
    if (Candidates.isEmpty() && IsLockIgnored) {
        for (ProposalBudgetLine* Line : Lines) {
            if (!Owner.has_children(*Line)) {
                Candidates.append(Line);
            }
        }
    }
    if (Candidates.isEmpty() && MayFallBackToParents && IsLockIgnored) {
        Candidates = Lines;
    }
    if (!Candidates.isEmpty()) {
        ProposalBudgetLine* Largest = Candidates.front();
        for (ProposalBudgetLine* Line : Candidates) {
            if (Line->Amount > Largest->Amount) {
                Largest = Line;
            }
        }
        Largest->Amount = round_to_places(Largest->Amount + Remainder, Decimals);
    }
    recompute_percentages(Lines, Total);
}

}  // namespace

void settle_rounding(const ProposalBudget& Owner, const BudgetLineRefs& Lines, double Total, int Decimals,
                     bool IsLockIgnored) {
    settle_rows(Owner, Lines, Total, Decimals, IsLockIgnored, false);
}

void set_line_amount(const ProposalBudget& Owner, const BudgetLineRefs& Lines, ProposalBudgetLine& Target,
                     double NewAmount, double Total, int Decimals, bool IsRedistributed) {
    if (Target.IsLocked) {
        throw LockedRowError();
    }
    const double Rounded = std::max(0.0, round_to_places(NewAmount, Decimals));
    const double Difference = Target.Amount - Rounded;
    Target.Amount = Rounded;
    if (IsRedistributed) {
        distribute_difference(Owner, Lines, Difference, &Target);
    }
    settle_rounding(Owner, Lines, Total, Decimals);
}

void set_line_percent(const ProposalBudget& Owner, const BudgetLineRefs& Lines, ProposalBudgetLine& Target,
                      double NewPercent, double Total, int Decimals, bool IsRedistributed) {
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
        settle_rows(Budget, TopLevelLines, Budget.TotalAmount, Decimals, true, true);
        for (ProposalBudgetLine* Line : TopLevelLines) {
            const BudgetLineRefs Children = Budget.children_of(*Line);
            if (!Children.isEmpty()) {
                // Settle the children against the parent's new amount so that the
                // roll-up reproduces it.
                settle_rounding(Budget, Children, Line->Amount, Decimals, true);
            }
        }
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
