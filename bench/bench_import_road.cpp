// The import road in the proposal maker, on the fifty-page proposal saved as Word and as
// PDF: from the file chosen with Import to the first section with the model, the stand-in
// model server answering at once and three sections allowed at once. Goal: under 2 s.
// Reported beside it: the longest stretch the GUI thread was busy without returning to its
// event loop (goal: under 0.5 s).

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <algorithm>
#include <memory>

#include "bench/bench_main.h"
#include "bench/gui_stretch.h"
#include "screens/proposal_maker/import/import_controller.h"
#include "screens/proposal_maker/import_flow/import_generation_controller.h"
#include "screens/proposal_maker/screen.h"
#include "storage/repositories/ngo_profile_repository.h"
#include "tests/support/ai_provider_fixture.h"
#include "tests/support/import_fixtures.h"
#include "tests/support/import_probe.h"
#include "tests/support/maker_screen.h"
#include "tests/support/model_server_stub.h"
#include "tests/support/proposal_maker_probe.h"
#include "tests/support/temp_home.h"
#include "widgets/dialogs.h"

namespace {

constexpr int WAIT_MS = 120000;  // for the threads of a run let go

// The fifty-page proposal of another organisation in both formats, written once per process.
QString fifty_page_file(bool IsPdf) {
    static QTemporaryDir Folder;
    static const Proposal Source = import_fixtures::fifty_page_proposal();
    if (IsPdf) {
        static const QString Pdf = import_fixtures::write_pdf(Source, Folder.filePath(QStringLiteral("fifty.pdf")));
        return Pdf;
    }
    static const QString Docx = import_fixtures::write_docx(Source, Folder.filePath(QStringLiteral("fifty.docx")));
    return Docx;
}

// The model server, the model and the machine as an import meets them: ready, with memory
// for three sections at once.
struct ReadyModel {
    TemporaryHome Home;
    ModelServerStub Server;
    std::unique_ptr<AiModelManager> Manager;

    ReadyModel() {
        Server.set_models({QString::fromLatin1(MODEL_TAG_SMALL)});
        Server.set_chat_text(QStringLiteral("Girls stay in school longer when mentors visit their families."));
        Home.set_env("OLLAMA_HOST", Server.host_value());
        HostProbes Probes;
        Probes.TotalRamMb = [] { return std::optional<qint64>(16384); };
        Probes.AvailableRamMb = [] { return std::optional<qint64>(8000); };
        set_host_probes_for_tests(Probes);
        Manager = std::make_unique<AiModelManager>(QString::fromLatin1(MODEL_TAG_SMALL));
        AiModelManager::set_instance_for_tests(Manager.get());
        run_off_gui_thread([this] { Manager->ensure_ready(); });
        NGOProfile Profile = NGOProfileRepository().get_or_create();
        Profile.NGOName = QStringLiteral("Asha Trust");
        NGOProfileRepository().save(Profile);
    }
    ~ReadyModel() {
        AiModelManager::set_instance_for_tests(nullptr);
        Manager->shutdown();
        set_host_probes_for_tests(HostProbes());
    }
};

void BM_ImportToFirstSection(benchmark::State& State, bool IsPdf) {
    ReadyModel Model;
    if (Model.Manager->state() != AiModelState::READY) {
        State.SkipWithError("the stand-in model is not ready");
        return;
    }
    const QString Path = fifty_page_file(IsPdf);
    DialogHandlers Handlers;
    Handlers.OpenFile = [Path](QWidget*, const QString&, const QString&, const QString&) { return Path; };
    Handlers.Exec = [](QDialog&) { return int(QMessageBox::Ok); };
    const ScopedDialogHandlers Answered(Handlers);
    qint64 LongestStretchMs = 0;

    for (auto _ : State) {
        State.PauseTiming();
        auto Screen = std::make_unique<ProposalMakerScreen>();
        ProposalMakerProbe::skip_auto_open(Screen.get());
        auto& Import = dynamic_cast<ImportController&>(ProposalMakerProbe::import_feature(*Screen));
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
}
BENCHMARK_CAPTURE(BM_ImportToFirstSection, docx, false)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_ImportToFirstSection, pdf, true)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int Argc, char** Argv) {
    return run_benchmarks<QApplication>(Argc, Argv, BenchHome::Private);
}
