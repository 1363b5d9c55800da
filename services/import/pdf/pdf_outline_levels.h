#pragma once

// A PDF that carries bookmarks for its headings (a word processor's export with its outline,
// or this program's own) says at which depth each heading stands: the depth its bookmark
// has. The headings found from the layout take those depths. Import worker thread.

#include <QList>

#include "services/import/base/proposal_import_records.h"
#include "services/import/pdf_layout/pdf_layout_records.h"

namespace proposal_import {

// Gives the heading blocks (and short paragraphs) whose text is that of the file's
// bookmarks, met in the bookmarks' order on the page each bookmark leads to (a Contents
// entry of the same words stands elsewhere), the bookmark's depth (at most 6) as their level;
// a paragraph so named becomes a heading. Nothing changes unless at least half of the
// bookmarks are met so: an outline of other things (pages, figures) leaves the headings as
// the layout gave them. True when the bookmarks gave the headings.
bool _levels_from_outline(QList<Block>& Blocks, const QList<PdfOutlineEntry>& Outline);

}  // namespace proposal_import
