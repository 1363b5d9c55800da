/*
 * Exports sample proposals to Word and reads the resulting XML back with XPath, to check the rows
 * of the Contents and the pasted pictures. The first test builds the document in memory and
 * compares its page numbers with those counted on the print copy. The others write a real file
 * into a home folder of their own; one has it laid out by the office program and compares the
 * Contents with the pages the headings land on, and the rest look up pictures, descriptions and
 * the crash log.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextDocument>

#include "models/proposal.h"
#include "platform/crash_logger.h"
#include "services/document/print_layout.h"
#include "services/document/proposal_document.h"
#include "services/document/template_document.h"
#include "services/exporters/docx_exporter.h"
#include "tests/support/docx_reader.h"
#include "tests/support/export_sample.h"
#include "tests/support/external_tool.h"
#include "tests/support/pdf_reader.h"
#include "tests/support/temp_home.h"

namespace {

// Must not be among the sample's headings: the tests rely on this name standing in the Contents
// alone.
const QString GONE_HEADING = QStringLiteral("6. Annexes");

// The sample proposal whose Contents also names a heading the text no longer holds.
Proposal sample_with_a_gone_heading() {
    Proposal Record = export_sample_proposal();
    // Swaps the whole table for one with an extra row. If the table's HTML didn't occur in the
    // text word for word, nothing would be replaced, and the row count checked later would be one
    // short.
    Record.ContentHtml.replace(contents_table_html(export_sample_headings()),
                               contents_table_html(export_sample_headings() << GONE_HEADING));
    return Record;
}

// The Contents numbers the export copy itself gives, row by row.
QStringList copy_numbers(const Proposal& Record) {
    const std::unique_ptr<QTextDocument> Copy = build_print_document(Record);
    // Writes the page numbers into the copy's own Contents table, so it has to run before the
    // blocks are walked.
    docx_exporter::_number_contents_page(*Copy, Record);
    for (const DocumentBlock& Block : walk_document_blocks(*Copy)) {
        // Finds the Contents by the first heading in its first cell, which skips the budget table.
        // value(0) gives an empty text for a row without cells, where an index would fail.
        if (Block.Kind != QLatin1String("table") || Block.TableRows.isEmpty() ||
            !Block.TableRows.first().value(0).contains(export_sample_headings().first())) {
            continue;
        }
        QStringList Numbers;
        // The number is in the last cell. The zero-width space has to be removed by name, as
        // trimmed() doesn't treat it as white space.
        for (const QStringList& Row : Block.TableRows) Numbers << QString(Row.last()).remove(QChar(0x200B)).trimmed();
        return Numbers;
    }
    // An empty list makes the caller's size check stop the test before any number is looked up by
    // index.
    return {};
}

// XPath 1.0 has no escape inside a literal, so the text may hold apostrophes but no double quote.
QString xpath_literal(const QString& Text) {
    return u'"' + Text + u'"';
}

// One name serves both as the image writer's format and, in lower case, as the type in the URL, so
// "PNG" becomes "image/png".
QString png_data_url(const QImage& Image, const char* Format = "PNG") {
    QByteArray Bytes;
    QBuffer Buffer(&Bytes);
    Buffer.open(QIODevice::WriteOnly);
    Image.save(&Buffer, Format);
    return QStringLiteral("data:image/%1;base64,").arg(QString::fromLatin1(Format).toLower()) +
           QString::fromLatin1(Bytes.toBase64());
}

// A log that can't be opened reads as empty, so a check for an entry fails plainly instead of
// ending the test run.
QString crash_log_text() {
    QFile Log(crash_log_file());
    return Log.open(QIODevice::ReadOnly) ? QString::fromUtf8(Log.readAll()) : QString();
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Contents rows refer to their headings.

TEST(DocxContents, EachRowIsAPageReferenceToItsHeadingsBookmark) {
    const Proposal Record = sample_with_a_gone_heading();
    const QStringList Numbers = copy_numbers(Record);
    // One number cell for each heading plus the row of the gone one. It stops the test on failure
    // because the loop below takes numbers by index.
    ASSERT_EQ(Numbers.size(), export_sample_headings().size() + 1);
    const std::unique_ptr<WordDocument> Output = build_docx(Record);
    XmlQuery Body(Output->Main.get());

    QStringList Marks;
    for (qsizetype I = 0; I < export_sample_headings().size(); ++I) {
        const QString Heading = export_sample_headings().at(I);
        SCOPED_TRACE(Heading.toStdString());
        // The style sets the heading apart from its Contents row, which starts with the same
        // words.
        const QString HeadingParagraph =
            QStringLiteral("//w:body/w:p[w:pPr/w:pStyle/@w:val='Heading1'][normalize-space(.)=%1]")
                .arg(xpath_literal(Heading));
        ASSERT_EQ(Body.count(HeadingParagraph), 1);
        // The bookmark spans the heading's text and is closed inside the same paragraph.
        const QString Mark = Body.text(QStringLiteral("string(%1/w:bookmarkStart/@w:name)").arg(HeadingParagraph));
        const QString Id = Body.text(QStringLiteral("string(%1/w:bookmarkStart/@w:id)").arg(HeadingParagraph));
        EXPECT_FALSE(Mark.isEmpty());
        // Exactly one text run may follow the bookmark's start, so the heading isn't split into
        // pieces.
        EXPECT_EQ(Body.count(QStringLiteral("%1/w:bookmarkStart/following-sibling::w:r[w:t]").arg(HeadingParagraph)),
                  1);
        // Start and end are paired by id alone, so the same id must close the bookmark.
        EXPECT_EQ(Body.text(QStringLiteral("string(%1/w:bookmarkEnd/@w:id)").arg(HeadingParagraph)), Id);
        Marks << Mark;

        // Its Contents row: the name, a tab to a right-aligned dot leader at the text width,
        // then PAGEREF to the bookmark with the export copy's number as the shown result.
        const QString Row = QStringLiteral(
                                "//w:body/w:p[w:pPr/w:tabs/w:tab[@w:val='right'][@w:leader='dot']]"
                                "[starts-with(normalize-space(.), %1)]")
                                .arg(xpath_literal(Heading));
        // The row is matched by how it starts, because its text goes on after the name with the
        // field's instruction and the number.
        ASSERT_EQ(Body.count(Row), 1);
        EXPECT_EQ(Body.text(QStringLiteral("string(%1/w:pPr/w:tabs/w:tab/@w:pos)").arg(Row)),
                  QString::number(Output->text_width_twips()));
        // The \h switch makes the number a link to the bookmark as well.
        EXPECT_EQ(Body.text(QStringLiteral("normalize-space(%1/w:r/w:instrText)").arg(Row)),
                  QStringLiteral("PAGEREF %1 \\h").arg(Mark));
        // A field's shown result lies between "separate" and "end", so the order matters: the next
        // check reads the first run after "separate" as the number.
        EXPECT_EQ(Body.texts(QStringLiteral("%1/w:r/w:fldChar/@w:fldCharType").arg(Row)),
                  (QStringList{"begin", "separate", "end"}));
        EXPECT_EQ(Body.text(QStringLiteral("string(%1/w:r[w:fldChar/@w:fldCharType='separate']"
                                           "/following-sibling::w:r[1]/w:t)")
                                .arg(Row)),
                  Numbers.at(I));
        EXPECT_EQ(Body.count(QStringLiteral("%1/w:r/w:tab").arg(Row)), 1);
    }
    // Two headings sharing a bookmark name would send both rows to one page. A set drops
    // duplicates, so equal sizes prove that the names differ.
    EXPECT_EQ(Marks.size(), QSet<QString>(Marks.begin(), Marks.end()).size()) << Marks.join(u' ').toStdString();
    // As many bookmarks with this prefix as headings means that the gone row has left none behind.
    EXPECT_EQ(Body.count(QStringLiteral("//w:bookmarkStart[starts-with(@w:name, 'tm_h')]")), Marks.size());

    // A row whose heading is gone keeps its name, with neither a number nor a reference.
    const QString Gone = QStringLiteral("//w:body/w:p[normalize-space(.)=%1]").arg(xpath_literal(GONE_HEADING));
    // Compared in full, not by its start, so even a stray number after the name would fail here.
    ASSERT_EQ(Body.count(Gone), 1);
    EXPECT_EQ(Body.count(Gone + QStringLiteral("/w:r/w:tab")), 0);
    EXPECT_EQ(Body.count(Gone + QStringLiteral("/w:r/w:instrText")), 0);
    // The Contents is no longer a table: the budget's is the only one.
    EXPECT_EQ(Body.count(QStringLiteral("//w:tbl")), 1);
}

// Each test writes into its own home folder.
class DocxFiles : public TempHomeTest {};

TEST_F(DocxFiles, LibreOfficeListsEveryHeadingOnThePageItPrintsItOn) {
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty()) GTEST_SKIP() << "soffice is not installed";
    // Short paragraphs make the reader's line height and paragraph spacing add up, so a
    // number counted on any other layout than the reader's goes wrong within a few pages.
    Proposal Record = export_sample_proposal();
    QString Lines;
    // Forty one-line paragraphs go in front of each heading but the first, pushing the later ones
    // onto further pages where small differences in line height add up.
    for (int I = 1; I <= 40; ++I) Lines += QStringLiteral("<p>Village %1 has its own water committee.</p>").arg(I);
    for (const QString& Heading : export_sample_headings().mid(1)) {
        const QString Tag = QStringLiteral("<h1>") + Heading.toHtmlEscaped() + QStringLiteral("</h1>");
        Record.ContentHtml.replace(Tag, Lines + Tag);
    }
    const QDir Folder(home());
    const QString Path = Folder.filePath(QStringLiteral("proposal.docx"));
    DocxExporter().export_proposal(Record, Path);
    const PdfDocumentText Read = read_office_rendering(Path, Folder.path());
    ASSERT_TRUE(Read.Error.isEmpty()) << Read.Error.toStdString();
    ASSERT_GT(Read.Pages.size(), 4);

    // Sheet 0 is the cover and carries no number; sheet 1, the Contents, is page 1.
    const PdfPage& Contents = Read.Pages.at(1);
    static const QRegularExpression TRAILING_NUMBER(QStringLiteral("(\\d+)\\s*$"));
    for (const QString& Heading : export_sample_headings()) {
        SCOPED_TRACE(Heading.toStdString());
        int Sheet = -1;
        // Starts after the cover and the Contents, which names each heading too, and stops at the
        // first sheet that has the heading as a whole line.
        for (qsizetype I = 2; I < Read.Pages.size() && Sheet < 0; ++I) {
            for (const PdfTextLine& Line : Read.Pages.at(I).Lines) {
                if (Line.Text.trimmed() == Heading) Sheet = static_cast<int>(I);
            }
        }
        ASSERT_GE(Sheet, 2) << "heading not printed as its own line";
        const QList<PdfTextLine> Rows = Contents.lines_containing(Heading);
        ASSERT_EQ(Rows.size(), 1) << Contents.text().toStdString();
        // The row's number may come out as its own line at the same height.
        QString RowText;
        for (const PdfTextLine& Line : Contents.Lines) {
            // Gathers everything printed at the row's height, within 3 units, so that name and
            // number come together again.
            if (std::abs(Line.Box.center().y() - Rows.first().Box.center().y()) < 3.0) RowText += Line.Text + u' ';
        }
        // Anchored at the end of the row, so the digit that opens a numbered heading isn't taken
        // for the page.
        const QRegularExpressionMatch Number = TRAILING_NUMBER.match(RowText);
        ASSERT_TRUE(Number.hasMatch()) << RowText.toStdString();
        // Sheets count from 0 with the unnumbered cover first, so index and printed number agree:
        // a heading on sheet 5 must show 5.
        EXPECT_EQ(Number.captured(1).toInt(), Sheet) << RowText.toStdString();
    }
}

// ---------------------------------------------------------------------------------------
// Pasted pictures.

// A picture's description for readers using assistive technology is its alt text, else
// the caption printed under it; a picture with neither has none, and no other line is taken
// for a caption.
TEST_F(DocxFiles, APicturesDescriptionIsItsAltTextElseItsCaption) {
    QImage Picture(120, 60, QImage::Format_RGB32);
    Picture.fill(Qt::darkBlue);
    const QString Url = png_data_url(Picture);
    Proposal Record;
    Record.Title = QStringLiteral("Pictures");
    // All three pictures share one URL and differ only in alt text and in the line below, so any
    // difference in description comes from those.
    Record.ContentHtml = QStringLiteral(
                             "<html><body><h1>Our Work</h1>"
                             "<p><img src=\"%1\" width=\"120\"></p>"
                             "<p><i>Figure 3: Women's self-help group meeting, Barmer, March 2025</i></p>"
                             "<p><img src=\"%1\" width=\"120\" alt=\"Borehole at Kibera\"></p>"
                             "<p><i>Figure 4: the caption of a picture with alt text</i></p>"
                             "<p><img src=\"%1\" width=\"120\"></p>"
                             "<p>Plain words after a picture are no caption.</p></body></html>")
                             .arg(Url);
    const QString Path = QDir(home()).filePath(QStringLiteral("described.docx"));
    DocxExporter().export_proposal(Record, Path);
    XmlQuery Body(docx_part(Path, QStringLiteral("word/document.xml")));
    ASSERT_EQ(Body.count(QStringLiteral("//wp:inline")), 3);
    EXPECT_EQ(Body.text(QStringLiteral("string((//wp:inline)[1]/wp:docPr/@descr)")),
              "Figure 3: Women's self-help group meeting, Barmer, March 2025");
    EXPECT_EQ(Body.text(QStringLiteral("string((//wp:inline)[2]/wp:docPr/@descr)")), "Borehole at Kibera");
    // Counts the attribute itself, so an empty description would fail too.
    EXPECT_EQ(Body.count(QStringLiteral("(//wp:inline)[3]/wp:docPr/@descr")), 0);
}

TEST_F(DocxFiles, APastedPictureIsEmbeddedAndABrokenOneLeavesAVisibleNote) {
    QImage Picture(240, 120, QImage::Format_RGB32);
    Picture.fill(Qt::darkGreen);
    const QString Broken = QStringLiteral("data:image/png;base64,iVBORw0KGgo=");
    Proposal Record;
    Record.Title = QStringLiteral("Pictures");
    // The good picture is 240 pixels wide but shown at 480, which keeps stored size and shown size
    // apart in the checks below.
    Record.ContentHtml =
        QStringLiteral(
            "<html><body><h1>Site</h1><p>Before <img src=\"%1\" width=\"480\" alt=\"The well &amp; pump\"> after.</p>"
            "<p>Map <img src=\"%2\" width=\"96\"> here.</p></body></html>")
            .arg(png_data_url(Picture), Broken);
    const QString Path = QDir(home()).filePath(QStringLiteral("pictures.docx"));
    DocxExporter().export_proposal(Record, Path);

    XmlQuery Body(docx_part(Path, QStringLiteral("word/document.xml")));
    XmlQuery Rels(docx_part(Path, QStringLiteral("word/_rels/document.xml.rels")));
    ASSERT_EQ(Body.count(QStringLiteral("//w:drawing")), 1);
    // Follows the chain a reader follows: the drawing names a relationship, the relationship names
    // a file, and that file holds the picture.
    const QString RelId = Body.text(QStringLiteral("string(//w:p[contains(., 'Before')]//a:blip/@r:embed)"));
    const QString Target = Rels.text(QStringLiteral("string(//rel:Relationship[@Id='%1']/@Target)").arg(RelId));
    ASSERT_TRUE(Target.startsWith(QLatin1String("media/"))) << Target.toStdString();
    const QImage Stored = QImage::fromData(docx_part(Path, QStringLiteral("word/") + Target));
    // The picture is stored with its own 240 by 120 pixels, not enlarged to the shown size.
    EXPECT_EQ(Stored.size(), Picture.size());
    // 480 pixels at 96 dpi are five inches.
    EXPECT_EQ(Body.text(QStringLiteral("string(//wp:inline/wp:extent/@cx)")), "4572000");
    // The height isn't given in the HTML and follows from the shape: 480 × 120 / 240 = 240 pixels,
    // or 2.5 inches of 914,400 units each.
    EXPECT_EQ(Body.text(QStringLiteral("string(//wp:inline/wp:extent/@cy)")), "2286000");
    // Its alt text is its description.
    EXPECT_EQ(Body.text(QStringLiteral("string(//wp:inline/wp:docPr/@descr)")), "The well & pump");

    // The note stands exactly where the picture was, with the words on both sides kept.
    EXPECT_EQ(Body.text(QStringLiteral("normalize-space(//w:p[contains(., 'Map')])")),
              "Map [picture could not be exported] here.");
    // The export carries on past the broken picture, and the log keeps a trace of it beside the
    // note in the document.
    EXPECT_TRUE(crash_log_text().contains(QStringLiteral("picture left out"))) << crash_log_text().toStdString();
}
