// A new proposal from the largest catalogue template for an organisation with a full
// profile (name, figures, five photos, funding history, milestones): from the call to the
// opened editor, every visual drawn and stored, the proposal stored and laid out.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QSize>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <memory>

#include "bench/bench_main.h"
#include "bench/shown_maker.h"
#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/screen.h"
#include "screens/proposal_maker/templates/templates_controller.h"
#include "services/templates/template_proposal.h"
#include "storage/repositories/ngo_profile_repository.h"
#include "storage/repositories/proposal_template_repository.h"
#include "tests/support/maker_widgets.h"
#include "tests/support/proposal_maker_probe.h"
#include "tests/support/visual_specs.h"

namespace {

// The template's id, used both to open it in the maker and to fetch it from the repository.
const QString LARGEST_TEMPLATE = QStringLiteral("adaptation-fund-project-proposal");

void store_full_profile(const QString& PhotoFolder) {
    NGOProfile Profile;
    Profile.NGOName = QStringLiteral("Asha Foundation");
    Profile.ImpactMetrics = {{QStringLiteral("Schools"), QStringLiteral("120")},
                             {QStringLiteral("Families reached"), QStringLiteral("4,800")},
                             {QStringLiteral("Wells"), QStringLiteral("36")},
                             {QStringLiteral("Health workers"), QStringLiteral("85")}};
    // Writes photo1.jpg to photo5.jpg at 1600 × 1000 pixels. The profile is given only their
    // paths, so the folder has to stay in place as long as the stored profile is used.
    for (int Number = 1; Number <= 5; ++Number) {
        GalleryPhoto Photo;
        Photo.FilePath = QDir(PhotoFolder).filePath(QStringLiteral("photo%1.jpg").arg(Number));
        visual_specs::write_test_photo(Photo.FilePath, QSize(1600, 1000));
        Profile.GalleryPhotos.append(Photo);
    }
    Profile.FundingHistory = {{QStringLiteral("2023"), QStringLiteral("UNICEF"), QStringLiteral("120000"), {}},
                              {QStringLiteral("2024"), QStringLiteral("EU"), QStringLiteral("300000"), {}},
                              {QStringLiteral("2025"), QStringLiteral("GEF"), QStringLiteral("250000"), {}}};
    Profile.Milestones = {{QStringLiteral("2019"), QStringLiteral("Founded")},
                          {QStringLiteral("2022"), QStringLiteral("First district programme")},
                          {QStringLiteral("2025"), QStringLiteral("Ten districts")}};
    // The benchmarks get the profile through the repository and not from this function, so they
    // call it before they create the maker or read the profile back.
    NGOProfileRepository().save(Profile);
}

void BM_OpenFromLargestTemplate(benchmark::State& State) {
    // Static, because the library may run this function several times while it settles the
    // iteration count: the folder stays, and the photos are written again under the same paths.
    static QTemporaryDir Photos;
    store_full_profile(Photos.path());
    const auto Screen = shown_maker();
    auto* Templates = Screen->findChild<TemplatesController*>();
    ProposalEditor* Editor = maker_editor(Screen.get());
    bool IsOpened = true;
    for (auto _ : State) {
        // The call stands left of the && so that it runs in every round. The other way round, one
        // failure would short-circuit the later rounds and they would time a repaint alone. A
        // single failure keeps IsOpened false to the end.
        IsOpened = ProposalMakerProbe::open_from_template(*Templates, LARGEST_TEMPLATE) && IsOpened;
        // repaint() paints at once, where update() would leave it to a later turn of the event
        // loop, outside the measured time.
        Editor->viewport()->repaint();
    }
    if (!IsOpened) {
        State.SkipWithError("the template did not open");
    }
    State.counters["pages"] = Editor->page_count();
    // Waits for the status check before Screen goes out of scope.
    ProposalMakerProbe::wait_for_ai_status_check(Screen.get());
}
BENCHMARK(BM_OpenFromLargestTemplate)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The document alone: the cover, the Contents page and every visual drawn and stored.
void BM_BuildLargestTemplate(benchmark::State& State) {
    static QTemporaryDir Photos;
    store_full_profile(Photos.path());
    // The profile and the template are read once, ahead of the loop, so the time holds no
    // repository reads for them; looking up the theme is part of each round.
    const NGOProfile Profile = NGOProfileRepository().get_or_create(DEFAULT_ORGANIZATION_ID);
    const ProposalTemplate Template = *ProposalTemplateRepository().get_by_id(LARGEST_TEMPLATE);
    int Visuals = 0;
    for (auto _ : State) {
        // Only the count is kept. The built proposal is a temporary, so freeing it at the end of
        // the statement is timed too.
        Visuals = build_template_proposal(Template, Profile, std::nullopt, theme_for(Template.Theme),
                                          QStringLiteral("[Project title]"))
                      .VisualCount;
    }
    State.counters["visuals"] = Visuals;
}
BENCHMARK(BM_BuildLargestTemplate)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

int main(int Argc, char** Argv) {
    return run_benchmarks<QApplication>(Argc, Argv, BenchHome::Private);
}
