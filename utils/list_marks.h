#pragma once

// The characters that mark an item of a bulleted list in text copied or read out of another
// program, as the inside of a regular expression's character class: hyphen, bullet, asterisk,
// en dash, the round and square bullets word processors paste, and the bullets of the Symbol
// and Wingdings fonts that Word's and LibreOffice's lists use, which come out of a PDF as
// characters of the private use area (a box in any other font).
inline constexpr char16_t SYMBOL_FONT_BULLET_MARKS[] = u"\uF0B7\uF0A7\uF076\uF0D8";
inline constexpr char16_t LIST_BULLET_MARKS[] = u"-\u2022*\u2013\u25CF\u25AA\u25E6\uF0B7\uF0A7\uF076\uF0D8";
