// The finished pictures of the visuals at print size (1740 px wide): key figures with
// five cards and a title, the cover art of each of the three art styles, every kind's
// typical record, and a photo visual from a 12-megapixel JPEG. Then the visuals in use:
// everything under a drafted "Problem Statement" (banner and two charts, files written),
// and ten charts of a 50-page proposal redrawn for a new theme.
#include <benchmark/benchmark.h>

#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextDocument>

#include "bench/bench_main.h"
#include "models/proposal.h"
#include "services/visuals/document_visuals.h"
#include "services/visuals/section_visuals.h"
#include "tests/support/proposal_text.h"
#include "tests/support/visual_specs.h"

namespace {

const ThemeDefinition& theme_of_style(const QString& ArtStyle) {
    for (const auto& [Name, Theme] : THEMES) {
        if (Theme.ArtStyle == ArtStyle) {
            return Theme;
        }
    }
    return THEMES.first().second;
}

void BM_KeyFigures(benchmark::State& State) {
    VisualSpec Spec;
    Spec.Kind = VISUAL_KPI;
    Spec.Title = QStringLiteral("What three years of work changed");
    Spec.IsSample = true;
    for (int Card = 0; Card < 5; ++Card) {
        Spec.Rows.append({QStringLiteral("+%1%").arg(12 * Card + 7), QStringLiteral("more households reached in the "
                                                                                    "project villages this year")});
    }
    for (auto _ : State) {
        benchmark::DoNotOptimize(render_image(Spec, THEMES.first().second));
    }
}
BENCHMARK(BM_KeyFigures)->Unit(benchmark::kMillisecond);

// Argument: 0 orbits, 1 waves, 2 strata.
void BM_CoverArt(benchmark::State& State) {
    static const QStringList Styles = {QStringLiteral("orbits"), QStringLiteral("waves"), QStringLiteral("strata")};
    const QString& Style = Styles[static_cast<int>(State.range(0))];
    VisualSpec Spec;
    Spec.Kind = VISUAL_COVER_ART;
    Spec.Seed = 2026;
    for (auto _ : State) {
        benchmark::DoNotOptimize(render_image(Spec, theme_of_style(Style)));
    }
    State.SetLabel(Style.toStdString());
}
BENCHMARK(BM_CoverArt)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// Every kind's typical record in the Classic theme; the argument is the kind's place in the
// registry.
void BM_Kind(benchmark::State& State) {
    const QString Kind = VisualRendererFactory::kinds().at(static_cast<int>(State.range(0)));
    const VisualSpec Spec = visual_specs::typical(Kind);
    for (auto _ : State) {
        benchmark::DoNotOptimize(render_image(Spec, THEMES.first().second));
    }
    State.SetLabel(Kind.toStdString());
}
BENCHMARK(BM_Kind)->DenseRange(0, 13)->Unit(benchmark::kMillisecond);

void BM_PhotoFromTwelveMegapixels(benchmark::State& State) {
    static QTemporaryDir Folder;
    const QString Path = Folder.filePath(QStringLiteral("photo.jpg"));
    if (!QFileInfo::exists(Path) && !visual_specs::write_test_photo(Path, QSize(4000, 3000))) {
        State.SkipWithError("the photo could not be written");
        return;
    }
    VisualSpec Spec = visual_specs::typical(VISUAL_PHOTO);
    Spec.PhotoPath = Path;
    for (auto _ : State) {
        benchmark::DoNotOptimize(render_image(Spec, THEMES.first().second));
    }
}
BENCHMARK(BM_PhotoFromTwelveMegapixels)->Unit(benchmark::kMillisecond);

void BM_SectionVisualsProblemStatement(benchmark::State& State) {
    QTemporaryDir Folder;
    const VisualStore Store(Folder.path());
    NGOProfile Profile;
    Profile.NGOName = QStringLiteral("Asha Foundation");
    for (auto _ : State) {
        const SectionVisualsResult Result = build_section_visuals_html(QStringLiteral("Problem Statement"), Profile,
                                                                       std::nullopt, THEMES.first().second, &Store);
        if (Result.VisualCount != 2) {
            State.SkipWithError("the two charts were not placed");
            return;
        }
    }
}
BENCHMARK(BM_SectionVisualsProblemStatement)->Unit(benchmark::kMillisecond)->UseRealTime();

// Ten charts of different kinds placed through the 50-page proposal, before every fourth
// section heading; each run draws all ten again as their next revisions.
void BM_RerenderTenChartsInFiftyPages(benchmark::State& State) {
    QTemporaryDir Folder;
    const VisualStore Store(Folder.path());
    const ThemeDefinition& Theme = THEMES.first().second;
    const QStringList Kinds = {VISUAL_KPI,     VISUAL_BAR,       VISUAL_LINE, VISUAL_DONUT,      VISUAL_GANTT,
                               VISUAL_PROCESS, VISUAL_PICTOGRAM, VISUAL_RISK, VISUAL_MILESTONES, VISUAL_FUNDING};
    QString Html = proposal_fixture::fifty_page_html(QStringLiteral(TALLOWMERE_TEST_DATA_DIR));
    qsizetype At = Html.indexOf(QStringLiteral("<h1"));
    int Placed = 0;
    for (int Heading = 0; At >= 0 && Placed < Kinds.size(); ++Heading) {
        At = Html.indexOf(QStringLiteral("<h1"), At + 3);
        if (At >= 0 && Heading % 4 == 3) {
            const VisualSpec Spec = visual_specs::typical(Kinds.at(Placed++));
            const QString Paragraph = visual_image_html(Store.render(Spec, Theme).second, Spec);
            Html.insert(At, Paragraph);
            At += Paragraph.size();
        }
    }
    QTextDocument Document;
    Document.setHtml(Html);
    for (auto _ : State) {
        if (rerender_document_visuals(Document, Theme, Store) != 10) {
            State.SkipWithError("not ten charts were redrawn");
            return;
        }
    }
}
BENCHMARK(BM_RerenderTenChartsInFiftyPages)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int Argc, char** Argv) {
    return run_benchmarks<QGuiApplication>(Argc, Argv);
}
