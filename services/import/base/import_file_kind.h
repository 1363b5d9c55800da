#pragma once

// What a file chosen for import really is, told from its first bytes and never from its
// name, and the first verdict on it: it opens, is not empty or too large, is of a kind that
// import reads, and a PDF is not locked. No state; any thread.

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include "utils/app_error.h"

// An imported file that cannot be used. The message is shown to the user word for word and
// says what to do next.
class ImportFileError : public AppError {
public:
    using AppError::AppError;
};

inline const QString KIND_PDF = QStringLiteral("pdf");
inline const QString KIND_DOCX = QStringLiteral("docx");
extern const QString KIND_DOC;
inline const QString KIND_RTF = QStringLiteral("rtf");
extern const QString KIND_HTML;
inline const QString KIND_UNKNOWN = QStringLiteral("unknown");

// Largest file that passes the first checks, in bytes.
inline constexpr qint64 MAX_IMPORT_FILE_BYTES = 50LL * 1048576;
// The name endings the import offers, one for every kind its readers take; the checks never
// look at names.
extern const QStringList SUPPORTED_IMPORT_EXTENSIONS;
extern const QString IMPORT_FILE_DIALOG_FILTER;

// The first checks' verdict on one file.
struct FileCheck {
    QString Kind;  // "unknown" when the check stopped before the kind was read
    bool IsAccepted = false;
    QString Message;  // what to tell the user when refused; empty when accepted
    bool operator==(const FileCheck&) const = default;
};

// The file's real kind, one of the KIND_ values; "unknown" for a file that cannot be read.
// Throws only for a failure of the ZIP reader other than a damaged archive or a read error.
QString detect_file_kind(const QString& FilePath);

// Whether the text (a file's first bytes, or all of them) is RTF written without the
// document's "{\rtf1" header: it opens a group with a control word and holds RTF's paragraph
// or table marks. Such a file is read as RTF.
bool is_rtf_without_header(QByteArrayView Head);

// The first checks. Never throws ImportFileError; a refused file's Message is the sentence
// to show. A file of a kind people send that no reader takes (an OpenDocument text, a
// WordPerfect document, plain text or Markdown) is told what it is and how to bring it in.
FileCheck check_import_file(const QString& FilePath);

namespace import_file_kind {

inline constexpr char _OLE_MAGIC[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
// The first bytes of a Word 2.0 document (its file information block's identifier).
inline constexpr char _WORD2_MAGIC[] = "\xDB\xA5";

// Whether a PDF needs a password that the empty one does not give; false when the file
// cannot be read as a PDF at all.
bool _pdf_is_encrypted(const QString& FilePath);

}  // namespace import_file_kind
