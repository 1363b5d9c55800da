#pragma once

// The plain text of a call document (.docx or .pdf) that a writer imports, read locally.

#include <QByteArray>
#include <QString>
#include <optional>

#include "services/import/pdf_layout/pdf_layout_records.h"
#include "utils/app_error.h"

// A file of a type that is not read; the message tells the writer what to do instead.
class UnsupportedDocumentError : public AppError {
public:
    using AppError::AppError;
};

// A PDF that cannot be read: damaged, locked by a password, or not a PDF at all.
class PdfTextError : public AppError {
public:
    using AppError::AppError;
};

// A document the readers refuse in words of their own, for what it holds rather than for
// damage they cannot read past: a table wider than Word allows or longer than a document
// holds, a part nested deeper or larger than any real document, a PDF of more pages, text or
// drawing than a reading takes, or a damaged list of pages. The message is one or two
// sentences saying what is wrong.
class DocumentRefusedError : public AppError {
public:
    using AppError::AppError;
};

// The most text of a call document that is read, in characters (about 150 full pages): the
// fields of a call are in its first pages, and more text only keeps the reading busy.
inline constexpr qsizetype MAX_CALL_DOCUMENT_CHARS = 500000;

// The text of the document at FilePath, its parts joined by "\n"; a PDF's words spaced as the
// layout reading spaces them. A Word body's paragraphs
// and rows, and a PDF's pages, stop being read once their text is longer than
// MAX_CALL_DOCUMENT_CHARS, and the text is cut to one character more, so a caller tells it
// is too long. The type is chosen by the file name's
// extension alone: UnsupportedDocumentError for anything but .docx and .pdf, before the file
// is opened. A file the readers refuse in their own words is a DocumentRefusedError; their
// other errors (DocxPackageError, PdfTextError) pass unchanged. Any thread.
QString extract_text(const QString& FilePath);

// A call document's text as extract_text gives it, and for a PDF the layout reading of the
// pages it read that spaced its words; none for a Word file, or where that reading failed or
// the pages hold no text.
struct DocumentText {
    QString Text;
    std::optional<PdfLayoutResult> Layout;
};
DocumentText extract_text_and_layout(const QString& FilePath);

namespace document_text_extractor {

// The body in reading order as a writer pasting it would get it: a blank line between
// paragraphs (each as written), list items marked "- " on consecutive lines, and each table
// row on one line, its cells trimmed and joined by a tab (a cell spanning columns once).
// Paragraphs and rows stop being read once the text is longer than MaxCharacters.
QString _extract_from_docx(const QString& FilePath, std::optional<qsizetype> MaxCharacters = std::nullopt);
QString docx_text_of_bytes(const QByteArray& Bytes);
// The words of the body's paragraphs, of every table cell (a merged cell once) and of the
// footnotes: what a conversion of the same document is compared by.
qsizetype docx_grid_word_count(const QString& FilePath);

// Each page's plain text (MuPDF's) in page order, the first MaxPages pages at most, joined by
// "\n"; a page without text is an empty part. A list mark the page's text puts on a line of
// its own goes back before its item. Pages stop being read once the text is longer than
// MaxCharacters.
QString _extract_from_pdf(const QString& FilePath, std::optional<int> MaxPages = std::nullopt,
                          std::optional<qsizetype> MaxCharacters = std::nullopt);
// The same of a PDF's bytes, its words spaced as the layout reading spaces them
// (with_laid_out_words), as extract_text gives a PDF's: a call's fields are read from it.
QString pdf_text_of_bytes(const QByteArray& Bytes, std::optional<int> MaxPages = std::nullopt);

}  // namespace document_text_extractor
