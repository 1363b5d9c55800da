// Saving a proposal of 1 MB of HTML and listing its 20 stored versions.
#include <benchmark/benchmark.h>
#include <QTemporaryDir>

#include "storage/repositories/proposal_repository.h"

namespace {

QString big_html() {
    QString Html = QStringLiteral("<html><body>");
    int Section = 0;
    while (Html.size() < 1'000'000) {
        Html += QStringLiteral("<h2>Section %1</h2><p>").arg(++Section);
        for (int Word = 0; Word < 180; ++Word) {
            Html += QStringLiteral("community%1 ").arg((Word * 7 + Section) % 97);
        }
        Html += QStringLiteral("</p>");
    }
    return Html + QStringLiteral("</body></html>");
}

struct Fixture {
    QTemporaryDir Dir;
    ProposalRepository Store{Dir.filePath(QStringLiteral("proposals.db"))};
    Proposal Record;
    Fixture() {
        Record.Title = QStringLiteral("Benchmark");
        Record.ContentHtml = big_html();
        Record.Id = Store.save(Record);
        for (int I = 0; I < 20; ++I) {
            Store.create_version(Record, QStringLiteral("v%1").arg(I), QStringLiteral("manual"),
                                 QStringLiteral("bench"), true);
        }
    }
};

Fixture& fixture() {
    static Fixture Shared;
    return Shared;
}

void BM_SaveProposal1MB(benchmark::State& State) {
    Fixture& F = fixture();
    for (auto _ : State) {
        benchmark::DoNotOptimize(F.Store.save(F.Record));
    }
}

void BM_ListVersions20x1MB(benchmark::State& State) {
    Fixture& F = fixture();
    for (auto _ : State) {
        const QList<ProposalVersion> Versions = F.Store.list_versions(*F.Record.Id);
        if (Versions.size() != 20) {
            State.SkipWithError("expected 20 versions");
            break;
        }
        benchmark::DoNotOptimize(Versions.size());
    }
}

void BM_CreateVersion1MB(benchmark::State& State) {
    Fixture& F = fixture();
    for (auto _ : State) {
        benchmark::DoNotOptimize(F.Store.create_version(F.Record, QStringLiteral("auto"), QStringLiteral("autosave"),
                                                        QStringLiteral("bench")));
    }
}

}  // namespace

BENCHMARK(BM_SaveProposal1MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListVersions20x1MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CreateVersion1MB)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_MAIN();
