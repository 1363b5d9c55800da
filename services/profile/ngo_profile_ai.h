#pragma once

// The organisation block of every model request's system prompt, compiled afresh from the
// profile with each group of facts charged to its own token allowance, and the
// deterministic services every draft relies on: the wording polish pass, the check of
// figures the user has not approved and the "About the Organization" preview.
//
// Everything here is a pure function of its arguments. The patterns and tables are built
// once, on first use, and only read afterwards, so any thread may call any function at
// any time without a lock.

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

#include "models/grant_call.h"
#include "models/ngo_profile.h"
#include "platform/locale/region_profile.h"
#include "services/ai/ai_budgets.h"

// ---- Token estimate and the system prompt ----------------------------------------------

// The default identity allowance, shown by the writing preferences dialog.
inline constexpr int TOKEN_BUDGET = IDENTITY_TOKENS;

// The gap between two sentences: a run of white space after ".", "!" or "?". The end mark
// stays with its sentence. Compiled when the program loads; do not use it from another
// static initialiser.
extern const QRegularExpression SENTENCE_SPLIT_PATTERN;

// Four characters (code points) a token, remainder dropped, at least 1 for a non-empty
// text; 0 for an empty one.
int estimate_tokens(const QString& text);

// The organisation block. Without a budget the default allocation for the profile's own
// preferences is used; without a region the neutral region profile.
QString compile_system_prompt(const NGOProfile& profile, const std::optional<PromptBudget>& Budget = std::nullopt,
                              const std::optional<RegionProfile>& Region = std::nullopt);

struct SystemPromptReport {
    QString PromptText;        // exactly what compile_system_prompt returns
    QStringList IncludedKeys;  // field groups found in the text, in map order
    QStringList TrimmedKeys;   // field groups with text that were left out
};

SystemPromptReport compile_system_prompt_report(const NGOProfile& profile,
                                                const std::optional<PromptBudget>& Budget = std::nullopt,
                                                const std::optional<RegionProfile>& Region = std::nullopt);

// ---- Field groups, writing rules, past work and extra facts ----------------------------

// Field-group key -> text, in the order mission, approach, recognition, rest; a group is
// present only when it has text.
using FieldSections = QList<std::pair<QString, QString>>;

// Whether the past-work block would hold anything: a named programme, a proof point with
// a claim or a nameable partner.
bool has_past_work(const AIWritingPreferences& Preferences);

// ---- Credentials, geography and proof ---------------------------------------------------

// The stated country, trimmed; else the region's country (neutral region: none).
QString country_for_profile(const NGOProfile& profile, const std::optional<RegionProfile>& Region = std::nullopt);

// ---- Wording polish --------------------------------------------------------------------

// A line body of at most this many words is never given a full stop.
inline constexpr int SHORT_LINE_WORD_LIMIT = 8;

// Tidies every line by itself (spacing, "!!", capitals, the full stop of a finished
// sentence) and keeps the line structure. With preferences it then applies the banned
// terms, the glossary, the -ise/-ize choice and the do-not-mention redaction, in that
// order. Never fails.
QString polish_wording(const QString& text);
QString polish_wording(const QString& text, const AIWritingPreferences& Preferences);

// Phrases, acronyms and names are matched literally and as whole words: a word boundary
// is required at each end that is a word character. Replacements go in literally.
QString apply_banned_terms(const QString& Text, const AIWritingPreferences& Preferences);
QString apply_glossary(const QString& Text, const AIWritingPreferences& Preferences);
QString apply_spelling(const QString& Text, const AIWritingPreferences& Preferences);
QString apply_do_not_mention(const QString& Text, const AIWritingPreferences& Preferences);

// ---- Unapproved figures ----------------------------------------------------------------

// A figure is a number a donor would read as a fact: a percentage ("40%", "12 per cent"),
// an amount with a currency or scale word ("\u20B918 lakh", "$2 million", "Rs 5,00,000"), a
// count of people, places or things ("45 villages"), or any other number from 100 up that
// is no plain year from 1900 to 2100. Spans are QString offsets; Text is the figure as
// written, currency and scale word included, the counted word left out.
struct DraftFigure {
    qsizetype Start = 0;
    qsizetype End = 0;
    QString Text;
    bool operator==(const DraftFigure&) const = default;
};

// The figures of Text that are neither approved figures of the preferences nor numbers of
// FurtherApproved (what the profile, the grant call, the budget and the prompts already
// hold; numbers inside their placeholders approve nothing), in text order. A number inside
// a placeholder is no figure.
QList<DraftFigure> find_unapproved_figures(const QString& Text, const AIWritingPreferences& Preferences,
                                           const QStringList& FurtherApproved = {});
// The texts of find_unapproved_figures, each once, in order of first appearance.
QStringList unapproved_figures(const QString& Text, const AIWritingPreferences& Preferences,
                               const QStringList& FurtherApproved = {});

// The texts of the profile and the grant call (none: nullptr) that may state figures.
QStringList known_figure_texts(const NGOProfile& Profile, const GrantCall* Call = nullptr);

// An unapproved figure becomes "[confirm: 45]": a placeholder the editor shows in red.
extern const QString FIGURE_PLACEHOLDER_OPENING;
// Text with every unapproved figure marked as a placeholder to confirm, and their number.
std::pair<QString, int> mark_unapproved_figures(const QString& Text, const AIWritingPreferences& Preferences,
                                                const QStringList& FurtherApproved = {});
// The figures of Text still waiting to be confirmed.
int count_figures_to_confirm(const QString& Text);

// ---- Organisation preview --------------------------------------------------------------

// "About the Organization" as plain paragraphs, or the empty-profile message.
QString compose_about_the_organization(const NGOProfile& profile);
// The same as a styled page; every piece of profile text is escaped.
QString compose_about_the_organization_html(const NGOProfile& profile);

namespace ngo_profile_ai {

// The whole-block gate: the text unchanged when its estimate fits, else the empty text.
// Never shortens a text.
QString _fit(const QString& Text, int BudgetTokens);
FieldSections _build_field_sections(const NGOProfile& profile);
// How to write, for whom and what never to do; never empty.
QString _build_writing_rules(const AIWritingPreferences& Preferences);
QString _build_past_work(const AIWritingPreferences& Preferences);
// The extra facts, then the voice sample on one line between quotation marks.
QString _build_extra_facts(const AIWritingPreferences& Preferences);
// Past work, writing rules and extra facts, unbudgeted, in prompt order.
QString _build_preference_tail(const AIWritingPreferences& Preferences);
// As many whole items as fit the allowance, from the first, joined with single spaces.
QString _fit_items(const QStringList& Bits, int BudgetTokens);
QString _compile_credentials(const NGOProfile& profile, int BudgetTokens = CREDENTIALS_TOKENS,
                             const std::optional<RegionProfile>& Region = std::nullopt);
QString _compile_proof(const NGOProfile& profile, int BudgetTokens = PROOF_TOKENS);
// Never dropped: a district list that does not fit is rolled up into a count.
QString _compile_geography(const NGOProfile& profile, int BudgetTokens = GEOGRAPHY_TOKENS);
// Paragraph elements of a text's blank-line separated blocks; a short "Heading: " lead-in
// is set in bold.
QString _rich_paragraphs(const QString& Text);

}  // namespace ngo_profile_ai
