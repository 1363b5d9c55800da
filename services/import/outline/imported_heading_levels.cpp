#include "services/import/outline/imported_heading_levels.h"

#include <QStringList>
#include <algorithm>

#include "models/section_keys.h"
#include "services/import/base/proposal_import_patterns.h"
#include "utils/heading_key.h"
#include "utils/text_patterns.h"

namespace proposal_import {

std::optional<int> _standard_heading_level(const QString& Text) {
    if (normalize_heading_text(Text).isEmpty()) {
        return std::nullopt;
    }
    // The same test as is_same_section, with the standard names' keys made once: a PDF asks
    // this of nearly every line.
    static const auto KeysOf = [](const QStringList& Names) {
        QList<QSet<QString>> Keys;
        for (const QString& Name : Names) {
            Keys.append(section_keys(Name));
        }
        return Keys;
    };
    static const QList<QSet<QString>> SECTION_KEYS = KeysOf(STANDARD_SECTION_NAMES);
    static const QList<QSet<QString>> SUBSECTION_KEYS = KeysOf(STANDARD_SUBSECTION_NAMES);
    const QSet<QString> TextKeys = section_keys(Text);
    const auto Matches = [&TextKeys](const QSet<QString>& Keys) {
        return !Keys.isEmpty() && Keys.intersects(TextKeys);
    };
    if (std::any_of(SECTION_KEYS.cbegin(), SECTION_KEYS.cend(), Matches)) {
        return 1;
    }
    if (std::any_of(SUBSECTION_KEYS.cbegin(), SUBSECTION_KEYS.cend(), Matches)) {
        return 2;
    }
    return std::nullopt;
}

std::optional<int> _numbering_depth(const QString& Text) {
    const QRegularExpressionMatch Match = SECTION_NUMBER_PATTERN->match(Text);
    if (!Match.hasMatch()) {
        return std::nullopt;
    }
    return std::min(static_cast<int>(Match.capturedView(1).count(u'.')) + 1, 6);
}

QString _with_number_spaced(const QString& Text) {
    static const QRegularExpression GLUED =
        unicode_pattern(QStringLiteral("^(\\s*\\d{1,3}(?:\\.\\d{1,3})*\\.)(?=\\p{L})"));
    QString Spaced = Text;
    return Spaced.replace(GLUED, QStringLiteral("\\1 "));
}

int _resolve_heading_level(const QString& Text, int SourceLevel, HeadingSource Source) {
    if (const std::optional<int> Numbered = _numbering_depth(Text)) {
        // A number of one part under a deeper style ("1. Founding" in Heading 3 below "A.
        // History") counts within its parent, as the list of an outline does: the style's
        // level stands.
        if (*Numbered == 1 && Source == HeadingSource::Style && SourceLevel >= 2) {
            return std::min(SourceLevel, 6);
        }
        return *Numbered;
    }
    // A sub-section the writer styled as one stays one, even when it bears a section's name.
    if (Source == HeadingSource::Style && SourceLevel >= 2) {
        return std::min(SourceLevel, 6);
    }
    if (const std::optional<int> Standard = _standard_heading_level(Text)) {
        return *Standard;
    }
    return std::clamp(SourceLevel, 1, 6);
}

}  // namespace proposal_import
