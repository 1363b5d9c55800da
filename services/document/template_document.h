#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <functional>
#include <utility>

class QTextDocument;

// The heading over a template's Contents table.
extern const QString CONTENTS_HEADING;
// Anchor-name prefix of the name cell of every row of a template's Contents table.
inline const QString CONTENTS_ANCHOR_PREFIX = QStringLiteral("tm-contents-");

// The Contents table as stored HTML, one row per heading in order: a borderless full-width
// table, the heading (escaped) in an anchor "tm-contents-<index>" on the left, a 12 % wide
// right-aligned number cell holding one zero-width space on the right. The exact form is
// a stored format: rows are found again by their anchors.
QString contents_table_html(const QStringList& Headings);

namespace template_document {

// The template Contents rows of the document, in document order (table cells included):
// each block holding a fragment anchored with CONTENTS_ANCHOR_PREFIX, once, with its text
// without zero-width spaces and trimmed. Reads only.
QList<std::pair<QTextBlock, QString>> _contents_rows(const QTextDocument& Document);

}  // namespace template_document

// True when the document holds at least one Contents row.
bool has_contents_table(const QTextDocument& Document);

// Writes into each Contents row's last cell the page of its heading (found by text, then by
// normalised text, among the headings after the last row), at least 1, or one zero-width
// space when the heading is gone. Cells that already read right are left alone; all edits
// are one undo step on Cursor (a new cursor when null). Returns the cells changed.
// PageOfBlock counts pages from the first page after the cover; its failures pass on.
int refresh_contents_numbers(QTextDocument& Document, const std::function<int(const QTextBlock&)>& PageOfBlock,
                             QTextCursor* Cursor = nullptr);
