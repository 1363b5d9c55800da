#pragma once

// The grantsmanship rule set every imported section is written to: the section
// blueprints and craft rules given to the writer, the lexicon with the mechanical fixes
// made by code, the lint that finds what code cannot fix, and the reviewer scorecard.
// Everything is pure; only a FixState, owned by its caller, changes. The lexicon is read
// once per process from resources/config/grantsmanship_lexicon.json.

#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

#include "utils/json_text.h"

struct AIWritingPreferences;
struct GrantCall;

// ---- Blueprints and craft rules --------------------------------------------------------

// What one standard section is for and the parts it must cover.
struct SectionBlueprint {
    QString Key;
    QString Purpose;
    QStringList Parts;
};

// One blueprint per standard section key ("cover letter", "m&e", ...), in order.
const QList<SectionBlueprint>& SECTION_BLUEPRINTS();
// The blueprint of a section key (compared exactly), or none.
const SectionBlueprint* find_blueprint(const QString& SectionKey);

inline const QString DEFAULT_PURPOSE =
    QStringLiteral("Write this section clearly and concretely for an institutional donor.");

inline const QString CRAFT_RULES = QStringLiteral(
    "Write as an experienced grant writer for an institutional donor. Lead with the people served and the evidence. "
    "Active voice. Short, clear sentences. Concrete outcomes, not activities. No vague words like 'many' or "
    "'various'. No exaggeration.");

// The section's purpose sentence: its blueprint's, else one built from the heading, else
// DEFAULT_PURPOSE.
QString purpose_for(const QString& SectionKey, const QString& Heading = QString());

// An acronym: two to six capitals, optionally with a plural "s", as a whole word.
const QRegularExpression& ACRONYM_PATTERN();
// Acronyms that need no definition.
const QSet<QString>& COMMON_ACRONYMS();

// ---- Lexicon and code fixes ------------------------------------------------------------

extern const QString LEXICON_PATH;

// The lexicon (a JSON object), read on first use and kept for the life of the process; a
// missing or broken file gives an empty object.
const JsonValue& lexicon();
// The lexicon at Path; an empty object when the file is missing, unreadable, not UTF-8
// JSON or not an object.
JsonValue load_lexicon(const QString& Path);

// The acronyms already expanded in one document, so each is expanded at its first use.
struct FixState {
    QSet<QString> ExpandedAcronyms;
};

// The mechanical fixes, paragraph by paragraph (paragraphs are separated by blank lines
// and stay so): sentences with a do-not-mention term dropped, banned terms replaced,
// dignity language and cliché replacements, "-ise" spelling, and glossary acronyms
// expanded at their first use in the document. Returns the text and notes of what was
// changed. Lexicon defaults to the shipped one.
std::pair<QString, QStringList> apply_code_fixes(const QString& Text, const AIWritingPreferences* Preferences = nullptr,
                                                 FixState* State = nullptr, const QStringList& DoNotMention = {},
                                                 const JsonValue* Lexicon = nullptr);

// ---- Lint ------------------------------------------------------------------------------

// How a lint finding is handled.
extern const QString FIX_CODE;   // repaired by the code fixes
extern const QString FIX_RETRY;  // the model writes the section again
extern const QString FIX_MARK;   // kept, coached and marked for review

struct LintIssue {
    QString Rule;
    QString Handling;
    QString Message;   // the instruction for a new attempt; may be empty
    QString Coaching;  // the line shown to the writer

    JsonValue to_json() const;
};

// The facts the lint and the scorecard read: a fact's name to its value as text.
using FactMap = QHash<QString, QString>;

// The section's writing faults, at most one issue per rule, in rule order.
QList<LintIssue> grantsmanship_lint(const QString& Text, const std::optional<QString>& SectionKey,
                                    const AIWritingPreferences* Preferences = nullptr,
                                    const QStringList& GrantCallTerms = {}, const FactMap& Facts = {},
                                    const QSet<QString>& ExpandedAcronyms = {}, const JsonValue* Lexicon = nullptr);

// The donor's vocabulary: the call's focus areas, then the first three long words of each
// key point, at most 10 terms.
QStringList grant_call_terms(const GrantCall* Call);

// ---- Scorecard -------------------------------------------------------------------------

extern const QStringList SCORE_CRITERIA;

struct SectionScore {
    QString SourceId;
    QString Heading;
    QList<std::pair<QString, double>> Scores;  // per criterion, 0.0 to 5.0 with one decimal
    QStringList Coaching;

    // The mean score rounded to one decimal; 0.0 without scores.
    double average() const;
};

SectionScore score_section(const QString& SourceId, const QString& Heading, const std::optional<QString>& SectionKey,
                           const QString& Text, const FactMap& Facts, const QList<LintIssue>& Issues,
                           const QStringList& GrantCallTerms = {});

// The proposal's mean score and the coaching lines of its two weakest sections.
std::pair<double, QStringList> score_proposal(const QList<SectionScore>& Scores);

// The building blocks, exposed for the tests.
namespace grantsmanship_detail {

// Phrase as a whole word: no ASCII letter directly before or after, any case.
QRegularExpression word_pattern(const QString& Phrase);
QStringList find_any(const QString& Text, const QStringList& Phrases);
QString preserve_case(const QString& Source, const QString& Replacement);
QString replace_phrase(const QString& Text, const QString& Phrase, const QString& Replacement);

}  // namespace grantsmanship_detail
