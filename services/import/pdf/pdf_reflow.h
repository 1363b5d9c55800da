#pragma once

// A PDF's visual lines become paragraphs: the buffered lines of one paragraph are re-flowed
// into one block whose runs keep their own look, words broken by a hyphen at a line end are
// healed, and a centred group of lines (a cover, a title) stays one centred paragraph per
// line. Beside that the page measures the other steps use: a line's alignment, the page's
// left text margin and the median length of its lines. Pure functions on the import worker
// thread; geometry in PDF points, y upward. No page record is changed here.

#include <QList>
#include <QSet>
#include <optional>

#include "services/import/base/proposal_import_records.h"
#include "services/import/pdf/pdf_runs.h"
#include "services/import/pdf_layout/pdf_layout_records.h"

namespace proposal_import {

// The visual lines of the paragraph being collected, top first.
using PdfParagraph = QList<PdfLinePtr>;

// Appends the paragraph block(s) the buffered lines make to Blocks (nothing for an empty
// buffer or one without visible text) and returns a new, empty buffer. Page may be null:
// then there is no centred group and no alignment.
PdfParagraph _flush_paragraph(QList<Block>& Blocks, const PdfParagraph& Paragraph, const PdfPageLayout* Page,
                              const SavedFaces& Faces);

// The words Pages write with a hyphen between two letters inside a line, case folded, for
// each page's HyphenatedWords.
QSet<QString> _document_hyphenated_words(const QList<PdfPageLayout>& Pages);

// Two or more lines whose middles lie within a tenth of the page width of the page's middle,
// at least one of them starting more than 24 pt right of the page's left margin.
bool _is_centred_group(const PdfParagraph& Paragraph, const PdfPageLayout& Page);

// How far the middle of the line (its estimated width) lies from the page's middle; none
// for a page without width or a line without width.
std::optional<double> _line_centre_offset(const PdfLine& Line, const PdfPageLayout& Page);

// "center" for an indented line whose middle lies within 6 % of the page width of the
// page's middle, else "".
QString _pdf_alignment(const PdfLine& Line, const PdfPageLayout& Page);

// The median baseline distance as a multiple of the median size, to two decimals; 0.0 when
// it cannot be measured or lies outside 0.8 to 3.0.
double _pdf_line_height(const PdfParagraph& Paragraph);

// The smallest X of the page's lines with visible text; 0.0 for none. Read afresh from
// Page.Lines on every call.
double _page_left_margin(const PdfPageLayout& Page);

// The median count of characters of the lines' trimmed texts, lines without visible text
// left out; 0.0 for none.
double _median_line_length(const QList<PdfLinePtr>& Lines);

}  // namespace proposal_import
