#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QStringList>

#include "bench/bench_main.h"
#include "services/quality/proposal_house_rules.h"
#include "utils/text_utils.h"

namespace {

const QString ORG = QStringLiteral("Riverbend Trust");

// One paragraph of about 60 words that names the organisation once, in one of two
// spellings, and says something new through its number.
QString paragraph(int Number) {
    const QString Name = Number % 2 == 0 ? ORG : QStringLiteral("the riverbend trust");
    return QStringLiteral(
               "%2 trains %1 farmers in the eastern blocks of Kolar district each season. Women lead %1 of the "
               "village savings groups that meet every month near the water tanks. Field staff visit block %1 twice "
               "a term and record yields, rainfall and seed costs for the review in March. Context: The district "
               "office shares its figures for block %1 with the team.")
        .arg(Number)
        .arg(Name);
}

// About 2,000 words, the organisation named 30 times, every fifth paragraph followed by a
// near repeat of the one before, and a closing heading with thanks at the end.
QString long_section() {
    QStringList Paragraphs;
    for (int Number = 1; Number <= 30; ++Number) {
        Paragraphs << paragraph(Number);
        if (Number % 5 == 0) {
            Paragraphs << QStringLiteral(
                              "Women lead %1 of the village savings groups that meet every month near the "
                              "tanks. In conclusion, the groups keep growing.")
                              .arg(Number);
        }
    }
    Paragraphs << QStringLiteral("## Conclusion") << QStringLiteral("Thank you for your support.");
    return Paragraphs.join(QStringLiteral("\n\n"));
}

void BM_FinalSweepOfLongSection(benchmark::State& State) {
    const QString Section = long_section();
    State.counters["words"] = static_cast<double>(split_whitespace(Section).size());
    State.counters["mentions"] = count_name_mentions(Section, ORG);
    for (auto _ : State) {
        const QString Swept = strip_closing_anywhere(Section, QStringLiteral("Methodology"));
        benchmark::DoNotOptimize(apply_house_rules(Swept, ORG));
    }
}
BENCHMARK(BM_FinalSweepOfLongSection)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int Argc, char** Argv) {
    return run_benchmarks<QCoreApplication>(Argc, Argv);
}
