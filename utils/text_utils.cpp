#include "utils/text_utils.h"

#include <QFileInfo>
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

QString html_escape(const QString& Text) {
    QString Escaped = Text.toHtmlEscaped();
    Escaped.replace(QLatin1Char('\''), QStringLiteral("&#x27;"));
    return Escaped;
}

QString html_escape_content(const QString& Text) {
    QString Escaped = Text;
    Escaped.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    Escaped.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    Escaped.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    return Escaped;
}

bool is_blank_text(const QString& Text) {
    for (const QChar Character : Text) {
        if (Character != ZERO_WIDTH && !is_unicode_space(Character)) {
            return false;
        }
    }
    return true;
}

QRegularExpression text_pattern(QStringView Pattern, QRegularExpression::PatternOptions Options, DollarAnchor Dollar) {
    const bool DollarEndsText =
        Dollar == DollarAnchor::EndOfText && !Options.testFlag(QRegularExpression::MultilineOption);
    QString Out;
    bool InClass = false;
    for (qsizetype Index = 0; Index < Pattern.size(); ++Index) {
        const QChar Character = Pattern.at(Index);
        if (Character == u'\\' && Index + 1 < Pattern.size()) {
            const QChar Escaped = Pattern.at(++Index);
            if (Escaped == u's' || Escaped == u'w') {
                const QStringView Members = Escaped == u's' ? UNICODE_SPACE_CLASS : UNICODE_WORD_CLASS;
                Out += InClass ? Members.toString() : QStringLiteral("[%1]").arg(Members);
            } else if (Escaped == u'S' && !InClass) {
                Out += QStringLiteral("[^%1]").arg(UNICODE_SPACE_CLASS);
            } else {
                Out += Character;
                Out += Escaped;
            }
            continue;
        }
        if (!InClass && Character == u'[') {
            InClass = true;
            Out += Character;
            // A "]" or "^]" right after the opening bracket is a member, not the end.
            if (Index + 1 < Pattern.size() && Pattern.at(Index + 1) == u'^') {
                Out += Pattern.at(++Index);
            }
            if (Index + 1 < Pattern.size() && Pattern.at(Index + 1) == u']') {
                Out += Pattern.at(++Index);
            }
            continue;
        }
        if (InClass && Character == u']') {
            InClass = false;
        } else if (!InClass && DollarEndsText && Character == u'$') {
            Out += QStringLiteral("\\z");
            continue;
        }
        Out += Character;
    }
    QRegularExpression Expression(Out, Options | QRegularExpression::UseUnicodePropertiesOption);
    if (!Expression.isValid()) {
        qFatal("Pattern %s does not compile: %s", qPrintable(Out), qPrintable(Expression.errorString()));
    }
    Expression.optimize();
    return Expression;
}

QString replace_each_match(const QString& Text, const QRegularExpression& Expression,
                           const std::function<QString(const QRegularExpressionMatch&)>& Replace, int MaxCount) {
    QString Out;
    qsizetype Last = 0;
    int Count = 0;
    QRegularExpressionMatchIterator Matches = Expression.globalMatch(Text);
    while (Matches.hasNext() && (MaxCount < 0 || Count < MaxCount)) {
        const QRegularExpressionMatch Match = Matches.next();
        Out += QStringView(Text).mid(Last, Match.capturedStart(0) - Last);
        Out += Replace(Match);
        Last = Match.capturedEnd(0);
        ++Count;
    }
    Out += QStringView(Text).mid(Last);
    return Out;
}

QRegularExpression unicode_pattern(const QString& Pattern, QRegularExpression::PatternOptions Options) {
    QRegularExpression Expression(Pattern, Options | QRegularExpression::UseUnicodePropertiesOption);
    Expression.optimize();
    return Expression;
}

qsizetype code_point_count(const QString& Text) {
    qsizetype Count = 0;
    for (qsizetype Index = 0; Index < Text.size(); ++Index) {
        if (!(Text.at(Index).isLowSurrogate() && Index > 0 && Text.at(Index - 1).isHighSurrogate())) {
            ++Count;
        }
    }
    return Count;
}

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
        if (A >= 0xD800 && B >= 0xD800) {
            // Surrogates stand for code points above every unit from U+E000 up.
            A = A >= 0xE000 ? char16_t(A - 0x800) : char16_t(A + 0x2000);
            B = B >= 0xE000 ? char16_t(B - 0x800) : char16_t(B + 0x2000);
        }
        return A < B;
    }
    return Left.size() < Right.size();
}

QString normalize_heading_text(const QString& Text) {
    static const QRegularExpression NumberingPattern(
        QStringLiteral("^\\s*(?:[0-9]+(?:\\.[0-9]+)*\\.?|[ivxlc]+\\.)\\s*"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression OtherCharacters(QStringLiteral("[^a-z0-9& ]+"));
    static const QRegularExpression WhiteSpaceRun(QStringLiteral("\\s+"),
                                                  QRegularExpression::UseUnicodePropertiesOption);

    QString Key = trim_unicode(Text);
    const QRegularExpressionMatch Numbering = NumberingPattern.match(Key);
    if (Numbering.hasMatch()) {
        Key.remove(0, Numbering.capturedLength());
    }
    Key = Key.toLower();
    Key.replace(OtherCharacters, QStringLiteral(" "));
    Key.replace(WhiteSpaceRun, QStringLiteral(" "));
    return trim_unicode(Key);
}

QString lower_extension(const QString& FilePath) {
    const QString Name = QFileInfo(FilePath).fileName();
    const qsizetype Dot = Name.lastIndexOf(u'.');
    if (Dot <= 0 || Dot == Name.size() - 1) {
        return QString();
    }
    return Name.mid(Dot).toLower();
}

QByteArray utf8_exact(QStringView Text) {
    const auto IsPairAt = [&Text](qsizetype At) {
        return QChar::isHighSurrogate(Text[At].unicode()) && At + 1 < Text.size() &&
               QChar::isLowSurrogate(Text[At + 1].unicode());
    };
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
