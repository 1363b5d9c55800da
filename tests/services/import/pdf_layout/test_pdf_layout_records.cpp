/*
 * Checks what a line works out from its runs, such as text, left edge, dominant size, boldness and
 * column starts, using hand-made runs and no PDF. Small helpers build the runs and lines, and
 * tables of cases pin down ties, rounding and blank runs.
 */
#include <gtest/gtest.h>

#include "services/import/pdf_layout/pdf_layout_records.h"
#include "tests/services/import/pdf_layout/layout_samples.h"

namespace {

PdfRunPtr run(const QString& Text, double X, double Size, bool IsBold = false, const QString& Family = "Arial") {
    return make_run(Text, X, 0.0, Size, IsBold, Family);
}

PdfLine line_of(const QList<PdfRunPtr>& Runs) {
    PdfLine Line;
    Line.Runs = Runs;
    return Line;
}

QList<double> start_xs(const PdfLine& Line) {
    QList<double> Xs;
    for (const PdfColumnStart& Start : Line.column_starts()) {
        Xs.append(Start.X);
    }
    return Xs;
}

}  // namespace

TEST(PdfLayoutRecords, AnEmptyLineReportsNothing) {
    // Each accessor has to cope without a first run, and IsAllBold must not count an empty line as
    // bold.
    const PdfLine Line;
    EXPECT_EQ(Line.Text(), QString());
    EXPECT_EQ(Line.X(), 0.0);
    EXPECT_EQ(Line.PointSize(), 0.0);
    EXPECT_EQ(Line.FontFamily(), QString());
    EXPECT_FALSE(Line.IsAllBold());
    EXPECT_TRUE(Line.column_starts().isEmpty());
}

TEST(PdfLayoutRecords, TheDominantSizeCarriesTheMostCharacters) {
    // Sizes are rounded to a tenth before characters are counted: 9.96 and 10.04 pool four
    // characters as 10.0 and beat three at 12. A 3 to 3 tie goes to the earlier run, exact halves
    // round to the even digit (10.25 gives 10.2), blanks count, and a lone empty run still
    // supplies its size.
    const QList<QPair<PdfLine, double>> Cases = {
        {line_of({run("abc", 0, 10), run("def", 30, 12)}), 10.0},
        {line_of({run("abc", 0, 10), run("defg", 30, 12)}), 12.0},
        {line_of({run("abc", 0, 10.25), run("abcd", 30, 10.75)}), 10.8},
        {line_of({run("abcd", 0, 10.25), run("abc", 30, 10.75)}), 10.2},
        {line_of({run("ab", 0, 9.96), run("ab", 30, 10.04), run("abc", 60, 12)}), 10.0},
        {line_of({run("", 0, 11.06)}), 11.1},
        {line_of({run("   ", 0, 9), run("ab", 30, 12)}), 9.0},
    };
    for (const auto& [Line, Expected] : Cases) {
        EXPECT_DOUBLE_EQ(Line.PointSize(), Expected) << Line.Text().toStdString();
    }
}

TEST(PdfLayoutRecords, ColumnsStartAfterAGapWiderThanTheFollowingRunsEms) {
    struct Case {
        const char* What;
        PdfLine Line;
        QList<double> Expected;
    };
    // A run's end is estimated at half its size per character: "abcd" at 72 ends at 92, so 108
    // leaves a gap of 16 and 108.5 one of 16.5. The blank run would reach 197 and hide the gap
    // before 150 if it counted.
    const QList<Case> Cases = {
        {"gap of exactly 16", line_of({run("abcd", 72, 10), run("x", 108.0, 10)}), {72}},
        {"gap just over 16", line_of({run("abcd", 72, 10), run("x", 108.5, 10)}), {72, 108.5}},
        {"space run skipped",
         line_of({run("abcde", 72, 10), run(QString(20, u' '), 97, 10), run("123", 150, 10)}),
         {72, 150}},
        {"tiny run", line_of({run("a", 0, 0.5), run("b", 1.9, 0.5)}), {0, 1.9}},
        {"drawn back over the previous run", line_of({run("abcdef", 100, 10), run("x", 50, 10)}), {100}},
        {"all white space", line_of({run("  ", 0, 10), run(" ", 80, 10)}), {}},
    };
    for (const Case& Entry : Cases) {
        EXPECT_EQ(start_xs(Entry.Line), Entry.Expected) << Entry.What;
    }
    const PdfLine Line = line_of({run("abcd", 72, 10), run("x", 108.5, 10)});
    EXPECT_EQ(Line.column_starts().at(1).Run, Line.Runs.at(1));
}

TEST(PdfLayoutRecords, LineLookComesFromItsVisibleRuns) {
    EXPECT_TRUE(line_of({run("Bold", 0, 10, true), run(" ", 20, 10, false), run("face", 25, 10, true)}).IsAllBold());
    EXPECT_FALSE(line_of({run("Bold", 0, 10, true), run("plain", 25, 10, false)}).IsAllBold());
    EXPECT_FALSE(line_of({run("  ", 0, 10, true)}).IsAllBold());

    // Family comes from the first run even when blank, and text keeps the stored order, yet X is
    // 12 and not the first run's 40.
    const PdfLine Line = line_of({run(" ", 40, 10, false, "Symbol"), run("word", 12, 10)});
    EXPECT_EQ(Line.FontFamily(), "Symbol");
    EXPECT_EQ(Line.X(), 12.0);
    EXPECT_EQ(Line.Text(), " word");
    EXPECT_DOUBLE_EQ(run("abcdef", 0, 12)->EstimatedWidth(), 36.0);
    // The extra parentheses keep the macro from splitting the braces at their commas.
    EXPECT_EQ((PdfImage{0, "Im1", 0, 100, 20, 50, ""}).Top(), 150.0);
    // The runs are built separately, so equality must compare their contents and not their
    // addresses.
    EXPECT_EQ(line_of({run("a", 1, 10)}), line_of({run("a", 1, 10)}));
    EXPECT_FALSE(line_of({run("a", 1, 10)}) == line_of({run("a", 2, 10)}));
}
