#include <gtest/gtest.h>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <map>
#include <memory>
#include <numeric>

#include "services/document/page_map.h"
#include "services/document/proposal_text_format.h"

// Where the sheets of a one-column layout begin: headings stay with the text they open,
// table rows move whole, and what cannot move whole breaks between lines.

namespace {

std::unique_ptr<QTextDocument> column(const QString& Html) {
    auto Document = std::make_unique<QTextDocument>();
    Document->setDocumentMargin(0);
    Document->setHtml(Html);
    Document->setTextWidth(400);
    return Document;
}

// Twenty short paragraphs: sheets tall enough that moving a heading or a row is a small part
// of one.
QString filler() {
    QString Html;
    for (int Index = 1; Index <= 20; ++Index) Html += QStringLiteral("<p>Filler %1.</p>").arg(Index);
    return Html;
}

QTextBlock block_reading(const QTextDocument& Document, const QString& Text) {
    for (QTextBlock Block = Document.begin(); Block.isValid(); Block = Block.next()) {
        if (Block.text() == Text) return Block;
    }
    ADD_FAILURE() << "no block reads " << Text.toStdString();
    return {};
}

// Document y of the top and bottom of Block's line Index.
std::pair<double, double> line_span(const QTextBlock& Block, int Index = 0) {
    const double Top = Block.document()->documentLayout()->blockBoundingRect(Block).top();
    const QTextLine Line = Block.layout()->lineAt(Index);
    return {Top + Line.y(), Top + Line.y() + Line.height()};
}

}  // namespace

// Each case's sheets (after the filler) are just tall enough for everything up to the first line of EdgeAfter.
TEST(PageMap, AHeadingNeverEndsASheet) {
    const struct {
        const char* Name;
        const char* Html;
        const char* EdgeAfter;
        const char* SecondSheetFrom;  // the block whose first line begins the second sheet
        std::map<QString, int> Sheets;
    } Cases[] = {
        {"the text fits: nothing moves",
         "<p>One.</p><h2>Budget</h2><p>Text.</p><p>More.</p>",
         "Text.",
         "More.",
         {{"Budget", 0}, {"Text.", 0}, {"More.", 1}}},
        {"a heading moves on with its text",
         "<p>One.</p><p>Two.</p><h2>Budget</h2><p>Text.</p>",
         "Budget",
         "Budget",
         {{"Two.", 0}, {"Budget", 1}, {"Text.", 1}}},
        {"headings in a row move together",
         "<p>One.</p><h1>Plan</h1><h2>Budget</h2><p>Text.</p>",
         "Budget",
         "Plan",
         {{"One.", 0}, {"Plan", 1}, {"Budget", 1}, {"Text.", 1}}},
        {"a table opened by a heading",
         "<p>One.</p><h2>Budget</h2><table><tr><td>Cell</td></tr></table>",
         "Budget",
         "Budget",
         {{"One.", 0}, {"Budget", 1}, {"Cell", 1}}},
        {"the writer's own break keeps the heading where it is",
         "<p>One.</p><h2>Budget</h2><p style=\"page-break-before:always\">Text.</p>",
         "Budget",
         "Text.",
         {{"Budget", 0}, {"Text.", 1}}},
        {"a blank line is not the text",
         "<p>One.</p><h2>Budget</h2><p></p><p>Text.</p>",
         "Budget",
         "Budget",
         {{"One.", 0}, {"Budget", 1}, {"Text.", 1}}},
        {"a guide line that never prints is not the text and takes no room",
         "<p>One.</p><h2>Budget</h2><p>\U0001F4CB Guide \u2014 say what it costs.</p><p>Text.</p>",
         "Budget",
         "Budget",
         {{"One.", 0}, {"Budget", 1}, {"\U0001F4CB Guide \u2014 say what it costs.", 1}, {"Text.", 1}}},
    };
    for (const auto& Case : Cases) {
        const auto Document = column(filler() + QString::fromUtf8(Case.Html));
        const double Edge = line_span(block_reading(*Document, QString::fromUtf8(Case.EdgeAfter))).second + 1.0;
        const PageMap Sheets = build_page_map(*Document, 0.0, Edge);
        for (const auto& [Text, Sheet] : Case.Sheets) {
            EXPECT_EQ(Sheets.sheet_of_block(block_reading(*Document, Text)), Sheet)
                << Case.Name << ": " << Text.toStdString();
        }
        ASSERT_EQ(Sheets.sheet_count(), 2) << Case.Name;
        // A sheet that the writer's break begins keeps the block's space above it, as Word
        // prints it; a full sheet's successor starts at the line.
        const QTextBlock First = block_reading(*Document, QString::fromUtf8(Case.SecondSheetFrom));
        const bool IsForced = First.blockFormat().pageBreakPolicy().testFlag(QTextFormat::PageBreak_AlwaysBefore);
        EXPECT_NEAR(Sheets.start_of(1), line_span(First).first - (IsForced ? First.blockFormat().topMargin() : 0.0),
                    0.5)
            << Case.Name;
    }
}

// A long run of headings: the move takes at most half a sheet, so the first headings stay.
TEST(PageMap, HeadingsMoveNoMoreThanHalfASheet) {
    const auto Document =
        column(QStringLiteral("<p>One.</p><h1>A</h1><h2>B</h2><h3>C</h3><h2>D</h2><h3>E</h3><p>Text.</p>"));
    const double Height = line_span(block_reading(*Document, QStringLiteral("E"))).second + 1.0;
    const PageMap Sheets = build_page_map(*Document, 0.0, Height);
    const QTextBlock Text = block_reading(*Document, QStringLiteral("Text."));
    ASSERT_EQ(Sheets.sheet_count(), 2);
    EXPECT_EQ(Sheets.sheet_of_block(block_reading(*Document, QStringLiteral("A"))), 0);
    EXPECT_EQ(Sheets.sheet_of_block(block_reading(*Document, QStringLiteral("E"))), 1);
    EXPECT_EQ(Sheets.sheet_of_block(Text), 1);
    EXPECT_LE(line_span(Text).first - Sheets.start_of(1), Height / 2);
}

TEST(PageMap, RowsMoveWholeAndATallerRowBreaksBetweenLines) {
    // The second row would cross the edge after its first line: it moves whole.
    const auto Rows =
        column(filler() + QStringLiteral("<p>One.</p><table border=\"1\" cellpadding=\"2\"><tr><td>First row</td></tr>"
                                         "<tr><td><p>a</p><p>b</p><p>c</p></td><td>d</td></tr></table><p>After.</p>"));
    const PageMap Sheets =
        build_page_map(*Rows, 0.0, line_span(block_reading(*Rows, QStringLiteral("a"))).second + 1.0);
    EXPECT_EQ(Sheets.sheet_of_block(block_reading(*Rows, QStringLiteral("First row"))), 0);
    for (const char* Text : {"a", "b", "c", "d"}) {
        EXPECT_EQ(Sheets.sheet_of_block(block_reading(*Rows, QString::fromUtf8(Text))), 1) << Text;
    }
    EXPECT_LT(Sheets.start_of(1), line_span(block_reading(*Rows, QStringLiteral("a"))).first);
    EXPECT_GE(Sheets.start_of(1), line_span(block_reading(*Rows, QStringLiteral("First row"))).second);

    // A row of thirty lines on sheets eight lines high: every line on one sheet, in order.
    QString Cell;
    for (int Line = 1; Line <= 30; ++Line) Cell += QStringLiteral("<p>Line %1</p>").arg(Line);
    const auto Tall =
        column(QStringLiteral("<table border=\"1\"><tr><td>%1</td><td>Beside</td></tr></table>").arg(Cell));
    const auto [FirstTop, FirstBottom] = line_span(block_reading(*Tall, QStringLiteral("Line 1")));
    const double Height = 8 * (line_span(block_reading(*Tall, QStringLiteral("Line 2"))).first - FirstTop);
    const PageMap Broken = build_page_map(*Tall, 0.0, Height);
    EXPECT_GE(Broken.sheet_count(), 4);
    int Previous = 0;
    for (int Line = 1; Line <= 30; ++Line) {
        const QTextBlock Block = block_reading(*Tall, QStringLiteral("Line %1").arg(Line));
        const int Sheet = Broken.sheet_of_block(Block);
        const auto [Top, Bottom] = line_span(Block);
        EXPECT_GE(Sheet, Previous) << Line;
        EXPECT_GE(Top, Broken.start_of(Sheet) - 0.5) << Line;
        EXPECT_LE(Bottom, Broken.start_of(Sheet) + Height + 0.5) << Line;
        Previous = Sheet;
    }
}

// A proposal of headed sections, each with a guide line under its heading, a banner above
// the first and over drafted text in some, paragraphs of many lengths, a table right under a
// guide line, a guide line between a table and its text and one at the end, paged at many
// sheet heights: each printed block stands on the sheet the print (the same text without
// those lines) gives it, and each sheet's slice less its unprinted lines is as tall as the
// print's.
TEST(PageMap, LinesThatNeverPrintTakeNoRoomSoTheSheetsHoldWhatThePrintsHold) {
    // The text opens with a banner.
    QString Shown = QStringLiteral("<p>") + AI_BANNER_PREFIX + QStringLiteral(" \u2014 drafted.</p>");
    QString Printed;
    for (int Section = 1; Section <= 12; ++Section) {
        const QString Heading = QStringLiteral("<h2>Section %1</h2>").arg(Section);
        const QString Guide = QStringLiteral("<p>") + TEMPLATE_GUIDE_PREFIX +
                              QStringLiteral(" \u2014 what section %1 tells the donor.</p>").arg(Section);
        const QString Banner = QStringLiteral("<p>") + AI_BANNER_PREFIX + QStringLiteral(" \u2014 check it.</p>");
        QString Body;
        for (int Paragraph = 1; Paragraph <= 1 + Section % 3; ++Paragraph) {
            Body += QStringLiteral("<p>Text %1.%2 %3</p>")
                        .arg(Section)
                        .arg(Paragraph)
                        .arg(QStringLiteral("word ").repeated(5 + (Section * 7 + Paragraph * 11) % 40));
        }
        const QString Table =
            QStringLiteral("<table border=\"1\"><tr><td>Row %1</td></tr><tr><td>Row %1 again</td></tr></table>")
                .arg(Section);
        const QString Closing = QStringLiteral("<p>Closing %1.</p>").arg(Section);
        if (Section == 5) {
            Body.prepend(Table);  // right under the guide line
        }
        Shown += Heading + Guide + (Section % 4 == 0 ? Banner : QString()) + Body;
        Printed += Heading + Body;
        if (Section == 8) {
            // A guide line between a table and the text after it.
            Shown += Table + Guide + Closing;
            Printed += Table + Closing;
        }
    }
    // A guide line left at the end of the text has the last sheet's room.
    Shown += QStringLiteral("<p>") + TEMPLATE_GUIDE_PREFIX + QStringLiteral(" \u2014 add the annexes.</p>");
    const auto View = column(Shown);
    const auto Print = column(Printed);
    for (double Height = 160.0; Height <= 520.0; Height += 9.0) {
        const PageMap ViewSheets = build_page_map(*View, 0.0, Height);
        const PageMap PrintSheets = build_page_map(*Print, 0.0, Height);
        ASSERT_EQ(ViewSheets.sheet_count(), PrintSheets.sheet_count()) << Height;
        for (QTextBlock Block = Print->begin(); Block.isValid(); Block = Block.next()) {
            if (Block.text().isEmpty()) continue;
            EXPECT_EQ(ViewSheets.sheet_of_block(block_reading(*View, Block.text())), PrintSheets.sheet_of_block(Block))
                << Height << ": " << Block.text().left(20).toStdString();
        }
        ASSERT_EQ(ViewSheets.unprinted().size(), static_cast<std::size_t>(ViewSheets.sheet_count()));
        const std::vector<double>& Unprinted = ViewSheets.unprinted();
        EXPECT_NEAR(std::accumulate(Unprinted.begin(), Unprinted.end(), 0.0),
                    View->size().height() - Print->size().height(), 1.0)
            << Height;
        for (int Sheet = 0; Sheet + 1 < ViewSheets.sheet_count(); ++Sheet) {
            const double Slice = ViewSheets.start_of(Sheet + 1) - ViewSheets.start_of(Sheet);
            const double PrintSlice = PrintSheets.start_of(Sheet + 1) - PrintSheets.start_of(Sheet);
            EXPECT_NEAR(Slice - ViewSheets.unprinted()[static_cast<std::size_t>(Sheet)], PrintSlice, 1.0)
                << Height << ", sheet " << Sheet;
        }
    }
}

// A long table is counted in short steps too: a step of the walk places at most one of its
// rows (the count's turns would otherwise hold the window for the whole table), and the walk
// ends with the sheets the whole build makes, a row taller than a sheet and a break after
// the table among them.
TEST(PageMap, AWalkPlacesALongTableARowAtATimeAndEndsWithTheBuiltSheets) {
    constexpr int ROWS = 60;
    QString Rows;
    for (int Row = 1; Row <= ROWS; ++Row) {
        const QString Answer = Row == 30 ? QStringLiteral("<p>a</p>").repeated(40) : QStringLiteral("<p></p>");
        Rows += QStringLiteral("<tr><td>%1. How does the project reach the villages?</td><td>%2</td></tr>")
                    .arg(Row)
                    .arg(Answer);
    }
    const auto Form =
        column(filler() + QStringLiteral("<table border=\"1\" cellpadding=\"2\" style=\"page-break-after: always\">") +
               Rows + QStringLiteral("</table><p>Signed for the applicant.</p>"));
    const double Height = 12 * line_span(block_reading(*Form, QStringLiteral("Filler 1."))).second;
    const PageMap Built = build_page_map(*Form, 0.0, Height);

    PageMapWalk Walk(*Form, 0.0, Height);
    int Steps = 0;
    while (Walk.step()) ++Steps;
    // The filler, the table's rows, and the blocks around the table.
    EXPECT_GE(Steps, 20 + ROWS);
    EXPECT_EQ(Walk.starts(), Built.starts());
    EXPECT_EQ(Walk.unprinted(), Built.unprinted());
    EXPECT_GT(Built.sheet_count(), 5);
    EXPECT_EQ(Built.sheet_of_block(block_reading(*Form, QStringLiteral("Signed for the applicant."))),
              Built.sheet_count() - 1);
}
