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

// A made-up name, one for each Number: syllables as the digits of Number, so that no two
// numbers give the same name ("Kobari", "Tumela").
QString place_name(int Number) {
    static const QStringList Syllables = {"ka", "bo", "ri", "tu", "me", "la", "so", "ni",
                                          "da", "pe", "gu", "ro", "vi", "ha", "ze", "mo"};
    QString Name;
    int Rest = Number;
    do {
        Name += Syllables.at(Rest % Syllables.size());
        Rest /= static_cast<int>(Syllables.size());
    } while (Rest > 0);
    Name += QStringLiteral("ra");
    Name[0] = Name[0].toUpper();
    return Name;
}

// A whole proposal of Sections sections of 40 sentences (about 600 words each), written
// as a long proposal is: its common words (who does what, and when) from a small
// vocabulary shared by every section, and the villages, partners and works of each section
// its own, so that a proposal twice as long says twice as many distinct things rather than
// the same few things twice as often; every tenth sentence repeats one of an earlier
// section with a word changed.
QStringList whole_document(int Sections) {
    static const QStringList Subjects = {
        "Women",        "Farmers",        "Teachers", "Field staff", "Village councils",
        "Youth groups", "Health workers", "Parents",  "Volunteers",  "Traders"};
    static const QStringList Verbs = {"record", "repair", "review", "plant", "measure",
                                      "train",  "map",    "share",  "visit", "manage"};
    static const QStringList Objects = {"check dams",    "water tanks",  "seed banks",       "school gardens",
                                        "savings books", "grain stores", "clinic registers", "tube wells",
                                        "field plots",   "market stalls"};
    static const QStringList Times = {"every season", "each month", "after the monsoon", "before sowing",
                                      "twice a term", "at harvest", "every week",        "each quarter"};
    constexpr int NAMES_PER_SECTION = 12;
    QStringList Document;
    QStringList Written;
    quint32 State = 7;
    const auto Next = [&State](qsizetype Size) {
        State = State * 1664525u + 1013904223u;
        return static_cast<qsizetype>((State >> 8) % static_cast<quint32>(Size));
    };
    const auto Pick = [&Next](const QStringList& Words) { return Words.at(Next(Words.size())); };
    for (int Section = 0; Section < Sections; ++Section) {
        // The section's own villages and partners.
        QStringList Names;
        for (int Name = 0; Name < NAMES_PER_SECTION; ++Name) {
            Names << place_name(Section * NAMES_PER_SECTION + Name);
        }
        QStringList Sentences;
        for (int Number = 0; Number < 40; ++Number) {
            if (Number % 10 == 9 && !Written.isEmpty()) {
                QString Repeat = Written.at(Next(Written.size()));
                Sentences << Repeat.replace(QStringLiteral(" in "), QStringLiteral(" across "));
                continue;
            }
            const QString Who = Pick(Subjects);
            const QString Where = Pick(Names);
            const QString What =
                QStringLiteral("%1 the %2 of the %3 block").arg(Pick(Verbs), Pick(Objects), Pick(Names));
            Sentences << QStringLiteral("%1 in %2 %3 %4 %5 with the %6 %7 from %8.")
                             .arg(Who, Where, What)
                             .arg(Section * 40 + Number)
                             .arg(Pick(Times), Pick(Names), Pick(Subjects).toLower(), Pick(Names));
        }
        Written << Sentences;
        QStringList Paragraphs;
        for (qsizetype First = 0; First < Sentences.size(); First += 4) {
            Paragraphs << Sentences.mid(First, 4).join(u' ');
        }
        Document << Paragraphs.join(QStringLiteral("\n\n"));
    }
    return Document;
}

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
// Measured (median of three, load 10-11), word rule and then the house rules whole:
// 23.0 / 53.3 / 130 ms (x2.32, x2.44 per doubling) and 37.4 / 81.4 / 194 ms (x2.18,
// x2.38). Still above linear: the words every section shares ("farmers", "record",
// "season") stand among the rare words each sentence is looked up by, and the sentences
// filed under them grow with the document.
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

}  // namespace

int main(int Argc, char** Argv) {
    return run_benchmarks<QCoreApplication>(Argc, Argv);
}
