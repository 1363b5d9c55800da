/*
 * Checks Word import on real files instead of hand-built markup. One test exports the sample
 * proposal to .docx and reads it back; the other two write a flat OpenDocument file, have soffice
 * turn it into .docx or .doc, and import the result. For the .docx, pandoc's plain text of the
 * same file serves as a second opinion on reading order. All files go under the fixture's home
 * folder, and the tests that need outside programs skip themselves where these are not installed.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "services/exporters/docx_exporter.h"
#include "services/import/docx/docx_proposal_importer.h"
#include "services/import/outline/import_outline_internal.h"
#include "tests/support/export_sample.h"
#include "tests/support/external_tool.h"
#include "tests/support/temp_home.h"

namespace {

// Each test writes into its own home folder.
class WordFiles : public TempHomeTest {
protected:
    // A flat OpenDocument text of Body (inside office:text), written to Name.
    QString write_flat_odt(const QString& Name, const QByteArray& Body) {
        const QString Path = QDir(home()).filePath(Name);
        // File closes when this method returns, which flushes the bytes to disk before a caller
        // hands the path to soffice.
        QFile File(Path);
        EXPECT_TRUE(File.open(QIODevice::WriteOnly));
        File.write(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document "
            "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
            "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
            "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" office:version=\"1.2\" "
            "office:mimetype=\"application/vnd.oasis.opendocument.text\"><office:body><office:text>" +
            Body + "</office:text></office:body></office:document>");
        return Path;
    }
    // Converts Input with soffice and returns the path of the result, empty on failure. An ASSERT
    // cannot be used in a function that returns a value, so a failure is only recorded here and
    // each caller must assert on the path before reading it.
    QString convert(const QString& Input, const QString& Format) {
        QString Error;
        const QString Output = soffice_convert(Input, Format, QDir(home()).filePath(QStringLiteral("out")),
                                               QDir(home()).filePath(QStringLiteral("office")), &Error);
        EXPECT_FALSE(Output.isEmpty()) << Error.toStdString();
        return Output;
    }
};

// Gives seven blocks, as each list item counts as one. The kinds expected in the pandoc test
// follow this order, so change both together.
const QByteArray PLAN_BODY =
    "<text:h text:outline-level=\"1\">Executive Summary</text:h>"
    "<text:p>The project brings clean water to twelve villages.</text:p>"
    "<text:list><text:list-item><text:p>Wells repaired</text:p></text:list-item>"
    "<text:list-item><text:p>Committees trained</text:p></text:list-item></text:list>"
    "<table:table><table:table-column table:number-columns-repeated=\"2\"/>"
    "<table:table-row><table:table-cell><text:p>Hand pumps</text:p></table:table-cell>"
    "<table:table-cell><text:p>4800</text:p></table:table-cell></table:table-row></table:table>"
    "<text:h text:outline-level=\"2\">Follow-up visits</text:h>"
    "<text:p>Closing words of the proposal.</text:p>";

}  // namespace

TEST_F(WordFiles, AProposalSavedAsWordComesBackWithItsHeadingsTablesAndFurniture) {
    const Proposal Record = export_sample_proposal();
    const QString Path = QDir(home()).filePath(QStringLiteral("proposal.docx"));
    DocxExporter().export_proposal(Record, Path);
    const ImportedProposal Result = DocxProposalImporter(Path).load();
    QStringList Headings;
    // Walks the sample's list, not the file's, so the comparison below shows which headings are
    // missing; further headings in the file do not fail it.
    for (const QString& Heading : export_sample_headings()) {
        if (Result.HeadingTexts.contains(Heading)) Headings.append(Heading);
    }
    EXPECT_EQ(Headings, export_sample_headings()) << Result.HeadingTexts.join(" | ").toStdString();
    bool HasBudgetTable = false;
    bool RisksStartAPage = false;
    for (const proposal_import::Block& Item : Result.Blocks) {
        // The second row's first cell is looked at. value() gives an empty default for a row or
        // cell that is not there, so shorter tables simply do not match.
        HasBudgetTable =
            HasBudgetTable ||
            (Item.Kind == u"table" && import_outline_detail::_cell_text(Item.Rows.value(1).value(0)) == u"Hand pumps");
        // The heading's number is part of its text, and both conditions must hold for the same
        // block.
        RisksStartAPage = RisksStartAPage || (Item.PlainText == u"5. Risks" && Item.PageBreakBefore);
    }
    EXPECT_TRUE(HasBudgetTable);
    EXPECT_TRUE(RisksStartAPage);
    EXPECT_EQ(Result.MarginLeftCm, 3.0);
    EXPECT_EQ(Result.MarginRightCm, 1.5);
    EXPECT_TRUE(Result.FooterText.startsWith(u"Asha Foundation")) << Result.FooterText.toStdString();
    EXPECT_EQ(Result.ShowPageNumbers, false);
}

TEST_F(WordFiles, ALibreOfficeDocumentReadsInTheOrderPandocReadsIt) {
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty()) GTEST_SKIP() << "soffice is not installed";
    if (QStandardPaths::findExecutable(QStringLiteral("pandoc")).isEmpty()) GTEST_SKIP() << "pandoc is not installed";
    const QString Docx = convert(write_flat_odt(QStringLiteral("plan.fodt"), PLAN_BODY), QStringLiteral("docx"));
    ASSERT_FALSE(Docx.isEmpty());
    QString Error;
    const QString Plain = run_tool(QStringLiteral("pandoc"), {"-f", "docx", "-t", "plain", Docx}, 60000, &Error);
    ASSERT_TRUE(Error.isEmpty()) << Error.toStdString();
    const ImportedProposal Result = DocxProposalImporter(Docx).load();
    QStringList Kinds;
    qsizetype At = 0;
    for (const proposal_import::Block& Item : Result.Blocks) {
        Kinds.append(Item.Kind);
        const QString Text =
            Item.Kind == u"table" ? import_outline_detail::_cell_text(Item.Rows.value(0).value(0)) : Item.PlainText;
        // Searching from the last match is what tests the order: a text that stands only earlier
        // gives -1 and fails. Pandoc wraps plain text at 72 columns by default, so a longer
        // paragraph in PLAN_BODY could be split by a line break and not be found.
        const qsizetype Found = Plain.indexOf(Text, At);
        EXPECT_GE(Found, At) << Text.toStdString() << " in\n" << Plain.toStdString();
        // After a miss, At keeps its place, so one missing block does not upset the search for the
        // next.
        At = std::max(At, Found);
    }
    EXPECT_EQ(Kinds, QStringList({"heading", "paragraph", "bullet", "bullet", "table", "heading", "paragraph"}));
}

TEST_F(WordFiles, AnOldWordFileIsReadUnderItsOwnNameAndKind) {
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty()) GTEST_SKIP() << "soffice is not installed";
    // The body has no heading, and the title expected below equals the file name without its
    // ending.
    const QString Odt = write_flat_odt(QStringLiteral("Annual Plan 2024.fodt"),
                                       "<text:p>The project brings clean water to twelve villages.</text:p>"
                                       "<text:p>Closing words of the proposal.</text:p>");
    const QString Doc = convert(Odt, QStringLiteral("doc"));
    ASSERT_FALSE(Doc.isEmpty());
    const ImportedProposal Result = DocProposalImporter(Doc).load();
    EXPECT_EQ(Result.SourceFileName, "Annual Plan 2024.doc");
    EXPECT_EQ(Result.FileKind, "doc");
    EXPECT_EQ(Result.Title, "Annual Plan 2024");
    EXPECT_EQ(Result.ConverterName, "LibreOffice");
    EXPECT_TRUE(Result.ReadablePath.endsWith(u".docx"));
    // The importer was a temporary and is already destroyed here, so the converted copy must
    // outlive it.
    EXPECT_TRUE(QFileInfo::exists(Result.ReadablePath));
    // Eight words in the first paragraph and five in the second.
    EXPECT_EQ(Result.WordCount, 13);
}
