#pragma once

#include <QString>

inline constexpr const char* ENV_PREFIX = "TALLOWMERE_";
inline constexpr const char* LEGACY_ENV_PREFIX = "CINDERBROOK_";

// Reads TALLOWMERE_<Name>, then CINDERBROOK_<Name>, then gives Default. An empty value
// counts as unset; values are returned untrimmed. Reads the environment on every call
// and is safe on any thread.
QString env_with_legacy(const QString& Name, const QString& Default = QString());
