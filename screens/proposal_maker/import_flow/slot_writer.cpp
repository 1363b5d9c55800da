/*
 * Replaces the text of one anchored block with the given paragraphs: the first goes into that
 * block, the others into new blocks after it. The anchor is looked up first, so an unknown one
 * returns false with the document unchanged.
 */
#include "screens/proposal_maker/import_flow/slot_writer.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "services/document/document_anchors.h"
#include "services/document/edit_block_guard.h"

bool write_into_slot(QTextDocument& Document, const QString& Anchor, const QStringList& Paragraphs,
                     const QString& Kind) {
    Q_UNUSED(Kind);
    const auto Anchors = anchor_map(Document);
    const auto Found = Anchors.constFind(Anchor);
    if (Found == Anchors.constEnd()) {
        return false;
    }
    QStringList Cleaned;
    for (const QString& Paragraph : Paragraphs) {
        QString Text = Paragraph.trimmed();
        // A break inside one paragraph (the lines of an address) stays a line of that paragraph:
        // as a block of its own it would carry the slot's anchor a second time.
        Text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        // Each "\r\n" is one character by now, so "a\r\nb" gets one separator, not two.
        for (QChar& Character : Text) {
            if (Character == u'\n' || Character == u'\r' || Character == QChar::ParagraphSeparator) {
                Character = QChar::LineSeparator;
            }
        }
        if (!Text.isEmpty()) {
            Cleaned.append(Text);
        }
    }
    // Blank input counts as success and keeps the slot's old text: {" ", ""} changes nothing.
    if (Cleaned.isEmpty()) {
        return true;
    }
    const QTextBlock SlotBlock = *Found;
    QTextCharFormat CharFormat;
    for (auto Iterator = SlotBlock.begin(); !Iterator.atEnd(); ++Iterator) {
        if (Iterator.fragment().isValid()) {
            CharFormat = Iterator.fragment().charFormat();
            break;
        }
    }
    // Added paragraphs take the look of the slot's first fragment without its anchor, so the name
    // is not repeated on them.
    QTextCharFormat Plain = CharFormat;
    Plain.setAnchor(false);
    Plain.setAnchorNames({});
    const QTextBlockFormat BlockFormat = SlotBlock.blockFormat();

    QTextCursor Cursor(SlotBlock);
    EditBlockGuard Guard(Cursor);
    Cursor.movePosition(QTextCursor::StartOfBlock);
    // The selection stops before the block's end, so the insert replaces its text without merging
    // the next block into it.
    Cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    Cursor.insertText(Cleaned.first(), CharFormat);
    for (qsizetype Index = 1; Index < Cleaned.size(); ++Index) {
        Cursor.insertBlock(BlockFormat, Plain);
        Cursor.insertText(Cleaned[Index], Plain);
    }
    return true;
}
