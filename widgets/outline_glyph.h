#pragma once

#include <QPixmap>
#include <QString>

// Outline glyphs drawn on a 24-unit grid from SVG element text: no fill, round caps and
// joins, one stroke colour. The navigation rail and ribbon icon factories draw with it.
// GUI thread only.

inline constexpr int OUTLINE_GRID = 24;
// The heavy stroke, in rendered pixels, of the rail's and the ribbon's checked icons.
inline constexpr double STROKE_BOLD_PX = 2.5;

// The stroke in grid units that draws StrokePx logical pixels at SizePx (a size below 1
// counts as 1): StrokePx × 24 ÷ SizePx.
double outline_grid_stroke(double StrokePx, int SizePx);

// The one-line SVG document around Body: xmlns, viewBox "0 0 24 24", fill "none", stroke
// ColorHex as given, stroke-width GridStroke with three decimals, round caps and joins.
QString outline_svg_document(const QString& Body, const QString& ColorHex, double GridStroke);

// Body drawn at SizePx logical pixels with a StrokePx line, antialiased on a transparent
// square of device_pixel_side(SizePx, ratio) pixels at the primary screen's ratio.
QPixmap render_outline_glyph(const QString& Body, const QString& ColorHex, double StrokePx, int SizePx);
