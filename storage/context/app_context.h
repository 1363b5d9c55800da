#pragma once

#include <QString>

#include "storage/repositories/store_factory.h"

class AiModelManager;
class LocaleService;

// What a screen is built with: its stores, all on one database file, the locale service
// and the local AI runtime. Start-up makes one for the program and binds it into every
// screen builder it registers; a test makes one on a file of its own. A copy shares the
// same services and database path. The time of day is not part of it: utils/clock.h is
// the program's one clock, with its own test seam.
class AppContext {
public:
    AppContext(StoreFactory Stores, LocaleService& Locale, AiModelManager& AiRuntime);

    // The running program's: stores on DbPath (the configured database when empty), the
    // shared locale service and the shared AI runtime. Throws what StoreFactory throws.
    static AppContext for_program(const QString& DbPath = QString());

    const StoreFactory& stores() const { return _stores; }
    LocaleService& locale() const { return *_locale; }
    AiModelManager& ai_runtime() const { return *_ai_runtime; }

private:
    StoreFactory _stores;
    LocaleService* _locale;
    AiModelManager* _ai_runtime;
};
