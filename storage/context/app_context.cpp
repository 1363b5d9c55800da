/*
 * Binds one database path and the two shared services into a context; the services are kept as
 * plain pointers, so they must outlive every copy.
 */
#include "storage/context/app_context.h"

#include <utility>

#include "platform/ai/ai_model_manager.h"
#include "platform/locale/locale_service.h"

AppContext::AppContext(StoreFactory Stores, LocaleService& Locale, AiModelManager& AiRuntime)
    : _stores(std::move(Stores)), _locale(&Locale), _ai_runtime(&AiRuntime) {}

AppContext AppContext::for_program(const QString& DbPath) {
    return AppContext(StoreFactory(DbPath), LocaleService::instance(), AiModelManager::instance());
}
