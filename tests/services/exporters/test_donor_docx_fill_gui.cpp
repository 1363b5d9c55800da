#include <gtest/gtest.h>
#include <libxml/tree.h>
#include <QDir>

#include "services/docx_package.h"
#include "services/exporters/donor_template_exporter.h"
#include "services/proposal_import.h"
#include "tests/support/temp_home.h"

namespace {

class DonorDocxFill : public TempHomeTest {
protected:
    void SetUp() override {
        TempHomeTest::SetUp();
        Source = home() + "/template.docx";
        DocxPackage::from_folder(TALLOWMERE_TEST_DATA_DIR "/donor_template").save(Source);
        Output = home() + "/out.docx";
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
        const DocxPackage Package = DocxPackage::open(Output);
        const XmlDocument Doc = parse_package_xml(Package.read_part("word/document.xml"), "document");
        xmlNode* Body = xmlDocGetRootElement(Doc.get())->children;
        while (Body && Body->type != XML_ELEMENT_NODE) {
            Body = Body->next;
        }
        QStringList Items;
        for (const auto& [Element, InControl] : _docx_body_children(Body)) {
            const QString Name = QString::fromUtf8(reinterpret_cast<const char*>(Element->name));
            xmlChar* Content = xmlNodeGetContent(Element);
            Items.append(Name + (InControl ? "+" : "") +
                         (Name == "p" ? ":" + QString::fromUtf8(reinterpret_cast<const char*>(Content)) : ""));
            xmlFree(Content);
        }
        return Items;
    }

    QString Source, Output;
};

const QString EDITOR_HTML = QStringLiteral("<p>Cover</p>") +
                            QStringLiteral(
                                "<h1><a name=\"tm-sec-s1\">Summary</a></h1><p>Organisation: Asha Trust</p>"
                                "<p><a name=\"tm-slot-s1--1\">\u200B</a></p><p>We train farmers.</p>"
                                "<p>Second paragraph.</p>") +
                            QStringLiteral(
                                "<h1><a name=\"tm-sec-s2\">Budget</a></h1><table><tr><td>a</td><td>b</td></tr>"
                                "<tr><td>Span value</td><td>second</td></tr><tr><td>Nested</td><td>Cost 2</td>"
                                "</tr><tr><td>x</td><td>ignored</td></tr></table>"
                                "<p><a name=\"tm-slot-s2--1\">\u200BBudget answer.</a></p>") +
                            QStringLiteral(
                                "<h1><a name=\"tm-sec-s3\">Budget</a></h1>"
                                "<p><a name=\"tm-slot-s3--1\">\u200B</a></p><p>Second budget answer.</p>");

}  // namespace

TEST_F(DonorDocxFill, AnswersGoUnderTheirQuestions) {
    const Proposal Item = proposal_with({"1. Summary", "Budget", "Budget"}, EDITOR_HTML);
    EXPECT_EQ(fill_docx_template(Source, Output, Item), QStringList());
    EXPECT_EQ(written_body(), QStringList({"p:Call for proposals 2027", "p:1. Summary", "p:Organisation: Asha Trust",
                                           "p:We train farmers.", "p:Second paragraph.", "p:", "p:Budget", "tbl",
                                           "p:Budget answer.", "p+:Budget", "p+:Second budget answer.", "sectPr"}));

    const DocxPackage Written = DocxPackage::open(Output);
    const DocxPackage Original = DocxPackage::open(Source);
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
}

TEST_F(DonorDocxFill, MissingQuestionStopsMatchingAndIsReported) {
    const Proposal Item = proposal_with({"1. Summary", "Not in the template at all", "Budget"},
                                        EDITOR_HTML + section("s9", "Extra", "", {"Only in the editor."}));
    const QStringList Problems = fill_docx_template(Source, Output, Item);
    EXPECT_EQ(Problems, QStringList({"question missing: not in the template at all", "answer missing for s2",
                                     "answer missing for s3", "answer missing for s9"}));
}

TEST_F(DonorDocxFill, UnreadableWrittenFileIsOneProblem) {
    write_test_file(Output, "not a zip file");
    const QStringList Problems = _check_docx(Output, {{"budget", "s1"}}, {}, 2);
    ASSERT_EQ(Problems.size(), 1);
    EXPECT_TRUE(Problems[0].startsWith("the written file does not open (")) << Problems[0].toStdString();
    EXPECT_TRUE(Problems[0].endsWith(")"));
}
