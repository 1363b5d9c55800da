#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "services/document/contents_headings.h"

class QTextDocument;

// Contents pages of a proposal document, of every kind: a template's anchored table, an
// import's rebuilt rows, or a Contents heading over plain lines. Reads only.

extern const QString CONTENTS_KIND_TEMPLATE;
extern const QString CONTENTS_KIND_IMPORT;
extern const QString CONTENTS_KIND_INSERTED;
// Which page stays when only one may: a template's before an import's before an inserted one.
extern const QStringList CONTENTS_KIND_PRIORITY;
// Anchor-name prefixes of a template's and of an import's Contents rows.
extern const QString TEMPLATE_ANCHOR_PREFIX;
extern const QString IMPORT_ANCHOR_PREFIX;

// One Contents page: a logical range of the document, not a printed page.
struct ContentsPage {
    int Start = 0;             // the heading's block, or the first anchored row (one before its table)
    int End = 0;               // exclusive: the next real section heading or forced page break
    QString Kind;              // one of the CONTENTS_KIND_ values
    int HeadingPosition = -1;  // the Contents heading's block, -1 when found by its rows alone
    bool operator==(const ContentsPage&) const = default;
};

// Every Contents page in document order; pages never overlap. A heading that reads "Index"
// or "Content" over plain lines counts only in the front matter (no real section heading
// between the cover and it): later it is an ordinary section of that name.
QList<ContentsPage> find_contents_pages(const QTextDocument& Document);

// True when the document holds at least one Contents page.
bool has_contents_page(const QTextDocument& Document);

// Removes the text of Page (found in Document), both ends held to the document's last
// position. Opens no edit block of its own; remove later pages first.
void remove_contents_page(QTextDocument& Document, const ContentsPage& Page);

// Removes every Contents page but the best one (by CONTENTS_KIND_PRIORITY, then the
// earliest) as one undo step; returns how many were removed. Fewer than two pages: 0, and
// the document and its undo history are untouched.
int keep_one_contents_page(QTextDocument& Document);
