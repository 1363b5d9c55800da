// A donor's own form through the whole road, against its golden folder: imported as the
// donor's template, filled by a script as a writer fills it by hand (AI off), exported into
// the donor's Word file and read back with pandoc.
//
// Each folder under tests/data/golden/donor_forms holds
//   form.fodt            the form as written here (LibreOffice makes form.docx and form.pdf
//                        from it: scripts/donor_form_sources.sh)
//   form.docx, form.pdf  the form as a donor sends it
//   fill.txt             what the writer types, one line each:
//                          answer <question's first words> = <text>
//                          cell <row label>[ | <column header>] = <text>
//   expected_plan.txt    the plan of the Word road: every question once, in order, its limit
//   expected_plan_pdf.txt  the same of the PDF road
//   expected_donor.txt   the filled donor file as pandoc reads it
// Each folder under tests/data/golden/donor_pdf_forms holds a fillable PDF form (form.pdf,
// made by LibreOffice from form.fodt: its controls become text fields), its fill.txt, the
// plan (expected_plan.txt) and the fields after the fill with the export's message
// (expected_fields.txt).
// TALLOWMERE_WRITE_GOLDEN=1 writes the expected files from what the road gives now.

#include <gtest/gtest.h>
#include <libxml/tree.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextTable>

#include "services/document/document_anchors.h"
#include "services/document/slot_anchors.h"
#include "services/donor_export/donor_exporters.h"
#include "services/donor_export/donor_template_exporter.h"
#include "services/import/intake/import_pipeline.h"
#include "services/import/intake/import_word_check.h"
#include "services/import/plan/import_template.h"
#include "services/package/docx_package.h"
#include "services/profile/import_section_map.h"
#include "tests/support/external_tool.h"
#include "tests/support/golden_blocks.h"
#include "tests/support/pdf_form_fixture.h"
#include "tests/support/profile_fixture.h"
#include "tests/support/temp_home.h"
#include "tests/support/word_fixture.h"
#include "utils/text_patterns.h"
#include "utils/text_utils.h"

namespace {

const QString FOLDER = QStringLiteral(TALLOWMERE_TEST_DATA_DIR "/golden/donor_forms/");
const QString PDF_FORMS_FOLDER = QStringLiteral(TALLOWMERE_TEST_DATA_DIR "/golden/donor_pdf_forms/");

// The applicant as the profile knows it.
NGOProfile applicant_profile() {
    NGOProfile Profile;
    Profile.NGOName = QStringLiteral("Asha Rural Trust");
    Profile.RegistrationNumber = QStringLiteral("MH/2009/0042117");
    Profile.Email = QStringLiteral("office@asharural.org");
    Profile.Phone = QStringLiteral("+91 20 2612 4410");
    // Every account has its country from the sign-up.
    Profile.Country = QStringLiteral("India");
    Profile.Mission = QStringLiteral("Seed security for small farmers in Pune district.");
    Profile.TeamMembers = {team_member(QStringLiteral("Meera Rao"), QStringLiteral("Director"))};
    return Profile;
}

// One line of the plan: heading, action and notes.
QString plan_text(const ImportPlan& Plan) {
    QString Text;
    for (const PlanItem& Item : Plan.Items) {
        Text += Item.Heading + QStringLiteral(" | ") + Item.Action;
        if (!Item.Notes.isEmpty()) {
            Text += QStringLiteral(" | ") + Item.Notes.join(QStringLiteral("; "));
        }
        Text += QLatin1Char('\n');
    }
    return Text;
}

// The read's tables, one line per row, cells apart by " | ".
QString tables_text(const ImportedProposal& Read) {
    QString Text;
    for (const proposal_import::Block& Block : Read.Blocks) {
        if (Block.Kind != u"table") {
            continue;
        }
        Text += QStringLiteral("Table\n");
        for (const QStringList& Row : Block.Rows) {
            QStringList Cells;
            for (const QString& Cell : Row) {
                Cells.append(QTextDocumentFragment::fromHtml(Cell).toPlainText().simplified());
            }
            Text += QStringLiteral("  ") + Cells.join(QStringLiteral(" | ")).trimmed() + QLatin1Char('\n');
        }
    }
    return Text;
}

QString visible(QString Text) {
    return Text.remove(ZERO_WIDTH).trimmed();
}

// Types Text into the cell of the row whose first cell reads Row (and the column whose
// header reads Column, else the second); false when no such empty cell is there.
bool type_in_cell(QTextDocument& Document, const QString& Row, const QString& Column, const QString& Text) {
    QSet<QTextTable*> Seen;
    for (QTextBlock Block = Document.begin(); Block.isValid(); Block = Block.next()) {
        QTextTable* Table = QTextCursor(Block).currentTable();
        if (Table == nullptr || Seen.contains(Table)) {
            continue;
        }
        Seen.insert(Table);
        int At = Column.isEmpty() ? 1 : -1;
        for (int Index = 0; Index < Table->columns() && !Column.isEmpty(); ++Index) {
            if (visible(Table->cellAt(0, Index).firstCursorPosition().block().text()) == Column) {
                At = Index;
            }
        }
        for (int Index = 0; Index < Table->rows() && At >= 0; ++Index) {
            if (visible(Table->cellAt(Index, 0).firstCursorPosition().block().text()) != Row) {
                continue;
            }
            QTextCursor Cursor = Table->cellAt(Index, At).firstCursorPosition();
            Cursor.setPosition(Table->cellAt(Index, At).lastCursorPosition().position(), QTextCursor::KeepAnchor);
            Cursor.insertText(Text);
            return true;
        }
    }
    return false;
}

// Types Text as the answer of the question that begins with Start: into its answer slot,
// over its placeholder, or on a new line after the last line of its section.
bool type_answer(QTextDocument& Document, const ImportPlan& Plan, const QString& Start, const QString& Text) {
    const PlanItem* Question = nullptr;
    for (const PlanItem& Item : Plan.Items) {
        if (Item.Heading.startsWith(Start)) {
            Question = &Item;
            break;
        }
    }
    if (Question == nullptr) {
        return false;
    }
    const auto Range = find_section_range(section_ranges(Document), Question->SourceId);
    if (!Range) {
        return false;
    }
    for (int Number = Range->first + 1; Number <= Range->second; ++Number) {
        const QTextBlock Block = Document.findBlockByNumber(Number);
        const bool IsSlot = block_anchor_names(Block).contains(slot_anchor(Question->SourceId, -1));
        const bool IsPlaceholder =
            visible(Block.text()).startsWith(QLatin1Char('[')) && visible(Block.text()).endsWith(QLatin1Char(']'));
        if (IsSlot || IsPlaceholder) {
            QTextCursor Cursor(Block);
            Cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
            Cursor.insertText(IsSlot ? ZERO_WIDTH + Text : Text);
            return true;
        }
    }
    QTextCursor Cursor(Document.findBlockByNumber(Range->second));
    Cursor.movePosition(QTextCursor::EndOfBlock);
    Cursor.insertBlock();
    Cursor.insertText(Text);
    return true;
}

// The fill script's lines that could not be typed anywhere, after typing the rest.
QStringList run_fill_script(QTextDocument& Document, const ImportPlan& Plan, const QString& Script) {
    QStringList Failed;
    for (const QString& Line : Script.split(QLatin1Char('\n'))) {
        const qsizetype Split = Line.indexOf(QStringLiteral(" = "));
        if (Line.trimmed().isEmpty() || Line.startsWith(QLatin1Char('#')) || Split < 0) {
            continue;
        }
        const QString Where = Line.left(Split);
        const QString Text = Line.mid(Split + 3);
        bool Typed = false;
        if (Where.startsWith(QStringLiteral("cell "))) {
            const QStringList Parts = Where.mid(5).split(QStringLiteral(" | "));
            Typed = type_in_cell(Document, Parts[0].trimmed(), Parts.value(1).trimmed(), Text);
        } else if (Where.startsWith(QStringLiteral("answer "))) {
            Typed = type_answer(Document, Plan, Where.mid(7).trimmed(), Text);
        }
        if (!Typed) {
            Failed.append(Line);
        }
    }
    return Failed;
}

// What lays the pages of a Word file out: its page breaks, the paragraphs that start a page
// and its section breaks, counted in the body's XML.
int page_layout_marks(const QString& Path) {
    const QString Xml = QString::fromUtf8(DocxPackage::open(Path).read_part(QStringLiteral("word/document.xml")));
    static const QRegularExpression Marks(QStringLiteral(R"(w:type="page"|<w:pageBreakBefore|<w:sectPr)"));
    int Count = 0;
    for (QRegularExpressionMatchIterator It = Marks.globalMatch(Xml); It.hasNext(); It.next()) {
        ++Count;
    }
    return Count;
}

// How a Word file's tables merge their cells: each cell's span over columns and rows, in
// the body's order.
QStringList cell_merges(const QString& Path) {
    const QString Xml = QString::fromUtf8(DocxPackage::open(Path).read_part(QStringLiteral("word/document.xml")));
    static const QRegularExpression Merges(QStringLiteral(R"(<w:(gridSpan|vMerge)\b[^>]*>)"));
    QStringList Found;
    for (const QRegularExpressionMatch& Merge : Merges.globalMatch(Xml)) {
        Found.append(Merge.captured());
    }
    return Found;
}

struct Imported {
    ImportAnalysis Analysis;
    PreparedImport Prepared;
};

Imported import_as_template(const QString& Path, const NGOProfile& Profile) {
    Imported Result;
    Result.Analysis = analyse_import(Path);
    const OrgOutline Org = build_org_outline(OrgContext{&Profile, nullptr});
    Result.Prepared = prepare_import(Result.Analysis, KIND_TEMPLATE, Org, Profile, std::nullopt, std::nullopt,
                                     QStringLiteral("Seed banks for twelve villages"), QDate(2026, 12, 29));
    return Result;
}

// The proposal of the typed document, its plan with the kept copy of the donor's file.
Proposal proposal_from(const QTextDocument& Document, ImportPlan Plan, const QString& Form) {
    JsonValue Extra(Plan.Extra);
    Extra.insert(QStringLiteral("source_copy"), save_source_copy(Form));
    Plan.Extra = std::move(Extra).members();
    Proposal Item;
    Item.ImportPlanJson = Plan.to_json();
    Item.ContentHtml = Document.toHtml();
    return Item;
}

// The proposal as the writer leaves it: the built document filled by the case's script,
// the plan with the kept copy of the donor's file.
Proposal filled_proposal(const QString& CaseFolder, const QString& Form, const PreparedImport& Prepared) {
    QTextDocument Document;
    Document.setHtml(Prepared.Build.Html);
    const QStringList Failed = run_fill_script(
        Document, Prepared.Plan, QString::fromUtf8(read_test_file(CaseFolder + QStringLiteral("/fill.txt"))));
    EXPECT_EQ(Failed.join(QLatin1Char('\n')).toStdString(), "") << "the lines above found no place to type in";
    return proposal_from(Document, Prepared.Plan, Form);
}

class DonorFormRoad : public TempHomeTest, public ::testing::WithParamInterface<std::string> {
protected:
    QString folder() const { return FOLDER + QString::fromStdString(GetParam()); }
};

class DonorPdfFormRoad : public TempHomeTest, public ::testing::WithParamInterface<std::string> {
protected:
    QString folder() const { return PDF_FORMS_FOLDER + QString::fromStdString(GetParam()); }
};

}  // namespace

TEST_P(DonorFormRoad, WordFormComesBackWithEveryAnswerInItsPlace) {
    if (QStandardPaths::findExecutable(QStringLiteral("pandoc")).isEmpty()) GTEST_SKIP() << "pandoc is not installed";
    const QString Form = folder() + QStringLiteral("/form.docx");
    const NGOProfile Profile = applicant_profile();
    Imported Read = import_as_template(Form, Profile);
    EXPECT_EQ(Read.Analysis.Classification.Kind, KIND_TEMPLATE)
        << Read.Analysis.Classification.Description.toStdString();
    expect_golden(folder(), plan_text(Read.Prepared.Plan), QStringLiteral("expected_plan.txt"));

    const Proposal Item = filled_proposal(folder(), Form, Read.Prepared);
    const QString Filled = home() + QStringLiteral("/filled.docx");
    DonorDocxTemplateExporter().export_proposal(Item, Filled);
    // The donor's pages break where the blank form's do.
    EXPECT_EQ(page_layout_marks(Filled), page_layout_marks(Form));

    QString Error;
    const QString Plain =
        run_tool(QStringLiteral("pandoc"), {"-s", "-f", "docx", "-t", "plain", "--wrap=none", Filled}, 60000, &Error);
    ASSERT_TRUE(Error.isEmpty()) << Error.toStdString();
    expect_golden(folder(), Plain, QStringLiteral("expected_donor.txt"));
}

// A chart of the donor's lands on the form's page as a table of its figures; the form's own
// table under it still takes what the writer types, and the answer its place: the fill took
// the chart's table for the form's first table.
// A form's "heading 1" style, and a paragraph in it.
const QByteArray HEADING_STYLE =
    "<w:style w:type=\"paragraph\" w:styleId=\"Heading1\"><w:name w:val=\"heading 1\"/><w:pPr>"
    "<w:outlineLvl w:val=\"0\"/></w:pPr></w:style>";
const QByteArray HEADING = "<w:pStyle w:val=\"Heading1\"/>";

class DonorFormTable : public TempHomeTest {
protected:
    // Form written as the donor's file and imported as the donor's template: the import, and
    // the page it lands as in Document.
    Imported land_form(const WordFixture& Form, QTextDocument& Document) {
        _blank = write_word_fixture(Form, home() + QStringLiteral("/form.docx"));
        Imported Read = import_as_template(_blank, applicant_profile());
        Document.setHtml(Read.Prepared.Build.Html);
        return Read;
    }
    // The page exported into the donor's file, placed at filled(): the export's message.
    std::string export_page(const QTextDocument& Document, const ImportPlan& Plan) {
        const std::string Message =
            DonorDocxTemplateExporter().fill_beside(proposal_from(Document, Plan, _blank), filled()).toStdString();
        place_donor_export(filled());
        return Message;
    }
    QString filled() const { return home() + QStringLiteral("/filled.docx"); }

    // Form imported as the donor's template, Value typed in its table's cell of Row under
    // Column (and Answer under the question opening with Question, when named), and
    // exported back: the export's message; the written file's paragraphs in Written.
    std::string export_typed(const WordFixture& Form, const QString& Row, const QString& Column, const QString& Value,
                             QStringList& Written, const QString& Question = {}, const QString& Answer = {}) {
        QTextDocument Document;
        const Imported Read = land_form(Form, Document);
        EXPECT_TRUE(type_in_cell(Document, Row, Column, Value));
        EXPECT_TRUE(Question.isEmpty() || type_answer(Document, Read.Prepared.Plan, Question, Answer));
        const std::string Message = export_page(Document, Read.Prepared.Plan);
        Written = *plain_file_paragraphs(filled());
        return Message;
    }

private:
    QString _blank;
};

TEST_F(DonorFormTable, TheFormsOwnTableTakesTheTypedCellsBesideAChart) {
    WordFixture Form;
    Form.Styles =
        "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/>"
        "</w:style><w:style w:type=\"paragraph\" w:styleId=\"Heading1\"><w:name w:val=\"heading 1\"/><w:pPr>"
        "<w:outlineLvl w:val=\"0\"/></w:pPr><w:rPr><w:b/><w:sz w:val=\"32\"/></w:rPr></w:style>";
    const auto cell = [](const QByteArray& Text) {
        return "<w:tc><w:p>" + (Text.isEmpty() ? QByteArray() : "<w:r><w:t>" + Text + "</w:t></w:r>") + "</w:p></w:tc>";
    };
    Form.Body =
        word_paragraph("1. Track record", HEADING) +
        word_chart_paragraph(
            Form, "Our results so far:",
            "<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
            "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><c:chart><c:title><c:tx><c:rich><a:p>"
            "<a:r><a:t>Wells dug</a:t></a:r></a:p></c:rich></c:tx></c:title><c:plotArea><c:barChart><c:ser><c:tx>"
            "<c:v>Dhading</c:v></c:tx><c:cat><c:strLit><c:ptCount val=\"2\"/><c:pt idx=\"0\"><c:v>Spring</c:v>"
            "</c:pt><c:pt idx=\"1\"><c:v>Autumn</c:v></c:pt></c:strLit></c:cat><c:val><c:numLit><c:ptCount "
            "val=\"2\"/><c:pt idx=\"0\"><c:v>12</c:v></c:pt><c:pt idx=\"1\"><c:v>30</c:v></c:pt></c:numLit></c:val>"
            "</c:ser></c:barChart></c:plotArea></c:chart></c:chartSpace>") +
        word_paragraph("Fill in the wells you plan for each season below.") + "<w:tbl><w:tr>" + cell("Season") +
        cell("Wells planned") + "</w:tr><w:tr>" + cell("Spring") + cell("") + "</w:tr><w:tr>" + cell("Autumn") +
        cell("") + "</w:tr></w:tbl>" + word_paragraph("2. Budget", HEADING) + word_paragraph("[Your answer]");
    QStringList Written;
    EXPECT_EQ(export_typed(Form, QStringLiteral("Spring"), QStringLiteral("Wells planned"), QStringLiteral("14"),
                           Written, QStringLiteral("1. Track"), QStringLiteral("We dug 42 wells.")),
              "");
    EXPECT_TRUE(Written.contains(QStringLiteral("We dug 42 wells."))) << Written.join(u'|').toStdString();
    EXPECT_TRUE(Written.contains(QStringLiteral("14"))) << Written.join(u'|').toStdString();
    EXPECT_FALSE(Written.contains(QStringLiteral("Dhading")) && Written.count(QStringLiteral("Dhading")) > 1);
}

// A form's table holding another organisation's figures lands with them taken out, the
// writer told to type their own in their place: a figure typed there is written into the
// donor's cell in place of the one taken out.
TEST_F(DonorFormTable, AFigureTypedWhereTheFormsFigureWasTakenOutIsWritten) {
    WordFixture Form;
    Form.Styles = HEADING_STYLE;
    const auto cell = [](const QByteArray& Text) {
        return "<w:tc><w:p><w:r><w:t>" + Text + "</w:t></w:r></w:p></w:tc>";
    };
    Form.Body = word_paragraph("1. Wells", HEADING) + "<w:tbl><w:tr>" + cell("Season") + cell("Wells planned") +
                "</w:tr><w:tr>" + cell("Spring") + cell("12") + "</w:tr><w:tr>" + cell("Autumn") + cell("30") +
                "</w:tr></w:tbl>" + word_paragraph("2. Budget", HEADING) + word_paragraph("[Your answer]");
    QStringList Written;
    EXPECT_EQ(
        export_typed(Form, QStringLiteral("Spring"), QStringLiteral("Wells planned"), QStringLiteral("14"), Written),
        "");
    EXPECT_TRUE(Written.contains(QStringLiteral("14"))) << Written.join(u'|').toStdString();
    EXPECT_FALSE(Written.contains(QStringLiteral("12"))) << Written.join(u'|').toStdString();
    // The donor's own figure from another cell is no figure the writer typed there (a page
    // may part a table's cells otherwise than the donor's file), nor are words: each is named,
    // and the donor's figure stays.
    for (const QString& Typed : {QStringLiteral("30"), QStringLiteral("Not yet known")}) {
        EXPECT_EQ(export_typed(Form, QStringLiteral("Spring"), QStringLiteral("Wells planned"), Typed, Written),
                  "1 answer could not be placed: \u201C" + Typed.toStdString() + "\u201D under 1. Wells");
        EXPECT_TRUE(Written.contains(QStringLiteral("12"))) << Written.join(u'|').toStdString();
    }
}

// A cell of the donor's table that holds only a prompt ("[Job title]", a résumé's or a
// task list's layout table) is the writer's to type over, as a prompt on a line of its own
// is: what is typed there takes the prompt's place in the donor's cell.
TEST_F(DonorFormTable, WordsTypedOverACellsPromptTakeItsPlace) {
    WordFixture Form;
    Form.Styles = HEADING_STYLE;
    const auto cell = [](const QByteArray& Text) {
        return "<w:tc><w:p><w:r><w:t>" + Text + "</w:t></w:r></w:p></w:tc>";
    };
    Form.Body = word_paragraph("1. Experience", HEADING) + "<w:tbl><w:tr>" + cell("[Job title] - [Organisation]") +
                cell("[Years]") + "</w:tr><w:tr>" + cell("Organisation") + cell("[Enter the name]") +
                "</w:tr></w:tbl>" + word_paragraph("2. Budget", HEADING) + word_paragraph("[Your answer]");
    QStringList Written;
    EXPECT_EQ(export_typed(Form, QStringLiteral("Organisation"), {}, QStringLiteral("Asha Rural Trust"), Written), "");
    EXPECT_TRUE(Written.contains(QStringLiteral("Asha Rural Trust"))) << Written.join(u'|').toStdString();
    EXPECT_FALSE(Written.contains(QStringLiteral("[Enter the name]"))) << Written.join(u'|').toStdString();
    EXPECT_TRUE(Written.contains(QStringLiteral("[Years]"))) << Written.join(u'|').toStdString();
    // Two paragraphs typed in one cell both reach it.
    EXPECT_EQ(export_typed(Form, QStringLiteral("Organisation"), {}, QStringLiteral("Asha Rural Trust\nPune"), Written),
              "");
    EXPECT_TRUE(Written.join(u' ').contains(QStringLiteral("Asha Rural Trust Pune")))
        << Written.join(u'|').toStdString();
}

// A table the writer makes under a question (a work plan) reaches the donor's file under
// it, between the lines typed around it, and the read-back finds each cell there.
TEST_F(DonorFormTable, ATableTheWriterMakesReachesTheDonorsFile) {
    WordFixture Form;
    Form.Styles = HEADING_STYLE;
    Form.Body = word_paragraph("1. Work plan", HEADING) + word_paragraph("[Your answer]") +
                word_paragraph("2. Budget", HEADING) + word_paragraph("[Your answer]");
    QTextDocument Document;
    const Imported Read = land_form(Form, Document);
    ASSERT_TRUE(type_answer(Document, Read.Prepared.Plan, QStringLiteral("1. Work"), QStringLiteral("We plan:")));
    const auto Range = find_section_range(section_ranges(Document), Read.Prepared.Plan.Items.first().SourceId);
    ASSERT_TRUE(Range);
    QTextCursor Cursor(Document.findBlockByNumber(Range->second));
    Cursor.movePosition(QTextCursor::EndOfBlock);
    QTextTable* Table = Cursor.insertTable(2, 2);
    const QStringList Cells = {"Activity", "Month", "Seed fairs", "March"};
    for (int Index = 0; Index < 4; ++Index) {
        Table->cellAt(Index / 2, Index % 2).firstCursorPosition().insertText(Cells[Index]);
    }
    Cursor = Table->lastCursorPosition();
    Cursor.movePosition(QTextCursor::NextBlock);
    Cursor.insertText(QStringLiteral("Each fair draws two hundred farmers."));
    EXPECT_EQ(export_page(Document, Read.Prepared.Plan), "");
    const QString Filled = filled();
    const QStringList Written = *plain_file_paragraphs(Filled);
    const QStringList Expected = {
        "1. Work plan", "We plan:", "Activity", "Month", "Seed fairs", "March", "Each fair draws two hundred farmers.",
        "2. Budget"};
    EXPECT_EQ(Written.mid(0, Expected.size()), Expected) << Written.join(u'|').toStdString();
}

// A form that opens by listing its parts in the words of its questions: each answer goes
// under its own heading, and the read-back finds it there.
TEST_F(DonorFormTable, AListOfTheFormsPartsAtItsTopIsNotWhereTheyAreAsked) {
    WordFixture Form;
    Form.Styles = HEADING_STYLE;
    Form.Body = word_paragraph("Grant application form") + word_paragraph("Project summary") +
                word_paragraph("Budget justification") + word_paragraph("Project summary", HEADING) +
                word_paragraph("[Your answer]") + word_paragraph("Budget justification", HEADING) +
                word_paragraph("[Your answer]");
    QTextDocument Document;
    const Imported Read = land_form(Form, Document);
    ASSERT_TRUE(type_answer(Document, Read.Prepared.Plan, QStringLiteral("Project summary"),
                            QStringLiteral("We train farmers.")));
    ASSERT_TRUE(type_answer(Document, Read.Prepared.Plan, QStringLiteral("Budget justification"),
                            QStringLiteral("Seeds cost 400 dollars.")));
    EXPECT_EQ(export_page(Document, Read.Prepared.Plan), "");
    const QString Filled = filled();
    EXPECT_EQ(*plain_file_paragraphs(Filled),
              QStringList({"Grant application form", "Project summary", "Budget justification", "Project summary",
                           "We train farmers.", "Budget justification", "Seeds cost 400 dollars."}));
}

// A cell of several lines holding another organisation's figures lands as one line without
// them; left as it landed, it keeps the donor's figures and is no answer to name.
TEST_F(DonorFormTable, ACellOfSeveralLinesLeftAsItLandedKeepsTheDonorsFigures) {
    WordFixture Form;
    Form.Styles = HEADING_STYLE;
    const auto cell = [](const QList<QByteArray>& Lines) {
        QByteArray Cell = "<w:tc>";
        for (const QByteArray& Line : Lines) {
            Cell += Line.isEmpty() ? QByteArray("<w:p/>") : "<w:p><w:r><w:t>" + Line + "</w:t></w:r></w:p>";
        }
        return Cell + "</w:tc>";
    };
    Form.Body = word_paragraph("1. Products", HEADING) + "<w:tbl><w:tr>" + cell({"Item"}) + cell({"Details"}) +
                "</w:tr><w:tr>" + cell({"Bicycle"}) +
                cell({"Road-150", "Product No: BK-R93R-44", "Size: 44", "Price: $3,578.27"}) + "</w:tr><w:tr>" +
                cell({"Helmet"}) + cell({""}) + "</w:tr></w:tbl>" + word_paragraph("2. Budget", HEADING) +
                word_paragraph("[Your answer]");
    QStringList Written;
    EXPECT_EQ(export_typed(Form, QStringLiteral("Helmet"), QStringLiteral("Details"), QStringLiteral("12"), Written),
              "");
    EXPECT_TRUE(Written.join(u' ').contains(QStringLiteral("Price: $3,578.27"))) << Written.join(u'|').toStdString();
    EXPECT_TRUE(Written.contains(QStringLiteral("12"))) << Written.join(u'|').toStdString();
}

// A cell showing a field's result (a mail merge's "«Name»") is the donor's as the page shows
// it: left so, it is not written into the cell a second time.
TEST_F(DonorFormTable, ACellShowingAFieldsResultIsNotWrittenAgain) {
    WordFixture Form;
    Form.Styles = HEADING_STYLE;
    const auto cell = [](const QByteArray& Inside) { return "<w:tc><w:p>" + Inside + "</w:p></w:tc>"; };
    Form.Body =
        word_paragraph("1. Employee details", HEADING) + "<w:tbl><w:tr>" + cell("<w:r><w:t>Name</w:t></w:r>") +
        cell("<w:fldSimple w:instr=\" MERGEFIELD Name \"><w:r><w:t>\u00ABName\u00BB</w:t></w:r></w:fldSimple>") +
        "</w:tr><w:tr>" + cell("<w:r><w:t>Role</w:t></w:r>") + cell("") + "</w:tr></w:tbl>" +
        word_paragraph("2. Budget", HEADING) + word_paragraph("[Your answer]");
    QStringList Written;
    EXPECT_EQ(export_typed(Form, QStringLiteral("Role"), {}, QStringLiteral("Field officer"), Written), "");
    EXPECT_TRUE(Written.contains(QStringLiteral("\u00ABName\u00BB"))) << Written.join(u'|').toStdString();
    EXPECT_TRUE(Written.contains(QStringLiteral("Field officer"))) << Written.join(u'|').toStdString();
}

// A content control still showing its prompt is the donor's answer box whatever the prompt's
// words ("[ProductCost]"): the answer takes the prompt's place inside it, and the box no
// longer shows its prompt.
TEST_F(DonorFormTable, AControlShowingItsPromptTakesTheAnswerWhateverItsWords) {
    WordFixture Form;
    Form.Styles = HEADING_STYLE;
    Form.Body = word_paragraph("1. Seed supply", HEADING) +
                "<w:sdt><w:sdtPr><w:alias w:val=\"ProductCost\"/><w:showingPlcHdr/><w:text/></w:sdtPr><w:sdtContent>" +
                word_paragraph("[ProductCost]") + "</w:sdtContent></w:sdt>" + word_paragraph("2. Budget", HEADING) +
                word_paragraph("[Your answer]");
    QTextDocument Document;
    const Imported Read = land_form(Form, Document);
    ASSERT_TRUE(type_answer(Document, Read.Prepared.Plan, QStringLiteral("1. Seed"),
                            QStringLiteral("Seeds for twelve villages cost 400 dollars.")));
    EXPECT_EQ(export_page(Document, Read.Prepared.Plan), "");
    const QString Filled = filled();
    const QString Xml = QString::fromUtf8(DocxPackage::open(Filled).read_part(QStringLiteral("word/document.xml")));
    EXPECT_TRUE(Xml.contains(QStringLiteral("<w:sdtContent><w:p><w:r><w:t>Seeds for twelve villages")))
        << Xml.toStdString();
    EXPECT_FALSE(Xml.contains(QStringLiteral("showingPlcHdr"))) << Xml.toStdString();
    EXPECT_FALSE(Xml.contains(QStringLiteral("[ProductCost]"))) << Xml.toStdString();

    // Such a box of plain text holds no table: a table the writer made there is named, not
    // written into the box.
    QTextCursor Cursor(Document.findBlockByNumber(
        find_section_range(section_ranges(Document), Read.Prepared.Plan.Items.first().SourceId)->second));
    Cursor.movePosition(QTextCursor::EndOfBlock);
    QTextTable* Table = Cursor.insertTable(1, 2);
    Table->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("Millet"));
    Table->cellAt(0, 1).firstCursorPosition().insertText(QStringLiteral("Pulses"));
    const QString Message = QString::fromStdString(export_page(Document, Read.Prepared.Plan));
    EXPECT_TRUE(Message.contains(QStringLiteral("\u201CMillet\u201D under 1. Seed supply"))) << Message.toStdString();
    EXPECT_FALSE(QString::fromUtf8(DocxPackage::open(Filled).read_part(QStringLiteral("word/document.xml")))
                     .contains(QStringLiteral("<w:tbl>")));
}

TEST_P(DonorFormRoad, PdfOfTheFormGivesTheSameQuestions) {
    Imported Read = import_as_template(folder() + QStringLiteral("/form.pdf"), applicant_profile());
    // Read from the page, without the Word file's fields, the form is still the donor's.
    EXPECT_EQ(Read.Analysis.Classification.Kind, KIND_TEMPLATE)
        << Read.Analysis.Classification.Description.toStdString();
    // Bordered tables arrive as tables, not as loose paragraphs.
    expect_golden(folder(), plan_text(Read.Prepared.Plan) + tables_text(Read.Analysis.Imported),
                  QStringLiteral("expected_plan_pdf.txt"));
}

INSTANTIATE_TEST_SUITE_P(Golden, DonorFormRoad, ::testing::ValuesIn(golden_cases(FOLDER)),
                         [](const ::testing::TestParamInfo<std::string>& Info) { return Info.param; });

TEST_P(DonorPdfFormRoad, EveryFieldTakesItsSectionsText) {
    const QString Form = folder() + QStringLiteral("/form.pdf");
    Imported Read = import_as_template(Form, applicant_profile());
    expect_golden(folder(), plan_text(Read.Prepared.Plan), QStringLiteral("expected_plan.txt"));

    const QString Filled = home() + QStringLiteral("/filled.pdf");
    QString Message;
    try {
        DonorPdfFormExporter().export_proposal(filled_proposal(folder(), Form, Read.Prepared), Filled);
    } catch (const DonorExportGapsError& Error) {
        Message = Error.message();
    }
    const PdfFormReading Reading = read_pdf_form(Filled);
    ASSERT_TRUE(Reading.Error.isEmpty()) << Reading.Error.toStdString();
    QString Text;
    for (auto Field = Reading.Fields.cbegin(); Field != Reading.Fields.cend(); ++Field) {
        Text += Field.key() + QStringLiteral(" = ") + QString(Field->Value).replace(QLatin1Char('\n'), u'↵') +
                QLatin1Char('\n');
    }
    Text += QStringLiteral("message: ") + (Message.isEmpty() ? QStringLiteral("(none)") : Message) + QLatin1Char('\n');
    expect_golden(folder(), Text, QStringLiteral("expected_fields.txt"));
    // The form as drawn shows every value, also in a reader that draws only the file's own
    // appearances of its fields (MuPDF's text of the page).
    if (QStandardPaths::findExecutable(QStringLiteral("mutool")).isEmpty()) GTEST_SKIP() << "mutool is not installed";
    QString Error;
    const QString Page = run_tool(QStringLiteral("mutool"), {"draw", "-F", "txt", Filled}, 60000, &Error).simplified();
    for (const PdfFormFieldReading& Field : Reading.Fields) {
        const QString Shown = Field.Value.section(QLatin1Char('\n'), 0, 0).simplified();
        EXPECT_TRUE(Shown.isEmpty() || Field.Value == Field.State || Page.contains(Shown))
            << "the page does not show \u201C" << Shown.toStdString() << "\u201D in:\n"
            << Page.toStdString() << Error.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Golden, DonorPdfFormRoad, ::testing::ValuesIn(golden_cases(PDF_FORMS_FOLDER)),
                         [](const ::testing::TestParamInfo<std::string>& Info) { return Info.param; });

class DonorXfaForm : public TempHomeTest {};

// A donor's form that also describes itself in Adobe's XFA is shown by Adobe Reader from that
// description and the empty answers it keeps there, not from its fields: the filled copy keeps
// its fields alone, so every viewer shows the answers, and the export says so. A form without
// one is written and told as before.
TEST_F(DonorXfaForm, IsWrittenWithItsFieldsAloneAndTheExportSaysSo) {
    for (const bool IsXfa : {true, false}) {
        SCOPED_TRACE(IsXfa ? "a form with XFA" : "a form without");
        const QString Form = home() + (IsXfa ? QStringLiteral("/xfa.pdf") : QStringLiteral("/plain.pdf"));
        write_pdf_form(Form, {{"org", false, "Name of organisation", 60, 0, ""}});
        if (IsXfa) {
            give_pdf_form_xfa(Form);
        }
        ASSERT_EQ(read_pdf_form(Form).HasXfa, IsXfa);
        const Imported Read = import_as_template(Form, applicant_profile());
        EXPECT_EQ(JsonValue(Read.Prepared.Plan.Extra).value(FORM_XFA_KEY).to_bool(), IsXfa);

        QTextDocument Document;
        Document.setHtml(Read.Prepared.Build.Html);
        const Proposal Item = proposal_from(Document, Read.Prepared.Plan, Form);
        const QString Filled = home() + QStringLiteral("/filled.pdf");
        try {
            DonorPdfFormExporter().export_proposal(Item, Filled);
        } catch (const DonorExportGapsError& Error) {
            ADD_FAILURE() << Error.message().toStdString();
        }
        const PdfFormReading Reading = read_pdf_form(Filled);
        ASSERT_TRUE(Reading.Error.isEmpty()) << Reading.Error.toStdString();
        EXPECT_FALSE(Reading.HasXfa);
        EXPECT_EQ(Reading.Fields.value("org").Value, "Asha Rural Trust");
        EXPECT_EQ(donor_form_format_note(Item), IsXfa ? DONOR_FORM_XFA_NOTE : QString());
    }
}

// ---- Forms in every shape, made here -------------------------------------------------------
// Each row is a donor's Word form as funders send them. The road: import it as the donor's
// template, type a distinct mark into every place the page offers for an answer (the answer
// line under a question, the value of a field, an empty cell, a box to tick), export into the
// donor's file and read that back: every mark stands where it was typed, every line of the
// blank form that is no placeholder is there unchanged and in its order, and no answer is
// left out without the export naming it.

namespace {

QByteArray xml_text(const QString& Text) {
    return Text.toHtmlEscaped().toUtf8();
}

QByteArray run(const QString& Text, const QByteArray& Look = QByteArray()) {
    return "<w:r>" + (Look.isEmpty() ? QByteArray() : "<w:rPr>" + Look + "</w:rPr>") + "<w:t xml:space=\"preserve\">" +
           xml_text(Text) + "</w:t></w:r>";
}

QByteArray line(const QString& Text, const QByteArray& Properties = QByteArray(), const QByteArray& Look = {}) {
    return "<w:p>" + (Properties.isEmpty() ? QByteArray() : "<w:pPr>" + Properties + "</w:pPr>") + run(Text, Look) +
           "</w:p>";
}

QByteArray heading(const QString& Text, int Level = 1) {
    return line(Text, "<w:pStyle w:val=\"Heading" + QByteArray::number(Level) + "\"/>");
}

QByteArray italic(const QString& Text) {
    return line(Text, {}, "<w:i/>");
}

// A paragraph of Word's own numbering: list NumId, its numbers drawn by Word, not typed.
QByteArray numbered(const QString& Text, int NumId) {
    return line(Text, "<w:pStyle w:val=\"ListParagraph\"/><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"" +
                          QByteArray::number(NumId) + "\"/></w:numPr>");
}

// A line of Word's outline numbering (list 3): a part "1." at Level 0, its items "a)" at
// Level 1, in Style when given.
QByteArray outline_numbered(const QString& Text, int Level, const QByteArray& Style = QByteArray()) {
    return line(Text, (Style.isEmpty() ? QByteArray() : "<w:pStyle w:val=\"" + Style + "\"/>") +
                          "<w:numPr><w:ilvl w:val=\"" + QByteArray::number(Level) +
                          "\"/><w:numId w:val=\"3\"/></w:numPr>");
}

QByteArray grid_table(const QList<QStringList>& Rows) {
    QByteArray Xml = "<w:tbl><w:tblPr><w:tblStyle w:val=\"TableGrid\"/><w:tblW w:w=\"0\" w:type=\"auto\"/></w:tblPr>";
    Xml += "<w:tblGrid>";
    for (qsizetype Index = 0; Index < Rows.value(0).size(); ++Index) {
        Xml += "<w:gridCol w:w=\"3000\"/>";
    }
    Xml += "</w:tblGrid>";
    for (const QStringList& Row : Rows) {
        Xml += "<w:tr>";
        for (const QString& Cell : Row) {
            Xml += "<w:tc><w:tcPr><w:tcW w:w=\"3000\" w:type=\"dxa\"/></w:tcPr>" +
                   (Cell.isEmpty() ? QByteArray("<w:p/>") : line(Cell)) + "</w:tc>";
        }
        Xml += "</w:tr>";
    }
    return Xml + "</w:tbl>";
}

// A budget table as one-page forms draw it: "Budget line" and "Total" span the two header
// rows, "Amount (INR)" spans the requested and own-share columns; the lines under it take
// the figures.
QByteArray budget_table(const QStringList& Lines) {
    const auto cell = [](const QString& Text, const QByteArray& Merge = QByteArray()) {
        return "<w:tc><w:tcPr><w:tcW w:w=\"2000\" w:type=\"dxa\"/>" + Merge + "</w:tcPr>" +
               (Text.isEmpty() ? QByteArray("<w:p/>") : line(Text)) + "</w:tc>";
    };
    QByteArray Xml =
        "<w:tbl><w:tblPr><w:tblStyle w:val=\"TableGrid\"/><w:tblW w:w=\"0\" w:type=\"auto\"/></w:tblPr>"
        "<w:tblGrid><w:gridCol w:w=\"2000\"/><w:gridCol w:w=\"2000\"/><w:gridCol w:w=\"2000\"/>"
        "<w:gridCol w:w=\"2000\"/></w:tblGrid>";
    Xml += "<w:tr>" + cell(QStringLiteral("Budget line"), "<w:vMerge w:val=\"restart\"/>") +
           cell(QStringLiteral("Amount (INR)"), "<w:gridSpan w:val=\"2\"/>") +
           cell(QStringLiteral("Total"), "<w:vMerge w:val=\"restart\"/>") + "</w:tr>";
    Xml += "<w:tr>" + cell(QString(), "<w:vMerge/>") + cell(QStringLiteral("Requested")) +
           cell(QStringLiteral("Own share")) + cell(QString(), "<w:vMerge/>") + "</w:tr>";
    for (const QString& Label : Lines) {
        Xml += "<w:tr>" + cell(Label) + cell(QString()) + cell(QString()) + cell(QString()) + "</w:tr>";
    }
    return Xml + "</w:tbl>";
}

// Word's own check box (a content control of the 2010 vocabulary), unticked.
QByteArray checkbox_control() {
    return "<w:sdt xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\"><w:sdtPr>"
           "<w14:checkbox><w14:checked w14:val=\"0\"/><w14:checkedState w14:val=\"2612\" w14:font=\"MS Gothic\"/>"
           "<w14:uncheckedState w14:val=\"2610\" w14:font=\"MS Gothic\"/></w14:checkbox></w:sdtPr>"
           "<w:sdtContent>" +
           run(QStringLiteral("\u2610"), "<w:rFonts w:ascii=\"MS Gothic\" w:hAnsi=\"MS Gothic\"/>") +
           "</w:sdtContent></w:sdt>";
}

// Word's own check box, then Label, for each label.
QByteArray checkbox_line(const QStringList& Labels) {
    QByteArray Xml = "<w:p>";
    for (const QString& Label : Labels) {
        Xml += checkbox_control() + run(QLatin1Char(' ') + Label + QStringLiteral("   "));
    }
    return Xml + "</w:p>";
}

// A label, then Word's control holding its prompt (Properties inside its w:sdtPr: a date
// picker's w:date, a list's w:dropDownList; none for plain text), in one line.
QByteArray label_with_control(const QString& Label, const QString& Prompt, const QByteArray& Properties = {}) {
    return "<w:p>" + run(Label + QLatin1Char(' ')) + "<w:sdt><w:sdtPr><w:showingPlcHdr/>" + Properties +
           "</w:sdtPr><w:sdtContent>" + run(Prompt, "<w:rStyle w:val=\"PlaceholderText\"/>") +
           "</w:sdtContent></w:sdt></w:p>";
}

// A block content control holding Word's own prompt, as a donor's answer box.
QByteArray answer_control(const QString& Tag) {
    return "<w:sdt><w:sdtPr><w:alias w:val=\"" + xml_text(Tag) + "\"/><w:tag w:val=\"" + xml_text(Tag) +
           "\"/><w:showingPlcHdr/></w:sdtPr><w:sdtContent>" +
           line(QStringLiteral("Click or tap here to enter text."), {}, "<w:rStyle w:val=\"PlaceholderText\"/>") +
           "</w:sdtContent></w:sdt>";
}

const QByteArray FORM_STYLES =
    "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"Title\"><w:name w:val=\"Title\"/>"
    "<w:rPr><w:b/><w:sz w:val=\"40\"/></w:rPr></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"Subtitle\"><w:name w:val=\"Subtitle\"/>"
    "<w:rPr><w:sz w:val=\"28\"/></w:rPr></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"Heading1\"><w:name w:val=\"heading 1\"/>"
    "<w:pPr><w:outlineLvl w:val=\"0\"/></w:pPr><w:rPr><w:b/><w:sz w:val=\"32\"/></w:rPr></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"Heading2\"><w:name w:val=\"heading 2\"/>"
    "<w:pPr><w:outlineLvl w:val=\"1\"/></w:pPr><w:rPr><w:b/><w:sz w:val=\"28\"/></w:rPr></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"ListParagraph\"><w:name w:val=\"List Paragraph\"/>"
    "<w:pPr><w:ind w:left=\"720\"/></w:pPr></w:style>"
    "<w:style w:type=\"character\" w:styleId=\"PlaceholderText\"><w:name w:val=\"Placeholder Text\"/>"
    "<w:rPr><w:color w:val=\"808080\"/></w:rPr></w:style>"
    "<w:style w:type=\"table\" w:styleId=\"TableGrid\"><w:name w:val=\"Table Grid\"/></w:style>";

const QByteArray FORM_NUMBERING =
    "<w:abstractNum w:abstractNumId=\"0\"><w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/><w:numFmt w:val=\"decimal\"/>"
    "<w:lvlText w:val=\"%1.\"/><w:pPr><w:ind w:left=\"720\" w:hanging=\"360\"/></w:pPr></w:lvl></w:abstractNum>"
    "<w:abstractNum w:abstractNumId=\"1\"><w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/><w:numFmt w:val=\"decimal\"/>"
    "<w:lvlText w:val=\"%1.\"/></w:lvl><w:lvl w:ilvl=\"1\"><w:start w:val=\"1\"/><w:numFmt w:val=\"lowerLetter\"/>"
    "<w:lvlText w:val=\"%2)\"/><w:pPr><w:ind w:left=\"1080\" w:hanging=\"360\"/></w:pPr></w:lvl></w:abstractNum>"
    "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num>"
    "<w:num w:numId=\"2\"><w:abstractNumId w:val=\"0\"/></w:num>"
    "<w:num w:numId=\"3\"><w:abstractNumId w:val=\"1\"/></w:num>"
    // Headings numbered "2", "2.1" and "Appendix A." as a standards body's template draws them.
    "<w:abstractNum w:abstractNumId=\"2\"><w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/><w:numFmt w:val=\"decimal\"/>"
    "<w:lvlText w:val=\"%1\"/></w:lvl><w:lvl w:ilvl=\"1\"><w:start w:val=\"1\"/><w:numFmt w:val=\"decimal\"/>"
    "<w:lvlText w:val=\"%1.%2\"/></w:lvl></w:abstractNum>"
    "<w:abstractNum w:abstractNumId=\"3\"><w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/>"
    "<w:numFmt w:val=\"upperLetter\"/><w:lvlText w:val=\"Appendix %1.\"/></w:lvl></w:abstractNum>"
    "<w:num w:numId=\"4\"><w:abstractNumId w:val=\"2\"/></w:num>"
    "<w:num w:numId=\"5\"><w:abstractNumId w:val=\"3\"/></w:num>";

// Header, when given, is the header of every page, or with IsFirstPageHeader of the first
// page only (Word's "different first page").
WordFixture form(const QByteArray& Body, const QByteArray& Header = QByteArray(), bool IsFirstPageHeader = false) {
    WordFixture Fixture{.Body = Body, .Styles = FORM_STYLES, .Numbering = FORM_NUMBERING, .Header = Header};
    if (!Header.isEmpty()) {
        Fixture.Body += IsFirstPageHeader ? QByteArray(
                                                "<w:sectPr><w:headerReference w:type=\"first\" r:id=\"rIdHeader\"/>"
                                                "<w:titlePg/></w:sectPr>")
                                          : QByteArray(
                                                "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdHeader\"/>"
                                                "</w:sectPr>");
    }
    return Fixture;
}

const QString GOVERNMENT = QStringLiteral("Government of the State \u2014 Department of Rural Development");
const QString FORM_NAME = QStringLiteral("FORM GIA-1: Application by a voluntary organisation");
const QString HEADER_LINE = QStringLiteral("JOINT FUND FOR CLIMATE ADAPTATION \u00B7 OFFICIAL TEMPLATE");

// A government form's body under its two title lines: the donor's instruction, two questions
// with their limits and the particulars.
QByteArray government_form(const QByteArray& Title, const QByteArray& Subtitle) {
    return Title + Subtitle +
           line(QStringLiteral("Please provide every particular asked below and submit the form to the District "
                               "Rural Development Agency before 31 March 2027.")) +
           heading(QStringLiteral("1. Objectives of the project (not more than 200 words)")) +
           line(QStringLiteral("[Insert your answer]")) +
           heading(QStringLiteral("2. What activities are planned? (not more than 300 words)")) +
           line(QStringLiteral("[Insert your answer]")) + heading(QStringLiteral("3. Particulars")) +
           line(QStringLiteral("Name of the organisation: ____________")) +
           line(QStringLiteral("Registration number: ____________"));
}

struct FormShape {
    std::string Name;
    WordFixture Form;
    // The donor's lines that are meant to go: its own "delete this before you submit".
    QStringList Goes{};
    // The form's answer boxes are content controls: each answer goes inside one.
    bool AnswersInControls = false;
    // The form's title lines and header: the donor's, never a question to answer.
    QStringList Titles{};
    // Headings that are questions to answer whatever their look.
    QStringList Questions{};
    // What the export names when the page offers a place the donor's file keeps as its own.
    QString Gaps{};
    // A line the writer types under the question's heading, above its table.
    QString AboveTable{};
    // The donor's lines that repeat a question's words before it is asked (a list of the
    // form's parts): each is a line of the part it stands in, once.
    QStringList Listed{};
};

std::vector<FormShape> form_shapes() {
    std::vector<FormShape> Shapes;
    // A state scheme's form: three questions written as Word-numbered body lines, each with
    // its word limit, under a part heading.
    Shapes.push_back(
        {"word_numbered_questions",
         form(heading(QStringLiteral("PART A: The organisation")) +
              line(QStringLiteral("Name of the organisation: ____________")) +
              heading(QStringLiteral("PART B: The project")) +
              numbered(QStringLiteral("Describe the need for the project in the block (not more than 200 words)"), 1) +
              numbered(QStringLiteral("What will change for the families by the end of the project? (not more than 200 "
                                      "words)"),
                       1) +
              numbered(QStringLiteral("How will the work go on after the grant ends? (not more than 200 words)"), 1) +
              heading(QStringLiteral("PART C: Budget")) +
              grid_table({{QStringLiteral("Item"), QStringLiteral("Amount (\u20B9)")},
                          {QStringLiteral("Staff"), QString()},
                          {QStringLiteral("Travel"), QString()}}))});
    // The donor's rules, one upright and one italic, stay; only the form's own "delete this"
    // guidance goes.
    Shapes.push_back(
        {"donor_rules",
         form(heading(QStringLiteral("1. Project budget")) +
              line(QStringLiteral("Kestrel Foundation will not fund more than 50 % of the total cost.")) +
              italic(QStringLiteral("Note: the State share shall not exceed \u20B9 25,00,000 in any one year.")) +
              line(QStringLiteral("[Insert a summary of the budget]")) + heading(QStringLiteral("2. Sustainability")) +
              italic(QStringLiteral("Guidance: delete this paragraph before you submit the form.")) +
              line(QStringLiteral("[Insert your answer here]"))),
         {QStringLiteral("Guidance: delete this paragraph before you submit the form.")}});
    // A numbered list of the organisation's fields, a tick-one line among them.
    Shapes.push_back({"numbered_field_list",
                      form(heading(QStringLiteral("Section 1: Applicant")) +
                           numbered(QStringLiteral("Name of the organisation: ____________"), 2) +
                           numbered(QStringLiteral("Registration number and date: ____________"), 2) +
                           numbered(QStringLiteral("PAN: ____________"), 2) +
                           numbered(QStringLiteral("Legal status (tick one):"), 2) +
                           line(QStringLiteral("\u2610 Society    \u2610 Trust    \u2610 Section 8 company")) +
                           heading(QStringLiteral("Section 2: The project")) +
                           heading(QStringLiteral("2.1 What problem will the project solve? (maximum 150 words)"), 2) +
                           line(QStringLiteral("[Insert your answer]")) +
                           heading(QStringLiteral("2.2 Who will take part? (maximum 100 words)"), 2) +
                           line(QStringLiteral("[Insert your answer]")))});
    // Boxes to tick: typed boxes in a grid's cells, and Word's own check-box controls.
    Shapes.push_back(
        {"boxes_to_tick", form(heading(QStringLiteral("1. Focus of the project")) +
                               grid_table({{QStringLiteral("Area"), QStringLiteral("Tick")},
                                           {QStringLiteral("Water"), QStringLiteral("\u2610")},
                                           {QStringLiteral("Health"), QStringLiteral("\u2610")},
                                           {QStringLiteral("Schooling"), QStringLiteral("\u2610")}}) +
                               heading(QStringLiteral("2. Has the organisation received foreign funds?")) +
                               checkbox_line({QStringLiteral("Yes"), QStringLiteral("No")}) +
                               heading(QStringLiteral("3. Summary of the project (maximum 200 words)")) +
                               line(QStringLiteral("[Insert your answer]")) +
                               heading(QStringLiteral("4. How will you measure the results? (maximum 150 words)")) +
                               line(QStringLiteral("[Insert your answer]")))});
    // A UN agency's concept note: every answer box a content control with Word's prompt.
    Shapes.push_back(
        {"content_controls",
         form(heading(QStringLiteral("A. Problem statement")) + answer_control(QStringLiteral("problem")) +
              heading(QStringLiteral("B. Proposed approach")) + answer_control(QStringLiteral("approach")) +
              heading(QStringLiteral("C. Expected results")) + answer_control(QStringLiteral("results"))),
         {QStringLiteral("Click or tap here to enter text.")},
         true});
    // A Hindi form: its questions, fields, declaration and signature line in Devanagari.
    Shapes.push_back(
        {"hindi_form",
         form(heading(
                  QStringLiteral("\u0938\u0902\u0938\u094D\u0925\u093E \u0915\u093E \u0935\u093F\u0935\u0930\u0923")) +
              line(QStringLiteral(
                  "\u0938\u0902\u0938\u094D\u0925\u093E \u0915\u093E \u0928\u093E\u092E: ____________")) +
              heading(QStringLiteral("\u092A\u0930\u093F\u092F\u094B\u091C\u0928\u093E \u0915\u093E "
                                     "\u0938\u093E\u0930\u093E\u0902\u0936")) +
              line(QStringLiteral("[Insert your answer]")) +
              heading(QStringLiteral("\u0938\u093E\u092E\u0941\u0926\u093E\u092F\u093F\u0915 "
                                     "\u092D\u093E\u0917\u0940\u0926\u093E\u0930\u0940")) +
              line(QStringLiteral("[Insert your answer]")) + heading(QStringLiteral("\u0918\u094B\u0937\u0923\u093E")) +
              line(QStringLiteral(
                  "\u092E\u0948\u0902 \u092A\u094D\u0930\u092E\u093E\u0923\u093F\u0924 "
                  "\u0915\u0930\u0924\u093E/\u0915\u0930\u0924\u0940 \u0939\u0942\u0901 \u0915\u093F "
                  "\u090A\u092A\u0930 \u0926\u0940 \u0917\u0908 \u091C\u093E\u0928\u0915\u093E\u0930\u0940 "
                  "\u0938\u0939\u0940 \u0939\u0948\u0964")) +
              line(QStringLiteral("\u0939\u0938\u094D\u0924\u093E\u0915\u094D\u0937\u0930: ____________")))});
    // A declaration's lines with two blanks on one line, and a date with its year printed.
    Shapes.push_back({"place_and_date",
                      form(heading(QStringLiteral("1. Summary of the project")) +
                           line(QStringLiteral("[Insert your answer]")) + heading(QStringLiteral("2. Declaration")) +
                           line(QStringLiteral("I certify that the particulars given above are true.")) +
                           line(QStringLiteral("Place: ____________   Date: ____________")) +
                           line(QStringLiteral("Name (in capitals): ____________")) +
                           line(QStringLiteral("Date of the meeting: ____ / ____ / 2027")))});
    // An applicant's particulars as a Russian tender's form sets them: labels and lines to
    // write on, no colon between, one or several to a line.
    Shapes.push_back(
        {"labels_beside_lines_to_write_on",
         form(heading(QStringLiteral("1. Summary of the project")) + line(QStringLiteral("[Insert your answer]")) +
              heading(QStringLiteral("2. \u0421\u0432\u0435\u0434\u0435\u043D\u0438\u044F "
                                     "\u043E \u043F\u0440\u0435\u0442\u0435\u043D\u0434\u0435\u043D"
                                     "\u0442\u0435")) +
              line(QStringLiteral("\u041C\u0435\u0441\u0442\u043E \u0440\u0435\u0433\u0438\u0441"
                                  "\u0442\u0440\u0430\u0446\u0438\u0438\u2026\u2026\u2026\u2026"
                                  "\u2026\u2026")) +
              line(QStringLiteral("\u0422\u0435\u043B\u0435\u0444\u043E\u043D\u2026\u2026\u2026"
                                  "\u2026\u0418\u043D\u0434\u0435\u043A\u0441\u2026\u2026\u2026"
                                  "\u2026")) +
              line(QStringLiteral("____________________ (name of the applicant)")))});
    // A form that lists its parts, as a numbered list, before asking them.
    const QByteArray Listed = "<w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr>";
    Shapes.push_back(
        {"parts_listed_before_they_are_asked",
         form(heading(QStringLiteral("Parts of this application")) +
              line(QStringLiteral("This application has three parts:")) +
              line(QStringLiteral("Summary of the project"), Listed) + line(QStringLiteral("Budget"), Listed) +
              line(QStringLiteral("Partners"), Listed) + heading(QStringLiteral("Summary of the project")) +
              line(QStringLiteral("[Insert your answer]")) + heading(QStringLiteral("Budget")) +
              line(QStringLiteral("[Insert your answer]")) + heading(QStringLiteral("Partners")) +
              line(QStringLiteral("[Insert your answer]"))),
         {},
         false,
         {},
         {},
         {},
         {},
         {QStringLiteral("Summary of the project"), QStringLiteral("Budget"), QStringLiteral("Partners")}});
    // A government form's title lines and header, with the donor's instruction under the
    // title.
    Shapes.push_back({"title_and_header",
                      form(government_form(line(GOVERNMENT, "<w:jc w:val=\"center\"/>", "<w:b/><w:sz w:val=\"28\"/>"),
                                           line(FORM_NAME, "<w:pStyle w:val=\"Heading1\"/><w:jc w:val=\"center\"/>")),
                           line(HEADER_LINE)),
                      {},
                      false,
                      {GOVERNMENT, FORM_NAME, HEADER_LINE}});
    // The same lines as funders set them: the title and subtitle as bold centred lines in
    // large type (no heading style), the header on the first page only.
    Shapes.push_back({"title_lines_in_large_type",
                      form(government_form(line(GOVERNMENT, "<w:jc w:val=\"center\"/>", "<w:b/><w:sz w:val=\"36\"/>"),
                                           line(FORM_NAME, "<w:jc w:val=\"center\"/>", "<w:b/><w:sz w:val=\"28\"/>")),
                           line(HEADER_LINE, {}, "<w:b/><w:sz w:val=\"24\"/>"), true),
                      {},
                      false,
                      {GOVERNMENT, FORM_NAME, HEADER_LINE}});
    // The title and subtitle in Word's own Title and Subtitle styles, the donor's instruction
    // under them.
    Shapes.push_back(
        {"title_and_subtitle_styles",
         form(line(QStringLiteral("Joint Fund for Climate Adaptation"), "<w:pStyle w:val=\"Title\"/>") +
              line(FORM_NAME, "<w:pStyle w:val=\"Subtitle\"/>") +
              line(QStringLiteral("Read the call before you fill in this form; answer every question in the "
                                  "space given.")) +
              heading(QStringLiteral("1. Summary of the project (maximum 200 words)")) +
              line(QStringLiteral("[Insert your answer]")) +
              heading(QStringLiteral("2. Expected results (maximum 150 words)")) +
              line(QStringLiteral("[Insert your answer]"))),
         {},
         false,
         {QStringLiteral("Joint Fund for Climate Adaptation"), FORM_NAME}});
    // A question table of three columns: the question's number, the question and the answer.
    Shapes.push_back(
        {"numbered_question_table",
         form(heading(QStringLiteral("Application to the Heron Trust")) +
              grid_table({{QStringLiteral("No."), QStringLiteral("Question"), QStringLiteral("Your answer")},
                          {QStringLiteral("1"),
                           QStringLiteral("What problem does the project address? (max. 150 words)"), QString()},
                          {QStringLiteral("2"), QStringLiteral("Who will benefit? (max. 100 words)"), QString()},
                          {QStringLiteral("3"), QStringLiteral("Total amount requested (KES)"), QString()}}))});
    // A foundation's question table under its name, the form's name and its office, centred
    // at the top: no heading follows them, the questions are the table's rows.
    Shapes.push_back(
        {"titles_over_a_question_table",
         form(line(QStringLiteral("Riverbend Community Foundation"),
                   "<w:pStyle w:val=\"Title\"/><w:jc w:val=\"center\"/>") +
              line(QStringLiteral("Letter of Inquiry 2027"), "<w:pStyle w:val=\"Subtitle\"/><w:jc w:val=\"center\"/>") +
              line(QStringLiteral("Office of Community Grants"), "<w:jc w:val=\"center\"/>",
                   "<w:b/><w:sz w:val=\"28\"/>") +
              grid_table({{QStringLiteral("Question"), QStringLiteral("Your answer")},
                          {QStringLiteral("1. What problem does the project address? (max. 150 words)"), QString()},
                          {QStringLiteral("2. Who will benefit? (max. 100 words)"), QString()}})),
         {},
         false,
         {QStringLiteral("Riverbend Community Foundation"), QStringLiteral("Letter of Inquiry 2027"),
          QStringLiteral("Office of Community Grants")}});
    // A form whose every heading is set centred asks a question under each, the donor's
    // instruction and no placeholder under the first two: no heading of it is a title line.
    Shapes.push_back(
        {"centred_questions",
         form(line(QStringLiteral("The seed bank"), "<w:pStyle w:val=\"Heading1\"/><w:jc w:val=\"center\"/>") +
              italic(
                  QStringLiteral("Describe when the organisation began and what it does (not more than 150 words).")) +
              line(QStringLiteral("The villages it serves"), "<w:pStyle w:val=\"Heading1\"/><w:jc w:val=\"center\"/>") +
              italic(QStringLiteral("Describe which villages the work reaches and how (not more than 150 words).")) +
              line(QStringLiteral("Particulars"), "<w:pStyle w:val=\"Heading1\"/><w:jc w:val=\"center\"/>") +
              line(QStringLiteral("Name of the organisation: ____________")) +
              line(QStringLiteral("Registration number: ____________"))),
         {},
         false,
         {},
         {QStringLiteral("The seed bank"), QStringLiteral("The villages it serves")}});
    // A one-page budget form: its title a bold line (the file's own title says something
    // else), its particulars and question answered over "[Your answer]", a budget table
    // whose header cells span rows and columns.
    Shapes.push_back(
        {"one_page_budget",
         [] {
             WordFixture Fixture =
                 form(line(QStringLiteral("Small Grants Fund 2027 \u2014 Budget form"), "<w:jc w:val=\"center\"/>",
                           "<w:b/><w:sz w:val=\"32\"/>") +
                      line(QStringLiteral("Organisation: [Your answer]")) +
                      line(QStringLiteral("Project title: [Your answer]")) +
                      budget_table({QStringLiteral("Staff"), QStringLiteral("Travel"), QStringLiteral("Total")}) +
                      heading(QStringLiteral("Explain how the budget was worked out (maximum 100 words)")) +
                      line(QStringLiteral("[Your answer]")));
             Fixture.CoreTitle = "budget_template_v3";
             return Fixture;
         }(),
         {},
         false,
         {QStringLiteral("Small Grants Fund 2027 \u2014 Budget form")}});
    // The donor's requests to the applicant written as plain lines under each heading, in
    // the body's own look, with no placeholder: each asks for an answer under it.
    Shapes.push_back(
        {"plain_requests",
         form(heading(QStringLiteral("The organisation")) +
              line(QStringLiteral("Tell us when the organisation began and what it does.")) +
              heading(QStringLiteral("The villages it serves")) +
              line(QStringLiteral("Please describe which villages the work reaches and how.")) +
              heading(QStringLiteral("Particulars")) + line(QStringLiteral("Name of the organisation: ____________"))),
         {},
         false,
         {},
         {QStringLiteral("The organisation"), QStringLiteral("The villages it serves")}});
    // The same request in Hindi ("Please tell us how the villagers will take part"), a plain
    // line under its heading, then the declaration and its signature line.
    Shapes.push_back(
        {"hindi_request",
         form(heading(QStringLiteral("\u0938\u093E\u092E\u0941\u0926\u093E\u092F\u093F\u0915 "
                                     "\u092D\u093E\u0917\u0940\u0926\u093E\u0930\u0940")) +
              line(QStringLiteral("\u0915\u0943\u092A\u092F\u093E \u092C\u0924\u093E\u090F\u0902 \u0915\u093F "
                                  "\u0917\u093E\u0901\u0935 \u0915\u0947 \u0932\u094B\u0917 "
                                  "\u092A\u0930\u093F\u092F\u094B\u091C\u0928\u093E \u092E\u0947\u0902 "
                                  "\u0915\u0948\u0938\u0947 \u092D\u093E\u0917 \u0932\u0947\u0902\u0917\u0947\u0964")) +
              heading(QStringLiteral("\u0918\u094B\u0937\u0923\u093E")) +
              line(QStringLiteral("\u0939\u0938\u094D\u0924\u093E\u0915\u094D\u0937\u0930: ____________"))),
         {},
         false,
         {},
         {QStringLiteral("\u0938\u093E\u092E\u0941\u0926\u093E\u092F\u093F\u0915 "
                         "\u092D\u093E\u0917\u0940\u0926\u093E\u0930\u0940")}});
    // A form whose parts and their items Word numbers ("1. Organisation details", "a) …"): the
    // page's text holds no number, the last part a numbered question line with its limit,
    // then the signature block.
    Shapes.push_back(
        {"word_numbered_parts",
         form(outline_numbered(QStringLiteral("General information"), 0, "Heading1") +
              line(QStringLiteral("Name of the organisation: ____________")) +
              outline_numbered(QStringLiteral("The project"), 0, "Heading1") +
              outline_numbered(QStringLiteral("What problem will the project solve? (max. 200 words)"), 1) +
              outline_numbered(QStringLiteral("Who will take part? (max. 100 words)"), 1) +
              outline_numbered(QStringLiteral("How will you know the project has worked? (max. 100 words)"), 1) +
              outline_numbered(QStringLiteral("Describe the problem in the villages (max. 300 words)"), 0) +
              heading(QStringLiteral("Declaration")) +
              line(QStringLiteral("I confirm that the information in this application is correct.")) +
              line(QStringLiteral("Name and title of the authorised person: ____________")) +
              line(QStringLiteral("Signature: ____________"))),
         {},
         false,
         {},
         {QStringLiteral("What problem will the project solve? (max. 200 words)"),
          QStringLiteral("Who will take part? (max. 100 words)"),
          QStringLiteral("How will you know the project has worked? (max. 100 words)"),
          QStringLiteral("Describe the problem in the villages (max. 300 words)")}});
    // Headings whose numbers Word draws without a stop ("2 Approach", "2.1 Villages") and as
    // an appendix's ("Appendix A. Partners"), the first heading taken out of the numbering.
    const auto drawn = [](const QString& Text, int Level, int NumId) {
        return line(Text, "<w:pStyle w:val=\"Heading" + QByteArray::number(Level + 1) +
                              "\"/><w:numPr><w:ilvl w:val=\"" + QByteArray::number(Level) + "\"/><w:numId w:val=\"" +
                              QByteArray::number(NumId) + "\"/></w:numPr>");
    };
    Shapes.push_back({"headings_numbered_without_a_stop",
                      form(drawn(QStringLiteral("Introduction"), 0, 0) + line(QStringLiteral("[Insert your answer]")) +
                           drawn(QStringLiteral("Terms"), 1, 4) +
                           line(QStringLiteral("The key words must and may are read as plain English.")) +
                           drawn(QStringLiteral("Approach"), 0, 4) + line(QStringLiteral("[Insert your answer]")) +
                           drawn(QStringLiteral("Villages"), 1, 4) + line(QStringLiteral("[Insert your answer]")) +
                           drawn(QStringLiteral("Partners"), 0, 5) +
                           line(QStringLiteral("The following people took part in the drafting:")) +
                           line(QStringLiteral("Jane Doe, Example Trust")))});
    // The last question has no line to write on: the form's sign-off lines follow it under
    // no heading of their own, in English and in Spanish.
    Shapes.push_back(
        {"signature_after_the_last_question",
         form(heading(QStringLiteral("a) Summary of the project (max. 200 words)")) +
              line(QStringLiteral("[Insert your answer]")) +
              heading(QStringLiteral("b) Who will take part? (max. 100 words)")) +
              line(QStringLiteral("[Insert your answer]")) +
              heading(QStringLiteral("c) How will you know the project has worked? (max. 100 words)")) +
              line(QStringLiteral("Name and title of the authorised person: ____________")) +
              line(QStringLiteral("Signature: ____________")) + line(QStringLiteral("Firma/Fecha: ____________"))),
         {},
         false,
         {},
         {QStringLiteral("c) How will you know the project has worked? (max. 100 words)")}});
    // Labels set as typographers set them: the curly apostrophe, an en dash, French spacing
    // before the colon.
    Shapes.push_back(
        {"typographic_labels", form(heading(QStringLiteral("1. Organisation")) +
                                    line(QStringLiteral("Nom de l\u2019organisation\u00A0: ____________")) +
                                    line(QStringLiteral("Project period (from \u2013 to): ____________")) +
                                    line(QStringLiteral("Partner\u2019s name \u2014 if any: ____________")) +
                                    heading(QStringLiteral("2. Summary of the project (max. 100 words)")) +
                                    line(QStringLiteral("[Insert your answer]")))});
    // Answer lines prompting in the donor's language: Word's own prompt as French, Spanish,
    // Portuguese, Hindi and Arabic copies of Word write it, and bracketed ones.
    Shapes.push_back(
        {"placeholders_in_other_languages",
         form(heading(QStringLiteral("1. Pr\u00E9sentation de l\u2019organisation")) +
              line(QStringLiteral("[Votre r\u00E9ponse]")) +
              heading(QStringLiteral("2. Objectifs du projet (200 mots maximum)")) +
              line(QStringLiteral("Cliquez ou appuyez ici pour entrer du texte."), {},
                   "<w:rStyle w:val=\"PlaceholderText\"/>") +
              heading(QStringLiteral("3. Resumen del proyecto")) +
              line(QStringLiteral("Haga clic o pulse aqu\u00ED para escribir texto."), {},
                   "<w:rStyle w:val=\"PlaceholderText\"/>") +
              heading(QStringLiteral("4. Resumo do projeto")) +
              line(QStringLiteral("Clique ou toque aqui para inserir o texto."), {},
                   "<w:rStyle w:val=\"PlaceholderText\"/>") +
              heading(QStringLiteral("5. \u092A\u0930\u093F\u092F\u094B\u091C\u0928\u093E \u0915\u093E "
                                     "\u0938\u093E\u0930\u093E\u0902\u0936")) +
              line(QStringLiteral("\u092A\u093E\u0920 \u0926\u0930\u094D\u091C \u0915\u0930\u0928\u0947 "
                                  "\u0915\u0947 \u0932\u093F\u090F \u092F\u0939\u093E\u0901 \u0915\u094D\u0932"
                                  "\u093F\u0915 \u092F\u093E \u091F\u0948\u092A \u0915\u0930\u0947\u0902\u0964"),
                   {}, "<w:rStyle w:val=\"PlaceholderText\"/>") +
              heading(QStringLiteral("6. \u0645\u0644\u062E\u0635 \u0627\u0644\u0645\u0634\u0631\u0648\u0639")) +
              line(QStringLiteral("\u0627\u0646\u0642\u0631 \u0623\u0648 \u0627\u0636\u063A\u0637 "
                                  "\u0647\u0646\u0627 \u0644\u0625\u062F\u062E\u0627\u0644 \u0646\u0635."),
                   {}, "<w:rStyle w:val=\"PlaceholderText\"/>")),
         {QStringLiteral("[Votre r\u00E9ponse]"), QStringLiteral("Cliquez ou appuyez ici pour entrer du texte."),
          QStringLiteral("Haga clic o pulse aqu\u00ED para escribir texto."),
          QStringLiteral("Clique ou toque aqui para inserir o texto."),
          QStringLiteral("\u092A\u093E\u0920 \u0926\u0930\u094D\u091C \u0915\u0930\u0928\u0947 \u0915\u0947 "
                         "\u0932\u093F\u090F \u092F\u0939\u093E\u0901 \u0915\u094D\u0932\u093F\u0915 "
                         "\u092F\u093E \u091F\u0948\u092A \u0915\u0930\u0947\u0902\u0964"),
          QStringLiteral("\u0627\u0646\u0642\u0631 \u0623\u0648 \u0627\u0636\u063A\u0637 \u0647\u0646\u0627 "
                         "\u0644\u0625\u062F\u062E\u0627\u0644 \u0646\u0635.")}});
    // A foundation's particulars as Word's controls beside their labels: plain text, a date
    // picker and a list, each still prompting.
    Shapes.push_back(
        {"controls_in_label_lines",
         form(heading(QStringLiteral("1. The organisation")) +
              label_with_control(QStringLiteral("Name of the organisation:"),
                                 QStringLiteral("Click or tap here to enter text.")) +
              label_with_control(QStringLiteral("Date of registration:"),
                                 QStringLiteral("Click or tap to enter a date."),
                                 "<w:date><w:dateFormat w:val=\"dd/MM/yyyy\"/><w:lid w:val=\"en-GB\"/></w:date>") +
              label_with_control(QStringLiteral("Legal status:"), QStringLiteral("Choose an item."),
                                 "<w:dropDownList><w:listItem w:displayText=\"Society\" w:value=\"Society\"/>"
                                 "<w:listItem w:displayText=\"Trust\" w:value=\"Trust\"/></w:dropDownList>") +
              heading(QStringLiteral("2. Summary of the project (max. 100 words)")) +
              line(QStringLiteral("[Insert your answer]")))});
    // A grid whose answer cells are Word's controls, still prompting.
    Shapes.push_back(
        {"controls_in_cells", form(heading(QStringLiteral("1. Contacts")) +
                                   grid_table({{QStringLiteral("Role"), QStringLiteral("Name")},
                                               {QStringLiteral("Director"), QString()},
                                               {QStringLiteral("Accountant"), QString()}})
                                       .replace("<w:p/>", "<w:sdt><w:sdtPr><w:showingPlcHdr/></w:sdtPr><w:sdtContent>" +
                                                              line(QStringLiteral("Click or tap here to enter text."),
                                                                   {}, "<w:rStyle w:val=\"PlaceholderText\"/>") +
                                                              "</w:sdtContent></w:sdt>") +
                                   heading(QStringLiteral("2. Summary of the project (max. 100 words)")) +
                                   line(QStringLiteral("[Insert your answer]")))});
    // The organisation's particulars as the donor's own fields, under a heading the profile
    // knows: the profile's own table of them is not the donor's.
    Shapes.push_back(
        {"organisation_fields", form(heading(QStringLiteral("1. Organisation details")) +
                                     line(QStringLiteral("Name of the organisation: ____________")) +
                                     line(QStringLiteral("Registration number: ____________")) +
                                     heading(QStringLiteral("2. Summary of the project (max. 100 words)")) +
                                     line(QStringLiteral("[Insert your answer]")))});
    // A budget whose totals are Word's formulas, in a field of their own and as a field's
    // parts in its runs.
    Shapes.push_back(
        {"budget_formulas",
         form(heading(QStringLiteral("1. Budget")) +
              grid_table({{QStringLiteral("Item"), QStringLiteral("Amount")},
                          {QStringLiteral("Staff"), QString()},
                          {QStringLiteral("Travel"), QString()},
                          {QStringLiteral("Total"), QStringLiteral("FORMULA")},
                          {QStringLiteral("Total with 10% overheads"), QStringLiteral("RUNS")}})
                  .replace(line(QStringLiteral("FORMULA")),
                           "<w:p><w:fldSimple w:instr=\" =SUM(ABOVE) \"><w:r><w:t>0</w:t></w:r></w:fldSimple></w:p>")
                  .replace(
                      line(QStringLiteral("RUNS")),
                      "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\"> "
                      "=B4*1.1 </w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>"
                      "<w:r><w:t>0</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>") +
              heading(QStringLiteral("2. Explain how the budget was worked out (max. 100 words)")) +
              line(QStringLiteral("[Insert your answer]"))),
         {},
         false,
         {},
         {}});
    // A question answered by ticking Word's boxes on its own line.
    Shapes.push_back(
        {"boxes_on_the_question_line",
         form(heading(QStringLiteral("1. Summary of the project (max. 100 words)")) +
              line(QStringLiteral("[Insert your answer]")) +
              QByteArray(checkbox_line({QStringLiteral("Yes"), QStringLiteral("No")}))
                  .replace("<w:p>", "<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/></w:pPr>" +
                                        run(QStringLiteral("2. Is the organisation registered under FCRA? "))) +
              heading(QStringLiteral("3. Who will take part? (max. 100 words)")) +
              line(QStringLiteral("[Insert your answer]")) + heading(QStringLiteral("4. Particulars")) +
              line(QStringLiteral("Name of the organisation: ____________")))});
    // Word's legacy text form fields beside their labels.
    Shapes.push_back(
        {"legacy_form_fields", [] {
             const auto field_line = [](const QString& Label) {
                 return "<w:p>" + run(Label + QLatin1Char(' ')) +
                        "<w:r><w:fldChar w:fldCharType=\"begin\"><w:ffData><w:name w:val=\"Text1\"/><w:enabled/>"
                        "<w:textInput/></w:ffData></w:fldChar></w:r><w:r><w:instrText xml:space=\"preserve\"> "
                        "FORMTEXT </w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>"
                        "<w:r><w:t>_____</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>";
             };
             return form(heading(QStringLiteral("1. The organisation")) +
                         field_line(QStringLiteral("Name of the organisation:")) +
                         field_line(QStringLiteral("Year founded:")) +
                         heading(QStringLiteral("2. Summary of the project (max. 100 words)")) +
                         line(QStringLiteral("[Insert your answer]")));
         }()});
    // A line typed between a question and its table.
    Shapes.push_back({"typed_above_the_table",
                      form(heading(QStringLiteral("1. Budget of the project")) +
                           grid_table({{QStringLiteral("Item"), QStringLiteral("Amount")},
                                       {QStringLiteral("Staff"), QString()},
                                       {QStringLiteral("Travel"), QString()}}) +
                           heading(QStringLiteral("2. Explain how the budget was worked out (max. 100 words)")) +
                           line(QStringLiteral("[Insert your answer]"))),
                      {},
                      false,
                      {},
                      {},
                      {},
                      QStringLiteral("All figures are in Indian rupees.")});
    // A letter of inquiry whose header asks for the applicant and whose footer for the date,
    // in Word's date picker: the page shows both fields, and what is typed there goes into the
    // donor's header and footer.
    Shapes.push_back({"field_in_the_header", [] {
                          WordFixture Fixture =
                              form(heading(QStringLiteral("1. Summary of the project (max. 200 words)")) +
                                       line(QStringLiteral("[Insert your answer]")) +
                                       heading(QStringLiteral("2. Expected results (max. 150 words)")) +
                                       line(QStringLiteral("[Insert your answer]")),
                                   line(QStringLiteral("Applicant organisation: ____________")));
                          Fixture.Body.replace("</w:sectPr>",
                                               "<w:footerReference w:type=\"default\" r:id=\"rIdFooter\"/></w:sectPr>");
                          Fixture.Footer = label_with_control(
                              QStringLiteral("Date of submission:"), QStringLiteral("Click or tap to enter a date."),
                              "<w:date><w:dateFormat w:val=\"dd/MM/yyyy\"/><w:lid w:val=\"en-GB\"/></w:date>");
                          return Fixture;
                      }()});
    // A checklist table whose cells hold a statement with Word's box after it, in the cell's
    // one line.
    Shapes.push_back(
        {"boxes_after_statements_in_cells", [] {
             const auto cell = [](const QByteArray& Inner) { return "<w:tc>" + Inner + "</w:tc>"; };
             return form(heading(QStringLiteral("1. Summary of the project (max. 100 words)")) +
                         line(QStringLiteral("[Insert your answer]")) +
                         heading(QStringLiteral("2. Checks before you send")) + "<w:tbl><w:tr>" +
                         cell(line(QStringLiteral("Budget"))) +
                         cell("<w:p>" + run(QStringLiteral("Approved by the board ")) + checkbox_control() + "</w:p>") +
                         "</w:tr></w:tbl>" + heading(QStringLiteral("3. Who will take part? (max. 100 words)")) +
                         line(QStringLiteral("[Insert your answer]")));
         }()});
    // An eligibility checklist: each statement a heading of its own, answered by Word's box
    // before it. Its words are those of the profile's sections ("district", "registration"),
    // yet a statement to tick takes the writer's tick alone, never the organisation's
    // particulars.
    Shapes.push_back({"statements_in_profile_words", [] {
                          const auto statement = [](const QString& Text) {
                              return QByteArray(checkbox_line({Text}))
                                  .replace("<w:p>", "<w:p><w:pPr><w:pStyle w:val=\"Heading2\"/></w:pPr>");
                          };
                          return form(heading(QStringLiteral("1. Summary of the project (max. 100 words)")) +
                                      line(QStringLiteral("[Insert your answer]")) +
                                      heading(QStringLiteral("2. Eligibility (tick each statement that is true)")) +
                                      statement(QStringLiteral("We work in more than one district")) +
                                      statement(QStringLiteral("Our registration is renewed every year")) +
                                      heading(QStringLiteral("3. Who will take part? (max. 100 words)")) +
                                      line(QStringLiteral("[Insert your answer]")));
                      }()});
    // A foundation's two-column question table with word limits.
    Shapes.push_back(
        {"question_table",
         form(heading(QStringLiteral("Application to the Kestrel Foundation")) +
              grid_table({{QStringLiteral("Question"), QStringLiteral("Your answer")},
                          {QStringLiteral("1. What problem does the project address? (max. 150 words)"), QString()},
                          {QStringLiteral("2. Who will benefit? (max. 100 words)"), QString()},
                          {QStringLiteral("3. Total amount requested (KES)"), QString()}}))});
    return Shapes;
}

const FormShape& form_shape(const std::string& Name) {
    static const std::vector<FormShape> SHAPES = form_shapes();
    for (const FormShape& Shape : SHAPES) {
        if (Shape.Name == Name) {
            return Shape;
        }
    }
    throw std::runtime_error("no form shape " + Name);
}

std::vector<std::string> form_shape_names() {
    std::vector<std::string> Names;
    for (const FormShape& Shape : form_shapes()) {
        Names.push_back(Shape.Name);
    }
    return Names;
}

// One line of a Word file as a reader sees it: a paragraph of the body (inside content
// controls too) or of a table cell, with its cell's place.
struct DonorLine {
    QString Text{};
    int Table = -1;  // the table's number in the body, -1 outside tables
    int Row = -1;
    int Column = -1;
    QString Boxes{};         // the states of Word's check-box controls in the line, "1" or "0" each
    bool InControl = false;  // inside a block content control
};

QString element_text(xmlNode* Node) {
    QString Text;
    for (xmlNode* Child = Node->children; Child != nullptr; Child = Child->next) {
        if (Child->type != XML_ELEMENT_NODE) {
            continue;
        }
        const QByteArray Name(reinterpret_cast<const char*>(Child->name));
        if (Name == "t") {
            xmlChar* Content = xmlNodeGetContent(Child);
            Text += QString::fromUtf8(reinterpret_cast<const char*>(Content));
            xmlFree(Content);
        } else if (Name == "tab") {
            Text += QLatin1Char('\t');
        } else if (Name != "instrText" && Name != "delText" && Name != "sdtPr" && Name != "rPr" && Name != "pPr") {
            Text += element_text(Child);
        }
    }
    return Text;
}

void box_states(xmlNode* Node, QString& States) {
    for (xmlNode* Child = Node->children; Child != nullptr; Child = Child->next) {
        if (Child->type != XML_ELEMENT_NODE) {
            continue;
        }
        if (QByteArray(reinterpret_cast<const char*>(Child->name)) == "checked" && Child->ns != nullptr &&
            QByteArray(reinterpret_cast<const char*>(Child->ns->href)).endsWith("2010/wordml")) {
            xmlChar* Value = xmlGetNsProp(Child, BAD_CAST "val", Child->ns->href);
            const QByteArray State(reinterpret_cast<const char*>(Value));
            xmlFree(Value);
            States += State == "1" || State == "true" ? QLatin1Char('1') : QLatin1Char('0');
        }
        box_states(Child, States);
    }
}

void read_lines(xmlNode* Parent, QList<DonorLine>& Lines, int& Tables, int Table = -1, int Row = -1, int Column = -1,
                bool InControl = false) {
    for (xmlNode* Child = Parent->children; Child != nullptr; Child = Child->next) {
        if (Child->type != XML_ELEMENT_NODE) {
            continue;
        }
        const QByteArray Name(reinterpret_cast<const char*>(Child->name));
        if (Name == "p") {
            DonorLine Line{.Text = element_text(Child).trimmed(),
                           .Table = Table,
                           .Row = Row,
                           .Column = Column,
                           .InControl = InControl};
            box_states(Child, Line.Boxes);
            Lines.append(Line);
        } else if (Name == "tbl") {
            const int Number = Tables++;
            int RowNumber = 0;
            for (xmlNode* TableRow = Child->children; TableRow != nullptr; TableRow = TableRow->next) {
                if (TableRow->type != XML_ELEMENT_NODE ||
                    QByteArray(reinterpret_cast<const char*>(TableRow->name)) != "tr") {
                    continue;
                }
                int ColumnNumber = 0;
                for (xmlNode* Cell = TableRow->children; Cell != nullptr; Cell = Cell->next) {
                    if (Cell->type == XML_ELEMENT_NODE &&
                        QByteArray(reinterpret_cast<const char*>(Cell->name)) == "tc") {
                        read_lines(Cell, Lines, Tables, Number, RowNumber, ColumnNumber++);
                    }
                }
                ++RowNumber;
            }
        } else if (Name == "sdt" || Name == "sdtContent") {
            read_lines(Child, Lines, Tables, Table, Row, Column, true);
        }
    }
}

// The lines of the file's page headers, then its body's, then its page footers'.
QList<DonorLine> donor_lines(const QString& Path) {
    const DocxPackage Package = DocxPackage::open(Path);
    QStringList Headers;
    QStringList Footers;
    for (const QString& Name : Package.part_names()) {
        if (QRegularExpression(QStringLiteral("^word/header\\d*\\.xml$")).match(Name).hasMatch()) {
            Headers.append(Name);
        } else if (QRegularExpression(QStringLiteral("^word/footer\\d*\\.xml$")).match(Name).hasMatch()) {
            Footers.append(Name);
        }
    }
    Headers.sort();
    Footers.sort();
    QList<DonorLine> Lines;
    int Tables = 0;
    for (const QString& Part : Headers + QStringList{QStringLiteral("word/document.xml")} + Footers) {
        const XmlDocument Document = parse_package_xml(Package.read_part(Part), Part);
        xmlNode* Root = xmlDocGetRootElement(Document.get());
        // The body's paragraphs stand in its w:body, a header's and footer's in its root.
        xmlNode* Body = Part == u"word/document.xml" ? Root->children : Root;
        while (Body != nullptr && Body->type != XML_ELEMENT_NODE) {
            Body = Body->next;
        }
        read_lines(Body, Lines, Tables);
    }
    return Lines;
}

const QRegularExpression& mark_pattern() {
    static const QRegularExpression Pattern(QStringLiteral("\\bMK\\d\\d\\b"));
    return Pattern;
}

// A line without what is typed into it: the marks, the blanks, the boxes' states.
QString skeleton(QString Text) {
    Text.remove(mark_pattern());
    Text.remove(QStringLiteral("Answer ."));
    Text.remove(import_template::PLACEHOLDER_PATTERN());
    Text.replace(u'\u2612', u'\u2610').replace(u'\u2611', u'\u2610');
    return Text.simplified();
}

// A heading as the test compares it: case and punctuation aside, in any script.
QString folded(const QString& Text) {
    static const QRegularExpression Other(QStringLiteral("[^\\w]+"), QRegularExpression::UseUnicodePropertiesOption);
    return Text.toCaseFolded().replace(Other, QStringLiteral(" ")).trimmed();
}

bool says_something(const QString& Text) {
    static const QRegularExpression Word(QStringLiteral("[\\w\\x{2610}]"),
                                         QRegularExpression::UseUnicodePropertiesOption);
    return Text.contains(Word);
}

// One place the writer typed into, and what the donor's file must show there.
struct TypedMark {
    QString Mark{};
    QString Kind{};     // "answer", "field", "cell", "box"
    QString Heading{};  // the answer's question
    QString Line{};     // the field's or the cell's whole text as typed
    QString RowLabel{};
    QString ColumnHeader{};
};

// Every blank or value of a field line (one of the blank form's field labels, or a line
// holding blanks) becomes a mark; the text around them stays.
QString type_into_field(const QString& Text, const QStringList& FieldLabels, const QStringList& BlankLines,
                        int& Counter) {
    static const QRegularExpression Blank(QStringLiteral("_{3,}|\\.{4,}|\u2026+"));
    // A line of the form's blanks as the page shows it, a value the import put in or not:
    // every blank of the form's line takes a mark.
    for (const QString& Form : BlankLines) {
        QStringList Pieces = Form.split(Blank);
        for (QString& Piece : Pieces) {
            Piece =
                QRegularExpression::escape(Piece.simplified()).replace(QStringLiteral("\\ "), QStringLiteral("\\s*"));
        }
        if (Pieces.size() > 2 &&
            QRegularExpression(QStringLiteral("^\\s*") + Pieces.join(QStringLiteral("\\s*.*?\\s*")) +
                               QStringLiteral("\\s*$"))
                .match(Text)
                .hasMatch()) {
            return replace_each_match(Form, Blank, [&Counter](const QRegularExpressionMatch&) {
                return QStringLiteral("MK%1").arg(++Counter, 2, 10, QLatin1Char('0'));
            });
        }
    }
    if (Text.contains(Blank)) {
        return replace_each_match(Text, Blank, [&Counter](const QRegularExpressionMatch&) {
            return QStringLiteral("MK%1").arg(++Counter, 2, 10, QLatin1Char('0'));
        });
    }
    const qsizetype Colon = Text.indexOf(QRegularExpression(QStringLiteral("[:\uFF1A]")));
    if (Colon < 0 || !FieldLabels.contains(folded(Text.left(Colon)))) {
        return Text;
    }
    return Text.left(Colon + 1) + QStringLiteral(" MK%1").arg(++Counter, 2, 10, QLatin1Char('0'));
}

// Types a mark into every place of the built document; returns what was typed where.
QList<TypedMark> type_marks(QTextDocument& Document, const ImportPlan& Plan, const QStringList& FieldLabels,
                            const QStringList& BlankLines) {
    QList<TypedMark> Marks;
    int Counter = 0;
    int Boxes = 0;
    const auto next_mark = [&Counter]() { return QStringLiteral("MK%1").arg(++Counter, 2, 10, QLatin1Char('0')); };
    QHash<QString, QString> Headings;
    for (const PlanItem& Item : Plan.Items) {
        Headings.insert(Item.SourceId, Item.Heading);
    }
    for (const auto& [SourceId, Range] : section_ranges(Document)) {
        QSet<QTextTable*> Seen;
        // Boxes on the question's own line are ticked there, box by box: the question's
        // anchor stays.
        if (const QTextBlock Question = Document.findBlockByNumber(Range.first); Question.text().contains(u'\u2610')) {
            const QString Text = Question.text();
            for (qsizetype At = Text.indexOf(u'\u2610'); At >= 0; At = Text.indexOf(u'\u2610', At + 1)) {
                if (Boxes++ % 2 == 0) {
                    QTextCursor Cursor(Question);
                    Cursor.setPosition(Question.position() + static_cast<int>(At));
                    Cursor.setPosition(Question.position() + static_cast<int>(At) + 1, QTextCursor::KeepAnchor);
                    Cursor.insertText(QStringLiteral("\u2612"));
                }
            }
            Marks.append({.Kind = QStringLiteral("box"), .Line = visible(Question.text())});
        }
        for (int Number = Range.first + 1; Number <= Range.second; ++Number) {
            const QTextBlock Block = Document.findBlockByNumber(Number);
            if (QTextTable* Table = QTextCursor(Block).currentTable()) {
                if (Seen.contains(Table)) {
                    continue;
                }
                Seen.insert(Table);
                for (int Row = 0; Row < Table->rows(); ++Row) {
                    for (int Column = 0; Column < Table->columns(); ++Column) {
                        const QTextTableCell Cell = Table->cellAt(Row, Column);
                        const QString Text = visible(Cell.firstCursorPosition().block().text());
                        TypedMark Typed{
                            .RowLabel = visible(Table->cellAt(Row, 0).firstCursorPosition().block().text()),
                            .ColumnHeader = visible(Table->cellAt(0, Column).firstCursorPosition().block().text())};
                        // A cell that only prompts (Word's control in it) is as empty.
                        if ((Text.isEmpty() ||
                             (is_placeholder_text(Text) && skeleton(Text).remove(QLatin1Char('.')).isEmpty())) &&
                            Row > 0 && Column > 0) {
                            Typed.Mark = next_mark();
                            Typed.Kind = QStringLiteral("cell");
                            Typed.Line = Typed.Mark;
                        } else if (Text.contains(u'\u2610')) {
                            // Every other box is ticked, so a tick landing in the wrong box shows.
                            Typed.Kind = QStringLiteral("box");
                            Typed.Line =
                                Boxes++ % 2 == 0 ? QString(Text).replace(Text.indexOf(u'\u2610'), 1, u'\u2612') : Text;
                        } else {
                            continue;
                        }
                        QTextCursor Cursor = Cell.firstCursorPosition();
                        Cursor.setPosition(Cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
                        Cursor.insertText(Typed.Line);
                        Marks.append(Typed);
                    }
                }
                continue;
            }
            const QString Text = visible(Block.text());
            QTextCursor Cursor(Block);
            Cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
            if (block_anchor_names(Block).contains(slot_anchor(SourceId, -1))) {
                const QString Mark = next_mark();
                Cursor.insertText(ZERO_WIDTH + QStringLiteral("Answer ") + Mark + QLatin1Char('.'));
                Marks.append({.Mark = Mark, .Kind = QStringLiteral("answer"), .Heading = Headings.value(SourceId)});
                break;  // what follows the answer line is the answer
            }
            if (Text.contains(u'\u2610')) {
                QString Ticked = Text;
                for (qsizetype At = Ticked.indexOf(u'\u2610'); At >= 0; At = Ticked.indexOf(u'\u2610', At + 1)) {
                    if (Boxes++ % 2 == 0) {
                        Ticked[At] = u'\u2612';
                    }
                }
                Cursor.insertText(Ticked);
                Marks.append({.Kind = QStringLiteral("box"), .Line = Ticked});
                continue;
            }
            const QString Typed = type_into_field(Text, FieldLabels, BlankLines, Counter);
            if (Typed != Text) {
                Cursor.insertText(Typed);
                for (const QRegularExpressionMatch& Found : mark_pattern().globalMatch(Typed)) {
                    Marks.append({.Mark = Found.captured(), .Kind = QStringLiteral("field"), .Line = Typed});
                }
            }
        }
    }
    return Marks;
}

class DonorFormShapes : public TempHomeTest, public ::testing::WithParamInterface<std::string> {};

// The donor's form at Form (a .docx or a .doc) through the road, in Folder.
void expect_form_comes_back_whole(const FormShape& Shape, const QString& Source, const QString& Folder) {
    Imported Read = import_as_template(Source, applicant_profile());
    ASSERT_EQ(Read.Analysis.Classification.Kind, KIND_TEMPLATE)
        << Read.Analysis.Classification.Description.toStdString();
    // The donor's file the export fills: the Word file the import read (a .doc's conversion).
    const QString Form = Read.Analysis.Imported.ReadablePath.isEmpty() ? Source : Read.Analysis.Imported.ReadablePath;

    const QList<DonorLine> Blank = donor_lines(Form);
    QStringList FieldLabels;
    QStringList BlankLines;
    for (const DonorLine& Line : Blank) {
        if (Line.Table < 0) {
            BlankLines.append(Line.Text);
        }
        // A label's line whose value is Word's control, still prompting, is a field too.
        const QString Value = Line.Text.section(QRegularExpression("[:\uFF1A]"), 1).trimmed();
        if (is_label_field(Line.Text) || (!Value.isEmpty() && is_placeholder_text(Value) &&
                                          Value.contains(import_template::PLACEHOLDER_PATTERN()))) {
            FieldLabels.append(folded(Line.Text.section(QRegularExpression("[:\uFF1A]"), 0, 0)));
        }
    }
    QTextDocument Document;
    Document.setHtml(Read.Prepared.Build.Html);
    // The page shows the form's own title, never the name the file's properties give it.
    EXPECT_TRUE(Shape.Form.CoreTitle.isEmpty() ||
                !Document.toPlainText().contains(QString::fromUtf8(Shape.Form.CoreTitle)));
    if (!Shape.AboveTable.isEmpty()) {
        // Typed on a line of its own right under the first question's heading.
        const auto Ranges = section_ranges(Document);
        ASSERT_FALSE(Ranges.isEmpty());
        QTextCursor Cursor(Document.findBlockByNumber(Ranges.first().second.first));
        Cursor.movePosition(QTextCursor::EndOfBlock);
        Cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
        Cursor.insertText(Shape.AboveTable);
    }
    const QList<TypedMark> Marks = type_marks(Document, Read.Prepared.Plan, FieldLabels, BlankLines);

    const Proposal Item = proposal_from(Document, Read.Prepared.Plan, Form);
    const QString Filled = Folder + QStringLiteral("/filled.docx");
    QString Gaps;
    try {
        DonorDocxTemplateExporter().export_proposal(Item, Filled);
    } catch (const DonorExportGapsError& Error) {
        Gaps = Error.message();
    }
    const QList<DonorLine> Written = donor_lines(Filled);
    QStringList Texts;
    for (const DonorLine& Line : Written) {
        Texts.append(Line.Text);
    }
    const QString Seen = QStringLiteral("\nthe donor's file reads:\n  ") + Texts.join(QStringLiteral("\n  "));

    // Every place a question, a field or a box of the form offers took a mark: a question
    // with no place to answer shows here as a question without one.
    QStringList Answered;
    for (const TypedMark& Typed : Marks) {
        if (Typed.Kind == QLatin1String("answer")) {
            Answered.append(Typed.Heading);
        }
    }
    // Every blank of the form's lines took a mark too.
    static const QRegularExpression BlankPattern(QStringLiteral("_{3,}|\\.{4,}|\u2026+"));
    for (const DonorLine& Line : Blank) {
        // A control's prompt beside a label is a blank of the form as a line to write on is.
        const bool IsPrompting = Line.InControl || Line.Text.contains(import_template::PLACEHOLDER_PATTERN());
        if (Line.Table >= 0 || !says_something(skeleton(Line.Text)) ||
            !(Line.Text.contains(BlankPattern) || (IsPrompting && FieldLabels.contains(folded(Line.Text.section(
                                                                      QRegularExpression("[:\uFF1A]"), 0, 0)))))) {
            continue;
        }
        EXPECT_TRUE(std::any_of(Marks.cbegin(), Marks.cend(),
                                [&Line](const TypedMark& Typed) {
                                    return Typed.Kind == QLatin1String("field") &&
                                           skeleton(Typed.Line) == skeleton(Line.Text);
                                }))
            << "the page offers no place for \"" << Line.Text.toStdString() << "\"";
    }
    for (const PlanItem& Entry : Read.Prepared.Plan.Items) {
        // A title line is kept as the donor's, never a question waiting for an answer.
        EXPECT_FALSE(Shape.Titles.contains(Entry.Heading.simplified()) &&
                     (Entry.Action != ACTION_KEEP || Entry.Marker == MARKER_EMPTY || Answered.contains(Entry.Heading)))
            << "the form's title \"" << Entry.Heading.toStdString() << "\" is taken for a question ("
            << Entry.Action.toStdString() << ", " << Entry.Marker.toStdString() << ")";
    }
    // Each question is asked, whether its number is typed or drawn by Word.
    for (const QString& Question : Shape.Questions) {
        EXPECT_TRUE(std::any_of(Read.Prepared.Plan.Items.cbegin(), Read.Prepared.Plan.Items.cend(),
                                [&Question](const PlanItem& Entry) {
                                    return Entry.Action == ACTION_FILL_AI &&
                                           donor_template_exporter::_question_key(Entry.Heading) ==
                                               donor_template_exporter::_question_key(Question);
                                }))
            << "the question \"" << Question.toStdString() << "\" is not asked; the plan:\n"
            << plan_text(Read.Prepared.Plan).toStdString();
    }
    for (const PlanItem& Entry : Read.Prepared.Plan.Items) {
        const bool IsQuestion = Entry.Action == ACTION_FILL_AI;
        EXPECT_TRUE(!IsQuestion || Answered.contains(Entry.Heading))
            << "no place to answer \"" << Entry.Heading.toStdString() << "\"";
    }

    // Each mark stands where it was typed, once.
    QString Owner;
    QHash<QString, QString> OwnerOf;
    qsizetype NextQuestion = 0;
    const QList<PlanItem>& Items = Read.Prepared.Plan.Items;
    QStringList Listed = Shape.Listed;
    for (const DonorLine& Line : Written) {
        if (Listed.removeOne(Line.Text.simplified())) {
            continue;
        }
        for (qsizetype Index = NextQuestion; Index < Items.size(); ++Index) {
            // Word may draw the heading's number ("2 Approach", "Appendix A. Partners"): the
            // file's line then has none.
            const QString Heading = folded(Items[Index].Heading);
            const QString Text = folded(Line.Text);
            const bool IsDrawn = !Text.isEmpty() && Heading.endsWith(u' ' + Text) &&
                                 Heading.chopped(Text.size()).split(u' ', Qt::SkipEmptyParts).size() <= 2;
            if (!Heading.isEmpty() && (Text == Heading || IsDrawn)) {
                Owner = Items[Index].Heading;
                NextQuestion = Index + 1;
                break;
            }
        }
        for (const QRegularExpressionMatch& Found : mark_pattern().globalMatch(Line.Text)) {
            EXPECT_FALSE(OwnerOf.contains(Found.captured())) << Found.captured().toStdString() << " written twice";
            OwnerOf.insert(Found.captured(), Owner);
        }
    }
    const bool HasControls =
        std::any_of(Blank.cbegin(), Blank.cend(), [](const DonorLine& Line) { return Line.InControl; });
    for (const TypedMark& Typed : Marks) {
        // A mark the export names as without a place is not looked for.
        if (!Typed.Mark.isEmpty() && Shape.Gaps.contains(Typed.Mark)) {
            continue;
        }
        if (Typed.Kind == QLatin1String("answer") && Shape.AnswersInControls && HasControls) {
            EXPECT_TRUE(std::any_of(
                Written.cbegin(), Written.cend(),
                [&Typed](const DonorLine& Line) { return Line.InControl && Line.Text.contains(Typed.Mark); }))
                << "the answer " << Typed.Mark.toStdString() << " is outside its control" << Seen.toStdString();
        }
        if (Typed.Kind == QLatin1String("answer")) {
            EXPECT_EQ(OwnerOf.value(Typed.Mark, QStringLiteral("(nowhere)")).toStdString(), Typed.Heading.toStdString())
                << "the answer " << Typed.Mark.toStdString() << Seen.toStdString();
            continue;
        }
        bool Found = false;
        for (const DonorLine& Line : Written) {
            if (Line.Text.simplified() != Typed.Line.simplified()) {
                continue;
            }
            if (Typed.Kind == QLatin1String("field") ||
                (Line.Table >= 0 && Typed.Kind == QLatin1String("box") && Typed.RowLabel.isEmpty())) {
                Found = true;
            } else if (Line.Table >= 0) {
                // The cell's row and column are named as the blank form names them.
                for (const DonorLine& Other : Written) {
                    Found = Found || (Other.Table == Line.Table && Other.Row == Line.Row && Other.Column == 0 &&
                                      Other.Text == Typed.RowLabel);
                }
            } else {
                Found = Typed.Kind == QLatin1String("box");
            }
            // A box the page shows ticked is ticked in Word's control too.
            if (Found && !Line.Boxes.isEmpty()) {
                QString Glyphs;
                for (const QChar Character : Line.Text) {
                    if (Character == u'\u2610' || Character == u'\u2612') {
                        Glyphs += Character == u'\u2612' ? QLatin1Char('1') : QLatin1Char('0');
                    }
                }
                EXPECT_EQ(Line.Boxes.toStdString(), Glyphs.toStdString()) << Line.Text.toStdString();
            }
        }
        EXPECT_TRUE(Found) << Typed.Kind.toStdString() << " \"" << Typed.Line.toStdString() << "\" is not in its place"
                           << Seen.toStdString();
    }

    // Every line of the blank form that is no placeholder is there, unchanged, in order.
    qsizetype At = 0;
    for (const DonorLine& Line : Blank) {
        const QString Wanted = skeleton(Line.Text);
        if (!says_something(Wanted) || Shape.Goes.contains(Line.Text)) {
            continue;
        }
        qsizetype Match = At;
        while (Match < Written.size() && skeleton(Written[Match].Text) != Wanted) {
            ++Match;
        }
        EXPECT_LT(Match, Written.size()) << "the donor's line \"" << Line.Text.toStdString() << "\" is lost or moved"
                                         << Seen.toStdString();
        At = Match < Written.size() ? Match + 1 : At;
    }
    for (const QString& Line : Shape.Goes) {
        EXPECT_FALSE(Texts.contains(Line)) << Line.toStdString();
    }
    // What was typed above the question's table stays above it.
    if (!Shape.AboveTable.isEmpty()) {
        const auto Typed = std::find_if(Written.cbegin(), Written.cend(),
                                        [&Shape](const DonorLine& Line) { return Line.Text == Shape.AboveTable; });
        const auto Table =
            std::find_if(Written.cbegin(), Written.cend(), [](const DonorLine& Line) { return Line.Table >= 0; });
        EXPECT_TRUE(Typed != Written.cend() && Typed < Table) << "the line typed above the table" << Seen.toStdString();
    }
    // Word's controls stay controls.
    const auto controls = [](const QString& Path) {
        return QString::fromUtf8(DocxPackage::open(Path).read_part(QStringLiteral("word/document.xml")))
            .count(QStringLiteral("<w:sdt>"));
    };
    EXPECT_EQ(controls(Filled), controls(Form)) << "Word's controls of the form" << Seen.toStdString();
    // The donor's formulas and form fields stay fields, whole: each begun field ends (a Word
    // 97 file's conversion makes form fields of its own from the controls it held).
    const bool IsWordFile = Source.endsWith(QStringLiteral(".docx"), Qt::CaseInsensitive);
    const auto formulas = [](const QString& Path) {
        const QString Xml = QString::fromUtf8(DocxPackage::open(Path).read_part(QStringLiteral("word/document.xml")));
        return std::pair{
            Xml.count(QRegularExpression(QStringLiteral("w:instr=\"\\s*=|<w:instrText[^>]*>\\s*(?:=|FORMTEXT)"))),
            Xml.count(QStringLiteral("w:fldCharType=\"begin\"")) - Xml.count(QStringLiteral("w:fldCharType=\"end\""))};
    };
    EXPECT_EQ(formulas(Filled), formulas(Form)) << "the form's fields" << Seen.toStdString();
    // Cells the donor merged stay merged.
    EXPECT_EQ(cell_merges(Filled).join(QLatin1Char(' ')).toStdString(),
              cell_merges(Form).join(QLatin1Char(' ')).toStdString());
    // Nothing typed went missing without the export saying so; here everything has a place.
    EXPECT_EQ(Gaps.toStdString(), Shape.Gaps.toStdString()) << Seen.toStdString();
    // A form sent as a Word 97 file is written as a Word document, and the export says so.
    EXPECT_EQ(donor_form_format_note(Item).isEmpty(), IsWordFile) << donor_form_format_note(Item).toStdString();
    // A form with formulas is worked out anew when it is opened.
    if (QString::fromUtf8(DocxPackage::open(Form).read_part(QStringLiteral("word/document.xml")))
            .contains(QStringLiteral("=SUM"))) {
        EXPECT_TRUE(QString::fromUtf8(DocxPackage::open(Filled).read_part(QStringLiteral("word/settings.xml")))
                        .contains(QStringLiteral("<w:updateFields w:val=\"true\"/>")));
    }
}

// The shapes sent as Word 97-2003 files, made from the DOCX forms by LibreOffice. A .doc
// holds no content controls: its answer boxes are plain lines, answered under them.
const std::vector<std::string> DOC_SHAPES = {"word_numbered_questions", "numbered_field_list", "boxes_to_tick",
                                             "content_controls",        "hindi_form",          "question_table",
                                             "one_page_budget"};

class DonorDocFormShapes : public DonorFormShapes {};

}  // namespace

TEST_P(DonorFormShapes, EveryMarkTypedComesBackInItsPlaceAndTheFormStaysWhole) {
    const FormShape& Shape = form_shape(GetParam());
    expect_form_comes_back_whole(Shape, write_word_fixture(Shape.Form, home() + QStringLiteral("/form.docx")), home());
}

INSTANTIATE_TEST_SUITE_P(Shapes, DonorFormShapes, ::testing::ValuesIn(form_shape_names()),
                         [](const ::testing::TestParamInfo<std::string>& Info) { return Info.param; });

class DonorFormulaCells : public TempHomeTest {};

// The donor's total is worked out by Word's formula: the page shows its figure as the
// donor's, with a tooltip that says Word works it out, and offers no empty cell there. A
// figure the writer types over it anyway is named, and the formula stays.
TEST_F(DonorFormulaCells, TheTotalIsTheDonorsFigureAndOneTypedOverItIsNamed) {
    const QString Form = write_word_fixture(form_shape("budget_formulas").Form, home() + QStringLiteral("/form.docx"));
    Imported Read = import_as_template(Form, applicant_profile());
    QTextDocument Document;
    Document.setHtml(Read.Prepared.Build.Html);
    QTextTable* Table = QTextCursor(Document.findBlockByNumber(1)).currentTable();
    ASSERT_NE(Table, nullptr) << Document.toPlainText().toStdString();
    const QTextTableCell Total = Table->cellAt(3, 1);
    const QTextBlock Figure = Total.firstCursorPosition().block();
    EXPECT_EQ(visible(Figure.text()).toStdString(), "0");
    QTextCursor At(Figure);
    At.movePosition(QTextCursor::NextCharacter);
    EXPECT_TRUE(At.charFormat().toolTip().contains(QStringLiteral("=SUM(ABOVE)")))
        << At.charFormat().toolTip().toStdString();

    ASSERT_TRUE(type_in_cell(Document, QStringLiteral("Total"), QString(), QStringLiteral("5000")));
    const QString Filled = home() + QStringLiteral("/filled.docx");
    QString Gaps;
    try {
        DonorDocxTemplateExporter().export_proposal(proposal_from(Document, Read.Prepared.Plan, Form), Filled);
    } catch (const DonorExportGapsError& Error) {
        Gaps = Error.message();
    }
    EXPECT_EQ(Gaps.toStdString(), "1 answer could not be placed: \u201C5000\u201D under 1. Budget");
    const QString Xml = QString::fromUtf8(DocxPackage::open(Filled).read_part(QStringLiteral("word/document.xml")));
    EXPECT_TRUE(Xml.contains(QStringLiteral("w:instr=\" =SUM(ABOVE) \"")));
    EXPECT_FALSE(Xml.contains(QStringLiteral("5000")));
}

TEST_P(DonorDocFormShapes, EveryMarkTypedComesBackInItsPlaceAndTheFormStaysWhole) {
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty()) GTEST_SKIP() << "soffice is not installed";
    const FormShape& Shape = form_shape(GetParam());
    const QString Docx = write_word_fixture(Shape.Form, home() + QStringLiteral("/form.docx"));
    QString Error;
    const QString Doc = soffice_convert(Docx, QStringLiteral("doc"), home() + QStringLiteral("/sent"), home(), &Error);
    ASSERT_FALSE(Doc.isEmpty()) << Error.toStdString();
    expect_form_comes_back_whole(Shape, Doc, home());
}

INSTANTIATE_TEST_SUITE_P(Shapes, DonorDocFormShapes, ::testing::ValuesIn(DOC_SHAPES),
                         [](const ::testing::TestParamInfo<std::string>& Info) { return Info.param; });
