#pragma once

#include <QString>

// The units a call limits a section's length in, in the languages calls come in, singular or
// plural, as alternatives of a regular expression ("words", "1 page", "500 mots", "máximo 1
// página", "6.000 caratteri", "2 पृष्ठ"): one alternation for each measure.
inline constexpr char16_t LENGTH_WORD_UNITS[] =
    u"words?|mots?|palabras?|palavras?|w\u00f6rter|worte|wort|parole|parola|woorden|woord|kata|maneno|neno|"
    u"\u0936\u092c\u094d\u0926|\u0643\u0644\u0645\u0627\u062a|\u0643\u0644\u0645\u0629";
inline constexpr char16_t LENGTH_CHARACTER_UNITS[] =
    u"characters?|chars?|signes|caract\u00e8res|caracteres|zeichen|caratteri|carattere|tekens|karakter|huruf|"
    u"herufi|\u0905\u0915\u094d\u0937\u0930|\u0935\u0930\u094d\u0923|\u0623\u062d\u0631\u0641|\u062d\u0631\u0648\u0641|"
    u"\u062d\u0631\u0641";
inline constexpr char16_t LENGTH_PAGE_UNITS[] =
    u"pages?|sides?|p\u00e1ginas?|seiten?|pagine|pagina's|pagina|bladzijden?|halaman|kurasa|ukurasa|"
    u"\u092a\u0943\u0937\u094d\u0920|\u092a\u0947\u091c|\u0635\u0641\u062d\u0627\u062a|\u0635\u0641\u062d\u0629";

// Every unit as one alternation: words first, then characters, then pages.
inline QString length_unit_alternatives() {
    return QString::fromUtf16(LENGTH_WORD_UNITS) + u'|' + QString::fromUtf16(LENGTH_CHARACTER_UNITS) + u'|' +
           QString::fromUtf16(LENGTH_PAGE_UNITS);
}

// A figure of a length, grouped by threes with any one separator ("6.000", "1,500", "6 000")
// or not grouped, in the digits of any script.
inline constexpr char16_t LENGTH_FIGURE_PATTERN[] = u"\\d{1,3}(?:[,.\\x{a0}\\x{202f}' \\x{2019}]\\d{3})+(?!\\d)|\\d+";
