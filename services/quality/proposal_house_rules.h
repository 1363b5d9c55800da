#pragma once

// The house rules that every draft of a proposal section is held to, whoever wrote it:
//
//   R1  the organisation is named at most once per section, in its profile spelling, and
//       is "we" / "our" (or "the organisation" / "its") afterwards;
//   R2  no writing-plan label ("Context:", "Step 2 -") opens a sentence;
//   R3  no sentence talks about the grant paperwork instead of the project;
//   R4  no sentence repeats one already written;
//   R5  no conclusion, summary or thank-you where the section may not close.
//
// The model is asked for the same through HOUSE_RULES; the functions here enforce them in
// code. Every function is pure: the patterns and word lists are built once when the
// program loads and only read afterwards, so any thread may call anything here at any
// time without a lock. No function rejects its input or throws for text.

#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>
#include <utility>

#include "services/quality/filed_chains.h"

// ---- Sentence tools --------------------------------------------------------------------

// The two voices of R1.
inline const QString VOICE_WE = QStringLiteral("we");
extern const QString VOICE_THIRD;

// Two sentences are near-duplicates when each has at least MIN_DUPLICATE_WORDS content
// words and the words they share are at least this share of all their words.
inline constexpr double NEAR_DUPLICATE_SHARE = 0.6;
inline constexpr int MIN_DUPLICATE_WORDS = 4;

// The sentences of Text in order. A sentence ends after ".", "!" or "?" (optionally followed
// by one closing quote) where white space follows that is followed in turn by a quote, "(",
// an ASCII capital or an ASCII digit. The white space between two sentences belongs to
// neither; the pieces are not trimmed, so the first keeps the text's leading white space
// and the last its trailing white space. Blank pieces are dropped.
QStringList split_sentences(const QString& Text);

// The lower-cased runs of a-z and 0-9 of Sentence, without stop words and one-letter words.
QSet<QString> content_words(const QString& Sentence);

// Whether both sentences have at least MIN_DUPLICATE_WORDS content words and the words they
// share are at least Share of the words of both together.
bool is_near_duplicate(const QString& Sentence, const QString& Other, double Share = NEAR_DUPLICATE_SHARE);
// The same test on content words computed beforehand.
bool is_near_duplicate(const QSet<QString>& Words, const QSet<QString>& OtherWords,
                       double Share = NEAR_DUPLICATE_SHARE);

// The content words of a document's sentences as numbers: each distinct word gets its
// number the first time it is met, so sentences are compared as lists of integers and each
// word is hashed once. One object serves one document; its numbers mean nothing outside it.
class ContentWordNumbers {
public:
    // content_words(Sentence) as numbers, sorted, each once.
    QList<int> numbers(const QString& Sentence);

private:
    QList<QString> _texts;             // each word once, lower-cased: the keys point into them
    QHash<QStringView, int> _numbers;  // -1 for a stop word
    int _next = 0;
};

// The near-duplicate rule (is_near_duplicate) of one sentence against every sentence added
// before, at once. Words are ranked rarest first over the whole document (a word the index
// was not built with ranks before them all, as not met then); two lists whose share reaches
// NEAR_DUPLICATE_SHARE must share a word among the first |list| - ceil(share * |list|) + 1
// of their ranked words, so only earlier sentences that hold one of a sentence's rare words
// are looked at, never every pair; they are filed by the word and its place, so only the
// places from which the share can still be reached are looked up. Each one looked at is
// judged first from numbers kept beside it (its size and a 64-bit mask of its words) and
// compared word by word only when those leave the share possible; the words of every
// sentence stand one after another in one array.
class NearDuplicateIndex {
public:
    // AllSentences: every sentence that will be ranked, as ContentWordNumbers gave them.
    explicit NearDuplicateIndex(const QList<QList<int>>& AllSentences);
    // Words (numbers from ContentWordNumbers, never negative) as ranks, sorted: the form
    // repeats and add take.
    QList<int> ranked(const QList<int>& Words) const;
    // Whether the sentence near-duplicates one added before.
    bool repeats(const QList<int>& Ranked);
    void add(const QList<int>& Ranked);
    // The number of sentences added (those too short to compare included).
    qsizetype size() const { return _added; }
    // The earlier sentences repeats has looked at so far, over every call: the work the
    // index does, which grows with the sentences filed under the words it looks up.
    qint64 looks() const { return _looks; }
    // The words of the sentences stored (those long enough to compare).
    qsizetype stored_words() const { return _words.size(); }
    // Forgets every sentence added after the first Count, as if they were never added.
    void truncate(qsizetype Count);

private:
    static qsizetype prefix_length(qsizetype Size);
    // The fewest shared words with which two lists of these sizes together are
    // near-duplicates, read from a table that grows as larger sums are met.
    int _needed_overlap(qsizetype SizeSum);
    static quint64 word_mask(const int* Words, qsizetype Size);
    static quint64 posting_key(int Word, qsizetype Place);

    QList<int> _rank;          // word number -> rank
    QList<int> _words;         // the ranked words of every stored set, one set after another
    QList<qsizetype> _starts;  // set -> where its words start in _words
    // What a set found under a key is first judged by, side by side: a long document's
    // sets are looked at in no order, and each look is then one read of memory, not three.
    struct SetFacts {
        quint64 Mask = 0;  // word_mask of its words
        int Size = 0;      // its number of words
        int Stamp = 0;     // the probe that last looked at it
    };
    QList<SetFacts> _facts;  // set -> its facts
    // (word rank, the word's place in a set) -> the sets, newest first
    FiledChains<quint64> _postings;
    QList<qsizetype> _added_at;  // for each stored set, the number of sentences added before it
    QList<int> _needed;          // size sum -> fewest shared words
    qsizetype _added = 0;
    int _probe = 0;
    qint64 _looks = 0;
};

// ---- R1: organisation name mentions ----------------------------------------------------

// The case-insensitive mention pattern of the organisation's name, with the named groups
// "the" (a leading article), "name" and "poss" (a possessive ending); none when the name's
// core is shorter than 3 characters.
std::optional<QRegularExpression> name_pattern(const QString& Name);

// The number of mentions of Name in the whole text (a name broken over two lines counts).
int count_name_mentions(const QString& Text, const QString& Name);

// R1. The first mention keeps the profile spelling (unless IsAlreadyNamed); every later one
// becomes "we" / "our" (Voice VOICE_WE or anything but VOICE_THIRD) or "the organisation" /
// "its" (VOICE_THIRD), and in the we voice a following third-person verb agrees. Only
// lines that mention the organisation are rebuilt. Returns the text and whether the
// organisation is named now.
std::pair<QString, bool> limit_name_mentions(const QString& Text, const QString& Name, const QString& Voice = VOICE_WE,
                                             bool IsAlreadyNamed = false);

// ---- R2 to R4 and the driver -----------------------------------------------------------

// The rules as one line of the model's prompt.
inline const QString HOUSE_RULES = QStringLiteral(
    "House rules: name the organisation at most once in the section, then write \"we\" and \"our\". Never write "
    "\"grant call\", \"call for proposals\", \"grant application\" or describe the funding request itself; write "
    "about the project and the people it serves. Do not restate the mission or vision unless the section is about "
    "the organisation. Never start a sentence with a label such as Context, Claim, Evidence or Paragraph. Never "
    "repeat a sentence or the same figure twice.");

// The writing-plan labels of R2, lower case, in the order they are tried.
extern const QStringList PLAN_LABELS;

// R2: writing-plan labels at the start of a sentence removed, pass after pass.
QString strip_plan_labels(const QString& Text);
// Whether strip_plan_labels would change the text.
bool plan_label_in(const QString& Text);

// R3: sentences about the grant paperwork dropped line by line; a line that is nothing but
// such sentences keeps them with the paperwork phrase reworded to "this project".
QString drop_grant_meta(const QString& Text);
// Whether the text talks about the grant paperwork anywhere.
bool grant_meta_in(const QString& Text);

// R4: a sentence that near-duplicates one before it (in this text or in Earlier) dropped;
// a line whose every sentence repeats keeps its first.
QString drop_repeated_sentences(const QString& Text, const QStringList& Earlier = {});

// R4 over a batch of texts (the sections of one document as they are written): the earlier
// texts are numbered and indexed once as they are remembered, so each new text is compared
// only through the index of what came before, never by numbering every earlier text again.
// drop_repeats(Text) gives exactly what drop_repeated_sentences(Text, <every remembered
// text>) gives. The words are ranked rarest first again each time the remembered sentences
// have doubled, and sooner when the index has come to look at more earlier sentences than
// ranking again costs (a word first met after the ranking has become common). One object
// serves one thread.
class SentenceRepeatBatch {
public:
    // The earlier sentences looked at, per word stored, after which the batch ranks its
    // words again before it has doubled.
    static constexpr qint64 RANK_AGAIN_LOOKS_PER_WORD = 8;

    // The sentences of Text count as written before every later drop_repeats.
    void remember(const QString& Text);
    void remember(const QStringList& Texts);
    // R4 of Text against everything remembered; Text itself is not remembered.
    QString drop_repeats(const QString& Text);
    // The number of sentences remembered.
    qsizetype size() const { return _remembered.size(); }
    // The earlier sentences looked at by every drop_repeats so far (NearDuplicateIndex::looks).
    qint64 looks() const { return _looks_before + (_index ? _index->looks() : 0); }
    // Forgets every sentence remembered after the first Count, as if never remembered.
    void forget_after(qsizetype Count);

private:
    void _rank_again_if_grown();

    ContentWordNumbers _numbers;
    QList<QList<int>> _remembered;  // the word numbers of every remembered sentence
    std::optional<NearDuplicateIndex> _index;
    qsizetype _ranked_count = 0;
    qint64 _looks_before = 0;  // the looks of the indexes ranked before this one
};

// R2, R3, R4, then R1 (only with an organisation name), then every run of spaces and tabs
// becomes one space. A blank text comes back as it was.
QString apply_house_rules(const QString& Text, const QString& OrgName = QString(), const QString& Voice = VOICE_WE,
                          bool IsAlreadyNamed = false, const QStringList& Earlier = {});
// The same with R4 against the texts a batch remembers (the batch does not remember Text).
QString apply_house_rules(const QString& Text, const QString& OrgName, const QString& Voice, bool IsAlreadyNamed,
                          SentenceRepeatBatch& Earlier);

// ---- R5: closings ----------------------------------------------------------------------

// Closing headings with what stands under them, concluding and courtesy sentences and a
// final "Finally," connective removed from the end of the text. A section whose closing
// policy allows a closing comes back unchanged. A result without prose gives the empty text
// when IsEmptyAllowed, else the input unchanged.
QString strip_trailing_closing(const QString& Text, const QString& SectionName = QString(),
                               bool IsEmptyAllowed = false);
// The sweep over a whole section: a closing heading at the start of any block goes with its
// body, and so does every sentence that opens with "In conclusion," and the like or says
// "Thank you"; then the trailing pass runs.
QString strip_closing_anywhere(const QString& Text, const QString& SectionName = QString(),
                               bool IsEmptyAllowed = false);

// The building blocks, exposed for the tests.
namespace house_rules_detail {

QString name_core(const QString& Name);
QString display_name(const QString& Name);
// The we form of a third-person verb ("works" -> "work", "is" -> "are"), or none.
std::optional<QString> base_verb(const QString& Word);

bool is_closing_heading_line(const QString& Line);
QString drop_closing_sentences(const QString& Block);
bool has_prose(const QString& Text);
QString drop_concluding_openers(const QString& Line);

}  // namespace house_rules_detail
