#include "utils/symbol_fonts.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

// The fonts whose characters Word stores as the font's own codes (0x20 to 0xFF, or the same
// plus 0xF000), not as the characters they draw.
enum class SymbolFont { None, Symbol, Wingdings };

SymbolFont symbol_font_of(const QString& Font) {
    const QString Name = Font.trimmed();
    if (Name.compare(u"Symbol", Qt::CaseInsensitive) == 0) {
        return SymbolFont::Symbol;
    }
    return Name.compare(u"Wingdings", Qt::CaseInsensitive) == 0 ? SymbolFont::Wingdings : SymbolFont::None;
}

// What the Symbol font draws at each code from 0x20 to 0xFE (0 where it draws nothing one
// character names).
constexpr std::array<char16_t, 0xDF> SYMBOL_CHARACTERS = {
    // 0x20
    0x0020, 0x0021, 0x2200, 0x0023, 0x2203, 0x0025, 0x0026, 0x220B, 0x0028, 0x0029, 0x2217, 0x002B, 0x002C, 0x2212,
    0x002E, 0x002F, 0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B,
    0x003C, 0x003D, 0x003E, 0x003F,
    // 0x40
    0x2245, 0x0391, 0x0392, 0x03A7, 0x0394, 0x0395, 0x03A6, 0x0393, 0x0397, 0x0399, 0x03D1, 0x039A, 0x039B, 0x039C,
    0x039D, 0x039F, 0x03A0, 0x0398, 0x03A1, 0x03A3, 0x03A4, 0x03A5, 0x03C2, 0x03A9, 0x039E, 0x03A8, 0x0396, 0x005B,
    0x2234, 0x005D, 0x22A5, 0x005F,
    // 0x60
    0x203E, 0x03B1, 0x03B2, 0x03C7, 0x03B4, 0x03B5, 0x03C6, 0x03B3, 0x03B7, 0x03B9, 0x03D5, 0x03BA, 0x03BB, 0x03BC,
    0x03BD, 0x03BF, 0x03C0, 0x03B8, 0x03C1, 0x03C3, 0x03C4, 0x03C5, 0x03D6, 0x03C9, 0x03BE, 0x03C8, 0x03B6, 0x007B,
    0x007C, 0x007D, 0x223C, 0,
    // 0x80
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    // 0xA0
    0x20AC, 0x03D2, 0x2032, 0x2264, 0x2044, 0x221E, 0x0192, 0x2663, 0x2666, 0x2665, 0x2660, 0x2194, 0x2190, 0x2191,
    0x2192, 0x2193, 0x00B0, 0x00B1, 0x2033, 0x2265, 0x00D7, 0x221D, 0x2202, 0x2022, 0x00F7, 0x2260, 0x2261, 0x2248,
    0x2026, 0x23D0, 0x23AF, 0x21B5,
    // 0xC0
    0x2135, 0x2111, 0x211C, 0x2118, 0x2297, 0x2295, 0x2205, 0x2229, 0x222A, 0x2283, 0x2287, 0x2284, 0x2282, 0x2286,
    0x2208, 0x2209, 0x2220, 0x2207, 0x00AE, 0x00A9, 0x2122, 0x220F, 0x221A, 0x22C5, 0x00AC, 0x2227, 0x2228, 0x21D4,
    0x21D0, 0x21D1, 0x21D2, 0x21D3,
    // 0xE0
    0x25CA, 0x2329, 0x00AE, 0x00A9, 0x2122, 0x2211, 0x239B, 0x239C, 0x239D, 0x23A1, 0x23A2, 0x23A3, 0x23A7, 0x23A8,
    0x23A9, 0x23AA, 0, 0x232A, 0x222B, 0x2320, 0x23AE, 0x2321, 0x239E, 0x239F, 0x23A0, 0x23A4, 0x23A5, 0x23A6, 0x23AB,
    0x23AC, 0x23AD};

// The Wingdings characters forms and lists use: boxes to tick, ticks, crosses and bullets.
constexpr std::array<std::pair<char16_t, char16_t>, 13> WINGDINGS_CHARACTERS = {{{0x6C, 0x25CF},
                                                                                 {0x6E, 0x25A0},
                                                                                 {0x6F, 0x25A1},
                                                                                 {0x71, 0x2751},
                                                                                 {0x76, 0x2756},
                                                                                 {0xA1, 0x25CB},
                                                                                 {0xA7, 0x25AA},
                                                                                 {0xA8, 0x2610},
                                                                                 {0xD8, 0x27A2},
                                                                                 {0xFB, 0x2718},
                                                                                 {0xFC, 0x2714},
                                                                                 {0xFD, 0x2612},
                                                                                 {0xFE, 0x2611}}};

}  // namespace

bool is_symbol_font(const QString& Font) {
    return symbol_font_of(Font) != SymbolFont::None;
}

QChar symbol_font_character(const QString& Font, char16_t Code) {
    const SymbolFont Kind = symbol_font_of(Font);
    const char16_t Own = Code >= 0xF020 && Code <= 0xF0FF ? char16_t(Code - 0xF000) : Code;
    if (Own >= 0x20 && Own <= 0xFE) {
        if (Kind == SymbolFont::Symbol && SYMBOL_CHARACTERS.at(Own - 0x20) != 0) {
            return QChar(SYMBOL_CHARACTERS.at(Own - 0x20));
        }
        if (Kind == SymbolFont::Wingdings) {
            for (const auto& [From, To] : WINGDINGS_CHARACTERS) {
                if (From == Own) {
                    return QChar(To);
                }
            }
        }
    }
    return QChar(Code);
}

namespace {

// Whether Code is one of the own codes of a font of Kind that text may hold: ASCII, the same
// plus 0xF000 as Word stores them, and for Wingdings the codes above ASCII too (Symbol's
// there may as well be characters it was read as: a times sign, a degree).
bool is_symbol_code(SymbolFont Kind, char16_t Code) {
    return (Code > 0x20 && Code < 0x7F) || (Code >= 0xF020 && Code <= 0xF0FF) ||
           (Kind == SymbolFont::Wingdings && Code >= 0xA0 && Code <= 0xFE);
}

}  // namespace

QString symbol_text_characters(const QString& Font, const QString& Text) {
    const SymbolFont Kind = symbol_font_of(Font);
    if (Kind == SymbolFont::None) {
        return Text;
    }
    QString Read = Text;
    for (QChar& Character : Read) {
        if (is_symbol_code(Kind, Character.unicode())) {
            Character = symbol_font_character(Font, Character.unicode());
        }
    }
    return Read;
}

bool holds_unread_symbol_codes(const QString& Font, const QString& Text) {
    const SymbolFont Kind = symbol_font_of(Font);
    return Kind != SymbolFont::None && std::any_of(Text.cbegin(), Text.cend(), [Kind](QChar Character) {
               const char16_t Code = Character.unicode();
               return (Code >= 0xF020 && Code <= 0xF0FF) ||
                      (Kind == SymbolFont::Wingdings && is_symbol_code(Kind, Code));
           });
}
