#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>

// A PNG of one flat colour, Width by Height pixels, as a file's bytes.
inline QByteArray png_bytes(int Width, int Height) {
    QImage Picture(Width, Height, QImage::Format_RGB32);
    Picture.fill(Qt::darkCyan);
    QBuffer Buffer;
    Buffer.open(QIODevice::WriteOnly);
    Picture.save(&Buffer, "PNG");
    return Buffer.data();
}
