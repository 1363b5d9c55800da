#pragma once

// Reads a PDF as its pages show it: lines of styled runs, pictures within a byte budget,
// filled cell boxes and drawn rules, plus the font programs the file embeds. Runs on the
// import worker thread; every reading has its own MuPDF context, capped at
// MAX_READER_MEMORY_BYTES, and a page whose drawing takes longer than PAGE_TIME_LIMIT_MS is
// skipped with a warning, and one whose reading thread is asked to stop is aborted at once
// and ends the reading (ReadInterrupted); a page tree that names a node twice, more than MAX_PDF_PAGES pages,
// or pages that take longer than TOTAL_READ_TIME_LIMIT_MS together end the reading.
// A page that draws more than MAX_DRAWN_PIECES_PER_PAGE lines and boxes (a detailed chart
// or map) has its text read and its drawing left out, with a warning that says so
// (drawing_left_out_message). A page that shows more than
// MAX_PAGE_CHARACTERS characters or has contents longer than MAX_PAGE_CONTENT_BYTES, and
// pages that keep more than MAX_KEPT_DRAWING_PER_READING boxes and lines or show more than
// MAX_CHARACTERS_PER_READING characters together, end the reading in words: such a file is
// a drawing or a trap, never a proposal. A form field or note that shows more than a page may
// is left out with a warning (field_text_left_out_message). Throws PdfLayoutError when the
// file cannot be read at all: exactly "encrypted" for a file the empty password does not
// open, otherwise the reader's message; a refusal in the reader's own words is a
// PdfRefusedError.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <limits>
#include <optional>

#include "services/import/pdf_layout/pdf_layout_records.h"
#include "services/import/pdf_layout/pdf_reading_clock.h"

inline constexpr qint64 MAX_TOTAL_IMAGE_BYTES = 12LL * 1024 * 1024;
// The most pages one reading takes.
inline constexpr int MAX_PDF_PAGES = 2000;

// The most straight pieces (lines, boxes, path segments) one page may draw; the most
// characters one page may show; the longest a page's decoded contents may be; and the most
// cell boxes, rules and ruled lines the pages of one reading may keep together.
inline constexpr qsizetype MAX_DRAWN_PIECES_PER_PAGE = 50000;
inline constexpr qsizetype MAX_PAGE_CHARACTERS = 100000;
inline constexpr qsizetype MAX_PAGE_CONTENT_BYTES = 8LL * 1024 * 1024;
inline constexpr qsizetype MAX_KEPT_DRAWING_PER_READING = 300000;
// The most characters the pages of one reading may show together (about 1,000 full pages).
inline constexpr qsizetype MAX_CHARACTERS_PER_READING = 3000000;

// Sets what a page's layout reading calls, on its reading thread, when the page draws its
// first path, so a test acts while a page is being drawn; an empty function calls nothing.
void set_pdf_first_path_hook_for_tests(std::function<void()> Hook);

// Font programs larger than this are left out unread.
inline constexpr qint64 MAX_FONT_PROGRAM_BYTES = 8LL * 1024 * 1024;

extern const QString PAGE_SKIPPED_WARNING;
// Told when a page sets text in vertical lines, which the reading cannot put in order.
extern const QString VERTICAL_TEXT_WARNING;
inline const QString ENCRYPTED_MESSAGE = QStringLiteral("encrypted");
extern const QString PAGE_TREE_DAMAGED_MESSAGE;
extern const QString PAGE_PARENTS_LOOP_MESSAGE;

// The reader's message for a file of PageCount pages, more than MAX_PDF_PAGES.
QString too_many_pages_message(int PageCount);
// The warning for page PageNumber (from 1) that draws more lines and boxes than a page may,
// and the reader's message for one whose text or contents are longer than a page's may be.
QString drawing_left_out_message(int PageNumber);
// The warning for page PageNumber, one of whose form fields or notes shows more text than a
// page may and is left out (its page and its other fields read).
QString field_text_left_out_message(int PageNumber);
QString page_too_large_message(int PageNumber);
// The reader's messages for pages that keep more drawing, or show more text, together than a
// reading may, the last of them PageNumber.
QString too_much_drawing_message(int PageNumber);
QString too_much_text_message(int PageNumber);

// The plain text of each of the first MaxPages pages, read within the same memory cap, page
// tree checks, page count and time limits as a layout reading; a page that cannot be read
// is an empty text. Throws PdfLayoutError as a layout reading does.
// Pages stop being read once their texts together are longer than MaxCharacters.
QStringList read_pdf_page_texts(const QByteArray& Bytes, int MaxPages = MAX_PDF_PAGES,
                                qsizetype MaxCharacters = std::numeric_limits<qsizetype>::max());

PdfLayoutResult read_pdf_layout(const QString& FilePath, qint64 TotalImageBudget = MAX_TOTAL_IMAGE_BYTES);
// The first MaxPages pages only, when given.
PdfLayoutResult read_pdf_layout_from_bytes(const QByteArray& Bytes, qint64 TotalImageBudget = MAX_TOTAL_IMAGE_BYTES,
                                           int MaxPages = std::numeric_limits<int>::max());
