// Planning an import of the fifty-page proposal, saved as Word and read back by the Word
// importer: build_import_plan over its outline against a complete profile, and the reading
// of one 5,000-character heading (goal: under 100 ms). Then both halves of the pipeline on
// that file: analyse_import, build_import_html, and prepare_import for each kind (goal for
// the proposal kind: under 300 ms).

#include <QApplication>

#include "bench/bench_main.h"
#include "bench/fifty_page_import.h"
#include "services/import/intake/import_pipeline.h"
#include "services/import/outline/import_outline.h"
#include "services/import/plan/import_matcher.h"
#include "tests/support/profile_fixture.h"

namespace {

const SourceOutline& fifty_page_outline() {
    static const SourceOutline Outline = build_source_outline(fifty_page_import());
    return Outline;
}

void BM_BuildImportPlanOfFiftyPages(benchmark::State& State) {
    const SourceOutline& Outline = fifty_page_outline();
    const NGOProfile Profile = complete_ngo_profile();
    const OrgOutline Org = build_org_outline(OrgContext{&Profile});
    match_heading(QStringLiteral("budget"));  // the name pairs are built once per process
    qsizetype Items = 0;
    for (auto _ : State) {
        const ImportPlan Plan = build_import_plan(Outline.Sections, Org, Outline.File);
        Items = Plan.Items.size();
        benchmark::DoNotOptimize(Plan);
    }
    State.SetLabel(QStringLiteral("%1 plan items").arg(Items).toStdString());
}
BENCHMARK(BM_BuildImportPlanOfFiftyPages)->Unit(benchmark::kMillisecond);

void BM_MatchLongHeading(benchmark::State& State) {
    QStringList Words;
    while (Words.join(QLatin1Char(' ')).size() < 5000) {
        Words << QStringLiteral("community water access programme phase");
    }
    const QString Heading = Words.join(QLatin1Char(' ')).left(5000);
    match_heading(QStringLiteral("budget"));
    for (auto _ : State) {
        benchmark::DoNotOptimize(match_heading(Heading));
    }
}
BENCHMARK(BM_MatchLongHeading)->Unit(benchmark::kMillisecond);

// The fifty-page proposal as a Word file, written once per process.
const QString& fifty_page_path() {
    static QTemporaryDir Folder;
    static const QString Path = [] {
        const QString File = Folder.filePath(QStringLiteral("fifty.docx"));
        write_fifty_page_docx(File);
        return File;
    }();
    return Path;
}

const ImportAnalysis& fifty_page_analysis() {
    static const ImportAnalysis Analysis = analyse_import(fifty_page_path());
    return Analysis;
}

const OrgOutline& complete_org() {
    static const NGOProfile Profile = complete_ngo_profile();
    static const OrgOutline Org = build_org_outline(OrgContext{&Profile});
    return Org;
}

void BM_AnalyseImportOfFiftyPages(benchmark::State& State) {
    const QString& Path = fifty_page_path();
    for (auto _ : State) {
        benchmark::DoNotOptimize(analyse_import(Path));
    }
}
BENCHMARK(BM_AnalyseImportOfFiftyPages)->Unit(benchmark::kMillisecond);

void BM_BuildImportHtmlOfFiftyPages(benchmark::State& State) {
    const ImportAnalysis& Analysis = fifty_page_analysis();
    const OrgOutline& Org = complete_org();
    const ImportPlan Plan = build_import_plan(Analysis.Outline.Sections, Org, Analysis.Outline.File);
    qsizetype Length = 0;
    for (auto _ : State) {
        ImportPlan Copy = Plan;
        BuildContext Context;
        Context.Kind = KIND_PROPOSAL;
        Context.Facts = Org.AllFacts;
        const BuildResult Build = build_import_html(Analysis.Imported, Analysis.Outline, Copy, Context);
        Length = Build.Html.size();
        benchmark::DoNotOptimize(Build);
    }
    State.SetLabel(QStringLiteral("%1 characters of HTML").arg(Length).toStdString());
}
BENCHMARK(BM_BuildImportHtmlOfFiftyPages)->Unit(benchmark::kMillisecond);

// Argument 0, 1, 2: the proposal, template and outline kinds. Each preparation gets a fresh
// copy of the analysis (it drops the text of the one it is given); the copy is not timed.
void BM_PrepareImportOfFiftyPages(benchmark::State& State) {
    const QString Kind = QList<QString>{KIND_PROPOSAL, KIND_TEMPLATE, KIND_OUTLINE}[State.range(0)];
    const ImportAnalysis& Analysis = fifty_page_analysis();
    const OrgOutline& Org = complete_org();
    for (auto _ : State) {
        State.PauseTiming();
        ImportAnalysis Copy = Analysis;
        State.ResumeTiming();
        benchmark::DoNotOptimize(prepare_import(Copy, Kind, Org));
    }
    State.SetLabel(Kind.toStdString());
}
BENCHMARK(BM_PrepareImportOfFiftyPages)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int Argc, char** Argv) {
    return run_benchmarks<QApplication>(Argc, Argv, BenchHome::Private);
}
