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
#include "services/package/docx_package.h"
#include "services/profile/import_section_map.h"
#include "tests/support/external_tool.h"
#include "tests/support/golden_blocks.h"
#include "tests/support/pdf_form_fixture.h"
#include "tests/support/profile_fixture.h"
#include "tests/support/temp_home.h"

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

// The proposal as the writer leaves it: the built document filled by the case's script,
// the plan with the kept copy of the donor's file.
Proposal filled_proposal(const QString& CaseFolder, const QString& Form, const PreparedImport& Prepared) {
    QTextDocument Document;
    Document.setHtml(Prepared.Build.Html);
    const QStringList Failed = run_fill_script(
        Document, Prepared.Plan, QString::fromUtf8(read_test_file(CaseFolder + QStringLiteral("/fill.txt"))));
    EXPECT_EQ(Failed.join(QLatin1Char('\n')).toStdString(), "") << "the lines above found no place to type in";
    ImportPlan Plan = Prepared.Plan;
    JsonValue Extra(Plan.Extra);
    Extra.insert(QStringLiteral("source_copy"), save_source_copy(Form));
    Plan.Extra = std::move(Extra).members();
    Proposal Item;
    Item.ImportPlanJson = Plan.to_json();
    Item.ContentHtml = Document.toHtml();
    return Item;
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
}

INSTANTIATE_TEST_SUITE_P(Golden, DonorPdfFormRoad, ::testing::ValuesIn(golden_cases(PDF_FORMS_FOLDER)),
                         [](const ::testing::TestParamInfo<std::string>& Info) { return Info.param; });
