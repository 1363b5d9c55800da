#pragma once

// The texts the local model receives: for one section of a proposal a system prompt
// (persona, organisation block, grant-call context, skill block, safety sentence), a user
// prompt (the section, its relevant facts, length, shape, closing and tone rules) and a
// continuation prompt for a reply that came back short; for a selected passage the
// rewrite system and user prompts.
//
// Pure text assembly: no input or output, no state, so any thread may call any of it.
// Missing or empty data leaves its fragment out, so a prompt never shows an empty label.

#include <QString>
#include <optional>

#include "models/grant_call.h"
#include "models/ngo_profile.h"
#include "platform/locale/region_profile.h"
#include "services/ai/ai_budgets.h"

// Opens every section system prompt.
inline const QString PERSONA_EDITOR_IN_CHIEF = QStringLiteral(
    "You are the editor-in-chief of an organization's grant proposals. You have read thousands of proposals and "
    "you know that funders are persuaded by specifics, not by enthusiasm. You write precise, formal, plain "
    "English: every paragraph makes one point and supports it with a fact you have been given. You never "
    "invent statistics, beneficiary numbers, dates or budget figures, and you never change any number, "
    "currency amount, percentage or proper name you are given -- where a fact you would like is missing, you "
    "write around it rather than supplying one. You never use markdown, headings, bold or emoji, and never add "
    "a closing note about the text itself.");

// Shown in place of an empty grant-call context when asked for; {Tokens} is the allowance.
extern const QString GRANT_CALL_PLACEHOLDER;

// The system prompt of one section request. Without a budget, the default allocation for
// the profile's own preferences (a skill allowance when SkillText is not empty).
QString build_system_prompt(const NGOProfile& NgoProfile,
                            const std::optional<GrantCall>& LinkedGrantCall = std::nullopt,
                            const std::optional<PromptBudget>& Budget = std::nullopt,
                            bool PlaceholderWhenUnlinked = false,
                            const std::optional<RegionProfile>& Region = std::nullopt,
                            const QString& SkillText = QString());

// Stands in the user prompt of a section that builds on the grant call's key points; the
// points themselves are in the system prompt, once.
extern const QString KEY_POINTS_REMINDER;

// The user prompt of one section request: lines joined with "\n", no final line break.
// With ReplyTokens, the words asked for are no more than a reply of that size holds.
QString build_user_prompt(const QString& SectionName, const NGOProfile& NgoProfile,
                          const std::optional<GrantCall>& LinkedGrantCall, bool IsRegenerate = false,
                          std::optional<int> ReplyTokens = std::nullopt);

// The fewest words a continuation asks for.
inline constexpr int CONTINUATION_MIN_WORDS = 60;

// The follow-up request for a draft that came back short; only the draft's last 800
// characters are echoed.
QString build_continuation_prompt(const QString& SectionName, const QString& DraftSoFar, int MissingWords);

namespace ai_prompt_builder {

// The grant-call context of the system prompt, beginning with a space, or empty. The
// short facts are always sent whole; only the key points give ground, by whole sentences.
QString _compile_intake_context(const std::optional<GrantCall>& LinkedGrantCall,
                                int BudgetTokens = GRANT_CALL_FLOOR_TOKENS);
// As many whole leading sentences or lines of Text as fit the allowance, a line break kept
// between lines and a single space between sentences; Text unchanged when it fits whole.
QString _fit_sentences(const QString& Text, int BudgetTokens);
QString _list_instruction(const AIWritingPreferences& Preferences, const QString& SectionName = QString());

}  // namespace ai_prompt_builder

// ---- Rewrite prompts -------------------------------------------------------------------

extern const QString PERSONA_EDITOR_IN_CHIEF_REWRITE;

// The persona followed by the safety sentence; the same for every mode and passage.
QString build_rewrite_system_prompt();
// Mode is "rewrite", "paraphrase" or "tone:<Tone>"; any other mode gets the rewrite
// instruction. The instruction and the output rules, an empty line, "Passage:" and the
// trimmed passage.
QString build_rewrite_prompt(const QString& Mode, const QString& Text);
