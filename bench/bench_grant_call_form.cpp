#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTextEdit>

#include "bench/bench_main.h"
#include "screens/grant_call_intake/form.h"
#include "services/profile/sdg_mapping.h"
#include "tests/support/grant_call_form_probe.h"

namespace {

// What one pause in typing costs: the checklist rebuilt and judged, the goals suggested
// and the unsaved state computed, for 40 requirement lines and a 10,000-character
// description.
void BM_KeyPointsTimeout(benchmark::State& State) {
    GrantCallRepository Repository;
    GrantCallForm Form(Repository);
    Form.resize(1280, 800);
    QStringList Lines;
    const QStringList Kinds = {
        QStringLiteral("Applicants must be registered under 12A and 80G (line %1)"),
        QStringLiteral("NGO must be at least %1 years old"),
        QStringLiteral("Audited accounts for the last 3 years, point %1"),
        QStringLiteral("Budget breakdown for component %1 in the given format"),
        QStringLiteral("Attach the trust deed and board resolution %1"),
    };
    for (int Line = 0; Line < 40; ++Line) {
        Lines << Kinds.at(Line % Kinds.size()).arg(Line + 1);
    }
    QString Description;
    while (Description.size() < 10000) {
        Description += QStringLiteral(
            "The programme brings safe drinking water and sanitation to rural schools and clinics, and trains "
            "women's groups to keep the systems running. ");
    }
    Description.truncate(10000);
    key_points_text_edit(Form)->setPlainText(Lines.join(u'\n'));
    description_text_edit(Form)->setPlainText(Description);
    for (auto _ : State) {
        switch (State.range(0)) {
            case 0:
                GrantCallFormProbe::refresh_checklist(Form);
                GrantCallFormProbe::refresh_sdg_suggestion(Form);
                GrantCallFormProbe::recompute_dirty(Form);
                break;
            case 1:
                GrantCallFormProbe::refresh_checklist(Form);
                break;
            case 2:
                GrantCallFormProbe::refresh_sdg_suggestion(Form);
                break;
            case 3:
                GrantCallFormProbe::recompute_dirty(Form);
                break;
            case 5: {
                // A pause after typing in one line: that line's card is built anew.
                State.PauseTiming();
                Lines[20] = Lines[20].endsWith(u'.') ? Lines[20].chopped(1) : Lines[20] + u'.';
                key_points_text_edit(Form)->setPlainText(Lines.join(u'\n'));
                State.ResumeTiming();
                GrantCallFormProbe::refresh_checklist(Form);
                break;
            }
            default:
                // The judging alone, without the cards.
                for (const ChecklistPoint& Point : generate_checklist(key_points_text_edit(Form)->toPlainText())) {
                    benchmark::DoNotOptimize(
                        evaluate_requirement(Point.Text, GrantCallFormProbe::eligibility_context(Form)));
                    benchmark::DoNotOptimize(sdgs_for_requirement(Point.Text));
                }
                break;
        }
    }
}
// 0: the whole timeout; then its three steps alone, and the judging of the points
// without their cards, to see where the time goes; 5: the checklist after one line changed.
BENCHMARK(BM_KeyPointsTimeout)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int Argc, char** Argv) {
    return run_benchmarks<QApplication>(Argc, Argv, BenchHome::Private);
}
