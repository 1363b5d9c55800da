#pragma once

// The writing aids that work without a model: the selection rewrite by fixed phrase tables,
// a templated first draft of every standard section, the top-up of a short draft towards
// its minimum length, and the tone of a passage.
//
// No model, no randomness, no files: the same input always gives the same text. The tables
// and patterns are built once, on first use, and only read afterwards, so any thread may
// call anything here at any time without a lock.

#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

#include "models/grant_call.h"
#include "models/ngo_profile.h"
#include "models/proposal.h"

// The mode that swaps connectives as well; every other mode is a plain rewrite.
inline const QString REWRITE_MODE_REWRITE = QStringLiteral("rewrite");
extern const QString REWRITE_MODE_PARAPHRASE;

// One phrase table: lower-case keys (a straight apostrophe in a key also matches U+2019)
// and their replacements, in table order.
using PhraseTable = QList<std::pair<QString, QString>>;

extern const PhraseTable CONTRACTIONS;
extern const PhraseTable WORDINESS;
extern const PhraseTable PARAPHRASE_CONNECTIVES;

// Contractions spelled out, wordy phrases shortened and, in the "paraphrase" mode only, the
// connectives swapped; then the wording pass of the profile (with Preferences, also its
// banned terms, glossary, spelling and do-not-mention names). A blank passage gives "".
QString rewrite_wording(const QString& Text, const QString& Mode = REWRITE_MODE_REWRITE,
                        const AIWritingPreferences* Preferences = nullptr);

// A first draft of the section from the profile and the linked grant call (none: nullptr),
// topped up to the section's minimum number of words. Never empty.
QString generate_section_draft(const QString& SectionName, const NGOProfile& NgoProfile,
                               const GrantCall* LinkedGrantCall, const QStringList& DocumentTexts = {});

// The number of runs of non-white-space characters.
int word_count(const QString& Text);

// The draft, trimmed, with whole supporting paragraphs added before its sign-off until it
// has MinimumWords words or the six paragraphs are used up. The draft's own text is never
// changed, and a paragraph that the draft or DocumentTexts (the rest of the proposal)
// already hold is not added again.
QString expand_draft_to_minimum(const QString& DraftText, const QString& SectionName, const NGOProfile& NgoProfile,
                                const GrantCall* LinkedGrantCall = nullptr, int MinimumWords = MIN_SECTION_WORD_COUNT,
                                const QStringList& DocumentTexts = {});

extern const QStringList INFORMAL_MARKERS;
extern const QStringList FORMAL_MARKERS;

// "Formal", "Informal", "Persuasive", "Simple", or "Unknown" for a blank text.
QString detect_tone(const QString& Text);

// The building blocks, exposed for the tests.
namespace proposal_ai_detail {

// One left-to-right pass of one table: at each place the longest key that stands as whole
// words wins, and replaced text is not looked at again.
QString replace_map(const QString& Text, const PhraseTable& Mapping);
// Trimmed and closed with a full stop unless it ends with ".", "!" or "?".
QString sentence(const QString& Text);
// Text as sentences of at most Maximum characters in all: the whole sentences that fit, or,
// when the first alone is longer, its words that fit and an ellipsis.
QString sentences_within(const QString& Text, int Maximum);
// The six supporting paragraphs of the top-up, in order.
QStringList supporting_paragraphs(const QString& SectionName, const NGOProfile& NgoProfile,
                                  const GrantCall* LinkedGrantCall);
// Mean words per sentence, sentences cut at runs of ".", "!" and "?"; 0 without one.
double average_sentence_length(const QString& Text);

}  // namespace proposal_ai_detail
