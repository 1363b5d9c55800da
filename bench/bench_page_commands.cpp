// The maker's page commands on the 50-page proposal (cover, Contents, tables and photos)
// with ten charts of the visual store: a change of theme, from the click on "Theme ▾" with
// the picker answered at once to the proposal saved and its sheets painted; and the print
// preview, from the click to its first painted sheet.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPushButton>
#include <memory>

#include "bench/bench_main.h"
#include "bench/shown_maker.h"
#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/editor/editor_view.h"
#include "screens/proposal_maker/page_layout/preview_dialog.h"
#include "screens/proposal_maker/page_layout/theme_dialog.h"
#include "screens/proposal_maker/screen.h"
#include "services/visuals/document_visuals.h"
#include "storage/repositories/proposal_repository.h"
#include "tests/support/maker_widgets.h"
#include "tests/support/proposal_maker_probe.h"
#include "tests/support/proposal_text.h"
#include "widgets/dialogs.h"

namespace {

constexpr int CHART_COUNT = 10;

// Alternating bar and donut charts, as generated sections carry them.
VisualSpec chart(int Index) {
    VisualSpec Spec;
    if (Index % 2 == 0) {
        Spec.Kind = VISUAL_BAR;
        Spec.Title = QStringLiteral("Households reached, by district");
        Spec.Series = QStringList{QStringLiteral("2025"), QStringLiteral("2026")};
        Spec.Rows = {{QStringLiteral("Mulshi"), QStringLiteral("420"), QStringLiteral("610")},
                     {QStringLiteral("Velhe"), QStringLiteral("310"), QStringLiteral("480")},
                     {QStringLiteral("Bhor"), QStringLiteral("280"), QStringLiteral("455")}};
    } else {
        Spec.Kind = VISUAL_DONUT;
        Spec.Title = QStringLiteral("Budget breakdown");
        Spec.Rows = {{QStringLiteral("Personnel"), QStringLiteral("350000")},
                     {QStringLiteral("Programme activities"), QStringLiteral("300000")},
                     {QStringLiteral("Equipment"), QStringLiteral("120000")},
                     {QStringLiteral("Administration"), QStringLiteral("70000")}};
    }
    Spec.Seed = Index + 1;
    return Spec;
}

// The fixture with a chart before every third section heading after the Contents page,
// stored once in the benchmark's private home.
qint64 stored_proposal_with_charts() {
    static const qint64 Id = [] {
        const QString DataDir = QStringLiteral(TALLOWMERE_TEST_DATA_DIR);
        Proposal Record = proposal_fixture::five_page_proposal(DataDir);
        QString Html = proposal_fixture::fifty_page_html(DataDir);
        const VisualStore Store;
        qsizetype At = Html.indexOf(QStringLiteral("<h1"), Html.indexOf(QStringLiteral("<h1")) + 1);
        for (int Heading = 0, Placed = 0; At >= 0 && Placed < CHART_COUNT; ++Heading) {
            if (Heading % 3 == 0) {
                const VisualSpec Spec = chart(Placed);
                const QString Placement = visual_image_html(Store.render(Spec, theme_for(Record)).second, Spec);
                Html.insert(At, Placement);
                At += Placement.size();
                ++Placed;
            }
            At = Html.indexOf(QStringLiteral("<h1"), At + 3);
        }
        Record.ContentHtml = Html;
        return ProposalRepository().save(Record);
    }();
    return Id;
}

// The maker at a laptop's size with the proposal open for a while: every page laid out and
// counted, as when the writer reaches for a page command.
std::unique_ptr<ProposalMakerScreen> maker_with_proposal_open(qint64 Id) {
    auto Screen = shown_maker(Id);
    maker_editor(Screen.get())->finish_page_count();
    QApplication::processEvents();
    return Screen;
}

void BM_ApplyTheme(benchmark::State& State) {
    const qint64 Id = stored_proposal_with_charts();
    const auto Screen = maker_with_proposal_open(Id);
    ProposalEditor* Editor = maker_editor(Screen.get());
    QPushButton* ThemeButton = maker_widget(Screen.get(), "RibbonTheme");

    // Each run picks the theme the proposal is not in, as the writer's click on Apply would.
    const QStringList Names{QStringLiteral("Formal Tender"), QStringLiteral("Classic")};
    int Turn = 0;
    const ScopedDialogHandlers Picker({.Exec = [&](QDialog& Dialog) {
        if (auto* Themes = qobject_cast<ThemePickerDialog*>(&Dialog)) {
            Themes->apply_theme(Names.at(Turn % 2));
        }
        return Dialog.result();
    }});
    for (auto _ : State) {
        ThemeButton->click();
        Editor->viewport()->repaint();
        ++Turn;
        // The editor's deferred page count and the timers the change started run between
        // runs, not inside the next one.
        State.PauseTiming();
        QApplication::processEvents();
        Editor->finish_page_count();
        State.ResumeTiming();
    }
    int Charts = 0;
    for (const auto& Image : image_positions(*Editor->document())) {
        Charts += parse_visual_source(Image.second).has_value() ? 1 : 0;
    }
    State.counters["pages"] = Editor->page_count();
    State.counters["charts"] = Charts;
    ProposalMakerProbe::wait_for_ai_status_check(Screen.get());
}
// An even count: as many changes into Formal Tender as back into Classic.
BENCHMARK(BM_ApplyTheme)->Unit(benchmark::kMillisecond)->Iterations(6);

// The print preview from the click on "Preview" to its first painted sheet: the copy made,
// typeset, laid out at A4 width and paginated, the Contents step, the show.
void BM_PreviewFromClickToFirstSheet(benchmark::State& State) {
    const qint64 Id = stored_proposal_with_charts();
    const auto Screen = maker_with_proposal_open(Id);
    ProposalEditor* Editor = maker_editor(Screen.get());
    QPushButton* Preview = maker_widget(Screen.get(), "RibbonPreview");

    QElapsedTimer Clock;
    int Pages = 0;
    DialogHandlers Handlers;
    Handlers.Exec = [&](QDialog& Dialog) {
        Dialog.show();
        auto* Shown = qobject_cast<PreviewDialog*>(&Dialog);
        if (Shown == nullptr) {
            return static_cast<int>(QDialog::Rejected);
        }
        Shown->viewer().text_view().viewport()->repaint();
        State.SetIterationTime(static_cast<double>(Clock.nsecsElapsed()) / 1e9);
        Pages = Shown->page_count();
        return static_cast<int>(QDialog::Rejected);
    };
    const ScopedDialogHandlers Scope(Handlers);
    for (auto _ : State) {
        Clock.start();
        Preview->click();
    }
    if (Pages == 0) {
        State.SkipWithError("the preview did not open");
    }
    State.counters["pages"] = Pages;
    int Charts = 0;
    for (const auto& Image : image_positions(*Editor->document())) {
        Charts += parse_visual_source(Image.second) ? 1 : 0;
    }
    State.counters["charts"] = Charts;
    ProposalMakerProbe::wait_for_ai_status_check(Screen.get());
}
BENCHMARK(BM_PreviewFromClickToFirstSheet)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

int main(int Argc, char** Argv) {
    return run_benchmarks<QApplication>(Argc, Argv, BenchHome::Private);
}
