// The proposal maker on the 100-page proposal: opening it from the store (the store's read,
// the load into the editor, the page set-up and the first paint of the sheets), and the
// font group's refresh with the whole document selected; and a writer typing on page 1 of
// a proposal of about 1 MB in the maker as it opens it, beside a bare QTextEdit on the same
// text.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <algorithm>
#include <memory>

#include "bench/bench_main.h"
#include "bench/shown_maker.h"
#include "screens/proposal_maker/chrome/font_group.h"
#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/screen.h"
#include "tests/support/maker_widgets.h"
#include "tests/support/proposal_maker_probe.h"
#include "tests/support/proposal_text.h"

namespace {

qint64 stored_long_proposal() {
    static const qint64 Id = [] {
        Proposal Record = proposal_fixture::five_page_proposal(QStringLiteral(TALLOWMERE_TEST_DATA_DIR));
        Record.ContentHtml = proposal_fixture::long_proposal_html(Record.ContentHtml);
        return ProposalRepository().save(Record);
    }();
    return Id;
}

void BM_OpenStoredProposal(benchmark::State& State) {
    const qint64 Id = stored_long_proposal();
    const auto Screen = shown_maker();
    ProposalEditor* Editor = maker_editor(Screen.get());
    for (auto _ : State) {
        // A fresh open each time: the empty state first, so nothing is stored between.
        Screen->close_after_reset();
        Screen->open_saved_proposal(static_cast<int>(Id));
        ProposalMakerProbe::wait_until_opened(Screen.get());
        Editor->viewport()->repaint();
    }
    State.counters["pages"] = Editor->page_count();
    ProposalMakerProbe::wait_for_ai_status_check(Screen.get());
}
BENCHMARK(BM_OpenStoredProposal)->Unit(benchmark::kMillisecond);

// The worst refresh of the font group: every fragment of the document is looked at.
void BM_FormatControlsRefreshWholeDocument(benchmark::State& State) {
    const qint64 Id = stored_long_proposal();
    const auto Screen = shown_maker(Id);
    ProposalEditor* Editor = maker_editor(Screen.get());
    Editor->selectAll();
    for (auto _ : State) {
        ProposalMakerProbe::fonts(*Screen).refresh_format_controls();
    }
    State.counters["pages"] = Editor->page_count();
    State.counters["blocks"] = Editor->document()->blockCount();
    ProposalMakerProbe::wait_for_ai_status_check(Screen.get());
}
BENCHMARK(BM_FormatControlsRefreshWholeDocument)->Unit(benchmark::kMillisecond);

// Keys every 200 ms on the second line of page 1 of Editor, the event loop running between
// them as it does for a writer (the panel, the status band, the tone pass and the autosave
// fire in those pauses). The benchmark's time is a key's own handling and repaint; the
// counters give the median and the 90th percentile of the longest stretch the GUI thread
// was busy from one key to the next (what a key arriving then waits for), and the worst.
void type_every_200_ms(benchmark::State& State, QTextEdit& Editor) {
    QTextCursor Cursor(Editor.document());
    Cursor.setPosition(Editor.document()->findBlockByNumber(1).position() + 3);
    Editor.setTextCursor(Cursor);
    Editor.setFocus();
    QList<double> Stretches;
    QList<double> Keys;
    for (auto _ : State) {
        QElapsedTimer Key;
        Key.start();
        QKeyEvent Press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(&Editor, &Press);
        Editor.viewport()->repaint();
        const double KeyMs = static_cast<double>(Key.nsecsElapsed()) / 1e6;
        State.SetIterationTime(KeyMs / 1000.0);
        Keys << KeyMs;
        double Longest = KeyMs;
        QElapsedTimer Pause;
        Pause.start();
        while (Pause.elapsed() < 200) {
            QElapsedTimer Stretch;
            Stretch.start();
            QApplication::processEvents(QEventLoop::AllEvents);
            Longest = std::max(Longest, static_cast<double>(Stretch.nsecsElapsed()) / 1e6);
        }
        Stretches << Longest;
    }
    std::sort(Stretches.begin(), Stretches.end());
    std::sort(Keys.begin(), Keys.end());
    if (!Stretches.isEmpty()) {
        State.counters["key_median_ms"] = Keys.at(Keys.size() / 2);
        State.counters["key_worst_ms"] = Keys.last();
        State.counters["stretch_median_ms"] = Stretches.at(Stretches.size() / 2);
        State.counters["stretch_p90_ms"] = Stretches.at(Stretches.size() * 9 / 10);
        State.counters["stretch_worst_ms"] = Stretches.last();
    }
}

void BM_KeystrokeInTheMakerAtOneMegabyte(benchmark::State& State) {
    static const qint64 Id =
        ProposalRepository().save(proposal_fixture::megabyte_proposal(QStringLiteral(TALLOWMERE_TEST_DATA_DIR)));
    const auto Screen = shown_maker(Id);
    ProposalEditor* Editor = maker_editor(Screen.get());
    type_every_200_ms(State, *Editor);
    // The pages are counted once the writer pauses: the count after the last key.
    QElapsedTimer Pause;
    Pause.start();
    while (Editor->is_page_recount_due() && Pause.elapsed() < 30'000) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    State.counters["settled_after_ms"] = static_cast<double>(Pause.elapsed());
    State.counters["pages"] = Editor->page_count();
    ProposalMakerProbe::wait_for_ai_status_check(Screen.get());
}
BENCHMARK(BM_KeystrokeInTheMakerAtOneMegabyte)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);

// The peer: a bare QTextEdit holding the same HTML.
void BM_KeystrokeInABareTextEditAtOneMegabyte(benchmark::State& State) {
    QTextEdit Editor;
    Editor.resize(1280, 800);
    Editor.show();
    Editor.setHtml(proposal_fixture::megabyte_proposal(QStringLiteral(TALLOWMERE_TEST_DATA_DIR)).ContentHtml);
    QApplication::processEvents();
    type_every_200_ms(State, Editor);
}
BENCHMARK(BM_KeystrokeInABareTextEditAtOneMegabyte)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int Argc, char** Argv) {
    return run_benchmarks<QApplication>(Argc, Argv, BenchHome::Private);
}
