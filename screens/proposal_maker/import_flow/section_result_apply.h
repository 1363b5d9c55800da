#pragma once

// Landing one written section of an imported proposal in the document and on its plan row.

#include <QList>

#include "services/import/build/import_document_builder.h"
#include "services/import/plan/import_matcher.h"
#include "services/import/writer/import_generation.h"

class QTextDocument;

// Spreads the result's non-empty blocks over the section's slots: by slot index when some
// block names a slot that exists, else in order (the last slot takes every remaining text).
// List slots get the list items of each text. Then sets the item's marker (EMPTY when no
// slot was written), its reason when the result has one, and appends the new notes, block
// notes first. Errors from the document reach the caller; the item is then untouched.
void apply_section_result(QTextDocument& Document, PlanItem& Item, const SectionResult& Result,
                          const QList<SlotInfo>& Slots);
