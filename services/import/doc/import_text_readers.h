#pragma once

// The text of ".doc" files that are really RTF or HTML, read without any outside program.
// No state; any thread.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "services/import/base/import_items.h"

namespace import_text_readers {

// The paragraph texts of an RTF file, in order, trimmed and never empty. Formatting,
// tables, pictures and every destination that holds no body text are dropped. Never fails.
QStringList _rtf_paragraphs(const QByteArray& Data);
// The same paragraphs as items: one whose paragraph properties set an outline level is a
// heading of that level.
ImportItems _rtf_items(const QByteArray& Data);

// What a web page with text deeper than the parser builds is told as.
extern const QString HTML_TOO_DEEP_MESSAGE;

// The headings, paragraphs, list items and tables of a web page. Throws AppError when the
// parser finds no content, HTML_TOO_DEEP_MESSAGE when any of its text lies deeper than the
// parser builds (what is above would land without it), or when the items would hold over
// four times the page's text.
ImportItems _html_items(const QByteArray& Data);

}  // namespace import_text_readers
