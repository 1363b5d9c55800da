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

// The earlier sentences a new one may repeat. Only checkable sentences with the same figures
// can make the same claim, so they are kept apart by their figures; and where only the word
// rules decide, a sentence is compared with just the earlier ones that share a stem with it,
// so a long text costs about as many comparisons as it has sentences, not their square.
void SaidSentences::add(MeaningSentence Sentence, int Owner) {
    if (!Sentence.IsCheckable) {
        return;
    }
    Group& Same = _groups[Sentence.Figures.join(u'\x1f')];
    const qsizetype Index = Same.Sentences.size();
    if (!_is_every_pair_compared) {
        for (const quint64 Stem : Sentence.StemHashes) {
            Same.ByStem[Stem] << Index;
        }
    }
    Same.Sentences << std::move(Sentence);
    Same.Owners << Owner;
    ++_size;
}

bool SaidSentences::any_of(const MeaningSentence& Sentence, const std::function<bool(const MeaningSentence&)>& Compare,
                           std::optional<int> SkippedOwner) const {
    if (!Sentence.IsCheckable) {
        return false;
    }
    const auto Found = _groups.constFind(Sentence.Figures.join(u'\x1f'));
    if (Found == _groups.cend()) {
        return false;
    }
    const Group& Same = *Found;
    const auto Try = [&](qsizetype Index) {
        return (!SkippedOwner || Same.Owners.at(Index) != *SkippedOwner) && Compare(Same.Sentences.at(Index));
    };
    if (_is_every_pair_compared) {
        for (qsizetype Index = 0; Index < Same.Sentences.size(); ++Index) {
            if (Try(Index)) {
                return true;
            }
        }
        return false;
    }
    QSet<qsizetype> Tried;
    for (const quint64 Stem : Sentence.StemHashes) {
        const auto Sharing = Same.ByStem.constFind(Stem);
        if (Sharing == Same.ByStem.cend()) {
            continue;
        }
        for (const qsizetype Index : *Sharing) {
            if (!Tried.contains(Index)) {
                Tried.insert(Index);
                if (Try(Index)) {
                    return true;
                }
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
