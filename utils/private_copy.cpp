/*
 * Stores a file in a folder under a name derived from its bytes. The whole file is read into
 * memory first, because the hash of its content decides the target name, and only a name not yet
 * present is written. The caller must join the returned name to the folder again.
 */
#include "utils/private_copy.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "utils/app_error.h"
#include "utils/save_file.h"

QString keep_private_copy(const QString& ReadablePath, const QString& FolderPath) {
    const QFileInfo Source(ReadablePath);
    if (ReadablePath.isEmpty() || !Source.isFile()) {
        return QString();
    }
    QFile In(ReadablePath);
    if (!In.open(QIODevice::ReadOnly)) {
        throw AppError(QStringLiteral("Could not read %1: %2").arg(ReadablePath, In.errorString()));
    }
    const QByteArray Bytes = In.readAll();
    // Only the part after the last dot counts: "A.TAR.GZ" gives ".gz". Equal bytes under different
    // suffixes are kept as separate copies.
    const QString Suffix = Source.suffix().isEmpty() ? QString() : QLatin1Char('.') + Source.suffix().toLower();
    const QString Name =
        QString::fromLatin1(QCryptographicHash::hash(Bytes, QCryptographicHash::Sha1).toHex().left(16)) + Suffix;
    if (!QDir().mkpath(FolderPath)) {
        throw AppError(QStringLiteral("Could not create the folder %1").arg(FolderPath));
    }
    const QString Target = QDir(FolderPath).filePath(Name);
    if (!QFileInfo::exists(Target)) {
        QSaveFile Out(Target);
        if (!Out.open(QIODevice::WriteOnly) || !write_and_commit(Out, Bytes)) {
            throw AppError(QStringLiteral("Could not write %1: %2").arg(Target, Out.errorString()));
        }
    }
    return Name;
}
