#pragma once

// Pictures as base64 data URIs for the editor, shared by the PDF and DOCX importers, and the
// one way a user-facing warning enters an import's warning list.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

inline constexpr qsizetype MAX_EMBEDDED_IMAGE_BYTES = 409600;
inline constexpr int REENCODE_MAX_PIXELS = 1400;
inline constexpr int REENCODE_JPEG_QUALITY = 82;
// A picture whose header announces more pixels than this is left out before it is decoded.
inline constexpr qint64 MAX_DECODED_PICTURE_PIXELS = 64LL * 1000 * 1000;

extern const QString PICTURES_TOO_LARGE_WARNING;

struct PictureUri {
    QString Uri;     // empty when the picture was left out
    qsizetype Cost;  // bytes embedded (before base64), 0 when left out
};

// Data as a data URI typed by Name's suffix; a picture over MAX_EMBEDDED_IMAGE_BYTES is
// re-encoded smaller first, and left out with a warning when that fails.
PictureUri image_data_uri(const QByteArray& Data, const QString& Name, QList<QString>& Warnings);

namespace pdf_layout_reader {

// The media type of a file name's suffix; "image/png" for any other or none.
QString _content_type_for(const QString& Name);

struct ReencodedPicture {
    QByteArray Data;  // empty when the picture was left out
    QString ContentType;
};

// Shrinks to fit REENCODE_MAX_PIXELS square: PNG when the picture has alpha or a palette,
// else JPEG at REENCODE_JPEG_QUALITY.
ReencodedPicture _reencode_smaller(const QByteArray& Data, QList<QString>& Warnings);

// Adds Message unless the list already holds it.
void _warn(QList<QString>& Warnings, const QString& Message);

}  // namespace pdf_layout_reader
