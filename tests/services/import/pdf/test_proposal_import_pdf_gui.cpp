#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextDocument>

#include "platform/imported_fonts.h"
#include "services/exporters/docx_exporter.h"
#include "services/import/intake/import_pipeline.h"
#include "services/import/intake/import_word_check.h"
#include "services/import/pdf/proposal_import_pdf.h"
#include "services/import/pdf_layout/pdf_layout_records.h"
#include "services/package/docx_package.h"
#include "tests/services/import/pdf/ten_page_proposal.h"
#include "tests/support/external_tool.h"
#include "tests/support/pdf_fixtures.h"
#include "tests/support/pdf_form_fixture.h"
#include "tests/support/temp_home.h"

namespace {

// One block as a test states it.
struct ExpectedBlock {
    QString Kind;
    int Level;
    QString Text;
    QString Align;
    int SourcePage;
    bool PageBreakBefore;
    double SpaceBeforePt;
};

QString describe(const proposal_import::Block& Each) {
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
        .arg(Each.Kind)
        .arg(Each.Level)
        .arg(Each.PlainText, Each.Align)
        .arg(Each.SourcePage)
        .arg(Each.PageBreakBefore)
        .arg(Each.SpaceBeforePt);
}

QString describe(const ExpectedBlock& Each) {
    proposal_import::Block Made;
    Made.Kind = Each.Kind;
    Made.Level = Each.Level;
    Made.PlainText = Each.Text;
    Made.Align = Each.Align;
    Made.SourcePage = Each.SourcePage;
    Made.PageBreakBefore = Each.PageBreakBefore;
    Made.SpaceBeforePt = Each.SpaceBeforePt;
    return describe(Made);
}

// A paragraph of the two-column section; each names its place, so the reading order shows.
const QString COLUMN_TEXT = QStringLiteral(
    "The %1 office runs the training days, pays the travel costs of the teachers and keeps the records of every "
    "visit in the villages of the valley.");

// One Word paragraph of one run: Size in points, bold, centred, a list (numbering 1 is the
// blank document's bullets, 2 its numbers), and the section properties that end a section.
QString word_paragraph(const QString& Text, int Size, bool Bold = false, bool Centred = false, int List = 0,
                       const QString& SectionEnd = QString()) {
    QString Properties;
    if (List > 0) {
        Properties += QStringLiteral("<w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"%1\"/></w:numPr>").arg(List);
    }
    if (Centred) {
        Properties += QStringLiteral("<w:jc w:val=\"center\"/>");
    }
    Properties += SectionEnd;
    const QString Look = QStringLiteral("<w:rFonts w:ascii=\"DejaVu Sans\" w:hAnsi=\"DejaVu Sans\"/>") +
                         (Bold ? QStringLiteral("<w:b/>") : QString()) +
                         QStringLiteral("<w:sz w:val=\"%1\"/>").arg(Size * 2);
    return QStringLiteral(
               "<w:p><w:pPr>%1</w:pPr><w:r><w:rPr>%2</w:rPr><w:t xml:space=\"preserve\">%3</w:t></w:r></w:p>")
        .arg(Properties, Look, Text.toHtmlEscaped());
}

// A Word document written for these tests: a centred cover, a heading over a paragraph, a
// bulleted and a numbered list, and a section in two columns under a full-width heading.
void write_word_sample(const QString& Path) {
    const QString SectionPage = QStringLiteral(
        "<w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1417\" w:right=\"1417\" w:bottom=\"1417\" "
        "w:left=\"1417\" w:header=\"708\" w:footer=\"708\" w:gutter=\"0\"/>");
    const QString Body = QStringLiteral(
        "Our teams have worked with rural schools since 2015 and have seen how much one trained teacher changes the "
        "whole community around a school over the years of the programme.");
    QString Paragraphs = word_paragraph(QStringLiteral("Clean Water for Every School"), 24, true, true) +
                         word_paragraph(QStringLiteral("A proposal to the Rural Fund"), 14, false, true) +
                         QStringLiteral("<w:p><w:r><w:br w:type=\"page\"/></w:r></w:p>") +
                         word_paragraph(QStringLiteral("Where we work"), 16, true) + word_paragraph(Body, 11) +
                         word_paragraph(QStringLiteral("How the work is organised"), 13, true) +
                         word_paragraph(QStringLiteral("Train teachers in reading"), 11, false, false, 1) +
                         word_paragraph(QStringLiteral("Repair the school wells"), 11, false, false, 1) +
                         word_paragraph(QStringLiteral("Train teachers."), 11, false, false, 2) +
                         word_paragraph(QStringLiteral("Repair the wells."), 11, false, false, 2) +
                         word_paragraph(QStringLiteral("Our partners in the region"), 16, true, false, 0,
                                        QStringLiteral("<w:sectPr><w:type w:val=\"continuous\"/>") + SectionPage +
                                            QStringLiteral("</w:sectPr>"));
    for (const char* Place : {"north", "south", "east"}) {
        Paragraphs += word_paragraph(COLUMN_TEXT.arg(QLatin1String(Place)), 11);
    }
    Paragraphs += word_paragraph(COLUMN_TEXT.arg(QStringLiteral("west")), 11, false, false, 0,
                                 QStringLiteral("<w:sectPr><w:type w:val=\"continuous\"/>") + SectionPage +
                                     QStringLiteral("<w:cols w:num=\"2\" w:space=\"708\"/></w:sectPr>"));
    Paragraphs += word_paragraph(QStringLiteral("End of the proposal"), 11);
    DocxPackage Package = DocxPackage::from_folder(blank_docx_folder());
    QString Main = QString::fromUtf8(Package.read_part(QStringLiteral("word/document.xml")));
    Main.replace(QStringLiteral("<w:body>"), QStringLiteral("<w:body>") + Paragraphs);
    Package.write_part(QStringLiteral("word/document.xml"), Main.toUtf8());
    Package.save(Path);
}

// A stream object of a hand-written PDF: Dictionary's entries and the Data.
QByteArray stream(const QByteArray& Dictionary, const QByteArray& Data) {
    return "<< " + Dictionary + " /Length " + QByteArray::number(Data.size()) + " >>\nstream\n" + Data + "\nendstream";
}

// Helvetica as /F1, in the words of WinAnsiEncoding.
const QByteArray HELVETICA_RESOURCES =
    "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >> >> >>";

class PdfImport : public TempHomeTest {
protected:
    // The PDF written to a file of the temporary home, imported.
    ImportedProposal imported(const QByteArray& Pdf) {
        const QString Path = home() + QStringLiteral("/source.pdf");
        write_test_file(Path, Pdf);
        return PdfProposalImporter(Path).load();
    }

    // The message of the import's refusal, or "" when it imports.
    QString refusal(const QByteArray& Pdf) {
        try {
            imported(Pdf);
        } catch (const ProposalImportError& Error) {
            return Error.message();
        }
        return {};
    }

    static void expect_blocks(const ImportedProposal& Result, const QList<ExpectedBlock>& Expected) {
        QStringList Found;
        for (const proposal_import::Block& Each : Result.Blocks) {
            Found.append(describe(Each));
        }
        QStringList Wanted;
        for (const ExpectedBlock& Each : Expected) {
            Wanted.append(describe(Each));
        }
        EXPECT_EQ(Found.join(u'\n').toStdString(), Wanted.join(u'\n').toStdString());
    }
};

}  // namespace

TEST_F(PdfImport, QtWrittenProposalComesBackInReadingOrder) {
    const ImportedProposal Result = imported(reconstruction_sample_pdf());
    expect_blocks(
        Result,
        {
            {"paragraph", 0, "Clean Water for Every School", "center", 1, false, 0},
            {"paragraph", 0, "A proposal to the Rural Fund", "center", 1, false, 0},
            {"heading", 1, "Where we work", "", 1, false, 40},
            {"paragraph", 0,
             "Our teams have worked with rural schools since 2015 and have seen how much one trained teacher changes "
             "the whole community around a school over the years of the programme.",
             "", 1, false, 0},
            {"heading", 2, "How the work is organised", "", 1, false, 0},
            {"paragraph", 0,
             "Each school names two teachers who join the training days in the district town and pass on what they "
             "learnt there to others.",
             "", 1, false, 0},
            {"heading", 1, "Training teachers across the valley and its villages", "", 1, false, 0},
            {"bullet", 0, "Train teachers in reading", "", 1, false, 0},
            {"bullet", 0, "Repair the school wells", "", 1, false, 0},
            {"number", 0, "Train teachers.", "", 1, false, 0},
            {"heading", 1, "Our partners in the region", "", 2, true, 0},
            {"paragraph", 0, "The district office runs the training days and pays the travel costs.", "", 2, false, 0},
            {"paragraph", 0, "The parents' committee looks after the wells between the visits of the engineers.", "", 2,
             false, 0},
        });
    EXPECT_EQ(Result.Title, QStringLiteral("Where we work"));
    EXPECT_EQ(Result.Warnings, QStringList{PDF_RECONSTRUCTION_NOTICE});
    EXPECT_EQ(Result.FileKind, QStringLiteral("pdf"));
    EXPECT_EQ(Result.ConverterName, QString());
    EXPECT_EQ(Result.ReadablePath, home() + QStringLiteral("/source.pdf"));
    EXPECT_EQ(Result.SourceFileName, QStringLiteral("source.pdf"));
    EXPECT_EQ(Result.SourcePageCount, 2);
    EXPECT_EQ(Result.HeaderText, QString());
    EXPECT_FALSE(Result.ShowPageNumbers.has_value());
    // Qt embeds subsets of both faces without a character map: they could draw none of
    // their text, so none is kept and the text keeps its lookalike families alone.
    EXPECT_TRUE(Result.EmbeddedFontFamilies.isEmpty());
    EXPECT_FALSE(Result.ContentHtml.contains(QStringLiteral("~pdffont~")));
    EXPECT_FALSE(QFileInfo::exists(fonts_dir()) && !QDir(fonts_dir()).isEmpty());
}

// A paper set by TeX in bitmap fonts (dvips draws each letter as a small picture, in a font
// whose unit is a dot of the printer, shown at 0.12 of a point) is read at the size its
// letters are printed: its two columns are read one after the other, not line by line across.
TEST_F(PdfImport, APaperSetInBitmapFontsIsReadColumnByColumn) {
    QByteArray Names;
    QByteArray Procedures;
    for (char Letter = 'a'; Letter <= 'z'; ++Letter) {
        Names += " /" + QByteArray(1, Letter);
        Procedures += " /" + QByteArray(1, Letter) + " 6 0 R";
    }
    const QByteArray Font =
        "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [1 0 0 -1 0 0] "
        "/CharProcs <<" +
        Procedures + " >> /Encoding << /Type /Encoding /Differences [97" + Names +
        "] >> /FirstChar 97 /LastChar 122 /Widths [" + QByteArray("42 ").repeated(26) + "] /Resources << >> >>";
    const QByteArray Glyph = stream("", "42 0 0 -60 36 0 d1 0 -60 36 60 re f");
    // Each word drawn on its own and moved past by the one after it, as dvips writes them; a
    // column's words wrapped at 230 points, its lines 12 points apart from the page's top.
    const auto column = [](double X, const QString& Text) {
        QByteArray Drawn;
        QByteArray Line;
        double Width = 0.0;
        double Baseline = 760.0;
        const auto end_line = [&] {
            Drawn += "BT /T3 0.12 Tf 1 0 0 -1 " + QByteArray::number(X) + " " + QByteArray::number(Baseline) + " Tm" +
                     Line + " ET\n";
            Line.clear();
            Width = 0.0;
            Baseline -= 12.0;
        };
        for (const QString& Word : Text.split(u' ')) {
            const double Advance = 5.04 * static_cast<double>(Word.size()) + 3.0;
            if (!Line.isEmpty() && Width + Advance > 230.0) {
                end_line();
            }
            Line += " (" + Word.toLatin1() + ") Tj " + QByteArray::number(Advance) + " 0 Td";
            Width += Advance;
        }
        end_line();
        return Drawn;
    };
    const QString Left = QStringLiteral(
                             "the north office runs the training days and pays the travel costs of the teachers who "
                             "come to the town for the course in the spring and keeps a list of the schools they "
                             "teach in ")
                             .repeated(3)
                             .trimmed();
    const QString Right = QStringLiteral(
                              "the south office keeps the records of every visit to the schools and the wells of the "
                              "district and sends them to the board at the end of every month of the year ")
                              .repeated(3)
                              .trimmed();
    const ImportedProposal Result =
        imported(one_page_pdf("<< /Font << /T3 5 0 R >> >>", column(72, Left) + column(320, Right), {Font, Glyph}));
    QStringList Texts;
    for (const proposal_import::Block& Each : Result.Blocks) {
        Texts << Each.Kind + u':' + Each.PlainText;
    }
    // The left column's last line is short of its width, so its paragraph runs on into the
    // right column, as the page shows it.
    EXPECT_EQ(Texts, QStringList{QStringLiteral("paragraph:") + Left + u' ' + Right})
        << Texts.join(u'\n').toStdString();
}

// The writer's figures keep their words: a subscript and a power stay in the word they stand
// in (CO2, PM2.5, m3), and only a raised number whose note the page prints is a note's mark,
// its note placed; no mark is left unplaced. A page drawing a detailed map has its text read
// and its drawing left out, told.
TEST_F(PdfImport, SubscriptsPowersAndNotesKeepTheWritersFigures) {
    const QByteArray Helvetica = "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>";
    const auto at = [](double Size, double X, double Y, const char* Text) {
        return "BT /F1 " + QByteArray::number(Size) + " Tf " + QByteArray::number(X) + " " + QByteArray::number(Y) +
               " Td (" + QByteArray(Text) + ") Tj ET\n";
    };
    const QByteArray Text = at(12, 72, 700, "CO") + at(8, 90, 697, "2") +
                            at(12, 94.45, 700, " emissions fell by a third in the district.") +
                            at(12, 72, 685, "The m") + at(8, 104.68, 690.5, "3") +
                            at(12, 109.13, 685, " of water a family draws is counted.") + at(12, 72, 670, "PM") +
                            at(8, 90, 667, "2.5") + at(12, 101.1, 670, " levels stay under the limit this year.") +
                            at(12, 72, 655, "State") + at(8, 100, 660, "1") +
                            at(12, 104.45, 655, " funds pay for the pumps and the wells.") +
                            at(8, 72, 100, "1 District water survey of 2025");
    const ImportedProposal Result = imported(one_page_pdf(Helvetica, Text));
    QStringList Texts;
    for (const proposal_import::Block& Each : Result.Blocks) {
        Texts << Each.PlainText;
    }
    const QString All = Texts.join(u'\n');
    for (const char* Kept : {"CO2 emissions fell", "The m3 of water", "PM2.5 levels stay", "State funds pay",
                             "Note 1: District water survey of 2025"}) {
        EXPECT_TRUE(All.contains(QLatin1String(Kept))) << Kept << "\n" << All.toStdString();
    }
    for (const QString& Warning : Result.Warnings) {
        EXPECT_FALSE(Warning.contains(u"could not be placed")) << Warning.toStdString();
    }

    const ImportedProposal Map =
        imported(one_page_pdf(Helvetica, at(12, 72, 700, "Water points of the district") +
                                             QByteArray("72 400 m 500 400 l S\n").repeated(60000) +
                                             at(12, 72, 300, "Each dot is a working pump.")));
    QStringList MapTexts;
    for (const proposal_import::Block& Each : Map.Blocks) {
        MapTexts << Each.PlainText;
    }
    EXPECT_TRUE(MapTexts.join(u' ').contains(u"Each dot is a working pump.")) << MapTexts.join(u'\n').toStdString();
    EXPECT_TRUE(Map.Warnings.contains(
        "Page 1 draws more than 50,000 lines and shapes (a detailed chart or map): its text is read, its drawing is "
        "left out."))
        << Map.Warnings.join(u'\n').toStdString();
}

TEST_F(PdfImport, LockedDamagedAndScannedFilesAreRefusedWithWhatToDo) {
    const QByteArray Text = text_pages_pdf({QStringLiteral("Open me")});
    EXPECT_EQ(refusal(encrypted_pdf(Text, "secret", "owner")), PDF_ENCRYPTED_MESSAGE);
    EXPECT_EQ(refusal(picture_only_pdf()), PDF_NO_TEXT_MESSAGE);
    EXPECT_EQ(refusal(text_pages_pdf({QString()})), PDF_NO_TEXT_MESSAGE);
    const QString Damaged = refusal("%PDF-1.7\n1 0 obj << /Type /Catalog");
    EXPECT_TRUE(Damaged.startsWith(QStringLiteral("This PDF could not be read ("))) << Damaged.toStdString();
    EXPECT_TRUE(Damaged.endsWith(QStringLiteral(")."))) << Damaged.toStdString();
    EXPECT_GT(Damaged.size(), QStringLiteral("This PDF could not be read ().").size());
    // The reader's error travels with the message as its cause.
    try {
        imported("%PDF-1.7\n1 0 obj << /Type /Catalog");
    } catch (const ProposalImportError& Error) {
        EXPECT_THROW(std::rethrow_if_nested(Error), PdfLayoutError);
    }
    // An empty user password opens like no password.
    const ImportedProposal Open = imported(encrypted_pdf(Text, "", "owner"));
    ASSERT_EQ(Open.Blocks.size(), 1);
    EXPECT_EQ(Open.Blocks.first().PlainText, QStringLiteral("Open me"));
}

// A donor's blank form may print nothing but its fields: it is still a form to fill and is
// imported with its fields, while a page of nothing at all is refused as before; a page
// tree whose parent entries loop is told as damaged, not as a scanned file.
TEST_F(PdfImport, AFormOfFieldsOnlyIsImportedAndALoopingPageTreeIsToldAsDamaged) {
    const QString Form = home() + QStringLiteral("/blank form.pdf");
    write_pdf_form(Form, {{"org", false, "Name of organisation", 40, 0, ""}, {"agree", true, "I agree", 0, 0, "Off"}});
    const ImportedProposal Result = PdfProposalImporter(Form).load();
    EXPECT_EQ(Result.FormFields.size(), 2);
    EXPECT_EQ(refusal(text_pages_pdf({QString()})), PDF_NO_TEXT_MESSAGE);
    const QString Looping =
        refusal(hand_written_pdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                  "<< /Type /Page /Parent 3 0 R /MediaBox [0 0 300 400] >>"}));
    EXPECT_EQ(Looping,
              "This PDF could not be read (its list of pages is damaged: a page's chain of parent entries loops "
              "back on itself).");
}

// A dynamic form made in Adobe's designer (XFA) is drawn by Adobe Reader from the form's own
// description: pages that hold no text are refused in those words, not as a scanned file, and
// the notice its pages hold in Adobe's place lands told as such.
TEST_F(PdfImport, ADynamicXfaFormIsToldAsOne) {
    EXPECT_EQ(refusal(dynamic_xfa_pdf("")), PDF_DYNAMIC_FORM_MESSAGE);
    const ImportedProposal Notice = imported(
        dynamic_xfa_pdf("BT /F1 12 Tf 72 700 Td (Please wait... If this message is not eventually replaced) Tj ET"));
    ASSERT_EQ(Notice.Blocks.size(), 1);
    EXPECT_TRUE(Notice.Warnings.contains(PDF_DYNAMIC_FORM_WARNING)) << Notice.Warnings.join(u'\n').toStdString();
    // The same pages without the XFA are an ordinary file.
    const ImportedProposal Plain = imported(text_pages_pdf({QStringLiteral("Please wait...")}));
    EXPECT_FALSE(Plain.Warnings.contains(PDF_DYNAMIC_FORM_WARNING));
}

// A field whose appearance shows more text than a page may (a scrolling field's whole text,
// most of it clipped away) is left out, and said so; the page and its other fields are read.
TEST_F(PdfImport, AFieldShowingMoreTextThanAPageIsLeftOutAndSaid) {
    const QString Form = home() + QStringLiteral("/long field.pdf");
    PdfFormFieldSpec Long{"story", false, "Your story",
                          0,       0,     QStringLiteral("Lorem ipsum dolor sit amet. ").repeated(4000)};
    Long.IsMultiline = true;
    Long.Box = QRectF(72, 200, 300, 300);
    write_pdf_form(Form, {Long, {"org", false, "Name of organisation", 40, 0, "Valley Water Trust"}}, 1,
                   {"BT /F1 12 Tf 72 780 Td (Project summary for the valley) Tj ET", {}});
    const ImportedProposal Result = PdfProposalImporter(Form).load();
    EXPECT_TRUE(Result.ContentHtml.contains(QStringLiteral("Project summary for the valley")));
    EXPECT_TRUE(Result.ContentHtml.contains(QStringLiteral("Valley Water Trust")));
    EXPECT_FALSE(Result.ContentHtml.contains(QStringLiteral("Lorem ipsum")));
    EXPECT_TRUE(Result.Warnings.contains(
        QStringLiteral("A form field or note on page 1 shows more text than a page holds: it is left out. Check it "
                       "against the original (\U0001F552 History).")))
        << Result.Warnings.join(u'\n').toStdString();
}

TEST_F(PdfImport, AFontFolderThatCannotBeMadeOnlyLeavesTheFacesOut) {
    write_test_file(temp_home().data_dir() + QStringLiteral("/imported_fonts"), "a file where the folder goes");
    const ImportedProposal Result = imported(reconstruction_sample_pdf());
    EXPECT_TRUE(Result.EmbeddedFontFamilies.isEmpty());
    EXPECT_TRUE(Result.EmbeddedFontSamples.isEmpty());
    EXPECT_EQ(Result.Warnings, QStringList{PDF_RECONSTRUCTION_NOTICE});
    EXPECT_EQ(Result.Blocks.size(), 13);
    EXPECT_FALSE(Result.ContentHtml.contains(QStringLiteral("~pdffont~")));
}

TEST_F(PdfImport, TenPageProposalPrintedByLibreOfficeComesBackWithItsFurniture) {
    QString Error;
    const QString Pdf = soffice_printed_ten_page_proposal(home(), &Error);
    ASSERT_TRUE(Error.isEmpty()) << Error.toStdString();
    const ImportedProposal Result = PdfProposalImporter(Pdf).load();

    EXPECT_EQ(Result.HeaderText, QStringLiteral("Community Water Project"));
    EXPECT_EQ(Result.FooterText, QStringLiteral("Page {page} of {pages}"));
    EXPECT_EQ(Result.ShowPageNumbers, false);
    EXPECT_EQ(Result.MarginLeftCm, 2.54);
    EXPECT_EQ(Result.MarginRightCm, 2.54);
    EXPECT_TRUE(Result.MarginTopCm.has_value());
    EXPECT_TRUE(Result.MarginBottomCm.has_value());
    EXPECT_EQ(Result.SourcePageCount, 11);
    EXPECT_TRUE(Result.FormFields.isEmpty());
    // The cover title LibreOffice wrapped on two lines is read as one paragraph, which heads
    // no section.
    EXPECT_EQ(Result.Title, QStringLiteral("Clean Water for Twelve Villages"));
    ASSERT_FALSE(Result.Blocks.isEmpty());
    EXPECT_EQ(Result.Blocks.at(1).Kind + u' ' + Result.Blocks.at(1).PlainText,
              QStringLiteral("paragraph Clean Water for Twelve Villages"));

    // Everything but the running text: headings, contents, pictures and tables, in order. The
    // long table's ruled borders close its rows on both pages, so its two parts join under
    // its header row.
    QStringList Structure;
    for (const proposal_import::Block& Each : Result.Blocks) {
        if (Each.Kind == QStringLiteral("heading")) {
            Structure.append(describe(Each));
        } else if (Each.Kind == QStringLiteral("table") || Each.Kind == QStringLiteral("image")) {
            Structure.append(QStringLiteral("%1 %2 rows %3 pictures, page %4")
                                 .arg(Each.Kind + Each.TableStyle)
                                 .arg(Each.Rows.size())
                                 .arg(Each.Images.size())
                                 .arg(Each.SourcePage));
        }
    }
    EXPECT_EQ(Structure.join(u'\n').toStdString(), QStringList({
                                                                   "image 0 rows 3 pictures, page 1",
                                                                   "heading|1|Contents||2|1|0",
                                                                   "tableleader 6 rows 0 pictures, page 2",
                                                                   "heading|1|1. Summary||3|1|0",
                                                                   "heading|1|2. The need||4|1|0",
                                                                   "heading|1|3. Activities||5|1|0",
                                                                   "table 41 rows 0 pictures, page 6",
                                                                   "heading|1|4. Budget||8|1|0",
                                                                   "table 5 rows 0 pictures, page 8",
                                                                   "heading|1|5. Monitoring||9|1|0",
                                                                   "heading|1|6. Sustainability||11|1|0",
                                                               })
                                                       .join(u'\n')
                                                       .toStdString());
    EXPECT_EQ(Result.RecognizedSectionNames,
              (QStringList{"Executive Summary", "Methodology", "Budget", "Sustainability"}));
    // No line of the header or footer is left in the body.
    EXPECT_FALSE(Result.ContentHtml.contains(QStringLiteral("Community Water Project")));
    EXPECT_FALSE(Result.ContentHtml.contains(QStringLiteral("of 10")));
}

TEST_F(PdfImport, WordDocumentPrintedByLibreOfficeComesBackInReadingOrder) {
    const QDir Folder(home());
    const QString Docx = Folder.filePath(QStringLiteral("sample.docx"));
    write_word_sample(Docx);
    QString Error;
    const QString Pdf = soffice_convert(Docx, QStringLiteral("pdf"), Folder.path(), Folder.path(), &Error);
    ASSERT_TRUE(Error.isEmpty()) << Error.toStdString();
    // The cover's title and subtitle head no section, and their sizes take no rank among the
    // headings'. The title is the page's leftmost line, and centred with the subtitle as the
    // writer set it.
    expect_blocks(PdfProposalImporter(Pdf).load(),
                  {
                      {"paragraph", 0, "Clean Water for Every School", "center", 1, false, 0},
                      {"paragraph", 0, "A proposal to the Rural Fund", "center", 1, false, 0},
                      {"heading", 1, "Where we work", "", 2, true, 0},
                      {"paragraph", 0,
                       "Our teams have worked with rural schools since 2015 and have seen how much one trained "
                       "teacher changes the whole community around a school over the years of the programme.",
                       "", 2, false, 0},
                      {"heading", 2, "How the work is organised", "", 2, false, 0},
                      {"bullet", 0, "Train teachers in reading", "", 2, false, 0},
                      {"bullet", 0, "Repair the school wells", "", 2, false, 0},
                      {"number", 0, "Train teachers.", "", 2, false, 0},
                      {"number", 0, "Repair the wells.", "", 2, false, 0},
                      {"heading", 1, "Our partners in the region", "", 2, false, 0},
                      {"paragraph", 0, COLUMN_TEXT.arg("north"), "", 2, false, 0},
                      {"paragraph", 0, COLUMN_TEXT.arg("south"), "", 2, false, 0},
                      {"paragraph", 0, COLUMN_TEXT.arg("east"), "", 2, false, 0},
                      {"paragraph", 0, COLUMN_TEXT.arg("west"), "", 2, false, 0},
                      {"paragraph", 0, "End of the proposal", "", 3, true, 0},
                  });
}

// A donor's blank form of fields alone comes through the whole analysis of an import as a
// form to fill, its fields with it; one whose fields' parent entries loop, so that none of
// them can be read, is told as a damaged form, never as a scanned file.
TEST_F(PdfImport, ABlankFormOfFieldsOnlyIsAnalysedAsADonorForm) {
    const QString Form = home() + QStringLiteral("/blank form.pdf");
    write_pdf_form(Form,
                   {{"org", false, "Name of organisation", 40, 0, ""}, {"budget", false, "Total budget", 0, 0, ""}});
    const ImportAnalysis Analysis = analyse_import(Form);
    EXPECT_EQ(Analysis.Imported.FormFields.size(), 2);
    EXPECT_EQ(Analysis.Classification.Kind, QStringLiteral("template"));

    loop_pdf_field_parents(Form, QStringLiteral("org"), 1);
    loop_pdf_field_parents(Form, QStringLiteral("budget"), 2);
    try {
        PdfProposalImporter(Form).load();
        ADD_FAILURE() << "a form of looping fields was read";
    } catch (const ProposalImportError& Error) {
        EXPECT_EQ(Error.message(), PDF_FORM_LOOPING_MESSAGE);
    }
}

// A Contents that sets each page number far right of its entry, without a leader, is read
// as a Contents: its title a heading, its entries none, and the page rebuilds it as it
// rebuilds a Contents of dot leaders. Figures set so under a heading that names no Contents
// stay the table they are.
TEST_F(PdfImport, AContentsWithoutLeadersIsReadAsAContents) {
    const QByteArray Fonts =
        "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> "
        "/F2 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold >> >> >>";
    const auto at = [](const char* Font, double Size, double X, double Y, const QByteArray& Text) {
        return "BT /" + QByteArray(Font) + " " + QByteArray::number(Size) + " Tf " + QByteArray::number(X) + " " +
               QByteArray::number(Y) + " Td (" + Text + ") Tj ET\n";
    };
    const QList<std::pair<QByteArray, QByteArray>> Entries = {{"Executive Summary", "2"},
                                                              {"Background and Need", "3"},
                                                              {"Activities", "5"},
                                                              {"Monitoring and Evaluation", "9"}};
    // The Contents under Title, each entry with its number far right or after a dot leader,
    // then each section under its heading.
    const auto proposal = [&](const QByteArray& Title, bool HasLeaders) {
        QByteArray Text = at("F2", 16, 72, 760, Title);
        double Y = 730;
        for (const auto& [Name, Page] : Entries) {
            Text += HasLeaders ? at("F1", 11, 72, Y, Name + " " + QByteArray(60, '.') + " " + Page)
                               : at("F1", 11, 72, Y, Name) + at("F1", 11, 515, Y, Page);
            Y -= 18;
        }
        for (const auto& [Name, Page] : Entries) {
            Y -= 30;
            Text += at("F2", 14, 72, Y, Name);
            Y -= 20;
            Text += at("F1", 11, 72, Y, "The committees of the valley keep the wells and pay the mechanics.");
        }
        return one_page_pdf(Fonts, Text);
    };
    const NGOProfile Profile;
    const auto landed_page = [&](const QByteArray& Pdf, const QString& Name) {
        const QString Path = home() + u'/' + Name + QStringLiteral(".pdf");
        write_test_file(Path, Pdf);
        ImportAnalysis Analysis = analyse_import(Path);
        Analysis.IsKeepAsked = true;
        QTextDocument Page;
        Page.setHtml(
            prepare_import(Analysis, KIND_PROPOSAL, build_org_outline(OrgContext{&Profile}), Profile).Build.Html);
        return Page.toPlainText();
    };
    const ImportedProposal Read = imported(proposal("Contents", false));
    QStringList Headings;
    for (const proposal_import::Block& Each : Read.Blocks) {
        if (Each.Kind == u"heading") {
            Headings << Each.PlainText;
        }
    }
    EXPECT_EQ(Headings, (QStringList{"Contents", "Executive Summary", "Background and Need", "Activities",
                                     "Monitoring and Evaluation"}));
    const QString Rebuilt = landed_page(proposal("Contents", true), QStringLiteral("leaders"));
    EXPECT_EQ(landed_page(proposal("Contents", false), QStringLiteral("apart")).toStdString(), Rebuilt.toStdString());
    EXPECT_FALSE(Rebuilt.contains(u"\n9\n")) << Rebuilt.toStdString();

    // Figures set so under a heading of their own words are a table of figures.
    QByteArray Costs = at("F2", 16, 72, 760, "Costs by activity");
    const char* Costed[][2] = {{"Wells", "4000"}, {"Pumps", "1200"}, {"Training", "800"}};
    for (qsizetype Row = 0; Row < 3; ++Row) {
        Costs += at("F1", 11, 72, 730 - 18 * Row, Costed[Row][0]) + at("F1", 11, 515, 730 - 18 * Row, Costed[Row][1]);
    }
    Costs += at("F1", 11, 72, 650, "The district pays for the rest of the work on the wells of the valley.");
    const ImportedProposal Figures = imported(one_page_pdf(Fonts, Costs));
    ASSERT_GE(Figures.Blocks.size(), 2);
    EXPECT_EQ(Figures.Blocks.at(0).PlainText, u"Costs by activity");
    EXPECT_EQ(Figures.Blocks.at(1).Kind, u"table");
    EXPECT_EQ(Figures.Blocks.at(1).Rows.size(), 3);
}

// As a word processor writes them: the face embedded, each raised or lowered part drawn on
// its own after the word it belongs to, on lines one after another. The parts stay in their
// words, the lines in one paragraph, and no power is taken for a note's mark (the 3 of the
// second line's m3 is no note of the first).
TEST_F(PdfImport, PartsDrawnApartStayInTheirWordsAndLines) {
    QByteArray Pdf;
    {
        QBuffer Buffer(&Pdf);
        Buffer.open(QIODevice::WriteOnly);
        QPdfWriter Writer(&Buffer);
        Writer.setResolution(72);
        Writer.setPageSize(QPageSize(QPageSize::A4));
        Writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter Pen(&Writer);
        QFont Body(QStringLiteral("DejaVu Sans"));
        Body.setPointSizeF(11);
        QFont Small = Body;
        Small.setPointSizeF(6.4);
        // Each part drawn where the one before it ends, raised by Rise (lowered when less
        // than 0) in the small type; Baseline from the page's top.
        const auto line = [&](double Baseline, const QList<std::pair<QString, double>>& Parts) {
            double X = 72;
            for (const auto& [Text, Rise] : Parts) {
                const QFont& Face = Rise == 0.0 ? Body : Small;
                Pen.setFont(Face);
                Pen.drawText(QPointF(X, Baseline - Rise), Text);
                X += QFontMetricsF(Face, &Writer).horizontalAdvance(Text);
            }
        };
        line(128.8, {{QStringLiteral("Brick kilns in the valley raise CO"), 0},
                     {QStringLiteral("2"), -1.1},
                     {QStringLiteral(" emissions, and PM"), 0},
                     {QStringLiteral("2.5"), -1.1},
                     {QStringLiteral(" levels"), 0}});
        line(141.6, {{QStringLiteral("near the schools stay above 60 \u00B5g/m"), 0},
                     {QStringLiteral("3"), 4.3},
                     {QStringLiteral(" for four months a year, and"), 0}});
        line(154.4, {{QStringLiteral("each household burns about 3 m"), 0},
                     {QStringLiteral("3"), 4.3},
                     {QStringLiteral(" of wood a month."), 0}});
    }
    const ImportedProposal Result = imported(Pdf);
    QStringList Texts;
    for (const proposal_import::Block& Each : Result.Blocks) {
        Texts << Each.Kind + u':' + Each.PlainText;
    }
    EXPECT_EQ(Texts, QStringList{QStringLiteral("paragraph:Brick kilns in the valley raise CO2 emissions, and PM2.5 "
                                                "levels near the schools stay above 60 \u00B5g/m3 for four months a "
                                                "year, and each household burns about 3 m3 of wood a month.")})
        << Texts.join(u'\n').toStdString();
    for (const QString& Warning : Result.Warnings) {
        EXPECT_FALSE(Warning.contains(u"could not be placed")) << Warning.toStdString();
    }
}

// A form someone has filled in shows its answers in its fields' appearances, and text typed
// onto a page (Acrobat's "Add text") in an annotation's: both are the writer's words and land
// where the page shows them, in its reading order, so that the import's own count finds every
// word of the file on the page. A hidden field and a push button's caption are no text of the
// page and stay out; the fields are still listed for filling.
TEST_F(PdfImport, AFilledFormsAnswersAndTypedOnTextLandWhereThePageShowsThem) {
    const QByteArray Form = "/Type /XObject /Subtype /Form /Resources << /Font << /Helv 4 0 R >> >> ";
    const QByteArray Pdf = hand_written_pdf({
        "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [5 0 R 8 0 R 10 0 R] /DA (/Helv 0 Tf 0 g) "
        "/DR << /Font << /Helv 4 0 R >> >> >> >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 4 0 R >> >> "
        "/Contents 12 0 R /Annots [5 0 R 7 0 R 8 0 R 10 0 R] >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        // 5: the filled answer, two lines in a field of many lines, and 6 its appearance.
        "<< /Type /Annot /Subtype /Widget /FT /Tx /Ff 4096 /F 4 /T (summary) /P 3 0 R /Rect [72 600 523 700] "
        "/V (Our project brings clean water to twelve schools in the valley.) /AP << /N 6 0 R >> >>",
        stream(Form + "/BBox [0 0 451 100]",
               "/Tx BMC q BT /Helv 11 Tf 2 84 Td (Our project brings clean water to) "
               "Tj 0 -13 Td (twelve schools in the valley.) Tj ET Q EMC"),
        // 7: typed onto the page below the field, its appearance 9.
        "<< /Type /Annot /Subtype /FreeText /F 4 /Rect [72 560 400 580] /Contents (Signed for the Asha Trust) "
        "/DA (/Helv 11 Tf 0 g) /AP << /N 9 0 R >> >>",
        // 8: a hidden field, its appearance 11.
        "<< /Type /Annot /Subtype /Widget /FT /Tx /F 2 /T (hidden) /P 3 0 R /Rect [72 400 300 420] "
        "/V (Left unseen) /AP << /N 11 0 R >> >>",
        stream(Form + "/BBox [0 0 328 20]", "BT /Helv 11 Tf 2 5 Td (Signed for the Asha Trust) Tj ET"),
        // 10: a push button, its appearance 13.
        "<< /Type /Annot /Subtype /Widget /FT /Btn /Ff 65536 /F 4 /T (print) /P 3 0 R /Rect [400 400 500 420] "
        "/MK << /CA (Print this form) >> /AP << /N 13 0 R >> >>",
        stream(Form + "/BBox [0 0 228 20]", "BT /Helv 11 Tf 2 5 Td (Left unseen) Tj ET"),
        stream("",
               "BT /F1 16 Tf 72 760 Td (Project summary) Tj ET BT /F1 11 Tf 72 730 Td "
               "(Tell us what the project will do.) Tj ET"),
        stream(Form + "/BBox [0 0 100 20]", "BT /Helv 10 Tf 2 5 Td (Print this form) Tj ET"),
    });
    const QString Path = home() + QStringLiteral("/filled.pdf");
    write_test_file(Path, Pdf);
    const ImportedProposal Result = PdfProposalImporter(Path).load();
    QStringList Texts;
    for (const proposal_import::Block& Each : Result.Blocks) {
        Texts << Each.PlainText;
    }
    EXPECT_EQ(Texts,
              (QStringList{QStringLiteral("Project summary"), QStringLiteral("Tell us what the project will do."),
                           QStringLiteral("Our project brings clean water to twelve schools in the valley."),
                           QStringLiteral("Signed for the Asha Trust")}))
        << Texts.join(u'\n').toStdString();
    EXPECT_EQ(Result.FormFields.size(), 3);

    const std::optional<QStringList> Plain = plain_file_paragraphs(Path);
    ASSERT_TRUE(Plain);
    QTextDocument Page;
    Page.setHtml(Result.ContentHtml);
    const WordShortfall Shortfall = word_shortfall(*Plain, Page.toPlainText());
    EXPECT_EQ(Shortfall.Missing, 0) << Shortfall.Examples.join(u" | ").toStdString();
    EXPECT_EQ(Shortfall.FileWords, 25);
}

// A form whose questions stand on their fields' rows, each field a box the page draws: the
// answers someone filled in are read after their questions, as paragraphs of the writer's
// own (though their boxes set them a little higher, in the questions' type), and the boxes
// make no table.
TEST_F(PdfImport, AFilledFormsAnswersAreReadAfterTheQuestionsOnTheirRows) {
    const QByteArray Form =
        "/Type /XObject /Subtype /Form /BBox [0 0 160 20] /Resources << /Font << /Helv 4 0 R >> >> ";
    const auto widget = [](const QByteArray& Name, const QByteArray& Value, int Bottom, int Appearance) {
        return "<< /Type /Annot /Subtype /Widget /FT /Tx /F 4 /T (" + Name + ") /P 3 0 R /Rect [160 " +
               QByteArray::number(Bottom) + " 320 " + QByteArray::number(Bottom + 20) + "] /V (" + Value +
               ") /AP << /N " + QByteArray::number(Appearance) + " 0 R >> >>";
    };
    const QByteArray Pdf = hand_written_pdf({
        "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [5 0 R 6 0 R] /DA (/Helv 0 Tf 0 g) "
        "/DR << /Font << /Helv 4 0 R >> >> >> >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 4 0 R >> >> "
        "/Contents 9 0 R /Annots [5 0 R 6 0 R] >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        widget("first", "Lucia", 694, 7),
        widget("last", "Garzas", 664, 8),
        stream(Form, "/Tx BMC q BT /Helv 10 Tf 2 8 Td (Lucia) Tj ET Q EMC"),
        stream(Form, "/Tx BMC q BT /Helv 10 Tf 2 8 Td (Garzas) Tj ET Q EMC"),
        stream("",
               "BT /F1 16 Tf 72 760 Td (Application form) Tj ET "
               "BT /F1 10 Tf 72 730 Td (Please fill in every field of the form below.) Tj ET "
               "BT /F1 10 Tf 72 700 Td (First name:) Tj ET BT /F1 10 Tf 72 670 Td (Last name:) Tj ET "
               "0.9 0.9 0.6 rg 160 694 160 20 re f 160 664 160 20 re f"),
    });
    const QString Path = home() + QStringLiteral("/filled rows.pdf");
    write_test_file(Path, Pdf);
    const ImportedProposal Result = PdfProposalImporter(Path).load();
    QStringList Texts;
    for (const proposal_import::Block& Each : Result.Blocks) {
        Texts << Each.Kind + u':' + Each.PlainText;
    }
    EXPECT_EQ(Texts, (QStringList{QStringLiteral("heading:Application form"),
                                  QStringLiteral("paragraph:Please fill in every field of the form below."),
                                  QStringLiteral("heading:First name:"), QStringLiteral("paragraph:Lucia"),
                                  QStringLiteral("heading:Last name:"), QStringLiteral("paragraph:Garzas")}))
        << Texts.join(u'\n').toStdString();
    // Read as a donor's form, whose labels drawn alike are its questions, the answers stay
    // answers, not questions of their own, though they are set in the labels' type.
    ImportedProposal AsForm = Result;
    import_pipeline::_promote_labels_drawn_alike(AsForm);
    QStringList Analysed;
    for (const proposal_import::Block& Each : AsForm.Blocks) {
        Analysed << Each.Kind + u':' + Each.PlainText;
    }
    EXPECT_TRUE(Analysed.contains(QStringLiteral("paragraph:Lucia")) &&
                Analysed.contains(QStringLiteral("paragraph:Garzas")))
        << Analysed.join(u'\n').toStdString();
}

// Notes at the foot of two pages whose words differ only in their figures ("survey of 2017",
// "survey of 2023") are the writer's notes, not a running footer: they land as the notes
// they are, and the footer is the line every page repeats. Both ways a note's number is set:
// on the note's line, and raised in small type before its words, as LibreOffice prints it.
TEST_F(PdfImport, NotesAtThePagesFootThatDifferOnlyInTheirFiguresAreNotes) {
    for (const bool IsNumberRaised : {false, true}) {
        const auto page = [IsNumberRaised](int Number, const QByteArray& Mark, const QByteArray& Year) {
            QByteArray Content = "BT /F1 16 Tf 72 760 Td (Section " + QByteArray::number(Number) + ") Tj ET " +
                                 "BT /F1 11 Tf 72 730 Td (The survey of the valley counted every household) Tj ET " +
                                 "BT /F1 11 Tf 72 716 Td (in the district.) Tj ET ";
            if (!Mark.isEmpty()) {
                // The mark raised in small type after "district.", its note at the page's foot.
                const QByteArray Words = "Figures from the Barmer district survey of " + Year + ".";
                Content += "BT /F1 7 Tf 150 720 Td (" + Mark + ") Tj ET ";
                Content += IsNumberRaised
                               ? "BT /F1 5 Tf 72 83 Td (" + Mark + ") Tj ET BT /F1 8 Tf 76 80 Td (" + Words + ") Tj ET "
                               : "BT /F1 8 Tf 72 80 Td (" + Mark + " " + Words + ") Tj ET ";
            }
            return Content + "BT /F1 9 Tf 72 40 Td (Green Hands Collective) Tj ET";
        };
        const QByteArray Pdf =
            pages_pdf(HELVETICA_RESOURCES, {page(1, "1", "2017"), page(2, "", ""), page(3, "2", "2023")});
        const ImportedProposal Result = imported(Pdf);
        QStringList Texts;
        for (const proposal_import::Block& Each : Result.Blocks) {
            Texts << Each.PlainText;
        }
        const std::string Shape = IsNumberRaised ? "raised number" : "number on the line";
        EXPECT_TRUE(Texts.contains(QStringLiteral("Note 1: Figures from the Barmer district survey of 2017.")))
            << Shape << "\n"
            << Texts.join(u'\n').toStdString();
        EXPECT_TRUE(Texts.contains(QStringLiteral("Note 2: Figures from the Barmer district survey of 2023.")))
            << Shape << "\n"
            << Texts.join(u'\n').toStdString();
        EXPECT_FALSE(Texts.contains(QStringLiteral("1")) || Texts.contains(QStringLiteral("2"))) << Shape;
        EXPECT_EQ(Result.FooterText, QStringLiteral("Green Hands Collective")) << Shape;
    }
}

// A heading in title case that the page wraps over two lines is one heading: its second line
// stands at the heading's own line pitch below the first, and its first word would not have
// fitted on the first line. Two short headings set one under the other stay two.
TEST_F(PdfImport, AHeadingWrappedInTitleCaseIsOneHeading) {
    const QByteArray Fonts =
        "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> "
        "/F2 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold >> >> >>";
    const auto at = [](const char* Font, int Size, int Y, const char* Text) {
        return QByteArray("BT /") + Font + " " + QByteArray::number(Size) + " Tf 72 " + QByteArray::number(Y) +
               " Td (" + Text + ") Tj ET ";
    };
    const char* Body = "The trust trains its district staff every year and keeps their records of training and";
    const char* Rest = "each district office reports every quarter to the board and to the donors.";
    const QByteArray Content = at("F2", 16, 760, "Strengthening the Organisational Capacity of the") +
                               at("F2", 16, 741, "Rural District Offices") + at("F1", 11, 715, Body) +
                               at("F1", 11, 701, Rest) + at("F2", 16, 665, "Field Offices") +
                               at("F2", 16, 646, "Training Days") + at("F1", 11, 620, Body) + at("F1", 11, 606, Rest);
    const ImportedProposal Result = imported(one_page_pdf(Fonts, Content));
    QStringList Headings;
    for (const proposal_import::Block& Each : Result.Blocks) {
        if (Each.Kind == u"heading") {
            Headings << Each.PlainText;
        }
    }
    EXPECT_EQ(Headings,
              (QStringList{QStringLiteral("Strengthening the Organisational Capacity of the Rural District Offices"),
                           QStringLiteral("Field Offices"), QStringLiteral("Training Days")}));
}

// Endnotes numbered in small raised roman figures before their words, at the top of two
// pages and alike but for their figures, are the writer's notes, not a running header.
TEST_F(PdfImport, EndnotesAtThePagesTopNumberedInRomanFiguresAreNoRunningHeader) {
    const auto page = [](const QByteArray& Top, const QByteArray& Mark, const QByteArray& Place) {
        QByteArray Content;
        if (Mark.isEmpty()) {
            Content += "BT /F1 16 Tf 72 780 Td (" + Top + ") Tj ET ";
        } else {
            Content += "BT /F1 6 Tf 72 784 Td (" + Mark + ") Tj ET BT /F1 10 Tf 78 780 Td (" + Top + ") Tj ET ";
        }
        return Content + "BT /F1 11 Tf 72 740 Td (The survey of " + Place + " counted every household in the) Tj ET " +
               "BT /F1 11 Tf 72 726 Td (district, and its figures for " + Place + " stand in the notes.) Tj ET " +
               "BT /F1 9 Tf 72 40 Td (Green Hands Collective) Tj ET";
    };
    const QByteArray Pdf =
        pages_pdf(HELVETICA_RESOURCES, {page("Survey", "", "the valley"),
                                        page("See the annual report of the Fund, page 6.", "i", "the hills"),
                                        page("See the annual report of the Fund, page 64.", "ii", "the lakeshore")});
    const ImportedProposal Result = imported(Pdf);
    QStringList Texts;
    for (const proposal_import::Block& Each : Result.Blocks) {
        Texts << Each.PlainText;
    }
    EXPECT_TRUE(Texts.contains(QStringLiteral("i See the annual report of the Fund, page 6.")))
        << Texts.join(u'\n').toStdString();
    EXPECT_TRUE(Texts.contains(QStringLiteral("ii See the annual report of the Fund, page 64.")))
        << Texts.join(u'\n').toStdString();
    EXPECT_FALSE(Result.HeaderText.contains(u"annual report")) << Result.HeaderText.toStdString();
    EXPECT_EQ(Result.FooterText, QStringLiteral("Green Hands Collective"));
}

// A landscape page as a viewer shows it, whether its box is landscape or a portrait box
// turned by /Rotate, its contents drawn in the page's own space (text set turned, rules at
// their turned places, as scanners and "rotate page" in a PDF editor leave it) or under one
// matrix that turns them: read alike, its table a table and its lines in their order. A page
// turned for its viewer only, its text upright as drawn, reads as written.
TEST_F(PdfImport, ATurnedPageIsReadAsAViewerShowsIt) {
    const QByteArray Fonts =
        "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> "
        "/F2 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold >> >> >>";
    // The page as shown, 842 × 595, drawn through Turn (a b c d e f: where a point of the
    // shown page stands in the page's own space).
    const auto shown = [](const QList<double>& Turn) {
        const auto place = [&](double X, double Y) {
            return QByteArray::number(Turn[0] * X + Turn[2] * Y + Turn[4]) + " " +
                   QByteArray::number(Turn[1] * X + Turn[3] * Y + Turn[5]);
        };
        const QByteArray Axes = QByteArray::number(Turn[0]) + " " + QByteArray::number(Turn[1]) + " " +
                                QByteArray::number(Turn[2]) + " " + QByteArray::number(Turn[3]) + " ";
        const auto text = [&](const char* Font, int Size, double X, double Y, const QByteArray& Words) {
            return QByteArray("BT /") + Font + " " + QByteArray::number(Size) + " Tf " + Axes + place(X, Y) + " Tm (" +
                   Words + ") Tj ET ";
        };
        QByteArray Content =
            text("F2", 16, 72, 520, "Contracts awarded in 2016") +
            text("F1", 11, 72, 490, "The district office signed three contracts for the roads of the") +
            text("F1", 11, 72, 476, "valley, each awarded after an open call for bids.") + "0.5 w ";
        const QList<QList<QByteArray>> Rows = {{"Contractor", "Amount", "Signed"},
                                               {"Asha Roads Ltd", "902,418.00", "13 Sep 2016"},
                                               {"Valley Works", "214,885.63", "12 Oct 2016"}};
        for (int Row = 0; Row < Rows.size(); ++Row) {
            const double Top = 440 - 24 * Row;
            for (int Column = 0; Column < 3; ++Column) {
                const double Left = 72 + 200 * Column;
                const QList<QByteArray> From = place(Left, Top - 24).split(' ');
                const QList<QByteArray> To = place(Left + 200, Top).split(' ');
                Content += From[0] + " " + From[1] + " " + QByteArray::number(To[0].toDouble() - From[0].toDouble()) +
                           " " + QByteArray::number(To[1].toDouble() - From[1].toDouble()) + " re S " +
                           text(Row == 0 ? "F2" : "F1", 10, Left + 6, Top - 16, Rows[Row][Column]);
            }
        }
        return Content + text("F1", 11, 72, 330, "Each contract is paid in three parts as the work is done.");
    };
    const auto page_pdf = [&](const QByteArray& Box, const QByteArray& Turn, const QByteArray& Content) {
        return hand_written_pdf(
            {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
             "<< /Type /Page /Parent 2 0 R /MediaBox " + Box + Turn + " /Resources " + Fonts + " /Contents 4 0 R >>",
             stream("", Content)});
    };
    const auto read = [&](const QByteArray& Pdf) {
        QStringList Found;
        for (const proposal_import::Block& Each : imported(Pdf).Blocks) {
            QStringList Cells;
            for (const QStringList& Row : Each.Rows) {
                Cells << Row.join(u'|').remove(QRegularExpression(QStringLiteral("<[^>]*>")));
            }
            Found << describe(Each) + (Cells.isEmpty() ? QString() : QStringLiteral(" [") + Cells.join(u'/') + u']');
        }
        return Found.join(u'\n').toStdString();
    };
    const QList<double> AsShown = {1, 0, 0, 1, 0, 0};
    const std::string Upright = read(page_pdf("[0 0 842 595]", "", shown(AsShown)));
    EXPECT_NE(Upright.find("[Contractor|Amount|Signed/Asha Roads Ltd|902,418.00|13 Sep 2016/"), std::string::npos)
        << Upright;
    const struct {
        const char* Name;
        QByteArray Box;
        QByteArray Turn;
        QList<double> Drawn;  // how the contents are drawn in the page's own space
        QByteArray UnderCm;   // or drawn as shown under this matrix
    } Cases[] = {
        {"a quarter turn clockwise", "[0 0 595 842]", " /Rotate 90", {0, 1, -1, 0, 595, 0}, ""},
        {"a half turn", "[0 0 842 595]", " /Rotate 180", {-1, 0, 0, -1, 842, 595}, ""},
        {"three quarters, as -90", "[0 0 595 842]", " /Rotate -90", {0, -1, 1, 0, 0, 842}, ""},
        {"a box away from the origin", "[100 50 695 892]", " /Rotate 90", {0, 1, -1, 0, 695, 50}, ""},
        {"drawn under one turning matrix", "[0 0 595 842]", " /Rotate 90", AsShown, "0 1 -1 0 595 0"},
        // Its text on its side as a viewer shows it, upright as written: read as written.
        {"turned for its viewer only", "[0 0 842 595]", " /Rotate 90", AsShown, ""},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const QByteArray Content =
            Case.UnderCm.isEmpty() ? shown(Case.Drawn) : "q " + Case.UnderCm + " cm " + shown(Case.Drawn) + " Q";
        EXPECT_EQ(read(page_pdf(Case.Box, Case.Turn, Content)), Upright);
    }
}

// A ruled table that runs over three pages, its header row repeated at the top of each: one
// table under one header row, every row of the file in it, and the import's count finds all
// the file's words (the repeated rows are the table's header, printed once).
TEST_F(PdfImport, ATableOverThePagesKeepsOneHeaderRowAndEveryRow) {
    const QByteArray Fonts =
        "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> "
        "/F2 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold >> >> >>";
    const auto row = [](int Top, const char* Font, const QList<QByteArray>& Cells) {
        QByteArray Drawn = "0.5 w ";
        const int Lefts[] = {72, 110, 400, 500};
        for (int Column = 0; Column < 3; ++Column) {
            Drawn += QByteArray::number(Lefts[Column]) + " " + QByteArray::number(Top - 20) + " " +
                     QByteArray::number(Lefts[Column + 1] - Lefts[Column]) + " 20 re S BT /" + Font + " 10 Tf " +
                     QByteArray::number(Lefts[Column] + 4) + " " + QByteArray::number(Top - 14) + " Td (" +
                     Cells[Column] + ") Tj ET ";
        }
        return Drawn;
    };
    QList<QByteArray> Contents;
    int Block = 1;
    for (int Page = 0; Page < 3; ++Page) {
        QByteArray Content;
        int Top = 800;
        if (Page == 0) {
            Content += "BT /F2 16 Tf 72 780 Td (Budget annex) Tj ET ";
            Top = 750;
        }
        Content += row(Top, "F2", {"No.", "Activity", "Cost"});
        for (int Row = 1; Row <= 3; ++Row, ++Block) {
            Content += row(Top - 20 * Row, "F1",
                           {QByteArray::number(Block), "Training in block " + QByteArray::number(Block),
                            QByteArray::number(1000 + 37 * Block) + ".00"});
        }
        Contents << Content + "BT /F1 9 Tf 290 30 Td (Page " + QByteArray::number(Page + 1) + ") Tj ET";
    }
    const QString Path = home() + QStringLiteral("/annex.pdf");
    write_test_file(Path, pages_pdf(Fonts, Contents));
    const ImportedProposal Result = PdfProposalImporter(Path).load();
    QList<QStringList> Rows;
    bool HasHeaderRow = false;
    for (const proposal_import::Block& Each : Result.Blocks) {
        if (Each.Kind == u"table") {
            HasHeaderRow = Rows.isEmpty() && Each.HasHeaderRow;
            for (const QStringList& Cells : Each.Rows) {
                Rows << QStringList(Cells)
                            .replaceInStrings(QRegularExpression(QStringLiteral("<[^>]*>")), QString())
                            .replaceInStrings(QRegularExpression(QStringLiteral("\\s+$")), QString());
            }
        }
    }
    ASSERT_EQ(Rows.size(), 10) << Rows.size();
    EXPECT_EQ(Rows.first(), (QStringList{"No.", "Activity", "Cost"}));
    EXPECT_TRUE(HasHeaderRow);
    for (int Index = 1; Index <= 9; ++Index) {
        EXPECT_EQ(Rows[Index].value(1), QStringLiteral("Training in block %1").arg(Index));
    }
    EXPECT_TRUE(Result.HeaderText.isEmpty()) << Result.HeaderText.toStdString();
    EXPECT_EQ(Result.FooterText, QStringLiteral("Page {page}"));

    QTextDocument Page;
    Page.setHtml(Result.ContentHtml);
    const WordShortfall Shortfall = word_shortfall(
        without_running_lines(*plain_file_paragraphs(Path), running_lines_of(Result)), Page.toPlainText());
    EXPECT_EQ(Shortfall.Missing, 0) << Shortfall.Examples.join(u" | ").toStdString();
}
