/*
 * Works on UTF-16 text by code point, where a high surrogate followed by a low one is a single
 * character. Counting and cutting treat a lone surrogate as one character too, so their numbers
 * agree. Ordering and UTF-8 encoding each handle surrogates in their own way, and no state is kept
 * between calls.
 */
#include "utils/code_points.h"

#include <algorithm>

qsizetype code_point_count(const QString& Text) {
    qsizetype Count = 0;
    for (qsizetype Index = 0; Index < Text.size(); ++Index) {
        // Skips just the second half of a pair, so a lone low surrogate still counts.
        if (!(Text.at(Index).isLowSurrogate() && Index > 0 && Text.at(Index - 1).isHighSurrogate())) {
            ++Count;
        }
    }
    return Count;
}

// Steps over whole pairs, so the cut never splits one: two code points of "a😀b" are three units. A
// Count of zero or less gives an empty string, one past the end the whole text.
QString left_code_points(const QString& Text, qsizetype Count) {
    qsizetype Index = 0;
    for (qsizetype Taken = 0; Taken < Count && Index < Text.size(); ++Taken) {
        Index += (Text.at(Index).isHighSurrogate() && Index + 1 < Text.size() && Text.at(Index + 1).isLowSurrogate())
                     ? 2
                     : 1;
    }
    return Text.left(Index);
}

bool code_point_less(const QString& Left, const QString& Right) {
    const qsizetype Common = std::min(Left.size(), Right.size());
    for (qsizetype At = 0; At < Common; ++At) {
        char16_t A = Left[At].unicode();
        char16_t B = Right[At].unicode();
        if (A == B) {
            continue;
        }
        // Plain unit order would put U+1F600 (first unit 0xD83D) before U+FF5E. Shifted, they
        // become 0xF83D and 0xF75E, which restores code point order. If either unit is below
        // 0xD800, the raw comparison is already right.
        if (A >= 0xD800 && B >= 0xD800) {
            // Surrogates stand for code points above every unit from U+E000 up.
            A = A >= 0xE000 ? char16_t(A - 0x800) : char16_t(A + 0x2000);
            B = B >= 0xE000 ? char16_t(B - 0x800) : char16_t(B + 0x2000);
        }
        return A < B;
    }
    return Left.size() < Right.size();
}

QByteArray utf8_exact(QStringView Text) {
    const auto IsPairAt = [&Text](qsizetype At) {
        return QChar::isHighSurrogate(Text[At].unicode()) && At + 1 < Text.size() &&
               QChar::isLowSurrogate(Text[At + 1].unicode());
    };
    // This pass must size each case exactly as the writing pass below fills it, since the buffer
    // starts uninitialized and Put checks no bounds.
    qsizetype Size = 0;
    for (qsizetype At = 0; At < Text.size(); ++At) {
        const char16_t Unit = Text[At].unicode();
        if (IsPairAt(At)) {
            Size += 4;
            ++At;
        } else if (QChar::isSurrogate(Unit)) {
            Size += 1;
        } else {
            Size += Unit < 0x80 ? 1 : Unit < 0x800 ? 2 : 3;
        }
    }
    QByteArray Utf8(Size, Qt::Uninitialized);
    char* Out = Utf8.data();
    const auto Put = [&Out](unsigned Byte) { *Out++ = static_cast<char>(Byte); };
    for (qsizetype At = 0; At < Text.size(); ++At) {
        const char16_t Unit = Text[At].unicode();
        if (IsPairAt(At)) {
            const char32_t Point = QChar::surrogateToUcs4(Unit, Text[At + 1].unicode());
            Put(0xF0 | (Point >> 18));
            Put(0x80 | ((Point >> 12) & 0x3F));
            Put(0x80 | ((Point >> 6) & 0x3F));
            Put(0x80 | (Point & 0x3F));
            ++At;
        } else if (QChar::isSurrogate(Unit)) {
            // A lone surrogate has no valid UTF-8 form, so one '?' takes its place, matching the
            // single byte reserved above.
            Put('?');
        } else if (Unit < 0x80) {
            Put(Unit);
        } else if (Unit < 0x800) {
            Put(0xC0 | (Unit >> 6));
            Put(0x80 | (Unit & 0x3F));
        } else {
            Put(0xE0 | (Unit >> 12));
            Put(0x80 | ((Unit >> 6) & 0x3F));
            Put(0x80 | (Unit & 0x3F));
        }
    }
    return Utf8;
}
