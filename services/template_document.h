#pragma once

#include <QList>
#include <QString>
#include <QTextBlock>
#include <utility>

class QTextDocument;

// Anchor-name prefix of the name cell of every row of a template's Contents table.
inline const QString CONTENTS_ANCHOR_PREFIX = QStringLiteral("tm-contents-");

// The template Contents rows of the document, in document order (table cells included):
// each block holding a fragment anchored with CONTENTS_ANCHOR_PREFIX, once, with its text
// without zero-width spaces and trimmed. Reads only.
QList<std::pair<QTextBlock, QString>> _contents_rows(const QTextDocument& Document);
