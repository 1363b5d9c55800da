#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "bench/bench_main.h"
#include "platform/locale/locale_service.h"
#include "services/profile/ngo_profile_completeness.h"
#include "tests/support/profile_fixture.h"

namespace {

// The profile screen's call at every card rebuild: the territory from the settings and
// today from the clock. Goal: well under 5 ms.
void BM_CompletenessOfAFullProfile(benchmark::State& State) {
    const NGOProfile Profile = complete_ngo_profile();
    LocaleService::instance();  // the settings are loaded once, at start-up, not per call
    for (auto _ : State) {
        benchmark::DoNotOptimize(compute_completeness(Profile));
    }
}
BENCHMARK(BM_CompletenessOfAFullProfile)->Unit(benchmark::kMicrosecond);

// An empty profile fails every check: the most entries in the card lists.
void BM_CompletenessOfAnEmptyIndianProfile(benchmark::State& State) {
    const NGOProfile Profile;
    const QString Territory = QStringLiteral("IN");
    for (auto _ : State) {
        benchmark::DoNotOptimize(compute_completeness(Profile, Territory));
    }
}
BENCHMARK(BM_CompletenessOfAnEmptyIndianProfile)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int Argc, char** Argv) {
    return run_benchmarks<QCoreApplication>(Argc, Argv, BenchHome::Private);
}
