#include "utils/html_entities.h"

#include <libxml/HTMLparser.h>

#include <QList>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

struct HtmlEntity {
    const char* Name;
    char32_t First;
    char32_t Second;  // 0 when the name stands for one code point
};

struct HtmlCharrefReplacement {
    char32_t Code;
    char32_t Replacement;
};

#include "utils/html_entities_table.inc"

// Longest run of name characters the standard looks at after "&".
constexpr int MAX_NAME_CODE_POINTS = 32;

const HtmlEntity* find_entity(const std::string& Name) {
    const HtmlEntity* End = HTML_ENTITIES + HTML_ENTITY_COUNT;
    const HtmlEntity* Found = std::lower_bound(
        HTML_ENTITIES, End, Name,
        [](const HtmlEntity& Entry, const std::string& Key) { return std::strcmp(Entry.Name, Key.c_str()) < 0; });
    if (Found != End && Name == Found->Name) {
        return Found;
    }
    return nullptr;
}

void append_code_point(QString& Out, char32_t Code) {
    if (Code == 0) {
        return;
    }
    const char32_t Units[1] = {Code};
    Out.append(QString::fromUcs4(Units, 1));
}

QString entity_text(const HtmlEntity& Entry) {
    QString Text;
    append_code_point(Text, Entry.First);
    append_code_point(Text, Entry.Second);
    return Text;
}

bool is_ascii_text(const QString& Text) {
    return std::all_of(Text.cbegin(), Text.cend(), [](QChar Character) { return Character.unicode() < 0x80; });
}

const HtmlEntity* find_entity(const QString& Name) {
    if (!is_ascii_text(Name)) {
        return nullptr;
    }
    return find_entity(Name.toLatin1().toStdString());
}

bool is_name_character(QChar Character) {
    switch (Character.unicode()) {
        case '\t':
        case '\n':
        case '\f':
        case ' ':
        case '<':
        case '&':
        case '#':
        case ';':
            return false;
        default:
            return true;
    }
}

bool is_hex_digit(QChar Character) {
    const char16_t Unit = Character.unicode();
    return (Unit >= '0' && Unit <= '9') || (Unit >= 'a' && Unit <= 'f') || (Unit >= 'A' && Unit <= 'F');
}

bool is_decimal_digit(QChar Character) {
    return Character.unicode() >= '0' && Character.unicode() <= '9';
}

QString numeric_reference_text(const QString& Digits, int Base) {
    // Values far out of range only need to be known as out of range.
    char32_t Value = 0;
    bool IsTooLarge = false;
    for (const QChar Digit : Digits) {
        const int DigitValue = Digit.isDigit() ? Digit.unicode() - '0' : (Digit.toLower().unicode() - 'a' + 10);
        if (!IsTooLarge) {
            Value = Value * static_cast<char32_t>(Base) + static_cast<char32_t>(DigitValue);
            if (Value > 0x10FFFF) {
                IsTooLarge = true;
            }
        }
    }
    if (!IsTooLarge) {
        for (const HtmlCharrefReplacement& Entry : HTML_INVALID_CHARREFS) {
            if (Entry.Code == Value) {
                QString Text;
                append_code_point(Text, Entry.Replacement);
                return Text;
            }
        }
    }
    if (IsTooLarge || (Value >= 0xD800 && Value <= 0xDFFF)) {
        return QString(QChar(0xFFFD));
    }
    for (const char32_t Invalid : HTML_INVALID_CODEPOINTS) {
        if (Invalid == Value) {
            return QString();
        }
    }
    QString Text;
    append_code_point(Text, Value);
    return Text;
}

// Decodes the reference starting at Text[Start] == '&'. Returns how many UTF-16 units it
// took (0 when there is no reference here) and appends its replacement to Out.
qsizetype decode_reference_at(const QString& Text, qsizetype Start, QString& Out) {
    const qsizetype Size = Text.size();
    qsizetype Position = Start + 1;
    if (Position < Size && Text.at(Position) == u'#') {
        ++Position;
        int Base = 10;
        if (Position < Size && (Text.at(Position) == u'x' || Text.at(Position) == u'X')) {
            Base = 16;
            ++Position;
        }
        const qsizetype DigitsStart = Position;
        while (Position < Size &&
               (Base == 16 ? is_hex_digit(Text.at(Position)) : is_decimal_digit(Text.at(Position)))) {
            ++Position;
        }
        if (Position == DigitsStart) {
            return 0;
        }
        const QString Digits = Text.mid(DigitsStart, Position - DigitsStart);
        if (Position < Size && Text.at(Position) == u';') {
            ++Position;
        }
        Out.append(numeric_reference_text(Digits, Base));
        return Position - Start;
    }

    int CodePoints = 0;
    while (Position < Size && CodePoints < MAX_NAME_CODE_POINTS && is_name_character(Text.at(Position))) {
        if (Text.at(Position).isHighSurrogate() && Position + 1 < Size && Text.at(Position + 1).isLowSurrogate()) {
            ++Position;
        }
        ++Position;
        ++CodePoints;
    }
    if (CodePoints == 0) {
        return 0;
    }
    if (Position < Size && Text.at(Position) == u';') {
        ++Position;
    }
    const QString Name = Text.mid(Start + 1, Position - Start - 1);
    if (const HtmlEntity* Entry = find_entity(Name)) {
        Out.append(entity_text(*Entry));
        return Position - Start;
    }
    // The longest listed name at the start wins ("&notit;" is "\u00acit;"); names in the
    // list are ASCII, so counting UTF-16 units finds the same prefixes as code points.
    for (qsizetype Length = Name.size() - 1; Length > 1; --Length) {
        if (const HtmlEntity* Entry = find_entity(Name.left(Length))) {
            Out.append(entity_text(*Entry));
            Out.append(Name.mid(Length));
            return Position - Start;
        }
    }
    Out.append(u'&');
    Out.append(Name);
    return Position - Start;
}

}  // namespace

QString decode_html_entities(const QString& Text) {
    if (!Text.contains(u'&')) {
        return Text;
    }
    QString Out;
    Out.reserve(Text.size());
    qsizetype Position = 0;
    while (Position < Text.size()) {
        const QChar Character = Text.at(Position);
        if (Character == u'&') {
            const qsizetype Taken = decode_reference_at(Text, Position, Out);
            if (Taken > 0) {
                Position += Taken;
                continue;
            }
        }
        Out.append(Character);
        ++Position;
    }
    return Out;
}

QString html_entity_text(const QString& Name) {
    if (const HtmlEntity* Entry = find_entity(Name)) {
        return entity_text(*Entry);
    }
    return QString();
}

QString with_numeric_references(const QString& Page) {
    QString Out;
    qsizetype Copied = 0;
    for (qsizetype At = Page.indexOf(u'&'); At >= 0; At = Page.indexOf(u'&', At + 1)) {
        qsizetype End = At + 1;
        while (End < Page.size() && End - At <= 40 && Page.at(End).unicode() < 128 && Page.at(End).isLetterOrNumber()) {
            ++End;
        }
        if (End == At + 1 || End >= Page.size() || Page.at(End) != u';' || !Page.at(At + 1).isLetter()) {
            continue;
        }
        const QString Name = Page.mid(At + 1, End - At - 1);
        const QByteArray Latin = Name.toLatin1();
        if (htmlEntityLookup(reinterpret_cast<const xmlChar*>(Latin.constData())) != nullptr) {
            continue;
        }
        const QString Replacement = html_entity_text(Name + u';');
        if (Replacement.isNull()) {
            continue;
        }
        Out += QStringView(Page).mid(Copied, At - Copied);
        for (const char32_t CodePoint : Replacement.toUcs4()) {
            Out += QStringLiteral("&#x%1;").arg(static_cast<uint>(CodePoint), 0, 16);
        }
        Copied = End + 1;
        At = End;
    }
    if (Copied == 0) {
        return Page;
    }
    Out += QStringView(Page).mid(Copied);
    return Out;
}
