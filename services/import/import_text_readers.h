#pragma once

// The text of ".doc" files that are really RTF or HTML, read without any outside program.
// No state; any thread.

#include <QByteArray>
#include <QStringList>

#include "services/import/import_items.h"

namespace import_text_readers {

// The paragraph texts of an RTF file, in order, trimmed and never empty. Formatting,
// tables, pictures and every destination that holds no body text are dropped. Never fails.
QStringList _rtf_paragraphs(const QByteArray& Data);

// The headings, paragraphs, list items and tables of a web page. Throws AppError when the
// parser finds no content, or when the items would hold over four times the page's text.
ImportItems _html_items(const QByteArray& Data);

}  // namespace import_text_readers
