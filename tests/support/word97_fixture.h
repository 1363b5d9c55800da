#pragma once

// Small Word 97-2003 documents for reader tests, written as Word lays them out: a file
// information block, the text as one two-byte piece, paragraph properties in their bin table
// and pages, a style sheet, lists and list formats, and one section. Paragraph, style and
// table properties are given as Word's own property modifiers (sprms).

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

// A paragraph style after Word's fixed ones: its name, built-in identifier (0x0FFE for a
// style of the user's own), the index of the style it is based on (0x0FFF for none) and
// its paragraph properties.
struct Word97Style {
    QString Name;
    quint16 Sti = 0x0FFE;
    quint16 BasedOn = 0;
    QByteArray Sprms{};
};

// One level of a list: Word's number format (0 decimal, 2 lower Roman, 4 lower letter, 0x17
// a bullet) and the text it draws, the levels' counts standing as the characters 0 to 8.
struct Word97ListLevel {
    quint8 Format = 0;
    QString Text;
};

// A list of nine levels; the list formats name the lists in their order, so list N is list
// format N.
struct Word97List {
    QList<Word97ListLevel> Levels;
    // The style each level is linked to, by index, as Word links "List Number" to a
    // list's first level; none for the levels past the end.
    QList<quint16> LinkedStyles{};
};

// A stretch of a paragraph's text with character properties of its own (sprms).
struct Word97Run {
    QString Text;
    QByteArray Sprms{};
};

// One paragraph: its text, ended by a paragraph mark unless it ends in a cell mark, its
// style index and its own properties; after the text, runs of their own properties, and
// the properties of its paragraph mark.
struct Word97Paragraph {
    QString Text;
    quint16 Style = 0;
    QByteArray Sprms{};
    QList<Word97Run> Runs{};
    QByteArray MarkSprms{};
};

// A drawn object anchored in the text (at a U+0008 of the paragraphs, in order): its shape
// id, the text of its text box (none when empty), and the PNG it shows from the drawing's
// picture store (none when empty), and its size in twips.
struct Word97Shape {
    qint32 Id = 0;
    QString BoxText{};
    QByteArray Png{};
    qint16 WidthTwips = 1440;
    qint16 HeightTwips = 1080;
};

struct Word97Document {
    // Styles from index FIRST_OWN_STYLE on (0 is "Normal", 1 to 9 "heading 1" to "heading 9").
    QList<Word97Style> Styles{};
    // Further properties of "heading 1", "heading 2"... (the list that numbers them, say).
    QList<QByteArray> HeadingSprms{};
    QList<Word97List> Lists{};
    QList<Word97Paragraph> Paragraphs{};
    // The notes the text refers to, in the order of their reference marks (U+0002) in the
    // paragraphs: whether each is an endnote, and its text.
    QList<std::pair<bool, QString>> Notes{};
    // The font table, by index (a run names a font by its index, sprm 0x4A4F).
    QStringList Fonts{QStringLiteral("Times New Roman")};
    // The "Data" stream (inline pictures), written when not empty.
    QByteArray Data{};
    QList<Word97Shape> Shapes{};

    static constexpr quint16 FIRST_OWN_STYLE = 11;
    // The index the style named Name is written at.
    quint16 style(const QString& Name) const;
    // A table row: each cell's text ended by a cell mark (its paragraphs apart at U+000D),
    // then the row's end mark carrying the table properties TableSprms.
    void add_row(const QStringList& Cells, const QByteArray& TableSprms);
};

// One property modifier and its operand, as Word stores it.
QByteArray word97_sprm(quint16 Sprm, const QByteArray& Operand);
// The list a paragraph belongs to (its 1-based list format; 0 for none) and its level.
QByteArray word97_list(qint16 Format, quint8 Level);
// Word's merge flags of a table cell.
inline constexpr quint16 WORD97_CELL_FIRST_MERGED = 0x0001;     // the first of cells merged across
inline constexpr quint16 WORD97_CELL_MERGED = 0x0002;           // merged into the cell before it
inline constexpr quint16 WORD97_CELL_VERTICAL_FIRST = 0x0060;   // the first of cells merged down
inline constexpr quint16 WORD97_CELL_VERTICAL_MERGED = 0x0020;  // merged into the cell above it
// A row of cells between the given edges (in twips), each cell with its merge flags and
// a thin border.
QByteArray word97_table_row(const QList<qint16>& Edges, const QList<quint16>& Flags = {});
// The cells from First up to Limit merged horizontally.
QByteArray word97_merge(quint8 First, quint8 Limit);
// Cell Index's vertical merge: 0 none, 1 continuing the cell above, 3 the first.
QByteArray word97_vertical_merge(quint8 Index, quint8 Flags);

// A run's font: the font table's index Font.
QByteArray word97_font(quint16 Font);
// A run struck out (or a paragraph mark deleted) under tracked changes.
QByteArray word97_deleted();
// A picture placed in the text (its U+0001) whose data stands at Offset of the "Data" stream.
QByteArray word97_picture_at(quint32 Offset);
// One inline picture's data as the "Data" stream holds it: the picture's header (its size
// in twips) and its shape with the PNG or JPEG in its own picture store.
QByteArray word97_inline_picture(const QByteArray& Bytes, qint16 WidthTwips, qint16 HeightTwips, bool IsJpeg = false);

// Writes the document to Path (a test failure when it cannot).
void write_word97_document(const Word97Document& Document, const QString& Path);
