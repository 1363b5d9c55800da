#include "tests/support/document_builder.h"

#include <QTextTable>

DocumentBuilder::DocumentBuilder(QTextDocument& Document) : _cursor(&Document) {
    _cursor.movePosition(QTextCursor::End);
    _is_first = Document.characterCount() <= 1;
}

int DocumentBuilder::block(const QTextBlockFormat& Format, const QTextCharFormat& CharFormat) {
    if (_is_first) {
        _cursor.setBlockFormat(Format);
        _cursor.setBlockCharFormat(CharFormat);
        _cursor.setCharFormat(CharFormat);
        _is_first = false;
    } else {
        _cursor.insertBlock(Format, CharFormat);
    }
    return _cursor.block().position();
}

int DocumentBuilder::heading(const QString& Text, int Level, QTextFormat::PageBreakFlags Policy) {
    QTextBlockFormat Format;
    Format.setHeadingLevel(Level);
    Format.setPageBreakPolicy(Policy);
    const int Start = block(Format);
    _cursor.insertText(Text);
    return Start;
}

int DocumentBuilder::paragraph(const QString& Text, QTextFormat::PageBreakFlags Policy,
                               const QTextCharFormat& CharFormat) {
    QTextBlockFormat Format;
    Format.setPageBreakPolicy(Policy);
    const int Start = block(Format);
    _cursor.insertText(Text, CharFormat);
    return Start;
}

int DocumentBuilder::table(const QList<QStringList>& Cells, const QTextTableFormat& Format) {
    // Inserted at the end of the current block, the table stands after it.
    const int Rows = static_cast<int>(Cells.size());
    const int Columns = Rows > 0 ? static_cast<int>(Cells.first().size()) : 0;
    QTextTable* Table = _cursor.insertTable(Rows, Columns, Format);
    for (int Row = 0; Row < Rows; ++Row) {
        for (int Column = 0; Column < Columns; ++Column) {
            Table->cellAt(Row, Column).firstCursorPosition().insertText(Cells.at(Row).at(Column));
        }
    }
    const int First = Table->firstPosition();
    _cursor.setPosition(Table->lastPosition() + 1);
    // The block after a table is where the next block is written.
    _is_first = true;
    return First;
}
