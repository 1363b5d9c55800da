#pragma once

#include <QString>

// Key of the first organisation, and the default organisation of every
// organisation-scoped record (profile, proposals, grant calls, answer snippets).
inline const QString DEFAULT_ORGANIZATION_ID = QStringLiteral("default");
