/*
 * Checks how the wording of a paragraph is classified: each sentence gets a label, and the
 * paragraph its stance, voice, register, connectives and role. The smaller functions are tested
 * one at a time, several with inputs just on either side of a limit or at a tie.
 * build_paragraph_pattern is tested last, for the record that gathers such results for a whole
 * paragraph.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "services/import/outline/import_outline_internal.h"

inline void PrintTo(const QString& Value, std::ostream* Out) {
    *Out << '"' << Value.toStdString() << '"';
}

namespace {

using namespace import_outline_detail;

// Extra is one of the Count words and comes last: words(66, "urgent") is 65 times "water" and then
// "urgent". With an Extra, Count must be at least 1.
QString words(int Count, const QString& Extra = QString()) {
    QStringList Words(Count - (Extra.isEmpty() ? 0 : 1), QStringLiteral("water"));
    if (!Extra.isEmpty()) {
        Words << Extra;
    }
    return Words.join(u' ');
}

TEST(OutlinePatterns, SentencesAreLabelledByFiguresThenCues) {
    // With no figure or cue the place decides: the first sentence is context, a later one claim.
    // The mask [NUMBER] counts as a figure. Cues are found inside words too, so "debut" gives
    // contrast through its "but".
    const struct {
        const char* Sentence;
        int Index;
        const char* Label;
    } Cases[] = {
        {"Water is scarce in the hills.", 0, "context"},
        {"Water is scarce in the hills.", 1, "claim"},
        {"Since 2019, wells have dried up.", 0, "evidence"},
        {"We will help because wells are dry.", 0, "cause"},
        {"Urgent support is needed.", 0, "call to action"},
        {"It costs [NUMBER] a year.", 0, "evidence"},
        {"Funds are required.", 0, "context"},
        {"The debut was fine.", 0, "contrast"},
        {"Rain fell, and hence the crops grew.", 0, "effect"},
        {"We must act and we will build.", 2, "call to action"},
        {"Wells were dug, but", 1, "contrast"},
        {"A survey of wells.", 1, "evidence"},
        {"We propose new wells.", 1, "plan"},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(label_sentence(QString::fromUtf8(Case.Sentence), Case.Index), QString::fromUtf8(Case.Label))
            << Case.Sentence;
    }
    EXPECT_EQ(SENTENCE_LABELS(),
              (QStringList{"context", "evidence", "cause", "effect", "contrast", "plan", "call to action", "claim"}));
}

TEST(OutlinePatterns, StanceCountsWholeWordsAgainstTheParagraphLength) {
    EXPECT_EQ(_count(QStringLiteral("Act now! Now!! It is urgent, URGENT."), URGENT()), 5);
    EXPECT_EQ(_count(QStringLiteral("We will ensure it. Goodwill matters."), ASSERTIVE()), 2);
    EXPECT_EQ(_count(QStringLiteral("we try to help, try  to"), TENTATIVE()), 1);

    // A stance needs enough cues for the length. One "urgent" in 66 words is about 1.52 percent
    // and passes, in 67 it is 1.49 and does not; one "may" passes in 50 words, at 2 percent, and
    // not in 51, at 1.96. Two assertive words beside one "may" come out assertive.
    const struct {
        QString Text;
        const char* Stance;
    } Cases[] = {
        {words(66, "urgent"), "urgent"},
        {words(67, "urgent"), "neutral"},
        {words(50, "may"), "tentative"},
        {words(51, "may"), "neutral"},
        {QStringLiteral("We will ensure it may work."), "assertive"},
        {QString(), "neutral"},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(classify_stance(Case.Text), QString::fromUtf8(Case.Stance)) << Case.Text.left(40).toStdString();
    }
}

TEST(OutlinePatterns, VoiceRegisterAndConnectives) {
    // One "We" against one "NGO" gives we, so a tie goes to we; two mentions of a given name
    // against one "We" give third-person.
    const struct {
        const char* Text;
        QStringList OrgNames;
        const char* Voice;
    } Voices[] = {
        {"We and our team help us.", {}, "we"},
        {"The NGO helps. The trust works.", {}, "third-person"},
        {"We help. The NGO helps.", {}, "we"},
        {"Rain fell.", {}, "impersonal"},
        {"Sunrise Water helps. Sunrise Water grows. We act.", {"Sunrise Water"}, "third-person"},
        {"aaaa", {"aa", ""}, "third-person"},
    };
    for (const auto& Case : Voices) {
        EXPECT_EQ(classify_voice(QString::fromUtf8(Case.Text), Case.OrgNames), QString::fromUtf8(Case.Voice))
            << Case.Text;
    }
    // Names are counted without overlaps: "aa" occurs twice in "aaaa", not three times.
    EXPECT_EQ(classify_voice(QStringLiteral("aaaa we we"), {"aa"}), QStringLiteral("we"));

    // Two contractions make this text plain and one does not; with the typographic apostrophe the
    // same two leave it formal.
    EXPECT_EQ(classify_register(QStringLiteral("It's fine and we're ready.")), QStringLiteral("plain"));
    EXPECT_EQ(classify_register(QStringLiteral("It's fine.")), QStringLiteral("formal"));
    EXPECT_EQ(classify_register(QStringLiteral("It\u2019s fine and we\u2019re ready.")), QStringLiteral("formal"));

    // Connectives come back in lower case, in text order and with repeats; "firstly" adds no
    // second "first".
    EXPECT_EQ(connectives_in_order(QStringLiteral("However, because of this, however. Therefore, however and first, "
                                                  "firstly")),
              (QStringList{"however", "because", "however", "therefore", "however", "first"}));
    EXPECT_EQ(connectives_in_order(QStringLiteral("First, second. Finally, in addition; moreover.")),
              (QStringList{"first", "second", "finally", "in addition", "moreover"}));
    EXPECT_TRUE(connectives_in_order(QString()).isEmpty());
}

// A word's pattern runs only over a text the word stands in; the counts stay those of the
// patterns ("goodwill" holds "will" but is no whole word, "first" stands inside "firstly").
TEST(OutlinePatterns, WordPatternsRunOnlyWhereTheirWordStands) {
    const struct {
        const char* Text;
        // In the second case "will" stands in "Goodwill" and "first" in "firstly": two patterns
        // run and neither matches.
        qsizetype PatternsRun;
        int Assertive;
        QStringList Connectives;
    } Cases[] = {
        {"Sentence 7 tells what the mentors did in the villages this year.", 0, 0, {}},
        {"Goodwill grew firstly in the villages.", 2, 0, {}},
        {"We will act because the wells dried.", 2, 1, {"because"}},
    };
    for (const auto& Case : Cases) {
        const QString Text = QString::fromUtf8(Case.Text);
        // The counter runs on from earlier calls, so the difference is taken. Other pattern counts
        // between the two readings would spoil it.
        const qsizetype Before = CountedWords::patterns_run_for_tests();
        EXPECT_EQ(_count(Text, ASSERTIVE()), Case.Assertive) << Case.Text;
        EXPECT_EQ(connectives_in_order(Text), Case.Connectives) << Case.Text;
        EXPECT_EQ(CountedWords::patterns_run_for_tests() - Before, Case.PatternsRun) << Case.Text;
    }
}

TEST(OutlinePatterns, RolesFollowThePlanAndThePosition) {
    // One plan sentence in four is too few for approach, two in four are enough. A paragraph
    // standing alone is not closing, and neither is the last of two when its plan is empty.
    const struct {
        QStringList Plan;
        int Position;
        int Total;
        const char* Role;
    } Cases[] = {
        {{"context", "claim", "call to action"}, 2, 3, "closing"},
        {{"context", "claim", "call to action"}, 1, 3, "call to action"},
        {{"plan"}, 0, 1, "approach"},
        {{"context", "plan", "claim", "claim"}, 1, 3, "detail"},
        {{"context", "plan", "plan", "claim"}, 1, 3, "approach"},
        {{"evidence", "claim", "claim"}, 1, 3, "evidence"},
        {{"context", "effect"}, 0, 1, "reasoning"},
        {{}, 0, 1, "context"},
        {{}, 1, 2, "detail"},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(infer_role(Case.Plan, Case.Position, Case.Total), QString::fromUtf8(Case.Role))
            << Case.Plan.join(u',').toStdString() << " at " << Case.Position;
    }
}

TEST(OutlinePatterns, AParagraphPatternMeasuresTheWholeParagraph) {
    // 7, 7 and 2 words make 16, and 16 / 3 is cut to 5. This middle paragraph has both evidence
    // and a cause in its plan, and the cause sets the role.
    const ParagraphPattern Worked = build_paragraph_pattern(
        QStringLiteral("We will dig ten wells in 2024. Because the rains failed, families walk far. Please help!"), 1,
        3);
    EXPECT_EQ(Worked, (ParagraphPattern{.Role = "reasoning",
                                        .SentencePlan = {"evidence", "cause", "claim"},
                                        .Sentences = 3,
                                        .Words = 16,
                                        .AvgSentenceWords = 5,
                                        .Stance = "urgent",
                                        .Voice = "we",
                                        .Register = "formal",
                                        .Connectives = {"because"}}));

    const ParagraphPattern Truncated =
        build_paragraph_pattern(QStringLiteral("One two three four five six seven. One two three four."));
    EXPECT_EQ(Truncated.Words, 11);
    EXPECT_EQ(Truncated.Sentences, 2);
    // 11 / 2 is 5.5 and is cut to 5, not rounded to 6.
    EXPECT_EQ(Truncated.AvgSentenceWords, 5);

    // An empty paragraph gets a role from its place and an impersonal voice; the rest must equal
    // the struct's defaults.
    EXPECT_EQ(build_paragraph_pattern(QString(), 1, 2), (ParagraphPattern{.Role = "detail", .Voice = "impersonal"}));
}

}  // namespace
