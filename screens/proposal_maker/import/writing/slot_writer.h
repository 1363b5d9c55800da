#pragma once

// Writing generated text into an answer slot of an imported proposal, in the slot's own
// paragraph and character format.

#include <QString>
#include <QStringList>

class QTextBlock;
class QTextDocument;

// Replaces the text of the slot's block (the first block carrying Anchor) with the first
// non-blank paragraph and adds the others as new blocks directly after it, in the slot's
// formats, so further items of a list slot join the same list. Only the slot's block keeps
// the anchor. One undo step. False when no block carries Anchor; true otherwise, also when
// every paragraph is blank and nothing is written. Kind is taken for the callers' sake:
// the slot's block format alone decides how the text is laid out. A paragraph that is a
// Markdown table block becomes an editor table, as in a drafted section; a table first
// leaves the slot's block with only its mark ahead of it.
bool write_into_slot(QTextDocument& Document, const QString& Anchor, const QStringList& Paragraphs,
                     const QString& Kind = QStringLiteral("paragraph"));

// The same for the slot whose block is SlotBlock, found before (a valid block).
// Inside an edit block the caller opened, the write joins the caller's undo step.
void write_into_slot_block(const QTextBlock& SlotBlock, const QStringList& Paragraphs);
