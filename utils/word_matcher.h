#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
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
    // How many of the longest runs the matcher keeps to answer a window without a search
    // of its own; any number gives the same results (tests make it small).
    static constexpr std::size_t DEFAULT_KEPT_RUNS = 4096;

    WordMatcher(const QStringList& WordsA, const QStringList& WordsB, std::size_t KeptRuns = DEFAULT_KEPT_RUNS);

    // Sorted by StartA, neighbours merged, closed by (len(A), len(B), 0).
    const QList<MatchingBlock>& matching_blocks() const { return _blocks; }
    // Empty when both lists are.
    QList<WordOpcode> opcodes() const;
    // 2 * matched words / words of both lists; 1.0 for two empty lists.
    double ratio() const;

private:
    MatchingBlock _find_longest_match(qsizetype LowA, qsizetype HighA, qsizetype LowB, qsizetype HighB);
    // The longest run of the window among the kept long runs, when that run is certainly the
    // one the row-by-row search would find; none otherwise.
    std::optional<MatchingBlock> _longest_kept_run(qsizetype LowA, qsizetype HighA, qsizetype LowB,
                                                   qsizetype HighB) const;
    // One row-by-row pass over the whole of A and B that keeps every maximal run of at
    // least _run_floor words (the floor rises so that only the longest are kept).
    void _collect_long_runs();
    void _keep_run(qsizetype EndA, qsizetype EndB, qsizetype Size);
    void _compute_blocks();

    // The words as small integers: equal words, equal numbers.
    std::vector<int> _a;
    std::vector<int> _b;
    // For each word number, its ascending positions in B; empty for popular words and for
    // words B does not hold.
    // Positions and run lengths are int: half the memory of qsizetype, and a text of more
    // than two billion words is not a proposal.
    std::vector<std::vector<int>> _positions_in_b;
    // Run lengths of the previous and the current row, by B position, with the positions
    // each row set, so a row is cleared in the time it took to fill.
    std::vector<int> _previous_run;
    std::vector<int> _current_run;
    std::vector<int> _previous_touched;
    std::vector<int> _current_touched;
    // Maximal runs of equal indexed words over all of A and B, sorted by StartA: a window's
    // runs are these cut to the window. Every run of _run_floor words or more is here.
    std::vector<MatchingBlock> _long_runs;
    std::size_t _kept_runs = DEFAULT_KEPT_RUNS;
    qsizetype _run_floor = 1;
    qsizetype _longest_run = 0;
    QList<MatchingBlock> _blocks;
};
