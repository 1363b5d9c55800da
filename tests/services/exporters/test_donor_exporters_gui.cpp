#include <gtest/gtest.h>
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>
#include <QDir>

#include "services/exporters/donor_exporters.h"
#include "services/exporters/donor_template_exporter.h"
#include "tests/support/temp_home.h"

namespace {

// A one-page form: a text field limited to 20 characters, three plain text fields and a
// check box whose tooltip names a section exactly.
QByteArray form_pdf() {
    const auto Widget = [](int Number, const char* Rest) {
        return QByteArray::number(Number) + " 0 obj <</Type/Annot/Subtype/Widget/P 3 0 R/Rect[50 " +
               QByteArray::number(800 - Number * 40) + " 300 " + QByteArray::number(820 - Number * 40) + "]" + Rest +
               ">> endobj\n";
    };
    return QByteArray(
               "%PDF-1.7\n"
               "1 0 obj <</Type/Catalog/Pages 2 0 R/AcroForm<</Fields[4 0 R 5 0 R 6 0 R 7 0 R 8 0 R]>>>> endobj\n"
               "2 0 obj <</Type/Pages/Kids[3 0 R]/Count 1>> endobj\n"
               "3 0 obj <</Type/Page/Parent 2 0 R/MediaBox[0 0 612 792]/Annots[4 0 R 5 0 R 6 0 R 7 0 R 8 0 R]>>"
               " endobj\n") +
           Widget(4, "/FT/Tx/T(org)/TU(Name of organisation)/MaxLen 20") + Widget(5, "/FT/Tx/T(summary)/TU(Summary)") +
           Widget(6, "/FT/Tx/T(near)/TU(abc)") + Widget(7, "/FT/Tx/T(under)/TU(pqrstuvwxyzab)") +
           Widget(8, "/FT/Btn/T(agree)/TU(Summary)/V/Off/AS/Off") + "trailer <</Root 1 0 R>>\n%%EOF\n";
}

// Field values read back by name.
QMap<QString, QString> read_fields(const QString& Path, bool* NeedAppearances = nullptr) {
    QMap<QString, QString> Values;
    fz_context* Ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
    pdf_document* Doc = pdf_open_document(Ctx, Path.toUtf8().constData());
    pdf_obj* Fields = pdf_dict_getp(Ctx, pdf_trailer(Ctx, Doc), "Root/AcroForm/Fields");
    for (int Index = 0; Index < pdf_array_len(Ctx, Fields); ++Index) {
        pdf_obj* Item = pdf_array_get(Ctx, Fields, Index);
        Values[pdf_to_text_string(Ctx, pdf_dict_get(Ctx, Item, PDF_NAME(T)))] =
            QString::fromUtf8(pdf_is_name(Ctx, pdf_dict_get(Ctx, Item, PDF_NAME(V)))
                                  ? pdf_to_name(Ctx, pdf_dict_get(Ctx, Item, PDF_NAME(V)))
                                  : pdf_to_text_string(Ctx, pdf_dict_get(Ctx, Item, PDF_NAME(V))));
    }
    if (NeedAppearances) {
        *NeedAppearances = pdf_to_bool(Ctx, pdf_dict_getp(Ctx, pdf_trailer(Ctx, Doc), "Root/AcroForm/NeedAppearances"));
    }
    pdf_drop_document(Ctx, Doc);
    fz_drop_context(Ctx);
    return Values;
}

class DonorExporters : public TempHomeTest {
protected:
    Proposal donor_proposal(const QByteArray& Bytes, const QString& Suffix, const QString& FormFields,
                            const QString& Items, const QString& Html) {
        write_test_file(home() + "/in/source" + Suffix, Bytes);
        const QString Copy = save_source_copy(home() + "/in/source" + Suffix);
        Proposal Item;
        Item.ImportPlanJson =
            QStringLiteral(R"({"source_copy": "%1", "form_fields": [%2], "kind": "template", "items": [%3]})")
                .arg(Copy, FormFields, Items);
        Item.ContentHtml = Html;
        return Item;
    }
};

const QString FORM_FIELDS = QStringLiteral(
    R"({"Kind": "text", "Name": "org", "Fill": "Asha Rural Development Trust of India", "MaxLength": 20},)"
    R"({"Name": "summary", "Label": "Summary"}, {"Kind": "text", "Name": "near", "Label": "abc"},)"
    R"({"Kind": "text", "Name": "under", "Label": "pqrstuvwxyzab"}, {"Kind": "checkbox", "Name": "agree", "Label": "Summary"})");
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
    const Proposal Item = donor_proposal(form_pdf(), ".pdf", FORM_FIELDS, ITEMS, HTML);
    const QString Target = home() + "/out/Form.pdf";
    write_test_file(Target, "old file");
    DonorPdfFormExporter Exporter;
    ASSERT_TRUE(Exporter.is_available_for(Item));
    EXPECT_FALSE(DonorDocxTemplateExporter().is_available_for(Item));
    Exporter.export_proposal(Item, Target);
    bool NeedAppearances = false;
    const QMap<QString, QString> Values = read_fields(Target, &NeedAppearances);
    EXPECT_TRUE(NeedAppearances);
    EXPECT_LE(Values["org"].size(), 20);
    EXPECT_TRUE(Values["org"].startsWith("Asha Rural")) << Values["org"].toStdString();
    EXPECT_EQ(Values["summary"], "One.\n\nTwo.\n\nThree.");
    EXPECT_EQ(Values["near"], "Two wins.");  // equal scores: the greater source id as text
    EXPECT_EQ(Values["under"], "");
    EXPECT_EQ(Values["agree"], "Off");
    EXPECT_FALSE(QFileInfo::exists(Target + ".part"));
    EXPECT_FALSE(QFileInfo::exists(home() + "/out/Form.pdf.part"));
}

TEST_F(DonorExporters, ProblemsKeepTheChosenFileAndLeaveNoPart) {
    const Proposal Item =
        donor_proposal(form_pdf(), ".pdf",
                       QStringLiteral(R"({"Name": "ghost1", "Fill": "x"}, {"Name": "ghost2", "Fill": "x"},)"
                                      R"({"Name": "ghost3", "Fill": "x"}, {"Name": "ghost4", "Fill": "x"})"),
                       ITEMS, HTML);
    const QString Target = home() + "/out/Form.pdf";
    write_test_file(Target, "old file");
    try {
        DonorPdfFormExporter().export_proposal(Item, Target);
        ADD_FAILURE() << "no error";
    } catch (const DonorTemplateExportError& Error) {
        EXPECT_EQ(Error.message(),
                  "The donor's file could not be filled cleanly (field not filled: ghost1; field not "
                  "filled: ghost2; field not filled: ghost3). Nothing was written. Export as DOCX or "
                  "PDF instead, and tell support.");
    }
    EXPECT_EQ(read_test_file(Target), "old file");
    EXPECT_EQ(QDir(home() + "/out").entryList(QDir::Files), QStringList{"Form.pdf"});

    // a fill that raises (the copy is no PDF) leaves no temporary file either
    const Proposal Broken = donor_proposal("not a pdf", ".pdf", FORM_FIELDS, ITEMS, HTML);
    EXPECT_ANY_THROW(DonorPdfFormExporter().export_proposal(Broken, Target));
    EXPECT_EQ(QDir(home() + "/out").entryList(QDir::Files), QStringList{"Form.pdf"});
}

TEST_F(DonorExporters, AvailabilityAndMissingCopy) {
    const Proposal NoFields = donor_proposal(form_pdf(), ".pdf", "", ITEMS, HTML);
    EXPECT_FALSE(DonorPdfFormExporter().is_available_for(NoFields));
    const Proposal Docx = donor_proposal("PK", ".docx", "", ITEMS, HTML);
    EXPECT_TRUE(DonorDocxTemplateExporter().is_available_for(Docx));
    EXPECT_FALSE(DonorPdfFormExporter().is_available_for(Docx));
    QDir(sources_dir()).removeRecursively();
    EXPECT_FALSE(DonorDocxTemplateExporter().is_available_for(Docx));
    try {
        DonorDocxTemplateExporter().export_proposal(Docx, home() + "/x.docx");
        ADD_FAILURE() << "no error";
    } catch (const DonorTemplateExportError& Error) {
        EXPECT_EQ(Error.message(), "The donor's original file is not available for this proposal.");
    }
}
