#pragma once

// Writing skills: short blocks of extra instructions for the model when the job is not
// the ordinary one, read at run time from one UTF-8 file per skill under
// resources/ai_skills, so their wording can be tuned without rebuilding. A skill never
// makes a generation fail: a missing, unreadable or empty file means no skill.
//
// Called from the GUI thread only (when a batch or an import writer is set up); the cache
// has no lock. Worker threads receive only the finished text.

#include <QString>
#include <optional>

struct Proposal;

// The skill of every section of a proposal imported from another organisation's proposal.
extern const QString SKILL_IMPORTED_PROPOSAL;

// One instruction block, ready for the prompt.
struct AiSkill {
    QString Name;
    QString Text;
    bool IsEmpty() const { return Text.isEmpty(); }
    bool operator==(const AiSkill&) const = default;
};

class AiSkillFactory {
public:
    AiSkillFactory() = delete;

    // The named skill, from the cache or its file; none for a missing, unreadable or
    // empty file. The first miss of a name is logged as "ai_skill_unreadable:<name>"; the
    // result, none included, is kept until clear_cache.
    static std::optional<AiSkill> create(const QString& SkillName);
    // The skill a proposal's generations need: the imported-proposal skill for a proposal
    // imported from another organisation's proposal, else none.
    static std::optional<AiSkill> for_proposal(const Proposal* Source);
    static void clear_cache();
};

// The folder of the skill files: resources/ai_skills of the program folder, links resolved.
QString skills_directory();

// Test seam: reads skills from Folder (empty: the program's folder again) and empties
// the cache.
void set_skills_directory_for_tests(const QString& Folder);

// The text of AiSkillFactory::for_proposal, or the empty text.
QString skill_text_for_proposal(const Proposal* Source);
QString skill_text_for_proposal(const Proposal& Source);

namespace ai_skills {

// Text held to the allowance: cut after the last ". " past the middle of the character
// limit, or hard at the limit; a cut is logged as "ai_skill_truncated:<name>:<est>><budget>".
QString _fit_to_budget(const QString& Text, const QString& Name, int BudgetTokens = -1);

}  // namespace ai_skills
