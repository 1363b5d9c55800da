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
