// The PDF export of a proposal of about 50 pages (cover, Contents, tables and pictures),
// driven by bench/pdf_export_vs_soffice.sh, which times it beside soffice's conversion of
// the same stored HTML.
//   bench_pdf_export html OUT.html [REPEATS] writes the proposal's stored HTML (or REPEATS
//                                        copies of the five-page text)
//   bench_pdf_export pdf IN.html OUT.pdf [PAINTERS]
//                                        exports it as the PDF export does (PAINTERS: how many
//                                        share the painting, instead of the export's own choice)
//   bench_pdf_export docx IN.html OUT.docx exports it as the DOCX export does
//   bench_pdf_export pages FILE.pdf      prints the page count of a PDF
//   bench_pdf_export painters IN.html    prints how many painters the export would share it
//                                        among now (by its length and the machine's load)
//   bench_pdf_export worker REPEATS      exports a proposal of REPEATS copies of the five-page
//                                        text as PDF and DOCX on a worker, as the export command
//                                        does, and prints the GUI thread's part (the start and
//                                        the longest stretch the event loop was held meanwhile)
//                                        beside the whole export
//   bench_pdf_export settle              times the first-page settling of the same proposal:
//                                        already settled, and from a 60-row Contents and a
//                                        half-page cover
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <memory>

#include "services/document/contents_fit.h"
#include "services/document/cover_fit.h"
#include "services/exporters/docx_exporter.h"
#include "services/exporters/export_worker.h"
#include "services/exporters/pdf_exporter.h"
#include "tests/support/pdf_reader.h"
#include "tests/support/proposal_text.h"

namespace {

// The fifty-page proposal with its Contents grown to 60 lines and its cover pushed down to
// about half the page.
QString long_contents_html() {
    QString Html = proposal_fixture::fifty_page_html(QStringLiteral(TALLOWMERE_TEST_DATA_DIR));
    const QString LastLine = QStringLiteral(">4. Budget</p>");
    QString Lines;
    for (int Index = 5; Index <= 60; ++Index) {
        Lines +=
            QStringLiteral("\n<p style=\" margin-top:0px; margin-bottom:6px;\">%1. Further section</p>").arg(Index);
    }
    Html.insert(Html.indexOf(LastLine) + LastLine.size(), Lines);
    // A page's first top margin does not print: lines lengthen the cover instead.
    const QString Date = QStringLiteral(">March 2026</p>");
    Html.insert(
        Html.indexOf(Date) + Date.size(),
        QStringLiteral("\n<p align=\"center\" style=\" margin-bottom:8px;\">A village of the block</p>").repeated(13));
    return Html;
}

// Median milliseconds of Runs settlings, each on a fresh document made from Html and, when
// IsSettledFirst, settled once before the clock runs.
double settle_ms(const QString& Html, bool IsSettledFirst, int Runs, const QSizeF& Size) {
    QList<double> Times;
    for (int Run = 0; Run < Runs; ++Run) {
        QTextDocument Document;
        Document.setHtml(Html);
        if (IsSettledFirst) {
            settle_first_pages(Document, Size);
        }
        QElapsedTimer Clock;
        Clock.start();
        const FirstPagesResult Result = settle_first_pages(Document, Size);
        Times << Clock.nsecsElapsed() / 1e6;
        if (IsSettledFirst && Result.IsChanged()) {
            std::fprintf(stderr, "a settled proposal changed again\n");
        }
    }
    std::sort(Times.begin(), Times.end());
    return Times[Times.size() / 2];
}

void report_settling() {
    const Proposal Record = proposal_fixture::five_page_proposal(QStringLiteral(TALLOWMERE_TEST_DATA_DIR));
    const QSizeF Size = content_size_px(21.0, 29.7, Record.MarginLeftCm, Record.MarginRightCm, Record.MarginTopCm,
                                        Record.MarginBottomCm, 0.0);
    const QString Long = long_contents_html();
    QTextDocument Before;
    Before.setHtml(Long);
    std::printf("cover at %.0f %% of the text area, Contents at %.0f %%\n",
                100.0 * cover_height_px(Before, Size.width()) / Size.height(),
                100.0 * contents_height_px(Before, Size.width()) / Size.height());
    std::printf("settle_first_pages, already settled: %.1f ms\n",
                settle_ms(proposal_fixture::fifty_page_html(QStringLiteral(TALLOWMERE_TEST_DATA_DIR)), true, 9, Size));
    std::printf("settle_first_pages, 60-row Contents and half-page cover: %.1f ms\n", settle_ms(Long, false, 5, Size));
}

// One export on a worker, as the export command starts it: the GUI thread copies the record
// and starts the thread, then only turns its event loop, which a 1 ms timer samples.
void report_worker_export(std::unique_ptr<BaseExporter> Exporter, const Proposal& Record, const QString& Path,
                          const char* Label) {
    QElapsedTimer Whole;
    Whole.start();
    bool IsDone = false;
    QString Error;
    start_background_export(std::move(Exporter), Record, Path, [&](const QString&, const QString& ErrorText) {
        Error = ErrorText;
        IsDone = true;
    });
    const double StartMs = static_cast<double>(Whole.nsecsElapsed()) / 1e6;
    QElapsedTimer SinceTick;
    SinceTick.start();
    qint64 LongestNs = 0;
    QTimer Tick;
    QObject::connect(&Tick, &QTimer::timeout, [&] {
        LongestNs = std::max(LongestNs, SinceTick.nsecsElapsed());
        SinceTick.restart();
    });
    Tick.start(1);
    while (!IsDone) {
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    const double WholeMs = static_cast<double>(Whole.nsecsElapsed()) / 1e6;
    const QString Pages =
        Path.endsWith(QStringLiteral(".pdf")) ? QString::number(read_pdf(Path).Pages.size()) : QStringLiteral("-");
    std::printf(
        "%s on a worker: %s pages; GUI thread: start %.1f ms, longest stretch %.1f ms; whole export %.0f ms%s\n", Label,
        qPrintable(Pages), StartMs, static_cast<double>(LongestNs) / 1e6, WholeMs,
        Error.isEmpty() ? "" : qPrintable(QStringLiteral(" (failed: ") + Error + QStringLiteral(")")));
}

}  // namespace

int main(int Argc, char** Argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication App(Argc, Argv);
    const QStringList Args = App.arguments();
    if ((Args.size() == 3 || Args.size() == 4) && Args[1] == QStringLiteral("html")) {
        QFile Out(Args[2]);
        if (!Out.open(QIODevice::WriteOnly)) {
            return 1;
        }
        const QString DataDir = QStringLiteral(TALLOWMERE_TEST_DATA_DIR);
        Out.write((Args.size() == 4 ? proposal_fixture::long_proposal_html(
                                          proposal_fixture::five_page_proposal(DataDir).ContentHtml, Args[3].toInt())
                                    : proposal_fixture::fifty_page_html(DataDir))
                      .toUtf8());
        return 0;
    }
    if ((Args.size() == 4 || (Args.size() == 5 && Args[1] == QStringLiteral("pdf"))) &&
        (Args[1] == QStringLiteral("pdf") || Args[1] == QStringLiteral("docx"))) {
        Proposal Record = proposal_fixture::five_page_proposal(QStringLiteral(TALLOWMERE_TEST_DATA_DIR));
        QFile In(Args[2]);
        if (!In.open(QIODevice::ReadOnly)) {
            return 1;
        }
        Record.ContentHtml = QString::fromUtf8(In.readAll());
        if (Args[1] == QStringLiteral("docx")) {
            DocxExporter().export_proposal(Record, Args[3]);
        } else {
            PdfExporter(Args.size() == 5 ? Args[4].toInt() : 0).export_proposal(Record, Args[3]);
        }
        return 0;
    }
    if (Args.size() == 3 && Args[1] == QStringLiteral("painters")) {
        Proposal Record;
        QFile In(Args[2]);
        if (!In.open(QIODevice::ReadOnly)) {
            return 1;
        }
        Record.ContentHtml = QString::fromUtf8(In.readAll());
        std::printf("%d\n", pdf_painter_count(Record));
        return 0;
    }
    if (Args.size() == 3 && Args[1] == QStringLiteral("worker")) {
        Proposal Record = proposal_fixture::five_page_proposal(QStringLiteral(TALLOWMERE_TEST_DATA_DIR));
        Record.ContentHtml = proposal_fixture::long_proposal_html(Record.ContentHtml, Args[2].toInt());
        QTemporaryDir Folder;
        report_worker_export(std::make_unique<PdfExporter>(), Record, Folder.filePath(QStringLiteral("export.pdf")),
                             "PDF");
        report_worker_export(std::make_unique<DocxExporter>(), Record, Folder.filePath(QStringLiteral("export.docx")),
                             "DOCX");
        return 0;
    }
    if (Args.size() == 2 && Args[1] == QStringLiteral("settle")) {
        report_settling();
        return 0;
    }
    if (Args.size() == 3 && Args[1] == QStringLiteral("pages")) {
        std::printf("%lld\n", static_cast<long long>(read_pdf(Args[2]).Pages.size()));
        return 0;
    }
    std::fprintf(
        stderr,
        "usage: bench_pdf_export html OUT.html [REPEATS] | pdf IN.html OUT.pdf [PAINTERS] | docx IN.html OUT.docx | "
        "pages FILE.pdf | painters IN.html "
        "| worker REPEATS | settle\n");
    return 2;
}
