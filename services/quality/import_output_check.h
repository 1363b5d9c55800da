#pragma once

// The acceptance checks on model-written text, by code alone.
//
// output_problems judges one reply of the imported-section writer or the Expand action;
// check_written_document judges a whole written import against its plan and names the
// sections to write again. Both report problems in the fixed texts below, which are shown
// to the user in the import report and handed to the model as the reason for a new
// attempt: callers compare problems by these exact words. No check changes its text.

#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <concepts>
#include <optional>
#include <utility>

#include "services/quality/import_fact_check.h"
#include "utils/app_error.h"
#include "utils/json_text.h"

class MeaningChecker;

// ---- Budgets and settings --------------------------------------------------------------

// How often one section of an import may be written again.
inline constexpr int MAX_RETRIES = 5;
// The most model calls for one block: the first and up to MAX_RETRIES more.
inline constexpr int MAX_ATTEMPTS = MAX_RETRIES + 1;
// The most passes that send failing sections of a written import back to the writer.
inline constexpr int MAX_RECHECK_ROUNDS = MAX_RETRIES;
// Key of the findings about the whole document rather than one section.
extern const QString DOCUMENT_KEY;
// Seconds the whole-document check may run.
inline constexpr double CHECK_TIME_LIMIT_S = 15.0;

// ---- The problem texts -----------------------------------------------------------------

extern const QString P_META;
extern const QString P_UNFINISHED;
extern const QString P_REPEATED;
extern const QString P_PLACEHOLDER;
extern const QString P_LANGUAGE;
extern const QString P_MARKDOWN;
extern const QString P_TOO_SHORT;
extern const QString P_MISSING;
extern const QString P_DUPLICATE;
extern const QString P_FOREIGN;
extern const QString P_COPY;
extern const QString P_OVER_LIMIT;
extern const QString P_HEADING;
extern const QString P_GRANT_META;
extern const QString P_PLAN_LABEL;
extern const QString P_NAME_REPEATED;
extern const QString P_REPEATS_EARLIER;
extern const QString P_SAME_MEANING;

// The problems that make a reply unusable rather than merely weak, in this order.
extern const QStringList UNUSABLE_PROBLEMS;

// ---- One reply -------------------------------------------------------------------------

// The problems of one cleaned reply, in the fixed order of the checks, each once; empty
// when it is acceptable. Kind "paragraph" adds the checks for an unfinished ending and a
// too-short paragraph; "bullet", "line" and any other kind leave them out. A blank reply
// gives P_MISSING alone.
QStringList output_problems(const QString& Text, const QString& Kind = QStringLiteral("paragraph"));

// The reply check's measures, shared with the Expand aid. A word is a run of ASCII letters
// and digits, the Latin letters U+00C0 to U+024F and the straight apostrophe; sentences are
// cut at the white space after ".", "!" or "?", trimmed, empty pieces dropped.
int latin_word_count(const QString& Text);
QStringList reply_sentences(const QString& Text);

// A model's section draft without its talk about the task: an opening answer to the
// request ("Sure!", "Here is the Methodology section:"), lines opened by an exchange label
// ("Note:"), sentences about the writer ("As an AI language model", "Let me know") and a
// first line that only repeats SectionName. The same phrases make output_problems report
// P_META. Lines that lose nothing come back unchanged.
QString strip_meta_talk(const QString& Text, const QString& SectionName = QString());

// ---- A whole written document ----------------------------------------------------------

class OutputCheckError : public AppError {
public:
    using AppError::AppError;
};

// What one written section must satisfy, from one plan row.
struct SectionExpectation {
    QString SourceId;
    QString Heading;              // empty: no part in the heading-order test
    bool IsWritten = false;       // the model wrote it in this import; only such sections are checked
    bool IsExpectedText = false;  // a written section left without text is reported only then
    QString LimitUnit;            // "words" (also when empty), "characters", "sentences", "pages", "lines"
    int LimitMax = 0;             // 0: no limit
    QString Kind = QStringLiteral("paragraph");
};

// The result of one whole-document check.
struct DocumentCheck {
    // Per section source id (or DOCUMENT_KEY) the problems found, each once, in the order
    // first found; keys in the order they first received a problem.
    QList<std::pair<QString, QStringList>> Problems;
    bool IsTimedOut = false;

    void add(const QString& SourceId, const QString& Problem);
    bool is_passed() const { return Problems.isEmpty(); }
    // The keys of Problems in order, DOCUMENT_KEY left out.
    QStringList failing_sections() const;
    // The problems under one key; empty when it has none.
    QStringList problems_of(const QString& SourceId) const;
};

// A section's paragraphs as the writer left them in the editor, per source id, in
// document order.
using SectionParagraphs = QList<std::pair<QString, QStringList>>;

// Readings of the monotonic clock in seconds, for Deadline.
double monotonic_seconds();

// Checks a written import: heading order, then per written section (in Expectations
// order, until the monotonic clock passes Deadline) the reply problems paragraph by
// paragraph, the source organisation's names, copied source wording, the donor's limit,
// the organisation named more than once, a sentence repeating an earlier section (by
// Meaning, or by the near-duplicate word rule without one) and a section repeating
// another. An empty ForeignNames, absent SourceHashes or empty OrgName switch their test
// off.
DocumentCheck check_written_document(const SectionParagraphs& Sections, const QList<SectionExpectation>& Expectations,
                                     const QStringList& HeadingOrder, const QStringList& ForeignNames = {},
                                     const ShingleHashes* SourceHashes = nullptr, const AllowedFacts* Allowed = nullptr,
                                     std::optional<double> Deadline = std::nullopt, const QString& OrgName = QString(),
                                     const MeaningChecker* Meaning = nullptr);

// How many more times a section may be written again: MAX_RETRIES less what Budget says
// it has had, never below 0.
int retries_left(const QHash<QString, int>& Budget, const QString& SourceId);

// The retries each section of one import has used, shared by the screen, the section
// writers of every writing run and the document check's rewriting runs. Any thread may call
// it; spending is one step, so two threads never overspend a section together.
class ImportRetryBudget {
public:
    // Uses one retry of the section when one is left; false (nothing used) when none is.
    bool spend_if_left(const QString& SourceId);
    void add(const QString& SourceId, int Units = 1);
    void forget(const QString& SourceId);
    // The retries the section has used; 0 for a section never counted.
    int count(const QString& SourceId) const;

private:
    mutable QMutex _lock;
    QHash<QString, int> _used;
};

// The same through a shared budget. (A template, so that a braced map such as "{}" still
// picks the QHash form.)
template <typename Budget>
requires std::same_as<Budget, ImportRetryBudget>
int retries_left(const Budget& Shared, const QString& SourceId) {
    return std::max(0, MAX_RETRIES - Shared.count(SourceId));
}

// The instruction for a section's next attempt: its problems, each once, in order.
QStringList feedback_lines(const QStringList& Problems);

// Whether Text is written in English: not mostly in another script, and not holding more
// of the small words of another language ("le", "und", "para") than of English ones. Too
// short a text to tell reads as English.
bool reads_as_english(const QString& Text);

// The building blocks, exposed for the tests and the benchmark.
namespace output_check_detail {

// The share of non-Latin letters among all letters, counted per code point.
double non_latin_share(const QString& Text);
// The distinct runs of Size consecutive words of Text (lower-cased), as 64-bit hashes.
QSet<quint64> shingles(const QString& Text, int Size = 8);
// The size of Text in the unit ("characters", "sentences", else words).
int size_in(const QString& Text, const QString& Unit);

}  // namespace output_check_detail
