#pragma once

// The meaning check: no two sentences of a proposal may say the same thing.
//
// The lexical rule compares stemmed content words and figures: different figures are
// different claims; the same figures and a fair share of the same words, or a large share
// of the same words, are the same claim. The embedding checker adds the cosine of the two
// sentences' embeddings from the local model, for paraphrases that share few words; it
// fetches vectors only in prepare() (on a worker thread) and answers every comparison
// from its cache, so a comparison never waits on the model. MeaningCheckerFactory makes
// the right checker for the callback it is given.

#include <QHash>
#include <QList>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "services/quality/filed_chains.h"
#include "utils/sorted_overlap.h"

// Stemmed-word share that makes two sentences with the same non-empty figures one claim.
inline constexpr double SAME_FIGURES_SHARE = 0.45;
// Absolute floor of the cosine of two sentences with the same meaning.
inline constexpr double SAME_MEANING_COSINE = 0.92;
// How far above the document's typical cosine (its baseline) the cosine must sit.
inline constexpr double SAME_MEANING_MARGIN = 0.06;
// Cosine at or above which shared vocabulary is not needed.
inline constexpr double STRICT_COSINE = 0.97;
// Shared-word share at or above which a cosine between the threshold and STRICT_COSINE
// suffices.
inline constexpr double MIN_SHARED_WORDS = 0.2;
// Most cached vectors before the cache is emptied.
inline constexpr int MAX_CACHE = 4000;

// The embedding callback: one vector per text, in order, or none when it cannot embed.
// It may block on the network and may throw; both count as a failed batch.
using EmbedFn = std::function<std::optional<QList<QList<double>>>(const QStringList& Texts)>;

// The stemmed content words of Sentence; words made only of digits are left out.
QSet<QString> stemmed_words(const QString& Sentence);
// The figures of Sentence ("1,200" gives "1200"; "12." gives "12").
QSet<QString> figures_in(const QString& Sentence);

// What the comparisons need of one sentence, worked out once: a caller comparing many
// pairs analyses each sentence once and compares the analyses.
struct MeaningSentence {
    QString Text;
    bool IsCheckable = false;
    QStringList Figures;        // sorted, distinct
    QList<quint64> StemHashes;  // 64-bit hashes of the distinct stems, sorted
    QString Key;                // the sentence's cache key
};

// Sentences said before, each analysed once and kept apart by its figures and (unless the
// model may match any two) filed by its stems, so that finding whether a new sentence
// repeats one of them costs about the sentences it could repeat, not all of them. Each
// carries the number of its owner, which a lookup may pass over. Not locked: the holder
// guards it; lookups change nothing, so several threads may look up at once.
class SaidSentences {
public:
    // Which sentences a lookup hands to its comparison, besides having the same figures.
    enum class Lookup {
        EveryPair,   // every one: the model may match two that share no stem
        SharedStem,  // those that share a stem with the new sentence
        // Those whose share of stems can reach NEAR_DUPLICATE_SHARE (SAME_FIGURES_SHARE with
        // figures): the word rules alone decide, so the comparison says no to every other.
        WordShare,
    };

    explicit SaidSentences(Lookup Way) : _way(Way) {}

    void add(MeaningSentence Sentence, int Owner = -1);
    // Whether Compare holds for one of the sentences that could make Sentence's claim,
    // passing over those of SkippedOwner. Looked, when given, grows by the sentences looked
    // at on the way.
    bool any_of(const MeaningSentence& Sentence, const std::function<bool(const MeaningSentence&)>& Compare,
                std::optional<int> SkippedOwner = std::nullopt, qint64* Looked = nullptr) const;
    qsizetype size() const { return _sentences.size(); }

private:
    // The least share of stems with which a sentence of these figures can repeat another;
    // 0.0 when any shared stem may do.
    double _least_share(const QStringList& Figures) const;
    // The stems of Sentence as ranks, sorted: stems never filed rank first of all (as
    // INT_MIN), then the stems numbered since the last ranking in the order numbered, then
    // the ranked ones, rarest first.
    QList<int> _ranked(const MeaningSentence& Sentence) const;
    void _file(int Index);
    void _rank_again();

    Lookup _way = Lookup::SharedStem;
    QList<MeaningSentence> _sentences;
    QList<int> _owners;
    QList<int> _groups;                  // sentence -> the number of its figures' group
    QHash<QString, int> _group_numbers;  // figures joined -> group number
    QList<QList<int>> _members;          // group -> its sentences (every pair compared)
    QHash<quint64, int> _stem_numbers;   // stem hash -> its number
    QList<int> _stem_counts;             // stem number -> the sentences that hold it
    QList<int> _rank;                    // stem number -> rank, for the numbers ranked
    qsizetype _ranked_count = 0;         // the sentences when the stems were ranked
    // The sentences filed under each (group, stem rank, the stem's place among the
    // sentence's ranked stems; 0 where any shared stem may do), newest first.
    struct FilingKey {
        int Group = 0;
        int Rank = 0;
        int Place = 0;
        friend bool operator==(const FilingKey&, const FilingKey&) = default;
        friend size_t qHash(const FilingKey& Key, size_t Seed = 0) noexcept {
            return qHashMulti(Seed, Key.Group, Key.Rank, Key.Place);
        }
    };
    FiledChains<FilingKey> _filed;
};

class MeaningChecker {
public:
    MeaningChecker() = default;
    MeaningChecker(const MeaningChecker&) = delete;
    MeaningChecker& operator=(const MeaningChecker&) = delete;
    virtual ~MeaningChecker() = default;

    // Gets ready to compare these sentences (the embedding checker fetches their vectors
    // here). Call it on a worker thread; the base does nothing.
    virtual void prepare(const QStringList& Sentences);

    static MeaningSentence analyse(const QString& Sentence);

    // Whether the two sentences make the same claim: both must carry enough content words
    // and the same figures; then a shared stemmed-word share of NEAR_DUPLICATE_SHARE (or
    // SAME_FIGURES_SHARE when they carry figures) decides yes, else the model rule decides.
    bool is_same_meaning(const QString& Sentence, const QString& Other) const;
    bool is_same_meaning(const MeaningSentence& Sentence, const MeaningSentence& Other) const;

    // Every sentence that says what an earlier one (in Text or in Earlier) said is removed,
    // line by line; a line that had a sentence keeps at least its first. Returns the text
    // and the removed sentences in order of removal.
    std::pair<QString, QStringList> drop_repeats(const QString& Text, const QStringList& Earlier = {}) const;
    // The same, with the sentences of Said (but SkippedOwner's) counted as said before too.
    std::pair<QString, QStringList> drop_repeats(const QString& Text, const QStringList& Earlier,
                                                 const SaidSentences& Said, std::optional<int> SkippedOwner) const;
    // An empty store of said sentences that compares as this checker does.
    SaidSentences said_sentences() const;

protected:
    // The model's say on a pair the word rules did not find the same; the base says no.
    virtual bool is_same_by_model(const MeaningSentence& Sentence, const MeaningSentence& Other, double Shared) const;
    // Whether is_same_by_model may say yes to a pair that shares no stem or too few; when it
    // cannot, drop_repeats compares a sentence only with the earlier ones that share stems.
    virtual bool may_match_without_shared_words() const;
    // Whether is_same_by_model says no to every pair, so that the word rules alone decide
    // and drop_repeats compares a sentence only with the earlier ones whose share of stems
    // can reach theirs. A checker that overrides is_same_by_model overrides this too.
    virtual bool is_decided_by_words() const;
};

// The word rules alone.
class LexicalMeaningChecker : public MeaningChecker {};

class EmbeddingMeaningChecker : public MeaningChecker {
public:
    explicit EmbeddingMeaningChecker(EmbedFn Embed);

    // Embeds, in one call of the callback, the checkable sentences not cached yet (each
    // text once). A failed batch makes the checker unavailable for good; prepare() never
    // throws.
    void prepare(const QStringList& Sentences) override;

    // The mean cosine of every pair of sentences counted so far (0.0 before the first).
    double baseline() const;
    // Entries in the vector cache.
    qsizetype cache_size() const;

    // False from the first failed batch on; read and written without the lock.
    std::atomic<bool> IsAvailable{true};

protected:
    bool is_same_by_model(const MeaningSentence& Sentence, const MeaningSentence& Other, double Shared) const override;
    bool may_match_without_shared_words() const override;
    bool is_decided_by_words() const override;

private:
    using SharedVector = std::shared_ptr<const QList<double>>;

    // Adds the pairs of the first 40 usable vectors to the baseline; the caller holds _lock.
    void update_baseline(const QList<QList<double>>& Vectors);

    const EmbedFn _embed;
    // Guards _cache, _baseline_sum and _baseline_count. Never held while calling out or while
    // taking it again: cached vectors are immutable shared values, so one fetched under
    // the lock stays valid after it is released, even if the cache is emptied meanwhile.
    mutable QMutex _lock;
    QHash<QString, SharedVector> _cache;
    double _baseline_sum = 0.0;
    qint64 _baseline_count = 0;
};

class MeaningCheckerFactory {
public:
    // The embedding checker when a callback is given, the lexical checker otherwise.
    static std::unique_ptr<MeaningChecker> create(const EmbedFn& Embed = nullptr);
};

// The building blocks, exposed for the tests.
namespace sentence_meaning_detail {

QString stem(const QString& Word);
// Shared divided by all words of either set; 0.0 when either is empty.
double overlap(const QSet<QString>& A, const QSet<QString>& B);
bool is_checkable(const QString& Sentence);
// SHA-1 (lower-case hex) of the sentence's a-z and 0-9 runs, lower-cased and joined by
// single spaces: texts that differ only in case, punctuation or spacing share it.
QString key(const QString& Sentence);
// The unit-length copy of Vector; empty when it is empty, all zeros or not all finite.
QList<double> normalise(const QList<double>& Vector);
// The plain dot product; 0.0 when the lengths differ.
double dot(const QList<double>& A, const QList<double>& B);

using ::sorted_overlap;

}  // namespace sentence_meaning_detail
