/*
 * Appends ready-made HTML after an imported section and marks it with a named anchor built from
 * the section's id. The same anchor name is looked up before an insertion, so a section that
 * already carries it is refused. Each refusal returns before the edit guard is opened.
 */
#include "screens/proposal_maker/import/writing/section_visuals.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include "services/document/anchor_index.h"
#include "services/document/edit_block_guard.h"
#include "utils/text_utils.h"

const QString VISUAL_ANCHOR_PREFIX = QStringLiteral("tm-vis-");

QString visual_anchor(const QString& SourceId) {
    return VISUAL_ANCHOR_PREFIX + SourceId;
}

bool section_has_visuals(const QTextDocument& Document, const QString& SourceId) {
    return anchor_map(Document).contains(visual_anchor(SourceId));
}

bool insert_section_visuals(QTextDocument& Document, const QString& SourceId, const QString& Html) {
    // From the document's anchor index: each section's visuals cost its own blocks, not a
    // read of the whole document.
    const AnchorIndex& Anchors = AnchorIndex::of(Document);
    if (Html.isEmpty() || Anchors.contains(visual_anchor(SourceId))) {
        return false;
    }
    const std::optional<std::pair<int, int>> Range = Anchors.section_range(SourceId);
    if (!Range) {
        return false;
    }
    const int SectionEnd = Range->second;
    QTextBlock Block = Document.findBlockByNumber(SectionEnd);
    if (!Block.isValid()) {
        return false;
    }
    QTextCursor Cursor(Block);
    if (const QTextTable* Table = Cursor.currentTable()) {
        Block = Document.findBlock(Table->lastPosition() + 1);
        if (!Block.isValid() || Block.blockNumber() > SectionEnd) {
            return false;
        }
        Cursor = QTextCursor(Block);
    }
    Cursor.movePosition(QTextCursor::EndOfBlock);
    EditBlockGuard Guard(Cursor);
    // Default formats keep the new block from inheriting the last paragraph's look or its place in
    // a list.
    Cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    // An anchor name is part of a character format, so it needs a character to sit on. Html goes
    // in by a separate call and so stays outside the anchor element.
    Cursor.insertHtml(QStringLiteral("<a name=\"%1\">%2</a>").arg(visual_anchor(SourceId), QString(ZERO_WIDTH)));
    Cursor.insertHtml(Html);
    return true;
}
