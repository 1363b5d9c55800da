#include "tests/support/external_tool.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

QString run_tool(const QString& Program, const QStringList& Arguments, int TimeoutMs, QString* Error) {
    QProcess Process;
    Process.start(Program, Arguments);
    if (!Process.waitForFinished(TimeoutMs) || Process.exitStatus() != QProcess::NormalExit ||
        Process.exitCode() != 0) {
        Process.kill();
        Process.waitForFinished(2000);
        *Error = Program + QStringLiteral(" failed: ") + Process.errorString() + QStringLiteral(" ") +
                 QString::fromUtf8(Process.readAllStandardError());
        return {};
    }
    return QString::fromUtf8(Process.readAllStandardOutput());
}

QString soffice_convert(const QString& Input, const QString& Format, const QString& OutDir,
                        const QString& ProfileParent, QString* Error) {
    const QString Profile = QDir(ProfileParent).filePath(QStringLiteral("lo_profile"));
    run_tool(QStringLiteral("soffice"),
             {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(Profile).toString(),
              QStringLiteral("--headless"), QStringLiteral("--convert-to"), Format, QStringLiteral("--outdir"), OutDir,
              Input},
             120000, Error);
    if (!Error->isEmpty()) {
        return {};
    }
    const QString Converted =
        QDir(OutDir).filePath(QFileInfo(Input).completeBaseName() + QLatin1Char('.') + Format.section(':', 0, 0));
    if (!QFileInfo::exists(Converted)) {
        *Error = QStringLiteral("soffice wrote no ") + Converted;
        return {};
    }
    return Converted;
}

PdfDocumentText read_office_rendering(const QString& Path, const QString& Folder) {
    QString Error;
    const QString Converted = soffice_convert(Path, QStringLiteral("pdf"), Folder, Folder, &Error);
    if (Converted.isEmpty()) {
        PdfDocumentText Failed;
        Failed.Error = QStringLiteral("LibreOffice could not convert the file: ") + Error;
        return Failed;
    }
    return read_pdf(Converted);
}
