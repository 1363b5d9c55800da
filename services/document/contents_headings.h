#pragma once

// Kept apart from the heading matcher, which reads the section registry: the contents-page
// logic of the document services needs this set alone.

#include <QSet>
#include <QString>

class QTextBlock;

// The normalised heading texts that name a Contents page (lower case, no numbering, no
// surrounding spaces, colons, full stops or hyphens). Source headings of an import and
// the editor's own Contents headings are recognised against this one set.
extern const QSet<QString> CONTENTS_HEADINGS;

// The heading text as the Contents names are written: zero-width spaces and one numbering
// prefix removed, trimmed, lower-cased, and runs of " :.-" stripped from both ends.
QString normalized_contents_heading(const QString& Text);

// Whether a heading's text names a Contents page: "Contents", "Table of Contents",
// "2. Index", "TOC:" do; "Contents Page" and "2.Index" do not.
bool is_contents_heading_text(const QString& Text);

// Whether a heading's text names a Contents only at the front of a document: "Index" and
// "Content" also title ordinary sections (an index of terms at the end of a proposal).
bool is_front_matter_only_name(const QString& Text);

// Whether Block is a heading whose text names a Contents page.
bool is_contents_heading(const QTextBlock& Block);
