#pragma once

#include <QPixmap>

#include "widgets/connectivity_indicator.h"
#include "widgets/feedback.h"
#include "widgets/interaction_polish.h"
#include "widgets/motion.h"
#include "widgets/nav_icons.h"
#include "widgets/panel_toggle_icons.h"
#include "widgets/ribbon_icons.h"

// The private steps of the widget kit that tests drive directly: laying out the toast stack,
// a menu item's hover, the fade length and a stack's snapshot, and each icon drawn anew.
class WidgetKitProbe {
public:
    static void reposition(Toast& Shown) { Shown._reposition(); }
    static void on_action_hovered(BoldHoverMenu& Menu, QAction* Hovered) { Menu._on_action_hovered(Hovered); }
    static int clamp_duration(double DurationMs) { return MotionFactory::_clamp(DurationMs); }
    static QPixmap snapshot(const CrossFadeStackedWidget& Stack) { return Stack._snapshot(); }

    static QPixmap connectivity_icon(ConnectivityState State, int SizePx, double DevicePixelRatio) {
        return ConnectivityIconFactory::_render(State, SizePx, DevicePixelRatio);
    }
    static QPixmap nav_icon(const QString& Body, const QString& ColorHex, double StrokePx, int SizePx) {
        return NavIconFactory::_render(Body, ColorHex, StrokePx, SizePx);
    }
    static double nav_device_pixel_ratio() { return NavIconFactory::_device_pixel_ratio(); }
    static QPixmap panel_toggle_icon(int SizePx, const QColor& Color, bool IsCollapsed) {
        return PanelToggleIconFactory::_render(SizePx, Color, IsCollapsed);
    }
    static QPixmap ribbon_icon(const QString& Body, const QString& ColorHex, int SizePx,
                               double StrokePx = STROKE_REGULAR_PX) {
        return RibbonIconFactory::_render(Body, ColorHex, SizePx, StrokePx);
    }
};
