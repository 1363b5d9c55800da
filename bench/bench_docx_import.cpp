// The fifty-page proposal with pictures saved as Word and read back through the import entry,
// beside pandoc's own reading of it into its document tree (JSON), like with like:
// - cold: a process of its own that reads the file once and ends, ours (this program started
//   again with --read-once, a GUI application made offscreen as the import needs) against
//   pandoc's, each timed from its start to its exit. Goal: ours within a fifth of pandoc's.
// - warm: our reader once more in this process, with everything loaded; pandoc has no warm
//   form, so this one is shown for itself.
// The ratio of our mean to pandoc's and the load average stand in the label and counters.

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstring>

#include "bench/bench_main.h"
#include "bench/fifty_page_import.h"
#include "bench/machine_load.h"
#include "services/import/intake/proposal_importer_factory.h"

namespace {

constexpr int PROCESS_LIMIT_MS = 120000;

const QString& fifty_page_docx() {
    static QTemporaryDir Folder;
    static const QString Docx = [] {
        const QString Path = Folder.filePath(QStringLiteral("fifty.docx"));
        write_fifty_page_docx(Path);
        return Path;
    }();
    return Docx;
}

// Runs Program with Arguments to its end; the time in ms, or -1 when it could not run or
// failed.
double process_ms(const QString& Program, const QStringList& Arguments) {
    QProcess Process;
    QElapsedTimer Clock;
    Clock.start();
    Process.start(Program, Arguments);
    if (!Process.waitForFinished(PROCESS_LIMIT_MS) || Process.exitStatus() != QProcess::NormalExit ||
        Process.exitCode() != 0) {
        return -1.0;
    }
    return static_cast<double>(Clock.nsecsElapsed()) / 1e6;
}

double pandoc_ms() {
    if (QStandardPaths::findExecutable(QStringLiteral("pandoc")).isEmpty()) {
        return -1.0;
    }
    return process_ms(QStringLiteral("pandoc"), {"-f", "docx", "-t", "json", "-o", "/dev/null", fifty_page_docx()});
}

double cold_read_ms() {
    return process_ms(QCoreApplication::applicationFilePath(), {QStringLiteral("--read-once"), fifty_page_docx()});
}

// Times Read once per iteration as the benchmark's time (manual), with pandoc's cold read
// timed the same number of times beside it in the same run.
void time_against_pandoc(benchmark::State& State, const std::function<double()>& Read, bool IsRatioShown) {
    double OursMs = 0;
    double PandocMs = 0;
    int Runs = 0;
    int PandocRuns = 0;
    for (auto _ : State) {
        const double Ours = Read();
        if (Ours < 0) {
            State.SkipWithError("our reader failed");
            return;
        }
        State.SetIterationTime(Ours / 1000.0);
        OursMs += Ours;
        ++Runs;
        if (const double Peer = pandoc_ms(); Peer >= 0) {
            PandocMs += Peer;
            ++PandocRuns;
        }
    }
    const double OursMean = Runs > 0 ? OursMs / Runs : 0.0;
    const double PandocMean = PandocRuns > 0 ? PandocMs / PandocRuns : -1.0;
    State.counters["ours_ms"] = OursMean;
    State.counters["peer_pandoc_ms"] = PandocMean;
    State.counters["load_avg"] = load_average();
    if (IsRatioShown && PandocMean > 0) {
        State.counters["ours_per_pandoc"] = OursMean / PandocMean;
    }
    State.SetLabel(PandocRuns == 0 ? "pandoc is not installed: no peer"
                                   : (IsRatioShown ? "cold against cold" : "warm; pandoc (cold) only beside it"));
}

void BM_WordImportOfFiftyPagesColdProcess(benchmark::State& State) {
    time_against_pandoc(State, cold_read_ms, true);
}
BENCHMARK(BM_WordImportOfFiftyPagesColdProcess)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_WordImportOfFiftyPagesWarm(benchmark::State& State) {
    const QString& Docx = fifty_page_docx();
    benchmark::DoNotOptimize(import_proposal_document(Docx));
    time_against_pandoc(
        State,
        [&Docx] {
            QElapsedTimer Clock;
            Clock.start();
            benchmark::DoNotOptimize(import_proposal_document(Docx));
            return static_cast<double>(Clock.nsecsElapsed()) / 1e6;
        },
        false);
}
BENCHMARK(BM_WordImportOfFiftyPagesWarm)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int Argc, char** Argv) {
    // The cold read: this program started again to read one file and end.
    if (Argc == 3 && std::strcmp(Argv[1], "--read-once") == 0) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication App(Argc, Argv);
        try {
            benchmark::DoNotOptimize(import_proposal_document(QString::fromLocal8Bit(Argv[2])));
        } catch (...) {
            return 1;
        }
        return 0;
    }
    return run_benchmarks<QApplication>(Argc, Argv, BenchHome::Private);
}
