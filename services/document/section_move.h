#pragma once

#include <QList>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <functional>
#include <optional>

class QTextDocument;

// Moving, reordering and renumbering the sections of the proposal document. Sections
// travel as document fragments (text, formats, anchors, lists, tables, frames, images).
// None of these opens an edit block: the caller wraps the whole user action in one, so
// one undo takes it all back. Never call them from the document's own change signals.

// True when the format asks for a page break before its block.
bool has_page_break_before(const QTextBlockFormat& Format);
// Sets (PageBreak_AlwaysBefore alone) or clears (PageBreak_Auto) the flag; writes nothing
// when the block already is in that state.
void set_page_break_before(const QTextBlock& Block, bool IsBreak);

// Where the section opened by Heading ends: the next non-blank heading of the same or a
// higher level, else the document end position.
int section_end(const QTextDocument& Document, const QTextBlock& Heading);
// Removes [Start, End). A range that reaches the document end also takes the separator in
// front of Start, so no empty heading block is left at the end.
void remove_range(QTextDocument& Document, int Start, int End);
// A cursor in an empty block of plain block and character format at Position (moved into
// the document): the block there is split when Position stands inside it, and an empty one
// opened in front of it when it holds text. No edit block.
QTextCursor cursor_in_fresh_block(QTextDocument& Document, int Position);

// Non-blank headings from the body start on, Contents headings left out. BodyStart: the
// body_start_position a caller has read already for the document as it is.
QList<QTextBlock> body_heading_blocks(const QTextDocument& Document, std::optional<int> BodyStart = std::nullopt);
// The body headings of the body's top heading level, in document order.
QList<QTextBlock> top_level_section_blocks(const QTextDocument& Document, std::optional<int> BodyStart = std::nullopt);

// Puts the sections opened by Headings (distinct, in document order) into Order (indices
// into Headings) in one pass. False, with the document untouched, for an empty list, an
// order that is no permutation, the current order, or headings that are not distinct
// blocks in document order.
bool reorder_sections(QTextDocument& Document, const QList<QTextBlock>& Headings, const QList<int>& Order);
// The order that moves section Moving in front of section Before (none: to the end).
QList<int> move_order(int Count, int Moving, std::optional<int> Before);
// Moves the top-level section whose heading starts at HeadingPosition in front of the one
// at BeforePosition (none: to the end). False, untouched, when nothing moves.
bool move_section(QTextDocument& Document, int HeadingPosition, std::optional<int> BeforePosition);

// Renumbers "1. ", "2. " … on the top-level headings in their present order, only when
// every one of them carries such a number. Returns how many headings changed.
int renumber_sections(QTextDocument& Document);

namespace section_move {

// Replaces the first NumberLength characters of the block (its old number) with NewNumber,
// written in the format of the block's first character (the cursor's format in an empty
// block); the rest of the heading keeps its own runs, links and anchors. No edit block.
void _replace_number(const QTextBlock& Block, int NumberLength, const QString& NewNumber);

}  // namespace section_move

// The key of a Contents row (given the first block of its first cell), or none.
using ContentsRowKey = std::function<std::optional<int>(const QTextBlock&)>;
// Sorts the rows of the first Contents page's table by (key, row index), keyless rows
// last. True when any row moved.
bool reorder_contents_rows(QTextDocument& Document, const ContentsRowKey& RowKey);
