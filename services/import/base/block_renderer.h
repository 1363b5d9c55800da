#pragma once

// Blocks to the editor's rich-text HTML, written in the shape Qt's text document honours:
// spacing from the shared styles of generated text and the block's own look after it,
// alignment as an align attribute, a page break as page-break-before, a drawn rule as a
// one-cell coloured table, a contents list as an invisible two-column table and a row of
// pictures on one line scaled to fit the text column. Both importers and the imported
// document builder render through blocks_to_html. Pure functions.

#include <QList>
#include <QSet>
#include <QString>
#include <utility>

#include "services/import/base/proposal_import_records.h"

// The HTML of the blocks in one pass: runs of "bullet" (or "number") blocks become one
// flat list; an unknown kind is a paragraph. Never empty: without anything to write, an
// empty paragraph in the shared paragraph style.
QString blocks_to_html(const QList<proposal_import::Block>& Blocks);

namespace proposal_import {

QString _images_html(const Block& Picture);
QString _rule_html(const Block& Rule);
// " align=\"…\"" for a block with an alignment (escaped), else empty.
QString _align_attribute(const Block& Item);
QString _leader_table_html(const Block& Table);
QString _table_html(const Block& Table);
// The bgcolor attribute of the cell at Row and Column from a table's shading grid, or empty
// when it has none there (a value other than "#rrggbb" is none).
QString _fill_attribute(const QList<QStringList>& Fills, qsizetype Row, qsizetype Column);
// Whether the place at Row and Column of a table's span grid (Block::CellSpans) is covered by
// a merged cell that starts before it: no cell of its own is written there.
bool _is_covered_place(const QList<QStringList>& Spans, qsizetype Row, qsizetype Column);
// The colspan and rowspan attributes of the cell that starts at Row and Column, or empty for
// a cell of one place.
QString _span_attributes(const QList<QStringList>& Spans, qsizetype Row, qsizetype Column);
// The width of the cell that starts at Row and Column: its column's, or the sum of the
// columns it spans.
double _spanned_width(const QList<double>& Widths, const QList<QStringList>& Spans, qsizetype Row, qsizetype Column);
// The places ({row, column}) whose cells carry the table's column widths. Qt's text document
// takes a column's width from the first cell that gives one and spreads a spanning cell's
// width evenly over its columns: each column takes its width from the first row where a cell
// stands in it alone, and a spanning cell gives its width only over columns that never do.
QSet<std::pair<qsizetype, qsizetype>> _width_places(const QList<double>& Widths, const QList<QStringList>& Rows,
                                                    const QList<QStringList>& Spans);
// The font family, size and colour of the first other text of a table row (the inline style
// of the first non-empty cell's HTML), as CSS declarations; empty when it sets none.
QString _row_look(const QStringList& Cells, qsizetype Column);
// The face, size and colour declarations of an inline style ("font-family:…;font-size:…;
// color:…;"), without its weight, slant or anything else; the look another cell of a row
// lends a cell without one. Without IsColourKept, the face and size alone.
QString _look_of_style(const QString& Style, bool IsColourKept = true);

// Source widths (any one unit) as percentages of their sum, each at least 4; empty when
// the list is empty or its sum is not positive.
QList<double> _percentages(const QList<double>& Widths);

// Removes the blank paragraphs at the start of Blocks, in place; returns Blocks.
QList<Block>& _drop_leading_empty(QList<Block>& Blocks);

}  // namespace proposal_import
