#pragma once

#include <QColor>
#include <QIcon>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QString>
#include <array>

// Icons of the buttons that collapse and reopen side panels, painted on a 24-unit grid:
// a cross while the panel is open (pressing collapses it) and three bars once it is
// collapsed (pressing brings it back), each in a colour token of its own. GUI thread
// only; nothing is cached.

inline constexpr double DESIGN_GRID = 24.0;
inline constexpr double GLYPH_STROKE_WIDTH = 2.0;
inline constexpr double CROSS_MIN = 4.0;
inline constexpr double CROSS_MAX = 20.0;
inline constexpr double MENU_LEFT = 2.5;
inline constexpr double MENU_RIGHT = 21.5;
inline constexpr std::array<double, 3> MENU_BAR_YS{4.0, 12.0, 20.0};
inline constexpr const char* EXPANDED_COLOR_TOKEN = "panel_expanded";
inline constexpr const char* COLLAPSED_COLOR_TOKEN = "panel_collapsed";

class PanelToggleIconFactory {
    friend class WidgetKitProbe;

public:
    PanelToggleIconFactory() = delete;

    // For a checkable toggle: the menu bars on both states, in the expanded colour on Off
    // (panel open) and in the collapsed colour on On (collapsed), both for the Normal mode.
    // Not the cross: beside a screen's heading a cross reads as a broken picture or as
    // closing the screen. A name that is not a colour token throws the theme's
    // ColorTokenError and no icon is made.
    static QIcon dock_toggle_icon(int SizePx = 26,
                                  const QString& ExpandedColorToken = QString::fromLatin1(EXPANDED_COLOR_TOKEN),
                                  const QString& CollapsedColorToken = QString::fromLatin1(COLLAPSED_COLOR_TOKEN));
    // One drawing for every mode and state: the bars in the collapsed colour, or the cross
    // in the open colour.
    static QIcon state_icon(int SizePx, bool IsCollapsed);

private:
    static QPixmap _render(int SizePx, const QColor& Color, bool IsCollapsed);

    static QColor _color(const QString& TokenName);
    static void _paint_cross(QPainter& Painter);
    static void _paint_menu(QPainter& Painter);
    static QPen _stroke_pen(const QColor& Color, double Width);
    static double _device_pixel_ratio();
};
