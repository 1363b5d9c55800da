
/*
 * Expands a section name into the set of normalised headings that name the same section, by one
 * search of the alias table.
 */
#include "models/section_keys.h"
#include "utils/heading_key.h"

QSet<QString> section_keys(const QString& SectionName) {
    const QString Key = normalize_heading_text(SectionName);
    if (Key.isEmpty()) {
        return {};
    }
    QSet<QString> Keys{Key};
    for (const auto& [Primary, Alternatives] : SECTION_ALIASES) {
        // Only a primary key expands: "executive summary" gives four keys, "summary" just itself.
        if (Primary != Key) {
            continue;
        }
        for (const QString& Alternative : Alternatives) {
            const QString AlternativeKey = normalize_heading_text(Alternative);
            if (!AlternativeKey.isEmpty()) {
                Keys.insert(AlternativeKey);
            }
        }
        break;
    }
    return Keys;
}
