// What a Word file holds beside its running paragraphs: notes, shapes with text, pictures
// drawn the old way, and packages laid out other than Word lays them out.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "services/import/docx/docx_proposal_importer.h"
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
}
