// The proposal maker on the 100-page proposal: opening it from the store (the store's read,
// the load into the editor, the page set-up and the first paint of the sheets), and the
// font group's refresh with the whole document selected.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <memory>

#include "bench/bench_main.h"
#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/screen.h"
#include "tests/data/proposals/proposal_fixture.h"
#include "tests/support/maker_widgets.h"
#include "tests/support/proposal_maker_probe.h"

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
    auto Screen = std::make_unique<ProposalMakerScreen>();
    ProposalMakerProbe::skip_auto_open(Screen.get());
    Screen->resize(1280, 800);
    Screen->show();
    QApplication::processEvents();
    ProposalEditor* Editor = maker_editor(Screen.get());
    for (auto _ : State) {
        // A fresh open each time: the empty state first, so nothing is stored between.
        Screen->close_after_reset();
        Screen->open_saved_proposal(static_cast<int>(Id));
        Editor->viewport()->repaint();
    }
    State.counters["pages"] = Editor->page_count();
    ProposalMakerProbe::wait_for_ai_status_check(Screen.get());
}
BENCHMARK(BM_OpenStoredProposal)->Unit(benchmark::kMillisecond);

// The worst refresh of the font group: every fragment of the document is looked at.
void BM_FormatControlsRefreshWholeDocument(benchmark::State& State) {
    const qint64 Id = stored_long_proposal();
    auto Screen = std::make_unique<ProposalMakerScreen>();
    ProposalMakerProbe::skip_auto_open(Screen.get());
    Screen->resize(1280, 800);
    Screen->show();
    Screen->open_saved_proposal(static_cast<int>(Id));
    QApplication::processEvents();
    ProposalEditor* Editor = maker_editor(Screen.get());
    Editor->selectAll();
    for (auto _ : State) {
        ProposalMakerProbe::fonts(*Screen)._refresh_format_controls();
    }
    State.counters["pages"] = Editor->page_count();
    State.counters["blocks"] = Editor->document()->blockCount();
    ProposalMakerProbe::wait_for_ai_status_check(Screen.get());
}
BENCHMARK(BM_FormatControlsRefreshWholeDocument)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int Argc, char** Argv) {
    return run_benchmarks<QApplication>(Argc, Argv, BenchHome::Private);
}
