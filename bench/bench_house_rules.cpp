#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>

#include "bench/bench_main.h"
#include "services/quality/proposal_house_rules.h"
#include "services/quality/sentence_meaning.h"
#include "tests/services/quality/long_proposal.h"
#include "utils/text_utils.h"

namespace {

using long_proposal::whole_document;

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

// The word rule (R4) over a whole proposal as a batch drafts it: each section against
// every section before it.
void BM_WordRuleOverWholeDocument(benchmark::State& State) {
    const QStringList Document = whole_document(static_cast<int>(State.range(0)));
    qsizetype Words = 0;
    for (const QString& Section : Document) {
        Words += split_whitespace(Section).size();
    }
    State.counters["words"] = static_cast<double>(Words);
    for (auto _ : State) {
        for (qsizetype Index = 0; Index < Document.size(); ++Index) {
            benchmark::DoNotOptimize(drop_repeated_sentences(Document.at(Index), Document.mid(0, Index)));
        }
    }
}
BENCHMARK(BM_WordRuleOverWholeDocument)->Arg(9)->Arg(25)->Arg(83)->Unit(benchmark::kMillisecond);

// The same proposal through one batch, as the import writer runs it: each section checked
// against the sections before it, then remembered. 83 sections are about 70k words, 166
// about 140k, 332 about 280k; the time should grow with the words, not their square.
// Measured (median of three, load 3-5), word rule and then the house rules whole:
// 20.0 / 40.8 / 85.2 ms (x2.04, x2.09 per doubling) and 35.9 / 74.3 / 158 ms (x2.07,
// x2.13). The earlier sentences the index looks at grow as the words do (the test of the
// repeat index counts them); what is left above x2.0 is memory: the tables of words and
// filed sentences outgrow the processor's caches.
void BM_WordRuleBatchOverWholeDocument(benchmark::State& State) {
    const QStringList Document = whole_document(static_cast<int>(State.range(0)));
    qsizetype Words = 0;
    for (const QString& Section : Document) {
        Words += split_whitespace(Section).size();
    }
    State.counters["words"] = static_cast<double>(Words);
    // The sentences the rule drops: the document's own repeats, planted and by chance.
    qsizetype Dropped = 0;
    {
        SentenceRepeatBatch Batch;
        for (const QString& Section : Document) {
            Dropped += split_sentences(Section).size() - split_sentences(Batch.drop_repeats(Section)).size();
            Batch.remember(Section);
        }
    }
    State.counters["dropped"] = static_cast<double>(Dropped);
    for (auto _ : State) {
        SentenceRepeatBatch Batch;
        for (const QString& Section : Document) {
            benchmark::DoNotOptimize(Batch.drop_repeats(Section));
            Batch.remember(Section);
        }
    }
}
BENCHMARK(BM_WordRuleBatchOverWholeDocument)->Arg(25)->Arg(83)->Arg(166)->Arg(332)->Unit(benchmark::kMillisecond);

// The house rules (R2, R3, R4 and R1) over the whole 50k-word proposal in one batch.
void BM_HouseRulesBatchOverWholeDocument(benchmark::State& State) {
    const QStringList Document = whole_document(static_cast<int>(State.range(0)));
    for (auto _ : State) {
        SentenceRepeatBatch Batch;
        for (const QString& Section : Document) {
            benchmark::DoNotOptimize(apply_house_rules(Section, ORG, VOICE_WE, false, Batch));
            Batch.remember(Section);
        }
    }
}
BENCHMARK(BM_HouseRulesBatchOverWholeDocument)->Arg(83)->Arg(166)->Arg(332)->Unit(benchmark::kMillisecond);

// The meaning check over the same proposal as the import writer runs it after the house
// rules: each section against the sentences said in the sections before it, then said
// itself. The activity numbers are left out, so that no sentence carries a figure and all
// stand together, as most sentences of a proposal do. Measured (median of three, load 2.5):
// 69.4 / 153 / 348 ms, where comparing each sentence with every said one that shares a
// stem took 835 ms / 3.0 s / 15.3 s. Still above x2.0: with a handful of names of its own
// in each sentence and the rest shared, more of the sentences filed under the shared stems
// can still reach the share as the proposal grows, and more of them really do.
void BM_MeaningCheckOverWholeDocument(benchmark::State& State) {
    static const QRegularExpression Number(QStringLiteral(" block \\d+"));
    QStringList Document = whole_document(static_cast<int>(State.range(0)));
    for (QString& Section : Document) {
        Section.replace(Number, QStringLiteral(" block"));
    }
    const LexicalMeaningChecker Checker;
    qsizetype Dropped = 0;
    for (auto _ : State) {
        SaidSentences Said = Checker.said_sentences();
        Dropped = 0;
        for (const QString& Section : Document) {
            Dropped += Checker.drop_repeats(Section, {}, Said, std::nullopt).second.size();
            for (const QString& Sentence : split_sentences(Section)) {
                Said.add(MeaningChecker::analyse(Sentence));
            }
        }
    }
    State.counters["dropped"] = static_cast<double>(Dropped);
}
BENCHMARK(BM_MeaningCheckOverWholeDocument)->Arg(83)->Arg(166)->Arg(332)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int Argc, char** Argv) {
    return run_benchmarks<QCoreApplication>(Argc, Argv);
}
