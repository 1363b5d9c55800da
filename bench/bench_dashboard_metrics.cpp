// The landing screen's gather on a large store: three organisations, 500 proposals of
// about 20 KB of HTML with 2,000 versions, 300 grant calls (200 open with ten-point
// checklists, 150 of those with a linked proposal). One refresh is the tiles and one
// gather; timed for one organisation and for all of them. Goal: under 100 ms each.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTime>

#include "bench/bench_main.h"
#include "core/locale/locale_service.h"
#include "repositories/grant_call_repository.h"
#include "repositories/ngo_profile_repository.h"
#include "repositories/proposal_repository.h"
#include "services/dashboard/dashboard_metrics.h"
#include "tests/support/profile_fixture.h"

namespace {

const QDate TODAY(2026, 3, 4);
const QStringList ORGANIZATIONS{QStringLiteral("default"), QStringLiteral("north"), QStringLiteral("south")};

// About 20 KB: headings and paragraphs that answer some checklist points.
QString proposal_html(int Number) {
    QString Html = QStringLiteral("<h1>Proposal %1</h1>").arg(Number);
    while (Html.size() < 20000) {
        Html += QStringLiteral(
            "<h2>Approach</h2><p>The <b>borewell drilling</b> plan covers every village of the block; water testing "
            "happens each quarter and the maintenance committee meets monthly with the panchayat. Women's groups "
            "keep the records, and the district office reviews them.</p>");
    }
    return Html;
}

QList<GrantChecklistItem> checklist() {
    static const QStringList POINTS{QStringLiteral("Describe the borewell drilling plan"),
                                    QStringLiteral("Attach village water testing"),
                                    QStringLiteral("Explain maintenance committee"),
                                    QStringLiteral("Provide sanitation curriculum"),
                                    QStringLiteral("Budget narrative for equipment"),
                                    QStringLiteral("Women's groups keep records"),
                                    QStringLiteral("District office review"),
                                    QStringLiteral("Monitoring and evaluation framework"),
                                    QStringLiteral("Sustainability after the grant period"),
                                    QStringLiteral("Registration certificates attached")};
    QList<GrantChecklistItem> Items;
    for (const QString& Point : POINTS) {
        Items.append(make_checklist_item(Point, QStringLiteral("Content"), QString(), QString(), false));
    }
    return Items;
}

void seed_store() {
    static bool IsSeeded = false;
    if (IsSeeded) {
        return;
    }
    IsSeeded = true;
    const NGOProfileRepository Profiles;
    for (const QString& Organization : ORGANIZATIONS) {
        NGOProfile Profile = complete_ngo_profile();
        Profile.Id.reset();
        Profile.OrganizationId = Organization;
        Profile.NGOName = Organization + QStringLiteral(" trust");
        Profiles.save(Profile);
    }
    const GrantCallRepository Calls;
    QList<qint64> OpenCallIds;
    for (int Number = 0; Number < 300; ++Number) {
        GrantCall Call;
        Call.OrganizationId = ORGANIZATIONS[Number % 3];
        Call.Title = QStringLiteral("Call %1").arg(Number);
        Call.DonorName = QStringLiteral("Donor %1").arg(Number % 17);
        const bool IsOpen = Number < 200;
        Call.Deadline = IsOpen ? TODAY.addDays(Number % 90) : TODAY.addDays(-1 - Number % 60);
        Call.MaxFundingAmount = 10000.0 * (1 + Number % 9);
        Call.MaxFundingCurrency = Number % 4 == 0 ? QStringLiteral("EUR") : QStringLiteral("USD");
        if (IsOpen) {
            Call.Checklist = checklist();
        }
        const qint64 Id = Calls.save(Call);
        if (IsOpen && OpenCallIds.size() < 150) {
            OpenCallIds.append(Id);
        }
    }
    const ProposalRepository Proposals;
    for (int Number = 0; Number < 500; ++Number) {
        Proposal Record;
        Record.OrganizationId = ORGANIZATIONS[Number % 3];
        Record.Title = QStringLiteral("Proposal %1").arg(Number);
        Record.ContentHtml = proposal_html(Number);
        if (Number < OpenCallIds.size()) {
            Record.GrantCallId = OpenCallIds[Number];
            Record.OrganizationId = ORGANIZATIONS[Number % 3];
        }
        Record.Id = Proposals.save(Record);
        for (int Version = 0; Version < 4; ++Version) {
            Proposals.create_version(Record, QStringLiteral("Draft %1").arg(Version), QStringLiteral("autosave"),
                                     QStringLiteral("bench"));
        }
    }
}

void refresh(benchmark::State& State, const QString& Scope) {
    seed_store();
    LocaleService::instance();  // the settings are loaded at start-up, not per refresh
    int Rows = 0;
    for (auto _ : State) {
        const DashboardMetricsBuilder Builder(QString(), TODAY);
        const QList<OrganizationSummary> Tiles = Builder.organization_choices();
        const DashboardMetrics Metrics = Builder.build(Scope);
        Rows = static_cast<int>(Metrics.Deadlines.size() + Tiles.size());
        benchmark::DoNotOptimize(Metrics);
    }
    State.counters["rows"] = Rows;
}

void BM_DashboardRefreshOneOrganisation(benchmark::State& State) {
    refresh(State, ORGANIZATIONS[0]);
}
BENCHMARK(BM_DashboardRefreshOneOrganisation)->Unit(benchmark::kMillisecond);

void BM_DashboardRefreshAllOrganisations(benchmark::State& State) {
    refresh(State, AGGREGATE_ORGANIZATION_ID);
}
BENCHMARK(BM_DashboardRefreshAllOrganisations)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int Argc, char** Argv) {
    return run_benchmarks<QCoreApplication>(Argc, Argv, BenchHome::Private);
}
