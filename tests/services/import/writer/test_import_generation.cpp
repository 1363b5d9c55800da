/*
 * Checks the text helpers around a generated section against exact expected strings: trimming to a
 * limit, cleaning a raw reply, splitting list items, checking sentence order, and scoring and
 * joining results. Tables of cases hold one rule per row, and where the input is streamed into the
 * message a failure names its row. EXPECT lets a loop go on to the next row, while ASSERT guards
 * labels that later rows depend on.
 */
#include <gtest/gtest.h>
#include <QStringList>

#include "services/import/outline/import_outline.h"
#include "services/import/writer/import_generation.h"
#include "services/quality/import_output_check.h"
#include "utils/code_points.h"

// Text comes back unchanged, line breaks included, if it fits or if the limit does not apply
// (maximum 0, no unit, or "pages"). Otherwise it is rebuilt from whole sentences while they fit.
// In the six-word row "We train. We feed." takes 4 words, "We build." makes 6 and "More here."
// would make 8, so it is dropped; the break inside "We\nfeed." becomes a space and the paragraph
// gap stays.
TEST(ImportGeneration, TrimToLimit) {
    // If even the first sentence is too long, it is cut back to a word boundary, and an ellipsis
    // replaces any punctuation left at the end. Under a character limit the ellipsis counts:
    // "Abcdef ghijk…" is 13 of 14. In the last row the text up to "412" is 30 characters and "
    // households" would make 41, over 40.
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
        // A sentence cut at the limit says so; it never reads as a sentence that ended there.
        {"One two three four five. Six.", "words", 3, "One two three\u2026", true},
        {"We train. We\nfeed.\n\nWe build. More here.", "words", 6, "We train. We feed.\n\nWe build.", true},
        {"First one. Second one.\n\nThird.", "sentences", 1, "First one.", true},
        // characters count the paragraph separator as well
        {"Abc. Def.\n\nGh.", "characters", 10, "Abc. Def.", true},
        {"Abcdef ghijk, lmnop qrs.", "characters", 14, "Abcdef ghijk\u2026", true},
        {"One two, three four.", "words", 2, "One two\u2026", true},
        {"Our cluster school in Mulshi floods whenever the monsoon can be heavier than usual.", "words", 10,
         "Our cluster school in Mulshi floods whenever the monsoon can\u2026", true},
        {"The 2023 baseline surveyed 412 households; 38% had no toilet.", "characters", 40,
         "The 2023 baseline surveyed 412\u2026", true},
    };
    for (const auto& Case : Cases) {
        const auto [Text, Trimmed] = trim_to_limit(Case.Text, Case.Unit, Case.Maximum);
        EXPECT_EQ(Text, Case.Expected) << Case.Text.toStdString();
        EXPECT_EQ(Trimmed, Case.Trimmed) << Case.Text.toStdString();
    }
}

TEST(ImportGeneration, ValidationScoresRank) {
    const auto Made = [](bool IsDiscarded, int Hard, int Soft) {
        Validation Result{QStringLiteral("Text.")};
        Result.IsDiscarded = IsDiscarded;
        for (int I = 0; I < Hard; ++I) {
            Result.Hard.append(HARD_FACT);  // entries count, not distinct checks
        }
        for (int I = 0; I < Soft; ++I) {
            Result.Soft.append(SOFT_PLAN);
        }
        return Result;
    };
    EXPECT_EQ(Validation{QStringLiteral("x")}.score(), std::make_tuple(0, 0, 0));
    EXPECT_EQ(Made(true, 0, 0).score(), std::make_tuple(1, 0, 0));
    EXPECT_EQ(Made(false, 2, 0).score(), std::make_tuple(0, 2, 0));
    // Lower is better, first difference decides.
    const struct {
        // Scores compare as (discarded, hard count, soft count). So (0, 3, 5) beats (1, 0, 0), and
        // (0, 0, 9) beats (0, 1, 0): soft failures cannot outweigh a hard one, however many there
        // are.
        Validation Better, Worse;
    } Cases[] = {
        {Made(false, 3, 5), Made(true, 0, 0)},
        {Made(false, 1, 1), Made(false, 1, 2)},
        {Made(false, 0, 9), Made(false, 1, 0)},
    };
    for (const auto& Case : Cases) {
        EXPECT_LT(Case.Better.score(), Case.Worse.score());
    }
}

TEST(ImportGeneration, SectionTextJoinsWrittenBlocksOnly) {
    SectionResult Result{QStringLiteral("s1")};
    EXPECT_EQ(Result.text(), QString());
    // The middle block has no text and must be skipped before joining, or its separator would
    // leave four line breaks in a row.
    Result.Blocks = {GeneratedBlock{-1, QStringLiteral("paragraph"), QStringLiteral("First.")},
                     GeneratedBlock{-1, QStringLiteral("paragraph")},
                     GeneratedBlock{2, QStringLiteral("bullet"), QStringLiteral("- a\n- b")}};
    EXPECT_EQ(Result.text(), QStringLiteral("First.\n\n- a\n- b"));

    // The reason explains why there is no text and must not leak into the section text. Marker is
    // still the default FILLED here, so it does not prove that anything was written.
    GeneratedBlock Placeholder{0, QStringLiteral("paragraph")};
    Placeholder.IsEmpty = true;
    Placeholder.Reason = QStringLiteral("Waiting for the AI model");
    const SectionResult OnlyPlaceholder{QStringLiteral("s2"), {Placeholder}};
    EXPECT_EQ(OnlyPlaceholder.text(), QString());
    EXPECT_EQ(OnlyPlaceholder.Marker, QStringLiteral("FILLED"));
}

TEST(ImportGeneration, EntriesAndUnusableOutput) {
    EXPECT_EQ(count_entry(3), QStringLiteral("format: 3 items"));
    EXPECT_EQ(words_entry(80), QStringLiteral("length: about 80 words"));
    EXPECT_EQ(sentences_entry(4), QStringLiteral("length: 4 sentences"));
    EXPECT_EQ(voice_entry(QStringLiteral("third-person")), QStringLiteral("voice: third-person"));
    EXPECT_EQ(must_cover_entry(QStringLiteral("Budget")),
              QStringLiteral("covers every point the donor asked for \u2014 missing: Budget"));

    // One exact output_entry for a language, meta or placeholder problem is enough, wherever it
    // stands in the list. A wrapped P_UNFINISHED does not count, so such a draft stays usable.
    const struct {
        QStringList Soft;
        bool IsUnusable;
    } Cases[] = {
        {{}, false},
        {{output_entry(P_LANGUAGE)}, true},
        {{SOFT_PLAN, output_entry(P_META)}, true},
        {{output_entry(P_PLACEHOLDER)}, true},
        {{output_entry(P_UNFINISHED)}, false},
        {{P_LANGUAGE}, false},  // the bare problem is no output entry
    };
    for (const auto& Case : Cases) {
        Validation Result{QStringLiteral("x")};
        Result.Soft = Case.Soft;
        EXPECT_EQ(import_generation::_has_unusable_output(Result), Case.IsUnusable)
            << Case.Soft.join('|').toStdString();
    }
}

TEST(ImportGeneration, CleanDraft) {
    EXPECT_EQ(clean_draft(std::nullopt), QString());
    // Wrappers are stripped narrowly so that real text survives. "Here is the paragraph:" goes,
    // but "Sure!" without a colon stays. A fence loses its backticks but not the word after them,
    // so "text" remains as a line. Double asterisks and curly double quotes go, while single
    // asterisks and straight single quotes stay. A sentence repeated straight after itself is kept
    // once.
    const struct {
        QString Raw, Expected;
    } Cases[] = {
        {"", ""},
        {" \n\t ", ""},
        {"Here is the paragraph: We train farmers.", "We train farmers."},
        {"Sure! We train farmers.", "Sure! We train farmers."},
        {"```\nWe train farmers.\n```", "We train farmers."},
        {"```text\nWe train farmers.\n```", "text\nWe train farmers."},
        {"**Bold** text", "Bold text"},
        {"## Our work\nWe train farmers.", "Our work\nWe train farmers."},
        {"*one*", "*one*"},
        {"> Quoted line", "Quoted line"},
        {"\u201cWe train farmers.\u201d", "We train farmers."},
        {"'We train farmers.'", "'We train farmers.'"},
        // The heading marks go at every line start; the preamble only at the very start.
        {"We train.\n# Next\nSure, here is: more.", "We train.\nNext\nSure, here is: more."},
        {"Context: We train farmers in ten villages.", "We train farmers in ten villages."},
        {"We train farmers every year. We train farmers every year.", "We train farmers every year."},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(clean_draft(Case.Raw), Case.Expected) << Case.Raw.toStdString();
    }
}

TEST(ImportGeneration, ListItems) {
    EXPECT_EQ(list_items_from("1. First\n2) Second\n- Third\n\n\u2022 Fourth\nPlain"),
              QStringList({"First", "Second", "Third", "Fourth", "Plain"}));
    // Three digits are not taken as an item number, and one mark at most is removed per line, so
    // "- - nested" keeps its second dash. U+2028 and the form feed end a line too.
    EXPECT_EQ(list_items_from("123. Not an item number\r\n- - nested\u2028\u00b7 dot\f * star"),
              QStringList({"123. Not an item number", "- nested", "dot", "star"}));
    EXPECT_EQ(list_items_from(" \n\t\n"), QStringList());
}

TEST(ImportGeneration, TrimByCodePoints) {
    // Each U+1F600 is one character and is never split.
    const QString Smiles = QString::fromUcs4(U"\U0001F600\U0001F600\U0001F600\U0001F600");
    // Limits count code points, not the UTF-16 units of QString::size(): the first row is 5 code
    // points but 9 units and must stay whole. "Double  spaced." is 15 characters, one over;
    // rebuilding it with a single space brings it to 14, so no word is lost, yet it still reports
    // as trimmed.
    const struct {
        QString Text;
        int Maximum;
        QString Expected;
        bool Trimmed;
    } Cases[] = {
        {Smiles + ".", 5, Smiles + ".", false},
        {Smiles + Smiles, 5, Smiles + QString::fromUcs4(U"\U0001F600"), true},
        {"Hello world, again", 10, "Hello\u2026", true},
        {"Hello, world again", 7, "Hello\u2026", true},
        // No word boundary: the word is cut at the limit, without a full stop.
        {"Unbreakableword", 6, "Unbrea", true},
        {"Double  spaced.", 14, "Double spaced.", true},
    };
    for (const auto& Case : Cases) {
        const auto [Text, Trimmed] = trim_to_limit(Case.Text, QStringLiteral("characters"), Case.Maximum);
        EXPECT_EQ(Text, Case.Expected) << Case.Text.toStdString();
        EXPECT_EQ(Trimmed, Case.Trimmed) << Case.Text.toStdString();
        EXPECT_LE(code_point_count(Text), Case.Maximum) << Case.Text.toStdString();
    }
    const auto [List, Trimmed] = trim_to_limit("First item here.\nSecond item here.\nThird.", "words", 6);
    EXPECT_EQ(List, QStringLiteral("First item here. Second item here."));
    EXPECT_TRUE(Trimmed);
    // Trimming stops at the first sentence that does not fit. Three words are used, the next
    // sentence would make 7, and "Short." is not tried although it would make just 4.
    const auto [Paragraphs, Cut] =
        trim_to_limit("One two. Three.\n\nFour five six seven. Short.", QStringLiteral("words"), 5);
    EXPECT_EQ(Paragraphs, QStringLiteral("One two. Three."));  // the later short sentence stays out
    EXPECT_TRUE(Cut);
}

// One forward walk, exact matching, each haystack element used at most once.
TEST(ImportGeneration, SubsequenceCases) {
    // For {b, c} in {a, b, a, c} the walk skips a, matches b, skips a and matches c. For {c, b} it
    // reaches the end to find c, with nothing left for b.
    const struct {
        QStringList Needle;
        QStringList Haystack;
        bool IsExpected;
    } Cases[] = {
        {{}, {"a"}, true},
        {{"a"}, {}, false},
        {{"a", "c"}, {"a", "b", "c"}, true},
        {{"b", "a"}, {"a", "b"}, false},
        {{"a", "a"}, {"a", "b"}, false},
        {{"a", "a"}, {"a", "b", "a"}, true},
        {{"A"}, {"a"}, false},
        {{"a", "b", "c"}, {"a", "b", "c"}, true},
        {{"b", "c"}, {"a", "b", "a", "c"}, true},
        {{"c", "b"}, {"a", "b", "a", "c"}, false},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(import_generation::_is_subsequence(Case.Needle, Case.Haystack), Case.IsExpected)
            << Case.Needle.join(',').toStdString() << " in " << Case.Haystack.join(',').toStdString();
    }
}

TEST(ImportGeneration, SubsequenceAndSentencePlan) {
    using import_generation::_is_subsequence;
    EXPECT_TRUE(_is_subsequence({}, {}));
    EXPECT_TRUE(_is_subsequence({"a", "b"}, {"a", "x", "b"}));
    EXPECT_FALSE(_is_subsequence({"a", "b"}, {"b", "a"}));
    EXPECT_FALSE(_is_subsequence({"a", "a"}, {"a"}));

    const QString Evidence = QStringLiteral("We reached 400 farmers last year.");
    const QString Plan = QStringLiteral("Next we will expand to two more districts.");
    // The rows below rely on these two labels, so a change in labelling stops the test here
    // instead of showing up as wrong order.
    ASSERT_EQ(label_sentence(Evidence, 1), QStringLiteral("evidence"));
    ASSERT_EQ(label_sentence(Plan, 1), QStringLiteral("plan"));
    // One job without a sentence is tolerated, and so is a sentence outside the plan, like the
    // opener. Reversed order fails even though both jobs are present. A job planned twice needs
    // two sentences, so a single evidence sentence does not satisfy "evidence, evidence, plan".
    const struct {
        QStringList Plan;
        QString Draft;
        bool Follows;
    } Cases[] = {
        {{}, "", true},
        {{"context", "claim"}, "", true},
        {{"evidence", "plan"}, "Farming matters here. " + Plan, true},  // one job missing
        {{"evidence", "plan"}, "Farming matters here. " + Evidence + " " + Plan, true},
        {{"evidence", "plan"}, "Farming matters here. " + Plan + " " + Evidence, false},
        {{"evidence", "cause", "plan"}, "Farming matters here.", false},
        {{"evidence", "evidence", "plan"}, "Farming matters here. " + Evidence + " " + Plan, false},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(follows_sentence_plan(Case.Draft, Case.Plan), Case.Follows)
            << Case.Plan.join(',').toStdString() << " | " << Case.Draft.toStdString();
    }
}
