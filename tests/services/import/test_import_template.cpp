/*
 * Checks the wording rules that tell the blank parts of a donor's template from real text:
 * placeholders, labels waiting for an answer, instructions and length limits. Each rule is tried
 * on texts just inside and just outside it, so a loosened or tightened pattern shows up here.
 */
#include <gtest/gtest.h>

#include "services/import/import_template.h"

TEST(ImportTemplate, PlaceholderText) {
    const struct {
        QString Text;
        // Blanks count as a placeholder with at most six words beside them; a seventh makes the
        // line ordinary text.
        bool Expected;
    } Cases[] = {
        {"[Insertion date]", true},
        {"[ insert name]", false},  // a space after the bracket is no placeholder
        {"<enter amount here>", true},
        {"Click or tap here to enter text.", true},
        {"click here to enter text", true},
        {"Name: ______", true},
        {"\u2026\u2026", true},
        {"one two three four five six ____", true},
        {"one two three four five six seven ____", false},
        {"   ", false},
        {"Describe your work", false},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(is_placeholder_text(Case.Text), Case.Expected) << Case.Text.toStdString();
    }
}

TEST(ImportTemplate, LabelField) {
    const struct {
        QString Text;
        // A label may have eight words before its colon, not nine. The full-width colon U+FF1A
        // counts as a colon, and what follows must be nothing or a placeholder.
        bool Expected;
    } Cases[] = {
        {"Name of organisation: ____", true},
        {"Date: [insert date]", true},
        {"Budget\uFF1A", true},
        {"Contact person:", true},
        {"one two three four five six seven eight:", true},
        {"one two three four five six seven eight nine:", false},
        {"Name: Asha Trust", false},  // already answered
        {"1. Summary:", false},       // must start with a letter
        {"", false},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(is_label_field(Case.Text), Case.Expected) << Case.Text.toStdString();
    }
}

TEST(ImportTemplate, InstructionAndLimitWording) {
    const auto Instruction = [](const QString& Text) { return INSTRUCTION_PATTERN().match(Text).hasMatch(); };
    EXPECT_TRUE(Instruction("Please describe the need."));
    EXPECT_TRUE(Instruction("(Explain briefly)"));
    EXPECT_TRUE(Instruction("The answer should include targets."));
    EXPECT_TRUE(Instruction("NOTE: use plain words"));
    // A verb such as "describe" inside a statement is not enough, and "Listing" does not pass for
    // "List".
    EXPECT_FALSE(Instruction("We describe the need."));
    EXPECT_FALSE(Instruction("Listing our partners"));

    const auto Limit = LIMIT_PATTERN().match(QStringLiteral("Answer in not more than 300 words."));
    ASSERT_TRUE(Limit.hasMatch());
    EXPECT_EQ(Limit.captured(1), "300");
    EXPECT_EQ(Limit.captured(2), "words");
    // The group numbers differ with the wording: 1 and 2 for "not more than", 3 for the number
    // before "max", 6 for the unit before "limit". A new group placed earlier in the pattern would
    // shift them for the code that reads them.
    EXPECT_EQ(LIMIT_PATTERN().match(QStringLiteral("(1500 characters max)")).captured(3), "1500");
    EXPECT_EQ(LIMIT_PATTERN().match(QStringLiteral("2 pages limit")).captured(6), "pages");
    EXPECT_FALSE(LIMIT_PATTERN().match(QStringLiteral("about 500 words")).hasMatch());
}
