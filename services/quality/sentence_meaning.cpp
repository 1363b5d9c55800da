#include "services/quality/sentence_meaning.h"

#include <QCryptographicHash>
#include <QHash>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <numeric>

#include "services/quality/proposal_house_rules.h"
#include "utils/text_patterns.h"

namespace {

const QStringList& suffixes() {
    static const QStringList Suffixes = {"ations", "ation", "ings", "ing", "edly", "ies", "ied", "ed", "es", "ly", "s"};
    return Suffixes;
}

const QRegularExpression& figure_pattern() {
    static const QRegularExpression Pattern = unicode_pattern(QStringLiteral("\\d[\\d,]*(?:\\.\\d+)?"));
    return Pattern;
}

bool is_ascii_digits(const QString& Word) {
    return !Word.isEmpty() && std::all_of(Word.cbegin(), Word.cend(), [](QChar Character) {
        return Character.unicode() >= u'0' && Character.unicode() <= u'9';
    });
}

QStringList sorted(const QSet<QString>& Words) {
    QStringList List(Words.cbegin(), Words.cend());
    std::sort(List.begin(), List.end());
    return List;
}

// A stem as a 64-bit value: comparing two sentences then compares numbers, not texts. Two
// distinct stems of one document share a value with a chance of about one in 10^11.
quint64 stem_hash(const QString& Stem) {
    return static_cast<quint64>(qHash(Stem, 0x5bd1e995U));
}

}  // namespace

namespace sentence_meaning_detail {

QString stem(const QString& Word) {
    if (Word.size() <= 4 || is_ascii_digits(Word)) {
        return Word;
    }
    for (const QString& Suffix : suffixes()) {
        if (Word.endsWith(Suffix) && Word.size() - Suffix.size() >= 3) {
            QString Stem = Word.left(Word.size() - Suffix.size());
            if (Suffix == QLatin1String("ies") || Suffix == QLatin1String("ied")) {
                Stem += u'y';
            }
            return Stem;
        }
    }
    return Word;
}

double overlap(const QSet<QString>& A, const QSet<QString>& B) {
    if (A.isEmpty() || B.isEmpty()) {
        return 0.0;
    }
    const qsizetype Shared = std::count_if(A.cbegin(), A.cend(), [&](const QString& Word) { return B.contains(Word); });
    return static_cast<double>(Shared) / static_cast<double>(A.size() + B.size() - Shared);
}

bool is_checkable(const QString& Sentence) {
    return content_words(Sentence).size() >= MIN_DUPLICATE_WORDS;
}

QString key(const QString& Sentence) {
    const QString Lower = Sentence.toLower();
    QString Joined;
    Joined.reserve(Lower.size());
    bool IsInRun = false;
    for (const QChar Character : Lower) {
        const char16_t Code = Character.unicode();
        if ((Code >= u'a' && Code <= u'z') || (Code >= u'0' && Code <= u'9')) {
            if (!IsInRun && !Joined.isEmpty()) {
                Joined += u' ';
            }
            Joined += Character;
            IsInRun = true;
        } else {
            IsInRun = false;
        }
    }
    return QString::fromLatin1(QCryptographicHash::hash(Joined.toUtf8(), QCryptographicHash::Sha1).toHex());
}

QList<double> normalise(const QList<double>& Vector) {
    double SumOfSquares = 0.0;
    for (const double Value : Vector) {
        if (!std::isfinite(Value)) {
            return {};
        }
        SumOfSquares += Value * Value;
    }
    const double Length = std::sqrt(SumOfSquares);
    if (Length == 0.0 || !std::isfinite(Length)) {
        return {};
    }
    QList<double> Unit;
    Unit.reserve(Vector.size());
    for (const double Value : Vector) {
        Unit << Value / Length;
    }
    return Unit;
}

double dot(const QList<double>& A, const QList<double>& B) {
    if (A.size() != B.size()) {
        return 0.0;
    }
    double Sum = 0.0;
    for (qsizetype Index = 0; Index < A.size(); ++Index) {
        Sum += A.at(Index) * B.at(Index);
    }
    return Sum;
}

}  // namespace sentence_meaning_detail

QSet<QString> stemmed_words(const QString& Sentence) {
    QSet<QString> Stems;
    for (const QString& Word : content_words(Sentence)) {
        if (!is_ascii_digits(Word)) {
            Stems.insert(sentence_meaning_detail::stem(Word));
        }
    }
    return Stems;
}

QSet<QString> figures_in(const QString& Sentence) {
    QSet<QString> Figures;
    QRegularExpressionMatchIterator Matches = figure_pattern().globalMatch(Sentence);
    while (Matches.hasNext()) {
        QString Figure = Matches.next().captured(0);
        Figure.remove(u',');
        Figures.insert(Figure);
    }
    return Figures;
}

// ---- MeaningChecker --------------------------------------------------------------------

void MeaningChecker::prepare(const QStringList& /*Sentences*/) {}

MeaningSentence MeaningChecker::analyse(const QString& Sentence) {
    MeaningSentence Analysed;
    Analysed.Text = Sentence;
    const QSet<QString> Words = content_words(Sentence);
    Analysed.IsCheckable = Words.size() >= MIN_DUPLICATE_WORDS;
    QSet<quint64> Stems;
    for (const QString& Word : Words) {
        if (!is_ascii_digits(Word)) {
            Stems.insert(stem_hash(sentence_meaning_detail::stem(Word)));
        }
    }
    Analysed.StemHashes = QList<quint64>(Stems.cbegin(), Stems.cend());
    std::sort(Analysed.StemHashes.begin(), Analysed.StemHashes.end());
    Analysed.Figures = sorted(figures_in(Sentence));
    Analysed.Key = sentence_meaning_detail::key(Sentence);
    return Analysed;
}

bool MeaningChecker::is_same_meaning(const QString& Sentence, const QString& Other) const {
    return is_same_meaning(analyse(Sentence), analyse(Other));
}

bool MeaningChecker::is_same_meaning(const MeaningSentence& Sentence, const MeaningSentence& Other) const {
    if (!Sentence.IsCheckable || !Other.IsCheckable) {
        return false;
    }
    if (Sentence.Figures != Other.Figures) {
        return false;
    }
    const double Shared = sentence_meaning_detail::sorted_overlap(Sentence.StemHashes, Other.StemHashes);
    if (Shared >= NEAR_DUPLICATE_SHARE) {
        return true;
    }
    if (!Sentence.Figures.isEmpty() && Shared >= SAME_FIGURES_SHARE) {
        return true;
    }
    return is_same_by_model(Sentence, Other, Shared);
}

bool MeaningChecker::is_same_by_model(const MeaningSentence& /*Sentence*/, const MeaningSentence& /*Other*/,
                                      double /*Shared*/) const {
    return false;
}

bool MeaningChecker::may_match_without_shared_words() const {
    return false;
}

bool MeaningChecker::is_decided_by_words() const {
    return true;
}

SaidSentences MeaningChecker::said_sentences() const {
    if (may_match_without_shared_words()) {
        return SaidSentences(SaidSentences::Lookup::EveryPair);
    }
    return SaidSentences(is_decided_by_words() ? SaidSentences::Lookup::WordShare : SaidSentences::Lookup::SharedStem);
}

// The earlier sentences a new one may repeat. Only checkable sentences with the same figures
// can make the same claim, so they are kept apart by their figures. Where the model may not
// match two sentences that share no stem, each is filed under (its figures, a stem) for the
// first of its stems in one fixed order, rarest first: two sentences whose share reaches a
// share s hold a stem in common among the first |stems| - ceil(s * |stems|) + 1 of each, so a
// lookup walks only the sentences filed under its own first stems. Where the word rules
// alone decide, those are few (a stem every section uses is seldom among a sentence's
// first), and each is filed under its place too, so that only the places from which the
// share can still be reached are walked. Where the model may match any two that share a
// stem, every stem is a first one.
namespace {

// The fewest of Size stems that make Share of them; the allowance keeps a product such as
// 0.45 * 20 that lands a hair above a whole number from asking for one more.
qsizetype least_stems(double Share, qsizetype Size) {
    return static_cast<qsizetype>(std::ceil(Share * static_cast<double>(Size) - 1e-9));
}

// How many of a sentence's first stems it is filed and looked up by.
qsizetype first_stems(double Share, qsizetype Size) {
    return std::min(Size, Size - least_stems(Share, Size) + 1);
}

// The fewest shared stems with which two sentences of Sum stems together reach Share:
// Shared / (Sum - Shared) >= Share holds exactly when Shared reaches Share / (1 + Share)
// of Sum.
qsizetype shared_needed(double Share, qsizetype Sum) {
    return least_stems(Share / (1.0 + Share), Sum);
}

constexpr int NEVER_FILED = std::numeric_limits<int>::min();

}  // namespace

double SaidSentences::_least_share(const QStringList& Figures) const {
    if (_way != Lookup::WordShare) {
        return 0.0;
    }
    // is_same_meaning's word rules: the lower share suffices with figures.
    return Figures.isEmpty() ? NEAR_DUPLICATE_SHARE : std::min(NEAR_DUPLICATE_SHARE, SAME_FIGURES_SHARE);
}

QList<int> SaidSentences::_ranked(const MeaningSentence& Sentence) const {
    const auto Known = static_cast<int>(_rank.size());
    QList<int> Ranks;
    Ranks.reserve(Sentence.StemHashes.size());
    for (const quint64 Stem : Sentence.StemHashes) {
        const auto Found = _stem_numbers.constFind(Stem);
        if (Found == _stem_numbers.cend()) {
            Ranks << NEVER_FILED;
        } else if (*Found < Known) {
            Ranks << _rank.at(*Found);
        } else {
            Ranks << *Found - Known + NEVER_FILED + 1;
        }
    }
    std::sort(Ranks.begin(), Ranks.end());
    return Ranks;
}

void SaidSentences::_file(int Index) {
    const MeaningSentence& Sentence = _sentences.at(Index);
    const QList<int> Ranks = _ranked(Sentence);
    const double Share = _least_share(Sentence.Figures);
    const qsizetype First = first_stems(Share, Ranks.size());
    for (qsizetype Place = 0; Place < First; ++Place) {
        _filed.file(FilingKey{_groups.at(Index), Ranks.at(Place), Share > 0.0 ? static_cast<int>(Place) : 0}, Index);
    }
}

void SaidSentences::_rank_again() {
    // Stems first met after a ranking rank before every ranked stem, as not met then; ranking
    // again each time the sentences have doubled keeps the common ones last at a cost that
    // stays a share of the sentences filed.
    QList<int> Order(_stem_counts.size());
    std::iota(Order.begin(), Order.end(), 0);
    std::stable_sort(Order.begin(), Order.end(),
                     [this](int Left, int Right) { return _stem_counts.at(Left) < _stem_counts.at(Right); });
    _rank.resize(Order.size());
    for (qsizetype Rank = 0; Rank < Order.size(); ++Rank) {
        _rank[Order.at(Rank)] = static_cast<int>(Rank);
    }
    _filed.clear();
    for (qsizetype Index = 0; Index < _sentences.size(); ++Index) {
        _file(static_cast<int>(Index));
    }
    _ranked_count = _sentences.size();
}

void SaidSentences::add(MeaningSentence Sentence, int Owner) {
    if (!Sentence.IsCheckable) {
        return;
    }
    const QString Figures = Sentence.Figures.join(u'\x1f');
    int Group = _group_numbers.value(Figures, -1);
    if (Group < 0) {
        Group = static_cast<int>(_group_numbers.size());
        _group_numbers.insert(Figures, Group);
        if (_way == Lookup::EveryPair) {
            _members.append(QList<int>());
        }
    }
    const auto Index = static_cast<int>(_sentences.size());
    _sentences << std::move(Sentence);
    _owners << Owner;
    _groups << Group;
    if (_way == Lookup::EveryPair) {
        _members[Group] << Index;
        return;
    }
    for (const quint64 Stem : _sentences.last().StemHashes) {
        const auto Found = _stem_numbers.constFind(Stem);
        if (Found == _stem_numbers.cend()) {
            _stem_numbers.insert(Stem, static_cast<int>(_stem_counts.size()));
            _stem_counts << 1;
        } else {
            ++_stem_counts[*Found];
        }
    }
    if (_sentences.size() > 2 * _ranked_count) {
        _rank_again();
    } else {
        _file(Index);
    }
}

bool SaidSentences::any_of(const MeaningSentence& Sentence, const std::function<bool(const MeaningSentence&)>& Compare,
                           std::optional<int> SkippedOwner, qint64* Looked) const {
    if (!Sentence.IsCheckable) {
        return false;
    }
    const int Group = _group_numbers.value(Sentence.Figures.join(u'\x1f'), -1);
    if (Group < 0) {
        return false;
    }
    const auto Try = [&](int Index) {
        return (!SkippedOwner || _owners.at(Index) != *SkippedOwner) && Compare(_sentences.at(Index));
    };
    if (_way == Lookup::EveryPair) {
        const QList<int>& Members = _members.at(Group);
        if (Looked) {
            *Looked += Members.size();
        }
        return std::any_of(Members.cbegin(), Members.cend(), Try);
    }
    const double Share = _least_share(Sentence.Figures);
    const QList<int> Ranks = _ranked(Sentence);
    const qsizetype Size = Ranks.size();
    QSet<int> Tried;
    // Walks the sentences filed under Key that pass Fits.
    const auto Walk = [&](const FilingKey& Key, const auto& Fits) {
        for (int Entry = _filed.latest(Key); Entry >= 0; Entry = _filed.next(Entry)) {
            if (Looked) {
                ++*Looked;
            }
            const int Index = _filed.item(Entry);
            if (!Fits(_sentences.at(Index).StemHashes.size()) || Tried.contains(Index)) {
                continue;
            }
            Tried.insert(Index);
            if (Try(Index)) {
                return true;
            }
        }
        return false;
    };
    if (Share <= 0.0) {
        // Any shared stem may do: every stem is filed, at place 0.
        for (const int Rank : Ranks) {
            if (Rank != NEVER_FILED && Walk(FilingKey{Group, Rank, 0}, [](qsizetype) { return true; })) {
                return true;
            }
        }
        return false;
    }
    // A sentence of another size than these cannot reach the share even if every stem of the
    // shorter one were shared.
    const qsizetype Smallest = least_stems(Share, Size);
    const auto Largest = static_cast<qsizetype>(std::floor(static_cast<double>(Size) / Share + 1e-9));
    qsizetype Widest = Largest;  // the largest other size still possible at this place
    for (qsizetype Here = 0; Here < first_stems(Share, Size); ++Here) {
        // With the first shared stem at Here here and at Place there, at most one plus the
        // shorter rest can be shared, which rules out the larger sizes as Here grows and the
        // later places there.
        while (Widest >= Smallest && Size - Here < shared_needed(Share, Size + Widest)) {
            --Widest;
        }
        if (Widest < Smallest) {
            break;
        }
        if (Ranks.at(Here) == NEVER_FILED) {
            continue;
        }
        const qsizetype LastPlace =
            std::min(Widest - shared_needed(Share, Size + Widest), first_stems(Share, Widest) - 1);
        for (qsizetype Place = 0; Place <= LastPlace; ++Place) {
            const auto Fits = [&](qsizetype OtherSize) {
                return OtherSize >= Smallest && OtherSize <= Widest &&
                       OtherSize - Place >= shared_needed(Share, Size + OtherSize);
            };
            if (Walk(FilingKey{Group, Ranks.at(Here), static_cast<int>(Place)}, Fits)) {
                return true;
            }
        }
    }
    return false;
}

std::pair<QString, QStringList> MeaningChecker::drop_repeats(const QString& Text, const QStringList& Earlier) const {
    return drop_repeats(Text, Earlier, said_sentences(), std::nullopt);
}

std::pair<QString, QStringList> MeaningChecker::drop_repeats(const QString& Text, const QStringList& Earlier,
                                                             const SaidSentences& Said,
                                                             std::optional<int> SkippedOwner) const {
    SaidSentences Seen = said_sentences();
    for (const QString& EarlierText : Earlier) {
        for (const QString& Sentence : split_sentences(EarlierText)) {
            Seen.add(analyse(Sentence));
        }
    }
    QStringList Removed;
    QStringList Lines = Text.split(u'\n');
    for (QString& Line : Lines) {
        const QStringList Sentences = split_sentences(Line);
        if (Sentences.isEmpty()) {
            continue;
        }
        QStringList Kept;
        for (const QString& Sentence : Sentences) {
            MeaningSentence Analysed = analyse(Sentence);
            const auto IsSame = [&](const MeaningSentence& Other) { return is_same_meaning(Analysed, Other); };
            const bool IsRepeat = Seen.any_of(Analysed, IsSame) || Said.any_of(Analysed, IsSame, SkippedOwner);
            if (IsRepeat) {
                Removed << Sentence;
            } else {
                Kept << Sentence;
                Seen.add(std::move(Analysed));
            }
        }
        if (Kept.isEmpty()) {
            Kept << Sentences.first();
            Removed.removeAt(Removed.indexOf(Sentences.first()));
        }
        Line = Kept.join(u' ');
    }
    return {Lines.join(u'\n'), Removed};
}

// ---- EmbeddingMeaningChecker -----------------------------------------------------------

EmbeddingMeaningChecker::EmbeddingMeaningChecker(EmbedFn EmbedCallback) : _embed(std::move(EmbedCallback)) {}

void EmbeddingMeaningChecker::prepare(const QStringList& Sentences) {
    if (!IsAvailable.load()) {
        return;
    }
    QStringList Missing;
    {
        QSet<QString> Taken;
        const QMutexLocker Locker(&_lock);
        for (const QString& Sentence : Sentences) {
            if (Taken.contains(Sentence) || !sentence_meaning_detail::is_checkable(Sentence) ||
                _cache.contains(sentence_meaning_detail::key(Sentence))) {
                continue;
            }
            Taken.insert(Sentence);
            Missing << Sentence;
        }
    }
    if (Missing.isEmpty()) {
        return;
    }
    std::optional<QList<QList<double>>> Vectors;
    try {
        Vectors = _embed(Missing);
    } catch (const std::exception&) {
        Vectors.reset();
    }
    if (!Vectors || Vectors->isEmpty() || Vectors->size() != Missing.size()) {
        IsAvailable.store(false);
        return;
    }
    QList<QList<double>> Normalised;
    Normalised.reserve(Vectors->size());
    for (const QList<double>& Vector : *Vectors) {
        Normalised << sentence_meaning_detail::normalise(Vector);
    }
    const QMutexLocker Locker(&_lock);
    if (_cache.size() + Missing.size() > MAX_CACHE) {
        _cache.clear();
    }
    for (qsizetype Index = 0; Index < Missing.size(); ++Index) {
        if (!Normalised.at(Index).isEmpty()) {
            _cache.insert(sentence_meaning_detail::key(Missing.at(Index)),
                          std::make_shared<const QList<double>>(Normalised.at(Index)));
        }
    }
    update_baseline(Normalised);
}

void EmbeddingMeaningChecker::update_baseline(const QList<QList<double>>& Vectors) {
    QList<const QList<double>*> Usable;
    for (const QList<double>& Vector : Vectors) {
        if (!Vector.isEmpty() && Usable.size() < 40) {
            Usable << &Vector;
        }
    }
    for (qsizetype First = 0; First < Usable.size(); ++First) {
        for (qsizetype Second = First + 1; Second < Usable.size(); ++Second) {
            _baseline_sum += sentence_meaning_detail::dot(*Usable.at(First), *Usable.at(Second));
            ++_baseline_count;
        }
    }
}

double EmbeddingMeaningChecker::baseline() const {
    const QMutexLocker Locker(&_lock);
    return _baseline_count == 0 ? 0.0 : _baseline_sum / static_cast<double>(_baseline_count);
}

qsizetype EmbeddingMeaningChecker::cache_size() const {
    const QMutexLocker Locker(&_lock);
    return _cache.size();
}

bool EmbeddingMeaningChecker::may_match_without_shared_words() const {
    return IsAvailable.load();
}

bool EmbeddingMeaningChecker::is_decided_by_words() const {
    return false;
}

bool EmbeddingMeaningChecker::is_same_by_model(const MeaningSentence& Sentence, const MeaningSentence& Other,
                                               double Shared) const {
    SharedVector A;
    SharedVector B;
    {
        const QMutexLocker Locker(&_lock);
        A = _cache.value(Sentence.Key);
        B = _cache.value(Other.Key);
    }
    if (!A || !B || A->isEmpty() || B->isEmpty()) {
        return false;
    }
    const double Cosine = sentence_meaning_detail::dot(*A, *B);
    const double Threshold = std::max(SAME_MEANING_COSINE, baseline() + SAME_MEANING_MARGIN);
    if (Cosine < Threshold) {
        return false;
    }
    return Cosine >= STRICT_COSINE || Shared >= MIN_SHARED_WORDS;
}

std::unique_ptr<MeaningChecker> MeaningCheckerFactory::create(const EmbedFn& EmbedCallback) {
    if (!EmbedCallback) {
        return std::make_unique<LexicalMeaningChecker>();
    }
    return std::make_unique<EmbeddingMeaningChecker>(EmbedCallback);
}
