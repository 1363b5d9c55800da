#include <gtest/gtest.h>

#include "models/ngo_profile.h"
#include "services/ai/ai_budgets.h"
#include "services/ai/ai_text_provider.h"
#include "tests/support/ai_runtime_fixture.h"

namespace {

struct AllocationCase {
    const char* Name;
    int NumCtx;
    int NumPredict;
    std::optional<int> IdentityBudget;
    bool HasPastWork;
    bool HasSkill;
    // Expected: Identity, PastWork, GrantCall, Skill, Squeezed, Total.
    int Identity;
    int PastWork;
    int GrantCall;
    int Skill;
    bool Squeezed;
    int Total;
};

}  // namespace

TEST(AiBudgets, AllocationTable) {
    const AllocationCase Cases[] = {
        {"roomy, nothing extra", 2048, 900, std::nullopt, false, false, 60, 0, 594, 0, false, 1084},
        {"roomy with past work", 2048, 900, std::nullopt, true, false, 60, 150, 444, 0, false, 1084},
        {"roomy with past work and skill: past work gives 46", 2048, 900, std::nullopt, true, true, 60, 104, 400, 90,
         false, 1084},
        {"past work all goes, then 20 identity", 1834, 900, std::nullopt, true, false, 40, 0, 400, 0, false, 870},
        {"identity to its floor, still squeezed", 1700, 900, std::nullopt, false, false, 30, 0, 276, 0, true, 736},
        {"reduced window", 1024, 900, std::nullopt, false, false, 30, 0, 0, 0, true, 460},
        {"reduced window with past work and skill", 1024, 900, std::nullopt, true, true, 30, 0, 0, 90, true, 550},
        {"grant call exactly at its floor releases nothing", 1854, 900, std::nullopt, false, false, 60, 0, 400, 0,
         false, 890},
        {"reply fills the window: space 0", 1000, 2000, std::nullopt, false, false, 30, 0, 0, 0, true, 460},
        {"stored default 800 clamps to 60", 2048, 900, 800, false, false, 60, 0, 594, 0, false, 1084},
        {"45 stays 45, grant call takes the rest", 2048, 900, 45, false, false, 45, 0, 609, 0, false, 1084},
        {"10 rises to the floor", 2048, 900, 10, false, false, 30, 0, 624, 0, false, 1084},
        {"0 passed to allocate rises to the floor", 2048, 900, 0, false, false, 30, 0, 624, 0, false, 1084},
    };
    for (const AllocationCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const PromptBudget Budget =
            allocate(Case.NumCtx, Case.NumPredict, Case.IdentityBudget, Case.HasPastWork, Case.HasSkill);
        EXPECT_EQ(Budget.Identity, Case.Identity);
        EXPECT_EQ(Budget.PastWork, Case.PastWork);
        EXPECT_EQ(Budget.GrantCall, Case.GrantCall);
        EXPECT_EQ(Budget.Skill, Case.Skill);
        EXPECT_EQ(Budget.Squeezed, Case.Squeezed);
        EXPECT_EQ(Budget.Total(), Case.Total);
        // The protected and fixed blocks are never reduced, whatever the window.
        EXPECT_EQ(Budget.Credentials, CREDENTIALS_TOKENS);
        EXPECT_EQ(Budget.Geography, GEOGRAPHY_TOKENS);
        EXPECT_EQ(Budget.Proof, PROOF_TOKENS);
        EXPECT_EQ(Budget.PersonaAndRules, PERSONA_AND_RULES_TOKENS);
        EXPECT_EQ(Budget.SectionRules, SECTION_RULES_TOKENS);
        if (!Budget.Squeezed) {
            EXPECT_EQ(Budget.Total(), prompt_space(Case.NumCtx, Case.NumPredict));
        }
    }
}

TEST(AiBudgets, DefaultBudgetAndTotals) {
    const PromptBudget Plain = default_budget();
    EXPECT_EQ(Plain, allocate(DEFAULT_NUM_CTX, DEFAULT_NUM_PREDICT));
    EXPECT_EQ(prompt_space(DEFAULT_NUM_CTX, DEFAULT_NUM_PREDICT), 1084);
    EXPECT_EQ(Plain.Total(), 1084);
    EXPECT_EQ(Plain.Organisation(), 190);
    EXPECT_EQ(Plain.ProtectedFacts(), 130);
    EXPECT_FALSE(Plain.Squeezed);

    const PromptBudget WithPastWork = default_budget(std::nullopt, true);
    EXPECT_EQ(WithPastWork.GrantCall, 444);
    EXPECT_EQ(WithPastWork.Organisation(), 340);
    EXPECT_FALSE(WithPastWork.Squeezed);

    // The roomy window never squeezes, whatever is funded.
    for (const bool PastWork : {false, true}) {
        for (const bool Skill : {false, true}) {
            EXPECT_FALSE(default_budget(std::nullopt, PastWork, Skill).Squeezed);
        }
    }
}

TEST(AiBudgets, PromptSpaceIsNeverNegative) {
    EXPECT_EQ(prompt_space(1024, 900), 60);
    EXPECT_EQ(prompt_space(1024, 960), 0);
    EXPECT_EQ(prompt_space(1024, 961), 0);
    EXPECT_EQ(prompt_space(100, 5000), 0);
}

// The live section budget reads the memory free now and records a squeeze.
class LiveSectionBudget : public AiRuntimeTest {};

TEST_F(LiveSectionBudget, FollowsTheFreeMemory) {
    AIWritingPreferences Preferences;  // stored identity allowance 800, no past work
    set_free_ram_mb(8000);             // roomy: a 2048-token window
    EXPECT_EQ(ai_text_provider::_budget(Preferences, false), default_budget(800));
    Preferences.ProofPoints = {{QStringLiteral("Teachers trained"), QStringLiteral("480")}};
    EXPECT_EQ(ai_text_provider::_budget(Preferences, true), default_budget(800, true, true));
    EXPECT_TRUE(ai_log_codes().isEmpty());

    // A stored allowance of 0 counts as none and gives the full identity allowance.
    Preferences.TokenBudget = 0;
    EXPECT_EQ(ai_text_provider::_budget(Preferences, false).Identity, IDENTITY_TOKENS);

    // Reduced: a 1024-token window squeezes every section call, each logged once.
    set_free_ram_mb(2000);
    const PromptBudget Squeezed = ai_text_provider::_budget(Preferences, true);
    EXPECT_EQ(Squeezed, allocate(1024, SECTION_NUM_PREDICT, std::nullopt, true, true));
    EXPECT_TRUE(Squeezed.Squeezed);
    set_free_ram_mb(std::nullopt);  // unmeasured memory is treated as short
    EXPECT_TRUE(ai_text_provider::_budget(Preferences, false).Squeezed);
    EXPECT_EQ(ai_log_codes(),
              QStringList({"prompt_budget_squeezed:num_ctx=1024", "prompt_budget_squeezed:num_ctx=1024"}));
}
