#pragma once

// Taking back what the section writer put into an imported section, so that its answer
// slots can be written again.

#include <QHash>
#include <QList>
#include <QString>
#include <QTextBlock>
#include <utility>

#include "services/document/slot_anchors.h"

class AnchorIndex;
class QTextDocument;

// Puts every answer slot of the section SourceId back to an empty slot: its block holds one
// ZERO_WIDTH in the format of the slot's first character (which carries the slot's anchor).
// Blocks the writer added after a slot go with it; a one-paragraph slot (index 0 or more,
// kind "paragraph") takes only the empty blocks after it. A run stops before any anchored
// block, the section's end, a page break, a table's edge and a picture, so the donor's own
// content stays. Slots whose anchor is gone are skipped. All of it is one edit block, one
// undo step. False, with nothing changed, when Slots is empty or the document has no
// heading for SourceId. GUI thread (the document's).
bool reset_section_slots(QTextDocument& Document, const QString& SourceId, const QList<SlotInfo>& Slots);
// The same with the document's section ranges and anchors as they were read before a pass of
// resets: a pass resets its sections from the last in the document to the first, so what was
// read stays true for each section it comes to.
bool reset_section_slots(QTextDocument& Document, const QString& SourceId, const QList<SlotInfo>& Slots,
                         const QList<std::pair<QString, std::pair<int, int>>>& Ranges,
                         const QHash<QString, QTextBlock>& Anchors);
// The same with the section's range and its slots' blocks found in Index, the document's
// anchor index, which follows its edits: a landing that resets section after section does
// not read the whole document for each.
bool reset_section_slots(QTextDocument& Document, const QString& SourceId, const QList<SlotInfo>& Slots,
                         const AnchorIndex& Index);
