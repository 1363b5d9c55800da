#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPushButton>
#include <memory>

#include "bench/bench_main.h"
#include "widgets/flow_layout.h"

namespace {

// A shown ribbon of 12 toolbar groups of five buttons each, as the proposal maker's
// ribbon is built.
struct Ribbon {
    std::unique_ptr<QWidget> Window = std::make_unique<QWidget>();
    FlowLayout* Layout = new FlowLayout(Window.get());

    Ribbon() {
        apply_flow_size_policy(Window.get());
        for (int GroupIndex = 0; GroupIndex < 12; ++GroupIndex) {
            QList<QWidget*> Buttons;
            for (int ButtonIndex = 0; ButtonIndex < 5; ++ButtonIndex) {
                Buttons.append(new QPushButton(QStringLiteral("Command %1.%2").arg(GroupIndex).arg(ButtonIndex)));
            }
            Layout->addWidget(build_toolbar_group(Buttons));
        }
        Window->resize(1280, Layout->heightForWidth(1280));
        Window->show();
        QApplication::processEvents();
    }
};

// One resize step: the parent asks the height for the new width (measuring pass), then
// hands the bar its geometry (placing pass, which also moves the separators). The widths
// cycle, so every step is a new width and rows change.
void BM_RibbonMeasureAndPlace(benchmark::State& State) {
    Ribbon Ribbon;
    const int Widths[] = {1280, 1130, 960, 815, 700, 590, 470, 640, 880, 1040, 1210};
    std::size_t Step = 0;
    for (auto _ : State) {
        const int Width = Widths[Step++ % std::size(Widths)];
        const int Height = Ribbon.Layout->heightForWidth(Width);
        Ribbon.Layout->setGeometry(QRect(0, 0, Width, Height));
        benchmark::DoNotOptimize(Height);
    }
    State.SetLabel("12 groups, 60 buttons");
}
BENCHMARK(BM_RibbonMeasureAndPlace)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int Argc, char** Argv) {
    return run_benchmarks<QApplication>(Argc, Argv);
}
