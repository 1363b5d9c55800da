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
