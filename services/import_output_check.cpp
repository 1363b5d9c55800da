#include "services/import_output_check.h"

#include <QRegularExpression>
#include <algorithm>
#include <chrono>
#include <cmath>

#include "services/import_matcher.h"
#include "services/proposal_house_rules.h"
#include "services/sentence_meaning.h"
#include "utils/text_utils.h"

namespace {

// Below this many words a paragraph reply is too short, and the document check treats a
// paragraph as a line.
constexpr int MIN_PARAGRAPH_WORDS = 8;
// Largest accepted share of non-Latin letters.
constexpr double NON_LATIN_SHARE = 0.15;
// Share of shared word runs from which a section repeats another.
constexpr double DUPLICATE_SHARE = 0.5;
// Words in one run of the duplicate test.
constexpr int SHINGLE_WORDS = 8;

const QRegularExpression& meta_pattern() {
    static const QRegularExpression Pattern = unicode_pattern(
        QStringLiteral("^\\s*(?:sure|certainly|of course|okay|ok|here(?:'s| is| are)|below is|"
                       "i (?:have|will|can|cannot|can't|am))\\b|\\bas an ai\\b|\\blanguage model\\b|"
                       "^\\s*(?:note|paragraph \\d+|output|answer|response|rewritten)\\s*:|\\bi hope this helps\\b|"
                       "\\blet me know\\b"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
    return Pattern;
}

const QRegularExpression& placeholder_pattern() {
    static const QRegularExpression Pattern = unicode_pattern(
        QStringLiteral("\\[[^\\]\\n]{0,40}(?:insert|name|date|amount|xx+|tbd|enter|add)[^\\]\\n]{0,40}\\]|"
                       "\\{[^}\\n]{1,40}\\}|<[a-z][^>\\n]{0,40}>|_{3,}|\\.{4,}|\u2026{2,}|\\bX{3,}\\b|\\bTBD\\b|"
                       "\\blorem ipsum\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return Pattern;
}

const QRegularExpression& markdown_pattern() {
    static const QRegularExpression Pattern = unicode_pattern(
        QStringLiteral("\\*\\*|__|```|^#{1,6}\\s|^\\s*>\\s"), QRegularExpression::MultilineOption);
    return Pattern;
}

const QRegularExpression& sentence_end_pattern() {
    static const QRegularExpression Pattern =
        unicode_pattern(QStringLiteral("[.!?:;)\\]\"'\u201D\u2019%]\\s*$"));
    return Pattern;
}

const QRegularExpression& word_pattern() {
    static const QRegularExpression Pattern = unicode_pattern(QStringLiteral("[A-Za-z0-9\u00C0-\u024F']+"));
    return Pattern;
}

const QRegularExpression& reply_sentence_split() {
    static const QRegularExpression Pattern = unicode_pattern(QStringLiteral("(?<=[.!?])\\s+"));
    return Pattern;
}

QStringList words_of(const QString& Text) {
    QStringList Words;
    QRegularExpressionMatchIterator Matches = word_pattern().globalMatch(Text);
    while (Matches.hasNext()) {
        Words << Matches.next().captured(0);
    }
    return Words;
}

int word_count(const QString& Text) {
    int Count = 0;
    QRegularExpressionMatchIterator Matches = word_pattern().globalMatch(Text);
    while (Matches.hasNext()) {
        Matches.next();
        ++Count;
    }
    return Count;
}

// The reply check's sentences: cut after ".", "!" or "?" and white space, trimmed.
QStringList reply_sentences(const QString& Text) {
    QStringList Sentences;
    for (const QString& Piece : Text.split(reply_sentence_split())) {
        const QString Sentence = trim_unicode(Piece);
        if (!Sentence.isEmpty()) {
            Sentences << Sentence;
        }
    }
    return Sentences;
}

// The comparison key of a sentence: its words, lower-cased, joined by single spaces.
QString normal_key(const QString& Text) {
    return words_of(Text.toLower()).join(u' ');
}

qsizetype code_points(const QString& Text) {
    qsizetype Count = 0;
    for (qsizetype Index = 0; Index < Text.size(); ++Index) {
        if (!(Text.at(Index).isLowSurrogate() && Index > 0 && Text.at(Index - 1).isHighSurrogate())) {
            ++Count;
        }
    }
    return Count;
}

int limit_max(const JsonValue& Max) {
    switch (Max.type()) {
        case JsonValue::Type::Null:
            return 0;
        case JsonValue::Type::Int:
        case JsonValue::Type::Double: {
            const double Value = Max.to_double();
            if (!std::isfinite(Value)) {
                throw OutputCheckError(QStringLiteral("A donor limit is not a whole number."));
            }
            return static_cast<int>(std::trunc(Value));
        }
        case JsonValue::Type::String: {
            const QString Text = trim_unicode(Max.to_string());
            if (Text.isEmpty()) {
                return 0;
            }
            bool IsNumber = false;
            const int Value = Text.toInt(&IsNumber);
            if (!IsNumber) {
                throw OutputCheckError(QStringLiteral("A donor limit \"%1\" is not a whole number.").arg(Text));
            }
            return Value;
        }
        case JsonValue::Type::Bool:
            return Max.to_bool() ? 1 : 0;
        default:
            throw OutputCheckError(QStringLiteral("A donor limit is not a whole number."));
    }
}

// The near-duplicate word rule over every earlier sentence at once: each sentence's
// content words are interned once, and an index from word to the earlier sentences that
// hold it finds the candidates that share any word, so a long document is not compared
// pair by pair.
class EarlierWordIndex {
public:
    // Whether Sentence near-duplicates any earlier sentence.
    bool repeats(const QSet<QString>& Words) {
        if (Words.size() < MIN_DUPLICATE_WORDS) {
            return false;
        }
        Touched.clear();
        for (const QString& Word : Words) {
            const auto Found = Ids.constFind(Word);
            if (Found == Ids.cend()) {
                continue;
            }
            for (const int Earlier : Postings.at(*Found)) {
                if (Counts[Earlier]++ == 0) {
                    Touched << Earlier;
                }
            }
        }
        bool IsRepeat = false;
        for (const int Earlier : Touched) {
            const int Shared = Counts[Earlier];
            Counts[Earlier] = 0;
            const int Union = static_cast<int>(Words.size()) + Sizes.at(Earlier) - Shared;
            if (!IsRepeat && static_cast<double>(Shared) / static_cast<double>(Union) >= NEAR_DUPLICATE_SHARE) {
                IsRepeat = true;
            }
        }
        return IsRepeat;
    }

    void add(const QSet<QString>& Words) {
        if (Words.size() < MIN_DUPLICATE_WORDS) {
            return;  // too short to be anyone's near-duplicate
        }
        const int Index = static_cast<int>(Sizes.size());
        Sizes << static_cast<int>(Words.size());
        Counts << 0;
        for (const QString& Word : Words) {
            auto Found = Ids.constFind(Word);
            if (Found == Ids.cend()) {
                Found = Ids.insert(Word, static_cast<int>(Postings.size()));
                Postings.append(QList<int>());
            }
            Postings[*Found] << Index;
        }
    }

private:
    QHash<QString, int> Ids;
    QList<QList<int>> Postings;
    QList<int> Sizes;
    QList<int> Counts;
    QList<int> Touched;
};

}  // namespace

// ---- output_problems -------------------------------------------------------------------

namespace output_check_detail {

double non_latin_share(const QString& Text) {
    qsizetype Letters = 0;
    qsizetype NonLatin = 0;
    for (const char32_t CodePoint : Text.toUcs4()) {
        switch (QChar::category(CodePoint)) {
            case QChar::Letter_Uppercase:
            case QChar::Letter_Lowercase:
            case QChar::Letter_Titlecase:
            case QChar::Letter_Modifier:
            case QChar::Letter_Other:
                ++Letters;
                if (CodePoint > 0x024F) {
                    ++NonLatin;
                }
                break;
            default:
                break;
        }
    }
    return Letters == 0 ? 0.0 : static_cast<double>(NonLatin) / static_cast<double>(Letters);
}

QSet<QString> shingles(const QString& Text, int Size) {
    const QStringList Words = words_of(Text.toLower());
    QSet<QString> Runs;
    for (qsizetype Start = 0; Start + Size <= Words.size(); ++Start) {
        Runs.insert(Words.mid(Start, Size).join(u' '));
    }
    return Runs;
}

int size_in(const QString& Text, const QString& Unit) {
    if (Unit == QLatin1String("characters")) {
        return static_cast<int>(code_points(Text));
    }
    if (Unit == QLatin1String("sentences")) {
        return static_cast<int>(split_sentences(Text).size());
    }
    return word_count(Text);
}

}  // namespace output_check_detail

QStringList output_problems(const QString& Reply, const QString& Kind) {
    const QString Text = trim_unicode(Reply);
    if (Text.isEmpty()) {
        return {P_MISSING};
    }
    QStringList Problems;
    if (meta_pattern().match(Text).hasMatch()) {
        Problems << P_META;
    }
    if (placeholder_pattern().match(Text).hasMatch()) {
        Problems << P_PLACEHOLDER;
    }
    if (markdown_pattern().match(Text).hasMatch()) {
        Problems << P_MARKDOWN;
    }
    if (output_check_detail::non_latin_share(Text) > NON_LATIN_SHARE) {
        Problems << P_LANGUAGE;
    }
    if (grant_meta_in(Text)) {
        Problems << P_GRANT_META;
    }
    if (plan_label_in(Text)) {
        Problems << P_PLAN_LABEL;
    }
    QSet<QString> Keys;
    for (const QString& Sentence : reply_sentences(Text)) {
        const QString Key = normal_key(Sentence);
        if (Key.count(u' ') + 1 >= 4 && !Key.isEmpty() && Keys.contains(Key)) {
            Problems << P_REPEATED;
            break;
        }
        Keys.insert(Key);
    }
    if (Kind == QLatin1String("paragraph")) {
        if (!sentence_end_pattern().match(Text).hasMatch()) {
            Problems << P_UNFINISHED;
        }
        if (word_count(Text) < MIN_PARAGRAPH_WORDS) {
            Problems << P_TOO_SHORT;
        }
    }
    return Problems;
}

// ---- DocumentCheck ---------------------------------------------------------------------

void DocumentCheck::add(const QString& SourceId, const QString& Problem) {
    for (auto& [Key, List] : Problems) {
        if (Key == SourceId) {
            if (!List.contains(Problem)) {
                List << Problem;
            }
            return;
        }
    }
    Problems.append({SourceId, QStringList{Problem}});
}

QStringList DocumentCheck::failing_sections() const {
    QStringList Keys;
    for (const auto& Entry : Problems) {
        if (Entry.first != DOCUMENT_KEY) {
            Keys << Entry.first;
        }
    }
    return Keys;
}

QStringList DocumentCheck::problems_of(const QString& SourceId) const {
    for (const auto& Entry : Problems) {
        if (Entry.first == SourceId) {
            return Entry.second;
        }
    }
    return {};
}

double monotonic_seconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// ---- check_written_document ------------------------------------------------------------

DocumentCheck check_written_document(const SectionParagraphs& Sections, const QList<SectionExpectation>& Expectations,
                                     const QStringList& HeadingOrder, const QStringList& ForeignNames,
                                     const ShingleHashes* SourceHashes, const AllowedFacts* Allowed,
                                     std::optional<double> Deadline, const QString& OrgName,
                                     const MeaningChecker* Meaning) {
    DocumentCheck Result;

    QStringList Expected;
    QSet<QString> WithHeading;
    for (const SectionExpectation& Expectation : Expectations) {
        if (!Expectation.Heading.isEmpty()) {
            Expected << Expectation.SourceId;
            WithHeading.insert(Expectation.SourceId);
        }
    }
    QStringList Present;
    for (const QString& SourceId : HeadingOrder) {
        if (WithHeading.contains(SourceId)) {
            Present << SourceId;
        }
    }
    if (Present != Expected) {
        Result.add(DOCUMENT_KEY, P_HEADING);
    }

    QHash<QString, qsizetype> SectionIndex;
    QList<QSet<QString>> ShinglesBySection;
    for (qsizetype Index = 0; Index < Sections.size(); ++Index) {
        ShinglesBySection << output_check_detail::shingles(Sections.at(Index).second.join(u' '), SHINGLE_WORDS);
    }
    // Sections are looked up by their first entry, as a map would hold them.
    for (qsizetype Index = Sections.size() - 1; Index >= 0; --Index) {
        SectionIndex.insert(Sections.at(Index).first, Index);
    }

    QList<MeaningSentence> EarlierMeanings;
    EarlierWordIndex EarlierWords;

    for (const SectionExpectation& Expectation : Expectations) {
        if (Deadline && monotonic_seconds() > *Deadline) {
            Result.IsTimedOut = true;
            return Result;
        }
        if (!Expectation.IsWritten) {
            continue;
        }
        const QString& SourceId = Expectation.SourceId;
        const auto Found = SectionIndex.constFind(SourceId);
        QStringList Paragraphs;
        if (Found != SectionIndex.cend()) {
            for (const QString& Paragraph : Sections.at(*Found).second) {
                if (!trim_unicode(Paragraph).isEmpty()) {
                    Paragraphs << Paragraph;
                }
            }
        }
        if (Paragraphs.isEmpty()) {
            if (Expectation.IsExpectedText) {
                Result.add(SourceId, P_MISSING);
            }
            continue;
        }
        const QString Text = Paragraphs.join(QStringLiteral("\n\n"));

        for (const QString& Paragraph : Paragraphs) {
            QString Kind = Expectation.Kind;
            if (Kind == QLatin1String("paragraph") && word_count(Paragraph) < MIN_PARAGRAPH_WORDS) {
                Kind = QStringLiteral("line");
            }
            for (const QString& Problem : output_problems(Paragraph, Kind)) {
                if (Problem != P_TOO_SHORT) {
                    Result.add(SourceId, Problem);
                }
            }
        }
        if (!ForeignNames.isEmpty() && !foreign_terms_in(Text, ForeignNames, Allowed).isEmpty()) {
            Result.add(SourceId, P_FOREIGN);
        }
        if (copies_source(Text, SourceHashes)) {
            Result.add(SourceId, P_COPY);
        }
        if (Expectation.LimitMax != 0 && Expectation.LimitUnit != QLatin1String("pages") &&
            Expectation.LimitUnit != QLatin1String("lines")) {
            const QString Unit = Expectation.LimitUnit.isEmpty() ? QStringLiteral("words") : Expectation.LimitUnit;
            if (output_check_detail::size_in(Text, Unit) > Expectation.LimitMax) {
                Result.add(SourceId, P_OVER_LIMIT);
            }
        }
        if (!OrgName.isEmpty() && count_name_mentions(Text, OrgName) > 1) {
            Result.add(SourceId, P_NAME_REPEATED);
        }

        QStringList Sentences;
        for (const QString& Paragraph : Paragraphs) {
            Sentences << split_sentences(Paragraph);
        }
        bool IsRepeat = false;
        if (Meaning != nullptr) {
            QList<MeaningSentence> Own;
            Own.reserve(Sentences.size());
            for (const QString& Sentence : Sentences) {
                Own << MeaningChecker::analyse(Sentence);
            }
            for (const MeaningSentence& Sentence : Own) {
                IsRepeat = std::any_of(EarlierMeanings.cbegin(), EarlierMeanings.cend(),
                                       [&](const MeaningSentence& Earlier) {
                                           return Meaning->is_same_meaning(Sentence, Earlier);
                                       });
                if (IsRepeat) {
                    break;
                }
            }
            EarlierMeanings << Own;
        } else {
            QList<QSet<QString>> Own;
            Own.reserve(Sentences.size());
            for (const QString& Sentence : Sentences) {
                Own << content_words(Sentence);
            }
            for (const QSet<QString>& Words : Own) {
                if (EarlierWords.repeats(Words)) {
                    IsRepeat = true;
                    break;
                }
            }
            for (const QSet<QString>& Words : Own) {
                EarlierWords.add(Words);
            }
        }
        if (IsRepeat) {
            Result.add(SourceId, P_REPEATS_EARLIER);
        }

        if (Found != SectionIndex.cend()) {
            const QSet<QString>& Own = ShinglesBySection.at(*Found);
            if (Own.size() >= 3) {
                for (qsizetype Other = 0; Other < Sections.size(); ++Other) {
                    const QSet<QString>& OtherShingles = ShinglesBySection.at(Other);
                    if (Sections.at(Other).first == SourceId || OtherShingles.isEmpty()) {
                        continue;
                    }
                    qsizetype Shared = 0;
                    for (const QString& Shingle : Own) {
                        if (OtherShingles.contains(Shingle)) {
                            ++Shared;
                        }
                    }
                    if (static_cast<double>(Shared) / static_cast<double>(Own.size()) >= DUPLICATE_SHARE) {
                        Result.add(SourceId, P_DUPLICATE);
                        break;
                    }
                }
            }
        }
    }
    return Result;
}

// ---- Expectations, retries and feedback ------------------------------------------------

QList<SectionExpectation> expectations_from_plan(const ImportPlan& Plan, const QHash<QString, JsonValue>& Requirements,
                                                 const QHash<QString, QStringList>& Slots) {
    QList<SectionExpectation> Expectations;
    for (const PlanItem& Item : Plan.Items) {
        SectionExpectation Expectation;
        Expectation.SourceId = Item.SourceId;
        Expectation.Heading = Item.Heading;
        const bool HasSlot = !Slots.value(Item.SourceId).isEmpty();
        Expectation.IsWritten =
            HasSlot && (Item.Action == ACTION_FILL_AI || Item.OrgKey.value_or(QString()) == QLatin1String("cover letter"));
        Expectation.IsExpectedText = Expectation.IsWritten && Item.Marker != MARKER_EMPTY;
        const JsonValue Requirement = Requirements.value(Item.SourceId);
        if (Requirement.is_object()) {
            const JsonValue Limit = Requirement.value(QStringLiteral("limit"));
            if (Limit.is_object()) {
                Expectation.LimitUnit = Limit.value(QStringLiteral("unit")).to_string();
                Expectation.LimitMax = limit_max(Limit.value(QStringLiteral("max")));
            }
        }
        Expectations << Expectation;
    }
    return Expectations;
}

int retries_left(const QHash<QString, int>& Budget, const QString& SourceId) {
    return std::max(0, MAX_RETRIES - Budget.value(SourceId, 0));
}

QStringList feedback_lines(const QStringList& Problems) {
    QStringList Lines;
    for (const QString& Problem : Problems) {
        if (!Lines.contains(Problem)) {
            Lines << Problem;
        }
    }
    return Lines;
}
