#pragma once

// One visual line of a PDF page at a time: a contents entry, a heading, a list item or a
// line of the paragraph being collected; and, before that, list markers drawn as lines of
// their own joined to the item they introduce. Import worker thread.

#include <QList>

#include "services/import/base/proposal_import_records.h"
#include "services/import/pdf/pdf_heading_levels.h"
#include "services/import/pdf/pdf_reflow.h"
#include "services/import/pdf/pdf_runs.h"
#include "services/import/pdf_layout/pdf_layout_records.h"

namespace proposal_import {

// Classifies Line and returns the paragraph buffer to go on with: Paragraph itself (with
// Line appended, or untouched) or the empty buffer a flush returned. Blocks that the line
// makes, or that a flush makes, are appended to Blocks. MedianLength is the median line
// length of the page (0: no line counts as short).
PdfParagraph _consume_line(QList<Block>& Blocks, PdfParagraph Paragraph, const PdfLinePtr& Line, double BodySize,
                           const HeadingSizeLevels& HeadingLevels, double MedianLength, const PdfPageLayout& Page,
                           const SavedFaces& Faces);

// The same line records in order without the lines that hold only a list marker; each such
// marker is put, with one space, at the front of the next line that has runs (in that
// line's look, at the marker's X). A marker followed by another marker, by a line without
// runs or by the end of the list is dropped. The receiving lines are changed in place.
QList<PdfLinePtr> _merge_orphan_markers(const QList<PdfLinePtr>& Lines);

}  // namespace proposal_import
