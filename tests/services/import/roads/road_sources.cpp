/*
 * Gives the paths of the files a road imports: a saved copy's path is only put together, while a
 * run-time PDF is first converted by LibreOffice into the caller's folder.
 */
#include "tests/services/import/roads/road_sources.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <iterator>

#include "tests/support/external_tool.h"

std::vector<Road> every_road() {
    std::vector<Road> Roads(std::begin(ROADS), std::end(ROADS));
    Roads.insert(Roads.end(), std::begin(MADE_PDF_ROADS), std::end(MADE_PDF_ROADS));
    return Roads;
}

QStringList road_sources(const QString& CaseFolder, const QStringList& Cases, const Road& Way, const QString& Folder) {
    QStringList Sources;
    if (Way.PdfExport == nullptr) {
        for (const QString& Case : Cases) {
            Sources << CaseFolder + Case + QStringLiteral("/source.") + QLatin1String(Way.Extension);
        }
        return Sources;
    }
    // A profile under Folder keeps this start apart from a LibreOffice already open on the user's
    // own profile.
    QStringList Arguments{QStringLiteral("-env:UserInstallation=") +
                              QUrl::fromLocalFile(QDir(Folder).filePath(QStringLiteral("profile"))).toString(),
                          QStringLiteral("--headless"),
                          QStringLiteral("--convert-to"),
                          QStringLiteral("pdf:writer_pdf_Export:") + QString::fromUtf8(Way.PdfExport),
                          QStringLiteral("--outdir"),
                          Folder};
    for (const QString& Case : Cases) {
        const QString Written = CaseFolder + Case + QStringLiteral("/source.fodt");
        const QString Source = QFile::exists(Written) ? Written : CaseFolder + Case + QStringLiteral("/source.doc");
        // Every source shares the base name "source" and soffice names its output after its input,
        // so the copy takes the case's name: budget.fodt gives budget.pdf.
        const QString Copy = QDir(Folder).filePath(Case + u'.' + QFileInfo(Source).suffix());
        EXPECT_TRUE(QFile::copy(Source, Copy)) << Copy.toStdString();
        Arguments << Copy;
        Sources << QDir(Folder).filePath(Case + QStringLiteral(".pdf"));
    }
    QString Error;
    run_tool(QStringLiteral("soffice"), Arguments, 300000, &Error);
    // A failure is recorded without stopping, so the returned paths may name PDFs that were never
    // written.
    EXPECT_TRUE(Error.isEmpty()) << Error.toStdString();
    return Sources;
}

// GoogleTest finds this by argument type and prints the name instead of the struct's bytes.
void PrintTo(const Road& Way, std::ostream* Out) {
    *Out << Way.Name;
}
