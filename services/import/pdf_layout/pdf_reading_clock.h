#pragma once

// The time, memory and stop a PDF reading works within, shared by the page reader and the
// table finders that run inside the same reading.

#include <QString>
#include <optional>

#include "services/import/pdf_layout/pdf_layout_records.h"

// The memory of one reading's MuPDF context, the longest one page's drawing may take, and the
// longest all of the pages of one reading may take together.
inline constexpr qint64 MAX_READER_MEMORY_BYTES = 1024LL * 1024 * 1024;
inline constexpr int PAGE_TIME_LIMIT_MS = 10000;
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

// A PDF the reader refuses in its own words: more pages, text or drawing than a reading
// takes, a list of pages that is damaged, or pages that take too long. The message is the
// reader's clause ("there are too many drawn lines on page 3: more than 50,000").
class PdfRefusedError : public PdfLayoutError {
public:
    using PdfLayoutError::PdfLayoutError;
};

extern const QString READ_TOO_LONG_MESSAGE;

// One reading's clock and its stop: from the opening of the file to its last table, the
// work of a reading ends when its thread is asked to stop and when it has taken longer than
// the total read time. Made on the reading thread for the length of a reading; one made
// while another is held keeps the outer one's clock, so the tables an importer finds after
// the pages were read count against the same minute.
class PdfReadingClock {
public:
    PdfReadingClock();
    ~PdfReadingClock();
    PdfReadingClock(const PdfReadingClock&) = delete;
    PdfReadingClock& operator=(const PdfReadingClock&) = delete;

private:
    qint64 _started_ms;
    qint64 _limit_ms;
    friend void check_pdf_reading();
};
// Throws ReadInterrupted when the thread was asked to stop, and PdfLayoutError with
// READ_TOO_LONG_MESSAGE when the reading held on this thread has run out of time; the
// reader's long loops call it as they go.
void check_pdf_reading();
