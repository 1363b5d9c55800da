#include "services/document/import_frames.h"

#include <QTextBlock>
#include <QTextDocument>

#include <zlib.h>
#include <QRegularExpression>
#include <cmath>
#include <cstdlib>

namespace {

constexpr std::array<quint8, 4> DASH_COLOR{176, 186, 197, 255};
constexpr std::array<quint8, 4> DISC_COLOR{200, 208, 216, 255};
constexpr std::array<quint8, 4> HILL_COLOR{210, 216, 223, 255};
constexpr std::array<quint8, 4> FILL_COLOR{244, 246, 248, 255};

const QString FRAME_TITLE = QStringLiteral("Image from the source removed \u2014 right-click to import an image");
const QRegularExpression FRAME_ALT(QStringLiteral("alt=\"tm-frame:([^\"]+)\""));

void append_u32(QByteArray& Bytes, quint32 Value) {
    Bytes.append(static_cast<char>((Value >> 24) & 0xFF));
    Bytes.append(static_cast<char>((Value >> 16) & 0xFF));
    Bytes.append(static_cast<char>((Value >> 8) & 0xFF));
    Bytes.append(static_cast<char>(Value & 0xFF));
}

QString data_uri(const QByteArray& Png) {
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(Png.toBase64());
}

// An RGBA picture of Width x Height as PNG bytes: one IHDR, one IDAT (zlib level 9, rows
// unfiltered) and IEND.
QByteArray _png(int Width, int Height, const std::function<std::array<quint8, 4>(int, int)>& PixelAt) {
    const auto Chunk = [](const char* Kind, const QByteArray& Data) {
        QByteArray Bytes;
        append_u32(Bytes, static_cast<quint32>(Data.size()));
        const QByteArray Typed = QByteArray(Kind, 4) + Data;
        Bytes.append(Typed);
        append_u32(Bytes, static_cast<quint32>(crc32(0L, reinterpret_cast<const Bytef*>(Typed.constData()),
                                                     static_cast<uInt>(Typed.size()))));
        return Bytes;
    };
    QByteArray Raw;
    Raw.reserve(Height * (1 + Width * 4));
    for (int Y = 0; Y < Height; ++Y) {
        Raw.append('\0');
        for (int X = 0; X < Width; ++X) {
            for (const quint8 Channel : PixelAt(X, Y)) {
                Raw.append(static_cast<char>(Channel));
            }
        }
    }
    uLongf CompressedSize = compressBound(static_cast<uLong>(Raw.size()));
    QByteArray Compressed(static_cast<qsizetype>(CompressedSize), '\0');
    compress2(reinterpret_cast<Bytef*>(Compressed.data()), &CompressedSize,
              reinterpret_cast<const Bytef*>(Raw.constData()), static_cast<uLong>(Raw.size()), 9);
    Compressed.resize(static_cast<qsizetype>(CompressedSize));

    QByteArray Header;
    append_u32(Header, static_cast<quint32>(Width));
    append_u32(Header, static_cast<quint32>(Height));
    Header.append(QByteArray::fromRawData("\x08\x06\x00\x00\x00", 5));

    QByteArray Png = QByteArray::fromRawData("\x89PNG\r\n\x1a\n", 8);
    Png.detach();
    Png += Chunk("IHDR", Header);
    Png += Chunk("IDAT", Compressed);
    Png += Chunk("IEND", QByteArray());
    return Png;
}

}  // namespace

namespace import_frames {

std::array<quint8, 4> _frame_pixel(int X, int Y) {
    constexpr int W = FRAME_WIDTH;
    constexpr int H = FRAME_HEIGHT;
    const bool InTopOrBottom = Y == 0 || Y == 1 || Y == H - 2 || Y == H - 1;
    const bool OnBorder = X == 0 || X == 1 || X == W - 2 || X == W - 1 || InTopOrBottom;
    if (OnBorder) {
        const int DashPosition = InTopOrBottom ? X : Y;
        if ((DashPosition / 6) % 2 == 0) {
            return DASH_COLOR;
        }
    }
    constexpr int CX = W / 2;
    constexpr int CY = H / 2;
    const int DX = X - (CX + 10);
    const int DY = Y - (CY - 8);
    if (DX * DX + DY * DY <= 16) {
        return DISC_COLOR;
    }
    const int FromMiddle = std::abs(X - CX);
    if (Y >= CY - 4 && Y <= CY + 10 && FromMiddle <= (Y - (CY - 4)) + 2 && FromMiddle <= 14) {
        return HILL_COLOR;
    }
    return FILL_COLOR;
}

}  // namespace import_frames

const QString& frame_data_uri() {
    static const QString Uri = data_uri(_png(FRAME_WIDTH, FRAME_HEIGHT, import_frames::_frame_pixel));
    return Uri;
}

const QString& blank_data_uri() {
    static const QString Uri = data_uri(_png(2, 2, [](int, int) { return std::array<quint8, 4>{255, 255, 255, 0}; }));
    return Uri;
}

QString frame_img_html(std::optional<double> WidthPx, std::optional<double> HeightPx, const QString& FrameId) {
    const double WidthValue = WidthPx.value_or(0.0) != 0.0 ? *WidthPx : 240.0;
    const int Width = std::clamp(static_cast<int>(std::trunc(WidthValue)), 60, 620);
    const double HeightValue = HeightPx.value_or(0.0) != 0.0 ? *HeightPx : Width * 0.62;
    const int Height = std::max(static_cast<int>(std::trunc(HeightValue)), 40);
    return QStringLiteral("<img src=\"") + frame_data_uri() + QStringLiteral("\" width=\"") + QString::number(Width) +
           QStringLiteral("\" height=\"") + QString::number(Height) + QStringLiteral("\" alt=\"tm-frame:") + FrameId +
           QStringLiteral("\" title=\"") + FRAME_TITLE + QStringLiteral("\">");
}

bool is_frame_name(const QString& Name) {
    return Name == frame_data_uri();
}

int frame_count(const QTextDocument& Document) {
    int Count = 0;
    for (QTextBlock Block = Document.begin(); Block.isValid(); Block = Block.next()) {
        for (auto Fragment = Block.begin(); !Fragment.atEnd(); ++Fragment) {
            const QTextCharFormat Format = Fragment.fragment().charFormat();
            if (Format.isImageFormat() && is_frame_name(Format.toImageFormat().name())) {
                // Each picture is one character; a fragment may hold several alike.
                Count += Fragment.fragment().length();
            }
        }
    }
    return Count;
}

QString strip_editor_only_html(const QString& Html) {
    if (Html.isEmpty() || !Html.contains(frame_data_uri())) {
        return Html;
    }
    QString Stripped = Html;
    return Stripped.replace(frame_data_uri(), blank_data_uri());
}

QStringList frame_ids(const QString& Html) {
    QStringList Ids;
    for (auto It = FRAME_ALT.globalMatch(Html); It.hasNext();) {
        Ids.append(It.next().captured(1));
    }
    return Ids;
}
