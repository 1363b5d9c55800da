// The fifty-page proposal with pictures saved as Word and read back through the import entry
// (goal: under a fifth of pandoc's time for the same file), beside pandoc's own reading of
// it to HTML, timed once per run and shown as the label.

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include "bench/bench_main.h"
#include "services/exporters/docx_exporter.h"
#include "services/import/proposal_importer_factory.h"
#include "tests/data/proposals/proposal_fixture.h"

namespace {

struct Source {
    QTemporaryDir Folder;
    QString Docx;
    qint64 PandocMs = -1;
};

Source& source() {
    static Source Made = [] {
        Source Result;
        Proposal Record = proposal_fixture::five_page_proposal(QStringLiteral(TALLOWMERE_TEST_DATA_DIR));
        Record.ContentHtml = proposal_fixture::fifty_page_html(QStringLiteral(TALLOWMERE_TEST_DATA_DIR));
        Result.Docx = Result.Folder.filePath(QStringLiteral("fifty.docx"));
        DocxExporter().export_proposal(Record, Result.Docx);
        QProcess Pandoc;
        QElapsedTimer Timer;
        Timer.start();
        Pandoc.start(QStringLiteral("pandoc"), {"-f", "docx", "-t", "html", "-o", "/dev/null", Result.Docx});
        if (Pandoc.waitForFinished(120000) && Pandoc.exitCode() == 0) {
            Result.PandocMs = Timer.elapsed();
        }
        return Result;
    }();
    return Made;
}

void BM_WordImportOfFiftyPages(benchmark::State& State) {
    Source& Made = source();
    for (auto _ : State) {
        benchmark::DoNotOptimize(import_proposal_document(Made.Docx));
    }
    State.SetLabel(QStringLiteral("pandoc -f docx -t html: %1 ms").arg(Made.PandocMs).toStdString());
}
BENCHMARK(BM_WordImportOfFiftyPages)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int Argc, char** Argv) {
    return run_benchmarks<QApplication>(Argc, Argv, BenchHome::Private);
}
