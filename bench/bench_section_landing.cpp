// A drafted section landing in a proposal of about 40 pages in the proposal maker: the writer
// picks one missing section in the checklist and clicks Generate; the stand-in model hands
// its draft over at once, and the maker places it, typesets it, refreshes its panel and
// status band, counts the pages and saves. Goal: the longest stretch the GUI thread is busy
// without returning to its event loop, from the draft's arrival until the maker is idle
// again, within 50 ms per section (the benchmark's time). The click that starts the batch
// (the version snapshot taken before it) is measured apart ("batch_start_ms"). The wait runs
// the event loop as the program does: QTest's waits sleep between their turns, and a sleep
// would count as a busy stretch.

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <memory>

#include "bench/bench_main.h"
#include "bench/gui_stretch.h"
#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/generation/generation_queue.h"
#include "screens/proposal_maker/panel/panel_pages.h"
#include "screens/proposal_maker/screen.h"
#include "services/ai/ai_text_provider.h"
#include "storage/repositories/ngo_profile_repository.h"
#include "tests/support/maker_screen.h"
#include "tests/support/maker_widgets.h"
#include "tests/support/proposal_maker_probe.h"
#include "tests/support/proposal_text.h"
#include "tests/support/sections_panel_probe.h"
#include "widgets/dialogs.h"

namespace {

// The model's draft of a section, about 300 words in four paragraphs, handed over at once.
class InstantModel : public OfflineTextProvider {
public:
    QString generate_section(const QString& SectionName, const NGOProfile&, const std::optional<GrantCall>&, bool,
                             const QString&) override {
        const QString Paragraph = QStringLiteral(
            "Our teachers run weekly science clubs in rural schools of Pune and Nashik, where most girls leave school "
            "before class ten. Each club meets after lessons and uses low-cost kits that teachers build with their "
            "students. Mentors visit every club twice a term and record what they observe in a short note for the "
            "head teacher, and schools that need more help receive an extra visit before the next term begins.");
        return SectionName + QStringLiteral(": ") + QStringList(4, Paragraph).join(QStringLiteral("\n\n"));
    }
    SectionOrigin last_section_origin() const override { return {}; }
    void warm_up() override {}
    void end_batch() override {}
};

qint64 stored_forty_page_proposal() {
    static const qint64 Id = [] {
        Proposal Record = proposal_fixture::five_page_proposal(QStringLiteral(TALLOWMERE_TEST_DATA_DIR));
        Record.ContentHtml = proposal_fixture::numbered_long_html(QStringLiteral(TALLOWMERE_TEST_DATA_DIR), 10);
        return ProposalRepository().save(Record);
    }();
    return Id;
}

// The checklist rows that the proposal does not hold yet, which a draft lands in as a new
// section.
QStringList missing_rows(SectionsPanel& Panel) {
    QStringList Names;
    for (int Row = 0; Row < SectionsPanelProbe::list_widget(Panel)->count(); ++Row) {
        QListWidgetItem* Item = SectionsPanelProbe::list_widget(Panel)->item(Row);
        SectionsPanelProbe::list_widget(Panel)->clearSelection();
        Item->setSelected(true);
        const QString Name = Item->data(SECTION_NAME_ROLE).toString();
        if (SectionsPanelProbe::selected_generatable_names(Panel) == QStringList{Name} &&
            !maker_editor(Panel.window())->toPlainText().contains(Name)) {
            Names.append(Name);
        }
    }
    SectionsPanelProbe::list_widget(Panel)->clearSelection();
    return Names;
}

void BM_SectionLandsInAFortyPageProposal(benchmark::State& State) {
    NGOProfile Profile = NGOProfileRepository().get_or_create();
    Profile.NGOName = QStringLiteral("Asha Trust");
    NGOProfileRepository().save(Profile);
    DialogHandlers Handlers;
    Handlers.Exec = [](QDialog&) { return int(QMessageBox::Ok); };
    const ScopedDialogHandlers Answered(Handlers);

    auto Screen = std::make_unique<ProposalMakerScreen>();
    ProposalMakerProbe::skip_auto_open(Screen.get());
    ProposalMakerProbe::set_generation_provider(*Screen, [] { return std::make_unique<InstantModel>(); });
    Screen->resize(1280, 800);
    Screen->show();
    Screen->open_saved_proposal(static_cast<int>(stored_forty_page_proposal()));
    ProposalMakerProbe::wait_until_opened(Screen.get());
    ProposalEditor* Editor = maker_editor(Screen.get());
    SectionsPanel& Panel = *maker_sections_panel(Screen.get());
    if (!QTest::qWaitFor([Editor] { return Editor->is_page_count_settled(); }, 60000)) {
        State.SkipWithError("the pages were never counted");
        return;
    }
    QTest::qWait(2000);
    State.counters["pages_before"] = Editor->page_count();
    QStringList Missing = missing_rows(Panel);
    if (Missing.isEmpty()) {
        State.SkipWithError("no checklist row is missing from the proposal");
        return;
    }

    QList<double> Stretches;
    QList<double> Starts;
    for (auto _ : State) {
        if (Missing.isEmpty()) {
            State.SkipWithError("ran out of missing sections");
            break;
        }
        const QString Name = Missing.takeFirst();
        // The GUI thread's stretches: the gaps between the ticks of a timer that asks to run
        // at every turn of the event loop.
        qint64 Longest = 0;
        QElapsedTimer SinceTick;
        QTimer Ticks;
        Ticks.setInterval(0);
        QObject::connect(&Ticks, &QTimer::timeout, [&] { Longest = std::max(Longest, SinceTick.restart()); });
        for (int Row = 0; Row < SectionsPanelProbe::list_widget(Panel)->count(); ++Row) {
            QListWidgetItem* Item = SectionsPanelProbe::list_widget(Panel)->item(Row);
            Item->setSelected(Item->data(SECTION_NAME_ROLE).toString() == Name);
        }
        QElapsedTimer Click;
        Click.start();
        QTest::mouseClick(SectionsPanelProbe::generate_button(Panel), Qt::LeftButton);
        Starts.append(static_cast<double>(Click.elapsed()));
        SinceTick.start();
        Ticks.start();
        const auto IsIdle = [&] {
            const QPointer<GenerationQueueController>& Queue = ProposalMakerProbe::generation_queue(*Screen);
            return !(Queue && Queue->is_running()) && !SectionsPanelProbe::is_generating(Panel) &&
                   Editor->is_page_count_settled();
        };
        if (!run_event_loop_until(IsIdle, 60000)) {
            State.SkipWithError("the batch never ended");
            break;
        }
        // The timers the landing set off (the autosave, the panel's and the status band's
        // refreshes, the tone pass) fire within this.
        run_event_loop_until({}, 1500);
        Ticks.stop();
        if (!Editor->toPlainText().contains(Name + QStringLiteral(": Our teachers"))) {
            State.SkipWithError("the draft did not land");
            break;
        }
        Stretches.append(static_cast<double>(Longest));
        State.SetIterationTime(static_cast<double>(Longest) / 1000.0);
    }
    std::sort(Stretches.begin(), Stretches.end());
    if (!Stretches.isEmpty()) {
        State.counters["stretch_median_ms"] = Stretches.at(Stretches.size() / 2);
        State.counters["stretch_worst_ms"] = Stretches.last();
        std::sort(Starts.begin(), Starts.end());
        State.counters["batch_start_ms"] = Starts.at(Starts.size() / 2);
    }
    State.counters["pages_after"] = Editor->page_count();
    close_maker_screen(Screen);
}
BENCHMARK(BM_SectionLandsInAFortyPageProposal)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int Argc, char** Argv) {
    return run_benchmarks<QApplication>(Argc, Argv, BenchHome::Private);
}
