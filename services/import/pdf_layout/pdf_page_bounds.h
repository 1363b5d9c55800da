#pragma once

// What a PDF page asks of the reader before it is drawn, counted from its dictionaries and
// its streams alone: the content streams it names and how long they are, and the glyph
// procedures of the drawn (Type 3) fonts it uses, which MuPDF prepares before any drawing
// is counted. A page past these bounds is left out of the reading and named; the rest of
// the file is read. Far above any real page.

#include <QString>
#include <optional>

#include <mupdf/pdf.h>

// The most content streams a page's /Contents may name, and the most a page's contents may
// come to, decoded (each named stream counted every time it is named).
inline constexpr int MAX_CONTENT_STREAMS_PER_PAGE = 10000;
inline constexpr qsizetype MAX_PAGE_CONTENTS_DECODED_BYTES = 8LL * 1024 * 1024;
// The most glyph procedures a drawn font may have, and the most they may come to, decoded.
inline constexpr int MAX_TYPE3_GLYPH_PROCEDURES = 5000;
inline constexpr qsizetype MAX_TYPE3_GLYPH_BYTES = 4LL * 1024 * 1024;

// The sentence that leaves page PageNumber (from 1) of Page out, naming what it found past
// the bounds; none for a page within them. Reads the page's /Contents and the fonts of its
// resources and of the forms it draws; never throws (a stream that cannot be read counts
// as empty).
std::optional<QString> page_out_of_bounds(fz_context* Ctx, pdf_page* Page, int PageNumber);
