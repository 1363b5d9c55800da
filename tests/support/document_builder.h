#pragma once

#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

// Builds small proposal documents block by block. The first block written reuses the
// document's own empty first block; every later one opens a new block.
class DocumentBuilder {
public:
    explicit DocumentBuilder(QTextDocument& Document);

    // A heading block (level > 0); returns its start position.
    int heading(const QString& Text, int Level = 1, QTextFormat::PageBreakFlags Policy = QTextFormat::PageBreak_Auto);
    // A paragraph (level 0); returns its start position.
    int paragraph(const QString& Text, QTextFormat::PageBreakFlags Policy = QTextFormat::PageBreak_Auto,
                  const QTextCharFormat& Format = QTextCharFormat());
    // Opens a block with the given format and returns its start; write into it with cursor().
    int block(const QTextBlockFormat& Format, const QTextCharFormat& CharFormat = QTextCharFormat());
    // A table of plain cell texts; returns its first position. The cursor stands after it.
    int table(const QList<QStringList>& Cells, const QTextTableFormat& Format = QTextTableFormat());

    QTextCursor& cursor() { return _cursor; }

private:
    QTextCursor _cursor;
    bool _is_first = true;
};
