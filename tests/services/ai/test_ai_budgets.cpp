#include <gtest/gtest.h>

#include "models/ngo_profile.h"
#include "services/ai/ai_budgets.h"
#include "services/ai/ai_content_guard.h"
#include "services/ai/ai_prompt_builder.h"
#include "services/ai/ai_text_provider.h"
#include "services/profile/ngo_profile_ai.h"
#include "tests/support/ai_provider_fixture.h"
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

    // Reduced: a 1024-token window keeps a quarter of itself for the reply and still
    // squeezes every section call, each logged once.
    set_free_ram_mb(2000);
    const PromptBudget Squeezed = ai_text_provider::_budget(Preferences, true);
    EXPECT_EQ(Squeezed, allocate(1024, 256, std::nullopt, true, true));
    EXPECT_TRUE(Squeezed.Squeezed);
    set_free_ram_mb(std::nullopt);  // unmeasured memory is treated as short
    EXPECT_TRUE(ai_text_provider::_budget(Preferences, false).Squeezed);
    EXPECT_EQ(ai_log_codes(),
              QStringList({"prompt_budget_squeezed:num_ctx=1024", "prompt_budget_squeezed:num_ctx=1024"}));
}

TEST(AiBudgets, ReplyRoomAndWordsAgree) {
    EXPECT_EQ(section_reply_tokens(8192), SECTION_NUM_PREDICT);
    EXPECT_EQ(section_reply_tokens(2048), SECTION_NUM_PREDICT);
    EXPECT_EQ(section_reply_tokens(1024), 256);
    EXPECT_EQ(section_reply_tokens(100), MIN_REPLY_TOKENS);
    // The words a room holds need no more than that room.
    for (const int Tokens : {64, 65, 256, 257, 565, 900}) {
        EXPECT_LE(reply_tokens_for_words(words_for_reply_tokens(Tokens)), Tokens) << Tokens;
        EXPECT_GE(words_for_reply_tokens(reply_tokens_for_words(Tokens)), Tokens) << Tokens;
    }
    EXPECT_EQ(words_for_reply_tokens(10), 0);
}

namespace {

// A profile whose mission outgrows a squeezed identity allowance, and a call with eight
// key-point lines and no stops, as a writer pastes them from a donor's page.
const QString MISSION = QStringLiteral(
    "We help girls in the rural foothills of Maharashtra finish school, find safe routes to class and secure "
    "scholarships for college.");
const QString KEY_LINE = QStringLiteral("Every school reports its results each term");

GrantCall eight_line_call() {
    GrantCall Call = sample_grant_call();
    Call.KeyPoints = QStringList(8, KEY_LINE).join(QLatin1Char('\n'));
    return Call;
}

int aimed_words(const QString& UserPrompt) {
    static const QRegularExpression Aim(QStringLiteral("aim for about (\\d+)\\)"));
    return Aim.match(UserPrompt).captured(1).toInt();
}

}  // namespace

TEST_F(LiveSectionBudget, SectionRequestsFitEveryWindow) {
    NGOProfile Profile = sample_ngo_profile();
    Profile.Mission = MISSION;
    const GrantCall Call = eight_line_call();
    for (const int NumCtx : {1024, 2048, 8192}) {
        SCOPED_TRACE(NumCtx);
        const ai_text_provider::SectionRequest Request = ai_text_provider::_section_request(
            QStringLiteral("Methodology"), Profile, Call, false, QString(), NumCtx, std::nullopt);
        // The whole request fits: both prompts, the reply and the margin.
        EXPECT_LE(estimate_tokens(Request.SystemPrompt) + estimate_tokens(Request.UserPrompt) + Request.ReplyTokens +
                      SAFETY_MARGIN_TOKENS,
                  NumCtx);
        // The words asked for fit the reply, which keeps what the word target needs where the window allows it.
        EXPECT_LE(reply_tokens_for_words(aimed_words(Request.UserPrompt)), Request.ReplyTokens);
        EXPECT_GE(Request.ReplyTokens, std::min(reply_tokens_for_words(350), section_reply_tokens(NumCtx)));
        // Key points once, in the system prompt, inside the grant call's allowance; whole lines only.
        EXPECT_FALSE(Request.UserPrompt.contains(KEY_LINE));
        EXPECT_EQ(Request.SystemPrompt.count(QStringLiteral("key points:")), 1);
        const qsizetype ContextStart = Request.SystemPrompt.indexOf(QStringLiteral(" The donor's call says: "));
        const QString Context =
            Request.SystemPrompt.mid(ContextStart, Request.SystemPrompt.indexOf(SAFETY_SUFFIX) - ContextStart);
        EXPECT_LE(estimate_tokens(Context), ai_text_provider::_budget(Profile.AIPreferences, false, NumCtx).GrantCall);
        const QString KeyPoints = Context.mid(Context.indexOf(QStringLiteral("key points: ")) + 12).chopped(2);
        for (const QString& Line : KeyPoints.split(QLatin1Char('\n'))) {
            EXPECT_EQ(Line, KEY_LINE);
        }
        const qsizetype Lines = KeyPoints.split(QLatin1Char('\n')).size();
        if (NumCtx == 1024) {
            EXPECT_LT(Lines, 8);
        } else {
            EXPECT_EQ(Lines, 8);
        }
        // Profile text given up for room ends after a whole word of the mission.
        const qsizetype Ellipsis = Request.SystemPrompt.indexOf(QStringLiteral("\u2026"));
        if (Ellipsis >= 0) {
            const QString Before = Request.SystemPrompt.left(Ellipsis);
            const QString LastWord = Before.mid(Before.lastIndexOf(QLatin1Char(' ')) + 1);
            EXPECT_TRUE(MISSION.contains(QLatin1Char(' ') + LastWord + QLatin1Char(' '))) << LastWord.toStdString();
        }
    }
    // On the reduced window the mission is the part that gave way.
    EXPECT_TRUE(ai_text_provider::_section_request(QStringLiteral("Methodology"), Profile, Call, false, QString(), 1024,
                                                   std::nullopt)
                    .SystemPrompt.contains(QStringLiteral("\u2026")));
}

TEST_F(LiveSectionBudget, WordsShrinkWhenTheRestOfThePromptLeavesLessRoom) {
    // Writing rules long enough that the reduced window cannot keep its reply share: the
    // request still fits, and asks for fewer words.
    NGOProfile Profile = sample_ngo_profile();
    Profile.AIPreferences.Reader = QStringList(40, QStringLiteral("programme officers")).join(QStringLiteral(", "));
    const ai_text_provider::SectionRequest Request = ai_text_provider::_section_request(
        QStringLiteral("Problem Statement"), Profile, sample_grant_call(), false, QString(), 1024, std::nullopt);
    EXPECT_LT(Request.ReplyTokens, section_reply_tokens(1024));
    EXPECT_GE(Request.ReplyTokens, MIN_REPLY_TOKENS);
    EXPECT_LE(reply_tokens_for_words(aimed_words(Request.UserPrompt)), Request.ReplyTokens);
    EXPECT_LE(estimate_tokens(Request.SystemPrompt) + estimate_tokens(Request.UserPrompt) + Request.ReplyTokens +
                  SAFETY_MARGIN_TOKENS,
              1024);
}

namespace {

class BatchWindow : public AiProviderTest {};

}  // namespace

TEST_F(BatchWindow, OneWindowFromTheWarmUpToTheBatchEnd) {
    QwenTextProvider Provider(QString::fromLatin1(MODEL_TAG_SMALL));
    Server.set_chat_text(QStringLiteral("We run science clubs in twelve rural schools across both districts."));
    NGOProfile Profile = sample_ngo_profile();
    Profile.AIPreferences.MinWords = 5;
    run_off_gui_thread([&] {
        Provider.warm_up();  // 8000 MB free: the roomy window
        set_free_ram_mb(3000);
        Provider.generate_section(QStringLiteral("Methodology"), Profile, sample_grant_call());
        Provider.generate_section(QStringLiteral("Budget"), Profile, sample_grant_call());
    });
    QList<JsonValue> Bodies = chat_bodies();
    ASSERT_EQ(Bodies.size(), 3);
    for (const JsonValue& Body : Bodies) {
        EXPECT_EQ(Body.value("options").value("num_ctx").to_int(), 2048);
    }
    // The next batch chooses afresh.
    run_off_gui_thread([&] {
        Provider.end_batch();
        Provider.warm_up();
    });
    Bodies = chat_bodies();
    ASSERT_EQ(Bodies.size(), 5);
    EXPECT_EQ(Bodies[3].value("keep_alive"), JsonValue(0));
    EXPECT_EQ(Bodies[4].value("options").value("num_ctx").to_int(), 1024);
}
