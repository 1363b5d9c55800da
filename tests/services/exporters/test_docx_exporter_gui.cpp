/*
 * Builds proposals and single document blocks, writes them as Word files and checks the result
 * with XPath queries, mostly on the XML tree still in memory. The block tests call the writer's
 * inner functions on a blank document, the strip tests write the header and footer of one section,
 * and the document tests run the whole build from a Proposal's HTML. Two further tests export to
 * disk and have pandoc or LibreOffice read the file back, and are skipped where the program is not
 * installed. Queries start once the writing they look at is done, since paragraph and run
 * positions in the paths count from the start of the body or strip.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <cmath>

#include <libxml/tree.h>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocument>

#include "models/proposal.h"
#include "services/document/print_layout.h"
#include "services/document/proposal_document.h"
#include "services/document/proposal_text_format.h"
#include "services/document/template_document.h"
#include "services/exporters/doc_exporter.h"
#include "services/exporters/docx_exporter.h"
#include "services/exporters/export_factory.h"
#include "tests/support/docx_reader.h"
#include "tests/support/export_sample.h"
#include "tests/support/external_tool.h"
#include "tests/support/pdf_reader.h"
#include "tests/support/proposal_text.h"
#include "tests/support/temp_home.h"

namespace {

// Gives the theme of a Proposal on which nothing was set, which the tests pass where the theme
// itself is not the point. The record is static, so it is built once and stays alive as long as
// the reference handed out.
const ThemeDefinition& classic() {
    static const Proposal Record;
    return theme_for(Record);
}

// An empty Alignment or ListStyle stands for "none given". The block tests rely on that default to
// tell what the writer adds on its own from what the block asked for.
DocumentBlock paragraph_block(const QList<TextRun>& Runs, const QString& Alignment = QString(),
                              const QString& ListStyle = QString()) {
    DocumentBlock Block;
    Block.Kind = QStringLiteral("paragraph");
    Block.Runs = Runs;
    Block.Alignment = Alignment;
    Block.ListStyle = ListStyle;
    return Block;
}

// Text holds the heading's words whether or not Runs is given. Runs is left empty by default, so
// the heading takes the theme's look; the preserve test adds one run to give the heading a look of
// its own.
DocumentBlock heading_block(const QString& Text, int Level, const QList<TextRun>& Runs = {}) {
    DocumentBlock Block;
    Block.Kind = QStringLiteral("heading");
    Block.HeadingLevel = Level;
    Block.Text = Text;
    Block.Runs = Runs;
    return Block;
}

// Rows may differ in length, and the list may be empty. The table tests use both: a short row is
// filled up to the longest one, and a table without rows writes nothing.
DocumentBlock table_block(const QList<QStringList>& Rows, bool Borderless = false) {
    DocumentBlock Block;
    Block.Kind = QStringLiteral("table");
    Block.TableRows = Rows;
    Block.IsBorderless = Borderless;
    return Block;
}

// Leaves font family, size, colour and picture name unset, so a test sets just the property it is
// about.
TextRun text_run(const QString& Text) {
    TextRun Run;
    Run.Text = Text;
    return Run;
}

// The body as written so far, queried in memory.
struct Written {
    WordDocument Output{blank_docx_folder()};
    // The query works on the live tree through a bare pointer, while Output keeps ownership. Keep
    // the Written alive for as long as the query is in use.
    XmlQuery body() { return XmlQuery(Output.Main.get()); }
};

// The fragment goes in unescaped, so callers pass ready HTML and must escape signs such as &
// themselves.
QString proposal_html(const QString& Body) {
    return QStringLiteral("<html><body>") + Body + QStringLiteral("</body></html>");
}

// These titles feed the Contents rows, the section headings and the expectations of the read-back
// tests. Those tests look the same strings up in the exported text, so a title must stay unique on
// the Contents page, where one row per title is asserted.
const QStringList SECTIONS = {QStringLiteral("1. Summary"), QStringLiteral("2. The need"), QStringLiteral("3. Plan")};

// A cover, a Contents page and three sections that each start and fit a page, with a
// list, a table, a picture placeholder in a heading and an editor-only line.
Proposal contents_proposal() {
    Proposal Record;
    Record.Title = QStringLiteral("Clean Water for Twelve Villages");
    Record.DonorName = QStringLiteral("Rural Water Fund");
    Record.HeaderText = QStringLiteral("{title}");
    Record.FooterText = QStringLiteral("Asha Foundation");
    // Record.Title is repeated here as an ordinary first paragraph. The page break before
    // "Contents" is what turns the paragraphs above it into a cover, which in turn makes the page
    // numbering start at 0 on that first sheet.
    QString Html = QStringLiteral(
                       "<p style=\"font-size:24pt\">Clean Water for Twelve Villages</p>"
                       "<p>A proposal to the Rural Water Fund</p>"
                       "<h1 style=\"page-break-before:always\">Contents</h1>") +
                   contents_table_html(SECTIONS);
    for (qsizetype I = 0; I < SECTIONS.size(); ++I) {
        // The first arg call takes two strings and fills %1 and %2 in one pass, leaving %3 for the
        // second call, which replaces all its occurrences. For I = 0 that gives the heading "1.
        // Summary", then "Item 1a", "Cell 1 one" and so on, texts that differ from section to
        // section so their order can be checked.
        Html += QStringLiteral(
                    "<h1 style=\"page-break-before:always\">%1</h1>"
                    "<p>%2 Body text of section %3.</p>"
                    "<ul><li>Item %3a</li><li>Item %3b</li></ul>"
                    "<table border=\"1\"><tr><td>Cell %3 one</td><td>Cell %3 two</td></tr></table>"
                    "<p>Closing words of section %3.</p>")
                    .arg(SECTIONS.at(I), AI_BANNER_PREFIX)
                    .arg(I + 1);
    }
    Record.ContentHtml = proposal_html(Html);
    return Record;
}

}  // namespace

// Levels run from 1 to 3 in the output: 0 is raised to 1 and 5 is lowered to 3. The fifth heading
// mixes a tab, the object replacement character U+FFFC, which Qt puts where a picture stands in
// text, and a line feed.
TEST(DocxBlocks, HeadingsClampTheirLevelAndDropPicturePlaceholders) {
    Written Doc;
    for (int Level : {0, 1, 2, 5}) {
        docx_exporter::_write_block(Doc.Output, heading_block(QStringLiteral("Level %1").arg(Level), Level), classic());
    }
    docx_exporter::_write_block(
        Doc.Output, heading_block(QStringLiteral("Aims\t2026") + QChar(0xFFFC) + QStringLiteral("\nnext"), 2),
        classic());
    XmlQuery Body = Doc.body();
    // The styles come back in body order, one for each block written: levels 0, 1, 2, 5 and then
    // the heading of level 2 with the special characters.
    EXPECT_EQ(Body.texts(QStringLiteral("//w:body/w:p/w:pPr/w:pStyle/@w:val")),
              (QStringList{"Heading1", "Heading1", "Heading2", "Heading3", "Heading2"}));
    // One run per heading, in the theme's heading family.
    EXPECT_EQ(Body.count(QStringLiteral("//w:body/w:p[1]/w:r")), 1);
    EXPECT_EQ(Body.text(QStringLiteral("string(//w:body/w:p[1]/w:r/w:rPr/w:rFonts/@w:ascii)")),
              classic().HeaderFontFamily);
    // A tab and a line feed become Word's own; the picture's placeholder is left out.
    EXPECT_EQ(Body.count(QStringLiteral("//w:body/w:p[5]/w:r/w:tab")), 1);
    EXPECT_EQ(Body.count(QStringLiteral("//w:body/w:p[5]/w:r/w:br")), 1);
    // A tab and a break are elements of their own in WordprocessingML, so they cut the text into
    // three w:t pieces inside the one run. The placeholder sat right after "2026" and leaves no
    // trace there.
    EXPECT_EQ(Body.texts(QStringLiteral("//w:body/w:p[5]/w:r/w:t")), (QStringList{"Aims", "2026", "next"}));
}

// Writes six blocks and looks each up by its position, p[1] to p[6]. A block added in between
// shifts the numbers in the paths below.
TEST(DocxBlocks, AlignmentListsAndRunsPerLine) {
    Written Doc;
    DocumentBlock CentredHeading = heading_block(QStringLiteral("Centred heading"), 1);
    CentredHeading.Alignment = QStringLiteral("center");
    docx_exporter::_write_block(Doc.Output, CentredHeading, classic());
    docx_exporter::_write_block(Doc.Output, paragraph_block({text_run(QStringLiteral("c"))}, QStringLiteral("center")),
                                classic());
    docx_exporter::_write_block(Doc.Output, paragraph_block({text_run(QStringLiteral("r"))}, QStringLiteral("right")),
                                classic());
    docx_exporter::_write_block(
        Doc.Output, paragraph_block({text_run(QStringLiteral("b"))}, QString(), QStringLiteral("bullet")), classic());
    docx_exporter::_write_block(
        Doc.Output, paragraph_block({text_run(QStringLiteral("n"))}, QString(), QStringLiteral("number")), classic());
    // U+2029 is the paragraph separator that can occur inside a run's text. The writer splits the
    // run there, and each part repeats the run's look, so both "a" and " b " must come out bold.
    TextRun TwoLines = text_run(QStringLiteral("a") + QChar(0x2029) + QStringLiteral(" b "));
    TwoLines.IsBold = true;
    docx_exporter::_write_block(Doc.Output, paragraph_block({TwoLines, text_run(QString())}), classic());

    XmlQuery Body = Doc.body();
    // The heading was given "center" but carries no w:jc of its own: outside preserve mode, a
    // block's alignment is written for paragraphs and not for this heading.
    EXPECT_EQ(Body.count(QStringLiteral("//w:body/w:p[1]/w:pPr/w:jc")), 0);
    EXPECT_EQ(Body.text(QStringLiteral("string(//w:body/w:p[2]/w:pPr/w:jc/@w:val)")), "center");
    EXPECT_EQ(Body.text(QStringLiteral("string(//w:body/w:p[3]/w:pPr/w:jc/@w:val)")), "right");
    EXPECT_EQ(Body.text(QStringLiteral("string(//w:body/w:p[4]/w:pPr/w:pStyle/@w:val)")), "ListBullet");
    EXPECT_EQ(Body.text(QStringLiteral("string(//w:body/w:p[5]/w:pPr/w:pStyle/@w:val)")), "ListNumber");
    // "a", then a break and " b " (blanks kept), then the empty run: three runs, each with
    // its own bold, italic and underline written out.
    const QString Last = QStringLiteral("//w:body/w:p[6]");
    EXPECT_EQ(Body.count(Last + QStringLiteral("/w:r")), 3);
    EXPECT_EQ(Body.count(Last + QStringLiteral("/w:r[1]/w:br")), 0);
    EXPECT_EQ(Body.count(Last + QStringLiteral("/w:r[2]/w:br")), 1);
    // XML readers of the format may trim blanks at the ends of w:t unless xml:space says
    // "preserve", which would turn " b " into "b".
    EXPECT_EQ(Body.text(QStringLiteral("string(%1/w:r[2]/w:t/@xml:space)").arg(Last)), "preserve");
    EXPECT_EQ(Body.texts(Last + QStringLiteral("/w:r/w:t")), (QStringList{"a", " b ", ""}));
    // Bold switched on is a bare w:b without a value. Switched off it is written as "0" rather
    // than left out, because a missing element would let the paragraph style's bold show through.
    EXPECT_EQ(Body.count(Last + QStringLiteral("/w:r[2]/w:rPr/w:b[not(@w:val)]")), 1);
    EXPECT_EQ(Body.text(QStringLiteral("string(%1/w:r[3]/w:rPr/w:b/@w:val)").arg(Last)), "0");
    EXPECT_EQ(Body.text(QStringLiteral("string(%1/w:r[3]/w:rPr/w:i/@w:val)").arg(Last)), "0");
    EXPECT_EQ(Body.text(QStringLiteral("string(%1/w:r[3]/w:rPr/w:u/@w:val)").arg(Last)), "none");
    // Run properties stand first, in the schema's order.
    EXPECT_EQ(Body.text(QStringLiteral("name(%1/w:r[2]/*[1])").arg(Last)), "w:rPr");
    EXPECT_EQ(Body.text(QStringLiteral("name(%1/w:r[2]/w:rPr/*[1])").arg(Last)), "w:rFonts");
}

TEST(DocxBlocks, RunAppearanceOutsideAndInPreserveMode) {
    // One run and what its properties should read. PointSize is in points while WantSize is in
    // half-points, the unit of w:sz, so 9.0 is wanted as "18" and 10.5 as "21". An empty string or
    // 0.0 on the input side means the run has no such property.
    struct Case {
        const char* Name;
        bool Preserve;
        QString Family;
        double PointSize;
        QString Color;
        QString WantFont;  // w:rFonts/@w:ascii, "" for none
        QString WantSize;  // w:sz/@w:val
        QString WantColor;
    };
    // The size 12.05 doubles to 24.1 and is written as the whole number 24. Outside preserve mode,
    // a run that has a size but no family is given the theme's body family; in preserve mode,
    // nothing is filled in, and a colour that is not six hexadecimal digits after its leading #
    // signs is dropped.
    const QList<Case> Cases = {
        {"at the body size: its family and size written out, and its colour", false, "Courier", 12.05, "#ff0000",
         "Courier", "24", "FF0000"},
        {"a smaller run in its own family", false, "Courier", 9.0, "#1a2b3c", "Courier", "18", "1A2B3C"},
        {"another size without a family: the theme's", false, "", 10.5, "",
         theme_for(QStringLiteral("Formal Tender")).BodyFontFamily, "21", ""},
        {"preserve: own size, fractions dropped", true, "", 10.5, "", "", "21", ""},
        {"preserve: nothing of its own", true, "", 0.0, "", "", "", ""},
        {"preserve: short colour", true, "", 0.0, "#abc", "", "", ""},
        {"preserve: colour not hexadecimal", true, "", 0.0, "#zzzzzz", "", "", ""},
        {"preserve: colour after several #", true, "Arial", 14.0, "##00ff7f", "Arial", "28", "00FF7F"},
    };
    Proposal Formal;
    Formal.ThemeName = QStringLiteral("Formal Tender");
    for (const Case& C : Cases) {
        // A fresh document per case keeps one run in the body, so the path below can do without
        // positions.
        Written Doc;
        TextRun Run = text_run(QStringLiteral("x"));
        Run.FontFamily = C.Family;
        Run.PointSize = C.PointSize;
        Run.Color = C.Color;
        docx_exporter::_write_block(Doc.Output, paragraph_block({Run}), theme_for(Formal), C.Preserve);
        XmlQuery Body = Doc.body();
        const QString Props = QStringLiteral("//w:body/w:p/w:r/w:rPr");
        // XPath's string() of a path that finds nothing is "", so an empty wanted value checks
        // that the element or attribute was left out.
        EXPECT_EQ(Body.text(QStringLiteral("string(%1/w:rFonts/@w:ascii)").arg(Props)), C.WantFont) << C.Name;
        EXPECT_EQ(Body.text(QStringLiteral("string(%1/w:rFonts/@w:hAnsi)").arg(Props)), C.WantFont) << C.Name;
        EXPECT_EQ(Body.text(QStringLiteral("string(%1/w:sz/@w:val)").arg(Props)), C.WantSize) << C.Name;
        EXPECT_EQ(Body.text(QStringLiteral("string(%1/w:color/@w:val)").arg(Props)), C.WantColor) << C.Name;
    }
    // A preserved heading takes its first run's family, size and colour, and keeps its own bold.
    Written Doc;
    // The size 20 pt is far from the theme's heading sizes, so the "40" half-points read below can
    // only come from this run.
    TextRun First = text_run(QStringLiteral("Aims"));
    First.FontFamily = QStringLiteral("Courier");
    First.PointSize = 20.0;
    First.IsBold = true;
    docx_exporter::_write_block(Doc.Output, heading_block(QStringLiteral("Aims"), 1, {First}), classic(), true);
    XmlQuery Body = Doc.body();
    EXPECT_EQ(Body.text(QStringLiteral("string(//w:r/w:rPr/w:rFonts/@w:ascii)")), "Courier");
    EXPECT_EQ(Body.text(QStringLiteral("string(//w:r/w:rPr/w:sz/@w:val)")), "40");
    EXPECT_EQ(Body.count(QStringLiteral("//w:r/w:rPr/w:b[not(@w:val)]")), 1);
}

// Covers how large a picture is drawn, which part of the package holds it, and what stands in its
// place when it cannot be read. Sizes are in EMU, 914400 to the inch, and widths in the document
// are pixels at 96 to the inch.
TEST(DocxBlocks, PicturesInEmuFromTheirWidthOrNativeSize) {
    QTemporaryDir Folder;
    // 960 x 480 pixels stating 144 dpi: natively 6.67 x 3.33 inches.
    QImage Wide(960, 480, QImage::Format_RGB32);
    Wide.fill(Qt::darkCyan);
    // QImage holds its resolution as whole dots per metre: 144 / 0.0254 is 5669.29, so 5669 is
    // stored. That is slightly under 144 dpi, and the native width comes out about 300 EMU above
    // 6096000, which the tolerance further down has to allow for.
    Wide.setDotsPerMeterX(static_cast<int>(144 / 0.0254 + 0.5));
    Wide.setDotsPerMeterY(static_cast<int>(144 / 0.0254 + 0.5));
    const QString Png = Folder.filePath(QStringLiteral("wide.png"));
    ASSERT_TRUE(Wide.save(Png));
    // A BMP is stored as PNG.
    const QString Bmp = Folder.filePath(QStringLiteral("square.bmp"));
    QImage Square(72, 72, QImage::Format_RGB32);
    Square.fill(Qt::red);
    ASSERT_TRUE(Square.save(Bmp, "BMP"));
    const QString Broken = Folder.filePath(QStringLiteral("broken.png"));
    QFile BrokenFile(Broken);
    ASSERT_TRUE(BrokenFile.open(QIODevice::WriteOnly));
    BrokenFile.write("not a picture");
    // Closing writes the buffered bytes to disk, so the exporter finds a file that exists but does
    // not decode. This is a different case from the missing file below.
    BrokenFile.close();

    // WidthPx 0 asks for the picture's native size. Cx 0 marks a picture that is expected to fail,
    // in which case Cy and Media are not looked at.
    struct Case {
        const char* Name;
        QString ImageName;
        double WidthPx;
        qint64 Cx;  // 0: no picture
        qint64 Cy;
        QString Media;
    };
    QByteArray Jpeg;
    QBuffer JpegBuffer(&Jpeg);
    JpegBuffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(Square.save(&JpegBuffer, "JPEG"));
    // The same 72 by 72 square as a data URL, as a pasted picture arrives. One case inserts a line
    // break and a blank at position 60, past the 23 characters of the prefix and so inside the
    // base64 text.
    const QString PastedJpeg = QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(Jpeg.toBase64());
    // For the first case 480 px / 96 is 5 inches, or 4572000 EMU, and the height follows the
    // picture's 2:1 shape with 2286000. Without a width the file's own resolution counts: 960 px /
    // 144 dpi is 6.67 inches, or 6096000 EMU. Since each case starts from a new document, its
    // picture is number 1 in the media folder.
    const QList<Case> Cases = {
        {"480 px are five inches, height in proportion", Png, 480, 4572000, 2286000, "word/media/image1.png"},
        {"a file: URL", QUrl::fromLocalFile(Png).toString(), 96, 914400, 457200, "word/media/image1.png"},
        {"native size at the file's dpi", Png, 0, 6096000, 3048000, "word/media/image1.png"},
        {"another kind as PNG, 72 dpi", Bmp, 0, 914400, 914400, "word/media/image1.png"},
        {"a pasted JPEG", PastedJpeg, 96, 914400, 914400, "word/media/image1.jpeg"},
        {"pasted data over two lines", QString(PastedJpeg).insert(60, QStringLiteral("\r\n ")), 96, 914400, 914400,
         "word/media/image1.jpeg"},
        // Pictures that cannot be read leave a visible note in their place.
        {"pasted data cut short", QStringLiteral("data:image/png;base64,iVBORw0KGgo="), 100, 0, 0, ""},
        {"pasted data that is not base64", QStringLiteral("data:image/png;base64,%%%"), 100, 0, 0, ""},
        {"pasted text, not a picture", QStringLiteral("data:text/plain;base64,aGVsbG8="), 100, 0, 0, ""},
        {"a resource", QStringLiteral(":/images/logo.png"), 100, 0, 0, ""},
        {"a missing file", Folder.filePath(QStringLiteral("gone.png")), 100, 0, 0, ""},
        {"an unreadable picture", Broken, 100, 0, 0, ""},
    };
    for (const Case& C : Cases) {
        Written Doc;
        TextRun Run;
        Run.ImageName = C.ImageName;
        Run.ImageWidthPx = C.WidthPx;
        docx_exporter::_write_block(Doc.Output, paragraph_block({Run}), classic());
        XmlQuery Body = Doc.body();
        // Checked before the two outcomes part, because both a drawing and the note that replaces
        // it take exactly one run.
        EXPECT_EQ(Body.count(QStringLiteral("//w:body/w:p/w:r")), 1) << C.Name;
        if (C.Cx == 0) {
            EXPECT_EQ(Body.count(QStringLiteral("//w:drawing")), 0) << C.Name;
            EXPECT_EQ(Body.texts(QStringLiteral("//w:r/w:t")), QStringList{"[picture could not be exported]"})
                << C.Name;
            continue;
        }
        // Within a thousandth of an inch: the file stores its resolution in dots per metre.
        EXPECT_NEAR(Body.text(QStringLiteral("string(//wp:inline/wp:extent/@cx)")).toLongLong(), C.Cx, 1000) << C.Name;
        EXPECT_NEAR(Body.text(QStringLiteral("string(//wp:inline/wp:extent/@cy)")).toLongLong(), C.Cy, 1000) << C.Name;
        // The size is stated twice in a drawing, on the inline frame and on the picture's own
        // shape. The two must agree, or readers may disagree about how large to draw it.
        EXPECT_EQ(Body.text(QStringLiteral("string(//pic:spPr/a:xfrm/a:ext/@cx)")),
                  Body.text(QStringLiteral("string(//wp:inline/wp:extent/@cx)")));
        // The drawing names its picture through a relationship id. An id without an entry in the
        // relationships part would leave a picture that Word cannot find, even with the media file
        // present.
        const QString RelId = Body.text(QStringLiteral("string(//a:blip/@r:embed)"));
        const QString Rels = QString::fromUtf8(Doc.Output.Package.read_part("word/_rels/document.xml.rels"));
        EXPECT_TRUE(Rels.contains(QStringLiteral("Id=\"%1\"").arg(RelId))) << C.Name;
        ASSERT_TRUE(Doc.Output.Package.has_part(C.Media)) << C.Name;
        EXPECT_TRUE(QImage::fromData(Doc.Output.Package.read_part(C.Media)).width() > 0) << C.Name;
    }

    // A picture used three times (a logo in every section, say) is stored once.
    Written Doc;
    // The repeated use is recognised across separate blocks of one document. Three uses of the PNG
    // and one of the BMP make four drawings but two distinct ids and two media parts.
    for (int Use = 0; Use < 3; ++Use) {
        TextRun Run;
        Run.ImageName = Png;
        Run.ImageWidthPx = 96;
        docx_exporter::_write_block(Doc.Output, paragraph_block({Run}), classic());
    }
    TextRun Other;
    Other.ImageName = Bmp;
    docx_exporter::_write_block(Doc.Output, paragraph_block({Other}), classic());
    XmlQuery Body = Doc.body();
    const QStringList Embeds = Body.texts(QStringLiteral("//a:blip/@r:embed"));
    ASSERT_EQ(Embeds.size(), 4);
    EXPECT_EQ(QSet<QString>(Embeds.cbegin(), Embeds.cend()).size(), 2);
    EXPECT_TRUE(Doc.Output.Package.has_part("word/media/image2.png"));
    EXPECT_FALSE(Doc.Output.Package.has_part("word/media/image3.png"));
}

// Writes a table with rows of two and three cells, a table without rows, a borderless one, and two
// page breaks whose surroundings differ: the first follows a table, the second a paragraph.
TEST(DocxBlocks, TablesAndPageBreaks) {
    Written Doc;
    docx_exporter::_write_block(
        Doc.Output, table_block({{"a", "b"}, {"c", QStringLiteral("d\ne") + QChar(0xFFFC), "f"}}), classic());
    docx_exporter::_write_block(Doc.Output, table_block({}), classic());
    docx_exporter::_write_block(Doc.Output, table_block({{"x"}}, true), classic());
    docx_exporter::_add_page_break(Doc.Output);
    docx_exporter::_write_block(Doc.Output, paragraph_block({text_run(QStringLiteral("after"))}), classic());
    docx_exporter::_add_page_break(Doc.Output);

    XmlQuery Body = Doc.body();
    // Two tables side by side, then the break's own paragraph, then the text paragraph.
    EXPECT_EQ(Body.texts(QStringLiteral("//w:body/*")).size(), 5);
    EXPECT_EQ(Body.text(QStringLiteral("name(//w:body/*[1])")), "w:tbl");
    EXPECT_EQ(Body.text(QStringLiteral("name(//w:body/*[2])")), "w:tbl");
    EXPECT_EQ(Body.count(QStringLiteral("//w:body/*[3]/w:r/w:br[@w:type='page']")), 1);
    // The second break lands at the end of the paragraph before it.
    EXPECT_EQ(Body.count(QStringLiteral("//w:body/*[4]/w:r[last()]/w:br[@w:type='page']")), 1);

    // The longest row sets three columns of equal width over the text width.
    const QString Width = QString::number(Doc.Output.text_width_twips() / 3);
    EXPECT_EQ(Body.texts(QStringLiteral("//w:tbl[1]/w:tblGrid/w:gridCol/@w:w")), (QStringList{Width, Width, Width}));
    // Two rows of three cells: the short row "a", "b" is filled with a third cell, so the rows
    // match the grid's three columns.
    EXPECT_EQ(Body.texts(QStringLiteral("//w:tbl[1]//w:tcW/@w:type")).size(), 6);
    EXPECT_EQ(Body.text(QStringLiteral("string(//w:tbl[1]/w:tblPr/w:tblStyle/@w:val)")), "TableGrid");
    EXPECT_EQ(Body.count(QStringLiteral("//w:tbl[2]/w:tblPr/w:tblStyle")), 0);
    // The short row's third cell is one empty paragraph; a line feed is a break, and the
    // picture placeholder is gone.
    EXPECT_EQ(Body.count(QStringLiteral("//w:tbl[1]/w:tr[1]/w:tc[3]/w:p")), 1);
    EXPECT_EQ(Body.count(QStringLiteral("//w:tbl[1]/w:tr[1]/w:tc[3]//w:t")), 0);
    EXPECT_EQ(Body.texts(QStringLiteral("//w:tbl[1]/w:tr[2]/w:tc[2]//w:t")), (QStringList{"d", "e"}));
    EXPECT_EQ(Body.count(QStringLiteral("//w:tbl[1]/w:tr[2]/w:tc[2]//w:br")), 1);
}

// A missing list style is tolerated and the item becomes a plain paragraph, while a missing table
// style stops the export with ExportError.
TEST(DocxBlocks, MissingStylesOfTheBlankDocument) {
    QTemporaryDir Folder;
    // A blank document without "List Bullet" and "Table Grid".
    const QString Blank = Folder.filePath(QStringLiteral("blank"));
    const QDir Source(blank_docx_folder());
    for (const QString& Part : DocxPackage::from_folder(blank_docx_folder()).part_names()) {
        // QFile::copy does not create folders, so the part's folder has to exist first. The copy
        // lets the styles be changed without touching the blank document that the other tests
        // share.
        QDir().mkpath(QFileInfo(QDir(Blank).filePath(Part)).path());
        QFile::copy(Source.filePath(Part), QDir(Blank).filePath(Part));
    }
    QFile Styles(QDir(Blank).filePath(QStringLiteral("word/styles.xml")));
    ASSERT_TRUE(Styles.open(QIODevice::ReadWrite));
    QString Text = QString::fromUtf8(Styles.readAll());
    // Renames the styles instead of removing them, so the part stays well formed. Ids such as
    // "ListBullet" have no blank in them and are not matched, so the writer has to miss the styles
    // by their names.
    Text.replace(QStringLiteral("List Bullet"), QStringLiteral("Unused A")).replace("Table Grid", "Unused B");
    // The new names are shorter than the old ones, so writing over the text without emptying the
    // file would leave the end of the old XML behind the new.
    Styles.resize(0);
    Styles.write(Text.toUtf8());
    Styles.close();

    WordDocument Output(Blank);
    docx_exporter::_write_block(
        Output, paragraph_block({text_run(QStringLiteral("item"))}, QString(), QStringLiteral("bullet")), classic());
    XmlQuery Body(Output.Main.get());
    EXPECT_EQ(Body.count(QStringLiteral("//w:body/w:p")), 1);
    EXPECT_EQ(Body.count(QStringLiteral("//w:body/w:p/w:pPr/w:pStyle")), 0);
    EXPECT_THROW(docx_exporter::_write_block(Output, table_block({{"a"}}), classic()), ExportError);
}

// ---------------------------------------------------------------------------------------
// Header, footer and page fields.

namespace {

// The runs of the strip paragraph, each as its text ("\t" for a tab) or, for a field, its
// codes in braces; "" when there is no such strip.
QStringList strip_runs(const WordDocument& Output, bool IsFooter) {
    _xmlDoc* Doc = Output.strip_document(IsFooter);
    if (!Doc) return {};
    XmlQuery Part(Doc);
    QStringList Runs;
    const int Count = Part.count(QStringLiteral("//w:p/w:r"));
    for (int I = 1; I <= Count; ++I) {
        const QString Run = QStringLiteral("//w:p/w:r[%1]").arg(I);
        // Fields are tested for first, because a field's run may also hold a w:t with its stored
        // result. The blanks around the code are kept, which is why the expectations read "{ PAGE
        // }".
        const QStringList Codes = Part.texts(Run + QStringLiteral("/w:instrText"));
        if (!Codes.isEmpty()) {
            Runs.append(u'{' + Codes.join(u'|') + u'}');
        } else if (Part.count(Run + QStringLiteral("/w:tab")) > 0) {
            Runs.append(QStringLiteral("\t"));
        } else {
            Runs.append(Part.texts(Run + QStringLiteral("/w:t")).join(QString()));
        }
    }
    return Runs;
}

// Makes a record without body text, with the title "Wells" for the {title} token to pick up.
Proposal strips(const QString& Header, const QString& Footer, bool Numbers) {
    Proposal Record;
    Record.Title = QStringLiteral("Wells");
    Record.HeaderText = Header;
    Record.FooterText = Footer;
    Record.ShowPageNumbers = Numbers;
    return Record;
}

}  // namespace

TEST(DocxStrips, FooterRunsAndFieldsWithAndWithoutCover) {
    // With a cover the total is the number of the last page, the cover being page 0.
    const QString Total = QStringLiteral("{ PAGEREF tm_last }");
    // HasCover is handed straight to the writer, so these cases need no body with a real cover in
    // it. An empty Header or Footer list means that the strip must not exist at all, not that it
    // exists without runs.
    struct Case {
        const char* Name;
        Proposal Record;
        bool HasCover;
        QStringList Header;
        QStringList Footer;
    };
    // Tokens are matched letter by letter, so {Page} and { page } stay as typed. Plain text
    // between fields forms one run with its tokens already filled in: " {title}" comes out as "
    // Wells". A tab parts the footer text from the page numbers and is absent when the numbers
    // stand alone.
    const QList<Case> Cases = {
        {"nothing at all", strips("", "", false), false, {}, {}},
        {"a header of blanks only", strips("   ", "", false), false, {}, {}},
        {"page numbers alone", strips("", "", true), false, {}, {"Page ", "{ PAGE }", " of ", "{ NUMPAGES }"}},
        {"footer text and numbers",
         strips("", "Confidential", true),
         false,
         {},
         {"Confidential", "\t", "Page ", "{ PAGE }", " of ", "{ NUMPAGES }"}},
        {"the same with a cover",
         strips("", "Confidential", true),
         true,
         {},
         {"Confidential", "\t", "Page ", "{ PAGE }", " of ", Total}},
        {"tokens in the texts",
         strips("{pages}{page} {title}", "p. {page}", true),
         false,
         {"{ NUMPAGES }", "{ PAGE }", " Wells"},
         {"p. ", "{ PAGE }", "\t", "Page ", "{ PAGE }", " of ", "{ NUMPAGES }"}},
        {"other capitals stay text", strips("{Page} { page }", "", false), false, {"{Page} { page }"}, {}},
    };
    for (const Case& C : Cases) {
        WordDocument Output(blank_docx_folder());
        docx_exporter::_write_header_and_footer(Output, C.Record, C.HasCover);
        EXPECT_EQ(strip_runs(Output, false), C.Header) << C.Name;
        EXPECT_EQ(strip_runs(Output, true), C.Footer) << C.Name;
        XmlQuery Section(Output.Main.get());
        // A strip shows up in Word just when the section refers to it. The reference and the part
        // have to come and go together, so a strip that was not written must leave no reference
        // either.
        EXPECT_EQ(Section.count(QStringLiteral("//w:sectPr/w:headerReference")), C.Header.isEmpty() ? 0 : 1) << C.Name;
        EXPECT_EQ(Section.count(QStringLiteral("//w:sectPr/w:footerReference")), C.Footer.isEmpty() ? 0 : 1) << C.Name;
        for (bool IsFooter : {false, true}) {
            if (_xmlDoc* Doc = Output.strip_document(IsFooter)) {
                XmlQuery Part(Doc);
                // Every run 8.5 pt, its properties first; a right tab at the text width.
                EXPECT_EQ(Part.count(QStringLiteral("//w:r")),
                          Part.count(QStringLiteral("//w:r[*[1][self::w:rPr]/w:sz/@w:val='17']")))
                    << C.Name;
                // A right tab stop as far from the left edge as the text is wide makes whatever
                // follows the tab end at the right margin, whatever the page margins are.
                EXPECT_EQ(Part.text(QStringLiteral("string(//w:pPr/w:tabs/w:tab[@w:val='right']/@w:pos)")),
                          QString::number(Output.text_width_twips()))
                    << C.Name;
                // Ruled off from the body in the rule colour, below the header, above the footer.
                EXPECT_EQ(Part.text(QStringLiteral("string(//w:pPr/w:pBdr/w:%1/@w:color)")
                                        .arg(IsFooter ? QStringLiteral("top") : QStringLiteral("bottom"))),
                          QStringLiteral("D5DAE1"))
                    << C.Name;
            }
        }
        // The page number alone sits in the middle of the footer, as printed.
        if (_xmlDoc* Doc = Output.strip_document(true)) {
            // With footer text the paragraph has no w:jc, since the tab already sends the numbers
            // to the right; centring would work against that layout.
            EXPECT_EQ(XmlQuery(Doc).text(QStringLiteral("string(//w:pPr/w:jc/@w:val)")),
                      C.Record.FooterText.isEmpty() ? QStringLiteral("center") : QString())
                << C.Name;
        }
    }
}

TEST(DocxStrips, CoverSettingsInSchemaOrderAndAFieldWithItsResult) {
    WordDocument Output(blank_docx_folder());
    // No texts and no numbers, but a cover: the section still gets its cover settings while no
    // strip is made.
    docx_exporter::_write_header_and_footer(Output, strips("", "", false), true);
    XmlQuery Section(Output.Main.get());
    QStringList Children;
    for (int I = 1; I <= Section.count(QStringLiteral("//w:sectPr/*")); ++I) {
        Children.append(Section.text(QStringLiteral("local-name(//w:sectPr/*[%1])").arg(I)));
    }
    // The schema fixes the order of a section's children, so a setting appended at the end, after
    // docGrid, would make the document invalid.
    EXPECT_EQ(Children, (QStringList{"pgSz", "pgMar", "pgNumType", "cols", "titlePg", "docGrid"}));
    EXPECT_EQ(Section.text(QStringLiteral("string(//w:pgNumType/@w:start)")), "0");
    EXPECT_EQ(Section.count(QStringLiteral("//w:pgNumType/@*")), 1);
    // A w:titlePg without a value means "on". It gives the first page a header and footer of its
    // own, and as none is defined for it the cover stays bare.
    EXPECT_EQ(Section.count(QStringLiteral("//w:titlePg/@*")), 0);
    EXPECT_EQ(strip_runs(Output, true), QStringList());

    // A field with a result until the reader computes it: one run, the result after the
    // separator.
    WordDocument Fields(blank_docx_folder());
    // Asking for the footer's paragraph is enough to bring the strip into being here; no header or
    // footer text was written first.
    xmlNodePtr Paragraph = Fields.strip_paragraph(true);
    docx_exporter::_add_field(Paragraph, QStringLiteral("PAGEREF tm_last"), QStringLiteral("4"));
    XmlQuery Footer(Fields.strip_document(true));
    QStringList Sequence;
    for (int I = 1; I <= Footer.count(QStringLiteral("//w:r/*")); ++I) {
        const QString Child = QStringLiteral("//w:r/*[%1]").arg(I);
        const QString Name = Footer.text(QStringLiteral("local-name(%1)").arg(Child));
        const QString Type = Footer.text(QStringLiteral("string(%1/@w:fldCharType)").arg(Child));
        // A w:fldChar is listed by its type, other children as name and text. The positions count
        // within a run, which gives the full sequence because the field is a single run, as the
        // last check confirms.
        Sequence.append(Type.isEmpty() ? Name + u':' + Footer.text(QStringLiteral("string(%1)").arg(Child)) : Type);
    }
    EXPECT_EQ(Sequence, (QStringList{"begin", "instrText: PAGEREF tm_last ", "separate", "t:4", "end"}));
    EXPECT_EQ(Footer.count(QStringLiteral("//w:r")), 1);
}

// With the cover numbered 0, Word's own count of pages would be one too high as a total. The
// footer therefore shows the page number of a bookmark on the last page, and that bookmark has to
// exist in the body.
TEST(DocxStrips, TheTotalAfterACoverRefersToABookmarkAtTheEndOfTheBody) {
    const QString Cover = QStringLiteral("<p>Wells for all</p><p style=\"page-break-before:always\">Body text.</p>");
    const QString Table = QStringLiteral("<table border=\"1\"><tr><td>Pumps</td><td>12</td></tr></table>");
    struct Case {
        const char* Name;
        QString Html;
        bool WantMark;
        QString LastText;  // the text of the body's last paragraph
    };
    const QList<Case> Cases = {
        {"a cover, ending in a paragraph", Cover, true, "Body text."},
        {"a cover, ending in a table: a paragraph after it holds the mark", Cover + Table, true, ""},
        {"no cover", QStringLiteral("<p>Body text.</p>"), false, "Body text."},
    };
    for (const Case& C : Cases) {
        // Page numbers are switched on for the case without a cover too, so the missing bookmark
        // there is due to the missing cover and not to a footer without a total.
        Proposal Record = strips("", "", true);
        Record.ContentHtml = proposal_html(C.Html);
        const auto Output = build_docx(Record);
        XmlQuery Doc(Output->Main.get());
        // The section settings are the last child of the body and are left out, so this is the
        // last piece of content. After a table it must be an added, empty paragraph, because the
        // bookmark is expected inside a paragraph.
        const QString Last = QStringLiteral("//w:body/*[not(self::w:sectPr)][last()]");
        EXPECT_EQ(Doc.text(QStringLiteral("local-name(%1)").arg(Last)), "p") << C.Name;
        EXPECT_EQ(Doc.text(QStringLiteral("string(%1)").arg(Last)), C.LastText) << C.Name;
        EXPECT_EQ(Doc.count(QStringLiteral("//w:bookmarkStart[@w:name='tm_last']")), C.WantMark ? 1 : 0) << C.Name;
        if (!C.WantMark) continue;
        // The mark closes the last paragraph, so it stands on the last page.
        EXPECT_EQ(Doc.text(QStringLiteral("local-name(%1/*[last()])").arg(Last)), "bookmarkEnd") << C.Name;
        EXPECT_EQ(Doc.count(QStringLiteral("%1/w:bookmarkStart[@w:name='tm_last']").arg(Last)), 1) << C.Name;
        // The footer's total refers to it, showing the one page after the cover until the
        // reader counts again.
        const QStringList Runs = strip_runs(*Output, true);
        // QList::value gives an empty string for a position out of range, so a footer without runs
        // fails the comparison rather than stopping the program.
        EXPECT_EQ(Runs.value(Runs.size() - 1), QStringLiteral("{ PAGEREF tm_last }")) << C.Name;
        // The body has two sheets: the cover is page 0 and the last one page 1, which is the
        // stored result.
        EXPECT_EQ(XmlQuery(Output->strip_document(true)).text(QStringLiteral("string(//w:r[last()]/w:t)")), "1")
            << C.Name;
    }
}

// ---------------------------------------------------------------------------------------
// The whole document.

TEST(DocxDocument, TitleHeadingNormalStyleAndMargins) {
    const QString Body = QStringLiteral("<h1>Aims</h1><p>Clean water.</p>");
    const QString Cover = QStringLiteral("<p>Wells for all</p><p style=\"page-break-before:always\">Body text.</p>");
    // Title and Html vary with and without a cover, and Preserve switches the source formatting
    // on. The expected page is the same for all four cases, so neither may change the margins or
    // bring in a title paragraph.
    struct Case {
        const char* Name;
        QString Title;
        QString Html;
        bool Preserve;
    };
    // The body is the printed page's: no title paragraph of its own above it, with or
    // without a cover, as the page view and the PDF print none.
    const QList<Case> Cases = {
        {"a title and no cover", "Wells", Body, false},
        {"no title", "", Body, false},
        {"a cover", "Wells", Cover, false},
        {"preserve mode", "Wells", Body, true},
    };
    for (const Case& C : Cases) {
        Proposal Record;
        Record.Title = C.Title;
        Record.ContentHtml = proposal_html(C.Html);
        Record.PreserveSourceFormatting = C.Preserve;
        // Four different margins, so each can only come from its own field.
        Record.MarginTopCm = 1.5;
        Record.MarginBottomCm = 3.0;
        Record.MarginLeftCm = 2.0;
        Record.MarginRightCm = 2.7;
        const auto Output = build_docx(Record);
        XmlQuery Doc(Output->Main.get());
        EXPECT_EQ(Doc.count(QStringLiteral("//w:p/w:pPr/w:pStyle[@w:val='Title']")), 0) << C.Name;
        // The body keeps the printed text area: no header strip, and the footer strip (26 pt,
        // page numbers are on) inside the bottom margin, its line above the margin's edge.
        EXPECT_EQ(Doc.text(QStringLiteral("string(//w:pgMar/@w:top)")), "850") << C.Name;
        // Margins are in twips, 1440 to the inch: 3.0 cm is 1701, and the 26 pt footer strip adds
        // 520, which makes 2221. The top has no strip to add, so 1.5 cm stays 850.
        EXPECT_EQ(Doc.text(QStringLiteral("string(//w:pgMar/@w:bottom)")), "2221") << C.Name;
        // The footer's distance is measured from the sheet's lower edge. It must lie above the
        // 1701 twips of the margin and stay at least 200 below the body's edge at 2221, which
        // leaves room for the footer line between the two.
        const int FooterDistance = Doc.text(QStringLiteral("string(//w:pgMar/@w:footer)")).toInt();
        EXPECT_GT(FooterDistance, 1701) << C.Name;
        EXPECT_LT(FooterDistance, 2221 - 200) << C.Name;
        EXPECT_EQ(Doc.text(QStringLiteral("string(//w:pgMar/@w:left)")), "1134") << C.Name;
        EXPECT_EQ(Doc.text(QStringLiteral("string(//w:pgMar/@w:right)")), "1531") << C.Name;
        EXPECT_EQ(Doc.text(QStringLiteral("string(//w:pgSz/@w:w)")), "11906") << C.Name;
        EXPECT_EQ(Doc.text(QStringLiteral("string(//w:pgSz/@w:h)")), "16838") << C.Name;
    }
    // A second, empty record, built for its theme and its styles part alone. The checks that
    // follow do not depend on any body content.
    Proposal Record;
    Record.ThemeName = QStringLiteral("Modern Blue");
    const auto Output = build_docx(Record);
    XmlQuery Styles(Output->Styles.get());
    const QString Normal = QStringLiteral("//w:style[@w:styleId='Normal']");
    EXPECT_EQ(Styles.text(QStringLiteral("string(%1/w:rPr/w:rFonts/@w:ascii)").arg(Normal)), "Arial");
    // Sizes in styles are half-points as well, so 24 is 12 pt, while spacing is in twentieths of a
    // point, so 160 is 8 pt.
    EXPECT_EQ(Styles.text(QStringLiteral("string(%1/w:rPr/w:sz/@w:val)").arg(Normal)), "24");
    EXPECT_EQ(Styles.text(QStringLiteral("string(%1/w:pPr/w:spacing/@w:after)").arg(Normal)), "160");
    // The printed line height: 138 % of the font's own line.
    EXPECT_EQ(Styles.text(QStringLiteral("string(%1/w:pPr/w:spacing/@w:line)").arg(Normal)), "331");
    // With the rule "auto", w:line counts in 240ths of a line: 1.38 * 240 is 331.2, written as
    // 331. Under another rule the same number would be read as a fixed height.
    EXPECT_EQ(Styles.text(QStringLiteral("string(%1/w:pPr/w:spacing/@w:lineRule)").arg(Normal)), "auto");
    // Lines break across pages as printed, without widow and orphan control.
    EXPECT_EQ(Styles.text(QStringLiteral("string(%1/w:pPr/w:widowControl/@w:val)").arg(Normal)), "0");
    // The headings break pages like the export copy: 16, 13, 12 pt bold, 16 pt before.
    for (const auto& [Id, Size] :
         QList<std::pair<QString, QString>>{{"Heading1", "32"}, {"Heading2", "26"}, {"Heading3", "24"}}) {
        // Sizes are half-points, so 32, 26 and 24 stand for 16, 13 and 12 pt. The spacing is the
        // same for the three levels: 320 is 16 pt before and 120 is 6 pt after.
        const QString Style = QStringLiteral("//w:style[@w:styleId='%1']").arg(Id);
        EXPECT_EQ(Styles.text(QStringLiteral("string(%1/w:rPr/w:sz/@w:val)").arg(Style)), Size) << Id.toStdString();
        EXPECT_EQ(Styles.text(QStringLiteral("string(%1/w:pPr/w:spacing/@w:before)").arg(Style)), "320");
        EXPECT_EQ(Styles.text(QStringLiteral("string(%1/w:pPr/w:spacing/@w:after)").arg(Style)), "120");
    }
}

// The page numbers shown in the Contents depend on laying the print copy out at the width and
// height of the printed text area. The test checks that area for several strips and margins, then
// that a document without a Contents page is left alone.
TEST(DocxDocument, ContentsPageLaidOutOnTheBodyOfAnA4Sheet) {
    Proposal Record = contents_proposal();
    struct Case {
        const char* Name;
        QString Header;
        QString Footer;
        bool Numbers;
        QMarginsF MarginsCm;  // left, top, right, bottom
        double Width;
        double Height;
    };
    const QMarginsF Even(2.5, 2.5, 2.5, 2.5);
    // Sizes are pixels at 96 to the inch. A4 is 21 by 29.7 cm, so even margins of 2.5 cm leave 16
    // by 24.7 cm, or 604.72 by 933.54. Header and footer together take 72 of the height, giving
    // 861.54. The last case leaves 16.3 by 25.2 cm, or 616.06 by 952.44, less the same 72.
    const QList<Case> Cases = {
        {"header and footer", "{title}", "x", true, Even, 604.72, 861.54},
        {"no strips", "", "", false, Even, 604.72, 933.54},
        {"four different margins", "{title}", "x", true, QMarginsF(2.0, 1.5, 2.7, 3.0), 616.06, 880.44},
    };
    for (const Case& C : Cases) {
        // The same record is changed for each case, so what a case does not set would carry over
        // from the one before. All strips and margins are therefore set again here.
        Record.HeaderText = C.Header;
        Record.FooterText = C.Footer;
        Record.ShowPageNumbers = C.Numbers;
        Record.MarginLeftCm = C.MarginsCm.left();
        Record.MarginTopCm = C.MarginsCm.top();
        Record.MarginRightCm = C.MarginsCm.right();
        Record.MarginBottomCm = C.MarginsCm.bottom();
        // A new print copy per case, because numbering the Contents page sets the copy's page size
        // and would colour the next measurement.
        const std::unique_ptr<QTextDocument> Copy = build_print_document(Record);
        docx_exporter::_number_contents_page(*Copy, Record);
        // A whole pixel wide, as the page view lays its column out.
        EXPECT_NEAR(Copy->pageSize().width(), std::floor(C.Width + 1e-6), 0.005) << C.Name;
        // One column: the sheets are cut from it by the page map, C.Height each.
        EXPECT_LT(Copy->pageSize().height(), 0.0) << C.Name;
        // Taken from the record and not from the copy, whose own height is negative and says
        // nothing about the sheet.
        EXPECT_NEAR(export_content_size(Record).height(), C.Height, 0.005) << C.Name;
    }
    // This document has no Contents table to number, so the call must return without setting a
    // page size, even though Record still carries the strips and margins of the last case.
    QTextDocument Plain;
    Plain.setHtml(QStringLiteral("<h1>Aims</h1><p>Text</p>"));
    const QSizeF Before = Plain.pageSize();
    docx_exporter::_number_contents_page(Plain, Record);
    EXPECT_EQ(Plain.pageSize(), Before);
}

// ---------------------------------------------------------------------------------------
// The reader these tests query with: a count of 0 must mean that nothing was found.

TEST(DocxReader, AnUnreadablePartOrAMistypedQueryFailsTheTest) {
    // The macro passes when its statement raises exactly one non-fatal failure whose message holds
    // the given text. Here the document's tags are not closed, so parsing has to be reported even
    // though the query itself is fine.
    EXPECT_NONFATAL_FAILURE(XmlQuery(QByteArray("<w:document><w:body>")).count(QStringLiteral("//w:p")),
                            "does not parse");
    EXPECT_NONFATAL_FAILURE(XmlQuery{QByteArray()}, "does not parse");
    // The cast picks the constructor that takes a document pointer; a bare nullptr would not say
    // which one is meant.
    EXPECT_NONFATAL_FAILURE(XmlQuery{static_cast<_xmlDoc*>(nullptr)}, "no XML document");
    // The failure checks run apart from this function's locals.
    static const QByteArray Part("<w:p xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"/>");
    // The prefix x is bound to no namespace, and the next query leaves its bracket open. Both must
    // be reported with the query's own text, so a typing error in a path cannot pass as a count of
    // 0.
    EXPECT_NONFATAL_FAILURE(XmlQuery(Part).count(QStringLiteral("//x:p")), "//x:p");
    EXPECT_NONFATAL_FAILURE(XmlQuery(Part).texts(QStringLiteral("//w:p[")), "//w:p[");
    // The same part with a correct query: the root element is found once, and a count of 0 for the
    // absent run raises no failure.
    EXPECT_EQ(XmlQuery(Part).count(QStringLiteral("//w:p")), 1);
    EXPECT_EQ(XmlQuery(Part).count(QStringLiteral("//w:r")), 0);
}

// ---------------------------------------------------------------------------------------
// Read back by other programs.

class DocxReadBack : public TempHomeTest {};

// Checks that another reader meets the content in the order of the proposal, and that neither the
// editor-only lines nor a picture's placeholder reach the file.
TEST_F(DocxReadBack, PandocReadsHeadingsItemsCellsAndBodyInOrder) {
    if (QStandardPaths::findExecutable(QStringLiteral("pandoc")).isEmpty()) GTEST_SKIP() << "pandoc is not installed";
    Proposal Record = contents_proposal();
    // Puts a small picture into the third heading, which is what would bring a placeholder
    // character into the heading's text. The search string has to match the markup made by
    // contents_proposal to the letter; otherwise nothing is replaced and the placeholder check
    // below has nothing to test.
    Record.ContentHtml.replace(
        QStringLiteral("<h1 style=\"page-break-before:always\">3. Plan</h1>"),
        QStringLiteral("<h1 style=\"page-break-before:always\">3. Plan<img src=\"%1\" width=\"8\" "
                       "height=\"8\"></h1>")
            .arg(QStringLiteral("data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAf"
                                "FcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==")));
    const QString Path = QDir(home()).filePath(QStringLiteral("proposal.docx"));
    DocxExporter().export_proposal(Record, Path);
    QString Error;
    // Without --wrap=none pandoc breaks long lines, and a phrase looked for below could then be
    // split by a line feed.
    const QString Text =
        run_tool(QStringLiteral("pandoc"), {"-f", "docx", "-t", "plain", "--wrap=none", Path}, 60000, &Error);
    ASSERT_TRUE(Error.isEmpty()) << Error.toStdString();
    QStringList InOrder = {QStringLiteral("Contents")};
    for (int I = 1; I <= 3; ++I) {
        InOrder << SECTIONS.at(I - 1) << QStringLiteral("Item %1a").arg(I) << QStringLiteral("Item %1b").arg(I)
                << QStringLiteral("Cell %1 one").arg(I) << QStringLiteral("Cell %1 two").arg(I)
                << QStringLiteral("Closing words of section %1.").arg(I);
    }
    // From moves just past each piece that was found, so a later piece cannot match earlier text.
    // The titles of sections 2 and 3 are thus met at their headings, beyond the Contents rows. A
    // missing piece leaves From where it was, so the remaining ones are still checked on their
    // own.
    qsizetype From = 0;
    for (const QString& Piece : InOrder) {
        const qsizetype At = Text.indexOf(Piece, From);
        EXPECT_GE(At, 0) << Piece.toStdString() << " missing or out of order in:\n" << Text.toStdString();
        if (At >= 0) From = At + Piece.size();
    }
    EXPECT_FALSE(Text.contains(AI_BANNER_PREFIX)) << Text.toStdString();
    EXPECT_FALSE(Text.contains(QChar(0xFFFC))) << Text.toStdString();
}

// Lets LibreOffice lay the file out and compares three things that have to agree: the sheet a
// section starts on, the number printed in its Contents row, and the footer's count that begins
// after the cover.
TEST_F(DocxReadBack, LibreOfficePrintsABareCoverAndContentsNumbersOnTheirPages) {
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty()) GTEST_SKIP() << "soffice is not installed";
    const Proposal Record = contents_proposal();
    const QDir Folder(home());
    const QString Path = Folder.filePath(QStringLiteral("proposal.docx"));
    DocxExporter().export_proposal(Record, Path);
    QString Error;
    const QString Pdf = soffice_convert(Path, QStringLiteral("pdf"), Folder.path(), Folder.path(), &Error);
    ASSERT_TRUE(Error.isEmpty()) << Error.toStdString();
    const PdfDocumentText Read = read_pdf(Pdf);
    ASSERT_TRUE(Read.Error.isEmpty()) << Read.Error.toStdString();
    // An assertion and not an expectation, because the code below takes pages 0 to 4 by index.
    ASSERT_EQ(Read.Pages.size(), 5) << "cover, Contents and three sections";

    // The gallery keeps the first two pages for a person to look at.
    const QString Gallery = QStringLiteral(TALLOWMERE_BUILD_DIR) + QStringLiteral("/gallery");
    QDir().mkpath(Gallery);
    for (int Page : {0, 1}) {
        const QImage Image = render_pdf_page(Pdf, Page, 60);
        ASSERT_FALSE(Image.isNull());
        Image.save(Gallery + QStringLiteral("/export_docx_page%1.png").arg(Page + 1));
    }

    const PdfPage& Cover = Read.Pages.at(0);
    // Both parts of the footer are looked for, the page numbers and the organisation's text, as
    // the cover must show neither.
    EXPECT_TRUE(Cover.lines_containing(QStringLiteral("Page ")).isEmpty()) << Cover.text().toStdString();
    EXPECT_TRUE(Cover.lines_containing(QStringLiteral("Asha Foundation")).isEmpty()) << Cover.text().toStdString();
    const PdfPage& Contents = Read.Pages.at(1);
    // The Contents page is the second sheet, but it is numbered 1 because the cover counts as 0. A
    // sheet's index in Pages is therefore also its printed number.
    EXPECT_FALSE(Contents.lines_containing(QStringLiteral("Page 1 of")).isEmpty()) << Contents.text().toStdString();
    for (qsizetype I = 0; I < SECTIONS.size(); ++I) {
        // The section's heading opens sheet I + 2, printed page I + 2 after the cover.
        EXPECT_FALSE(Read.Pages.at(I + 2).lines_containing(SECTIONS.at(I)).isEmpty()) << SECTIONS.at(I).toStdString();
        const QList<PdfTextLine> Rows = Contents.lines_containing(SECTIONS.at(I));
        // Exactly one row may carry the title, since its position is used below to find the number
        // that belongs to it.
        ASSERT_EQ(Rows.size(), 1) << Contents.text().toStdString();
        QString Number;
        for (const PdfTextLine& Line : Contents.Lines) {
            // The number may come out of the PDF as a text line of its own. It is then recognised
            // by standing at the same height as the title, within 3 units, and to the right of it.
            if (std::abs(Line.Box.center().y() - Rows.first().Box.center().y()) < 3.0 &&
                Line.Box.left() > Rows.first().Box.left()) {
                Number = Line.Text.trimmed();
            }
        }
        // If title and number were read as one line, Number stays empty and the end of the row's
        // text decides. For the second section, I = 1, either way has to show 3.
        EXPECT_TRUE(Number == QString::number(I + 2) || Rows.first().Text.trimmed().endsWith(QString::number(I + 2)))
            << SECTIONS.at(I).toStdString() << " shows " << Number.toStdString() << " in "
            << Contents.text().toStdString();
    }
}

// A document built to be saved writes its body out element by element as it goes, and saves
// the very file the whole tree saves: a cover and a Contents with their page breaks and
// bookmarks, headings, tables, lists and pictures, right-to-left and complex-script runs with
// their marks and twins, and the end's bookmark.
TEST(DocxDocument, ABodyWrittenOutAsItIsBuiltSavesTheFileTheWholeTreeSaves) {
    // Holds what the other two samples need not have: Arabic and Devanagari text given as UTF-8
    // bytes, a paragraph marked right to left, and signs that must be escaped again in the output.
    Proposal Scripts;
    Scripts.ContentHtml = proposal_html(QString::fromUtf8(
        "<h1>\xd8\xb3\xd9\x8a\xd8\xa7\xd9\x82</h1><p dir=\"rtl\">\xd9\x86\xd8\xad\xd9\x86 <i>2026</i></p>"
        "<h2>\xe0\xa4\xb8\xe0\xa4\xbe\xe0\xa4\xae</h2><p>Plain <b>English</b> text &amp; &lt;signs&gt;.</p>"
        "<ul><li>One</li><li>Two</li></ul><table><tr><td>A</td><td>B</td></tr></table>"));
    const std::vector<std::pair<QString, Proposal>> Cases = {
        {QStringLiteral("five pages"), proposal_fixture::five_page_proposal(QStringLiteral(TALLOWMERE_TEST_DATA_DIR))},
        {QStringLiteral("template sample"), export_sample_proposal()},
        {QStringLiteral("scripts"), Scripts},
    };
    QTemporaryDir Folder;
    for (const auto& [Name, Record] : Cases) {
        SCOPED_TRACE(Name.toStdString());
        const QString Whole = Folder.filePath(Name + QStringLiteral(" whole.docx"));
        const QString Written = Folder.filePath(Name + QStringLiteral(" written.docx"));
        // This document is built with its whole body in memory and serves as the measure for the
        // one below, which is made from the same record.
        build_docx(Record)->save(Whole);
        const std::unique_ptr<WordDocument> Output = build_docx(Record, QString(), BodyTree::WrittenOut);
        // The body holds no more than its last element and its section: the rest is written.
        EXPECT_LE(xmlChildElementCount(Output->body()), 2U);
        // Saving has to join the part of the body already written with what is left in the tree
        // and close it, so that the comparison below covers the seam between the two.
        Output->save(Written);
        const QByteArray Expected = docx_part(Whole, QStringLiteral("word/document.xml"));
        // Two empty or missing parts would also be equal, so the expected one must have a real
        // size before the comparison means anything.
        EXPECT_GT(Expected.size(), 2000);
        EXPECT_EQ(docx_part(Written, QStringLiteral("word/document.xml")), Expected);
        // The styles are compared as well, since writing the body out early must not change what
        // ends up in the other parts. Looking at single parts keeps the archive's own details out
        // of the comparison.
        EXPECT_EQ(docx_part(Written, QStringLiteral("word/styles.xml")),
                  docx_part(Whole, QStringLiteral("word/styles.xml")));
    }
}

// Arabic and Hindi come out as they print: a right-to-left paragraph runs right to left
// (w:bidi), Arabic runs are right-to-left runs (w:rtl) and Hindi ones complex-script runs
// (w:cs), and every size, bold and italic is written for complex scripts too (w:szCs, w:bCs,
// w:iCs), on the runs and in the styles, so their headings keep their size and weight.
TEST(DocxDocument, RightToLeftAndComplexScriptsKeepTheirDirectionSizeAndWeight) {
    // Four blocks: an Arabic heading, an Arabic paragraph with digits in italics, a Hindi heading
    // of level 2 and an English paragraph. Only the Arabic paragraph states its direction in the
    // HTML, so the heading's direction has to come from its text.
    Proposal Record;
    Record.ContentHtml = proposal_html(QString::fromUtf8(
        "<h1>\xd8\xb3\xd9\x8a\xd8\xa7\xd9\x82 \xd8\xa7\xd9\x84\xd9\x85\xd8\xb4\xd8\xb1\xd9\x88\xd8\xb9</h1>"
        "<p dir=\"rtl\">\xd9\x86\xd8\xad\xd9\x86 \xd9\x86\xd8\xb9\xd9\x85\xd9\x84 <i>2026</i></p>"
        "<h2>"
        "\xe0\xa4\xb8\xe0\xa4\xbe\xe0\xa4\xae\xe0\xa5\x81\xe0\xa4\xa6\xe0\xa4\xbe\xe0\xa4\xaf\xe0\xa4\xbf\xe0\xa4\x95"
        "</h2><p>Plain English text.</p>"));
    const auto Output = build_docx(Record);
    XmlQuery Doc(Output->Main.get());
    const auto count = [&Doc](const char* Path) { return Doc.count(QString::fromUtf8(Path)); };
    // Paragraphs: the Arabic heading and paragraph run right to left, the others do not.
    EXPECT_EQ(count("//w:body/w:p[w:pPr/w:bidi]"), 2);
    // The counterpart of the count above: neither the English paragraph nor the Hindi heading may
    // be among the two that run right to left. The bytes in the path are the first letter of the
    // Hindi heading.
    EXPECT_EQ(count("//w:body/w:p[w:pPr/w:bidi][contains(., 'Plain') or contains(., '\xe0\xa4\xb8')]"), 0);
    // Runs: Arabic right to left, Hindi complex script, English neither.
    EXPECT_EQ(count("//w:r[contains(., '\xd8\xb3\xd9\x8a\xd8\xa7\xd9\x82')][w:rPr/w:rtl]"), 1);
    // Hindi is a complex script that runs left to right, so its run needs w:cs and must not have
    // w:rtl.
    EXPECT_EQ(count("//w:r[contains(., '\xe0\xa4\xb8')][w:rPr/w:cs][not(w:rPr/w:rtl)]"), 1);
    EXPECT_EQ(count("//w:r[contains(., 'Plain')][w:rPr/w:rtl or w:rPr/w:cs]"), 0);
    // Every run's size, bold and italic for complex scripts as well.
    EXPECT_GT(count("//w:r/w:rPr[w:sz]"), 0);
    // Counts offenders, so 0 is the good result; the check before it makes sure there are sized
    // runs to look at. A run without w:szCs counts as an offender too, because comparing with a
    // missing attribute is false in XPath.
    EXPECT_EQ(count("//w:r/w:rPr[w:sz][not(w:szCs/@w:val = w:sz/@w:val)]"), 0);
    EXPECT_EQ(count("//w:r/w:rPr[w:b][not(w:bCs)]"), 0);
    EXPECT_EQ(count("//w:r/w:rPr[w:i][not(w:iCs)]"), 0);
    // The Hindi heading is of level 2, so its size is 13 pt, or 26 half-points. Word takes the
    // size and weight of complex-script text from w:szCs and w:bCs, so without them the heading
    // would fall back to other values.
    EXPECT_EQ(count("//w:r[contains(., '\xe0\xa4\xb8')]/w:rPr[w:szCs/@w:val = '26'][w:bCs[not(@w:val)]]"), 1);
    // Schema order: w:rtl and w:cs after w:u; w:bidi before w:spacing.
    EXPECT_EQ(count("//w:rPr/w:rtl[following-sibling::w:u]"), 0);
    // Looks for w:bidi standing after w:spacing or w:jc, the wrong side of them in the schema's
    // order for paragraph properties.
    EXPECT_EQ(count("//w:pPr/w:bidi[preceding-sibling::w:spacing or preceding-sibling::w:jc]"), 0);
    XmlQuery Styles(Output->Styles.get());
    // Styles need the same twins as runs, because text that sets no size or weight itself takes
    // both from its style.
    EXPECT_EQ(Styles.count(QStringLiteral("//w:style/w:rPr[w:sz][not(w:szCs/@w:val = w:sz/@w:val)]")), 0);
    EXPECT_EQ(Styles.count(QStringLiteral("//w:style/w:rPr[w:b][not(w:bCs)]")), 0);
}
