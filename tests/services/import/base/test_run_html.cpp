/*
 * Checks how runs of styled text become HTML. A run's appearance() gives its font, size and
 * colour, _dominant_appearance() picks the look that covers the most visible text, and
 * _runs_to_html() puts a span, styled by _css_for(), only around runs that differ from the look it
 * is given. Bold, italic and underline become tags inside that span rather than CSS.
 */
#include <gtest/gtest.h>

#include "services/import/base/run_html.h"

using namespace proposal_import;

// Inside a test body, plain "Run" names the fixture's own Run().
using RunRecord = proposal_import::Run;

// Rounding to one decimal works on the exact stored value. 10.25 is stored exactly, so it is a
// true tie and goes to the even 10.2; 10.35 is stored slightly below its decimal value and gives
// 10.3; 11.05 is stored slightly above and gives 11.1. Multiplying by ten first would break this:
// 10.35 * 10 comes out as exactly 103.5, which would round to 10.4.
TEST(RunHtml, AppearanceRoundsItsSizeHalfToEvenAndPrefersTheStack) {
    const struct {
        double PointSize;
        double Size;
    } Sizes[] = {{10.25, 10.2}, {10.35, 10.3}, {11.05, 11.1}, {9.25, 9.2}, {10.04, 10.0}};
    for (const auto& Case : Sizes) {
        EXPECT_EQ(RunRecord{.PointSize = Case.PointSize}.appearance().Size, Case.Size) << Case.PointSize;
    }
    // FontStack holds a full CSS list with fallbacks, so it wins; FontFamily serves when the stack
    // is empty.
    const RunRecord Stacked{.FontFamily = QStringLiteral("Georgia"), .FontStack = QStringLiteral("'Georgia', serif")};
    EXPECT_EQ(Stacked.appearance().Font, QStringLiteral("'Georgia', serif"));
    EXPECT_EQ(RunRecord{.FontFamily = QStringLiteral("Georgia")}.appearance().Font, QStringLiteral("Georgia"));
    // Runs differing only below the first decimal share one appearance (and one hash key).
    const Appearance A = RunRecord{.PointSize = 10.04, .Color = QStringLiteral("#ff0000")}.appearance();
    const Appearance B = RunRecord{.PointSize = 10.0, .Color = QStringLiteral("#ff0000")}.appearance();
    EXPECT_EQ(A, B);
    // Equal keys must hash alike, or a QHash lookup would miss an entry that compares equal.
    EXPECT_EQ(qHash(A), qHash(B));
}

// The parts come in a fixed order, each closed by a semicolon, and an empty string or a size of 0
// leaves its part out. Sizes print with at most six significant digits and no trailing zeros, so
// 12.0 gives 12pt and 1234567.0 gives 1.23457e+06pt.
TEST(RunHtml, CssForWritesOnlyWhatTheAppearanceSays) {
    const struct {
        Appearance Look;
        const char* Css;
    } Cases[] = {
        {{QStringLiteral("Georgia"), 12.0, QStringLiteral("#336699")},
         "font-family:Georgia;font-size:12pt;color:#336699;"},
        {{QString(), 11.0, QString()}, "font-size:11pt;"},
        {{QString(), 10.5, QString()}, "font-size:10.5pt;"},
        {{QString(), 1234567.0, QString()}, "font-size:1.23457e+06pt;"},
        {{QStringLiteral("'Helvetica Neue', Arial, sans-serif"), 0.0, QString()},
         "font-family:'Helvetica Neue', Arial, sans-serif;"},
        {{QStringLiteral("'~pdffont~ABCDEF+Calibri', 'Helvetica Neue', Arial, sans-serif"), 0.0, QString()},
         "font-family:'~pdffont~ABCDEF+Calibri', 'Helvetica Neue', Arial, sans-serif;"},
        {{}, ""},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(_css_for(Case.Look), QString::fromUtf8(Case.Css)) << Case.Css;
    }
}

// A double quote in a font name would end the style attribute, so quotes, angle brackets,
// backslashes, ampersands and control characters are dropped and the rest closes up. Apostrophes
// stay only where they enclose a name in the list: 'O'Brien Sans' keeps its outer pair and loses
// the inner one.
TEST(RunHtml, FontNamesFromTheFileCannotLeaveTheStyleAttribute) {
    const struct {
        const char* Font;
        const char* Css;
    } Cases[] = {
        {"Evil\"><img src=x>", "font-family:Evilimg src=x;"},
        {"'Evil\"><img src=x>', 'Helvetica Neue', Arial, sans-serif",
         "font-family:'Evilimg src=x', 'Helvetica Neue', Arial, sans-serif;"},
        {"'O'Brien Sans', Arial", "font-family:'OBrien Sans', Arial;"},
        {"O'Brien", "font-family:OBrien;"},
        {"Back\\slash&amp\x01\x7f", "font-family:Backslashamp;"},
    };
    for (const auto& Case : Cases) {
        const QString Css = _css_for({QString::fromUtf8(Case.Font), 0.0, QString()});
        EXPECT_EQ(Css, QString::fromUtf8(Case.Css)) << Case.Font;
    }
    const RunRecord Evil{.Text = QStringLiteral("x"), .FontFamily = QString::fromUtf8("Evil\"><img src=x>")};
    const QString Html = _runs_to_html({Evil}, Appearance{});
    EXPECT_EQ(Html, QStringLiteral("<span style=\"font-family:Evilimg src=x;\">x</span>"));
}

// A run of blanks alone does not count, so with no other run the result is the default Appearance.
TEST(RunHtml, DominantAppearanceIsWeighedByVisibleRunsInCodePoints) {
    EXPECT_EQ(_dominant_appearance({}), Appearance{});
    EXPECT_EQ(_dominant_appearance({RunRecord{.Text = QStringLiteral("  "), .PointSize = 9}}), Appearance{});

    const RunRecord Black{.Text = QString(100, u'a'), .FontFamily = QStringLiteral("Arial"), .PointSize = 11};
    const RunRecord Red{.Text = QStringLiteral("red"),
                        .FontFamily = QStringLiteral("Arial"),
                        .PointSize = 11,
                        .Color = QStringLiteral("#ff0000")};
    // 100 characters against 3: Black wins although Red comes first, so order matters only in a
    // tie.
    EXPECT_EQ(_dominant_appearance({Red, Black}), Black.appearance());
    // A tie goes to the appearance met first; whitespace inside a counted run weighs.
    const RunRecord Spaced{.Text = QStringLiteral("  x"), .PointSize = 9};
    const RunRecord Two{.Text = QStringLiteral("ab"), .PointSize = 12};
    const RunRecord Three{.Text = QStringLiteral("abc"), .PointSize = 12};
    // Spaced weighs 3 with its two blanks and beats Two with 2. Counting the x alone would make it
    // 1 against 2 and give size 12.
    EXPECT_EQ(_dominant_appearance({Spaced, Two}).Size, 9.0);
    EXPECT_EQ(_dominant_appearance({Spaced, Three}).Size, 9.0);
    EXPECT_EQ(_dominant_appearance({Three, Spaced}).Size, 12.0);
    // Two emoji are two characters, not four UTF-16 units.
    const RunRecord Emoji{.Text = QStringLiteral("\U0001F600\U0001F600"), .PointSize = 14};
    EXPECT_EQ(_dominant_appearance({Emoji, Three}).Size, 12.0);
}

TEST(RunHtml, RunsToHtml) {
    const Appearance Plain{};
    const struct {
        const char* Name;
        QList<RunRecord> Runs;
        const char* Html;
    } Cases[] = {
        {"no runs", {}, ""},
        {"empty bold run", {RunRecord{.Text = QString(), .IsBold = true}}, ""},
        {"bold space keeps its tags",
         {RunRecord{.Text = QStringLiteral("Hi")}, RunRecord{.Text = QStringLiteral(" "), .IsBold = true}},
         "Hi<b> </b>"},
        {"ends trimmed",
         {RunRecord{.Text = QStringLiteral("  a "), .IsItalic = true}, RunRecord{.Text = QStringLiteral(" b  ")}},
         "<i>  a </i> b"},
        {"escaped, quotes stay", {RunRecord{.Text = QStringLiteral("a < b & \"c\"")}}, "a &lt; b &amp; \"c\""},
        {"nesting",
         {RunRecord{.Text = QStringLiteral("x"),
                    .Color = QStringLiteral("#ff0000"),
                    .IsBold = true,
                    .IsItalic = true,
                    .IsUnderline = true}},
         "<span style=\"color:#ff0000;\"><u><i><b>x</b></i></u></span>"},
        {"embedded face keeps its weight and slant",
         {RunRecord{.Text = QStringLiteral("x"),
                    .IsBold = true,
                    .IsItalic = true,
                    .IsUnderline = true,
                    .IsEmbeddedFace = true}},
         "<u><i><b>x</b></i></u>"},
        {"adjacent bold runs stay apart",
         {RunRecord{.Text = QStringLiteral("a"), .IsBold = true},
          RunRecord{.Text = QStringLiteral("b"), .IsBold = true}},
         "<b>a</b><b>b</b>"},
        {"whitespace run never gets a span",
         {RunRecord{.Text = QStringLiteral("a\t\n"), .PointSize = 20},
          RunRecord{.Text = QStringLiteral("\t"), .PointSize = 20}},
         "<span style=\"font-size:20pt;\">a\t\n</span>"},
    };
    for (const auto& Case : Cases) {
        // The trim acts on the joined HTML, so blanks at the outer ends go while those inside a
        // tag stay. That is why a whitespace run gets no span: the last tab of the final case
        // stays bare and is trimmed off, whereas the bold blank survives inside its tags.
        EXPECT_EQ(_runs_to_html(Case.Runs, Plain), QString::fromUtf8(Case.Html)) << Case.Name;
    }
}

TEST(RunHtml, OnlyRunsThatDifferFromTheDominantLookCarryAFullSpan) {
    const RunRecord Body{.Text = QStringLiteral("Body text "), .FontFamily = QStringLiteral("Arial"), .PointSize = 11};
    const RunRecord Red{.Text = QStringLiteral("red"),
                        .FontFamily = QStringLiteral("Arial"),
                        .PointSize = 11,
                        .Color = QStringLiteral("#ff0000")};
    const QList<RunRecord> Runs = {Body, Red};
    // Red differs from Body only in colour, yet its span repeats the font and size too. Body's
    // last blank stays because more text follows it.
    EXPECT_EQ(_runs_to_html(Runs, Body.appearance()),
              QStringLiteral("Body text <span style=\"font-family:Arial;font-size:11pt;color:#ff0000;\">red</span>"));
    // A run in the empty appearance has nothing to say, so it gets no span.
    EXPECT_EQ(_runs_to_html({RunRecord{.Text = QStringLiteral("x")}}, Body.appearance()), QStringLiteral("x"));
}
