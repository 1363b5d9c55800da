#pragma once

// The pages a PDF's page tree really holds. Its /Count is only the file's claim and can
// name billions of pages in a file of a few hundred bytes, so whatever walks the pages of
// an outside PDF walks as far as this count.

#include <mupdf/pdf.h>

struct PdfPageLeaves {
    int Count = 0;            // the pages reachable from the tree, never more than /Count
    bool IsRepeated = false;  // the tree names one node twice (a loop, or one page many times)
    // The /Parent chain above one of the first pages loops back on itself: no reader can
    // load that page.
    bool IsParentLooping = false;
};

// Counts the leaves of Document's page tree within a visit budget (cycles and deep trees
// end there). May raise a MuPDF error: call it inside fz_try.
PdfPageLeaves pdf_page_leaves(fz_context* Ctx, pdf_document* Document);

// The matrix that turns Page's own space into the page as a viewer shows it, its /Rotate
// (inherited too) applied: y still upwards, the shown page's lower-left corner at the origin.
// The identity for a page that is not turned, whose space is read as it stands. Sets Width
// and Height, when given, to the shown page's size (the media box's, its sides swapped on a
// page turned a quarter). May raise a MuPDF error: call it inside fz_try.
fz_matrix pdf_page_upright(fz_context* Ctx, pdf_obj* Page, double* Width = nullptr, double* Height = nullptr);

// The matrix Page is read through: pdf_page_upright's where more of the page's text runs left
// to right so turned than as drawn (a landscape page whose contents are drawn turned, as
// scanners and "rotate page" leave it); the identity for a page not turned, or one whose text
// runs left to right as drawn (a page turned for its viewer only, its text then shown on its
// side, reads as written). A page without text is read turned. Never throws: a page whose
// text cannot be walked is read turned. Cookie, when given, can stop the walk.
fz_matrix pdf_page_reading(fz_context* Ctx, pdf_page* Page, fz_cookie* Cookie = nullptr);

// The space the layout reads Page in, through Turn (pdf_page_reading's): Turn, then the part
// of the page a viewer shows (its crop box within its media box; the media box where the
// file sets no crop box, one outside it, or one that keeps less than half the media box's
// width or height and is smaller than a printed page, 4 inches a side) moved to the origin,
// y still upwards. Sets Width
// and Height, when given, to that part's size in the space. A page made for print whose crop box leaves
// out its bleed and trim marks so reads as it is shown: its columns, margins and running
// lines measured on the page the reader sees. May raise a MuPDF error: call it inside fz_try.
fz_matrix pdf_page_shown_space(fz_context* Ctx, pdf_obj* Page, fz_matrix Turn, double* Width = nullptr,
                               double* Height = nullptr);
