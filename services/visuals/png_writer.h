#pragma once

#include <QByteArray>

class QImage;

// A picture as PNG bytes, written straight through zlib for speed: each row stored as its
// difference from the row above (charts and drawings are mostly flat colour, which packs
// well at zlib's fastest level), RGB when every pixel is opaque, else RGBA.
// Empty for a null picture.
QByteArray encode_png(const QImage& Picture);
