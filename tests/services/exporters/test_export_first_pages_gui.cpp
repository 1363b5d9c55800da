#include <gtest/gtest.h>
#include <QBuffer>
#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextFrame>
#include <cmath>

#include "models/proposal.h"
#include "services/document/contents_fit.h"
#include "services/document/cover_fit.h"
#include "services/document/print_layout.h"
#include "services/document/template_document.h"
#include "services/exporters/docx_exporter.h"
#include "services/exporters/pdf_exporter.h"
#include "tests/support/docx_reader.h"
#include "tests/support/external_tool.h"
#include "tests/support/pdf_reader.h"
#include "tests/support/printed_and_laid_out.h"

// The cover and the Contents page of an export: the cover fills page 1 and the Contents
// page fits page 2 in the export copy, in the PDF and in the Word file, as in the editor.

namespace {

constexpr int CONTENTS_ROWS = 30;
constexpr double A4_HEIGHT_PT = 297.0 / 25.4 * 72.0;
constexpr double CM_PT = 72.0 / 2.54;

QStringList section_headings() {
    QStringList Headings;
    for (int Index = 1; Index <= CONTENTS_ROWS; ++Index) {
        Headings.append(QStringLiteral("%1. Water committee work, part %1").arg(Index));
    }
    return Headings;
}

// The text as the editor holds it (its own 11-point type), read from Html.
std::unique_ptr<QTextDocument> editor_text(const QString& Html) {
    auto Editor = std::make_unique<QTextDocument>();
    QFont Font(QStringLiteral("DejaVu Sans"));
    Font.setPointSizeF(11.0);
    Editor->setDefaultFont(Font);
    Editor->setHtml(Html);
    return Editor;
}

// A short three-line cover, a Contents page of 30 rows and 30 short sections, stored as the
// editor leaves it: first pages settled at the editor's own 11-point type.
Proposal first_pages_proposal() {
    Proposal Record;
    Record.Title = QStringLiteral("Clean Water for Twelve Villages");
    Record.DonorName = QStringLiteral("Rural Water Fund");
    Record.HeaderText = QStringLiteral("{title}\t{donor}");
    Record.FooterText = QStringLiteral("Asha Foundation");
    Record.ShowPageNumbers = true;
    const QStringList Headings = section_headings();
    QString Html = QStringLiteral(
        "<p align=\"center\"><span style=\"font-size:28pt;\">Clean Water for Twelve Villages</span></p>"
        "<p align=\"center\">A proposal to the Rural Water Fund</p>"
        "<p align=\"center\">Asha Foundation, Pune</p>"
        "<h1 style=\"page-break-before:always;\">Contents</h1>");
    Html += contents_table_html(Headings);
    for (qsizetype Index = 0; Index < Headings.size(); ++Index) {
        Html += (Index == 0 ? QStringLiteral("<h1 style=\"page-break-before:always;\">") : QStringLiteral("<h1>")) +
                Headings.at(Index) +
                QStringLiteral("</h1><p>The committee meets every week to check the accounts and plan repairs.</p>");
    }
    const std::unique_ptr<QTextDocument> Editor = editor_text(Html);
    settle_first_pages(*Editor, export_content_size(Record));
    Record.ContentHtml = Editor->toHtml();
    return Record;
}

// The first sheet from From with a line that reads Text, or (a Contents row written as a
// line with its dotted leader and number) begins with it.
int page_with_line(const PdfDocumentText& Pdf, const QString& Text, int From = 0) {
    for (int Index = From; Index < Pdf.Pages.size(); ++Index) {
        for (const PdfTextLine& Line : Pdf.Pages[Index].Lines) {
            const QString Trimmed = Line.Text.trimmed();
            if (Trimmed == Text || (Trimmed.startsWith(Text) && Trimmed.contains(QStringLiteral("...")))) {
                return Index;
            }
        }
    }
    return -1;
}

// The lowest text on the sheet, as a share of the content band (from the top margin and
// header strip down to the footer strip).
double cover_fill(const PdfPage& Cover, const Proposal& Record) {
    const auto [HeaderPt, FooterPt] = header_footer_heights_pt(Record);
    const double Top = Record.MarginTopCm * CM_PT + HeaderPt;
    const double ContentPt = A4_HEIGHT_PT - (Record.MarginTopCm + Record.MarginBottomCm) * CM_PT - HeaderPt - FooterPt;
    double Bottom = Top;
    for (const PdfTextLine& Line : Cover.Lines) {
        Bottom = std::max(Bottom, Line.Box.bottom());
    }
    return (Bottom - Top) / ContentPt;
}

// The Contents page alone on sheet 1, every row on it, the first section on sheet 2 and
// each row's number the printed number of its heading's sheet.
void expect_first_pages_printed(const PdfDocumentText& Pdf, bool ChecksNumbers) {
    ASSERT_GE(Pdf.Pages.size(), 4);
    const QStringList Headings = section_headings();
    EXPECT_EQ(page_with_line(Pdf, QStringLiteral("Contents")), 1);
    for (const QString& Heading : Headings) {
        EXPECT_EQ(page_with_line(Pdf, Heading), 1) << "Contents row " << Heading.toStdString();
    }
    EXPECT_EQ(page_with_line(Pdf, Headings.first(), 2), 2) << "the first section opens the page after the Contents";
    if (!ChecksNumbers) {
        return;
    }
    const PdfPage& Contents = Pdf.Pages[1];
    for (const QString& Heading : {Headings.first(), Headings.last()}) {
        const QList<PdfTextLine> Rows = Contents.lines_containing(Heading);
        ASSERT_FALSE(Rows.isEmpty());
        QString Number;
        for (const PdfTextLine& Line : Contents.Lines) {
            if (Line.Text.trimmed().toInt() > 0 && qAbs(Line.Box.center().y() - Rows.first().Box.center().y()) < 3.0) {
                Number = Line.Text.trimmed();
            }
        }
        EXPECT_EQ(Number, QString::number(page_with_line(Pdf, Heading, 2))) << Heading.toStdString();
    }
}

}  // namespace

TEST(ExportFirstPages, TheExportCopyFillsTheCoverAndFitsTheContents) {
    const Proposal Record = first_pages_proposal();
    const QSizeF Size = export_content_size(Record);
    const std::unique_ptr<QTextDocument> Copy = build_print_document(Record);
    const double Cover = cover_height_px(*Copy, Size.width());
    EXPECT_GE(Cover, FILL_MIN_RATIO * Size.height());
    EXPECT_LE(Cover, FIT_SAFETY * Size.height() + 0.5);
    EXPECT_LE(contents_height_px(*Copy, Size.width()), FIT_SAFETY * Size.height());
    // Settled already: a second settling has nothing to do.
    EXPECT_FALSE(settle_first_pages(*Copy, Size).IsChanged());
}

// A title page of one line, as many Word files have it, settled in the editor and stored:
// the printed copy's title is the size the writer sees (it grew by half again).
TEST(ExportFirstPages, ACoverOfOneLinePrintsAtTheSizeTheEditorShows) {
    Proposal Record;
    Record.Title = QStringLiteral("Clean Water for Twelve Villages");
    const std::unique_ptr<QTextDocument> Editor =
        editor_text(QStringLiteral("<p><span style=\"font-size:16pt;\">Clean Water for Twelve Villages</span></p>"
                                   "<h1 style=\"page-break-before:always;\">1. Summary</h1>"
                                   "<p>The committee meets every week to check the accounts.</p>"));
    ASSERT_TRUE(settle_first_pages(*Editor, export_content_size(Record)).IsCoverFitted);
    const auto title_size = [](QTextDocument& Document) {
        QTextCursor Cursor(&Document);
        Cursor.setPosition(1);
        return Cursor.charFormat().fontPointSize();
    };
    const double Shown = title_size(*Editor);
    ASSERT_GT(Shown, 16.0);
    Record.ContentHtml = Editor->toHtml();
    const std::unique_ptr<QTextDocument> Copy = build_print_document(Record);
    EXPECT_DOUBLE_EQ(title_size(*Copy), Shown);
}

TEST(ExportFirstPages, ThePdfPrintsTheSettledFirstPages) {
    const Proposal Record = first_pages_proposal();
    QTemporaryDir Folder;
    const QString File = Folder.filePath(QStringLiteral("proposal.pdf"));
    PdfExporter().export_proposal(Record, File);
    const PdfDocumentText Pdf = read_pdf(File);
    ASSERT_TRUE(Pdf.Error.isEmpty()) << Pdf.Error.toStdString();
    ASSERT_FALSE(Pdf.Pages.isEmpty());
    EXPECT_GE(cover_fill(Pdf.Pages[0], Record), 0.85) << Pdf.Pages[0].text().toStdString();
    expect_first_pages_printed(Pdf, true);
}

// A cover too tall for its page, of a thin banner over a tall photograph, shrinks in the
// editor and again in the PDF: each picture keeps its own proportions, the banner stopping
// where its height would go under the smallest side a picture is given.
TEST(ExportFirstPages, AShrunkCoverKeepsEachPicturesProportions) {
    const auto picture = [](int Width, int Height) {
        QImage Image(Width, Height, QImage::Format_RGB32);
        Image.fill(QColor(0x2a, 0x7a, 0xb0));
        QByteArray Bytes;
        QBuffer Buffer(&Bytes);
        Buffer.open(QIODevice::WriteOnly);
        Image.save(&Buffer, "PNG");
        return QStringLiteral("<p align=\"center\"><img src=\"data:image/png;base64,") +
               QString::fromLatin1(Bytes.toBase64()) + QStringLiteral("\" width=\"600\"></p>");
    };
    Proposal Record;
    Record.Title = QStringLiteral("Clean Water for Twelve Villages");
    Record.PreserveSourceFormatting = true;
    const std::unique_ptr<QTextDocument> Editor = editor_text(
        QStringLiteral("<p align=\"center\">Clean Water for Twelve Villages</p>") + picture(1200, 40) +
        picture(600, 1400) +
        QStringLiteral("<p align=\"center\">Asha Foundation, Pune</p>"
                       "<h1 style=\"page-break-before:always;\">Summary</h1><p>Wells for 4,200 people.</p>"));
    settle_first_pages(*Editor, export_content_size(Record));
    Record.ContentHtml = Editor->toHtml();
    QTemporaryDir Folder;
    const QString File = Folder.filePath(QStringLiteral("cover.pdf"));
    PdfExporter().export_proposal(Record, File);
    const PdfDocumentText Pdf = read_pdf(File);
    ASSERT_FALSE(Pdf.Pages.isEmpty()) << Pdf.Error.toStdString();
    ASSERT_EQ(Pdf.Pages.first().Pictures.size(), 2);
    for (const PdfPicture& Each : Pdf.Pages.first().Pictures) {
        const double Own = double(Each.Pixels.width()) / Each.Pixels.height();
        EXPECT_NEAR(Each.Box.width() / Each.Box.height(), Own, Own * 0.02)
            << Each.Pixels.width() << "x" << Each.Pixels.height() << " drawn " << Each.Box.width() << " by "
            << Each.Box.height();
    }
}

TEST(ExportFirstPages, TheWordFileCarriesTheCoverSpreadAndTheContentsSizes) {
    const Proposal Record = first_pages_proposal();
    const QSizeF Size = export_content_size(Record);
    const std::unique_ptr<WordDocument> Output = build_docx(Record);
    XmlQuery Doc(Output->Main.get());

    // The cover's paragraphs (all before the Contents heading) after the first are pushed
    // down by the spread: together by most of the page that the three lines leave free.
    const QString CoverParagraphs = QStringLiteral("//w:body/w:p[following::w:p[.='Contents']]");
    ASSERT_EQ(Doc.count(CoverParagraphs), 3);
    double SpreadPx = 0.0;
    for (int Index = 2; Index <= 3; ++Index) {
        const double Before =
            Doc.text(QStringLiteral("string((%1)[%2]/w:pPr/w:spacing/@w:before)").arg(CoverParagraphs).arg(Index))
                .toDouble();
        EXPECT_GT(Before, 0.0) << "cover paragraph " << Index;
        SpreadPx += Before / 20.0 * 96.0 / 72.0;
    }
    EXPECT_GE(SpreadPx, 0.4 * Size.height());

    // Every Contents row (a paragraph with a dotted tab to its page number) prints at the
    // shrunk size of the export copy, not at the body's 12 points; its height is the copy's
    // shrunk cell padding and its line, without the Normal style's space after.
    const QString Rows = QStringLiteral("//w:body/w:p[w:pPr/w:tabs/w:tab/@w:leader='dot']");
    ASSERT_EQ(Doc.count(Rows), CONTENTS_ROWS);
    const QStringList Sizes = Doc.texts(Rows + QStringLiteral("//w:r/w:rPr/w:sz/@w:val"));
    ASSERT_GE(Sizes.size(), CONTENTS_ROWS);
    for (const QString& HalfPoints : Sizes) {
        EXPECT_LT(HalfPoints.toInt(), 24);
        EXPECT_GE(HalfPoints.toInt(), int(MIN_CONTENTS_POINT_SIZE * 2));
    }
    for (const char* Side : {"before", "after"}) {
        const QStringList Spacing = Doc.texts(Rows + QStringLiteral("/w:pPr/w:spacing/@w:") + QLatin1String(Side));
        EXPECT_EQ(Spacing.size(), CONTENTS_ROWS) << Side;
        for (const QString& Twips : Spacing) {
            EXPECT_LT(Twips.toInt(), 45) << Side;  // under the template's 3 px
        }
    }
}

TEST(ExportFirstPages, LibreOfficeLaysTheWordFileOutOnTheSamePages) {
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty()) GTEST_SKIP() << "soffice is not installed";
    const Proposal Record = first_pages_proposal();
    QTemporaryDir Folder;
    const QString Path = Folder.filePath(QStringLiteral("proposal.docx"));
    DocxExporter().export_proposal(Record, Path);
    const PdfDocumentText Pdf = read_office_rendering(Path, Folder.path());
    ASSERT_TRUE(Pdf.Error.isEmpty()) << Pdf.Error.toStdString();
    ASSERT_FALSE(Pdf.Pages.isEmpty());
    EXPECT_GE(cover_fill(Pdf.Pages[0], Record), 0.8) << Pdf.Pages[0].text().toStdString();
    expect_first_pages_printed(Pdf, false);
}

// The Contents page in LibreOffice's layout of the Word file: its rows as far apart as the
// PDF's. Each row is a table row in the page and the PDF, with its cell's padding above and
// below its line; in the Word file a paragraph, whose space after and the next one's space
// before a word processor lets overlap.
TEST(ExportFirstPages, TheContentsRowsStandInTheWordFileAsFarApartAsInThePdf) {
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty()) GTEST_SKIP() << "soffice is not installed";
    const Proposal Record = first_pages_proposal();
    QTemporaryDir Folder;
    const auto [Pdf, Office] = printed_and_laid_out(Record, Folder);
    ASSERT_TRUE(Pdf.Error.isEmpty() && Office.Error.isEmpty()) << Pdf.Error.toStdString() << Office.Error.toStdString();
    ASSERT_GE(Pdf.Pages.size(), 2);
    ASSERT_GE(Office.Pages.size(), 2);
    const QStringList Headings = section_headings();
    const auto span = [&Headings](const PdfPage& Contents) {
        double First = std::nan(""), Last = std::nan("");
        for (const PdfTextLine& Line : Contents.Lines) {
            const QString Text = Line.Text.trimmed();
            if (Text.startsWith(Headings.first())) First = Line.Box.top();
            if (Text.startsWith(Headings.last())) Last = Line.Box.top();
        }
        return Last - First;
    };
    const double Printed = span(Pdf.Pages[1]);
    ASSERT_GT(Printed, 0.0) << Pdf.Pages[1].text().toStdString();
    EXPECT_NEAR(span(Office.Pages[1]), Printed, 1.5) << Office.Pages[1].text().toStdString();
}

// A cover of a title, a table of details and a last line, as a template's cover is, settled
// in the editor: the page sets what follows the table below the table's space below, and the
// Word file spaces the line so, which LibreOffice lays out as far below the table as the PDF.
TEST(ExportFirstPages, TheLineAfterACoversTableStandsInTheWordFileWhereThePdfPrintsIt) {
    Proposal Record;
    Record.Title = QStringLiteral("Clean Water for Twelve Villages");
    const std::unique_ptr<QTextDocument> Editor = editor_text(
        QStringLiteral("<p align=\"center\"><span style=\"font-size:24pt;\">Clean Water for Twelve Villages</span></p>"
                       "<table border=\"1\" cellpadding=\"4\"><tr><td>Submitted to</td><td>Rural Water Fund</td></tr>"
                       "<tr><td>Submitted by</td><td>Asha Foundation</td></tr></table>"
                       "<p align=\"center\">January 2027</p>"
                       "<h1 style=\"page-break-before:always;\">1. Summary</h1>"
                       "<p>The committee meets every week to check the accounts.</p>"));
    ASSERT_TRUE(settle_first_pages(*Editor, export_content_size(Record)).IsCoverFitted);
    Record.ContentHtml = Editor->toHtml();

    // The spread's share below the table stands in the Word file's space before the line.
    const std::unique_ptr<QTextDocument> Copy = build_print_document(Record);
    const QList<QTextFrame*> Frames = Copy->rootFrame()->childFrames();
    ASSERT_FALSE(Frames.isEmpty());
    const double BelowTablePx = Frames.first()->frameFormat().bottomMargin();
    EXPECT_GT(BelowTablePx, 50.0);
    const std::unique_ptr<WordDocument> Output = build_docx(Record);
    XmlQuery Doc(Output->Main.get());
    const double BeforePx =
        Doc.text(QStringLiteral("string(//w:body/w:p[.='January 2027']/w:pPr/w:spacing/@w:before)")).toDouble() / 20.0 *
        96.0 / 72.0;
    EXPECT_GE(BeforePx, BelowTablePx);

    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty()) GTEST_SKIP() << "soffice is not installed";
    QTemporaryDir Folder;
    const auto [Pdf, Office] = printed_and_laid_out(Record, Folder);
    ASSERT_TRUE(Pdf.Error.isEmpty() && Office.Error.isEmpty()) << Pdf.Error.toStdString() << Office.Error.toStdString();
    ASSERT_FALSE(Pdf.Pages.isEmpty() || Office.Pages.isEmpty());
    // From the table's last row down to the line, as far on LibreOffice's page as on the PDF's.
    const auto distance = [](const PdfPage& Page) {
        const QList<PdfTextLine> Row = Page.lines_containing(QStringLiteral("Asha Foundation"));
        const QList<PdfTextLine> Line = Page.lines_containing(QStringLiteral("January 2027"));
        return Row.isEmpty() || Line.isEmpty() ? -1.0 : Line.first().Box.top() - Row.first().Box.bottom();
    };
    const double Printed = distance(Pdf.Pages[0]);
    ASSERT_GT(Printed, 0.0) << Pdf.Pages[0].text().toStdString();
    EXPECT_NEAR(distance(Office.Pages[0]), Printed, 12.0) << Office.Pages[0].text().toStdString();
    EXPECT_EQ(page_with_line(Office, QStringLiteral("1. Summary")), 1);
    // And the table stands as far below the title: Qt sets a table right below the lines of
    // the paragraph before it, without that paragraph's space below.
    const auto title_to_table = [](const PdfPage& Page) {
        // The title's last line, however it wraps.
        const QList<PdfTextLine> Title = Page.lines_containing(QStringLiteral("Villages"));
        const QList<PdfTextLine> Row = Page.lines_containing(QStringLiteral("Submitted to"));
        return Title.isEmpty() || Row.isEmpty() ? -1.0 : Row.first().Box.top() - Title.last().Box.bottom();
    };
    ASSERT_GT(title_to_table(Pdf.Pages[0]), 0.0) << Pdf.Pages[0].text().toStdString();
    EXPECT_NEAR(title_to_table(Office.Pages[0]), title_to_table(Pdf.Pages[0]), 4.25);
}

// A cover's table of details, each cell a small label over its value, settled in the editor:
// the Word file gives each paragraph of a cell the size the PDF prints it at.
TEST(ExportFirstPages, EachParagraphOfACoverTableCellKeepsItsOwnSizeInTheWordFile) {
    Proposal Record;
    Record.Title = QStringLiteral("Clean Water for Twelve Villages");
    const auto cell = [](const QString& Label, const QString& Value) {
        return QStringLiteral(
                   "<td><p><span style=\"font-size:8pt;\">%1</span></p>"
                   "<p><span style=\"font-size:14pt;\">%2</span></p></td>")
            .arg(Label, Value);
    };
    const std::unique_ptr<QTextDocument> Editor =
        editor_text(QStringLiteral("<p><span style=\"font-size:24pt;\">Clean Water for Twelve Villages</span></p>"
                                   "<table><tr>") +
                    cell(QStringLiteral("Submitted to"), QStringLiteral("Rural Water Fund")) +
                    cell(QStringLiteral("Submitted by"), QStringLiteral("Asha Foundation")) +
                    QStringLiteral("</tr></table><h1 style=\"page-break-before:always;\">1. Summary</h1>"
                                   "<p>The committee meets every week to check the accounts.</p>"));
    ASSERT_TRUE(settle_first_pages(*Editor, export_content_size(Record)).IsCoverFitted);
    Record.ContentHtml = Editor->toHtml();

    const std::unique_ptr<QTextDocument> Copy = build_print_document(Record);
    const auto printed_size = [&Copy](const QString& Text) {
        for (QTextBlock Block = Copy->begin(); Block.isValid(); Block = Block.next()) {
            if (Block.text() == Text) {
                return Block.begin().fragment().charFormat().fontPointSize();
            }
        }
        return 0.0;
    };
    const std::unique_ptr<WordDocument> Output = build_docx(Record);
    XmlQuery Doc(Output->Main.get());
    for (const QString& Text : {QStringLiteral("Submitted to"), QStringLiteral("Rural Water Fund"),
                                QStringLiteral("Submitted by"), QStringLiteral("Asha Foundation")}) {
        const double Printed = printed_size(Text);
        ASSERT_GT(Printed, 0.0) << Text.toStdString();
        const double Written =
            Doc.text(QStringLiteral("string(//w:tc/w:p[.='%1']/w:r[1]/w:rPr/w:sz/@w:val)").arg(Text)).toDouble() / 2.0;
        EXPECT_NEAR(Written, Printed, 0.5) << Text.toStdString();
    }
    EXPECT_GT(printed_size(QStringLiteral("Rural Water Fund")), printed_size(QStringLiteral("Submitted to")));
}
