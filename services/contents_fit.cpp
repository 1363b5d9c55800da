#include "services/contents_fit.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextTable>

#include "utils/text_utils.h"

namespace {

// The table whose first cell this block opens, else none.
QTextTable* _table_at_start(const QTextBlock& Block) {
    QTextTable* Table = QTextCursor(Block).currentTable();
    if (Table == nullptr || Table->rows() < 1 || Table->columns() < 1) {
        return nullptr;
    }
    return Table->cellAt(0, 0).firstCursorPosition().block().position() == Block.position() ? Table : nullptr;
}

}  // namespace

bool _is_blank(const QTextBlock& Block) {
    return is_blank_text(Block.text()) && QTextCursor(Block).currentTable() == nullptr && Block.textList() == nullptr;
}

bool _has_break_before(const QTextBlock& Block) {
    if (Block.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore) {
        return true;
    }
    const QTextTable* Table = _table_at_start(Block);
    return Table != nullptr && (Table->format().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore);
}
