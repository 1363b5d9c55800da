// Rebuilding a printed proposal of about 50 pages from its PDF layout: the layout is read
// once, then every run takes off the running header and footer, assembles the blocks and
// measures the margins on a fresh copy of the pages; and the whole import of the file,
// reading included.
//   bench_pdf_reconstruction [runs, default 5]
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

#include "services/exporters/pdf_exporter.h"
#include "services/import/pdf/pdf_page_assembly.h"
#include "services/import/pdf/proposal_import_pdf.h"
#include "services/import/pdf/proposal_import_pdf_furniture.h"
#include "services/import/pdf_layout/pdf_layout_reader.h"
#include "tests/support/proposal_text.h"

namespace {

double median(QList<double> Times) {
    std::sort(Times.begin(), Times.end());
    return Times.at(Times.size() / 2);
}

// The reconstruction changes lines and runs in place, so every run gets records of its own.
QList<PdfPageLayout> fresh_copy(const QList<PdfPageLayout>& Pages) {
    QList<PdfPageLayout> Copy = Pages;
    for (PdfPageLayout& Page : Copy) {
        for (PdfLinePtr& Line : Page.Lines) {
            Line = std::make_shared<PdfLine>(*Line);
            for (PdfRunPtr& Run : Line->Runs) {
                Run = std::make_shared<PdfRun>(*Run);
            }
        }
    }
    return Copy;
}

}  // namespace

int main(int Argc, char** Argv) {
    QApplication App(Argc, Argv);
    const int Runs = Argc > 1 ? std::max(1, QString::fromLocal8Bit(Argv[1]).toInt()) : 5;
    QTemporaryDir Home;
    qputenv("HOME", Home.path().toLocal8Bit());
    const QString Path = Home.filePath(QStringLiteral("fifty_pages.pdf"));
    Proposal Record = proposal_fixture::five_page_proposal(QStringLiteral(TALLOWMERE_TEST_DATA_DIR));
    Record.ContentHtml = proposal_fixture::fifty_page_html(QStringLiteral(TALLOWMERE_TEST_DATA_DIR));
    PdfExporter().export_proposal(Record, Path);
    const PdfLayoutResult Layout = read_pdf_layout(Path);

    QList<double> Assembly;
    qsizetype Blocks = 0;
    for (int Run = 0; Run < Runs; ++Run) {
        QList<PdfPageLayout> Pages = fresh_copy(Layout.Pages);
        QElapsedTimer Clock;
        Clock.start();
        const proposal_import::PageFurniture Furniture = proposal_import::_extract_running_lines(Pages);
        Blocks = proposal_import::_pages_to_blocks(Pages, {}).size();
        proposal_import::_pdf_margins(Pages, Furniture);
        Assembly << Clock.nsecsElapsed() / 1e6;
    }
    std::printf("running lines, page-to-block assembly and margins: %.1f ms (%lld pages, %lld blocks)\n",
                median(Assembly), static_cast<long long>(Layout.Pages.size()), static_cast<long long>(Blocks));

    QList<double> Whole;
    for (int Run = 0; Run < Runs; ++Run) {
        QElapsedTimer Clock;
        Clock.start();
        PdfProposalImporter(Path).load();
        Whole << Clock.nsecsElapsed() / 1e6;
    }
    std::printf("PdfProposalImporter::load(): %.1f ms\n", median(Whole));
    return 0;
}
