// Bytes as a Word file into the Word importer: the package, its parts, styles, numbering,
// tables, pictures, header and footer. A refusal is an error of its own; nothing may crash
// or hang.

#include <QFile>
#include <QTemporaryDir>

#include "services/import/docx/docx_proposal_importer.h"

namespace {

QString input_path() {
    static QTemporaryDir Folder;
    static const QString Path = Folder.filePath(QStringLiteral("input.docx"));
    return Path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    QFile File(input_path());
    if (!File.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return 0;
    }
    File.write(reinterpret_cast<const char*>(Data), static_cast<qint64>(Size));
    File.close();
    try {
        DocxProposalImporter(input_path()).load();
    } catch (const AppError&) {
        // Not a package, no main part, a damaged or oversized part, no readable text.
    }
    return 0;
}
