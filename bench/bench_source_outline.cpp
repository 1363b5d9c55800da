// The outline of the fifty-page proposal, saved as Word and read back by the Word importer:
// build_source_outline over its blocks (goal: under 200 ms), and the text drop after it.

#include <QApplication>

#include "bench/bench_main.h"
#include "bench/fifty_page_import.h"
#include "services/import/outline/import_outline.h"

namespace {

void BM_SourceOutlineOfFiftyPages(benchmark::State& State) {
    const ImportedProposal& Imported = fifty_page_import();
    qsizetype Sections = 0;
    for (auto _ : State) {
        const SourceOutline Outline = build_source_outline(Imported);
        Sections = Outline.Sections.size();
        benchmark::DoNotOptimize(Outline);
    }
    State.SetLabel(QStringLiteral("%1 blocks, %2 pages, %3 top-level sections")
                       .arg(Imported.Blocks.size())
                       .arg(Imported.SourcePageCount)
                       .arg(Sections)
                       .toStdString());
}
BENCHMARK(BM_SourceOutlineOfFiftyPages)->Unit(benchmark::kMillisecond);

void BM_DropSourceTextOfFiftyPages(benchmark::State& State) {
    const SourceOutline Built = build_source_outline(fifty_page_import());
    for (auto _ : State) {
        SourceOutline Outline = Built;
        drop_source_text(Outline);
        benchmark::DoNotOptimize(Outline);
    }
}
BENCHMARK(BM_DropSourceTextOfFiftyPages)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int Argc, char** Argv) {
    return run_benchmarks<QApplication>(Argc, Argv, BenchHome::Private);
}
