#pragma once

// The text of ".doc" files that are really RTF or HTML, read without any outside program.
// No state; any thread.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include "services/import/base/import_items.h"
#include "services/import/base/proposal_import_records.h"

namespace import_text_readers {

// The paragraph texts of an RTF file, in order, trimmed and never empty. Formatting,
// tables, pictures and every destination that holds no body text are dropped. Never fails.
QStringList _rtf_paragraphs(const QByteArray& Data);
// The same paragraphs as items: one whose paragraph properties set an outline level is a
// heading of that level. With PicturesFromCells, how many pictures it moved out of table
// cells (each lands right after its table).
ImportItems _rtf_items(const QByteArray& Data, qsizetype* PicturesFromCells = nullptr);
// The pictures an RTF file shows (\\pict groups), each once: the copy a writer adds for
// readers of older RTF (\\nonshppict) is not counted.
qsizetype _rtf_picture_count(const QByteArray& Data);
// The words of the file's text boxes (shapes with text), which _rtf_items lands after the
// paragraphs that anchor them.
qsizetype _rtf_shape_word_count(const QByteArray& Data);

// Bytes in a Windows code page (1252, 1251, 932 for Japanese, 936 and 950 for Chinese...);
// those of a code page this Qt cannot read as Windows 1252.
QString _decode_code_page(QByteArrayView Bytes, int CodePage);
// The Windows code page of an RTF font's character set (\fcharset: 128 Shift-JIS, 204
// Cyrillic...); 0 for ANSI and the others that take the document's own.
int _code_page_of_charset(int Charset);

// What a web page with text deeper than the parser builds is told as.
extern const QString HTML_TOO_DEEP_MESSAGE;

// The most elements and attributes a web page may hold: the parser stops at the next one.
// A real page of MAX_HTML_ITEMS paragraphs, as Word saves it, holds a few times as many.
inline constexpr qsizetype MAX_HTML_NODES = 250000;
// The most attributes one tag may hold: the parser compares each with all before it.
inline constexpr qsizetype MAX_HTML_TAG_ATTRIBUTES = 10000;
// The most items a web page may give, each table counted as its cells: as many blocks as one
// import may bring.
inline constexpr qsizetype MAX_HTML_ITEMS = MAX_IMPORT_BLOCKS;

// A web page larger than the reader takes (MAX_HTML_NODES, MAX_HTML_TAG_ATTRIBUTES or
// MAX_HTML_ITEMS). Its message
// says what it holds too much of, without a name or advice: "its page holds more than …".
class HtmlTooLarge : public AppError {
public:
    using AppError::AppError;
};

// The headings, paragraphs, list items and tables of a web page. Throws AppError when the
// parser finds no content, ImportFileError with HTML_TOO_DEEP_MESSAGE when any of its text lies deeper than the
// parser builds (what is above would land without it), or when the items would hold over
// four times the page's text; HtmlTooLarge past its bounds, and ReadInterrupted when the
// thread is asked to stop, which it checks while it parses and while it walks the page.
// A page's list items are list items of their list's kind and depth, the text of their own
// (a list nested in one is its own items); text set in a block of no paragraph of its own
// (a <div> or <span> caption, a line beside a list) is a paragraph where it stands. A Word
// XML document (the Word 2003 format, often saved under a .doc name) is read as the Word
// document it is (_word_xml_items).
ImportItems _html_items(const QByteArray& Data);

// Whether Data is a Word 2003 XML document (its root "w:wordDocument").
bool _is_word_xml(QByteArrayView Data);
// A Word 2003 XML document's paragraphs, headings (by their "Heading N" styles), list items,
// tables and its first header and footer line, its footnotes as "Note N: ..." paragraphs at
// its end; deleted text, field codes, comments and pictures' data left out. Throws AppError
// for a document that declares a DTD or is no well-formed XML before any paragraph.
ImportItems _word_xml_items(const QByteArray& Data);

}  // namespace import_text_readers
