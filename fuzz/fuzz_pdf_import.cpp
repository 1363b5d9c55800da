// PDF bytes imported as a proposal, start to end: the bytes become a file in a private
// temporary folder, with the data folder (where the embedded faces are saved) beside it. A
// file the importer refuses ends in ProposalImportError; anything else escaping, a crash or
// a hang is a finding.
#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "services/import/pdf/proposal_import_pdf.h"

namespace {

// One private folder for the whole run, the home of the data folder.
const QTemporaryDir& home_folder() {
    static const QTemporaryDir Folder;
    static const bool IsHome = [] {
        qputenv("HOME", Folder.path().toLocal8Bit());
        return true;
    }();
    Q_UNUSED(IsHome);
    return Folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    static int Argc = 1;
    static char Name[] = "fuzz_pdf_import";
    static char* Argv[] = {Name, nullptr};
    static QCoreApplication App(Argc, Argv);
    const QString Path = home_folder().filePath(QStringLiteral("input.pdf"));
    {
        QFile Input(Path);
        if (!Input.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            std::abort();
        }
        Input.write(reinterpret_cast<const char*>(Data), static_cast<qint64>(Size));
    }
    try {
        PdfProposalImporter(Path).load();
    } catch (const ProposalImportError&) {
    }
    return 0;
}
