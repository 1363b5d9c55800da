// Paragraph patterns: what each sentence does, and the paragraph's role, stance, voice,
// register and connectives, measured from cue words without a model.

#include <algorithm>

#include "services/import/base/word_count.h"
#include "services/import/outline/import_outline_internal.h"
#include "utils/text_patterns.h"
#include "utils/text_utils.h"

using import_outline_detail::match_count;

namespace {

using import_outline_detail::CountedWords;

// These labels are both what label_sentence returns and what infer_role counts in a plan, so the
// two sides agree only through these constants. Some roles, such as "evidence" and "call to
// action", are spelled the same but are separate literals in infer_role.
const QString LABEL_CONTEXT = QStringLiteral("context");
const QString LABEL_EVIDENCE = QStringLiteral("evidence");
const QString LABEL_CAUSE = QStringLiteral("cause");
const QString LABEL_EFFECT = QStringLiteral("effect");
const QString LABEL_CONTRAST = QStringLiteral("contrast");
const QString LABEL_PLAN = QStringLiteral("plan");
const QString LABEL_CALL_TO_ACTION = QStringLiteral("call to action");
const QString LABEL_CLAIM = QStringLiteral("claim");

struct Cues {
    QString Label;
    // Must be lower case, since they are searched for in lowered text. A trailing blank, as in
    // "since ", keeps the phrase from matching the start of a longer word, and still matches at
    // the end of a sentence because the text is padded.
    QStringList Phrases;
};

// Tried in this order: a call to action wins over a plan.
const QList<Cues>& CUES() {
    // The first group with a hit decides, so order matters beyond the plan: "As a result of the
    // flood" holds phrases of both cause and effect and becomes a cause, and "Therefore we will
    // train them" is an effect, not a plan.
    static const QList<Cues> Table = {
        {LABEL_CAUSE,
         {"because", "due to", "owing to", "caused by", "as a result of", "stems from", "driven by", "on account of",
          "since "}},
        {LABEL_EFFECT,
         {"as a result", "therefore", "leading to", "resulting in", "consequently", "hence", "thus", "this means",
          "which leads", "so that", "results in", "leads to"}},
        {LABEL_CONTRAST,
         {"however", "but ", "despite", "although", "yet ", "nevertheless", "on the other hand", "whereas",
          "in contrast"}},
        {LABEL_CALL_TO_ACTION,
         {"must", "need to", "urgently", "we request", "we seek", "is required", "it is essential", "requires",
          "we invite", "we urge", "support is needed", "we appeal"}},
        {LABEL_PLAN,
         {"we will", "the project will", "will be", "we propose", "this project", "the programme will",
          "the program will", "we aim", "we plan", "is designed to", "shall "}},
        {LABEL_EVIDENCE,
         {"data shows", "survey", "study", "according to", "census", "report", "per cent", "percent", "%", "[number]",
          "statistics", "findings"}},
    };
    return Table;
}

const QRegularExpression& DIGIT() {
    static const QRegularExpression Pattern = text_pattern(u"\\d");
    return Pattern;
}

const QRegularExpression& WE_WORDS() {
    static const QRegularExpression Pattern = text_pattern(u"\\b(?:we|our|us)\\b");
    return Pattern;
}

const QRegularExpression& THIRD_PERSON_WORDS() {
    static const QRegularExpression Pattern =
        text_pattern(u"\\b(?:the organisation|the organization|the ngo|the trust|the society|the foundation)\\b");
    return Pattern;
}

const QRegularExpression& CONTRACTION() {
    // The "s" ending takes in possessives as well, so "village's" counts just as "don't" does.
    static const QRegularExpression Pattern = text_pattern(u"\\b\\w+'(?:s|re|ll|ve|d|t)\\b");
    return Pattern;
}

// Lower case with one blank at each end, so that a phrase may match at either end.
QString padded_lower(const QString& Text) {
    return u' ' + lower_case(Text) + u' ';
}

// Non-overlapping occurrences of Part in Text (QString::count counts overlapping ones).
int substring_count(const QString& Text, const QString& Part) {
    int Count = 0;
    // Steps past the whole match, so "aa" is found twice in "aaaa", not three times. Part must not
    // be empty: the search would stay at the same place and never end.
    for (qsizetype At = Text.indexOf(Part); At >= 0; At = Text.indexOf(Part, At + Part.size())) {
        ++Count;
    }
    return Count;
}

// Counts by white space, unlike the script-aware count used for the body items, so the two can
// differ for a text written without spaces.
int word_count(const QString& Text) {
    return static_cast<int>(whitespace_word_count(Text));
}

// Text as the stance, voice and connective measures read it: lower case, and padded with one
// blank at each end (padded_lower), made once for all of them.
struct LoweredText {
    // Only a reference: the source string must outlive this object. A temporary LoweredText passed
    // straight to a measure is fine, as it is gone when the call's statement ends.
    const QString& Text;
    QString Padded;
    explicit LoweredText(const QString& Source) : Text(Source), Padded(padded_lower(Source)) {}
    // lower_case(Text)
    QString lowered() const { return Padded.sliced(1, Padded.size() - 2); }
};

int count_in(const LoweredText& Text, const CountedWords& Words) {
    int Count = 0;
    for (const CountedWords::Entry& Entry : Words.entries()) {
        // Counted in the text directly, because the pattern refuses a match right after a letter
        // and would miss the mark in "Help!".
        if (Entry.Word == QStringLiteral("!")) {
            Count += static_cast<int>(Text.Text.count(u'!'));
        } else if (CountedWords::may_match(Entry, Text.Padded)) {
            Count += import_outline_detail::match_count(Entry.Pattern, Text.Padded);
        }
    }
    return Count;
}

QString stance_of(const LoweredText& Text, int WordCount) {
    using namespace import_outline_detail;
    // A double, so that the shares below are not cut to whole numbers, and at least 1, so that an
    // empty text divides by one.
    const double Words = std::max(WordCount, 1);
    const int Urgent = count_in(Text, URGENT());
    const int Assertive = count_in(Text, ASSERTIVE());
    const int Tentative = count_in(Text, TENTATIVE());
    // Tested first, so urgency wins over the other stances. One urgent word is enough in 66 words
    // (0.0152) but not in 67 (0.0149).
    if (Urgent > 0 && Urgent / Words >= 0.015) {
        return QStringLiteral("urgent");
    }
    // Needs a higher share than the others, one word in 50, and at least as many tentative words
    // as assertive ones, so a tie is tentative. With 2 tentative and 3 assertive words in 100,
    // this fails and the next test gives "assertive".
    if (Tentative > 0 && Tentative >= std::max(Assertive, 1) && Tentative / Words >= 0.02) {
        return QStringLiteral("tentative");
    }
    if (Assertive > 0 && Assertive / Words >= 0.015) {
        return QStringLiteral("assertive");
    }
    return QStringLiteral("neutral");
}

QString voice_of(const LoweredText& Text, const QStringList& OrgNames) {
    const QString Lowered = Text.lowered();
    const int We = match_count(WE_WORDS(), Lowered);
    int Third = match_count(THIRD_PERSON_WORDS(), Lowered);
    for (const QString& Name : OrgNames) {
        // An empty name would keep substring_count from ending.
        if (!Name.isEmpty()) {
            // Names match as plain substrings and add to the fixed phrases: a name that contains
            // another listed name, or one of those phrases, counts more than once.
            Third += substring_count(Lowered, lower_case(Name));
        }
    }
    if (We == 0 && Third == 0) {
        return QStringLiteral("impersonal");
    }
    // A tie goes to "we": one "our" and one "the trust" give "we".
    return We >= Third ? QStringLiteral("we") : QStringLiteral("third-person");
}

QStringList connectives_of(const LoweredText& Text) {
    const QString& Lowered = Text.Padded;
    QList<std::pair<qsizetype, QString>> Found;
    for (const import_outline_detail::CountedWords::Entry& Entry : import_outline_detail::CONNECTIVES().entries()) {
        if (!import_outline_detail::CountedWords::may_match(Entry, Lowered)) {
            continue;
        }
        QRegularExpressionMatchIterator Matches = Entry.Pattern.globalMatch(Lowered);
        while (Matches.hasNext()) {
            Found.append({Matches.next().capturedStart(0), Entry.Word});
        }
    }
    // The matches were gathered word by word in table order; sorting by start position puts them
    // in reading order.
    std::stable_sort(Found.begin(), Found.end());
    QStringList Connectives;
    for (const auto& [Start, Word] : Found) {
        // Drops only a repeat that directly follows itself: "however, however, thus, however"
        // becomes "however, thus, however".
        if (Connectives.isEmpty() || Connectives.last() != Word) {
            Connectives << Word;
        }
    }
    return Connectives;
}

}  // namespace

namespace import_outline_detail {

int match_count(const QRegularExpression& Pattern, const QString& Text) {
    int Count = 0;
    QRegularExpressionMatchIterator Matches = Pattern.globalMatch(Text);
    while (Matches.hasNext()) {
        Matches.next();
        ++Count;
    }
    return Count;
}

CountedWords::CountedWords(std::initializer_list<const char*> Words) {
    for (const char* Word : Words) {
        const QString Text = QString::fromUtf8(Word);
        // The guards look only at the letters a to z, so "may" is not found in "dismay" but
        // "first" is found in "first-aid". Words must be given in lower case, as both the plain
        // search and the pattern read lowered text.
        _entries.append({Text, text_pattern(QStringLiteral("(?<![a-z])") + QRegularExpression::escape(Text) +
                                            QStringLiteral("(?![a-z])"))});
    }
}

namespace {

// One counter per thread, so counting needs no lock and a test sees only the runs of its own
// thread.
thread_local qsizetype PatternsRun = 0;

}  // namespace

// Has a side effect: a true result is counted as a pattern run, so call it only right before
// running the pattern. The plain search loses no match, because the pattern is the escaped word
// plus guards that take up no characters.
bool CountedWords::may_match(const Entry& Item, const QString& Lowered) {
    if (!Lowered.contains(Item.Word)) {
        return false;
    }
    ++PatternsRun;
    return true;
}

qsizetype CountedWords::patterns_run_for_tests() {
    return PatternsRun;
}

const CountedWords& URGENT() {
    // "urgent" and "urgently" can stand side by side: the guard after "urgent" fails on the "l",
    // so "urgently" is counted once.
    static const CountedWords Words = {"must",     "urgent", "urgently", "critical", "severe",    "immediately",
                                       "alarming", "crisis", "acute",    "dire",     "emergency", "!"};
    return Words;
}

const CountedWords& ASSERTIVE() {
    static const CountedWords Words = {"will",   "clearly",   "proven",    "demonstrated",
                                       "ensure", "guarantee", "certainly", "committed"};
    return Words;
}

const CountedWords& TENTATIVE() {
    static const CountedWords Words = {"may",  "might",  "could",   "possibly", "perhaps", "likely",
                                       "hope", "try to", "attempt", "aim to",   "seek to"};
    return Words;
}

const CountedWords& CONNECTIVES() {
    // The order here does not show in a paragraph's connectives, which are sorted by their place
    // in the text.
    static const CountedWords Words = {"because",       "due to",   "owing to",    "as a result", "therefore",
                                       "consequently",  "hence",    "thus",        "however",     "despite",
                                       "although",      "moreover", "furthermore", "in addition", "for example",
                                       "for instance",  "finally",  "first",       "second",      "third",
                                       "in conclusion", "as such",  "leading to",  "resulting in"};
    return Words;
}

int _count(const QString& Text, const CountedWords& Words) {
    return count_in(LoweredText(Text), Words);
}

}  // namespace import_outline_detail

const QStringList& SENTENCE_LABELS() {
    // Holds every label that label_sentence can return; a label added to the cue table belongs
    // here too.
    static const QStringList Labels = {LABEL_CONTEXT,  LABEL_EVIDENCE, LABEL_CAUSE,          LABEL_EFFECT,
                                       LABEL_CONTRAST, LABEL_PLAN,     LABEL_CALL_TO_ACTION, LABEL_CLAIM};
    return Labels;
}

QString label_sentence(const QString& Sentence, int Index) {
    const QString Lowered = padded_lower(Sentence);
    // Figures outrank all cue phrases: "We will train 200 farmers" is evidence, not a plan.
    // "[number]" in place of the figure gives the same label.
    if (DIGIT().match(Sentence).hasMatch() || Lowered.contains(QStringLiteral("[number]"))) {
        return LABEL_EVIDENCE;
    }
    // Plain containment, not whole words: "but " also matches inside "debut ".
    for (const Cues& Entry : CUES()) {
        for (const QString& Phrase : Entry.Phrases) {
            if (Lowered.contains(Phrase)) {
                return Entry.Label;
            }
        }
    }
    // The position counts only when no figure or cue was found: an opening sentence then sets the
    // context, a later one makes a claim.
    return Index == 0 ? LABEL_CONTEXT : LABEL_CLAIM;
}

QString classify_stance(const QString& Text) {
    return stance_of(LoweredText(Text), word_count(Text));
}

QString classify_voice(const QString& Text, const QStringList& OrgNames) {
    return voice_of(LoweredText(Text), OrgNames);
}

QString classify_register(const QString& Text) {
    return match_count(CONTRACTION(), Text) >= 2 ? QStringLiteral("plain") : QStringLiteral("formal");
}

QStringList connectives_in_order(const QString& Text) {
    return connectives_of(LoweredText(Text));
}

// Position counts from zero. The tests run from the most specific role down, and the first that
// holds decides.
QString infer_role(const QStringList& Plan, int Position, int Total) {
    const int Half = static_cast<int>(Plan.size() / 2);
    const auto count_of = [&Plan](const QString& Label) { return static_cast<int>(Plan.count(Label)); };
    if (!Plan.isEmpty() && Plan.last() == LABEL_CALL_TO_ACTION && Position == Total - 1) {
        return QStringLiteral("closing");
    }
    // Half is rounded down, so two plan sentences of five are enough. The minimum of 1 matters for
    // a plan of one sentence or none, where Half is 0 and a count of zero would otherwise pass.
    if (count_of(LABEL_PLAN) >= std::max(1, Half)) {
        return QStringLiteral("approach");
    }
    // One cause or effect is enough, even beside four evidence sentences, because this comes
    // before the evidence test.
    if (count_of(LABEL_CAUSE) + count_of(LABEL_EFFECT) > 0) {
        return QStringLiteral("reasoning");
    }
    if (count_of(LABEL_EVIDENCE) >= std::max(1, Half)) {
        return QStringLiteral("evidence");
    }
    if (count_of(LABEL_CALL_TO_ACTION) > 0) {
        return QStringLiteral("call to action");
    }
    // An empty plan also ends here, as all the counts are zero.
    return Position == 0 ? QStringLiteral("context") : QStringLiteral("detail");
}

ParagraphPattern build_paragraph_pattern(const QString& Text, int Position, int Total, const QStringList& OrgNames) {
    const QStringList Sentences = import_outline::split_sentences(Text);
    QStringList Plan;
    for (qsizetype Index = 0; Index < Sentences.size(); ++Index) {
        Plan << label_sentence(Sentences[Index], static_cast<int>(Index));
    }
    ParagraphPattern Pattern;
    Pattern.Role = infer_role(Plan, Position, Total);
    Pattern.SentencePlan = Plan;
    Pattern.Sentences = static_cast<int>(Sentences.size());
    Pattern.Words = word_count(Text);
    // Whole-number division: 50 words in 3 sentences give 16. A text without sentences is divided
    // by 1.
    Pattern.AvgSentenceWords = Pattern.Words / std::max(Pattern.Sentences, 1);
    const LoweredText Lowered(Text);
    Pattern.Stance = stance_of(Lowered, Pattern.Words);
    Pattern.Voice = voice_of(Lowered, OrgNames);
    // Reads the text as written, not the lowered copy the other measures share.
    Pattern.Register = classify_register(Text);
    Pattern.Connectives = connectives_of(Lowered);
    return Pattern;
}
