#include "widgets/outline_glyph.h"

#include <QPainter>
#include <QSvgRenderer>
#include <algorithm>

#include "utils/numeric.h"
#include "widgets/icon_ratio.h"

double outline_grid_stroke(double StrokePx, int SizePx) {
    return StrokePx * OUTLINE_GRID / static_cast<double>(std::max(1, SizePx));
}

QString outline_svg_document(const QString& Body, const QString& ColorHex, double GridStroke) {
    const QString Grid = QString::number(OUTLINE_GRID);
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 ") + Grid + QLatin1Char(' ') + Grid +
           QStringLiteral("\" fill=\"none\" stroke=\"") + ColorHex + QStringLiteral("\" stroke-width=\"") +
           format_fixed(GridStroke, 3) + QStringLiteral("\" stroke-linecap=\"round\" stroke-linejoin=\"round\">") +
           Body + QStringLiteral("</svg>");
}

QPixmap render_outline_glyph(const QString& Body, const QString& ColorHex, double StrokePx, int SizePx) {
    const double Ratio = primary_screen_ratio();
    const int PixelSize = device_pixel_side(SizePx, Ratio);
    QPixmap Pixmap(PixelSize, PixelSize);
    Pixmap.fill(Qt::transparent);
    // The stroke is converted for the logical size, so it measures StrokePx once shown.
    QSvgRenderer Renderer(outline_svg_document(Body, ColorHex, outline_grid_stroke(StrokePx, SizePx)).toUtf8());
    {
        QPainter Painter(&Pixmap);
        Painter.setRenderHint(QPainter::Antialiasing, true);
        Renderer.render(&Painter, QRectF(0, 0, PixelSize, PixelSize));
    }
    Pixmap.setDevicePixelRatio(Ratio);
    return Pixmap;
}
