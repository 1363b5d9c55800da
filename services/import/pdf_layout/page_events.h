#pragma once

// One walk over a page's drawing turned into the page's lines of styled runs, its placed
// pictures within the picture budget, its cell boxes and its rules. The walk reports each
// drawing operator to operand_visitor and each piece of text to text_visitor, in drawing
// order; collect_events then builds lines and pictures from the events.

#include <QHash>
#include <QLineF>
#include <QList>
#include <QMap>
#include <QPair>
#include <QPointF>
#include <QString>
#include <QVariant>
#include <optional>
#include <variant>

#include "services/import/pdf_layout/font_names.h"
#include "services/import/pdf_layout/layout_geometry.h"
#include "services/import/pdf_layout/pdf_layout_records.h"

inline constexpr double MIN_IMAGE_POINTS = 18.0;
inline const QString PICTURE_BUDGET_WARNING =
    QStringLiteral("Some pictures were left out to keep the proposal a workable size.");

struct PdfBreakEvent {};
struct PdfTextEvent {
    PdfRunPtr Run;
};
struct PdfImageEvent {
    QString Resource;  // without its leading "/"
    PdfMatrix Matrix;
};
using PdfPageEvent = std::variant<PdfBreakEvent, PdfTextEvent, PdfImageEvent>;

// What the walk of one page keeps; made fresh for every page.
struct PdfPageWalk {
    explicit PdfPageWalk(PdfPageLayout& PageLayout) : Layout(PageLayout) {}
    PdfPageLayout& Layout;
    PdfGraphicsState State;
    QList<PdfPageEvent> Events;
    QList<QPointF> Path;
    QList<PdfRect> PendingRects;
    // The straight pieces of the path being drawn, and the horizontal and vertical ones that
    // were stroked: a ruled table's borders.
    QList<QLineF> PendingSegments;
    QList<QLineF> RuledLines;
    // What each font's descriptor says of its look, by font key.
    QHash<QString, FontDescriptorStyle> FontStyles;
};

// A page's pictures by resource name: the bytes as an image file and its file name.
using PdfPageImageData = QMap<QString, QPair<QByteArray, QString>>;

namespace pdf_layout_reader {

// Called before each drawing operator: keeps colours, line width and the path, and files
// filled boxes and stroked lines as cell boxes and rules on the page.
void operand_visitor(PdfPageWalk& Walk, const QString& Operator, const QVariantList& Operands, const PdfMatrix& Cm);

// Called with each piece of text shown. A line feed in it reports a line break. The run
// starts at the origin of Tm × Cm and its size is FontSize times that matrix's y-axis scale,
// so text stays with the boxes and rules drawn under the same matrix. CharX, when given, holds
// where each UTF-16 unit of Text starts on the page, and DrawnEndX where its last visible
// glyph's advance ends.
void text_visitor(PdfPageWalk& Walk, const QString& Text, const PdfMatrix& Cm, const PdfMatrix& Tm,
                  const QString& BaseFont, double FontSize, const QList<double>& CharX = {},
                  std::optional<double> DrawnEndX = std::nullopt);

// Run's text in reading order: a run mostly of right-to-left letters (Arabic, Hebrew) whose
// glyphs were drawn from the left, as a writer lays them out, is read backwards, with the
// left-to-right stretches in it (digits, Latin words) kept whole and brackets mirrored; its
// glyph positions are then no longer known. A run drawn from the right is left as it is.
void _to_reading_order(PdfRun& Run);

// Fills Layout's lines and pictures from the events; returns the picture bytes used after
// this page.
qint64 _collect_events(const QList<PdfPageEvent>& Events, PdfPageLayout& Layout, int PageIndex,
                       const PdfPageImageData& ImageData, QList<QString>& Warnings, qint64 ImageBytesUsed,
                       qint64 TotalImageBudget);

}  // namespace pdf_layout_reader
