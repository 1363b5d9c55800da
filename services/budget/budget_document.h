#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "models/budget.h"
#include "services/budget/budget_chart.h"

class QTextTable;

// The budget as it stands in the proposal document: the bordered Category / Amount / %
// tables of a proposal's budget with its pie chart, the table-format tag with which the
// editor marks the budget tables it wrote, and the shape in which every budget table is
// written, by which an earlier budget is known again once the tag is gone (the tag lives
// only in the open document; stored HTML never carries it). GUI thread: the pie is painted.

// Added to QTextFormat::UserProperty: the table-format property of an inserted budget table.
inline constexpr int BUDGET_TABLE_FORMAT_PROPERTY_OFFSET = 23;

// Every budget table spans the full text width with no spacing between its cells, 6 px
// inside each cell, opens with the header row below and ends with the row that opens with
// the Total label.
inline constexpr double BUDGET_TABLE_CELL_SPACING = 0.0;
inline constexpr double BUDGET_TABLE_CELL_PADDING = 6.0;
inline constexpr double BUDGET_TABLE_WIDTH_PERCENT = 100.0;
extern const QString BUDGET_TOTAL_LABEL;
extern const QStringList BUDGET_TABLE_HEADERS;
// The caption under the budget's pie chart, written when part of the grant is unallocated,
// begins with these words.
extern const QString BUDGET_CHART_CAPTION_PREFIX;

// The pie: its side in pixels (also the width the document gives it); its grey slice of what
// the rows leave of the grant is named beside the chart's rows. The budget editor draws its
// own pie and legend with the same values, so a row has one colour in both.
inline constexpr int CHART_SIZE_PX = 320;

// True when Table has the budget table's shape: cell spacing 0, cell padding 6, 100 % wide,
// a first row of exactly "Category", "Amount", "%" and a last row whose first cell reads
// "Total" (white space around the texts ignored). Reads only; run on the thread that owns
// the document.
bool is_budget_table_shape(const QTextTable& Table);

// The pie of Lines (the rows above 0, in order, each in slice_color_for of its place among
// them) with the grey remainder of TotalAmount last, painted clockwise from twelve o'clock
// on a transparent SizePx square: PNG bytes, or nothing when there is no slice to draw.
std::optional<QByteArray> render_pie_chart_png(const QList<ProposalBudgetLine>& Lines, int SizePx = CHART_SIZE_PX,
                                               double TotalAmount = 0.0);
// The same pie as "data:image/png;base64,..."; "" when there is nothing to draw.
QString chart_data_uri(const QList<ProposalBudgetLine>& Lines, int SizePx = CHART_SIZE_PX, double TotalAmount = 0.0);

// The budget as HTML for the body of the Budget section: one table per section tab (titled
// in bold when there are several; a tab without rows is then left out), the first tab's pie
// and, when part of the grant is unallocated, a caption for the grey slice. SectionTab,
// when given and not empty, writes that tab alone. Every amount comes from FormatCurrency
// and is escaped, as are names; percentages have one decimal. What FormatCurrency or the
// budget throws goes to the caller.
QString build_budget_table_html(const ProposalBudget& Budget, const std::function<QString(double)>& FormatCurrency,
                                const std::optional<QString>& SectionTab = std::nullopt, bool IsChartIncluded = true);

namespace budget_document {

// What is left of TotalAmount after the rows above 0; 0.0 when that is AMOUNT_EPSILON or
// less, or when TotalAmount is 0 or less.
double _unallocated_remainder(const QList<ProposalBudgetLine>& Lines, double TotalAmount);
// "&" "<" ">" as entities, in that order; quotes and everything else left as they are.
QString _escape(const QString& Text);

}  // namespace budget_document
