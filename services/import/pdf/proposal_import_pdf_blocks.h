#pragma once

// The blocks a PDF page gives besides its running text: contents entries (a text and its
// page number far to the right), tables rebuilt by the layout reader, drawn rules and rows
// of pictures. Pure functions on the import worker thread; only the joins change the block
// list they are handed.

#include <QList>
#include <QStringList>
#include <optional>

#include "services/import/base/proposal_import_records.h"
#include "services/import/pdf/pdf_runs.h"
#include "services/import/pdf_layout/pdf_layout_records.h"

namespace proposal_import {

// The contents entry of a line of exactly two columns whose second column is a number of at
// most four digits: a one-row "leader" table of the text part and the number, in the look
// of the text part. Nothing for any other line.
std::optional<Block> _leader_block(const PdfLine& Line, const SavedFaces& Faces);

// The table block of a table the layout reader rebuilt: each cell's lines flow into one
// text in their own runs, with the header-row flag, column alignments, column key and
// column widths as percentages.
Block _pdf_table_block(const PdfTable& Table, const SavedFaces& Faces);

// The rule block of a drawn rule: colour (black when none), thickness in pixels (2 at
// least) and length as a share of the page's text width (the page width less twice its
// left margin; 100 when the page gives none).
Block _pdf_rule_block(const PdfRule& Rule, const PdfPageLayout& Page);

// Whether Line lies inside Table: it starts between 2 pt left of the first column edge and
// the last edge, its middle (baseline + 0.35 of its size) lies within 2 pt of the table's
// top and bottom, and the table's cells hold one of its visible runs. A line the table did
// not take in (a row the detection passed over) stays in the text flow.
bool _line_inside_table(const PdfLinePtr& Line, const PdfTable& Table);

// Joins the first block of the page starting at Blocks[PageStart] to the block before it
// when both are tables of the same style and the same, non-empty column key: the earlier
// table takes the rows and the later one leaves the list. A first row that repeats the
// earlier table's first row is its header row printed again on the new page: it is left out,
// the earlier table keeps it as its header row, and its text is appended to RepeatedRows
// when given. True when it joined.
bool _joined_across_page(QList<Block>& Blocks, qsizetype PageStart, QStringList* RepeatedRows = nullptr);

// Each run of consecutive contents-entry tables in one look, none starting a new page, as
// one table; other blocks unchanged and in order. Joining changes the first of the run.
QList<Block> _merge_leader_rows(const QList<Block>& Blocks);

// The column key of a table: its edges rounded to whole points (ties to even) joined by
// "|", as "57|210|400"; empty without edges.
QString _column_key(const QList<double>& Edges);

// A row of pictures side by side, left to right.
using PdfImageRow = QList<PdfImage>;

// A page groups at most this many pictures (in the reader's order); the rest are left out.
inline constexpr qsizetype MAX_ROW_PICTURES = 500;

// The page's pictures in rows: a picture joins the first row whose shared band it overlaps
// by IMAGE_ROW_OVERLAP of the shorter height. Rows come top first, each left to right.
QList<PdfImageRow> _image_rows(const QList<PdfImage>& Images);

// The image block of one row: each picture at its drawn size in pixels (24 to
// MAX_IMAGE_WIDTH_PX wide, DEFAULT_IMAGE_WIDTH_PX when the drawn width rounds to 0) with
// its drop below the row's top.
Block _pdf_image_block(const PdfImageRow& Row);

// Footnotes of a page: a reference mark read as a line of its own (a number in a smaller
// face than the paragraph under it) is dropped, and the paragraph on the same page that
// opens with that number becomes "Note N: ..." at the end of its section. A mark whose
// note is not found is told in Warnings ("N footnotes could not be placed").
void _land_footnotes(QList<Block>& Blocks, QStringList& Warnings);

}  // namespace proposal_import
