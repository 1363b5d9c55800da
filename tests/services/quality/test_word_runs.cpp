/*
 * Pins down how text is cut into lower-case ASCII words under the two apostrophe rules. A table
 * gives the expected words of each text for both rules, and words_of() runs the splitter on it. A
 * second test goes through the two callers, content_words() and shingle_hashes(), so that a change
 * to the splitter which alters their results shows up here too.
 */
#include <gtest/gtest.h>

#include "services/quality/import_fact_check.h"
#include "services/quality/proposal_house_rules.h"
#include "services/quality/word_runs.h"
#include "utils/text_utils.h"

namespace {

// The splitter hands out views into Lower, so the lowered text needs a name that lives through the
// whole call, and each word is copied out before it is kept.
QStringList words_of(const QString& Text, Apostrophes Rule) {
    const QString Lower = lower_case(Text);
    QStringList Words;
    for_each_ascii_word(Lower, Rule, [&](QStringView Word) { Words << Word.toString(); });
    return Words;
}

// One text with its expected words under both rules. The two lists differ when the text holds a
// straight apostrophe; every other mark in the table separates under both.
struct SplitCase {
    const char* Name;
    const char* Text;
    QStringList Joined;     // the fact check's copy gate: the straight apostrophe joins
    QStringList Separated;  // the house rules' content words: it separates
};

// Text the checks meet in proposals and donor calls, lower-cased as both callers do first.
const SplitCase SPLIT_CASES[] = {
    {"apostrophes",
     "The NGO's women's groups don't stop",
     {"the", "ngo's", "women's", "groups", "don't", "stop"},
     {"the", "ngo", "s", "women", "s", "groups", "don", "t", "stop"}},
    {"curly apostrophe separates under both rules", "NGO\u2019s reach", {"ngo", "s", "reach"}, {"ngo", "s", "reach"}},
    {"quotes made of apostrophes stay on the word",
     "a 'model' village",
     {"a", "'model'", "village"},
     {"a", "model", "village"}},
    {"hyphens",
     "community-based, self-help groups",
     {"community", "based", "self", "help", "groups"},
     {"community", "based", "self", "help", "groups"}},
    {"figures with group marks, decimals and percent",
     "Rs 1,250.50 for 12.5% of 1,50,00,000 homes",
     {"rs", "1", "250", "50", "for", "12", "5", "of", "1", "50", "00", "000", "homes"},
     {"rs", "1", "250", "50", "for", "12", "5", "of", "1", "50", "00", "000", "homes"}},
    {"em and en dashes",
     "outcomes\u2014not outputs \u2013 matter",
     {"outcomes", "not", "outputs", "matter"},
     {"outcomes", "not", "outputs", "matter"}},
    {"made-up Latin names", "Viduv Uzedorid Areva", {"viduv", "uzedorid", "areva"}, {"viduv", "uzedorid", "areva"}},
    {"accented letters separate", "Caf\u00e9 Z\u00fcrich", {"caf", "z", "rich"}, {"caf", "z", "rich"}},
    {"Devanagari words are no words here",
     "\u0917\u094d\u0930\u093e\u092e \u0938\u092d\u093e meets 4 times",
     {"meets", "4", "times"},
     {"meets", "4", "times"}},
    {"addresses",
     "See https://www.example.org/grants?id=42 or info@ngo.in",
     {"see", "https", "www", "example", "org", "grants", "id", "42", "or", "info", "ngo", "in"},
     {"see", "https", "www", "example", "org", "grants", "id", "42", "or", "info", "ngo", "in"}},
    {"capitals are lowered first", "SHG Members TRAINED", {"shg", "members", "trained"}, {"shg", "members", "trained"}},
    {"nothing to split", " \u2014 , . ", {}, {}},
};

TEST(WordRuns, EachRuleSplitsTheTextsAsItSays) {
    for (const SplitCase& Case : SPLIT_CASES) {
        // The table holds UTF-8 bytes, so they are decoded here before splitting. An accented
        // letter then counts as one non-ASCII character that ends a word: "Zürich" becomes "z" and
        // "rich".
        const QString Text = QString::fromUtf8(Case.Text);
        EXPECT_EQ(words_of(Text, Apostrophes::Join), Case.Joined) << Case.Name;
        EXPECT_EQ(words_of(Text, Apostrophes::Separate), Case.Separated) << Case.Name;
    }
}

// The two checks read their words with it: the house rules drop one-character words and
// stop words, the copy gate hashes the joined words.
TEST(WordRuns, TheHouseRulesAndTheCopyGateReadTheirWordsWithIt) {
    // The split gives the, ngo, s, community, based, work, reaches, 1, 250, homes. "the" falls as
    // a stop word, "s" and "1" as single characters, which leaves these seven.
    EXPECT_EQ(content_words(QStringLiteral("The NGO's community-based work reaches 1,250 homes.")),
              (QSet<QString>{"ngo", "community", "based", "work", "reaches", "250", "homes"}));
    // Capitals and the closing exclamation mark must not change the hashes, or a copied passage
    // would escape the gate by a change of case or punctuation.
    EXPECT_EQ(shingle_hashes(QStringLiteral("The NGO's work"), 2),
              shingle_hashes(QStringLiteral("the ngo's WORK!"), 2));
    // With the straight apostrophe "ngo's" is one word, so the text has three words; written with
    // a space it has four, and the word pairs differ.
    EXPECT_NE(shingle_hashes(QStringLiteral("The NGO's work"), 2), shingle_hashes(QStringLiteral("The NGO s work"), 2));
    EXPECT_EQ(shingle_hashes(QStringLiteral("The NGO\u2019s work"), 2),
              shingle_hashes(QStringLiteral("The NGO s work"), 2));
}

}  // namespace
