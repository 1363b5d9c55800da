#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "utils/app_error.h"

// Budget templates (library data: names and default shares, never amounts) and a
// proposal's budget (amounts against one total), with the queries and the allocation
// arithmetic that keeps amounts and percentages consistent while a writer edits them.
//
// Amounts are held rounded to the currency's minor unit and percentages to
// PERCENT_DECIMALS places; sums run in list order with compensated summation.

inline constexpr int PERCENT_DECIMALS = 1;
inline constexpr double AMOUNT_EPSILON = 0.005;
inline const QString DEFAULT_SECTION_TAB = QStringLiteral("Budget");

// Raised when the row being edited is itself locked; nothing has changed by then.
class LockedRowError : public AppError {
public:
    LockedRowError();
};

struct BudgetTemplateCategory {
    std::optional<qint64> Id;
    std::optional<qint64> TemplateId;
    QString Name;
    double DefaultPercent = 0.0;  // share of a budget's total, in percent
    bool IsLocked = false;
    int SortOrder = 0;

    bool operator==(const BudgetTemplateCategory&) const = default;
};

struct BudgetTemplate {
    std::optional<qint64> Id;
    QString OrganizationId;
    QString Name;  // unique within one organisation
    QString CreatedAt;
    QString UpdatedAt;
    QString LastUsedAt;  // empty: never applied
    QList<BudgetTemplateCategory> Categories;

    bool operator==(const BudgetTemplate&) const = default;

    // Sum of the categories' default shares, rounded to PERCENT_DECIMALS places.
    double total_percent() const;
};

struct ProposalBudgetLine {
    std::optional<qint64> Id;
    std::optional<qint64> BudgetId;
    QString Name;
    double Amount = 0.0;   // the stored truth
    double Percent = 0.0;  // follows Amount
    bool IsLocked = false;
    std::optional<qint64> ParentId;  // stored id of the parent; present (even 0) means sub-category
    QString SectionTab = DEFAULT_SECTION_TAB;
    int SortOrder = 0;
    qint64 LocalId = 0;        // in-memory identity within the budget, 0 = none; never stored
    qint64 ParentLocalId = 0;  // LocalId of the parent, 0 = none; never stored

    bool operator==(const ProposalBudgetLine&) const = default;
};

// Rows of one budget, referred to in place: changing a row through the list changes the
// budget. The pointers stay valid until lines are added to or removed from the budget.
using BudgetLineRefs = QList<ProposalBudgetLine*>;
using ConstBudgetLineRefs = QList<const ProposalBudgetLine*>;

struct ProposalBudget {
    std::optional<qint64> Id;
    std::optional<qint64> ProposalId;
    double TotalAmount = 0.0;
    QString CurrencyCode;
    QString SourceTemplateName;  // plain text, never a link; empty: no template
    QString CreatedAt;
    QString UpdatedAt;
    QList<ProposalBudgetLine> Lines;  // every tab, top-level rows and sub-categories

    // A copy owns its lines from the moment it is made. Row references taken from the
    // original (BudgetLineRefs) point into its list; were that list shared with the copy,
    // an edit through them would change both budgets.
    ProposalBudget() = default;
    ProposalBudget(const ProposalBudget& Other);
    ProposalBudget& operator=(const ProposalBudget& Other);
    ProposalBudget(ProposalBudget&&) noexcept = default;
    ProposalBudget& operator=(ProposalBudget&&) noexcept = default;
    ~ProposalBudget() = default;

    bool operator==(const ProposalBudget&) const = default;

    // Tabs in order of first appearance (exact text); "Budget" alone for a budget
    // without lines.
    QStringList section_tabs() const;
    BudgetLineRefs lines_in_tab(const QString& SectionTab);
    ConstBudgetLineRefs lines_in_tab(const QString& SectionTab) const;
    // Rows without a parent, of one tab or (absent) of every tab. An empty text is a tab.
    BudgetLineRefs top_level_lines(const std::optional<QString>& SectionTab = std::nullopt);
    ConstBudgetLineRefs top_level_lines(const std::optional<QString>& SectionTab = std::nullopt) const;
    // Rows of every tab linked to Parent by its stored id or its in-memory id.
    BudgetLineRefs children_of(const ProposalBudgetLine& Parent);
    ConstBudgetLineRefs children_of(const ProposalBudgetLine& Parent) const;
    // Whether some row is a sub-category of Line; such a row's amount is its children's sum.
    bool has_children(const ProposalBudgetLine& Line) const;

    double allocated_amount(const std::optional<QString>& SectionTab = std::nullopt) const;
    double unallocated_amount(const std::optional<QString>& SectionTab = std::nullopt) const;
    double allocated_percent(const std::optional<QString>& SectionTab = std::nullopt) const;
    double unallocated_percent(const std::optional<QString>& SectionTab = std::nullopt) const;
    bool is_fully_allocated(const std::optional<QString>& SectionTab = std::nullopt) const;
    bool is_over_allocated(const std::optional<QString>& SectionTab = std::nullopt) const;
    bool is_empty() const;
};

// ---- Allocation arithmetic -------------------------------------------------------------
//
// Functions taking an Owner budget work on rows of that budget (Lines point into
// Owner.Lines). A row that has sub-categories in Owner never takes a share of a
// difference or a rounding remainder: its amount only ever comes from rolling up its
// children, so a balanced table keeps adding up to its total.

// Amount rounded half-even on the exact binary value to Decimals places.
double round_amount(double Amount, int Decimals);
// Amount / Total * 100 rounded to PERCENT_DECIMALS; 0.0 when Total <= 0.
double percent_of(double Amount, double Total);
// Sets each row's Percent from its Amount; with Total <= 0 percentages stay as they are.
void recompute_percentages(const BudgetLineRefs& Lines, double Total);
// Each row with children gets their sum (rounded to six places); then every Percent.
void roll_up_parent_amounts(ProposalBudget& Budget);
// Spreads Difference over the unlocked rows (other than Excluding and rows with
// children) in proportion to their amounts, equally when they are all zero. No row goes
// below zero; |Difference| < AMOUNT_EPSILON changes nothing.
void distribute_difference(const ProposalBudget& Owner, const BudgetLineRefs& Lines, double Difference,
                           const ProposalBudgetLine* Excluding = nullptr);
// Rounds every amount; when the rows miss Total by at least one and at most one minor unit
// per row, puts the remainder on one line that holds its own amount, then sets every
// Percent. That line is the largest unlocked row without sub-lines, else the largest
// unlocked sub-line of a row of Lines (its parent moves with it), else, with
// IsLockIgnored, the largest of all those lines; with every line locked and locks
// respected the remainder is not placed. No line goes below zero: a negative remainder
// that the chosen line cannot carry goes to the largest line that can, locked or not,
// else it is taken from the largest lines in turn.
void settle_rounding(ProposalBudget& Owner, const BudgetLineRefs& Lines, double Total, int Decimals,
                     bool IsLockIgnored = false);
// Applies an amount edit among Lines (Target is one of them). With IsRedistributed the
// difference is spread over the other rows, but for what the unallocated share of Total
// covers: a raise takes from that share first, and a cut while a share is unallocated adds
// to it. Throws LockedRowError for a locked Target before changing anything.
void set_line_amount(ProposalBudget& Owner, const BudgetLineRefs& Lines, ProposalBudgetLine& Target, double NewAmount,
                     double Total, int Decimals, bool IsRedistributed = true);
// Applies a percentage edit (rounded to PERCENT_DECIMALS) as the matching amount edit.
void set_line_percent(ProposalBudget& Owner, const BudgetLineRefs& Lines, ProposalBudgetLine& Target, double NewPercent,
                      double Total, int Decimals, bool IsRedistributed = true);
// Sets the total and rescales every row (locked rows and sub-categories too), keeping
// each row's share; from a total of 0 the kept percentages become amounts. Each parent's
// sub-lines are settled against its new amount, then each tab against the total, so a tab
// that added up to its total still does.
void rescale_to_total(ProposalBudget& Budget, double NewTotal, int Decimals);
// Replaces every row by a copy of the template's categories (none: an empty budget).
void apply_template_to_budget(ProposalBudget& Budget, const BudgetTemplate* Template, int Decimals);
// Whether re-applying a template would discard something the writer did.
bool has_hand_edited_rows(const ProposalBudget& Budget);
// The LocalId for a new row: one more than the largest in use, 1 for an empty budget.
qint64 next_local_id(const ProposalBudget& Budget);
