// The outline of the fifty-page proposal, saved as Word and read back by the Word importer:
// build_source_outline over its blocks (goal: under 200 ms), and the text drop after it.

#include <QApplication>
#include <QTemporaryDir>

#include "bench/bench_main.h"
#include "services/exporters/docx_exporter.h"
#include "services/import/docx_proposal_importer.h"
#include "services/import/import_outline.h"
#include "tests/data/proposals/proposal_fixture.h"

namespace {

const ImportedProposal& fifty_pages() {
    static const ImportedProposal Imported = [] {
        QTemporaryDir Folder;
        Proposal Record = proposal_fixture::five_page_proposal(QStringLiteral(TALLOWMERE_TEST_DATA_DIR));
        Record.ContentHtml = proposal_fixture::fifty_page_html(QStringLiteral(TALLOWMERE_TEST_DATA_DIR));
        const QString Docx = Folder.filePath(QStringLiteral("fifty.docx"));
        DocxExporter().export_proposal(Record, Docx);
        return DocxProposalImporter(Docx).load();
    }();
    return Imported;
}

void BM_SourceOutlineOfFiftyPages(benchmark::State& State) {
    const ImportedProposal& Imported = fifty_pages();
    qsizetype Sections = 0;
    for (auto _ : State) {
        const SourceOutline Outline = build_source_outline(Imported);
        Sections = Outline.Sections.size();
        benchmark::DoNotOptimize(Outline);
    }
    State.SetLabel(QStringLiteral("%1 blocks, %2 pages, %3 top-level sections")
                       .arg(Imported.Blocks.size())
                       .arg(Imported.SourcePageCount)
                       .arg(Sections)
                       .toStdString());
}
BENCHMARK(BM_SourceOutlineOfFiftyPages)->Unit(benchmark::kMillisecond);

void BM_DropSourceTextOfFiftyPages(benchmark::State& State) {
    const SourceOutline Built = build_source_outline(fifty_pages());
    for (auto _ : State) {
        SourceOutline Outline = Built;
        drop_source_text(Outline);
        benchmark::DoNotOptimize(Outline);
    }
}
BENCHMARK(BM_DropSourceTextOfFiftyPages)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int Argc, char** Argv) {
    return run_benchmarks<QApplication>(Argc, Argv, BenchHome::Private);
}
