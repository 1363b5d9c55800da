#include <gtest/gtest.h>

#include "services/import/base/imported_text.h"
#include "services/import/base/run_html.h"
#include "services/import/outline/imported_heading_levels.h"

using namespace proposal_import;

// Inside a test body, plain "Run" names the fixture's own Run().
using RunRecord = proposal_import::Run;

namespace {

struct TextCase {
    const char16_t* Given;
    const char16_t* Expected;
};

}  // namespace

TEST(ImportedText, CleanTextRepairsExtractedWords) {
    const TextCase Cases[] = {
        {u"", u""},
        {u"Head o\ufb03ce", u"Head office"},
        {u"\ufb00\ufb01\ufb02\ufb03\ufb04\ufb05\ufb06", u"fffiflffifflstst"},
        {u"T e c h n i c a l report", u"Technical report"},
        {u"the N G O", u"the N G O"},               // three spaced letters stay apart
        {u"a 1 2 3 4 b", u"a 1 2 3 4 b"},           // digits are not letters
        {u"A B C D E F G H", u"ABCDEFGH"},          // one gap of one space joins two words
        {u"A B C D  E F G H", u"ABCD  EFGH"},       // two spaces keep them apart
        {u"A B C D\tE F G H", u"ABCD\tEFGH"},       // a tab stays inside the match
        {u"\u00e9 t \u00e9 s", u"\u00e9t\u00e9s"},  // letters of any script
        // A capital standing alone before a word is a word of its own: the page's reading sets
        // a space only where the page leaves one.
        {u"how much P can be applied", u"how much P can be applied"},
        {u"a putative Y chromosome", u"a putative Y chromosome"},
        {u"Schedule K lists the V codes", u"Schedule K lists the V codes"},
        {u"Form 1099-R showing the tax", u"Form 1099-R showing the tax"},
        {u"Targete d b eneficiaries", u"Targeted beneficiaries"},
    };
    for (const TextCase& Case : Cases) {
        const QString Given = QString::fromUtf16(Case.Given);
        EXPECT_EQ(_clean_text(Given), QString::fromUtf16(Case.Expected)) << Given.toStdString();
    }
}

TEST(ImportedText, RejoinSplitWordsNeedsTwoStrayLetters) {
    const TextCase Cases[] = {
        {u"", u""},
        {u"Plan B is", u"Plan B is"},
        {u"Vitamin D deficiency", u"Vitamin D deficiency"},
        {u"a lone x here", u"a lone x here"},
        {u"b c d", u"bcd"},
        {u"Targete d b eneficiaries", u"Targeted beneficiaries"},
        {u"Room b 5 and c D", u"Room b5 andc D"},  // a digit after it: joins in front; a capital: behind
        {u"wor d t Team", u"word tTeam"},
        {u"word  t x long", u"word t xlong"},      // an empty part behind takes the letter
        {u"Hello  world b c", u"Hello  worldbc"},  // other double spaces survive
        {u"i d t done", u"id tdone"},
        // The one-letter words of languages written in Latin letters are words, not strays.
        {u"de 1 \u00e0 10 \u00e0 quel point ils y croient et ils y tiennent",
         u"de 1 \u00e0 10 \u00e0 quel point ils y croient et ils y tiennent"},
        {u"pan y agua o leche y miel e hilo", u"pan y agua o leche y miel e hilo"},
        {u"w domu z bratem u matki", u"w domu z bratem u matki"},
        {u"k domu s bratrem v pr\u00e1ci", u"k domu s bratrem v pr\u00e1ci"},
    };
    for (const TextCase& Case : Cases) {
        const QString Given = QString::fromUtf16(Case.Given);
        EXPECT_EQ(_rejoin_split_words(Given), QString::fromUtf16(Case.Expected)) << Given.toStdString();
    }
}

TEST(ImportedText, EscapeKeepsQuotes) {
    EXPECT_EQ(_escape(QString()), QString());
    EXPECT_EQ(_escape(QStringLiteral("a < b & c > \"d\" 'e' &amp;")),
              QStringLiteral("a &lt; b &amp; c &gt; \"d\" 'e' &amp;amp;"));
}

TEST(ImportedText, TextBlockTakesTheLookOfMostOfItsText) {
    const Block Empty = _text_block(QStringLiteral("paragraph"), {});
    EXPECT_EQ(Empty.Kind, QStringLiteral("paragraph"));
    EXPECT_TRUE(Empty.Html.isEmpty() && Empty.PlainText.isEmpty() && Empty.Style.isEmpty());
    EXPECT_FALSE(Empty.IsItalic);

    const Block Blank =
        _text_block(QStringLiteral("paragraph"), {RunRecord{.Text = QStringLiteral("  "), .PointSize = 11}});
    EXPECT_TRUE(Blank.PlainText.isEmpty() && Blank.Style.isEmpty());

    const QList<RunRecord> Runs = {
        RunRecord{.Text = QStringLiteral(" Budget "), .FontFamily = QStringLiteral("Georgia"), .PointSize = 12},
        RunRecord{
            .Text = QStringLiteral("plan"), .FontFamily = QStringLiteral("Arial"), .PointSize = 12, .IsItalic = true},
        RunRecord{.Text = QStringLiteral(" 2026 "), .FontFamily = QStringLiteral("Georgia"), .PointSize = 12},
    };
    const Block Heading = _text_block(QStringLiteral("heading"), Runs, 2, QStringLiteral("center"));
    EXPECT_EQ(Heading.Level, 2);
    EXPECT_EQ(Heading.Align, QStringLiteral("center"));
    EXPECT_EQ(Heading.PlainText, QStringLiteral("Budget plan 2026"));
    EXPECT_EQ(Heading.Style, QStringLiteral("font-family:Georgia;font-size:12pt;"));
    EXPECT_EQ(Heading.Html,
              QStringLiteral("Budget <span style=\"font-family:Arial;font-size:12pt;\"><i>plan</i></span> 2026"));
    EXPECT_FALSE(Heading.IsItalic);
}

TEST(ImportedText, TextBlockIsItalicFromSixtyPercentOfVisibleCharacters) {
    const auto Block = [](const char* Italic, const char* Plain) {
        return _text_block(QStringLiteral("paragraph"), {RunRecord{.Text = QString::fromUtf8(Italic), .IsItalic = true},
                                                         RunRecord{.Text = QString::fromUtf8(Plain)}});
    };
    EXPECT_TRUE(Block("abc", "de").IsItalic);                             // 3 of 5
    EXPECT_FALSE(Block("abcde", "fghi").IsItalic);                        // 5 of 9
    EXPECT_TRUE(Block("  abc  ", "  de  ").IsItalic);                     // run ends do not count
    EXPECT_FALSE(Block("a c", "def").IsItalic);                           // inner space counts: 3 of 6
    EXPECT_TRUE(Block("\U0001F600\U0001F600\U0001F600", "de").IsItalic);  // an emoji counts once
}

TEST(ImportedHeadingLevels, NumberingThenStyleThenStandardSectionsThenSource) {
    const struct {
        const char* Text;
        int SourceLevel;
        int Level;
    } Cases[] = {
        {"Executive Summary", 3, 1},
        {"General Objective", 1, 2},
        {"3.1 Specific Objectives:", 4, 2},
        {"1.2.3 General Objective", 1, 3},  // the writer's numbering keeps its depth
        {"EXECUTIVE SUMMARY!", 5, 1},
        {"3.1 Budget", 4, 2},
        {"M and E", 3, 1},  // an accepted alternative name
        {"2.4.1 Field visits", 1, 3},
        {"Field visits", 0, 1},
        {"Field visits", 4, 4},
        {"Field visits", 9, 6},
        {"Field visits", -2, 1},
        {"2024 Field visits", 4, 4},  // a year is not a section number
        {"1.2.3.4.5.6.7 Deep", 1, 6},
        {"3Field visits", 5, 5},
        {"3) Field visits", 5, 5},
        {"3.", 5, 5},
        {"3.1", 5, 5},
        {"  3.1 Field visits", 1, 2},
        {"3.1\u00a0Field visits", 1, 2},
        {"3.1\tField visits", 1, 2},
        {"3.1 Field visits\n", 1, 2},
        {"3.1 Field\nvisits", 4, 4},
    };
    for (const auto& Case : Cases) {
        const QString Text = QString::fromUtf8(Case.Text);
        EXPECT_EQ(_resolve_heading_level(Text, Case.SourceLevel), Case.Level) << Case.Text;
    }
    // A Word heading style of level 2 or deeper keeps its depth, standard name or not; a
    // Heading 1 that names a standard sub-section is still one.
    const struct {
        const char* Text;
        int StyleLevel;
        int Level;
    } Styled[] = {
        {"Approach", 2, 2},
        {"Budget", 3, 3},
        {"Executive Summary", 1, 1},
        {"General Objective", 1, 2},
        {"Our story", 2, 2},
        {"2.2 Approach", 3, 2},
        {"Approach", 9, 6},
        // A number of one part counts within its parent: the style's depth stands.
        {"1. Founding", 3, 3},
        {"1. Executive Summary", 1, 1},
        {"2.1.3 Wells", 2, 3},
    };
    for (const auto& Case : Styled) {
        EXPECT_EQ(_resolve_heading_level(QString::fromUtf8(Case.Text), Case.StyleLevel, HeadingSource::Style),
                  Case.Level)
            << Case.Text;
    }
}

TEST(ImportedHeadingLevels, PartsOfTheRule) {
    EXPECT_EQ(_standard_heading_level(QStringLiteral("Objectives")), 1);
    EXPECT_EQ(_standard_heading_level(QStringLiteral("2. Specific objectives")), 2);
    EXPECT_EQ(_standard_heading_level(QStringLiteral("Our story")), std::nullopt);
    EXPECT_EQ(_standard_heading_level(QStringLiteral("3.")), std::nullopt);
    EXPECT_EQ(_numbering_depth(QStringLiteral("3. Scope")), 1);
    EXPECT_EQ(_numbering_depth(QStringLiteral("3.1 Scope")), 2);
    EXPECT_EQ(_numbering_depth(QStringLiteral("3.1.2 Scope")), 3);
    EXPECT_EQ(_numbering_depth(QStringLiteral("3 ")), std::nullopt);
    // Automatic numbering as LibreOffice prints it, the number run and the name without a
    // blank between them; a figure is no number run.
    EXPECT_EQ(_numbering_depth(QStringLiteral("2.1.Context")), 2);
    EXPECT_EQ(_numbering_depth(QStringLiteral("3.2.1.Risks")), 3);
    EXPECT_EQ(_numbering_depth(QStringLiteral("4.Budget")), 1);
    EXPECT_EQ(_numbering_depth(QStringLiteral("1.5m people")), std::nullopt);
    EXPECT_EQ(_numbering_depth(QStringLiteral("2.5.")), std::nullopt);
    // Such a heading reads with a blank after its number.
    EXPECT_EQ(_with_number_spaced(QStringLiteral("2.1.Context")), QStringLiteral("2.1. Context"));
    EXPECT_EQ(_with_number_spaced(QStringLiteral("4.Budget")), QStringLiteral("4. Budget"));
    EXPECT_EQ(_with_number_spaced(QStringLiteral("3.1 Scope")), QStringLiteral("3.1 Scope"));
    EXPECT_EQ(_with_number_spaced(QStringLiteral("1.5m people")), QStringLiteral("1.5m people"));
}

TEST(ImportedText, RunningLinesLoseAnotherOrganisationsNameAndKeepTheirFields) {
    const QStringList Names = {QStringLiteral("Riverbend Water Trust"),
                               QStringLiteral("Millbrook"),
                               QStringLiteral("Water for People"),
                               QString(),
                               QStringLiteral("Lango"),
                               QStringLiteral("Health Outreach"),
                               QStringLiteral("Sahel Women")};
    const struct {
        const char* Line;
        const char* Expected;
    } Cases[] = {
        {"Riverbend Water Trust \u00b7 Page {page}", "Page {page}"},
        {"Page {page} | Riverbend Water Trust | Confidential", "Page {page} | Confidential"},
        // A name goes as it is written, or set in capitals; the same words in lower case are
        // ordinary words.
        {"RIVERBEND WATER TRUST \u2014 Annual plan, Millbrook", "Annual plan"},
        {"Safe water for people \u00b7 Page {page}", "Safe water for people \u00b7 Page {page}"},
        {"A proposal of Water for People \u00b7 Page {page}", "A proposal of \u00b7 Page {page}"},
        {"Riverbend Water Trust", ""},
        {"Riverbend Water Trustees \u00b7 Page {page}", "Riverbend Water Trustees \u00b7 Page {page}"},
        {"Page {page} of {pages}", "Page {page} of {pages}"},
        {"", ""},
        // A name leaves the line whole or not at all: words of a longer name stay with it.
        {"Lango Reading Trust \u00b7 Page {page}", "Lango Reading Trust \u00b7 Page {page}"},
        {"Community Health Outreach - Proposal", "Community Health Outreach - Proposal"},
        {"Sahel Women's Cooperative \u00b7 Registered NGO 04512",
         "Sahel Women's Cooperative \u00b7 Registered NGO 04512"},
        {"Books in Lango \u00b7 Health Outreach", "Books in"},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(_line_without_names(QString::fromUtf8(Case.Line), Names), QString::fromUtf8(Case.Expected))
            << Case.Line;
    }
    EXPECT_EQ(_line_without_names(QStringLiteral("Riverbend Water Trust \u00b7 Page {page}"), {}),
              QStringLiteral("Riverbend Water Trust \u00b7 Page {page}"));
}
