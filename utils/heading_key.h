#pragma once

#include <QString>

// The key by which a heading is known as a section.

// The section key of a heading: one leading numbering run ("3.1", "2.", "iv.") removed,
// lower-cased, characters other than a-z, 0-9, "&" and space turned into spaces, white
// space collapsed and trimmed. "3.1 Specific Objectives:" -> "specific objectives".
QString normalize_heading_text(const QString& Text);
