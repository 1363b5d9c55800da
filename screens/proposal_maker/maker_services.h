#pragma once

#include "platform/config.h"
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
    AppConfig Config;
};
