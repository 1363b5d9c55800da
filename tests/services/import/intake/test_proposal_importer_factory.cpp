/*
 * Checks which importer the factory picks for a path, and what the user is told when it picks
 * none. Each case goes through one helper that flattens the outcome, importer or refusal, into a
 * string, so both kinds compare the same way. The first test uses names with no file behind them;
 * the second writes files whose content and extension mostly disagree.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "services/import/docx/docx_proposal_importer.h"
#include "services/import/intake/proposal_importer_factory.h"
#include "services/import/pdf/proposal_import_pdf.h"
#include "tests/support/word_fixture.h"

namespace {

// Starts with a space because the subject goes in front: ".txt" or "That file type".
const QString CANNOT = QStringLiteral(" can't be imported. Import a .docx, .doc or .pdf file.");

// The importer's kind, or the failure's message.
QString routed(const QString& Path) {
    // Only the unsupported-format error becomes text; another exception type escapes and fails the
    // test.
    try {
        const std::unique_ptr<ProposalImporter> Importer = ProposalImporterFactory::create(Path);
        if (dynamic_cast<PdfProposalImporter*>(Importer.get())) return QStringLiteral("pdf");
        if (dynamic_cast<WordFileImporter*>(Importer.get())) return QStringLiteral("docx");
        if (dynamic_cast<DocProposalImporter*>(Importer.get())) return QStringLiteral("doc");
        return QStringLiteral("other");
    } catch (const UnsupportedProposalFormatError& Error) {
        return Error.message();
    }
}

// Returns void because ASSERT_TRUE needs it; a failed open leaves this helper only, and the
// calling test carries on. The file closes on return, so its bytes can be read by the next call.
void write_bytes(const QString& Path, const QByteArray& Bytes) {
    QFile File(Path);
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    File.write(Bytes);
}

}  // namespace

TEST(ImporterRouting, AMissingFileGoesByItsExtension) {
    const QTemporaryDir Folder;
    // Case is ignored and the last suffix counts, so "Report.Final.DOC" gives "doc". A lone
    // leading dot or a trailing dot counts as no extension.
    const QList<std::pair<QString, QString>> Cases = {
        {"report.PDF", "pdf"},
        {"plan.docx", "docx"},
        {"Report.Final.DOC", "doc"},
        {"notes.TXT", ".txt" + CANNOT},
        {"notes", "That file type" + CANNOT},
        {".pdf", "That file type" + CANNOT},
        {"report.", "That file type" + CANNOT},
    };
    for (const auto& [Name, Expected] : Cases) {
        EXPECT_EQ(routed(Folder.filePath(Name)), Expected) << Name.toStdString();
    }
}

TEST(ImporterRouting, AnExistingFileGoesByWhatItHolds) {
    const QTemporaryDir Folder;
    // A Word package under a .pdf name must still come back as "docx".
    const QString Docx = write_word_fixture({.Body = word_paragraph("Plan")}, Folder.filePath("scan.pdf"));
    write_bytes(Folder.filePath("report.docx"), "%PDF-1.4\n%%EOF\n");
    write_bytes(Folder.filePath("letter.doc"), "{\\rtf1\\ansi Hello}");
    write_bytes(Folder.filePath("page.doc"), "<!DOCTYPE html><html><body>Hello</body></html>");
    write_bytes(Folder.filePath("empty.docx"), "");
    write_bytes(Folder.filePath("noise.docx"), "just some words");
    EXPECT_EQ(routed(Docx), "docx");
    EXPECT_EQ(routed(Folder.filePath("report.docx")), "pdf");
    EXPECT_EQ(routed(Folder.filePath("letter.doc")), "doc");
    EXPECT_EQ(routed(Folder.filePath("page.doc")), "doc");
    EXPECT_EQ(routed(Folder.filePath("empty.docx")),
              "That file is empty. Choose the proposal, template or outline file again.");
    EXPECT_TRUE(routed(Folder.filePath("noise.docx")).startsWith("\u201Cnoise.docx\u201D is a plain text file."));
    // The entry returns the importer's own result.
    const ImportedProposal Result = import_proposal_document(Docx);
    EXPECT_EQ(Result, DocxProposalImporter(Docx).load());
}
