// Bytes as a file chosen for import: its kind and the first checks, with the ZIP,
// compound-file and PDF readers behind them. Nothing may crash or hang.

#include <glib.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "services/import/base/import_file_kind.h"

// libgsf warns on every damaged compound file; the warnings would only slow the run.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_log_set_default_handler([](const gchar*, GLogLevelFlags, const gchar*, gpointer) {}, nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    // A folder of the run's own, taken away when the run ends.
    static QTemporaryDir Folder;
    static const QString Path = QDir(Folder.path()).filePath(QStringLiteral("input.doc"));
    {
        QFile File(Path);
        if (!File.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            return 0;
        }
        File.write(reinterpret_cast<const char*>(Data), static_cast<qint64>(Size));
    }
    try {
        check_import_file(Path);
    } catch (const AppError&) {
        // A failure of the ZIP reader other than damage is reported, not a fault.
    }
    return 0;
}
