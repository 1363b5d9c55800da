// One save of the open 100-page proposal in the proposal maker, as the Save shortcut runs
// it on the GUI thread: the editor's HTML, then the store's write of the whole record in one
// transaction. Goal: at most 30 ms. Beside it, the autosave timers' save, whose HTML is
// written in slices between the window's turns and whose write runs on a worker: the longest
// turn it holds the GUI thread (goal: at most 16 ms wall) and the whole save up to the end
// of its write. And the export of about 296 pages as the export command runs it:
// the version snapshot taken first in slices, then the file written on a worker; timed for the
// longest stretch the GUI thread is held from the snapshot to the written file (goal: at
// most 50 ms), beside the snapshot written on the GUI thread as it once was.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <optional>

#include "bench/bench_main.h"
#include "bench/gui_stretch.h"
#include "bench/shown_maker.h"
#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/lifecycle/autosave.h"
#include "screens/proposal_maker/open_proposal.h"
#include "screens/proposal_maker/screen.h"
#include "services/exporters/export_worker.h"
#include "services/exporters/pdf_exporter.h"
#include "tests/support/maker_widgets.h"
#include "tests/support/proposal_in_editor.h"
#include "tests/support/proposal_maker_probe.h"

namespace {

// The maker, shown, with a stored proposal of Repeats copies of the five-page text open
// (the 100-page proposal by default).
std::unique_ptr<ProposalMakerScreen> open_long_proposal(int Repeats = 33) {
    Proposal Record = proposal_fixture::five_page_proposal(QStringLiteral(TALLOWMERE_TEST_DATA_DIR));
    Record.ContentHtml = proposal_fixture::long_proposal_html(Record.ContentHtml, Repeats);
    return shown_maker(ProposalRepository().save(Record));
}

void BM_PerformAutosave(benchmark::State& State) {
    const std::unique_ptr<ProposalMakerScreen> Screen = open_long_proposal();
    ProposalEditor* Editor = maker_editor(Screen.get());
    for (auto _ : State) {
        // A keystroke first, so every save writes a changed document.
        State.PauseTiming();
        QTextCursor Cursor = Editor->textCursor();
        Cursor.movePosition(QTextCursor::End);
        Cursor.insertText(QStringLiteral("x"));
        State.ResumeTiming();
        ProposalMakerProbe::saving(Screen.get()).save_now();
    }
    State.counters["pages"] = Editor->page_count();
    State.counters["html_kb"] =
        static_cast<double>(ProposalMakerProbe::open(Screen).record()->ContentHtml.size()) / 1024.0;
    ProposalMakerProbe::wait_for_ai_status_check(Screen.get());
}
BENCHMARK(BM_PerformAutosave)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The timers' save of the same proposal, as it runs in the window: its HTML written a slice
// at a time in the event loop's turns, then stored on a worker. Timed: the longest stretch
// the GUI thread was held from the timer's tick until the save is written (goal: at most
// 16 ms); the counter write_ms is the whole save up to the end of its write.
void BM_TimersAutosaveOnTheGuiThread(benchmark::State& State) {
    const std::unique_ptr<ProposalMakerScreen> Screen = open_long_proposal();
    ProposalEditor* Editor = maker_editor(Screen.get());
    Autosave& Saving = ProposalMakerProbe::saving(Screen.get());
    Saving.forced_autosave_timer()->stop();
    double WholeMs = 0;
    for (auto _ : State) {
        QTextCursor Cursor = Editor->textCursor();
        Cursor.movePosition(QTextCursor::End);
        Cursor.insertText(QStringLiteral("x"));
        Saving.autosave_timer()->stop();
        QElapsedTimer Whole;
        Whole.start();
        const std::optional<qint64> Longest = run_measuring_gui_stretch(
            [&] {
                Saving.save_if_changed();
                return true;
            },
            [&] { return !Saving.has_pending_write(); });
        WholeMs += static_cast<double>(Whole.nsecsElapsed()) / 1e6;
        State.SetIterationTime(static_cast<double>(Longest.value_or(0)) / 1000.0);
    }
    State.counters["write_ms"] = WholeMs / static_cast<double>(State.iterations());
    State.counters["pages"] = Editor->page_count();
    ProposalMakerProbe::wait_for_ai_status_check(Screen.get());
}
BENCHMARK(BM_TimersAutosaveOnTheGuiThread)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// The two parts of one save apart: the editor's HTML on its own.
void BM_EditorHtml(benchmark::State& State) {
    Proposal Record = proposal_fixture::five_page_proposal(QStringLiteral(TALLOWMERE_TEST_DATA_DIR));
    Record.ContentHtml = proposal_fixture::long_proposal_html(Record.ContentHtml);
    ProposalEditor Editor;
    proposal_fixture::open_in_editor(Editor, Record);
    for (auto _ : State) {
        benchmark::DoNotOptimize(Editor.toHtml());
    }
}
BENCHMARK(BM_EditorHtml)->Unit(benchmark::kMillisecond);

// The export command's steps from the snapshot on: the snapshot (its text taken in slices and
// written on a worker, or, with IsSnapshotOnGuiThread, on the GUI thread as before), then the
// PDF written on a worker. Timed: the longest stretch the GUI thread was held, sampled by a 1 ms timer from
// the snapshot until the file is written and the snapshot stored; counters: the GUI
// thread's start (snapshot and the export's start) and the whole export.
void snapshot_and_export(benchmark::State& State, bool IsSnapshotOnGuiThread) {
    const std::unique_ptr<ProposalMakerScreen> Screen = open_long_proposal(70);
    ProposalEditor* Editor = maker_editor(Screen.get());
    Autosave& Saving = ProposalMakerProbe::saving(Screen.get());
    MakerServices& Services = ProposalMakerProbe::services(Screen.get());
    const OpenProposal& Open = ProposalMakerProbe::open(Screen.get());
    QTemporaryDir Folder;
    double StartMs = 0;
    double WholeMs = 0;
    for (auto _ : State) {
        QTextCursor Cursor = Editor->textCursor();
        Cursor.movePosition(QTextCursor::End);
        Cursor.insertText(QStringLiteral("x"));
        QElapsedTimer Whole;
        Whole.start();
        bool IsDone = false;
        const auto StartFile = [&](const std::optional<Proposal>& Taken) {
            start_background_export(std::make_unique<PdfExporter>(), Taken.value_or(*Open.record()),
                                    Folder.filePath(QStringLiteral("export.pdf")),
                                    [&IsDone](const QString&, const QString&) { IsDone = true; });
        };
        if (IsSnapshotOnGuiThread) {
            Saving.ensure_saved();
            Services.Proposals.create_version(*Open.record(), QStringLiteral("As exported to PDF"),
                                              VERSION_TRIGGER_AUTO_EXPORT, QStringLiteral("You"));
            StartFile(*Open.record());
        } else {
            // As the export command takes it: in slices, the file started once they end.
            Saving.create_version_in_slices(QStringLiteral("As exported to PDF"), VERSION_TRIGGER_AUTO_EXPORT, false,
                                            StartFile);
        }
        const qint64 StartNs = Whole.nsecsElapsed();
        qint64 LongestNs = StartNs;
        QElapsedTimer SinceTick;
        SinceTick.start();
        QTimer Tick;
        QObject::connect(&Tick, &QTimer::timeout, [&] {
            LongestNs = std::max(LongestNs, SinceTick.nsecsElapsed());
            SinceTick.restart();
        });
        Tick.start(1);
        while (!IsDone || Saving.has_pending_write()) {
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        }
        State.SetIterationTime(static_cast<double>(LongestNs) / 1e9);
        StartMs += static_cast<double>(StartNs) / 1e6;
        WholeMs += static_cast<double>(Whole.nsecsElapsed()) / 1e6;
    }
    State.counters["gui_start_ms"] = StartMs / static_cast<double>(State.iterations());
    State.counters["whole_ms"] = WholeMs / static_cast<double>(State.iterations());
    State.counters["pages"] = Editor->page_count();
    ProposalMakerProbe::wait_for_ai_status_check(Screen.get());
}

void BM_ExportWithItsSnapshotLongestGuiStretch(benchmark::State& State) {
    snapshot_and_export(State, false);
}
BENCHMARK(BM_ExportWithItsSnapshotLongestGuiStretch)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_ExportWithASnapshotOnTheGuiThreadLongestGuiStretch(benchmark::State& State) {
    snapshot_and_export(State, true);
}
BENCHMARK(BM_ExportWithASnapshotOnTheGuiThreadLongestGuiStretch)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int Argc, char** Argv) {
    return run_benchmarks<QApplication>(Argc, Argv, BenchHome::Private);
}
