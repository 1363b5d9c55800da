#pragma once

// Expand: lengthens a selected passage by at least EXPAND_MIN_NEW_WORDS new words without
// rewriting the writer's own words. New sentences come first from the local model (through
// a function object the caller hands in; each sentence of a reply is tested in code), then
// from the organisation's own profile prose the passage does not hold yet, then from fixed
// neutral sentences, so the promise holds offline too. No widgets, no input or output; no
// state between calls, so it may run on any thread (the selection actions' worker).

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>

#include "services/ai/ai_complete.h"
#include "services/profile/import_section_map.h"

struct AllowedFacts;

inline constexpr int EXPAND_MIN_NEW_WORDS = 100;
inline constexpr int EXPAND_ASK_WORDS = 140;
inline constexpr int EXPAND_NUM_PREDICT = 360;
inline constexpr double EXPAND_TEMPERATURE = 0.55;
inline constexpr int MAX_MODEL_ATTEMPTS = 3;
inline constexpr int MIN_PROSE_SENTENCE_WORDS = 6;

extern const QString EXPAND_SYSTEM_PROMPT;
extern const QString EXPAND_RETRY_REASON;

// The fact names whose prose the top-up may reuse, in the order it looks at them.
extern const QStringList PROFILE_PROSE_FIELDS;

// Sixteen fact-free grant-writing sentences, 320 words in all.
extern const QStringList NEUTRAL_SENTENCES;

namespace selection_expand {

// Runs of A-Z, a-z, 0-9, U+00C0 to U+024F and the straight apostrophe. This count is the
// Expand aid's own; it is not the white-space word count of the editor.
int word_count(const QString& Text);
// The text cut at every run of white space directly after ".", "!" or "?"; pieces trimmed,
// empty ones dropped.
QStringList _sentences(const QString& Text);
// The sentence lower-cased and reduced to its runs of a-z and 0-9, joined by single spaces.
QString _key(const QString& Sentence);

// The sentences to append so that at least Needed more words are added: profile prose of
// at least six words, then the neutral sentences. A sentence whose key the passage or Have
// already holds is never offered, so when fresh sentences run out fewer words come back.
QStringList _top_up(const QString& Passage, const QStringList& Have, const FactList& Facts, int Needed);

// A model reply made into plain single-line prose: fences, a leading preamble ("Sure, here
// is ...:"), heading marks and emphasis removed, white space collapsed, outer quotes gone.
QString _clean(const std::optional<QString>& Raw);
// The sentences of a cleaned reply that may be added to the passage.
QStringList _accept(const QString& Candidate, const QString& Passage, const QStringList& Have,
                    const AllowedFacts* Allowed);

}  // namespace selection_expand

// The (system, user) prompt texts of one request; Failed holds the retry reasons.
std::pair<QString, QString> build_expand_prompt(const QString& Passage, const FactList& Facts,
                                                const QStringList& Failed = {});

// The passage (trailing white space removed) followed by one space and at least
// MinNewWords new words; an empty passage gives the addition alone. Line breaks that ended
// the passage come back after the addition. Model failures never raise: the top-up fills
// in. Facts keeps the caller's order; Allowed, when given, holds every model sentence to
// the facts.
QString expand_passage(const QString& Passage, const Complete& CompleteFn = {}, const FactList& Facts = {},
                       const AllowedFacts* Allowed = nullptr, int MinNewWords = EXPAND_MIN_NEW_WORDS);
