// Reading a printed proposal of about 50 pages back as positioned layout, with its tables
// found page by page, timed beside MuPDF's own structured-text reader (mutool draw -F stext)
// on the same file when mutool is on PATH.
//   bench_pdf_layout [runs, default 5]
#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

#include "services/exporters/pdf_exporter.h"
#include "services/import/pdf_layout/pdf_layout_reader.h"
#include "services/import/pdf_layout/table_detection.h"
#include "tests/support/proposal_text.h"

namespace {

double median(QList<double> Times) {
    std::sort(Times.begin(), Times.end());
    return Times.at(Times.size() / 2);
}

}  // namespace

int main(int Argc, char** Argv) {
    QApplication App(Argc, Argv);
    const int Runs = Argc > 1 ? std::max(1, QString::fromLocal8Bit(Argv[1]).toInt()) : 5;
    QTemporaryDir Folder;
    const QString Path = Folder.filePath(QStringLiteral("fifty_pages.pdf"));
    Proposal Record = proposal_fixture::five_page_proposal(QStringLiteral(TALLOWMERE_TEST_DATA_DIR));
    Record.ContentHtml = proposal_fixture::fifty_page_html(QStringLiteral(TALLOWMERE_TEST_DATA_DIR));
    PdfExporter().export_proposal(Record, Path);

    QList<double> Ours;
    qsizetype Pages = 0;
    qsizetype Tables = 0;
    for (int Run = 0; Run < Runs; ++Run) {
        QElapsedTimer Clock;
        Clock.start();
        const PdfLayoutResult Result = read_pdf_layout(Path);
        Tables = 0;
        for (const PdfPageLayout& Page : Result.Pages) {
            Tables += detect_tables(Page).size();
        }
        Ours << Clock.nsecsElapsed() / 1e6;
        Pages = Result.Pages.size();
    }
    std::printf("read_pdf_layout + detect_tables: %.1f ms (%lld pages, %lld tables)\n", median(Ours),
                static_cast<long long>(Pages), static_cast<long long>(Tables));

    const QString Mutool = QStandardPaths::findExecutable(QStringLiteral("mutool"));
    if (Mutool.isEmpty()) {
        std::printf("mutool draw -F stext: not measured (mutool is not on PATH)\n");
        return 0;
    }
    QList<double> Theirs;
    for (int Run = 0; Run < Runs; ++Run) {
        QElapsedTimer Clock;
        Clock.start();
        QProcess Tool;
        Tool.start(Mutool, {QStringLiteral("draw"), QStringLiteral("-q"), QStringLiteral("-F"), QStringLiteral("stext"),
                            QStringLiteral("-o"), QStringLiteral("/dev/null"), Path});
        Tool.waitForFinished(-1);
        Theirs << Clock.nsecsElapsed() / 1e6;
    }
    std::printf("mutool draw -F stext: %.1f ms; ratio %.2f\n", median(Theirs), median(Ours) / median(Theirs));
    return 0;
}
