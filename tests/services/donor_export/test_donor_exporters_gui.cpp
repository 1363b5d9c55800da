#include <gtest/gtest.h>
#include <QDir>
#include <QThread>

#include "services/donor_export/donor_exporters.h"
#include "services/donor_export/donor_template_exporter.h"
#include "services/import/pdf_layout/pdf_layout_reader.h"
#include "services/package/docx_package.h"
#include "tests/support/pdf_form_fixture.h"
#include "tests/support/temp_home.h"

namespace {

// The donor's form: two pages, text fields limited to 20 characters, plain text fields, a
// field under a parent field on the second page, a field with the donor's own value and a
// ticked check box whose tooltip names a section exactly.
const QList<PdfFormFieldSpec> FORM = {
    {"org", false, "Name of organisation", 20, 0, ""},
    {"code", false, "Registration code", 20, 0, ""},
    {"near", false, "abc", 0, 0, ""},
    {"under", false, "pqrstuvwxyzab", 0, 0, ""},
    {"agree", true, "Summary", 0, 0, "Yes"},
    {"project.summary", false, "Summary", 0, 1, ""},
    {"notes", false, "Notes from the donor", 0, 1, "Donor's own note"},
};

class DonorExporters : public TempHomeTest {
protected:
    // A donor-template proposal whose saved copy holds Bytes, or the form above when
    // Bytes is empty.
    Proposal donor_proposal(const QByteArray& Bytes, const QString& Suffix, const QString& FormFields,
                            const QString& Items, const QString& Html) {
        const QString Path = home() + "/in/source" + Suffix;
        if (Bytes.isEmpty()) {
            write_pdf_form(Path, FORM, 2);
        } else {
            write_test_file(Path, Bytes);
        }
        const QString Copy = save_source_copy(Path);
        Proposal Item;
        Item.ImportPlanJson =
            QStringLiteral(R"({"source_copy": "%1", "form_fields": [%2], "kind": "template", "items": [%3]})")
                .arg(Copy, FormFields, Items);
        Item.ContentHtml = Html;
        return Item;
    }
};

// 40 characters each: one cut back to a word and closed with a full stop, one code without
// a space that no cut may turn into another.
const QString ORG_FILL = QStringLiteral("Asha Rural Development Trust, India 2027");
const QString CODE_FILL = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd");

const QString FORM_FIELDS =
    QStringLiteral(
        R"({"Kind": "text", "Name": "org", "Fill": "%1", "MaxLength": 20},)"
        R"({"Kind": "text", "Name": "code", "Fill": "%2", "MaxLength": 20},)"
        R"({"Name": "project.summary", "Label": "Summary"}, {"Kind": "text", "Name": "near", "Label": "abc"},)"
        R"({"Kind": "text", "Name": "under", "Label": "pqrstuvwxyzab"},)"
        R"({"Kind": "checkbox", "Name": "agree", "Label": "Summary"},)"
        R"({"Kind": "text", "Name": "notes", "Label": "Notes from the donor"})")
        .arg(ORG_FILL, CODE_FILL);
// "abc" scores exactly 0.6 against "abcdefg"; "pqrstuvwxyzab" scores 26/44 (just under) at best.
const QString ITEMS = QStringLiteral(
    R"({"source_id": "s1", "heading": "Summary"}, {"source_id": "s10", "heading": "abcdefg"},)"
    R"({"source_id": "s2", "heading": "abcdefg"}, {"source_id": "s3", "heading": "pqrstuvwxyzabcdefghijklmnopqrst"})");

QString answer(const QString& Id, const QString& Heading, const QStringList& Paragraphs) {
    QString Html = QStringLiteral("<h1><a name=\"tm-sec-%1\">%2</a></h1><p><a name=\"tm-slot-%1--1\">\u200B</a></p>")
                       .arg(Id, Heading);
    for (const QString& Paragraph : Paragraphs) {
        Html += "<p>" + Paragraph + "</p>";
    }
    return Html;
}

const QString HTML = answer("s1", "Summary", {"One.", "Two.", "Three."}) + answer("s10", "abcdefg", {"Ten wins not."}) +
                     answer("s2", "abcdefg", {"Two wins."}) +
                     answer("s3", "pqrstuvwxyzabcdefghijklmnopqrst", {"Too far."});

}  // namespace

TEST_F(DonorExporters, PdfFormFilledToLimitsAndMatches) {
    ASSERT_EQ(ORG_FILL.size(), 40);
    ASSERT_EQ(CODE_FILL.size(), 40);
    const Proposal Item = donor_proposal({}, ".pdf", FORM_FIELDS, ITEMS, HTML);
    const QString Target = home() + "/out/Form.pdf";
    write_test_file(Target, "old file");
    DonorPdfFormExporter Exporter;
    ASSERT_TRUE(Exporter.is_available_for(Item));
    EXPECT_FALSE(DonorDocxTemplateExporter().is_available_for(Item));
    // The file is written; the field no answer reached is named, and so is each answer the
    // limit cut, or left out where a cut would give another code, and each question no field
    // took.
    try {
        Exporter.export_proposal(Item, Target);
        ADD_FAILURE() << "the empty field was not named";
    } catch (const DonorExportGapsError& Error) {
        EXPECT_EQ(Error.message(),
                  "1 field of the form was left empty: \u201Cpqrstuvwxyzab\u201D. 4 answers are not in the form as "
                  "typed: \u201Corg\u201D was cut to its 20 characters; \u201Ccode\u201D was left empty: its answer "
                  "is longer than its 20 characters; \u201Cabcdefg\u201D has no field in the form, so its answer "
                  "\u201CTen wins not.\u201D was not written; \u201Cpqrstuvwxyzabcdefghijklmnopqrst\u201D has no "
                  "field in the form, so its answer \u201CToo far.\u201D was not written");
    }

    const PdfFormReading Form = read_pdf_form(Target);
    ASSERT_TRUE(Form.Error.isEmpty()) << Form.Error.toStdString();
    EXPECT_TRUE(Form.NeedAppearances);
    EXPECT_EQ(Form.Fields["org"].MaxLength, 20);
    EXPECT_LE(Form.Fields["org"].Value.size(), 20) << Form.Fields["org"].Value.toStdString();
    EXPECT_TRUE(Form.Fields["org"].Value.startsWith("Asha Rural")) << Form.Fields["org"].Value.toStdString();
    EXPECT_EQ(Form.Fields["code"].Value, "");
    // the answer's paragraphs, one blank line apart, in a child field on the second page
    EXPECT_EQ(Form.Fields["project.summary"].Value, "One.\n\nTwo.\n\nThree.");
    EXPECT_EQ(Form.Fields["near"].Value, "Two wins.");  // equal scores: the greater source id as text
    EXPECT_EQ(Form.Fields["under"].Value, "");
    EXPECT_EQ(Form.Fields["notes"].Value, "Donor's own note");
    EXPECT_EQ(Form.Fields["agree"].Value, "Yes");
    EXPECT_EQ(Form.Fields["agree"].State, "Yes");
    EXPECT_EQ(QDir(home() + "/out").entryList(QDir::Files), QStringList{"Form.pdf"});
}

TEST_F(DonorExporters, FormWithoutValuesIsStillWritten) {
    const Proposal Item =
        donor_proposal({}, ".pdf", R"({"Kind": "checkbox", "Name": "agree", "Label": "Summary"})", ITEMS, HTML);
    const QString Target = home() + "/Form.pdf";
    // The box's question holds no answer a box takes, so the box is named; it stays ticked.
    // The questions no field takes are named with their answers.
    try {
        DonorPdfFormExporter().export_proposal(Item, Target);
        ADD_FAILURE() << "the box's answer was not named";
    } catch (const DonorExportGapsError& Error) {
        EXPECT_EQ(Error.message(),
                  "4 answers are not in the form as typed: \u201CSummary\u201D was left as it was: a box takes "
                  "\u2612, Yes or No; \u201Cabcdefg\u201D has no field in the form, so its answer \u201CTen wins "
                  "not.\u201D was not written; \u201Cabcdefg\u201D has no field in the form, so its answer "
                  "\u201CTwo wins.\u201D was not written; \u201Cpqrstuvwxyzabcdefghijklmnopqrst\u201D has no field "
                  "in the form, so its answer \u201CToo far.\u201D was not written");
    }
    const PdfFormReading Form = read_pdf_form(Target);
    ASSERT_TRUE(Form.Error.isEmpty()) << Form.Error.toStdString();
    EXPECT_TRUE(Form.NeedAppearances);
    EXPECT_EQ(Form.Fields.size(), FORM.size());
    EXPECT_EQ(Form.Fields["notes"].Value, "Donor's own note");
    EXPECT_EQ(Form.Fields["agree"].State, "Yes");
}

// A box answered in words is answered either way: "Yes" ticks it, "No" leaves it clear, and
// neither is named as a field left empty.
TEST_F(DonorExporters, ABoxAnsweredNoInWordsIsAnsweredClear) {
    for (const auto& [Typed, State] : {std::pair{"Yes", "Yes"}, std::pair{"No", "Off"}, std::pair{"no", "Off"}}) {
        SCOPED_TRACE(Typed);
        const Proposal Item = donor_proposal({}, ".pdf", R"({"Kind": "checkbox", "Name": "agree", "Label": "Summary"})",
                                             R"({"source_id": "s1", "heading": "Summary"})",
                                             answer("s1", "Summary", {QString::fromUtf8(Typed)}));
        const QString Target = home() + "/Form.pdf";
        QString Message;
        try {
            DonorPdfFormExporter().export_proposal(Item, Target);
        } catch (const DonorExportGapsError& Error) {
            Message = Error.message();
        }
        EXPECT_EQ(Message, QString());
        const PdfFormReading Form = read_pdf_form(Target);
        ASSERT_TRUE(Form.Error.isEmpty()) << Form.Error.toStdString();
        EXPECT_EQ(Form.Fields["agree"].State, State);
    }
}

TEST_F(DonorExporters, ProblemsKeepTheChosenFileAndLeaveNoPart) {
    const struct {
        const char* Name;
        QString FormFields;
        QString Message;
    } Cases[] = {
        {"fields missing from the form, only three named",
         R"({"Name": "ghost1", "Fill": "x"}, {"Name": "ghost2", "Fill": "x"},)"
         R"({"Name": "ghost3", "Fill": "x"}, {"Name": "ghost4", "Fill": "x"})",
         "The donor's file could not be filled cleanly (field not filled: ghost1; field not filled: ghost2; "
         "field not filled: ghost3). Nothing was written. Export as DOCX or PDF instead, and tell support."},
        // the import recorded no limit, but the form's own /MaxLen is checked on reading back
        {"a value over the form's own limit", QStringLiteral(R"({"Name": "org", "Fill": "%1"})").arg(ORG_FILL),
         "The donor's file could not be filled cleanly (field over its limit: org). Nothing was written. Export "
         "as DOCX or PDF instead, and tell support."},
    };
    for (const auto& Case : Cases) {
        const Proposal Item = donor_proposal({}, ".pdf", Case.FormFields, ITEMS, HTML);
        const QString Target = home() + "/out/Form.pdf";
        write_test_file(Target, "old file");
        try {
            DonorPdfFormExporter().export_proposal(Item, Target);
            ADD_FAILURE() << Case.Name << ": no error";
        } catch (const DonorTemplateExportError& Error) {
            EXPECT_EQ(Error.message(), Case.Message) << Case.Name;
        }
        EXPECT_EQ(read_test_file(Target), "old file") << Case.Name;
        EXPECT_EQ(QDir(home() + "/out").entryList(QDir::Files), QStringList{"Form.pdf"}) << Case.Name;
    }

    // a fill that raises (the copy is no PDF) leaves no temporary file either
    const QString Target = home() + "/out/Form.pdf";
    const Proposal Broken = donor_proposal("not a pdf", ".pdf", FORM_FIELDS, ITEMS, HTML);
    EXPECT_ANY_THROW(DonorPdfFormExporter().export_proposal(Broken, Target));
    EXPECT_EQ(QDir(home() + "/out").entryList(QDir::Files), QStringList{"Form.pdf"});
}

TEST_F(DonorExporters, AvailabilityAndMissingCopy) {
    const Proposal NoFields = donor_proposal({}, ".pdf", "", ITEMS, HTML);
    EXPECT_FALSE(DonorPdfFormExporter().is_available_for(NoFields));
    const Proposal Docx = donor_proposal("PK", ".docx", "", ITEMS, HTML);
    EXPECT_TRUE(DonorDocxTemplateExporter().is_available_for(Docx));
    EXPECT_FALSE(DonorPdfFormExporter().is_available_for(Docx));
    // A form sent as a Word template or a macro-enabled file goes back answered as a document.
    for (const char* Suffix : {".dotx", ".docm", ".dotm"}) {
        EXPECT_TRUE(DonorDocxTemplateExporter().is_available_for(donor_proposal("PK", Suffix, "", ITEMS, HTML)))
            << Suffix;
    }
    QDir(sources_dir()).removeRecursively();
    EXPECT_FALSE(DonorDocxTemplateExporter().is_available_for(Docx));
    try {
        DonorDocxTemplateExporter().export_proposal(Docx, home() + "/x.docx");
        ADD_FAILURE() << "no error";
    } catch (const DonorTemplateExportError& Error) {
        EXPECT_EQ(Error.message(), "The donor's original file is not available for this proposal.");
    }
}

// A donor's form whose field tree loops back on itself ends in an error that says so, and
// quickly, instead of climbing the loop for ever; nothing reaches the chosen path.
TEST_F(DonorExporters, FieldParentLoopsEndInAClearError) {
    const struct {
        const char* Name;
        int Length;
        bool KeepName;
    } Cases[] = {
        {"a nameless field that is its own parent", 1, false},
        {"a nameless field and its parent, each the other's parent", 2, false},
        {"a named field under a parent that is its own parent", 1, true},
        {"a named field under two parents that loop", 2, true},
    };
    for (const auto& Case : Cases) {
        const QString Form = home() + "/loops/form.pdf";
        write_pdf_form(Form, FORM, 2);
        loop_pdf_field_parents(Form, "org", Case.Length, Case.KeepName);
        const Proposal Item = donor_proposal(read_test_file(Form), ".pdf", FORM_FIELDS, ITEMS, HTML);
        const QString Target = home() + "/loops/out/Form.pdf";
        try {
            DonorPdfFormExporter().export_proposal(Item, Target);
            ADD_FAILURE() << Case.Name << ": no error";
        } catch (const AppError& Error) {
            EXPECT_TRUE(Error.message().contains("loops back on itself"))
                << Case.Name << ": " << Error.message().toStdString();
        }
        EXPECT_FALSE(QDir(home() + "/loops/out").exists() && !QDir(home() + "/loops/out").isEmpty()) << Case.Name;
    }
}

// The fill walks the pages the form's page tree really holds: a claim of a hundred million
// pages in a small form is filled as the two it has, while a form of more real pages than
// an import reads, one that outlasts the fill's time or an export asked to stop is given up
// in words, leaving the chosen path as it was and no temporary file.
TEST_F(DonorExporters, TheFillWalksTheRealPagesWithinItsBounds) {
    const QString Form = home() + "/claims/form.pdf";
    write_pdf_form(Form, FORM, 2);
    claim_pdf_page_count(Form, 99999999);
    const QString Target = home() + "/claims/out/Form.pdf";
    QDir().mkpath(home() + "/claims/out");
    // The one field that no answer reaches is named; the file is written all the same.
    EXPECT_THROW(DonorPdfFormExporter().export_proposal(
                     donor_proposal(read_test_file(Form), ".pdf", FORM_FIELDS, ITEMS, HTML), Target),
                 DonorExportGapsError);
    EXPECT_EQ(read_pdf_form(Target).Fields["project.summary"].Value, "One.\n\nTwo.\n\nThree.");

    const QString Long = home() + "/long/form.pdf";
    write_pdf_form(Long, FORM, MAX_PDF_PAGES + 1);
    const struct {
        const char* Name;
        QString Form;
        std::optional<qint64> TimeLimitMs;
        bool IsStopped;
        QString Message;
    } Cases[] = {
        {"more pages than an import reads", Long, std::nullopt, false,
         "The donor's PDF form cannot be filled: it has more than 2,000 pages, more than any donor's form. Nothing "
         "was written. Export as DOCX or PDF instead."},
        {"past the time limit", Form, 0, false,
         "The donor's PDF form took too long to fill (more than 0 seconds), so it was stopped. Nothing was written. "
         "Export as DOCX or PDF instead."},
        {"asked to stop", Form, std::nullopt, true, "The export was stopped."},
    };
    for (const auto& Case : Cases) {
        const Proposal Item = donor_proposal(read_test_file(Case.Form), ".pdf", FORM_FIELDS, ITEMS, HTML);
        const QString Out = home() + "/bounds/Form.pdf";
        write_test_file(Out, "old file");
        set_donor_pdf_fill_time_limit_for_tests(Case.TimeLimitMs);
        QString Message;
        QThread* Export = QThread::create([&] {
            if (Case.IsStopped) {
                QThread::currentThread()->requestInterruption();  // as Stop does while it runs
            }
            try {
                DonorPdfFormExporter().export_proposal(Item, Out);
            } catch (const AppError& Error) {
                Message = Error.message();
            }
        });
        Export->start();
        ASSERT_TRUE(Export->wait(60000)) << Case.Name;
        delete Export;
        set_donor_pdf_fill_time_limit_for_tests(std::nullopt);
        EXPECT_EQ(Message, Case.Message) << Case.Name;
        EXPECT_EQ(read_test_file(Out), "old file") << Case.Name;
        EXPECT_EQ(QDir(home() + "/bounds").entryList(QDir::Files), QStringList{"Form.pdf"}) << Case.Name;
    }
}

// A donor's Word file whose main part unpacks beyond any real document (a small file of
// blank space that inflates to 70 MB): the export stops at the reader's cap with its
// error, leaves the chosen path as it was and no temporary file.
TEST_F(DonorExporters, OversizedWordPartEndsInTheReadersError) {
    const QString Template = home() + "/in/huge.docx";
    QDir().mkpath(home() + "/in");
    DocxPackage Package = DocxPackage::from_folder(TALLOWMERE_TEST_DATA_DIR "/donor_template/small_template");
    Package.write_part("word/document.xml",
                       "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>" +
                           QByteArray(70 << 20, ' ') + "</w:body></w:document>");
    Package.save(Template);
    const Proposal Item = donor_proposal(read_test_file(Template), ".docx", "", ITEMS, HTML);
    const QString Target = home() + "/out/Form.docx";
    write_test_file(Target, "old file");
    try {
        DonorDocxTemplateExporter().export_proposal(Item, Target);
        ADD_FAILURE() << "no error";
    } catch (const DocxPackageError& Error) {
        EXPECT_TRUE(Error.message().contains("its part word/document.xml unpacks to more than 64 MB"))
            << Error.message().toStdString();
    }
    EXPECT_EQ(read_test_file(Target), "old file");
    EXPECT_EQ(QDir(home() + "/out").entryList(QDir::Files), QStringList{"Form.docx"});
}
