/*
 * Measures what a page would ask of the reader and, at the first limit passed, returns the
 * sentence that leaves the page out. An array of content streams is counted and decoded first; if
 * nothing is found there, the Type 3 fonts of the page's resources follow, then those reached
 * through fonts and form XObjects. Both halves take their byte counts from one helper that stops
 * soon after the budget it is given, so an oversized stream is not decoded to its end.
 */
#include "services/import/pdf_layout/pdf_page_bounds.h"

#include <QHash>
#include <QLocale>
#include <QSet>

namespace {

QString number(qint64 Value) {
    return QLocale(QLocale::English).toString(Value);
}

QString megabytes(qint64 Bytes) {
    return QLocale(QLocale::English).toString(double(Bytes) / (1024.0 * 1024.0), 'f', 0) + QStringLiteral(" MB");
}

// The decoded length of Stream, read through in pieces up to Budget and a little past it; 0
// for one that cannot be read.
qsizetype decoded_length(fz_context* Ctx, pdf_obj* Stream, qsizetype Budget) {
    fz_stream* Reading = nullptr;
    qsizetype Total = 0;
    // MuPDF's fz_try rests on setjmp, so variables changed inside the block and read after it need
    // fz_var to keep their values when an error jumps out. Leave the block by running off its end,
    // as the break below does: a return from inside would skip the unwinding of MuPDF's exception
    // stack.
    fz_var(Reading);
    fz_var(Total);
    fz_try(Ctx) {
        Reading = pdf_open_stream(Ctx, Stream);
        unsigned char Chunk[65536];
        for (;;) {
            const std::size_t Count = fz_read(Ctx, Reading, Chunk, sizeof Chunk);
            Total += static_cast<qsizetype>(Count);
            // The comparison is strict: a stream of exactly Budget bytes still fits, and the
            // overshoot is at most one 64 KB chunk.
            if (Count == 0 || Total > Budget) {
                break;
            }
        }
    }
    fz_always(Ctx) {
        fz_drop_stream(Ctx, Reading);
    }
    // The error stops here, and the bytes counted before it are still returned.
    fz_catch(Ctx) {}
    return Total;
}

// The page's own contents: how many streams it names and what they come to.
std::optional<QString> contents_out_of_bounds(fz_context* Ctx, pdf_obj* Contents, int PageNumber) {
    if (!pdf_is_array(Ctx, Contents)) {
        return std::nullopt;
    }
    const int Count = pdf_array_len(Ctx, Contents);
    if (Count > MAX_CONTENT_STREAMS_PER_PAGE) {
        return QStringLiteral("Page %1 was left out: it names %2 content streams, more than the %3 a page may have.")
            .arg(number(PageNumber), number(Count), number(MAX_CONTENT_STREAMS_PER_PAGE));
    }
    // A stream named again is decoded again: each naming counts.
    QHash<int, qsizetype> Lengths;
    qsizetype Total = 0;
    for (int Position = 0; Position < Count && Total <= MAX_PAGE_CONTENTS_DECODED_BYTES; ++Position) {
        pdf_obj* Stream = pdf_array_get(Ctx, Contents, Position);
        const int Object = pdf_to_num(Ctx, Stream);
        auto Known = Lengths.constFind(Object);
        // Object number 0 means a direct object with no identity to look up, so it is measured
        // each time. A 3 MB stream named three times is decoded once yet adds up to 9 MB, past the
        // 8 MB limit. A length cut short by the budget is never reused, because it takes Total
        // over the limit and ends the loop.
        if (Object <= 0 || Known == Lengths.cend()) {
            Known = Lengths.insert(Object, decoded_length(Ctx, Stream, MAX_PAGE_CONTENTS_DECODED_BYTES - Total));
        }
        Total += *Known;
    }
    if (Total > MAX_PAGE_CONTENTS_DECODED_BYTES) {
        return QStringLiteral(
                   "Page %1 was left out: its content streams come to more than %2 of drawing "
                   "instructions, more than a page may hold.")
            .arg(number(PageNumber), megabytes(MAX_PAGE_CONTENTS_DECODED_BYTES));
    }
    return std::nullopt;
}

// The drawn fonts of Resources, and of the forms it names, down to a few levels.
std::optional<QString> fonts_out_of_bounds(fz_context* Ctx, pdf_obj* Resources, int PageNumber, int Depth,
                                           QSet<int>& Seen) {
    if (Resources == nullptr || Depth > 8) {
        return std::nullopt;
    }
    pdf_obj* Fonts = pdf_dict_get(Ctx, Resources, PDF_NAME(Font));
    const int FontCount = pdf_dict_len(Ctx, Fonts);
    for (int Position = 0; Position < FontCount; ++Position) {
        pdf_obj* Font = pdf_dict_get_val(Ctx, Fonts, Position);
        const int Object = pdf_to_num(Ctx, Font);
        // Seen lasts for the whole walk of one page, so an indirect font or form shared by several
        // resources is measured once, and forms that name each other do not send the recursion
        // round in circles.
        if ((Object > 0 && Seen.contains(Object)) ||
            !pdf_name_eq(Ctx, pdf_dict_get(Ctx, Font, PDF_NAME(Subtype)), PDF_NAME(Type3))) {
            continue;
        }
        Seen.insert(Object);
        pdf_obj* Procedures = pdf_dict_get(Ctx, Font, PDF_NAME(CharProcs));
        const int Count = pdf_dict_len(Ctx, Procedures);
        const QString Name = QString::fromUtf8(pdf_to_name(Ctx, pdf_dict_get_key(Ctx, Fonts, Position)));
        if (Count > MAX_TYPE3_GLYPH_PROCEDURES) {
            // The name comes from the file and may itself contain "%3"; passing all values in one
            // arg call keeps such text from being filled in as a placeholder.
            return QStringLiteral(
                       "Page %1 was left out: its drawn font %2 has %3 glyph procedures, more than the %4 "
                       "a font may have.")
                .arg(number(PageNumber), Name, number(Count), number(MAX_TYPE3_GLYPH_PROCEDURES));
        }
        qsizetype Total = 0;
        for (int Glyph = 0; Glyph < Count && Total <= MAX_TYPE3_GLYPH_BYTES; ++Glyph) {
            Total += decoded_length(Ctx, pdf_dict_get_val(Ctx, Procedures, Glyph), MAX_TYPE3_GLYPH_BYTES - Total);
        }
        if (Total > MAX_TYPE3_GLYPH_BYTES) {
            return QStringLiteral(
                       "Page %1 was left out: its drawn font %2 draws its letters with more than %3 of "
                       "drawing instructions, more than a font's letters need.")
                .arg(number(PageNumber), Name, megabytes(MAX_TYPE3_GLYPH_BYTES));
        }
        // A Type 3 font's glyphs can draw with fonts and forms from the font's own resources, so
        // those are walked one level deeper.
        if (auto Inner =
                fonts_out_of_bounds(Ctx, pdf_dict_get(Ctx, Font, PDF_NAME(Resources)), PageNumber, Depth + 1, Seen)) {
            return Inner;
        }
    }
    pdf_obj* XObjects = pdf_dict_get(Ctx, Resources, PDF_NAME(XObject));
    const int XObjectCount = pdf_dict_len(Ctx, XObjects);
    for (int Position = 0; Position < XObjectCount; ++Position) {
        pdf_obj* Form = pdf_dict_get_val(Ctx, XObjects, Position);
        const int Object = pdf_to_num(Ctx, Form);
        if ((Object > 0 && Seen.contains(Object)) ||
            !pdf_name_eq(Ctx, pdf_dict_get(Ctx, Form, PDF_NAME(Subtype)), PDF_NAME(Form))) {
            continue;
        }
        Seen.insert(Object);
        if (auto Inner =
                fonts_out_of_bounds(Ctx, pdf_dict_get(Ctx, Form, PDF_NAME(Resources)), PageNumber, Depth + 1, Seen)) {
            return Inner;
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<QString> page_out_of_bounds(fz_context* Ctx, pdf_page* Page, int PageNumber) {
    if (Page == nullptr) {
        return std::nullopt;
    }
    // Only dictionary look-ups here, which do not throw; each stream is read under a guard
    // of its own.
    std::optional<QString> Found =
        contents_out_of_bounds(Ctx, pdf_dict_get(Ctx, Page->obj, PDF_NAME(Contents)), PageNumber);
    if (!Found) {
        QSet<int> Seen;
        Found = fonts_out_of_bounds(Ctx, pdf_dict_get_inheritable(Ctx, Page->obj, PDF_NAME(Resources)), PageNumber, 0,
                                    Seen);
    }
    return Found;
}
