#include <benchmark/benchmark.h>

#include <QApplication>
#include <QListWidget>

#include "bench/bench_main.h"
#include "platform/locale/locale_service.h"
#include "screens/ngo_profile/ai_preferences_dialog.h"
#include "tests/support/ai_preferences_dialog_probe.h"
#include "tests/support/profile_fixture.h"
#include "tests/support/writing_preferences_fixture.h"

namespace {

// One refresh of the writing preferences' live preview, as the end of a pause in typing
// runs it: draft the record from every control, compile the organisation block twice,
// build the user prompt and the request body, and write every view. The profile has every
// card and every preference list filled and a style sample of 2,000 characters.
// Goal: under 20 ms, so the dialog never stutters after a pause in typing.
void BM_RefreshPreviewOfAFullProfile(benchmark::State& State) {
    NGOProfile Profile = complete_ngo_profile();
    Profile.AIPreferences = filled_writing_preferences();
    LocaleService::instance();  // the settings are loaded once, at start-up, not per refresh
    // Shown on the Preview pane, so the prompt views lay out their new text too.
    AIPreferencesDialog Dialog(Profile);
    Dialog.show();
    AiPreferencesDialogProbe::rail(Dialog)->setCurrentRow(static_cast<int>(AiPreferencesDialogProbe::panes().size()) -
                                                          1);
    QApplication::processEvents();
    for (auto _ : State) {
        AiPreferencesDialogProbe::refresh_preview(Dialog);
        QApplication::processEvents();
    }
}
BENCHMARK(BM_RefreshPreviewOfAFullProfile)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int Argc, char** Argv) {
    return run_benchmarks<QApplication>(Argc, Argv, BenchHome::Private);
}
