#include "core/context/app_context.h"

#include <utility>

#include "core/ai/ai_model_manager.h"
#include "core/locale/locale_service.h"

AppContext::AppContext(StoreFactory Stores, LocaleService& Locale, AiModelManager& AiRuntime)
    : _stores(std::move(Stores)), _locale(&Locale), _ai_runtime(&AiRuntime) {}

AppContext AppContext::for_program(const QString& DbPath) {
    return AppContext(StoreFactory(DbPath), LocaleService::instance(), AiModelManager::instance());
}
