#pragma once

// How a failed check shows Qt's strings: as their text, quoted, not as the bytes of the
// object ("2-byte object <54-00>"). Every test file is compiled with this header first, so
// GoogleTest uses these printers for any comparison, container or parameter that holds one
// (a list of strings prints as { "a", "b" }). They are GoogleTest's printers of the two
// types, so a file's own PrintTo for them is never used.

#include <gtest/gtest-printers.h>
#include <QByteArray>
#include <QString>
#include <ostream>

namespace qt_printers_detail {

// Text as a quoted C string: quotes, backslashes and control characters escaped, everything
// else (UTF-8) as it is, so that non-Latin text stays readable.
inline void print_quoted(const QByteArray& Bytes, std::ostream* Out) {
    static const char HEX[] = "0123456789ABCDEF";
    *Out << '"';
    for (const char Byte : Bytes) {
        const auto Code = static_cast<unsigned char>(Byte);
        switch (Byte) {
            case '"':
                *Out << "\\\"";
                break;
            case '\\':
                *Out << "\\\\";
                break;
            case '\n':
                *Out << "\\n";
                break;
            case '\r':
                *Out << "\\r";
                break;
            case '\t':
                *Out << "\\t";
                break;
            default:
                if (Code < 0x20 || Code == 0x7F) {
                    *Out << "\\x" << HEX[Code >> 4] << HEX[Code & 0xF];
                } else {
                    *Out << Byte;
                }
        }
    }
    *Out << '"';
}

}  // namespace qt_printers_detail

namespace testing::internal {

template <>
class UniversalPrinter<QString> {
public:
    static void Print(const QString& Text, std::ostream* Out) {
        if (Text.isNull()) {
            *Out << "null QString";
            return;
        }
        qt_printers_detail::print_quoted(Text.toUtf8(), Out);
    }
};

template <>
class UniversalPrinter<QByteArray> {
public:
    static void Print(const QByteArray& Bytes, std::ostream* Out) {
        if (Bytes.isNull()) {
            *Out << "null QByteArray";
            return;
        }
        qt_printers_detail::print_quoted(Bytes, Out);
    }
};

}  // namespace testing::internal
