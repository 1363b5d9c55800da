#pragma once

class QTextDocument;

// Counts Document's words as the page view keeps them, block by block, and notes the total on
// it: what a reading thread does to a document it builds for the page view, which then takes
// it in with its words counted. Touches no editor; the thread that owns Document.
void count_words_ahead(QTextDocument& Document);

// Marks Document's guide lines as the page view would when it takes it in, and notes on it
// that the marks hold for its text as it stands (the page view then reads it for none).
// The thread that owns Document; before the document's other notes, which it keeps.
void mark_guide_lines_ahead(QTextDocument& Document);
