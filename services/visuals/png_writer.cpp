/*
 * Encodes a picture in three steps: encode_png settles on three or four bytes a pixel,
 * compressed_rows filters and deflates the pixel rows, and append_chunk frames each part behind
 * the signature in the order header, pixel data, end. Nothing is kept between calls. A failure in
 * zlib travels up as an empty array, which encode_png passes on instead of a partial file.
 */
#include "services/visuals/png_writer.h"

#include <zlib.h>

#include <QImage>
#include <cstring>

namespace {

constexpr unsigned char PNG_SIGNATURE[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr char FILTER_UP = 2;
constexpr char COLOUR_RGB = 2;
constexpr char COLOUR_RGBA = 6;

// PNG stores its integers high byte first, so the bytes are shifted out by hand and do not depend
// on the machine's byte order: 1740 becomes 00 00 06 CC.
void append_be32(QByteArray& Out, quint32 Value) {
    const char Bytes[4] = {static_cast<char>(Value >> 24), static_cast<char>(Value >> 16),
                           static_cast<char>(Value >> 8), static_cast<char>(Value)};
    Out.append(Bytes, 4);
}

void append_chunk(QByteArray& Out, const char (&Type)[5], const QByteArray& Data) {
    append_be32(Out, static_cast<quint32>(Data.size()));
    // An offset rather than a pointer, because the appends below may move the buffer.
    const qsizetype TypeAt = Out.size();
    Out.append(Type, 4);
    Out.append(Data);
    const auto* Covered = reinterpret_cast<const Bytef*>(Out.constData() + TypeAt);
    // The checksum covers the type and the data but not the length in front, so a chunk without
    // data still carries one over its four type letters.
    append_be32(Out, static_cast<quint32>(crc32(0, Covered, static_cast<uInt>(Out.size() - TypeAt))));
}

// The rows, each led by its filter byte, compressed as one zlib stream.
QByteArray compressed_rows(const QImage& Pixels, int BytesPerPixel) {
    const qsizetype RowBytes = static_cast<qsizetype>(Pixels.width()) * BytesPerPixel;
    QByteArray Filtered(static_cast<qsizetype>(RowBytes + 1) * Pixels.height(), Qt::Uninitialized);
    const int Height = Pixels.height();
    for (int Y = 0; Y < Height; ++Y) {
        // Rows are packed without gaps here, while QImage pads its scan lines to four bytes: five
        // RGB pixels fill 15 bytes of a 16-byte line. Hence both sides are addressed row by row.
        auto* Row = reinterpret_cast<unsigned char*>(Filtered.data()) + static_cast<qsizetype>(Y) * (RowBytes + 1);
        const uchar* Line = Pixels.constScanLine(Y);
        Row[0] = FILTER_UP;
        if (Y == 0) {
            // The row above the first counts as all zeros, so its difference is the row itself.
            std::memcpy(Row + 1, Line, static_cast<size_t>(RowBytes));
            continue;
        }
        const uchar* Above = Pixels.constScanLine(Y - 1);
        for (qsizetype X = 0; X < RowBytes; ++X) {
            // The difference wraps modulo 256, as the filter demands: 10 below 250 is stored as
            // 16, and 250 + 16 gives 10 again.
            Row[1 + X] = static_cast<unsigned char>(Line[X] - Above[X]);
        }
    }
    z_stream Stream{};
    if (deflateInit(&Stream, Z_BEST_SPEED) != Z_OK) {
        return {};
    }
    // With room for deflateBound bytes a single deflate call with Z_FINISH can end the stream, so
    // no output loop is needed.
    QByteArray Packed(static_cast<qsizetype>(deflateBound(&Stream, static_cast<uLong>(Filtered.size()))),
                      Qt::Uninitialized);
    Stream.next_in = reinterpret_cast<Bytef*>(Filtered.data());
    Stream.avail_in = static_cast<uInt>(Filtered.size());
    Stream.next_out = reinterpret_cast<Bytef*>(Packed.data());
    Stream.avail_out = static_cast<uInt>(Packed.size());
    const int Result = deflate(&Stream, Z_FINISH);
    const auto Written = static_cast<qsizetype>(Stream.total_out);
    deflateEnd(&Stream);
    if (Result != Z_STREAM_END) {
        return {};
    }
    Packed.truncate(Written);
    return Packed;
}

// Whether every pixel of an RGBA picture is fully opaque: then its alpha is left out.
bool is_opaque(const QImage& Rgba) {
    const int Width = Rgba.width();
    const int Height = Rgba.height();
    for (int Y = 0; Y < Height; ++Y) {
        const uchar* Line = Rgba.constScanLine(Y);
        for (int X = 0; X < Width; ++X) {
            if (Line[4 * X + 3] != 0xFF) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

QByteArray encode_png(const QImage& Picture) {
    if (Picture.isNull()) {
        return {};
    }
    QImage Pixels =
        Picture.convertToFormat(Picture.hasAlphaChannel() ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    const bool HasAlpha = Pixels.format() == QImage::Format_RGBA8888 && !is_opaque(Pixels);
    if (Pixels.format() == QImage::Format_RGBA8888 && !HasAlpha) {
        Pixels = Pixels.convertToFormat(QImage::Format_RGB888);
    }
    const QByteArray Rows = compressed_rows(Pixels, HasAlpha ? 4 : 3);
    if (Rows.isEmpty()) {
        return {};
    }
    QByteArray Header;
    append_be32(Header, static_cast<quint32>(Pixels.width()));
    append_be32(Header, static_cast<quint32>(Pixels.height()));
    // Eight bits a sample, deflate, per-row filters, no interlace.
    const char Layout[5] = {8, HasAlpha ? COLOUR_RGBA : COLOUR_RGB, 0, 0, 0};
    Header.append(Layout, sizeof(Layout));
    QByteArray Out(reinterpret_cast<const char*>(PNG_SIGNATURE), sizeof(PNG_SIGNATURE));
    // Signature, header chunk, end chunk and the data chunk's framing take 8 + 25 + 12 + 12 = 57
    // bytes, so 64 spare bytes avoid a reallocation.
    Out.reserve(Rows.size() + 64);
    append_chunk(Out, "IHDR", Header);
    append_chunk(Out, "IDAT", Rows);
    append_chunk(Out, "IEND", QByteArray());
    return Out;
}
