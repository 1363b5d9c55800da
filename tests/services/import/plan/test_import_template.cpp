/*
 * Checks how the blocks of a template are told apart: blanks to fill in, labels, guidance and real
 * answers. The first three tests try the text rules one by one, mostly at their limits. The last
 * two run label_block_roles() on whole outlines, where kind, style and list items count too and
 * the order of the rules decides between several that fit.
 */
#include <gtest/gtest.h>

#include "services/import/outline/import_outline_records.h"
#include "services/import/plan/import_template.h"

TEST(ImportTemplate, PlaceholderText) {
    // The limits lie between neighbouring cases: four underscores are a blank and three are not,
    // six dots are and five are not. Up to six words may stand before a blank; with seven the line
    // counts as a sentence.
    const struct {
        QString Text;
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
        {"{Organisation}", true},
        {"{Name of the organisation}", true},
        {"{}", false},
        // Braces of code are syntax, no blanks, even where nothing marks the line as code (an
        // old Word file read without its fonts).
        {"{ \"verbosity\": \"INFO\" }", false},
        {"csl: ${HOME}/mycsldir/special.csl", false},
        {"# My heading {.unnumbered}", false},
        {"[Underline]{.underline}", false},
        {"This result was proved in \\cite{jones.1967}.", false},
        {"::: {#refs} :::", false},
        {"![](file.jpg){ width=50% }", false},
        {"- item one - item two { my code block }", false},
        {"___", false},
        {"____", true},
        {".....", false},
        {"......", true},
        {"A: ____", true},
        {"Project title: ______ (max 10 words)", true},
        {"Name of the NGO and of its head of office: ____", false},
        {"Name: ____ Date: ____", true},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(is_placeholder_text(Case.Text), Case.Expected) << Case.Text.toStdString();
    }
}

TEST(ImportTemplate, LabelField) {
    // A label may have eight words but not nine, and the full-width colon U+FF1A works like the
    // ordinary one. "A: ____" and "Name: ____ Date: ____" fail here although is_placeholder_text()
    // accepts both, so a line can be a placeholder without being a label field.
    const struct {
        QString Text;
        bool Expected;
    } Cases[] = {
        {"Name of organisation: ____", true},
        {"Date: [insert date]", true},
        {"Budget\uFF1A", true},
        {"Contact person:", true},
        {"one two three four five six seven eight:", true},
        {"one two three four five six seven eight nine:", false},
        {"Name: Asha Trust", false},  // already answered
        {"Name\uFF1A____", true},
        {"A: ____", false},  // the label needs two characters
        {"Project title: ______ (max 10 words)", false},
        {"Name: ____ Date: ____", false},
        {"1. Summary:", false},  // must start with a letter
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
    EXPECT_FALSE(Instruction("We describe the need."));
    EXPECT_FALSE(Instruction("Listing our partners"));

    // The wording decides which groups are filled: "not more than 300 words" puts the number in
    // group 1 and the unit in 2, "1500 characters max" the number in 3, "2 pages limit" the unit
    // in 6. A new capturing group placed before these would shift the numbers.
    const auto Limit = LIMIT_PATTERN().match(QStringLiteral("Answer in not more than 300 words."));
    ASSERT_TRUE(Limit.hasMatch());
    EXPECT_EQ(Limit.captured(1), "300");
    EXPECT_EQ(Limit.captured(2), "words");
    EXPECT_EQ(LIMIT_PATTERN().match(QStringLiteral("(1500 characters max)")).captured(3), "1500");
    EXPECT_EQ(LIMIT_PATTERN().match(QStringLiteral("2 pages limit")).captured(6), "pages");
    EXPECT_FALSE(LIMIT_PATTERN().match(QStringLiteral("about 500 words")).hasMatch());
}

namespace {

// Text is set even when it is empty, and an empty text is not the same as none: see List and
// EmptyTextWithList below.
BodyItem text_item(const QString& Text, const QString& Kind = "paragraph") {
    BodyItem Item;
    Item.Kind = Kind;
    Item.Text = Text;
    return Item;
}

}  // namespace

TEST(ImportTemplate, BlockRoles) {
    const auto Styled = [](const QString& Text, const QString& Style) {
        BodyItem Item = text_item(Text);
        Item.Style = Style;
        return Item;
    };
    BodyItem Italic = text_item("Our history");
    Italic.IsItalic = true;
    BodyItem ItalicEmpty = text_item("");
    ItalicEmpty.IsItalic = true;
    BodyItem BlankField = text_item("  ");
    BlankField.IsFormField = true;
    // Three tables tell the cases apart: no shell, a shell marked as an empty grid, and a shell
    // left at its defaults. Just the marked one becomes ROLE_EMPTY_TABLE.
    BodyItem Grid = text_item("", "table");
    Grid.Shell = TableShell{};
    Grid.Shell->IsEmptyGrid = true;
    BodyItem Filled = text_item("", "table");
    Filled.Shell = TableShell{};
    BodyItem List = text_item("", "bullet");
    // With no text at all the list items are looked at, and the blanks in them give
    // ROLE_PLACEHOLDER. In EmptyTextWithList the text is present but empty, so its "[insert name]"
    // item is passed over and the role is ROLE_ANSWER.
    List.Text.reset();
    List.ListItems = QStringList{"Name: ____", "Date: ____"};
    BodyItem EmptyTextWithList = text_item("", "bullet");
    EmptyTextWithList.ListItems = QStringList{"[insert name]"};
    // Fits three rules at once, being italic, a label and a placeholder; the label has to win.
    BodyItem ItalicLabel = text_item("Date: [insert date]");
    ItalicLabel.IsItalic = true;

    // Grey text is guidance when red lies from 110 to 200 and green and blue are close: in #808091
    // they are 128 and 145, 17 apart, which passes, while 18 does not. The style is matched as
    // written, so "COLOR:" or a space after the colon is not recognised. Colour and italics give
    // an empty block no role other than ROLE_ANSWER.
    const struct {
        BodyItem Item;
        QString Role;
    } Cases[] = {
        {text_item(""), ROLE_ANSWER},
        {BlankField, ROLE_PLACEHOLDER},
        {text_item("", "table"), ROLE_ANSWER},
        {Grid, ROLE_EMPTY_TABLE},
        {Filled, ROLE_ANSWER},
        {text_item("Describe the figure", "image"), ""},
        {text_item("Name of organisation:"), ROLE_LABEL_FIELD},
        {ItalicLabel, ROLE_LABEL_FIELD},
        {text_item("Describe the project [insert text]"), ROLE_PLACEHOLDER},
        {text_item("Name: John Smith"), ROLE_ANSWER},
        {text_item("Name of the NGO and of its head of office: ____"), ROLE_ANSWER},
        {List, ROLE_PLACEHOLDER},
        {EmptyTextWithList, ROLE_ANSWER},
        {Italic, ROLE_GUIDANCE},
        {ItalicEmpty, ROLE_ANSWER},
        {text_item("Please describe the target group."), ROLE_GUIDANCE},
        {text_item("Note - answers are scored."), ROLE_GUIDANCE},
        {text_item("We will describe the target group."), ROLE_ANSWER},
        {text_item("Listed below are the annexes."), ROLE_ANSWER},
        {text_item("(500 words)"), ROLE_GUIDANCE},
        {text_item("max. 300 words"), ROLE_GUIDANCE},
        {text_item("500 words maximum"), ROLE_GUIDANCE},
        {text_item("up to 2 pages"), ROLE_GUIDANCE},
        {text_item("within 10 lines"), ROLE_GUIDANCE},
        {text_item("500 words"), ROLE_ANSWER},
        {Styled("Our history", "font-size:11pt; color:#808080"), ROLE_GUIDANCE},
        {Styled("Our history", "color:#6E6E6E"), ROLE_GUIDANCE},  // red 110
        {Styled("Our history", "color:#C8C8C8"), ROLE_GUIDANCE},  // red 200
        {Styled("Our history", "color:#6D6D6D"), ROLE_ANSWER},    // red 109
        {Styled("Our history", "color:#C9C9C9"), ROLE_ANSWER},    // red 201
        {Styled("Our history", "color:#808091"), ROLE_GUIDANCE},  // green-blue 17
        {Styled("Our history", "color:#808092"), ROLE_ANSWER},    // green-blue 18
        {Styled("Our history", "color:#968C82"), ROLE_GUIDANCE},  // red-blue 20 is not tested
        {Styled("Our history", "COLOR:#808080"), ROLE_ANSWER},
        {Styled("Our history", "color: #808080"), ROLE_ANSWER},
        {Styled("", "color:#808080"), ROLE_ANSWER},
    };
    for (const auto& Case : Cases) {
        OutlineNode Node;
        // The item is copied into the node and the node into the outline, so the role has to be
        // read back from Outline and not from Case.Item.
        Node.Body = {Case.Item};
        SourceOutline Outline;
        Outline.Sections = {Node};
        label_block_roles(Outline);
        EXPECT_EQ(Outline.Sections[0].Body[0].TemplateRole, Case.Role)
            << import_template::_text(Case.Item).toStdString() << " " << Case.Item.Style.toStdString();
    }
}

TEST(ImportTemplate, LabelsEveryNodeAndTheCoverAgain) {
    OutlineNode Child;
    Child.Body = {text_item("Contact person:")};
    OutlineNode Top;
    Top.Body = {text_item("[Insert name]")};
    // Children are copied in, so Child has to be complete before this line, and Top before it goes
    // into Sections.
    Top.Children = {Child};
    SourceOutline Outline;
    Outline.Sections = {Top};
    Outline.Cover = OutlineNode{};
    Outline.Cover->Body = {text_item("Please describe the logo")};
    // A role left over from earlier must be overwritten and not kept.
    Outline.Cover->Body[0].TemplateRole = "stale";
    // The second run meets blocks that already have roles and has to reach the same ones.
    for (int Run = 0; Run < 2; ++Run) {
        label_block_roles(Outline);
        EXPECT_EQ(Outline.Sections[0].Body[0].TemplateRole, ROLE_PLACEHOLDER);
        EXPECT_EQ(Outline.Sections[0].Children[0].Body[0].TemplateRole, ROLE_LABEL_FIELD);
        EXPECT_EQ(Outline.Cover->Body[0].TemplateRole, ROLE_GUIDANCE);
    }
}
