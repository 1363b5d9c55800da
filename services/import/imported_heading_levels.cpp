/*
 * Tries the possible readings of a heading in a fixed order, where an empty optional hands the
 * text on to the next one.
 */
#include "services/import/imported_heading_levels.h"

#include <algorithm>

#include "services/document/proposal_sections.h"
#include "services/import/proposal_import_patterns.h"
#include "utils/text_utils.h"

namespace proposal_import {

std::optional<int> _standard_heading_level(const QString& Text) {
    // Text that normalises to nothing has no name to compare, so it leaves before either list is
    // searched.
    if (normalize_heading_text(Text).isEmpty()) {
        return std::nullopt;
    }
    const auto Matches = [&Text](const QString& Name) { return is_same_section(Text, Name); };
    if (std::any_of(STANDARD_SECTION_NAMES.cbegin(), STANDARD_SECTION_NAMES.cend(), Matches)) {
        return 1;
    }
    if (std::any_of(STANDARD_SUBSECTION_NAMES.cbegin(), STANDARD_SUBSECTION_NAMES.cend(), Matches)) {
        return 2;
    }
    return std::nullopt;
}

std::optional<int> _numbering_depth(const QString& Text) {
    const QRegularExpressionMatch Match = SECTION_NUMBER_PATTERN->match(Text);
    if (!Match.hasMatch()) {
        return std::nullopt;
    }
    // The depth is the dots plus one: "3.1.2" has two dots and gives 3, and a number with seven
    // dots would give 8 and is cut to 6.
    return std::min(static_cast<int>(Match.capturedView(1).count(u'.')) + 1, 6);
}

int _resolve_heading_level(const QString& Text, int SourceLevel) {
    if (const std::optional<int> Standard = _standard_heading_level(Text)) {
        return *Standard;
    }
    if (const std::optional<int> Numbered = _numbering_depth(Text)) {
        return *Numbered;
    }
    return std::clamp(SourceLevel, 1, 6);
}

}  // namespace proposal_import
