#pragma once

// The icon banner, tables and charts appended after an imported section, once per section.

#include <QString>

class QTextDocument;

extern const QString VISUAL_ANCHOR_PREFIX;

QString visual_anchor(const QString& SourceId);

// True when some block carries the section's visuals anchor.
bool section_has_visuals(const QTextDocument& Document, const QString& SourceId);

// Appends Html after the section's last block (after the table when that block is in one),
// in a new block that starts with the visuals anchor; one undo step. False, with the
// document untouched, for empty Html, visuals already there, a section that is gone or a
// section ending in a table that the next section follows directly.
bool insert_section_visuals(QTextDocument& Document, const QString& SourceId, const QString& Html);
