#pragma once

// Writing the sections of an imported proposal: the records that carry a section's work
// between the writer's pieces and back to its callers, the check names its validations
// record, and the shared text steps. Pure functions and plain records: any thread may call
// them at once, and their patterns are compiled once and only read.

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <tuple>
#include <utility>

#include "services/ai/ai_complete.h"
#include "services/import/outline/import_outline_records.h"
#include "services/import/plan/import_template.h"
#include "services/profile/import_section_map.h"
#include "services/quality/grantsmanship.h"
#include "services/quality/import_fact_check.h"

// The names of the checks a draft can fail. A hard entry is a name alone; a soft entry is
// a name, optionally followed by ": " and its detail (see the entry builders below).
extern const QString HARD_EMPTY;
extern const QString HARD_SAFETY;
extern const QString HARD_PARAGRAPH;
extern const QString HARD_FACT;
extern const QString HARD_FOREIGN;
extern const QString HARD_COPY;
extern const QString HARD_LIMIT;
extern const QString HARD_FIGURE;
extern const QString SOFT_FORMAT;
extern const QString SOFT_OUTPUT;
extern const QString SOFT_LENGTH;
extern const QString SOFT_PLAN;
extern const QString SOFT_CONNECTIVES;
extern const QString SOFT_STANCE;
extern const QString SOFT_VOICE;
extern const QString SOFT_MUST_COVER;

// Soft entries: "format: 3 items", "acceptable output: <problem>", "length: about 80
// words", "length: 4 sentences", "voice: we", "covers every point … — missing: <point>".
QString count_entry(int Items);
QString output_entry(const QString& Problem);
QString words_entry(int Words);
QString sentences_entry(int Sentences);
QString voice_entry(const QString& Voice);
QString must_cover_entry(const QString& Point);

// The outcome of checking one draft. Lower Score is better; scores compare element by
// element.
struct Validation {
    QString Text;
    QStringList Hard{};
    QStringList Soft{};
    QStringList Removed{};
    QList<LintIssue> Lint{};  // stays empty: lint issues travel beside the validation
    bool IsDiscarded = false;
    bool WasTrimmed = false;

    // (1 when discarded, else 0; hard entries; soft entries).
    std::tuple<int, int, int> score() const;
};

// One written block of a section: a paragraph, a whole list (one item per line) or a
// placeholder (IsEmpty, with its Reason).
struct GeneratedBlock {
    // The body position of the source item it replaces, or -1 for the section's slots in order.
    int SlotIndex;
    QString Kind;  // "paragraph", "bullet" or "number"
    QString Text{};
    bool IsEmpty = false;
    QString Reason{};
    QStringList Notes{};
    QStringList Soft{};
    QStringList Hard{};
};

// The outcome of writing one whole section; made on the worker that writes it and handed
// whole to the GUI thread.
struct SectionResult {
    QString SourceId;
    QList<GeneratedBlock> Blocks{};
    QString Marker = QStringLiteral("FILLED");
    QString Reason{};
    QStringList Notes{};
    QList<LintIssue> Lint{};
    bool IsModelUnavailable = false;

    // The non-empty block texts in order, one blank line between them.
    QString text() const;
};

// ---- Fact packs and prompts -------------------------------------------------------------

// Fact keys shown only in sections about the organisation, and those sections.
extern const QStringList MISSION_FIELDS;
extern const QStringList MISSION_SECTIONS;
// The donor programme's title is named only in a cover letter.
extern const QStringList GRANT_TITLE_FIELDS;
extern const QStringList GRANT_TITLE_SECTIONS;
inline constexpr int FACT_PACK_MAX_CHARS = 900;  // code points of the values of one pack
inline constexpr int FACT_VALUE_MAX_CHARS = 300;
inline constexpr int MIN_NUM_PREDICT = 120;
inline constexpr int MAX_NUM_PREDICT = 900;

// What one model request is made of.
struct PromptTriple {
    QString System;
    QString User;  // the section brief
    int NumPredict = 0;

    bool operator==(const PromptTriple&) const = default;
};

struct PatternPromptOptions {
    QString Kind = QStringLiteral("paragraph");  // "bullet" or "number" for the list form
    int Items = 0;
    int WordsPerItem = 0;
    QStringList FailedChecks{};
    QString SkillText{};
    QStringList AlreadySaid{};
};

struct RequirementPromptOptions {
    QStringList FailedChecks{};
    QString SkillText{};
    int TargetWords = 0;  // 0: 200 words unless the donor's limit says otherwise
    QStringList AlreadySaid{};
};

struct BlueprintPromptOptions {
    QStringList FailedChecks{};
    QString SkillText{};
    QStringList AlreadySaid{};
};

// The small pack of facts one paragraph may use: those its Role wants (all usable ones for
// a role that wants none of its own), the organisation's name always, mission and vision only
// in sections about the organisation, the programme's title only in a cover letter; each
// value clipped to 300 code points (back to before its last ";"), the pack ending before the
// first value that would take it over FACT_PACK_MAX_CHARS. Keeps the order of Facts.
FactList facts_for_role(const FactList& Facts, const QString& Role,
                        const std::optional<QString>& SectionKey = std::nullopt);

// The reply budget for a target length: Words × 1.4 × 1.3 + 40, within 120..900 tokens.
int num_predict_for(int Words);

// One paragraph or list shaped like the source paragraph's Pattern; never its sentences.
PromptTriple build_pattern_prompt(const QString& Heading, const std::optional<QString>& SectionKey,
                                  const ParagraphPattern& Pattern, const FactList& Facts,
                                  const PatternPromptOptions& Options = {});

// The answer to a donor's question, aimed at the whole limit in words (a sixth of a limit in
// characters, at least 15 words), with its must-cover points in the donor's order; a
// question that asks for a figure (Format "figure") asks for the figure alone.
PromptTriple build_requirement_prompt(const Requirement& Asked, const std::optional<QString>& SectionKey,
                                      const FactList& Facts, const RequirementPromptOptions& Options = {});

// A whole section written from its blueprint's Parts.
PromptTriple build_blueprint_prompt(const QString& Heading, const std::optional<QString>& SectionKey,
                                    const FactList& Facts, int Paragraphs, int Words, const QStringList& Parts,
                                    const BlueprintPromptOptions& Options = {});

// ---- Validation -------------------------------------------------------------------------

// How far a new paragraph's word count may stray from the source paragraph's.
inline constexpr double LENGTH_TOLERANCE = 0.15;
// Tone entries.
extern const QString TONE_URGENT;
extern const QString TONE_CALM;
extern const QString TONE_CONFIDENT;

// What one reply is checked against besides its text; the shared values are only read, so
// parallel writers may pass the same ones.
struct ParagraphChecks {
    std::optional<ParagraphPattern> Pattern{};   // none: no shape checks
    QStringList ForeignNames{};                  // names and places of the source's organisation
    QString Kind = QStringLiteral("paragraph");  // "bullet" or "number": the list checks
    int ExpectedItems = 0;                       // 0: no count check
    QString LimitUnit{};
    int LimitMax = 0;                             // 0: no limit
    const ShingleHashes* SourceHashes = nullptr;  // none or empty: no copy check
    QStringList MustCover{};
    bool AllowParagraphs = false;
    QString Heading{};  // the section's heading: a reply that opens by repeating it loses that line
};

// Checks one reply and repairs what the hard checks can: unsupported sentences, the source
// organisation's names and copied wording go, paragraphs are joined, the donor's limit cuts.
// The draft is discarded only when it is empty, unsafe, or nothing is left of it. Soft
// checks (length, sentence plan, reasoning order, tone, voice, must-cover, output problems)
// only record. Never throws for any text.
Validation validate_generated_paragraph(const std::optional<QString>& Draft, const AllowedFacts& Allowed,
                                        const ParagraphChecks& Checks = {});

// ---- Profile fallback -------------------------------------------------------------------

// The organisation's own prose facts, preferred in this order.
extern const QStringList FALLBACK_FIELDS;
inline constexpr int FALLBACK_MAX_WORDS = 120;
extern const QString FALLBACK_NOTE;

// The mark a section written from the profile's own words keeps in the checklist and the
// report until the writer rewrites it; the automatic check adds its findings after it.
extern const QString FALLBACK_REASON;
// The reason on the answer to a question that asks for a figure, left empty when no reply
// was a figure: a sentence is never written where the donor asks for an amount.
extern const QString FIGURE_ONLY_REASON;
// The reason on such an answer when no reply could be used for another cause (no figure the
// facts hold, nothing left after the checks).
extern const QString FIGURE_UNKNOWN_REASON;
// The reason on a section the writer changed while it was written: their text was kept.
extern const QString KEPT_ASIDE_REASON;
// The reason on a section the writer wrote before the model's turn came: it was not sent.
extern const QString KEPT_AS_TYPED_REASON;
// Whether Reason begins with one of the marks above that say the section holds the writer's text.
inline bool is_kept_as_typed(const QString& Reason) {
    return Reason.startsWith(KEPT_ASIDE_REASON) || Reason.startsWith(KEPT_AS_TYPED_REASON);
}

// The organisation's own prose for a slot no draft could fill: the FALLBACK_FIELDS texts of
// five words or more, in that order, each ending in a full stop and starting with a capital,
// up to FALLBACK_MAX_WORDS (the first text always whole). Facts of the donor's call and
// short facts never count. A text that already stands in Said (another section took it)
// is passed over. Empty when nothing is usable.
QString profile_fallback_text(const FactList& Facts, const QStringList& Said = {});

// Whether the block holds the profile's own words placed for want of a usable draft.
bool is_profile_fallback(const GeneratedBlock& Block);

namespace import_generation {

// The fixed rules of every request: persona, craft rules, house rules, the facts rule, the
// skill's own text when there is one, and the safety suffix, one blank apart.
QString _system_prompt(const QString& SkillText = {});
// "Tone: <stance>, <register>, <voice phrase>." ("tentative" and "neutral" read as
// "neutral and confident").
QString _tone_line(const ParagraphPattern& Pattern);
// The tone line without "Tone: " and its final full stops.
QString _tone_text(const ParagraphPattern& Pattern);

// Adds each output problem of Result.Text for Kind to Result.Soft as an output entry, once.
void _add_output_problems(Validation& Result, const QString& Kind);
// The fact check paragraph by paragraph: the kept paragraphs one blank line apart; what it
// removed is recorded in Result (HARD_FACT once).
QString _fact_check_paragraphs(const QString& Text, const AllowedFacts& Allowed, Validation& Result);
// Whether Text addresses Point: at least half (rounded up, at least one) of its content
// words occur, by their first five letters, anywhere in Text.
bool _covers(const QString& Text, const QString& Point);
// A paragraph block of the profile's own words marked with FALLBACK_NOTE, or an empty block
// of Kind with EmptyReason when the facts hold nothing usable.
GeneratedBlock _fallback_block(int Index, const QString& Kind, const FactList& Facts, const QString& EmptyReason,
                               const QStringList& Said = {});

// Whether Needle's items occur in Haystack in the same order, each Haystack item answering
// at most one Needle item.
bool _is_subsequence(const QStringList& Needle, const QStringList& Haystack);

// Whether the validation carries the output entry of one of UNUSABLE_PROBLEMS.
bool _has_unusable_output(const Validation& Result);

}  // namespace import_generation

// A raw model reply made into the bare text the checks judge: backtick fences, a chatty
// opening up to its colon, markdown marks and wrapping double quotes go, then plan labels,
// talk about the grant paperwork and repeated sentences. Never fails; empty for empty.
QString clean_draft(const std::optional<QString>& Raw);
// Text without an opening line that only repeats Heading ("Problem Statement", "1. Problem
// statement:"), nor a "Problem Statement:" ahead of the first sentence; as it is otherwise.
QString drop_heading_echo(const QString& Text, const QString& Heading);

// The items of a list reply, one a line, each without one leading "-", "*", "•", "·",
// "1." or "1)" marker; blank lines are no items.
QStringList list_items_from(const QString& Text);

// Whether the new paragraph keeps the order of the source paragraph's informative sentence
// jobs (all but "context" and "claim"): one job may be missing, jobs of its own may be added.
bool follows_sentence_plan(const QString& Draft, const QStringList& Plan);

// Holds Text to a donor's limit of Maximum units ("words", "characters" as code points,
// "sentences"; any other unit counts words; "pages" and "lines" are never trimmed). Whole
// sentences go from the end; only a first sentence that alone is over the limit is cut
// inside, at a word boundary, and ends with an ellipsis (never a full stop: the clause did not
// end there); a cut by characters stays within Maximum, the ellipsis included (a first word
// longer than Maximum is cut at it, with no mark). Returns the text and whether anything was
// cut; a text within its limit comes back exactly as given.
std::pair<QString, bool> trim_to_limit(const QString& Text, const QString& Unit, int Maximum);
