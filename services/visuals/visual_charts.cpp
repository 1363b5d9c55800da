/*
 * Draws bar, line and donut charts from text rows whose first cell is a label and whose later
 * cells are numbers. Each draw asks title_area for its area, filters the rows and puts in a
 * placeholder when none remain, so later divisions and first or last element reads have data to
 * work on. Bars and lines turn the cells into a table of rows by series, let _axis choose the top
 * of the scale and place their shapes against it. The donut works in shares of its own sum
 * instead.
 */
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <optional>

#include "models/proposal.h"
#include "services/budget/budget_document.h"
#include "services/visuals/visual_drawing.h"
#include "utils/numeric.h"

using namespace document_visuals;

namespace {

// The series names a chart draws: the record's, or the one unnamed "Value".
QStringList _series_or_value(const VisualSpec& Spec) {
    // The result has at least one name, which the bar width division and the reads of the first
    // colour rely on.
    return Spec.Series.isEmpty() ? QStringList{QStringLiteral("Value")} : Spec.Series;
}

// Values[row][series] read from the cells after the label; a missing cell is 0.
QList<QList<double>> _values(const QList<QStringList>& Rows, qsizetype SeriesCount) {
    // Every row comes out exactly SeriesCount long, so the draw methods can index by row and
    // series without checks. With two series, a row of a label and "5" gives 5 and 0; cells beyond
    // the last series are ignored.
    QList<QList<double>> Values;
    for (const QStringList& Row : Rows) {
        QList<double> RowValues;
        for (qsizetype Series = 0; Series < SeriesCount; ++Series) {
            RowValues.append(Series + 1 < Row.size() ? _finite_or_zero(parse_number(Row[Series + 1])) : 0.0);
        }
        Values.append(RowValues);
    }
    return Values;
}

// The largest value of all, 1 when there is none.
double _largest(const QList<QList<double>>& Values) {
    // Starts empty rather than at 0, so that a table of negative values yields its real maximum.
    std::optional<double> Largest;
    for (const QList<double>& Row : Values) {
        for (const double Value : Row) {
            Largest = Largest ? std::max(*Largest, Value) : Value;
        }
    }
    return Largest.value_or(1.0);
}

}  // namespace

// ---- Bars and funding ------------------------------------------------------------------

int BarRenderer::height(const VisualSpec& Spec) const {
    return _with_title(Spec, 250);
}

void BarRenderer::draw(QPainter& Painter, const QRectF& Rect, const VisualSpec& Spec,
                       const ThemeDefinition& Theme) const {
    const QRectF Area = title_area(Painter, Rect, Spec, Theme);
    const QStringList Series = _series_or_value(Spec);
    QList<QStringList> Rows = _labelled_rows(Spec.Rows);
    if (Rows.isEmpty()) {
        // One zero row keeps the group width from dividing by zero; the axis then runs from 0 to
        // 1.
        Rows.append({QString(), QStringLiteral("0")});
    }
    const QList<QColor> Colours = _series_colours(Theme, static_cast<int>(Series.size()));
    // The 50 on the left holds the axis labels. Of the 60 taken off the height, 10 stays above the
    // plot and 50 below it, for the row labels and the legend.
    const QRectF Plot(Area.left() + 50, Area.top() + 10, Area.width() - 56, Area.height() - 60);
    const QList<QList<double>> Values = _values(Rows, Series.size());
    const double Top = _axis(Painter, Plot, _largest(Values), Theme);

    const double GroupWidth = Plot.width() / static_cast<double>(Rows.size());
    // Bars share the middle 70% of a group, with 15% free on either side. In a plot 600 wide with
    // four rows and two series, a group is 150, each bar slot 52.5, and the first slot starts 22.5
    // into the group.
    const double BarWidth = GroupWidth * 0.7 / static_cast<double>(Series.size());
    for (qsizetype Row = 0; Row < Rows.size(); ++Row) {
        for (qsizetype Index = 0; Index < Series.size(); ++Index) {
            const double Value = Values[Row][Index];
            // Scaled by the rounded top that the gridlines use: 180 under a top of 200 fills 90%
            // of the plot height.
            const double BarHeight = Plot.height() * Value / Top;
            const double X = Plot.left() + static_cast<double>(Row) * GroupWidth + GroupWidth * 0.15 +
                             static_cast<double>(Index) * BarWidth;
            // The 3 taken off the width is the gap between neighbouring bars.
            const QRectF Bar(X, Plot.bottom() - BarHeight, BarWidth - 3, BarHeight);
            Painter.setPen(Qt::NoPen);
            Painter.setBrush(Colours[Index]);
            Painter.drawRoundedRect(Bar, 2, 2);
            Painter.setPen(QColor(INK));
            Painter.setFont(_font(Theme, 7.5, true));
            Painter.drawText(QRectF(Bar.left() - 10, Bar.top() - 16, Bar.width() + 20, 14), Qt::AlignCenter,
                             _short_number(Value));
        }
        Painter.setPen(QColor(MUTED_INK));
        Painter.setFont(_font(Theme, 8));
        Painter.drawText(QRectF(Plot.left() + static_cast<double>(Row) * GroupWidth, Plot.bottom() + 4, GroupWidth, 18),
                         Qt::AlignCenter, _elide(Painter, Rows[Row].value(0), GroupWidth - 4));
    }
    // Tests the record's own series, not the filled-in list, so a chart without named series gets
    // no legend.
    if (!Spec.Series.isEmpty()) {
        _legend(Painter, Plot.left(), Area.bottom() - 18, Series, Colours, Theme);
    }
}

// Copies the record without its Series, which stays at its default. While that is empty, the bar
// chart reads just the first number of each row and draws no legend. The call names BarRenderer so
// that its draw runs instead of this one calling itself.
void FundingRenderer::draw(QPainter& Painter, const QRectF& Rect, const VisualSpec& Spec,
                           const ThemeDefinition& Theme) const {
    VisualSpec Bars;
    Bars.Kind = VISUAL_BAR;
    Bars.Title = Spec.Title;
    Bars.Rows = Spec.Rows;
    Bars.IsSample = Spec.IsSample;
    Bars.Seed = Spec.Seed;
    BarRenderer::draw(Painter, Rect, Bars, Theme);
}

// ---- Lines -------------------------------------------------------------------------------

int LineRenderer::height(const VisualSpec& Spec) const {
    return _with_title(Spec, 240);
}

void LineRenderer::draw(QPainter& Painter, const QRectF& Rect, const VisualSpec& Spec,
                        const ThemeDefinition& Theme) const {
    const QRectF Area = title_area(Painter, Rect, Spec, Theme);
    const QStringList Series = _series_or_value(Spec);
    QList<QStringList> Rows = _labelled_rows(Spec.Rows);
    if (Rows.isEmpty()) {
        // Two zero rows rather than one, so there is a flat line to draw between two points.
        Rows = {{QString(), QStringLiteral("0")}, {QStringLiteral(" "), QStringLiteral("0")}};
    }
    QList<QColor> Colours = _series_colours(Theme, static_cast<int>(Series.size()));
    // With two or more series the last one takes palette entry 4 in place of its series colour; a
    // single series keeps its own.
    if (Series.size() >= 2) {
        Colours.last() = _palette(Theme).value(4);
    }
    // Row labels are 100 wide and centred on their points, and the outer points sit on the plot's
    // edges, so 50 is left free on both sides.
    const QRectF Plot(Area.left() + 50, Area.top() + 14, Area.width() - 100, Area.height() - 62);
    const QList<QList<double>> Values = _values(Rows, Series.size());
    const double Top = _axis(Painter, Plot, _largest(Values), Theme);
    // Points run from edge to edge, so five rows make four gaps: 100 each in a plot 400 wide. A
    // single row would divide by zero; the floor of 1 puts its point on the left edge.
    const double Step = Plot.width() / static_cast<double>(std::max<qsizetype>(Rows.size() - 1, 1));

    Painter.setFont(_font(Theme, 8));
    for (qsizetype Row = 0; Row < Rows.size(); ++Row) {
        Painter.setPen(QColor(MUTED_INK));
        Painter.drawText(QRectF(Plot.left() + static_cast<double>(Row) * Step - 50, Plot.bottom() + 4, 100, 18),
                         Qt::AlignCenter, _elide(Painter, Rows[Row].value(0), 96));
    }

    for (qsizetype Index = 0; Index < Series.size(); ++Index) {
        QList<QPointF> Points;
        for (qsizetype Row = 0; Row < Rows.size(); ++Row) {
            Points.append(QPointF(Plot.left() + static_cast<double>(Row) * Step,
                                  Plot.bottom() - Plot.height() * Values[Row][Index] / Top));
        }
        // Reading the first point is valid because Rows holds at least one row by now.
        QPainterPath Path(Points.first());
        for (qsizetype Point = 1; Point < Points.size(); ++Point) {
            Path.lineTo(Points[Point]);
        }
        // Just the first series is shaded. The fill is a copy of the path taken down to the
        // baseline, so the line itself is not drawn along the bottom and sides, and it is painted
        // first so the line lies on top.
        if (Index == 0) {
            QPainterPath Fill = Path;
            Fill.lineTo(Points.last().x(), Plot.bottom());
            Fill.lineTo(Points.first().x(), Plot.bottom());
            QColor Shade = Colours[0];
            Shade.setAlphaF(0.12F);
            Painter.fillPath(Fill, Shade);
        }
        QPen Line(Colours[Index], 2.4);
        if (Index > 0) {
            Line.setStyle(Qt::DashLine);
        }
        Painter.setPen(Line);
        Painter.setBrush(Qt::NoBrush);
        Painter.drawPath(Path);
        Painter.setPen(Qt::NoPen);
        Painter.setBrush(Colours[Index]);
        // A dot and a figure mark the last point of each series; the other points carry no number.
        // The figure's box ends 6 to the left of the point.
        Painter.drawEllipse(Points.last(), 4.5, 4.5);
        Painter.setPen(QColor(INK));
        Painter.setFont(_font(Theme, 8, true));
        Painter.drawText(QRectF(Points.last().x() - 70, Points.last().y() - 20, 64, 14), Qt::AlignRight,
                         _short_number(Values.last()[Index]));
    }
    _legend(Painter, Plot.left(), Area.bottom() - 18, Series, Colours, Theme);
}

// ---- The donut -------------------------------------------------------------------------

namespace {

// The eight slice colours: the palette's five, then three lightened.
QList<QColor> _donut_colours(const ThemeDefinition& Theme) {
    // Reading with value() gives an invalid colour for a palette shorter than five, where plain
    // indexing would read out of range.
    const QList<QColor> P = _palette(Theme);
    return {P.value(0),
            P.value(2),
            P.value(3),
            P.value(1),
            P.value(4),
            P.value(0).lighter(140),
            P.value(3).lighter(130),
            P.value(1).lighter(160)};
}

}  // namespace

int DonutRenderer::height(const VisualSpec& Spec) const {
    // Counts rows with the same filter as draw, so the height fits the list beside the ring. Seven
    // rows need 208 and get the minimum of 220; eight need 232.
    const auto Used = static_cast<int>(_labelled_rows(Spec.Rows).size());
    return _with_title(Spec, std::max(220, 24 * Used + 40));
}

void DonutRenderer::draw(QPainter& Painter, const QRectF& Rect, const VisualSpec& Spec,
                         const ThemeDefinition& Theme) const {
    const QRectF Area = title_area(Painter, Rect, Spec, Theme);
    QList<QStringList> Rows = _labelled_rows(Spec.Rows);
    if (Rows.isEmpty()) {
        // A single slice of 1 fills the whole ring when there are no rows to show.
        Rows.append({QString(), QStringLiteral("1")});
    }
    QList<double> Values;
    for (const QStringList& Row : Rows) {
        // Negative amounts count as 0, since a slice cannot have a negative share and would
        // distort the sum.
        Values.append(Row.size() > 1 ? std::max(_finite_or_zero(parse_number(Row[1])), 0.0) : 0.0);
    }
    // If every value is 0, the divisor of 1 makes each span and share 0 instead of NaN.
    const double Total = _finite_or_zero(neumaier_sum(Values));
    const double Divisor = Total == 0 ? 1.0 : Total;
    // The part of a grant no row takes is grey, as in the budget editor's pie.
    QList<QColor> Colours;
    const QList<QColor> Palette = _donut_colours(Theme);
    // Advances only for rows that take a palette colour, so an unallocated row in second place
    // leaves the third row with the second colour. After eight slices the colours repeat.
    qsizetype Coloured = 0;
    for (const QStringList& Row : Rows) {
        Colours.append(Row.value(0) == UNALLOCATED_SLICE_NAME ? QColor(UNALLOCATED_SLICE_COLOR)
                                                              : Palette[Coloured++ % Palette.size()]);
    }

    const double Size = std::min(Area.height(), 210.0);
    const QRectF Ring(Area.left() + 10, Area.top() + (Area.height() - Size) / 2, Size, Size);
    const QPointF Centre = Ring.center();
    Painter.setPen(QPen(QColor(WHITE), 2));
    // Qt measures pie angles in sixteenths of a degree, counter-clockwise from three o'clock. 1440
    // is therefore twelve o'clock, 5760 a full turn, and a negative span runs clockwise: a quarter
    // share spans -1440.
    int Start = 1440;
    for (qsizetype Index = 0; Index < Values.size(); ++Index) {
        const int Span = -static_cast<int>(std::nearbyint(5760 * Values[Index] / Divisor));
        Painter.setBrush(Colours[Index]);
        Painter.drawPie(Ring, Start, Span);
        Start += Span;
    }
    // The white disc turns the pie into a ring, so it must come after the slices and before the
    // total written on it.
    const double Inner = Size * 0.6;
    Painter.setPen(Qt::NoPen);
    Painter.setBrush(QColor(WHITE));
    Painter.drawEllipse(Centre, Inner / 2, Inner / 2);
    Painter.setPen(QColor(INK));
    Painter.setFont(_font(Theme, 13, true));
    Painter.drawText(QRectF(Centre.x() - Inner / 2, Centre.y() - 18, Inner, 22), Qt::AlignCenter, _short_number(Total));
    Painter.setPen(QColor(MUTED_INK));
    Painter.setFont(_font(Theme, 7.5));
    Painter.drawText(QRectF(Centre.x() - Inner / 2, Centre.y() + 4, Inner, 16), Qt::AlignCenter,
                     QStringLiteral("total"));

    const double Left = Ring.right() + 30;
    const auto Count = static_cast<double>(Rows.size());
    // Rows are 24 high unless the area is too short for them: ten rows in 180 get 18 each. The
    // list is then centred vertically, like the ring.
    const double RowHeight = std::min(24.0, Area.height() / std::max(Count, 1.0));
    const double Top = Area.top() + (Area.height() - RowHeight * Count) / 2;
    for (qsizetype Index = 0; Index < Rows.size(); ++Index) {
        const double Y = Top + static_cast<double>(Index) * RowHeight;
        Painter.setPen(Qt::NoPen);
        Painter.setBrush(Colours[Index]);
        Painter.drawRoundedRect(QRectF(Left, Y + 5, 11, 11), 2, 2);
        Painter.setPen(QColor(INK));
        Painter.setFont(_font(Theme, 8.5));
        Painter.drawText(QRectF(Left + 18, Y, Area.right() - Left - 120, RowHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         _elide(Painter, Rows[Index].value(0), Area.right() - Left - 124));
        Painter.setFont(_font(Theme, 8.5, true));
        // Each share is rounded separately, so the column need not add up to 100: three equal
        // slices read 33% each.
        const QString Share = format_fixed(Values[Index] / Divisor * 100, 0) + QStringLiteral("%");
        Painter.drawText(QRectF(Area.right() - 110, Y, 110, RowHeight), Qt::AlignVCenter | Qt::AlignRight,
                         _short_number(Values[Index]) + QStringLiteral("  \u00b7  ") + Share);
    }
}
