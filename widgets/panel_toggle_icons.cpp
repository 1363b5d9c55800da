#include "widgets/panel_toggle_icons.h"

#include <QLineF>

#include "desktop/look/theme.h"
#include "widgets/icon_ratio.h"

QIcon PanelToggleIconFactory::dock_toggle_icon(int SizePx, const QString& ExpandedColorToken,
                                               const QString& CollapsedColorToken) {
    QIcon Icon;
    const QPixmap Open = _render(SizePx, _color(ExpandedColorToken), true);
    const QPixmap Collapsed = _render(SizePx, _color(CollapsedColorToken), true);
    Icon.addPixmap(Open, QIcon::Normal, QIcon::Off);
    Icon.addPixmap(Collapsed, QIcon::Normal, QIcon::On);
    return Icon;
}

QIcon PanelToggleIconFactory::state_icon(int SizePx, bool IsCollapsed) {
    const QString Token = QString::fromLatin1(IsCollapsed ? COLLAPSED_COLOR_TOKEN : EXPANDED_COLOR_TOKEN);
    return QIcon(_render(SizePx, _color(Token), IsCollapsed));
}

QColor PanelToggleIconFactory::_color(const QString& TokenName) {
    return QColor(ThemeManager::color(TokenName));
}

QPixmap PanelToggleIconFactory::_render(int SizePx, const QColor& Color, bool IsCollapsed) {
    const double Ratio = _device_pixel_ratio();
    const int Side = device_pixel_side(SizePx, Ratio);
    QPixmap Pixmap(Side, Side);
    Pixmap.setDevicePixelRatio(Ratio);
    Pixmap.fill(Qt::transparent);
    {
        QPainter Painter(&Pixmap);
        Painter.setRenderHint(QPainter::Antialiasing, true);
        // The grid spans the logical size; the pen is not cosmetic, so it scales too.
        const double Scale = SizePx / DESIGN_GRID;
        Painter.scale(Scale, Scale);
        Painter.setPen(_stroke_pen(Color, GLYPH_STROKE_WIDTH));
        Painter.setBrush(Qt::NoBrush);
        if (IsCollapsed) {
            _paint_menu(Painter);
        } else {
            _paint_cross(Painter);
        }
    }
    return Pixmap;
}

void PanelToggleIconFactory::_paint_cross(QPainter& Painter) {
    Painter.drawLine(QLineF(CROSS_MIN, CROSS_MIN, CROSS_MAX, CROSS_MAX));
    Painter.drawLine(QLineF(CROSS_MAX, CROSS_MIN, CROSS_MIN, CROSS_MAX));
}

void PanelToggleIconFactory::_paint_menu(QPainter& Painter) {
    for (const double BarY : MENU_BAR_YS) {
        Painter.drawLine(QLineF(MENU_LEFT, BarY, MENU_RIGHT, BarY));
    }
}

QPen PanelToggleIconFactory::_stroke_pen(const QColor& Color, double Width) {
    QPen Pen(Color, Width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    return Pen;
}

double PanelToggleIconFactory::_device_pixel_ratio() {
    return primary_screen_ratio();
}
