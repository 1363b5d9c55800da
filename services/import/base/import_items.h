#pragma once

// The plain structure the built-in readers of old Word, RTF and HTML files hand to the
// heading guess, the plain Word writer and the reference word count: paragraphs, headings,
// tables and page breaks in document order, text only.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

inline const QString ITEM_PARAGRAPH = QStringLiteral("p");
inline const QString ITEM_HEADING = QStringLiteral("h");
inline const QString ITEM_TABLE = QStringLiteral("table");
inline const QString ITEM_BREAK = QStringLiteral("break");
// A picture the file holds as a PNG or JPEG (Picture: its file's bytes; Extension "png" or
// "jpeg"; its drawn width and height in twentieths of a point, 0 where the file gives none).
// No words.
extern const QString ITEM_PICTURE;
// The document's running header or footer line: "{page}" and "{pages}" stand for the page
// number and count. No words of the body.
extern const QString ITEM_HEADER;
extern const QString ITEM_FOOTER;

// A stretch of a paragraph's text that its words' own properties set in bold or in italic
// while the paragraph as a whole is not so: Start and Length in the paragraph's Text.
struct ItemLook {
    qsizetype Start = 0;
    qsizetype Length = 0;
    bool IsBold = false;
    bool IsItalic = false;
    bool operator==(const ItemLook&) const = default;
};

struct ImportItem {
    QString Kind;             // one of the ITEM_ kinds
    QString Text;             // a paragraph's or a heading's text, trimmed and never empty
    int Level = 0;            // a heading's level, 1 (top) to 6
    QList<QStringList> Rows;  // a table's rows of cell texts; rows may differ in length
    // A list item's kind ("bullet" or "number") and depth (1 for an outermost item); empty
    // and 0 for every other paragraph.
    QString ListKind{};
    int ListLevel = 0;
    // The number the writer's list numbering draws before a heading ("2.1."), which is no
    // text of the file and no word of it; empty when none.
    QString Number{};
    QByteArray Picture{};
    QString Extension{};
    int WidthTwips = 0;
    int HeightTwips = 0;
    // A heading's (or a paragraph's, from its first word) words are set in bold, in italic.
    bool IsBold = false;
    bool IsItalic = false;
    // A paragraph of a code sample (its style, or a style it is based on, is one for code, or
    // its words are all set in a monospaced face): its text is never taken for a list item.
    bool IsCode = false;
    // A paragraph's stretches set in bold or italic, in the order of its text, apart; empty
    // for a paragraph set all alike and for every other item.
    QList<ItemLook> Looks{};

    static ImportItem paragraph(const QString& Text) { return {ITEM_PARAGRAPH, Text, 0, {}}; }
    static ImportItem heading(int Level, const QString& Text) { return {ITEM_HEADING, Text, Level, {}}; }
    static ImportItem table(const QList<QStringList>& Rows) { return {ITEM_TABLE, QString(), 0, Rows}; }
    static ImportItem list_item(const QString& Kind, int Level, const QString& Text) {
        return {ITEM_PARAGRAPH, Text, 0, {}, Kind, Level};
    }
    static ImportItem page_break() { return {ITEM_BREAK, QString(), 0, {}}; }
    static ImportItem picture(const QByteArray& Bytes, const QString& Extension, int WidthTwips, int HeightTwips) {
        return {ITEM_PICTURE, QString(), 0, {}, {}, 0, {}, Bytes, Extension, WidthTwips, HeightTwips};
    }
    static ImportItem running_line(bool IsFooter, const QString& Text) {
        return {IsFooter ? ITEM_FOOTER : ITEM_HEADER, Text, 0, {}};
    }
    bool operator==(const ImportItem&) const = default;
};

using ImportItems = QList<ImportItem>;

// The words of the items: each paragraph's and heading's text and each table cell once;
// a page break, a header and a footer have none.
qsizetype item_word_count(const ImportItems& Items);
// The blocks the items make in an import, counted as the block limit counts them: a
// paragraph or a heading one, a table one for each cell of its rows (a row without cells
// one, a table at least one); a page break, a header and a footer none.
qsizetype item_block_count(const ImportItems& Items);

// A paragraph's heading level carried in its text between two steps of a reader: one
// noncharacter (U+FDD0 plus the level, 1 to 9), which no document holds as text.
QChar heading_mark(int Level);
bool is_heading_mark(QChar Char);
// A paragraph's list kind ("bullet" or "number") and depth carried in its text the same
// way: the noncharacter of its kind, once for each level of its depth (1 to 9).
QString list_mark(const QString& Kind, int Level);
// A paragraph's words set in bold or in italic, carried the same way: the noncharacter
// before its first letter or digit.
inline constexpr QChar BOLD_MARK{0xFFFE};
inline constexpr QChar ITALIC_MARK{0xFDDF};
// A stretch of a paragraph's words set in bold or in italic while the paragraph is not,
// carried the same way: the opening noncharacter before its first character, the closing
// one after its last.
inline constexpr QChar BOLD_OPEN{0xFDE8};
inline constexpr QChar BOLD_CLOSE{0xFDE9};
inline constexpr QChar ITALIC_OPEN{0xFDEA};
inline constexpr QChar ITALIC_CLOSE{0xFDEB};
// Whether Char is one of the marks above that open or close a stretch's look.
bool is_look_mark(QChar Char);
// The items with their marks taken out: a paragraph that holds a mark becomes a heading of
// that mark's level (at most 6) and keeps its number (the one between NUMBER_OPEN and
// NUMBER_CLOSE in its text, else the one it has), a paragraph that holds list marks a list
// item of their kind and depth, a heading or paragraph is bold or italic as its face marks
// say, a paragraph that stays one takes the stretches its look marks open and close as its
// Looks (a mark left open closes at its end, a closing mark with none open does nothing),
// every other text loses its marks, and an item left without text goes.
ImportItems take_heading_marks(const ImportItems& Items);

// A list level's count as its number format writes it (Word's names: "decimal",
// "decimalZero", "lowerLetter", "upperLetter", "lowerRoman", "upperRoman"; any other as
// decimal): 3, "03", "c", "C", "iii", "III".
QString list_count_text(int Count, const QString& Format);

// A heading's number (ImportItem::Number) carried in its text between two steps of a reader,
// between these two noncharacters.
inline constexpr QChar NUMBER_OPEN{0xFDDC};
inline constexpr QChar NUMBER_CLOSE{0xFDDD};

// Bytes decoded as Windows code page 1252; its five undefined bytes become U+FFFD.
QString decode_windows_1252(QByteArrayView Bytes);
