/*
 * Chooses an importer from the checked kind of an existing file, or from the name alone when
 * nothing is there, and offers a one-step call that also loads it.
 */
#include "services/import/intake/proposal_importer_factory.h"

#include <QFileInfo>

#include "services/import/docx/docx_proposal_importer.h"
#include "services/import/pdf/proposal_import_pdf.h"
#include "utils/file_extension.h"

std::unique_ptr<ProposalImporter> ProposalImporterFactory::create(const QString& FilePath) {
    if (QFileInfo::exists(FilePath)) {
        const FileCheck Check = check_import_file(FilePath);
        if (!Check.IsAccepted) {
            throw UnsupportedProposalFormatError(Check.Message);
        }
        // The checked kind decides, not the name: a file called plan.doc that checks as KIND_PDF
        // gets the PDF importer.
        if (Check.Kind == KIND_PDF) {
            return std::make_unique<PdfProposalImporter>(FilePath);
        }
        if (Check.Kind == KIND_DOCX) {
            return std::make_unique<WordFileImporter>(FilePath);
        }
        // Every other accepted kind lands here, so a kind newly accepted by the check needs its
        // own branch above.
        return std::make_unique<DocProposalImporter>(FilePath);
    }
    const QString Extension = lower_extension(FilePath);
    if (Extension == u".docx") {
        return std::make_unique<WordFileImporter>(FilePath);
    }
    if (Extension == u".pdf") {
        return std::make_unique<PdfProposalImporter>(FilePath);
    }
    if (Extension == u".doc") {
        return std::make_unique<DocProposalImporter>(FilePath);
    }
    // A name without an extension reads "That file type can't be imported."
    throw UnsupportedProposalFormatError((Extension.isEmpty() ? QStringLiteral("That file type") : Extension) +
                                         QStringLiteral(" can't be imported. Import a .docx, .doc or .pdf file."));
}

// The importer is destroyed as this returns, so the result must not point into it.
ImportedProposal import_proposal_document(const QString& FilePath) {
    return ProposalImporterFactory::create(FilePath)->load();
}
