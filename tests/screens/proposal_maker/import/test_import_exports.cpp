// An imported proposal exports what landed on its page: a Symbol font's letters print and
// read back as the letters they are, and the pictures of the writer's own cover print in
// their own proportions.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QMap>
#include <QTextDocument>
#include <algorithm>

#include "screens/proposal_maker/open_proposal.h"
#include "services/document/print_layout.h"
#include "services/exporters/docx_exporter.h"
#include "services/exporters/pdf_exporter.h"
#include "storage/repositories/proposal_repository.h"
#include "tests/screens/proposal_maker/import/import_screen_test.h"
#include "tests/support/docx_reader.h"
#include "tests/support/pdf_reader.h"
#include "tests/support/picture_bytes.h"
#include "tests/support/word_fixture.h"

namespace {

// A run in the Symbol font, as Word writes one typed in it.
QByteArray symbol_run(const QByteArray& Inner) {
    return "<w:r><w:rPr><w:rFonts w:ascii=\"Symbol\" w:hAnsi=\"Symbol\"/></w:rPr>" + Inner + "</w:r>";
}

QByteArray text_run(const QByteArray& Text) {
    return "<w:r><w:t xml:space=\"preserve\">" + Text + "</w:t></w:r>";
}

constexpr qint64 EMU_PER_INCH = 914400;

// A picture of the media part related as Id, drawn Inches wide and high: inline in its line,
// or anchored beside the text with the words wrapped around it.
QByteArray picture_run(const QByteArray& Id, QSizeF Inches, bool IsAnchored = false) {
    const QByteArray Cx = QByteArray::number(qint64(Inches.width() * EMU_PER_INCH));
    const QByteArray Cy = QByteArray::number(qint64(Inches.height() * EMU_PER_INCH));
    const QByteArray Graphic =
        "<wp:extent cx=\"" + Cx + "\" cy=\"" + Cy +
        "\"/><wp:docPr id=\"1\" name=\"Picture\"/><a:graphic><a:graphicData><pic:pic><pic:blipFill>"
        "<a:blip r:embed=\"" +
        Id + "\"/></pic:blipFill><pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"" + Cx + "\" cy=\"" + Cy +
        "\"/></a:xfrm></pic:spPr></pic:pic></a:graphicData></a:graphic>";
    return IsAnchored ? "<w:r><w:drawing><wp:anchor simplePos=\"0\" relativeHeight=\"2\" behindDoc=\"0\" locked=\"0\" "
                        "layoutInCell=\"1\" allowOverlap=\"1\"><wp:simplePos x=\"0\" y=\"0\"/><wp:positionH "
                        "relativeFrom=\"column\"><wp:posOffset>0</wp:posOffset></wp:positionH><wp:positionV "
                        "relativeFrom=\"paragraph\"><wp:posOffset>0</wp:posOffset></wp:positionV>" +
                            Graphic.left(Graphic.indexOf("<wp:docPr")) + "<wp:wrapSquare wrapText=\"bothSides\"/>" +
                            Graphic.mid(Graphic.indexOf("<wp:docPr")) + "</wp:anchor></w:drawing></w:r>"
                      : "<w:r><w:drawing><wp:inline>" + Graphic + "</wp:inline></w:drawing></w:r>";
}

class ImportExportsTest : public ImportScreenTest {
protected:
    // The PDF export of Stored, written as Name in the test's folder and read back.
    PdfDocumentText printed(const Proposal& Stored, const QString& Name) {
        const QString Pdf = _files.filePath(Name);
        PdfExporter().export_proposal(Stored, Pdf);
        return read_pdf(Pdf);
    }

    // The proposal the import of Path stored once it landed.
    Proposal land(const QString& Path) {
        make_screen();
        _chosen = Path;
        EXPECT_TRUE(import_part().import_existing_proposal());
        EXPECT_TRUE(wait_for_read());
        const OpenProposal& Open = ProposalMakerProbe::open(_screen.get());
        EXPECT_TRUE(wait_until([&] { return Open.record() && Open.record()->Id; }, 20000));
        return Open.record() && Open.record()->Id
                   ? ProposalRepository().get_by_id(*Open.record()->Id).value_or(Proposal())
                   : Proposal();
    }
};

}  // namespace

// Greek letters of the Symbol font, in each way Word stores them: a symbol character outside
// the font (w:sym), the same inside a run set in Symbol, a run of Symbol holding the letter
// it draws as (g for gamma), and one holding the font's private code. Each lands on the page
// as its letter, and the PDF prints it in a face that has it: its text reads the letter back.
TEST_F(ImportExportsTest, ASymbolFontsGreekLettersPrintAndReadBackFromThePdf) {
    WordFixture Fixture;
    Fixture.Body = word_paragraph("Pump efficiency") + "<w:p>" + text_run("The angles ") +
                   "<w:r><w:sym w:font=\"Symbol\" w:char=\"F061\"/></w:r>" + text_run(", ") +
                   symbol_run("<w:sym w:font=\"Symbol\" w:char=\"F062\"/>") + text_run(", ") +
                   symbol_run("<w:t>g</w:t>") + text_run(" and ") + symbol_run("<w:t>\xEF\x81\xA4</w:t>") +
                   text_run(" were measured at each spring.") + "</w:p>" +
                   word_paragraph("Village water committees protect and maintain each spring.");
    const Proposal Stored = land(write_word_fixture(Fixture, _files.filePath(QStringLiteral("angles.docx"))));
    const QString Sentence =
        QStringLiteral("The angles \u03B1, \u03B2, \u03B3 and \u03B4 were measured at each spring.");
    QTextDocument Page;
    Page.setHtml(Stored.ContentHtml);
    EXPECT_TRUE(Page.toPlainText().contains(Sentence)) << Page.toPlainText().toStdString();

    const PdfDocumentText Printed = printed(Stored, QStringLiteral("angles.pdf"));
    ASSERT_TRUE(Printed.Error.isEmpty()) << Printed.Error.toStdString();
    QString Text;
    for (const PdfPage& Sheet : Printed.Pages) {
        Text += Sheet.text() + u'\n';
    }
    EXPECT_TRUE(Text.contains(Sentence)) << Text.toStdString();
}

// The writer's own proposal opens with a cover of pictures of its own: a wide photograph, a
// tall one and a square logo in one paragraph, one drawn wider than the page, and one
// anchored beside the organisation's name. On the page and in the PDF each is the
// cover's own picture, drawn in its own proportions.
TEST_F(ImportExportsTest, TheWritersOwnCoverPrintsEachPictureInItsOwnProportions) {
    const QList<QSize> Pixels = {{1200, 800}, {300, 900}, {400, 400}, {1600, 900}, {900, 600}};
    WordFixture Fixture;
    for (qsizetype Index = 0; Index < Pixels.size(); ++Index) {
        Fixture.Media.append({QStringLiteral("image%1.png").arg(Index + 1),
                              png_bytes(Pixels.at(Index).width(), Pixels.at(Index).height())});
    }
    Fixture.Styles =
        "<w:style w:type=\"paragraph\" w:styleId=\"Heading1\"><w:name w:val=\"heading 1\"/>"
        "<w:rPr><w:b/><w:sz w:val=\"32\"/></w:rPr></w:style>";
    Fixture.Body =
        word_paragraph("Clean Water for Twelve Villages", "<w:jc w:val=\"center\"/>") + "<w:p>" +
        picture_run("rIdImg1", {4.5, 3.0}) + "</w:p><w:p>" + picture_run("rIdImg2", {0.8, 2.4}) +
        picture_run("rIdImg3", {1.2, 1.2}) + "</w:p><w:p>" + picture_run("rIdImg4", {9.6, 5.4}) + "</w:p><w:p>" +
        picture_run("rIdImg5", {1.5, 1.0}, true) + text_run("Asha Foundation, Pune") + "</w:p>" +
        "<w:p><w:r><w:br w:type=\"page\"/></w:r></w:p>" +
        word_paragraph("1. Summary", "<w:pStyle w:val=\"Heading1\"/>") +
        word_paragraph(QByteArray("Village water committees protect and maintain each spring. ").repeated(8)) +
        word_paragraph("2. Budget", "<w:pStyle w:val=\"Heading1\"/>") +
        word_paragraph("The total cost is 48,000 euros over two years.");
    const Proposal Stored = land(write_word_fixture(Fixture, _files.filePath(QStringLiteral("cover.docx"))));
    ASSERT_FALSE(Stored.ContentHtml.isEmpty());

    const PdfDocumentText Printed = printed(Stored, QStringLiteral("cover.pdf"));
    ASSERT_FALSE(Printed.Pages.isEmpty()) << Printed.Error.toStdString();
    QStringList Drawn;
    for (const PdfPicture& Picture : Printed.Pages.first().Pictures) {
        Drawn << QStringLiteral("%1x%2").arg(Picture.Pixels.width()).arg(Picture.Pixels.height());
        const double Own = double(Picture.Pixels.width()) / Picture.Pixels.height();
        EXPECT_NEAR(Picture.Box.width() / Picture.Box.height(), Own, Own * 0.02)
            << Drawn.last().toStdString() << " drawn " << Picture.Box.width() << " by " << Picture.Box.height();
        EXPECT_LE(Picture.Box.right(), Printed.Pages.first().SizePt.width()) << Drawn.last().toStdString();
    }
    EXPECT_EQ(Drawn, QStringList({"1200x800", "300x900", "400x400", "1600x900", "900x600"}));
}

// A cover of pictures drawn smaller than their pixels, as a writer sizes a logo and banners
// in Word: a 300 x 400 logo drawn 3 x 4 cm, a 1200 x 400 banner drawn 15 x 5 cm and one
// drawn 18 x 6 cm, wider than the column. Each prints at the size it is drawn in the file,
// not grown to fill the sheet, and no wider than the column.
TEST_F(ImportExportsTest, TheWritersOwnCoverPrintsEachPictureAtItsDrawnSize) {
    constexpr double PT_PER_CM = 72.0 / CM_PER_INCH;
    const QList<QSize> Pixels = {{300, 400}, {1200, 400}, {1200, 400}};
    const QList<QSizeF> DrawnCm = {{3.0, 4.0}, {15.0, 5.0}, {18.0, 6.0}};
    WordFixture Fixture;
    for (qsizetype Index = 0; Index < Pixels.size(); ++Index) {
        Fixture.Media.append({QStringLiteral("image%1.png").arg(Index + 1),
                              png_bytes(Pixels.at(Index).width(), Pixels.at(Index).height())});
    }
    Fixture.Styles =
        "<w:style w:type=\"paragraph\" w:styleId=\"Heading1\"><w:name w:val=\"heading 1\"/>"
        "<w:rPr><w:b/><w:sz w:val=\"32\"/></w:rPr></w:style>";
    Fixture.Body =
        "<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr>" + picture_run("rIdImg1", DrawnCm.at(0) / CM_PER_INCH) +
        "</w:p>" + word_paragraph("Clean Water for Twelve Villages", "<w:jc w:val=\"center\"/>") +
        "<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr>" + picture_run("rIdImg2", DrawnCm.at(1) / CM_PER_INCH) +
        "</w:p><w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr>" + picture_run("rIdImg3", DrawnCm.at(2) / CM_PER_INCH) +
        "</w:p>" + "<w:p><w:r><w:br w:type=\"page\"/></w:r></w:p>" +
        word_paragraph("1. Summary", "<w:pStyle w:val=\"Heading1\"/>") +
        word_paragraph("Village water committees protect and maintain each spring.") +
        word_paragraph("2. Budget", "<w:pStyle w:val=\"Heading1\"/>") +
        word_paragraph("The total cost is 48,000 euros over two years.");
    const Proposal Stored = land(write_word_fixture(Fixture, _files.filePath(QStringLiteral("logo.docx"))));
    ASSERT_FALSE(Stored.ContentHtml.isEmpty());

    const PdfDocumentText Printed = printed(Stored, QStringLiteral("logo.pdf"));
    ASSERT_FALSE(Printed.Pages.isEmpty()) << Printed.Error.toStdString();
    const QList<PdfPicture>& Drawn = Printed.Pages.first().Pictures;
    ASSERT_EQ(Drawn.size(), Pixels.size());
    for (qsizetype Index = 0; Index < Drawn.size(); ++Index) {
        const double ColumnCm =
            Printed.Pages.first().SizePt.width() / PT_PER_CM - Stored.MarginLeftCm - Stored.MarginRightCm;
        const QSizeF Expected = DrawnCm.at(Index) * std::min(1.0, ColumnCm / DrawnCm.at(Index).width()) * PT_PER_CM;
        const QRectF& Placed = Drawn.at(Index).Box;
        EXPECT_EQ(Drawn.at(Index).Pixels, Pixels.at(Index));
        EXPECT_NEAR(Placed.width(), Expected.width(), Expected.width() * 0.03) << "picture " << Index;
        EXPECT_NEAR(Placed.height(), Expected.height(), Expected.height() * 0.03) << "picture " << Index;
        EXPECT_LE(Placed.width(), ColumnCm * PT_PER_CM + 0.5) << "picture " << Index;
    }
}

// A short cover of text alone, as the writer set it in Word: a 24 pt title, a 14 pt line for
// the donor and the organisation's name close below. The PDF prints it as written: its type
// at the sizes set and its lines where they stand, not grown and spread down the sheet.
TEST_F(ImportExportsTest, TheWritersOwnCoverTextPrintsAtItsWrittenSizeAndPlace) {
    const auto sized_paragraph = [](const QByteArray& Text, int HalfPoints) {
        return "<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr><w:r><w:rPr><w:sz w:val=\"" +
               QByteArray::number(HalfPoints) + "\"/></w:rPr><w:t xml:space=\"preserve\">" + Text +
               "</w:t></w:r></w:p>";
    };
    WordFixture Fixture;
    Fixture.Styles =
        "<w:style w:type=\"paragraph\" w:styleId=\"Heading1\"><w:name w:val=\"heading 1\"/>"
        "<w:rPr><w:b/><w:sz w:val=\"32\"/></w:rPr></w:style>";
    Fixture.Body = sized_paragraph("Clean Water for Twelve Villages", 48) +
                   sized_paragraph("A proposal to the Lakeside Trust", 28) +
                   sized_paragraph("Asha Foundation, Pune", 28) + "<w:p><w:r><w:br w:type=\"page\"/></w:r></w:p>" +
                   word_paragraph("1. Summary", "<w:pStyle w:val=\"Heading1\"/>") +
                   word_paragraph("Village water committees protect and maintain each spring.") +
                   word_paragraph("2. Budget", "<w:pStyle w:val=\"Heading1\"/>") +
                   word_paragraph("The total cost is 48,000 euros over two years.");
    const Proposal Stored = land(write_word_fixture(Fixture, _files.filePath(QStringLiteral("words.docx"))));
    ASSERT_FALSE(Stored.ContentHtml.isEmpty());

    const PdfDocumentText Printed = printed(Stored, QStringLiteral("words.pdf"));
    ASSERT_FALSE(Printed.Pages.isEmpty()) << Printed.Error.toStdString();
    const PdfPage& Cover = Printed.Pages.first();
    const QList<PdfTextLine> Title = Cover.lines_containing(QStringLiteral("Clean Water"));
    const QList<PdfTextLine> Donor = Cover.lines_containing(QStringLiteral("A proposal to the Lakeside Trust"));
    const QList<PdfTextLine> Name = Cover.lines_containing(QStringLiteral("Asha Foundation, Pune"));
    ASSERT_EQ(Title.size(), 1) << Cover.text().toStdString();
    ASSERT_EQ(Donor.size(), 1) << Cover.text().toStdString();
    ASSERT_EQ(Name.size(), 1) << Cover.text().toStdString();
    // At 24 pt the title fits on one line of the column.
    EXPECT_EQ(Title.first().Text.trimmed(), QStringLiteral("Clean Water for Twelve Villages"))
        << Cover.text().toStdString();
    // A line's box is its type's height and a little more; grown, the title would be 38 pt.
    EXPECT_GE(Title.first().Box.height(), 24.0 * 0.9);
    EXPECT_LE(Title.first().Box.height(), 24.0 * 1.35);
    EXPECT_LE(Donor.first().Box.height(), 14.0 * 1.35);
    // The name stands a few lines below the title, not at the foot of the sheet.
    EXPECT_LT(Name.first().Box.top() - Title.first().Box.top(), 120.0)
        << "title at " << Title.first().Box.top() << ", name at " << Name.first().Box.top();
}

// Pictures in the body as writers leave them in Word: stretched out of their pixels' shape,
// drawn a little wider than the text column (which a 16.4 cm picture is at 2.5 cm margins),
// standing in a text box far wider than themselves, of DrawingML and of VML, and grouped
// with a caption's box in a group drawn at half its units. Each prints in the PDF and is
// written in the Word file at the size it is drawn in the file, in that shape, and no wider
// than the column, narrowed in its drawn proportions.
TEST_F(ImportExportsTest, BodyPicturesKeepTheirDrawnShapeAndStayInTheColumn) {
    enum class Holder { Line, DrawingBox, VmlBox, Group };
    struct Case {
        const char* Name;
        QSize Pixels;
        QSizeF DrawnCm;
        Holder In;
    };
    const QList<Case> Cases = {
        {"square drawn twice as wide", {400, 400}, {8.0, 4.0}, Holder::Line},
        {"tall drawn square", {300, 600}, {4.0, 4.0}, Holder::Line},
        {"banner just past the column", {1600, 400}, {16.3, 4.075}, Holder::Line},
        {"stretched past the column", {1200, 600}, {16.2, 4.05}, Holder::Line},
        {"in a wide text box", {800, 600}, {4.0, 3.0}, Holder::DrawingBox},
        {"in a wide old-style text box", {640, 480}, {5.0, 3.75}, Holder::VmlBox},
        {"grouped with its caption", {500, 500}, {3.0, 2.0}, Holder::Group},
    };
    using SizesByPixels = QMap<std::pair<int, int>, QSizeF>;
    constexpr double PT_PER_CM = 72.0 / CM_PER_INCH;
    constexpr double EMU_PER_CM = 360000.0;
    WordFixture Fixture;
    Fixture.Styles =
        "<w:style w:type=\"paragraph\" w:styleId=\"Heading1\"><w:name w:val=\"heading 1\"/>"
        "<w:rPr><w:b/><w:sz w:val=\"32\"/></w:rPr></w:style>";
    Fixture.Body = word_paragraph("Clean Water for Twelve Villages", "<w:jc w:val=\"center\"/>") +
                   "<w:p><w:r><w:br w:type=\"page\"/></w:r></w:p>" +
                   word_paragraph("1. Summary", "<w:pStyle w:val=\"Heading1\"/>") +
                   word_paragraph("Twelve villages get a protected spring each.") +
                   "<w:p><w:r><w:br w:type=\"page\"/></w:r></w:p>" +
                   word_paragraph("2. The springs", "<w:pStyle w:val=\"Heading1\"/>");
    for (qsizetype Index = 0; Index < Cases.size(); ++Index) {
        const Case& Each = Cases.at(Index);
        const QByteArray Id = "rIdImg" + QByteArray::number(Index + 1);
        Fixture.Media.append(
            {QStringLiteral("image%1.png").arg(Index + 1), png_bytes(Each.Pixels.width(), Each.Pixels.height())});
        const QByteArray Picture = picture_run(Id, Each.DrawnCm / CM_PER_INCH);
        const QByteArray Caption = word_paragraph("The spring box at Kothrud after the works.");
        switch (Each.In) {
            case Holder::Line:
                Fixture.Body += "<w:p>" + Picture + "</w:p>";
                break;
            case Holder::DrawingBox:
                Fixture.Body +=
                    "<w:p><w:r><w:drawing><wp:anchor simplePos=\"0\" relativeHeight=\"3\" behindDoc=\"0\" locked=\"0\" "
                    "layoutInCell=\"1\" allowOverlap=\"1\"><wp:simplePos x=\"0\" y=\"0\"/><wp:positionH "
                    "relativeFrom=\"column\"><wp:posOffset>0</wp:posOffset></wp:positionH><wp:positionV "
                    "relativeFrom=\"paragraph\"><wp:posOffset>0</wp:posOffset></wp:positionV><wp:extent cx=\"5400000\" "
                    "cy=\"2160000\"/><wp:wrapTopAndBottom/><wp:docPr id=\"7\" name=\"Text Box 7\"/><a:graphic>"
                    "<a:graphicData uri=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\"><wps:wsp>"
                    "<wps:txbx><w:txbxContent><w:p>" +
                    Picture + "</w:p>" + Caption +
                    "</w:txbxContent></wps:txbx><wps:bodyPr/></wps:wsp></a:graphicData></a:graphic></wp:anchor>"
                    "</w:drawing></w:r></w:p>";
                break;
            case Holder::Group: {
                // A group 12 x 5 cm drawn at half its units: the picture's own size in them is
                // twice its drawn size.
                const QByteArray Cx = QByteArray::number(qint64(Each.DrawnCm.width() * 2 * 360000));
                const QByteArray Cy = QByteArray::number(qint64(Each.DrawnCm.height() * 2 * 360000));
                Fixture.Body +=
                    "<w:p><w:r><w:drawing><wp:anchor simplePos=\"0\" relativeHeight=\"4\" behindDoc=\"0\" locked=\"0\" "
                    "layoutInCell=\"1\" allowOverlap=\"1\"><wp:simplePos x=\"0\" y=\"0\"/><wp:positionH "
                    "relativeFrom=\"column\"><wp:posOffset>0</wp:posOffset></wp:positionH><wp:positionV "
                    "relativeFrom=\"paragraph\"><wp:posOffset>0</wp:posOffset></wp:positionV><wp:extent cx=\"4320000\" "
                    "cy=\"1800000\"/><wp:wrapTopAndBottom/><wp:docPr id=\"8\" name=\"Group 8\"/><a:graphic>"
                    "<a:graphicData uri=\"http://schemas.microsoft.com/office/word/2010/wordprocessingGroup\">"
                    "<wpg:wgp xmlns:wpg=\"http://schemas.microsoft.com/office/word/2010/wordprocessingGroup\">"
                    "<wpg:cNvGrpSpPr/><wpg:grpSpPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"4320000\" "
                    "cy=\"1800000\"/><a:chOff x=\"0\" y=\"0\"/><a:chExt cx=\"8640000\" cy=\"3600000\"/></a:xfrm>"
                    "</wpg:grpSpPr><pic:pic><pic:nvPicPr><pic:cNvPr id=\"9\" name=\"Picture 9\"/><pic:cNvPicPr/>"
                    "</pic:nvPicPr><pic:blipFill><a:blip r:embed=\"" +
                    Id + "\"/></pic:blipFill><pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"" + Cx + "\" cy=\"" +
                    Cy + "\"/></a:xfrm></pic:spPr></pic:pic><wps:wsp><wps:spPr><a:xfrm><a:off x=\"" + Cx +
                    "\" y=\"0\"/><a:ext cx=\"2000000\" cy=\"1000000\"/></a:xfrm></wps:spPr><wps:txbx><w:txbxContent>" +
                    Caption +
                    "</w:txbxContent></wps:txbx><wps:bodyPr/></wps:wsp></wpg:wgp></a:graphicData></a:graphic>"
                    "</wp:anchor></w:drawing></w:r></w:p>";
                break;
            }
            case Holder::VmlBox:
                Fixture.Body +=
                    "<w:p><w:r><w:pict><v:shape id=\"Box2\" type=\"#_x0000_t202\" style=\"width:420pt;height:160pt\">"
                    "<v:textbox><w:txbxContent><w:p><w:r><w:pict><v:shape style=\"width:" +
                    QByteArray::number(Each.DrawnCm.width() * PT_PER_CM) +
                    "pt;height:" + QByteArray::number(Each.DrawnCm.height() * PT_PER_CM) + "pt\"><v:imagedata r:id=\"" +
                    Id + "\" o:title=\"\"/></v:shape></w:pict></w:r></w:p>" + Caption +
                    "</w:txbxContent></v:textbox></v:shape></w:pict></w:r></w:p>";
                break;
        }
        Fixture.Body += word_paragraph("Village water committees protect and maintain each spring.");
    }
    Fixture.Body += word_paragraph("3. Budget", "<w:pStyle w:val=\"Heading1\"/>") +
                    word_paragraph("The total cost is 48,000 euros over two years.");
    const Proposal Stored = land(write_word_fixture(Fixture, _files.filePath(QStringLiteral("body.docx"))));
    ASSERT_FALSE(Stored.ContentHtml.isEmpty());
    const double ColumnCm = PAGE_WIDTH_CM - Stored.MarginLeftCm - Stored.MarginRightCm;
    const auto expected_cm = [&](const Case& Each) {
        return Each.DrawnCm * std::min(1.0, ColumnCm / Each.DrawnCm.width());
    };

    // The PDF's pictures, each known by its pixels: painted by one painter, and in parts cut
    // before the second page break, whose later part is laid out on its own.
    const auto printed_cm = [&](int Painters) {
        const QString Pdf = _files.filePath(QStringLiteral("body-%1.pdf").arg(Painters));
        PdfExporter Exporter(Painters);
        Exporter.export_proposal(Stored, Pdf);
        EXPECT_EQ(Exporter.painted_parts(), Painters == 1 ? 0 : Painters);
        const PdfDocumentText Printed = read_pdf(Pdf);
        EXPECT_FALSE(Printed.Pages.isEmpty()) << Printed.Error.toStdString();
        SizesByPixels Sizes;
        for (const PdfPage& Sheet : Printed.Pages) {
            for (const PdfPicture& Picture : Sheet.Pictures) {
                Sizes[{Picture.Pixels.width(), Picture.Pixels.height()}] = Picture.Box.size() / PT_PER_CM;
            }
        }
        return Sizes;
    };
    const SizesByPixels PrintedCm = printed_cm(1);
    const SizesByPixels PrintedInPartsCm = printed_cm(2);
    // The Word file's, each known by the pixels of the media part it shows.
    const QString Word = _files.filePath(QStringLiteral("body-export.docx"));
    DocxExporter().export_proposal(Stored, Word);
    const XmlQuery Body(docx_part(Word, QStringLiteral("word/document.xml")));
    const XmlQuery Relations(docx_part(Word, QStringLiteral("word/_rels/document.xml.rels")));
    SizesByPixels WrittenCm;
    for (int Index = 1; Index <= Body.count(QStringLiteral("//wp:inline")); ++Index) {
        const QString Inline = QStringLiteral("(//wp:inline)[%1]").arg(Index);
        const QString Target =
            Relations.text(QStringLiteral("string(//rel:Relationship[@Id='%1']/@Target)")
                               .arg(Body.text(QStringLiteral("string(%1//a:blip/@r:embed)").arg(Inline))));
        const QImage Media = QImage::fromData(docx_part(Word, QStringLiteral("word/") + Target));
        WrittenCm[{Media.width(), Media.height()}] =
            QSizeF(Body.text(QStringLiteral("string(%1/wp:extent/@cx)").arg(Inline)).toDouble(),
                   Body.text(QStringLiteral("string(%1/wp:extent/@cy)").arg(Inline)).toDouble()) /
            EMU_PER_CM;
    }

    for (const Case& Each : Cases) {
        const std::pair<int, int> Key{Each.Pixels.width(), Each.Pixels.height()};
        const QSizeF Expected = expected_cm(Each);
        for (const auto& [Export, Sizes] : std::initializer_list<std::pair<const char*, const SizesByPixels*>>{
                 {"PDF", &PrintedCm}, {"PDF painted in parts", &PrintedInPartsCm}, {"Word file", &WrittenCm}}) {
            ASSERT_TRUE(Sizes->contains(Key)) << Each.Name << " is not in the " << Export;
            const QSizeF Got = Sizes->value(Key);
            EXPECT_NEAR(Got.width(), Expected.width(), Expected.width() * 0.02)
                << Each.Name << " in the " << Export << ": " << Got.width() << " x " << Got.height() << " cm";
            EXPECT_NEAR(Got.height(), Expected.height(), Expected.height() * 0.02)
                << Each.Name << " in the " << Export << ": " << Got.width() << " x " << Got.height() << " cm";
            EXPECT_LE(Got.width(), ColumnCm + 0.01) << Each.Name << " in the " << Export;
        }
    }
}
