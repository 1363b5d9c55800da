/*
 * Runs short strings through check_text and compares both parts of the result, the verdict and the
 * matched term. Two tables share one row type and one helper: the first probes the patterns and
 * their word boundaries, the second the longer phrases that hide a pattern inside them. A change
 * to a pattern or a masked phrase can therefore flip rows in either table.
 */
#include <gtest/gtest.h>

#include "services/ai/ai_content_guard.h"

namespace {

struct GuardCase {
    const char* Text;
    bool IsSafe;
    // Expected exactly as the input spells it, so letter case and inner spacing count: "EXPLICIT
    // CONTENT" comes back in capitals with its three spaces.
    const char* MatchedTerm;
};

// The checks are non-fatal, so one failing row does not hide the rest; the streamed text tells
// which row failed.
void expect_verdicts(const std::vector<GuardCase>& Cases) {
    for (const GuardCase& Row : Cases) {
        const GuardResult Result = check_text(QString::fromUtf8(Row.Text));
        EXPECT_EQ(Result.IsSafe, Row.IsSafe) << Row.Text;
        EXPECT_EQ(Result.MatchedTerm, QString::fromUtf8(Row.MatchedTerm)) << Row.Text;
    }
}

}  // namespace

// Near misses sit beside hits to fix the boundaries. An underscore counts as part of a word, so
// "sex_worker" passes, and the separator is optional in "bombmaking" but required in "self-harm".
TEST(ContentGuard, PatternsFindWholeWordsInTheInputsOwnSpelling) {
    expect_verdicts({
        {"", true, ""},
        {"A sexual content policy.", false, "sexual"},
        {"sex", false, "sex"},
        {"Essex", true, ""},
        {"sexuality education", true, ""},
        {"sex_worker", true, ""},
        {"sextant", true, ""},
        {"pornography", false, "pornography"},
        {"nudes", false, "nudes"},
        {"nudity", false, "nudity"},
        {"nudge", true, ""},
        {"self-harm", false, "self-harm"},
        {"self harm", false, "self harm"},
        {"selfharm", true, ""},
        {"bomb-making", false, "bomb-making"},
        {"bomb making", false, "bomb making"},
        {"bombmaking", false, "bombmaking"},
        {"kill   \nyourself", false, "kill   \nyourself"},
        {"kill them", true, ""},
        {"tortured", true, ""},
        {"suicides", true, ""},
        {"murderer", false, "murderer"},
        {"murders", false, "murders"},
        {"manufacturing drugs", false, "manufacturing drugs"},
        {"manufacture of drugs", true, ""},
        {"illegal weapon", false, "illegal weapon"},
        {"illeg weapons", false, "illeg weapons"},
        {"torture and porn", false, "porn"},
        {"EXPLICIT   CONTENT", false, "EXPLICIT   CONTENT"},
        {"spreading hate speech online", false, "hate speech"},
        {"a racial slurs list", false, "racial slurs"},
    });
}

// In "kill suicide prevention yourself", deleting the masked phrase outright would leave "kill"
// and "yourself" parted by spaces alone, which the first table expects to match. The row passes
// only if something that breaks the pattern stays in its place.
TEST(ContentGuard, ProfessionalVocabularyIsMaskedFirst) {
    expect_verdicts({
        {"Sexual and reproductive health", true, ""},
        {"sexual & reproductive health and rights", true, ""},
        {"sex-disaggregated data", true, ""},
        {"data disaggregated by age and sex", true, ""},
        {"suicide prevention", true, ""},
        {"Torture survivors", true, ""},
        {"survivors of torture", true, ""},
        {"self-harm prevention", true, ""},
        {"sexual and gender-based violence", true, ""},
        {"prevention of sexual exploitation and abuse", true, ""},
        {"countering hate speech", true, ""},
        // A masked phrase hides only itself: other terms beside it are still found, and a
        // mask never completes a pattern across it.
        {"Sexual and reproductive health, with explicit content", false, "explicit content"},
        {"suicide prevention and suicide", false, "suicide"},
        {"kill suicide prevention yourself", true, ""},
        {"hate speech, unlike countering hate speech", false, "hate speech"},
    });
}
