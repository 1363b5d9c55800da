/*
 * Turns a picture's bytes into a data URI. Bytes within the size limit go in unchanged, with a
 * content type taken from the name; larger ones are decoded, scaled down if need be and written
 * again as PNG or JPEG, which then sets the type. A picture that cannot be handled gives an empty
 * URI and a size of 0, and leaves one warning however many pictures fail.
 */
#include "services/import/pdf_layout/picture_data.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <algorithm>
#include <cmath>

const QString PICTURES_TOO_LARGE_WARNING = QStringLiteral("Some pictures were too large to import and were left out.");

namespace {

// The suffix of the name's last path component, from its last "." when that dot is neither
// the component's first nor its last character.
QString suffix_of(const QString& Name) {
    const QString Component = Name.section(u'/', -1);
    const qsizetype Dot = Component.lastIndexOf(u'.');
    // "a/b.tar.gz" gives ".gz", while ".png" and "scan." give nothing; a name without a dot has
    // Dot at -1 and lands here too.
    if (Dot <= 0 || Dot == Component.size() - 1) {
        return QString();
    }
    return Component.mid(Dot).toLower();
}

}  // namespace

PictureUri image_data_uri(const QByteArray& Data, const QString& Name, QList<QString>& Warnings) {
    QString ContentType = pdf_layout_reader::_content_type_for(Name);
    QByteArray Payload = Data;
    if (Data.size() > MAX_EMBEDDED_IMAGE_BYTES) {
        pdf_layout_reader::ReencodedPicture Smaller = pdf_layout_reader::_reencode_smaller(Data, Warnings);
        if (Smaller.Data.isEmpty()) {
            return {QString(), 0};
        }
        Payload = Smaller.Data;
        ContentType = Smaller.ContentType;
    }
    // The size returned is that of the raw payload, not of the longer base64 text.
    return {QStringLiteral("data:%1;base64,%2").arg(ContentType, QString::fromLatin1(Payload.toBase64())),
            Payload.size()};
}

namespace pdf_layout_reader {

QString _content_type_for(const QString& Name) {
    const QString Suffix = suffix_of(Name);
    if (Suffix == u".jpg" || Suffix == u".jpeg") {
        return QStringLiteral("image/jpeg");
    }
    if (Suffix == u".gif") {
        return QStringLiteral("image/gif");
    }
    if (Suffix == u".bmp") {
        return QStringLiteral("image/bmp");
    }
    if (Suffix == u".tif" || Suffix == u".tiff") {
        return QStringLiteral("image/tiff");
    }
    if (Suffix == u".webp") {
        return QStringLiteral("image/webp");
    }
    return QStringLiteral("image/png");
}

ReencodedPicture _reencode_smaller(const QByteArray& Data, QList<QString>& Warnings) {
    QBuffer Source;
    Source.setData(Data);
    Source.open(QIODevice::ReadOnly);
    QImageReader Reader(&Source);
    // A format that does not announce its size gives an invalid one, and the check is then passed
    // over. The product is taken in 64 bits because 50000 by 50000 pixels already overflows an
    // int.
    const QSize Announced = Reader.size();
    // The header decides before any pixel is decoded: a small file can announce a huge
    // picture.
    if (Announced.isValid() &&
        static_cast<qint64>(Announced.width()) * Announced.height() > MAX_DECODED_PICTURE_PIXELS) {
        _warn(Warnings, PICTURES_TOO_LARGE_WARNING);
        return {};
    }
    QImage Picture;
    if (!Reader.read(&Picture) || Picture.isNull()) {
        _warn(Warnings, PICTURES_TOO_LARGE_WARNING);
        return {};
    }
    if (Picture.width() > REENCODE_MAX_PIXELS || Picture.height() > REENCODE_MAX_PIXELS) {
        // The long side becomes the limit; the other the nearest whole number of pixels.
        const double Scale = static_cast<double>(REENCODE_MAX_PIXELS) / std::max(Picture.width(), Picture.height());
        // A picture four times the limit wide and 1 pixel high has a scale of 0.25; its height
        // rounds to 0, and the floor of 1 keeps the scaled picture from being empty.
        const int Width = std::max(1, static_cast<int>(std::lround(Picture.width() * Scale)));
        const int Height = std::max(1, static_cast<int>(std::lround(Picture.height() * Scale)));
        Picture = Picture.scaled(Width, Height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    // Judged on the picture as it stands after any scaling. JPEG cannot hold transparency, so a
    // picture with an alpha channel or a palette goes to PNG and the rest to JPEG.
    const bool KeepsAlpha =
        Picture.hasAlphaChannel() || Picture.format() == QImage::Format_Indexed8 || Picture.colorCount() > 0;
    QBuffer Target;
    Target.open(QIODevice::WriteOnly);
    QImageWriter Writer(&Target, KeepsAlpha ? "png" : "jpeg");
    if (KeepsAlpha) {
        Picture = Picture.convertToFormat(QImage::Format_RGBA8888);
        Writer.setCompression(9);
    } else {
        Picture = Picture.convertToFormat(QImage::Format_RGB888);
        Writer.setQuality(REENCODE_JPEG_QUALITY);
        Writer.setOptimizedWrite(true);
    }
    // A conversion that fails leaves a null picture, so it is caught here together with a failed
    // write.
    if (Picture.isNull() || !Writer.write(Picture) || Target.data().isEmpty()) {
        _warn(Warnings, PICTURES_TOO_LARGE_WARNING);
        return {};
    }
    return {Target.data(), KeepsAlpha ? QStringLiteral("image/png") : QStringLiteral("image/jpeg")};
}

void _warn(QList<QString>& Warnings, const QString& Message) {
    if (!Warnings.contains(Message)) {
        Warnings.append(Message);
    }
}

}  // namespace pdf_layout_reader
