/*
 * Draws key figures as a row of equal cards, each with a tinted box, an accent bar, a large figure
 * and a wrapped caption. The height is fixed apart from the title band, so long text is elided or
 * confined to its box and never makes the picture taller.
 */
#include <QPainter>
#include <QPainterPath>

#include "models/proposal.h"
#include "services/visuals/visual_drawing.h"

namespace {

constexpr int MAX_CARDS = 5;
constexpr double CARD_GAP_PX = 10;

}  // namespace

int KpiRenderer::height(const VisualSpec& Spec) const {
    return document_visuals::_with_title(Spec, 84);
}

void KpiRenderer::draw(QPainter& Painter, const QRectF& Rect, const VisualSpec& Spec,
                       const ThemeDefinition& Theme) const {
    const QRectF Area = title_area(Painter, Rect, Spec, Theme);

    QList<QStringList> Cards = document_visuals::_rows_with_text(Spec.Rows).mid(0, MAX_CARDS);
    if (Cards.isEmpty()) {
        // An empty row stands in when there is nothing to show: one card without text is drawn,
        // and Count is never 0 in the division below.
        Cards.append(QStringList());
    }

    const int Count = static_cast<int>(Cards.size());
    // Gaps lie between cards only: three cards in 578 px get (578 - 20) / 3 = 186 px each.
    const double Width = (Area.width() - CARD_GAP_PX * (Count - 1)) / Count;
    const QColor Accent = document_visuals::_palette(Theme).value(0);
    // A copy, so that the bar and the figure keep the opaque accent.
    QColor Tint = Accent;
    Tint.setAlphaF(0.1F);

    for (int Index = 0; Index < Count; ++Index) {
        const QStringList& Row = Cards[Index];
        const QRectF Box(Area.left() + Index * (Width + CARD_GAP_PX), Area.top(), Width, Area.height());

        // Reset for each card, because the text of the previous one left a pen that would outline
        // the box.
        Painter.setPen(Qt::NoPen);
        Painter.setBrush(Tint);
        Painter.drawRoundedRect(Box, 8, 8);
        Painter.setBrush(Accent);
        Painter.drawRoundedRect(QRectF(Box.left(), Box.top(), 4, Box.height()), 2, 2);

        Painter.setPen(Accent.darker(115));
        Painter.setFont(document_visuals::_font(Theme, 17, true));
        Painter.drawText(QRectF(Box.left() + 14, Box.top() + 8, Box.width() - 20, 34), Qt::AlignLeft | Qt::AlignVCenter,
                         document_visuals::_elide(Painter, Row.value(0), Box.width() - 20));

        Painter.setPen(QColor(INK));
        Painter.setFont(document_visuals::_font(Theme, 8.5));
        // Starts where the figure's strip ends, 8 + 34 = 42, and stops 4 px above the bottom of
        // the box.
        Painter.drawText(QRectF(Box.left() + 14, Box.top() + 42, Box.width() - 20, Box.height() - 46),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, Row.value(1));
    }
}
