#pragma once

// Generated text may state only facts the program holds. AllowedFacts gathers, once per
// job, the numbers and name words of the organisation's facts and today's date; the fact
// check removes every sentence with a number, date or proper name those facts do not
// back. Two gates keep the imported source out of the new text: its organisation's names
// (foreign_terms_in, remove_sentences_with) and its wording, kept only as hashes of its
// eight-word runs (shingle_hashes, copies_source).
//
// Everything is pure. A built AllowedFacts and a hash set are only read afterwards, so
// threads share them without a lock.

#include <QDate>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

// The facts that generated text may state; built by build_allowed_facts, then only read.
struct AllowedFacts {
    QSet<QString> Numbers;  // normal forms (normalise_number)
    QSet<QString> Names;    // every fact word, lower-cased
    QString Text;           // the fact texts and today's line, lower-cased

    // True when the number's normal form is a fact number (or it holds no digit).
    bool allows_number(const QString& Token) const;
    // True when the name stands in the facts as whole words, or each of its words is a
    // fact word or a stock capitalised word.
    bool allows_name(const QString& Name) const;
};

// The digits and points of Token, with a final ".0" dropped and then the points at
// either end: "₹12,40,000" gives "1240000", "45%" gives "45", "12.0" gives "12".
QString normalise_number(const QString& Token);

// The allowed facts of one job: the numbers of every fact text (with their whole lakh and
// crore counts), today's day, month and the years either side of today's, and every
// word of the facts. Today defaults to the local date.
AllowedFacts build_allowed_facts(const QStringList& FactTexts, std::optional<QDate> Today = std::nullopt,
                                 const QStringList& ExtraNames = {});

// The dates of Sentence in order, then its numbers in order (labels such as "Phase 2"
// left out).
QStringList find_numbers_and_dates(const QString& Sentence);
// The capitalised names of Sentence that need checking, in order, repeats kept.
QStringList find_proper_names(const QString& Sentence);

struct FactCheckResult {
    QString Text;           // the kept sentences joined by single spaces
    QStringList Removed;    // the removed sentences, in order
    QStringList Offending;  // what was not allowed: per sentence its dates and numbers, then names
};

// Removes every sentence with a date, number or name that Allowed does not back. The
// text's line breaks do not survive; callers that keep paragraphs check each one.
FactCheckResult fact_check(const QString& Draft, const AllowedFacts& Allowed);

// The entries of ForeignNames (trimmed; three characters or more) that stand in Text with
// no ASCII letter either side, ignoring case, in list order; an entry that also occurs in
// Allowed's text is this organisation's own and is skipped.
QStringList foreign_terms_in(const QString& Text, const QStringList& ForeignNames,
                             const AllowedFacts* Allowed = nullptr);
// Removes the sentences holding any of Terms (no ASCII letter either side, any case).
// Returns the kept sentences joined by single spaces and the removed ones.
std::pair<QString, QStringList> remove_sentences_with(const QString& Text, const QStringList& Terms);

using ShingleHashes = QSet<quint64>;

// The hashes of every run of Size consecutive words of Text (words: lower-cased runs of
// a-z, 0-9 and the straight apostrophe). Values are stable within one run of the program.
ShingleHashes shingle_hashes(const QString& Text, int Size = 8);
// Whether Text shares an eight-word run with the source; false without source hashes.
bool copies_source(const QString& Text, const ShingleHashes* SourceHashes);

namespace fact_check_detail {

// One value per run of Size consecutive word values, mixing the values of a run in order.
ShingleHashes hash_runs(const QList<quint64>& WordHashes, int Size);

// Whether a date token's years are all allowed numbers; a token without a four-digit
// year must stand in the fact text itself.
bool date_allowed(const QString& Token, const AllowedFacts& Allowed);

}  // namespace fact_check_detail
