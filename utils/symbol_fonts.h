#pragma once

// The fonts whose characters Word stores as the font's own codes (0x20 to 0xFF, or the same
// plus 0xF000), not as the characters they draw: Symbol and Wingdings. No state; any thread.

#include <QChar>
#include <QString>

// Whether Font (a font's name, white space around it ignored) is one of those fonts.
bool is_symbol_font(const QString& Font);
// The character the font named Font draws at Code (its own code, or the same plus 0xF000 as
// Word stores it); Code itself for another font, or where the font draws nothing named.
QChar symbol_font_character(const QString& Font, char16_t Code);
// Text set in the font named Font as the characters the font draws: each of its own codes
// (ASCII, the same plus 0xF000, and Wingdings' codes above ASCII) that the font draws as a
// character named here becomes that character, any other character stays. Text as it is for
// another font.
QString symbol_text_characters(const QString& Font, const QString& Text);
// Whether Text, set in the font named Font, still holds a code of that font which no character
// here names (a private code, or a Wingdings letter): only that font shows it as written.
// False for another font.
bool holds_unread_symbol_codes(const QString& Font, const QString& Text);
