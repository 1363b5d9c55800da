/*
 * Runs the shared import patterns, name tables and page threshold against fixed examples. One
 * table asks only whether a sample matches; the next test reads the captured groups, since a
 * pattern can match and still hand back the wrong part. The last test pins the constants and the
 * repeat rule for running lines. The tests share no state, so a new sample is just one more row.
 */
#include <gtest/gtest.h>

#include "services/import/base/proposal_import_patterns.h"

using namespace proposal_import;

namespace {

// Name only labels a failure, so several rows may share it. Text is UTF-16, which lets bullets and
// digits of other scripts be written as escapes, and it must end in a zero, as string literals do.
struct PatternCase {
    const char* Name;
    ImportPattern Pattern;
    const char16_t* Text;
    bool IsMatch;  // anchored patterns carry their own ^; the others are searched
};

}  // namespace

TEST(ImportPatterns, MatchWhatTheReadersExpect) {
    // Near misses stand beside the hits they resemble. A list number has one or two digits, so
    // "12) Budget" passes and "123. Text" fails; with no blank after the point a capital may
    // follow, but not a digit or a small letter. " SECTIONPAGES " contains PAGE, yet it must count
    // as a total and not as the page field.
    const PatternCase Cases[] = {
        {"numbered", NUMBERED_LINE_PATTERN, u"1. Introduction", true},
        {"numbered", NUMBERED_LINE_PATTERN, u"12) Budget", true},
        {"numbered", NUMBERED_LINE_PATTERN, u"3.Methods", true},
        {"numbered", NUMBERED_LINE_PATTERN, u"3.1 Scope", false},
        {"numbered", NUMBERED_LINE_PATTERN, u"123. Text", false},
        {"numbered", NUMBERED_LINE_PATTERN, u"1.introduction", false},
        {"numbered, Arabic-Indic digit", NUMBERED_LINE_PATTERN, u"\u0663. Budget", true},
        {"bullet", BULLET_LINE_PATTERN, u"\u2022 Train teachers", true},
        {"bullet", BULLET_LINE_PATTERN, u"\u2022Train teachers", true},
        {"bullet", BULLET_LINE_PATTERN, u"- Train teachers", true},
        {"bullet", BULLET_LINE_PATTERN, u"-Train teachers", false},
        {"bullet after a no-break space", BULLET_LINE_PATTERN, u"\u00a0\u2013\u00a0Train", true},
        {"bullet, final line feed", BULLET_LINE_PATTERN, u"\u2022 Train\n", true},
        {"bullet, inner line feed", BULLET_LINE_PATTERN, u"\u2022 Train\nteachers", false},
        {"page number", PAGE_NUMBER_LINE_PATTERN, u"Page 3", true},
        {"page number", PAGE_NUMBER_LINE_PATTERN, u"PAGE 3 of 12", true},
        {"page number", PAGE_NUMBER_LINE_PATTERN, u"3/12", true},
        {"page number", PAGE_NUMBER_LINE_PATTERN, u"Page three", false},
        {"page number", PAGE_NUMBER_LINE_PATTERN, u"Section 3", false},
        {"heading style", DOCX_HEADING_STYLE_PATTERN, u"Heading 2", true},
        {"heading style", DOCX_HEADING_STYLE_PATTERN, u"heading2", true},
        {"heading style", DOCX_HEADING_STYLE_PATTERN, u"HEADING 6", true},
        {"heading style", DOCX_HEADING_STYLE_PATTERN, u"Heading 7", false},
        {"heading style", DOCX_HEADING_STYLE_PATTERN, u"Heading 1 Char", false},
        {"sentence end", SENTENCE_END_PATTERN, u"Objectives:", true},
        {"sentence end", SENTENCE_END_PATTERN, u"He said \u201cdone.\u201d", true},
        {"heading stop", HEADING_STOP_PATTERN, u"Objectives:", false},
        {"heading stop", HEADING_STOP_PATTERN, u"He said \u201cdone.\u201d", true},
        {"heading stop", HEADING_STOP_PATTERN, u"(see annex.)]", true},
        {"marker only", MARKER_ONLY_PATTERN, u"\u2022", true},
        {"marker only", MARKER_ONLY_PATTERN, u"-", true},
        {"marker only", MARKER_ONLY_PATTERN, u"1.", true},
        {"marker only", MARKER_ONLY_PATTERN, u"(a)", true},
        {"marker only", MARKER_ONLY_PATTERN, u"(12)", true},
        {"marker only", MARKER_ONLY_PATTERN, u"ab.", false},
        {"section number", SECTION_NUMBER_PATTERN, u"3.1.2 Scope", true},
        {"section number", SECTION_NUMBER_PATTERN, u"2024 Plan", false},
        {"hyphen break", HYPHEN_BREAK_PATTERN, u"imple-", true},
        {"hyphen break", HYPHEN_BREAK_PATTERN, u"word -", false},
        {"hyphen break, final line feed", HYPHEN_BREAK_PATTERN, u"imple-\n", true},
        {"page field", PAGE_FIELD_PATTERN, u" PAGE   \\* MERGEFORMAT ", true},
        {"page field", PAGE_FIELD_PATTERN, u" NUMPAGES ", false},
        {"pages field", PAGES_FIELD_PATTERN, u" NUMPAGES ", true},
        {"pages field, section total", PAGES_FIELD_PATTERN, u" SECTIONPAGES ", true},
        {"page field, section total", PAGE_FIELD_PATTERN, u" SECTIONPAGES ", false},
        {"page field, Unicode word edge", PAGE_FIELD_PATTERN, u"\u00e9PAGE", false},
        {"font size", FONT_SIZE_PATTERN, u"font-family:Arial;font-size:10.5pt;", true},
        {"font size", FONT_SIZE_PATTERN, u"font-size: 10pt;", false},
        {"tag", TAG_PATTERN, u"a <b>bold</b>", true},
        {"tag", TAG_PATTERN, u"a <> b", false},
        {"digits", DIGITS_PATTERN, u"Page \u0968", true},
    };
    for (const PatternCase& Case : Cases) {
        const QString Text = QString::fromUtf16(Case.Text);
        // A match anywhere in the text counts, so the unanchored font size is found inside a
        // longer style string. The text is printed because the name alone doesn't tell which row
        // failed.
        EXPECT_EQ(Case.Pattern->match(Text).hasMatch(), Case.IsMatch) << Case.Name << ": " << Text.toStdString();
    }
}

TEST(ImportPatterns, GroupsHoldTheParts) {
    // The group starts at the first visible character after the bullet, so the blanks on both
    // sides of the marker are left out.
    EXPECT_EQ(BULLET_LINE_PATTERN->match(QStringLiteral("  \u2022   Train teachers")).captured(1),
              QStringLiteral("Train teachers"));
    EXPECT_EQ(NUMBERED_LINE_PATTERN->match(QStringLiteral("10)(a) Budget")).captured(2), QStringLiteral("(a) Budget"));
    // The closing point is matched but stays out of the group: "3.1." gives "3.1".
    EXPECT_EQ(SECTION_NUMBER_PATTERN->match(QStringLiteral("3.1. Scope")).captured(1), QStringLiteral("3.1"));
    EXPECT_EQ(DOCX_HEADING_STYLE_PATTERN->match(QStringLiteral("heading 4")).captured(1), QStringLiteral("4"));
    EXPECT_EQ(FONT_SIZE_PATTERN->match(QStringLiteral("font-size:10.5pt;")).captured(1), QStringLiteral("10.5"));
    // replace works in place, so Line can't be const. A run of digits becomes one mark, "12"
    // giving "#" and not "##".
    QString Line = QStringLiteral("Page 3 of 12");
    EXPECT_EQ(Line.replace(DIGITS_PATTERN, QStringLiteral("#")), QStringLiteral("Page # of #"));
}

TEST(ImportPatterns, TablesAndThresholds) {
    EXPECT_EQ(STANDARD_SECTION_NAMES.size(), 14);
    EXPECT_EQ(STANDARD_SECTION_NAMES.first(), QStringLiteral("Cover Letter"));
    EXPECT_EQ(STANDARD_SECTION_NAMES.last(), QStringLiteral("Annexures"));
    EXPECT_EQ(STANDARD_SUBSECTION_NAMES, QStringList({"General Objective", "Specific Objectives"}));
    EXPECT_EQ(LIGATURES.size(), 7);
    EXPECT_EQ(_w(QStringLiteral("p")),
              QStringLiteral("{http://schemas.openxmlformats.org/wordprocessingml/2006/main}p"));
    // A line must repeat on half the pages, and never on fewer than two.
    const std::pair<int, int> Thresholds[] = {{10, 5}, {3, 2}, {1, 2}, {7, 3}};
    // Half is rounded down, then raised to at least 2: 7 pages need 3, while 3 pages give 1 and so
    // need 2.
    for (const auto& [Pages, Needed] : Thresholds) {
        EXPECT_EQ(running_line_threshold(Pages), Needed) << Pages;
    }
}
