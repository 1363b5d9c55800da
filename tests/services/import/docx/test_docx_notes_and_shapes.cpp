// What a Word file holds beside its running paragraphs: notes, shapes with text, pictures
// drawn the old way, and packages laid out other than Word lays them out.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "services/import/base/block_renderer.h"
#include "services/import/docx/docx_proposal_importer.h"
#include "tests/support/picture_bytes.h"
#include "tests/support/word_fixture.h"

using namespace proposal_import;

namespace {

class DocxBeside : public ::testing::Test {
protected:
    QTemporaryDir _folder;

    ImportedProposal import(const WordFixture& Fixture) {
        return DocxProposalImporter(write_word_fixture(Fixture, _folder.filePath(QStringLiteral("fixture.docx"))))
            .load();
    }
    QStringList texts(const WordFixture& Fixture) {
        QStringList Out;
        for (const Block& Item : import(Fixture).Blocks) {
            Out << Item.Kind + u':' + Item.PlainText;
        }
        return Out;
    }
};

QByteArray note(const QByteArray& Kind, const QByteArray& Id, const QByteArray& Text) {
    return "<w:" + Kind + " w:id=\"" + Id + "\"><w:p><w:r><w:t>" + Text + "</w:t></w:r></w:p></w:" + Kind + ">";
}

QByteArray referring_paragraph(const QByteArray& Before, const QByteArray& Reference, const QByteArray& After) {
    return "<w:p><w:r><w:t xml:space=\"preserve\">" + Before + "</w:t></w:r><w:r><w:" + Reference +
           "/></w:r><w:r><w:t xml:space=\"preserve\">" + After + "</w:t></w:r></w:p>";
}

const QByteArray SEPARATORS =
    "<w:footnote w:type=\"separator\" w:id=\"-1\"><w:p><w:r><w:separator/></w:r></w:p>"
    "</w:footnote>";

}  // namespace

// Endnotes land as footnotes do, at the end of the section that refers to them, numbered
// in the order of their marks, which stay in their sentences.
TEST_F(DocxBeside, FootnotesAndEndnotesLandWithTheirMarksInTheirSentences) {
    const WordFixture Fixture{
        .Body = "<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/></w:pPr><w:r><w:t>Approach</w:t></w:r></w:p>" +
                referring_paragraph("Wells are dug", "endnoteReference w:id=\"2\"", " in the dry season.") +
                referring_paragraph("Pumps are bought", "footnoteReference w:id=\"1\"", " locally.") +
                "<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/></w:pPr><w:r><w:t>Budget</w:t></w:r></w:p>" +
                referring_paragraph("EUR 12,000", "endnoteReference w:id=\"3\"", "") +
                referring_paragraph("Unknown", "endnoteReference w:id=\"9\"", " note."),
        .Styles = "<w:style w:type=\"paragraph\" w:styleId=\"Heading1\"><w:name w:val=\"heading 1\"/></w:style>",
        .Footnotes = SEPARATORS + note("footnote", "1", "From the district market."),
        .Endnotes = "<w:endnote w:type=\"separator\" w:id=\"0\"><w:p><w:r><w:separator/></w:r></w:p></w:endnote>" +
                    note("endnote", "2", "April to June.") + note("endnote", "3", "Including transport.")};
    EXPECT_EQ(texts(Fixture),
              QStringList({"heading:Approach", "paragraph:Wells are dug [1] in the dry season.",
                           "paragraph:Pumps are bought [2] locally.", "paragraph:Note 1: April to June.",
                           "paragraph:Note 2: From the district market.", "heading:Budget", "paragraph:EUR 12,000 [3]",
                           "paragraph:Unknown note.", "paragraph:Note 3: Including transport."}));
}

// A note lands as its words: a picture in a footnote or an endnote is left out, and told.
TEST_F(DocxBeside, APictureInANoteIsToldAsLeftOut) {
    const QByteArray Picture =
        "<w:p><w:r><w:t>Map of the wells.</w:t></w:r>" + word_picture_run("rIdImg1", "914400") + "</w:p>";
    const WordFixture Fixture{
        .Body = referring_paragraph("Wells are dug", "footnoteReference w:id=\"1\"", " in the dry season.") +
                referring_paragraph("Pumps are bought", "endnoteReference w:id=\"2\"", " locally."),
        .Media = {{"image1.png", png_bytes(40, 20)}},
        .Footnotes = SEPARATORS + "<w:footnote w:id=\"1\">" + Picture + "</w:footnote>",
        .Endnotes = "<w:endnote w:id=\"2\">" + Picture + "</w:endnote>"};
    const ImportedProposal Read = import(Fixture);
    EXPECT_TRUE(Read.Warnings.contains(
        QStringLiteral("2 pictures in footnotes or endnotes were left out: a note lands as its words.")))
        << Read.Warnings.join(u'\n').toStdString();
    // One note's picture, once; a file without any, nothing.
    const WordFixture One{.Body = Fixture.Body,
                          .Media = Fixture.Media,
                          .Footnotes = Fixture.Footnotes,
                          .Endnotes = note("endnote", "2", "Bought in the district market.")};
    EXPECT_TRUE(import(One).Warnings.contains(
        QStringLiteral("A picture in a footnote or an endnote was left out: a note lands as its words.")));
    const WordFixture None{.Body = Fixture.Body,
                           .Footnotes = SEPARATORS + note("footnote", "1", "Dug by hand."),
                           .Endnotes = One.Endnotes};
    for (const QString& Warning : import(None).Warnings) {
        EXPECT_FALSE(Warning.contains(QStringLiteral("a note lands as its words"))) << Warning.toStdString();
    }
}

// A document whose only words are in a note (a mark in an otherwise empty paragraph) is
// read, not refused as holding no text.
TEST_F(DocxBeside, ADocumentOfNotesOnlyIsRead) {
    const WordFixture Fixture{.Body = referring_paragraph("", "footnoteReference w:id=\"1\"", ""),
                              .Footnotes = SEPARATORS + note("footnote", "1", "See the annual report.")};
    EXPECT_EQ(texts(Fixture), QStringList({"paragraph:[1]", "paragraph:Note 1: See the annual report."}));
}

// A package whose main part stands where its relationship says (packaging libraries write
// it elsewhere than Word does), and one in Strict Open XML's namespaces, read as Word's.
TEST_F(DocxBeside, PackagesLaidOutOtherThanWordLaysThemOutAreRead) {
    const QByteArray Body =
        "<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/></w:pPr><w:r><w:t>Summary</w:t></w:r></w:p>"
        "<w:p><w:r><w:rPr><w:b/></w:rPr><w:t>Clean water</w:t></w:r><w:r><w:footnoteReference w:id=\"1\"/></w:r>"
        "</w:p>";
    const QByteArray Styles =
        "<w:style w:type=\"paragraph\" w:styleId=\"Heading1\"><w:name w:val=\"heading 1\"/></w:style>";
    const QByteArray Notes = "<w:footnote w:id=\"1\"><w:p><w:r><w:t>For 400 homes.</w:t></w:r></w:p></w:footnote>";
    const QStringList Expected{"heading:Summary", "paragraph:Clean water [1]", "paragraph:Note 1: For 400 homes."};
    EXPECT_EQ(
        texts({.Body = Body, .Styles = Styles, .Footnotes = Notes, .MainPart = QStringLiteral("content/main.xml")}),
        Expected);
    EXPECT_EQ(texts({.Body = Body,
                     .Styles = Styles,
                     .Footnotes = Notes,
                     .MainNamespace = "http://purl.oclc.org/ooxml/wordprocessingml/main"}),
              Expected);
    // Word writes a Strict document's text box in its own 2006 namespace.
    const QByteArray StrictBox =
        "<w:p><w:r><w:t>Cover</w:t></w:r><w:r><w:drawing><wp:anchor><a:graphic><a:graphicData><wp:wsp><wp:txbx>"
        "<wne:txbxContent xmlns:wne=\"http://schemas.microsoft.com/office/word/2006/wordml\"><w:p><w:r><w:t>Eric "
        "White</w:t></w:r></w:p></wne:txbxContent></wp:txbx></wp:wsp></a:graphicData></a:graphic></wp:anchor>"
        "</w:drawing></w:r></w:p>";
    EXPECT_EQ(texts({.Body = Body + StrictBox,
                     .Styles = Styles,
                     .Footnotes = Notes,
                     .MainNamespace = "http://purl.oclc.org/ooxml/wordprocessingml/main"}),
              QStringList({"heading:Summary", "paragraph:Clean water [1]", "paragraph:Cover", "paragraph:Eric White",
                           "paragraph:Note 1: For 400 homes."}));
}

namespace {

QByteArray box_content(const QByteArray& Text) {
    return "<w:txbxContent><w:p><w:r><w:t>" + Text + "</w:t></w:r></w:p></w:txbxContent>";
}

// A text box as Word writes it: a DrawingML shape as the choice, the same box in VML as
// the fallback.
QByteArray word_text_box(const QByteArray& Text) {
    return "<w:r><mc:AlternateContent><mc:Choice Requires=\"wps\"><w:drawing><wp:anchor><wp:extent cx=\"914400\" "
           "cy=\"457200\"/><wp:docPr id=\"1\" name=\"Text Box 1\"/><a:graphic><a:graphicData><wps:wsp><wps:txbx>" +
           box_content(Text) +
           "</wps:txbx></wps:wsp></a:graphicData></a:graphic></wp:anchor></w:drawing></mc:Choice><mc:Fallback><w:pict>"
           "<v:shape><v:textbox>" +
           box_content(Text) + "</v:textbox></v:shape></w:pict></mc:Fallback></mc:AlternateContent></w:r>";
}

}  // namespace

// The text of text boxes lands after the paragraph that anchors them, each box once though
// Word writes it twice, a box in a box too; a paragraph of boxes alone is no empty document.
TEST_F(DocxBeside, TextBoxesLandOnceAfterTheirParagraph) {
    const QByteArray OldBox =
        "<w:r><w:pict><v:shape><v:textbox>" + box_content("Old-style box") + "</v:textbox></v:shape></w:pict></w:r>";
    const QByteArray Nested = "<w:r><w:pict><v:shape><v:textbox><w:txbxContent><w:p><w:r><w:t>Outer box</w:t></w:r>" +
                              word_text_box("Inner box") +
                              "</w:p></w:txbxContent></v:textbox></v:shape></w:pict></w:r>";
    EXPECT_EQ(texts({.Body = "<w:p><w:r><w:t>Our reach</w:t></w:r>" + word_text_box("4,200 children") + OldBox +
                             "</w:p><w:p>" + Nested + "</w:p>" + word_paragraph("After")}),
              QStringList({"paragraph:Our reach", "paragraph:4,200 children", "paragraph:Old-style box",
                           "paragraph:Outer box", "paragraph:Inner box", "paragraph:After"}));
    EXPECT_EQ(texts({.Body = "<w:p>" + word_text_box("All the words are in shapes") + "</w:p>"}),
              QStringList({"paragraph:All the words are in shapes"}));
    // A note cited in a box is cited once, though the box stands twice.
    EXPECT_EQ(texts({.Body = "<w:p>" + word_text_box("Cited</w:t><w:footnoteReference w:id=\"1\"/><w:t>") + "</w:p>",
                     .Footnotes = note("footnote", "1", "Survey.")}),
              QStringList({"paragraph:Cited [1]", "paragraph:Note 1: Survey."}));
}

// Of what Word writes twice for readers of different ages (mc:AlternateContent), the page
// shows the first choice whose markup the reader knows, else the copy for older readers: an
// emoji Word 2016 writes as a symbol of its own lands as its character, a newer kind of chart
// as its picture, and a shape in a namespace no released Word writes as its fallback's box.
TEST_F(DocxBeside, WhatWordWritesForNewerReadersLandsAsItsCopyForOlderOnes) {
    const QByteArray Emoji =
        "<w:p><w:r><w:t xml:space=\"preserve\">Hello </w:t></w:r><w:r><mc:AlternateContent "
        "xmlns:w16se=\"http://schemas.microsoft.com/office/word/2015/wordml/symex\"><mc:Choice Requires=\"w16se\">"
        "<w16se:symEx w16se:font=\"Segoe UI Emoji\" w16se:char=\"1F431\"/></mc:Choice><mc:Fallback><w:t>"
        "\xf0\x9f\x90\xb1</w:t></mc:Fallback></mc:AlternateContent></w:r></w:p>";
    const QByteArray BetaShape =
        "<w:p><w:r><mc:AlternateContent><mc:Choice Requires=\"wpsb\" "
        "xmlns:wpsb=\"http://schemas.microsoft.com/office/word/2008/6/28/wordprocessingShape\"><w:drawing><wp:anchor>"
        "<wp:docPr id=\"2\" name=\"Text Box 2\"/><a:graphic><a:graphicData><wpsb:wsp><wpsb:txbx r:txbx=\"rId6\"/>"
        "</wpsb:wsp></a:graphicData></a:graphic></wp:anchor></w:drawing></mc:Choice><mc:Fallback><w:pict><v:shape>"
        "<v:textbox>" +
        box_content("Our partners") + "</v:textbox></v:shape></w:pict></mc:Fallback></mc:AlternateContent></w:r></w:p>";
    const QByteArray Chart =
        "<w:p><w:r><mc:AlternateContent><mc:Choice Requires=\"cx1\" "
        "xmlns:cx1=\"http://schemas.microsoft.com/office/drawing/2015/9/8/chartex\"><w:drawing><wp:inline>"
        "<wp:extent cx=\"1828800\" cy=\"914400\"/><wp:docPr id=\"3\" name=\"Chart 1\"/><a:graphic><a:graphicData>"
        "<cx:chart xmlns:cx=\"http://schemas.microsoft.com/office/drawing/2014/chartex\" r:id=\"rIdChart\"/>"
        "</a:graphicData></a:graphic></wp:inline></w:drawing></mc:Choice><mc:Fallback>" +
        word_picture_run("rIdImg1", "1828800").replace("<w:r>", "").replace("</w:r>", "") +
        "</mc:Fallback></mc:AlternateContent></w:r></w:p>";
    EXPECT_EQ(texts({.Body = Emoji + BetaShape + word_paragraph("Waterfall of costs") + Chart,
                     .Media = {{"image1.png", png_bytes(40, 20)}}}),
              QStringList({QStringLiteral("paragraph:Hello \U0001F431"), "paragraph:Our partners",
                           "paragraph:Waterfall of costs", "image:"}));
    // A choice the reader knows is taken before the copy for older readers, and before a
    // later choice: the box lands once.
    const QByteArray TwoChoices =
        "<w:p><w:r><mc:AlternateContent><mc:Choice Requires=\"wps\"><w:drawing><wp:anchor><wp:docPr id=\"4\" "
        "name=\"Text Box 4\"/><a:graphic><a:graphicData><wps:wsp><wps:txbx>" +
        box_content("Shape") + "</wps:txbx></wps:wsp></a:graphicData></a:graphic></wp:anchor></w:drawing></mc:Choice>" +
        "<mc:Choice Requires=\"v\"><w:pict><v:shape><v:textbox>" + box_content("Second choice") +
        "</v:textbox></v:shape></w:pict></mc:Choice><mc:Fallback><w:pict><v:shape><v:textbox>" +
        box_content("Fallback") + "</v:textbox></v:shape></w:pict></mc:Fallback></mc:AlternateContent></w:r></w:p>";
    EXPECT_EQ(texts({.Body = TwoChoices}), QStringList({"paragraph:Shape"}));
}

// A chart Word draws from its own data lands as its words and figures: its title, then a
// table of its series under their names, a row for each category, each figure as the chart
// shows it; the writer is told. Its part unread, a chart lands nothing and tells nothing.
TEST_F(DocxBeside, AChartLandsAsItsTitleAndATableOfItsFigures) {
    const QByteArray Chart =
        "<c:chartSpace "
        "xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
        "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><c:chart><c:title><c:tx><c:rich><a:p><a:r>"
        "<a:t>Budget by year</a:t></a:r></a:p></c:rich></c:tx></c:title><c:plotArea><c:barChart><c:ser><c:tx>"
        "<c:strRef><c:f>Sheet1!$B$1</c:f><c:strCache><c:ptCount val=\"1\"/><c:pt idx=\"0\"><c:v>Planned</c:v></c:pt>"
        "</c:strCache></c:strRef></c:tx><c:cat><c:strRef><c:strCache><c:ptCount val=\"3\"/><c:pt idx=\"0\"><c:v>2025"
        "</c:v></c:pt><c:pt idx=\"1\"><c:v>2026</c:v></c:pt><c:pt idx=\"2\"><c:v>2027</c:v></c:pt></c:strCache>"
        "</c:strRef></c:cat><c:val><c:numRef><c:numCache><c:formatCode>#,##0</c:formatCode><c:ptCount val=\"3\"/>"
        "<c:pt idx=\"0\"><c:v>12000</c:v></c:pt><c:pt idx=\"2\"><c:v>9500.4</c:v></c:pt></c:numCache></c:numRef>"
        "</c:val></c:ser><c:ser><c:tx><c:v>Share spent</c:v></c:tx><c:val><c:numLit><c:formatCode>0%</c:formatCode>"
        "<c:ptCount val=\"3\"/><c:pt idx=\"0\"><c:v>0.25</c:v></c:pt><c:pt idx=\"1\"><c:v>0.333333333333333</c:v>"
        "</c:pt><c:pt idx=\"2\"><c:v>1</c:v></c:pt></c:numLit></c:val></c:ser></c:barChart><c:valAx><c:title><c:tx>"
        "<c:rich><a:p><a:r><a:t>EUR</a:t></a:r></a:p></c:rich></c:tx></c:title></c:valAx></c:plotArea></c:chart>"
        "</c:chartSpace>";
    WordFixture Fixture;
    Fixture.Body = word_chart_paragraph(Fixture, "Our budget", Chart) + word_paragraph("After");
    const ImportedProposal Result = import(Fixture);
    QStringList Kinds;
    for (const Block& Item : Result.Blocks) {
        Kinds << Item.Kind + u':' + Item.PlainText;
    }
    ASSERT_EQ(Kinds, QStringList({"paragraph:Our budget", "paragraph:Budget by year", "table:", "paragraph:After"}));
    // Its first words carry the mark of a chart's table.
    EXPECT_EQ(Result.Blocks[2].Rows, QList<QStringList>({{"", "<a name=\"tm-chart-1\"></a>Planned", "Share spent"},
                                                         {"2025", "12,000", "25%"},
                                                         {"2026", "", "33%"},
                                                         {"2027", "9,500", "100%"}}));
    EXPECT_TRUE(Result.Blocks[2].HasHeaderRow);
    EXPECT_TRUE(
        Result.Warnings.contains(QStringLiteral("A chart landed as a table of its figures, after its title where it "
                                                "has one: the import does not draw charts. Open the "
                                                "original file to see it drawn.")));
    // A bubble chart's sizes stand in a column of their own; a title taken from a cell of the
    // chart's data lands as a typed one does.
    WordFixture Bubbles;
    Bubbles.Body = word_chart_paragraph(
        Bubbles, "Reach",
        "<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\"><c:chart><c:title><c:tx>"
        "<c:strRef><c:f>Sheet1!$A$1</c:f><c:strCache><c:ptCount val=\"1\"/><c:pt idx=\"0\"><c:v>Reach by village</c:v>"
        "</c:pt></c:strCache></c:strRef></c:tx></c:title><c:plotArea><c:bubbleChart><c:ser><c:tx><c:v>Villages</c:v></"
        "c:tx><c:xVal><c:numLit><c:ptCount val=\"1\"/><c:pt "
        "idx=\"0\"><c:v>0.700000000000001</c:v></c:pt></c:numLit></c:xVal><c:yVal><c:numLit><c:ptCount val=\"1\"/>"
        "<c:pt idx=\"0\"><c:v>2.7</c:v></c:pt></c:numLit></c:yVal><c:bubbleSize><c:numLit><c:ptCount val=\"1\"/><c:pt "
        "idx=\"0\"><c:v>10</c:v></c:pt></c:numLit></c:bubbleSize></c:ser></c:bubbleChart></c:plotArea></c:chart>"
        "</c:chartSpace>");
    const ImportedProposal Bubbled = import(Bubbles);
    ASSERT_EQ(Bubbled.Blocks.size(), 3);
    EXPECT_EQ(Bubbled.Blocks[1].PlainText, "Reach by village");
    EXPECT_EQ(Bubbled.Blocks[2].Rows,
              QList<QStringList>(
                  {{"", "<a name=\"tm-chart-1\"></a>Villages", "Villages (bubble size)"}, {"0.7", "2.7", "10"}}));
    Fixture.ExtraParts.clear();
    const ImportedProposal Unread = import(Fixture);
    ASSERT_EQ(Unread.Blocks.size(), 2);
    EXPECT_EQ(Unread.Blocks[0].PlainText, "Our budget");
}

// Pictures drawn in VML land as DrawingML ones do, at their drawn width; one Word writes
// twice (a drawing and its VML fallback) or places in a text box lands once; each keeps
// its description.
TEST_F(DocxBeside, VmlPicturesLandAndEveryPictureKeepsItsDescription) {
    const QByteArray Vml =
        "<w:r><w:pict><v:shape style=\"width:72pt;height:36pt\" alt=\"A hand pump\"><v:imagedata "
        "r:id=\"rIdImg1\" o:title=\"pump\"/></v:shape></w:pict></w:r>";
    const QByteArray Drawing =
        "<w:drawing><wp:inline><wp:extent cx=\"1828800\" cy=\"914400\"/><wp:docPr id=\"2\" name=\"Picture 2\" "
        "descr=\"Map of the district\"/><a:graphic><a:graphicData><pic:pic><pic:blipFill><a:blip r:embed=\"rIdImg2\"/>"
        "</pic:blipFill></pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing>";
    const QByteArray Twice = "<w:r><mc:AlternateContent><mc:Choice Requires=\"wps\">" + Drawing +
                             "</mc:Choice><mc:Fallback><w:pict><v:shape style=\"width:144pt\"><v:imagedata "
                             "r:id=\"rIdImg2\"/></v:shape></w:pict></mc:Fallback></mc:AlternateContent></w:r>";
    const QByteArray Boxed = "<w:r><w:pict><v:shape><v:textbox><w:txbxContent><w:p><w:r>" + Drawing +
                             "</w:r></w:p></w:txbxContent></v:textbox></v:shape></w:pict></w:r>";
    const ImportedProposal Result =
        import({.Body = "<w:p>" + Vml + Twice + "<w:r><w:t>Caption</w:t></w:r>" + Boxed + "</w:p>",
                .Media = {{"image1.png", png_bytes(40, 20)}, {"image2.png", png_bytes(30, 30)}}});
    QStringList Pictures;
    for (const Block& Item : Result.Blocks) {
        Pictures << (Item.Kind == u"image"
                         ? QStringLiteral("image %1 \"%2\"").arg(Item.ImageWidthPx).arg(Item.ImageDescription)
                         : Item.Kind + u':' + Item.PlainText);
    }
    EXPECT_EQ(Pictures, QStringList({"image 96 \"A hand pump\"", "image 192 \"Map of the district\"",
                                     "paragraph:Caption", "image 192 \"Map of the district\""}));
    EXPECT_TRUE(_images_html(Result.Blocks[1]).contains(QStringLiteral("alt=\"Map of the district\"")));
}

// A drop cap joins the word it begins; a hyperlink keeps its web or mail address as a link
// in the landed text, and one to anything else is plain text.
TEST_F(DocxBeside, DropCapsJoinTheirWordAndLinksKeepTheirAddresses) {
    const QByteArray Cap =
        "<w:p><w:pPr><w:framePr w:dropCap=\"drop\" w:lines=\"3\"/></w:pPr><w:r><w:t>W</w:t></w:r></w:p>";
    const QByteArray Links =
        "<w:p><w:r><w:t xml:space=\"preserve\">See </w:t></w:r><w:hyperlink r:id=\"rIdWeb\"><w:r><w:t>our "
        "report</w:t></w:r></w:hyperlink><w:r><w:t xml:space=\"preserve\">, </w:t></w:r><w:hyperlink "
        "r:id=\"rIdMail\"><w:r><w:t>write</w:t></w:r></w:hyperlink><w:r><w:t xml:space=\"preserve\"> or </w:t></w:r>"
        "<w:hyperlink r:id=\"rIdScript\"><w:r><w:t>run</w:t></w:r></w:hyperlink><w:r><w:t xml:space=\"preserve\"> "
        "and </w:t></w:r><w:hyperlink w:anchor=\"Budget\"><w:r><w:t>jump</w:t></w:r></w:hyperlink></w:p>";
    const QByteArray Hyperlink =
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink\" "
        "TargetMode=\"External\"";
    const ImportedProposal Result = import(
        {.Body = Cap + word_paragraph("ater reaches 400 homes.") + Links,
         .ExtraRelationships = "<Relationship Id=\"rIdWeb\" " + Hyperlink +
                               " Target=\"https://example.org/report?a=1&amp;b=2\"/><Relationship Id=\"rIdMail\" " +
                               Hyperlink + " Target=\"mailto:info@example.org\"/><Relationship Id=\"rIdScript\" " +
                               Hyperlink + " Target=\"javascript:alert(1)\"/>"});
    ASSERT_EQ(Result.Blocks.size(), 2);
    EXPECT_EQ(Result.Blocks[0].PlainText, "Water reaches 400 homes.");
    EXPECT_EQ(Result.Blocks[1].PlainText, "See our report, write or run and jump");
    EXPECT_EQ(Result.Blocks[1].Html,
              "See <a href=\"https://example.org/report?a=1&amp;b=2\">our report</a>, <a "
              "href=\"mailto:info@example.org\">write</a> or run and jump");
}

// A symbol Word draws from a symbol font lands as the character it shows, typed in a run of
// that font or inserted as a symbol; a hyphen that must not break and one that only marks
// where a word may break are kept as such characters, and a phonetic guide's reading after
// its words.
TEST_F(DocxBeside, SymbolsAndSpecialHyphensLandAsTheCharactersTheyShow) {
    const auto symbol = [](const QByteArray& Font, const QByteArray& Code) {
        return "<w:r><w:sym w:font=\"" + Font + "\" w:char=\"" + Code + "\"/></w:r>";
    };
    const struct {
        QByteArray Body;
        QString Text;
    } Cases[] = {
        {"<w:p><w:r><w:t>A or B: A </w:t></w:r>" + symbol("Symbol", "00DA") + symbol("Symbol", "F0DA") +
             "<w:r><w:t xml:space=\"preserve\"> B</w:t></w:r></w:p>",
         QStringLiteral("A or B: A \u2228\u2228 B")},
        {"<w:p><w:r><w:rPr><w:rFonts w:ascii=\"Symbol\" w:hAnsi=\"Symbol\"/></w:rPr><w:t>\xef\x80\xa8\xef\x81\xa1"
         "</w:t></w:r><w:r><w:t>x)</w:t></w:r></w:p>",
         QStringLiteral("(\u03b1x)")},
        {"<w:p><w:r><w:t xml:space=\"preserve\">Consent given </w:t></w:r>" + symbol("Wingdings", "F0FE") +
             "<w:r><w:t xml:space=\"preserve\"> yes </w:t></w:r>" + symbol("Wingdings", "F0A8") +
             "<w:r><w:t xml:space=\"preserve\"> no</w:t></w:r></w:p>",
         QStringLiteral("Consent given \u2611 yes \u2610 no")},
        {"<w:p><w:r><w:t xml:space=\"preserve\">Mark </w:t></w:r>" + symbol("Unknown Dingbats", "F041") + "</w:p>",
         QStringLiteral("Mark \uf041")},
        {"<w:p><w:r><w:t>co</w:t><w:noBreakHyphen/><w:t>op and mainte</w:t><w:softHyphen/><w:t>nance</w:t></w:r></w:p>",
         QStringLiteral("co\u2011op and mainte\u00adnance")},
        // A phonetic guide (Japanese ruby) reads as its words with their reading after them in
        // brackets, as a text without the guides above the line writes it.
        {"<w:p><w:r><w:ruby><w:rubyPr><w:hps w:val=\"11\"/></w:rubyPr><w:rt><w:r><w:t>\xe3\x81\xa8\xe3\x81\x86"
         "\xe3\x81\x8d\xe3\x82\x87\xe3\x81\x86</w:t></w:r></w:rt><w:rubyBase><w:r><w:t>\xe6\x9d\xb1\xe4\xba"
         "\xac</w:t></w:r></w:rubyBase></w:ruby></w:r><w:r><w:t>\xe3\x81\xb8</w:t></w:r></w:p>",
         QStringLiteral("\u6771\u4eac\uff08\u3068\u3046\u304d\u3087\u3046\uff09\u3078")},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(texts({.Body = Case.Body}), QStringList({QStringLiteral("paragraph:") + Case.Text}))
            << Case.Body.constData();
    }
}

// A text box anchored in a table cell's paragraph keeps its words in that cell, a box in a
// box too, each once though Word writes it twice.
TEST_F(DocxBeside, TextBoxesInTableCellsLandInTheirCell) {
    const QByteArray Nested = "<w:r><w:pict><v:shape><v:textbox><w:txbxContent><w:p><w:r><w:t>Outer box</w:t></w:r>" +
                              word_text_box("Inner box") +
                              "</w:p></w:txbxContent></v:textbox></v:shape></w:pict></w:r>";
    const ImportedProposal Result =
        import({.Body = "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>Reach</w:t></w:r>" + word_text_box("4,200 children") +
                        "</w:p></w:tc><w:tc><w:p>" + Nested + "</w:p></w:tc></w:tr></w:tbl>"});
    ASSERT_EQ(Result.Blocks.size(), 1);
    ASSERT_EQ(Result.Blocks[0].Rows.size(), 1);
    const QStringList Cells = Result.Blocks[0].Rows[0];
    ASSERT_EQ(Cells.size(), 2);
    EXPECT_TRUE(Cells[0].contains(QStringLiteral("Reach"))) << Cells[0].toStdString();
    EXPECT_EQ(Cells[0].count(QStringLiteral("4,200 children")), 1) << Cells[0].toStdString();
    EXPECT_EQ(Cells[1].count(QStringLiteral("Outer box")), 1) << Cells[1].toStdString();
    EXPECT_EQ(Cells[1].count(QStringLiteral("Inner box")), 1) << Cells[1].toStdString();
}

// A Word file whose body is a web page embedded whole (w:altChunk, as web systems write their
// "Download as Word"), as HTML or as a web archive (MHT, its page in quoted-printable), lands
// as the page's heading, paragraph and list item, as Word shows it; the Word reading alone
// refuses it as having no readable text.
TEST_F(DocxBeside, AWebPageEmbeddedAsTheBodyLandsAsItsWords) {
    const QByteArray Page =
        "<html><head><meta charset=\"utf-8\"></head><body><h1>Clean water for schools</h1><p>We ask for "
        "KES 500,000.</p><ul><li>Twelve schools</li></ul></body></html>";
    const QByteArray Archive =
        "MIME-Version: 1.0\r\nContent-Type: multipart/related;\r\n    type=\"text/html\";\r\n    "
        "boundary=\"----=mhtDocumentPart\"\r\n\r\n\r\n------=mhtDocumentPart\r\nContent-Type: text/html;\r\n    "
        "charset=\"utf-8\"\r\nContent-Transfer-Encoding: quoted-printable\r\nContent-Location: file:///C:/fake/"
        "document.html\r\n\r\n<html><head><meta charset=3D\"utf-8\"></head><body><h1>Clean water for schools</h1><=\r\n"
        "p>We ask for KES 500,000.</p><ul><li>Twelve schools</li></ul></body></html>\r\n\r\n\r\n"
        "------=mhtDocumentPart--\r\n";
    const struct {
        const char* Name;
        QString Part;
        QByteArray Bytes;
    } Cases[] = {
        {"a web page", QStringLiteral("word/afchunk.htm"), Page},
        {"a web archive", QStringLiteral("word/afchunk.mht"), Archive},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        WordFixture Fixture;
        Fixture.Body = "<w:altChunk r:id=\"rIdChunk\"/>";
        Fixture.ExtraRelationships =
            "<Relationship Id=\"rIdChunk\" Type=\"http://schemas.openxmlformats.org/"
            "officeDocument/2006/relationships/aFChunk\" Target=\"" +
            Case.Part.mid(5).toUtf8() + "\"/>";
        Fixture.ExtraParts = {{Case.Part, Case.Bytes}};
        const QString Path = write_word_fixture(Fixture, _folder.filePath(QStringLiteral("page as Word.docx")));
        EXPECT_THROW(DocxProposalImporter(Path).load(), ProposalImportError);
        const ImportedProposal Result = WordFileImporter(Path).load();
        QStringList Texts;
        for (const Block& Item : Result.Blocks) {
            Texts << Item.Kind + u':' + Item.PlainText;
        }
        EXPECT_EQ(Texts, (QStringList{QStringLiteral("heading:Clean water for schools"),
                                      QStringLiteral("paragraph:We ask for KES 500,000."),
                                      QStringLiteral("bullet:Twelve schools")}));
        EXPECT_EQ(Result.SourceFileName, QStringLiteral("page as Word.docx"));
    }
}
