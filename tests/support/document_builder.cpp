#include "tests/support/document_builder.h"

#include <QTextTable>

DocumentBuilder::DocumentBuilder(QTextDocument& Document) : Cursor(&Document) {
    Cursor.movePosition(QTextCursor::End);
    IsFirst = Document.characterCount() <= 1;
}

int DocumentBuilder::block(const QTextBlockFormat& Format, const QTextCharFormat& CharFormat) {
    if (IsFirst) {
        Cursor.setBlockFormat(Format);
        Cursor.setBlockCharFormat(CharFormat);
        Cursor.setCharFormat(CharFormat);
        IsFirst = false;
    } else {
        Cursor.insertBlock(Format, CharFormat);
    }
    return Cursor.block().position();
}

int DocumentBuilder::heading(const QString& Text, int Level, QTextFormat::PageBreakFlags Policy) {
    QTextBlockFormat Format;
    Format.setHeadingLevel(Level);
    Format.setPageBreakPolicy(Policy);
    const int Start = block(Format);
    Cursor.insertText(Text);
    return Start;
}

int DocumentBuilder::paragraph(const QString& Text, QTextFormat::PageBreakFlags Policy,
                               const QTextCharFormat& CharFormat) {
    QTextBlockFormat Format;
    Format.setPageBreakPolicy(Policy);
    const int Start = block(Format);
    Cursor.insertText(Text, CharFormat);
    return Start;
}

int DocumentBuilder::table(const QList<QStringList>& Cells, const QTextTableFormat& Format) {
    // Inserted at the end of the current block, the table stands after it.
    const int Rows = static_cast<int>(Cells.size());
    const int Columns = Rows > 0 ? static_cast<int>(Cells.first().size()) : 0;
    QTextTable* Table = Cursor.insertTable(Rows, Columns, Format);
    for (int Row = 0; Row < Rows; ++Row) {
        for (int Column = 0; Column < Columns; ++Column) {
            Table->cellAt(Row, Column).firstCursorPosition().insertText(Cells.at(Row).at(Column));
        }
    }
    const int First = Table->firstPosition();
    Cursor.setPosition(Table->lastPosition() + 1);
    // The block after a table is where the next block is written.
    IsFirst = true;
    return First;
}
