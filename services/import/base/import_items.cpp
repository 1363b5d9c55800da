/*
 * Paragraph properties travel inside the text as noncharacters and are turned back into item
 * fields here. heading_mark and list_mark write such marks, and take_heading_marks reads them
 * once, removes them and fills in Kind, Level, ListKind, Looks and the face flags. The word and
 * block counts then depend on an item's Kind alone to decide what to count. List number formatting
 * and code page decoding stand apart from the marks; nothing here keeps changeable state between
 * calls.
 */
#include "services/import/base/import_items.h"
#include "services/import/base/word_count.h"

#include <algorithm>
#include <tuple>
#include <utility>

#include "services/import/base/proposal_import_records.h"
#include "utils/text_utils.h"

const QString ITEM_HEADER = QStringLiteral("header");
const QString ITEM_FOOTER = QStringLiteral("footer");
const QString ITEM_PICTURE = QStringLiteral("picture");

qsizetype item_word_count(const ImportItems& Items) {
    qsizetype Words = 0;
    // An item's Number is not added, since the words come from Text and Rows alone.
    for (const ImportItem& Item : Items) {
        if (Item.Kind == ITEM_TABLE) {
            for (const QStringList& Row : Item.Rows) {
                for (const QString& Cell : Row) {
                    Words += whitespace_word_count(Cell);
                }
            }
        } else if (Item.Kind == ITEM_PARAGRAPH || Item.Kind == ITEM_HEADING) {
            Words += whitespace_word_count(Item.Text);
        }
    }
    return Words;
}

qsizetype item_block_count(const ImportItems& Items) {
    qsizetype Blocks = 0;
    for (const ImportItem& Item : Items) {
        if (Item.Kind == ITEM_TABLE) {
            // A picture is one block although item_word_count gives it no words.
            Blocks += table_block_weight(Item.Rows);
        } else if (Item.Kind == ITEM_PARAGRAPH || Item.Kind == ITEM_HEADING || Item.Kind == ITEM_PICTURE) {
            ++Blocks;
        }
    }
    return Blocks;
}

namespace {

constexpr char16_t HEADING_MARK_BASE = 0xFDD0;
// Nine is the ceiling: level 9 is U+FDD9, and the next code point is already BULLET_MARK.
constexpr int MARKED_LEVELS = 9;
constexpr char16_t BULLET_MARK = 0xFDDA;
constexpr char16_t NUMBER_MARK = 0xFDDB;

bool is_list_mark(QChar Char) {
    return Char.unicode() == BULLET_MARK || Char.unicode() == NUMBER_MARK;
}

// Whether Mark stands in Text before its first letter or digit.
bool marks_the_words(const QString& Text, QChar Mark) {
    // Marks are not letters or digits, so several may stand before the first word in any order. In
    // a text without letters or digits First is the end, and a mark anywhere counts.
    const qsizetype At = Text.indexOf(Mark);
    const auto First = std::find_if(Text.cbegin(), Text.cend(), [](QChar Char) { return Char.isLetterOrNumber(); });
    return At >= 0 && At < First - Text.cbegin();
}

bool is_any_mark(QChar Char) {
    return is_heading_mark(Char) || is_list_mark(Char) || Char == BOLD_MARK || Char == ITALIC_MARK ||
           is_look_mark(Char);
}

// Text without its marks and trimmed, and the stretches its look marks set in bold or
// italic in what is left, in one pass.
std::pair<QString, QList<ItemLook>> text_and_looks(const QString& Text) {
    constexpr quint8 BOLD = 1;
    constexpr quint8 ITALIC = 2;
    QString Kept;
    // Faces holds one byte for each character of Kept, so the two must always be appended to
    // together.
    QByteArray Faces;
    Kept.reserve(Text.size());
    Faces.reserve(Text.size());
    quint8 Face = 0;
    for (const QChar Char : Text) {
        if (Char == BOLD_OPEN || Char == BOLD_CLOSE) {
            // Each face is a bit, not a depth count: opening bold twice and closing it once leaves
            // it off, and italic is untouched.
            Face = Char == BOLD_OPEN ? (Face | BOLD) : (Face & ~BOLD);
        } else if (Char == ITALIC_OPEN || Char == ITALIC_CLOSE) {
            Face = Char == ITALIC_OPEN ? (Face | ITALIC) : (Face & ~ITALIC);
        } else if (!is_any_mark(Char)) {
            Kept += Char;
            Faces += char(Face);
        }
    }
    // Trimming moves indices instead of cutting Kept, so that Faces still lines up with it.
    qsizetype Start = 0;
    qsizetype End = Kept.size();
    while (Start < End && is_unicode_space(Kept.at(Start))) {
        ++Start;
    }
    while (End > Start && is_unicode_space(Kept.at(End - 1))) {
        --End;
    }
    QList<ItemLook> Looks;
    // Equal neighbouring faces form one run, measured from the trimmed start. For " a", BOLD_OPEN,
    // "bc", BOLD_CLOSE, Kept is " abc" and Start is 1; the bold run covers 2 to 4, giving a look
    // with Start 1 and Length 2.
    for (qsizetype At = Start; At < End;) {
        const auto Look = quint8(Faces.at(At));
        qsizetype Until = At + 1;
        while (Until < End && quint8(Faces.at(Until)) == Look) {
            ++Until;
        }
        if (Look != 0) {
            Looks.append({At - Start, Until - At, (Look & BOLD) != 0, (Look & ITALIC) != 0});
        }
        At = Until;
    }
    return {Kept.mid(Start, End - Start), Looks};
}

}  // namespace

bool is_look_mark(QChar Char) {
    return Char == BOLD_OPEN || Char == BOLD_CLOSE || Char == ITALIC_OPEN || Char == ITALIC_CLOSE;
}

QChar heading_mark(int Level) {
    // Levels out of range are clamped, so 0 gives U+FDD1 and 12 gives U+FDD9.
    return QChar(char16_t(HEADING_MARK_BASE + std::clamp(Level, 1, MARKED_LEVELS)));
}

bool is_heading_mark(QChar Char) {
    // The base itself is excluded, as it would mean level 0.
    return Char.unicode() > HEADING_MARK_BASE && Char.unicode() <= HEADING_MARK_BASE + MARKED_LEVELS;
}

QString list_mark(const QString& Kind, int Level) {
    // Depth is the number of repeats, which take_heading_marks counts again. Any Kind other than
    // "number" gets the bullet mark.
    return QString(std::clamp(Level, 1, MARKED_LEVELS), QChar(Kind == u"number" ? NUMBER_MARK : BULLET_MARK));
}

ImportItems take_heading_marks(const ImportItems& Items) {
    ImportItems Result;
    Result.reserve(Items.size());
    const auto strip = [](QString Text) {
        Text.removeIf(is_any_mark);
        return trim_unicode(Text);
    };
    for (ImportItem Item : Items) {
        // The number goes first: strip would leave it in the text, and its digits could stand
        // before a bold or italic mark and hide that mark from marks_the_words.
        const qsizetype Open = Item.Text.indexOf(NUMBER_OPEN);
        if (const qsizetype Close = Item.Text.indexOf(NUMBER_CLOSE, Open + 1); Open >= 0 && Close > Open) {
            Item.Number = trim_unicode(Item.Text.mid(Open + 1, Close - Open - 1));
            Item.Text.remove(Open, Close - Open + 1);
        }
        // Mark points into Item.Text, so the text must not change until the heading's level has
        // been read from it.
        const auto Mark = std::find_if(Item.Text.cbegin(), Item.Text.cend(), is_heading_mark);
        const auto ListMarks = std::count_if(Item.Text.cbegin(), Item.Text.cend(), is_list_mark);
        // A heading mark wins over list marks. Otherwise their total is the depth, so three bullet
        // marks give level 3, and a single number mark among them makes the item numbered.
        if (Item.Kind == ITEM_PARAGRAPH && Mark == Item.Text.cend() && ListMarks > 0) {
            const bool IsNumber = Item.Text.contains(QChar(NUMBER_MARK));
            Item.ListKind = IsNumber ? QStringLiteral("number") : QStringLiteral("bullet");
            Item.ListLevel = int(std::min<qsizetype>(ListMarks, MARKED_LEVELS));
        }
        // A paragraph's look, kept too for one that a later step takes for a heading.
        const bool IsBold = Item.IsBold || (Item.Kind == ITEM_PARAGRAPH && marks_the_words(Item.Text, BOLD_MARK));
        // Both flags are worked out before the branches below, which strip the marks or replace
        // the item.
        const bool IsItalic = Item.IsItalic || (Item.Kind == ITEM_PARAGRAPH && marks_the_words(Item.Text, ITALIC_MARK));
        if (Item.Kind == ITEM_PARAGRAPH && Mark != Item.Text.cend()) {
            // ImportItem::heading builds a fresh item, so the number has to be saved and put back.
            // A mark of level 8 becomes level 6.
            const QString Number = Item.Number;
            Item = ImportItem::heading(std::min(int(Mark->unicode() - HEADING_MARK_BASE), 6), strip(Item.Text));
            Item.Number = Number;
        } else if (Item.Kind == ITEM_PARAGRAPH) {
            Item.Number.clear();
            std::tie(Item.Text, Item.Looks) = text_and_looks(Item.Text);
        } else {
            Item.Number.clear();
            Item.Text = strip(Item.Text);
            // Cells may become empty but stay in place, so the table keeps its shape.
            for (QStringList& Row : Item.Rows) {
                for (QString& Cell : Row) {
                    Cell = strip(Cell);
                }
            }
        }
        Item.IsBold = IsBold;
        Item.IsItalic = IsItalic;
        // Tables, breaks and pictures are built with no Text, so emptiness says nothing about
        // them.
        if (Item.Kind != ITEM_TABLE && Item.Kind != ITEM_BREAK && Item.Kind != ITEM_PICTURE && Item.Text.isEmpty()) {
            continue;
        }
        Result.append(Item);
    }
    return Result;
}

QString list_count_text(int Count, const QString& Format) {
    if (Format == u"lowerLetter" || Format == u"upperLetter") {
        QString Letters;
        // Letters have no zero digit, hence the minus one: 26 gives "z" and stops, while 27 gives
        // "a", then Left is 1 and gives another "a", making "aa". A count of 0 or less gives an
        // empty string.
        for (int Left = Count; Left > 0; Left = (Left - 1) / 26) {
            Letters.prepend(QChar(u'a' + (Left - 1) % 26));
        }
        return Format == u"upperLetter" ? Letters.toUpper() : Letters;
    }
    // Counts outside 1 to 3999 fall through to plain decimal.
    if ((Format == u"lowerRoman" || Format == u"upperRoman") && Count > 0 && Count < 4000) {
        static const std::pair<int, const char*> NUMERALS[] = {
            {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
            {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"}};
        QString Roman;
        int Left = Count;
        // The greedy loop needs the values in descending order, with pairs such as "iv" listed as
        // their own: 14 takes 10, then 4, and gives "xiv".
        for (const auto& [Value, Numeral] : NUMERALS) {
            for (; Left >= Value; Left -= Value) {
                Roman += QLatin1String(Numeral);
            }
        }
        return Format == u"upperRoman" ? Roman.toUpper() : Roman;
    }
    if (Format == u"decimalZero") {
        // Two is a minimum width, so 7 gives "07" and 123 stays whole.
        return QStringLiteral("%1").arg(Count, 2, 10, QLatin1Char('0'));
    }
    return QString::number(Count);
}

QString decode_windows_1252(QByteArrayView Bytes) {
    // 0x80 to 0x9F; U+FFFD where the code page defines nothing.
    static constexpr char16_t HIGH[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                          0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                          0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                          0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
    // Each byte becomes exactly one character, so the loop fills the whole uninitialized string.
    QString Text(Bytes.size(), Qt::Uninitialized);
    QChar* Out = Text.data();
    for (const char Byte : Bytes) {
        // Plain char may be signed, and a negative value would miss the table. Byte 0x93 picks
        // HIGH[19], U+201C; bytes outside 0x80 to 0x9F keep their value as the code point.
        const auto Code = static_cast<uchar>(Byte);
        *Out++ = QChar(Code >= 0x80 && Code < 0xA0 ? HIGH[Code - 0x80] : char16_t(Code));
    }
    return Text;
}
