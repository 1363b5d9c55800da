#pragma once

#include <QString>

class QTextTable;

// The budget as it stands in the proposal document: the table-format tag with which the
// editor marks the budget tables it wrote, and the shape in which every budget table is
// written, by which an earlier budget is known again once the tag is gone (the tag lives
// only in the open document; stored HTML never carries it).

// Added to QTextFormat::UserProperty: the table-format property of an inserted budget table.
inline constexpr int BUDGET_TABLE_FORMAT_PROPERTY_OFFSET = 23;

// Every budget table spans the full text width with no spacing between its cells, 6 px
// inside each cell, and ends with the row that opens with this label.
inline constexpr double BUDGET_TABLE_CELL_SPACING = 0.0;
inline constexpr double BUDGET_TABLE_CELL_PADDING = 6.0;
inline constexpr double BUDGET_TABLE_WIDTH_PERCENT = 100.0;
inline const QString BUDGET_TOTAL_LABEL = QStringLiteral("Total");
// The caption under the budget's pie chart, written when part of the grant is unallocated,
// begins with these words.
inline const QString BUDGET_CHART_CAPTION_PREFIX = QStringLiteral("Grey slice: ");

// True when Table has the budget table's shape: cell spacing 0, cell padding 6, 100 % wide
// and a last row whose first cell reads "Total" (white space around it ignored). Reads
// only; run on the thread that owns the document.
bool is_budget_table_shape(const QTextTable& Table);
