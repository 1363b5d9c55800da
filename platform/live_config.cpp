/*
 * Holds a loaded copy of the settings and passes a change on only after a successful reload.
 */
#include "platform/live_config.h"

#include "platform/crash_logger.h"

LiveConfig::LiveConfig(QObject* Parent) : QObject(Parent), _config(AppConfig::load()) {
    connect(&config_notifier(), &ConfigNotifier::Changed, this, &LiveConfig::_reload);
}

void LiveConfig::_reload() {
    try {
        _config = AppConfig::load();
    } catch (const std::exception& Error) {
        // The settings as last read stay in force.
        log_exception(QStringLiteral("config: the changed settings could not be read"), Error);
        // Leaving here skips Changed, so listeners act only on settings that current() really
        // holds.
        return;
    }
    emit Changed();
}
