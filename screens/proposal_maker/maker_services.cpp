/*
 * Takes five stores and two borrowed service pointers from the context; Templates and Config,
 * absent from the list, are default-initialised.
 */
#include "screens/proposal_maker/maker_services.h"

#include "storage/context/app_context.h"

MakerServices::MakerServices(const AppContext& Context)
    : Profiles(Context.stores().profiles()),
      GrantCalls(Context.stores().grant_calls()),
      Proposals(Context.stores().proposals()),
      Budgets(Context.stores().budgets()),
      Answers(Context.stores().answers()),
      Locale(&Context.locale()),
      AiRuntime(&Context.ai_runtime()) {}
