#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <memory>

#include "bench/bench_main.h"
#include "platform/ai/ai_model_manager.h"
#include "platform/locale/locale_service.h"
#include "screens/settings/screen.h"
#include "tests/support/settings_screen_probe.h"

namespace {

// refresh() of a built settings screen, as every show of the screen runs it: five card
// bodies built anew, the currency picker's 262 rows among them. The screen's AI runtime
// finds no model server (none on PATH, nothing at its address), so its check ends at once
// and nothing leaves the computer.
void BM_Refresh(benchmark::State& State) {
    qputenv("PATH", "/nonexistent-folder");
    qputenv("OLLAMA_HOST", "127.0.0.1:9");
    AiModelManager Manager(QString::fromLatin1(MODEL_TAG_SMALL));
    LocaleService Locale;
    {
        SettingsScreen Screen(Locale, Manager);
        Screen.resize(1280, 800);
        Screen.show();
        const QDeadlineTimer Deadline(30000);
        while (SettingsScreenProbe::readiness_thread(Screen) != nullptr &&
               SettingsScreenProbe::readiness_thread(Screen)->isRunning() && !Deadline.hasExpired()) {
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        QApplication::processEvents();
        for (auto _ : State) {
            Screen.refresh();
            // The bodies replaced are deleted once the event loop runs, as after a show.
            QApplication::processEvents();
        }
    }
    Manager.shutdown();
}
BENCHMARK(BM_Refresh)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int Argc, char** Argv) {
    return run_benchmarks<QApplication>(Argc, Argv, BenchHome::Private);
}
