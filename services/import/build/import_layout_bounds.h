#pragma once

// What the editor can lay out in time: Qt lays a table out again for every table around it
// (each level doubles the work) and searches a paragraph to its next break point for every
// line it makes, so a deep nest of tables or one long word holds the window. The HTML an
// import builds, and the text a writer pastes, pass through here first.

#include <QString>
#include <QStringList>

inline constexpr int MAX_TABLE_DEPTH = 8;
// The most characters written without a break point: after them a no-break space becomes a
// space, or a zero-width space lets the line end there.
inline constexpr int MAX_UNBROKEN_RUN = 2000;

struct BoundedLayout {
    QString Html{};
    int FlattenedTables = 0;  // tables deeper than MAX_TABLE_DEPTH laid out as their cells' text
    int SplitRuns = 0;        // runs of more than MAX_UNBROKEN_RUN characters given break points
};

// Html with every table nested deeper than MAX_TABLE_DEPTH taken apart (its cells' text stays
// in the cell around it, a space between cells) and every run of text longer than
// MAX_UNBROKEN_RUN given break points. Html already within the bounds comes back as it is.
BoundedLayout bound_layout_html(const QString& Html);

// Plain text with its runs bounded as bound_layout_html bounds them; SplitRuns counts them.
QString bound_layout_text(const QString& Text, int* SplitRuns = nullptr);

// The import report's sentences for what was bounded; empty when nothing was.
QStringList bounded_layout_notes(const BoundedLayout& Bounded);
