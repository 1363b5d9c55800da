#pragma once

// Reading the named anchors of an imported proposal's document: which blocks carry which
// anchors, and which run of blocks belongs to each section heading.

#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

class QTextBlock;
class QTextDocument;

// The anchor names of the block's fragments, in fragment order, repeats included.
QStringList block_anchor_names(const QTextBlock& Block);

// For each section heading (a block whose first section anchor names the source id), the
// first and last block numbers of its section, in the order the headings are first met.
// A source id met twice keeps its first place and takes the later range.
QList<std::pair<QString, std::pair<int, int>>> section_ranges(const QTextDocument& Document);
