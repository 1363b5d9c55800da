// A short proposal written here as a LibreOffice flat document, printed to PDF by LibreOffice
// with and without its bookmarks and tags, and imported the whole way to the page the editor
// shows: the writer's bold italic heading and italic word keep their faces, and the notice
// about headings found from the layout is given only where the file gave none of its own.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QUrl>

#include "platform/imported_fonts.h"
#include "services/import/intake/import_pipeline.h"
#include "services/import/pdf/proposal_import_pdf.h"
#include "services/profile/import_section_map.h"
#include "tests/support/external_tool.h"
#include "tests/support/temp_home.h"

namespace {

const QString FLAT_DOCUMENT = QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
 <office:font-face-decls><style:font-face style:name="DejaVu Serif" svg:font-family="'DejaVu Serif'"/></office:font-face-decls>
 <office:styles>
  <style:default-style style:family="paragraph"><style:text-properties style:font-name="DejaVu Serif" fo:font-size="11pt"/></style:default-style>
  <style:style style:name="Standard" style:family="paragraph"/>
  <style:style style:name="Heading_20_1" style:display-name="Heading 1" style:family="paragraph" style:parent-style-name="Standard" style:default-outline-level="1"><style:paragraph-properties fo:margin-top="0.42cm" fo:margin-bottom="0.21cm"/><style:text-properties fo:font-size="16pt" fo:font-weight="bold" fo:font-style="italic"/></style:style>
 </office:styles>
 <office:automatic-styles><style:style style:name="T1" style:family="text"><style:text-properties fo:font-style="italic"/></style:style></office:automatic-styles>
 <office:body><office:text>
  <text:h text:style-name="Heading_20_1" text:outline-level="1">1. Founding</text:h>
  <text:p text:style-name="Standard">The trust was founded in the <text:span text:style-name="T1">Lango</text:span> district in 2004 by six teachers who wanted every child to read.</text:p>
  <text:h text:style-name="Heading_20_1" text:outline-level="1">2. Our work</text:h>
  <text:p text:style-name="Standard">We run reading clubs in forty schools and train the teachers who lead them every term.</text:p>
 </office:text></office:body>
</office:document>
)");

// The ways LibreOffice prints it: with its bookmarks (as it saves a PDF by default), tagged
// without bookmarks, and with neither.
struct Printing {
    const char* Name;
    const char* Options;
    const QString& Notice;  // where the import says the headings came from
};

const Printing PRINTINGS[] = {
    {"bookmarked", "", PDF_BOOKMARKS_NOTICE},
    {"tagged",
     R"(:writer_pdf_Export:{"UseTaggedPDF":{"type":"boolean","value":"true"},)"
     R"("ExportBookmarks":{"type":"boolean","value":"false"}})",
     PDF_TAGGED_NOTICE},
    {"plain", R"(:writer_pdf_Export:{"ExportBookmarks":{"type":"boolean","value":"false"}})",
     PDF_RECONSTRUCTION_NOTICE},
};

void PrintTo(const Printing& Way, std::ostream* Out) {
    *Out << Way.Name;
}

class PrintedFaces : public ::testing::TestWithParam<Printing> {};

// Whether every character of Text in the landed page is italic (and bold when Bold).
::testing::AssertionResult set_italic(const QTextDocument& Page, const QString& Text, bool Bold) {
    for (QTextBlock Block = Page.begin(); Block.isValid(); Block = Block.next()) {
        const qsizetype At = Block.text().indexOf(Text);
        if (At < 0) {
            continue;
        }
        for (auto Fragment = Block.begin(); !Fragment.atEnd(); ++Fragment) {
            const QTextFragment Piece = Fragment.fragment();
            const qsizetype Start = Piece.position() - Block.position();
            if (Start + Piece.length() <= At || Start >= At + Text.size()) {
                continue;
            }
            const QTextCharFormat Look = Piece.charFormat();
            if (!Look.fontItalic() || (Bold && Look.fontWeight() < QFont::Bold)) {
                return ::testing::AssertionFailure() << "\"" << Piece.text().toStdString() << "\" in \""
                                                     << Block.text().toStdString() << "\" is upright or light";
            }
        }
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "\"" << Text.toStdString() << "\" is not on the page";
}

}  // namespace

TEST_P(PrintedFaces, ItalicLandsItalicAndTheLayoutNoticeOnlyWhereTheFileNamesNoHeadings) {
    TemporaryHome Home;
    QTemporaryDir Folder;
    QFile Source(Folder.filePath(QStringLiteral("founding.fodt")));
    ASSERT_TRUE(Source.open(QIODevice::WriteOnly));
    Source.write(FLAT_DOCUMENT.toUtf8());
    Source.close();
    QString Error;
    run_tool(QStringLiteral("soffice"),
             {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(Folder.filePath("profile")).toString(),
              QStringLiteral("--headless"), QStringLiteral("--convert-to"),
              QStringLiteral("pdf") + QString::fromUtf8(GetParam().Options), QStringLiteral("--outdir"), Folder.path(),
              Source.fileName()},
             300000, &Error);
    ASSERT_TRUE(Error.isEmpty()) << Error.toStdString();

    ImportAnalysis Analysis = analyse_import(Folder.filePath(QStringLiteral("founding.pdf")));
    // One notice says where the headings came from, and it is the true one.
    const QStringList Notices = {PDF_RECONSTRUCTION_NOTICE, PDF_BOOKMARKS_NOTICE, PDF_TAGGED_NOTICE};
    QStringList Given = Analysis.Imported.Warnings;
    Given.removeIf([&](const QString& Warning) { return !Notices.contains(Warning); });
    EXPECT_EQ(Given, QStringList{GetParam().Notice});
    NGOProfile Profile;
    Profile.NGOName = QStringLiteral("Asha Trust");
    const PreparedImport Prepared =
        prepare_import(Analysis, QStringLiteral("proposal"), build_org_outline(OrgContext{&Profile}));
    // The page as the editor shows it: the embedded faces registered and their placeholders
    // resolved (or dropped, where the machine has the face installed).
    register_saved_fonts();
    QTextDocument Page;
    Page.setHtml(resolve_font_placeholders(Prepared.Build.Html, Analysis.Imported.EmbeddedFontFamilies,
                                           Analysis.Imported.EmbeddedFontSamples));
    EXPECT_TRUE(set_italic(Page, QStringLiteral("1. Founding"), true));
    EXPECT_TRUE(set_italic(Page, QStringLiteral("Lango"), false));
}

INSTANTIATE_TEST_SUITE_P(Exports, PrintedFaces, ::testing::ValuesIn(PRINTINGS),
                         [](const ::testing::TestParamInfo<Printing>& Info) { return std::string(Info.param.Name); });
