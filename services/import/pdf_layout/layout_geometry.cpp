/*
 * Maps path operands into page space and judges the resulting shapes. operand_visitor applies the
 * matrix through _point and _rect_from_box while it collects a path, so the later size tests all
 * measure page points. When a path is painted, its box is sorted into cell or rule, or its single
 * stroke becomes a rule. _drop_backing_images runs once per page, after the pictures have been
 * placed.
 */
#include "services/import/pdf_layout/layout_geometry.h"

#include <algorithm>
#include <cmath>

namespace {

// Ok tells a real 0 from an operand that can't be converted, which would also read as 0.
std::optional<double> number_of(const QVariant& Operand) {
    bool Ok = false;
    const double Value = Operand.toDouble(&Ok);
    if (!Ok) {
        return std::nullopt;
    }
    return Value;
}

}  // namespace

namespace pdf_layout_reader {

QPointF _point(const QVariantList& Operands, const PdfMatrix& Cm) {
    const std::optional<double> X = Operands.size() > 0 ? number_of(Operands[0]) : std::nullopt;
    const std::optional<double> Y = Operands.size() > 1 ? number_of(Operands[1]) : std::nullopt;
    if (!X || !Y) {
        return {0.0, 0.0};
    }
    // All six matrix numbers count, which turned pages need: {0, 1, -1, 0, 600, 0} takes (10, 20)
    // to (580, 10).
    return {*X * Cm[0] + *Y * Cm[2] + Cm[4], *X * Cm[1] + *Y * Cm[3] + Cm[5]};
}

PdfRect _rect_from_box(double X, double Y, double Width, double Height, const PdfMatrix& Cm) {
    // Opposite corners: under a matrix that turns by quarters (a turned page's) the box
    // stays a box, its sides swapped.
    const double X0 = X * Cm[0] + Y * Cm[2] + Cm[4];
    const double Y0 = X * Cm[1] + Y * Cm[3] + Cm[5];
    const double X1 = (X + Width) * Cm[0] + (Y + Height) * Cm[2] + Cm[4];
    const double Y1 = (X + Width) * Cm[1] + (Y + Height) * Cm[3] + Cm[5];
    // Ordering the corners also covers negative sizes: Y 100 with height -20 gives 80 to 100 under
    // the identity matrix.
    return {std::min(X0, X1), std::min(Y0, Y1), std::max(X0, X1), std::max(Y0, Y1)};
}

std::optional<PdfRect> _rect_from_path(const QList<QPointF>& Path) {
    QList<QPointF> Points = Path;
    // A path that returns to its start has a fifth point repeating the first. Four points without
    // it are accepted as well.
    if (Points.size() >= 5 && std::abs(Points.first().x() - Points.last().x()) < EDGE_TOLERANCE &&
        std::abs(Points.first().y() - Points.last().y()) < EDGE_TOLERANCE) {
        Points.removeLast();
    }
    if (Points.size() != 4) {
        return std::nullopt;
    }
    std::array<double, 4> Xs{};
    std::array<double, 4> Ys{};
    for (int Index = 0; Index < 4; ++Index) {
        Xs[Index] = Points[Index].x();
        Ys[Index] = Points[Index].y();
    }
    // In an upright box each coordinate occurs twice, so sorting yields two equal pairs, such as
    // 10, 10, 110, 110, whichever corner the drawing began at. A slanted side pulls a pair apart.
    std::sort(Xs.begin(), Xs.end());
    std::sort(Ys.begin(), Ys.end());
    for (const auto* Sorted : {&Xs, &Ys}) {
        if (std::abs((*Sorted)[0] - (*Sorted)[1]) > EDGE_TOLERANCE ||
            std::abs((*Sorted)[2] - (*Sorted)[3]) > EDGE_TOLERANCE) {
            return std::nullopt;
        }
    }
    return PdfRect{Xs[0], Ys[0], Xs[3], Ys[3]};
}

// The upper limits keep page backgrounds out of the tables: on a page 600 wide, a box wider than
// 564 is no cell. A page size of 0 counts as unknown and skips its limit.
bool _is_cell_sized(const PdfRect& Rect, const PdfPageLayout& Layout) {
    if (Rect.Width() < MIN_CELL_WIDTH || Rect.Height() < MIN_CELL_HEIGHT) {
        return false;
    }
    if (Layout.Width != 0.0 && Rect.Width() > 0.94 * Layout.Width) {
        return false;
    }
    return !(Layout.Height != 0.0 && Rect.Height() > 0.5 * Layout.Height);
}

// A box 7 to 8 points high can pass both this and _is_cell_sized; paint_fill asks for a cell
// first, so it becomes one.
bool _is_rule_shaped(const PdfRect& Rect, const PdfPageLayout& Layout) {
    if (Rect.Height() > MAX_RULE_THICKNESS || Rect.Width() < MIN_RULE_WIDTH) {
        return false;
    }
    return !(Layout.Width != 0.0 && Rect.Width() > 0.98 * Layout.Width);
}

std::optional<PdfRule> _stroked_rule(const QList<QPointF>& Path, const PdfGraphicsState& State,
                                     const PdfPageLayout& Layout) {
    if (Path.size() != 2) {
        return std::nullopt;
    }
    const QPointF& Start = Path[0];
    const QPointF& End = Path[1];
    if (std::abs(End.y() - Start.y()) > 1.0) {
        return std::nullopt;
    }
    const double Width = std::abs(End.x() - Start.x());
    // Without a page width the share can't be measured, so there is no rule. On a page 600 wide,
    // the stroke must span at least 90.
    if (Layout.Width == 0.0 || Width < Layout.Width * MIN_STROKED_RULE_SHARE) {
        return std::nullopt;
    }
    PdfRule Rule;
    Rule.PageIndex = Layout.Index;
    Rule.X0 = std::min(Start.x(), End.x());
    Rule.X1 = std::max(Start.x(), End.x());
    Rule.Y = (Start.y() + End.y()) / 2.0;
    // Width 0 is PDF's thinnest possible line and is taken as 1; other widths are raised to at
    // least 0.6.
    Rule.Thickness = std::max(0.6, State.LineWidth == 0.0 ? 1.0 : State.LineWidth);
    Rule.Color = !State.Stroke.isEmpty()  ? State.Stroke
                 : !State.Color.isEmpty() ? State.Color
                                          : QStringLiteral("#000000");
    return Rule;
}

QList<double> _merge_edges(QList<double> Values, double Tolerance) {
    std::sort(Values.begin(), Values.end());
    QList<double> Merged;
    for (const double Value : Values) {
        // Measuring from the last kept value stops a chain of close values from merging into one:
        // with tolerance 2, the values 10, 11.5, 13 leave 10 and 13.
        if (Merged.isEmpty() || Value - Merged.last() > Tolerance) {
            Merged.append(Value);
        }
    }
    return Merged;
}

QList<PdfImage> _drop_backing_images(const QList<PdfImage>& Images) {
    QList<PdfImage> ByData = Images;
    // Largest data first, so a picture is only ever compared with kept ones that hold at least as
    // much.
    std::stable_sort(ByData.begin(), ByData.end(),
                     [](const PdfImage& A, const PdfImage& B) { return A.DataUri.size() > B.DataUri.size(); });
    QList<PdfImage> Kept;
    for (const PdfImage& Picture : ByData) {
        const double Area = Picture.Width * Picture.Height;
        bool IsCovered = false;
        for (const PdfImage& Other : Kept) {
            const double OtherArea = Other.Width * Other.Height;
            // Both spans stop at 0, since two negative ones would multiply to a positive overlap.
            const double Across = std::max(
                0.0, std::min(Picture.X + Picture.Width, Other.X + Other.Width) - std::max(Picture.X, Other.X));
            const double Up = std::max(0.0, std::min(Picture.Top(), Other.Top()) - std::max(Picture.Y, Other.Y));
            const double Smaller = std::min(Area, OtherArea);
            // The share is of the smaller area, so a small picture wholly inside a large one
            // counts as fully overlapped. A zero area is never divided by.
            if (Smaller != 0.0 && Across * Up / Smaller > 0.7) {
                IsCovered = true;
                break;
            }
        }
        if (!IsCovered) {
            Kept.append(Picture);
        }
    }
    // Puts back the page order that sorting by data size lost; Y grows upwards, so higher comes
    // first.
    std::stable_sort(Kept.begin(), Kept.end(), [](const PdfImage& A, const PdfImage& B) {
        if (A.Y != B.Y) {
            return A.Y > B.Y;
        }
        return A.X < B.X;
    });
    return Kept;
}

}  // namespace pdf_layout_reader
