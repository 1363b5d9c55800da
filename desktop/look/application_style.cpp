#include "desktop/look/application_style.h"

#include <QApplication>
#include <QColor>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOption>
#include <QWidget>
#include <QtMath>
#include <algorithm>

#include "desktop/look/theme.h"

namespace {

// Room around the capitals: two pixels above and below.
constexpr int INDICATOR_CAP_MARGIN_PX = 4;
// Corner radius of a check box, as a share of its side.
constexpr double CHECK_BOX_RADIUS_SHARE = 0.22;

QColor token(const char* Name) {
    return QColor(ThemeManager::color(QString::fromLatin1(Name)));
}

struct IndicatorColors {
    QColor Fill;
    QColor Edge;
    QColor Mark;
};

// On: the check box is checked (or partly) or the radio button chosen.
IndicatorColors indicator_colors(const QStyleOption& Option, bool On, bool MarkOnFill) {
    const bool Enabled = Option.state.testFlag(QStyle::State_Enabled);
    const bool Hover = Option.state.testFlag(QStyle::State_MouseOver);
    const bool Pressed = Option.state.testFlag(QStyle::State_Sunken);
    if (!Enabled) {
        return {token("surface_sunken"), token("border_strong"), token("text_disabled")};
    }
    if (!On) {
        return {Pressed ? token("surface_sunken") : token("surface"),
                Hover ? token("text_muted") : token("border_input"), token("accent")};
    }
    const QColor Accent = Pressed ? token("accent_pressed") : (Hover ? token("accent_hover") : token("accent"));
    if (MarkOnFill) {
        return {Accent, Accent, token("on_accent")};
    }
    return {token("surface"), Accent, Accent};
}

// The indicator's square, centred in the rectangle the layout gave it, on half pixels so a
// one-pixel edge is sharp.
QRectF indicator_square(const QRect& Rect) {
    const int Side = std::min(Rect.width(), Rect.height());
    const QRect Square(Rect.x() + (Rect.width() - Side) / 2, Rect.y() + (Rect.height() - Side) / 2, Side, Side);
    return QRectF(Square).adjusted(0.5, 0.5, -0.5, -0.5);
}

void draw_check_box(const QStyleOption& Option, QPainter& Painter) {
    const bool Checked = Option.state.testFlag(QStyle::State_On);
    const bool Partly = Option.state.testFlag(QStyle::State_NoChange);
    const IndicatorColors Colors = indicator_colors(Option, Checked || Partly, true);
    const QRectF Box = indicator_square(Option.rect);
    const double Side = Box.width();
    Painter.setRenderHint(QPainter::Antialiasing, true);
    Painter.setPen(QPen(Colors.Edge, 1.0));
    Painter.setBrush(Colors.Fill);
    Painter.drawRoundedRect(Box, Side * CHECK_BOX_RADIUS_SHARE, Side * CHECK_BOX_RADIUS_SHARE);
    if (!Checked && !Partly) {
        return;
    }
    QPen Mark(Colors.Mark, std::max(1.5, Side / 8.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    Painter.setPen(Mark);
    Painter.setBrush(Qt::NoBrush);
    const auto at = [&](double X, double Y) { return QPointF(Box.left() + X * Side, Box.top() + Y * Side); };
    if (Partly) {
        Painter.drawLine(at(0.28, 0.5), at(0.72, 0.5));
        return;
    }
    QPainterPath Tick;
    Tick.moveTo(at(0.26, 0.52));
    Tick.lineTo(at(0.43, 0.69));
    Tick.lineTo(at(0.75, 0.33));
    Painter.drawPath(Tick);
}

void draw_radio_button(const QStyleOption& Option, QPainter& Painter) {
    const bool Chosen = Option.state.testFlag(QStyle::State_On);
    const IndicatorColors Colors = indicator_colors(Option, Chosen, false);
    const QRectF Box = indicator_square(Option.rect);
    Painter.setRenderHint(QPainter::Antialiasing, true);
    Painter.setPen(QPen(Colors.Edge, Chosen ? 1.5 : 1.0));
    Painter.setBrush(Colors.Fill);
    Painter.drawEllipse(Box);
    if (!Chosen) {
        return;
    }
    const double Dot = Box.width() * 0.26;
    Painter.setPen(Qt::NoPen);
    Painter.setBrush(Colors.Mark);
    Painter.drawEllipse(Box.center(), Dot, Dot);
}

}  // namespace

int indicator_side_for(const QFont& Font) {
    return qCeil(QFontMetricsF(Font).capHeight()) + INDICATOR_CAP_MARGIN_PX;
}

ApplicationStyle::ApplicationStyle(QStyle* Base) : QProxyStyle(Base) {}

int ApplicationStyle::styleHint(StyleHint Hint, const QStyleOption* Option, const QWidget* Widget,
                                QStyleHintReturn* ReturnData) const {
    if (Hint == SH_DialogButtonBox_ButtonsHaveIcons) {
        // Buttons say what they do in words; a stock tick or cross beside "OK" and "Close"
        // belongs to another desktop's look.
        return 0;
    }
    if (Hint == SH_ComboBox_Popup) {
        // A list, not a menu: the menu form draws its rows as menu items in the platform's
        // highlight with a grey outline, past the sheet's rules for drop-down rows.
        return 0;
    }
    return QProxyStyle::styleHint(Hint, Option, Widget, ReturnData);
}

int ApplicationStyle::pixelMetric(PixelMetric Metric, const QStyleOption* Option, const QWidget* Widget) const {
    switch (Metric) {
        case PM_IndicatorWidth:
        case PM_IndicatorHeight:
        case PM_ExclusiveIndicatorWidth:
        case PM_ExclusiveIndicatorHeight: {
            const int Platform = QProxyStyle::pixelMetric(Metric, Option, Widget);
            const QFont Font = Widget != nullptr ? Widget->font() : QApplication::font();
            return std::max(Platform, indicator_side_for(Font));
        }
        default:
            return QProxyStyle::pixelMetric(Metric, Option, Widget);
    }
}

void ApplicationStyle::drawPrimitive(PrimitiveElement Element, const QStyleOption* Option, QPainter* Painter,
                                     const QWidget* Widget) const {
    if (Option == nullptr || Painter == nullptr) {
        QProxyStyle::drawPrimitive(Element, Option, Painter, Widget);
        return;
    }
    switch (Element) {
        case PE_IndicatorCheckBox:
        case PE_IndicatorItemViewItemCheck:
            Painter->save();
            draw_check_box(*Option, *Painter);
            Painter->restore();
            return;
        case PE_IndicatorRadioButton:
            Painter->save();
            draw_radio_button(*Option, *Painter);
            Painter->restore();
            return;
        default:
            QProxyStyle::drawPrimitive(Element, Option, Painter, Widget);
    }
}
