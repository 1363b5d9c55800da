#include "widgets/ui_loader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <QUiLoader>
#include <cstdio>
#include <exception>

#include "platform/app_paths.h"

std::map<QString, std::unique_ptr<QWidget>> load_all_uis(const QString& UiDir, QTextStream& Out) {
    const QString Folder = UiDir.isEmpty() ? QDir(program_dir()).filePath(QStringLiteral("ui")) : UiDir;
    if (!QFileInfo(Folder).isDir()) {
        throw UiDirectoryNotFoundError(QStringLiteral("UI directory not found: ") + Folder);
    }
    std::map<QString, std::unique_ptr<QWidget>> Widgets;
    const QFileInfoList Files = QDir(Folder).entryInfoList({QStringLiteral("*.ui")}, QDir::Files, QDir::Name);
    for (const QFileInfo& Info : Files) {
        try {
            QFile File(Info.filePath());
            if (!File.open(QIODevice::ReadOnly)) {
                throw AppError(File.errorString());
            }
            QUiLoader Loader;
            std::unique_ptr<QWidget> Widget(Loader.load(&File, nullptr));
            if (!Widget) {
                throw AppError(Loader.errorString());
            }
            Widgets[Info.completeBaseName()] = std::move(Widget);
            Out << QStringLiteral("\u2705 Loaded: ") << Info.fileName() << Qt::endl;
        } catch (const std::exception& Error) {
            Out << QStringLiteral("\u274C Failed to load ") << Info.fileName() << QStringLiteral(": ")
                << QString::fromUtf8(Error.what()) << Qt::endl;
        }
    }
    return Widgets;
}

std::map<QString, std::unique_ptr<QWidget>> load_all_uis(const QString& UiDir) {
    QTextStream Out(stdout);
    return load_all_uis(UiDir, Out);
}
