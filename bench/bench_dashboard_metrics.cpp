// The landing screen's gather on a large store: three organisations, 500 proposals of
// about 20 KB of HTML with 2,000 versions, 300 grant calls (200 open with ten-point
// checklists, 150 of those with a linked proposal). One refresh is the tiles and one
// gather; timed for one organisation and for all of them. Goal: under 100 ms each.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTime>

#include "bench/bench_main.h"
#include "bench/dashboard_store.h"
#include "platform/locale/locale_service.h"
#include "services/dashboard/dashboard_metrics.h"

namespace {

void refresh(benchmark::State& State, const QString& Scope) {
    seed_dashboard_store();
    LocaleService::instance();  // the settings are loaded at start-up, not per refresh
    int Rows = 0;
    for (auto _ : State) {
        const DashboardMetricsBuilder Builder(QString(), DASHBOARD_STORE_TODAY);
        const QList<OrganizationSummary> Tiles = Builder.organization_choices();
        const DashboardMetrics Metrics = Builder.build(Scope);
        Rows = static_cast<int>(Metrics.Deadlines.size() + Tiles.size());
        benchmark::DoNotOptimize(Metrics);
    }
    State.counters["rows"] = Rows;
}

void BM_DashboardRefreshOneOrganisation(benchmark::State& State) {
    refresh(State, DASHBOARD_STORE_ORGANIZATIONS[0]);
}
BENCHMARK(BM_DashboardRefreshOneOrganisation)->Unit(benchmark::kMillisecond);

void BM_DashboardRefreshAllOrganisations(benchmark::State& State) {
    refresh(State, AGGREGATE_ORGANIZATION_ID);
}
BENCHMARK(BM_DashboardRefreshAllOrganisations)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int Argc, char** Argv) {
    return run_benchmarks<QCoreApplication>(Argc, Argv, BenchHome::Private);
}
