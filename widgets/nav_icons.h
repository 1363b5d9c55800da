#pragma once

#include <QIcon>
#include <QList>
#include <QPair>
#include <QPixmap>
#include <QString>

#include "widgets/outline_glyph.h"

// Outline icons of the navigation rail's icon buttons, by the button's object name, in
// the colour of the row's theme token. The stroke follows the row label's weight: thin at
// rest, heavy when checked, heavy in both states for the emphasized icon the rail shows
// while the label is hovered. GUI thread only; nothing is cached.

inline constexpr double STROKE_IDLE_PX = 1.5;
inline constexpr double STROKE_CHECKED_PX = STROKE_BOLD_PX;
inline constexpr const char* COLOR_TOKEN_DEFAULT = "text_muted";

class NavIconFactory {
    friend class WidgetKitProbe;

public:
    NavIconFactory() = delete;

    static bool has_glyph(const QString& ButtonName);
    // Off and On pixmaps for the Normal, Active and Selected modes (Qt derives Disabled).
    // A name without a glyph gives an empty icon without looking the token up; an unknown
    // token throws the theme's ColorTokenError.
    static QIcon outline_icon(const QString& ButtonName, int SizePx,
                              const QString& ColorToken = QString::fromLatin1(COLOR_TOKEN_DEFAULT),
                              bool IsEmphasized = false);
    static QString svg_markup(const QString& Body, const QString& ColorHex, double StrokePx, int SizePx);

private:
    static QPixmap _render(const QString& Body, const QString& ColorHex, double StrokePx, int SizePx);
    static double _device_pixel_ratio();

    // (Off, stroke) then (On, stroke), in rendered pixels.
    static QList<QPair<QIcon::State, double>> _state_strokes(bool IsEmphasized = false);
};
