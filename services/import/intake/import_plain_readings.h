#pragma once

// The plain readings of the files the import checks itself by that are no Word package or
// PDF: an RTF file, an old Word file and a web page (or a Word XML document) read for their
// text alone, none of the structure the main readers work out. Each gives one entry a
// paragraph (a table cell, a note, a running line, a text box's paragraph), in the order the
// file holds them, trimmed and never empty. No state; any thread.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace import_plain_readings {

// The text of the RTF destinations that hold shown text: the body, its tables' cells,
// notes, headers and footers, text boxes and the results of fields. Left aside: the tables
// of fonts, colours, styles and lists, the document's information, pictures, objects' data,
// field codes, comments, hidden text, list labels and the copies a writer keeps for older
// readers. Its \'hh bytes are read in the code page of their font (else of the document).
QStringList rtf_paragraphs(const QByteArray& Data);

// The text an old Word (97 and later) file's piece table holds: the main text, its
// footnotes and endnotes, headers and footers and text boxes, fields reduced to their
// results; comments left aside. None for a file of an older version (Word 6, Word 95 or
// before), whose tables lie elsewhere. Throws what the compound-file reading throws.
std::optional<QStringList> doc_paragraphs(const QString& FilePath);

// Every text node of a web page outside its head, scripts and styles, a paragraph a block.
// A Word XML document (the Word 2003 format, saved with a .doc name) gives the text of its
// paragraphs' runs instead.
QStringList html_paragraphs(const QByteArray& Data);

}  // namespace import_plain_readings
