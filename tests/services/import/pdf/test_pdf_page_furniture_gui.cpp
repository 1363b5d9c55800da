/*
 * Follows two PDFs from page layout to import blocks and checks the stages on the way. A proposal
 * printed by LibreOffice is read into pages, loses its running lines and strip rules, and only
 * then becomes blocks; a small fixture PDF shows that a shaded table cut by a page break comes
 * back whole. The running lines have to go first, because that step edits the same page list from
 * which the blocks and pictures are read afterwards.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <QStandardPaths>

#include "models/proposal.h"
#include "services/document/template_document.h"
#include "services/exporters/docx_exporter.h"
#include "services/import/pdf/pdf_page_assembly.h"
#include "services/import/pdf/proposal_import_pdf_blocks.h"
#include "services/import/pdf/proposal_import_pdf_furniture.h"
#include "services/import/pdf_layout/pdf_layout_reader.h"
#include "tests/services/import/pdf/ten_page_proposal.h"
#include "tests/support/external_tool.h"
#include "tests/support/pdf_fixtures.h"
#include "tests/support/temp_home.h"

using namespace proposal_import;

namespace {

QList<Block> of_kind(const QList<Block>& Blocks, const char* Kind) {
    QList<Block> Found;
    std::copy_if(Blocks.cbegin(), Blocks.cend(), std::back_inserter(Found),
                 [&](const Block& Item) { return Item.Kind == QLatin1String(Kind); });
    return Found;
}

class PdfPageFurnitureFromWord : public TempHomeTest {};

// A table's cells without the span of each cell's own look around its markup.
QList<QStringList> without_looks(QList<QStringList> Rows) {
    // Anchored at both ends, so only a span around the whole cell is peeled off: 150 inside one
    // styled span becomes plain 150, bold tags within the span stay, and a cell with no outer span
    // is left as it was.
    static const QRegularExpression LOOK(QStringLiteral(R"re(^<span style="[^"]*">(.*)</span>$)re"));
    for (QStringList& Row : Rows) {
        for (QString& Cell : Row) {
            const QRegularExpressionMatch Match = LOOK.match(Cell);
            if (Match.hasMatch()) {
                Cell = Match.captured(1);
            }
        }
    }
    return Rows;
}

}  // namespace

TEST_F(PdfPageFurnitureFromWord, ATenPageProposalPrintedByLibreOfficeKeepsItsFurnitureTablesAndPictures) {
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty()) GTEST_SKIP() << "soffice is not installed";
    QString Error;
    const QString Pdf = soffice_printed_ten_page_proposal(home(), &Error);
    ASSERT_TRUE(Error.isEmpty()) << Error.toStdString();
    PdfLayoutResult Layout = read_pdf_layout(Pdf);
    // A reference into Layout, not a copy: what the furniture step takes out is gone for the later
    // calls as well.
    QList<PdfPageLayout>& Pages = Layout.Pages;
    ASSERT_EQ(Pages.size(), 11);

    const PageFurniture Furniture = _extract_running_lines(Pages);
    EXPECT_EQ(Furniture.HeaderText.toStdString(), "Community Water Project");
    // The numbers that change from page to page come back as placeholders, which lets one text
    // stand for the whole run of footers.
    EXPECT_EQ(Furniture.FooterText.toStdString(), "Page {page} of {pages}");
    EXPECT_EQ(Furniture.ShowPageNumbers, false);
    const PdfMargins Margins = _pdf_margins(Pages, Furniture);
    // Compared without a tolerance, so the margin has to arrive as exactly the double 2.54, which
    // is one inch or 72 pt.
    EXPECT_EQ(Margins.MarginLeftCm, 2.54);
    EXPECT_EQ(Margins.MarginRightCm, 2.54);

    // The year stands on a cover line of its own. A bare number like that must not be taken for a
    // page number and removed with the furniture.
    QStringList CoverTexts;
    for (const PdfLinePtr& Line : Pages[0].Lines) {
        CoverTexts.append(Line->Text().trimmed());
    }
    EXPECT_TRUE(CoverTexts.contains("2024")) << CoverTexts.join(" | ").toStdString();
    for (const PdfPageLayout& Page : Pages) {
        for (const PdfLinePtr& Line : Page.Lines) {
            EXPECT_FALSE(Line->Text().contains("Community Water Project") || Line->Text().startsWith("Page "))
                << Line->Text().toStdString();
        }
        // The grey strip rules go; the table's black rules stay.
        for (const PdfRule& Rule : Page.Rules) {
            EXPECT_EQ(Rule.Color, "#000000") << "page " << Page.Index + 1;
        }
    }

    // The body as the importer assembles it from the pages left after the furniture went.
    const QList<Block> Blocks = _pages_to_blocks(Pages, {});
    const QList<Block> Tables = of_kind(Blocks, "table");
    ASSERT_EQ(Tables.size(), 3);
    EXPECT_EQ(Tables[0].TableStyle, "leader");
    EXPECT_EQ(Tables[0].PlainText.split('\n'), QStringList({"1. Summary 2", "2. The need 3", "3. Activities 4",
                                                            "4. Budget 7", "5. Monitoring 8", "6. Sustainability 10"}));
    // Every row of the long table comes through in order under its header row, one table
    // over its two pages: its ruled borders hold the rows on both.
    const QList<QStringList> LongRows = without_looks(Tables[1].Rows);
    // One header row and the rows for items 1 to 40. The assertion stops the test before the row
    // lookups below could run past the end.
    ASSERT_EQ(LongRows.size(), 41);
    EXPECT_TRUE(Tables[1].HasHeaderRow);
    // Header cells still carry inline markup with a space before the closing tag, so the tag is
    // removed together with that space.
    EXPECT_EQ(QString(LongRows.first().join(u'|')).remove(QRegularExpression(QStringLiteral(" ?<[^>]*>"))),
              QStringLiteral("Item|Month|Cost"));
    EXPECT_EQ(LongRows.at(1), QStringList({"Item 1", "Month 2", "150"}));
    EXPECT_EQ(LongRows.last(), QStringList({"Item 40", "Month 5", "6000"}));
    // The table without borders is read under its header line, the row with an empty cell
    // among its rows and in its place.
    EXPECT_EQ(without_looks(Tables[2].Rows), (QList<QStringList>{{"Region", "Team", "Cost"},
                                                                 {"North", "Wells", "4800"},
                                                                 {"West", "Tanks", "700"},
                                                                 {"South", "", "1200"},
                                                                 {"East", "Pumps", "900"}}));

    const QList<PdfImageRow> Rows = _image_rows(Pages[0].Images);
    // Three pictures side by side count as one row, and that row becomes a single block with three
    // sizes.
    ASSERT_EQ(Rows.size(), 1);
    const Block Pictures = _pdf_image_block(Rows.first());
    ASSERT_EQ(Pictures.ImageSizes.size(), 3);
    for (const ImageSize& Size : Pictures.ImageSizes) {
        EXPECT_EQ(Size, ImageSize(194, 145, 0));
    }
}

// Reads its PDF from bytes made by a fixture, so unlike the test above it does not depend on
// soffice.
TEST(PdfTablesOverAPageBreak, AShadedTableSplitOverTwoPagesJoinsUnderItsHeaderRow) {
    QList<PdfPageLayout> Pages = read_pdf_layout_from_bytes(split_table_pdf()).Pages;
    ASSERT_EQ(Pages.size(), 2);
    const QList<Block> Blocks = _pages_to_blocks(Pages, {});
    QStringList Kinds;
    for (const Block& Item : Blocks) {
        Kinds.append(Item.Kind);
    }
    // One table between the two paragraphs: the part on the second page neither starts a table of
    // its own nor turns into text.
    EXPECT_EQ(Kinds.join(" | ").toStdString(), "paragraph | table | paragraph");
    const QList<Block> Tables = of_kind(Blocks, "table");
    ASSERT_EQ(Tables.size(), 1);
    EXPECT_TRUE(Tables[0].HasHeaderRow);
    // The cells are filled 99 pt wide, a point apart.
    EXPECT_EQ(Tables[0].ColumnKey.toStdString(), "72|171|271|371");
    // The first cell of each row is enough to show the order across the break, with the header row
    // appearing once, at the top.
    QStringList Firsts;
    for (const QStringList& Row : without_looks(Tables[0].Rows)) {
        Firsts.append(Row.value(0));
    }
    EXPECT_EQ(Firsts.join(" | ").toStdString(), "<b>Region </b> | North | South | East | West | Coast | Hills");
    // Every cell keeps the fill it stands on, on both pages.
    EXPECT_EQ(Tables[0].CellFills, QList<QStringList>(7, QStringList(3, QStringLiteral("#dce6f0"))));
    // A joined table belongs to the page on which it starts, while the paragraph after it keeps
    // page 2.
    EXPECT_EQ(Tables[0].SourcePage, 1);
    EXPECT_FALSE(Blocks.last().PageBreakBefore) << "the page went on with the table";
    EXPECT_EQ(Blocks.last().SourcePage, 2);
}
