#include "models/proposal.h"

QString resolve_theme_name(const QString& ThemeName) {
    for (const auto& [Former, Current] : LEGACY_THEME_NAMES) {
        if (Former == ThemeName) {
            return Current;
        }
    }
    return ThemeName;
}

const ThemeDefinition& theme_for(const QString& ThemeName) {
    for (const auto& Entry : THEMES) {
        if (Entry.first == ThemeName) {
            return Entry.second;
        }
    }
    for (const auto& Entry : THEMES) {
        if (Entry.first == DEFAULT_THEME_NAME) {
            return Entry.second;
        }
    }
    return THEMES.front().second;
}
