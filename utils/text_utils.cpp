#include "utils/text_utils.h"

#include <algorithm>

bool is_unicode_space(QChar Character) {
    // QChar::isSpace covers the separator categories plus tab, line breaks and NEL.
    // Zero-width space, the BOM and friends are not white space.
    return Character.isSpace() || Character == QChar(0x1C) || Character == QChar(0x1D) || Character == QChar(0x1E) ||
           Character == QChar(0x1F);
}

QString trim_unicode(const QString& Text) {
    qsizetype Start = 0;
    qsizetype End = Text.size();
    while (Start < End && is_unicode_space(Text.at(Start))) {
        ++Start;
    }
    while (End > Start && is_unicode_space(Text.at(End - 1))) {
        --End;
    }
    return Text.mid(Start, End - Start);
}

QString trim_characters(const QString& Text, const QString& Characters) {
    qsizetype Start = 0;
    qsizetype End = Text.size();
    while (Start < End && Characters.contains(Text.at(Start))) {
        ++Start;
    }
    while (End > Start && Characters.contains(Text.at(End - 1))) {
        --End;
    }
    return Text.mid(Start, End - Start);
}

QString trim_end_unicode(const QString& Text) {
    qsizetype End = Text.size();
    while (End > 0 && is_unicode_space(Text.at(End - 1))) {
        --End;
    }
    return Text.left(End);
}

QString lower_case(const QString& Text) {
    QString Lower = Text;
    char16_t* Data = reinterpret_cast<char16_t*>(Lower.data());
    for (qsizetype Index = 0; Index < Lower.size(); ++Index) {
        const char16_t Code = Data[Index];
        if (Code >= 0x80) {
            return Text.toLower();
        }
        if (Code >= u'A' && Code <= u'Z') {
            Data[Index] = static_cast<char16_t>(Code + (u'a' - u'A'));
        }
    }
    return Lower;
}

QString fold_case(const QString& Text) {
    // Qt folds one character to one; add the common full foldings that expand.
    QString Folded;
    Folded.reserve(Text.size());
    for (const QChar Character : Text) {
        switch (Character.unicode()) {
            case 0x00DF:
            case 0x1E9E:
                Folded.append(QStringLiteral("ss"));
                break;
            case 0xFB00:
                Folded.append(QStringLiteral("ff"));
                break;
            case 0xFB01:
                Folded.append(QStringLiteral("fi"));
                break;
            case 0xFB02:
                Folded.append(QStringLiteral("fl"));
                break;
            case 0xFB03:
                Folded.append(QStringLiteral("ffi"));
                break;
            case 0xFB04:
                Folded.append(QStringLiteral("ffl"));
                break;
            case 0xFB05:
            case 0xFB06:
                Folded.append(QStringLiteral("st"));
                break;
            case 0x0130:
                Folded.append(QStringLiteral("i\u0307"));
                break;
            default:
                Folded.append(Character);
                break;
        }
    }
    return Folded.toCaseFolded();
}

QString upper_first(const QString& Text) {
    if (Text.isEmpty()) {
        return Text;
    }
    const qsizetype Width = (Text.at(0).isHighSurrogate() && Text.size() > 1) ? 2 : 1;
    return Text.left(Width).toUpper() + Text.mid(Width);
}

qsizetype whitespace_word_count(QStringView Text) {
    qsizetype Count = 0;
    bool IsInWord = false;
    for (const QChar Character : Text) {
        const bool IsSpace = is_unicode_space(Character);
        Count += !IsSpace && !IsInWord ? 1 : 0;
        IsInWord = !IsSpace;
    }
    return Count;
}

bool is_unspaced_script(char16_t Unit) {
    return (Unit >= 0x3000 && Unit <= 0x30FF) || (Unit >= 0x3400 && Unit <= 0x4DBF) ||
           (Unit >= 0x4E00 && Unit <= 0x9FFF) || (Unit >= 0xF900 && Unit <= 0xFAFF) ||
           (Unit >= 0xFF00 && Unit <= 0xFFEF);
}

qsizetype script_word_count(QStringView Text) {
    qsizetype Count = 0;
    bool IsInWord = false;
    for (const QChar Character : Text) {
        const bool IsSpace = is_unicode_space(Character);
        if (!IsSpace && is_unspaced_script(Character.unicode())) {
            ++Count;
            IsInWord = false;
            continue;
        }
        Count += !IsSpace && !IsInWord ? 1 : 0;
        IsInWord = !IsSpace;
    }
    return Count;
}

QStringList split_whitespace(const QString& Text) {
    QStringList Parts;
    QString Current;
    for (const QChar Character : Text) {
        if (is_unicode_space(Character)) {
            if (!Current.isEmpty()) {
                Parts << Current;
                Current.clear();
            }
        } else {
            Current.append(Character);
        }
    }
    if (!Current.isEmpty()) {
        Parts << Current;
    }
    return Parts;
}

QString collapse_whitespace(const QString& Text) {
    return split_whitespace(Text).join(u' ');
}

QStringList split_lines(const QString& Text) {
    const auto is_line_break = [](QChar Character) {
        switch (Character.unicode()) {
            case 0x000A:
            case 0x000B:
            case 0x000C:
            case 0x000D:
            case 0x001C:
            case 0x001D:
            case 0x001E:
            case 0x0085:
            case 0x2028:
            case 0x2029:
                return true;
            default:
                return false;
        }
    };
    QStringList Lines;
    qsizetype Start = 0;
    const qsizetype Length = Text.size();
    for (qsizetype Index = 0; Index < Length; ++Index) {
        if (!is_line_break(Text.at(Index))) {
            continue;
        }
        Lines.append(Text.mid(Start, Index - Start));
        if (Text.at(Index) == u'\r' && Index + 1 < Length && Text.at(Index + 1) == u'\n') {
            ++Index;
        }
        Start = Index + 1;
    }
    if (Start < Length) {
        Lines.append(Text.mid(Start));
    }
    return Lines;
}

QString without_zero_width(const QString& Text) {
    QString Result = Text;
    Result.remove(ZERO_WIDTH);
    return Result;
}

bool is_blank_text(const QString& Text) {
    for (const QChar Character : Text) {
        if (Character != ZERO_WIDTH && !is_unicode_space(Character)) {
            return false;
        }
    }
    return true;
}

bool is_figures_only(QStringView Text) {
    const QStringView Trimmed = Text.trimmed();
    return !Trimmed.isEmpty() &&
           std::all_of(Trimmed.cbegin(), Trimmed.cend(), [](QChar Each) { return Each.isDigit(); });
}

bool holds_letter_or_figure(QStringView Text) {
    const QList<uint> Codes = Text.toUcs4();
    return std::any_of(Codes.cbegin(), Codes.cend(), [](uint Code) { return QChar::isLetterOrNumber(Code); });
}
