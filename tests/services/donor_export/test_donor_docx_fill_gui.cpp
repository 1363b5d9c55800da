#include <gtest/gtest.h>
#include <libxml/tree.h>
#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QStandardPaths>
#include <iostream>

#include "services/donor_export/donor_exporters.h"
#include "services/donor_export/donor_read_back.h"
#include "services/donor_export/donor_template_exporter.h"
#include "services/import/docx/proposal_import.h"
#include "services/package/docx_package.h"
#include "tests/support/external_tool.h"
#include "tests/support/temp_home.h"
#include "tests/support/word_fixture.h"

namespace {

class DonorDocxFill : public TempHomeTest {
protected:
    void SetUp() override {
        TempHomeTest::SetUp();
        _source = home() + "/template.docx";
        DocxPackage::from_folder(TALLOWMERE_TEST_DATA_DIR "/donor_template/small_template").save(_source);
        _output = home() + "/out.docx";
    }

    static Proposal proposal_with(const QStringList& Headings, const QString& Html) {
        QStringList Items;
        for (qsizetype Index = 0; Index < Headings.size(); ++Index) {
            Items.append(
                QStringLiteral(R"({"source_id": "s%1", "heading": "%2"})").arg(Index + 1).arg(Headings[Index]));
        }
        Proposal Item;
        Item.ImportPlanJson = QStringLiteral(R"({"kind": "template", "items": [%1]})").arg(Items.join(", "));
        Item.ContentHtml = Html;
        return Item;
    }

    static QString section(const QString& Id, const QString& Heading, const QString& BeforeSlot,
                           const QStringList& Answer) {
        QString Html =
            QStringLiteral("<h1><a name=\"tm-sec-%1\">%2</a></h1>%3<p><a name=\"tm-slot-%1--1\">\u200B</a></p>")
                .arg(Id, Heading, BeforeSlot);
        for (const QString& Paragraph : Answer) {
            Html += "<p>" + Paragraph + "</p>";
        }
        return Html;
    }

    // Each body element of the written file, as "p:text" (with "+" inside a control),
    // "tbl" or "sectPr".
    QStringList written_body() const {
        const DocxPackage Package = DocxPackage::open(_output);
        const XmlDocument Doc = parse_package_xml(Package.read_part("word/document.xml"), "document");
        xmlNode* Body = xmlDocGetRootElement(Doc.get())->children;
        while (Body && Body->type != XML_ELEMENT_NODE) {
            Body = Body->next;
        }
        QStringList Items;
        for (const auto& [Element, InControl] : proposal_import::_docx_body_children(Body)) {
            const QString Name = QString::fromUtf8(reinterpret_cast<const char*>(Element->name));
            xmlChar* Content = xmlNodeGetContent(Element);
            Items.append(Name + (InControl ? "+" : "") +
                         (Name == "p" ? ":" + QString::fromUtf8(reinterpret_cast<const char*>(Content)) : ""));
            xmlFree(Content);
        }
        return Items;
    }

    QString _source, _output;
};

const QString EDITOR_HTML = QStringLiteral("<p>Cover</p>") +
                            QStringLiteral(
                                "<h1><a name=\"tm-sec-s1\">Summary</a></h1><p>Organisation: Asha Trust</p>"
                                "<p><a name=\"tm-slot-s1--1\">\u200B</a></p><p>We train farmers.</p>"
                                "<p>Second paragraph.</p>") +
                            QStringLiteral(
                                "<h1><a name=\"tm-sec-s2\">Budget</a></h1><table><tr><td>a</td><td>b</td></tr>"
                                "<tr><td>Span value</td><td>second</td></tr><tr><td>Nested</td><td>Cost 2</td>"
                                "</tr><tr><td>x</td><td>ignored</td></tr><tr><td>Logo</td><td>Cost 3</td></tr></table>"
                                "<p><a name=\"tm-slot-s2--1\">\u200BBudget answer.</a></p>") +
                            QStringLiteral(
                                "<h1><a name=\"tm-sec-s3\">Budget</a></h1>"
                                "<p><a name=\"tm-slot-s3--1\">\u200B</a></p><p>Second budget answer.</p>");

}  // namespace

TEST_F(DonorDocxFill, AnswersGoUnderTheirQuestions) {
    const Proposal Item = proposal_with({"1. Summary", "Budget", "Budget"}, EDITOR_HTML);
    EXPECT_EQ(fill_docx_template(_source, _output, Item), QStringList());
    // The donor's own lines stay, in italics or not, worded as an instruction or a limit:
    // only the placeholder goes, and the answers take its place and its look.
    EXPECT_EQ(written_body(),
              QStringList({"p:Call for proposals 2027", "p:1. Summary", "p:Tell us in brief now",
                           "p:Organisation: Asha Trust", "p:We train farmers.", "p:Second paragraph.", "p:", "p:Budget",
                           "p:Costs paid", "p:Costs paid", "p:Maximum 200 words", "tbl", "p:Budget answer.",
                           "p+:Budget", "p+:Second budget answer.", "sectPr"}));

    const DocxPackage Written = DocxPackage::open(_output);
    const DocxPackage Original = DocxPackage::open(_source);
    EXPECT_EQ(Written.read_part("word/styles.xml"), Original.read_part("word/styles.xml"));
    const QString Xml = QString::fromUtf8(Written.read_part("word/document.xml"));
    // the root keeps its namespace declarations, including the ignorable one
    EXPECT_TRUE(Xml.contains("xmlns:w14=")) << Xml.toStdString();
    // answers take the placeholder's paragraph properties, without its numbering or run look
    EXPECT_EQ(Xml.count("<w:pStyle w:val=\"Answer\"/>"), 2);
    EXPECT_EQ(Xml.count("<w:numPr>"), 0);
    EXPECT_EQ(Xml.count("808080"), 0);
    // the label keeps its first run; the later runs are emptied
    EXPECT_TRUE(Xml.contains("<w:r><w:t>Organisation: Asha Trust</w:t></w:r><w:r/><w:r/>")) << Xml.toStdString();
    // cells: the span filled once, the nested table kept, the merge filled at its start
    EXPECT_TRUE(Xml.contains("<w:gridSpan w:val=\"2\"/></w:tcPr><w:p><w:r><w:t>Span value</w:t>"));
    EXPECT_FALSE(Xml.contains("second"));
    EXPECT_FALSE(Xml.contains("Nested"));
    EXPECT_TRUE(Xml.contains("<w:tbl><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl>"));
    EXPECT_TRUE(Xml.contains("<w:vMerge w:val=\"restart\"/></w:tcPr><w:p><w:r><w:t>Cost 2</w:t>"));
    EXPECT_FALSE(Xml.contains("ignored"));
    // a cell holding only a picture keeps it; its empty neighbour is filled
    EXPECT_TRUE(Xml.contains("<w:tc><w:p><w:r><w:drawing/></w:r></w:p></w:tc><w:tc><w:p><w:r><w:t>Cost 3</w:t>"));
    EXPECT_FALSE(Xml.contains("Logo"));
}

// A donor's form sent as a Word template or a macro-enabled file is answered as a document:
// the written .docx is typed as one and carries no macros.
TEST_F(DonorDocxFill, ATemplateOrMacroEnabledFormIsWrittenAsADocument) {
    for (const char* Type : {"application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml",
                             "application/vnd.ms-word.document.macroEnabled.main+xml"}) {
        {
            DocxPackage Source = DocxPackage::from_folder(TALLOWMERE_TEST_DATA_DIR "/donor_template/small_template");
            Source.write_part("[Content_Types].xml",
                              Source.read_part("[Content_Types].xml")
                                  .replace("application/vnd.openxmlformats-officedocument.wordprocessingml.document."
                                           "main+xml",
                                           Type));
            Source.add_related_part("word/document.xml", "word/vbaProject.bin", "\xd0\xcf\x11\xe0",
                                    "application/vnd.ms-office.vbaProject",
                                    "http://schemas.microsoft.com/office/2006/relationships/vbaProject");
            Source.save(_source);
        }
        const Proposal Item = proposal_with({"1. Summary", "Budget", "Budget"}, EDITOR_HTML);
        EXPECT_EQ(fill_docx_template(_source, _output, Item), QStringList()) << Type;
        const DocxPackage Written = DocxPackage::open(_output);
        const QByteArray Types = Written.read_part("[Content_Types].xml");
        EXPECT_TRUE(Types.contains(
            "\"/word/document.xml\" "
            "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\""))
            << Types.constData();
        EXPECT_FALSE(Types.contains(Type)) << Types.constData();
        for (const PackageRelationship& Each : Written.relationships("word/document.xml")) {
            EXPECT_FALSE(Each.Type.endsWith("/vbaProject")) << Type;
        }
        EXPECT_TRUE(written_body().contains("p:We train farmers.")) << Type;
    }
}

// A "delete this" note that ends a section of the file (a landscape budget page after it) and
// a placeholder that carries the page break go as text; the break and the section end stay,
// once each: the answers written in the placeholder's look carry neither.
TEST_F(DonorDocxFill, RemovedLinesLeaveTheDonorsPageAndSectionBreaks) {
    DocxPackage Source = DocxPackage::open(_source);
    QString Xml = QString::fromUtf8(Source.read_part("word/document.xml"));
    Xml.replace(QStringLiteral("<w:p><w:r><w:rPr><w:i/></w:rPr><w:t>Tell us in brief"),
                QStringLiteral("<w:p><w:pPr><w:sectPr><w:pgSz w:w=\"16838\" w:h=\"11906\" w:orient=\"landscape\"/>"
                               "</w:sectPr></w:pPr><w:r><w:rPr><w:i/></w:rPr><w:t>Tell us in brief"));
    Xml.replace(QStringLiteral("Tell us in brief</w:t></w:r><w:r><w:t> now"),
                QStringLiteral("Delete this note</w:t></w:r><w:r><w:t> before you send the form"));
    Xml.replace(QStringLiteral("<w:t>[Insert summary here]</w:t></w:r>"),
                QStringLiteral("<w:t>[Insert summary here]</w:t></w:r><w:r><w:br w:type=\"page\"/></w:r>"));
    Source.write_part("word/document.xml", Xml.toUtf8());
    Source.save(_source);
    const Proposal Item = proposal_with({"1. Summary", "Budget", "Budget"}, EDITOR_HTML);
    EXPECT_EQ(fill_docx_template(_source, _output, Item), QStringList());
    const QString Written = QString::fromUtf8(DocxPackage::open(_output).read_part("word/document.xml"));
    EXPECT_FALSE(Written.contains(QStringLiteral("Delete this note")));
    EXPECT_FALSE(Written.contains(QStringLiteral("[Insert summary here]")));
    EXPECT_EQ(Written.count(QStringLiteral("w:orient=\"landscape\"")), 1) << Written.toStdString();
    EXPECT_EQ(Written.count(QStringLiteral("<w:br w:type=\"page\"/>")), 1) << Written.toStdString();
    EXPECT_TRUE(Written.contains(QStringLiteral("We train farmers.")));
}

// A value typed into an empty cell keeps the cell's paragraph style and alignment, and takes
// the look of its paragraph mark.
TEST_F(DonorDocxFill, ACellsValueKeepsTheCellsParagraphLook) {
    DocxPackage Source = DocxPackage::open(_source);
    QString Xml = QString::fromUtf8(Source.read_part("word/document.xml"));
    Xml.replace(QStringLiteral("<w:gridSpan w:val=\"2\"/></w:tcPr><w:p/>"),
                QStringLiteral("<w:gridSpan w:val=\"2\"/></w:tcPr><w:p><w:pPr><w:pStyle w:val=\"TableContents\"/>"
                               "<w:jc w:val=\"center\"/><w:rPr><w:sz w:val=\"20\"/></w:rPr></w:pPr></w:p>"));
    Source.write_part("word/document.xml", Xml.toUtf8());
    Source.save(_source);
    EXPECT_EQ(fill_docx_template(_source, _output, proposal_with({"1. Summary", "Budget", "Budget"}, EDITOR_HTML)),
              QStringList());
    const QString Written = QString::fromUtf8(DocxPackage::open(_output).read_part("word/document.xml"));
    const qsizetype Value = Written.indexOf(QStringLiteral("<w:sz w:val=\"20\"/></w:rPr><w:t>Span value</w:t>"));
    const qsizetype Look = Written.indexOf(QStringLiteral(
        "<w:pStyle w:val=\"TableContents\"/><w:jc w:val=\"center\"/><w:rPr><w:sz w:val=\"20\"/></w:rPr></w:pPr><w:r>"));
    EXPECT_GT(Value, Look) << Written.toStdString();
    EXPECT_GE(Look, 0) << Written.toStdString();
}

TEST_F(DonorDocxFill, AnswersWithoutAPlaceAreNamedAndTheRestStillGoIn) {
    // The second question is not in the donor's file and the last section is the editor's
    // own: the third question is still found, and the answers of the other two are named.
    const Proposal Item = proposal_with({"1. Summary", "Not in the template at all", "Budget"},
                                        EDITOR_HTML + section("s9", "Extra", "", {"Only in the editor."}));
    QStringList Unplaced;
    EXPECT_EQ(fill_docx_template(_source, _output, Item, &Unplaced), QStringList());
    ASSERT_EQ(Unplaced.size(), 12) << Unplaced.join(" / ").toStdString();
    EXPECT_EQ(Unplaced.first(), "\u201CBudget answer.\u201D under Not in the template at all");
    EXPECT_EQ(Unplaced[1], "\u201Ca\u201D under Not in the template at all");
    EXPECT_EQ(Unplaced.last(), "\u201COnly in the editor.\u201D");
    EXPECT_TRUE(written_body().contains("p+:Second budget answer."));
    EXPECT_EQ(unplaced_message(Unplaced.mid(0, 2)),
              "2 answers could not be placed: \u201CBudget answer.\u201D under Not in the template at all; "
              "\u201Ca\u201D under Not in the template at all");
}

TEST_F(DonorDocxFill, LinesTypedBesideTheDonorsOwnGoUnderTheQuestion) {
    // No answer slot: the typed line among the donor's lines is the answer; the donor's own
    // label line and the filled label are not written twice.
    const Proposal Item =
        proposal_with({"1. Summary", "Budget", "Budget"},
                      QStringLiteral("<h1><a name=\"tm-sec-s1\">Summary</a></h1><p>Organisation: Asha Trust</p>"
                                     "<p>We keep seed for twelve villages.</p>"));
    QStringList Unplaced;
    EXPECT_EQ(fill_docx_template(_source, _output, Item, &Unplaced), QStringList());
    EXPECT_EQ(Unplaced, QStringList());
    const QStringList Body = written_body();
    EXPECT_EQ(Body.mid(0, 5), QStringList({"p:Call for proposals 2027", "p:1. Summary", "p:Tell us in brief now",
                                           "p:Organisation: Asha Trust", "p:We keep seed for twelve villages."}));
}

TEST_F(DonorDocxFill, UnreadableWrittenFileIsOneProblem) {
    write_test_file(_output, "not a zip file");
    const QStringList Problems = donor_template_exporter::_check_docx(_output, {{"budget", "s1"}}, {}, 2);
    ASSERT_EQ(Problems.size(), 1);
    EXPECT_TRUE(Problems[0].startsWith("the written file does not open (")) << Problems[0].toStdString();
    EXPECT_TRUE(Problems[0].endsWith(")"));
}

// ---------------------------------------------------------------------------------------
// A template as LibreOffice saves it, filled and read back by LibreOffice and pandoc.

namespace {

class DonorDocxFillLibreOffice : public TempHomeTest {};

// The start tag of the main part's root, where the namespaces are declared.
QStringList root_namespaces(const QByteArray& DocumentXml) {
    static const QRegularExpression Declaration(QStringLiteral("xmlns(:\\w+)?=\"[^\"]*\""));
    const QString Xml = QString::fromUtf8(DocumentXml);
    const qsizetype Start = Xml.indexOf(QStringLiteral("<w:document"));
    const QString Tag = Xml.mid(Start, Xml.indexOf(QLatin1Char('>'), Start) - Start);
    QStringList Found;
    for (const QRegularExpressionMatch& Match : Declaration.globalMatch(Tag)) {
        Found.append(Match.captured());
    }
    Found.sort();
    return Found;
}

}  // namespace

TEST_F(DonorDocxFillLibreOffice, FilledTemplateOpensAndReadsAnswerUnderQuestion) {
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty()) GTEST_SKIP() << "soffice is not installed";
    const QDir Folder(home());
    QElapsedTimer Clock;
    Clock.start();
    QString Error;
    const QString Template = soffice_convert(TALLOWMERE_TEST_DATA_DIR "/donor_template/call_form.fodt",
                                             QStringLiteral("docx"), Folder.path(), Folder.path(), &Error);
    ASSERT_TRUE(Error.isEmpty()) << Error.toStdString();
    const qint64 ToDocxMs = Clock.restart();

    Proposal Item;
    Item.ImportPlanJson = QStringLiteral(R"({"source_copy": "%1", "kind": "template", "items": [)"
                                         R"({"source_id": "q1", "heading": "1. Applicant details"},)"
                                         R"({"source_id": "q2", "heading": "2. Project summary"},)"
                                         R"({"source_id": "q3", "heading": "3. Budget"},)"
                                         R"({"source_id": "q4", "heading": "4. Sustainability"}]})")
                              .arg(save_source_copy(Template));
    Item.ContentHtml = QStringLiteral(
        "<h1><a name=\"tm-sec-q1\">1. Applicant details</a></h1><p>Organisation name: Asha Rural Trust</p>"
        "<p><a name=\"tm-slot-q1--1\">\u200B</a></p><p>We have worked in Pune district since 2009.</p>"
        "<h1><a name=\"tm-sec-q2\">2. Project summary</a></h1><p><a name=\"tm-slot-q2--1\">\u200B</a></p>"
        "<p>Farmers in twelve villages learn to keep their own seed.</p><p>Women's groups run the seed banks.</p>"
        "<h1><a name=\"tm-sec-q3\">3. Budget</a></h1><table><tr><td>Item</td><td>Amount (EUR)</td></tr>"
        "<tr><td>Seeds</td><td>1200</td></tr><tr><td>Training</td><td>800</td></tr></table>"
        "<p><a name=\"tm-slot-q3--1\">\u200B</a></p><p>Costs are shared with the district office.</p>"
        "<h1><a name=\"tm-sec-q4\">4. Sustainability</a></h1><p><a name=\"tm-slot-q4--1\">\u200B</a></p>"
        "<p>Village committees keep the seed banks running.</p>");
    const QString Filled = Folder.filePath(QStringLiteral("Filled.docx"));
    DonorDocxTemplateExporter().export_proposal(Item, Filled);

    // Only the main part changed; it keeps every namespace its root declared.
    const DocxPackage Original = DocxPackage::open(Template);
    const DocxPackage Written = DocxPackage::open(Filled);
    ASSERT_EQ(Written.part_names(), Original.part_names());
    for (const QString& Part : Original.part_names()) {
        if (Part != QLatin1String("word/document.xml")) {
            EXPECT_EQ(Written.read_part(Part), Original.read_part(Part)) << Part.toStdString();
        }
    }
    EXPECT_EQ(root_namespaces(Written.read_part("word/document.xml")),
              root_namespaces(Original.read_part("word/document.xml")));

    Clock.restart();
    const QString Text =
        soffice_convert(Filled, QStringLiteral("txt:Text"), Folder.filePath("txt"), Folder.path(), &Error);
    const qint64 ToTextMs = Clock.elapsed();
    ASSERT_TRUE(Error.isEmpty()) << "LibreOffice does not open the filled file: " << Error.toStdString();
    EXPECT_TRUE(QString::fromUtf8(read_test_file(Text)).contains("Village committees keep the seed banks running."));
    std::cout << "[ soffice  ] fodt to docx " << ToDocxMs << " ms, filled docx to txt " << ToTextMs << " ms\n";

    const QString Plain =
        run_tool(QStringLiteral("pandoc"), {"-f", "docx", "-t", "plain", "--wrap=none", Filled}, 60000, &Error);
    ASSERT_TRUE(Error.isEmpty()) << Error.toStdString();
    const QStringList InOrder = {"Application form. Read the call notes before you answer.",
                                 "1. Applicant details",
                                 "Organisation name: Asha Rural Trust",
                                 "Registration number: ____________",
                                 "We have worked in Pune district since 2009.",
                                 "2. Project summary",
                                 "In a few lines, what will change for the people you work with?",
                                 "Farmers in twelve villages learn to keep their own seed.",
                                 "Women's groups run the seed banks.",
                                 "3. Budget",
                                 "Please list the main costs in the table below.",
                                 "Item",
                                 "Amount (EUR)",
                                 "Seeds",
                                 "1200",
                                 "Training",
                                 "800",
                                 "Costs are shared with the district office.",
                                 "4. Sustainability",
                                 "Village committees keep the seed banks running."};
    qsizetype From = 0;
    for (const QString& Piece : InOrder) {
        const qsizetype At = Plain.indexOf(Piece, From);
        EXPECT_GE(At, 0) << Piece.toStdString() << " missing or out of order in:\n" << Plain.toStdString();
        if (At >= 0) From = At + Piece.size();
    }
    // The donor's questions and instructions stay; only the placeholders go.
    for (const char* Gone : {"[Insert"}) {
        EXPECT_FALSE(Plain.contains(Gone)) << Gone << " left in:\n" << Plain.toStdString();
    }
}

// A writer who clicks at the end of a blank and types leaves the line to write on before the
// words: the donor's file takes the words in the blank's place.
TEST_F(DonorDocxFill, WordsTypedBesideABlankTakeTheBlanksPlace) {
    QString Html = EDITOR_HTML;
    Html.replace(QStringLiteral("Organisation: Asha Trust"), QStringLiteral("Organisation: ________Asha Trust"));
    EXPECT_EQ(fill_docx_template(_source, _output, proposal_with({"1. Summary", "Budget", "Budget"}, Html)),
              QStringList());
    EXPECT_TRUE(written_body().contains(QStringLiteral("p:Organisation: Asha Trust")))
        << written_body().join(u'\n').toStdString();
}

// Word's controls beside their labels take the value as Word takes one typed or chosen there:
// inside the control, in the body's look, the date picker holding its date and the list its
// item, no longer prompting.
TEST_F(DonorDocxFill, ValuesGoInsideTheControlsBesideTheirLabels) {
    const auto control = [](const QByteArray& Label, const QByteArray& Prompt, const QByteArray& Properties) {
        return "<w:p><w:r><w:t xml:space=\"preserve\">" + Label + " </w:t></w:r><w:sdt><w:sdtPr><w:showingPlcHdr/>" +
               Properties + "</w:sdtPr><w:sdtContent><w:r><w:rPr><w:rStyle w:val=\"PlaceholderText\"/></w:rPr><w:t>" +
               Prompt + "</w:t></w:r></w:sdtContent></w:sdt></w:p>";
    };
    const QString Source = write_word_fixture(
        {.Body = "<w:p><w:r><w:t>Particulars</w:t></w:r></w:p>" +
                 control("Date of registration:", "Click or tap to enter a date.",
                         "<w:date><w:dateFormat w:val=\"dd/MM/yyyy\"/></w:date>") +
                 control("Legal status:", "Choose an item.",
                         "<w:dropDownList w:lastValue=\"\"><w:listItem w:displayText=\"Society\" w:value=\"S\"/>"
                         "<w:listItem w:displayText=\"Trust\" w:value=\"T\"/></w:dropDownList>") +
                 control("Project title:", "Click or tap here to enter text.", "")},
        home() + "/controls.docx");
    const Proposal Item =
        proposal_with({"Particulars"}, section("s1", "Particulars",
                                               "<p>Date of registration: 15/03/2027</p><p>Legal status: trust</p>"
                                               "<p>Project title: Seed banks for Mulshi</p>",
                                               {}));
    QStringList Unplaced;
    EXPECT_EQ(fill_docx_template(Source, _output, Item, &Unplaced).join("; ").toStdString(), "");
    EXPECT_TRUE(Unplaced.isEmpty()) << Unplaced.join("; ").toStdString();
    const QStringList Body = written_body();
    EXPECT_TRUE(Body.contains("p:Date of registration: 15/03/2027")) << Body.join("\n").toStdString();
    EXPECT_TRUE(Body.contains("p:Legal status: Trust")) << Body.join("\n").toStdString();
    EXPECT_TRUE(Body.contains("p:Project title: Seed banks for Mulshi")) << Body.join("\n").toStdString();
    const QString Xml = QString::fromUtf8(DocxPackage::open(_output).read_part("word/document.xml"));
    EXPECT_TRUE(Xml.contains("w:fullDate=\"2027-03-15T00:00:00Z\"")) << Xml.toStdString();
    EXPECT_TRUE(Xml.contains("w:lastValue=\"T\"")) << Xml.toStdString();
    EXPECT_FALSE(Xml.contains("showingPlcHdr")) << Xml.toStdString();
    EXPECT_FALSE(Xml.contains("PlaceholderText")) << Xml.toStdString();
}

// A question, a label or a cell of the donor's form that asks for an amount takes a figure
// alone: words typed there stay out of the donor's file, and the export names each as the
// PDF form's fill does; a figure typed beside them goes in.
TEST_F(DonorDocxFill, WhatAsksForAFigureTakesNoWordsAndTheExportSaysSo) {
    const auto cell = [](const QByteArray& Text) { return "<w:tc>" + word_paragraph(Text) + "</w:tc>"; };
    const QString Source = write_word_fixture(
        {.Body = word_paragraph("E. Particulars") + word_paragraph("Grant sought (EUR): ____________") +
                 word_paragraph("Co-funding (EUR): ____________") + "<w:tbl><w:tr>" + cell("Item") +
                 cell("Amount (EUR)") + "</w:tr><w:tr>" + cell("Seed") + cell("") + "</w:tr><w:tr>" + cell("Tools") +
                 cell("") + "</w:tr></w:tbl>" + word_paragraph("F. Amount requested (EUR)") +
                 word_paragraph("[Insert your answer]") + word_paragraph("G. Summary") +
                 word_paragraph("[Insert your answer]")},
        home() + "/figures.docx");
    Proposal Item = proposal_with(
        {"E. Particulars", "F. Amount requested (EUR)", "G. Summary"},
        section("s1", "E. Particulars",
                "<p>Grant sought (EUR): Women's groups run the seed banks of the villages.</p>"
                "<p>Co-funding (EUR): EUR 12,000</p><table><tr><td>Item</td><td>Amount "
                "(EUR)</td></tr><tr><td>Seed</td><td>Seed for every family of the "
                "block</td></tr><tr><td>Tools</td><td>4,000</td></tr></table>",
                {}) +
            section("s2", "F. Amount requested (EUR)", "", {"Twelve villages keep their own seed again."}) +
            section("s3", "G. Summary", "", {"We keep seed for twelve villages."}));
    Item.ImportPlanJson.replace(QStringLiteral("{\"kind\""),
                                QStringLiteral("{\"source_copy\": \"%1\", \"kind\"").arg(save_source_copy(Source)));

    const QString Gaps = DonorDocxTemplateExporter().fill_beside(Item, _output);
    EXPECT_EQ(Gaps.toStdString(),
              "3 answers are not in the form as typed: \u201CGrant sought (EUR)\u201D was left empty: it asks for a "
              "figure, and its answer \u201CWomen's groups run the seed banks of the\u2026\u201D is words; \u201CSeed, "
              "Amount (EUR)\u201D was left empty: it asks for a figure, and its answer \u201CSeed for every family of "
              "the block\u201D is words; \u201CF. Amount requested (EUR)\u201D was left empty: it asks for a figure, "
              "and its answer \u201CTwelve villages keep their own seed agai\u2026\u201D is words");
    place_donor_export(_output);
    const QStringList Body = written_body();
    const QString Text = Body.join(u'\n');
    EXPECT_TRUE(Body.contains("p:Grant sought (EUR): ____________")) << Text.toStdString();
    EXPECT_TRUE(Body.contains("p:Co-funding (EUR): EUR 12,000")) << Text.toStdString();
    EXPECT_FALSE(Text.contains("Women's groups") || Text.contains("Seed for every") || Text.contains("Twelve villages"))
        << Text.toStdString();
    EXPECT_TRUE(Body.contains("p:We keep seed for twelve villages.")) << Text.toStdString();
    EXPECT_TRUE(QString::fromUtf8(DocxPackage::open(_output).read_part("word/document.xml")).contains("4,000"));
}

// A form saved as Strict Open XML is filled and checked in its own namespaces, and so is the
// setting that works its sums out anew: Word opens a Strict file only when all of it is Strict.
TEST_F(DonorDocxFill, AStrictFormIsFilledInItsOwnNamespaces) {
    const QByteArray STRICT_W = "http://purl.oclc.org/ooxml/wordprocessingml/main";
    for (const bool HasSettings : {true, false}) {
        SCOPED_TRACE(HasSettings ? "with its settings" : "without settings");
        WordFixture Form;
        Form.MainNamespace = STRICT_W;
        Form.Body = word_paragraph("Summary") + word_paragraph("[Your answer]") + word_paragraph("Total") +
                    "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText>=SUM(ABOVE)</w:instrText>"
                    "</w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>";
        if (HasSettings) {
            Form.ExtraParts = {{QStringLiteral("word/settings.xml"),
                                "<w:settings xmlns:w=\"" + STRICT_W + "\"><w:zoom w:percent=\"100\"/></w:settings>"}};
            Form.ExtraRelationships =
                "<Relationship Id=\"rIdSettings\" "
                "Type=\"http://purl.oclc.org/ooxml/officeDocument/relationships/settings\" Target=\"settings.xml\"/>";
        }
        write_word_fixture(Form, _source);
        const Proposal Item = proposal_with({"Summary"}, section("s1", "Summary", "", {"We train farmers."}));
        EXPECT_EQ(fill_docx_template(_source, _output, Item), QStringList());

        const DocxPackage Written = DocxPackage::open(_output);
        for (const QString& Part : {QStringLiteral("word/document.xml"), QStringLiteral("word/settings.xml")}) {
            SCOPED_TRACE(Part.toStdString());
            const QByteArray Xml = Written.read_part(Part);
            EXPECT_TRUE(Xml.contains(STRICT_W) && Xml.contains("updateFields") == (Part.endsWith("settings.xml")));
            EXPECT_FALSE(Xml.contains("schemas.openxmlformats.org/wordprocessingml")) << Xml.toStdString();
        }
        const QByteArray Body = Written.read_part("word/document.xml");
        EXPECT_TRUE(Body.contains("We train farmers.") && !Body.contains("[Your answer]")) << Body.toStdString();
    }
}

// A question whose words are partly a tracked insertion or stand in a smart tag is found as
// Word shows it, and a placeholder typed as an insertion gives way to the answer: the fill
// read only a paragraph's own runs, missed such a question and refused the whole export.
TEST_F(DonorDocxFill, WordsInTrackedInsertionsAndSmartTagsAreTheFormsOwn) {
    WordFixture Form;
    Form.Body =
        "<w:p><w:r><w:t xml:space=\"preserve\">Project </w:t></w:r><w:ins w:id=\"1\" w:author=\"Donor\">"
        "<w:r><w:t>summary</w:t></w:r></w:ins><w:del w:id=\"2\" w:author=\"Donor\"><w:r><w:delText> old"
        "</w:delText></w:r></w:del></w:p>"
        "<w:p><w:ins w:id=\"3\" w:author=\"Donor\"><w:r><w:t>[Your answer]</w:t></w:r></w:ins></w:p>"
        "<w:p><w:smartTag w:uri=\"urn:schemas-microsoft-com:office:smarttags\" w:element=\"place\"><w:r>"
        "<w:t>Kenya</w:t></w:r></w:smartTag><w:r><w:t xml:space=\"preserve\"> budget</w:t></w:r></w:p>" +
        word_paragraph("[Your answer]");
    write_word_fixture(Form, _source);
    const Proposal Item = proposal_with({"Project summary", "Kenya budget"},
                                        section("s1", "Project summary", "", {"We train farmers."}) +
                                            section("s2", "Kenya budget", "", {"Seeds cost 400 dollars."}));
    EXPECT_EQ(fill_docx_template(_source, _output, Item), QStringList());
    EXPECT_EQ(written_body(), QStringList({"p:Project summary old", "p:We train farmers.", "p:Kenya budget",
                                           "p:Seeds cost 400 dollars."}));
}

// Word Online saves the main part under another name ("word/document2.xml"): the form is
// filled and read back there, where its package's relationship points.
TEST_F(DonorDocxFill, AFormWhoseMainPartHasAnotherNameIsFilledThere) {
    WordFixture Form;
    Form.MainPart = QStringLiteral("word/document2.xml");
    Form.Body = word_paragraph("Summary") + word_paragraph("[Your answer]");
    write_word_fixture(Form, _source);
    const Proposal Item = proposal_with({"Summary"}, section("s1", "Summary", "", {"We train farmers."}));
    EXPECT_EQ(fill_docx_template(_source, _output, Item), QStringList());
    const DocxPackage Written = DocxPackage::open(_output);
    EXPECT_FALSE(Written.has_part(QStringLiteral("word/document.xml")));
    EXPECT_TRUE(Written.read_part(QStringLiteral("word/document2.xml")).contains("We train farmers."));
    EXPECT_EQ(read_back_docx(_source, _output, {QStringLiteral("Summary")},
                             {{QStringLiteral("Summary"), QStringLiteral("We train farmers.")}}),
              QStringList());
}

// A question whose words stand partly in a content control (a title Word fills from the
// document's properties) is met with them, and the fill's check finds it so too: the check
// read the line without the control's words and refused the whole export.
TEST_F(DonorDocxFill, AQuestionWithAControlsWordsIsCheckedAsItIsMet) {
    WordFixture Form;
    Form.Body =
        "<w:p><w:r><w:t xml:space=\"preserve\">Summary of </w:t></w:r><w:sdt><w:sdtPr><w:alias "
        "w:val=\"Title\"/></w:sdtPr><w:sdtContent><w:r><w:t>the project</w:t></w:r></w:sdtContent></w:sdt>"
        "</w:p>" +
        word_paragraph("[Your answer]");
    write_word_fixture(Form, _source);
    const Proposal Item =
        proposal_with({"Summary of the project"}, section("s1", "Summary of the project", "", {"We train farmers."}));
    EXPECT_EQ(fill_docx_template(_source, _output, Item), QStringList());
    EXPECT_EQ(written_body(), QStringList({"p:Summary of the project", "p:We train farmers."}));
}

// The donor's labels beside lines to write on ("Телефон……… Индекс………", "Signature ____ Date
// ____") are the form's own words: they stay when the writer left them, and take what was
// typed in their blanks in place (the answer above the signature, as always). The fill took
// such a line for a placeholder and removed it.
TEST_F(DonorDocxFill, LabelsBesideLinesToWriteOnStayAndTakeWhatIsTypedInThem) {
    const QString PHONE = QStringLiteral("Телефон………………Индекс………………");
    const QString REGISTERED = QStringLiteral("Место регистрации………………………");
    const QString SIGNED = QStringLiteral("Signature ____________ Date ____________");
    WordFixture Form;
    Form.Body = word_paragraph("Declaration") + word_paragraph(PHONE.toUtf8()) + word_paragraph(REGISTERED.toUtf8()) +
                word_paragraph(SIGNED.toUtf8()) + word_paragraph("[Your answer]");
    write_word_fixture(Form, _source);
    struct Case {
        const char* Name;
        QString Page;
        QStringList Written;
    };
    const QList<Case> Cases = {
        {"left as the form has them",
         "<p>" + PHONE + "</p><p>" + REGISTERED + "</p><p>" + SIGNED + "</p>",
         {"p:Declaration", "p:" + PHONE, "p:" + REGISTERED, "p:We agree.", "p:" + SIGNED}},
        {"typed in their blanks",
         QStringLiteral("<p>Телефон 0722 100 200 Индекс 00100</p><p>") + REGISTERED +
             "</p><p>Signature J. Mwangi Date 3 March 2027</p>",
         {"p:Declaration", QStringLiteral("p:Телефон 0722 100 200 Индекс 00100"), "p:" + REGISTERED, "p:We agree.",
          "p:Signature J. Mwangi Date 3 March 2027"}},
        {"typed after a blank, which stays on the page",
         QStringLiteral("<p>Телефон………………Индекс……………… 00100</p><p>") + REGISTERED + "</p><p>" + SIGNED + "</p>",
         {"p:Declaration", QStringLiteral("p:Телефон………………Индекс 00100"), "p:" + REGISTERED, "p:We agree.",
          "p:" + SIGNED}},
    };
    for (const Case& Each : Cases) {
        SCOPED_TRACE(Each.Name);
        const Proposal Item = proposal_with({"Declaration"}, section("s1", "Declaration", Each.Page, {"We agree."}));
        QStringList Unplaced;
        EXPECT_EQ(fill_docx_template(_source, _output, Item, &Unplaced), QStringList());
        EXPECT_EQ(Unplaced, QStringList());
        QStringList Body = written_body();
        Body.removeAll(QStringLiteral("sectPr"));
        EXPECT_EQ(Body, Each.Written) << Body.join(u'\n').toStdString();
    }
}

// A text box's words stand on the page among the lines of the question it is anchored under:
// they are the donor's, already in the file, and are not written again as an answer.
TEST_F(DonorDocxFill, ATextBoxsWordsAreTheDonorsAndAreNotWrittenAgain) {
    const QByteArray BOX_WORDS = "Copy the box and paste it where the figure goes.";
    WordFixture Form;
    Form.Body = word_paragraph("Supplementary material") +
                "<w:p><w:r><w:drawing><wp:anchor xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/"
                "wordprocessingDrawing\"><a:graphic xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">"
                "<a:graphicData><wps:wsp xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/"
                "wordprocessingShape\"><wps:txbx><w:txbxContent>" +
                word_paragraph(BOX_WORDS) +
                "</w:txbxContent></wps:txbx></wps:wsp></a:graphicData></a:graphic></wp:anchor></w:drawing></w:r></w:p>";
    write_word_fixture(Form, _source);
    const Proposal Item = proposal_with(
        {"Supplementary material"},
        section("s1", "Supplementary material", "<p>" + QString::fromUtf8(BOX_WORDS) + "</p>", {"We send two maps."}));
    EXPECT_EQ(fill_docx_template(_source, _output, Item), QStringList());
    const QString Xml = QString::fromUtf8(DocxPackage::open(_output).read_part("word/document.xml"));
    EXPECT_EQ(Xml.count(QString::fromUtf8(BOX_WORDS)), 1) << Xml.toStdString();
    EXPECT_TRUE(Xml.contains("We send two maps.")) << Xml.toStdString();

    // A question's own line anchoring the box is met by its words alone, and the box's words
    // under it are the donor's still.
    Form.Body.replace("<w:p><w:r><w:drawing>", "<w:p><w:r><w:t>Annexes</w:t><w:drawing>");
    write_word_fixture(Form, _source);
    const Proposal Annexes = proposal_with(
        {"Supplementary material", "Annexes"},
        section("s1", "Supplementary material", "", {"We send two maps."}) +
            section("s2", "Annexes", "<p>" + QString::fromUtf8(BOX_WORDS) + "</p>", {"Maps of the wells."}));
    QStringList Unplaced;
    EXPECT_EQ(fill_docx_template(_source, _output, Annexes, &Unplaced), QStringList());
    EXPECT_EQ(Unplaced, QStringList());
    const QString Annexed = QString::fromUtf8(DocxPackage::open(_output).read_part("word/document.xml"));
    EXPECT_TRUE(Annexed.contains("Maps of the wells."));
    EXPECT_EQ(Annexed.count(QString::fromUtf8(BOX_WORDS)), 1) << Annexed.toStdString();

    // A question that is all a text box (the page shows the box's words as the question) is
    // met by them.
    Form.Body = word_paragraph("Summary") + word_paragraph("[Your answer]") +
                "<w:p><w:r><w:pict><v:shape xmlns:v=\"urn:schemas-microsoft-com:vml\"><v:textbox><w:txbxContent>" +
                word_paragraph("Annexes") + "</w:txbxContent></v:textbox></v:shape></w:pict></w:r></w:p>";
    write_word_fixture(Form, _source);
    const Proposal Boxed =
        proposal_with({"Summary", "Annexes"}, section("s1", "Summary", "", {"We train farmers."}) +
                                                  section("s2", "Annexes", "", {"Maps of the wells."}));
    EXPECT_EQ(fill_docx_template(_source, _output, Boxed, &Unplaced), QStringList());
    EXPECT_EQ(Unplaced, QStringList());
    EXPECT_TRUE(DocxPackage::open(_output).read_part("word/document.xml").contains("Maps of the wells."));
}

// A question numbered by hand with a tab after its number ("1.<tab>Summary"), as contracts
// and government forms are typed, is met where it stands: its words were read without the tab,
// the number did not come off, and the question and every one after it went unfilled.
TEST_F(DonorDocxFill, AQuestionWithATabAfterItsNumberIsMet) {
    WordFixture Form;
    Form.Body =
        "<w:p><w:pPr><w:tabs><w:tab w:val=\"left\" w:pos=\"567\"/></w:tabs></w:pPr><w:r><w:t>1.</w:t></w:r>"
        "<w:r><w:tab/></w:r><w:r><w:t>Summary of the project</w:t></w:r></w:p>" +
        word_paragraph("[Your answer]") + "<w:p><w:r><w:t>2.</w:t><w:tab/><w:t>Budget</w:t></w:r></w:p>" +
        word_paragraph("[Your answer]");
    write_word_fixture(Form, _source);
    const Proposal Item = proposal_with({"1.\\tSummary of the project", "2.\\tBudget"},
                                        section("s1", "1.\tSummary of the project", "", {"We train farmers."}) +
                                            section("s2", "2.\tBudget", "", {"Seeds cost 400 dollars."}));
    QStringList Unplaced;
    EXPECT_EQ(fill_docx_template(_source, _output, Item, &Unplaced), QStringList());
    EXPECT_EQ(Unplaced, QStringList());
    EXPECT_EQ(written_body(), QStringList({"p:1.Summary of the project", "p:We train farmers.", "p:2.Budget",
                                           "p:Seeds cost 400 dollars."}));
}

// A form that lists its parts before asking them: the list's lines are the first part's,
// as the page shows them, and each question is met at its own heading after them. The
// fill met the questions at the list's lines, wrote the donor's words under them again as
// answers and lost the answers of the parts asked after.
TEST_F(DonorDocxFill, AFormsListOfItsPartsIsNotWhereTheyAreAsked) {
    WordFixture Form;
    const QByteArray Item = "<w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr></w:pPr>";
    Form.Body = word_paragraph("Parts of this form") + word_paragraph("[Your answer]") +
                word_paragraph("Summary", Item) + word_paragraph("Budget", Item) + word_paragraph("Summary") +
                word_paragraph("[Your answer]") + word_paragraph("Budget") + word_paragraph("[Your answer]");
    write_word_fixture(Form, _source);
    const Proposal Filled = proposal_with(
        {"Parts of this form", "Summary", "Budget"},
        section("s1", "Parts of this form", "<ol><li>Summary</li><li>Budget</li></ol>", {"We apply for seeds."}) +
            section("s2", "Summary", "", {"We train farmers."}) +
            section("s3", "Budget", "", {"Seeds cost 400 dollars."}));
    QStringList Unplaced;
    EXPECT_EQ(fill_docx_template(_source, _output, Filled, &Unplaced), QStringList());
    EXPECT_EQ(Unplaced, QStringList());
    EXPECT_EQ(written_body(),
              QStringList({"p:Parts of this form", "p:Summary", "p:Budget", "p:We apply for seeds.", "p:Summary",
                           "p:We train farmers.", "p:Budget", "p:Seeds cost 400 dollars."}));

    // The same holds for such a list above the form's first question: the page shows it
    // before every part, and each question is still met at its own heading.
    Form.Body = word_paragraph("Summary") + word_paragraph("Budget") + word_paragraph("Summary") +
                word_paragraph("[Your answer]") + word_paragraph("Budget") + word_paragraph("[Your answer]");
    write_word_fixture(Form, _source);
    const Proposal AboveFirst = proposal_with(
        {"Summary", "Budget"}, "<p>Summary</p><p>Budget</p>" + section("s1", "Summary", "", {"We train farmers."}) +
                                   section("s2", "Budget", "", {"Seeds cost 400 dollars."}));
    EXPECT_EQ(fill_docx_template(_source, _output, AboveFirst, &Unplaced), QStringList());
    EXPECT_EQ(Unplaced, QStringList());
    EXPECT_EQ(written_body(), QStringList({"p:Summary", "p:Budget", "p:Summary", "p:We train farmers.", "p:Budget",
                                           "p:Seeds cost 400 dollars."}));
}

// A footnote of the form stands on the page as "Note 1: …" at the end of the part citing it:
// it is the donor's, in the file already, and is not written into the body as an answer.
TEST_F(DonorDocxFill, AFormsFootnoteIsNotWrittenAgainAsAnAnswer) {
    WordFixture Form;
    Form.Body = "<w:p><w:r><w:t>Summary</w:t></w:r><w:r><w:footnoteReference w:id=\"1\"/></w:r></w:p>" +
                word_paragraph("[Your answer]");
    Form.Footnotes =
        "<w:footnote w:type=\"separator\" w:id=\"0\"><w:p><w:r><w:separator/></w:r></w:p></w:footnote>"
        "<w:footnote w:id=\"1\">" +
        word_paragraph("Figures from the 2021 census.") + "</w:footnote>";
    write_word_fixture(Form, _source);
    // The page shows the question with its note's mark, " [1]", as the import sets it.
    const Proposal Item =
        proposal_with({"Summary [1]"},
                      section("s1", "Summary [1]", "", {"We train farmers.", "Note 1: Figures from the 2021 census."}));
    QStringList Unplaced;
    EXPECT_EQ(fill_docx_template(_source, _output, Item, &Unplaced), QStringList());
    EXPECT_EQ(Unplaced, QStringList());
    EXPECT_EQ(written_body(), QStringList({"p:Summary", "p:We train farmers."}));
}

// A donor's line citing a note and a drop cap stand on the page as the import lands them
// ("Footnotes [1] and endnotes.", "Drop caps are used."): they are the donor's, in the file
// already, and are not written again under the question.
TEST_F(DonorDocxFill, ALineCitingANoteAndADropCapAreTheDonorsAsThePageShowsThem) {
    WordFixture Form;
    Form.Body = word_paragraph("Summary") +
                "<w:p><w:r><w:t>Footnotes</w:t></w:r><w:r><w:footnoteReference w:id=\"1\"/></w:r>"
                "<w:r><w:t xml:space=\"preserve\"> and endnotes.</w:t></w:r></w:p>"
                "<w:p><w:r><w:t xml:space=\"preserve\">Counted by </w:t></w:r><w:r><w:footnoteReference "
                "w:id=\"1\"/></w:r><w:r><w:t>district.</w:t></w:r></w:p>" +
                word_paragraph("D", "<w:framePr w:dropCap=\"drop\" w:lines=\"3\"/>") +
                word_paragraph("rop caps are used.") + word_paragraph("[Your answer]");
    Form.Footnotes =
        "<w:footnote w:type=\"separator\" w:id=\"0\"><w:p><w:r><w:separator/></w:r></w:p></w:footnote>"
        "<w:footnote w:id=\"1\">" +
        word_paragraph("Figures from the 2021 census.") + "</w:footnote>";
    write_word_fixture(Form, _source);
    const Proposal Item = proposal_with(
        {"Summary"},
        section("s1", "Summary",
                "<p>Footnotes [1] and endnotes.</p><p>Counted by [1]district.</p><p>Drop caps are used.</p>",
                {"We train farmers.", "Note 1: Figures from the 2021 census."}));
    QStringList Unplaced;
    EXPECT_EQ(fill_docx_template(_source, _output, Item, &Unplaced), QStringList());
    EXPECT_EQ(Unplaced, QStringList());
    EXPECT_EQ(written_body(), QStringList({"p:Summary", "p:Footnotes and endnotes.", "p:Counted by district.", "p:D",
                                           "p:rop caps are used.", "p:We train farmers."}));
}

// A donor's line with Word's symbols (a w:sym, a run set in the Symbol font) and soft hyphens
// reads as the page shows it: it is the donor's, not written again under the question, and the
// read-back looks for it no more than for any line of the donor's.
TEST_F(DonorDocxFill, ALineWithSymbolsAndSoftHyphensIsTheDonorsAsThePageShowsIt) {
    WordFixture Form;
    Form.Body = word_paragraph("Summary") +
                "<w:p><w:r><w:t xml:space=\"preserve\">Rates of </w:t><w:sym w:font=\"Symbol\" w:char=\"F061\"/>"
                "<w:t xml:space=\"preserve\"> and </w:t></w:r><w:r><w:rPr><w:rFonts w:ascii=\"Symbol\" "
                "w:hAnsi=\"Symbol\"/></w:rPr><w:t>b</w:t></w:r><w:r><w:t xml:space=\"preserve\"> fall in long</w:t>"
                "<w:softHyphen/><w:t>er ex</w:t><w:softHyphen/><w:t>pressions.</w:t></w:r></w:p>" +
                word_paragraph("[Your answer]");
    write_word_fixture(Form, _source);
    const QString Line = QStringLiteral("Rates of \u03B1 and \u03B2 fall in long\u00ADer ex\u00ADpressions.");
    Proposal Item = proposal_with({"Summary"}, section("s1", "Summary", "<p>" + Line + "</p>", {"We train farmers."}));
    EXPECT_EQ(fill_docx_template(_source, _output, Item), QStringList());
    const QStringList Body = written_body();
    EXPECT_EQ(Body.size(), 3) << Body.join(u'\n').toStdString();
    EXPECT_EQ(Body.last(), QStringLiteral("p:We train farmers."));
    EXPECT_EQ(read_back_docx(_source, _output, {QStringLiteral("Summary")}, read_back_answers(Item, _source)),
              QStringList());
}

// A form's table of contents is one field over several paragraphs, Word's own, remade from
// the headings whenever the donor updates it: a line typed under it goes after the field's
// end, where the update leaves it, not among its entries.
TEST_F(DonorDocxFill, ALineTypedUnderTheFormsContentsGoesAfterTheirField) {
    WordFixture Form;
    const QByteArray Begin =
        "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\"> TOC \\o \"1-3\" "
        "</w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>";
    const QByteArray Entry = "<w:pPr><w:pStyle w:val=\"TOC1\"/></w:pPr>";
    Form.Body = word_paragraph("Table of Contents") + "<w:p>" + Entry + Begin + "<w:r><w:t>Summary</w:t></w:r></w:p>" +
                word_paragraph("Budget", "<w:pStyle w:val=\"TOC1\"/>") +
                "<w:p><w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>" + word_paragraph("Summary") +
                word_paragraph("[Your answer]") + word_paragraph("Budget") + word_paragraph("[Your answer]");
    write_word_fixture(Form, _source);
    const Proposal Filled =
        proposal_with({"Table of Contents", "Summary", "Budget"},
                      section("s1", "Table of Contents", "<p>Summary</p><p>Budget</p>", {"Read the annex first."}) +
                          section("s2", "Summary", "", {"We train farmers."}) +
                          section("s3", "Budget", "", {"Seeds cost 400 dollars."}));
    QStringList Unplaced;
    EXPECT_EQ(fill_docx_template(_source, _output, Filled, &Unplaced), QStringList());
    EXPECT_EQ(Unplaced, QStringList());
    EXPECT_EQ(written_body(), QStringList({"p:Table of Contents", "p: TOC \\o \"1-3\" Summary", "p:Budget",
                                           "p:", "p:Read the annex first.", "p:Summary", "p:We train farmers.",
                                           "p:Budget", "p:Seeds cost 400 dollars."}));
    // Nor does the typed line take the look of a contents entry, also where the field ends in
    // the last entry's paragraph.
    EXPECT_EQ(QString::fromUtf8(DocxPackage::open(_output).read_part("word/document.xml")).count("TOC1"), 2);
    WordFixture EndingInEntry = Form;
    EndingInEntry.Body = word_paragraph("Table of Contents") + "<w:p>" + Entry + Begin +
                         "<w:r><w:t>Summary</w:t></w:r></w:p><w:p>" + Entry +
                         "<w:r><w:t>Budget</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>" +
                         word_paragraph("Summary") + word_paragraph("[Your answer]") + word_paragraph("Budget") +
                         word_paragraph("[Your answer]");
    write_word_fixture(EndingInEntry, _source);
    EXPECT_EQ(fill_docx_template(_source, _output, Filled, &Unplaced), QStringList());
    EXPECT_EQ(written_body().mid(3, 2), QStringList({"p:Read the annex first.", "p:Summary"}));
    EXPECT_EQ(QString::fromUtf8(DocxPackage::open(_output).read_part("word/document.xml")).count("TOC1"), 2);
    write_word_fixture(Form, _source);

    // Where the contents are no question, their entries (without page numbers here) copy
    // the headings: each question is met at its heading, not at its entry.
    const Proposal Answered =
        proposal_with({"Summary", "Budget"}, section("s1", "Summary", "", {"We train farmers."}) +
                                                 section("s2", "Budget", "", {"Seeds cost 400."}));
    EXPECT_EQ(fill_docx_template(_source, _output, Answered, &Unplaced), QStringList());
    EXPECT_EQ(Unplaced, QStringList());
    EXPECT_EQ(written_body(), QStringList({"p:Table of Contents", "p: TOC \\o \"1-3\" Summary", "p:Budget",
                                           "p:", "p:Summary", "p:We train farmers.", "p:Budget", "p:Seeds cost 400."}));

    // Word often ends the field at the start of the paragraph after the entries: that
    // paragraph's own words are no entry.
    Form.Body = word_paragraph("Table of Contents") + "<w:p>" + Entry + Begin + "<w:r><w:t>Summary</w:t></w:r></w:p>" +
                word_paragraph("Budget", "<w:pStyle w:val=\"TOC1\"/>") +
                "<w:p><w:r><w:fldChar w:fldCharType=\"end\"/></w:r><w:r><w:t>Summary</w:t></w:r></w:p>" +
                word_paragraph("[Your answer]") + word_paragraph("Budget") + word_paragraph("[Your answer]");
    write_word_fixture(Form, _source);
    EXPECT_EQ(fill_docx_template(_source, _output, Answered, &Unplaced), QStringList());
    EXPECT_EQ(Unplaced, QStringList());
    EXPECT_EQ(written_body(), QStringList({"p:Table of Contents", "p: TOC \\o \"1-3\" Summary", "p:Budget", "p:Summary",
                                           "p:We train farmers.", "p:Budget", "p:Seeds cost 400."}));

    // A question the form asks only as a contents entry (its page number after it) is met
    // there, and answered after the lines under it, outside the contents (the plan holds the
    // heading as JSON text, its tab escaped).
    const Proposal ByEntry =
        proposal_with({"Budget\\t2"}, section("s1", "Budget\t2", "<p>Summary</p><p>Budget</p>", {"Seeds cost 400."}));
    Form.Body = word_paragraph("Table of Contents") + "<w:p>" + Entry + Begin + "<w:r><w:t>Summary</w:t></w:r></w:p>" +
                "<w:p><w:r><w:t>Budget</w:t></w:r><w:r><w:tab/></w:r><w:r><w:t>2</w:t></w:r></w:p>" +
                "<w:p><w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>" + word_paragraph("Summary") +
                word_paragraph("Budget");
    write_word_fixture(Form, _source);
    EXPECT_EQ(fill_docx_template(_source, _output, ByEntry, &Unplaced), QStringList());
    EXPECT_EQ(Unplaced, QStringList());
    EXPECT_EQ(written_body(), QStringList({"p:Table of Contents", "p: TOC \\o \"1-3\" Summary", "p:Budget2",
                                           "p:", "p:Summary", "p:Budget", "p:Seeds cost 400."}));
}

// A question set on two lines by a line break ("MEDICAL RECORD" / "OF THE PATIENT") is met
// with its words apart, as the page shows them.
TEST_F(DonorDocxFill, AQuestionOnTwoLinesIsMet) {
    WordFixture Form;
    Form.Body = "<w:p><w:r><w:t>Project</w:t></w:r><w:r><w:br/></w:r><w:r><w:t>summary</w:t></w:r></w:p>" +
                word_paragraph("[Your answer]");
    write_word_fixture(Form, _source);
    // (the plan holds the heading as JSON text, its line break escaped)
    const Proposal Item =
        proposal_with({"Project\\nsummary"}, section("s1", "Project<br>summary", "", {"We train farmers."}));
    QStringList Unplaced;
    EXPECT_EQ(fill_docx_template(_source, _output, Item, &Unplaced), QStringList());
    EXPECT_EQ(Unplaced, QStringList());
    EXPECT_EQ(written_body(), QStringList({"p:Projectsummary", "p:We train farmers."}));
}

// A question the page takes from a text box's title, which the file asks inside the box
// beside the anchoring paragraph's own words, is not met: what the writer typed under it is
// named, and the donor's lines the page shows under it (the box's words, the form's closing
// line) are the donor's still, in the file, never named as the writer's.
TEST_F(DonorDocxFill, UnderAQuestionTheFileDoesNotAskTheDonorsLinesAreNotNamed) {
    WordFixture Form;
    Form.Body = word_paragraph("Summary") + word_paragraph("[Your answer]") +
                "<w:p><w:r><w:t>Our partners:</w:t></w:r><w:r><w:drawing><wp:anchor xmlns:wp=\"http://"
                "schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\"><a:graphic xmlns:a=\"http://"
                "schemas.openxmlformats.org/drawingml/2006/main\"><a:graphicData><wps:wsp xmlns:wps=\"http://"
                "schemas.microsoft.com/office/word/2010/wordprocessingShape\"><wps:txbx><w:txbxContent>" +
                word_paragraph("Partner box") + word_paragraph("Name each partner here.") +
                "</w:txbxContent></wps:txbx></wps:wsp></a:graphicData></a:graphic></wp:anchor></w:drawing></w:r>"
                "</w:p>" +
                word_paragraph("End of the form.");
    write_word_fixture(Form, _source);
    const Proposal Item =
        proposal_with({"Summary", "Partner box"},
                      section("s1", "Summary", "<p>Our partners:</p>", {"We train farmers."}) +
                          section("s2", "Partner box", "<p>Name each partner here.</p><p>End of the form.</p>",
                                  {"Asha Trust and Kestrel Fund."}));
    QStringList Unplaced;
    EXPECT_EQ(fill_docx_template(_source, _output, Item, &Unplaced), QStringList());
    EXPECT_EQ(Unplaced, QStringList({QStringLiteral("\u201CAsha Trust and Kestrel Fund.\u201D under Partner box")}));
}

// A table the writer puts under a question the donor gave no table (a work plan under "1.
// Summary") goes into the donor's file there, after the answer's lines, as a table.
TEST_F(DonorDocxFill, ATableTheWriterAddsGoesUnderItsQuestion) {
    const Proposal Item = proposal_with(
        {"1. Summary", "Budget", "Budget"},
        QStringLiteral("<h1><a name=\"tm-sec-s1\">Summary</a></h1><p><a name=\"tm-slot-s1--1\">\u200B</a></p>"
                       "<p>We train farmers.</p><table><tr><td>Activity</td><td>Month</td></tr><tr><td>Seed "
                       "fairs</td><td>March</td></tr></table><p>Then the harvest.</p>"));
    QStringList Unplaced;
    EXPECT_EQ(fill_docx_template(_source, _output, Item, &Unplaced), QStringList());
    EXPECT_EQ(Unplaced, QStringList());
    const QStringList Body = written_body();
    EXPECT_EQ(Body.mid(0, 7),
              QStringList({"p:Call for proposals 2027", "p:1. Summary", "p:Tell us in brief now",
                           "p:Organisation：______", "p:We train farmers.", "tbl", "p:Then the harvest."}))
        << Body.join(" / ").toStdString();

    // A table of the donor's own shown under another question is in the file already: it is
    // not written again, and what was typed in it is named.
    const Proposal Moved = proposal_with(
        {"1. Summary", "Budget", "Budget"},
        QStringLiteral("<h1><a name=\"tm-sec-s1\">Summary</a></h1><p><a name=\"tm-slot-s1--1\">\u200B</a></p>"
                       "<p>We train farmers.</p><table><tr><td>Item</td><td>Cost</td></tr><tr><td>Seeds</td><td>400"
                       "</td></tr></table>"));
    EXPECT_EQ(fill_docx_template(_source, _output, Moved, &Unplaced), QStringList());
    EXPECT_EQ(Unplaced, QStringList({"\u201CSeeds\u201D under 1. Summary", "\u201C400\u201D under 1. Summary"}));
    EXPECT_EQ(written_body().count("tbl"), 1) << written_body().join(" / ").toStdString();
}

// A table the writer puts above the donor's own table under the same question is no copy of
// the donor's: the donor's table takes what was typed in it, and the writer's goes in apart.
TEST_F(DonorDocxFill, ATableTheWriterAddsAboveTheDonorsOwnIsNotTakenForIt) {
    const Proposal Item = proposal_with(
        {"1. Summary", "Budget", "Budget"},
        QStringLiteral("<h1><a name=\"tm-sec-s2\">Budget</a></h1><table><tr><td>Phase</td><td>Months</td></tr><tr>"
                       "<td>Seed fairs</td><td>March</td></tr></table><table><tr><td>Item</td><td>Cost</td></tr><tr>"
                       "<td>Span value</td><td></td></tr></table><p><a name=\"tm-slot-s2--1\">\u200B</a></p>"));
    QStringList Unplaced;
    EXPECT_EQ(fill_docx_template(_source, _output, Item, &Unplaced), QStringList());
    EXPECT_EQ(Unplaced, QStringList());
    const QString Xml = QString::fromUtf8(DocxPackage::open(_output).read_part("word/document.xml"));
    EXPECT_TRUE(Xml.contains("<w:gridSpan w:val=\"2\"/></w:tcPr><w:p><w:r><w:t>Span value</w:t>")) << Xml.toStdString();
    EXPECT_EQ(written_body().count("tbl"), 2) << written_body().join(" / ").toStdString();
    EXPECT_TRUE(Xml.contains("<w:t>Seed fairs</w:t>")) << Xml.toStdString();
}
