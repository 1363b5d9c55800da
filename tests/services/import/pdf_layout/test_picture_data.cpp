/*
 * Turns image bytes into base64 data URIs and checks the three outcomes: small input passes
 * through, heavy pictures are decoded and re-encoded, and heavy input that is undecodable or
 * announces too many pixels gives an empty URI and a warning. Heavy samples are noise made in
 * memory, and returned URIs are decoded again to see what was stored. A test's calls share one
 * warning list, so its content reflects the earlier calls too.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QRandomGenerator>

#include "services/import/pdf_layout/picture_data.h"

using namespace pdf_layout_reader;

namespace {

// A picture of noise, so that it stays heavy once compressed.
QByteArray noisy_picture(int Width, int Height, QImage::Format Format, const char* Kind) {
    QImage Picture(Width, Height, Format);
    // The fixed seed gives the same pixels on each run, so the size checks below cannot vary by
    // chance.
    QRandomGenerator Noise(7);
    for (int Y = 0; Y < Height; ++Y) {
        for (int X = 0; X < Width; ++X) {
            // Forcing the top bit on leaves ARGB32 pixels a random alpha of 128 to 255, so the
            // picture is really translucent; other formats are made opaque.
            Picture.setPixel(X, Y, Noise.generate() | (Format == QImage::Format_ARGB32 ? 0x80000000u : 0xff000000u));
        }
    }
    QBuffer Buffer;
    Buffer.open(QIODevice::WriteOnly);
    Picture.save(&Buffer, Kind, 100);
    return Buffer.data();
}

QImage decoded(const QString& Uri) {
    return QImage::fromData(QByteArray::fromBase64(Uri.section(u',', 1).toLatin1()));
}

}  // namespace

TEST(PictureData, SmallPicturesAreEmbeddedAsTheyStand) {
    QList<QString> Warnings;
    // The limit is inclusive. These bytes are no PNG, yet they pass, so the type comes from the
    // name and the cost counts raw bytes, not base64 characters.
    const QByteArray Exact(MAX_EMBEDDED_IMAGE_BYTES, 'x');
    const PictureUri AtLimit = image_data_uri(Exact, "Im1.png", Warnings);
    EXPECT_TRUE(AtLimit.Uri.startsWith("data:image/png;base64,"));
    EXPECT_EQ(AtLimit.Cost, MAX_EMBEDDED_IMAGE_BYTES);

    const PictureUri NotAPicture = image_data_uri(QByteArray(1200, 'z'), "x.png", Warnings);
    EXPECT_EQ(NotAPicture.Cost, 1200);
    EXPECT_EQ(image_data_uri(QByteArray(), "a.jpg", Warnings).Uri, "data:image/jpeg;base64,");
    EXPECT_EQ(image_data_uri("abc", "a.gif", Warnings).Uri, "data:image/gif;base64,YWJj");
    EXPECT_TRUE(Warnings.isEmpty());
}

TEST(PictureData, HeavyPicturesAreReencodedToFitOrLeftOutWithOneWarning) {
    QList<QString> Warnings;
    const QByteArray Photo = noisy_picture(3000, 1000, QImage::Format_RGB32, "PNG");
    ASSERT_GT(Photo.size(), MAX_EMBEDDED_IMAGE_BYTES);
    const PictureUri Shrunk = image_data_uri(Photo, "photo.png", Warnings);
    EXPECT_TRUE(Shrunk.Uri.startsWith("data:image/jpeg;base64,"));
    // The width is capped at 1400 and the height follows: 1000 × 1400 / 3000 = 466.7, rounded to
    // 467.
    EXPECT_EQ(decoded(Shrunk.Uri).size(), QSize(1400, 467));
    EXPECT_EQ(Shrunk.Cost, QByteArray::fromBase64(Shrunk.Uri.section(u',', 1).toLatin1()).size());

    const QByteArray Logo = noisy_picture(800, 800, QImage::Format_ARGB32, "PNG");
    ASSERT_GT(Logo.size(), MAX_EMBEDDED_IMAGE_BYTES);
    // The name says JPEG, but JPEG has no alpha channel, so a translucent picture must come back
    // as PNG.
    const PictureUri Transparent = image_data_uri(Logo, "logo.jpg", Warnings);
    EXPECT_TRUE(Transparent.Uri.startsWith("data:image/png;base64,"));
    EXPECT_TRUE(decoded(Transparent.Uri).hasAlphaChannel());
    EXPECT_TRUE(Warnings.isEmpty());

    // Both rounds share the list, so the second failure must not add its warning again.
    for (int Attempt = 0; Attempt < 2; ++Attempt) {
        const PictureUri Dropped = image_data_uri(QByteArray(500000, 'q'), "x.png", Warnings);
        EXPECT_EQ(Dropped.Uri, QString());
        EXPECT_EQ(Dropped.Cost, 0);
    }
    EXPECT_EQ(Warnings, QList<QString>{PICTURES_TOO_LARGE_WARNING});
}

TEST(PictureData, AHeaderAnnouncingAHugePictureIsLeftOutUndecoded) {
    // A PNG header claiming 20000 × 20000 pixels, padded past the embedding limit.
    QByteArray Bytes = noisy_picture(2, 2, QImage::Format_RGB32, "PNG");
    // Width and height follow the 8-byte signature, the 4-byte chunk length and the 4-byte chunk
    // type, hence offset 16.
    Bytes.replace(16, 8, QByteArray::fromHex("00004e2000004e20"));
    // Without the padding the tiny file would be embedded as it stands and its size never
    // questioned.
    Bytes.append(QByteArray(MAX_EMBEDDED_IMAGE_BYTES, '\0'));
    QList<QString> Warnings;
    EXPECT_EQ(image_data_uri(Bytes, "huge.png", Warnings).Uri, QString());
    EXPECT_EQ(Warnings, QList<QString>{PICTURES_TOO_LARGE_WARNING});
}

TEST(PictureData, ContentTypesComeFromTheNamesSuffix) {
    // The text after the last dot decides, whatever its case; an unknown, empty or absent suffix
    // falls back to PNG.
    const QList<QPair<QString, QString>> Cases = {
        {"photo.JPEG", "image/jpeg"},    {"scan.tif", "image/tiff"}, {"a.webp", "image/webp"}, {"b.bmp", "image/bmp"},
        {"dir.v/Im7.jpg", "image/jpeg"}, {"scan.jp2", "image/png"},  {"picture", "image/png"}, {".png", "image/png"},
        {"x.tar.gz", "image/png"},       {"", "image/png"},          {"name.", "image/png"},
    };
    for (const auto& [Name, Expected] : Cases) {
        EXPECT_EQ(_content_type_for(Name), Expected) << Name.toStdString();
    }
    QList<QString> Warnings = {"first"};
    _warn(Warnings, "first");
    _warn(Warnings, "second");
    EXPECT_EQ(Warnings, (QList<QString>{"first", "second"}));
}
