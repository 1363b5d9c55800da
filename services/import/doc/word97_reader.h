#pragma once

// The built-in reader of Word 97-2003 documents: the main text through the piece table,
// fields reduced to their results, split into paragraphs, tables and page breaks, with the
// headings its styles and outline levels mark, its list items' kinds and depths (given by
// the paragraph or through its style), its tables' rows and merged cells as their row
// properties lay them out, its footnotes, its text boxes, its pictures held as PNG or JPEG,
// the characters its Symbol and Wingdings runs draw, its tracked changes accepted, the bold
// and italic of its headings, of its paragraphs whose words are all set so and of the words
// set so by hand inside its other paragraphs, and its default header and footer lines. Nothing else of the document
// (other formatting, other pictures, drawn shapes) is read. No state; any thread.

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <utility>

#include "services/import/base/import_file_kind.h"
#include "services/import/base/import_items.h"
#include "utils/app_error.h"

// A document whose stored tables do not hold together (a field past the end of its data).
class Word97FormatError : public AppError {
public:
    using AppError::AppError;
};

// A .doc file whose compound file breaks off before the end of a stream it needs (a chain of
// sectors that loops or leaves the file): refused in words that say how much could be read.
class Word97Damaged : public ImportFileError {
public:
    using ImportFileError::ImportFileError;
};

// One piece of the main text: character positions, the byte offset of its text in the
// "WordDocument" stream (already halved for one-byte text), and whether it is one-byte text.
struct Word97Piece {
    qint32 CpStart = 0;
    qint32 CpEnd = 0;
    quint32 Fc = 0;
    bool IsCompressed = false;
    bool operator==(const Word97Piece&) const = default;
};

// A table row as its properties lay it out: the edges of its cells from the left, one more
// than it has cells (in twips), and each cell's merge flags (the CELL_ flags).
struct Word97Row {
    QList<qint16> Edges{};
    QList<quint16> Flags{};
    bool operator==(const Word97Row&) const = default;
};
inline constexpr quint16 CELL_FIRST_MERGED = 0x0001;     // the first of cells merged across
inline constexpr quint16 CELL_MERGED = 0x0002;           // merged into the cell before it
inline constexpr quint16 CELL_VERTICAL_MERGED = 0x0020;  // merged into the cell above it...
inline constexpr quint16 CELL_VERTICAL_FIRST = 0x0060;   // ...unless it is the first of its merge

inline constexpr QChar FIELD_BEGIN{0x13};
inline constexpr QChar FIELD_SEPARATE{0x14};
inline constexpr QChar FIELD_END{0x15};

// The main document's text of the .doc at FilePath, Word's marks still in it.
// ImportFileError for a password-protected document and for one saved by Word 6, Word 95 or
// an older Word (whose tables lie elsewhere), in words that say so; OleFileError for a file that is not a
// compound file with a "WordDocument" stream; Word97FormatError for damaged tables.
QString read_word97_text(const QString& FilePath);
// The paragraphs, tables and page breaks of that text, with guessed headings.
// With PicturesFromCells, how many pictures it moved out of table cells (each lands right
// after its table).
ImportItems read_word97_items(const QString& FilePath, qsizetype* PicturesFromCells = nullptr);
// What read_word97_items leaves out of the main text, by the marks Word leaves where they
// stand: its pictures not held as PNG or JPEG, and its drawn objects that show neither a
// picture nor a text box (shapes, lines). A copy of a drawn object in a SHAPE field's
// result counts for nothing.
std::pair<qsizetype, qsizetype> word97_pictures_and_objects(const QString& FilePath);
// The words of the text boxes read_word97_items lands (a converter's copy is counted
// without them).
qsizetype word97_text_box_word_count(const QString& FilePath);

namespace word97_reader {

// read_word97_text on a compound file held in memory.
QString _text_of_bytes(const QByteArray& Bytes);
// The text from the "WordDocument" stream and the table stream already read.
QString _text_of_streams(const QByteArray& Word, const QByteArray& Table);
// The pieces of a CLX in the order of their descriptors; empty when it holds no piece table.
QList<Word97Piece> _parse_clx(const QByteArray& Clx);
// Every field reduced to its result: codes and marks dropped, results kept.
QString _strip_fields(const QString& Text);
// The end of a table row that the row's properties mark, in the text between the marking
// and the scan (a noncharacter).
inline constexpr QChar ROW_END{0xFDEE};
// The items of a main text (fields still in it), before the heading guess. Where the text
// marks its rows' ends with ROW_END, each cell mark ends a cell and Rows lay out the rows in
// their order: each cell's text stands in the column its left edge falls in, the columns
// of a cell merged across after it stay empty, and the text of a cell merged into another
// joins that cell's. Elsewhere a cell mark right after a cell's end ends the row, once the
// row holds as many cells as the table's first.
ImportItems _scan_text(const QString& Text, const QList<Word97Row>& Rows = {});
// The main text as the reading holds it between the marks and the scan (Text), the rows'
// layouts in their order (Rows), the pictures and text boxes' paragraphs its marks stand for
// in their order, and the pictures and drawn objects left out (as
// word97_pictures_and_objects counts them).
struct Word97Reading {
    QString Text;
    QList<Word97Row> Rows;
    ImportItems Pictures{};
    QList<QStringList> Boxes{};
    qsizetype PicturesLeftOut = 0;
    qsizetype ObjectsLeftOut = 0;
    // The text positions of the paragraph marks that end paragraphs whose words are all set
    // in a monospaced face.
    QSet<qsizetype> MonospacedEnds{};
};
// The main text with its characters as their properties show them (the Symbol and Wingdings
// fonts' codes as the characters they draw, struck-out characters gone, a deleted paragraph
// mark as PARAGRAPH_JOIN, each picture held as PNG or JPEG as PICTURE_MARK, each text box
// with words as SHAPE_TEXT_MARK); with a mark before each paragraph that a heading style or
// an outline level of its own makes a heading (heading_mark of its level), and before each
// item of a list (list_mark of its kind and depth), whether the paragraph or its style (or
// a style that is based on) puts it in the list, and before each paragraph of a code sample
// (CODE_MARK: its style or a base is one for code, or MonospacedEnds holds its end); before
// a heading whose words are all bold (its style's bold as their own toggles turn it)
// BOLD_MARK, and before any other paragraph whose words' own properties all set them in
// bold BOLD_MARK (italic alike, ITALIC_MARK), save a table's and the document's title lines
// (a title style, or centred before the first heading); inside any other such paragraph not
// all bold (italic), each stretch of words its own properties set in bold between BOLD_OPEN
// and BOLD_CLOSE (italic alike, ITALIC_OPEN and ITALIC_CLOSE); each table row's end mark as
// ROW_END, and a paragraph mark inside a cell as a space.
Word97Reading _text_with_heading_marks(const QByteArray& Word, const QByteArray& Table, const QByteArray& Data = {});
// _text_with_heading_marks on a compound file held in memory.
Word97Reading _reading_of_bytes(const QByteArray& Bytes);
// Stand where a picture and a text box the reader brings in were, from the text to the
// items (noncharacters, one for each, in their order).
inline constexpr QChar PICTURE_MARK{0xFDE3};
inline constexpr QChar SHAPE_TEXT_MARK{0xFDDE};
// Stands before a paragraph of a code sample, from the text to the items (ImportItem::IsCode).
inline constexpr QChar CODE_MARK{0xFDE1};
// Stands for a paragraph mark deleted under tracked changes, from the text to the scan,
// which runs the paragraph on into the next one after a blank.
inline constexpr QChar PARAGRAPH_JOIN{0xFDD0};
// The items with the pictures marked in their paragraphs before those paragraphs and the
// text boxes' paragraphs (Boxes, one list for each SHAPE_TEXT_MARK) after them, the
// paragraph going on without the marks; a picture marked in a table cell lands after its
// table (counted into FromCells), and a box's words join the cell that anchors it.
ImportItems _with_pictures_placed(const ImportItems& Items, const ImportItems& Pictures,
                                  const QList<QStringList>& Boxes, qsizetype* FromCells = nullptr);
// The first section's default header and footer lines ("" where there is none), "{page}"
// and "{pages}" standing for their page fields.
std::pair<QString, QString> _running_lines(const QByteArray& Word, const QByteArray& Table);
// A footnote's reference mark, in the text and opening the note, and the place it keeps in
// a paragraph's text between the scan and the laying of the notes (a noncharacter).
inline constexpr QChar NOTE_REFERENCE{0x02};
inline constexpr QChar NOTE_PLACE{0xFDEF};
// The footnotes' and endnotes' texts in the order of their references in the text, each as
// one line.
QStringList _note_texts(const QByteArray& Word, const QByteArray& Table);
// The items with each cited note as a paragraph "Note N: ..." at the end of the section
// that cites it (before the next heading); notes never cited close the document.
ImportItems _with_notes(ImportItems Items, const QStringList& Notes);
// The items with their headings guessed (guess_headings) when none is marked: a file that
// marks its headings says which lines are headings. The entries of a typed Contents (a
// title, a tab or a dot leader and a page number; or three numbered lines and more in a row
// each ending in a page number) are no headings and stay paragraphs.
ImportItems _with_guessed_headings(const ImportItems& Items);
// One header or footer story as its line: fields reduced to their results or tokens,
// paragraphs joined by a blank, white space collapsed.
QString _running_line_text(const QString& Story);

}  // namespace word97_reader
