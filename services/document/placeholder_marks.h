#pragma once

// The marks the page view gives unfilled placeholders (PLACEHOLDER_PATTERN): the placeholder
// red and a property of the open document's own, which never reaches the stored HTML. Found
// and set by the same functions wherever the text is, the editor's document on the GUI thread
// or a document a reading thread builds before it is shown, so both mark the same characters.

#include <QList>
#include <QTextBlock>
#include <QTextFormat>
#include <utility>

class QTextDocument;

// Marks the characters of a placeholder the editor painted.
inline constexpr int PLACEHOLDER_MARK_PROPERTY = QTextFormat::UserProperty + 17;

// What marking a stretch of blocks changes: the spans to mark and the marked spans that no
// longer stand inside a placeholder, in document positions, each list in text order.
struct PlaceholderMarkChanges {
    QList<std::pair<int, int>> ToMark;
    QList<std::pair<int, int>> ToClear;
    bool is_empty() const { return ToMark.isEmpty() && ToClear.isEmpty(); }
};

// Reads the blocks from First up to, not including, End (an invalid End: to the document's
// end). Touches nothing; on the thread that owns the document.
PlaceholderMarkChanges find_placeholder_mark_changes(const QTextBlock& First, const QTextBlock& End = QTextBlock());
// Sets Changes on Document, joined to its last edit step, as one change of formats.
void apply_placeholder_mark_changes(QTextDocument& Document, const PlaceholderMarkChanges& Changes);
// Both over the whole document; true when anything changed.
bool mark_placeholders(QTextDocument& Document);
// Whether the characters [Start, End) of one block all carry the mark.
bool is_placeholder_marked(const QTextDocument& Document, int Start, int End);

// mark_placeholders, and a note on Document that its marks hold for its text as it stands:
// what a reading thread does to a document it builds for the page view, which then takes it
// in without reading it again (placeholders_marked_ahead).
void mark_placeholders_ahead(QTextDocument& Document);
// Whether mark_placeholders_ahead marked Document and nothing has changed its text or its
// characters' formats since.
bool placeholders_marked_ahead(const QTextDocument& Document);
