// The fifty-page proposal with pictures saved as Word and read back through the import entry
// (goal: under a fifth of pandoc's time for the same file), beside pandoc's own reading of
// it into its document tree (JSON), timed once per run and shown as the label with the
// ratio of our mean time to pandoc's.

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include "bench/bench_main.h"
#include "bench/fifty_page_import.h"
#include "services/import/intake/proposal_importer_factory.h"

namespace {

struct Source {
    QTemporaryDir Folder;
    QString Docx;
    qint64 PandocMs = -1;
};

Source& source() {
    static Source Made = [] {
        Source Result;
        Result.Docx = Result.Folder.filePath(QStringLiteral("fifty.docx"));
        write_fifty_page_docx(Result.Docx);
        QProcess Pandoc;
        QElapsedTimer Timer;
        Timer.start();
        Pandoc.start(QStringLiteral("pandoc"), {"-f", "docx", "-t", "json", "-o", "/dev/null", Result.Docx});
        if (Pandoc.waitForFinished(120000) && Pandoc.exitCode() == 0) {
            Result.PandocMs = Timer.elapsed();
        }
        return Result;
    }();
    return Made;
}

void BM_WordImportOfFiftyPages(benchmark::State& State) {
    Source& Made = source();
    QElapsedTimer Clock;
    qint64 OursNs = 0;
    qint64 Runs = 0;
    for (auto _ : State) {
        Clock.start();
        benchmark::DoNotOptimize(import_proposal_document(Made.Docx));
        OursNs += Clock.nsecsElapsed();
        ++Runs;
    }
    const double OursMs = Runs > 0 ? double(OursNs) / double(Runs) / 1e6 : 0.0;
    State.SetLabel(QStringLiteral("pandoc -f docx -t json: %1 ms; ratio %2")
                       .arg(Made.PandocMs)
                       .arg(Made.PandocMs > 0 ? OursMs / double(Made.PandocMs) : 0.0, 0, 'f', 3)
                       .toStdString());
}
BENCHMARK(BM_WordImportOfFiftyPages)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int Argc, char** Argv) {
    return run_benchmarks<QApplication>(Argc, Argv, BenchHome::Private);
}
