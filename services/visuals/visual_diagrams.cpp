/*
 * Paints visuals built from shapes and text rather than plotted on a value axis: a month-by-month
 * plan, chains of boxes, a row of people, risk cards and a milestone line. Each draw gets its area
 * from title_area and picks its rows, with blank or default content when there are none. Where the
 * rows share out the width, they are cut to a fixed maximum and their number is at least one, so
 * it can be divided by. The two box chains run through one draw and differ in the fills and heads
 * their own classes supply.
 */
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "models/proposal.h"
#include "services/visuals/visual_drawing.h"

using namespace document_visuals;

namespace {

// Kept as an int because drawText takes its flags that way when given a rectangle.
constexpr int WRAPPED_TOP_LEFT = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

}  // namespace

// ---- The work plan -------------------------------------------------------------------------

namespace {

// Month numbers beyond ten years of monthly columns are held at its end, so a stray
// figure neither stalls the month loop nor overflows.
constexpr int MAX_MONTH = 120;

// Reads a cell as a whole month from Floor to MAX_MONTH; a missing cell gives Floor. With a Floor
// of 1, 3.9 becomes 3, 0 becomes 1 and 500 becomes 120. The limits are applied before the cast,
// because converting a double outside the int range is undefined. Floor must not exceed MAX_MONTH,
// which std::clamp requires; draw passes 1 or an earlier result of this function.
int _month(const QStringList& Row, int Cell, int Floor) {
    if (Cell >= Row.size()) {
        return Floor;
    }
    const double Whole = std::trunc(_finite_or_zero(parse_number(Row[Cell])));
    return static_cast<int>(std::clamp(Whole, static_cast<double>(Floor), static_cast<double>(MAX_MONTH)));
}

}  // namespace

// Both height and draw take their rows from here, so the space reserved and the rows drawn agree,
// placeholder included.
QList<QStringList> GanttRenderer::_rows(const VisualSpec& Spec) {
    QList<QStringList> Rows = _labelled_rows(Spec.Rows);
    if (Rows.isEmpty()) {
        Rows.append({QString(), QStringLiteral("1"), QStringLiteral("1")});
    }
    return Rows;
}

int GanttRenderer::height(const VisualSpec& Spec) const {
    // The 34 covers the month header, 24 high, and 10 to spare.
    return _with_title(Spec, 34 + ROW_HEIGHT * static_cast<int>(_rows(Spec).size()));
}

void GanttRenderer::draw(QPainter& Painter, const QRectF& Rect, const VisualSpec& Spec,
                         const ThemeDefinition& Theme) const {
    const QRectF Area = title_area(Painter, Rect, Spec, Theme);
    const QList<QStringList> Rows = _rows(Spec);
    QList<std::pair<int, int>> Spans;
    // At least six columns are shown, so a plan of one month does not stretch across the whole
    // chart.
    int Months = 6;
    for (const QStringList& Row : Rows) {
        const int Start = _month(Row, 1, 1);
        // The start is the floor for the end, so a row with start 5 and end 3 becomes a bar for
        // month 5 alone, and a row without an end lasts one month.
        const int End = Row.size() > 2 ? _month(Row, 2, Start) : Start;
        Spans.append({Start, End});
        Months = std::max(Months, End);
    }

    const QRectF Chart(Area.left() + 190, Area.top() + 24, Area.width() - 190, Area.height() - 24);
    const double Column = Chart.width() / Months;
    const QColor Accent = _palette(Theme).value(0);
    QColor Stripe = Accent;
    Stripe.setAlphaF(0.05F);
    // Thins out the month labels as columns narrow: 24 months are labelled every third one, M1,
    // M4, M7 and on to M22.
    const int LabelEvery = Months <= 8 ? 1 : Months <= 16 ? 2 : Months <= 36 ? 3 : 6;

    Painter.setFont(_font(Theme, 7.5));
    for (int Month = 0; Month < Months; ++Month) {
        const double X = Chart.left() + Month * Column;
        if (Month % 2 == 0) {
            Painter.fillRect(QRectF(X, Chart.top(), Column, Chart.height()), Stripe);
        }
        if (Month % LabelEvery == 0) {
            Painter.setPen(QColor(MUTED_INK));
            Painter.drawText(QRectF(X - 10, Area.top() + 4, Column + 20, 16), Qt::AlignCenter,
                             QStringLiteral("M") + QString::number(Month + 1));
        }
    }

    for (qsizetype Index = 0; Index < Rows.size(); ++Index) {
        const auto [Start, End] = Spans[Index];
        const double Y = Chart.top() + static_cast<double>(Index) * ROW_HEIGHT;
        Painter.setPen(QColor(INK));
        Painter.setFont(_font(Theme, 8.5));
        Painter.drawText(QRectF(Area.left(), Y, 180, ROW_HEIGHT), Qt::AlignLeft | Qt::AlignVCenter,
                         _elide(Painter, Rows[Index].value(0), 178));
        // Months count from 1 and both ends are included: 3 to 5 starts two columns in and covers
        // three. The 2 added and the 4 taken off leave a gap of 2 at either end.
        const QRectF Bar(Chart.left() + (Start - 1) * Column + 2, Y + 6, (End - Start + 1) * Column - 4,
                         ROW_HEIGHT - 12);
        QColor Colour = Accent;
        // Bars of up to three months are solid and longer ones paler: months 1 to 3 differ by 2
        // and stay solid, 1 to 4 do not.
        Colour.setAlphaF(End - Start < 3 ? 1.0F : 0.75F);
        Painter.setPen(Qt::NoPen);
        Painter.setBrush(Colour);
        Painter.drawRoundedRect(Bar, Bar.height() / 2, Bar.height() / 2);
    }
}

// ---- Results chains and process steps --------------------------------------------------

namespace {

constexpr int MAX_BOXES = 6;
constexpr double ARROW_GAP_PX = 16.0;
// Fills with a lightness under this get white text, the rest INK.
constexpr double DARK_BELOW = 0.55;

}  // namespace

int ChainRenderer::height(const VisualSpec& Spec) const {
    return _with_title(Spec, 128);
}

// Lays out equal boxes with an arrow between neighbours and leaves the fills and heads to _fills
// and _draw_head. _fills must return at least Count colours, as the list is indexed without a
// check. Rows past MAX_BOXES are not drawn.
void ChainRenderer::draw(QPainter& Painter, const QRectF& Rect, const VisualSpec& Spec,
                         const ThemeDefinition& Theme) const {
    const QRectF Area = title_area(Painter, Rect, Spec, Theme);
    QList<QStringList> Rows = _labelled_rows(Spec.Rows).mid(0, MAX_BOXES);
    if (Rows.isEmpty()) {
        Rows.append({QString(), QString()});
    }
    const auto Count = static_cast<int>(Rows.size());
    // Gaps lie only between boxes, one fewer than the boxes: six boxes in 560 lose 80 to gaps and
    // are 80 wide each.
    const double Width = (Area.width() - ARROW_GAP_PX * (Count - 1)) / Count;
    const QList<QColor> Fills = _fills(Theme, Count);
    const QColor Accent = _palette(Theme).value(0);
    for (int Index = 0; Index < Count; ++Index) {
        const QStringList& Row = Rows[Index];
        const QRectF Box(Area.left() + Index * (Width + ARROW_GAP_PX), Area.top(), Width, Area.height());
        Painter.setPen(Qt::NoPen);
        Painter.setBrush(Fills[Index]);
        Painter.drawRoundedRect(Box, 8, 8);
        const bool IsDark = Fills[Index].lightnessF() < DARK_BELOW;
        // Set before the head is drawn and used again for the description after it, so a
        // _draw_head that changes the pen must put this colour back.
        Painter.setPen(QColor(IsDark ? WHITE : INK));
        _draw_head(Painter, Box, Index, Row, Theme, IsDark);
        Painter.setFont(_font(Theme, 7.5));
        Painter.drawText(QRectF(Box.left() + 9, Box.top() + 40, Box.width() - 16, Box.height() - 44), WRAPPED_TOP_LEFT,
                         Row.value(1));
        // The arrow is 10 long and starts 3 after the box, which leaves 3 before the next one. The
        // last box has none.
        if (Index + 1 < Count) {
            Painter.setPen(QPen(Accent, 2));
            const double Mid = Box.center().y();
            const double X = Box.right() + 3;
            Painter.drawLine(QPointF(X, Mid), QPointF(X + 10, Mid));
            Painter.drawLine(QPointF(X + 10, Mid), QPointF(X + 5, Mid - 4));
            Painter.drawLine(QPointF(X + 10, Mid), QPointF(X + 5, Mid + 4));
        }
    }
}

// Writes the name in the pen colour the caller has set. The unnamed parameters are there for heads
// that number their boxes or change the pen.
void ChainRenderer::_draw_head(QPainter& Painter, const QRectF& Box, int /*Index*/, const QStringList& Row,
                               const ThemeDefinition& Theme, bool /*IsDark*/) const {
    Painter.setFont(_font(Theme, 9.5, true));
    Painter.drawText(QRectF(Box.left() + 9, Box.top() + 8, Box.width() - 16, 30), WRAPPED_TOP_LEFT, Row.value(0));
}

QList<QColor> ResultsChainRenderer::_fills(const ThemeDefinition& Theme, int Count) const {
    const QList<QColor> Palette = _palette(Theme);
    const QColor Accent = Palette.value(0);
    const QColor Deep = Palette.value(1);
    const QColor Soft = Palette.value(2);
    const QList<QColor> Ramp = {Soft, Soft.darker(110), Accent.lighter(120), Accent, Deep};
    // Short chains take the end of the ramp, so the last box gets the deepest colour: three boxes
    // use the lightened accent, the accent and Deep.
    if (Count <= Ramp.size()) {
        return Ramp.mid(Ramp.size() - Count);
    }
    QList<QColor> Fills;
    for (int Index = 0; Index < Count; ++Index) {
        // From the sixth box on, the last ramp colour repeats.
        Fills.append(Ramp[std::min(Index, 4)]);
    }
    return Fills;
}

QList<QColor> ProcessRenderer::_fills(const ThemeDefinition& Theme, int Count) const {
    // Steps all share one light tint of the accent, unlike the ramp of a results chain.
    return QList<QColor>(Count, _palette(Theme).value(0).lighter(185));
}

// Draws a numbered disc with the step's name beside it. The disc and its number change the pen, so
// the text colour is set again before the name; the description that draw writes next depends on
// it too.
void ProcessRenderer::_draw_head(QPainter& Painter, const QRectF& Box, int Index, const QStringList& Row,
                                 const ThemeDefinition& Theme, bool IsDark) const {
    Painter.setPen(Qt::NoPen);
    Painter.setBrush(_palette(Theme).value(0));
    Painter.drawEllipse(QPointF(Box.left() + 19, Box.top() + 19), 11, 11);
    Painter.setPen(QColor(WHITE));
    Painter.setFont(_font(Theme, 8.5, true));
    // This square of 22 has the same centre as the disc, which puts the number in its middle.
    // Index counts from 0, so the first box shows 1.
    Painter.drawText(QRectF(Box.left() + 8, Box.top() + 8, 22, 22), Qt::AlignCenter, QString::number(Index + 1));
    // The tint of a dark accent stays dark: the step and its description are then white.
    Painter.setPen(QColor(IsDark ? WHITE : INK));
    Painter.setFont(_font(Theme, 9, true));
    Painter.drawText(QRectF(Box.left() + 36, Box.top() + 6, Box.width() - 40, 30),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, Row.value(0));
}

// ---- People ----------------------------------------------------------------------------

int PictogramRenderer::height(const VisualSpec& Spec) const {
    return _with_title(Spec, 108);
}

void PictogramRenderer::draw(QPainter& Painter, const QRectF& Rect, const VisualSpec& Spec,
                             const ThemeDefinition& Theme) const {
    const QRectF Area = title_area(Painter, Rect, Spec, Theme);
    // Only the first row is used: its first cell is the number of filled figures and its second
    // the caption.
    const QStringList Row = Spec.Rows.isEmpty() ? QStringList{QStringLiteral("0"), QString()} : Spec.Rows.first();
    int Filled = 0;
    if (!Row.isEmpty()) {
        // Rounded, then limited to 0 to 10 before the cast, so a huge figure cannot overflow the
        // int: 6.7 fills seven figures, 14 fills ten and -2 none.
        const double Count = std::nearbyint(_finite_or_zero(parse_number(Row.first())));
        Filled = static_cast<int>(std::clamp(Count, 0.0, 10.0));
    }
    const QColor Warm = _palette(Theme).value(3);
    const QColor Neutral(QStringLiteral("#cfd6e1"));
    for (int Index = 0; Index < 10; ++Index) {
        const double X = Area.left() + 14 + Index * 30;
        const double Y = Area.top() + 26;
        const QColor Colour = Index < Filled ? Warm : Neutral;
        Painter.setPen(Qt::NoPen);
        Painter.setBrush(Colour);
        Painter.drawEllipse(QPointF(X, Y), 8, 8);
        // The body is two curves, from the lower left up to the top centre and down to the lower
        // right, closed along the base.
        QPainterPath Body(QPointF(X - 11, Y + 40));
        Body.quadTo(QPointF(X - 11, Y + 12), QPointF(X, Y + 12));
        Body.quadTo(QPointF(X + 11, Y + 12), QPointF(X + 11, Y + 40));
        Body.closeSubpath();
        Painter.fillPath(Body, Colour);
    }
    // Starts to the right of the ten figures, which take 30 each after a margin of 14.
    const QRectF Text(Area.left() + 14 + 10 * 30 + 10, Area.top(), Area.width() - 10 * 30 - 30, Area.height());
    Painter.setPen(Warm.darker(130));
    Painter.setFont(_font(Theme, 20, true));
    // Prints the limited count rather than the cell's own text, so the words match the figures
    // drawn.
    Painter.drawText(QRectF(Text.left(), Text.top() + 4, Text.width(), 32), Qt::AlignLeft,
                     QString::number(Filled) + QStringLiteral(" in 10"));
    Painter.setPen(QColor(INK));
    Painter.setFont(_font(Theme, 8.5));
    Painter.drawText(QRectF(Text.left(), Text.top() + 40, Text.width(), Text.height() - 40), WRAPPED_TOP_LEFT,
                     Row.value(1));
}

// ---- Risk cards --------------------------------------------------------------------------

const KindTable<QString> RiskRenderer::LEVELS = {
    {QStringLiteral("high"), DANGER},
    {QStringLiteral("medium"), CAUTION},
    {QStringLiteral("low"), SAFE},
};

int RiskRenderer::height(const VisualSpec& Spec) const {
    return _with_title(Spec, 118);
}

// Draws up to four cards side by side, reading each row as level, heading and detail. Missing
// cells come out as empty text through value().
void RiskRenderer::draw(QPainter& Painter, const QRectF& Rect, const VisualSpec& Spec,
                        const ThemeDefinition& Theme) const {
    constexpr int MAX_CARDS = 4;
    const QRectF Area = title_area(Painter, Rect, Spec, Theme);
    QList<QStringList> Rows = _rows_with_text(Spec.Rows).mid(0, MAX_CARDS);
    if (Rows.isEmpty()) {
        Rows.append({QString(), QString(), QString()});
    }
    const auto Count = static_cast<int>(Rows.size());
    // Three gaps of 10 separate four cards, so an area 430 wide gives cards of 100.
    const double Width = (Area.width() - 10.0 * (Count - 1)) / Count;
    for (int Index = 0; Index < Count; ++Index) {
        const QStringList& Row = Rows[Index];
        const QString Level = Row.value(0).trimmed();
        // The lookup ignores case and outer spaces, so " High " finds the high colour. An unknown
        // or blank level falls back to the muted ink, and its text is still printed in capitals.
        const QString* Known = LEVELS.find(Level.toLower());
        const QColor Colour(Known == nullptr ? MUTED_INK : *Known);
        const QRectF Card(Area.left() + Index * (Width + 10), Area.top(), Width, Area.height());
        // A copy is faded for the background because the strip and the level text still need the
        // opaque colour.
        QColor Tint = Colour;
        Tint.setAlphaF(0.09F);
        Painter.setPen(Qt::NoPen);
        Painter.setBrush(Tint);
        Painter.drawRoundedRect(Card, 8, 8);
        Painter.fillRect(QRectF(Card.left(), Card.top(), Card.width(), 4), Colour);
        Painter.setPen(Colour.darker(110));
        Painter.setFont(_font(Theme, 7.5, true));
        Painter.drawText(QRectF(Card.left() + 10, Card.top() + 10, Card.width() - 20, 14), Qt::AlignLeft,
                         Level.toUpper());
        Painter.setPen(QColor(INK));
        Painter.setFont(_font(Theme, 9, true));
        Painter.drawText(QRectF(Card.left() + 10, Card.top() + 26, Card.width() - 20, 36), WRAPPED_TOP_LEFT,
                         Row.value(1));
        Painter.setPen(QColor(MUTED_INK));
        Painter.setFont(_font(Theme, 8));
        Painter.drawText(QRectF(Card.left() + 10, Card.top() + 64, Card.width() - 20, Card.height() - 68),
                         WRAPPED_TOP_LEFT, Row.value(2));
    }
}

// ---- Milestones ----------------------------------------------------------------------------

int MilestonesRenderer::height(const VisualSpec& Spec) const {
    return _with_title(Spec, 112);
}

// Spreads up to six milestones evenly along one line, each with its heading and description under
// its dot. Text starts at the column's left edge, so the dots sit near the start of the columns,
// not in their centres.
void MilestonesRenderer::draw(QPainter& Painter, const QRectF& Rect, const VisualSpec& Spec,
                              const ThemeDefinition& Theme) const {
    constexpr int MAX_MILESTONES = 6;
    const QRectF Area = title_area(Painter, Rect, Spec, Theme);
    QList<QStringList> Rows = _labelled_rows(Spec.Rows).mid(0, MAX_MILESTONES);
    if (Rows.isEmpty()) {
        Rows.append({QString(), QString()});
    }
    const QColor Accent = _palette(Theme).value(0);
    const double LineY = Area.top() + 20;
    // The line goes down first so that the dots cover it.
    Painter.setPen(QPen(Accent, 3));
    Painter.drawLine(QPointF(Area.left(), LineY), QPointF(Area.right(), LineY));
    const double ColumnWidth = Area.width() / static_cast<double>(Rows.size());
    for (qsizetype Index = 0; Index < Rows.size(); ++Index) {
        const double X = Area.left() + static_cast<double>(Index) * ColumnWidth;
        Painter.setPen(Qt::NoPen);
        Painter.setBrush(Accent);
        Painter.drawEllipse(QPointF(X + 8, LineY), 6, 6);
        Painter.setPen(Accent.darker(120));
        Painter.setFont(_font(Theme, 11, true));
        // Text boxes are 8 or 10 narrower than the column, which keeps neighbouring texts apart.
        Painter.drawText(QRectF(X, LineY + 10, ColumnWidth - 8, 22), Qt::AlignLeft, Rows[Index].value(0));
        Painter.setPen(QColor(INK));
        Painter.setFont(_font(Theme, 8));
        // The description takes the height that remains from 34 under the line to the bottom of
        // the area.
        Painter.drawText(QRectF(X, LineY + 34, ColumnWidth - 10, Area.bottom() - LineY - 34),
                         Qt::AlignLeft | Qt::TextWordWrap, Rows[Index].value(1));
    }
}
