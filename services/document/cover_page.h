#pragma once

class QTextDocument;

// The most words a cover page may hold.
inline constexpr int COVER_MAX_WORDS = 160;

// 1 when the document opens with a cover page: a first page closed by a hard page break
// between top-level items, holding 1 to COVER_MAX_WORDS words in no more blocks (paragraphs
// and table cells) than a page has room for, and no section heading (a block with a section
// anchor) or Contents heading, with text after it; else 0.
// Reads structure only (no layout), so every caller gets the same answer; it stops at the
// first block that shows the first page is no cover, so a long first table costs no more
// than a short one.
int cover_page_count(const QTextDocument& Document);

// The position of the block that opens page 2 when there is a cover, else 0. Every block
// before it belongs to the cover.
int cover_end_position(const QTextDocument& Document);
