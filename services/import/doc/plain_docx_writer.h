#pragma once

// Items of the built-in readers written as a plain Word document (headings, paragraphs,
// tables, page breaks). No state; any thread.

#include <QString>

#include "services/import/base/import_items.h"

// Most cells a written table may have (rows times the longest row).
inline constexpr qint64 MAX_PLAIN_TABLE_CELLS = 1000000;

// Writes Items as a new Word document at Output (replacing a file there): a heading with its
// number before its text, a list item in Word's list style of its kind at its depth. A page
// break falls on the next heading or paragraph. Characters XML cannot carry are left out. Throws
// the writer's error (a table over MAX_PLAIN_TABLE_CELLS, a path that cannot be written);
// Output is then left as it was.
void write_items_as_docx(const ImportItems& Items, const QString& Output);
