// Shapes of Word files people outside the team write: Word's cover pages, diagrams, embedded
// worksheets, notes that hold tables, templates and macro-enabled documents, legal numbering.
// Each lands on the page, and the import's own count of the file's words finds none missing.

#include <gtest/gtest.h>
#include <optional>

#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "services/import/base/import_file_kind.h"
#include "services/import/docx/docx_proposal_importer.h"
#include "services/import/intake/import_pipeline.h"
#include "services/import/intake/import_word_check.h"
#include "tests/support/word_fixture.h"
#include "utils/html_entities.h"

using namespace proposal_import;

namespace {

class DocxOutsideShapes : public ::testing::Test {
protected:
    QTemporaryDir _folder;

    // The file's import, with the words of the file its page lacks as the import's own check
    // counts them (a failure of the case when there is any).
    ImportedProposal import(const WordFixture& Fixture, const QString& Name = QStringLiteral("fixture.docx")) {
        const QString Path = write_word_fixture(Fixture, _folder.filePath(Name));
        ImportedProposal Result = DocxProposalImporter(Path).load();
        static const QRegularExpression TAG(QStringLiteral("<[^>]*>"));
        const QString PageText = decode_html_entities(QString(Result.ContentHtml).replace(TAG, QStringLiteral(" ")));
        const std::optional<QStringList> Plain = plain_file_paragraphs(Path);
        EXPECT_TRUE(Plain.has_value());
        const WordShortfall Shortfall = word_shortfall(Plain.value_or(QStringList()), PageText);
        EXPECT_EQ(Shortfall.Missing, 0) << Shortfall.Examples.join(u'\n').toStdString() << "\n"
                                        << PageText.toStdString();
        return Result;
    }
    QStringList texts(const WordFixture& Fixture) {
        QStringList Out;
        for (const Block& Item : import(Fixture).Blocks) {
            Out << Item.Kind + u':' + Item.PlainText;
        }
        return Out;
    }
};

const QByteArray HEADING_STYLE =
    "<w:style w:type=\"paragraph\" w:styleId=\"Heading1\"><w:name w:val=\"heading 1\"/></w:style>";

// A content control as Word writes a document property on a cover page: its alias names it,
// and w:showingPlcHdr says whether it still shows its prompt (Showing "" leaves it out).
QByteArray control(const QByteArray& Alias, const QByteArray& Showing, const QByteArray& Text) {
    return "<w:sdt><w:sdtPr><w:alias w:val=\"" + Alias + "\"/><w:tag w:val=\"\"/>" + Showing +
           "<w:text/></w:sdtPr><w:sdtContent>" + word_paragraph(Text) + "</w:sdtContent></w:sdt>";
}

// A text box as Word writes one: a DrawingML shape as the choice, the same box in VML as the
// fallback, both holding Content.
QByteArray text_box(const QByteArray& Content) {
    return "<w:r><mc:AlternateContent><mc:Choice Requires=\"wps\"><w:drawing><wp:anchor><wp:extent cx=\"5486400\" "
           "cy=\"2743200\"/><wp:docPr id=\"1\" name=\"Text Box 1\"/><a:graphic><a:graphicData><wps:wsp><wps:txbx>"
           "<w:txbxContent>" +
           Content +
           "</w:txbxContent></wps:txbx></wps:wsp></a:graphicData></a:graphic></wp:anchor></w:drawing></mc:Choice>"
           "<mc:Fallback><w:pict><v:shape><v:textbox><w:txbxContent>" +
           Content + "</w:txbxContent></v:textbox></v:shape></w:pict></mc:Fallback></mc:AlternateContent></w:r>";
}

// Word's cover page: a building block of the cover-page gallery whose first paragraph anchors
// a text box of the document's title and subtitle controls, then a page break.
QByteArray cover_page(const QByteArray& Showing) {
    return "<w:sdt><w:sdtPr><w:id w:val=\"10\"/><w:docPartObj><w:docPartGallery w:val=\"Cover Pages\"/>"
           "<w:docPartUnique/></w:docPartObj></w:sdtPr><w:sdtContent><w:p>" +
           text_box(control("Title", Showing, "Clean Water for Dala") +
                    control("Subtitle", Showing, "A proposal to the Northbridge Foundation") +
                    word_paragraph("Prepared by Asha Trust")) +
           "</w:p><w:p><w:r><w:br w:type=\"page\"/></w:r></w:p></w:sdtContent></w:sdt>";
}

}  // namespace

// The cover page opens the page with its title and subtitle, each once; each control is one
// form field, and one that says it shows no prompt holds the writer's words.
TEST_F(DocxOutsideShapes, WordsCoverPageOpensThePageWithItsTitleAndSubtitle) {
    const QByteArray Body = word_paragraph("Summary", "<w:pStyle w:val=\"Heading1\"/>") +
                            word_paragraph("Wells for 4,200 people in three villages.");
    const ImportedProposal Result =
        import({.Body = cover_page("<w:showingPlcHdr w:val=\"0\"/>") + Body, .Styles = HEADING_STYLE});
    QStringList Landed;
    for (const Block& Item : Result.Blocks) {
        Landed << Item.Kind + u':' + Item.PlainText;
    }
    EXPECT_EQ(Landed,
              QStringList({"paragraph:Clean Water for Dala", "paragraph:A proposal to the Northbridge Foundation",
                           "paragraph:Prepared by Asha Trust", "heading:Summary",
                           "paragraph:Wells for 4,200 people in three villages."}));
    // The title control names the proposal when the file's properties give no title.
    EXPECT_EQ(Result.Title, QStringLiteral("Clean Water for Dala"));
    QStringList Fields;
    for (const FormField& Field : Result.FormFields) {
        Fields << Field.Label + u'=' + Field.Value + u'|' + Field.Placeholder;
    }
    EXPECT_EQ(Fields,
              QStringList({"=Clean Water for DalaA proposal to the Northbridge FoundationPrepared by Asha Trust|",
                           "Title=Clean Water for Dala|", "Subtitle=A proposal to the Northbridge Foundation|"}));

    // A control that shows its prompt, marked so bare or switched on, holds no value.
    for (const QByteArray& Showing :
         {QByteArray("<w:showingPlcHdr/>"), QByteArray("<w:showingPlcHdr w:val=\"true\"/>")}) {
        const ImportedProposal Prompting =
            import({.Body = cover_page(Showing) + Body, .Styles = HEADING_STYLE}, "prompting.docx");
        ASSERT_EQ(Prompting.FormFields.size(), 3) << Showing.constData();
        EXPECT_EQ(Prompting.FormFields[1].Value, QString());
        EXPECT_EQ(Prompting.FormFields[1].Placeholder, QStringLiteral("Clean Water for Dala"));
    }
}

// A proposal whose cover page and budget cells are controls the writer filled in (each says
// it shows no prompt) is the writer's proposal, not a donor's form to fill.
TEST_F(DocxOutsideShapes, FilledControlsMakeNoDonorsForm) {
    const QByteArray Filled = "<w:showingPlcHdr w:val=\"0\"/>";
    const auto budget_cell = [&](const QByteArray& Figure) {
        return "<w:tc><w:sdt><w:sdtPr><w:alias w:val=\"Amount\"/>" + Filled + "</w:sdtPr><w:sdtContent>" +
               word_paragraph(Figure) + "</w:sdtContent></w:sdt></w:tc>";
    };
    const QByteArray Prose = word_paragraph(
        "The trust has dug and kept wells in the valley since 2009, and each village keeps a committee that counts "
        "the working pumps every month and reports to the district water office.");
    const QByteArray Body = cover_page(Filled) + word_paragraph("Summary", "<w:pStyle w:val=\"Heading1\"/>") +
                            Prose.repeated(10) + word_paragraph("Budget", "<w:pStyle w:val=\"Heading1\"/>") +
                            "<w:tbl><w:tr><w:tc>" + word_paragraph("Pumps") + "</w:tc>" + budget_cell("12,000") +
                            "</w:tr><w:tr><w:tc>" + word_paragraph("Training") + "</w:tc>" + budget_cell("3,500") +
                            "</w:tr></w:tbl>";
    const QString Path =
        write_word_fixture({.Body = Body, .Styles = HEADING_STYLE}, _folder.filePath(QStringLiteral("filled.docx")));
    const ImportAnalysis Analysis = analyse_import(Path);
    EXPECT_EQ(Analysis.Classification.Kind, KIND_PROPOSAL) << Analysis.Classification.Description.toStdString();
    EXPECT_EQ(Analysis.Classification.signal(QStringLiteral("form_fields")), 0);
}

namespace {

const QByteArray DIAGRAM_NS = "http://schemas.openxmlformats.org/drawingml/2006/diagram";

// A diagram point of the given type ("" for a node of the writer's) holding Paragraphs.
QByteArray diagram_point(const QByteArray& Type, const QList<QByteArray>& Paragraphs) {
    QByteArray Text;
    for (const QByteArray& Paragraph : Paragraphs) {
        Text += Paragraph.isEmpty() ? QByteArray("<a:p><a:endParaRPr lang=\"en-GB\"/></a:p>")
                                    : "<a:p><a:r><a:rPr lang=\"en-GB\"/><a:t>" + Paragraph + "</a:t></a:r></a:p>";
    }
    return "<dgm:pt modelId=\"{" + QByteArray::number(qHash(Text)) + "}\"" +
           (Type.isEmpty() ? QByteArray() : " type=\"" + Type + "\"") +
           "><dgm:prSet phldrT=\"[Text]\"/><dgm:spPr/><dgm:t><a:bodyPr/><a:lstStyle/>" + Text + "</dgm:t></dgm:pt>";
}

}  // namespace

// A diagram's words (SmartArt) land where it stands, a paragraph for each of its paragraphs,
// its prompts and the connections between its points left out.
TEST_F(DocxOutsideShapes, ADiagramsWordsLandWhereItStands) {
    const QByteArray Data = "<?xml version=\"1.0\"?><dgm:dataModel xmlns:dgm=\"" + DIAGRAM_NS +
                            "\" xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><dgm:ptLst>" +
                            diagram_point("doc", {""}) + diagram_point("", {"Wells dug"}) +
                            diagram_point("parTrans", {""}) + diagram_point("sibTrans", {""}) +
                            diagram_point("", {"Committees trained", "in every village"}) + diagram_point("pres", {}) +
                            "</dgm:ptLst><dgm:cxnLst/></dgm:dataModel>";
    const QByteArray Diagram =
        "<w:p><w:r><w:drawing><wp:inline><wp:extent cx=\"5486400\" cy=\"3200400\"/><wp:docPr id=\"3\" "
        "name=\"Diagram 3\"/><a:graphic><a:graphicData uri=\"" +
        DIAGRAM_NS + "\"><dgm:relIds xmlns:dgm=\"" + DIAGRAM_NS +
        "\" r:dm=\"rIdDm\" r:lo=\"rIdLo\" r:qs=\"rIdQs\" r:cs=\"rIdCs\"/></a:graphicData></a:graphic></wp:inline>"
        "</w:drawing></w:r></w:p>";
    const WordFixture Fixture{
        .Body = word_paragraph("Our theory of change") + Diagram + word_paragraph("After the diagram"),
        .ExtraRelationships =
            "<Relationship Id=\"rIdDm\" "
            "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/diagramData\" "
            "Target=\"diagrams/data1.xml\"/>",
        .ExtraParts = {{QStringLiteral("word/diagrams/data1.xml"), Data}}};
    EXPECT_EQ(texts(Fixture),
              QStringList({"paragraph:Our theory of change", "paragraph:Wells dug", "paragraph:Committees trained",
                           "paragraph:in every village", "paragraph:After the diagram"}));
}

// The shapes of a drawing canvas as Word 2007 saved it (a locked canvas) land their words
// where the canvas stands, a paragraph for each of their paragraphs, once.
TEST_F(DocxOutsideShapes, ADrawingCanvasesShapesLandTheirWords) {
    const auto shape = [](const QByteArray& Paragraphs) {
        return "<a:sp><a:nvSpPr><a:cNvPr id=\"2\" name=\"Box\"/><a:cNvSpPr/></a:nvSpPr><a:spPr/><a:txSp><a:txBody>"
               "<a:bodyPr/><a:lstStyle/>" +
               Paragraphs + "</a:txBody><a:useSpRect/></a:txSp></a:sp>";
    };
    const auto line = [](const QByteArray& Text) {
        return "<a:p><a:pPr algn=\"ctr\"/><a:r><a:rPr lang=\"en-US\" b=\"1\"/><a:t>" + Text + "</a:t></a:r></a:p>";
    };
    const QByteArray Canvas =
        "<w:p><w:r><w:drawing><wp:inline><wp:extent cx=\"5486400\" cy=\"3200400\"/><wp:docPr id=\"4\" "
        "name=\"Canvas 4\"/><a:graphic><a:graphicData "
        "uri=\"http://schemas.openxmlformats.org/drawingml/2006/lockedCanvas\"><lc:lockedCanvas "
        "xmlns:lc=\"http://schemas.openxmlformats.org/drawingml/2006/lockedCanvas\"><a:nvGrpSpPr><a:cNvPr id=\"0\" "
        "name=\"\"/><a:cNvGrpSpPr/></a:nvGrpSpPr><a:grpSpPr/>" +
        shape(line("System Support")) +
        "<a:grpSp><a:nvGrpSpPr><a:cNvPr id=\"5\" name=\"Group\"/><a:cNvGrpSpPr/>"
        "</a:nvGrpSpPr><a:grpSpPr/>" +
        shape(line("Open XML File Format") + line("High Level API")) +
        "</a:grpSp><a:sp><a:nvSpPr><a:cNvPr id=\"6\" "
        "name=\"Arrow\"/><a:cNvSpPr/></a:nvSpPr><a:spPr/></a:sp></lc:lockedCanvas></a:graphicData></a:graphic>"
        "</wp:inline></w:drawing></w:r></w:p>";
    EXPECT_EQ(texts({.Body = word_paragraph("How the parts fit") + Canvas + word_paragraph("After the canvas")}),
              QStringList({"paragraph:How the parts fit", "paragraph:System Support", "paragraph:Open XML File Format",
                           "paragraph:High Level API", "paragraph:After the canvas"}));
}

// A note lands with every word it holds: a table's cells, a control's and a text box's
// paragraphs, each once.
TEST_F(DocxOutsideShapes, ANoteKeepsItsTablesAndControls) {
    const QByteArray Note = "<w:footnote w:id=\"1\">" + word_paragraph("Costs by year:") + "<w:tbl><w:tr><w:tc>" +
                            word_paragraph("2025") + "</w:tc><w:tc>" + word_paragraph("EUR 4,000") +
                            "</w:tc></w:tr></w:tbl><w:sdt><w:sdtContent>" + word_paragraph("Source: district office") +
                            "</w:sdtContent></w:sdt><w:p>" + text_box(word_paragraph("Checked in 2024")) +
                            "</w:p></w:footnote>";
    const QByteArray Endnote = "<w:endnote w:id=\"2\"><w:tbl><w:tr><w:tc>" +
                               word_paragraph("This is endnote text in a table") + "</w:tc></w:tr></w:tbl></w:endnote>";
    EXPECT_EQ(texts({.Body = "<w:p><w:r><w:t>Pumps</w:t></w:r><w:r><w:footnoteReference w:id=\"1\"/></w:r>"
                             "<w:r><w:t xml:space=\"preserve\"> and wells</w:t></w:r><w:r><w:endnoteReference "
                             "w:id=\"2\"/></w:r></w:p>",
                     .Footnotes = Note,
                     .Endnotes = Endnote}),
              QStringList({"paragraph:Pumps [1] and wells [2]",
                           "paragraph:Note 1: Costs by year: 2025 EUR 4,000 Source: district office Checked in 2024",
                           "paragraph:Note 2: This is endnote text in a table"}));
}

namespace {

QByteArray little_endian(quint32 Value) {
    QByteArray Bytes;
    for (int Shift = 0; Shift < 32; Shift += 8) {
        Bytes += char((Value >> Shift) & 0xFF);
    }
    return Bytes;
}

// A text an enhanced metafile draws at (X, Y), as Word's picture of a worksheet holds its
// cells; Options 0x10 draws glyph numbers, no characters. Bounds, when given, is the box it
// is drawn in: right and bottom.
QByteArray metafile_text(qint32 X, qint32 Y, const QString& Text, quint32 Options = 0,
                         std::optional<std::pair<qint32, qint32>> Bounds = std::nullopt) {
    QByteArray Characters;
    for (const QChar Each : Text) {
        Characters += char(Each.unicode() & 0xFF);
        Characters += char(Each.unicode() >> 8);
    }
    Characters.append((4 - Characters.size() % 4) % 4, '\0');
    const QByteArray Box = Bounds ? little_endian(quint32(X)) + little_endian(quint32(Y)) +
                                        little_endian(quint32(Bounds->first)) + little_endian(quint32(Bounds->second))
                                  : QByteArray(16, '\0');
    return little_endian(84) + little_endian(76 + Characters.size()) + Box + little_endian(1) + QByteArray(8, '\0') +
           little_endian(quint32(X)) + little_endian(quint32(Y)) + little_endian(Text.size()) + little_endian(76) +
           little_endian(Options) + QByteArray(20, '\0') + Characters;
}

QByteArray metafile(const QByteArray& Records) {
    return little_endian(1) + little_endian(108) + QByteArray(32, '\0') + little_endian(0x464D4520) +
           QByteArray(64, '\0') + Records + little_endian(14) + little_endian(20) + QByteArray(12, '\0');
}

}  // namespace

// An embedded worksheet whose picture cannot be read stands as a frame named for what it is,
// and the words its picture draws (the cells as Word shows them) follow it, a line a row.
TEST_F(DocxOutsideShapes, AnEmbeddedObjectIsNamedForWhatItIs) {
    const auto object = [](const QByteArray& ProgId) {
        return "<w:p><w:r><w:object w:dxaOrig=\"7200\" w:dyaOrig=\"2880\"><v:shape id=\"_x0000_i1025\" "
               "style=\"width:360pt;height:144pt\" o:ole=\"\"><v:imagedata r:id=\"rIdImg1\" o:title=\"\"/></v:shape>"
               "<o:OLEObject Type=\"Embed\" ProgID=\"" +
               ProgId +
               "\" ShapeID=\"_x0000_i1025\" DrawAspect=\"Content\" ObjectID=\"_1\" r:id=\"rIdOle\"/>"
               "</w:object></w:r></w:p>";
    };
    const QByteArray Cells =
        metafile(metafile_text(900, 40, QStringLiteral("12,000")) + metafile_text(10, 20, QStringLiteral("Item")) +
                 metafile_text(900, 20, QStringLiteral("Cost (EUR)")) + metafile_text(10, 40, QStringLiteral("Pumps")) +
                 metafile_text(10, 60, QStringLiteral("\u0013\u0027"), 0x10));
    const struct {
        QByteArray ProgId;
        QByteArray Picture;
        QString Warning;
        QStringList Lines;
    } Cases[] = {
        {"Excel.Sheet.12",
         Cells,
         QStringLiteral(
             "An embedded Excel worksheet is shown as an empty frame: the picture Word keeps of it could not "
             "be read. Open the original file to see it."),
         {"Item\tCost (EUR)", "Pumps\t12,000"}},
        {"Equation.3",
         QByteArray("\x01\x00\x00\x00\x6c\x00\x00\x00", 8),
         QStringLiteral("An embedded equation is shown as an empty frame: the picture Word keeps of it could not be "
                        "read. Open the original file to see it."),
         {}},
        {"Acme.Thing",
         metafile({}),
         QStringLiteral(
             "An embedded object is shown as an empty frame: the picture Word keeps of it could not be read. "
             "Open the original file to see it."),
         {}},
    };
    for (const auto& Case : Cases) {
        const ImportedProposal Result = import({.Body = word_paragraph("Budget by year") + object(Case.ProgId),
                                                .Media = {{QStringLiteral("image1.emf"), Case.Picture}}},
                                               QString::fromLatin1(Case.ProgId) + QStringLiteral(".docx"));
        ASSERT_EQ(Result.Blocks.size(), 2 + Case.Lines.size()) << Case.ProgId.constData();
        EXPECT_EQ(Result.Blocks[1].Kind, QStringLiteral("image"));
        QStringList Lines;
        for (qsizetype Index = 2; Index < Result.Blocks.size(); ++Index) {
            Lines << Result.Blocks[Index].PlainText;
        }
        EXPECT_EQ(Lines, Case.Lines);
        EXPECT_TRUE(Result.Warnings.contains(Case.Warning)) << Result.Warnings.join(u'\n').toStdString();
        EXPECT_FALSE(Result.Warnings.contains(PICTURE_UNREADABLE_WARNING));
    }
}

// An icon's caption as Windows draws it: wrapped inside a character drawn as two halves
// (an emoji), its fallback face a unit higher than its words, each piece a record of its own.
// The character stays whole on its line and the pieces that touch stay one word: the halves
// had landed apart, each as a character no one can read.
TEST(EmfText, ACaptionsPiecesAreReadAsItsLinesShowThem) {
    const QString EMOJI = QString::fromUcs4(U"\U0001F596");
    const QByteArray Caption = metafile(metafile_text(3, 43, QStringLiteral("約翰的測試文件"), 0, {{114, 57}}) +
                                        metafile_text(115, 42, EMOJI.left(1), 0, {{122, 58}}) +
                                        metafile_text(45, 59, EMOJI.mid(1), 0, {{52, 75}}) +
                                        metafile_text(53, 59, QStringLiteral("."), 0, {{55, 75}}) +
                                        metafile_text(56, 59, QStringLiteral("msg"), 0, {{80, 75}}));
    EXPECT_EQ(_emf_text_lines(Caption),
              QStringList({QStringLiteral("約翰的測試文件") + EMOJI, QStringLiteral(".msg")}));
}

// A Word template (donors send .dotx) and a macro-enabled document or template are read as the
// documents they are; their macros are never run.
TEST_F(DocxOutsideShapes, TemplatesAndMacroEnabledDocumentsAreRead) {
    const struct {
        const char* Name;
        const char* Type;
        bool HasMacros;
    } Files[] = {
        {"form.dotx", "application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml", false},
        {"macros.docm", "application/vnd.ms-word.document.macroEnabled.main+xml", true},
        {"macros.dotm", "application/vnd.ms-word.template.macroEnabledTemplate.main+xml", true},
    };
    for (const auto& File : Files) {
        WordFixture Fixture{.Body = word_paragraph("Applicant name:") + word_paragraph("Project summary"),
                            .MainPart = QStringLiteral("word/main.xml"),
                            .MainContentType = QString::fromLatin1(File.Type)};
        if (File.HasMacros) {
            Fixture.ExtraRelationships =
                "<Relationship Id=\"rIdVba\" "
                "Type=\"http://schemas.microsoft.com/office/2006/relationships/vbaProject\" "
                "Target=\"vbaProject.bin\"/>";
            Fixture.ExtraParts = {{QStringLiteral("word/vbaProject.bin"), QByteArray("\xd0\xcf\x11\xe0")}};
        }
        const ImportedProposal Result = import(Fixture, QString::fromLatin1(File.Name));
        ASSERT_EQ(Result.Blocks.size(), 2) << File.Name;
        EXPECT_EQ(Result.Blocks[0].PlainText, QStringLiteral("Applicant name:"));
        EXPECT_EQ(Result.Warnings.contains(QStringLiteral("The file holds macros: none of them was run, and they are "
                                                          "not part of the new document.")),
                  File.HasMacros)
            << File.Name;
        const FileCheck Check = check_import_file(_folder.filePath(QString::fromLatin1(File.Name)));
        EXPECT_TRUE(Check.IsAccepted) << File.Name << " " << Check.Message.toStdString();
        EXPECT_EQ(Check.Kind, KIND_DOCX);
        EXPECT_TRUE(SUPPORTED_IMPORT_EXTENSIONS.contains(u'.' + QFileInfo(QString::fromLatin1(File.Name)).suffix()));
    }
}

// Legal numbering draws the counts of every level as Arabic numerals: Word's "Section 1.01"
// under "Article I", not "Section I.01".
TEST_F(DocxOutsideShapes, LegalNumberingDrawsArabicNumerals) {
    const QByteArray Numbering =
        "<w:abstractNum w:abstractNumId=\"0\"><w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/><w:numFmt "
        "w:val=\"upperRoman\"/><w:lvlText w:val=\"Article %1.\"/></w:lvl><w:lvl w:ilvl=\"1\"><w:start w:val=\"1\"/>"
        "<w:isLgl/><w:numFmt w:val=\"decimalZero\"/><w:lvlText w:val=\"Section %1.%2\"/></w:lvl><w:lvl w:ilvl=\"2\">"
        "<w:start w:val=\"1\"/><w:isLgl w:val=\"0\"/><w:numFmt w:val=\"lowerLetter\"/><w:lvlText w:val=\"%1.%3)\"/>"
        "</w:lvl></w:abstractNum><w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num>";
    const QByteArray Styles =
        HEADING_STYLE +
        "<w:style w:type=\"paragraph\" w:styleId=\"Heading2\"><w:name w:val=\"heading 2\"/></w:style>"
        "<w:style w:type=\"paragraph\" w:styleId=\"Heading3\"><w:name w:val=\"heading 3\"/></w:style>";
    const auto numbered = [](const QByteArray& Style, int Level, const QByteArray& Text) {
        return word_paragraph(Text, "<w:pStyle w:val=\"" + Style + "\"/><w:numPr><w:ilvl w:val=\"" +
                                        QByteArray::number(Level) + "\"/><w:numId w:val=\"1\"/></w:numPr>");
    };
    const QByteArray Body = numbered("Heading1", 0, "Definitions") + numbered("Heading2", 1, "Terms") +
                            numbered("Heading2", 1, "Parties") + numbered("Heading3", 2, "Lead applicant") +
                            numbered("Heading1", 0, "Obligations") + numbered("Heading2", 1, "Reporting");
    QStringList Headings;
    for (const Block& Item : import({.Body = Body, .Styles = Styles, .Numbering = Numbering}).Blocks) {
        Headings << Item.PlainText;
    }
    EXPECT_EQ(Headings, QStringList({"Article I. Definitions", "Section 1.01 Terms", "Section 1.02 Parties",
                                     "I.a) Lead applicant", "Article II. Obligations", "Section 2.01 Reporting"}));
}
