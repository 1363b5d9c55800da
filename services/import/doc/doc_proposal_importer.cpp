#include <QFileInfo>
#include <QRegularExpression>
#include <exception>

#include "services/import/base/import_file_kind.h"
#include "services/import/doc/import_file_types.h"
#include "services/import/docx/docx_proposal_importer.h"

ImportedProposal DocProposalImporter::load() {
    ConversionResult Conversion;
    try {
        Conversion = convert_doc_to_docx(FilePath);
    } catch (const ImportFileError& Error) {
        std::throw_with_nested(ProposalImportError(Error.message()));
    }
    ImportedProposal Result;
    try {
        Result = DocxProposalImporter(Conversion.DocxPath).load();
    } catch (const ProposalImportError& Error) {
        // The Word reading's refusal names the file by what the writer chose: an RTF file is
        // no Word file to them.
        if (detect_file_kind(FilePath) != KIND_RTF) {
            throw;
        }
        static const QRegularExpression WORD_FILE(QStringLiteral("^(This|That) Word file"));
        QString Message = Error.message();
        Message.replace(WORD_FILE, QStringLiteral("\\1 RTF file"));
        std::throw_with_nested(ProposalImportError(Message));
    }
    const QFileInfo Chosen(FilePath);
    Result.SourceFileName = Chosen.fileName();
    Result.FileKind = detect_file_kind(FilePath);
    Result.ConverterName = Conversion.ConverterName;
    Result.ReadablePath = Conversion.DocxPath;
    // The converted copy stays for the landing, which keeps a copy of it; the folder with
    // the converters' own files goes once the result is let go.
    Result.ReadableFolder.Folder = Conversion.MadeFolder;
    Result.Warnings = Conversion.Notes + Result.Warnings;
    if (Result.Title.isEmpty() || Result.Title == QFileInfo(Conversion.DocxPath).completeBaseName()) {
        Result.Title = Chosen.completeBaseName();
    }
    return Result;
}
