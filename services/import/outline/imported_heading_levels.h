#pragma once

// The level of an imported heading: the writer's own numbering first ("3.1.2" is level 3,
// "2.2 Approach" level 2 though Approach is a standard section), save a number of one part
// in a heading style of level 2 or deeper ("1. Founding" in Heading 3), which counts only
// within its parent and keeps the style's level; then a Word heading style
// of level 2 or deeper, which keeps its depth; then a standard section is level 1 and a
// standard sub-section level 2; otherwise the source's level, bounded to 1..6. So a
// proposal whose sections each hold sub-sections of standard names keeps its outline.
// Pure functions.

#include <QString>
#include <optional>

namespace proposal_import {

// 1 for a standard section, 2 for a standard sub-section (by section key and aliases,
// sections tried first), none for a heading of the document's own.
std::optional<int> _standard_heading_level(const QString& Text);

// The depth (1..6) of the section number typed at the start of the text, none without one.
std::optional<int> _numbering_depth(const QString& Text);
// The text with a blank after a leading number run that its name follows without one, as
// automatic numbering prints it ("2.1.Context" reads "2.1. Context"); other texts unchanged.
QString _with_number_spaced(const QString& Text);

// Where a source level comes from: a Word heading style, or a guess (a heading typed by hand).
enum class HeadingSource { Guess, Style };

// The numbering depth (one part in a style of level 2 or more: that style level), else a
// style level of 2 or more, else the standard level, else
// SourceLevel; the last two bounded to 1..6.
int _resolve_heading_level(const QString& Text, int SourceLevel, HeadingSource Source = HeadingSource::Guess);

}  // namespace proposal_import
