#pragma once

// The fifty-page proposal of the test fixtures, saved as Word and read back by the Word
// importer: the import benchmarks' common input. Built once per process.

#include <QTemporaryDir>

#include "services/exporters/docx_exporter.h"
#include "services/import/docx/docx_proposal_importer.h"
#include "tests/support/proposal_text.h"

// Saves the fifty-page proposal as a Word file at Path.
inline void write_fifty_page_docx(const QString& Path) {
    Proposal Record = proposal_fixture::five_page_proposal(QStringLiteral(TALLOWMERE_TEST_DATA_DIR));
    Record.ContentHtml = proposal_fixture::fifty_page_html(QStringLiteral(TALLOWMERE_TEST_DATA_DIR));
    DocxExporter().export_proposal(Record, Path);
}

inline const ImportedProposal& fifty_page_import() {
    static const ImportedProposal Imported = [] {
        QTemporaryDir Folder;
        const QString Docx = Folder.filePath(QStringLiteral("fifty.docx"));
        write_fifty_page_docx(Docx);
        return DocxProposalImporter(Docx).load();
    }();
    return Imported;
}
