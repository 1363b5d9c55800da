#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QStringList>

#include "widgets/outline_glyph.h"

// Monochrome outline glyphs of the proposal maker's ribbon, header bar and empty state,
// by name, in the colour of a theme token. Each icon carries a pixmap for every mode in
// both states: thin when off, heavy when on (checked); Disabled always in
// "text_disabled". The On state, and the Off state of an emphasised icon, use
// STROKE_BOLD_PX. GUI thread only; nothing is cached.

inline constexpr double STROKE_REGULAR_PX = 1.5;

class RibbonIconFactory {
    friend class WidgetKitProbe;

public:
    RibbonIconFactory() = delete;

    // Eight pixmaps (Normal, Active, Selected in Token; Disabled in "text_disabled"; each
    // Off and On). A name the table lacks gives an empty icon without looking Token up;
    // an unknown token throws the theme's ColorTokenError before anything is drawn.
    static QIcon icon(const QString& Name, int SizePx = 16, const QString& Token = QStringLiteral("text"),
                      bool IsEmphasized = false);
    // The glyph names in table order.
    static QStringList names();

private:
    static QPixmap _render(const QString& Body, const QString& ColorHex, int SizePx,
                           double StrokePx = STROKE_REGULAR_PX);

    static double _device_pixel_ratio();
};
