#pragma once

// Shared text steps of writing imported sections.

#include <QString>
#include <utility>

// Holds Text to a donor's limit of Maximum units ("words", "characters", "sentences";
// any other unit counts words; "pages" and "lines" are never trimmed). Whole sentences go
// from the end; only a first sentence that alone is over the limit is cut inside, at a
// word boundary, and ends with ".". Returns the text and whether anything was cut; a text
// within its limit comes back exactly as given.
std::pair<QString, bool> trim_to_limit(const QString& Text, const QString& Unit, int Maximum);
