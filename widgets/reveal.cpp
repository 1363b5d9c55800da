#include "widgets/reveal.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <exception>

#if defined(Q_OS_MACOS)
#include <QProcess>
#endif

QString reveal_action_label() {
#if defined(Q_OS_MACOS)
    return QStringLiteral("Reveal in Finder");
#else
    return QStringLiteral("Show in Folder");
#endif
}

const QString REVEAL_ACTION_LABEL = reveal_action_label();

bool reveal_in_file_manager(const QString& FilePath) {
    try {
        if (FilePath.isEmpty() || FilePath.contains(QChar(0))) {
            return false;
        }
        const QFileInfo Target(FilePath);
        if (!Target.exists()) {
            return false;
        }
#if defined(Q_OS_MACOS)
        // Started without a shell, so the path needs no quoting; the Finder is not waited for.
        return QProcess::startDetached(QStringLiteral("open"), {QStringLiteral("-R"), Target.absoluteFilePath()});
#else
        // The folder that holds the target: a file's folder, or a folder's parent.
        return QDesktopServices::openUrl(QUrl::fromLocalFile(Target.absolutePath()));
#endif
    } catch (const std::exception&) {
        return false;
    }
}
