// Planning an import of the fifty-page proposal, saved as Word and read back by the Word
// importer: build_import_plan over its outline against a complete profile, and the reading
// of one 5,000-character heading (goal: under 100 ms).

#include <QApplication>
#include <QTemporaryDir>

#include "bench/bench_main.h"
#include "services/exporters/docx_exporter.h"
#include "services/import/docx_proposal_importer.h"
#include "services/import/import_matcher.h"
#include "services/import/import_outline.h"
#include "tests/data/proposals/proposal_fixture.h"
#include "tests/support/profile_fixture.h"

namespace {

const SourceOutline& fifty_page_outline() {
    static const SourceOutline Outline = [] {
        QTemporaryDir Folder;
        Proposal Record = proposal_fixture::five_page_proposal(QStringLiteral(TALLOWMERE_TEST_DATA_DIR));
        Record.ContentHtml = proposal_fixture::fifty_page_html(QStringLiteral(TALLOWMERE_TEST_DATA_DIR));
        const QString Docx = Folder.filePath(QStringLiteral("fifty.docx"));
        DocxExporter().export_proposal(Record, Docx);
        return build_source_outline(DocxProposalImporter(Docx).load());
    }();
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

}  // namespace

int main(int Argc, char** Argv) {
    return run_benchmarks<QApplication>(Argc, Argv, BenchHome::Private);
}
