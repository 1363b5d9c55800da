#pragma once

#include <QStringView>

#include "utils/text_utils.h"

// How many words split_whitespace(Text) gives, counted without making them.
inline qsizetype whitespace_word_count(QStringView Text) {
    qsizetype Count = 0;
    bool IsInWord = false;
    for (const QChar Character : Text) {
        const bool IsSpace = is_unicode_space(Character);
        Count += !IsSpace && !IsInWord ? 1 : 0;
        IsInWord = !IsSpace;
    }
    return Count;
}
