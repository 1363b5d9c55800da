#pragma once

// Which plain lines of an old Word file read as headings. No state; any thread.

#include "services/import/base/import_items.h"

// The same items with short lines that read as headings turned into headings: numbered
// ones ("3.1 Objectives") at their numbering depth, others at level 1 when much longer text
// follows them.
ImportItems guess_headings(const ImportItems& Items);
