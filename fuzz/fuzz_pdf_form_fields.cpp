// PDF bytes into the form-field listing. The reader takes a path, so each input is written
// to one file in a private temporary folder first. It must never throw, crash or hang.
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "services/import/pdf/pdf_form_fields.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    static QTemporaryDir Folder;
    static const QString Path = Folder.filePath(QStringLiteral("input.pdf"));
    QFile File(Path);
    if (!File.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::abort();
    }
    File.write(reinterpret_cast<const char*>(Data), static_cast<qint64>(Size));
    File.close();
    read_pdf_form_fields(Path);
    return 0;
}
