// One save of the open 100-page proposal in the proposal maker, as the Save shortcut runs
// it on the GUI thread: the editor's HTML, then the store's write of the whole record in one
// transaction. Goal: at most 30 ms. Beside it, the autosave timers' save, whose write runs
// on a worker: the GUI thread's part of it (goal: at most 16 ms wall) and the whole save up
// to the end of its write.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextCursor>
#include <memory>

#include "bench/bench_main.h"
#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/lifecycle/autosave.h"
#include "screens/proposal_maker/screen.h"
#include "tests/data/proposals/proposal_fixture.h"
#include "tests/support/maker_widgets.h"
#include "tests/support/proposal_maker_probe.h"

namespace {

void BM_PerformAutosave(benchmark::State& State) {
    Proposal Record = proposal_fixture::five_page_proposal(QStringLiteral(TALLOWMERE_TEST_DATA_DIR));
    Record.ContentHtml = proposal_fixture::long_proposal_html(Record.ContentHtml);
    const qint64 Id = ProposalRepository().save(Record);

    auto Screen = std::make_unique<ProposalMakerScreen>();
    ProposalMakerProbe::skip_auto_open(Screen.get());
    Screen->resize(1280, 800);
    Screen->show();
    QApplication::processEvents();
    Screen->open_saved_proposal(static_cast<int>(Id));
    QApplication::processEvents();
    ProposalEditor* Editor = maker_editor(Screen.get());
    for (auto _ : State) {
        // A keystroke first, so every save writes a changed document.
        State.PauseTiming();
        QTextCursor Cursor = Editor->textCursor();
        Cursor.movePosition(QTextCursor::End);
        Cursor.insertText(QStringLiteral("x"));
        State.ResumeTiming();
        ProposalMakerProbe::saving(Screen.get())._perform_autosave();
    }
    State.counters["pages"] = Editor->page_count();
    State.counters["html_kb"] =
        static_cast<double>(ProposalMakerProbe::open(Screen).record()->ContentHtml.size()) / 1024.0;
    ProposalMakerProbe::wait_for_ai_status_check(Screen.get());
}
BENCHMARK(BM_PerformAutosave)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The timers' save of the same proposal. Timed: the GUI thread's part (the HTML and the
// start of the write); the counter write_ms is the whole save up to the end of its write.
void BM_TimersAutosaveOnTheGuiThread(benchmark::State& State) {
    Proposal Record = proposal_fixture::five_page_proposal(QStringLiteral(TALLOWMERE_TEST_DATA_DIR));
    Record.ContentHtml = proposal_fixture::long_proposal_html(Record.ContentHtml);
    const qint64 Id = ProposalRepository().save(Record);

    auto Screen = std::make_unique<ProposalMakerScreen>();
    ProposalMakerProbe::skip_auto_open(Screen.get());
    Screen->resize(1280, 800);
    Screen->show();
    QApplication::processEvents();
    Screen->open_saved_proposal(static_cast<int>(Id));
    QApplication::processEvents();
    ProposalEditor* Editor = maker_editor(Screen.get());
    Autosave& Saving = ProposalMakerProbe::saving(Screen.get());
    double WholeMs = 0;
    QElapsedTimer Whole;
    for (auto _ : State) {
        State.PauseTiming();
        QTextCursor Cursor = Editor->textCursor();
        Cursor.movePosition(QTextCursor::End);
        Cursor.insertText(QStringLiteral("x"));
        Whole.start();
        State.ResumeTiming();
        Saving._autosave_if_changed();
        State.PauseTiming();
        Saving.wait_for_pending_writes();
        WholeMs += static_cast<double>(Whole.nsecsElapsed()) / 1e6;
        State.ResumeTiming();
    }
    State.counters["write_ms"] = WholeMs / static_cast<double>(State.iterations());
    State.counters["pages"] = Editor->page_count();
    ProposalMakerProbe::wait_for_ai_status_check(Screen.get());
}
BENCHMARK(BM_TimersAutosaveOnTheGuiThread)->Unit(benchmark::kMillisecond)->MinTime(2.0);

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

}  // namespace

int main(int Argc, char** Argv) {
    return run_benchmarks<QApplication>(Argc, Argv, BenchHome::Private);
}
