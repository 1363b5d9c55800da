#include <gtest/gtest.h>
#include <QTextDocument>

#include "models/proposal.h"
#include "services/document/import_frames.h"
#include "services/donor_export/exporters.h"
#include "services/exporters/base.h"
#include "services/exporters/export_factory.h"
#include "services/exporters/pdf_exporter.h"

namespace {

class NamedExporter : public BaseExporter {
public:
    explicit NamedExporter(const QString& Key) : BaseExporter({Key, Key.toUpper(), "." + Key, Key, Key}) {}
    void export_proposal(const Proposal&, const QString&) override {}
};

template <int N>
class Numbered : public NamedExporter {
public:
    Numbered() : NamedExporter(QStringLiteral("k%1").arg(N)) {}
};

}  // namespace

TEST(ExportFactory, RegistryOrderReplacementAndUnknownKeys) {
    EXPECT_TRUE(ExportFactory::available_formats().isEmpty());
    testing::internal::CaptureStdout();
    register_exporters();
    register_exporters();  // once only
    register_exporter<Numbered<1>>(QStringLiteral("html"));
    register_exporter<Numbered<2>>(QStringLiteral("txt"));
    register_exporter<Numbered<3>>(QStringLiteral("html"));
    const std::string Out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(Out,
              "\u2705 Exporter registered: docx\n\u2705 Exporter registered: doc\n"
              "\u2705 Exporter registered: donor_docx\n\u2705 Exporter registered: donor_pdf_form\n"
              "\u2705 Exporter registered: html\n\u2705 Exporter registered: json\n"
              "\u2705 Exporter registered: md\n\u2705 Exporter registered: pdf\n"
              "\u2705 Exporter registered: txt\n"
              "\u2705 Exporter registered: html\n\u2705 Exporter registered: txt\n"
              "\u2705 Exporter registered: html\n");
    // A second registration keeps its key's place and replaces the class.
    EXPECT_EQ(ExportFactory::available_formats(),
              (QStringList{"docx", "doc", "donor_docx", "donor_pdf_form", "html", "json", "md", "pdf", "txt"}));
    EXPECT_EQ(ExportFactory::create(QStringLiteral("html"))->texts().FormatKey, QStringLiteral("k3"));

    const auto First = ExportFactory::create(QStringLiteral("pdf"));
    const auto Second = ExportFactory::create(QStringLiteral("pdf"));
    EXPECT_NE(First.get(), Second.get());
    ASSERT_NE(dynamic_cast<PdfExporter*>(First.get()), nullptr);
    const ExporterTexts& Texts = First->texts();
    EXPECT_EQ(Texts.FormatKey, "pdf");
    EXPECT_EQ(Texts.Label, "PDF");
    EXPECT_EQ(Texts.FileExtension, ".pdf");
    EXPECT_EQ(Texts.FileFilter, "PDF Files (*.pdf)");
    EXPECT_EQ(Texts.Purpose, "Final signed copy");

    try {
        ExportFactory::create(QStringLiteral("rtf"));
        ADD_FAILURE() << "no error for an unknown key";
    } catch (const ExportError& Error) {
        EXPECT_EQ(Error.message(), QStringLiteral("Exporter 'rtf' not registered!"));
    }
    EXPECT_EQ(ExportFactory::available_formats().size(), 9);
}

TEST(ExportFactory, PlainDocumentAndTheme) {
    Proposal Record;
    Record.ThemeName = QString();
    EXPECT_EQ(BaseExporter::theme_for(Record).Name, QStringLiteral("Classic"));
    Record.ThemeName = QStringLiteral("Modern Blue");
    EXPECT_EQ(BaseExporter::theme_for(Record).Name, QStringLiteral("Modern Blue"));

    EXPECT_TRUE(BaseExporter::build_document(Record)->isEmpty());
    Record.ContentHtml = QStringLiteral("<p>\u26A1 AI-generated draft</p><p>Our work</p>") +
                         frame_img_html(200, 100, QStringLiteral("1-1")) +
                         QStringLiteral("<table><tr><td>Cell</td></tr></table>");
    const auto Document = BaseExporter::build_document(Record);
    EXPECT_EQ(Document->toPlainText(), QStringLiteral("Our work\uFFFC\nCell\n"));
    EXPECT_TRUE(Document->toHtml().contains(blank_data_uri()));
    EXPECT_FALSE(Document->toHtml().contains(frame_data_uri()));
}
