#pragma once

// Reads a PDF as its pages show it: lines of styled runs, pictures within a byte budget,
// filled cell boxes and drawn rules, plus the font programs the file embeds. Runs on the
// import worker thread; every reading has its own MuPDF context, capped at
// MAX_READER_MEMORY_BYTES, and a page whose drawing takes longer than PAGE_TIME_LIMIT_MS is
// skipped with a warning; a page tree that names a node twice, more than MAX_PDF_PAGES pages,
// or pages that take longer than TOTAL_READ_TIME_LIMIT_MS together end the reading.
// Throws PdfLayoutError when the file cannot be read at all: exactly
// "encrypted" for a file the empty password does not open, otherwise the reader's message.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

#include "services/import/pdf_layout/pdf_layout_records.h"

inline constexpr qint64 MAX_TOTAL_IMAGE_BYTES = 12LL * 1024 * 1024;
inline constexpr qint64 MAX_READER_MEMORY_BYTES = 1024LL * 1024 * 1024;
inline constexpr int PAGE_TIME_LIMIT_MS = 10000;
// The most pages one reading takes, and the longest all of its pages may take together.
inline constexpr int MAX_PDF_PAGES = 2000;
inline constexpr qint64 TOTAL_READ_TIME_LIMIT_MS = 60000;

// The limits a reading works within: the memory of its MuPDF context, one page's drawing
// and all of its pages together. Tests lower them to reach them with small files; a reading
// takes the limits in force when it starts.
struct PdfReadLimits {
    qint64 MemoryBytes = MAX_READER_MEMORY_BYTES;
    qint64 PageTimeMs = PAGE_TIME_LIMIT_MS;
    qint64 TotalTimeMs = TOTAL_READ_TIME_LIMIT_MS;
};
PdfReadLimits pdf_read_limits();
// Sets the limits of later readings; std::nullopt puts the program's own back.
void set_pdf_read_limits_for_tests(std::optional<PdfReadLimits> Limits);

// Font programs larger than this are left out unread.
inline constexpr qint64 MAX_FONT_PROGRAM_BYTES = 8LL * 1024 * 1024;

extern const QString PAGE_SKIPPED_WARNING;
inline const QString ENCRYPTED_MESSAGE = QStringLiteral("encrypted");
extern const QString PAGE_TREE_DAMAGED_MESSAGE;
extern const QString PAGE_PARENTS_LOOP_MESSAGE;
extern const QString READ_TOO_LONG_MESSAGE;

// The reader's message for a file of PageCount pages, more than MAX_PDF_PAGES.
QString too_many_pages_message(int PageCount);

// The plain text of each of the first MaxPages pages, read within the same memory cap, page
// tree checks, page count and time limits as a layout reading; a page that cannot be read
// is an empty text. Throws PdfLayoutError as a layout reading does.
QStringList read_pdf_page_texts(const QByteArray& Bytes, int MaxPages = MAX_PDF_PAGES);

PdfLayoutResult read_pdf_layout(const QString& FilePath, qint64 TotalImageBudget = MAX_TOTAL_IMAGE_BYTES);
PdfLayoutResult read_pdf_layout_from_bytes(const QByteArray& Bytes, qint64 TotalImageBudget = MAX_TOTAL_IMAGE_BYTES);
