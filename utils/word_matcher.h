#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

// A run of Size equal words: WordsA from StartA and WordsB from StartB.
struct MatchingBlock {
    qsizetype StartA = 0;
    qsizetype StartB = 0;
    qsizetype Size = 0;
    bool operator==(const MatchingBlock&) const = default;
};

// One step that turns WordsA into WordsB: Tag is "equal", "replace", "delete" or "insert";
// the ranges are half open.
struct WordOpcode {
    QString Tag;
    qsizetype StartA = 0;
    qsizetype EndA = 0;
    qsizetype StartB = 0;
    qsizetype EndB = 0;
    bool operator==(const WordOpcode&) const = default;
};

// Ratcliff/Obershelp matching of two word lists, giving the very blocks, steps and ratio of
// Python's difflib.SequenceMatcher(None, WordsA, WordsB): no word is ignorable, and once B
// has 200 words, a word found more than len(B) / 100 + 1 times in B is too common to start
// a match (it may only extend one). Words compare by their exact characters. Everything is
// computed when the matcher is made; the results then only read.
class WordMatcher {
public:
    WordMatcher(const QStringList& WordsA, const QStringList& WordsB);

    // Sorted by StartA, neighbours merged, closed by (len(A), len(B), 0).
    const QList<MatchingBlock>& matching_blocks() const { return _blocks; }
    // Empty when both lists are.
    QList<WordOpcode> opcodes() const;
    // 2 * matched words / words of both lists; 1.0 for two empty lists.
    double ratio() const;

private:
    MatchingBlock _find_longest_match(qsizetype LowA, qsizetype HighA, qsizetype LowB, qsizetype HighB);
    void _compute_blocks();

    // The words as small integers: equal words, equal numbers.
    std::vector<int> _a;
    std::vector<int> _b;
    // For each word number, its ascending positions in B; empty for popular words and for
    // words B does not hold.
    std::vector<std::vector<qsizetype>> _positions_in_b;
    // Run lengths of the previous and the current row, by B position, with the positions
    // each row set, so a row is cleared in the time it took to fill.
    std::vector<qsizetype> _previous_run;
    std::vector<qsizetype> _current_run;
    std::vector<qsizetype> _previous_touched;
    std::vector<qsizetype> _current_touched;
    QList<MatchingBlock> _blocks;
};
