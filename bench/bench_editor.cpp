// The page-view editor on a proposal of about 100 pages (and of about 1 MB): loading with its
// page set-up, a keystroke on page 1 with its relayout and repaint, the page count in the
// pause after typing, a zoom step, the stored
// HTML and a placeholder pass that finds nothing to change; and a theme change on the
// 50-page proposal with pictures, as the writer waits for it.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <memory>

#include "bench/bench_main.h"
#include "models/proposal.h"
#include "screens/proposal_maker/editor/editor.h"
#include "services/document/body_typography.h"
#include "services/document/print_layout.h"
#include "tests/support/proposal_in_editor.h"

namespace {

const Proposal& long_proposal() {
    static const Proposal Record = [] {
        Proposal Built = proposal_fixture::five_page_proposal(QStringLiteral(TALLOWMERE_TEST_DATA_DIR));
        Built.ContentHtml = proposal_fixture::long_proposal_html(Built.ContentHtml);
        return Built;
    }();
    return Record;
}

// Argument 0 of a benchmark picks the proposal of about 100 pages, 1 the one of about 1 MB.
const Proposal& proposal_of_size(int64_t Size) {
    return Size == 0 ? long_proposal() : proposal_fixture::megabyte_proposal(QStringLiteral(TALLOWMERE_TEST_DATA_DIR));
}

std::unique_ptr<ProposalEditor> opened_editor(const Proposal& Record = long_proposal()) {
    auto Editor = std::make_unique<ProposalEditor>();
    Editor->resize(1280, 800);
    Editor->show();
    QApplication::processEvents();
    proposal_fixture::open_in_editor(*Editor, Record);
    return Editor;
}

void BM_Load(benchmark::State& State) {
    auto Editor = std::make_unique<ProposalEditor>();
    Editor->resize(1280, 800);
    Editor->show();
    QApplication::processEvents();
    for (auto _ : State) {
        // Opened as the maker opens it, with every page counted at once.
        proposal_fixture::open_in_editor(*Editor, long_proposal());
        benchmark::DoNotOptimize(Editor->page_count());
    }
    State.counters["pages"] = Editor->page_count();
    State.counters["html_bytes"] = static_cast<double>(long_proposal().ContentHtml.toUtf8().size());
}
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);

// Argument 0: the second line of page 1; 1: the last paragraph of the last page.
// Argument 1: the proposal (0: about 100 pages, 1: about 1 MB).
void BM_Keystroke(benchmark::State& State) {
    auto Editor = opened_editor(proposal_of_size(State.range(1)));
    QTextCursor Cursor(Editor->document());
    const QTextBlock Block =
        State.range(0) == 0 ? Editor->document()->findBlockByNumber(1) : Editor->document()->lastBlock().previous();
    Cursor.setPosition(Block.position() + 3);
    Editor->setTextCursor(Cursor);
    for (auto _ : State) {
        QKeyEvent Key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(Editor.get(), &Key);
        Editor->viewport()->repaint();
    }
    State.counters["pages"] = Editor->page_count();
}
BENCHMARK(BM_Keystroke)->Args({0, 0})->Args({1, 0})->Args({0, 1})->Unit(benchmark::kMillisecond);

// The pages counted again, as in the pause after typing, and the repaint that shows them.
// Argument: the proposal, as for the keystroke.
void BM_PageCountAfterTyping(benchmark::State& State) {
    auto Editor = opened_editor(proposal_of_size(State.range(0)));
    for (auto _ : State) {
        Editor->recompute_page_breaks();
        Editor->viewport()->repaint();
    }
    State.counters["pages"] = Editor->page_count();
}
BENCHMARK(BM_PageCountAfterTyping)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A zoom step and the repaint that shows it. Argument: the proposal, as for the keystroke.
void BM_ZoomStep(benchmark::State& State) {
    auto Editor = opened_editor(proposal_of_size(State.range(0)));
    bool IsUp = true;
    for (auto _ : State) {
        Editor->set_zoom_percent(IsUp ? 110 : 100);
        Editor->viewport()->repaint();
        IsUp = !IsUp;
    }
    State.counters["pages"] = Editor->page_count();
    State.counters["html_bytes"] = static_cast<double>(proposal_of_size(State.range(0)).ContentHtml.toUtf8().size());
}
BENCHMARK(BM_ZoomStep)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ToHtml(benchmark::State& State) {
    auto Editor = opened_editor();
    Editor->set_zoom_percent(static_cast<int>(State.range(0)));
    for (auto _ : State) {
        benchmark::DoNotOptimize(Editor->toHtml());
    }
}
BENCHMARK(BM_ToHtml)->Arg(100)->Arg(150)->Unit(benchmark::kMillisecond);

void BM_PlaceholderPassWithNothingToChange(benchmark::State& State) {
    auto Editor = opened_editor();
    Editor->refresh_placeholder_highlights();
    for (auto _ : State) {
        Editor->refresh_placeholder_highlights();
    }
    State.counters["placeholders"] = Editor->placeholder_count();
}
BENCHMARK(BM_PlaceholderPassWithNothingToChange)->Unit(benchmark::kMillisecond);

// The theme's families and one body size over the 50-page proposal, switching between two
// themes, with the repaint that shows the result.
void BM_ApplyThemeTypography(benchmark::State& State) {
    Proposal Record = proposal_fixture::five_page_proposal(QStringLiteral(TALLOWMERE_TEST_DATA_DIR));
    Record.ContentHtml = proposal_fixture::fifty_page_html(QStringLiteral(TALLOWMERE_TEST_DATA_DIR));
    auto Editor = std::make_unique<ProposalEditor>();
    Editor->resize(1280, 800);
    Editor->show();
    QApplication::processEvents();
    proposal_fixture::open_in_editor(*Editor, Record);
    const ThemeDefinition Themes[] = {theme_for(QStringLiteral("Modern Blue")), theme_for(QStringLiteral("Classic"))};
    int Turn = 0;
    for (auto _ : State) {
        apply_theme_typography(*Editor->document(), Themes[Turn++ % 2], BODY_POINT_SIZE);
        Editor->viewport()->repaint();
        State.PauseTiming();
        Editor->document()->clearUndoRedoStacks();
        State.ResumeTiming();
    }
    State.counters["pages"] = Editor->page_count();
}
BENCHMARK(BM_ApplyThemeTypography)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int Argc, char** Argv) {
    return run_benchmarks<QApplication>(Argc, Argv);
}
