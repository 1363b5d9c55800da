#include "services/quality/proposal_house_rules.h"

#include <QHash>
#include <cmath>
#include <limits>
#include <numeric>
#include <optional>

#include "services/document/section_closing.h"
#include "services/quality/word_runs.h"
#include "utils/sorted_overlap.h"
#include "utils/text_patterns.h"
#include "utils/text_utils.h"

const QString VOICE_THIRD = QStringLiteral("third-person");
const QStringList PLAN_LABELS = {"context",      "claim",          "evidence",  "cause",    "effect",  "contrast",
                                 "plan",         "call to action", "paragraph", "sentence", "purpose", "conclusion",
                                 "introduction", "transition",     "detail",    "example",  "summary", "reasoning",
                                 "approach",     "closing",        "list",      "point",    "step"};

// Patterns and word lists are function-local statics: built once, on first use, under the
// compiler's thread-safe initialisation, and only read afterwards.

namespace {

// ---- Sentence tools --------------------------------------------------------------------

const QRegularExpression& sentence_boundary() {
    static const QRegularExpression Pattern =
        unicode_pattern(QStringLiteral("(?:(?<=[.!?])|(?<=[.!?][\"\u201D\u2019']))\\s+(?=[\"\u201C'(A-Z0-9])"));
    return Pattern;
}

const QSet<QString>& stop_words() {
    static const QSet<QString> Words = {
        "a",     "also",  "an",         "and",  "are",          "as",           "at",  "be",      "been", "by",
        "can",   "for",   "foundation", "from", "has",          "have",         "in",  "into",    "is",   "it",
        "its",   "of",    "on",         "or",   "organisation", "organization", "our", "society", "that", "the",
        "their", "these", "they",       "this", "those",        "through",      "to",  "trust",   "us",   "was",
        "we",    "were",  "which",      "who",  "will",         "with"};
    return Words;
}

bool is_blank(const QString& Text) {
    for (const QChar Character : Text) {
        if (!is_unicode_space(Character)) {
            return false;
        }
    }
    return true;
}

// Leading white space of a line: everything before its first character that is not white
// space.
QString leading_space(const QString& Line) {
    qsizetype End = 0;
    while (End < Line.size() && is_unicode_space(Line.at(End))) {
        ++End;
    }
    return Line.left(End);
}

// ---- R1 --------------------------------------------------------------------------------

const QHash<QString, QString>& irregular_verbs() {
    // "focuses" and "focusses" lose "es" to give "focus"; the plain suffix rules would give
    // "focuse" and "focuss".
    static const QHash<QString, QString> Verbs = {{"is", "are"},   {"has", "have"},      {"does", "do"},
                                                  {"was", "were"}, {"focuses", "focus"}, {"focusses", "focus"}};
    return Verbs;
}

const QSet<QString>& unchanged_verbs() {
    static const QSet<QString> Verbs = {"can",  "could", "had",    "may",  "might",
                                        "must", "shall", "should", "will", "would"};
    return Verbs;
}

const QSet<QString>& third_person_verbs() {
    static const QSet<QString> Verbs = {
        "addresses",   "advocates",   "aims",        "anticipates",  "applies",   "approaches", "aspires",
        "believes",    "brings",      "builds",      "collaborates", "combines",  "commits",    "conducts",
        "connects",    "continues",   "coordinates", "creates",      "dedicates", "delivers",   "designs",
        "develops",    "draws",       "educates",    "employs",      "empowers",  "enables",    "endeavors",
        "endeavours",  "engages",     "ensures",     "envisages",    "envisions", "equips",     "establishes",
        "expects",     "facilitates", "focuses",     "focusses",     "follows",   "grows",      "helps",
        "holds",       "hopes",       "implements",  "intends",      "invests",   "knows",      "leads",
        "looks",       "maintains",   "manages",     "measures",     "mobilises", "mobilizes",  "monitors",
        "needs",       "offers",      "operates",    "organises",    "organizes", "owns",       "partners",
        "plans",       "plants",      "prioritises", "prioritizes",  "promotes",  "proposes",   "provides",
        "pursues",     "reaches",     "recognises",  "recognizes",   "relies",    "remains",    "reports",
        "requests",    "runs",        "seeks",       "sees",         "serves",    "shares",     "specialises",
        "specializes", "strengthens", "strives",     "supports",     "tackles",   "targets",    "teaches",
        "tracks",      "trains",      "understands", "uses",         "values",    "wants",      "works"};
    return Verbs;
}

const QSet<QString>& organisation_nouns() {
    static const QSet<QString> Nouns = {
        "approach",    "beneficiaries", "board",         "center",     "centers", "centre",    "centres",
        "efforts",     "experience",    "facilitators",  "field",      "founder", "founders",  "initiative",
        "initiatives", "intervention",  "interventions", "leadership", "members", "model",     "network",
        "office",      "offices",       "partners",      "presence",   "program", "programme", "programmes",
        "programs",    "project",       "projects",      "staff",      "team",    "teams",     "track",
        "trainers",    "volunteer",     "volunteers",    "work",       "workers"};
    return Nouns;
}

const QRegularExpression& preposition_end() {
    static const QRegularExpression Pattern = unicode_pattern(QStringLiteral(
        "\\b(?:at|by|with|from|of|for|to|in|about|on|between|within|across|through|and|or|than|like|under|over|via|"
        "among|amongst|towards|toward|into|upon)$"));
    return Pattern;
}

// One space, then a lower-case word that ends at a word end with no hyphen or apostrophe
// after it: the noun that may follow the name.
const QRegularExpression& noun_after_name() {
    static const QRegularExpression Pattern = unicode_pattern(QStringLiteral("\\G ([a-z]+)\\b(?![-'\u2019])"));
    return Pattern;
}

// The word after the name: white space, then ASCII letters up to a word end.
const QRegularExpression& word_after_name() {
    static const QRegularExpression Pattern = unicode_pattern(QStringLiteral("\\G\\s+([A-Za-z]+)\\b"));
    return Pattern;
}

const QRegularExpression& leading_article() {
    static const QRegularExpression Pattern =
        unicode_pattern(QStringLiteral("^the\\s+"), QRegularExpression::CaseInsensitiveOption);
    return Pattern;
}

// Whether Out, the sentence rewritten so far, leaves the next mention at the sentence start:
// nothing but quotes, brackets, dashes, bullets, list numbers and spaces before it.
bool is_sentence_start(const QString& Out) {
    static const QString Openers = QStringLiteral(" \"\u201C'(-\u2013\u2014\u2022*0123456789.)");
    for (const QChar Character : Out) {
        if (!Openers.contains(Character)) {
            return false;
        }
    }
    return true;
}

QString first_spelling(const QRegularExpressionMatch& Match, const QString& Display, bool IsStart) {
    QString Bare = Display;
    Bare.remove(leading_article());
    const bool HasArticle = Bare != Display || Match.capturedStart(QStringLiteral("the")) >= 0;
    const QString Ending = Match.captured(QStringLiteral("poss"));
    if (!HasArticle) {
        return Display + Ending;
    }
    return (IsStart ? QStringLiteral("The ") : QStringLiteral("the ")) + Bare + Ending;
}

struct WeForm {
    QString Replacement;
    qsizetype ResumeAt = 0;
};

WeForm we_form(const QString& Sentence, const QRegularExpressionMatch& Match, bool IsStart, const QString& Voice) {
    const qsizetype End = Match.capturedEnd(0);
    bool IsPossessive = Match.capturedStart(QStringLiteral("poss")) >= 0;
    // A word that is both an organisation noun and a verb ("partners") cannot say whether
    // the name owns it or does it: the name becomes the plain noun phrase and the word stays.
    bool IsAmbiguousWord = false;
    if (!IsPossessive) {
        const QRegularExpressionMatch Noun = noun_after_name().match(Sentence, End);
        if (Noun.hasMatch() && organisation_nouns().contains(Noun.captured(1))) {
            if (third_person_verbs().contains(Noun.captured(1))) {
                IsAmbiguousWord = true;
            } else {
                IsPossessive = true;
            }
        }
    }
    const bool IsThird = Voice == VOICE_THIRD;
    if (IsAmbiguousWord) {
        const QString Phrase = IsThird ? QStringLiteral("the organisation") : QStringLiteral("our organisation");
        return {IsStart ? upper_first(Phrase) : Phrase, End};
    }
    if (IsThird) {
        const QString Phrase = IsPossessive ? QStringLiteral("its") : QStringLiteral("the organisation");
        return {IsStart ? upper_first(Phrase) : Phrase, End};
    }
    if (IsPossessive) {
        return {IsStart ? QStringLiteral("Our") : QStringLiteral("our"), End};
    }
    const QRegularExpressionMatch Next = word_after_name().match(Sentence, End);
    if (IsStart) {
        if (Next.hasMatch()) {
            if (const std::optional<QString> Verb = house_rules_detail::base_verb(Next.captured(1))) {
                return {QStringLiteral("We ") + *Verb, Next.capturedEnd(0)};
            }
        }
        return {QStringLiteral("Our organisation"), End};
    }
    const QString Before = trim_end_unicode(Sentence.left(Match.capturedStart(0))).toLower();
    if (!Next.hasMatch() || preposition_end().match(Before).hasMatch()) {
        return {QStringLiteral("our organisation"), End};
    }
    if (const std::optional<QString> Verb = house_rules_detail::base_verb(Next.captured(1))) {
        return {QStringLiteral("we ") + *Verb, Next.capturedEnd(0)};
    }
    return {QStringLiteral("our organisation"), End};
}

// The verbs that share a subject the mention became "we" for: "We have restored 86 check
// dams and has achieved..." must read "...and have achieved". A coordinated verb is one
// right after "and", "but", "or", "then", "yet" or a comma (an adverb between is allowed) before
// the clause ends at a semicolon, colon or a word that opens another clause with its own
// subject. Each such verb is put in the we form in Sentence from From on.
void agree_coordinated_verbs(QString& Sentence, qsizetype From) {
    static const QRegularExpression ClauseEnd = unicode_pattern(
        QStringLiteral("[;:]|\\b(?:which|who|whom|whose|that|where|when|while|because|although|though|if|unless|"
                       "since|as|whereas|so)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression Coordinated = unicode_pattern(
        QStringLiteral("(?:\\b(?:and|but|or|then|yet)|,)\\s+(?:(?:also|already|now|then|further|recently|successfully|"
                       "currently|still|always|often|regularly|jointly|actively|directly|continually|"
                       "continuously)\\s+)?([A-Za-z]+)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch End = ClauseEnd.match(Sentence, From);
    qsizetype Limit = End.hasMatch() ? End.capturedStart(0) : Sentence.size();
    qsizetype Pos = From;
    while (true) {
        const QRegularExpressionMatch Verb = Coordinated.match(Sentence, Pos);
        if (!Verb.hasMatch() || Verb.capturedEnd(1) > Limit) {
            return;
        }
        Pos = Verb.capturedEnd(1);
        const QString Word = Verb.captured(1);
        const QString Lower = Word.toLower();
        // Only a known third-person form changes; "and schools" and "and trained" stay.
        if (!irregular_verbs().contains(Lower) && !third_person_verbs().contains(Lower)) {
            continue;
        }
        const std::optional<QString> Base = house_rules_detail::base_verb(Word);
        if (!Base.has_value() || *Base == Lower) {
            continue;
        }
        Sentence.replace(Verb.capturedStart(1), Word.size(), *Base);
        const qsizetype Shift = Base->size() - Word.size();
        Pos += Shift;
        Limit += Shift;
    }
}

// ---- R2 --------------------------------------------------------------------------------

const QSet<QString>& sentence_starters() {
    static const QSet<QString> Words = {"the",  "we",    "our",  "this", "these", "those", "in",        "through",
                                        "with", "by",    "it",   "its",  "each",  "every", "over",      "since",
                                        "a",    "an",    "as",   "to",   "for",   "while", "at",        "there",
                                        "they", "their", "many", "most", "local", "today", "currently", "however"};
    return Words;
}

const QRegularExpression& label_head() {
    static const QRegularExpression Pattern = [] {
        QStringList Labels;
        for (const QString& Label : PLAN_LABELS) {
            Labels << QRegularExpression::escape(Label);
        }
        return unicode_pattern(
            QStringLiteral("(?P<lead>^|(?<=[.!?\u2026])[ \\t]+|\\n)[ \\t]*(?P<label>(?:") + Labels.join(u'|') +
                QStringLiteral(")(?:[ \\t]*\\d{1,2})?)[ \\t]*(?P<punct>[:\\-\u2013\u2014.)][ \\t]*|[ \\t]+)"
                               "(?=(?P<next>(?-i:[\"\u201C'A-Z])[\\w\u2019']*))"),
            QRegularExpression::CaseInsensitiveOption);
    }();
    return Pattern;
}

QString strip_labels_once(const QString& Text) {
    return replace_each_match(Text, label_head(), [](const QRegularExpressionMatch& Match) {
        const bool HasMark = !trim_unicode(Match.captured(QStringLiteral("punct"))).isEmpty();
        const QString Next = trim_characters(Match.captured(QStringLiteral("next")), QStringLiteral("\"\u201C'"));
        if (HasMark || sentence_starters().contains(Next.toLower())) {
            return Match.captured(QStringLiteral("lead"));
        }
        return Match.captured(0);
    });
}

// ---- R3 --------------------------------------------------------------------------------

// "The application" is paperwork, "the application of compost" is not.
const QRegularExpression& grant_meta() {
    static const QRegularExpression Pattern = unicode_pattern(
        QStringLiteral("\\bgrant[- ]calls?\\b|\\bcalls? for (?:proposals?|applications?)\\b|\\bgrant applications?\\b|"
                       "\\b(?:this|the|our) (?:funding )?application\\b(?!\\s+of\\b)|\\brequest for proposals?\\b|"
                       "\\bRFP\\b|\\bseeking a grant\\b|\\bapplying for (?:this|the|a) grant\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return Pattern;
}

// A determiner that ends the text: it goes together with the paperwork phrase after it.
const QRegularExpression& trailing_determiner() {
    static const QRegularExpression Pattern = unicode_pattern(QStringLiteral("\\b(?:the|a|an|this|our|its|their)\\s+$"),
                                                              QRegularExpression::CaseInsensitiveOption);
    return Pattern;
}

// Every paperwork phrase of Sentence, with a determiner right before it, becomes "this
// project"; "This project" where it opens the sentence.
QString reword_grant_meta(const QString& Sentence) {
    QString Out;
    qsizetype Last = 0;
    QRegularExpressionMatchIterator Matches = grant_meta().globalMatch(Sentence);
    while (Matches.hasNext()) {
        const QRegularExpressionMatch Match = Matches.next();
        qsizetype Start = Match.capturedStart(0);
        const QRegularExpressionMatch Determiner = trailing_determiner().match(Sentence.left(Start));
        if (Determiner.hasMatch() && Determiner.capturedStart(0) >= Last) {
            Start = Determiner.capturedStart(0);
        }
        Out += QStringView(Sentence).mid(Last, Start - Last);
        Out += is_blank(Out) ? QStringLiteral("This project") : QStringLiteral("this project");
        Last = Match.capturedEnd(0);
    }
    Out += QStringView(Sentence).mid(Last);
    return Out;
}

// ---- R5 --------------------------------------------------------------------------------

const QRegularExpression& closing_heading() {
    static const QRegularExpression Pattern = unicode_pattern(
        QStringLiteral(
            "^\\s*(?:#{1,6}\\s*|\\*\\*\\s*|__\\s*)?(?:\\d{1,2}[.)]\\s*)?(?P<in>in\\s+)?"
            "(?P<phrase>conclusions|conclusion|concluding remarks|summary|in summary|closing remarks|closing|"
            "final thoughts|way forward|to sum up)"
            "\\s*(?:\\*\\*|__)?\\s*[:.\\-\u2013\u2014]?\\s*(?:\\*\\*|__)?"),
        QRegularExpression::CaseInsensitiveOption);
    return Pattern;
}

const QRegularExpression& concluding_sentence() {
    static const QRegularExpression Pattern = unicode_pattern(
        QStringLiteral("^\\s*(?:in conclusion|to conclude|in summary|to summari[sz]e|to sum up|in closing|all in all|"
                       "in short|ultimately, (?:this|our|the) (?:project|programme|program|section|proposal))\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return Pattern;
}

// Every alternative ends at a word end: "We thanked the volunteers." and "We hope youth
// groups ..." report work, they thank nobody.
const QRegularExpression& courtesy_sentence() {
    static const QRegularExpression Pattern = unicode_pattern(
        QStringLiteral("^\\s*(?:thank you\\b|thanks\\b|(?:we|i)\\s+(?:would like to\\s+|wish to\\s+|want to\\s+)?"
                       "(?:sincerely\\s+|warmly\\s+)?(?:thank|look forward|are grateful|remain grateful|am grateful|"
                       "appreciate|hope (?:that )?(?:you|this|the donor))\\b|together,? we can\\b|"
                       "with your (?:support|help|partnership),? we (?:can|will)\\b)"),
        QRegularExpression::CaseInsensitiveOption);
    return Pattern;
}

const QRegularExpression& soft_connective() {
    static const QRegularExpression Pattern =
        unicode_pattern(QStringLiteral("^(\\s*)(?:finally|overall|lastly|in the end)\\s*,\\s*"),
                        QRegularExpression::CaseInsensitiveOption);
    return Pattern;
}

const QRegularExpression& explicit_concluding() {
    static const QRegularExpression Pattern = unicode_pattern(
        QStringLiteral(
            "^\\s*(?:in conclusion|to conclude|in summary|to summari[sz]e|to sum up|in closing|in sum)\\s*,"),
        QRegularExpression::CaseInsensitiveOption);
    return Pattern;
}

// A thank-you anywhere in a section that may not close ("Thank you for considering our
// proposal!"); "Thanks to the district office, ..." gives a reason and stays.
const QRegularExpression& thanks_sentence() {
    static const QRegularExpression Pattern = unicode_pattern(
        QStringLiteral("^\\s*(?:thank you\\b|thanks\\b(?!\\s+to\\b))"), QRegularExpression::CaseInsensitiveOption);
    return Pattern;
}

const QRegularExpression& heading_line() {
    static const QRegularExpression Pattern =
        unicode_pattern(QStringLiteral("^\\s*(?:#{1,6}\\s+\\S|\\*\\*[^*]+\\*\\*\\s*:?\\s*$|__[^_]+__\\s*:?\\s*$)"));
    return Pattern;
}

const QRegularExpression& list_line() {
    static const QRegularExpression Pattern =
        unicode_pattern(QStringLiteral("^\\s*(?:[-*\u2022\u00B7]|\\d{1,2}[.)])\\s+"));
    return Pattern;
}

const QRegularExpression& marked_line() {
    static const QRegularExpression Pattern = unicode_pattern(QStringLiteral("^\\s*(?:#|\\*\\*|__)"));
    return Pattern;
}

// "and" or "&" after a heading phrase joins a second topic to the closing one.
const QRegularExpression& joined_topic() {
    static const QRegularExpression Pattern =
        unicode_pattern(QStringLiteral("\\G\\s*(?:and\\b|&)"), QRegularExpression::CaseInsensitiveOption);
    return Pattern;
}

const QRegularExpression& block_gap() {
    static const QRegularExpression Pattern = unicode_pattern(QStringLiteral("\\n\\s*\\n"));
    return Pattern;
}

QStringList split_blocks(const QString& Text) {
    return trim_unicode(Text).split(block_gap());
}

QStringList split_block_lines(const QString& Block) {
    return trim_unicode(Block).split(u'\n');
}

bool starts_with_match(const QRegularExpression& Pattern, const QString& Text) {
    return Pattern.match(Text, 0, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption)
        .hasMatch();
}

// Whether the policy of the named section lets it close; an empty name never does.
bool may_close(const QString& SectionName) {
    return !SectionName.isEmpty() && allows_closing(SectionName);
}

QString strip_heading_rest(const QString& Text) {
    return trim_characters(Text, QStringLiteral(" *_:.-\u2013\u2014"));
}

// Calls Visit with each word of two or more letters or digits of Lower (lower-case text),
// in order; an apostrophe separates words ("don't" gives "don").
template <class Visitor>
void for_each_word(QStringView Lower, Visitor&& Visit) {
    for_each_ascii_word(Lower, Apostrophes::Separate, [&](QStringView Word) {
        if (Word.size() > 1) {
            Visit(Word);
        }
    });
}

}  // namespace

// ---- Sentence tools --------------------------------------------------------------------

QStringList split_sentences(const QString& Text) {
    QStringList Sentences;
    qsizetype Start = 0;
    const auto Keep = [&](qsizetype End) {
        const QString Piece = Text.mid(Start, End - Start);
        if (!is_blank(Piece)) {
            Sentences << Piece;
        }
    };
    QRegularExpressionMatchIterator Boundaries = sentence_boundary().globalMatch(Text);
    while (Boundaries.hasNext()) {
        const QRegularExpressionMatch Boundary = Boundaries.next();
        Keep(Boundary.capturedStart(0));
        Start = Boundary.capturedEnd(0);
    }
    Keep(Text.size());
    return Sentences;
}

QSet<QString> content_words(const QString& Sentence) {
    QSet<QString> Words;
    const QString Lower = lower_case(Sentence);
    for_each_word(Lower, [&Words](QStringView Word) {
        if (!stop_words().contains(Word.toString())) {
            Words.insert(Word.toString());
        }
    });
    return Words;
}

bool is_near_duplicate(const QSet<QString>& Words, const QSet<QString>& OtherWords, double Share) {
    if (Words.size() < MIN_DUPLICATE_WORDS || OtherWords.size() < MIN_DUPLICATE_WORDS) {
        return false;
    }
    const QSet<QString>& Smaller = Words.size() <= OtherWords.size() ? Words : OtherWords;
    const QSet<QString>& Larger = Words.size() <= OtherWords.size() ? OtherWords : Words;
    qsizetype Common = 0;
    for (const QString& Word : Smaller) {
        if (Larger.contains(Word)) {
            ++Common;
        }
    }
    const qsizetype Union = Words.size() + OtherWords.size() - Common;
    return static_cast<double>(Common) / static_cast<double>(Union) >= Share;
}

bool is_near_duplicate(const QString& Sentence, const QString& Other, double Share) {
    return is_near_duplicate(content_words(Sentence), content_words(Other), Share);
}

QList<int> ContentWordNumbers::numbers(const QString& Sentence) {
    const QString Lower = lower_case(Sentence);
    QList<int> Numbers;
    for_each_word(QStringView(Lower), [this, &Numbers](QStringView Word) {
        auto Found = _numbers.find(Word);
        if (Found == _numbers.end()) {
            // Only a word met for the first time is kept, for its key to point into.
            _texts << Word.toString();
            Found = _numbers.insert(QStringView(_texts.last()), stop_words().contains(_texts.last()) ? -1 : _next++);
        }
        if (*Found >= 0) {
            Numbers << *Found;
        }
    });
    std::sort(Numbers.begin(), Numbers.end());
    Numbers.erase(std::unique(Numbers.begin(), Numbers.end()), Numbers.end());
    return Numbers;
}

NearDuplicateIndex::NearDuplicateIndex(const QList<QList<int>>& AllSentences) {
    int Count = 0;
    for (const QList<int>& Words : AllSentences) {
        for (const int Word : Words) {
            Count = std::max(Count, Word + 1);
        }
    }
    QList<int> Frequency(Count, 0);
    for (const QList<int>& Words : AllSentences) {
        for (const int Word : Words) {
            ++Frequency[Word];
        }
    }
    QList<int> Order(Count);
    std::iota(Order.begin(), Order.end(), 0);
    std::stable_sort(Order.begin(), Order.end(),
                     [&Frequency](int Left, int Right) { return Frequency.at(Left) < Frequency.at(Right); });
    _rank.resize(Count);
    for (int Rank = 0; Rank < Count; ++Rank) {
        _rank[Order.at(Rank)] = Rank;
    }
    // Room for the sentences it was built with, which are usually added next.
    qsizetype Words = 0;
    qsizetype Entries = 0;
    for (const QList<int>& Sentence : AllSentences) {
        Words += Sentence.size();
        Entries += prefix_length(Sentence.size());
    }
    _words.reserve(Words);
    _postings.reserve(Entries);
    _starts.reserve(AllSentences.size());
    _facts.reserve(AllSentences.size());
    _added_at.reserve(AllSentences.size());
}

QList<int> NearDuplicateIndex::ranked(const QList<int>& Words) const {
    QList<int> Ranks;
    Ranks.reserve(Words.size());
    const auto Known = static_cast<int>(_rank.size());
    for (const int Word : Words) {
        // A word the index was not built with had not been met then: it ranks before every
        // known word, as the rarest, in the order the words were numbered. Ranked last, the
        // words of a new section (its own names, its figures) would stand behind the words
        // every section shares, and each of its sentences would be filed under those.
        Ranks << (Word < Known ? _rank.at(Word) : Word - Known + std::numeric_limits<int>::min());
    }
    std::sort(Ranks.begin(), Ranks.end());
    return Ranks;
}

quint64 NearDuplicateIndex::word_mask(const int* Words, qsizetype Size) {
    quint64 Mask = 0;
    for (qsizetype Index = 0; Index < Size; ++Index) {
        Mask |= quint64(1) << ((static_cast<quint32>(Words[Index]) * 0x9E3779B1u) >> 26);
    }
    return Mask;
}

int NearDuplicateIndex::_needed_overlap(qsizetype SizeSum) {
    // Shared / (Sum - Shared) >= share holds exactly when Shared reaches share / (1 + share)
    // of the sum; the allowance keeps the bound from rounding above the true one.
    while (_needed.size() <= SizeSum) {
        const double Share = NEAR_DUPLICATE_SHARE / (1.0 + NEAR_DUPLICATE_SHARE);
        _needed << static_cast<int>(std::ceil(Share * static_cast<double>(_needed.size()) - 1e-9));
    }
    return _needed.at(SizeSum);
}

namespace {

// The set bits of Bits, counted in a few register steps: the build targets no processor
// with a counting instruction, and the library call it falls back to costs more.
inline int set_bits(quint64 Bits) {
    Bits = Bits - ((Bits >> 1) & 0x5555555555555555ULL);
    Bits = (Bits & 0x3333333333333333ULL) + ((Bits >> 2) & 0x3333333333333333ULL);
    Bits = (Bits + (Bits >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return static_cast<int>((Bits * 0x0101010101010101ULL) >> 56);
}

}  // namespace

quint64 NearDuplicateIndex::posting_key(int Word, qsizetype Place) {
    return (static_cast<quint64>(static_cast<quint32>(Word)) << 32) | static_cast<quint32>(Place);
}

bool NearDuplicateIndex::repeats(const QList<int>& Ranked) {
    if (Ranked.size() < MIN_DUPLICATE_WORDS) {
        return false;
    }
    ++_probe;
    const qsizetype Size = Ranked.size();
    const qsizetype Prefix = prefix_length(Size);
    const quint64 Mask = word_mask(Ranked.constData(), Size);
    // A list of another size than these cannot reach the share even if every word of the
    // shorter one were shared.
    const auto Smallest = static_cast<qsizetype>(std::ceil(NEAR_DUPLICATE_SHARE * static_cast<double>(Size) - 1e-9));
    const auto Largest = static_cast<qsizetype>(std::floor(static_cast<double>(Size) / NEAR_DUPLICATE_SHARE + 1e-9));
    _needed_overlap(Size + Largest);
    const int* Needed = _needed.constData();
    SetFacts* Facts = _facts.data();
    qint64 Looked = 0;
    qsizetype Widest = Largest;  // the largest other size still possible at this place
    for (qsizetype Index = 0; Index < Prefix; ++Index) {
        // With the first shared word at Index here and at Place there, at most one plus the
        // shorter rest can be shared: Size - Index words here, which rules out the larger
        // sizes as Index grows, and Size - Place there, which rules out the later places.
        while (Widest >= Smallest && Size - Index < Needed[Size + Widest]) {
            --Widest;
        }
        if (Widest < Smallest) {
            break;
        }
        const qsizetype LastPlace = std::min(Widest - Needed[Size + Widest], prefix_length(Widest) - 1);
        for (qsizetype Place = 0; Place <= LastPlace; ++Place) {
            for (int Entry = _postings.latest(posting_key(Ranked.at(Index), Place)); Entry >= 0;
                 Entry = _postings.next(Entry)) {
                ++Looked;
                const int Earlier = _postings.item(Entry);
                SetFacts& Other = Facts[Earlier];
                if (Other.Stamp == _probe) {
                    continue;
                }
                Other.Stamp = _probe;
                const qsizetype OtherSize = Other.Size;
                if (OtherSize < Smallest || OtherSize > Widest) {
                    continue;
                }
                const qsizetype Required = Needed[Size + OtherSize];
                if (OtherSize - Place < Required) {
                    continue;
                }
                // A bit set in one mask alone stands for a word of that list alone, a
                // different word for each bit: at least that many words are not shared.
                const auto Unshared = static_cast<qsizetype>(set_bits(Mask ^ Other.Mask));
                if (Size + OtherSize - Unshared < 2 * Required) {
                    continue;
                }
                // No word before the first shared one, here or there, is shared.
                const int* Left = Ranked.constData() + Index + 1;
                const int* LeftEnd = Ranked.constData() + Size;
                const int* Right = _words.constData() + _starts.at(Earlier) + Place + 1;
                const int* RightEnd = _words.constData() + _starts.at(Earlier) + OtherSize;
                const qsizetype Shared = 1 + sorted_shared_count(Left, LeftEnd, Right, RightEnd);
                // The share as is_near_duplicate reckons it, to the same rounding.
                if (static_cast<double>(Shared) / static_cast<double>(Size + OtherSize - Shared) >=
                    NEAR_DUPLICATE_SHARE) {
                    _looks += Looked;
                    return true;
                }
            }
        }
    }
    _looks += Looked;
    return false;
}

void NearDuplicateIndex::add(const QList<int>& Ranked) {
    const qsizetype Before = _added++;
    if (Ranked.size() < MIN_DUPLICATE_WORDS) {
        return;  // too short to be anyone's near-duplicate
    }
    const int Index = static_cast<int>(_facts.size());
    _starts << _words.size();
    _words << Ranked;
    _facts << SetFacts{word_mask(Ranked.constData(), Ranked.size()), static_cast<int>(Ranked.size()), 0};
    _added_at << Before;
    const qsizetype Prefix = prefix_length(Ranked.size());
    for (qsizetype Word = 0; Word < Prefix; ++Word) {
        _postings.file(posting_key(Ranked.at(Word), Word), Index);
    }
}

void NearDuplicateIndex::truncate(qsizetype Count) {
    if (Count >= _added) {
        return;
    }
    _added = Count;
    qsizetype Kept = _facts.size();
    while (Kept > 0 && _added_at.at(Kept - 1) >= Count) {
        --Kept;
    }
    // Sets are filed in order, so the forgotten sets' entries are the last filed: taken off
    // from the end.
    for (qsizetype Set = _facts.size() - 1; Set >= Kept; --Set) {
        const int* Words = _words.constData() + _starts.at(Set);
        for (qsizetype Word = prefix_length(_facts.at(Set).Size) - 1; Word >= 0; --Word) {
            _postings.take_last(posting_key(Words[Word], Word));
        }
    }
    if (Kept < _facts.size()) {
        _words.resize(_starts.at(Kept));
    }
    _starts.resize(Kept);
    _facts.resize(Kept);
    _added_at.resize(Kept);
}

qsizetype NearDuplicateIndex::prefix_length(qsizetype Size) {
    // The small allowance keeps a product such as 0.6 * 5 that lands a hair above a whole
    // number from shortening the prefix.
    const auto Needed = static_cast<qsizetype>(std::ceil(NEAR_DUPLICATE_SHARE * static_cast<double>(Size) - 1e-9));
    return std::min(Size, Size - Needed + 1);
}

// ---- R1 --------------------------------------------------------------------------------

namespace house_rules_detail {

QString display_name(const QString& Name) {
    return collapse_whitespace(Name);
}

QString name_core(const QString& Name) {
    QString Core = display_name(Name);
    Core.remove(leading_article());
    return trim_characters(Core, QStringLiteral(" .,'\""));
}

std::optional<QString> base_verb(const QString& Word) {
    const QString Lower = Word.toLower();
    if (const auto Found = irregular_verbs().constFind(Lower); Found != irregular_verbs().constEnd()) {
        return *Found;
    }
    if (unchanged_verbs().contains(Lower) || (Lower.endsWith(QStringLiteral("ed")) && Lower.size() > 4)) {
        return Lower;
    }
    if (!third_person_verbs().contains(Lower)) {
        return std::nullopt;
    }
    if (Lower.endsWith(QStringLiteral("ies"))) {
        return Lower.chopped(3) + u'y';
    }
    static const QRegularExpression EsEnding = unicode_pattern(QStringLiteral("(?:ss|sh|ch|x|zz|o)es$"));
    if (EsEnding.match(Lower).hasMatch()) {
        return Lower.chopped(2);
    }
    return Lower.chopped(1);
}

}  // namespace house_rules_detail

std::optional<QRegularExpression> name_pattern(const QString& Name) {
    // A batch names the same organisation in every section: compiling the pattern costs
    // far more than matching it. Each thread keeps its own last pattern, so none is shared
    // while it is matched.
    thread_local std::optional<std::pair<QString, std::optional<QRegularExpression>>> Last;
    if (Last && Last->first == Name) {
        return Last->second;
    }
    std::optional<QRegularExpression> Pattern;
    const QString Core = house_rules_detail::name_core(Name);
    if (Core.size() >= 3) {
        QStringList Words;
        for (const QString& Word : Core.split(u' ', Qt::SkipEmptyParts)) {
            Words << QRegularExpression::escape(Word);
        }
        Pattern = unicode_pattern(QStringLiteral("(?<![\\w-])(?P<the>the\\s+)?(?P<name>") +
                                      Words.join(QStringLiteral("\\s+")) +
                                      QStringLiteral(")(?P<poss>['\u2019]s\\b|['\u2019](?!\\w))?(?![\\w-])"),
                                  QRegularExpression::CaseInsensitiveOption);
    }
    Last.emplace(Name, Pattern);
    return Pattern;
}

int count_name_mentions(const QString& Text, const QString& Name) {
    const std::optional<QRegularExpression> Pattern = name_pattern(Name);
    if (!Pattern || Text.isEmpty()) {
        return 0;
    }
    int Count = 0;
    QRegularExpressionMatchIterator Matches = Pattern->globalMatch(Text);
    while (Matches.hasNext()) {
        Matches.next();
        ++Count;
    }
    return Count;
}

std::pair<QString, bool> limit_name_mentions(const QString& Text, const QString& Name, const QString& Voice,
                                             bool IsAlreadyNamed) {
    const std::optional<QRegularExpression> Pattern = name_pattern(Name);
    if (!Pattern || Text.isEmpty()) {
        return {Text, IsAlreadyNamed};
    }
    const QString Display = house_rules_detail::display_name(Name);
    bool IsNamed = IsAlreadyNamed;
    QStringList Lines = Text.split(u'\n');
    for (QString& Line : Lines) {
        const QRegularExpressionMatch Whole = Pattern->match(Line);
        if (!Whole.hasMatch()) {
            continue;
        }
        // A line that is nothing but the name (the signature under a letter) is no sentence
        // to turn into "we": it keeps the profile spelling.
        if (trim_unicode(Line) == Whole.captured(0) && Whole.capturedStart(QStringLiteral("poss")) < 0) {
            IsNamed = true;
            Line = leading_space(Line) + first_spelling(Whole, Display, true);
            continue;
        }
        QStringList Rewritten;
        for (QString Sentence : split_sentences(trim_unicode(Line))) {
            QString Out;
            qsizetype Pos = 0;
            while (true) {
                const QRegularExpressionMatch Mention = Pattern->match(Sentence, Pos);
                if (!Mention.hasMatch()) {
                    Out += QStringView(Sentence).mid(Pos);
                    break;
                }
                Out += QStringView(Sentence).mid(Pos, Mention.capturedStart(0) - Pos);
                const bool IsStart = is_sentence_start(Out);
                if (!IsNamed) {
                    IsNamed = true;
                    Out += first_spelling(Mention, Display, IsStart);
                    Pos = Mention.capturedEnd(0);
                } else {
                    const WeForm Form = we_form(Sentence, Mention, IsStart, Voice);
                    if (Form.Replacement.startsWith(u'W') || Form.Replacement.startsWith(u'w')) {
                        agree_coordinated_verbs(Sentence, Form.ResumeAt);
                    }
                    Out += Form.Replacement;
                    Pos = Form.ResumeAt;
                }
            }
            Rewritten << Out;
        }
        Line = leading_space(Line) + Rewritten.join(u' ');
    }
    return {Lines.join(u'\n'), IsNamed};
}

// ---- R2 to R4 and the driver -----------------------------------------------------------

QString strip_plan_labels(const QString& Text) {
    QString Current = Text;
    while (true) {
        const QString Next = strip_labels_once(Current);
        if (Next == Current) {
            return Current;
        }
        Current = Next;
    }
}

bool plan_label_in(const QString& Text) {
    return strip_plan_labels(Text) != Text;
}

QString drop_grant_meta(const QString& Text) {
    QStringList Lines = Text.split(u'\n');
    for (QString& Line : Lines) {
        const QStringList Sentences = split_sentences(Line);
        if (Sentences.isEmpty()) {
            continue;
        }
        QStringList Kept;
        for (const QString& Sentence : Sentences) {
            if (!grant_meta().match(Sentence).hasMatch()) {
                Kept << Sentence;
            }
        }
        if (Kept.isEmpty()) {
            for (const QString& Sentence : Sentences) {
                Kept << reword_grant_meta(Sentence);
            }
        }
        Line = Kept.join(u' ');
    }
    return Lines.join(u'\n');
}

bool grant_meta_in(const QString& Text) {
    return grant_meta().match(Text).hasMatch();
}

void SentenceRepeatBatch::remember(const QString& Text) {
    for (const QString& Sentence : split_sentences(Text)) {
        _remembered << _numbers.numbers(Sentence);
        if (_index) {
            _index->add(_index->ranked(_remembered.last()));
        }
    }
}

void SentenceRepeatBatch::remember(const QStringList& Texts) {
    for (const QString& Text : Texts) {
        remember(Text);
    }
}

void SentenceRepeatBatch::forget_after(qsizetype Count) {
    if (Count >= _remembered.size()) {
        return;
    }
    _remembered.resize(Count);
    // The index holds the remembered sentences in the order remembered, nothing else.
    if (_index) {
        _index->truncate(Count);
    }
}

void SentenceRepeatBatch::_rank_again_if_grown() {
    // Words first met after the last ranking rank before every ranked word, in the order
    // they were met: still one fixed order, so the index stays exact. Ranking again keeps
    // common words out of the prefixes once they have become common: when the sentences
    // have doubled, and when a word met after the ranking has become common before that
    // (the project's name from the middle of the document on) and the index has looked at
    // more earlier sentences than ranking again costs. Either way ranking again costs a
    // share of the work done since the last time, so the batch stays linear.
    if (_index && _remembered.size() <= 2 * _ranked_count &&
        _index->looks() <= RANK_AGAIN_LOOKS_PER_WORD * _index->stored_words()) {
        return;
    }
    _looks_before = looks();
    _index.emplace(_remembered);
    for (const QList<int>& Words : _remembered) {
        _index->add(_index->ranked(Words));
    }
    _ranked_count = _remembered.size();
}

QString SentenceRepeatBatch::drop_repeats(const QString& Text) {
    _rank_again_if_grown();
    const qsizetype Checkpoint = _index->size();
    QStringList Lines = Text.split(u'\n');
    QList<QStringList> LineSentences;
    LineSentences.reserve(Lines.size());
    for (const QString& Line : Lines) {
        LineSentences << split_sentences(Line);
    }
    // A line of nothing but repeats goes as a whole (a filler said again and again reaches
    // the page once); only when no line would be left does the first one keep its first.
    QList<bool> IsDropped(Lines.size(), false);
    std::optional<qsizetype> FirstDropped;
    bool IsAnyKept = false;
    for (qsizetype LineIndex = 0; LineIndex < Lines.size(); ++LineIndex) {
        const QStringList& Sentences = LineSentences.at(LineIndex);
        if (Sentences.isEmpty()) {
            continue;
        }
        QStringList Kept;
        for (const QString& Sentence : Sentences) {
            const QList<int> Ranked = _index->ranked(_numbers.numbers(Sentence));
            if (!_index->repeats(Ranked)) {
                Kept << Sentence;
                _index->add(Ranked);
            }
        }
        if (Kept.isEmpty()) {
            IsDropped[LineIndex] = true;
            FirstDropped = FirstDropped.value_or(LineIndex);
            continue;
        }
        IsAnyKept = true;
        Lines[LineIndex] = Kept.join(u' ');
    }
    if (!IsAnyKept && FirstDropped) {
        Lines[*FirstDropped] = LineSentences.at(*FirstDropped).first();
        IsDropped[*FirstDropped] = false;
    }
    // The sentences of Text were earlier sentences only within Text.
    _index->truncate(Checkpoint);
    QStringList Result;
    for (qsizetype LineIndex = 0; LineIndex < Lines.size(); ++LineIndex) {
        if (IsDropped.at(LineIndex)) {
            // The blank line that parted the dropped paragraph from the next goes with it.
            if (LineIndex + 1 < Lines.size() && LineSentences.at(LineIndex + 1).isEmpty() &&
                (Result.isEmpty() || Result.last().trimmed().isEmpty())) {
                ++LineIndex;
            }
            continue;
        }
        Result << Lines.at(LineIndex);
    }
    while (!Result.isEmpty() && Result.last().trimmed().isEmpty() && !Lines.last().trimmed().isEmpty()) {
        Result.removeLast();
    }
    return Result.join(u'\n');
}

QString drop_repeated_sentences(const QString& Text, const QStringList& Earlier) {
    SentenceRepeatBatch Batch;
    Batch.remember(Earlier);
    return Batch.drop_repeats(Text);
}

QString apply_house_rules(const QString& Text, const QString& OrgName, const QString& Voice, bool IsAlreadyNamed,
                          const QStringList& Earlier) {
    SentenceRepeatBatch Batch;
    Batch.remember(Earlier);
    return apply_house_rules(Text, OrgName, Voice, IsAlreadyNamed, Batch);
}

QString apply_house_rules(const QString& Text, const QString& OrgName, const QString& Voice, bool IsAlreadyNamed,
                          SentenceRepeatBatch& Earlier) {
    if (is_blank(Text)) {
        return Text;
    }
    QString Result = strip_plan_labels(Text);
    Result = drop_grant_meta(Result);
    Result = Earlier.drop_repeats(Result);
    if (!OrgName.isEmpty()) {
        Result = limit_name_mentions(Result, OrgName, Voice, IsAlreadyNamed).first;
    }
    static const QRegularExpression SpaceRun = unicode_pattern(QStringLiteral("[ \\t]{2,}"));
    Result.replace(SpaceRun, QStringLiteral(" "));
    return Result;
}

// ---- R5 --------------------------------------------------------------------------------

namespace house_rules_detail {

bool is_closing_heading_line(const QString& Line) {
    const QRegularExpressionMatch Match = closing_heading().match(Line);
    if (!Match.hasMatch()) {
        return false;
    }
    const qsizetype End = Match.capturedEnd(0);
    if (trim_unicode(Line.mid(End)).isEmpty()) {
        return true;
    }
    const QString Head = trim_end_unicode(Line.left(End));
    if (Head.endsWith(u':') || Head.endsWith(QStringLiteral("**")) || Head.endsWith(QStringLiteral("__"))) {
        return true;
    }
    static const QRegularExpression Marker = unicode_pattern(QStringLiteral("^[#*_]"));
    if (!Marker.match(trim_unicode(Line)).hasMatch()) {
        return false;
    }
    // A marked heading whose words run on closes the section only when its phrase is a whole
    // word and either cannot open another topic ("Summary of results", "Closing the gender
    // gap" can) or is joined to a second topic ("Conclusion and next steps").
    const qsizetype PhraseEnd = Match.capturedEnd(QStringLiteral("phrase"));
    if (PhraseEnd < Line.size()) {
        const QChar After = Line.at(PhraseEnd);
        if (After.isLetterOrNumber() || After == u'_' || After.isMark()) {
            return false;
        }
    }
    const QString Phrase = Match.captured(QStringLiteral("phrase")).toLower();
    const bool HasIn = Match.capturedStart(QStringLiteral("in")) >= 0;
    const bool IsAmbiguous = (Phrase == QStringLiteral("summary") && !HasIn) || Phrase == QStringLiteral("closing");
    if (!IsAmbiguous) {
        return true;
    }
    return joined_topic().match(Line, PhraseEnd).hasMatch();
}

QString drop_closing_sentences(const QString& Block) {
    QStringList Sentences = split_sentences(Block);
    while (!Sentences.isEmpty() && (starts_with_match(concluding_sentence(), Sentences.last()) ||
                                    starts_with_match(courtesy_sentence(), Sentences.last()))) {
        Sentences.removeLast();
    }
    if (!Sentences.isEmpty()) {
        // "Finally, we train..." loses its connective and starts with a capital; any other
        // last sentence keeps its case ("**Asha Trust**" above "will implement...").
        const QRegularExpressionMatch Connective = soft_connective().match(Sentences.last());
        if (Connective.hasMatch()) {
            const QString Last = Sentences.last();
            Sentences.last() = upper_first(Connective.captured(1) + Last.mid(Connective.capturedEnd(0)));
        }
    }
    return Sentences.join(u' ');
}

bool has_prose(const QString& Text) {
    for (const QString& Line : Text.split(u'\n')) {
        if (!is_blank(Line) && !marked_line().match(Line).hasMatch()) {
            return true;
        }
    }
    return false;
}

QString drop_concluding_openers(const QString& Line) {
    const QStringList Sentences = split_sentences(Line);
    QStringList Kept;
    for (const QString& Sentence : Sentences) {
        if (!explicit_concluding().match(Sentence).hasMatch() && !thanks_sentence().match(Sentence).hasMatch()) {
            Kept << Sentence;
        }
    }
    if (Kept.size() == Sentences.size()) {
        return Line;
    }
    return Kept.join(u' ');
}

}  // namespace house_rules_detail

QString strip_trailing_closing(const QString& Text, const QString& SectionName, bool IsEmptyAllowed) {
    using namespace house_rules_detail;
    if (is_blank(Text) || may_close(SectionName)) {
        return Text;
    }
    QStringList Blocks = split_blocks(Text);
    while (!Blocks.isEmpty()) {
        QStringList Lines = split_block_lines(Blocks.last());
        if (is_closing_heading_line(Lines.first())) {
            Blocks.removeLast();
            continue;
        }
        if (list_line().match(Lines.last()).hasMatch()) {
            break;
        }
        const QString Kept = drop_closing_sentences(Lines.last());
        if (!is_blank(Kept)) {
            Lines.last() = Kept;
            Blocks.last() = Lines.join(u'\n');
            break;
        }
        Lines.removeLast();
        if (Lines.isEmpty()) {
            Blocks.removeLast();
        } else {
            Blocks.last() = Lines.join(u'\n');
        }
    }
    QStringList Remaining;
    for (const QString& Block : Blocks) {
        if (!is_blank(Block)) {
            Remaining << Block;
        }
    }
    const QString Out = trim_unicode(Remaining.join(QStringLiteral("\n\n")));
    if (has_prose(Out)) {
        return Out;
    }
    return IsEmptyAllowed ? QString(QStringLiteral("")) : Text;
}

QString strip_closing_anywhere(const QString& Text, const QString& SectionName, bool IsEmptyAllowed) {
    using namespace house_rules_detail;
    if (is_blank(Text) || may_close(SectionName)) {
        return Text;
    }
    QStringList KeptBlocks;
    bool IsBodyAfterClosing = false;
    for (const QString& Block : split_blocks(Text)) {
        const QStringList Lines = split_block_lines(Block);
        if (IsBodyAfterClosing) {
            IsBodyAfterClosing = false;
            if (!heading_line().match(Lines.first()).hasMatch()) {
                continue;
            }
        }
        const QRegularExpressionMatch Heading = closing_heading().match(Lines.first());
        if (Heading.hasMatch() && is_closing_heading_line(Lines.first())) {
            IsBodyAfterClosing =
                Lines.size() == 1 && strip_heading_rest(Lines.first().mid(Heading.capturedEnd(0))).isEmpty();
            continue;
        }
        QStringList KeptLines;
        bool HasText = false;
        for (const QString& Line : Lines) {
            if (is_blank(Line) || list_line().match(Line).hasMatch() || heading_line().match(Line).hasMatch()) {
                KeptLines << Line;
                HasText = HasText || !is_blank(Line);
                continue;
            }
            const QString Kept = drop_concluding_openers(Line);
            if (!is_blank(Kept)) {
                KeptLines << Kept;
                HasText = true;
            }
        }
        if (HasText) {
            KeptBlocks << KeptLines.join(u'\n');
        }
    }
    QString Out = trim_unicode(KeptBlocks.join(QStringLiteral("\n\n")));
    if (has_prose(Out)) {
        Out = strip_trailing_closing(Out, SectionName, IsEmptyAllowed);
    }
    if (has_prose(Out)) {
        return Out;
    }
    return IsEmptyAllowed ? QString(QStringLiteral("")) : Text;
}
