#include "services/budget/budget_document.h"

#include <QTextTable>

#include "utils/text_utils.h"

bool is_budget_table_shape(const QTextTable& Table) {
    const QTextTableFormat Format = Table.format();
    const QTextLength Width = Format.width();
    if (Format.cellSpacing() != BUDGET_TABLE_CELL_SPACING || Format.cellPadding() != BUDGET_TABLE_CELL_PADDING ||
        Width.type() != QTextLength::PercentageLength || Width.rawValue() != BUDGET_TABLE_WIDTH_PERCENT ||
        Table.rows() < 1 || Table.columns() < 1) {
        return false;
    }
    const QTextTableCell LastRowFirstCell = Table.cellAt(Table.rows() - 1, 0);
    if (!LastRowFirstCell.isValid()) {
        return false;
    }
    QTextCursor Cell = LastRowFirstCell.firstCursorPosition();
    Cell.setPosition(LastRowFirstCell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
    return trim_unicode(Cell.selectedText()) == BUDGET_TOTAL_LABEL;
}
