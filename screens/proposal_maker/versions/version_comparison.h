#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <utility>

class QTextDocument;

// Two stored versions of a proposal compared section by section and word by word. The
// functions keep no state and change nothing. Those marked so may run on any thread; the
// others read the theme and run on the GUI thread.

// One section that differs between version A (the earlier) and version B: Kind is
// "added" (only in B), "changed" (its body differs) or "removed" (only in A).
struct SectionChange {
    QString Name;
    QString Kind;
    bool operator==(const SectionChange&) const = default;
};

// Each section's body by its heading text exactly as the document holds it, in the order
// the headings first occur; a repeated heading keeps its first place and its last body.
class SectionBodyMap {
public:
    void insert(const QString& Heading, const QString& Body);
    bool contains(const QString& Heading) const { return _bodies.contains(Heading); }
    QString body(const QString& Heading) const { return _bodies.value(Heading); }
    const QStringList& headings() const { return _headings; }
    bool operator==(const SectionBodyMap&) const = default;

private:
    QStringList _headings;
    QHash<QString, QString> _bodies;
};

// The "added" and "changed" sections in B's order, then the "removed" ones in A's order.
// A section whose heading text changed at all is one added and one removed section.
QList<SectionChange> compute_section_changes(const QString& ContentHtmlA, const QString& ContentHtmlB);
// The form on two maps reads nothing else and may run on any thread.
QList<SectionChange> compute_section_changes(const SectionBodyMap& MapA, const SectionBodyMap& MapB);

// What a comparison reads of one version: its plain text and its section map, both from
// one load of its HTML.
struct VersionReading {
    QString PlainText;
    SectionBodyMap Sections;
    // Where each section's heading stands in the plain text: the number of lines holding
    // words before it (the compared panes show those lines, one each). A name that heads
    // several sections gives its first heading; a Contents row that names it is no heading.
    QHash<QString, int> HeadingLines;
};
// Builds its own document and keeps nothing: it may run on any thread, one call per thread.
VersionReading read_version(const QString& ContentHtml);

// The start of the line (of the lines of Text that hold words, counted from 0) Line, in
// Text's characters, where lines end at a line or paragraph break; -1 when Text has fewer.
qsizetype start_of_word_line(const QString& Text, int Line);

namespace version_dialogs {
// A fresh document with Qt's defaults holding ContentHtml; the caller owns it.
std::unique_ptr<QTextDocument> _build_document(const QString& ContentHtml);
// The section bodies of a version: each heading's paragraphs and tables (cells joined with a
// space, rows with " | ") joined with one space and trimmed. Text before the first heading
// takes no part; a document without headings gives an empty map.
SectionBodyMap _section_body_map(const QString& ContentHtml);
SectionBodyMap _section_body_map(const QTextDocument& Document);
// The two texts as inline HTML, words joined by single spaces and paragraphs (lines of the
// plain text that hold words) by line breaks, a break compared like a word: on the left A with the runs
// not in B struck through on the soft danger colour, on the right B with the runs not in A
// underlined on the soft success colour. Colours are read from the theme at each call.
std::pair<QString, QString> _word_diff_html(const QString& TextA, const QString& TextB);
// The same with the two highlight colours given: it reads no theme, so it may run on any thread.
std::pair<QString, QString> _word_diff_html(const QString& TextA, const QString& TextB, const QString& RemovedColour,
                                            const QString& AddedColour);
}  // namespace version_dialogs
