/*
 * Times showing a large form, and delivering events that nobody watches, with and without two
 * application-wide event filters. Each benchmark hands its argument to FiltersInstalled, so its 0
 * and 1 rows run the same work and differ only by the filters. That object is declared first in
 * each benchmark and so outlives the widgets measured under it.
 */
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <memory>

#include "bench/bench_main.h"
#include "widgets/accessibility.h"
#include "widgets/interaction_polish.h"

namespace {

// Both application-wide filters on the application for as long as it lives, when asked
// (argument 1); argument 0 measures the same work without them.
class FiltersInstalled {
public:
    explicit FiltersInstalled(bool IsOn) {
        if (IsOn) {
            Polish = std::make_unique<InteractionPolishFilter>();
            Names = std::make_unique<AccessibilityFilter>();
            // Qt asks the filter installed last first, so Names sees an event before Polish does.
            qApp->installEventFilter(Polish.get());
            qApp->installEventFilter(Names.get());
        }
    }
    ~FiltersInstalled() {
        // Both pointers are set together or not at all, so testing one is enough. The filters come
        // off the application before the members are destroyed.
        if (Polish) {
            qApp->removeEventFilter(Names.get());
            qApp->removeEventFilter(Polish.get());
        }
    }

private:
    std::unique_ptr<InteractionPolishFilter> Polish;
    std::unique_ptr<AccessibilityFilter> Names;
};

// A long form of 300 controls: labelled fields, drop-downs, buttons, check boxes and a few
// lists, as a settings or grant call screen would hold.
std::unique_ptr<QWidget> build_form() {
    auto Form = std::make_unique<QWidget>();
    auto* Layout = new QFormLayout(Form.get());
    for (int Index = 0; Index < 300; ++Index) {
        const QString Label = QStringLiteral("Field %1 *").arg(Index);
        // 300 rows make 50 rounds of six: 100 line edits and 50 each of combo boxes, buttons,
        // check boxes and lists. Index 7, for example, gives 1, a line edit.
        switch (Index % 6) {
            case 0:
            case 1: {
                auto* Line = new QLineEdit;
                Line->setPlaceholderText(QStringLiteral("e.g. value %1").arg(Index));
                Layout->addRow(Label, Line);
                break;
            }
            case 2: {
                auto* Combo = new QComboBox;
                Combo->addItems({QStringLiteral("Monthly"), QStringLiteral("Quarterly"), QStringLiteral("Yearly")});
                Layout->addRow(Label, Combo);
                break;
            }
            case 3:
                Layout->addRow(new QPushButton(QStringLiteral("Add attachment %1…").arg(Index)));
                break;
            case 4:
                Layout->addRow(new QCheckBox(QStringLiteral("Include in proposal %1").arg(Index)));
                break;
            default: {
                auto* List = new QListWidget;
                List->addItems({QStringLiteral("Education"), QStringLiteral("Health")});
                List->setMaximumHeight(60);
                Layout->addRow(Label, List);
                break;
            }
        }
    }
    return Form;
}

void BM_ShowFormOf300Controls(benchmark::State& State) {
    const FiltersInstalled Filters(State.range(0) == 1);
    for (auto _ : State) {
        State.PauseTiming();
        std::unique_ptr<QWidget> Form = build_form();
        State.ResumeTiming();
        Form->show();
        // show() leaves repaint requests in the event queue; handling them here puts the drawing
        // inside the timed part.
        QApplication::processEvents();
        State.PauseTiming();
        Form.reset();
        // processEvents() leaves deferred deletions waiting, so they are sent by hand while the
        // clock is stopped and don't pile up over the iterations.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        State.ResumeTiming();
    }
}
BENCHMARK(BM_ShowFormOf300Controls)->ArgName("filters")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Events neither filter watches, sent to a shown button: each pays the filters' first test.
void BM_DeliverMillionUnwatchedEvents(benchmark::State& State) {
    const FiltersInstalled Filters(State.range(0) == 1);
    QPushButton Receiver(QStringLiteral("Save"));
    Receiver.show();
    // sendEvent() delivers at once and doesn't take ownership, so one event on the stack serves
    // every pass.
    QEvent Unwatched(QEvent::User);
    for (auto _ : State) {
        // With a million events an iteration, the milliseconds reported read as nanoseconds per
        // event: 25 ms means 25 ns each.
        for (int Count = 0; Count < 1'000'000; ++Count) {
            QCoreApplication::sendEvent(&Receiver, &Unwatched);
        }
    }
}
BENCHMARK(BM_DeliverMillionUnwatchedEvents)->ArgName("filters")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int Argc, char** Argv) {
    return run_benchmarks<QApplication>(Argc, Argv);
}
