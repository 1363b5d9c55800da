#pragma once

// The plain text of a call document (.docx or .pdf) that a writer imports, read locally.

#include <QByteArray>
#include <QString>
#include <optional>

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

// The text of the document at FilePath, its parts joined by "\n". The type is chosen by
// the file name's extension alone: UnsupportedDocumentError for anything but .docx and
// .pdf, before the file is opened; the readers' own errors (DocxPackageError, PdfTextError)
// pass unchanged. Any thread.
QString extract_text(const QString& FilePath);

namespace document_text_extractor {

// The body's non-blank paragraphs as written, then every table's non-blank cells trimmed,
// row by row on the table's grid, joined by "\n".
QString _extract_from_docx(const QString& FilePath);
QString docx_text_of_bytes(const QByteArray& Bytes);

// Each page's plain text in page order, the first MaxPages pages at most, joined by "\n"; a
// page without text is an empty part.
QString _extract_from_pdf(const QString& FilePath, std::optional<int> MaxPages = std::nullopt);
QString pdf_text_of_bytes(const QByteArray& Bytes, std::optional<int> MaxPages = std::nullopt);

}  // namespace document_text_extractor
