/*
 * Times check_written_document over one generated document, once with no meaning checker and once
 * with a LexicalMeaningChecker. Both benchmarks go through run(), which takes the shared document,
 * builds the allowed facts and foreign names ahead of the loop, and leaves the check and the count
 * of failing sections as the measured work. The text comes from a fixed-seed word stream, so both
 * runs check the same input.
 */
#include <benchmark/benchmark.h>

#include <QStringList>

#include "services/quality/import_fact_check.h"
#include "services/quality/import_output_check.h"
#include "services/quality/sentence_meaning.h"

namespace {

constexpr int SECTIONS = 25;
constexpr int PARAGRAPHS = 20;
constexpr int SENTENCES = 5;

// A deterministic stream of words from a vocabulary of proposal-like and made-up words, so
// that sentences share common words as real prose does but rarely repeat one another.
class WordStream {
public:
    QString next() {
        State = State * 6364136223846793005ULL + 1442695040888963407ULL;
        // The low bits of a generator that wraps at 2^64 repeat after short cycles, so only the
        // upper 31 bits choose the word.
        const quint64 Pick = State >> 33;
        static const QStringList Common = {"the",     "farmers", "women",   "wells",    "villages", "training",
                                           "schools", "water",   "health",  "district", "season",   "families",
                                           "groups",  "records", "savings", "teachers", "children", "market"};
        if (Pick % 3 == 0) {
            return Common.at(static_cast<qsizetype>(Pick / 3 % Common.size()));
        }
        QString Word;
        // The code stays below 4000 and is spelled in base 26, lowest digit first: 3999 gives 21,
        // 23 and 5, hence "vxfing".
        quint64 Code = Pick / 3 % 4000;
        for (int Letter = 0; Letter < 3; ++Letter) {
            Word += QChar(u'a' + static_cast<char16_t>(Code % 26));
            Code /= 26;
        }
        return Word + QStringLiteral("ing");
    }

private:
    quint64 State = 42;
};

struct Document {
    SectionParagraphs Sections;
    QList<SectionExpectation> Expectations;
    QStringList HeadingOrder;
    ShingleHashes Source;
    // Counts the generated sentences only, 25 * 20 * 5 * 20 = 50,000; the repeated sentences added
    // to some sections are left out.
    int Words = 0;
};

// About 50,000 words in 25 sections (a 100-page proposal): every fourth section repeats a
// sentence of an earlier one, and section 13 is a copy of section 6.
Document build_document() {
    Document Result;
    WordStream Stream;
    QStringList AllSentences;
    for (int Section = 0; Section < SECTIONS; ++Section) {
        const QString Id = QStringLiteral("s%1").arg(Section);
        QStringList Paragraphs;
        for (int Paragraph = 0; Paragraph < PARAGRAPHS; ++Paragraph) {
            QStringList Sentences;
            for (int Sentence = 0; Sentence < SENTENCES; ++Sentence) {
                QStringList Words;
                for (int Word = 0; Word < 20; ++Word) {
                    Words << Stream.next();
                }
                QString Line = Words.join(u' ') + u'.';
                Line[0] = Line.at(0).toUpper();
                Sentences << Line;
                AllSentences << Line;
                Result.Words += 20;
            }
            Paragraphs << Sentences.join(u' ');
        }
        // Sections 3, 7, 11, 15, 19 and 23 get the extra paragraph. Each section adds 100
        // sentences, so index Section * 7 always falls in an earlier one: section 3 takes sentence
        // 21 of section 0, section 23 takes sentence 161, from section 1.
        if (Section % 4 == 3) {
            Paragraphs << AllSentences.at(Section * 7);
        }
        Result.Sections.append({Id, Paragraphs});
        SectionExpectation Expectation;
        Expectation.SourceId = Id;
        Expectation.Heading = QStringLiteral("Heading %1").arg(Section);
        Expectation.IsWritten = true;
        Expectation.IsExpectedText = true;
        Expectation.LimitMax = 5000;
        Result.Expectations << Expectation;
        Result.HeadingOrder << Id;
    }
    // Only the paragraphs are copied; section 13 keeps its own id, so the expectations and heading
    // order still match.
    Result.Sections[13].second = Result.Sections[6].second;
    // The first 400 sentences are those of sections 0 to 3, so these sections share their wording
    // with the source.
    Result.Source = shingle_hashes(AllSentences.mid(0, 400).join(u' ') + QStringLiteral(" source only words"));
    return Result;
}

// Built on the first call, which run() makes before its timed loop.
const Document& document() {
    static const Document Built = build_document();
    return Built;
}

// A null Meaning runs the check without a meaning checker.
void run(benchmark::State& State, const MeaningChecker* Meaning) {
    const Document& Doc = document();
    const AllowedFacts Allowed = build_allowed_facts({QStringLiteral("Riverbend Trust works in Kolar")});
    const QStringList Foreign = {QStringLiteral("Sunrise Water Trust"), QStringLiteral("Nashik")};
    int Failing = 0;
    for (auto _ : State) {
        const DocumentCheck Check =
            check_written_document(Doc.Sections, Doc.Expectations, Doc.HeadingOrder, Foreign, &Doc.Source, &Allowed,
                                   std::nullopt, QStringLiteral("Riverbend Trust"), Meaning);
        Failing = static_cast<int>(Check.failing_sections().size());
        benchmark::DoNotOptimize(Failing);
    }
    State.counters["words"] = Doc.Words;
    State.counters["failing_sections"] = Failing;
}

void BM_CheckWrittenDocumentWordRule(benchmark::State& State) {
    run(State, nullptr);
}
BENCHMARK(BM_CheckWrittenDocumentWordRule)->Unit(benchmark::kMillisecond);

void BM_CheckWrittenDocumentLexicalChecker(benchmark::State& State) {
    const LexicalMeaningChecker Meaning;
    run(State, &Meaning);
}
BENCHMARK(BM_CheckWrittenDocumentLexicalChecker)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
