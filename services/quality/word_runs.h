#pragma once

#include <QStringView>

// Calls Visit(Start, Length) for each run of characters that IsWordCharacter accepts, in
// order: the one word reader behind the checks' counts, shingles and content words, each
// with its own idea of which characters make a word.
template <class IsWord, class Visitor>
void for_each_word_run(QStringView Text, IsWord&& IsWordCharacter, Visitor&& Visit) {
    const qsizetype Size = Text.size();
    qsizetype Index = 0;
    while (Index < Size) {
        if (!IsWordCharacter(Text.at(Index))) {
            ++Index;
            continue;
        }
        const qsizetype Start = Index;
        while (Index < Size && IsWordCharacter(Text.at(Index))) {
            ++Index;
        }
        Visit(Start, Index - Start);
    }
}

// Whether a straight apostrophe joins the letters around it into one word ("ngo's") or
// separates them ("ngo", "s").
enum class Apostrophes { Separate, Join };

// The words the checks compare, in order, each as a view into Lower (a lower-cased text):
// the runs of the characters a to z and 0 to 9, with the straight apostrophe where Rule
// joins. Every other character separates words: white space, punctuation, hyphens and
// dashes, digit group marks ("1,250.50" is three words), the curly apostrophe, and every
// letter outside a to z, accented and non-Latin ones included.
template <class Visitor>
void for_each_ascii_word(QStringView Lower, Apostrophes Rule, Visitor&& Visit) {
    const bool IsJoining = Rule == Apostrophes::Join;
    const auto IsWordCharacter = [IsJoining](QChar Character) {
        const char16_t Code = Character.unicode();
        return (Code >= u'a' && Code <= u'z') || (Code >= u'0' && Code <= u'9') || (IsJoining && Code == u'\'');
    };
    for_each_word_run(Lower, IsWordCharacter,
                      [&](qsizetype Start, qsizetype Length) { Visit(Lower.mid(Start, Length)); });
}
