#pragma once

// A PDF's pages become one list of blocks in reading order. Per page the elements (tables,
// text lines, rows of pictures, drawn rules) are gathered, ordered from the top of the page
// down (column by column on a page of two to four columns), the white space above each is
// measured and each is placed: text lines go through the line classification and the
// paragraph re-flow, the others become blocks at once. Import worker thread; geometry in PDF
// points, y upward.

#include <QList>
#include <QString>
#include <optional>
#include <variant>

#include "services/import/base/proposal_import_records.h"
#include "services/import/pdf/pdf_heading_levels.h"
#include "services/import/pdf/pdf_reflow.h"
#include "services/import/pdf/pdf_runs.h"
#include "services/import/pdf/proposal_import_pdf_blocks.h"
#include "services/import/pdf_layout/pdf_layout_records.h"

// More dividers than this on one page are a drawing (hatching, a chart's grid lines), not
// dividers between parts of the text: none of that page's rules becomes a block.
inline constexpr qsizetype MAX_PAGE_DIVIDERS = 40;

namespace proposal_import {

using ElementPayload = std::variant<PdfTable, PdfLinePtr, PdfImageRow, PdfRule>;

// One thing placed on a page. Kind is "table", "line", "images" or "rule", after the
// payload. SortPosition orders the page top first: a table's top, a line's baseline, the
// highest picture centre of a row, a rule's y.
struct PageElement {
    double SortPosition = 0.0;
    QString Kind{};
    ElementPayload Payload{};
    // The first element of a column after the first of a stretch in columns: no gap is
    // measured above it and the paragraph of the previous column's foot runs on into it.
    bool StartsColumn = false;
    // On a page of three or four columns, the left and right edge of the column the element
    // is read in (both 0 elsewhere): its lines are aligned as on a page of that column alone,
    // for the middle one of three stands about the page's centre.
    double ColumnLeft = 0.0;
    double ColumnRight = 0.0;
};

struct ElementExtent {
    double Top = 0.0;
    double Bottom = 0.0;
};

// White space waiting for the block at Index of the block list, Gap points high.
struct PendingGap {
    qsizetype Index = 0;
    double Gap = 0.0;
};

// The blocks of the pages in reading order. The pages' Lines are replaced in place by the
// lists in which lone list markers are joined to their items. The cover's lines (a title, a
// subtitle) are paragraphs; CoverTitle, when given, receives the first of them, or "".
// RepeatedRows, when given, receives the text of each table header row that a page printed
// again and the joined table holds once.
QList<Block> _pages_to_blocks(QList<PdfPageLayout>& Pages, const SavedFaces& Faces, QString* CoverTitle = nullptr,
                              QStringList* RepeatedRows = nullptr);

// (Top, Bottom) of an element; any kind other than "table", "images" and "rule" is measured
// as a line, from its baseline up by its size.
ElementExtent _element_extent(const QString& Kind, const ElementPayload& Payload);

// Gives the pending gap (to a tenth, ties to even) to its block once that block exists,
// keeping a larger space the block already has; returns the gap still pending, if any.
std::optional<PendingGap> _apply_gap(QList<Block>& Blocks, const std::optional<PendingGap>& Pending);

// Places one element and returns the paragraph buffer to go on with.
PdfParagraph _place_element(QList<Block>& Blocks, PdfParagraph Paragraph, const PageElement& Element, double BodySize,
                            const HeadingSizeLevels& HeadingLevels, double MedianLength, const PdfPageLayout& Page,
                            const SavedFaces& Faces);

// The elements sorted top first (a stable sort), then, on a page of two, three or four
// columns, each stretch between elements that span columns read column by column, left to
// right. The columns of a page of three or four are found from lines that stand beside
// each other: three or more pairs for each column, each a line of prose that ends before
// the next column's line starts, in type of its size.
QList<PageElement> _reading_order(QList<PageElement> Elements, double PageWidth);

// Where a two-column page splits: three or more one-column lines that start between 0.35
// and 0.65 of the page width, within 14 pt of one another, each beside a line that starts at
// least 0.3 of the width left of it (baselines a line's height apart at most, the right one
// not in smaller type); the least of those starts less 2 pt. None for any other page.
std::optional<double> _column_split(const QList<PageElement>& Elements, double PageWidth);

}  // namespace proposal_import
