/*
 * Both loaders end in DocxProposalImporter and then put the chosen file's name back over that of
 * the working copy. The first converts its file to .docx in every case, and the result holds the
 * conversion's folder so the copy outlives the call. The second reads the file directly and builds
 * a temporary .docx only when that reading throws DocxEmbeddedPages, from the pages the exception
 * carries.
 */
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <exception>

#include "services/import/base/import_file_kind.h"
#include "services/import/doc/import_file_types.h"
#include "services/import/doc/import_text_readers.h"
#include "services/import/doc/plain_docx_writer.h"
#include "services/import/docx/docx_proposal_importer.h"
#include "utils/interruption.h"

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
        // Only the opening words change: "This Word file is empty" would become "This RTF file is
        // empty", and a message that opens otherwise passes as it is.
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
    // completeBaseName drops the last suffix alone, so "call.v2.doc" gives the title "call.v2".
    if (Result.Title.isEmpty() || Result.Title == QFileInfo(Conversion.DocxPath).completeBaseName()) {
        Result.Title = Chosen.completeBaseName();
    }
    return Result;
}

ImportedProposal WordFileImporter::load() {
    try {
        return DocxProposalImporter(FilePath).load();
    } catch (const DocxEmbeddedPages& Embedded) {
        ImportItems Items;
        for (const QByteArray& Page : Embedded.Pages) {
            try {
                Items += import_text_readers::_html_items(Page);
            } catch (const import_text_readers::HtmlTooLarge& Error) {
                std::throw_with_nested(ProposalImportError(
                    QStringLiteral("That Word file's page is too large to import: %1. Split it into smaller files "
                                   "and import each one.")
                        .arg(Error.message())));
            } catch (const ReadInterrupted&) {
                // A stop has to end the whole load; it must not pass for a page without content.
                throw;
            } catch (const AppError&) {
                // A page of no content adds nothing.
            }
        }
        // Still inside the outer handler, so the bare throw here and below passes on the
        // DocxEmbeddedPages itself.
        if (Items.isEmpty()) {
            throw;
        }
        const QTemporaryDir Folder(QDir(QDir::tempPath()).filePath(QStringLiteral("tm_page_XXXXXX")));
        if (!Folder.isValid()) {
            throw;
        }
        const QString Written = Folder.filePath(QStringLiteral("page.docx"));
        write_items_as_docx(Items, Written);
        ImportedProposal Result = DocxProposalImporter(Written).load();
        const QFileInfo Chosen(FilePath);
        Result.SourceFileName = Chosen.fileName();
        // Folder and the page.docx in it are deleted on return, so the path kept is the chosen
        // file's.
        Result.ReadablePath = FilePath;
        // "page" is the stem of the temporary page.docx, no title of the writer's.
        if (Result.Title.isEmpty() || Result.Title == QStringLiteral("page")) {
            Result.Title = Chosen.completeBaseName();
        }
        return Result;
    }
}
