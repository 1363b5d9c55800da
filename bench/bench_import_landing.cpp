// Landing a long Word file in the proposal maker: a DOCX of 20,000 one-sentence paragraphs
// chosen with Import, from the click to the built document in the editor with its pages
// counted. Goals: the whole landing within 5 s, and the longest stretch the GUI thread is
// busy without returning to its event loop within 100 ms. No model is running, so the
// landing ends with the sections waiting for it. BM_RefuseWordFilePastTheBlockLimit reads a
// file one block past the limit, from the click to the refusal.
//
// Memory: the counters rss_before_mb (what the program and its screen hold before the
// import) and peak_rss_mb (the peak resident size from there to the landed document), for
// one size per process; bench/landing_memory.sh prints them at 5,000, 20,000 and 50,000
// paragraphs with the load average. Measured so (peak, the screen holding about 70 MB of
// it): 5,000 paragraphs 123 MB; 20,000 first 371-383 MB, then 333-336 MB (by
// /usr/bin/time -v, about 113 MB of it the benchmark before the import) and now 251 MB;
// 50,000 (the block limit) 724, then 625 and now 457 MB. The file one block past the limit
// was refused at 186 MB and then at 168 MB. What is left grows with the blocks: the editor's
// laid-out document and its stored HTML, the plan's text, and the reading thread's outline
// while its JSON is made.

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>

#include "bench/bench_main.h"
#include "bench/gui_stretch.h"
#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/import/import_controller.h"
#include "screens/proposal_maker/open_proposal.h"
#include "screens/proposal_maker/screen.h"
#include "services/import/intake/proposal_import_records.h"
#include "storage/repositories/ngo_profile_repository.h"
#include "tests/support/import_probe.h"
#include "tests/support/maker_screen.h"
#include "tests/support/maker_widgets.h"
#include "tests/support/proposal_maker_probe.h"
#include "tests/support/temp_home.h"
#include "tests/support/word_fixture.h"
#include "widgets/dialogs.h"

namespace {

// A figure of this process from /proc/self/status in MB ("VmRSS", "VmHWM"); 0 when unread.
double process_mb(const QByteArray& Name) {
    QFile Status(QStringLiteral("/proc/self/status"));
    if (!Status.open(QIODevice::ReadOnly)) {
        return 0.0;
    }
    for (const QByteArray& Line : Status.readAll().split('\n')) {
        if (Line.startsWith(Name + ':')) {
            return Line.mid(Name.size() + 1).trimmed().split(' ').first().toDouble() / 1024.0;
        }
    }
    return 0.0;
}

// Starts the peak resident size again from the present one (Linux: "5" to clear_refs).
void reset_peak_memory() {
    QFile Refs(QStringLiteral("/proc/self/clear_refs"));
    if (Refs.open(QIODevice::WriteOnly)) {
        Refs.write("5");
    }
}

// The long file, written once per process.
QString long_word_file(int Paragraphs) {
    static QTemporaryDir Folder;
    const QString Path = Folder.filePath(QStringLiteral("long%1.docx").arg(Paragraphs));
    if (!QFileInfo::exists(Path)) {
        WordFixture Fixture;
        for (int Index = 0; Index < Paragraphs; ++Index) {
            Fixture.Body +=
                word_paragraph(QStringLiteral("Sentence %1 tells what the mentors did in the villages this year.")
                                   .arg(Index)
                                   .toUtf8());
        }
        write_word_fixture(Fixture, Path);
    }
    return Path;
}

// The landing of a file of Paragraphs, or its refusal when IsRefused.
void land_long_word_file(benchmark::State& State, int Paragraphs, bool IsRefused) {
    TemporaryHome Home;
    NGOProfile Profile = NGOProfileRepository().get_or_create();
    Profile.NGOName = QStringLiteral("Asha Trust");
    NGOProfileRepository().save(Profile);
    const QString Path = long_word_file(Paragraphs);
    DialogHandlers Handlers;
    Handlers.OpenFile = [Path](QWidget*, const QString&, const QString&, const QString&) { return Path; };
    Handlers.Exec = [](QDialog&) { return int(QMessageBox::Ok); };
    const ScopedDialogHandlers Answered(Handlers);
    qint64 LongestStretchMs = 0;

    for (auto _ : State) {
        State.PauseTiming();
        auto Screen = std::make_unique<ProposalMakerScreen>();
        ProposalMakerProbe::skip_auto_open(Screen.get());
        Screen->resize(1280, 800);
        Screen->show();
        auto& Import = dynamic_cast<ImportController&>(ProposalMakerProbe::import_feature(*Screen));
        ProposalEditor* Editor = maker_editor(Screen.get());
        // What the program and its screen hold before the import, and the peak from here.
        State.counters["rss_before_mb"] = process_mb("VmRSS");
        reset_peak_memory();
        State.ResumeTiming();

        const std::optional<qint64> Stretch = run_measuring_gui_stretch(
            [&] { return Import.import_existing_proposal(); },
            [&] {
                const bool IsLanded = !ImportProbe::is_reading(Import) &&
                                      ProposalMakerProbe::open(Screen.get()).import_plan() &&
                                      Editor->is_page_count_settled();
                return IsLanded ||
                       (!ImportProbe::is_reading(Import) && !ProposalMakerProbe::open(Screen.get()).record());
            });
        if (!Stretch) {
            State.SkipWithError("Import did not start");
            break;
        }
        LongestStretchMs = std::max(LongestStretchMs, *Stretch);

        State.PauseTiming();
        if (static_cast<bool>(ProposalMakerProbe::open(Screen.get()).import_plan()) == IsRefused) {
            State.SkipWithError(IsRefused ? "the file was not refused" : "the file did not land");
            break;
        }
        State.counters["blocks"] = Editor->document()->blockCount();
        State.counters["peak_rss_mb"] = process_mb("VmHWM");
        close_maker_screen(Screen);
        State.ResumeTiming();
    }
    State.counters["longest_gui_stretch_ms"] = static_cast<double>(LongestStretchMs);
}
void BM_LandLongWordFile(benchmark::State& State) {
    land_long_word_file(State, static_cast<int>(State.range(0)), false);
}
BENCHMARK(BM_LandLongWordFile)
    ->Arg(5000)
    ->Arg(20000)
    ->Arg(static_cast<int>(MAX_IMPORT_BLOCKS))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_RefuseWordFilePastTheBlockLimit(benchmark::State& State) {
    land_long_word_file(State, static_cast<int>(MAX_IMPORT_BLOCKS) + 1, true);
}
BENCHMARK(BM_RefuseWordFilePastTheBlockLimit)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int Argc, char** Argv) {
    return run_benchmarks<QApplication>(Argc, Argv, BenchHome::Private);
}
