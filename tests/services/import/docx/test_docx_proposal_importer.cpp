#include <gtest/gtest.h>
#include <libxml/tree.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <cstdlib>
#include <iostream>
#include <optional>

#include "services/import/docx/docx_proposal_importer.h"
#include "services/import/docx/docx_reader.h"
#include "services/import/docx/proposal_import.h"
#include "services/import/pdf_layout/pdf_layout_reader.h"
#include "tests/support/picture_bytes.h"
#include "tests/support/word_fixture.h"

using namespace proposal_import;

namespace {

const QString COULD_NOT_READ = QStringLiteral("This Word file could not be read (");
const QString NO_TEXT = QStringLiteral(
    "That Word file has no readable text in it. If the content is a scanned image, it has to be typed or OCR'd "
    "before it can be imported.");

QByteArray style(const QByteArray& Type, const QByteArray& Id, const QByteArray& Inner,
                 const QByteArray& Extra = QByteArray()) {
    return "<w:style w:type=\"" + Type + "\" w:styleId=\"" + Id + "\"" + Extra + ">" + Inner + "</w:style>";
}

const QByteArray STYLES =
    style("paragraph", "Normal",
          "<w:name w:val=\"Normal\"/><w:rPr><w:rFonts w:ascii=\"Calibri\"/><w:sz w:val=\"22\"/></w:rPr>",
          " w:default=\"1\"") +
    style("paragraph", "Heading1",
          "<w:name w:val=\"heading 1\"/><w:basedOn w:val=\"Normal\"/><w:rPr><w:b/><w:sz w:val=\"32\"/>"
          "<w:color w:val=\"1F3864\"/></w:rPr>") +
    style("paragraph", "Heading2", "<w:name w:val=\"Heading 2\"/><w:basedOn w:val=\"Heading1\"/>") +
    style("paragraph", "ListBullet", "<w:name w:val=\"List Bullet 2\"/>") +
    style("paragraph", "ListNumber", "<w:name w:val=\"List Number\"/>") +
    style("paragraph", "ListParagraph", "<w:name w:val=\"List Paragraph\"/>") +
    style("paragraph", "Centred", "<w:name w:val=\"Centred\"/><w:pPr><w:jc w:val=\"center\"/></w:pPr>") +
    style("paragraph", "Loop", "<w:name w:val=\"Loop\"/><w:basedOn w:val=\"Loop\"/>") +
    style("paragraph", "NoBase", "<w:name w:val=\"No base\"/><w:basedOn/>") +
    style("paragraph", "Spaced",
          "<w:name w:val=\"Spaced\"/><w:basedOn w:val=\"Normal\"/><w:pPr><w:spacing w:after=\"160\" w:line=\"259\" "
          "w:lineRule=\"auto\" w:before=\"120\"/></w:pPr>") +
    style("character", "Strong", "<w:name w:val=\"Strong\"/><w:rPr><w:b/></w:rPr>") +
    // Code: a code block's style, one based on it, and a style set in a monospaced face.
    style("paragraph", "SourceCode", "<w:name w:val=\"Source Code\"/>") +
    style("paragraph", "ShellSample", "<w:name w:val=\"Shell sample\"/><w:basedOn w:val=\"SourceCode\"/>") +
    style("paragraph", "Listing",
          "<w:name w:val=\"Listing\"/><w:rPr><w:rFonts w:ascii=\"Consolas\" w:hAnsi=\"Consolas\"/></w:rPr>") +
    // An organisation's own heading styles, based on Word's, and one with its own outline level.
    style("paragraph", "MySection", "<w:name w:val=\"My Section\"/><w:basedOn w:val=\"Heading1\"/>") +
    style("paragraph", "MySubsection",
          "<w:name w:val=\"My Subsection\"/><w:basedOn w:val=\"MySection\"/>"
          "<w:pPr><w:outlineLvl w:val=\"1\"/></w:pPr>") +
    style("paragraph", "Heading0",
          "<w:name w:val=\"Heading 0\"/><w:basedOn w:val=\"Heading1\"/>"
          "<w:pPr><w:numPr><w:numId w:val=\"0\"/></w:numPr><w:outlineLvl w:val=\"7\"/></w:pPr>") +
    style("paragraph", "Outlined", "<w:name w:val=\"Outlined\"/><w:pPr><w:outlineLvl w:val=\"2\"/></w:pPr>") +
    style("paragraph", "BodyAfterHeading",
          "<w:name w:val=\"Saved section\"/><w:basedOn w:val=\"Heading1\"/>"
          "<w:pPr><w:outlineLvl w:val=\"9\"/></w:pPr>") +
    // Bullets carried by a style's own numbering, a nested one based on it with its own level.
    style("paragraph", "Aufzaehlung",
          "<w:name w:val=\"Aufz\xc3\xa4hlung\"/>"
          "<w:pPr><w:numPr><w:numId w:val=\"2\"/></w:numPr></w:pPr>") +
    style("paragraph", "Aufzaehlung2",
          "<w:name w:val=\"Aufz\xc3\xa4hlung 2\"/><w:basedOn w:val=\"Aufzaehlung\"/>"
          "<w:pPr><w:numPr><w:ilvl w:val=\"1\"/></w:numPr></w:pPr>") +
    style("paragraph", "Unnumbered",
          "<w:name w:val=\"Unnumbered\"/><w:basedOn w:val=\"Aufzaehlung\"/>"
          "<w:pPr><w:numPr><w:numId w:val=\"0\"/></w:numPr></w:pPr>");

const QByteArray NUMBERING =
    "<w:abstractNum w:abstractNumId=\"1\"><w:lvl w:ilvl=\"0\"><w:numFmt w:val=\"decimal\"/></w:lvl></w:abstractNum>"
    "<w:abstractNum w:abstractNumId=\"2\"><w:lvl w:ilvl=\"0\"><w:numFmt w:val=\"bullet\"/></w:lvl>"
    "<w:lvl w:ilvl=\"1\"><w:numFmt w:val=\"decimal\"/></w:lvl></w:abstractNum>"
    "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"1\"/></w:num>"
    "<w:num w:numId=\"2\"><w:abstractNumId w:val=\"2\"/></w:num>"
    "<w:num w:numId=\"3\"><w:abstractNumId w:val=\"9\"/></w:num>"
    "<w:num w:numId=\"x\"><w:abstractNumId w:val=\"1\"/></w:num>"
    "<w:num w:numId=\"4\"><w:abstractNumId w:val=\"1\"/></w:num>";

QByteArray styled(const QByteArray& StyleId, const QByteArray& Text, const QByteArray& More = QByteArray()) {
    return word_paragraph(Text, "<w:pStyle w:val=\"" + StyleId + "\"/>" + More);
}

QByteArray numbered(int NumberId, const QByteArray& Text) {
    return word_paragraph(
        Text, "<w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"" + QByteArray::number(NumberId) + "\"/></w:numPr>");
}

QByteArray cell(const QByteArray& Inner, const QByteArray& Properties = QByteArray()) {
    return "<w:tc>" + (Properties.isEmpty() ? QByteArray() : "<w:tcPr>" + Properties + "</w:tcPr>") + Inner + "</w:tc>";
}

QByteArray bold_paragraph(const QByteArray& Text) {
    return "<w:p><w:r><w:rPr><w:b/></w:rPr><w:t>" + Text + "</w:t></w:r></w:p>";
}

// An inline picture of the relationship Id drawn WidthEmu wide.
class DocxImport : public ::testing::Test {
protected:
    QTemporaryDir _folder;

    QString write(const WordFixture& Fixture, const QString& Name = QStringLiteral("fixture.docx")) {
        return write_word_fixture(Fixture, _folder.filePath(Name));
    }
    ImportedProposal import(const WordFixture& Fixture) { return DocxProposalImporter(write(Fixture)).load(); }
    // The import's blocks of a body in the shared styles and numbering.
    QList<Block> blocks(const QByteArray& Body) {
        return import({.Body = Body, .Styles = STYLES, .Numbering = NUMBERING}).Blocks;
    }
    QString failure(const QString& Path) {
        try {
            DocxProposalImporter(Path).load();
        } catch (const ProposalImportError& Error) {
            return Error.message();
        }
        return QStringLiteral("(no failure)");
    }
};

QStringList kinds_and_texts(const QList<Block>& Blocks) {
    QStringList Out;
    for (const Block& Item : Blocks) {
        Out.append(Item.Kind + u':' + (Item.Kind == u"heading" ? QString::number(Item.Level) + u':' : QString()) +
                   Item.PlainText);
    }
    return Out;
}

}  // namespace

TEST_F(DocxImport, AWordFileComesInInDocumentOrderWithItsStructure) {
    const QByteArray Table =
        "<w:tbl><w:tblGrid><w:gridCol w:w=\"3000\"/><w:gridCol w:w=\"1000\"/></w:tblGrid>"
        "<w:tr>" +
        cell(bold_paragraph("Item"), "<w:gridSpan w:val=\"2\"/>") + "</w:tr><w:tr>" +
        cell(word_paragraph("Water") + word_paragraph("") + word_paragraph("pumps")) + cell(word_paragraph("40")) +
        "</w:tr></w:tbl>";
    const ImportedProposal Result =
        import({.Body = styled("Heading1", "Annual Plan") + word_paragraph("First paragraph.") + numbered(1, "One") +
                        numbered(2, "Dot") + Table + word_paragraph("- typed bullet") +
                        word_paragraph("-no bullet here.") + "<w:sectPr/>",
                .Styles = STYLES,
                .Numbering = NUMBERING,
                .CoreTitle = "  Core Title  "});
    EXPECT_EQ(kinds_and_texts(Result.Blocks),
              QStringList({"heading:1:Annual Plan", "paragraph:First paragraph.", "number:One", "bullet:Dot",
                           "table:", "bullet:typed bullet", "paragraph:-no bullet here."}));
    const Block& Grid = Result.Blocks[4];
    // A cell spanning two grid columns keeps its text in the first; the column it covers is
    // empty. Each cell carries its own look, the bold header's included.
    const QString Look = QStringLiteral("font-family:'Calibri', 'Helvetica Neue', Arial, sans-serif;font-size:11pt;");
    const auto in_look = [](const QString& Style, const QString& Html) {
        return QStringLiteral("<span style=\"") + Style + QStringLiteral("\">") + Html + QStringLiteral("</span>");
    };
    EXPECT_EQ(Grid.Rows, QList<QStringList>({{in_look(Look + "font-weight:bold;", "<b>Item</b>"), ""},
                                             {in_look(Look, "Water pumps"), in_look(Look, "40")}}));
    EXPECT_TRUE(Grid.HasHeaderRow);
    EXPECT_EQ(Grid.ColumnWidths, QList<double>({75.0, 25.0}));
    EXPECT_EQ(Result.Title, "Core Title");
    EXPECT_EQ(Result.FileKind, "docx");
    EXPECT_EQ(Result.ReadablePath, _folder.filePath("fixture.docx"));
    EXPECT_EQ(Result.SourceFileName, "fixture.docx");
    EXPECT_TRUE(Result.Warnings.isEmpty());
    EXPECT_TRUE(Result.ContentHtml.contains("Annual Plan"));
}

TEST_F(DocxImport, WordsInsideLinksInsertionsFieldsAndControlsCountAndDeletedOnesDoNot) {
    const QByteArray Body =
        "<w:p><w:r><w:t xml:space=\"preserve\">See the </w:t></w:r><w:hyperlink r:id=\"rId9\"><w:r><w:rPr><w:b/>"
        "</w:rPr><w:t>annual report</w:t></w:r></w:hyperlink><w:ins><w:r><w:t xml:space=\"preserve\"> now</w:t>"
        "</w:r></w:ins><w:del><w:r><w:delText>gone</w:delText></w:r></w:del><w:moveFrom><w:r><w:t>moved</w:t></w:r>"
        "</w:moveFrom><w:fldSimple w:instr=\"DATE\"><w:r><w:t xml:space=\"preserve\"> today</w:t></w:r></w:fldSimple>"
        "<w:smartTag><w:r><w:t xml:space=\"preserve\"> in</w:t></w:r></w:smartTag><w:sdt><w:sdtContent><w:r>"
        "<w:t xml:space=\"preserve\"> Pune</w:t></w:r></w:sdtContent></w:sdt></w:p>" +
        word_paragraph("Vitamin K deficiency and \xEF\xAC\x81sh") +
        "<w:p><w:hyperlink><w:r><w:t>Linked only</w:t></w:r></w:hyperlink></w:p>";
    const QList<Block> Blocks = blocks(Body);
    ASSERT_EQ(Blocks.size(), 3);
    EXPECT_EQ(Blocks[0].PlainText, "See the annual report now today in Pune");
    EXPECT_EQ(Blocks[0].Html, "See the <b>annual report</b> now today in Pune");
    // Word text is exact: only ligatures are resolved.
    EXPECT_EQ(Blocks[1].PlainText, "Vitamin K deficiency and fish");
    EXPECT_EQ(Blocks[2].PlainText, "Linked only");
}

// An equation's words come in with its paragraph, in the line Word writes it as: a fraction
// as its top over its bottom, brackets, roots, sums and raised or lowered parts in place.
TEST_F(DocxImport, AnEquationReadsAsTheLineWordWritesIt) {
    const auto run = [](const char* Text) {
        return "<m:r><w:rPr><w:rFonts w:ascii=\"Cambria Math\"/></w:rPr><m:t>" + QByteArray(Text) + "</m:t></m:r>";
    };
    const auto math = [](const QByteArray& Inside) {
        return "<m:oMath xmlns:m=\"http://schemas.openxmlformats.org/officeDocument/2006/math\">" + Inside +
               "</m:oMath>";
    };
    const QByteArray Fraction = "<m:f><m:fPr><m:type m:val=\"bar\"/></m:fPr><m:num>" + run("Total budget") +
                                "</m:num><m:den>" + run("families") + "</m:den></m:f>";
    const QByteArray Body =
        "<w:p><w:r><w:t xml:space=\"preserve\">The cost per family is </w:t></w:r>" + math(Fraction) +
        "<w:r><w:t xml:space=\"preserve\"> in each district.</w:t></w:r></w:p>" +
        "<w:p><m:oMathPara xmlns:m=\"http://schemas.openxmlformats.org/officeDocument/2006/math\"><m:oMathParaPr/>" +
        math("<m:d><m:e>" + run("a+b") + "</m:e></m:d>" + run("/") + "<m:sSup><m:e>" + run("c") + "</m:e><m:sup>" +
             run("2") + "</m:sup></m:sSup>" + run("+") + "<m:rad><m:radPr><m:degHide m:val=\"1\"/></m:radPr>" +
             "<m:deg/><m:e>" + run("x") + "</m:e></m:rad>" + run("+CO") + "<m:sSub><m:e/><m:sub>" + run("2") +
             "</m:sub></m:sSub>" + run("+") + "<m:sSup><m:e>" + run("k") + "</m:e><m:sup>" +
             run("\xE2\x88\x92"
                 "1") +
             "</m:sup></m:sSup>") +
        "</m:oMathPara></w:p>" +
        "<w:p><m:oMath xmlns:m=\"http://schemas.openxmlformats.org/officeDocument/2006/math\"><m:nary><m:naryPr>"
        "<m:chr m:val=\"\xE2\x88\x91\"/></m:naryPr><m:sub>" +
        run("i=1") + "</m:sub><m:sup>" + run("n") + "</m:sup><m:e>" + run("costs") + "</m:e></m:nary></m:oMath></w:p>" +
        // Tracked changes inside an equation: the inserted part shows, the deleted one does not.
        "<w:p>" +
        math(run("x") + "<w:ins w:id=\"1\" w:author=\"Ana\">" + run("+y") + "</w:ins>" +
             "<w:del w:id=\"2\" w:author=\"Ana\">" + run("\xE2\x88\x92z") + "</w:del>") +
        "</w:p>";
    const QList<Block> Blocks = blocks(Body);
    ASSERT_EQ(Blocks.size(), 4) << kinds_and_texts(Blocks).join(u'\n').toStdString();
    EXPECT_EQ(Blocks[0].PlainText, "The cost per family is (Total budget)/families in each district.");
    EXPECT_EQ(Blocks[1].PlainText,
              QString::fromUtf8("(a+b)/c\xC2\xB2+\xE2\x88\x9Ax+CO\xE2\x82\x82+k\xE2\x81\xBB\xC2\xB9"));
    EXPECT_EQ(Blocks[2].PlainText, QString::fromUtf8("\xE2\x88\x91_(i=1)^n costs"));
    EXPECT_EQ(Blocks[3].PlainText, "x+y");
}

// A paragraph whose mark was deleted under tracked changes is one with the next paragraph,
// as Word shows the accepted text, in the next one's look; an inserted mark keeps two.
TEST_F(DocxImport, AParagraphWhoseMarkWasDeletedJoinsTheNextOne) {
    const auto marked = [](const QByteArray& Change, const QByteArray& Text) {
        return "<w:p><w:pPr><w:rPr><w:" + Change + " w:id=\"1\" w:author=\"Ana\"/></w:rPr></w:pPr><w:r><w:t>" + Text +
               "</w:t></w:r></w:p>";
    };
    const QList<Block> Blocks =
        blocks(marked("ins", "Wells were dug") + marked("del", "in the dry") + marked("del", "season of") +
               styled("Heading2", "2024.") + word_paragraph("Pumps followed."));
    EXPECT_EQ(kinds_and_texts(Blocks), QStringList({"paragraph:Wells were dug", "heading:2:in the dry season of 2024.",
                                                    "paragraph:Pumps followed."}));
}

TEST_F(DocxImport, PageBreaksMoveToTheNextKeptBlockAndCountPages) {
    const QByteArray PageBreak = "<w:r><w:br w:type=\"page\"/></w:r>";
    const QByteArray Rendered = "<w:r><w:lastRenderedPageBreak/><w:t>B</w:t></w:r>";
    struct Case {
        const char* Name;
        QByteArray Body;
        QList<std::tuple<QString, bool, int>> Expected;  // text, page break before, source page
    };
    const QList<Case> Cases = {
        {"break before the first paragraph",
         word_paragraph("A", "<w:pageBreakBefore/>") + word_paragraph("B"),
         {{"A", true, 1}, {"B", false, 1}}},
        {"switched off",
         word_paragraph("A") + word_paragraph("B", "<w:pageBreakBefore w:val=\"off\"/>"),
         {{"A", false, 1}, {"B", false, 1}}},
        {"empty break paragraph",
         word_paragraph("A") + "<w:p>" + PageBreak + "</w:p>" + word_paragraph("B"),
         {{"A", false, 1}, {"B", true, 2}}},
        {"break carried to a table",
         word_paragraph("A") + "<w:p>" + PageBreak + "</w:p><w:tbl><w:tr>" + cell(word_paragraph("T")) +
             "</w:tr></w:tbl>",
         {{"A", false, 1}, {"", true, 2}}},
        {"rendered turn then",
         word_paragraph("A") + "<w:p>" + PageBreak + "</w:p><w:p>" + Rendered + "</w:p>",
         {{"A", false, 1}, {"B", true, 3}}},
        // Words on either side of a page or column break stay apart, on lines of their own.
        {"break in the middle of a paragraph",
         word_paragraph("A") + "<w:p><w:r><w:t>B</w:t><w:br w:type=\"page\"/><w:t>C</w:t></w:r></w:p>",
         {{"A", false, 1}, {"B\nC", true, 2}}},
        {"column break",
         "<w:p><w:r><w:t>End.</w:t></w:r><w:r><w:br w:type=\"column\"/></w:r><w:r><w:t>Next</w:t></w:r></w:p>",
         {{"End.\nNext", false, 1}}},
        {"break before the first words of a paragraph",
         word_paragraph("A") + "<w:p>" + PageBreak + "<w:r><w:t>B</w:t></w:r></w:p>",
         {{"A", false, 1}, {"B", true, 2}}},
        {"break after the last words of a paragraph",
         "<w:p><w:r><w:t>A</w:t></w:r><w:r><w:br w:type=\"page\"/></w:r></w:p>" + word_paragraph("B"),
         {{"A", false, 1}, {"B", true, 2}}},
        {"explicit and rendered count once",
         word_paragraph("A") + "<w:p><w:pPr><w:pageBreakBefore/></w:pPr>" + Rendered + "</w:p>",
         {{"A", false, 1}, {"B", true, 2}}},
        {"a leading empty break is no page", "<w:p>" + PageBreak + "</w:p>" + word_paragraph("A"), {{"A", false, 1}}},
    };
    for (const Case& Item : Cases) {
        QList<std::tuple<QString, bool, int>> Seen;
        for (const Block& Found : blocks(Item.Body)) {
            Seen.append({Found.PlainText, Found.PageBreakBefore, Found.SourcePage});
            // A break at a paragraph's edge leaves no empty line on the page.
            EXPECT_FALSE(Found.Html.startsWith(u"<br>") || Found.Html.endsWith(u"<br>")) << Item.Name;
        }
        EXPECT_EQ(Seen, Item.Expected) << Item.Name;
    }
}

TEST_F(DocxImport, OddAttributesCountAsUnsetInsteadOfFailingTheImport) {
    const QByteArray Body =
        "<w:tbl><w:tr>" + cell(word_paragraph("Orphan"), "<w:vMerge/>") + cell(word_paragraph("B")) + "</w:tr><w:tr>" +
        cell(word_paragraph("C")) + cell(word_paragraph(""), "<w:vMerge/>") + "</w:tr></w:tbl>" +
        "<w:p><w:r><w:rPr><w:b w:val=\"maybe\"/></w:rPr><w:t>Odd bold value here today</w:t></w:r></w:p>" +
        styled("NoBase", "Based on nothing named") + styled("Loop", "Based on itself");
    const QList<Block> Blocks = blocks(Body);
    ASSERT_EQ(Blocks.size(), 4);
    // A cell merged down over the next row shows its text once; the row below has an empty
    // cell in its place.
    const auto in_look = [](const QString& Text) {
        return QStringLiteral(
                   "<span style=\"font-family:'Calibri', 'Helvetica Neue', Arial, sans-serif;font-size:11pt;\">") +
               Text + QStringLiteral("</span>");
    };
    EXPECT_EQ(Blocks[0].Rows, QList<QStringList>({{in_look("Orphan"), in_look("B")}, {in_look("C"), ""}}));
    EXPECT_EQ(Blocks[1].Kind, "paragraph");
    EXPECT_EQ(Blocks[1].Html, "Odd bold value here today");
    EXPECT_EQ(Blocks[2].PlainText, "Based on nothing named");
    EXPECT_EQ(Blocks[3].PlainText, "Based on itself");
}

TEST_F(DocxImport, HeadingsListsAndAlignmentFollowTheStyles) {
    struct Case {
        QByteArray Paragraph;
        QString Expected;  // kind:level, or kind
    };
    const QList<Case> Cases = {
        {styled("Heading2", "Local Heading"), "heading:2"},
        {word_paragraph("Outline zero", "<w:outlineLvl w:val=\"0\"/>"), "heading:1"},
        {word_paragraph("Outline one", "<w:outlineLvl w:val=\"1\"/>"), "heading:2"},
        {word_paragraph("Outline two", "<w:outlineLvl w:val=\"2\"/>"), "heading:3"},
        {word_paragraph("Outline three", "<w:outlineLvl w:val=\"3\"/>"), "heading:4"},
        {word_paragraph("Outline four", "<w:outlineLvl w:val=\"4\"/>"), "heading:5"},
        {word_paragraph("Outline five", "<w:outlineLvl w:val=\"5\"/>"), "heading:6"},
        {word_paragraph("Outline seven", "<w:outlineLvl w:val=\"7\"/>"), "heading:6"},
        {word_paragraph("Body level text", "<w:outlineLvl w:val=\"9\"/>"), "paragraph"},
        {styled("MySection", "Custom section"), "heading:1"},
        {styled("MySubsection", "Custom subsection"), "heading:2"},
        // A "Heading 0" stands above Heading 1, whatever outline level keeps it out of Contents.
        {styled("Heading0", "Figures"), "heading:1"},
        {styled("Outlined", "Outlined by its style"), "heading:3"},
        // LibreOffice writes the body-text level on its own styles, those based on a heading too.
        {styled("BodyAfterHeading", "Section saved by LibreOffice"), "heading:1"},
        {styled("MySection", "Own body level", "<w:outlineLvl w:val=\"9\"/>"), "paragraph"},
        {bold_paragraph("Field notes:"), "heading:2"},
        {bold_paragraph("Budget summary."), "paragraph"},
        // A rule or an ornament typed between parts names no part.
        {bold_paragraph("-------------------------"), "paragraph"},
        {bold_paragraph("\xe2\x80\x94 \xe2\x80\x94 \xe2\x80\x94"), "paragraph"},
        {bold_paragraph("\xc2\xa7 4"), "heading:2"},
        {word_paragraph("* * *"), "paragraph"},
        {bold_paragraph("one two three four five six seven eight nine ten eleven twelve thirteen fourteen"),
         "heading:2"},
        {bold_paragraph("one two three four five six seven eight nine ten eleven twelve thirteen fourteen fifteen"),
         "paragraph"},
        // An old Word file's section title: its number plain, the title bold, at the number's depth.
        {"<w:p><w:r><w:t>3</w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:tab/><w:t>Corporate Insolvency - Proxies</w:t>"
         "</w:r></w:p>",
         "heading:1"},
        {"<w:p><w:r><w:t>4</w:t><w:tab/></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>Individual Mandates</w:t></w:r></w:p>",
         "heading:1"},
        {"<w:p><w:r><w:t>3.2</w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t> Notice of the meeting</w:t></w:r></w:p>",
         "heading:2"},
        {"<w:p><w:r><w:t>3</w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t> This statement applies here.</w:t></w:r></w:p>",
         "paragraph"},
        {"<w:p><w:r><w:t>Note</w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t> Corporate Insolvency</w:t></w:r></w:p>",
         "paragraph"},
        {"<w:p><w:r><w:t>3</w:t></w:r><w:r><w:t> Corporate Insolvency</w:t></w:r><w:r><w:rPr><w:b/></w:rPr>"
         "<w:t> Proxies</w:t></w:r></w:p>",
         "paragraph"},
        {"<w:p><w:r><w:rPr><w:b/></w:rPr><w:t>Field</w:t></w:r><w:r><w:t> 3</w:t></w:r></w:p>", "paragraph"},
        {word_paragraph("RISK ANALYSIS"), "heading:1"},
        {word_paragraph("QUARTERLY UPDATE"), "paragraph"},
        {"<w:p><w:r><w:rPr><w:rStyle w:val=\"Strong\"/></w:rPr><w:t>Styled bold only</w:t></w:r></w:p>", "paragraph"},
        {styled("Heading1", "Numbered heading", "<w:numPr><w:numId w:val=\"1\"/></w:numPr>"), "heading:1"},
        {styled("ListBullet", "Styled bullet", "<w:numPr><w:numId w:val=\"1\"/></w:numPr>"), "bullet"},
        {styled("ListNumber", "Styled number"), "number"},
        {styled("ListParagraph", "List paragraph numbered", "<w:numPr><w:numId w:val=\"1\"/></w:numPr>"), "number"},
        // Word's List Paragraph only indents: without numbering it draws no mark.
        {styled("ListParagraph", "List paragraph alone"), "paragraph"},
        {styled("ListParagraph", "List paragraph indented", "<w:ind w:left=\"1134\"/>"), "paragraph"},
        // A paragraph's own numbering 0 takes off the list its style would give.
        {styled("ListNumber", "Numbering taken off the paragraph",
                "<w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"0\"/></w:numPr>"),
         "paragraph"},
        {numbered(3, "Missing abstract"), "bullet"},
        {numbered(4, "After an unreadable id"), "bullet"},
        {numbered(0, "Numbering off"), "paragraph"},
        // Bold words Word marks with a bullet are a list's item; a bold numbered line heads a part.
        {"<w:p><w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"2\"/></w:numPr></w:pPr><w:r><w:rPr><w:b/>"
         "</w:rPr><w:t>Bold bullet two</w:t></w:r></w:p>",
         "bullet"},
        {"<w:p><w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr></w:pPr><w:r><w:rPr><w:b/>"
         "</w:rPr><w:t>Project approach</w:t></w:r></w:p>",
         "heading:2"},
        {styled("Aufzaehlung", "Bullet by its style"), "bullet:1"},
        {styled("Aufzaehlung2", "Numbered by its base style, one level in"), "number:2"},
        {styled("Aufzaehlung", "Own level over the style's",
                "<w:numPr><w:ilvl w:val=\"1\"/><w:numId w:val=\"2\"/></w:numPr>"),
         "number:2"},
        {styled("Unnumbered", "Numbering taken off by the style"), "paragraph"},
        // Lines typed with a bullet's mark are guessed list items, but never in code.
        {word_paragraph("* Typed bullet"), "bullet"},
        {styled("SourceCode", "* one"), "paragraph"},
        {styled("ShellSample", "- item one"), "paragraph"},
        {styled("Listing", "* two"), "paragraph"},
        {"<w:p><w:r><w:rPr><w:rFonts w:ascii=\"Courier New\"/></w:rPr><w:t>* three</w:t></w:r></w:p>", "paragraph"},
    };
    for (const Case& Item : Cases) {
        const QList<Block> Blocks = blocks(Item.Paragraph);
        ASSERT_EQ(Blocks.size(), 1) << Item.Paragraph.toStdString();
        // A list item's depth is checked where the case names it ("bullet:1").
        const bool IsList = Blocks[0].Kind == u"bullet" || Blocks[0].Kind == u"number";
        QString Seen =
            Blocks[0].Kind + (Blocks[0].Kind == u"heading" ? u':' + QString::number(Blocks[0].Level) : QString());
        if (IsList && Item.Expected.contains(u':')) {
            Seen += u':' + QString::number(Blocks[0].ListLevel);
        }
        EXPECT_EQ(Seen, Item.Expected) << Item.Paragraph.toStdString();
    }
    const QList<Block> Aligned = blocks(
        styled("Centred", "Centred by style") + styled("Centred", "Own left", "<w:jc w:val=\"left\"/>") +
        word_paragraph("Both", "<w:jc w:val=\"both\"/>") + word_paragraph("Spread", "<w:jc w:val=\"distribute\"/>"));
    QStringList Aligns;
    for (const Block& Item : Aligned) Aligns.append(Item.Align);
    EXPECT_EQ(Aligns, QStringList({"center", "", "justify", ""}));
}

// Headings numbered by Word's list numbering carry no number in their text: the number
// comes from the numbering part, set on the paragraph (a multilevel list applied to the
// headings) or on its style (heading numbering), and is the heading's own, setting its depth.
TEST_F(DocxImport, AHeadingKeepsTheNumberWordDrawsForIt) {
    const QByteArray Numbering =
        "<w:abstractNum w:abstractNumId=\"7\">"
        "<w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/><w:numFmt w:val=\"decimal\"/><w:lvlText w:val=\"%1.\"/>"
        "<w:pStyle w:val=\"Heading1\"/></w:lvl>"
        "<w:lvl w:ilvl=\"1\"><w:start w:val=\"1\"/><w:numFmt w:val=\"decimal\"/><w:lvlText w:val=\"%1.%2\"/>"
        "<w:pStyle w:val=\"Heading2\"/></w:lvl></w:abstractNum>"
        "<w:abstractNum w:abstractNumId=\"8\">"
        "<w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/><w:numFmt w:val=\"upperLetter\"/>"
        "<w:lvlText w:val=\"Annex %1:\"/></w:lvl></w:abstractNum>"
        "<w:num w:numId=\"5\"><w:abstractNumId w:val=\"7\"/></w:num>"
        "<w:num w:numId=\"6\"><w:abstractNumId w:val=\"8\"/></w:num>";
    const auto listed = [](const QByteArray& Style, int Depth, const QByteArray& Text, const QByteArray& Id = "5") {
        return styled(
            Style, Text,
            "<w:numPr><w:ilvl w:val=\"" + QByteArray::number(Depth) + "\"/><w:numId w:val=\"" + Id + "\"/></w:numPr>");
    };
    const QByteArray Body = listed("Heading1", 0, "Executive Summary") + word_paragraph("We ask for two years.") +
                            listed("Heading1", 0, "Problem Statement") + listed("Heading2", 1, "Context") +
                            listed("Heading2", 1, "Approach") + listed("Heading1", 0, "Methodology") +
                            listed("Heading2", 1, "Activities") + listed("Heading1", 0, "Budget", "6");
    const QStringList Expected = {"heading:1:1. Executive Summary", "paragraph:We ask for two years.",
                                  "heading:1:2. Problem Statement", "heading:2:2.1 Context",
                                  "heading:2:2.2 Approach",         "heading:1:3. Methodology",
                                  "heading:2:3.1 Activities",       "heading:1:Annex A: Budget"};
    EXPECT_EQ(kinds_and_texts(import({.Body = Body, .Styles = STYLES, .Numbering = Numbering}).Blocks), Expected);

    // The same numbers set on the heading styles, the level found by the style it names.
    const QByteArray Styles = STYLES.chopped(0).replace(
        "<w:name w:val=\"heading 1\"/>",
        "<w:name w:val=\"heading 1\"/><w:pPr><w:numPr><w:numId w:val=\"5\"/></w:numPr></w:pPr>");
    const QByteArray ByStyle =
        styled("Heading1", "Executive Summary") + styled("Heading1", "Problem Statement") +
        styled("Heading2", "Context", "<w:numPr><w:ilvl w:val=\"1\"/><w:numId w:val=\"5\"/></w:numPr>");
    EXPECT_EQ(
        kinds_and_texts(import({.Body = ByStyle, .Styles = Styles, .Numbering = Numbering}).Blocks),
        (QStringList{"heading:1:1. Executive Summary", "heading:1:2. Problem Statement", "heading:2:2.1 Context"}));

    // A first heading taken out of the numbering (numId 0) leaves the level above its
    // subheading uncounted: the subheading shows it at its start, and the next heading counts
    // on from there, as Word numbers them ("1.1", then "2").
    const QByteArray Unnumbered = listed("Heading1", 0, "Introduction", "0") + listed("Heading2", 1, "Terms") +
                                  listed("Heading1", 0, "Approach") + listed("Heading2", 1, "Activities");
    EXPECT_EQ(kinds_and_texts(import({.Body = Unnumbered, .Styles = STYLES, .Numbering = Numbering}).Blocks),
              (QStringList{"heading:1:Introduction", "heading:2:1.1 Terms", "heading:1:2. Approach",
                           "heading:2:2.1 Activities"}));

    // A list may start at 0.
    const QByteArray FromNought =
        Numbering +
        "<w:abstractNum w:abstractNumId=\"9\"><w:lvl w:ilvl=\"0\"><w:start w:val=\"0\"/>"
        "<w:numFmt w:val=\"decimal\"/><w:lvlText w:val=\"Phase %1:\"/></w:lvl></w:abstractNum>"
        "<w:num w:numId=\"9\"><w:abstractNumId w:val=\"9\"/></w:num>";
    EXPECT_EQ(
        kinds_and_texts(import({.Body = listed("Heading1", 0, "Baseline", "9") + listed("Heading1", 0, "Wells", "9"),
                                .Styles = STYLES,
                                .Numbering = FromNought})
                            .Blocks),
        (QStringList{"heading:1:Phase 0: Baseline", "heading:1:Phase 1: Wells"}));
}

// An old Word file as LibreOffice gives it: its title in bold centred lines with empty
// paragraphs between them, then numbered paragraphs, each section's number plain before its
// bold title. The title lines over nothing are the document's title, kept in their look as
// its first paragraphs, not headings; the last one heads the text under it. Bold lines that
// head what follows stay headings: one centred line alone, lines on the left, and centred
// lines that name sections.
TEST_F(DocxImport, AnOldWordFilesTitleLinesAreItsTitleNotHeadingsOverNothing) {
    const auto centred = [](const QByteArray& Text) {
        return "<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr><w:r><w:rPr><w:b/><w:sz w:val=\"28\"/></w:rPr><w:t>" +
               Text + "</w:t></w:r></w:p>";
    };
    const QByteArray Statement =
        word_paragraph("1 Members who send out proxy forms should keep a copy of each form sent out.") +
        "<w:p><w:r><w:t>3</w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:tab/><w:t>Corporate Insolvency - Proxies</w:t>"
        "</w:r></w:p>" +
        word_paragraph("3.1 Rule 7.15 of the Rules applies to every meeting of creditors.");
    const QStringList Read = {"paragraph:1 Members who send out proxy forms should keep a copy of each form sent out.",
                              "heading:1:3\tCorporate Insolvency - Proxies",
                              "paragraph:3.1 Rule 7.15 of the Rules applies to every meeting of creditors."};
    const struct {
        const char* Name;
        QByteArray Opening;
        QStringList Expected;
        QString Title;
    } Cases[] = {
        {"bold centred lines over nothing",
         centred("STATEMENT OF PRACTICE 10") + word_paragraph("") + centred("PROXY FORMS") + word_paragraph("") +
             centred("SCOTLAND") + word_paragraph(""),
         {"paragraph:STATEMENT OF PRACTICE 10", "paragraph:PROXY FORMS", "heading:2:SCOTLAND"},
         "STATEMENT OF PRACTICE 10"},
        {"bold centred lines over the first section",
         centred("PROXY FORMS") + word_paragraph("") + centred("SCOTLAND") + word_paragraph("") +
             "<w:p><w:r><w:t>1</w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:tab/><w:t>Introduction to proxies</w:t>"
             "</w:r></w:p>",
         {"paragraph:PROXY FORMS", "paragraph:SCOTLAND", "heading:1:1\tIntroduction to proxies"},
         "PROXY FORMS"},
        {"one bold centred line",
         centred("PROXY FORMS") + word_paragraph(""),
         {"heading:2:PROXY FORMS"},
         "PROXY FORMS"},
        {"bold lines on the left",
         bold_paragraph("Field notes") + bold_paragraph("Site visits"),
         {"heading:2:Field notes", "heading:2:Site visits"},
         "Field notes"},
        {"bold centred lines that name sections",
         centred("Executive Summary") + centred("Problem Statement"),
         {"heading:1:Executive Summary", "heading:1:Problem Statement"},
         "Executive Summary"},
    };
    for (const auto& Case : Cases) {
        const ImportedProposal Result = import({.Body = Case.Opening + Statement, .Styles = STYLES});
        EXPECT_EQ(kinds_and_texts(Result.Blocks), Case.Expected + Read) << Case.Name;
        EXPECT_EQ(Result.Title, Case.Title) << Case.Name;
    }
    // The title lines keep their look.
    const QList<Block> Opening =
        import({.Body = centred("PROXY FORMS") + centred("SCOTLAND") + Statement, .Styles = STYLES}).Blocks;
    ASSERT_GE(Opening.size(), 2);
    EXPECT_EQ(Opening.first().Align, "center");
    EXPECT_TRUE(Opening.first().Html.contains("<b>PROXY FORMS</b>")) << Opening.first().Html.toStdString();
}

// A file that names no title is titled by its cover, the short lines of its first page when a
// page break ends them before any heading; else by its first heading, a Contents page's own
// heading never being a proposal's title.
TEST_F(DocxImport, AFileWithoutATitleIsTitledByItsCoverElseByItsFirstHeadingButContents) {
    const QByteArray Break = "<w:r><w:br w:type=\"page\"/></w:r>";
    const auto ending_page = [&Break](const QByteArray& Text) {
        return "<w:p><w:r><w:t>" + Text + "</w:t></w:r>" + Break + "</w:p>";
    };
    const QByteArray Contents = styled("Heading1", "Contents") + word_paragraph("Activities\t2");
    const QByteArray Sections = styled("Heading1", "Activities") + word_paragraph("We will build twelve schemes.");
    const QByteArray Letter =
        word_paragraph("Dear members of the review panel,") +
        word_paragraph(
            "We write to ask for your support for a programme of water schemes in twelve villages, "
            "built with the villages and kept by them, as the pages after this letter set out in full.") +
        ending_page("Yours faithfully, the director");
    const struct {
        const char* Name;
        QByteArray Body;
        QString Title;
    } Cases[] = {
        {"a cover before the contents",
         word_paragraph("Sanitation for Upper Marsabit") +
             ending_page("A proposal by Lakeshore Health Alliance to Northbridge Foundation") + Contents + Sections,
         "Sanitation for Upper Marsabit"},
        {"a cover whose page ends with a break of its own",
         word_paragraph("Sanitation for Upper Marsabit") + "<w:p>" + Break + "</w:p>" + Sections,
         "Sanitation for Upper Marsabit"},
        {"the contents first", Contents + Sections, "Activities"},
        {"a heading first", Sections + Contents, "Activities"},
        {"a letter on the first page", Letter + Sections, "Activities"},
        {"a heading on the cover", styled("Heading1", "Our Programme") + ending_page("Lakeshore") + Sections,
         "Our Programme"},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(import({.Body = Case.Body, .Styles = STYLES}).Title, Case.Title) << Case.Name;
    }
}

TEST_F(DocxImport, RunsTakeTheirLookFromTheStyleChain) {
    const QByteArray Body =
        styled("Heading1", "Heading size") +
        "<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/></w:pPr><w:r><w:rPr><w:b w:val=\"0\"/><w:color w:val=\"000000\"/>"
        "</w:rPr><w:t>Plain</w:t></w:r><w:r><w:rPr><w:u w:val=\"double\"/><w:color w:val=\"auto\"/></w:rPr>"
        "<w:t>Under</w:t></w:r></w:p>"
        "<w:p><w:r><w:rPr><w:sz w:val=\"21\"/><w:color w:val=\"FF0000\"/><w:i/></w:rPr><w:t>Red</w:t></w:r>"
        "<w:r><w:rPr><w:rFonts w:ascii=\"Georgia\"/></w:rPr><w:t>serif</w:t></w:r></w:p>" +
        styled("Heading2", "Based on the first heading");
    DocxDocument Document = DocxDocument::open(write({.Body = Body, .Styles = STYLES}));
    const QList<xmlNode*> Paragraphs = docx_reader::child_paragraphs(Document.body());
    const QList<proposal_import::Run> Heading = _docx_runs(Paragraphs[0], Document);
    ASSERT_EQ(Heading.size(), 1);
    EXPECT_EQ(Heading[0].PointSize, 16.0);
    EXPECT_EQ(Heading[0].FontFamily, "Calibri");
    EXPECT_TRUE(Heading[0].IsBold);
    EXPECT_EQ(Heading[0].Color, "#1f3864");
    const QList<proposal_import::Run> Mixed = _docx_runs(Paragraphs[1], Document);
    ASSERT_EQ(Mixed.size(), 2);
    EXPECT_FALSE(Mixed[0].IsBold);
    EXPECT_EQ(Mixed[0].Color, "");  // an explicit black ends the search
    EXPECT_TRUE(Mixed[1].IsBold);
    EXPECT_TRUE(Mixed[1].IsUnderline);
    EXPECT_EQ(Mixed[1].Color, "#1f3864");  // "auto" passes to the style
    const QList<proposal_import::Run> Own = _docx_runs(Paragraphs[2], Document);
    ASSERT_EQ(Own.size(), 2);
    EXPECT_EQ(Own[0].PointSize, 10.5);
    EXPECT_EQ(Own[0].Color, "#ff0000");
    EXPECT_TRUE(Own[0].IsItalic);
    EXPECT_EQ(Own[0].FontStack, "'Calibri', 'Helvetica Neue', Arial, sans-serif");
    EXPECT_EQ(Own[1].FontStack, "'Times New Roman', Georgia, serif");
    EXPECT_FALSE(Own[1].IsEmbeddedFace);
    // A style based on another takes what it does not set from its base.
    const QList<proposal_import::Run> Based = _docx_runs(Paragraphs[3], Document);
    ASSERT_EQ(Based.size(), 1);
    EXPECT_EQ(Based[0].PointSize, 16.0);
    EXPECT_TRUE(Based[0].IsBold);
    EXPECT_EQ(Based[0].Color, "#1f3864");
}

TEST_F(DocxImport, SpacingComesFromTheFirstSourceThatGivesIt) {
    struct Case {
        QByteArray Paragraph;
        QString Style;  // the block's style
        double LineHeight;
        double Before;
        double After;
    };
    const QList<Case> Cases = {
        {word_paragraph("x", "<w:spacing w:line=\"276\"/>"), "", 1.15, 0.0, 0.0},
        {word_paragraph("x", "<w:spacing w:line=\"270\" w:lineRule=\"auto\"/>"), "", 1.12, 0.0, 0.0},
        {word_paragraph("x", "<w:spacing w:line=\"280\" w:lineRule=\"exact\"/>"), "font-size:11pt;", 1.27, 0.0, 0.0},
        {word_paragraph("x", "<w:spacing w:line=\"280\" w:lineRule=\"atLeast\"/>"), "", 0.0, 0.0, 0.0},
        {word_paragraph("x", "<w:spacing w:line=\"0\" w:lineRule=\"exact\"/>"), "font-size:11pt;", 0.0, 0.0, 0.0},
        {word_paragraph("x", "<w:spacing w:before=\"240\" w:after=\"145\"/>"), "", 0.0, 12.0, 7.2},
        {styled("Spaced", "x"), "", 1.08, 6.0, 8.0},
        {styled("Spaced", "x", "<w:spacing w:before=\"0\"/>"), "", 1.08, 0.0, 8.0},
        {styled("Loop", "x"), "", 0.0, 0.0, 0.0},
        // The first unreadable value stops the reading; what was written stays.
        {word_paragraph("x", "<w:spacing w:line=\"360\" w:before=\"lots\" w:after=\"100\"/>"), "", 1.5, 0.0, 0.0},
    };
    for (const Case& Item : Cases) {
        DocxDocument Document = DocxDocument::open(write({.Body = Item.Paragraph, .Styles = STYLES}));
        Block Target{.Kind = QStringLiteral("paragraph"), .Style = Item.Style};
        _apply_docx_spacing(Target, docx_reader::child_paragraphs(Document.body()).first(), Document);
        EXPECT_EQ(std::tuple(Target.LineHeight, Target.SpaceBeforePt, Target.SpaceAfterPt),
                  std::tuple(Item.LineHeight, Item.Before, Item.After))
            << Item.Paragraph.toStdString();
    }
    EXPECT_EQ(_pt_from_style("font-family:Arial;font-size:10.5pt;color:#ff0000;"), 10.5);
    EXPECT_EQ(_pt_from_style("font-size:12pt;font-size:9pt;"), 12.0);
    EXPECT_EQ(_pt_from_style(""), 0.0);
    // Only plain paragraphs carry the spacing.
    const QList<Block> Walked =
        blocks(styled("Spaced", "Paragraph") + styled("Heading1", "Heading", "<w:spacing w:after=\"400\"/>"));
    EXPECT_EQ(Walked[0].SpaceAfterPt, 8.0);
    EXPECT_EQ(Walked[1].SpaceAfterPt, 0.0);
}

TEST_F(DocxImport, ContentControlsBecomeFormFieldsAndTheirBlocksAreMarked) {
    const QByteArray Body =
        "<w:sdt><w:sdtPr><w:tag w:val=\"project\"/><w:showingPlcHdr/></w:sdtPr><w:sdtContent>" +
        word_paragraph(" Click to enter ") + "</w:sdtContent></w:sdt>" +
        "<w:sdt><w:sdtPr><w:alias w:val=\"Budget\"/></w:sdtPr><w:sdtContent><w:p><w:r><w:t>Pro</w:t></w:r></w:p>"
        "<w:p><w:sdt><w:sdtPr><w:tag w:val=\"inner\"/><w:alias w:val=\"Inner\"/></w:sdtPr><w:sdtContent><w:r><w:t>"
        "ject</w:t></w:r></w:sdtContent></w:sdt></w:p></w:sdtContent></w:sdt>" +
        word_paragraph("Outside");
    const ImportedProposal Result = import({.Body = Body});
    const auto field = [](const QString& Name, const QString& Label, const QString& Value, const QString& Placeholder) {
        return FormField{Name, Label, Value, Placeholder, 0, QStringLiteral("text"), QStringLiteral("docx")};
    };
    EXPECT_EQ(Result.FormFields,
              QList<FormField>({field("project", "project", "", "Click to enter"),
                                field("Budget", "Budget", "Project", ""), field("inner", "Inner", "ject", "")}));
    QList<bool> Marks;
    for (const Block& Item : Result.Blocks) Marks.append(Item.IsFormField);
    EXPECT_EQ(Marks, QList<bool>({true, true, true, false}));
}

// Every word of a cell comes in, however deep it stands: a table nested in a cell stays a
// table of its own inside the cell (a budget line's yearly figures), paragraphs in content
// controls and in controls inside controls are read, and a control around a whole cell or
// row keeps the cells in their columns.
TEST_F(DocxImport, EveryParagraphOfACellComesInAtAnyDepthOfTablesAndControls) {
    const auto control = [](const QByteArray& Inner) {
        return "<w:sdt><w:sdtPr><w:alias w:val=\"Field\"/></w:sdtPr><w:sdtContent>" + Inner + "</w:sdtContent></w:sdt>";
    };
    const QByteArray Nested = "<w:tbl><w:tr>" + cell(word_paragraph("Year 1")) + cell(word_paragraph("EUR 12,000")) +
                              "</w:tr><w:tr>" + cell(word_paragraph("Year 2")) + cell(word_paragraph("EUR 4,000")) +
                              "</w:tr></w:tbl>";
    const QByteArray Body =
        "<w:tbl><w:tr>" + cell(word_paragraph("Treatment plants")) + cell(word_paragraph("Phased") + Nested) +
        "</w:tr><w:tr>" + cell(control(word_paragraph("Applicant"))) +
        cell(control(control(word_paragraph("Lakeshore Health Alliance")))) + "</w:tr>" +
        control("<w:tr>" + control(cell(word_paragraph("Founded"))) + cell(word_paragraph("1998")) + "</w:tr>") +
        "</w:tbl>" + control(control(word_paragraph("Inner control")));
    const QList<Block> Blocks = blocks(Body);
    ASSERT_EQ(Blocks.size(), 2);
    EXPECT_EQ(Blocks[1].PlainText, "Inner control");
    const Block& Table = Blocks[0];
    ASSERT_EQ(Table.Rows.size(), 3);
    // Each cell's words, its tags taken for spaces.
    static const QRegularExpression TAG(QStringLiteral("<[^>]*>"));
    QList<QStringList> Words;
    for (const QStringList& Row : Table.Rows) {
        QStringList Cells;
        for (const QString& Cell : Row) Cells.append(QString(Cell).replace(TAG, QStringLiteral(" ")).simplified());
        Words.append(Cells);
    }
    EXPECT_EQ(Words, QList<QStringList>({{"Treatment plants", "Phased Year 1 EUR 12,000 Year 2 EUR 4,000"},
                                         {"Applicant", "Lakeshore Health Alliance"},
                                         {"Founded", "1998"}}));
    // The nested table is a table in the cell, its cells apart.
    const QString& Phased = Table.Rows[0][1];
    EXPECT_EQ(Phased.count(QStringLiteral("<table")), 1) << Phased.toStdString();
    EXPECT_EQ(Phased.count(QStringLiteral("<tr")), 2) << Phased.toStdString();
    const QStringList Places = Phased.split(QStringLiteral("<td"));
    EXPECT_EQ(Places.filter(QStringLiteral("Year 1")).size(), 1) << Phased.toStdString();
    EXPECT_FALSE(Places.filter(QStringLiteral("Year 1")).value(0).contains(QStringLiteral("12,000")));
}

// A right-to-left paragraph (its own w:bidi, or its style's) lands running right to left,
// heading, list item or paragraph; its own w:bidi off wins over the style's.
// The cells of tables nested in cells count against the block limit as every other cell
// does, within one table and across tables, so a file cannot hide a table past the limit
// inside another; a table of many nested cells within it is read.
TEST_F(DocxImport, CellsOfNestedTablesCountAgainstTheBlockLimit) {
    // A table of Cells one-word cells, 50 a row.
    const auto table = [](qsizetype Cells) {
        QByteArray Rows;
        for (qsizetype Done = 0; Done < Cells; Done += 50) {
            Rows += "<w:tr>" + cell(word_paragraph("Item")).repeated(std::min<qsizetype>(50, Cells - Done)) + "</w:tr>";
        }
        return "<w:tbl>" + Rows + "</w:tbl>";
    };
    const qsizetype Half = MAX_IMPORT_BLOCKS / 2 + 50;
    const QByteArray Holding = "<w:tbl><w:tr>" + cell(table(Half)) + "</w:tr></w:tbl>";
    const QByteArray TwoInOne =
        "<w:tbl><w:tr>" + cell(table(Half)) + "</w:tr><w:tr>" + cell(table(Half)) + "</w:tr></w:tbl>";
    EXPECT_EQ(failure(write({.Body = TwoInOne}, QStringLiteral("one.docx"))), too_many_blocks_message());
    EXPECT_EQ(failure(write({.Body = Holding + Holding}, QStringLiteral("two.docx"))), too_many_blocks_message());
    const QList<Block> Read = import({.Body = Holding}).Blocks;
    ASSERT_EQ(Read.size(), 1);
    EXPECT_EQ(Read[0].Rows[0][0].count(QStringLiteral("<td")), Half);
}

TEST_F(DocxImport, RightToLeftParagraphsKeepTheirDirection) {
    const QByteArray Styles =
        STYLES + style("paragraph", "ArabicBody", "<w:name w:val=\"Arabic body\"/><w:pPr><w:bidi/></w:pPr>");
    const QByteArray Arabic = "\xd9\x86\xd8\xad\xd9\x86 \xd9\x86\xd8\xb9\xd9\x85\xd9\x84";
    const QByteArray Body = styled("Heading1", Arabic, "<w:bidi/>") + styled("ArabicBody", Arabic + " 2026") +
                            styled("ArabicBody", "Left to right after all", "<w:bidi w:val=\"0\"/>") +
                            styled("ListBullet", Arabic, "<w:bidi w:val=\"1\"/>") + word_paragraph("Plain text");
    const ImportedProposal Result = import({.Body = Body, .Styles = Styles, .Numbering = NUMBERING});
    static const QRegularExpression ELEMENT(QStringLiteral("<(h1|p|li)\\b[^>]*>"));
    QStringList Directions;
    for (auto Found = ELEMENT.globalMatch(Result.ContentHtml); Found.hasNext();) {
        const QRegularExpressionMatch Element = Found.next();
        Directions.append(Element.captured(1) + (Element.captured(0).contains(u"dir=\"rtl\"") ? ":rtl" : ""));
    }
    EXPECT_EQ(Directions, QStringList({"h1:rtl", "p:rtl", "p", "li:rtl", "p"})) << Result.ContentHtml.toStdString();
}

TEST_F(DocxImport, HeaderAndFooterLinesCarryPageTokensWhereTheFieldsStand) {
    const QByteArray Begin = "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r>";
    const QByteArray Separate = "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>";
    const QByteArray End = "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";
    const auto complex = [&](const QByteArray& Instruction, const QByteArray& Shown) {
        return Begin + "<w:r><w:instrText xml:space=\"preserve\"> " + Instruction + " </w:instrText></w:r>" + Separate +
               "<w:r><w:t>" + Shown + "</w:t></w:r>" + End;
    };
    const auto text = [](const QByteArray& Words) {
        return "<w:r><w:t xml:space=\"preserve\">" + Words + "</w:t></w:r>";
    };
    // A text box as Word writes one in a footer: the shape, and the same box in VML for older
    // readers.
    const auto box = [](const QByteArray& Inner) {
        const QByteArray Content = "<w:txbxContent><w:p>" + Inner + "</w:p></w:txbxContent>";
        return "<w:r><mc:AlternateContent><mc:Choice Requires=\"wps\"><w:drawing><wp:anchor><a:graphic><a:graphicData>"
               "<wps:wsp><wps:txbx>" +
               Content +
               "</wps:txbx></wps:wsp></a:graphicData></a:graphic></wp:anchor></w:drawing></mc:Choice><mc:Fallback>"
               "<w:pict><v:shape><v:textbox>" +
               Content + "</v:textbox></v:shape></w:pict></mc:Fallback></mc:AlternateContent></w:r>";
    };
    struct Case {
        QByteArray Footer;
        QString Expected;
    };
    const QList<Case> Cases = {
        {"<w:p>" + complex("PAGE", "7") + "</w:p>", "{page}"},
        {"<w:p>" + Begin + "<w:r><w:instrText>page</w:instrText></w:r>" + End + "</w:p>", "{page}"},
        {"<w:p>" + text("Draft") + complex("PAGE", "") + "</w:p>", "Draft {page}"},
        {"<w:p>" + complex("NUMPAGES", "9") + "</w:p>", "{pages}"},
        {"<w:p>" + complex("PAGE", "3") + complex("NUMPAGES", "9") + "</w:p>", "{page} of {pages}"},
        {"<w:p>" + text("Page ") + complex("PAGE \\* MERGEFORMAT", "3") + text(" of ") + complex("NUMPAGES", "9") +
             "</w:p>",
         "Page {page} of {pages}"},
        {"<w:p>" + text("Page ") + "<w:fldSimple w:instr=\" PAGE \"><w:r><w:t>4</w:t></w:r></w:fldSimple></w:p>",
         "Page {page}"},
        {"<w:p><w:fldSimple w:instr=\"PAGE\"><w:r><w:t>4</w:t></w:r></w:fldSimple></w:p>", "{page}"},
        {"<w:p>" + complex("PAGEREF _Toc1 \\h", "5") + complex("SECTIONPAGES", "2") + "</w:p>", "5 {pages}"},
        {"<w:p>" + text("Page ") + complex("PAGE", "8") + text(" of ") + complex("SECTIONPAGES", "7") + "</w:p>",
         "Page {page} of {pages}"},
        {"<w:p>" + text("Annual Report") + "</w:p><w:p/><w:p>" + text(" Draft ") + "</w:p>", "Annual Report Draft"},
        // A footer laid out as a table keeps its cells' lines in reading order.
        {"<w:tbl><w:tr>" + cell("<w:p>" + text("In a table") + "</w:p>") + "</w:tr></w:tbl>", "In a table"},
        {"<w:tbl><w:tr>" + cell("<w:p>" + text("Jal Seva Trust") + "</w:p>") +
             cell("<w:p>" + complex("PAGE", "2") + "</w:p>") + "</w:tr><w:tr>" +
             cell("<w:p>" + text("Pune") + "</w:p>") + "</w:tr></w:tbl>",
         "Jal Seva Trust {page} Pune"},
        {"<w:p>" + text("Boxed") + "<w:r><w:drawing><wp:anchor><w:txbxContent><w:p>" + Begin +
             "<w:r><w:instrText>PAGE</w:instrText></w:r>" + End +
             "</w:p></w:txbxContent></wp:anchor></w:drawing>"
             "</w:r></w:p>",
         "Boxed {page}"},
        // A page number typed or set as a field in a text box is the footer's line.
        {"<w:p>" + box(text("-2")) + "</w:p>", "-2"},
        {"<w:p>" + box(text("Page ") + complex("PAGE", "4")) + "</w:p>", "Page {page}"},
        {"<w:p>" + text("Kestrel Valley") + box(text("Draft")) + "</w:p>", "Kestrel Valley Draft"},
        // An equation in the footer's line reads as Word's line for it.
        {"<w:p>" + text("Safe water: ") +
             "<m:oMath xmlns:m=\"http://schemas.openxmlformats.org/officeDocument/2006/math\"><m:r><m:t>H</m:t></m:r>"
             "<m:sSub><m:e/><m:sub><m:r><m:t>2</m:t></m:r></m:sub></m:sSub><m:r><m:t>O</m:t></m:r></m:oMath></w:p>",
         QString::fromUtf8("Safe water: H\xE2\x82\x82O")},
    };
    const QByteArray Section =
        "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdHeader\"/>"
        "<w:footerReference w:type=\"default\" r:id=\"rIdFooter\"/></w:sectPr>";
    for (const Case& Item : Cases) {
        const ImportedProposal Result =
            import({.Body = word_paragraph("Body") + Section, .Header = "<w:p/>", .Footer = Item.Footer});
        EXPECT_EQ(Result.FooterText, Item.Expected) << Item.Footer.toStdString();
        EXPECT_EQ(Result.ShowPageNumbers, Item.Expected.isEmpty() ? std::nullopt : std::optional<bool>(false));
    }
    const ImportedProposal FirstOnly =
        import({.Body = word_paragraph("Body") +
                        "<w:sectPr><w:headerReference w:type=\"first\" r:id=\"rIdHeader\"/></w:sectPr>",
                .Header = "<w:p>" + text("Confidential") + "</w:p>"});
    EXPECT_EQ(FirstOnly.HeaderText, "");
}

// A document whose opening section (a title page, a one-column part before two columns) has
// no running line of its own takes it from the first section that has one: Word ends each
// section but the last with a w:sectPr in its last paragraph.
TEST_F(DocxImport, HeaderAndFooterLinesComeFromTheFirstSectionThatHasThem) {
    const QByteArray Header = "<w:p><w:r><w:t>Kestrel Valley Trust</w:t></w:r></w:p>";
    const QByteArray Footer =
        "<w:p><w:r><w:t xml:space=\"preserve\">Page </w:t></w:r><w:fldSimple w:instr=\" PAGE \"><w:r><w:t>2</w:t>"
        "</w:r></w:fldSimple></w:p>";
    const QByteArray HeaderRef = "<w:headerReference w:type=\"default\" r:id=\"rIdHeader\"/>";
    const QByteArray FooterRef = "<w:footerReference w:type=\"default\" r:id=\"rIdFooter\"/>";
    const QByteArray FirstPageHeaderRef = "<w:headerReference w:type=\"first\" r:id=\"rIdHeader\"/>";
    const QByteArray Columns = "<w:cols w:num=\"2\" w:space=\"720\"/>";
    // A section's last paragraph, which carries the section's properties.
    const auto ending = [](const QByteArray& Text, const QByteArray& Section) {
        return "<w:p><w:pPr><w:sectPr>" + Section + "</w:sectPr></w:pPr><w:r><w:t>" + Text + "</w:t></w:r></w:p>";
    };
    struct Case {
        const char* Name;
        QByteArray Body;
        QString Header, Footer;
    };
    const QList<Case> Cases = {
        {"a plain title section, then two columns with both lines",
         ending("Title page", "<w:pgMar w:top=\"1440\"/>") + word_paragraph("Body") + "<w:sectPr>" + HeaderRef +
             FooterRef + Columns + "</w:sectPr>",
         "Kestrel Valley Trust", "Page {page}"},
        {"the footer in the first section, the header in the second",
         ending("Title page", FooterRef) + word_paragraph("Body") + "<w:sectPr>" + HeaderRef + "</w:sectPr>",
         "Kestrel Valley Trust", "Page {page}"},
        {"three sections, the lines in the middle one",
         ending("Title page", QByteArray()) + ending("Summary", HeaderRef + FooterRef) + word_paragraph("Body") +
             "<w:sectPr>" + Columns + "</w:sectPr>",
         "Kestrel Valley Trust", "Page {page}"},
        {"a first-page header only in the opening section",
         ending("Title page", FirstPageHeaderRef + "<w:titlePg/>") + word_paragraph("Body") + "<w:sectPr>" + HeaderRef +
             "</w:sectPr>",
         "Kestrel Valley Trust", ""},
    };
    for (const Case& Item : Cases) {
        const ImportedProposal Result = import({.Body = Item.Body, .Header = Header, .Footer = Footer});
        EXPECT_EQ(std::pair(Result.HeaderText, Result.FooterText), std::pair(Item.Header, Item.Footer)) << Item.Name;
        EXPECT_EQ(Result.ShowPageNumbers, std::optional<bool>(false)) << Item.Name;
    }
}

// A watermark Word sets behind each page from the header ("DRAFT" as WordArt) is the pages'
// mark: its words stand in the running line, once, never its copy for older readers.
TEST_F(DocxImport, AWatermarkStandsInTheHeadersLine) {
    const QByteArray Mark =
        "<w:p><w:r><w:pict><v:shape id=\"PowerPlusWaterMarkObject1\" type=\"#_x0000_t136\"><v:textpath "
        "string=\"DRAFT\"/></v:shape></w:pict></w:r></w:p>";
    const QByteArray Body =
        word_paragraph("Body") + "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdHeader\"/></w:sectPr>";
    const ImportedProposal Result =
        import({.Body = Body, .Header = "<w:p><w:r><w:t>Kestrel Valley Trust</w:t></w:r></w:p>" + Mark});
    EXPECT_EQ(Result.HeaderText, "Kestrel Valley Trust DRAFT");
}

TEST_F(DocxImport, MarginsComeFromTheFirstSectionInCentimetres) {
    const auto section = [](const QByteArray& Margins) { return "<w:sectPr><w:pgMar " + Margins + "/></w:sectPr>"; };
    struct Case {
        QByteArray Body;
        std::optional<double> Top, Bottom, Left, Right;
    };
    const QList<Case> Cases = {
        {word_paragraph("x") + section("w:top=\"1440\" w:bottom=\"1418\" w:left=\"1800\" w:right=\"1080\""), 2.54, 2.5,
         3.17, 1.91},
        {word_paragraph("x") + section("w:top=\"25mm\" w:bottom=\"1in\" w:left=\"72pt\" w:right=\"-1134\""), 2.5, 2.54,
         2.54, -2.0},
        {word_paragraph("x") + section("w:top=\"wide\" w:bottom=\"12.5\""), std::nullopt, std::nullopt, std::nullopt,
         std::nullopt},
        {"<w:p><w:pPr>" + section("w:top=\"1134\"") + "</w:pPr><w:r><w:t>x</w:t></w:r></w:p>" +
             section("w:top=\"2000\""),
         2.0, std::nullopt, std::nullopt, std::nullopt},
        {word_paragraph("x"), std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& Item : Cases) {
        const ImportedProposal Result = import({.Body = Item.Body});
        EXPECT_EQ(std::tuple(Result.MarginTopCm, Result.MarginBottomCm, Result.MarginLeftCm, Result.MarginRightCm),
                  std::tuple(Item.Top, Item.Bottom, Item.Left, Item.Right))
            << Item.Body.toStdString();
    }
}

TEST_F(DocxImport, PicturesComeInAtTheirDrawnWidthAndUnusableOnesAreLeftOut) {
    const QByteArray Png = png_bytes(40, 20);
    const WordFixture Fixture{
        .Body = "<w:p>" + word_picture_run("rIdImg1", "5486400") + word_picture_run("rIdImg2", "6400800") +
                word_picture_run("rIdImg1", "12.5") + word_picture_run("rIdImg1", "100", "r:link") +
                word_picture_run("rIdMissing", "100") + word_picture_run("rIdOutside", "100") +
                word_picture_run("rIdWeb", "100") + "<w:r><w:t>Caption</w:t></w:r></w:p>",
        .Media = {{"image1.png", Png}, {"image2.png", Png}},
        .ExtraRelationships =
            "<Relationship Id=\"rIdOutside\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
            "relationships/image\" Target=\"../../../etc/passwd\"/><Relationship Id=\"rIdWeb\" "
            "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" "
            "Target=\"file:///etc/passwd\" TargetMode=\"External\"/>"};
    const ImportedProposal Result = import(Fixture);
    ASSERT_EQ(Result.Blocks.size(), 4);
    const QString Uri = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(Png.toBase64());
    EXPECT_EQ(std::pair(Result.Blocks[0].ImageUri, Result.Blocks[0].ImageWidthPx), std::pair(Uri, 576));
    EXPECT_EQ(Result.Blocks[1].ImageWidthPx, 620);
    EXPECT_EQ(Result.Blocks[2].ImageWidthPx, 0);
    EXPECT_EQ(Result.Blocks[3].PlainText, "Caption");
    EXPECT_TRUE(Result.Warnings.isEmpty());
}

// A picture comes in with its drawn height beside its width, scaled with the width where the
// width is capped, so a frame that stands for it takes its shape: a DrawingML picture's
// extent, a VML picture's style.
TEST_F(DocxImport, PicturesComeInWithTheirDrawnHeight) {
    const auto drawing = [](const QByteArray& Cx, const QByteArray& Cy) {
        return "<w:r><w:drawing><wp:inline><wp:extent cx=\"" + Cx + "\" cy=\"" + Cy +
               "\"/><a:graphic><a:graphicData><pic:pic><pic:blipFill><a:blip r:embed=\"rIdImg1\"/></pic:blipFill>"
               "</pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r>";
    };
    const QByteArray Vml =
        "<w:r><w:pict><v:shape style=\"width:120pt;height:90pt\"><v:imagedata r:id=\"rIdImg1\"/></v:shape>"
        "</w:pict></w:r>";
    const ImportedProposal Result =
        import({.Body = "<w:p>" + drawing("1828800", "2743200") + drawing("7315200", "3657600") + Vml + "</w:p>",
                .Media = {{"image1.png", png_bytes(40, 20)}}});
    QList<std::pair<int, int>> Sizes;
    for (const Block& Item : Result.Blocks) {
        Sizes.append({Item.ImageWidthPx, Item.ImageHeightPx});
    }
    EXPECT_EQ(Sizes, (QList<std::pair<int, int>>{{192, 288}, {620, 310}, {160, 120}}));
    // A picture in a text box is drawn at its own extent, not at the box's around it.
    const ImportedProposal Boxed = import(
        {.Body = "<w:p><w:r><w:drawing><wp:anchor><wp:extent cx=\"5400000\" cy=\"2160000\"/><a:graphic>"
                 "<a:graphicData><wps:wsp><wps:txbx><w:txbxContent><w:p>" +
                 drawing("914400", "685800") +
                 "</w:p></w:txbxContent></wps:txbx></wps:wsp></a:graphicData></a:graphic></wp:anchor></w:drawing>"
                 "</w:r></w:p>",
         .Media = {{"image1.png", png_bytes(40, 20)}}});
    ASSERT_EQ(Boxed.Blocks.size(), 1);
    EXPECT_EQ(std::make_pair(Boxed.Blocks[0].ImageWidthPx, Boxed.Blocks[0].ImageHeightPx), std::make_pair(96, 72));
    // So is one grouped with its caption: its own size, in the group's units, scaled as the
    // group is drawn (here at half its units).
    const ImportedProposal Grouped = import(
        {.Body = "<w:p><w:r><w:drawing><wp:anchor><wp:extent cx=\"5400000\" cy=\"2160000\"/><a:graphic>"
                 "<a:graphicData><wpg:wgp xmlns:wpg=\"http://schemas.microsoft.com/office/word/2010/"
                 "wordprocessingGroup\"><wpg:grpSpPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"5400000\" "
                 "cy=\"2160000\"/><a:chOff x=\"0\" y=\"0\"/><a:chExt cx=\"10800000\" cy=\"4320000\"/></a:xfrm>"
                 "</wpg:grpSpPr><pic:pic><pic:blipFill><a:blip r:embed=\"rIdImg1\"/></pic:blipFill><pic:spPr><a:xfrm>"
                 "<a:off x=\"0\" y=\"0\"/><a:ext cx=\"1828800\" cy=\"1371600\"/></a:xfrm></pic:spPr></pic:pic>"
                 "<wps:wsp><wps:txbx><w:txbxContent><w:p><w:r><w:t>The spring box</w:t></w:r></w:p></w:txbxContent>"
                 "</wps:txbx></wps:wsp></wpg:wgp></a:graphicData></a:graphic></wp:anchor></w:drawing></w:r></w:p>",
         .Media = {{"image1.png", png_bytes(40, 20)}}});
    ASSERT_FALSE(Grouped.Blocks.isEmpty());
    EXPECT_EQ(std::make_pair(Grouped.Blocks[0].ImageWidthPx, Grouped.Blocks[0].ImageHeightPx), std::make_pair(96, 72));
}

// A picture in a table cell, or in a cell of a table nested in one, is never dropped: it
// lands right after its outermost table, in the order of the cells, and the report tells
// how many were moved.
TEST_F(DocxImport, PicturesInTableCellsLandRightAfterTheirTableAndAreTold) {
    const QByteArray Png = png_bytes(40, 20);
    const QByteArray Nested =
        "<w:tbl><w:tr>" + cell("<w:p>" + word_picture_run("rIdImg2", "914400") + "</w:p>") + "</w:tr></w:tbl>";
    const QByteArray Body =
        word_paragraph("Before") + "<w:tbl><w:tr>" +
        cell("<w:p>" + word_picture_run("rIdImg1", "914400") + "<w:r><w:t>Site photo</w:t></w:r></w:p>") +
        cell(word_paragraph("Well") + Nested) + "</w:tr></w:tbl>" + word_paragraph("After");
    const ImportedProposal Result =
        import({.Body = Body, .Media = {{"image1.png", Png}, {"image2.png", png_bytes(30, 10)}}});
    QStringList Kinds;
    for (const Block& Item : Result.Blocks) Kinds.append(Item.Kind);
    EXPECT_EQ(Kinds, QStringList({"paragraph", "table", "image", "image", "paragraph"}));
    ASSERT_EQ(Result.Blocks.size(), 5);
    EXPECT_EQ(Result.Blocks[2].ImageWidthPx, 96);
    // The outer cell's picture first, then the nested table's.
    EXPECT_EQ(Result.Blocks[2].ImageUri,
              QStringLiteral("data:image/png;base64,") + QString::fromLatin1(Png.toBase64()));
    EXPECT_TRUE(Result.Blocks[1].Rows.value(0).value(0).contains(QStringLiteral("Site photo")));
    EXPECT_EQ(Result.ImageCount, 2);
    EXPECT_EQ(Result.Warnings,
              QStringList({"2 pictures that stood in table cells now stand right after their tables."}));
    // One picture is told as one.
    const QByteArray One =
        "<w:tbl><w:tr>" + cell("<w:p>" + word_picture_run("rIdImg1", "914400") + "</w:p>") + "</w:tr></w:tbl>";
    EXPECT_EQ(import({.Body = One, .Media = {{"image1.png", Png}}}).Warnings,
              QStringList({"A picture that stood in a table cell now stands right after its table."}));
}

// Most paragraphs of a long proposal hold no picture: the picture query runs only over the
// ones that hold one, and they come in as before, around text paragraphs and a list.
TEST_F(DocxImport, ThePictureQueryRunsOnlyOverParagraphsThatHoldAPicture) {
    const QByteArray Png = png_bytes(40, 20);
    QByteArray Body = word_paragraph("Water committees in twelve villages");
    Body += "<w:p>" + word_picture_run("rIdImg1", "5486400") + "</w:p>";
    for (const char* Text : {"Each committee keeps a log of repairs.", "Handpumps were repaired in March.",
                             "Caretakers were trained by the district.", "Figure 2: the repaired handpump"}) {
        Body += word_paragraph(Text);
    }
    Body += "<w:p><w:r><w:t>Before the repair: </w:t></w:r>" + word_picture_run("rIdImg1", "2743200") + "</w:p>";
    const qsizetype Before = proposal_import::_picture_queries_for_tests();
    const ImportedProposal Result = import({.Body = Body, .Media = {{"image1.png", Png}}});
    EXPECT_EQ(proposal_import::_picture_queries_for_tests() - Before, 2);
    QList<int> Widths;
    for (const auto& Block : Result.Blocks) {
        if (!Block.ImageUri.isEmpty()) {
            Widths.append(Block.ImageWidthPx);
        }
    }
    EXPECT_EQ(Widths, QList<int>({576, 288}));
    EXPECT_TRUE(Result.Warnings.isEmpty());
}

TEST_F(DocxImport, DamagedAndHostileFilesEndInAMessage) {
    const QString NotZip = _folder.filePath("notes.docx");
    QFile File(NotZip);
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    File.write("just some text");
    File.close();
    EXPECT_TRUE(failure(NotZip).startsWith(COULD_NOT_READ));
    EXPECT_TRUE(failure(_folder.filePath("missing.docx")).startsWith(COULD_NOT_READ));
    // A main part of another kind than Word's (a workbook's).
    WordFixture Sheet{.Body = word_paragraph("x")};
    Sheet.MainContentType =
        QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml");
    EXPECT_TRUE(failure(write(Sheet, "sheet.docx")).startsWith(COULD_NOT_READ));
    EXPECT_EQ(failure(write({.Body = word_paragraph(" ") + "<w:p/><w:sectPr/>"}, "empty.docx")), NO_TEXT);
    // A scanned file's page numbers are no words of the writer's.
    EXPECT_EQ(
        failure(write({.Body = "<w:p/><w:sectPr><w:footerReference w:type=\"default\" r:id=\"rIdFooter\"/></w:sectPr>",
                       .Footer = word_paragraph("3")},
                      "scanned.docx")),
        NO_TEXT);
    // A file whose only words are its running lines is told where they are, not that it may
    // be a scanned image.
    EXPECT_EQ(failure(write({.Body = "<w:p/><w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdHeader\"/>"
                                     "<w:footerReference w:type=\"default\" r:id=\"rIdFooter\"/></w:sectPr>",
                             .Header = word_paragraph("Kisumu Lakeshore Water Trust"),
                             .Footer = word_paragraph("Concept note, March") + word_paragraph("2")},
                            "running_lines_only.docx")),
              QStringLiteral("That Word file has no text in its body: its only words are in its headers and footers "
                             "(\u201CKisumu Lakeshore Water Trust\u201D, \u201CConcept note, March\u201D). Put the "
                             "proposal's text in the body of the file, save it and import it again."));
    // Nested entities: the document is refused before any entity is declared.
    QByteArray Entities = "<?xml version=\"1.0\"?><!DOCTYPE w:document [<!ENTITY a \"aaaaaaaaaa\">";
    for (char Level = 'b'; Level <= 'j'; ++Level) {
        Entities +=
            QByteArray("<!ENTITY ") + Level + " \"" + (QByteArray("&") + char(Level - 1) + ';').repeated(10) + "\">";
    }
    Entities +=
        "]><w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body><w:p>"
        "<w:r><w:t>&j;</w:t></w:r></w:p></w:body></w:document>";
    const QString EntityPath = write({.Body = word_paragraph("x")}, "entities.docx");
    {
        DocxPackage Package = DocxPackage::open(EntityPath);
        Package.write_part("word/document.xml", Entities);
        Package.save(EntityPath);
    }
    EXPECT_TRUE(failure(EntityPath).startsWith(COULD_NOT_READ));
    // A main part that inflates past the bounds of a part.
    const QString BombPath = write({.Body = word_paragraph("x")}, "bomb.docx");
    {
        DocxPackage Package = DocxPackage::open(BombPath);
        Package.write_part("word/document.xml", QByteArray(MAX_PACKAGE_PART_BYTES + 1, ' '));
        Package.save(BombPath);
    }
    EXPECT_LT(QFileInfo(BombPath).size(), 1024 * 1024);
    // It says what is wrong with the file, once, and gives no advice to split it.
    const QString Bomb = failure(BombPath);
    EXPECT_TRUE(Bomb.startsWith(QStringLiteral("This Word file cannot be imported: "))) << Bomb.toStdString();
    EXPECT_TRUE(
        Bomb.endsWith(QStringLiteral("its part word/document.xml unpacks to more than 64 MB, far beyond any "
                                     "real document. It may be damaged, or made to harm programs that open "
                                     "it.")))
        << Bomb.toStdString();
    EXPECT_FALSE(Bomb.contains(u"..") || Bomb.contains(u"Split")) << Bomb.toStdString();
}

TEST_F(DocxImport, APictureThatAnnouncesTooManyPixelsIsLeftOutWithAWarning) {
    // A PNG header claiming 30,000 x 30,000 pixels, with no picture data behind it.
    const auto chunk = [](const QByteArray& Type, const QByteArray& Data) {
        const auto big_endian = [](quint32 Value) {
            QByteArray Bytes;
            for (int Shift = 24; Shift >= 0; Shift -= 8) Bytes.append(char((Value >> Shift) & 0xff));
            return Bytes;
        };
        quint32 Crc = 0xffffffffu;
        for (const char Byte : Type + Data) {
            Crc ^= quint8(Byte);
            for (int Bit = 0; Bit < 8; ++Bit) Crc = (Crc >> 1) ^ (0xedb88320u & (0u - (Crc & 1u)));
        }
        return big_endian(quint32(Data.size())) + Type + Data + big_endian(Crc ^ 0xffffffffu);
    };
    const QByteArray Side("\0\0\x75\x30", 4);
    const QByteArray Png = QByteArray("\x89PNG\r\n\x1a\n", 8) +
                           chunk("IHDR", Side + Side + QByteArray("\x08\x02\0\0\0", 5)) + chunk("IDAT", QByteArray()) +
                           chunk("IEND", QByteArray());
    const ImportedProposal Result =
        import({.Body = "<w:p>" + word_picture_run("rIdImg1", "100") + "<w:r><w:t>Text</w:t></w:r></w:p>",
                .Media = {{"huge.png", Png}}});
    ASSERT_EQ(Result.Blocks.size(), 1);
    EXPECT_EQ(Result.Warnings, QStringList({"Some pictures were too large to import and were left out."}));
}

// One picture placed many times is read and made into a URI once; the placements stop at
// the document's count or byte budget with one warning; bytes that are no picture become
// one empty frame at the drawn width, placed as a picture would be, with their own
// warning.
TEST_F(DocxImport, APicturePlacedManyTimesIsReadOnceWithinTheDocumentsBudgets) {
    struct Case {
        const char* Name;
        QByteArray Picture;
        int Placements;
        int ExpectedPictures;
        QStringList ExpectedWarnings;
    };
    const QByteArray Small = png_bytes(40, 20);
    // A picture under the size that is re-encoded, but big enough that the byte budget ends
    // the placements before the count does.
    QImage Noise(300, 300, QImage::Format_RGB32);
    QRandomGenerator Random(7);
    for (int Y = 0; Y < Noise.height(); ++Y) {
        for (int X = 0; X < Noise.width(); ++X) {
            Noise.setPixel(X, Y, Random.generate() | 0xff000000u);
        }
    }
    QBuffer NoiseBytes;
    NoiseBytes.open(QIODevice::WriteOnly);
    Noise.save(&NoiseBytes, "PNG");
    const QByteArray Large = NoiseBytes.data();
    ASSERT_GT(Large.size(), 100000);
    ASSERT_LT(Large.size(), 400000);
    const qsizetype LargeUri = QString::fromLatin1(Large.toBase64()).size() + 22;
    const QList<Case> Cases = {
        {"placed three times", Small, 3, 3, {}},
        {"placed past the count",
         Small,
         MAX_DOCUMENT_PICTURES + 50,
         MAX_DOCUMENT_PICTURES,
         {"Some pictures were left out to keep the proposal a workable size."}},
        {"placed past the bytes",
         Large,
         100,
         int(MAX_TOTAL_IMAGE_BYTES / LargeUri),
         {"Some pictures were left out to keep the proposal a workable size."}},
        {"no picture at all",
         QByteArray("GIF89a but nothing after it"),
         100,
         100,
         {"A picture that could not be read is shown as an empty frame."}},
    };
    for (const Case& Each : Cases) {
        SCOPED_TRACE(Each.Name);
        QByteArray Body;
        for (int Index = 0; Index < Each.Placements; ++Index) {
            Body += "<w:p>" + word_picture_run("rIdImg1", "914400") + "</w:p>";
        }
        Body += word_paragraph("Closing words");
        std::optional<DocxDocument> Document;
        Document.emplace(DocxDocument::open(write({.Body = Body, .Media = {{"image1.png", Each.Picture}}})));
        QStringList Warnings;
        DocxPictures Pictures;
        int Placed = 0;
        QSet<const QChar*> Copies;
        for (xmlNode* Paragraph : docx_reader::child_paragraphs(Document->body())) {
            for (const ImageEntry& Entry : _paragraph_images(Paragraph, *Document, Warnings, Pictures)) {
                ++Placed;
                Copies.insert(Entry.first.constData());
            }
        }
        EXPECT_EQ(Placed, Each.ExpectedPictures);
        EXPECT_EQ(Pictures.PartsRead, 1);
        // Whatever was placed is a picture Qt can draw, the frame at 96 px (one inch) wide.
        const QString Uri = Pictures.UriByPart.value(QStringLiteral("word/media/image1.png"));
        const QImage Drawn = QImage::fromData(QByteArray::fromBase64(Uri.section(u',', 1).toLatin1()));
        EXPECT_FALSE(Drawn.isNull());
        if (Each.Picture.startsWith("GIF")) {
            EXPECT_EQ(Drawn.size(), QSize(96, 64));
        }
        EXPECT_LE(Copies.size(), 1);  // every placement shares the one URI's text
        EXPECT_LE(Pictures.BytesPlaced, MAX_TOTAL_IMAGE_BYTES);
        EXPECT_EQ(Warnings, Each.ExpectedWarnings);
        EXPECT_EQ(import({.Body = Body, .Media = {{"image1.png", Each.Picture}}}).ImageCount, Each.ExpectedPictures);
    }
}

// An empty frame takes the size the document draws the picture at, a default shape where
// it gives none, and never more than a page's width (620 px).
TEST(DocxReading, AnEmptyFrameTakesTheDrawnSize) {
    const QList<std::pair<QSize, QSize>> Cases = {
        {QSize(200, 50), QSize(200, 50)},
        {QSize(), QSize(EMPTY_FRAME_WIDTH_PX, EMPTY_FRAME_HEIGHT_PX)},
        {QSize(0, 90), QSize(EMPTY_FRAME_WIDTH_PX, 90)},
        {QSize(300, 0), QSize(300, 200)},
        {QSize(5000, 100), QSize(620, 100)},
    };
    for (const auto& [Given, Expected] : Cases) {
        const QString Uri = _empty_frame_uri(Given);
        ASSERT_TRUE(Uri.startsWith(QStringLiteral("data:image/png;base64,")));
        EXPECT_EQ(QImage::fromData(QByteArray::fromBase64(Uri.section(u',', 1).toLatin1())).size(), Expected)
            << Given.width() << "x" << Given.height();
    }
}

// A main part of more paragraphs or elements than any proposal is stopped while it is
// parsed, with a message that names the limit.
TEST_F(DocxImport, APartOfTooManyParagraphsOrElementsStopsWhileItIsRead) {
    const QString Expected = QStringLiteral(
        "This Word file is too large to import: its part word/document.xml holds more than 200,000 paragraphs or "
        "1,000,000 elements. Split it into smaller files and import each one.");
    const QByteArray EmptyParagraphs = QByteArray("<w:p/>").repeated(MAX_PACKAGE_PARAGRAPHS + 1);
    const QByteArray ManyRuns = "<w:p>" + QByteArray("<w:r/>").repeated(MAX_PACKAGE_XML_ELEMENTS) + "</w:p>";
    EXPECT_EQ(failure(write({.Body = word_paragraph("Text") + EmptyParagraphs}, "paragraphs.docx")), Expected);
    EXPECT_EQ(failure(write({.Body = word_paragraph("Text") + ManyRuns}, "elements.docx")), Expected);
    // Just under both caps the file is read.
    const QByteArray Under = QByteArray("<w:p/>").repeated(MAX_PACKAGE_PARAGRAPHS - 10);
    EXPECT_EQ(import({.Body = word_paragraph("Text") + Under}).Blocks.size(), 1);
}

// A document of more blocks than an import brings is refused by the reader itself, with
// its size (pictures counted), before any block is made when its words alone pass the
// limit, so nothing that grows with it is built; one at the limit is read whole, however
// many empty paragraphs it has. The files are shaped like a long report: numbered headings,
// bullets, a table, one-line paragraphs and photographs of the field work.
TEST_F(DocxImport, ADocumentPastTheBlockCapIsRefusedByTheReaderWithItsSize) {
    const QByteArray Photo = "<w:p>" + word_picture_run("rIdImg1", "914400") + "</w:p>";
    const auto report = [&Photo](qsizetype Worded, int Photos, int Empty) {
        QByteArray Body =
            "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>Budget line</w:t></w:r></w:p></w:tc>"
            "<w:tc><w:p><w:r><w:t>Amount</w:t></w:r></w:p></w:tc></w:tr></w:tbl>";
        // The table's two cells count two.
        for (qsizetype Index = 2; Index < Worded; ++Index) {
            const QByteArray Number = QByteArray::number(Index);
            Body += Index % 40 == 1  ? word_paragraph("Activity " + Number, "<w:pStyle w:val=\"Heading2\"/>")
                    : Index % 7 == 0 ? word_paragraph("\u2022 Mentors visited village " + Number + ".")
                                     : word_paragraph("Sentence " + Number + " tells what the mentors did this year.");
            if (Index % 5000 == 0 && Photos > 0) {
                Body += Photo;
                --Photos;
            }
        }
        return Body + Photo.repeated(Photos) + QByteArray("<w:p><w:r><w:t> </w:t></w:r></w:p>").repeated(Empty);
    };
    struct Case {
        const char* Name;
        qsizetype Worded;  // the table's cells and the paragraphs with words
        int Photos;
        int Empty;
        QString Refusal;         // empty when the file is read
        bool IsRefusedEarly;     // before any block is made
        bool IsRefusedUnparsed;  // before the document's tree is built
    };
    const QList<Case> Cases = {
        {"one paragraph past", MAX_IMPORT_BLOCKS + 1, 0, 0, too_many_blocks_message(MAX_IMPORT_BLOCKS + 1), true, true},
        {"far past", MAX_IMPORT_BLOCKS + 5000, 0, 0, too_many_blocks_message(MAX_IMPORT_BLOCKS + 5000), true, true},
        // Pictures are counted through the package, so such a body is counted on its tree.
        {"past with photographs", MAX_IMPORT_BLOCKS + 1, 3, 0, too_many_blocks_message(MAX_IMPORT_BLOCKS + 4), true,
         false},
        // The words alone stay within the limit: the walk counts the photograph as it goes and
        // stops at the block past the limit, so it tells the limit, not a count.
        {"a photograph takes it past", MAX_IMPORT_BLOCKS, 1, 0, too_many_blocks_message(), false, false},
        {"at the limit with empty paragraphs", MAX_IMPORT_BLOCKS - 2, 2, 30, QString(), false, false},
        {"at the limit", MAX_IMPORT_BLOCKS, 0, 0, QString(), false, false},
    };
    for (const Case& Item : Cases) {
        SCOPED_TRACE(Item.Name);
        const QString Path = write({.Body = report(Item.Worded, Item.Photos, Item.Empty),
                                    .Styles = STYLES,
                                    .Media = {{"photo.png", png_bytes(40, 20)}}},
                                   QStringLiteral("report.docx"));
        const qsizetype MadeBefore = DocxProposalImporter::blocks_made_for_tests();
        const qsizetype ParsedBefore = DocxDocument::main_parts_parsed_for_tests();
        const qsizetype StreamedBefore = DocxProposalImporter::main_parts_streamed_for_tests();
        if (!Item.Refusal.isEmpty()) {
            EXPECT_EQ(failure(Path), Item.Refusal);
            EXPECT_EQ(DocxProposalImporter::blocks_made_for_tests() == MadeBefore, Item.IsRefusedEarly);
            EXPECT_EQ(DocxDocument::main_parts_parsed_for_tests() == ParsedBefore, Item.IsRefusedUnparsed);
            if (Item.IsRefusedUnparsed) {
                EXPECT_GT(DocxProposalImporter::main_parts_streamed_for_tests(), StreamedBefore);
            }
            continue;
        }
        const ImportedProposal Read = DocxProposalImporter(Path).load();
        qsizetype Counted = 0;
        for (const Block& Each : Read.Blocks) {
            Counted += import_block_weight(Each);
        }
        EXPECT_EQ(Counted, MAX_IMPORT_BLOCKS);
        qsizetype LastSentence = Item.Worded - 1;
        while (LastSentence % 40 == 1 || LastSentence % 7 == 0) {
            --LastSentence;
        }
        EXPECT_TRUE(Read.ContentHtml.contains(QStringLiteral("Sentence %1 tells").arg(LastSentence)));
    }
}

// A long file whose text opens no more paragraphs and tables than an import takes is read
// once, as its tree: only a text that could pass the limit is counted as XML first (the
// refusals above). Its blocks are the walk's.
TEST_F(DocxImport, ALongFileWithinTheBlockCapIsNotCountedAsXmlBeforeItsTree) {
    QByteArray Body;
    for (int Index = 0; Index < 10000; ++Index) {
        const QByteArray Number = QByteArray::number(Index);
        Body += Index % 12 == 0 ? word_paragraph("Part " + Number + " of the work", "<w:pStyle w:val=\"Heading1\"/>")
                                : word_paragraph("Sentence " + Number + " tells what the mentors did this year.");
    }
    Body += "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>Budget line</w:t></w:r></w:p></w:tc></w:tr></w:tbl>";
    ASSERT_GT(Body.size(), MAX_IMPORT_BLOCKS * 6);
    const qsizetype StreamedBefore = DocxProposalImporter::main_parts_streamed_for_tests();
    const ImportedProposal Read =
        DocxProposalImporter(write({.Body = Body, .Styles = STYLES}, QStringLiteral("long.docx"))).load();
    EXPECT_EQ(DocxProposalImporter::main_parts_streamed_for_tests(), StreamedBefore);
    EXPECT_EQ(Read.Blocks.size(), 10001);
    EXPECT_EQ(Read.Blocks.last().Kind, QStringLiteral("table"));
}

// A body counted from its text counts what the walk counts: a paragraph inside a content
// control, a link, a tracked insertion or a lone non-breaking hyphen has words; deleted text,
// a field's instruction, a text box's words, blank text and a control nested in a control's
// content do not, and a table is one block whatever it holds.
TEST_F(DocxImport, ABodyCountedFromItsTextCountsWhatTheWalkCounts) {
    const QByteArray Uncounted =
        "<w:p><w:r><w:t xml:space=\"preserve\">   </w:t><w:tab/></w:r></w:p>"
        "<w:p><w:del w:id=\"1\" w:author=\"Ana\"><w:r><w:delText>Old target</w:delText></w:r></w:del></w:p>"
        "<w:p><w:r><w:instrText xml:space=\"preserve\"> PAGE </w:instrText></w:r></w:p>"
        "<w:p><w:r><w:pict><w:txbxContent><w:p><w:r><w:t>Box note</w:t></w:r></w:p></w:txbxContent></w:pict></w:r>"
        "</w:p>"
        "<w:sdt><w:sdtContent><w:sdt><w:sdtContent><w:p/></w:sdtContent></w:sdt></w:sdtContent></w:sdt>";
    const QByteArray Counted =  // five blocks
        "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>Item</w:t></w:r></w:p><w:p><w:r><w:t>Cost</w:t></w:r></w:p></w:tc>"
        "</w:tr></w:tbl>"
        "<w:sdt><w:sdtPr><w:alias w:val=\"Applicant\"/></w:sdtPr><w:sdtContent><w:sdt><w:sdtContent>"
        "<w:p><w:r><w:t>Asha Trust</w:t></w:r></w:p></w:sdtContent></w:sdt></w:sdtContent></w:sdt>"
        "<w:p><w:hyperlink r:id=\"rIdLink\"><w:r><w:t>www.asha.org</w:t></w:r></w:hyperlink></w:p>"
        "<w:p><w:ins w:id=\"2\" w:author=\"Ana\"><w:r><w:t>Added target</w:t></w:r></w:ins></w:p>"
        "<w:p><w:r><w:noBreakHyphen/></w:r></w:p>";
    const auto body = [&](qsizetype Blocks) {
        QByteArray Body;
        for (qsizetype Index = 0; Index + 5 <= Blocks; Index += 5) {
            Body += Counted + Uncounted;
        }
        for (qsizetype Index = Blocks - Blocks % 5; Index < Blocks; ++Index) {
            Body += word_paragraph("Mentors visited village " + QByteArray::number(Index) + ".");
        }
        return Body;
    };
    const qsizetype ParsedBefore = DocxDocument::main_parts_parsed_for_tests();
    const QString Past = write({.Body = body(MAX_IMPORT_BLOCKS + 1), .Styles = STYLES}, QStringLiteral("past.docx"));
    EXPECT_EQ(failure(Past), too_many_blocks_message(MAX_IMPORT_BLOCKS + 1));
    EXPECT_EQ(DocxDocument::main_parts_parsed_for_tests(), ParsedBefore);
    // At the limit the text counts no more: the document's tree is built and the walk decides.
    const QString AtLimit = write({.Body = body(MAX_IMPORT_BLOCKS), .Styles = STYLES}, QStringLiteral("at.docx"));
    EXPECT_NE(failure(AtLimit), too_many_blocks_message(MAX_IMPORT_BLOCKS + 1));
    EXPECT_EQ(DocxDocument::main_parts_parsed_for_tests(), ParsedBefore + 1);
}

// A long table whose cells hold no words (rows of one cell spanning the whole grid, rows of
// one empty cell, rows without cells) counts its cells against the block limit from its text
// as the walk counts them, so a small file of hundreds of thousands of such rows is refused
// with its size before its tree is built; one at the limit is read.
TEST_F(DocxImport, ALongTableOfCellsWithoutWordsIsRefusedBeforeItsTreeIsBuilt) {
    const QByteArray Grid = "<w:tblGrid>" + QByteArray("<w:gridCol w:w=\"100\"/>").repeated(63) + "</w:tblGrid>";
    struct Case {
        const char* Name;
        QByteArray Row;
        qsizetype Rows;
        bool IsRefused;
    };
    const QList<Case> Cases = {
        {"rows of a cell spanning the grid", "<w:tr>" + cell("", "<w:gridSpan w:val=\"63\"/>") + "</w:tr>", 100000,
         true},
        {"rows of an empty cell", "<w:tr><w:tc/></w:tr>", MAX_IMPORT_BLOCKS, true},
        {"rows without cells", "<w:tr/>", MAX_IMPORT_BLOCKS, true},
        {"at the limit", "<w:tr><w:tc/></w:tr>", MAX_IMPORT_BLOCKS - 1, false},
    };
    for (const Case& Item : Cases) {
        SCOPED_TRACE(Item.Name);
        const QString Path =
            write({.Body = word_paragraph("Budget") + "<w:tbl>" + Grid + Item.Row.repeated(Item.Rows) + "</w:tbl>"},
                  QStringLiteral("long-table.docx"));
        const qsizetype ParsedBefore = DocxDocument::main_parts_parsed_for_tests();
        if (!Item.IsRefused) {
            EXPECT_EQ(import_block_weight(DocxProposalImporter(Path).load().Blocks.last()), Item.Rows);
            EXPECT_EQ(DocxDocument::main_parts_parsed_for_tests(), ParsedBefore + 1);
            continue;
        }
        // The paragraph and one block for each row.
        EXPECT_EQ(failure(Path), too_many_blocks_message(Item.Rows + 1));
        EXPECT_EQ(DocxDocument::main_parts_parsed_for_tests(), ParsedBefore);
    }
}

TEST(DocxReading, PageBreakFlagsAndRowBoldness) {
    struct Case {
        QByteArray Paragraph;
        std::pair<bool, bool> Flags;
    };
    const QList<Case> Cases = {
        {"<w:p><w:pPr><w:pageBreakBefore/></w:pPr></w:p>", {true, false}},
        {"<w:p><w:pPr><w:pageBreakBefore w:val=\"false\"/></w:pPr></w:p>", {false, false}},
        {"<w:p><w:pPr><w:pageBreakBefore w:val=\"1\"/></w:pPr></w:p>", {true, false}},
        {"<w:p><w:hyperlink><w:r><w:br w:type=\"page\"/></w:r></w:hyperlink></w:p>", {true, false}},
        {"<w:p><w:r><w:br/></w:r></w:p>", {false, false}},
        {"<w:p><w:r><w:lastRenderedPageBreak/></w:r></w:p>", {false, true}},
        {"<w:p><w:r><w:lastRenderedPageBreak/><w:br w:type=\"page\"/></w:r></w:p>", {true, false}},
    };
    for (const Case& Item : Cases) {
        QByteArray Xml = Item.Paragraph;
        const XmlDocument Doc =
            parse_package_xml(Xml.replace("<w:p>", QByteArray("<w:p xmlns:w=\"") + W_NS + "\">"), QStringLiteral("p"));
        EXPECT_EQ(_docx_page_break_flags(xmlDocGetRootElement(Doc.get())), Item.Flags) << Item.Paragraph.toStdString();
    }
}

namespace {

// What this process's address space holds now.
rlim_t address_space_bytes() {
    QFile Statm(QStringLiteral("/proc/self/statm"));
    if (!Statm.open(QIODevice::ReadOnly)) {
        return 0;
    }
    return static_cast<rlim_t>(Statm.readAll().split(' ').first().toLongLong()) *
           static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
}

// In a child process whose address space may grow by 512 MB at most: imports the file at
// Path and exits 0 once it is read or refused within a minute, printing each table's rows as
// their cells' texts or the refusal; exits 1 on any other error (an allocation that failed)
// or a read that took longer. (A read takes a few seconds on a quiet machine and three
// times as long on one loaded three times over; a read that grows with the spans' claims
// would take hours.)
constexpr qint64 READ_BOUND_MS = 60000;

[[noreturn]] void import_within_bounds(const QString& Path) {
    const rlim_t Cap = address_space_bytes() + (rlim_t{512} << 20);
    const rlimit Limit{Cap, Cap};
    setrlimit(RLIMIT_AS, &Limit);
    QElapsedTimer Clock;
    Clock.start();
    try {
        const ImportedProposal Imported = DocxProposalImporter(Path).load();
        for (const Block& Item : Imported.Blocks) {
            for (const QStringList& Row : Item.Rows) {
                std::cerr << "row: " << Row.join(u'|').toStdString() << std::endl;
            }
        }
        std::cerr << "read in " << Clock.elapsed() << " ms" << std::endl;
        std::_Exit(Clock.elapsed() < READ_BOUND_MS ? 0 : 1);
    } catch (const ProposalImportError& Error) {
        std::cerr << "refused in " << Clock.elapsed() << " ms: " << Error.message().toStdString() << std::endl;
        std::_Exit(Clock.elapsed() < READ_BOUND_MS ? 0 : 1);
    } catch (const std::exception& Error) {
        std::cerr << "failed: " << Error.what() << std::endl;
        std::_Exit(1);
    }
}

}  // namespace

// A small file whose cells claim spans of billions of columns is read at once, in bounded
// memory: a span ends at the table's last listed column, a cell that starts past it takes one
// place, and every cell keeps its words. A table counts the cells it lands, each merged cell
// once, not the grid places they cover: rows that each span the whole grid are read, and so,
// in bounded memory, is a grid as long as the block limit lets rows be whose rows all carry
// one merged cell down; a grid longer than a Word table can be is refused as soon as its
// reading passes it, however little the file weighs.
TEST_F(DocxImport, CellsClaimingHugeSpansAreReadQuicklyWithinTheirTablesGrid) {
    const auto spanned = [](const QByteArray& Text, const QByteArray& Span) {
        return cell(word_paragraph(Text), "<w:gridSpan w:val=\"" + Span + "\"/>");
    };
    const QString Path =
        write({.Body = word_paragraph("Budget") +
                       "<w:tbl><w:tblGrid><w:gridCol w:w=\"3000\"/><w:gridCol w:w=\"3000\"/>"
                       "</w:tblGrid><w:tr>" +
                       spanned("Item", "2147483647") + spanned("Cost", "999999999") + "</w:tr><w:tr>" +
                       cell(word_paragraph("Seeds")) + spanned("40", "2147483647") + "</w:tr></w:tbl>"},
              "spans.docx");
    EXPECT_LT(QFileInfo(Path).size(), 8 * 1024);
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer reserves address space of its own";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(import_within_bounds(Path), ::testing::ExitedWithCode(0), "row: Item\\|\\|Cost\nrow: Seeds\\|40\n");

    const QByteArray Columns = "<w:tblGrid>" + QByteArray("<w:gridCol/>").repeated(63) + "</w:tblGrid>";
    const QByteArray WideRow = "<w:tr>" + cell("", "<w:gridSpan w:val=\"63\"/>") + "</w:tr>";
    const QString Wide = write({.Body = word_paragraph("Budget") + "<w:tbl>" + Columns +
                                        WideRow.repeated(MAX_IMPORT_BLOCKS / 10) + "</w:tbl>"},
                               "wide.docx");
    EXPECT_EXIT(import_within_bounds(Wide), ::testing::ExitedWithCode(0), "read in [0-9]+ ms");

    const QByteArray MergedRow = "<w:tr>" + cell("", "<w:gridSpan w:val=\"63\"/><w:vMerge/>") + "</w:tr>";
    const auto merged_down = [&](qsizetype Rows, const QByteArray& Before) {
        return Before + word_paragraph("Budget") + "<w:tbl>" + Columns + "<w:tr>" +
               cell(word_paragraph("Total"), "<w:gridSpan w:val=\"63\"/><w:vMerge w:val=\"restart\"/>") + "</w:tr>" +
               MergedRow.repeated(Rows - 1) + "</w:tbl>";
    };
    const QString Merged = write({.Body = merged_down(MAX_IMPORT_BLOCKS - 1, {})}, "merged.docx");
    EXPECT_EXIT(import_within_bounds(Merged), ::testing::ExitedWithCode(0), "row: Total\\|\\|.*read in [0-9]+ ms");

    // A photograph above it, so that its text is not counted before its tree is built.
    const QString Long = write(
        {.Body = merged_down(MAX_IMPORT_BLOCKS + 18000, "<w:p>" + word_picture_run("rIdImg1", "914400") + "</w:p>"),
         .Media = {{"photo.png", png_bytes(40, 20)}}},
        "long.docx");
    EXPECT_LT(QFileInfo(Long).size(), 100 * 1024);
    EXPECT_EXIT(import_within_bounds(Long), ::testing::ExitedWithCode(0),
                "refused in [0-9]+ ms: This document has more than 60,000 paragraphs, table cells and pictures");
}

// Files no word processor writes are refused in words that say what is wrong with them: a
// table wider than Word allows, and elements nested deeper than any real document; a reason
// inside parentheses keeps no full stop of its own, and no advice to re-save is given where
// re-saving cannot help.
TEST_F(DocxImport, FilesNoWordProcessorWritesAreRefusedForWhatTheyAre) {
    const QByteArray Wide = "<w:tbl><w:tr>" + cell(word_paragraph("x")).repeated(64) + "</w:tr></w:tbl>";
    EXPECT_EQ(failure(write({.Body = word_paragraph("Budget") + Wide}, "wide.docx")),
              QStringLiteral("This Word file cannot be imported. A table in this document is wider than the 63 "
                             "columns a Word table can have. Split that table into narrower ones in the file, save "
                             "it and import it again."));

    // Tables in tables, ninety deep.
    const QByteArray Deep = QByteArray("<w:tbl><w:tr><w:tc>").repeated(90) + word_paragraph("Inside") +
                            QByteArray("</w:tc></w:tr></w:tbl>").repeated(90);
    const QString TooDeep = failure(write({.Body = Deep}, "deep.docx"));
    EXPECT_EQ(TooDeep,
              QStringLiteral("This Word file cannot be imported. The document part word/document.xml nests its "
                             "elements more than 256 levels deep, far deeper than a real document does. It may be "
                             "damaged, or made to harm programs that open it."));

    // A long document whose last paragraph wraps its words in links inside links: refused
    // the same way, never read by a reader that follows the links down one by one.
    const QByteArray Links = word_paragraph("Budget") + QByteArray("<w:p/>").repeated(MAX_IMPORT_BLOCKS + 1) + "<w:p>" +
                             QByteArray("<w:hyperlink>").repeated(300000) + "<w:r><w:t>deep</w:t></w:r>" +
                             QByteArray("</w:hyperlink>").repeated(300000) + "</w:p>";
    const QString Linked = write({.Body = Links}, "links.docx");
#if !defined(__SANITIZE_ADDRESS__)
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(import_within_bounds(Linked), ::testing::ExitedWithCode(0),
                "refused in [0-9]+ ms: This Word file cannot be imported. The document part word/document.xml nests");
#endif

    const QString Broken = write({.Body = word_paragraph("x")}, "broken.docx");
    {
        DocxPackage Package = DocxPackage::open(Broken);
        Package.write_part(QStringLiteral("word/document.xml"), "<w:document><w:body></w:document>");
        Package.save(Broken);
    }
    const QString NotXml = failure(Broken);
    EXPECT_TRUE(NotXml.startsWith(COULD_NOT_READ)) << NotXml.toStdString();
    for (const QString& Message : {TooDeep, NotXml}) {
        EXPECT_FALSE(Message.contains(u".)") || Message.contains(u"..")) << Message.toStdString();
    }
    EXPECT_FALSE(TooDeep.contains(u"re-save")) << TooDeep.toStdString();
}

// Markup no writer makes is bounded before the XML reader meets it, and a chain of styles
// is walked to a bound once per style: each file ends within the bounds, read or refused in
// words.
TEST_F(DocxImport, HostileMarkupAndStyleChainsEndFast) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address-space bound does not hold under the sanitizer";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // 50,000 styles, each based on the one before; the paragraphs use the last.
    QByteArray Chain = "<w:style w:type=\"paragraph\" w:styleId=\"S0\"><w:name w:val=\"S0\"/></w:style>";
    for (int Index = 1; Index < 50000; ++Index) {
        const QByteArray Id = "S" + QByteArray::number(Index);
        Chain += "<w:style w:type=\"paragraph\" w:styleId=\"" + Id + "\"><w:name w:val=\"" + Id +
                 "\"/><w:basedOn w:val=\"S" + QByteArray::number(Index - 1) + "\"/></w:style>";
    }
    const QByteArray Styled =
        "<w:p><w:pPr><w:pStyle w:val=\"S49999\"/></w:pPr><w:r><w:t>Styled words</w:t></w:r></w:p>";
    const QString Chained = write({.Body = Styled.repeated(2000), .Styles = Chain}, "chain.docx");
    EXPECT_EXIT(import_within_bounds(Chained), ::testing::ExitedWithCode(0), "read in [0-9]+ ms");

    QByteArray Attributes;
    for (int Index = 0; Index < 100000; ++Index) {
        Attributes += " a" + QByteArray::number(Index) + "=\"1\"";
    }
    const QString Overfull =
        write({.Body = word_paragraph("Budget") + "<w:p" + Attributes + "><w:r><w:t>x</w:t></w:r></w:p>"}, "tag.docx");
    EXPECT_EXIT(import_within_bounds(Overfull), ::testing::ExitedWithCode(0),
                "refused in [0-9]+ ms: This Word file cannot be imported. The document part word/document.xml holds a "
                "tag of more than 1,000 attributes, far more than a real document does.");

    QByteArray Declarations;
    for (int Index = 0; Index < 200000; ++Index) {
        const QByteArray Number = QByteArray::number(Index);
        Declarations += "<w:proofErr xmlns:n" + Number + "=\"urn:n" + Number + "\"/>";
    }
    const QString Declaring =
        write({.Body = word_paragraph("Budget") + "<w:p>" + Declarations + "<w:r><w:t>x</w:t></w:r></w:p>"},
              "namespaces.docx");
    EXPECT_EXIT(import_within_bounds(Declaring), ::testing::ExitedWithCode(0),
                "refused in [0-9]+ ms: This Word file cannot be imported. The document part word/document.xml declares "
                "more than 10,000 namespaces");
}
