#include <gtest/gtest.h>

#include "pdf_page_records.h"
#include "services/import/pdf/pdf_reflow.h"

using namespace proposal_import;

namespace {

// A line of Length characters of 10 pt type, so Length × 5 points wide (estimated).
PdfLinePtr wide_line(double X, double Y, int Length) {
    return make_text_line(QString(Length, u'x'), X, Y, 10.0);
}

QList<Block> flushed(const PdfParagraph& Paragraph, const PdfPageLayout* Page) {
    QList<Block> Blocks;
    EXPECT_TRUE(_flush_paragraph(Blocks, Paragraph, Page, {}).isEmpty());
    return Blocks;
}

}  // namespace

TEST(PdfReflow, LinesJoinWithOneSpaceOrCloseAHyphenBreak) {
    struct JoinCase {
        QList<QStringList> LineRuns;  // one entry per line, one text per run
        QString Expected;
    };
    const JoinCase Cases[] = {
        {{{"The commu-"}, {"nity centre"}}, "The community centre"},
        {{{"well-"}, {"being"}}, "wellbeing"},
        {{{"commu-  "}, {"nity"}}, "community"},  // spaces after the hyphen go with it
        {{{"pre -"}, {"war"}}, "pre - war"},      // a spaced hyphen is no break
        // A hyphen before a word that opens in capitals joins a compound's parts, not a word's.
        {{{"the Knight-"}, {"Commander of"}}, "the Knight-Commander of"},
        {{{"in non-"}, {"English calls"}}, "in non-English calls"},
        {{{"before pre-"}, {"COVID levels"}}, "before pre-COVID levels"},
        {{{"THE PROPO-"}, {"SAL"}}, "THE PROPOSAL"},
        // A number's hyphen at a line's end is the number's: a file number, a range of pages.
        {{{"demolition 2023-"}, {"0379;"}}, "demolition 2023-0379;"},
        {{{"pages 10-"}, {"12"}}, "pages 10-12"},
        {{{"commu", "-"}, {"nity"}}, "commu- nity"},  // the letter before sits in another run
        {{{"ends "}, {"next"}}, "ends next"},
        {{{"tab\t"}, {"next"}}, "tab\t next"},
        {{{QString::fromUtf16(u"nbsp\u00a0")}, {"next"}}, QString::fromUtf16(u"nbsp\u00a0 next")},
        {{{"first"}, {}, {"third"}}, "first third"},  // a line without runs is skipped
        {{{}, {"only"}}, "only"},
    };
    for (const JoinCase& Case : Cases) {
        PdfParagraph Paragraph;
        double Y = 700.0;
        for (const QStringList& Texts : Case.LineRuns) {
            QList<PdfRunPtr> Runs;
            double X = 72.0;
            for (const QString& Text : Texts) {
                Runs.append(make_pdf_run(Text, X, 11.0));
                X += 60.0;
            }
            Paragraph.append(make_pdf_line(Runs, Y));
            Y -= 14.0;
        }
        const PdfPageLayout Page = make_page(Paragraph);
        const QList<Block> Blocks = flushed(Paragraph, &Page);
        ASSERT_EQ(Blocks.size(), 1) << Case.Expected.toStdString();
        EXPECT_EQ(Blocks.first().Kind, QStringLiteral("paragraph"));
        EXPECT_EQ(Blocks.first().PlainText, Case.Expected);
        EXPECT_EQ(Blocks.first().Align, QString());
    }
}

TEST(PdfReflow, NothingVisibleMakesNoBlock) {
    const PdfPageLayout Page = make_page({});
    EXPECT_TRUE(flushed({}, &Page).isEmpty());
    EXPECT_TRUE(flushed({make_pdf_line({}, 700.0), make_pdf_line({}, 686.0)}, &Page).isEmpty());
    EXPECT_TRUE(flushed({make_text_line(QStringLiteral("   "), 72, 700)}, nullptr).isEmpty());
}

TEST(PdfReflow, LineHeightIsTheMedianGapOverTheMedianSize) {
    struct HeightCase {
        QList<double> Ys;
        QList<double> Sizes;
        double Expected;
    };
    const HeightCase Cases[] = {
        {{700, 686, 672}, {11, 11, 11}, 1.27},
        {{700, 692}, {10, 10}, 0.8},
        {{700, 670}, {10, 10}, 3.0},
        {{700, 692.1}, {10, 10}, 0.0},  // 0.79
        {{700, 669.9}, {10, 10}, 0.0},  // 3.01
        {{700, 700}, {10, 10}, 0.0},    // one baseline: no gap
        {{700, 686, 672}, {0, 0, 0}, 0.0},
        {{700, 686, 672}, {0, 10, 10}, 1.4},  // a size of 0 does not count
        {{700}, {11}, 0.0},
    };
    for (const HeightCase& Case : Cases) {
        PdfParagraph Paragraph;
        for (qsizetype Index = 0; Index < Case.Ys.size(); ++Index) {
            Paragraph.append(make_text_line(QStringLiteral("text"), 72, Case.Ys.at(Index), Case.Sizes.at(Index)));
        }
        EXPECT_DOUBLE_EQ(_pdf_line_height(Paragraph), Case.Expected) << Case.Ys.size() << " " << Case.Ys.last();
    }
    const PdfParagraph Three{make_text_line("a", 72, 700, 11), make_text_line("b", 72, 686, 11),
                             make_text_line("c", 72, 672, 11)};
    const PdfPageLayout Page = make_page(Three);
    EXPECT_DOUBLE_EQ(flushed(Three, &Page).first().LineHeight, 1.27);
}

TEST(PdfReflow, CentredGroupKeepsOneCentredParagraphPerLine) {
    // 600 pt wide, text margin at 72; both lines have their middle at 300.
    const PdfLinePtr Margin = wide_line(72.0, 750.0, 20);
    const PdfParagraph Group{wide_line(200.0, 700.0, 40), wide_line(250.0, 686.0, 20)};
    const PdfPageLayout Page = make_page({Margin, Group.at(0), Group.at(1)}, 600.0);
    const QList<Block> Blocks = flushed(Group, &Page);
    ASSERT_EQ(Blocks.size(), 2);
    for (const Block& Each : Blocks) {
        EXPECT_EQ(Each.Align, QStringLiteral("center"));
        EXPECT_EQ(Each.LineHeight, 0.0);
    }
    // Full lines at the margin are no group, however symmetric; the first line's indent of 0
    // gives no alignment.
    const PdfParagraph Full{wide_line(72.0, 700.0, 91), wide_line(72.0, 686.0, 91)};
    const PdfPageLayout FullPage = make_page(Full, 600.0);
    EXPECT_FALSE(_is_centred_group(Full, FullPage));
    ASSERT_EQ(flushed(Full, &FullPage).size(), 1);
    EXPECT_EQ(flushed(Full, &FullPage).first().Align, QString());
    // A page without width never centres.
    const PdfPageLayout NoWidth = make_page({Margin, Group.at(0), Group.at(1)}, 0.0);
    EXPECT_FALSE(_is_centred_group(Group, NoWidth));
    EXPECT_EQ(_pdf_alignment(*Group.at(0), NoWidth), QString());
    EXPECT_EQ(flushed(Group, &NoWidth).size(), 1);
}

TEST(PdfReflow, CentreLimitsOfGroupAndSingleLine) {
    const PdfLinePtr Margin = wide_line(72.0, 750.0, 20);
    // Middle 60 pt (0.1 × 600) right of the page's middle: still inside a group.
    const PdfLinePtr Edge = wide_line(310.0, 700.0, 20);
    const PdfLinePtr Centred = wide_line(250.0, 686.0, 20);
    const PdfPageLayout Page = make_page({Margin, Edge, Centred}, 600.0);
    EXPECT_DOUBLE_EQ(*_line_centre_offset(*Edge, Page), 60.0);
    EXPECT_TRUE(_is_centred_group({Edge, Centred}, Page));
    EXPECT_EQ(_pdf_alignment(*Centred, Page), QStringLiteral("center"));
    // A single line 36 pt (0.06 × 600) off is not centred; nor one indented exactly 24 pt.
    EXPECT_EQ(_pdf_alignment(*wide_line(286.0, 700.0, 20), Page), QString());
    EXPECT_EQ(_pdf_alignment(*wide_line(96.0, 700.0, 82), Page), QString());
    EXPECT_FALSE(_line_centre_offset(*make_text_line(QString(), 100, 700), Page).has_value());
}

TEST(PdfReflow, ACoversWidestLineIsCentredWithTheOthers) {
    // A cover of centred lines only: the title is the page's leftmost line, and centred.
    const PdfLinePtr Title = wide_line(100.0, 750.0, 80);
    const PdfLinePtr Subtitle = wide_line(200.0, 700.0, 40);
    const PdfPageLayout Cover = make_page({Title, Subtitle}, 600.0);
    EXPECT_EQ(_pdf_alignment(*Title, Cover), QStringLiteral("center"));
    EXPECT_EQ(_pdf_alignment(*Subtitle, Cover), QStringLiteral("center"));
    // Lines at the margin on both sides of a page are full lines, however many.
    const PdfPageLayout Full =
        make_page({wide_line(72.0, 700.0, 91), wide_line(72.0, 686.0, 91), wide_line(72.0, 672.0, 90)}, 600.0);
    EXPECT_EQ(_pdf_alignment(*Full.Lines.first(), Full), QString());
    // A line of body text beside them makes the title's edge no margin: the margin is the body's.
    const PdfPageLayout Body =
        make_page({Title, Subtitle, wide_line(100.0, 650.0, 80), wide_line(72.0, 636.0, 30)}, 600.0);
    EXPECT_EQ(_pdf_alignment(*wide_line(72.0, 636.0, 30), Body), QString());
}

TEST(PdfReflow, PageMeasuresCountVisibleLinesOnly) {
    const PdfPageLayout Page = make_page({make_text_line("ninety", 90, 700), make_text_line("seventy-two", 72, 690),
                                          make_text_line("x", 150, 680), make_text_line("   ", 10, 670)});
    EXPECT_EQ(_page_left_margin(Page), 72.0);
    EXPECT_EQ(_page_left_margin(make_page({make_text_line(" ", 10, 700)})), 0.0);

    auto Lengths = [](const QList<int>& Counts) {
        QList<PdfLinePtr> Lines{make_text_line(QStringLiteral(" \t "), 72, 800)};
        for (const int Count : Counts) {
            Lines.append(make_text_line(QStringLiteral("  ") + QString(Count, u'a') + QStringLiteral(" "), 72, 700));
        }
        return _median_line_length(Lines);
    };
    EXPECT_EQ(Lengths({10, 20}), 15.0);
    EXPECT_EQ(Lengths({3, 5, 40}), 5.0);
    EXPECT_EQ(Lengths({}), 0.0);
}
