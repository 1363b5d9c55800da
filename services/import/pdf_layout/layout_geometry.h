#pragma once

// Drawing turned into layout facts: path points and boxes in page space, filled boxes sorted
// into table cells and rules, stroked dividers, merged edges, and drop shadows behind
// pictures removed. Matrices are the PDF's six numbers [a b c d e f]; only a, d, e and f
// place points and boxes. No state; absent or false for unfit shapes, never an error.

#include <QList>
#include <QPointF>
#include <QVariant>
#include <array>
#include <optional>

#include "services/import/pdf_layout/pdf_layout_records.h"

inline constexpr double MIN_CELL_WIDTH = 16.0;
inline constexpr double MIN_CELL_HEIGHT = 7.0;
inline constexpr double MAX_RULE_THICKNESS = 8.0;
inline constexpr double MIN_RULE_WIDTH = 40.0;
inline constexpr double MIN_STROKED_RULE_SHARE = 0.15;

using PdfMatrix = std::array<double, 6>;
inline constexpr PdfMatrix IDENTITY_MATRIX = {1.0, 0.0, 0.0, 1.0, 0.0, 0.0};

// The graphics state a page's drawing keeps: fill and stroke colours ("" for black) and the
// line width in page points, with the saved copies of "q".
struct PdfGraphicsState {
    QString Color;
    QString Stroke;
    double LineWidth = 1.0;
    struct Saved {
        QString Stroke;
        double LineWidth = 1.0;
        QString Color;
    };
    QList<Saved> Stack;
};

namespace pdf_layout_reader {

// The operand pair mapped into page space; (0, 0) untransformed when either is not a number.
QPointF _point(const QVariantList& Operands, const PdfMatrix& Cm);
PdfRect _rect_from_box(double X, double Y, double Width, double Height, const PdfMatrix& Cm);
// The box of a closed four-corner path with vertical and horizontal sides.
std::optional<PdfRect> _rect_from_path(const QList<QPointF>& Path);
bool _is_cell_sized(const PdfRect& Rect, const PdfPageLayout& Layout);
bool _is_rule_shaped(const PdfRect& Rect, const PdfPageLayout& Layout);
// A single, nearly horizontal stroke long enough to divide the page.
std::optional<PdfRule> _stroked_rule(const QList<QPointF>& Path, const PdfGraphicsState& State,
                                     const PdfPageLayout& Layout);
// Ascending; each value within Tolerance of the last one kept is dropped.
QList<double> _merge_edges(QList<double> Values, double Tolerance = EDGE_TOLERANCE);
// Of two pictures lying more than 70 % on each other, the one with less picture data goes;
// the rest from the top of the page down, then left to right.
QList<PdfImage> _drop_backing_images(const QList<PdfImage>& Images);

}  // namespace pdf_layout_reader
