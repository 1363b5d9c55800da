#pragma once

#include "platform/live_config.h"
#include "storage/repositories/answer_repository.h"
#include "storage/repositories/budget_repository.h"
#include "storage/repositories/grant_call_repository.h"
#include "storage/repositories/ngo_profile_repository.h"
#include "storage/repositories/proposal_repository.h"
#include "storage/repositories/proposal_template_repository.h"

class AiModelManager;
class AppContext;
class LocaleService;

// The stores and services the maker works with, taken from the program's context.
struct MakerServices {
    explicit MakerServices(const AppContext& Context);

    NGOProfileRepository Profiles;
    GrantCallRepository GrantCalls;
    ProposalRepository Proposals;
    BudgetRepository Budgets;
    AnswerRepository Answers;
    ProposalTemplateRepository Templates;
    LocaleService* Locale = nullptr;
    AiModelManager* AiRuntime = nullptr;
    // The writer's settings as they stand now: read when acting, never copied.
    LiveConfig Config;

    // Whether the writer lets the writing features use the local model.
    bool is_ai_on() const { return Config.current().use_slm; }
};
