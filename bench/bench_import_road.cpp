// The import road in the shown proposal maker, on the fifty-page proposal as another
// organisation would send it: saved by LibreOffice as Word and as PDF (a re-save of our own
// export, so the files carry an office program's styles, numbering and layout), chosen with
// Import, from the click to the first section with the model, the stand-in model server
// answering at once and three sections allowed at once. Goal: under 2 s. Reported beside
// it: the longest stretch the GUI thread was busy without returning to its event loop (goal:
// under 0.5 s) and the events that held the longest ones. Peers in the same run, each a
// process of its own reading the same file: pandoc (Word into HTML) and mutool (the PDF into
// HTML); a peer that is not installed is left out (-1). The load average stands beside them.
// Without LibreOffice the benchmark is skipped.
// And "New blank" pressed while the run of an import of a peer's report of 20,000 headed
// paragraphs writes its sections with the model (each reply held back): the proposal left
// keeps its unwritten sections waiting in its stored plan. Timed: the longest stretch of the
// GUI thread from the click until the blank proposal is open, the left one's plan stored and
// a second and a half more (goal: at most 50 ms), with the turns that held it. The same with
// AI drafting switched off in Settings instead, the proposal staying open: from the switch
// until its plan is stored with the sections waiting and a second and a half more.

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>

#include "bench/bench_main.h"
#include "bench/gui_stretch.h"
#include "bench/long_turns.h"
#include "bench/machine_load.h"
#include "bench/ready_model.h"
#include "bench/shown_maker.h"
#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/import/import_controller.h"
#include "screens/proposal_maker/import/import_jobs.h"
#include "screens/proposal_maker/import/writing/import_generation_controller.h"
#include "screens/proposal_maker/lifecycle/autosave.h"
#include "screens/proposal_maker/lifecycle/proposal_lifecycle.h"
#include "screens/proposal_maker/open_proposal.h"
#include "screens/proposal_maker/screen.h"
#include "services/import/plan/import_plan_extras.h"
#include "storage/repositories/proposal_repository.h"
#include "tests/support/ai_runtime_fixture.h"
#include "tests/support/external_tool.h"
#include "tests/support/import_fixtures.h"
#include "tests/support/import_probe.h"
#include "tests/support/landed_import.h"
#include "tests/support/maker_screen.h"
#include "tests/support/maker_widgets.h"
#include "tests/support/proposal_maker_probe.h"
#include "tests/support/word_fixture.h"
#include "widgets/dialogs.h"

namespace {

constexpr int WAIT_MS = 120000;  // for the threads of a run let go

// The fifty-page proposal of another organisation as LibreOffice saves it, as Word or as
// PDF, written once per process; empty (with Error) without LibreOffice.
QString fifty_page_file(bool IsPdf, QString* Error) {
    static QTemporaryDir Folder;
    static QString ConversionError;
    static const QString Docx = [] {
        const QString Ours = import_fixtures::write_docx(import_fixtures::fifty_page_proposal(),
                                                         Folder.filePath(QStringLiteral("ours.docx")));
        QDir(Folder.path()).mkpath(QStringLiteral("office"));
        return soffice_convert(Ours, QStringLiteral("docx:MS Word 2007 XML"), Folder.filePath(QStringLiteral("office")),
                               Folder.path(), &ConversionError);
    }();
    static const QString Pdf =
        Docx.isEmpty() ? QString()
                       : soffice_convert(Docx, QStringLiteral("pdf"), Folder.path(), Folder.path(), &ConversionError);
    *Error = ConversionError;
    return IsPdf ? Pdf : Docx;
}

// The peer reading Path in a process of its own; -1 when it is not installed or failed.
double peer_ms(bool IsPdf, const QString& Path) {
    const QString Program = IsPdf ? QStringLiteral("mutool") : QStringLiteral("pandoc");
    if (QStandardPaths::findExecutable(Program).isEmpty()) {
        return -1.0;
    }
    const QStringList Arguments = IsPdf ? QStringList{"draw", "-q", "-F", "html", "-o", "/dev/null", Path}
                                        : QStringList{"-f", "docx", "-t", "html", "-o", "/dev/null", Path};
    QProcess Peer;
    QElapsedTimer Clock;
    Clock.start();
    Peer.start(Program, Arguments);
    if (!Peer.waitForFinished(WAIT_MS) || Peer.exitCode() != 0) {
        return -1.0;
    }
    return static_cast<double>(Clock.nsecsElapsed()) / 1e6;
}

void BM_ImportToFirstSection(benchmark::State& State, bool IsPdf) {
    QString Error;
    const QString Path = fifty_page_file(IsPdf, &Error);
    if (Path.isEmpty()) {
        const std::string Why = ("LibreOffice did not save the file: " + Error).toStdString();
        State.SkipWithError(Why.c_str());
        return;
    }
    ReadyModel Model;
    if (!Model.is_ready()) {
        State.SkipWithError("the stand-in model is not ready");
        return;
    }
    DialogHandlers Handlers;
    Handlers.OpenFile = [Path](QWidget*, const QString&, const QString&, const QString&) { return Path; };
    Handlers.Exec = [](QDialog&) { return int(QMessageBox::Ok); };
    const ScopedDialogHandlers Answered(Handlers);
    TimedApplication& App = *TimedApplication::instance();
    qint64 LongestStretchMs = 0;
    double Load = 0;

    for (auto _ : State) {
        State.PauseTiming();
        auto Screen = shown_maker();
        ImportController& Import = ImportProbe::controller(*Screen);
        App.start_recording(30);
        State.ResumeTiming();

        const std::optional<qint64> Stretch = run_measuring_gui_stretch(
            [&] { return Import.import_existing_proposal(); },
            [&] {
                const ImportGenerationController* Run = ImportProbe::import_generation(Import);
                // Done once a section is with the model; given up when the read and its
                // landing (whose run starts in a turn of its own) ended without a run.
                return (Run && !Run->active_ids().isEmpty()) ||
                       (!Run && !ImportProbe::worker(Import) && !ImportProbe::is_reading(Import));
            });
        if (!Stretch) {
            State.SkipWithError("Import did not start");
            break;
        }
        LongestStretchMs = std::max(LongestStretchMs, *Stretch);

        State.PauseTiming();
        Load = load_average();
        App.stop_recording();
        State.SetLabel(App.longest_text(3));
        if (!ImportProbe::import_generation(Import)) {
            State.SkipWithError("no section went to the model");
            break;
        }
        ImportProbe::retire_import_generation(Import);
        wait_until([&] { return ImportProbe::retired_import_generations(Import).isEmpty(); }, WAIT_MS);
        close_maker_screen(Screen);
        State.ResumeTiming();
    }
    State.counters["longest_gui_stretch_ms"] = static_cast<double>(LongestStretchMs);
    State.counters["load_avg"] = Load;
    State.counters[IsPdf ? "peer_mutool_ms" : "peer_pandoc_ms"] = peer_ms(IsPdf, Path);
    State.counters["peer_load_avg"] = load_average();
}
BENCHMARK_CAPTURE(BM_ImportToFirstSection, docx, false)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_ImportToFirstSection, pdf, true)->Unit(benchmark::kMillisecond)->Iterations(3);

constexpr int LONG_IMPORT_PARAGRAPHS = 20000;
constexpr qint64 AFTER_OPENING_MS = 1500;

// The sections the stored plan of proposal Id keeps waiting.
QStringList stored_waiting_sections(qint64 Id) {
    const std::optional<Proposal> Stored = ProposalRepository().get_by_id(Id);
    const std::optional<ImportPlan> Plan = Stored ? load_plan(*Stored) : std::nullopt;
    return Plan ? waiting_import_sections(*Plan) : QStringList();
}

// A peer's programme report of Paragraphs paragraphs of two to four long sentences, headed
// every twelfth, under a first line naming the organisation that wrote it: the import lands
// it to be written again for the writer, every section for the model.
QString others_report_file(int Paragraphs) {
    static QTemporaryDir Folder;
    return write_word_fixture(peers_report_fixture(Paragraphs), Folder.filePath(QStringLiteral("others.docx")));
}

// What the writer does while the long import writes.
enum class WhileWriting { NEW_BLANK, AI_SWITCHED_OFF };

void BM_WhileALongImportWrites(benchmark::State& State, WhileWriting Action) {
    const QString Path = others_report_file(LONG_IMPORT_PARAGRAPHS);
    ReadyModel Model;
    if (!Model.is_ready()) {
        State.SkipWithError("the stand-in model is not ready");
        return;
    }
    // The model takes each section and has not answered yet: the run is still writing when
    // the proposal is left.
    ModelServerStub::Reply Writing = ModelServerStub::chat(QStringLiteral("Mentors visit the families."));
    Writing.IsHeld = true;
    Model.Server.set_reply("POST", "/api/chat", Writing);
    DialogHandlers Handlers;
    Handlers.OpenFile = [Path](QWidget*, const QString&, const QString&, const QString&) { return Path; };
    Handlers.Exec = [](QDialog&) { return int(QMessageBox::Ok); };
    const ScopedDialogHandlers Answered(Handlers);
    TimedApplication& App = *TimedApplication::instance();
    qint64 LongestStretchMs = 0;
    qsizetype Waiting = 0;
    std::string Turns;
    for (auto _ : State) {
        State.PauseTiming();
        auto Screen = shown_maker();
        ImportController& Import = ImportProbe::controller(*Screen);
        OpenProposal& Open = ProposalMakerProbe::open(Screen.get());
        ProposalEditor* Editor = maker_editor(Screen.get());
        Import.import_existing_proposal();
        const bool IsWriting = wait_until(
            [&] {
                const ImportGenerationController* Run = ImportProbe::import_generation(Import);
                return Run && !Run->active_ids().isEmpty();
            },
            90000);
        const std::optional<qint64> Id = Open.id();
        if (!IsWriting || !Id) {
            State.SkipWithError("no section of the import went to the model");
            close_maker_screen(Screen);
            break;
        }
        App.start_recording(20);
        std::optional<StretchWindow> Window(App);
        State.ResumeTiming();
        QElapsedTimer Whole;
        Whole.start();
        std::optional<qint64> OpenedAt;
        const std::optional<qint64> Stretch = run_measuring_gui_stretch(
            [&] {
                if (Action == WhileWriting::NEW_BLANK) {
                    maker_widget<QPushButton>(Screen.get(), "NewBlankButton")->click();
                } else {
                    switch_ai_drafting(false);
                }
                return true;
            },
            [&] {
                const bool IsThere = Action == WhileWriting::NEW_BLANK
                                         ? Open.is_open() && Open.id() != Id &&
                                               !ProposalMakerProbe::lifecycle(Screen.get()).is_opening() &&
                                               Editor->is_page_count_settled()
                                         : Open.id() == Id && !ImportProbe::is_import_writing(Import);
                if (!OpenedAt && IsThere && !ProposalMakerProbe::saving(Screen.get()).has_pending_write()) {
                    OpenedAt = Whole.elapsed();
                }
                return OpenedAt && Whole.elapsed() - *OpenedAt >= AFTER_OPENING_MS;
            });
        State.PauseTiming();
        App.stop_recording();
        Turns = App.longest_text(4) + " | longest stretch " + Window->text();
        Window.reset();
        Waiting = stored_waiting_sections(*Id).size();
        if (!Stretch || Waiting == 0) {
            State.SkipWithError("the road did not end, or the proposal keeps no section waiting");
        }
        LongestStretchMs = std::max(LongestStretchMs, Stretch.value_or(0));
        ImportProbe::retire_import_generation(Import);
        wait_until([&] { return ImportProbe::retired_import_generations(Import).isEmpty(); }, WAIT_MS);
        close_maker_screen(Screen);
        switch_ai_drafting(true);
        State.ResumeTiming();
    }
    State.counters["longest_gui_stretch_ms"] = static_cast<double>(LongestStretchMs);
    State.counters["waiting_sections"] = static_cast<double>(Waiting);
    State.counters["load_avg"] = load_average();
    State.SetLabel(Turns);
}
BENCHMARK_CAPTURE(BM_WhileALongImportWrites, new_blank, WhileWriting::NEW_BLANK)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_WhileALongImportWrites, ai_switched_off, WhileWriting::AI_SWITCHED_OFF)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

int main(int Argc, char** Argv) {
    return run_benchmarks<TimedApplication>(Argc, Argv, BenchHome::Private);
}
