#include "services/exporters/export_file.h"

#include <QSaveFile>

#include "services/exporters/export_factory.h"
#include "utils/save_file.h"

void write_export_file(const QString& FilePath, const QByteArray& Bytes) {
    QSaveFile File(FilePath);
    if (!File.open(QIODevice::WriteOnly)) {
        throw ExportError(QStringLiteral("Could not write %1: %2").arg(FilePath, File.errorString()));
    }
    // Also over an earlier file of that name, whatever its own permissions were.
    File.setPermissions(shared_file_permissions());
    if (!write_and_commit(File, Bytes)) {
        throw ExportError(QStringLiteral("Could not write %1: %2").arg(FilePath, File.errorString()));
    }
}
