/*
 * Exports one proposal as a PDF and as a Word file into the caller's folder, then reads both back
 * into one result.
 */
#include "tests/support/printed_and_laid_out.h"

#include "services/exporters/docx_exporter.h"
#include "services/exporters/pdf_exporter.h"
#include "tests/support/external_tool.h"

PrintedAndLaidOut printed_and_laid_out(const Proposal& Record, const QTemporaryDir& Folder) {
    // Both file names are fixed, so a second call with the same Folder writes to the same two
    // paths.
    const QString PdfFile = Folder.filePath(QStringLiteral("printed.pdf"));
    PdfExporter().export_proposal(Record, PdfFile);
    const QString DocxFile = Folder.filePath(QStringLiteral("proposal.docx"));
    DocxExporter().export_proposal(Record, DocxFile);
    return {read_pdf(PdfFile), read_office_rendering(DocxFile, Folder.path())};
}
