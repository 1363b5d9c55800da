#pragma once

#include <QString>

class QTextDocument;

// The text formats of a proposal's plain document. Both write paragraphs, headings and
// tables apart by one blank line, keep list markers ("1. ", "a. ", "- ") with nested items
// indented under their parent, write a template's Contents table as a list of its rows,
// and leave out invisible characters (zero-width spaces, word joiners, byte-order marks).
// Joiners that shape a script (U+200C, U+200D) are text and stay.

// Plain text for e-mail: a Contents row reads "- 2. Budget .... 4"; a data table is one line
// per row, its cells apart by a tab; pictures are left out.
QString plain_text_of(const QTextDocument& Document);

// GitHub Markdown: "#" headings, emphasis, links and pictures, a data table as a pipe
// table whose first row is the header, a Contents row as "- 2. Budget — 4". Text that
// Markdown would read as syntax (a "1." or "#" at a line start, "*", "_", "<") is escaped,
// and no line is wrapped, so every paragraph reads back as the paragraph it was.
QString markdown_of(const QTextDocument& Document);
