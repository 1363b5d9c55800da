/*
 * Checks how repeated page furniture is recognised in laid-out PDF pages and how page margins are
 * derived. The tests build pages from sample lines and rules, hand them to the extraction
 * functions, then inspect both the returned value and the page list, because extraction removes
 * what it recognises from the pages in place. Body text that differs from page to page serves as
 * the control: it has to survive untouched. Later tests call the lower-level steps directly: edge
 * line choice, rule dropping, the near-white test and margins, where header and footer positions
 * feed the top and bottom values.
 */
#include <gtest/gtest.h>

#include "services/import/pdf/proposal_import_pdf_furniture.h"
#include "tests/services/import/pdf/pdf_block_samples.h"

using namespace proposal_import;

namespace {

// The body lines of one page: four lines in the middle of the page whose words differ from
// page to page (a letter, not a digit, so no two pages share a group).
QStringList body_texts(int Index) {
    // Index 0 gives "A" and index 20, the last page of the longest document here, gives "U". Past
    // index 25 the sum leaves the alphabet, so a longer document needs another way to tell its
    // pages apart.
    const QChar Letter(u'A' + Index);
    return {QStringLiteral("Opening words ") + Letter, QStringLiteral("Body text ") + Letter,
            QStringLiteral("More body text ") + Letter, QStringLiteral("Closing words ") + Letter};
}

// The four lines run down the page at heights 600, 500, 400 and 300, and tests add furniture
// above, below or between them. On a page with nothing else, the upper two and lower two are
// themselves edge candidates, so it is their differing words, not their position, that keep them
// from being taken as running lines.
QList<PdfPageLayout> body_pages(int PageCount) {
    QList<PdfPageLayout> Pages;
    for (int Index = 0; Index < PageCount; ++Index) {
        const QStringList Texts = body_texts(Index);
        Pages.append(sample_page(Index, {text_line(Index, 600, Texts[0]), text_line(Index, 500, Texts[1]),
                                         text_line(Index, 400, Texts[2]), text_line(Index, 300, Texts[3])}));
    }
    return Pages;
}

// Fills the "%1" of the pattern with the number, so "Page %1 of 12" and 3 give "Page 3 of 12".
// Text after the marker is kept as it is: "1,%1.00" with 629 gives "1,629.00".
QString numbered(const char* Pattern, int Number) {
    return QString::fromUtf8(Pattern).arg(Number);
}

}  // namespace

TEST(PdfRunningLines, RepeatedHeaderAndNumberedFooterBecomeTemplatesAndLeaveThePages) {
    QList<PdfPageLayout> Pages = body_pages(12);
    for (int Index = 0; Index < 12; ++Index) {
        Pages[Index].Lines.prepend(text_line(Index, 800, QStringLiteral("Community Water Project")));
        // The footer's height alternates between 40 and 41, so lines a point apart must still
        // count as one running line.
        Pages[Index].Lines.append(text_line(Index, 40 + Index % 2, numbered("Page %1 of 12", Index + 1)));
    }
    const PageFurniture Furniture = _extract_running_lines(Pages);
    EXPECT_EQ(Furniture.HeaderText, "Community Water Project");
    // The first number changes with the pages and becomes "{page}"; the second is constant but
    // equals the page count of 12, and so becomes "{pages}".
    EXPECT_EQ(Furniture.FooterText, "Page {page} of {pages}");
    EXPECT_EQ(Furniture.ShowPageNumbers, false);
    // The line starts at 800 and is 10 pt high by default, which puts its top at 810. The footer
    // is measured at its lower side instead, and the lower of its two heights, 40, is expected.
    EXPECT_DOUBLE_EQ(Furniture.HeaderTopPt, 810.0);
    EXPECT_DOUBLE_EQ(Furniture.FooterBottomPt, 40.0);
    for (const PdfPageLayout& Page : Pages) {
        EXPECT_EQ(line_texts(Page), body_texts(Page.Index));
    }
}

// A file whose every page holds the same line and nothing else (one page printed four times,
// each turned another way) has no running line apart from its words: the line is its text.
TEST(PdfRunningLines, PagesOfTheOneLineOnlyKeepIt) {
    QList<PdfPageLayout> Pages;
    for (int Index = 0; Index < 4; ++Index) {
        Pages.append(sample_page(Index, {text_line(Index, 768, QStringLiteral("Habibi, our dear friend"))}));
    }
    // The line is on 4 of 4 pages, so the repeat count alone would make it furniture. What saves
    // it is that taking it away would leave the whole document without text.
    const PageFurniture Furniture = _extract_running_lines(Pages);
    EXPECT_TRUE(Furniture.HeaderText.isEmpty());
    EXPECT_TRUE(Furniture.FooterText.isEmpty());
    for (const PdfPageLayout& Page : Pages) {
        EXPECT_EQ(line_texts(Page), QStringList{QStringLiteral("Habibi, our dear friend")});
    }
}

// Calls the template step directly with lines already grouped, the first from page 0 and the
// second from page 1. Digit runs are compared position by position: in "5 March 2025 - 3" and "5
// March 2025 - 4" only the third run differs, so only that one turns into the token. No page count
// is passed, which is why a constant "of 9" stays as written.
TEST(PdfRunningLines, TemplateWritesTheChangingNumberAsTheTokenAndSplitsTwoColumns) {
    const struct {
        const char* Name;
        QList<PdfLinePtr> Lines;
        QString Expected;
    } Cases[] = {
        {"date stays, page number varies",
         {text_line(0, 30, "5 March 2025 - 3"), text_line(1, 30, "5 March 2025 - 4")},
         "5 March 2025 - {page}"},
        {"digits compared as text", {text_line(0, 30, "Part 03"), text_line(1, 30, "Part 3")}, "Part {page}"},
        {"fewest digit runs decide", {text_line(0, 30, "Page 1 of 9"), text_line(1, 30, "Page 2")}, "Page {page} of 9"},
        {"two columns split by a tab",
         {columns_line(0, 30, {{72, "Page 1"}, {400, "Community Water Project"}}),
          columns_line(1, 30, {{72, "Page 2"}, {400, "Community Water Project"}})},
         "Page {page}\tCommunity Water Project"},
        {"number in the right column split by a tab",
         {columns_line(0, 30, {{72, "Community Water Project"}, {400, "Page 1"}}),
          columns_line(1, 30, {{72, "Community Water Project"}, {400, "Page 2"}})},
         "Community Water Project\tPage {page}"},
        // The second column starts at the page number, whose figure the date holds too.
        {"a column that starts at the page number",
         {columns_line(0, 30, {{72, "EA-06-54 "}, {285, "1"}, {291, "   Admin Draft 5/1/2006"}}),
          columns_line(1, 30, {{72, "EA-06-54 "}, {285, "2"}, {291, "   Admin Draft 5/1/2006"}})},
         "EA-06-54\t{page}   Admin Draft 5/1/2006"},
        // A column's figures are not run into the figures that end the column before it.
        {"a page number after a column that ends in a figure",
         {columns_line(0, 30, {{438, "Chapitre 5"}, {585, "73"}}),
          columns_line(1, 30, {{438, "Chapitre 5"}, {585, "75"}})},
         "Chapitre 5\t{page}"},
        {"three columns keep one piece",
         {columns_line(0, 30, {{72, "Draft"}, {250, "Plan"}, {450, "7"}}),
          columns_line(1, 30, {{72, "Draft"}, {250, "Plan"}, {450, "8"}})},
         "Draft Plan {page}"},
    };
    // "03" and "3" are equal as numbers but differ as text, so they count as changing. "Page 1 of
    // 9" has two digit runs and "Page 2" has one, so only the first run is compared and the rest
    // comes from the first line. For "Chapitre 5" and "73", joining the columns before looking for
    // digits would give the single run "573" and lose the chapter's figure to the token.
    for (const auto& Case : Cases) {
        EXPECT_EQ(_page_token_template(Case.Lines), Case.Expected) << Case.Name;
    }
}

// The threshold is half the page count rounded down, but at least two pages. For 7 pages that is
// 3, so 3 pages pass and 2 fail; for 2 pages half would be 1, yet a line on a single page is still
// refused.
TEST(PdfRunningLines, AGroupMustRepeatOnHalfThePages) {
    const struct {
        int PageCount;
        int PagesWithLine;
        bool IsFurniture;
    } Cases[] = {{2, 2, true}, {2, 1, false}, {7, 2, false}, {7, 3, true}, {10, 4, false}, {10, 5, true}};
    for (const auto& Case : Cases) {
        QList<PdfPageLayout> Pages = body_pages(Case.PageCount);
        for (int Index = 0; Index < Case.PagesWithLine; ++Index) {
            Pages[Index].Lines.prepend(text_line(Index, 800, QStringLiteral("Draft for review")));
        }
        const PageFurniture Furniture = _extract_running_lines(Pages);
        EXPECT_EQ(Furniture.HeaderText, Case.IsFurniture ? "Draft for review" : "")
            << Case.PagesWithLine << " of " << Case.PageCount;
        // Header text and page content must agree: a line is either in the header and gone from
        // the page, or still on the page and absent from the header. Checking one side only would
        // miss text that is lost or printed twice.
        EXPECT_EQ(line_texts(Pages.first()).contains("Draft for review"), !Case.IsFurniture)
            << Case.PagesWithLine << " of " << Case.PageCount;
    }
}

// A document printed on both sides sets its running heads mirrored: one line on the left-hand
// pages, another on the right-hand ones, each on every other page and so on fewer than half.
TEST(PdfRunningLines, HeadsOfEveryOtherPageAreRunningLines) {
    // The first and third cases both have the line on 9 of 20 pages, short of the usual 10. The
    // first passes because its 9 pages are all on one side, which has 10 pages; the third fails
    // because its pages mix both sides. The last case has one side only, but just 2 of that side's
    // 5 pages.
    const struct {
        const char* Name;
        int PageCount;
        QList<int> Pages;
        bool IsFurniture;
    } Cases[] = {
        {"every left-hand page but the cover", 20, {2, 4, 6, 8, 10, 12, 14, 16, 18}, true},
        {"every right-hand page", 21, {1, 3, 5, 7, 9, 11, 13, 15, 17, 19}, true},
        {"the pages of one part, both sides", 20, {0, 1, 2, 3, 4, 5, 6, 7, 8}, false},
        {"two pages of one side", 10, {2, 6}, false},
    };
    for (const auto& Case : Cases) {
        QList<PdfPageLayout> Pages = body_pages(Case.PageCount);
        for (const int Index : Case.Pages) {
            Pages[Index].Lines.prepend(text_line(Index, 800, QStringLiteral("2.3 Field Responses")));
        }
        const PageFurniture Furniture = _extract_running_lines(Pages);
        EXPECT_EQ(Furniture.HeaderText, Case.IsFurniture ? "2.3 Field Responses" : "") << Case.Name;
        EXPECT_EQ(line_texts(Pages[Case.Pages.first()]).contains("2.3 Field Responses"), !Case.IsFurniture)
            << Case.Name;
    }
}

// Mirrored heads that print the same words, the page number at the outer edge of each, stand
// in the header once.
TEST(PdfRunningLines, MirroredHeadsOfTheSameWordsStandOnceInTheHeader) {
    QList<PdfPageLayout> Pages = body_pages(20);
    for (int Index = 0; Index < 20; ++Index) {
        const QString Number = QStringLiteral("-%1-").arg(Index + 1);
        // Even indexes put the number in the left column and odd ones in the right, so the two
        // heads differ in column order as well as in place. Each stands on 10 of the 20 pages.
        Pages[Index].Lines.prepend(Index % 2 == 0
                                       ? columns_line(Index, 800, {{72, Number}, {120, "AFI41-210 6 JUNE 2012"}})
                                       : columns_line(Index, 800, {{400, "AFI41-210 6 JUNE 2012"}, {540, Number}}));
    }
    const PageFurniture Furniture = _extract_running_lines(Pages);
    // The form of the first page is the one kept, number first and a tab before the second column.
    // The other side's lines must still leave their pages, which the loop below checks.
    EXPECT_EQ(Furniture.HeaderText, "-{page}-\tAFI41-210 6 JUNE 2012");
    for (const PdfPageLayout& Page : Pages) {
        EXPECT_EQ(line_texts(Page), body_texts(Page.Index));
    }
}

// Only the figures that go up with the pages are the page's number: a running line whose other
// figures change (a proof's time, a part's number) is the line most pages print, the others
// stay on their pages, and the header never prints the page's number in their place.
TEST(PdfRunningLines, FiguresThatDoNotFollowThePagesAreNoPageNumber) {
    QList<PdfPageLayout> Pages = body_pages(12);
    const QStringList Times = {"12:31", "9:05", "14:44", "8:25",  "10:39", "7:10",
                               "11:23", "6:49", "13:02", "15:17", "16:40", "17:55"};
    for (int Index = 0; Index < 12; ++Index) {
        Pages[Index].Lines.prepend(text_line(Index, 810, QStringLiteral("Proof printed at ") + Times[Index]));
        Pages[Index].Lines.prepend(
            text_line(Index, 790, numbered(Index < 8 ? "Exhibit 4 (Cont. %1)" : "Exhibit 5 (Cont. %1)", Index + 1)));
        // (Numbered anew after a preface of three pages.)
        Pages[Index].Lines.append(
            text_line(Index, 40, numbered("Annual Plan, page %1", Index < 3 ? Index + 1 : Index - 2)));
    }
    const PageFurniture Furniture = _extract_running_lines(Pages);
    EXPECT_EQ(Furniture.HeaderText, "Exhibit 4 (Cont. {page})");
    EXPECT_EQ(Furniture.FooterText, "Annual Plan, page {page}");
    EXPECT_EQ(line_texts(Pages[0]).first(), "Proof printed at 12:31");
    // The exhibit line comes first although it sits lower, at 790 against 810: it was prepended
    // last, and the texts are read in list order, not by height.
    EXPECT_EQ(line_texts(Pages[9]).mid(0, 2), QStringList({"Exhibit 5 (Cont. 10)", "Proof printed at 15:17"}));
}

// A watermark ("DRAFT" in type many times the body's, at one place on every page) is the
// pages' mark, not a heading of each: it stands once in the header, with the running head.
// The same words large on a page or two are the page's own.
TEST(PdfRunningLines, AWatermarkOnEveryPageStandsInTheHeaderOnce) {
    QList<PdfPageLayout> Pages = body_pages(10);
    for (int Index = 0; Index < 10; ++Index) {
        Pages[Index].Lines.prepend(text_line(Index, 800, QStringLiteral("Riverside Trust")));
        Pages[Index].Lines.insert(2, text_line(Index, 450, QStringLiteral("DRAFT"), 150.0 + Index % 2, 120.0));
    }
    // A page of the mark alone but for a line: the mark is one of its edge lines.
    Pages[7].Lines = {Pages[7].Lines.first(), Pages[7].Lines.at(2)};
    Pages[3].Lines.insert(3, text_line(3, 350, QStringLiteral("Budget"), 150.0, 120.0));
    Pages[5].Lines.insert(3, text_line(5, 350, QStringLiteral("Budget"), 150.0, 120.0));
    const PageFurniture Furniture = _extract_running_lines(Pages);
    EXPECT_EQ(Furniture.HeaderText, "Riverside Trust  DRAFT");
    EXPECT_EQ(line_texts(Pages[0]), body_texts(0));
    // This page held only the running head and the mark, so it ends up empty. That is accepted
    // here because other pages still have text of their own.
    EXPECT_TRUE(line_texts(Pages[7]).isEmpty());
    EXPECT_TRUE(line_texts(Pages[3]).contains("Budget"));
}

// With two pages the threshold is two, and "Phase 1" and "Phase 2" would reach it if lines were
// counted. Distinct pages have to be counted, and both lines are on one page.
TEST(PdfRunningLines, LinesOfOnePageNeverMakeARunningLine) {
    // Two top lines of one page that differ only in their digits share a group key.
    QList<PdfPageLayout> Pages = body_pages(2);
    Pages[0].Lines.prepend(text_line(0, 780, QStringLiteral("Phase 2")));
    Pages[0].Lines.prepend(text_line(0, 800, QStringLiteral("Phase 1")));
    const PageFurniture Furniture = _extract_running_lines(Pages);
    EXPECT_EQ(Furniture, PageFurniture());
    EXPECT_EQ(line_texts(Pages[0]).mid(0, 2), QStringList({"Phase 1", "Phase 2"}));
}

// The lines are appended after the body, the lower one first, so neither list order nor insertion
// order can give the expected result. Height decides: 810 comes before 790, the parts are joined
// by two spaces, and the top is 810 plus the type size of 12, that is 822. With no footer its
// position stays 0.
TEST(PdfRunningLines, StackedHeaderGroupsJoinTopmostFirst) {
    QList<PdfPageLayout> Pages = body_pages(3);
    for (int Index = 0; Index < 3; ++Index) {
        Pages[Index].Lines.append(text_line(Index, 790, numbered("Annual Plan 2025, page %1", Index + 1)));
        Pages[Index].Lines.append(text_line(Index, 810, QStringLiteral("Riverside Trust"), 72, 12));
    }
    const PageFurniture Furniture = _extract_running_lines(Pages);
    EXPECT_EQ(Furniture.HeaderText, "Riverside Trust  Annual Plan 2025, page {page}");
    EXPECT_EQ(Furniture.FooterText, "");
    EXPECT_DOUBLE_EQ(Furniture.HeaderTopPt, 822.0);
    EXPECT_DOUBLE_EQ(Furniture.FooterBottomPt, 0.0);
}

// A lone page number goes without any repetition, in forms such as "3 of 12", "Page 4", "5/12" or
// "7", when it fits the page it stands on. "2024" and "13" are bare numbers on an edge too, but
// exceed the 12 pages of the document and have to stay. The returned furniture is ignored, as only
// the effect on the pages matters here.
TEST(PdfRunningLines, OnlyThisDocumentsPageNumberLeavesAPageEdgeAlone) {
    QList<PdfPageLayout> Pages = body_pages(12);
    // A cover of three lines: every one of them is an edge line.
    Pages[0].Lines = {text_line(0, 600, QStringLiteral("Community Water Project")),
                      text_line(0, 560, QStringLiteral("2024")), text_line(0, 520, QStringLiteral("Proposal"))};
    Pages[2].Lines.append(text_line(2, 30, QStringLiteral("3 of 12")));
    Pages[3].Lines.append(text_line(3, 30, QStringLiteral("Page 4")));
    Pages[4].Lines.append(text_line(4, 30, QStringLiteral("5/12")));
    Pages[6].Lines.append(text_line(6, 30, QStringLiteral("7")));
    Pages[8].Lines.append(text_line(8, 30, QStringLiteral("13")));
    Pages[9].Lines.insert(2, text_line(9, 450, QStringLiteral("4")));  // mid-page: not an edge line
    _extract_running_lines(Pages);
    EXPECT_TRUE(line_texts(Pages[0]).contains("2024"));
    for (int Index : {2, 3, 4, 6}) {
        EXPECT_EQ(line_texts(Pages[Index]), body_texts(Index)) << "page " << Index + 1;
    }
    EXPECT_TRUE(line_texts(Pages[8]).contains("13"));
    EXPECT_TRUE(line_texts(Pages[9]).contains("4"));
}

// The line of signs is on both pages and so meets the count, but it has no letters or figures to
// make a header of. A document of one page has nothing to compare with, so even its "1" and its
// rule stay: four body lines and the number make the 5 expected.
TEST(PdfRunningLines, RulesOfSlashesAndPipesAndSinglePagesAreNoFurniture) {
    QList<PdfPageLayout> Pages = body_pages(2);
    for (int Index = 0; Index < 2; ++Index) {
        Pages[Index].Lines.prepend(text_line(Index, 800, QStringLiteral("| / |")));
    }
    EXPECT_EQ(_extract_running_lines(Pages), PageFurniture());
    EXPECT_EQ(line_texts(Pages[1]).first(), "| / |");

    QList<PdfPageLayout> One = body_pages(1);
    One[0].Lines.append(text_line(0, 30, QStringLiteral("1")));
    One[0].Rules.append(PdfRule{.X0 = 72, .X1 = 500, .Y = 60});
    EXPECT_EQ(_extract_running_lines(One), PageFurniture());
    EXPECT_EQ(One[0].Lines.size(), 5);
    EXPECT_EQ(One[0].Rules.size(), 1);
}

// The lines are given out of order and must be ranked by height, two from the top and two from the
// bottom. The blank line is not counted, nor are "b" and "c" in the middle. On a page of two lines
// the top takes both and the bottom gets none, so a line is never a candidate twice.
TEST(PdfRunningLines, EdgeCandidatesComeByRankAndByBand) {
    PdfPageLayout Page = sample_page(
        0, {text_line(0, 500, "b"), text_line(0, 820, "top band"), text_line(0, 600, "a"), text_line(0, 300, "c"),
            text_line(0, 90, "d"), text_line(0, 20, "bottom band"), text_line(0, 400, " ")});
    const auto [Top, Bottom] = _page_edge_lines(Page);
    QStringList TopTexts, BottomTexts;
    for (const PdfLinePtr& Line : Top) {
        TopTexts.append(Line->Text());
    }
    for (const PdfLinePtr& Line : Bottom) {
        BottomTexts.append(Line->Text());
    }
    EXPECT_EQ(TopTexts, QStringList({"top band", "a"}));
    EXPECT_EQ(BottomTexts, QStringList({"d", "bottom band"}));

    const auto [ShortTop, ShortBottom] =
        _page_edge_lines(sample_page(0, {text_line(0, 30, "x"), text_line(0, 20, "y")}));
    EXPECT_EQ(ShortTop.size(), 2);
    EXPECT_TRUE(ShortBottom.isEmpty());
}

// Places are compared by rounding to cells, 3 pt for the height and 6 pt for the two ends, with
// halves going to the even cell. Heights 4.5 and 7.5 give 1.5 and 2.5, both rounded to 2; rounding
// halves up would part them. Starts of 3 and 9 give 0.5 and 1.5, which round to 0 and 2. Near
// values can thus fall into different cells, as 100.4 and 101.6 do.
TEST(PdfRunningRules, RulesAtOnePlaceOftenEnoughLeaveEveryPage) {
    const struct {
        const char* Name;
        PdfRule First;
        PdfRule Second;
        bool SamePlace;
    } Cases[] = {
        {"y 99.0 and 100.4 share cell 33", {.X0 = 72, .X1 = 500, .Y = 99.0}, {.X0 = 72, .X1 = 500, .Y = 100.4}, true},
        {"y 100.4 and 101.6 do not", {.X0 = 72, .X1 = 500, .Y = 100.4}, {.X0 = 72, .X1 = 500, .Y = 101.6}, false},
        {"halves go to the even cell", {.X0 = 72, .X1 = 500, .Y = 4.5}, {.X0 = 72, .X1 = 500, .Y = 7.5}, true},
        {"x0 9 and 15 share cell 2", {.X0 = 9, .X1 = 500, .Y = 50}, {.X0 = 15, .X1 = 500, .Y = 50}, true},
        {"x0 3 and 9 do not", {.X0 = 3, .X1 = 500, .Y = 50}, {.X0 = 9, .X1 = 500, .Y = 50}, false},
        {"x1 counts too", {.X0 = 72, .X1 = 500, .Y = 50}, {.X0 = 72, .X1 = 520, .Y = 50}, false},
    };
    for (const auto& Case : Cases) {
        QList<PdfPageLayout> Pages = {sample_page(0), sample_page(1)};
        Pages[0].Rules = {Case.First};
        Pages[1].Rules = {Case.Second};
        _drop_running_rules(Pages, 2);
        EXPECT_EQ(Pages[0].Rules.isEmpty(), Case.SamePlace) << Case.Name;
        EXPECT_EQ(Pages[1].Rules.isEmpty(), Case.SamePlace) << Case.Name;
    }
}

// The second argument is the number of rules at one place that makes them furniture. Of the six
// pages only three have the footer rule, which meets 3, while the divider occurs twice and stays.
// In the second document both dividers are on the same page and still meet 2, unlike text lines,
// where one page counts once.
TEST(PdfRunningRules, RulesAreCountedNotPagesAndTheRestKeepTheirOrder) {
    const PdfRule Divider{.X0 = 72, .X1 = 523, .Y = 400};
    const PdfRule Accent{.X0 = 72, .X1 = 200, .Y = 700, .Color = QStringLiteral("#cc0000")};
    const PdfRule Footer{.X0 = 72, .X1 = 523, .Y = 50};

    QList<PdfPageLayout> Six = {sample_page(0), sample_page(1), sample_page(2),
                                sample_page(3), sample_page(4), sample_page(5)};
    Six[0].Rules = {Accent, Divider, Footer};
    Six[1].Rules = {Divider, Footer};
    Six[2].Rules = {Footer};
    _drop_running_rules(Six, 3);
    EXPECT_EQ(Six[0].Rules, QList<PdfRule>({Accent, Divider}));
    EXPECT_EQ(Six[1].Rules, QList<PdfRule>({Divider}));
    EXPECT_TRUE(Six[2].Rules.isEmpty());

    QList<PdfPageLayout> Three = {sample_page(0), sample_page(1), sample_page(2)};
    Three[1].Rules = {Divider, Accent, Divider};
    _drop_running_rules(Three, 2);
    EXPECT_EQ(Three[1].Rules, QList<PdfRule>({Accent}));
}

// White space around the value and the case of the digits do not matter, and one "#" may be left
// out. Each of the three channels must reach F0 by itself: "#F0F0EF" fails on the last alone.
// Short forms, eight digits, colour names and a null string are refused instead of being
// interpreted.
TEST(PdfRunningRules, NearWhiteNeedsSixHexDigitsOfAtLeastF0) {
    const struct {
        QString Color;
        bool IsNearWhite;
    } Cases[] = {
        {"#F0F0F0", true},    {"f0f0f0", true},
        {"#FFFFFF", true},    {" #ffffff \t", true},
        {"#EFFFFF", false},   {"#FFFFEF", false},
        {"#F0F0EF", false},   {"#FFF", false},
        {"white", false},     {"##FFFFFF", false},
        {"#FFFFFFFF", false}, {"", false},
        {QString(), false},   {"rgb(255,255,255)", false},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(_is_near_white(Case.Color), Case.IsNearWhite) << Case.Color.toStdString();
    }
}

TEST(PdfMargins, LeftFromTheCommonestStartTopAndBottomFromTheFurniture) {
    const std::optional<double> None;
    const struct {
        const char* Name;
        double Start;
        double HeaderTopPt;
        double FooterBottomPt;
        PdfMargins Expected;
    } Cases[] = {
        {"72 pt is 2.54 cm", 72, 0, 0, {2.54, 2.54, None, None}},
        {"72.5 rounds to 72", 72.5, 0, 0, {2.54, 2.54, None, None}},
        {"14 pt is too narrow", 14, 800, 30, {}},
        {"15 pt", 15, 0, 0, {0.53, 0.53, None, None}},
        {"170 pt", 170, 0, 0, {6.0, 6.0, None, None}},
        {"171 pt is too wide", 171, 0, 0, {}},
        {"header top at 800 and footer at 30", 72, 800, 30, {2.54, 2.54, 1.48, 1.06}},
        {"header too near the edge, footer too high", 72, 830, 200, {2.54, 2.54, None, None}},
    };
    for (const auto& Case : Cases) {
        // Two lines at the start under test outvote the indented one, and the blank line at 10
        // must not count as a start.
        QList<PdfPageLayout> Pages = {
            sample_page(0, {text_line(0, 700, "Body", Case.Start), text_line(0, 680, "Body", Case.Start),
                            text_line(0, 660, "Indented", Case.Start + 36), text_line(0, 640, "   ", 10)})};
        const PageFurniture Furniture{.HeaderTopPt = Case.HeaderTopPt, .FooterBottomPt = Case.FooterBottomPt};
        EXPECT_EQ(_pdf_margins(Pages, Furniture), Case.Expected) << Case.Name;
    }
}

// Both starts occur ten times, so the one met first, 72, has to win over 90. The header top of 800
// lies above the second page's height of 595, so only the first page's height can give 1.48. A
// zero footer position means there is none and yields no margin.
TEST(PdfMargins, TiesGoToTheFirstStartAndTheFirstPageGivesTheHeight) {
    PdfPageLayout First = sample_page(0);
    PdfPageLayout Second = sample_page(1);
    Second.Height = 595.0;
    for (int Index = 0; Index < 10; ++Index) {
        First.Lines.append(text_line(0, 700 - Index * 12, "Left", 72));
        Second.Lines.append(text_line(1, 500 - Index * 12, "Indented", 90));
    }
    const PdfMargins Margins = _pdf_margins({First, Second}, PageFurniture{.HeaderTopPt = 800});
    EXPECT_EQ(Margins, (PdfMargins{2.54, 2.54, 1.48, std::nullopt}));
    EXPECT_EQ(_pdf_margins({sample_page(0, {text_line(0, 700, " ")})}, PageFurniture{.HeaderTopPt = 800}),
              PdfMargins());
    EXPECT_EQ(_pdf_margins({}, {}), PdfMargins());
}

// The range is 0.5 to 6.0 cm with both ends included. 6.004 would round to 6.0 and 0.499 to 0.5,
// so rounding first would let both through.
TEST(PdfMargins, SaneMarginTestsTheValueBeforeRounding) {
    EXPECT_EQ(_sane_margin(0.5), 0.5);
    EXPECT_EQ(_sane_margin(6.0), 6.0);
    EXPECT_EQ(_sane_margin(1.4781), 1.48);
    EXPECT_EQ(_sane_margin(6.004), std::nullopt);
    EXPECT_EQ(_sane_margin(0.499), std::nullopt);
}

// A table that runs over the pages repeats its header row at the top of each and ends each
// page on a row alike but for its figures: those rows are the table's, never a running line
// (taken for a footer, the last row of every page lost its figures to "{page}"). A running
// title in a lone shaded box is still the header.
TEST(PdfRunningLines, ATablesRowsAtThePagesEdgesAreNoRunningLines) {
    QList<PdfPageLayout> Pages = body_pages(4);
    for (int Index = 0; Index < 4; ++Index) {
        PdfPageLayout& Page = Pages[Index];
        Page.Lines.prepend(text_line(Index, 800, QStringLiteral("Riverside Trust"), 72, 12));
        // The box is a filled rectangle of its own, not part of a ruled table, so the title inside
        // it can still become the header.
        Page.Rects.append(PdfRect{66, 794, 300, 816, QStringLiteral("#dddddd")});
        Page.Lines.insert(1, columns_line(Index, 770, {{76, "No."}, {150, "Activity"}, {420, "Cost"}}));
        // The first column reads 17, 50, 83 and 116 and so rises with the pages as a page number
        // might. Only its place within table cells tells this row from a running line.
        Page.Lines.append(columns_line(Index, 60,
                                       {{76, numbered("%1", 17 + 33 * Index)},
                                        {150, numbered("Training in block %1", 17 + 33 * Index)},
                                        {420, numbered("1,%1.00", 629 + 37 * Index)}}));
        Page.Lines.append(text_line(Index, 20, numbered("Page %1", Index + 1)));
        QList<PdfRect> Cells;
        // The cells make two rows of three, spanning heights 766 to 784 and 56 to 74, so the lines
        // at 770 and 60 lie inside them. The title at 800 and the page number at 20 lie outside
        // and remain open to extraction.
        for (const double Top : {784.0, 74.0}) {
            Cells.append({72, Top - 18, 146, Top});
            Cells.append({146, Top - 18, 416, Top});
            Cells.append({416, Top - 18, 520, Top});
        }
        Page.RuledTables.append(Cells);
    }
    const PageFurniture Furniture = _extract_running_lines(Pages);
    EXPECT_EQ(Furniture.HeaderText, "Riverside Trust");
    EXPECT_EQ(Furniture.FooterText, "Page {page}");
    for (const PdfPageLayout& Page : Pages) {
        const QStringList Texts = line_texts(Page);
        EXPECT_TRUE(Texts.contains(QStringLiteral("No.ActivityCost"))) << Texts.join(u'|').toStdString();
        // The row's text is its three columns joined without a separator, so page 0 must still
        // hold "17Training in block 171,629.00" with its figures intact.
        EXPECT_TRUE(Texts.contains(numbered("%1", 17 + 33 * Page.Index) +
                                   numbered("Training in block %1", 17 + 33 * Page.Index) +
                                   numbered("1,%1.00", 629 + 37 * Page.Index)))
            << Texts.join(u'|').toStdString();
    }
}
