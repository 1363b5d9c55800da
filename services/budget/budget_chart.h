#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "models/budget.h"

// The budget as its charts show it. Every budget chart and the budget editor's table number
// their colours the same way, by colour slot: the top-level rows whose amount is above 0
// take slots 0, 1, 2 ... in line order; a row at 0 or below, a sub-category and the grey
// remainder of an unallocated grant take none. So a category has one colour in the
// editor's table, its pie and the document's pie, and a row at 0 shifts no colour.

// The ten slice colours in turn: Slot modulo 10, a negative slot counted from the end.
QString slice_color_for(int Slot);

// Line's colour slot among the top-level rows of SectionTab (every tab when none), or
// nothing when Line takes none (it is not one of those rows, or its amount is 0 or below).
// Line is a row of Budget itself, found by identity.
std::optional<int> budget_color_slot(const ProposalBudget& Budget, const ProposalBudgetLine& Line,
                                     const std::optional<QString>& SectionTab = std::nullopt);

// An amount as a chart cell holds it: fixed-point with two decimals from the exact value,
// then without trailing zeros and point (1234.5, 4860000, 0), never in exponent form.
QString budget_amount_text(double Amount);

// The grey slice of what the rows leave of the grant, in the chart and the budget editor's pie.
extern const QString UNALLOCATED_SLICE_NAME;
extern const QString UNALLOCATED_SLICE_COLOR;
extern const QString UNALLOCATED_LABEL_COLOR;

// The rows of the document's budget breakdown chart: [name, amount text] for every row that
// takes a colour slot over all tabs, in slot order, except a row without a name; then, when
// those rows leave part of a grant above 0 unallocated, [UNALLOCATED_SLICE_NAME, what is
// left], so the chart's shares are of the grant as the table's are.
QList<QStringList> budget_chart_rows(const ProposalBudget& Budget);
