#pragma once

// A Contents page that lists the section names without page numbers reads, line by line,
// like a run of short headings. Such a run is recognised by what follows it: the same
// names come back as the document's headings, in the same order. Its lines are then
// entries of the Contents page, never sections of their own.

#include <QList>

#include "services/import/base/proposal_import_records.h"

namespace proposal_import {

// A run of entries that end in their page numbers after a tab or a leader (a Word or
// LibreOffice Contents, a typed one with dot leaders) is a Contents too: its entries become
// paragraphs under a Contents heading, the title line above them when there is one, else a
// "Contents" heading put before them when each entry names a heading that follows.
//
// Turns every heading and list item of such a run into a paragraph, in place: a run of
// at least three short lines (two right after a Contents heading) whose first names the
// heading that follows the run and whose others name later headings in order.
void _demote_contents_entries(QList<Block>& Blocks);

}  // namespace proposal_import
