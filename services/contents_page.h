#pragma once

#include <QList>
#include <QString>

class QTextDocument;

// Contents pages of a proposal document, of every kind: a template's anchored table, an
// import's rebuilt rows, or a Contents heading over plain lines. Reads only.

inline const QString CONTENTS_KIND_TEMPLATE = QStringLiteral("template");
inline const QString CONTENTS_KIND_IMPORT = QStringLiteral("import");
inline const QString CONTENTS_KIND_INSERTED = QStringLiteral("inserted");
// Anchor-name prefixes of a template's and of an import's Contents rows.
inline const QString TEMPLATE_ANCHOR_PREFIX = QStringLiteral("tm-contents-");
inline const QString IMPORT_ANCHOR_PREFIX = QStringLiteral("tm-toc-");

// One Contents page: a logical range of the document, not a printed page.
struct ContentsPage {
    int Start = 0;             // the heading's block, or the first anchored row (one before its table)
    int End = 0;               // exclusive: the next real section heading or forced page break
    QString Kind;              // one of the CONTENTS_KIND_ values
    int HeadingPosition = -1;  // the Contents heading's block, -1 when found by its rows alone
    bool operator==(const ContentsPage&) const = default;
};

// Whether a heading's text names a Contents page: "Contents", "Table of Contents",
// "2. Index", "TOC:" do; "Contents Page" and "2.Index" do not.
bool is_contents_heading_text(const QString& Text);

// Every Contents page in document order; pages never overlap.
QList<ContentsPage> find_contents_pages(const QTextDocument& Document);
