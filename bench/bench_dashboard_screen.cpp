// The landing screen's refresh on the large store, for all organisations together, so
// every one of the 200 open calls becomes a hero row: one gather, every card rebuilt, and
// the screen laid out and painted at 1280 x 800 in the program's own dress. Timed for a
// press of Refresh and for a show of the screen, which runs the same refresh, and the
// hero's rows alone.
// Goal: under 250 ms each, drawing included.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "bench/bench_main.h"
#include "bench/dashboard_store.h"
#include "desktop/look/application_look.h"
#include "platform/config.h"
#include "platform/locale/locale_service.h"
#include "screens/dashboard/cards.h"
#include "screens/dashboard/screen.h"
#include "tests/support/dashboard_screen_probe.h"
#include "widgets/motion.h"

namespace {

// The screen scoped to all organisations, shown and settled.
std::unique_ptr<DashboardScreen> shown_screen() {
    seed_dashboard_store();
    LocaleService::instance();  // the settings are loaded at start-up, not per refresh
    apply_application_look(*qApp, AppConfig::load());
    MotionFactory::set_reduced_motion(true);
    auto Screen = std::make_unique<DashboardScreen>();
    Screen->resize(1280, 800);
    Screen->show();
    DashboardScreenProbe::on_organization_selected(*Screen, AGGREGATE_ORGANIZATION_ID);
    QApplication::processEvents();
    return Screen;
}

// Lets the layouts settle, deletes what the refresh cleared, and paints the screen.
void settle_and_paint(DashboardScreen& Screen) {
    QApplication::processEvents();
    Screen.repaint();
}

void BM_DashboardScreenRefresh(benchmark::State& State) {
    std::unique_ptr<DashboardScreen> Screen = shown_screen();
    for (auto _ : State) {
        Screen->refresh();
        settle_and_paint(*Screen);
    }
    State.counters["hero_rows"] = static_cast<double>(DashboardScreenProbe::metrics(*Screen)->Deadlines.size());
}
BENCHMARK(BM_DashboardScreenRefresh)->Unit(benchmark::kMillisecond);

void BM_DashboardScreenShow(benchmark::State& State) {
    std::unique_ptr<DashboardScreen> Screen = shown_screen();
    for (auto _ : State) {
        State.PauseTiming();
        Screen->hide();
        QApplication::processEvents();
        State.ResumeTiming();
        Screen->show();
        settle_and_paint(*Screen);
    }
    State.counters["hero_rows"] = static_cast<double>(DashboardScreenProbe::metrics(*Screen)->Deadlines.size());
}
BENCHMARK(BM_DashboardScreenShow)->Unit(benchmark::kMillisecond);

// The hero's share of a refresh: its 200 rows built from the last gather's record, laid
// out and painted, without the gather.
void BM_DashboardHeroRows(benchmark::State& State) {
    std::unique_ptr<DashboardScreen> Screen = shown_screen();
    const QList<DeadlineRow> Rows = DashboardScreenProbe::metrics(*Screen)->Deadlines;
    for (auto _ : State) {
        DashboardScreenProbe::hero_card(*Screen)->show_deadlines(Rows);
        settle_and_paint(*Screen);
    }
    State.counters["hero_rows"] = static_cast<double>(Rows.size());
}
BENCHMARK(BM_DashboardHeroRows)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int Argc, char** Argv) {
    return run_benchmarks<QApplication>(Argc, Argv, BenchHome::Private);
}
