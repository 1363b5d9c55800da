#pragma once

// Landing one written section of an imported proposal in the document and on its plan row.

#include <QList>
#include <QStringList>
#include <QTextBlock>
#include <utility>

#include "services/import/build/import_document_builder.h"
#include "services/import/plan/import_matcher.h"
#include "services/import/writer/import_generation.h"

class AnchorIndex;
class QTextDocument;

// The paragraphs each slot block of a section receives, found before anything is written.
using SlotWrites = QList<std::pair<QTextBlock, QStringList>>;

// Spreads the result's non-empty blocks over the section's slots: by slot index when some
// block names a slot that exists, else in order (the last slot takes every remaining text).
// List slots get the list items of each text. Then sets the item's marker (EMPTY when no
// slot was written), its reason when the result has one, and appends the new notes, block
// notes first. Errors from the document reach the caller; the item is then untouched.
void apply_section_result(QTextDocument& Document, PlanItem& Item, const SectionResult& Result,
                          const QList<SlotInfo>& Slots);

// The steps of apply_section_result, for several sections landed as one edit: the writes of
// each section found first (the index reads the document as it is before any of them), then
// written together inside one edit block, then each plan row set from its own result.
SlotWrites section_slot_writes(const AnchorIndex& Anchors, const SectionResult& Result, const QList<SlotInfo>& Slots);
// Inside an edit block the caller opened, the writes join the caller's undo step.
void write_slot_writes(const SlotWrites& Writes);
// The row's marker (EMPTY when no slot was written), reason and new notes.
void note_section_result(PlanItem& Item, const SectionResult& Result, qsizetype SlotsWritten);
