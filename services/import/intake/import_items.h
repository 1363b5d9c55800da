#pragma once

// The plain structure the built-in readers of old Word, RTF and HTML files hand to the
// heading guess, the plain Word writer and the reference word count: paragraphs, headings,
// tables and page breaks in document order, text only.

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

inline const QString ITEM_PARAGRAPH = QStringLiteral("p");
inline const QString ITEM_HEADING = QStringLiteral("h");
inline const QString ITEM_TABLE = QStringLiteral("table");
inline const QString ITEM_BREAK = QStringLiteral("break");
// The document's running header or footer line: "{page}" and "{pages}" stand for the page
// number and count. No words of the body.
inline const QString ITEM_HEADER = QStringLiteral("header");
inline const QString ITEM_FOOTER = QStringLiteral("footer");

struct ImportItem {
    QString Kind;             // one of the ITEM_ kinds
    QString Text;             // a paragraph's or a heading's text, trimmed and never empty
    int Level = 0;            // a heading's level, 1 (top) to 6
    QList<QStringList> Rows;  // a table's rows of cell texts; rows may differ in length

    static ImportItem paragraph(const QString& Text) { return {ITEM_PARAGRAPH, Text, 0, {}}; }
    static ImportItem heading(int Level, const QString& Text) { return {ITEM_HEADING, Text, Level, {}}; }
    static ImportItem table(const QList<QStringList>& Rows) { return {ITEM_TABLE, QString(), 0, Rows}; }
    static ImportItem page_break() { return {ITEM_BREAK, QString(), 0, {}}; }
    static ImportItem running_line(bool IsFooter, const QString& Text) {
        return {IsFooter ? ITEM_FOOTER : ITEM_HEADER, Text, 0, {}};
    }
    bool operator==(const ImportItem&) const = default;
};

using ImportItems = QList<ImportItem>;

// The words of the items: each paragraph's and heading's text and each table cell once;
// a page break, a header and a footer have none.
qsizetype item_word_count(const ImportItems& Items);

// A paragraph's heading level carried in its text between two steps of a reader: one
// noncharacter (U+FDD0 plus the level, 1 to 9), which no document holds as text.
QChar heading_mark(int Level);
bool is_heading_mark(QChar Char);
// The items with their marks taken out: a paragraph that holds a mark becomes a heading of
// that mark's level (at most 6), every other text loses its marks, and an item left without
// text goes.
ImportItems take_heading_marks(const ImportItems& Items);

// Bytes decoded as Windows code page 1252; its five undefined bytes become U+FFFD.
QString decode_windows_1252(QByteArrayView Bytes);
