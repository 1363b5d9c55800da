#include "services/document/section_reset.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>

#include "services/document/anchor_index.h"
#include "services/document/document_anchors.h"
#include "services/document/edit_block_guard.h"
#include "utils/text_utils.h"

namespace {

bool holds_picture(const QTextBlock& Block) {
    for (auto Fragment = Block.begin(); !Fragment.atEnd(); ++Fragment) {
        if (Fragment.fragment().charFormat().isImageFormat()) {
            return true;
        }
    }
    return false;
}

// The last block of the slot's run: the blocks the writer can have added after it.
QTextBlock run_end(const QTextBlock& SlotBlock, const SlotInfo& Slot, int SectionEnd) {
    const bool IsOneParagraph = Slot.SlotIndex >= 0 && Slot.Kind == QLatin1String("paragraph");
    QTextBlock Last = SlotBlock;
    for (QTextBlock Block = SlotBlock.next(); Block.isValid() && Block.blockNumber() <= SectionEnd;
         Block = Block.next()) {
        if (!block_anchor_names(Block).isEmpty() || ends_slot_run(SlotBlock, Block) || holds_picture(Block)) {
            break;
        }
        // A zero-width mark is text here: an empty slot of the donor's stops the run.
        if (IsOneParagraph && !Block.text().trimmed().isEmpty()) {
            break;
        }
        Last = Block;
    }
    return Last;
}

}  // namespace

bool reset_section_slots(QTextDocument& Document, const QString& SourceId, const QList<SlotInfo>& Slots) {
    if (Slots.isEmpty()) {
        return false;
    }
    return reset_section_slots(Document, SourceId, Slots, section_ranges(Document), anchor_map(Document));
}

bool reset_section_slots(QTextDocument& Document, const QString& SourceId, const QList<SlotInfo>& Slots,
                         const AnchorIndex& Index) {
    if (Slots.isEmpty()) {
        return false;
    }
    const std::optional<std::pair<int, int>> Range = Index.section_range(SourceId);
    if (!Range) {
        return false;
    }
    // Found before the reset edits anything; the reset goes from the last slot to the first,
    // so each block stays where it was found.
    QHash<QString, QTextBlock> Blocks;
    for (const SlotInfo& Slot : Slots) {
        Blocks.insert(Slot.Anchor, Index.block_of(Slot.Anchor));
    }
    return reset_section_slots(Document, SourceId, Slots, {{SourceId, *Range}}, Blocks);
}

bool reset_section_slots(QTextDocument& Document, const QString& SourceId, const QList<SlotInfo>& Slots,
                         const QList<std::pair<QString, std::pair<int, int>>>& Ranges,
                         const QHash<QString, QTextBlock>& Anchors) {
    if (Slots.isEmpty()) {
        return false;
    }
    const std::optional<std::pair<int, int>> Range = find_section_range(Ranges, SourceId);
    if (!Range) {
        return false;
    }
    const int SectionEnd = Range->second;
    QTextCursor Cursor(&Document);
    const EditBlockGuard Block(Cursor);
    // Last slot first: a reset changes the block numbers only after the slot it clears, and
    // the blocks before it stay where the anchors were read.
    for (auto Slot = Slots.crbegin(); Slot != Slots.crend(); ++Slot) {
        const auto Found = Anchors.constFind(Slot->Anchor);
        if (Found == Anchors.constEnd() || !Found->isValid()) {
            continue;
        }
        const QTextBlock SlotBlock = *Found;
        const QTextBlock Last = run_end(SlotBlock, *Slot, SectionEnd);
        const QTextCharFormat SlotFormat = QTextCursor(SlotBlock).charFormat();
        Cursor.setPosition(SlotBlock.position());
        Cursor.setPosition(Last.position() + Last.length() - 1, QTextCursor::KeepAnchor);
        Cursor.insertText(QString(ZERO_WIDTH), SlotFormat);
    }
    return true;
}
