#pragma once

// A PDF page's plain text (MuPDF's, which keeps its lines and a table's cells a line each)
// with its words spaced as the layout reading spaces them. The plain reading parts words by
// a fixed share of the type's size: a tightly set line (a journal's justified lines, letters
// kerned in, words a seventh of an em apart, no space drawn) comes out as one word
// ("CleanWaterGrants2027"), and letters spaced out, or a kern inside a word, tear a word into
// pieces ("D e a d l i n e :", "Platf orm"). The layout reading judges each gap by the
// line's own spacing.

#include <QString>

struct PdfPageLayout;

// PlainPage with each of its words the layout reading of the same page (Page) holds apart
// given apart, and each run of pieces it holds as one word given as that word; a line break
// inside such a run, or between two of its words the layout reading holds on one line, is a
// space. Nothing else changes: a word either reading holds the same, its lines and their
// order, and every character of a word the layout does not hold (another mapping of a glyph,
// a word of another line) stay as the plain text has them.
QString with_laid_out_words(const QString& PlainPage, const PdfPageLayout& Page);
