/*
 * Times the way from a merged fund list to a sorted one, once for each sort key, on 1,000 made-up
 * feed rows joined with the built-in catalog. The feed rows are built before the timed loop;
 * merging, country matching, wrapping into intake rows and sorting all fall inside it. As the
 * first three steps are the same for every key, differences between the benchmarks come from the
 * sort.
 */
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "bench/bench_main.h"
#include "services/funders/fund_catalog.h"
#include "services/funders/funder_match.h"

namespace {

const QDate TODAY(2026, 6, 30);

// Count listing rows shaped like a feed's: a third for India, a third worldwide, the rest
// elsewhere; some closed, some without dates, every tenth a repeat of an earlier name.
QList<FundCall> feed_rows(int Count) {
    static const QStringList COUNTRIES[] = {{"IN"}, {"*"}, {"KE", "UG"}};
    QList<FundCall> Rows;
    for (int Number = 0; Number < Count; ++Number) {
        FundCall Call;
        Call.Id = QStringLiteral("feed-%1").arg(Number);
        // Row 19 is named "Community Water Fund 10 2026/27", repeating row 10 with a year added.
        // As 9 is a multiple of 3, a repeat also has the same countries as its original.
        Call.FundName = Number % 10 == 9 ? QStringLiteral("Community Water Fund %1 2026/27").arg(Number - 9)
                                         : QStringLiteral("Community Water Fund %1").arg(Number);
        Call.FunderName = QStringLiteral("Lake Basin Trust");
        Call.Kind = QStringLiteral("grant");
        Call.EligibleCountries = COUNTRIES[Number % 3];
        // Row 7 closed on 1 June, before TODAY. Other deadlines run from 1 July on and recur every
        // 200 rows, so rows 1 and 201 tie on 2 July.
        Call.Deadline = Number % 7 == 0 ? QStringLiteral("2026-06-01")
                                        : QDate(2026, 7, 1).addDays(Number % 200).toString(Qt::ISODate);
        Call.OpenedOn = Number % 4 == 0 ? QString() : QDate(2026, 1, 1).addDays(Number % 150).toString(Qt::ISODate);
        Call.ListedOn = QStringLiteral("2026-06-15");
        Call.SourceName = QStringLiteral("Listing");
        // Rows 0, 5, 10 and so on keep the duration unset, which gives the duration sort missing
        // values to place; the others span 30 to 729 days.
        if (Number % 5 != 0) {
            Call.DurationDays = 30 + Number % 700;
        }
        Rows.append(Call);
    }
    return Rows;
}

// The listing pass of the Funders page for one sort key: merge, match the country, sort.
void BM_MatchThousandFunds(benchmark::State& State, const QString& SortKey) {
    const QList<FundCall> Feed = feed_rows(1000);
    for (auto _ : State) {
        const QList<FundCall> All = merge_fund_lists(catalog(), Feed);
        const QList<FundCall> Listed = funds_for_country(QStringLiteral("IN"), All, TODAY);
        QList<FundIntake> Rows;
        Rows.reserve(Listed.size());
        for (const FundCall& Call : Listed) {
            Rows.append(FundIntake{Call, catalog_record(Call), std::nullopt, false});
        }
        benchmark::DoNotOptimize(sort_funds(Rows, SortKey));
    }
}

// The second argument only names the benchmark in the output; the string after it is the key that
// is sorted by, so keep the two alike.
BENCHMARK_CAPTURE(BM_MatchThousandFunds, all, QStringLiteral("all"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MatchThousandFunds, fund, QStringLiteral("fund"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MatchThousandFunds, deadline, QStringLiteral("deadline"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MatchThousandFunds, opened, QStringLiteral("opened"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MatchThousandFunds, duration, QStringLiteral("duration"))->Unit(benchmark::kMillisecond);

}  // namespace

int main(int Argc, char** Argv) {
    return run_benchmarks<QCoreApplication>(Argc, Argv);
}
