#include "tests/support/icon_images.h"

#include <QPainter>
#include <QSvgRenderer>

QImage drawn_svg(const QString& Document, int Side) {
    QImage Image(Side, Side, QImage::Format_ARGB32_Premultiplied);
    Image.fill(Qt::transparent);
    QSvgRenderer Renderer(Document.toUtf8());
    QPainter Painter(&Image);
    Painter.setRenderHint(QPainter::Antialiasing);
    Renderer.render(&Painter, QRectF(0, 0, Side, Side));
    Painter.end();
    return Image;
}

QImage icon_image(const QIcon& Icon, int Side, QIcon::Mode Mode, QIcon::State State) {
    return Icon.pixmap(QSize(Side, Side), 1.0, Mode, State)
        .toImage()
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QColor without_alpha(const QColor& Color) {
    return QColor(Color.red(), Color.green(), Color.blue());
}
