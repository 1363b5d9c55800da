#pragma once

// The outline module's own helpers, shared by its source files and open to its tests.
// Nothing outside the module calls them.

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include "services/import/base/proposal_import_records.h"
#include "services/import/outline/import_outline.h"

namespace import_outline_detail {

// Up to five capitalised words before an organisation suffix word.
const QRegularExpression& ORG_PATTERN();
// A run of capitalised words inside a sentence (group 1).
const QRegularExpression& PROPER_NOUN_PATTERN();

// One table cell's HTML as plain text: tags to blanks, character references decoded,
// white space collapsed and trimmed.
QString _cell_text(const QString& Html);
// The look a cell's HTML gives its whole text: the style of the one span around it, as
// the importers write a cell; empty when there is none.
QString _cell_style(const QString& Html);
// Whether a table cell holds an amount: it is only a number, an amount or a date, or it
// names a sum with its currency ("Rs 5,000 in 2024").
bool _holds_amount(const QString& Text);
// A cell meant for an answer without the other organisation's figures: each of its lines
// (a paragraph, a nested table's cell, at any depth) that holds an amount loses its numbers,
// the others stay as written ("Year 1"). Cleared grows by the lines that lost them.
QString _answer_text(const QString& Html, int& Cleared);
// The body item of one block at Index of the importer's list.
BodyItem _describe_block(const proposal_import::Block& Block, int Index);
// The items with each run of consecutive list items of one kind folded into its first.
QList<BodyItem> _merge_list_items(QList<BodyItem> Items);

// Words or phrases counted as whole words, each with its pattern compiled once.
class CountedWords {
public:
    CountedWords(std::initializer_list<const char*> Words);
    struct Entry {
        QString Word;
        QRegularExpression Pattern;
    };
    const QList<Entry>& entries() const { return _entries; }
    // Whether Entry's pattern can match Lowered at all: only where its word stands as written.
    // Most prose holds few of the words, and the plain search is far cheaper than the pattern.
    static bool may_match(const Entry& Item, const QString& Lowered);
    // The patterns this thread has run over a text.
    static qsizetype patterns_run_for_tests();

private:
    QList<Entry> _entries;
};

const CountedWords& URGENT();
const CountedWords& ASSERTIVE();
const CountedWords& TENTATIVE();
const CountedWords& CONNECTIVES();

// How often the words occur in Text as whole words ("!" counts its characters).
int _count(const QString& Text, const CountedWords& Words);

// Whether page 1 of Blocks looks like a cover page.
bool _is_cover_page(const QList<proposal_import::Block>& Blocks);
// A paragraph of prose: twelve words or more, ending a sentence.
bool _is_prose(const proposal_import::Block& Item);
// Whether the heading at Index is a title above the first section: nothing under it, the next
// block a heading of the same rank or higher, and that heading has a body.
bool _is_title_heading(const QList<proposal_import::Block>& Blocks, qsizetype Index);
// Whether the heading at Index of a Word file's blocks opens a new source page.
bool _opens_word_page(const QList<proposal_import::Block>& Blocks, qsizetype Index, const ImportedProposal& Imported);

// The most frequent organisation-like phrase of two words or more, or "".
QString _guess_source_org(const QList<proposal_import::Block>& Blocks);
// Masks and measures every prose item and gathers names and topics, in place.
void _build_patterns_and_terms(SourceOutline& Outline);
// Trimmed, non-empty, first occurrence only, without the common capitalised words.
QStringList _dedupe(const QStringList& Items);
// The number of non-overlapping matches of Pattern in Text, left to right.
int match_count(const QRegularExpression& Pattern, const QString& Text);

}  // namespace import_outline_detail
