#pragma once

// Where every import of a proposal document enters: the file's real kind (or, for a path
// that does not exist yet, its extension) picks the Word, PDF or old Word importer. The
// import intake's SUPPORTED_IMPORT_EXTENSIONS and IMPORT_FILE_DIALOG_FILTER come with this
// header, so a file dialog is built from the importer alone. Any thread; no state.

#include <QString>
#include <memory>

#include "services/import/base/import_file_kind.h"
#include "services/import/base/proposal_import_records.h"

class ProposalImporterFactory {
public:
    // A new importer for the file, not yet loaded; the document itself is not read.
    // UnsupportedProposalFormatError with the intake's message for an existing file it
    // refuses, and naming the extension for a missing file of another type.
    static std::unique_ptr<ProposalImporter> create(const QString& FilePath);
};

// The file read by its importer: create(FilePath)->load(), with nothing caught or changed.
// Runs on the caller's (worker) thread.
ImportedProposal import_proposal_document(const QString& FilePath);
