/*
 * Finds faults in generated text at two levels and names each by a fixed P_ sentence.
 * output_problems judges one reply by itself; check_written_document runs it on every paragraph of
 * the written sections, then adds tests that need the whole document, such as heading order,
 * repeated sentences and sections that share their wording. strip_meta_talk instead repairs a
 * draft, using the same phrase lists that the reply check rejects. Findings gather in a
 * DocumentCheck, in the order they were first reported. The retry counts per section sit behind a
 * mutex, so threads may share one budget.
 */
#include "services/quality/import_output_check.h"

#include <QRegularExpression>
#include <algorithm>
#include <chrono>
#include <cmath>

#include "services/document/proposal_text_format.h"
#include "services/quality/proposal_house_rules.h"
#include "services/quality/sentence_meaning.h"
#include "services/quality/word_runs.h"
#include "utils/code_points.h"
#include "utils/text_patterns.h"
#include "utils/text_utils.h"

// Files the findings that belong to no single section; failing_sections leaves this key out, so no
// section id may equal it.
const QString DOCUMENT_KEY = QStringLiteral("__document__");
// These texts serve both as wording and as identity: problems are compared and de-duplicated by
// their text. Two constants with equal wording would merge into one finding.
const QString P_META = QStringLiteral("talks about the task instead of writing it (no 'Here is', 'As an AI', 'Note:')");
const QString P_UNFINISHED = QStringLiteral("ends mid-sentence");
const QString P_REPEATED = QStringLiteral("repeats a sentence");
const QString P_PLACEHOLDER = QStringLiteral("leaves a placeholder or blank to fill");
const QString P_LANGUAGE = QStringLiteral("not written in English");
const QString P_MARKDOWN = QStringLiteral("contains formatting symbols");
const QString P_TOO_SHORT = QStringLiteral("too short to be a paragraph");
const QString P_MISSING = QStringLiteral("the text did not reach the document");
const QString P_DUPLICATE = QStringLiteral("repeats another section");
const QString P_FOREIGN = QStringLiteral("mentions the source organisation");
const QString P_COPY = QStringLiteral("copies the source's wording");
const QString P_OVER_LIMIT = QStringLiteral("over the donor's limit");
const QString P_HEADING = QStringLiteral("a heading is missing or out of order");
const QString P_GRANT_META = QStringLiteral("talks about the grant call or application instead of the project");
const QString P_PLAN_LABEL = QStringLiteral("starts a sentence with a label such as 'Context' or 'Claim'");
const QString P_NAME_REPEATED =
    QStringLiteral("names the organisation more than once (name it once, then write 'we' and 'our')");
const QString P_REPEATS_EARLIER = QStringLiteral("repeats a sentence from an earlier section");
const QString P_SAME_MEANING =
    QStringLiteral("two sentences say the same thing \u2014 make every sentence a new point");
// Must stay below the P_ constants: objects of one source file are initialised in the order they
// are defined, and this list copies three of them.
const QStringList UNUSABLE_PROBLEMS = {P_META, P_PLACEHOLDER, P_LANGUAGE};

namespace {

// Below this many words a paragraph reply is too short, and the document check treats a
// paragraph as a line.
constexpr int MIN_PARAGRAPH_WORDS = 8;
// Largest accepted share of non-Latin letters.
constexpr double NON_LATIN_SHARE = 0.15;
// The fewest small words of another language that mark a reply as not English.
constexpr int MIN_FOREIGN_STOP_WORDS = 3;
// Share of shared word runs from which a section repeats another.
constexpr double DUPLICATE_SHARE = 0.5;
// Words in one run of the duplicate test.
constexpr int SHINGLE_WORDS = 8;

// The three kinds of talk about the task, shared by the reply check (which rejects a reply
// holding any) and strip_meta_talk (which removes them from a section draft).
// A reply that opens by answering the request.
const QString META_OPENER = QStringLiteral(
    "(?:sure|certainly|of course|okay|ok|here(?:'s| is| are)|below is|i (?:have|will|can|cannot|can't|am))\\b");
// Talk about the writer or the exchange, wherever it stands.
const QString META_ANYWHERE =
    QStringLiteral("\\bas an ai\\b|\\blanguage model\\b|\\bi hope this helps\\b|\\blet me know\\b");
// A line opened by a label of the exchange.
const QString META_LABEL = QStringLiteral("(?:note|paragraph \\d+|output|answer|response|rewritten)\\s*:");

// With the multi-line option ^ matches at every line start, so "Note:" opening the third line of a
// reply is found as well. The phrases in META_ANYWHERE need no line start.
const QRegularExpression& meta_pattern() {
    static const QRegularExpression Pattern = unicode_pattern(
        QStringLiteral("^\\s*") + META_OPENER + u'|' + META_ANYWHERE + QStringLiteral("|^\\s*") + META_LABEL,
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
    return Pattern;
}

// Matches forms such as "[insert name]", "{amount}", "____" and "XXX", in any case. Ordinary
// ellipses pass, since it takes four points or two ellipsis characters. Bracketed text must be
// short and on one line, so a long aside in brackets does not count.
const QRegularExpression& placeholder_pattern() {
    static const QRegularExpression Pattern = unicode_pattern(
        QStringLiteral("\\[[^\\]\\n]{0,40}(?:insert|name|date|amount|xx+|tbd|enter|add)[^\\]\\n]{0,40}\\]|"
                       "\\{[^}\\n]{1,40}\\}|<[a-z][^>\\n]{0,40}>|_{3,}|\\.{4,}|\u2026{2,}|\\bX{3,}\\b|\\bTBD\\b|"
                       "\\blorem ipsum\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return Pattern;
}

// Heading and quote marks count only at a line start, hence the multi-line option. A blank of
// underscores such as "____" also holds "__", so it is reported both as a placeholder and as
// formatting.
const QRegularExpression& markdown_pattern() {
    static const QRegularExpression Pattern =
        unicode_pattern(QStringLiteral("\\*\\*|__|```|^#{1,6}\\s|^\\s*>\\s"), QRegularExpression::MultilineOption);
    return Pattern;
}

// Accepts closing quotes, brackets and "%" as an end too, so "rose to 45%" counts as finished. A
// last letter, digit or comma does not.
const QRegularExpression& sentence_end_pattern() {
    static const QRegularExpression Pattern = unicode_pattern(QStringLiteral("[.!?:;)\\]\"'\u201D\u2019%]\\s*$"));
    return Pattern;
}

// The look-behind leaves the end mark with its sentence. The point in "3.5" has no white space
// after it and makes no cut.
const QRegularExpression& reply_sentence_split() {
    static const QRegularExpression Pattern = unicode_pattern(QStringLiteral("(?<=[.!?])\\s+"));
    return Pattern;
}

// A word: a run of ASCII letters and digits, the Latin letters U+00C0 to U+024F and the
// straight apostrophe. Scanned by hand: the document check counts every paragraph's words.
bool is_word_character(QChar Character) {
    const char16_t Code = Character.unicode();
    return (Code >= u'a' && Code <= u'z') || (Code >= u'A' && Code <= u'Z') || (Code >= u'0' && Code <= u'9') ||
           Code == u'\'' || (Code >= 0x00C0 && Code <= 0x024F);
}

// Calls Visit(Start, Length) for every word of Text, in order.
template <typename Visitor>
void for_each_word(const QString& Text, Visitor Visit) {
    for_each_word_run(Text, is_word_character, Visit);
}

QStringList words_of(const QString& Text) {
    QStringList Words;
    for_each_word(Text, [&](qsizetype Start, qsizetype Length) { Words << Text.mid(Start, Length); });
    return Words;
}

// Counts without copying the words, unlike words_of.
int word_count(const QString& Text) {
    int Count = 0;
    for_each_word(Text, [&](qsizetype, qsizetype) { ++Count; });
    return Count;
}

// The comparison key of a sentence: its words, lower-cased, joined by single spaces.
QString normal_key(const QString& Text) {
    // Punctuation and case drop out: "We train 40 women." and "we train 40 women!" have the same
    // key.
    return words_of(lower_case(Text)).join(u' ');
}

}  // namespace

// Gives callers outside the unnamed namespace the same word count that the length checks here use.
int latin_word_count(const QString& Text) {
    return word_count(Text);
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

// ---- strip_meta_talk -------------------------------------------------------------------

namespace {

// These three patterns lack the multi-line option because strip_meta_talk hands them one trimmed
// line or sentence at a time, where ^ is its start.
const QRegularExpression& meta_opener_pattern() {
    static const QRegularExpression Pattern =
        unicode_pattern(QStringLiteral("^\\s*") + META_OPENER, QRegularExpression::CaseInsensitiveOption);
    return Pattern;
}

const QRegularExpression& meta_anywhere_pattern() {
    static const QRegularExpression Pattern = unicode_pattern(META_ANYWHERE, QRegularExpression::CaseInsensitiveOption);
    return Pattern;
}

const QRegularExpression& meta_label_pattern() {
    static const QRegularExpression Pattern =
        unicode_pattern(QStringLiteral("^\\s*") + META_LABEL, QRegularExpression::CaseInsensitiveOption);
    return Pattern;
}

// "I am pleased to submit..." opens a letter; "I have written the section below:" answers
// the request. A first-person opener counts only when it points at what follows.
bool is_reply_opener(const QString& Sentence) {
    const QRegularExpressionMatch Opener = meta_opener_pattern().match(Sentence);
    if (!Opener.hasMatch()) {
        return false;
    }
    // Of the openers only the first-person ones begin with "i"; "Sure", "Here is" and the others
    // need no further proof. The match may include leading white space, hence the trim.
    if (!trim_unicode(Opener.captured(0)).startsWith(u'i', Qt::CaseInsensitive)) {
        return true;
    }
    static const QRegularExpression Pointer = unicode_pattern(
        QStringLiteral(":\\s*$|\\b(?:section|draft|below|following)\\b"), QRegularExpression::CaseInsensitiveOption);
    return Pointer.match(Sentence).hasMatch();
}

// A line that only names the section ("Methodology", "Methodology:", "**Methodology
// Section**", "## Methodology").
bool is_echoed_heading(const QString& Line, const QString& SectionName) {
    using text_format_detail::comparable;
    const QString Name = comparable(SectionName);
    // Without this exit, a line whose comparable form is empty as well would equal the empty name
    // and be dropped as a heading.
    if (Name.isEmpty()) {
        return false;
    }
    const QString Key = comparable(Line);
    return Key == Name || Key == Name + QStringLiteral("section");
}

}  // namespace

QString strip_meta_talk(const QString& Text, const QString& SectionName) {
    QStringList Kept;
    // Stays true until a line is kept. Echoed headings, openers and blank lines are removed only
    // while it is true; label lines and META_ANYWHERE sentences are removed throughout the text.
    bool IsAtStart = true;
    for (const QString& Line : Text.split(u'\n')) {
        const QString Trimmed = trim_unicode(Line);
        if (Trimmed.isEmpty()) {
            if (!IsAtStart) {
                Kept << Line;
            }
            continue;
        }
        // The whole line goes, including what follows the label: "Note: figures are estimates"
        // leaves nothing.
        if (meta_label_pattern().match(Trimmed).hasMatch()) {
            continue;
        }
        if (IsAtStart && is_echoed_heading(Trimmed, SectionName)) {
            continue;
        }
        const QStringList Sentences = reply_sentences(Trimmed);
        QStringList KeptSentences;
        bool IsChanged = false;
        for (const QString& Sentence : Sentences) {
            if (meta_anywhere_pattern().match(Sentence).hasMatch()) {
                IsChanged = true;
                continue;
            }
            // Several openers in a row are removed, until a sentence is kept. From "Sure. Here is
            // the section: we train youth." the first sentence goes and the second leaves "We
            // train youth."
            if (IsAtStart && KeptSentences.isEmpty() && is_reply_opener(Sentence)) {
                IsChanged = true;
                // "Here is the section: We train..." keeps what follows the colon.
                const qsizetype Colon = Sentence.indexOf(u':');
                const QString After = Colon >= 0 ? trim_unicode(Sentence.mid(Colon + 1)) : QString();
                if (!After.isEmpty()) {
                    KeptSentences << upper_first(After);
                }
                continue;
            }
            KeptSentences << Sentence;
        }
        // An untouched line is kept as it came, because joining its sentences again would change
        // its inner spacing.
        if (!IsChanged) {
            Kept << Line;
            IsAtStart = false;
            continue;
        }
        // A line that lost all its sentences leaves IsAtStart as it was. After a first line
        // "Sure!" an echoed heading on the next line is therefore still removed.
        if (!KeptSentences.isEmpty()) {
            // Puts the line's indentation back in front of the sentences, which were cut from the
            // trimmed line.
            Kept << Line.left(Line.indexOf(Trimmed)) + KeptSentences.join(u' ');
            IsAtStart = false;
        }
    }
    while (!Kept.isEmpty() && trim_unicode(Kept.last()).isEmpty()) {
        Kept.removeLast();
    }
    return Kept.join(u'\n');
}

// ---- output_problems -------------------------------------------------------------------

namespace output_check_detail {

// Counts by code point, so a letter outside the basic plane counts once. Digits, punctuation and
// combining marks are no letters here. Text without letters, such as "2024", gives 0.0 and is not
// taken for another script.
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

// Cuts words by is_word_character, which keeps accented Latin letters inside a word, whereas
// shingle_hashes uses ASCII words. The two kinds of set should therefore not be compared with each
// other.
QSet<quint64> shingles(const QString& Text, int Size) {
    QList<quint64> WordHashes;
    const QString Lower = lower_case(Text);
    for_each_word(Lower, [&](qsizetype Start, qsizetype Length) {
        WordHashes << static_cast<quint64>(qHash(QStringView(Lower).mid(Start, Length), 0));
    });
    return fact_check_detail::hash_runs(WordHashes, Size);
}

// Any unit other than characters and sentences is counted in words, so callers must sort out units
// such as pages beforehand.
int size_in(const QString& Text, const QString& Unit) {
    if (Unit == QLatin1String("characters")) {
        return static_cast<int>(code_point_count(Text));
    }
    if (Unit == QLatin1String("sentences")) {
        return static_cast<int>(split_sentences(Text).size());
    }
    return word_count(Text);
}

}  // namespace output_check_detail

bool reads_as_english(const QString& Text) {
    // The share must exceed the limit: 3 non-Latin letters in 20 are 0.15 and pass, 4 in 20 are
    // 0.2 and fail. This catches other scripts; the word lists below catch other languages written
    // in Latin letters.
    if (output_check_detail::non_latin_share(Text) > NON_LATIN_SHARE) {
        return false;
    }
    // The small words every sentence has: English ones, and those of the languages in
    // Latin letters a model most often slips into, none of them an English word too.
    static const QSet<QString> ENGLISH = {"the",  "and",  "of",   "to",    "is",   "are",   "for", "that", "with",
                                          "we",   "our",  "this", "will",  "be",   "by",    "as",  "it",   "was",
                                          "from", "have", "has",  "their", "they", "which", "who", "these"};
    static const QSet<QString> OTHER = {// French
                                        "le", "les", "des", "est", "et", "une", "du", "dans", "pour", "avec", "sont",
                                        "nous", "qui", "sur", "aux", "cette", "leur", "leurs", "ont",
                                        // Spanish and Portuguese (not "das" or "dos", which are names too)
                                        "el", "los", "las", "del", "y", "es", "una", "con", "para", "por", "que",
                                        "nuestra", "nuestro", "uma", "com", "nossa", "nosso", "est\u00E1", "s\u00E3o",
                                        // German and Dutch
                                        "der", "und", "ist", "mit", "f\u00FCr", "wir", "unsere", "sich", "auf", "nicht",
                                        "het", "een", "voor", "zijn", "wij", "onze", "niet",
                                        // Italian
                                        "della", "degli", "sono", "nel", "nella", "perch\u00E9", "questo", "questa",
                                        // Swahili and Indonesian
                                        "kwa", "katika", "yang", "untuk", "dengan", "kami"};
    int English = 0;
    int Other = 0;
    // Counts every occurrence, not distinct words. The text is lower-cased first, so entries of
    // both sets must be in small letters.
    for (const QString& Word : words_of(lower_case(Text))) {
        English += ENGLISH.contains(Word) ? 1 : 0;
        Other += OTHER.contains(Word) ? 1 : 0;
    }
    // Two foreign small words, as in a place name, are not enough. From three on, they must also
    // outnumber the English ones: 3 against 0 fails, 3 against 10 passes.
    return Other < MIN_FOREIGN_STOP_WORDS || Other <= English;
}

QStringList output_problems(const QString& Reply, const QString& Kind) {
    const QString Text = trim_unicode(Reply);
    // Returns at once, so an empty reply is reported as missing only and not also as unfinished or
    // too short.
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
    if (!reads_as_english(Text)) {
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
        // The key joins words with single spaces, so its spaces plus one are its words. A repeated
        // "We train youth." has three words and is let through; "We train rural youth." has four
        // and is reported.
        if (Key.count(u' ') + 1 >= 4 && !Key.isEmpty() && Keys.contains(Key)) {
            Problems << P_REPEATED;
            break;
        }
        Keys.insert(Key);
    }
    // Only a paragraph has to end a sentence and reach the minimum length; headings, list items
    // and other short kinds need neither.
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
    // Keeps one entry per id and each problem once in it. The list, unlike a hash, keeps the order
    // of first report, which failing_sections passes on.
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
    // An id without findings gives an empty list, the same as a section that passed.
    return {};
}

double monotonic_seconds() {
    using namespace std::chrono;
    // The zero point of this clock is arbitrary, so a Deadline has to be made by adding seconds to
    // this function's own value. Changes to the system time do not move it.
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// ---- check_written_document ------------------------------------------------------------

DocumentCheck check_written_document(const SectionParagraphs& Sections, const QList<SectionExpectation>& Expectations,
                                     const QStringList& HeadingOrder, const QStringList& ForeignNames,
                                     const ShingleHashes* SourceHashes, const AllowedFacts* Allowed,
                                     std::optional<double> Deadline, const QString& OrgName,
                                     const MeaningChecker* Meaning) {
    // Works in stages: heading order, the runs shared between sections, the sentences of the
    // written sections, then one pass over the expectations in order. The earlier stages prepare
    // data that the last one looks up, so they must come first.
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
    // Comparing whole lists finds a missing, moved or doubled heading at once. For A, B, C both
    // "A, C, B" and "A, B" differ, while "A, X, B, C" agrees because the unknown X was filtered
    // out.
    if (Present != Expected) {
        Result.add(DOCUMENT_KEY, P_HEADING);
    }

    // Shingles of every section, as 64-bit hashes of their runs of words.
    QHash<QString, qsizetype> SectionIndex;
    QList<QSet<quint64>> ShinglesBySection;
    for (qsizetype Index = Sections.size() - 1; Index >= 0; --Index) {
        SectionIndex.insert(Sections.at(Index).first, Index);  // a repeated id: its first entry
    }
    // Covers all sections, not only the written ones, so a written section is also caught when it
    // repeats text that was left as it was.
    for (qsizetype Index = 0; Index < Sections.size(); ++Index) {
        ShinglesBySection << output_check_detail::shingles(Sections.at(Index).second.join(u' '), SHINGLE_WORDS);
    }
    // How many runs each pair of sections shares: every (run, section) pair sorted by run,
    // so sections holding the same run stand side by side.
    const qsizetype SectionCount = Sections.size();
    // A square table stored row by row: the cell at Left * SectionCount + Right counts the runs
    // those two sections share.
    QList<qsizetype> SharedRuns(SectionCount * SectionCount, 0);
    {
        QList<std::pair<quint64, qsizetype>> Runs;
        for (qsizetype Index = 0; Index < SectionCount; ++Index) {
            // Each set holds a run once, so a section appears at most once per run and a cell ends
            // up as the size of the two sets' intersection.
            for (const quint64 Shingle : ShinglesBySection.at(Index)) {
                Runs.append({Shingle, Index});
            }
        }
        std::sort(Runs.begin(), Runs.end());
        for (qsizetype First = 0; First < Runs.size();) {
            qsizetype End = First + 1;
            while (End < Runs.size() && Runs.at(End).first == Runs.at(First).first) {
                ++End;
            }
            // With four sections, a run found in 0, 2 and 3 adds one to six cells, among them 0 *
            // 4 + 2 = 2 and its mirror 2 * 4 + 0 = 8.
            for (qsizetype Left = First; Left < End; ++Left) {
                for (qsizetype Right = First; Right < End; ++Right) {
                    if (Left != Right) {
                        ++SharedRuns[Runs.at(Left).second * SectionCount + Runs.at(Right).second];
                    }
                }
            }
            First = End;
        }
    }

    // The text and sentences of every written section, worked out once.
    struct WrittenSection {
        QStringList Paragraphs;
        QStringList Sentences;
    };
    // Written and WordsBySection run parallel to Expectations. An entry stays empty when its
    // section is not written or has no text.
    QList<WrittenSection> Written(Expectations.size());
    ContentWordNumbers WordNumbers;
    QList<QList<int>> AllWords;
    QList<QList<QList<int>>> WordsBySection(Expectations.size());
    for (qsizetype Index = 0; Index < Expectations.size(); ++Index) {
        if (!Expectations.at(Index).IsWritten) {
            continue;
        }
        const auto Found = SectionIndex.constFind(Expectations.at(Index).SourceId);
        if (Found == SectionIndex.cend()) {
            continue;
        }
        WrittenSection& Section = Written[Index];
        for (const QString& Paragraph : Sections.at(*Found).second) {
            if (!trim_unicode(Paragraph).isEmpty()) {
                Section.Paragraphs << Paragraph;
                // Split paragraph by paragraph, so no sentence runs across a paragraph break.
                Section.Sentences << split_sentences(Paragraph);
            }
        }
        // Word numbers are needed only by the word-based comparison; with a meaning checker these
        // lists stay empty.
        if (Meaning == nullptr) {
            for (const QString& Sentence : Section.Sentences) {
                WordsBySection[Index] << WordNumbers.numbers(Sentence);
            }
            AllWords << WordsBySection.at(Index);
        }
    }
    // Takes the words of all written sentences, which is why the loop above finishes before any
    // section is compared.
    NearDuplicateIndex EarlierWords(AllWords);
    // Earlier sentences for the meaning checker, grouped by their figures: sentences whose
    // figures differ, or that are too short to compare, never say the same thing.
    QList<MeaningSentence> EarlierMeanings;
    QHash<QString, QList<qsizetype>> EarlierByFigures;

    for (qsizetype ExpectationIndex = 0; ExpectationIndex < Expectations.size(); ++ExpectationIndex) {
        const SectionExpectation& Expectation = Expectations.at(ExpectationIndex);
        // Looked at once per section, so a section already begun is finished. On a timeout the
        // result holds only the findings so far, and IsTimedOut tells the caller that the absence
        // of a finding proves nothing.
        if (Deadline && monotonic_seconds() > *Deadline) {
            Result.IsTimedOut = true;
            return Result;
        }
        if (!Expectation.IsWritten) {
            continue;
        }
        const QString& SourceId = Expectation.SourceId;
        const QStringList& Paragraphs = Written.at(ExpectationIndex).Paragraphs;
        if (Paragraphs.isEmpty()) {
            // Missing text is a fault only where text was expected; either way there is nothing
            // further to test in this section.
            if (Expectation.IsExpectedText) {
                Result.add(SourceId, P_MISSING);
            }
            continue;
        }
        // The tests for names, copied wording and limits look at the section as a whole, while the
        // reply checks below run on single paragraphs.
        const QString Text = Paragraphs.join(QStringLiteral("\n\n"));

        for (const QString& Paragraph : Paragraphs) {
            QString Kind = Expectation.Kind;
            // A short paragraph such as "Training of field staff" is often a label or list entry.
            // Treated as a line, it needs no closing mark.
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
        // A LimitMax of 0 means no limit. Pages and lines depend on the layout and cannot be
        // counted from the text, so those limits are passed over; a limit without a unit counts
        // words.
        if (Expectation.LimitMax != 0 && Expectation.LimitUnit != QLatin1String("pages") &&
            Expectation.LimitUnit != QLatin1String("lines")) {
            const QString Unit = Expectation.LimitUnit.isEmpty() ? QStringLiteral("words") : Expectation.LimitUnit;
            if (output_check_detail::size_in(Text, Unit) > Expectation.LimitMax) {
                Result.add(SourceId, P_OVER_LIMIT);
            }
        }
        // Counted per section: each section may name the organisation once.
        if (!OrgName.isEmpty() && count_name_mentions(Text, OrgName) > 1) {
            Result.add(SourceId, P_NAME_REPEATED);
        }

        const QStringList& Sentences = Written.at(ExpectationIndex).Sentences;
        bool IsRepeat = false;
        if (Meaning != nullptr) {
            QList<MeaningSentence> Own;
            Own.reserve(Sentences.size());
            for (const QString& Sentence : Sentences) {
                Own << MeaningChecker::analyse(Sentence);
            }
            // Compares with sentences of earlier sections only. This section's own sentences join
            // the store after the loop; otherwise a sentence could be matched with itself.
            for (const MeaningSentence& Sentence : Own) {
                if (!Sentence.IsCheckable) {
                    continue;
                }
                // Only sentences with the same figures are compared, so one about 40 women never
                // meets one about 60. The separator keeps the figures "1", "23" apart from "12",
                // "3".
                for (const qsizetype Earlier : EarlierByFigures.value(Sentence.Figures.join(u'\x1f'))) {
                    if (Meaning->is_same_meaning(Sentence, EarlierMeanings.at(Earlier))) {
                        IsRepeat = true;
                        break;
                    }
                }
                if (IsRepeat) {
                    break;
                }
            }
            for (MeaningSentence& Sentence : Own) {
                if (Sentence.IsCheckable) {
                    // The size before the append is the position the sentence is about to take.
                    // The figures must be read before the next line moves the sentence away.
                    EarlierByFigures[Sentence.Figures.join(u'\x1f')] << EarlierMeanings.size();
                    EarlierMeanings << std::move(Sentence);
                }
            }
        } else {
            QList<QList<int>> Own;
            for (const QList<int>& Words : WordsBySection.at(ExpectationIndex)) {
                Own << EarlierWords.ranked(Words);
            }
            for (const QList<int>& Words : Own) {
                if (EarlierWords.repeats(Words)) {
                    IsRepeat = true;
                    break;
                }
            }
            // Added even when a repeat was found, and only after the search, so later sections are
            // compared with this one but it is not compared with itself.
            for (const QList<int>& Words : Own) {
                EarlierWords.add(Words);
            }
        }
        if (IsRepeat) {
            Result.add(SourceId, P_REPEATS_EARLIER);
        }

        const auto Found = SectionIndex.constFind(SourceId);
        if (Found != SectionIndex.cend()) {
            const QSet<quint64>& Own = ShinglesBySection.at(*Found);
            // Three eight-word runs take at least ten words; with fewer, a single shared phrase
            // would already make up half of the section.
            if (Own.size() >= 3) {
                for (qsizetype Other = 0; Other < Sections.size(); ++Other) {
                    const QSet<quint64>& OtherShingles = ShinglesBySection.at(Other);
                    // Entries under the same id are the same section and are not held against each
                    // other.
                    if (Sections.at(Other).first == SourceId || OtherShingles.isEmpty()) {
                        continue;
                    }
                    const qsizetype Shared = SharedRuns.at(*Found * SectionCount + Other);
                    // The share is measured against this section's own runs, so it differs by
                    // direction. Sharing 5 runs, a section with 10 reaches 0.5 and is reported,
                    // while the other one with 40 reaches 0.125 and is not.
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

int retries_left(const QHash<QString, int>& Budget, const QString& SourceId) {
    // An id that is not in Budget has used nothing. The floor of 0 matters because a count may lie
    // above MAX_RETRIES.
    return std::max(0, MAX_RETRIES - Budget.value(SourceId, 0));
}

bool ImportRetryBudget::spend_if_left(const QString& SourceId) {
    // Test and increase happen under one lock, so two threads cannot both take the last retry of a
    // section.
    const QMutexLocker Locker(&_lock);
    // Creates the entry with 0 when the section is new. The reference points into the hash and is
    // valid only while the lock keeps others from changing it.
    int& Used = _used[SourceId];
    if (Used >= MAX_RETRIES) {
        return false;
    }
    ++Used;
    return true;
}

void ImportRetryBudget::add(const QString& SourceId, int Units) {
    const QMutexLocker Locker(&_lock);
    // Not capped: the count may pass MAX_RETRIES, after which spend_if_left refuses, since it
    // tests with >=.
    _used[SourceId] += Units;
}

void ImportRetryBudget::forget(const QString& SourceId) {
    const QMutexLocker Locker(&_lock);
    // The next use of this id starts again with its full number of retries.
    _used.remove(SourceId);
}

int ImportRetryBudget::count(const QString& SourceId) const {
    const QMutexLocker Locker(&_lock);
    // Uses value and not the index operator, so asking about an unknown section adds no entry.
    return _used.value(SourceId, 0);
}

QStringList feedback_lines(const QStringList& Problems) {
    QStringList Lines;
    for (const QString& Problem : Problems) {
        // Keeps the first of equal problems and the order they came in: A, B, A gives A, B.
        if (!Lines.contains(Problem)) {
            Lines << Problem;
        }
    }
    return Lines;
}
