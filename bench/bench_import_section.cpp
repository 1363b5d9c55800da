#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include "bench/bench_main.h"
#include "services/import/outline/import_outline_records.h"
#include "services/import/plan/import_matcher.h"
#include "services/import/plan/import_template.h"
#include "services/import/writer/import_section_writer.h"
#include "services/quality/import_fact_check.h"

// The program's own work of writing one imported section: prompts, checks, fixes, lint,
// house rules and marker, with a stand-in model that answers at once. The counters report
// the share of the time spent inside the stand-in.

namespace {

const FactList FACTS = {
    {QStringLiteral("NGOName"), QStringLiteral("Asha Trust")},
    {QStringLiteral("Mission"), QStringLiteral("We help girls in rural districts finish secondary school.")},
    {QStringLiteral("ApproachDescription"),
     QStringLiteral("Tutors meet each girl every week, and parents join a school meeting every term.")}};

// Two sentences of 17 words together, close to the 2 sentences and 18 words that five_paragraphs
// asks of each paragraph.
const QString CLEAN = QStringLiteral(
    "We help girls in rural districts finish secondary school. Tutors meet each girl every week after classes.");
// Names a figure the facts do not hold, so the first draft is checked again.
const QString INVENTED = QStringLiteral("We tutored 4,700 girls in 2019 across every district of the state.");

// Next and Nanoseconds build up over the calls, so each measured write needs a StandIn of its own.
struct StandIn {
    QStringList Replies;
    int Next = 0;
    qint64 Nanoseconds = 0;

    // The returned function holds a pointer to this object, which must therefore outlive the
    // writer it is given to and must not be moved meanwhile.
    Complete complete() {
        return [this](const QString&, const QString&, int, double) -> std::optional<QString> {
            QElapsedTimer Timer;
            Timer.start();
            // The last reply repeats once the list is used up: with two replies, call 1 gets the
            // first and calls 2, 3 and later the second. Replies must hold at least one entry, as
            // an empty list would give index -1.
            const QString Reply = Replies[std::min<qsizetype>(Next++, Replies.size() - 1)];
            Nanoseconds += Timer.nsecsElapsed();
            return Reply;
        };
    }
};

// Only the values count as allowed text; the keys are left out.
AllowedFacts allowed() {
    QStringList Texts;
    for (const auto& [Key, Value] : FACTS) {
        Texts << Value;
    }
    return build_allowed_facts(Texts);
}

PlanItem item() {
    PlanItem Item;
    Item.SourceId = QStringLiteral("s1");
    Item.FactsUsed = FACTS;
    Item.OrgKey = QStringLiteral("methodology");
    return Item;
}

OutlineNode five_paragraphs() {
    OutlineNode Node;
    Node.Heading = QStringLiteral("Our Approach");
    for (int Index = 0; Index < 5; ++Index) {
        BodyItem Body;
        Body.Kind = QStringLiteral("paragraph");
        ParagraphPattern Pattern;
        Pattern.Role = QStringLiteral("approach");
        Pattern.Sentences = 2;
        Pattern.Words = 18;
        Body.Pattern = Pattern;
        Node.Body << Body;
    }
    return Node;
}

void run(benchmark::State& State, const QStringList& Replies, bool IsAnswer) {
    const AllowedFacts Allowed = allowed();
    const OutlineNode Node = five_paragraphs();
    Requirement Asked;
    Asked.Question = QStringLiteral(
                         "Describe how your project will reach girls who have left school, how tutors are chosen and "
                         "trained, how parents take part, and how you will know the girls stay in school. ")
                         .repeated(6);
    Asked.LimitUnit = QStringLiteral("words");
    Asked.LimitMax = 250;
    qint64 StandInNs = 0;
    qint64 TotalNs = 0;
    for (auto _ : State) {
        // Made anew in each pass so that a retry case starts with INVENTED every time, and
        // declared before Writer so that it is destroyed after it.
        StandIn Model{Replies};
        ImportSectionWriter Writer(Model.complete(), Allowed);
        QElapsedTimer Timer;
        // Starts after the writer is built, so the share leaves out that set-up, while the
        // benchmark's own time includes it.
        Timer.start();
        const SectionResult Section =
            IsAnswer ? Writer.write_answer(item(), Asked) : Writer.write_from_pattern(item(), Node);
        TotalNs += Timer.nsecsElapsed();
        StandInNs += Model.Nanoseconds;
        benchmark::DoNotOptimize(Section.Blocks.size());
    }
    State.counters["stand_in_share"] =
        TotalNs > 0 ? static_cast<double>(StandInNs) / static_cast<double>(TotalNs) : 0.0;
}

void BM_PatternClean(benchmark::State& State) {
    run(State, {CLEAN}, false);
}
void BM_PatternRetry(benchmark::State& State) {
    run(State, {INVENTED, CLEAN}, false);
}
void BM_AnswerClean(benchmark::State& State) {
    run(State, {CLEAN}, true);
}
void BM_AnswerRetry(benchmark::State& State) {
    run(State, {INVENTED, CLEAN}, true);
}

}  // namespace

BENCHMARK(BM_PatternClean)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PatternRetry)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnswerClean)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnswerRetry)->Unit(benchmark::kMillisecond);

// The repeat check of a long import's writing run: one draft of two sentences per paragraph
// checked against everything the sections before it said, then the section recorded, for
// 500 to 5,000 paragraphs of 12 per section. The time should double, not quadruple, with the
// paragraphs.
void BM_SameMeaningAcrossALongRun(benchmark::State& State) {
    const int Paragraphs = static_cast<int>(State.range(0));
    for (auto _ : State) {
        // A new writer per pass starts with nothing recorded; a kept one would meet its own
        // sentences from the pass before.
        ImportSectionWriter Writer({}, {});
        QStringList Section;
        for (int Index = 0; Index < Paragraphs; ++Index) {
            const QString Id = QStringLiteral("s%1").arg(Index / 12);
            if (Index % 12 == 0) {
                PlanItem Item;
                Item.SourceId = Id;
                Writer.begin_section(Item);
            }
            Validation Draft{QStringLiteral("Village committee %1 repairs its hand pumps every month. Committee %1 "
                                            "keeps its own ledger of spare parts.")
                                 .arg(Index)};
            Writer.drop_same_meaning(Draft);
            // Split after the check, so that the section records the draft as the check left it.
            Section << split_sentences(Draft.Text);
            // The second condition closes a short last section: 500 paragraphs make 41 sections of
            // 12 and one of 8, s0 to s41.
            if (Index % 12 == 11 || Index + 1 == Paragraphs) {
                Writer.record_written(Id, Section);
                Section.clear();
            }
        }
    }
    State.counters["paragraphs"] = Paragraphs;
}
BENCHMARK(BM_SameMeaningAcrossALongRun)->Arg(500)->Arg(1000)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond);

int main(int Argc, char** Argv) {
    return run_benchmarks<QCoreApplication>(Argc, Argv);
}
