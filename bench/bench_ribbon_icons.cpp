#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QIcon>

#include "bench/bench_main.h"
#include "widgets/icon_ratio.h"
#include "widgets/ribbon_icons.h"

namespace {

// The proposal maker's whole ribbon: every glyph as an icon of eight pixmaps, at 16 px on
// a display of ratio 2 (32 × 32 device pixels each).
void BM_RibbonIconsAtRatio2(benchmark::State& State) {
    const ScopedIconRatio Ratio(2.0);
    const QStringList Names = RibbonIconFactory::names();
    for (auto _ : State) {
        for (const QString& Name : Names) {
            QIcon Icon = RibbonIconFactory::icon(Name, 16);
            benchmark::DoNotOptimize(Icon);
        }
    }
    State.counters["icons"] = static_cast<double>(Names.size());
}
BENCHMARK(BM_RibbonIconsAtRatio2)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int Argc, char** Argv) {
    return run_benchmarks<QGuiApplication>(Argc, Argv);
}
