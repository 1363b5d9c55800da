/*
 * Checks how trim_to_limit shortens a text to a number of words, sentences or characters, and when
 * it hands the text back unchanged.
 */
#include <gtest/gtest.h>

#include "services/import/import_generation.h"

// The third paragraph-break case shows the count: "We train. We feed." has four words, "We build."
// makes six, and "More here." would make eight, so it goes. Trimmed text has its inner line break
// turned into a blank; text within the limit keeps it. A cut inside a sentence ends in a full
// stop, replacing a comma there.
TEST(ImportGeneration, TrimToLimit) {
    const struct {
        QString Text, Unit;
        int Maximum;
        QString Expected;
        bool Trimmed;
    } Cases[] = {
        {"One two.\n\n Three.", "words", 0, "One two.\n\n Three.", false},
        {"One two.\n\n Three.", "", 2, "One two.\n\n Three.", false},
        {"A long text of many words.", "pages", 1, "A long text of many words.", false},
        {"Within\nlimit.", "words", 5, "Within\nlimit.", false},
        {"One two three four five. Six.", "words", 3, "One two three.", true},
        {"We train. We\nfeed.\n\nWe build. More here.", "words", 6, "We train. We feed.\n\nWe build.", true},
        {"First one. Second one.\n\nThird.", "sentences", 1, "First one.", true},
        // characters count the paragraph separator as well
        {"Abc. Def.\n\nGh.", "characters", 10, "Abc. Def.", true},
        {"Abcdef ghijk, lmnop qrs.", "characters", 14, "Abcdef ghijk.", true},
        {"One two, three four.", "words", 2, "One two.", true},
    };
    for (const auto& Case : Cases) {
        const auto [Text, Trimmed] = trim_to_limit(Case.Text, Case.Unit, Case.Maximum);
        EXPECT_EQ(Text, Case.Expected) << Case.Text.toStdString();
        EXPECT_EQ(Trimmed, Case.Trimmed) << Case.Text.toStdString();
    }
}
