/*
 * Checks how a printed PDF is turned back into proposal blocks. One test exports a made-up
 * proposal to DOCX, has soffice print it and reads the pages; the other reads a ready-made PDF
 * from bytes. Both send each page through page_blocks and let _joined_across_page join a table
 * that runs on from the page before. In the first test the running lines have to come out of the
 * pages before that, or the header and footer would turn up among the blocks.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QStandardPaths>

#include "models/proposal.h"
#include "services/document/template_document.h"
#include "services/exporters/docx_exporter.h"
#include "services/import/proposal_import_pdf_blocks.h"
#include "services/import/proposal_import_pdf_furniture.h"
#include "services/pdf_layout_reader/pdf_layout_reader.h"
#include "services/pdf_layout_reader/table_detection.h"
#include "tests/support/external_tool.h"
#include "tests/support/pdf_fixtures.h"
#include "tests/support/temp_home.h"

using namespace proposal_import;

namespace {

// Gives a plain PNG of 120 by 90 pixels as a data URI, so the HTML carries its pictures itself.
// The 4:3 shape matters to the picture sizes expected at the end of the long test.
QString photo(QColor Color) {
    QImage Image(120, 90, QImage::Format_RGB32);
    Image.fill(Color);
    QByteArray Bytes;
    QBuffer Buffer(&Bytes);
    Buffer.open(QIODevice::WriteOnly);
    Image.save(&Buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(Bytes.toBase64());
}

// Paragraphs of about three lines whose words differ from one paragraph to the next, so no
// line of the body repeats at the foot of several pages.
QString paragraphs(int Count, const QString& Topic) {
    const QStringList Words = {"villages", "pumps", "committees", "accounts", "repairs",  "season",
                               "wells",    "tanks", "training",   "schools",  "families", "rainfall"};
    // Static, so each section goes on where the last one stopped instead of starting with the same
    // paragraphs again.
    static int Seed = 0;
    QString Html;
    for (int Index = 0; Index < Count; ++Index) {
        QStringList Sentence = {Topic};
        for (int Word = 0; Word < 26; ++Word) {
            // Seed sets both the first word and the step. Seed 0 takes words 0, 1, 2 (villages,
            // pumps, committees); Seed 1 starts at 5 and steps by 2 (season, tanks, schools). The
            // pair of start and step comes round again only after 84 seeds, and the proposal uses
            // 37.
            Sentence.append(Words[(Seed * 5 + Word * (Seed % 7 + 1)) % Words.size()]);
        }
        ++Seed;
        Html += QStringLiteral("<p>") + Sentence.join(QLatin1Char(' ')) + QStringLiteral(".</p>");
    }
    return Html;
}

// A cover with three photographs in a row and the year; a contents page; sections of text;
// a table long enough to run over a page break; a borderless table one of whose rows leaves
// its middle cell empty. Header, footer ("Page N of 10", the cover not counted) and their
// grey strip rules on every page but the cover: eleven pages in all.
Proposal ten_page_proposal() {
    const QStringList Headings = {QStringLiteral("1. Summary"),    QStringLiteral("2. The need"),
                                  QStringLiteral("3. Activities"), QStringLiteral("4. Budget"),
                                  QStringLiteral("5. Monitoring"), QStringLiteral("6. Sustainability")};
    // Written by hand in the footer's numbering, where the contents page is page 1. The month
    // table fills pages 5 and 6, so Budget is on 7. If a section grows or shrinks over a page,
    // these numbers, the page count and the expected contents lines must change with it.
    const QStringList ContentsPages = {"2", "3", "4", "7", "8", "10"};
    QString Html = QStringLiteral("<p>");
    for (const QColor& Color : {QColor(200, 60, 60), QColor(60, 160, 60), QColor(60, 60, 200)}) {
        Html += QStringLiteral("<img src=\"") + photo(Color) + QStringLiteral("\" width=\"140\"> ");
    }
    Html += QStringLiteral("</p><p style=\"font-size:20pt\">Clean Water for Twelve Villages</p><p>2024</p>");
    Html += QStringLiteral("<h1 style=\"page-break-before:always\">Contents</h1><table border=\"0\" width=\"100%\">");
    for (qsizetype Index = 0; Index < Headings.size(); ++Index) {
        Html += QStringLiteral("<tr><td>%1</td><td align=\"right\">%2</td></tr>")
                    .arg(Headings[Index], ContentsPages[Index]);
    }
    Html += QStringLiteral("</table>");
    // Adds straight to Html, so the order of the calls is the order of the pages. mid(3) cuts the
    // number off a heading: "1. Summary" gives the topic "Summary".
    const auto section = [&](int Index, int Paragraphs) {
        Html += QStringLiteral("<h1 style=\"page-break-before:always\">") + Headings[Index] + QStringLiteral("</h1>") +
                paragraphs(Paragraphs, Headings[Index].mid(3));
    };
    section(0, 6);
    section(1, 6);
    section(2, 4);
    Html += QStringLiteral(
        "<p style=\"page-break-before:always\">Items by month</p>"
        "<table border=\"1\" cellpadding=\"4\" width=\"100%\"><tr><th>Item</th><th>Month</th>"
        "<th>Cost</th></tr>");
    // The month stays between 1 and 12. Row 1 gives month 2 and cost 150; row 40 gives 40 % 12 + 1
    // = 5 and 6000, the two rows the test looks up.
    for (int Row = 1; Row <= 40; ++Row) {
        Html += QStringLiteral("<tr><td>Item %1</td><td>Month %2</td><td>%3</td></tr>")
                    .arg(Row)
                    .arg(Row % 12 + 1)
                    .arg(Row * 150);
    }
    Html += QStringLiteral("</table>");
    section(3, 3);
    Html += QStringLiteral(
        "<table border=\"0\" cellpadding=\"4\" width=\"100%\"><tr><td>Region</td><td>Team</td><td>Cost</td></tr>"
        "<tr><td>North</td><td>Wells</td><td>4800</td></tr><tr><td>West</td><td>Tanks</td><td>700</td></tr>"
        "<tr><td>South</td><td></td><td>1200</td></tr><tr><td>East</td><td>Pumps</td><td>900</td></tr></table>");
    section(4, 12);
    section(5, 6);
    Proposal Record;
    Record.Title = QStringLiteral("Clean Water for Twelve Villages");
    Record.HeaderText = QStringLiteral("Community Water Project");
    Record.FooterText = QString();
    // With the footer text empty, the page number is all that the footer prints. It is read back
    // as footer text with a {page} mark in it, and ShowPageNumbers is then expected to be false.
    Record.ShowPageNumbers = true;
    Record.MarginLeftCm = 2.54;
    Record.MarginRightCm = 2.54;
    Record.ContentHtml = QStringLiteral("<html><body>") + Html + QStringLiteral("</body></html>");
    return Record;
}

// The page's blocks top to bottom as the assembly makes them from these steps: tables where
// they stand, contents entries, and every other line outside a table as a paragraph.
QList<Block> page_blocks(const PdfPageLayout& Page) {
    const QList<PdfTable> Tables = detect_tables(Page);
    QList<std::pair<double, Block>> Placed;
    for (const PdfTable& Table : Tables) {
        Placed.append({Table.Top, _pdf_table_block(Table, {})});
    }
    for (const PdfLinePtr& Line : Page.Lines) {
        // The table's block already holds this text; without the skip it would come out a second
        // time as paragraphs.
        if (std::any_of(Tables.cbegin(), Tables.cend(),
                        [&](const PdfTable& Table) { return _line_inside_table(Line, Table); })) {
            continue;
        }
        const std::optional<Block> Entry = _leader_block(*Line, {});
        Placed.append({Line->Y, Entry
                                    ? *Entry
                                    : Block{.Kind = QStringLiteral("paragraph"), .PlainText = Line->Text().trimmed()}});
    }
    // Heights count from the foot of the page, so the larger one comes first. The stable sort
    // keeps a table ahead of a line at the same height, and lines at one height in the page's own
    // order.
    std::stable_sort(Placed.begin(), Placed.end(), [](const auto& A, const auto& B) { return A.first > B.first; });
    QList<Block> Blocks;
    for (const auto& [Top, Item] : Placed) {
        Blocks.append(Item);
    }
    return Blocks;
}

// Keeps the order of the blocks, so the tests can pick tables by their place in the document.
QList<Block> of_kind(const QList<Block>& Blocks, const char* Kind) {
    QList<Block> Found;
    std::copy_if(Blocks.cbegin(), Blocks.cend(), std::back_inserter(Found),
                 [&](const Block& Item) { return Item.Kind == QLatin1String(Kind); });
    return Found;
}

class PdfPageFurnitureFromWord : public TempHomeTest {};

}  // namespace

TEST_F(PdfPageFurnitureFromWord, ATenPageProposalPrintedByLibreOfficeKeepsItsFurnitureTablesAndPictures) {
    // The printing needs LibreOffice, so a machine without it skips the test rather than failing
    // it.
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty()) GTEST_SKIP() << "soffice is not installed";
    const QDir Folder(home());
    const QString Docx = Folder.filePath(QStringLiteral("proposal.docx"));
    DocxExporter().export_proposal(ten_page_proposal(), Docx);
    QString Error;
    const QString Pdf = soffice_convert(Docx, QStringLiteral("pdf"), Folder.path(), Folder.path(), &Error);
    ASSERT_TRUE(Error.isEmpty()) << Error.toStdString();
    PdfLayoutResult Layout = read_pdf_layout(Pdf);
    // A reference, so what _extract_running_lines takes out of the pages is gone for every later
    // step that reads them.
    QList<PdfPageLayout>& Pages = Layout.Pages;
    // An assert, because the cover is read by index below.
    ASSERT_EQ(Pages.size(), 11);

    const PageFurniture Furniture = _extract_running_lines(Pages);
    EXPECT_EQ(Furniture.HeaderText.toStdString(), "Community Water Project");
    EXPECT_EQ(Furniture.FooterText.toStdString(), "Page {page} of 10");
    EXPECT_EQ(Furniture.ShowPageNumbers, false);
    const PdfMargins Margins = _pdf_margins(Pages, Furniture);
    EXPECT_EQ(Margins.MarginLeftCm, 2.54);
    EXPECT_EQ(Margins.MarginRightCm, 2.54);

    // The year stands alone on its line, as a bare page number might, and must not be taken away
    // with the furniture.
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

    QList<Block> Blocks;
    for (const PdfPageLayout& Page : Pages) {
        const qsizetype PageStart = Blocks.size();
        Blocks.append(page_blocks(Page));
        // The page's blocks must be in the list before the join is tried, since PageStart points
        // at the first of them. The size check keeps a page without blocks from being indexed past
        // the end. Only a page whose first block did not join the one before gets a page break.
        if (Page.Index > 0 && Blocks.size() > PageStart && !_joined_across_page(Blocks, PageStart)) {
            Blocks[PageStart].PageBreakBefore = true;
        }
    }
    // page_blocks makes a block of each contents line; here they become one table. This has to
    // come before the tables are picked out, as the contents are expected to be the first.
    Blocks = _merge_leader_rows(Blocks);
    const QList<Block> Tables = of_kind(Blocks, "table");
    ASSERT_GE(Tables.size(), 3);
    EXPECT_EQ(Tables[0].TableStyle, "leader");
    EXPECT_EQ(Tables[0].PlainText.split('\n'), QStringList({"1. Summary 2", "2. The need 3", "3. Activities 4",
                                                            "4. Budget 7", "5. Monitoring 8", "6. Sustainability 10"}));
    EXPECT_EQ(Tables[1].Rows.size(), 40) << "the table's two parts joined";
    EXPECT_EQ(Tables[1].Rows.first(), QStringList({"Item 1", "Month 2", "150"}));
    EXPECT_EQ(Tables[1].Rows.last(), QStringList({"Item 40", "Month 5", "6000"}));
    // The table ends above the row with the gap, so East is missing here as well as South.
    EXPECT_EQ(Tables[2].Rows,
              (QList<QStringList>{{"Region", "Team", "Cost"}, {"North", "Wells", "4800"}, {"West", "Tanks", "700"}}));
    // The row with an empty cell is no row of the table, and its text is not lost.
    QStringList Texts;
    for (const Block& Item : Blocks) {
        Texts.append(Item.PlainText);
    }
    EXPECT_TRUE(Texts.contains("South 1200")) << Texts.join(" | ").toStdString();

    const QList<PdfImageRow> Rows = _image_rows(Pages[0].Images);
    ASSERT_EQ(Rows.size(), 1);
    const Block Pictures = _pdf_image_block(Rows.first());
    ASSERT_EQ(Pictures.ImageSizes.size(), 3);
    for (const ImageSize& Size : Pictures.ImageSizes) {
        // The sizes keep the photographs' shape: 195 * 90 / 120 is 146.25, so 146.
        EXPECT_EQ(Size, ImageSize(195, 146, 0));
    }
}

TEST(PdfTablesOverAPageBreak, AShadedTableSplitOverTwoPagesJoinsUnderItsHeaderRow) {
    QList<Block> Blocks;
    for (const PdfPageLayout& Page : read_pdf_layout_from_bytes(split_table_pdf()).Pages) {
        const qsizetype PageStart = Blocks.size();
        Blocks.append(page_blocks(Page));
        if (Page.Index > 0 && Blocks.size() > PageStart && !_joined_across_page(Blocks, PageStart)) {
            Blocks[PageStart].PageBreakBefore = true;
        }
    }
    QStringList Kinds;
    for (const Block& Item : Blocks) {
        Kinds.append(Item.Kind);
    }
    // Had the halves not joined, there would be two tables between the paragraphs.
    EXPECT_EQ(Kinds, QStringList({"paragraph", "table", "paragraph"}));
    const QList<Block> Tables = of_kind(Blocks, "table");
    ASSERT_EQ(Tables.size(), 1);
    EXPECT_TRUE(Tables[0].HasHeaderRow);
    // The cells are filled 99 pt wide, a point apart.
    EXPECT_EQ(Tables[0].ColumnKey.toStdString(), "72|171|271|371");
    QStringList Firsts;
    for (const QStringList& Row : Tables[0].Rows) {
        // value(0) gives an empty string for a row without cells, where an index would be out of
        // range.
        Firsts.append(Row.value(0));
    }
    EXPECT_EQ(Firsts.join(" | ").toStdString(), "<b>Region </b> | North | South | East | West | Coast | Hills");
    EXPECT_FALSE(Blocks.last().PageBreakBefore) << "the page went on with the table";
}
