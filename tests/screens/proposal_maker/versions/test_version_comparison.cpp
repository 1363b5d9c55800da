// Two versions compared: the section maps and their changes, the word-diff fragments, and
// the word matcher on the plain texts of two 1 MB versions held to the answer Python's
// difflib gave for them (kept in tests/data/word_matcher).
#include <gtest/gtest.h>

#include <QTextDocument>

#include "desktop/look/theme.h"
#include "screens/proposal_maker/versions/version_comparison.h"
#include "tests/data/word_matcher/word_matcher_oracle.h"
#include "tests/support/version_fixture.h"

using version_dialogs::_section_body_map;
using version_dialogs::_word_diff_html;

namespace {

using Sections = QList<std::pair<QString, QString>>;

// Flattens the map into an ordered list of heading and body, so one comparison checks the order of
// the sections as well as their texts.
Sections sections_of(const QString& Html) {
    const SectionBodyMap Map = _section_body_map(Html);
    Sections Result;
    for (const QString& Heading : Map.headings()) {
        Result.append({Heading, Map.body(Heading)});
    }
    return Result;
}

// The exact markup expected for a deleted run. The fragments are compared as strings, so the order
// and spacing of the style matter; the colour is taken from the theme, so a new shade there needs
// no change here.
QString removed(const QString& Text) {
    return QStringLiteral("<span style=\"background:") + COLORS["danger_soft"] +
           QStringLiteral("; text-decoration:line-through;\">") + Text + QStringLiteral("</span>");
}

// The counterpart for an inserted run, underlined where removed() strikes through, so the two
// differ by more than colour.
QString added(const QString& Text) {
    return QStringLiteral("<span style=\"background:") + COLORS["success_soft"] +
           QStringLiteral("; text-decoration:underline;\">") + Text + QStringLiteral("</span>");
}

}  // namespace

TEST(VersionComparison, SectionMapsKeepHeadingsAsWrittenAndJoinTheirBodies) {
    // Heading levels play no part: in the first case the h2 starts a section of its own and leaves
    // Intro with an empty body. In the second, A comes first with "one", B follows, and the second
    // A replaces the body with "three" without moving A behind B.
    const struct {
        const char* Name;
        QString Html;
        Sections Expected;
    } Cases[] = {
        {"text before the first heading is dropped; an empty heading maps to nothing",
         QStringLiteral("<p>Preface</p><h1>Intro</h1><h2>Empty</h2><h1>Goals</h1><p>  Water  </p>"),
         {{QStringLiteral("Intro"), QString()},
          {QStringLiteral("Empty"), QString()},
          {QStringLiteral("Goals"), QStringLiteral("Water")}}},
        {"a repeated heading keeps its first place and its last body",
         QStringLiteral("<h1>A</h1><p>one</p><h1>B</h1><p>two</p><h1>A</h1><p>three</p>"),
         {{QStringLiteral("A"), QStringLiteral("three")}, {QStringLiteral("B"), QStringLiteral("two")}}},
        {"a table's cells join with spaces and its rows with bars",
         QStringLiteral("<h1>Budget</h1><p>Costs:</p><table><tr><td>Item</td><td>Cost</td></tr>"
                        "<tr><td>Rent</td><td>100</td></tr></table>"),
         {{QStringLiteral("Budget"), QStringLiteral("Costs: Item Cost | Rent 100")}}},
        {"paragraphs and list items join with one space; numbering is part of the heading",
         QStringLiteral("<h1>2. Plan</h1><p>Intro text</p><ul><li>More</li></ul>"),
         {{QStringLiteral("2. Plan"), QStringLiteral("Intro text More")}}},
        {"no heading, no section", QStringLiteral("<p>Only text</p>"), {}},
        {"empty HTML", QString(), {}},
    };
    for (const auto& Case : Cases) {
        // Case.Name goes into the failure message, since the loop gives every row the same source
        // line.
        EXPECT_EQ(sections_of(Case.Html), Case.Expected) << Case.Name;
    }
}

TEST(VersionComparison, SectionChangesListAddedAndChangedInBsOrderThenRemoved) {
    // In the first case B reads Summary, Intro, Budget. Summary is missing from A, so it is added;
    // Intro differs, so it is changed; Budget is equal and left out. Risks exists in A alone and
    // follows last as removed. Sections are matched by their full heading text, which is why
    // "Budget" and "2. Budget" count as two sections.
    const struct {
        const char* Name;
        QString HtmlA;
        QString HtmlB;
        QList<SectionChange> Expected;
    } Cases[] = {
        {"added, changed and removed",
         QStringLiteral("<h1>Intro</h1><p>old</p><h1>Budget</h1><p>b</p><h1>Risks</h1><p>r</p>"),
         QStringLiteral("<h1>Summary</h1><p>s</p><h1>Intro</h1><p>new</p><h1>Budget</h1><p>b</p>"),
         {{QStringLiteral("Summary"), QStringLiteral("added")},
          {QStringLiteral("Intro"), QStringLiteral("changed")},
          {QStringLiteral("Risks"), QStringLiteral("removed")}}},
        {"a renumbered heading is a new section and an old one",
         QStringLiteral("<h1>Budget</h1><p>b</p>"),
         QStringLiteral("<h1>2. Budget</h1><p>b</p>"),
         {{QStringLiteral("2. Budget"), QStringLiteral("added")},
          {QStringLiteral("Budget"), QStringLiteral("removed")}}},
        {"split paragraphs and new formatting change nothing",
         QStringLiteral("<h1>Intro</h1><p>Intro text More</p>"),
         QStringLiteral("<h1>Intro</h1><p><b>Intro</b> text</p><p>More</p>"),
         {}},
        {"the body compares case by case",
         QStringLiteral("<h1>Intro</h1><p>water</p>"),
         QStringLiteral("<h1>Intro</h1><p>Water</p>"),
         {{QStringLiteral("Intro"), QStringLiteral("changed")}}},
        {"without headings no section changes",
         QStringLiteral("<p>one text</p>"),
         QStringLiteral("<p>another text</p>"),
         {}},
    };
    for (const auto& Case : Cases) {
        // The order of the arguments carries meaning: A is the old side and B the new one.
        // Swapped, "added" and "removed" would trade places.
        EXPECT_EQ(compute_section_changes(Case.HtmlA, Case.HtmlB), Case.Expected) << Case.Name;
    }
}

TEST(VersionComparison, WordDiffMarksEachDifferingRunOnceOnItsSide) {
    // Words and paragraph breaks are compared one by one, and neighbours that differ share a
    // single span. For "keep gone too keep" against "keep keep new words", both "keep" match, so
    // the left marks "gone too" once and the right marks "new words" once. The space between a
    // marked run and an unmarked word stays outside the span. A run of blank lines counts as one
    // break, shown as <br>, and a text of spaces alone counts as empty.
    const struct {
        const char* Name;
        QString TextA;
        QString TextB;
        QString Left;
        QString Right;
    } Cases[] = {
        {"both empty", QString(), QString(), QString(), QString()},
        {"all added", QString(), QStringLiteral("new text"), QString(), added(QStringLiteral("new text"))},
        {"all removed", QStringLiteral("old text"), QStringLiteral(" "), removed(QStringLiteral("old text")),
         QString()},
        {"equal texts lose their spacing, not their paragraphs", QStringLiteral("one\ttwo\n\nthree   four"),
         QStringLiteral("one two\nthree four"), QStringLiteral("one two<br>three four"),
         QStringLiteral("one two<br>three four")},
        {"a paragraph split in two", QStringLiteral("one two three"), QStringLiteral("one\ntwo three"),
         QStringLiteral("one two three"),
         QStringLiteral("one") + added(QStringLiteral("<br>")) + QStringLiteral("two three")},
        {"a replaced word", QStringLiteral("a b c"), QStringLiteral("a x c"),
         QStringLiteral("a ") + removed(QStringLiteral("b")) + QStringLiteral(" c"),
         QStringLiteral("a ") + added(QStringLiteral("x")) + QStringLiteral(" c")},
        {"a run deleted and a run inserted", QStringLiteral("keep gone too keep"),
         QStringLiteral("keep keep new words"),
         QStringLiteral("keep ") + removed(QStringLiteral("gone too")) + QStringLiteral(" keep"),
         QStringLiteral("keep keep ") + added(QStringLiteral("new words"))},
        {"markup is escaped", QStringLiteral("R&D <2024> \"it's\""), QStringLiteral("R&D <2024> \"it's\""),
         QStringLiteral("R&amp;D &lt;2024&gt; &quot;it&#x27;s&quot;"),
         QStringLiteral("R&amp;D &lt;2024&gt; &quot;it&#x27;s&quot;")},
    };
    for (const auto& Case : Cases) {
        // Left shows A with its deletions and Right shows B with its insertions. Neither side
        // carries the other's words, so both have to be checked.
        const auto [Left, Right] = _word_diff_html(Case.TextA, Case.TextB);
        EXPECT_EQ(Left, Case.Left) << Case.Name;
        EXPECT_EQ(Right, Case.Right) << Case.Name;
    }
}

TEST(VersionComparison, TheMatcherAgreesWithDifflibOnTwoOneMegabyteVersions) {
    const QString HtmlA = version_fixture::one_megabyte_html(QStringLiteral(TALLOWMERE_TEST_DATA_DIR));
    // The second version is derived from the first, so both texts depend on the data file and on
    // edited_copy(). The kept answer belongs to exactly these two texts: a change to either one
    // calls for a new answer file.
    const QString HtmlB = version_fixture::edited_copy(HtmlA);
    // Measured in UTF-8 bytes, because QString::size() counts UTF-16 units. A fixture that had
    // shrunk would stop the test here and not pass as a smaller case.
    ASSERT_GE(HtmlA.toUtf8().size(), version_fixture::ONE_MEGABYTE);
    // The matcher works on plain text, so both versions go through _build_document() first. The
    // path in the last argument is joined to the macro at compile time, which needs the macro to
    // be a string literal.
    expect_kept_difflib_answer(version_dialogs::_build_document(HtmlA)->toPlainText(),
                               version_dialogs::_build_document(HtmlB)->toPlainText(),
                               QStringLiteral(TALLOWMERE_TEST_DATA_DIR "/word_matcher/one_megabyte_versions.json"));
}
