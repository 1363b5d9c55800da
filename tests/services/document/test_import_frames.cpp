/*
 * Checks the placeholder picture for import frames from the pixel function up to the HTML that
 * carries it. The first test fixes the colours `_frame_pixel` returns, the second decodes the PNG
 * inside the data URI and compares it with that function, and the third pins the URI text by its
 * hash. The last follows one frame through `frame_img_html`, `frame_ids` and
 * `strip_editor_only_html`, where the ids have to survive the removal of the picture.
 */
#include <gtest/gtest.h>
#include <QCryptographicHash>
#include <QImage>
#include <QMap>

#include "services/document/import_frames.h"

namespace {

// The prefix is cut off by its length and not compared, so this works for both the frame and the
// blank URI as long as they start with the same PNG prefix.
QByteArray png_of(const QString& Uri) {
    return QByteArray::fromBase64(Uri.mid(QStringLiteral("data:image/png;base64,").size()).toLatin1());
}

}  // namespace

TEST(ImportFrames, FramePicturePixels) {
    QMap<QString, int> Counts;
    const std::array<quint8, 4> Dash{176, 186, 197, 255};
    const std::array<quint8, 4> Disc{200, 208, 216, 255};
    const std::array<quint8, 4> Hill{210, 216, 223, 255};
    const std::array<quint8, 4> Fill{244, 246, 248, 255};
    for (int Y = 0; Y < FRAME_HEIGHT; ++Y) {
        for (int X = 0; X < FRAME_WIDTH; ++X) {
            const auto Pixel = import_frames::_frame_pixel(X, Y);
            // Any colour that is not dash, disc or hill lands in "fill", so the four counts always
            // add up to 96 * 64 = 6144. The exact fill colour is checked by the points below.
            Counts[Pixel == Dash ? "dash" : Pixel == Disc ? "disc" : Pixel == Hill ? "hill" : "fill"] += 1;
        }
    }
    EXPECT_EQ(Counts["dash"], 312);
    EXPECT_EQ(Counts["disc"], 49);
    EXPECT_EQ(Counts["hill"], 279);
    EXPECT_EQ(Counts["fill"], 5504);

    const struct {
        int X, Y;
        std::array<quint8, 4> Color;
    } Points[] = {
        {0, 0, Dash},   {5, 1, Dash},   {0, 2, Dash},   {1, 60, Dash},  {6, 0, Fill},   {90, 0, Fill},
        {95, 63, Fill}, {0, 6, Fill},   {58, 20, Disc}, {58, 28, Disc}, {62, 24, Disc}, {63, 24, Fill},
        {46, 28, Hill}, {50, 28, Hill}, {34, 40, Hill}, {45, 28, Fill}, {33, 40, Fill}, {48, 43, Fill},
    };
    // The points sit on both sides of the edges: a dash covers x = 5 but not x = 6, and the disc
    // ends at x = 62 on row 24.
    for (const auto& Point : Points) {
        EXPECT_EQ(import_frames::_frame_pixel(Point.X, Point.Y), Point.Color) << Point.X << "," << Point.Y;
    }
}

TEST(ImportFrames, PngBytesDecodeToTheSamePixels) {
    const QByteArray Png = png_of(frame_data_uri());
    EXPECT_EQ(Png.left(8), QByteArray("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(Png.mid(8, 8), QByteArray("\0\0\0\x0dIHDR", 8));
    // The header data starts at byte 16: width 0x60 = 96, height 0x40 = 64, 8 bits per channel,
    // colour type 6 (RGBA). The explicit length 13 is needed because the literal contains zero
    // bytes.
    EXPECT_EQ(Png.mid(16, 13), QByteArray("\0\0\0\x60\0\0\0\x40\x08\x06\0\0\0", 13));
    // Exactly three chunks: IHDR, IDAT, IEND.
    QStringList Kinds;
    for (qsizetype At = 8; At + 8 <= Png.size();) {
        const quint32 Length =
            (quint8(Png[At]) << 24) | (quint8(Png[At + 1]) << 16) | (quint8(Png[At + 2]) << 8) | quint8(Png[At + 3]);
        Kinds.append(QString::fromLatin1(Png.mid(At + 4, 4)));
        // A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte CRC. IHDR at 8 with 13
        // data bytes therefore puts the next chunk at 8 + 12 + 13 = 33.
        At += 12 + Length;
    }
    EXPECT_EQ(Kinds, (QStringList{"IHDR", "IDAT", "IEND"}));

    const QImage Image = QImage::fromData(Png, "PNG").convertToFormat(QImage::Format_RGBA8888);
    ASSERT_EQ(Image.size(), QSize(96, 64));
    for (const auto& [X, Y] : {std::pair(0, 0), std::pair(58, 24), std::pair(40, 40), std::pair(90, 0)}) {
        const auto Pixel = import_frames::_frame_pixel(X, Y);
        EXPECT_EQ(Image.pixelColor(X, Y), QColor(Pixel[0], Pixel[1], Pixel[2], Pixel[3])) << X << "," << Y;
    }
    const QImage Blank = QImage::fromData(png_of(blank_data_uri()), "PNG");
    ASSERT_EQ(Blank.size(), QSize(2, 2));
    EXPECT_EQ(qAlpha(Blank.pixel(1, 1)), 0);
    // Equal addresses mean both calls return a reference to one stored string.
    EXPECT_EQ(&frame_data_uri(), &frame_data_uri());
}

TEST(ImportFrames, TheUriIsAStoredConstant) {
    // Stored proposals hold this exact text: any change to the picture or its encoding
    // would orphan every frame already saved.
    EXPECT_EQ(QCryptographicHash::hash(frame_data_uri().toLatin1(), QCryptographicHash::Sha256).toHex().toStdString(),
              "333b371cba1f6e2eaccf74a3e2767a32715bb3c7cafaf91ec40031ed58e45dd1");
}

TEST(ImportFrames, ImgHtmlStripAndIds) {
    const struct {
        std::optional<double> Width, Height;
        const char* Size;
    } Sizes[] = {
        {0, 0, "width=\"240\" height=\"148\""},     {std::nullopt, std::nullopt, "width=\"240\" height=\"148\""},
        {1000, 0, "width=\"620\" height=\"384\""},  {30, 0, "width=\"60\" height=\"40\""},
        {300, 10, "width=\"300\" height=\"40\""},   {300, 900, "width=\"300\" height=\"900\""},
        {99.9, 55.7, "width=\"99\" height=\"55\""},
    };
    // A zero or absent size gives the default 240 by 148. Widths are held between 60 and 620,
    // heights are at least 40, and fractions are cut, not rounded: 99.9 becomes 99.
    for (const auto& Case : Sizes) {
        EXPECT_TRUE(frame_img_html(Case.Width, Case.Height, QStringLiteral("1-1")).contains(QLatin1String(Case.Size)))
            << Case.Size;
    }
    const QString Frame = frame_img_html(300, 200, QStringLiteral("3-1"));
    EXPECT_EQ(Frame, QStringLiteral("<img src=\"") + frame_data_uri() +
                         QStringLiteral("\" width=\"300\" height=\"200\" alt=\"tm-frame:3-1\" title=\"Image from the "
                                        "source removed \u2014 right-click to import an image\">"));

    const QString Html = QStringLiteral("<p>") + Frame + frame_img_html(100, 80, QStringLiteral("3-2")) +
                         QStringLiteral("<img alt=\"tm-frame:\"></p>");
    // The third image has nothing after "tm-frame:", so it yields no id.
    EXPECT_EQ(frame_ids(Html), (QStringList{"3-1", "3-2"}));
    const QString Stripped = strip_editor_only_html(Html);
    EXPECT_FALSE(Stripped.contains(frame_data_uri()));
    // Each frame picture is swapped for the blank one, while the alt text and size stay in the
    // tag.
    EXPECT_EQ(Stripped.count(blank_data_uri()), 2);
    EXPECT_EQ(frame_ids(Stripped), (QStringList{"3-1", "3-2"}));
    EXPECT_TRUE(Stripped.contains(QStringLiteral("width=\"300\" height=\"200\"")));
    EXPECT_EQ(strip_editor_only_html(QString()), QString());
    EXPECT_EQ(strip_editor_only_html(QStringLiteral("<p>x</p>")), QStringLiteral("<p>x</p>"));

    EXPECT_TRUE(is_frame_name(frame_data_uri()));
    EXPECT_FALSE(is_frame_name(blank_data_uri()));
    EXPECT_FALSE(is_frame_name(QString()));
}
