#include "screens/proposal_maker/import/writing/slot_writer.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include "services/document/anchor_index.h"
#include "services/document/edit_block_guard.h"
#include "services/document/proposal_text_format.h"

namespace {

// A Markdown table block becomes the editor's table, as a drafted section's table does; the
// caret ends in the block after the table.
void insert_table(QTextCursor& Cursor, const QString& Table) {
    Cursor.insertHtml(plain_text_to_html(Table));
    if (QTextTable* Inserted = Cursor.currentTable()) {
        Cursor = Inserted->lastCursorPosition();
        Cursor.movePosition(QTextCursor::NextBlock);
    }
}

}  // namespace

bool write_into_slot(QTextDocument& Document, const QString& Anchor, const QStringList& Paragraphs,
                     const QString& Kind) {
    Q_UNUSED(Kind);
    // The first block carrying the anchor, as anchor_map gives it, from the document's index.
    const QTextBlock SlotBlock = AnchorIndex::of(Document).block_of(Anchor);
    if (!SlotBlock.isValid()) {
        return false;
    }
    write_into_slot_block(SlotBlock, Paragraphs);
    return true;
}

void write_into_slot_block(const QTextBlock& SlotBlock, const QStringList& Paragraphs) {
    QStringList Cleaned;
    for (const QString& Paragraph : Paragraphs) {
        QString Text = Paragraph.trimmed();
        if (text_format_detail::is_table_paragraph(Text)) {
            Cleaned.append(Text);
            continue;
        }
        // A break inside one paragraph (the lines of an address) stays a line of that paragraph:
        // as a block of its own it would carry the slot's anchor a second time.
        Text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        for (QChar& Character : Text) {
            if (Character == u'\n' || Character == u'\r' || Character == QChar::ParagraphSeparator) {
                Character = QChar::LineSeparator;
            }
        }
        if (!Text.isEmpty()) {
            Cleaned.append(Text);
        }
    }
    if (Cleaned.isEmpty()) {
        return;
    }
    QTextCharFormat CharFormat;
    for (auto Iterator = SlotBlock.begin(); !Iterator.atEnd(); ++Iterator) {
        if (Iterator.fragment().isValid()) {
            CharFormat = Iterator.fragment().charFormat();
            break;
        }
    }
    QTextCharFormat Plain = CharFormat;
    Plain.setAnchor(false);
    Plain.setAnchorNames({});
    const QTextBlockFormat BlockFormat = SlotBlock.blockFormat();

    QTextCursor Cursor(SlotBlock);
    EditBlockGuard Guard(Cursor);
    Cursor.movePosition(QTextCursor::StartOfBlock);
    Cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    // A table first keeps the slot's block, with its mark, in front of it.
    const auto IsTable = [](const QString& Text) { return text_format_detail::is_table_paragraph(Text); };
    Cursor.insertText(IsTable(Cleaned.first()) ? QString(QChar(0x200B)) : Cleaned.first(), CharFormat);
    // After a table the caret stands in the empty block that follows it: the next paragraph
    // goes there rather than into a block of its own.
    bool IsAfterTable = false;
    for (qsizetype Index = IsTable(Cleaned.first()) ? 0 : 1; Index < Cleaned.size(); ++Index) {
        if (IsTable(Cleaned[Index])) {
            insert_table(Cursor, Cleaned[Index]);
            IsAfterTable = true;
            continue;
        }
        if (IsAfterTable && Cursor.block().text().isEmpty()) {
            Cursor.setBlockFormat(BlockFormat);
            Cursor.setBlockCharFormat(Plain);
        } else {
            Cursor.insertBlock(BlockFormat, Plain);
        }
        IsAfterTable = false;
        Cursor.insertText(Cleaned[Index], Plain);
    }
}
