#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTextDocument>

#include "services/document/print_layout.h"
#include "services/exporters/export_factory.h"
#include "services/exporters/pdf_exporter.h"
#include "tests/support/export_sample.h"
#include "tests/support/pdf_reader.h"

namespace {

constexpr double A4_WIDTH_PT = 210.0 / 25.4 * 72.0;
constexpr double A4_HEIGHT_PT = 297.0 / 25.4 * 72.0;
constexpr double CM_PT = 72.0 / 2.54;

QByteArray read_bytes(const QString& Path) {
    QFile File(Path);
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
}

// The index of the first page at or after From holding a line that is exactly Text.
int page_with_line(const PdfDocumentText& Pdf, const QString& Text, int From) {
    for (int Index = From; Index < Pdf.Pages.size(); ++Index) {
        for (const PdfTextLine& Line : Pdf.Pages[Index].Lines) {
            if (Line.Text.trimmed() == Text) {
                return Index;
            }
        }
    }
    return -1;
}

// The digits printed on the same row as the line that is exactly Text.
QString number_beside(const PdfPage& Page, const QString& Text) {
    for (const PdfTextLine& Row : Page.Lines) {
        if (Row.Text.trimmed() != Text) {
            continue;
        }
        for (const PdfTextLine& Line : Page.Lines) {
            const QString Digits = Line.Text.trimmed();
            if (!Digits.isEmpty() && Digits.toInt() > 0 && qAbs(Line.Box.center().y() - Row.Box.center().y()) < 3.0) {
                return Digits;
            }
        }
    }
    return QStringLiteral("(none)");
}

// Whether the sheet, rendered at Dpi, shows a horizontal rule within a point of YPt that
// runs unbroken from LeftPt to RightPt.
bool has_rule(const QImage& Sheet, double Dpi, double YPt, double LeftPt, double RightPt) {
    const double Scale = Dpi / 72.0;
    for (int Y = static_cast<int>((YPt - 1.0) * Scale); Y <= static_cast<int>((YPt + 1.0) * Scale); ++Y) {
        bool IsUnbroken = Y >= 0 && Y < Sheet.height();
        for (int X = static_cast<int>(LeftPt * Scale); IsUnbroken && X <= static_cast<int>(RightPt * Scale); ++X) {
            IsUnbroken = qGray(Sheet.pixel(X, Y)) < 245;
        }
        if (IsUnbroken) {
            return true;
        }
    }
    return false;
}

class PdfExport : public ::testing::Test {
protected:
    QTemporaryDir _dir;
    QString path(const QString& Name) const { return _dir.filePath(Name); }
    QStringList leftovers() const { return QDir(_dir.path()).entryList({QStringLiteral("*.part")}, QDir::Files); }
};

}  // namespace

TEST_F(PdfExport, CoverContentsAndStripsAsPrinted) {
    Proposal Record = export_sample_proposal();
    // Four different margins, so each can only come from its own field.
    const QMarginsF MarginsPt(2.0 * CM_PT, 1.5 * CM_PT, 2.7 * CM_PT, 3.0 * CM_PT);
    Record.MarginLeftCm = 2.0;
    Record.MarginTopCm = 1.5;
    Record.MarginRightCm = 2.7;
    Record.MarginBottomCm = 3.0;
    const QString File = path(QStringLiteral("proposal.pdf"));
    PdfExporter().export_proposal(Record, File);
    const PdfDocumentText Pdf = read_pdf(File);
    ASSERT_TRUE(Pdf.Error.isEmpty()) << Pdf.Error.toStdString();
    const int Sheets = static_cast<int>(Pdf.Pages.size());
    ASSERT_GE(Sheets, 5);
    for (const PdfPage& Page : Pdf.Pages) {
        EXPECT_NEAR(Page.SizePt.width(), A4_WIDTH_PT, 0.5);
        EXPECT_NEAR(Page.SizePt.height(), A4_HEIGHT_PT, 0.5);
    }

    // The cover: its own text (the title grown to fill the page, over two lines) and no
    // strip text at all.
    const PdfPage& Cover = Pdf.Pages[0];
    EXPECT_TRUE(Cover.text().contains(QStringLiteral("Clean Water for")));
    EXPECT_TRUE(Cover.lines_containing(QStringLiteral("Page ")).isEmpty()) << Cover.text().toStdString();
    // Only the cover's own lines: no header title or donor, no footer text.
    EXPECT_EQ(Cover.lines_containing(QStringLiteral("Clean Water for")).size(), 1);
    EXPECT_EQ(Cover.lines_containing(QStringLiteral("Rural Water Fund")).size(), 1);
    EXPECT_EQ(Cover.lines_containing(QStringLiteral("Asha Foundation")).size(), 1);
    EXPECT_FALSE(Cover.text().contains(QStringLiteral("AI-generated")));

    // Every later sheet is numbered after the cover and carries both strips inside its own
    // margins: the header (title at the left, donor at the right) in the band under the top
    // margin, the footer (text at the left, number at the right) in the band over the
    // bottom one, and every line between the left and right margins.
    const double Right = A4_WIDTH_PT - MarginsPt.right();
    const double HeaderMiddle = MarginsPt.top() + 0.75 * HEADER_HEIGHT_PT / 2;
    const double FooterMiddle = A4_HEIGHT_PT - MarginsPt.bottom() - 0.75 * FOOTER_HEIGHT_PT / 2;
    const struct {
        const char* Name;
        QString Text;
        bool AtLeft;
        double Middle;
    } Strips[] = {
        {"header title", Record.Title, true, HeaderMiddle},
        {"header donor", Record.DonorName, false, HeaderMiddle},
        {"footer text", Record.FooterText, true, FooterMiddle},
        {"page number", QStringLiteral("Page "), false, FooterMiddle},
    };
    for (int Index = 1; Index < Sheets; ++Index) {
        const PdfPage& Page = Pdf.Pages[Index];
        const QString Label = QStringLiteral("Page %1 of %2").arg(Index).arg(Sheets - 1);
        EXPECT_EQ(Page.lines_containing(Label).size(), 1) << Index << ": " << Page.text().toStdString();
        for (const auto& Strip : Strips) {
            const QList<PdfTextLine> Found = Page.lines_containing(Strip.Text);
            ASSERT_EQ(Found.size(), 1) << Strip.Name << " on sheet " << Index << ":\n" << Page.text().toStdString();
            const QRectF& Box = Found[0].Box;
            if (Strip.AtLeft) {
                EXPECT_NEAR(Box.left(), MarginsPt.left(), 2.0) << Strip.Name << " on sheet " << Index;
            } else {
                EXPECT_NEAR(Box.right(), Right, 3.0) << Strip.Name << " on sheet " << Index;
            }
            EXPECT_NEAR(Box.center().y(), Strip.Middle, 5.0) << Strip.Name << " on sheet " << Index;
        }
        for (const PdfTextLine& Line : Page.Lines) {
            EXPECT_GE(Line.Box.left(), MarginsPt.left() - 1.0) << Line.Text.toStdString() << " on sheet " << Index;
            EXPECT_LE(Line.Box.right(), Right + 1.0) << Line.Text.toStdString() << " on sheet " << Index;
        }
    }
    EXPECT_FALSE(Pdf.Pages[2].text().contains(QStringLiteral("AI-generated")));
    // The rules under the header and over the footer span the text width; the cover has
    // neither.
    const double HeaderRule = MarginsPt.top() + 0.85 * HEADER_HEIGHT_PT;
    const double FooterRule = A4_HEIGHT_PT - MarginsPt.bottom() - 0.8 * FOOTER_HEIGHT_PT;
    constexpr double DPI = 150.0;
    for (int Index : {0, 1}) {
        const QImage Sheet = render_pdf_page(File, Index, DPI);
        ASSERT_FALSE(Sheet.isNull());
        for (const double Y : {HeaderRule, FooterRule}) {
            EXPECT_EQ(has_rule(Sheet, DPI, Y, MarginsPt.left() + 1.0, Right - 1.0), Index != 0) << Index << " " << Y;
        }
    }

    // Each Contents number is the printed number of the page that holds its heading.
    const PdfPage& Contents = Pdf.Pages[1];
    for (const QString& Heading : export_sample_headings()) {
        const int HeadingPage = page_with_line(Pdf, Heading, 2);
        ASSERT_GE(HeadingPage, 2) << Heading.toStdString();
        EXPECT_EQ(number_beside(Contents, Heading), QString::number(HeadingPage)) << Heading.toStdString();
    }
    // The sections do not all open their own pages, so the numbers are not simply 1, 2, 3.
    EXPECT_EQ(page_with_line(Pdf, export_sample_headings()[1], 2), page_with_line(Pdf, export_sample_headings()[0], 2));

    // The body text starts at the left margin too.
    double BodyLeft = A4_WIDTH_PT;
    for (const PdfTextLine& Line : Pdf.Pages[2].Lines) {
        if (std::abs(Line.Box.center().y() - HeaderMiddle) > 5.0 &&
            std::abs(Line.Box.center().y() - FooterMiddle) > 5.0) {
            BodyLeft = std::min(BodyLeft, Line.Box.left());
        }
    }
    EXPECT_NEAR(BodyLeft, MarginsPt.left(), 2.0);
    EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(PdfExport, FailuresLeaveNoFileAndKeepAnEarlierOne) {
    const Proposal Record = export_sample_proposal();

    // A folder that cannot hold the file.
    ASSERT_TRUE(QFile(path(QStringLiteral("not-a-folder"))).open(QIODevice::WriteOnly));
    const QString Unwritable = path(QStringLiteral("not-a-folder/proposal.pdf"));
    try {
        PdfExporter().export_proposal(Record, Unwritable);
        ADD_FAILURE() << "no error";
    } catch (const ExportError& Error) {
        EXPECT_EQ(Error.message(), QStringLiteral("Could not open ") + Unwritable + QStringLiteral(" for writing"));
    }
    EXPECT_FALSE(QFile::exists(Unwritable));

    // Margins and strips that leave no room: refused before the file is touched.
    const QString Earlier = path(QStringLiteral("earlier.pdf"));
    {
        QFile File(Earlier);
        ASSERT_TRUE(File.open(QIODevice::WriteOnly));
        File.write("the signed copy");
    }
    Proposal Cramped = Record;
    Cramped.MarginTopCm = 14.0;
    Cramped.MarginBottomCm = 14.0;
    try {
        PdfExporter().export_proposal(Cramped, Earlier);
        ADD_FAILURE() << "no error";
    } catch (const PageLayoutError& Error) {
        EXPECT_EQ(Error.message(), NO_ROOM_FOR_TEXT_MESSAGE);
    }
    EXPECT_EQ(read_bytes(Earlier), QByteArray("the signed copy"));

    // A failure after painting (the target cannot be replaced): what stood there stays and
    // the half-way file is gone.
    const QString Occupied = path(QStringLiteral("occupied.pdf"));
    ASSERT_TRUE(QDir().mkpath(Occupied + QStringLiteral("/inside")));
    EXPECT_THROW(PdfExporter().export_proposal(Record, Occupied), ExportError);
    EXPECT_TRUE(QFileInfo(Occupied + QStringLiteral("/inside")).isDir());
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(u' ').toStdString();

    // A good export replaces the earlier file.
    PdfExporter().export_proposal(Record, Earlier);
    EXPECT_TRUE(read_bytes(Earlier).startsWith("%PDF"));
}

TEST_F(PdfExport, PaginatingWithoutAProposal) {
    // No proposal: no header, the page number alone in the centre of a footer strip, and a
    // one-page document is page 1 of 1 even when it looks like a cover.
    QTextDocument Document;
    Document.setHtml(QStringLiteral("<p>Short title</p><p style=\"page-break-before:always;\">After</p>"));
    const QString File = path(QStringLiteral("plain.pdf"));
    {
        QPrinter Printer(QPrinter::HighResolution);
        Printer.setOutputFormat(QPrinter::PdfFormat);
        Printer.setOutputFileName(File);
        Printer.setPageSize(QPageSize(QPageSize::A4));
        Printer.setPageMargins(QMarginsF(25, 25, 25, 25), QPageLayout::Millimeter);
        QPainter Painter(&Printer);
        EXPECT_EQ(paginate_onto_printer(Document, Printer, Painter), 2);
    }
    const PdfDocumentText Pdf = read_pdf(File);
    ASSERT_EQ(Pdf.Pages.size(), 2);
    EXPECT_TRUE(Pdf.Pages[0].lines_containing(QStringLiteral("Page")).isEmpty());
    const QList<PdfTextLine> Number = Pdf.Pages[1].lines_containing(QStringLiteral("Page 1 of 1"));
    ASSERT_EQ(Number.size(), 1);
    EXPECT_NEAR(Number[0].Box.center().x(), A4_WIDTH_PT / 2, 2.0);

    QTextDocument Single;
    Single.setHtml(QStringLiteral("<p>Only page</p>"));
    const QString One = path(QStringLiteral("one.pdf"));
    {
        QPrinter Printer(QPrinter::HighResolution);
        Printer.setOutputFormat(QPrinter::PdfFormat);
        Printer.setOutputFileName(One);
        Printer.setPageMargins(QMarginsF(25, 25, 25, 25), QPageLayout::Millimeter);
        QPainter Painter(&Printer);
        EXPECT_EQ(paginate_onto_printer(Single, Printer, Painter), 1);

        // Margins that leave no height are refused before anything is painted.
        QPrinter Cramped(QPrinter::HighResolution);
        Cramped.setOutputFormat(QPrinter::PdfFormat);
        Cramped.setOutputFileName(path(QStringLiteral("cramped.pdf")));
        Cramped.setPageMargins(QMarginsF(25, 145, 25, 145), QPageLayout::Millimeter);
        QPainter Other;
        EXPECT_THROW(paginate_onto_printer(Single, Cramped, Other), PageLayoutError);
    }
    const PdfDocumentText OnePdf = read_pdf(One);
    ASSERT_EQ(OnePdf.Pages.size(), 1);
    EXPECT_EQ(OnePdf.Pages[0].lines_containing(QStringLiteral("Page 1 of 1")).size(), 1);
}
