#pragma once

// A PDF sets a long cover title or subtitle on several lines, and each line reads as a
// heading of its own ("Safe Water and", "Sanitation for the", ...). The lines of one
// wrapped cover line are joined before the cover is read, so the title is one text.

#include <QList>

#include "services/import/base/proposal_import_records.h"

namespace proposal_import {

// On the first page of a document of several pages: joins each heading with the heading
// lines right after it that share its look and alignment (a full-width line may read as left-aligned), follow without a
// large gap, and continue its text (it ends in no stop, colon or semicolon; the next starts with no section number). A
// Contents heading is never joined.
void _join_wrapped_cover_lines(QList<Block>& Blocks);

}  // namespace proposal_import
