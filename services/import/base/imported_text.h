#pragma once

// The text rules every importer shares: repairing the words of a run's text and turning
// the runs of one paragraph, heading or list item into its block. Pure functions.

#include <QList>
#include <QString>
#include <QStringList>

#include "services/import/base/proposal_import_records.h"

namespace proposal_import {

// Repairs what text extraction does to a PDF's words, in this order: ligature characters
// become their letters, letter-spaced words ("T e c h n i c a l") close up, and split words
// rejoin (_rejoin_split_words). A capital standing alone before a word ("P levels", "the
// Y chromosome") is a word of its own: the page's reading sets a space between glyphs only
// where the page leaves one.
QString _clean_text(const QString& Text);

// Typographic ligature characters become their letters; nothing else changes. The clean-up
// of exact text such as a Word file's, where the other repairs would damage words.
QString _replace_ligatures(const QString& Text);

// Rejoins words torn apart by kerning ("Targete d b eneficiaries" -> "Targeted
// beneficiaries"). Text with fewer than two stray lowercase letters (other than a and i)
// comes back unchanged.
QString _rejoin_split_words(const QString& Text);

// Where a name (another organisation's, a person's, a place's) is written: as written, whole
// words only, with or without a "The" before it ("The Kestrel Valley Water Trust" is the
// "Kestrel Valley Water Trust"). Case counts: "Water for People" is no "water for people",
// but a running line set in capitals may write it so. Invalid for an empty name.
QRegularExpression name_mention_pattern(const QString& Name);
// Whether Text mentions Name as name_mention_pattern finds it.
bool mentions_name(const QString& Text, const QString& Name);

// A running header or footer line without the given names (another organisation's, as the
// import masks them): each name goes wherever name_mention_pattern finds it, with the
// separators ("·", "|", "-", ",", ":") it leaves dangling; page tokens and the other words
// stay. A line that held nothing else comes back empty.
QString _line_without_names(const QString& Line, const QStringList& Names);

// The block of one paragraph, heading or list item: its runs' HTML against their dominant
// appearance, the trimmed plain text, that appearance's CSS as Style, and IsItalic when at
// least 60 % of the visible characters (run ends trimmed) are italic. An empty block is
// still returned; dropping it is the caller's choice.
Block _text_block(const QString& Kind, const QList<Run>& Runs, int Level = 0, const QString& Align = QString());

// A table cell's inline HTML: its runs' HTML against their dominant appearance, as a block
// has it, inside one span whose style is the cell's whole look: that appearance's CSS (a
// block's Style), with "font-weight:bold;" and "font-style:italic;" when at least 60 % of the
// visible characters are so. The runs' HTML alone when that look says nothing. The editor's
// table cells carry no block style, so a cell keeps its look only in its own markup.
QString _cell_html(const QList<Run>& Runs);

}  // namespace proposal_import
