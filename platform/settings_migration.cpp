#include "platform/settings_migration.h"

#include <QSettings>
#include <QStringList>

namespace {

// Turns off Settings' fallbacks so that listing its keys yields only its own, and
// returns it.
QSettings& _own_keys_only(QSettings& Settings) {
    Settings.setFallbacksEnabled(false);
    return Settings;
}

}  // namespace

int migrate_qsettings(const QString& OrganizationName, const QString& ApplicationName,
                      const QString& LegacyOrganizationName, const QString& LegacyApplicationName) {
    QSettings Current(OrganizationName, ApplicationName);
    if (!_own_keys_only(Current).allKeys().isEmpty()) {
        return 0;
    }
    QSettings Former(LegacyOrganizationName, LegacyApplicationName);
    const QStringList Keys = _own_keys_only(Former).allKeys();
    if (Keys.isEmpty()) {
        return 0;
    }
    for (const QString& Key : Keys) {
        Current.setValue(Key, Former.value(Key));
    }
    Current.sync();
    return static_cast<int>(Keys.size());
}
