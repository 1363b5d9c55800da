#pragma once

// Which visual lines of a PDF are headings, and at which level (1 to 6), decided from the
// document's own type sizes, the writer's section numbers, the standard section names and
// bold type; and the joining of a heading that the source wrapped over several lines. Every
// size test is relative to the body size, the median size of the document's lines; a body
// size of 0 switches the size tests off. Pure functions on the import worker thread.

#include <QList>
#include <QMap>
#include <QString>
#include <optional>

#include "services/import/base/proposal_import_records.h"
#include "services/import/pdf/pdf_reflow.h"
#include "services/import/pdf/pdf_runs.h"
#include "services/import/pdf_layout/pdf_layout_records.h"

namespace proposal_import {

// Heading size (to one decimal, ties of the exact value to even) -> heading level.
using HeadingSizeLevels = QMap<double, int>;

// The median PointSize of the lines with visible text; 0.0 for none.
double _body_point_size(const QList<PdfPageLayout>& Pages);

// The lines of a cover: on the first page with text, above its first line in the sections'
// size, the heading-sized lines of sizes met nowhere else in the document (a title, its
// subtitle). They head no section, as a word processor's title and subtitle do not.
QList<PdfLinePtr> _cover_lines(const QList<PdfPageLayout>& Pages, double BodySize);

// Every size of at least BodySize × PDF_HEADING_SIZE_RATIO that a line of up to
// HEADING_MAX_WORDS words is set in, but the cover's: the largest size that heads lines on
// more than one page (without one, the most frequent size, the smaller on a tie) and every
// larger size are level 1, each smaller size one level deeper, at most 6.
HeadingSizeLevels _heading_size_levels(const QList<PdfPageLayout>& Pages, double BodySize);

// The line's heading level, or none. Text is the line's cleaned, trimmed text. A section
// number decides first, then a sub-section's size (level 2 or deeper), then a standard
// section name, then a section's size, then bold type. A
// section number counts only on a line set apart by bold or heading-sized type: in body type
// "1. Train teachers." is an item of a numbered list.
std::optional<int> _pdf_heading_level(const PdfLine& Line, const QString& Text, double BodySize,
                                      const HeadingSizeLevels& HeadingLevels);

// The level of the heading block just before, when the line carries it on: no paragraph in
// progress, the line starts in lower case, the heading does not end a sentence and the line
// is set in the heading's face, size and colour.
std::optional<int> _heading_continuation_level(const QList<Block>& Blocks, const PdfParagraph& Paragraph,
                                               const PdfLine& Line, const QString& Text, const SavedFaces& Faces);

// Heading with Rest, the heading's next line, joined to it with one space.
void _join_heading(Block& Heading, const Block& Rest);

// A new list in which each heading that continues the heading before it (same level and
// style, starting in lower case, the first not ending a sentence) is joined to it with one
// space. Blocks is not changed.
QList<Block> _merge_wrapped_headings(const QList<Block>& Blocks);

}  // namespace proposal_import
