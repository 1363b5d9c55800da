#pragma once

// The units a call limits a section's length in, in the languages calls come in, singular or
// plural, as alternatives of a regular expression ("words", "1 page", "500 mots", "máximo 1
// página"). Words first, then characters, then pages; a reader tells them apart by the unit's
// first letters.
inline constexpr char16_t LENGTH_UNIT_ALTERNATIVES[] =
    u"words?|characters?|chars?|pages?|sides?|mots?|signes|caract\u00e8res|palabras?|caracteres|p\u00e1ginas?|"
    u"palavras?";
