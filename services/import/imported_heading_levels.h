#pragma once

// The level of an imported heading: a standard section is level 1 and a standard
// sub-section level 2, whatever the source said; otherwise the writer's own numbering
// ("3.1.2" is level 3); otherwise the source's level, bounded to 1..6. Pure functions.

#include <QString>
#include <optional>

namespace proposal_import {

// 1 for a standard section, 2 for a standard sub-section (by section key and aliases,
// sections tried first), none for a heading of the document's own.
std::optional<int> _standard_heading_level(const QString& Text);

// The depth (1..6) of the section number typed at the start of the text, none without one.
std::optional<int> _numbering_depth(const QString& Text);

// The standard level, else the numbering depth, else SourceLevel bounded to 1..6.
int _resolve_heading_level(const QString& Text, int SourceLevel);

}  // namespace proposal_import
