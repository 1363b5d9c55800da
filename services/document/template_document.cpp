#include "services/document/template_document.h"

#include <QTextDocument>
#include <QTextTable>
#include <algorithm>
#include <functional>

#include "models/proposal.h"
#include "models/proposal_template.h"
#include "services/document/document_anchors.h"
#include "utils/heading_key.h"
#include "utils/html_escape.h"
#include "utils/text_utils.h"

const QString CONTENTS_HEADING = QStringLiteral("Contents");

namespace {

QString cell_text(QTextTableCell Cell, QTextCursor& Selection) {
    Selection = Cell.firstCursorPosition();
    Selection.setPosition(Cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
    return trim_unicode(without_zero_width(Selection.selectedText()));
}

}  // namespace

QString contents_table_html(const QStringList& Headings) {
    QString Html = QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"0\" border=\"0\">");
    for (qsizetype Index = 0; Index < Headings.size(); ++Index) {
        Html += QStringLiteral("<tr><td style=\"padding:3px 0px;\"><p style=\"margin:0px;\"><a name=\"") +
                CONTENTS_ANCHOR_PREFIX + QString::number(Index) + QStringLiteral("\">") +
                html_escape(Headings.at(Index)) +
                QStringLiteral(
                    "</a></p></td><td width=\"12%\" style=\"padding:3px 0px;\">"
                    "<p align=\"right\" style=\"margin:0px;\">") +
                ZERO_WIDTH + QStringLiteral("</p></td></tr>");
    }
    return Html + QStringLiteral("</table>");
}

namespace template_document {

QList<std::pair<QTextBlock, QString>> _contents_rows(const QTextDocument& Document) {
    QList<std::pair<QTextBlock, QString>> Rows;
    const AnchorPrefixFormats RowAnchors(Document, {CONTENTS_ANCHOR_PREFIX});
    if (!RowAnchors.any()) {
        return Rows;
    }
    for (QTextBlock Block = Document.firstBlock(); Block.isValid(); Block = Block.next()) {
        if (RowAnchors.first_prefix(Block)) {
            Rows.append({Block, trim_unicode(without_zero_width(Block.text()))});
        }
    }
    return Rows;
}

}  // namespace template_document

bool has_contents_table(const QTextDocument& Document) {
    return !template_document::_contents_rows(Document).isEmpty();
}

namespace {

// Heading blocks (non-empty, any level) from the block holding After up to the block holding
// Before (the end when none), keyed by their trimmed text and by "~" + their normalised
// text; the first heading keeps a key.
QHash<QString, QTextBlock> _heading_blocks(const QTextDocument& Document, int After, int Before = -1) {
    QHash<QString, QTextBlock> Index;
    const QTextBlock End = Before >= 0 ? Document.findBlock(Before) : QTextBlock();
    for (QTextBlock Block = Document.findBlock(After); Block.isValid() && Block != End; Block = Block.next()) {
        if (Block.blockFormat().headingLevel() == 0) {
            continue;
        }
        const QString Text = trim_unicode(Block.text());
        if (Text.isEmpty()) {
            continue;
        }
        for (const QString& Key : {Text, QStringLiteral("~") + normalize_heading_text(Block.text())}) {
            if (!Index.contains(Key)) {
                Index.insert(Key, Block);
            }
        }
    }
    return Index;
}

}  // namespace

int refresh_contents_numbers(QTextDocument& Document, const std::function<int(const QTextBlock&)>& PageOfBlock,
                             QTextCursor* Cursor) {
    const QList<std::pair<QTextBlock, QString>> Rows = template_document::_contents_rows(Document);
    if (Rows.isEmpty()) {
        return 0;
    }
    const QTextBlock& LastRow = Rows.last().first;
    const QHash<QString, QTextBlock> Headings = _heading_blocks(Document, LastRow.position() + LastRow.length());
    // A Contents page put at the end lists the headings above it.
    const QHash<QString, QTextBlock> Above = _heading_blocks(Document, 0, Rows.first().first.position());

    QTextCursor OwnCursor(&Document);
    QTextCursor& EditCursor = Cursor != nullptr ? *Cursor : OwnCursor;
    int Changed = 0;
    EditCursor.beginEditBlock();
    try {
        for (const auto& [Block, Text] : Rows) {
            QTextBlock Heading = Headings.value(Text);
            if (!Heading.isValid()) {
                Heading = Headings.value(QStringLiteral("~") + normalize_heading_text(Text));
            }
            if (!Heading.isValid()) {
                Heading = Above.value(Text);
            }
            if (!Heading.isValid()) {
                Heading = Above.value(QStringLiteral("~") + normalize_heading_text(Text));
            }
            const QString Number = Heading.isValid() ? QString::number(std::max(PageOfBlock(Heading), 1)) : QString();
            QTextTable* Table = QTextCursor(Block).currentTable();
            if (Table == nullptr || Table->columns() < 2) {
                continue;
            }
            const QTextTableCell NameCell = Table->cellAt(Block.position());
            QTextCursor Selection;
            if (cell_text(Table->cellAt(NameCell.row(), Table->columns() - 1), Selection) == Number) {
                continue;
            }
            Selection.insertText(Number.isEmpty() ? QString(ZERO_WIDTH) : Number);
            ++Changed;
        }
    } catch (...) {
        EditCursor.endEditBlock();
        throw;
    }
    EditCursor.endEditBlock();
    return Changed;
}
