// The budget editor's allocation pie: slices, remainder, labels, hover and description.
#include "screens/proposal_maker/budget_dialog/budget_pie_chart.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <cmath>
#include <numbers>

#include "desktop/look/font_manager.h"
#include "desktop/look/theme.h"
#include "platform/locale/locale_service.h"
#include "services/budget/budget_chart.h"
#include "services/budget/budget_document.h"
#include "utils/numeric.h"
#include "widgets/kit/widgets_common.h"

namespace budget_dialog {

// Painted in the pie's place when there are no slices; the longer text below it goes to the
// accessible description instead.
const QString PIE_EMPTY_TEXT = QStringLiteral("No allocation yet");
const QString PIE_EMPTY_DESCRIPTION = QStringLiteral("No categories allocated yet");

}  // namespace budget_dialog

using namespace budget_dialog;

namespace {

double radians(double Degrees) {
    return Degrees * std::numbers::pi / 180.0;
}

// Qt's pie angles are sixteenths of a degree; the nearest one, an exact half to even.
int sixteenths(double Degrees) {
    // Start and span are rounded separately, so a slice's far edge can be up to a sixteenth of a
    // degree off, well under a pixel at ordinary sizes.
    return static_cast<int>(std::nearbyint(Degrees * 16.0));
}

// The shift points along the slice's middle angle. A first slice of half the pie has start 90 and
// span -180, so its middle is 0 and it moves 6 px to the right. The sine is negated because widget
// y grows downwards.
QPointF hover_offset(const PieSpan& Span) {
    const double Middle = radians(Span.StartDegrees + Span.SpanDegrees / 2.0);
    return {PIE_HOVER_OFFSET_PX * std::cos(Middle), -PIE_HOVER_OFFSET_PX * std::sin(Middle)};
}

}  // namespace

BudgetPieChart::BudgetPieChart(QWidget* Parent) : QWidget(Parent) {
    setMinimumSize(CHART_SIZE_PX, CHART_SIZE_PX);
    // Without tracking, Qt sends move events only while a button is held, and hovering would show
    // nothing.
    setMouseTracking(true);
    setAccessibleName(QStringLiteral("Budget allocation chart"));
}

void BudgetPieChart::set_lines(const QList<ProposalBudgetLine>& Lines, double TotalAmount, double UnallocatedPercent) {
    _slices.clear();
    NeumaierAccumulator Shown;
    for (const ProposalBudgetLine& Line : Lines) {
        // Rows at 0 or below get no slice, so the amounts slice_spans() divides by stay positive.
        if (Line.Amount > 0.0) {
            _slices.append({Line, false});
            Shown.add(Line.Amount);
        }
    }
    // With a total of 1000 and rows of 600 and 150, the remainder is 250. When the rows take more
    // than the total it is negative and no grey slice is added; the default total of 0 adds none
    // either.
    const double Remainder = TotalAmount - Shown.total();
    if (TotalAmount > 0.0 && Remainder > AMOUNT_EPSILON) {
        PieSlice Unallocated;
        Unallocated.Line.Name = UNALLOCATED_SLICE_NAME;
        Unallocated.Line.Amount = Remainder;
        // The share comes from the caller and is not worked out from Remainder, so the two
        // arguments must describe the same tab.
        Unallocated.Line.Percent = UnallocatedPercent;
        Unallocated.IsUnallocated = true;
        _slices.append(Unallocated);
    }
    // A hover survives only while an equal row is still shown; the remainder is new each time.
    if (_hovered && (_hovered->IsUnallocated || !_slices.contains(*_hovered))) {
        _hovered.reset();
    }
    setAccessibleDescription(_describe());
    update();
}

QString BudgetPieChart::_describe() const {
    if (_slices.isEmpty()) {
        return PIE_EMPTY_DESCRIPTION;
    }
    QStringList Pieces;
    for (const PieSlice& Slice : _slices) {
        Pieces.append(Slice.Line.Name + QStringLiteral(" ") + percent_text(Slice.Line.Percent, 0) +
                      QStringLiteral("%"));
    }
    return Pieces.join(QStringLiteral(" \u00B7 "));
}

QRectF BudgetPieChart::pie_rect() const {
    // The largest centred square, less the margin: a 300 x 200 widget gives a side of 180 at (60,
    // 10). A widget no larger than the margin gives an empty rectangle, which line_at() and
    // paintEvent() both test for.
    const double Side = std::min(width(), height()) - PIE_MARGIN_PX;
    if (Side <= 0) {
        return {};
    }
    return {(width() - Side) / 2.0, (height() - Side) / 2.0, Side, Side};
}

// Spans are shares of the slices' own sum, not of the budget's total, so they fill the circle even
// when the rows exceed that total. Amounts 600, 150 and 250 give spans -216, -54 and -90, starting
// at 90, -126 and -180. Painting and hit testing both use this list and so agree on the edges.
QList<PieSpan> BudgetPieChart::slice_spans() const {
    NeumaierAccumulator Sum;
    for (const PieSlice& Slice : _slices) {
        Sum.add(Slice.Line.Amount);
    }
    const double Total = Sum.total();
    QList<PieSpan> Spans;
    // With no slices the sum is 0; leaving here avoids dividing by it.
    if (Total <= 0.0) {
        return Spans;
    }
    double Start = 90.0;
    for (const PieSlice& Slice : _slices) {
        const double Span = -360.0 * Slice.Line.Amount / Total;
        Spans.append({Slice, Start, Span});
        Start += Span;
    }
    return Spans;
}

// Tests against the circle at rest and ignores the hover shift, so a slice moving out under the
// pointer does not change which slice is found.
std::optional<PieSlice> BudgetPieChart::line_at(const QPointF& Point) const {
    const QRectF Rect = pie_rect();
    if (Rect.isEmpty()) {
        return std::nullopt;
    }
    const double Dx = Point.x() - Rect.center().x();
    const double Dy = Rect.center().y() - Point.y();
    if (std::hypot(Dx, Dy) > Rect.width() / 2.0) {
        return std::nullopt;
    }
    const double Angle = std::atan2(Dy, Dx) * 180.0 / std::numbers::pi;
    // Turns the counter-clockwise angle from 3 o'clock into a clockwise one from 12 o'clock. At 9
    // o'clock the angle is 180, which gives -90 and, after the correction below, 270.
    double Clockwise = std::fmod(90.0 - Angle, 360.0);
    if (Clockwise < 0.0) {
        Clockwise += 360.0;
    }
    double Covered = 0.0;
    for (const PieSpan& Span : slice_spans()) {
        Covered += -Span.SpanDegrees;
        // The comparison is strict, so a point exactly on an edge belongs to the slice that starts
        // there.
        if (Clockwise < Covered) {
            return Span.Slice;
        }
    }
    // A sliver that rounding left past the last boundary belongs to the last slice.
    if (_slices.isEmpty()) {
        return std::nullopt;
    }
    return _slices.last();
}

QString BudgetPieChart::_hover_text(const ProposalBudgetLine& Line) {
    return Line.Name + QStringLiteral(" \u00B7 ") + percent_text(Line.Percent, PERCENT_DECIMALS) +
           QStringLiteral("% \u00B7 ") + LocaleService::instance().format_currency(Line.Amount);
}

bool BudgetPieChart::_is_hovered(const PieSlice& Slice) const {
    return _hovered && *_hovered == Slice;
}

void BudgetPieChart::mouseMoveEvent(QMouseEvent* Event) {
    const std::optional<PieSlice> Slice = line_at(Event->position());
    // Repaints only when another slice, or none, comes under the pointer; the tooltip below
    // follows each move.
    if (Slice != _hovered) {
        _hovered = Slice;
        update();
    }
    if (!Slice) {
        QToolTip::hideText();
    } else {
        QToolTip::showText(Event->globalPosition().toPoint(), _hover_text(Slice->Line), this);
    }
    QWidget::mouseMoveEvent(Event);
}

void BudgetPieChart::leaveEvent(QEvent* Event) {
    if (_hovered) {
        // No move event arrives once the pointer is outside, so the hover has to end here.
        _hovered.reset();
        update();
    }
    QToolTip::hideText();
    QWidget::leaveEvent(Event);
}

void BudgetPieChart::paintEvent(QPaintEvent* /*Event*/) {
    QPainter Painter(this);
    Painter.setRenderHint(QPainter::Antialiasing);
    const QRectF Rect = pie_rect();
    if (Rect.isEmpty()) {
        return;
    }
    const QList<PieSpan> Spans = slice_spans();
    if (Spans.isEmpty()) {
        Painter.setPen(QColor(PALETTE[QStringLiteral("muted")]));
        Painter.drawText(Rect, Qt::AlignCenter, PIE_EMPTY_TEXT);
        return;
    }
    const QPen Outline(QColor(COLORS[QStringLiteral("surface")]), 1.0);
    for (qsizetype Index = 0; Index < Spans.size(); ++Index) {
        const PieSpan& Span = Spans[Index];
        QRectF SliceRect = Rect;
        // A lone slice is the whole pie and has no neighbour to move away from.
        if (Spans.size() >= 2 && _is_hovered(Span.Slice)) {
            SliceRect.translate(hover_offset(Span));
        }
        // The remainder is last in the list, so Index numbers the rows above 0 from 0 without a
        // gap, as the table's swatches do.
        Painter.setBrush(
            QColor(Span.Slice.IsUnallocated ? UNALLOCATED_SLICE_COLOR : slice_color_for(static_cast<int>(Index))));
        Painter.setPen(Outline);
        Painter.drawPie(SliceRect, sixteenths(Span.StartDegrees), sixteenths(Span.SpanDegrees));
    }
    // Labels come after all slices, or a later slice could cover an earlier one's label.
    _paint_labels(Painter, Rect, Spans);
}

void BudgetPieChart::_paint_labels(QPainter& Painter, const QRectF& Rect, const QList<PieSpan>& Spans) const {
    QFont LabelFont = Painter.font();
    LabelFont.setPixelSize(FONTS[QStringLiteral("small")]);
    LabelFont.setBold(true);
    const QFontMetricsF Metrics(LabelFont);
    const double LabelRadius = Rect.width() / 2.0 * PIE_LABEL_RADIUS_RATIO;
    for (const PieSpan& Span : Spans) {
        const QString Text = format_percent(Span.Slice.Line.Percent, PERCENT_DECIMALS);
        const double TextWidth = Metrics.horizontalAdvance(Text);
        const bool IsFullCircle = std::abs(Span.SpanDegrees) >= 360.0;
        // Too thin for its label: drawn without one, so labels never overlap.
        if (!IsFullCircle && LabelRadius * radians(std::abs(Span.SpanDegrees)) < TextWidth + 4.0) {
            continue;
        }
        const double Middle = radians(Span.StartDegrees + Span.SpanDegrees / 2.0);
        // A full circle has no side to put the label on, so it goes in the middle.
        QPointF Centre = IsFullCircle ? Rect.center()
                                      : QPointF(Rect.center().x() + LabelRadius * std::cos(Middle),
                                                Rect.center().y() - LabelRadius * std::sin(Middle));
        if (Spans.size() >= 2 && _is_hovered(Span.Slice)) {
            Centre += hover_offset(Span);
        }
        // Text is placed by its baseline. With ascent 11 and descent 3 the baseline lies 4 px
        // below the centre, leaving 7 px of text on either side.
        const QPointF Baseline(Centre.x() - TextWidth / 2.0, Centre.y() + (Metrics.ascent() - Metrics.descent()) / 2.0);
        QPainterPath Path;
        Path.addText(Baseline, LabelFont, Text);
        if (Span.Slice.IsUnallocated) {
            Painter.setPen(Qt::NoPen);
            Painter.setBrush(QColor(UNALLOCATED_LABEL_COLOR));
            Painter.drawPath(Path);
            continue;
        }
        // A soft dark outline under a light fill reads on every slice colour.
        Painter.setPen(QPen(QColor(0, 0, 0, 140), 2.0));
        Painter.setBrush(Qt::NoBrush);
        // The outline is stroked first so that the fill covers its inner half; the other way round
        // it would eat into the letters.
        Painter.drawPath(Path);
        Painter.setPen(Qt::NoPen);
        Painter.setBrush(QColor(COLORS[QStringLiteral("on_accent")]));
        Painter.drawPath(Path);
    }
}
