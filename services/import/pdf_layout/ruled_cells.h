#pragma once

// Cell boxes of a table drawn as ruled lines: the stroked horizontal and vertical border
// segments, one per edge or one across the whole table, give back one box per cell, so that
// such a table reaches table detection just like a table of filled or outlined cell boxes.
// Each ruled table is its own cluster: every row of it is closed by lines, so it never
// reaches across the gap to the next table or its heading.

#include <QLineF>
#include <QList>

#include "services/import/pdf_layout/pdf_layout_records.h"

// More cell boxes than this on a page are a drawing (a chart, a pattern), not tables: they are
// not clustered, and a cluster that gives more columns than a Word table can have is no table.
inline constexpr qsizetype MAX_CLUSTERED_BOXES = 5000;
inline constexpr qsizetype MAX_PDF_TABLE_COLUMNS = 63;

namespace pdf_layout_reader {

// The pieces of a stroked path worth keeping as table borders: horizontal or vertical, within
// 1 pt, and at least as long as the smallest cell side.
QList<QLineF> _ruled_pieces(const QList<QLineF>& Segments);

// The cell boxes of each table drawn as ruled lines, one list per set of lines that cross or
// touch: one box for every area closed by ruled lines on all four sides with no vertical line
// across it, so a cell that spans columns or rows is one box. Boxes that are no cell size are
// left out, and so is a set that closes fewer than two cells (a framed note, a page border).
QList<QList<PdfRect>> _cells_from_ruled_lines(const QList<QLineF>& Lines, const PdfPageLayout& Layout);

// The boxes that lie outside every ruled table: a shaded cell inside one adds nothing to the
// borders its lines already give.
QList<PdfRect> _boxes_outside(const QList<PdfRect>& Boxes, const QList<QList<PdfRect>>& RuledTables);

}  // namespace pdf_layout_reader
