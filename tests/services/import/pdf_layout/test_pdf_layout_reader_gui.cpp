/*
 * Runs the layout reader over generated PDFs and checks the pages, lines, shapes, pictures, fonts
 * and warnings that come back. Three tests share one cached result for the layout sample, while
 * the others do their own read because they need another input or another picture budget. The
 * table tests go a step further, passing a page on to table detection or comparing its lines with
 * a second reader. Heights come back measured up from the bottom of the page, so expected values
 * given from the top are subtracted from the page height.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "services/import/pdf_layout/page_events.h"
#include "services/import/pdf_layout/pdf_layout_reader.h"
#include "services/import/pdf_layout/table_detection.h"
#include "tests/services/import/pdf_layout/layout_samples.h"
#include "tests/support/pdf_fixtures.h"
#include "tests/support/pdf_reader.h"

namespace {

constexpr double PAGE_HEIGHT = 842.0;

const PdfLayoutResult& sample() {
    // The static is built on the first call and then shared, so the PDF is parsed once for all the
    // tests that ask. If the read throws, the static stays unset and the next call tries again.
    static const PdfLayoutResult Result = read_pdf_layout_from_bytes(layout_sample_pdf());
    return Result;
}

}  // namespace

TEST(PdfLayoutReaderOnQtPdf, TextKeepsItsPlaceSizeFaceAndColourUnderTheWritersMatrix) {
    const PdfLayoutResult& Result = sample();
    // QList::at needs an index inside the list, so this has to stop the test before Pages.at(0) is
    // reached.
    ASSERT_EQ(Result.Pages.size(), 2);
    const PdfPageLayout& Page = Result.Pages.at(0);
    EXPECT_NEAR(Page.Width, 595.0, 0.5);
    EXPECT_NEAR(Page.Height, PAGE_HEIGHT, 0.5);
    ASSERT_EQ(Page.Lines.size(), 2);

    const PdfLine& Heading = *Page.Lines.at(0);
    EXPECT_EQ(Heading.Text(), "Annual Report");
    EXPECT_NEAR(Heading.X(), SAMPLE_LEFT, 0.5);
    EXPECT_NEAR(Heading.Y, PAGE_HEIGHT - SAMPLE_HEADING_BASELINE, 0.5);
    // Exact equality works because PointSize rounds to one decimal place; positions are not
    // rounded that way and get half a point of tolerance.
    EXPECT_EQ(Heading.PointSize(), 18.0);
    EXPECT_TRUE(Heading.IsAllBold());
    EXPECT_EQ(Heading.FontFamily(), "DejaVu Sans");
    const QString HeadingKey = Heading.Runs.at(0)->FontKey;
    // The font dictionary's own name, with a subset tag when the writer gives one.
    EXPECT_TRUE(QRegularExpression("^/([A-Z]{6}\\+)?DejaVuSans-Bold$").match(HeadingKey).hasMatch())
        << HeadingKey.toStdString();

    const PdfLine& Body = *Page.Lines.at(1);
    EXPECT_EQ(Body.Text(), "Plain text with a red word.");
    EXPECT_EQ(Body.PointSize(), 11.0);
    EXPECT_NEAR(Body.Y, PAGE_HEIGHT - SAMPLE_BODY_BASELINE, 0.5);
    EXPECT_FALSE(Body.IsAllBold());
    QStringList Colours;
    for (const PdfRunPtr& Run : Body.Runs) {
        Colours.append(Run->Text.trimmed() + "=" + Run->Color);
    }
    EXPECT_TRUE(Colours.contains("red=#ff0000")) << Colours.join(", ").toStdString();
    // The first run must have an empty Color, so its entry stops at the equals sign. An explicit
    // black such as the divider's #000000 would fail here.
    EXPECT_TRUE(Colours.first().endsWith("=")) << Colours.join(", ").toStdString();

    EXPECT_EQ(Result.Pages.at(1).Lines.size(), 1);
    EXPECT_EQ(Result.Pages.at(1).Lines.at(0)->Text(), "Second page");
    EXPECT_EQ(Result.Pages.at(1).Lines.at(0)->PageIndex, 1);
}

TEST(PdfLayoutReaderOnQtPdf, CellsRulesAndPicturesComeOutInPageSpace) {
    const PdfPageLayout& Page = sample().Pages.at(0);
    ASSERT_EQ(Page.Rects.size(), 1);
    const PdfRect& Cell = Page.Rects.at(0);
    EXPECT_NEAR(Cell.X0, SAMPLE_LEFT, 0.5);
    EXPECT_NEAR(Cell.X1, SAMPLE_LEFT + 150, 0.5);
    // Y0 is the lower edge: 842 - 220 = 622 against 842 - 200 = 642 for Y1, a cell 20 points high.
    EXPECT_NEAR(Cell.Y0, PAGE_HEIGHT - 220, 0.5);
    EXPECT_NEAR(Cell.Y1, PAGE_HEIGHT - 200, 0.5);

    ASSERT_EQ(Page.Rules.size(), 1);
    const PdfRule& Divider = Page.Rules.at(0);
    EXPECT_NEAR(Divider.X0, SAMPLE_LEFT, 0.5);
    EXPECT_NEAR(Divider.X1, 523, 0.5);
    EXPECT_NEAR(Divider.Y, PAGE_HEIGHT - SAMPLE_DIVIDER_Y, 0.5);
    EXPECT_DOUBLE_EQ(Divider.Thickness, 0.6);
    EXPECT_EQ(Divider.Color, "#000000");

    // The plain shadow under the photograph is dropped.
    ASSERT_EQ(Page.Images.size(), 1);
    const PdfImage& Photo = Page.Images.at(0);
    EXPECT_NEAR(Photo.X, SAMPLE_LEFT, 0.5);
    // Y is the picture's bottom edge, 842 - 450 = 392, so with a height of 150 its top lies at
    // 542.
    EXPECT_NEAR(Photo.Y, PAGE_HEIGHT - 450, 0.5);
    EXPECT_NEAR(Photo.Width, 200, 0.5);
    EXPECT_NEAR(Photo.Height, 150, 0.5);
    EXPECT_TRUE(Photo.DataUri.startsWith("data:image/"));
    EXPECT_TRUE(sample().Warnings.isEmpty());
}

TEST(PdfLayoutReaderOnQtPdf, EmbeddedFacesComeBackAsTrueTypeUnderTheirKeys) {
    const PdfLayoutResult& Result = sample();
    const QString HeadingKey = Result.Pages.at(0).Lines.at(0)->Runs.at(0)->FontKey;
    ASSERT_TRUE(Result.FontPrograms.contains(HeadingKey));
    EXPECT_EQ(Result.FontPrograms.value(HeadingKey).second, ".ttf");
    EXPECT_TRUE(Result.FontPrograms.value(HeadingKey).first.startsWith(QByteArray::fromHex("00010000")));
}

TEST(PdfLayoutReaderOnQtPdf, ASmallPictureBudgetWarnsOnce) {
    const PdfLayoutResult Result = read_pdf_layout_from_bytes(layout_sample_pdf(), 1);
    // Comparing the whole list fails on a repeated warning as well as on a missing one.
    EXPECT_EQ(Result.Warnings, QList<QString>{PICTURE_BUDGET_WARNING});
    EXPECT_LE(Result.Pages.at(0).Images.size(), 1);
}

TEST(PdfLayoutReaderOnQtPdf, AFileCutInHalfReadsWhatItCanOrFailsWithTheReadersMessage) {
    const QByteArray Whole = layout_sample_pdf();
    // Both outcomes pass: a partial result with at most two pages, or a PdfLayoutError with a
    // usable message. An exception of another type is not caught and fails the test.
    try {
        const PdfLayoutResult Result = read_pdf_layout_from_bytes(Whole.left(Whole.size() / 2));
        EXPECT_LE(Result.Pages.size(), 2);
    } catch (const PdfLayoutError& Error) {
        EXPECT_FALSE(Error.message().isEmpty());
        EXPECT_NE(Error.message(), "encrypted");
    }
}

TEST(PdfLayoutReaderOnQtPdf, ABoxedAndAStripedTableComeBackWithHeaderRows) {
    const PdfLayoutResult Result = read_pdf_layout_from_bytes(table_sample_pdf());
    ASSERT_EQ(Result.Pages.size(), 1);
    const QList<PdfTable> Tables = detect_tables(Result.Pages.at(0));
    ASSERT_EQ(Tables.size(), 2);
    // Each string is one row with its cells joined by a bar, header row first. The boxed or
    // striped look must not change the order, so the Item table is expected at index 0.
    const QList<QStringList> Expected = {{"Item|Qty|Cost", "Tents|12|4,800", "Water|40|1,200", "Seeds|9|300"},
                                         {"Region|Team|Budget", "North|4|20,000", "South|6|31,000", "East|2|9,500"}};
    for (int Index = 0; Index < 2; ++Index) {
        const PdfTable& Table = Tables.at(Index);
        EXPECT_EQ(table_texts(Table), Expected.at(Index));
        EXPECT_TRUE(Table.HasHeaderRow);
        // Edges include both outer sides, so three columns have four.
        EXPECT_EQ(Table.ColumnEdges.size(), 4);
    }
}

TEST(PdfLayoutReaderOnQtPdf, LinesAgreeWithMuPdfsStructuredText) {
    // MuPDF's structured text (what mutool draw -F stext prints) as the oracle: every line
    // read here is one of its lines, starting at its left edge with the baseline inside its box.
    QTemporaryDir Folder;
    const QString Path = Folder.filePath(QStringLiteral("tables.pdf"));
    QFile File(Path);
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    File.write(table_sample_pdf());
    // Closing flushes the buffered bytes, which must be on disk before either reader opens the
    // path.
    File.close();
    const PdfDocumentText Oracle = read_pdf(Path);
    ASSERT_TRUE(Oracle.Error.isEmpty());
    const PdfPageLayout Page = read_pdf_layout(Path).Pages.at(0);
    // With no lines the loop below would pass without comparing anything.
    ASSERT_FALSE(Page.Lines.isEmpty());
    for (const PdfLinePtr& Line : Page.Lines) {
        // The oracle's boxes count downwards from the top of the page, so the baseline is flipped
        // before the comparison.
        const double Top = Page.Height - Line->Y;
        bool Found = false;
        for (const PdfTextLine& Theirs : Oracle.Pages.at(0).Lines) {
            // A prefix is enough, since a line read here may run on past the oracle's line;
            // simplified() evens out differences in white space.
            if (std::abs(Theirs.Box.left() - Line->X()) <= 0.5 && Theirs.Box.top() <= Top &&
                Top <= Theirs.Box.bottom() && Line->Text().simplified().startsWith(Theirs.Text.simplified())) {
                Found = true;
            }
        }
        EXPECT_TRUE(Found) << Line->Text().toStdString();
    }
}
