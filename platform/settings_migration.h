#pragma once

#include <QString>

class QSettings;

// The per-user settings store's names under the product's former name.
inline const QString LEGACY_ORGANIZATION_NAME = QStringLiteral("Cinderbrook");
inline const QString LEGACY_APPLICATION_NAME = QStringLiteral("REZ Ezodadev Erude");

// Copies every key of the former store into the current one, once: only while the
// current store holds no key of its own. The former store is only read. Returns the number
// of keys copied (0 when there was nothing to do).
int migrate_qsettings(const QString& OrganizationName, const QString& ApplicationName,
                      const QString& LegacyOrganizationName = LEGACY_ORGANIZATION_NAME,
                      const QString& LegacyApplicationName = LEGACY_APPLICATION_NAME);
