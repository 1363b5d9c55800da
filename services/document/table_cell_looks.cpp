#include "services/document/table_cell_looks.h"

#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextTable>
#include <optional>

#include "utils/text_utils.h"

namespace {

bool is_empty_cell(const QTextTableCell& Cell) {
    const QTextCursor First = Cell.firstCursorPosition();
    const QTextCursor Last = Cell.lastCursorPosition();
    return First.block() == Last.block() && trim_unicode(QString(First.block().text()).remove(ZERO_WIDTH)).isEmpty();
}

// The look of the cell's first visible text: its family, size and colour as set on it.
std::optional<QTextCharFormat> text_look(const QTextTableCell& Cell) {
    for (QTextBlock Block = Cell.firstCursorPosition().block();
         Block.isValid() && Block.position() <= Cell.lastCursorPosition().position(); Block = Block.next()) {
        for (auto Fragment = Block.begin(); !Fragment.atEnd(); ++Fragment) {
            if (trim_unicode(QString(Fragment.fragment().text()).remove(ZERO_WIDTH)).isEmpty()) {
                continue;
            }
            const QTextCharFormat Source = Fragment.fragment().charFormat();
            QTextCharFormat Look;
            if (Source.hasProperty(QTextFormat::FontFamilies)) {
                Look.setProperty(QTextFormat::FontFamilies, Source.property(QTextFormat::FontFamilies));
            }
            if (Source.hasProperty(QTextFormat::FontPointSize)) {
                Look.setFontPointSize(Source.fontPointSize());
            }
            if (Source.hasProperty(QTextFormat::ForegroundBrush)) {
                Look.setForeground(Source.foreground());
            }
            return Look;
        }
    }
    return std::nullopt;
}

std::optional<QTextCharFormat> row_look(QTextTable& Table, int Row, int Column) {
    for (int Index = 0; Index < Table.columns(); ++Index) {
        const QTextTableCell Cell = Table.cellAt(Row, Index);
        if (Cell.column() == Index && Index != Column) {
            if (std::optional<QTextCharFormat> Look = text_look(Cell)) {
                return Look;
            }
        }
    }
    for (int Index = 0; Index < Table.rows(); ++Index) {
        const QTextTableCell Cell = Table.cellAt(Index, Column);
        if (Cell.row() == Index && Index != Row) {
            if (std::optional<QTextCharFormat> Look = text_look(Cell)) {
                return Look;
            }
        }
    }
    for (int Down = 0; Down < Table.rows(); ++Down) {
        for (int Across = 0; Across < Table.columns(); ++Across) {
            if (std::optional<QTextCharFormat> Look = text_look(Table.cellAt(Down, Across))) {
                return Look;
            }
        }
    }
    return std::nullopt;
}

// Whether Format already shows every property Look sets.
bool shows(const QTextCharFormat& Format, const QTextCharFormat& Look) {
    const QMap<int, QVariant> Wanted = Look.properties();
    for (auto It = Wanted.cbegin(); It != Wanted.cend(); ++It) {
        if (Format.property(It.key()) != It.value()) {
            return false;
        }
    }
    return true;
}

}  // namespace

int give_empty_cells_their_rows_look(QTextDocument& Document) {
    QSet<QTextTable*> Seen;
    int Changed = 0;
    for (QTextBlock Block = Document.begin(); Block.isValid(); Block = Block.next()) {
        QTextTable* Table = QTextCursor(Block).currentTable();
        if (Table == nullptr || Seen.contains(Table)) {
            continue;
        }
        Seen.insert(Table);
        for (int Row = 0; Row < Table->rows(); ++Row) {
            for (int Column = 0; Column < Table->columns(); ++Column) {
                const QTextTableCell Cell = Table->cellAt(Row, Column);
                if (Cell.row() != Row || Cell.column() != Column || !is_empty_cell(Cell)) {
                    continue;
                }
                const std::optional<QTextCharFormat> Look = row_look(*Table, Row, Column);
                QTextCursor Caret = Cell.firstCursorPosition();
                if (!Look || Look->properties().isEmpty() || shows(Caret.block().charFormat(), *Look)) {
                    continue;
                }
                Caret.mergeBlockCharFormat(*Look);
                ++Changed;
            }
        }
    }
    return Changed;
}
