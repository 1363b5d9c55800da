#include <gtest/gtest.h>
#include <QMap>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>

#include "models/proposal.h"
#include "services/document/print_layout.h"
#include "services/exporters/pdf_exporter.h"
#include "tests/support/pdf_reader.h"
#include "tests/support/proposal_text.h"
#include "utils/text_utils.h"

// What a search, a copy or a word-counting portal reads from the exported PDF: its text
// layer, every word once, and the document information.

namespace {

// Count words that no other word of the fixture can match: "b3w017" is word 17 of block 3.
QStringList block_words(const QString& Block, int Count) {
    QStringList Words;
    for (int Index = 1; Index <= Count; ++Index) {
        Words.append(QStringLiteral("%1w%2").arg(Block).arg(Index, 3, 10, QLatin1Char('0')));
    }
    return Words;
}

struct Fixture {
    QString Html;
    QStringList Words;  // every word the body prints, list numbers included

    void paragraph(const QString& Block, int Count) {
        const QStringList Text = block_words(Block, Count);
        Html += QStringLiteral("<p>") + Text.join(u' ') + QStringLiteral("</p>");
        Words += Text;
    }
};

// A proposal of several sheets without a cover: long paragraphs that run over sheet edges,
// a numbered list whose long items do too, a table of short rows and a table whose one
// cell is longer than a sheet.
Proposal long_proposal(QStringList* BodyWords) {
    Fixture Body;
    Body.Html += QStringLiteral("<h1>Harvest plan</h1>");
    Body.Words += {QStringLiteral("Harvest"), QStringLiteral("plan")};
    for (int Index = 1; Index <= 9; ++Index) {
        Body.paragraph(QStringLiteral("p%1").arg(Index), 230);
    }
    Body.Html += QStringLiteral("<ol>");
    for (int Index = 1; Index <= 5; ++Index) {
        const QStringList Text = block_words(QStringLiteral("l%1").arg(Index), 140);
        Body.Html += QStringLiteral("<li>") + Text.join(u' ') + QStringLiteral("</li>");
        Body.Words += QStringLiteral("%1.").arg(Index);
        Body.Words += Text;
    }
    Body.Html += QStringLiteral("</ol><table border=\"1\" cellpadding=\"3\">");
    for (int Row = 1; Row <= 30; ++Row) {
        const QStringList Cells = block_words(QStringLiteral("r%1").arg(Row), 2);
        Body.Html += QStringLiteral("<tr><td>%1</td><td>%2</td></tr>").arg(Cells[0], Cells[1]);
        Body.Words += Cells;
    }
    Body.Html += QStringLiteral("</table>");
    Body.paragraph(QStringLiteral("q"), 60);
    const QStringList Tall = block_words(QStringLiteral("c"), 900);
    Body.Html += QStringLiteral("<table border=\"1\"><tr><td>short</td><td>") + Tall.join(u' ') +
                 QStringLiteral("</td></tr></table>");
    Body.Words += QStringLiteral("short");
    Body.Words += Tall;
    Body.paragraph(QStringLiteral("z"), 40);
    *BodyWords = Body.Words;

    Proposal Record;
    Record.Title = QStringLiteral("Seed Bank Ledger");
    Record.DonorName = QStringLiteral("Millet Trust");
    Record.HeaderText = QStringLiteral("{title}\t{donor}");
    Record.FooterText = QStringLiteral("Field copy");
    Record.ThemeName = QStringLiteral("Modern Blue");
    Record.ContentHtml = Body.Html;
    return Record;
}

// Words on the left that the right lacks, as "word x2" for a word short twice.
QStringList missing_from(const QStringList& Left, const QStringList& Right) {
    QMap<QString, int> Counts;
    for (const QString& Word : Left) {
        ++Counts[Word];
    }
    for (const QString& Word : Right) {
        --Counts[Word];
    }
    QStringList Missing;
    for (auto It = Counts.cbegin(); It != Counts.cend(); ++It) {
        if (It.value() > 0) {
            Missing.append(QStringLiteral("%1 x%2").arg(It.key()).arg(It.value()));
        }
    }
    return Missing;
}

// The words Document prints: every block's text, the numbers of numbered list items, no
// picture placeholders or zero-width spaces.
QStringList document_words(const QTextDocument& Document) {
    QStringList Words;
    for (QTextBlock Block = Document.begin(); Block.isValid(); Block = Block.next()) {
        const QTextList* List = Block.textList();
        if (List != nullptr && List->format().style() <= QTextListFormat::ListDecimal) {
            Words += List->itemText(Block);
        }
        QString Text = Block.text();
        Text.replace(QChar::ObjectReplacementCharacter, u' ');
        Text.replace(QChar(0x200B), u' ');
        Words += split_whitespace(Text);
    }
    return Words;
}

QStringList strip_words(const Proposal& Record, int Number, int Total) {
    const auto [HeaderLeft, HeaderRight] = header_strip_text(&Record, Number, Total);
    const auto [Left, Centre, Right] = footer_strip_text(&Record, Number, Total);
    return split_whitespace(QStringList{HeaderLeft, HeaderRight, Left, Centre, Right}.join(u' '));
}

}  // namespace

TEST(PdfTextLayer, EveryWordOnceWhateverTheSheetBreaks) {
    QStringList BodyWords;
    const Proposal Record = long_proposal(&BodyWords);
    QTemporaryDir Dir;
    const QString File = Dir.filePath(QStringLiteral("ledger.pdf"));
    PdfExporter().export_proposal(Record, File);
    const PdfDocumentText Pdf = read_pdf(File);
    ASSERT_TRUE(Pdf.Error.isEmpty()) << Pdf.Error.toStdString();
    const int Sheets = static_cast<int>(Pdf.Pages.size());
    ASSERT_GE(Sheets, 6);

    // Each sheet's strips in full, the body once: nothing of a neighbouring sheet hides
    // under a strip or beside it.
    QStringList Expected = BodyWords;
    for (int Sheet = 1; Sheet <= Sheets; ++Sheet) {
        Expected += split_whitespace(QStringLiteral("%1 %2 %3 Page %4 of %5")
                                         .arg(Record.Title, Record.DonorName, Record.FooterText)
                                         .arg(Sheet)
                                         .arg(Sheets));
    }
    QStringList Printed;
    for (const PdfPage& Page : Pdf.Pages) {
        Printed += split_whitespace(Page.text());
    }
    EXPECT_EQ(missing_from(Printed, Expected).join(u' ').toStdString(), "") << "printed more than the document holds";
    EXPECT_EQ(missing_from(Expected, Printed).join(u' ').toStdString(), "") << "printed less than the document holds";

    // The strips extract as their own lines, not run together with hidden text.
    for (int Index = 0; Index < Sheets; ++Index) {
        const PdfPage& Page = Pdf.Pages[Index];
        for (const QString& Strip : {Record.Title, Record.DonorName, Record.FooterText}) {
            const QList<PdfTextLine> Found = Page.lines_containing(Strip);
            ASSERT_EQ(Found.size(), 1) << Strip.toStdString() << " on sheet " << Index;
            EXPECT_EQ(Found[0].Text.trimmed().toStdString(), Strip.toStdString()) << "sheet " << Index;
        }
    }
}

TEST(PdfTextLayer, TitleAndCreatorInTheDocumentInformation) {
    QStringList BodyWords;
    Proposal Record = long_proposal(&BodyWords);
    QTemporaryDir Dir;
    const QString File = Dir.filePath(QStringLiteral("ledger.pdf"));
    PdfExporter().export_proposal(Record, File);
    const PdfDocumentText Pdf = read_pdf(File);
    ASSERT_TRUE(Pdf.Error.isEmpty()) << Pdf.Error.toStdString();
    EXPECT_EQ(Pdf.Title.toStdString(), Record.Title.toStdString());
    EXPECT_EQ(Pdf.Creator.toStdString(), "Tallowmere");
}

TEST(PdfTextLayer, StripsPrintInTheBodyFont) {
    // Two themes whose body fonts differ from each other and from the program's own font.
    for (const char* Theme : {"Modern Blue", "Classic"}) {
        QStringList BodyWords;
        Proposal Record = long_proposal(&BodyWords);
        Record.ThemeName = QString::fromLatin1(Theme);
        QTemporaryDir Dir;
        const QString File = Dir.filePath(QStringLiteral("ledger.pdf"));
        PdfExporter().export_proposal(Record, File);
        const PdfDocumentText Pdf = read_pdf(File);
        ASSERT_TRUE(Pdf.Error.isEmpty()) << Pdf.Error.toStdString();
        const PdfPage& Page = Pdf.Pages[1];
        QString BodyFont;
        for (const PdfTextLine& Line : Page.Lines) {
            if (Line.Text.startsWith(QStringLiteral("p")) && Line.Text.contains(QStringLiteral("w0"))) {
                BodyFont = Line.Font;
                break;
            }
        }
        ASSERT_FALSE(BodyFont.isEmpty()) << Theme << ":\n" << Page.text().toStdString();
        for (const QString& Strip : {Record.Title, Record.DonorName, Record.FooterText, QStringLiteral("Page 2 of")}) {
            const QList<PdfTextLine> Found = Page.lines_containing(Strip);
            ASSERT_EQ(Found.size(), 1) << Theme << " " << Strip.toStdString();
            EXPECT_EQ(Found[0].Font.toStdString(), BodyFont.toStdString()) << Theme << " " << Strip.toStdString();
        }
    }
}

TEST(PdfTextLayer, TheFiftyPageProposalReadsAsItsDocument) {
    // Cover, Contents, lists, tables and pictures, printed as the export prints them.
    Proposal Record = proposal_fixture::five_page_proposal(QStringLiteral(TALLOWMERE_TEST_DATA_DIR));
    Record.ContentHtml = proposal_fixture::fifty_page_html(QStringLiteral(TALLOWMERE_TEST_DATA_DIR));
    const std::unique_ptr<QTextDocument> Document = build_print_document(Record);
    QTemporaryDir Dir;
    const QString File = Dir.filePath(QStringLiteral("fifty.pdf"));
    int Sheets = 0;
    {
        QPrinter Printer(QPrinter::HighResolution);
        Printer.setOutputFormat(QPrinter::PdfFormat);
        Printer.setOutputFileName(File);
        Printer.setPageSize(QPageSize(QPageSize::A4));
        Printer.setPageMargins(QMarginsF(25, 25, 25, 25), QPageLayout::Millimeter);
        QPainter Painter(&Printer);
        Sheets = paginate_onto_printer(*Document, Printer, Painter, &Record);
    }
    const PdfDocumentText Pdf = read_pdf(File);
    ASSERT_TRUE(Pdf.Error.isEmpty()) << Pdf.Error.toStdString();
    ASSERT_EQ(Pdf.Pages.size(), Sheets);
    ASSERT_GE(Sheets, 40);

    QStringList Expected = document_words(*Document);
    const int CoverPages = cover_page_count(*Document);
    ASSERT_EQ(CoverPages, 1);
    for (int Sheet = CoverPages; Sheet < Sheets; ++Sheet) {
        Expected += strip_words(Record, Sheet + 1 - CoverPages, Sheets - CoverPages);
    }
    QStringList Printed;
    for (const PdfPage& Page : Pdf.Pages) {
        Printed += split_whitespace(Page.text());
    }
    EXPECT_EQ(missing_from(Printed, Expected).join(u' ').toStdString(), "") << "printed more than the document holds";
    EXPECT_EQ(missing_from(Expected, Printed).join(u' ').toStdString(), "") << "printed less than the document holds";
    // The layout keeps each block's lines, not its shaped glyphs: no block, table cells
    // included, holds them past its painting (a long proposal's export held tens of
    // megabytes of them).
    int KeptShaped = 0;
    for (QTextBlock Block = Document->begin(); Block.isValid(); Block = Block.next()) {
        if (Block.layout()->lineCount() > 0 && Block.layout()->cacheEnabled()) {
            ++KeptShaped;
        }
    }
    EXPECT_EQ(KeptShaped, 0);
}
