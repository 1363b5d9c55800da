#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QString>

// An SVG document drawn antialiased onto a transparent Side × Side image, as a reference
// for what an icon factory should have drawn.
QImage drawn_svg(const QString& Document, int Side);

// The icon's pixmap for Mode and State at Side logical pixels and ratio 1, as a
// premultiplied image that compares with drawn_svg.
QImage icon_image(const QIcon& Icon, int Side, QIcon::Mode Mode = QIcon::Normal, QIcon::State State = QIcon::Off);

// The colour with its alpha dropped, to compare a pixel with a theme colour.
QColor without_alpha(const QColor& Color);
