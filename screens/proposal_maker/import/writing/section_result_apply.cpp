#include "screens/proposal_maker/import/writing/section_result_apply.h"

#include <QHash>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

#include "screens/proposal_maker/import/writing/slot_writer.h"
#include "services/document/anchor_index.h"
#include "services/document/edit_block_guard.h"
#include "services/import/writer/import_section_writer.h"

namespace {

bool is_list_slot(const SlotInfo& Slot) {
    return Slot.Kind == QStringLiteral("bullet") || Slot.Kind == QStringLiteral("number");
}

// The paragraphs one slot receives from these texts: the texts themselves for prose, the
// list items of each for a list.
QStringList slot_paragraphs(const SlotInfo& Slot, const QStringList& Texts) {
    if (!is_list_slot(Slot)) {
        return Texts;
    }
    QStringList Items;
    for (const QString& Text : Texts) {
        Items.append(list_items_from(Text));
    }
    return Items;
}

}  // namespace

SlotWrites section_slot_writes(const AnchorIndex& Anchors, const SectionResult& Result, const QList<SlotInfo>& Slots) {
    QHash<int, SlotInfo> ByIndex;
    for (const SlotInfo& Slot : Slots) {
        ByIndex.insert(Slot.SlotIndex, Slot);
    }
    QList<GeneratedBlock> Remaining;
    for (const GeneratedBlock& Block : Result.Blocks) {
        if (!Block.IsEmpty) {
            Remaining.append(Block);
        }
    }
    SlotWrites Writes;
    const auto WriteSlot = [&](const SlotInfo& Slot, const QStringList& Texts) {
        const QTextBlock Block = Anchors.block_of(Slot.Anchor);
        if (Block.isValid()) {
            Writes.append({Block, slot_paragraphs(Slot, Texts)});
        }
    };

    const bool IsBySlotIndex = std::any_of(Remaining.begin(), Remaining.end(), [&](const GeneratedBlock& Block) {
        return Block.SlotIndex >= 0 && ByIndex.contains(Block.SlotIndex);
    });
    if (IsBySlotIndex) {
        for (const GeneratedBlock& Block : Remaining) {
            const auto Found = ByIndex.constFind(Block.SlotIndex);
            if (Found != ByIndex.constEnd()) {
                WriteSlot(*Found, {Block.Text});
            }
        }
    } else if (!Slots.isEmpty() && !Remaining.isEmpty()) {
        QStringList Texts;
        for (const GeneratedBlock& Block : Remaining) {
            Texts.append(Block.Text);
        }
        for (qsizetype Position = 0; Position < Slots.size() && Position < Texts.size(); ++Position) {
            const bool IsLast = Position == Slots.size() - 1;
            WriteSlot(Slots[Position], IsLast ? Texts.mid(Position) : QStringList{Texts[Position]});
        }
    }
    return Writes;
}

void write_slot_writes(const SlotWrites& Writes) {
    for (const auto& [Block, Paragraphs] : Writes) {
        write_into_slot_block(Block, Paragraphs);
    }
}

void note_section_result(PlanItem& Item, const SectionResult& Result, qsizetype SlotsWritten) {
    Item.Marker = SlotsWritten > 0 ? Result.Marker : MARKER_EMPTY;
    if (!Result.Reason.isEmpty()) {
        Item.Reason = Result.Reason;
    }
    // A written section waits for nothing any more, whatever its row said when the job began.
    if (SlotsWritten > 0 && Item.Reason.startsWith(WAITING_FOR_MODEL)) {
        Item.Reason.clear();
    }
    QStringList Candidates;
    for (const GeneratedBlock& Block : Result.Blocks) {
        Candidates.append(Block.Notes);
    }
    Candidates.append(Result.Notes);
    for (const QString& Note : Candidates) {
        if (!Note.isEmpty() && !Item.Notes.contains(Note)) {
            Item.Notes.append(Note);
        }
    }
}

void apply_section_result(QTextDocument& Document, PlanItem& Item, const SectionResult& Result,
                          const QList<SlotInfo>& Slots) {
    // The slots' blocks are found before anything is written, and the section lands as one
    // edit: the document is laid out again once for it, not once for every slot, and the
    // anchor index reads its blocks once when the edit ends.
    const SlotWrites Writes = section_slot_writes(AnchorIndex::of(Document), Result, Slots);
    if (!Writes.isEmpty()) {
        EditBlockGuard Edit{QTextCursor(&Document)};
        write_slot_writes(Writes);
    }
    note_section_result(Item, Result, Writes.size());
}
