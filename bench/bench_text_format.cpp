/*
 * Times the turning of section text into body HTML, once on messy text and once on the same text
 * after format_section_text. Both inputs are built before the timed loop, so only build_body_html
 * is measured.
 */
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QStringList>

#include "bench/bench_main.h"
#include "services/document/proposal_text_format.h"
#include "utils/text_utils.h"

namespace {

// One messy model reply of about 200 words: a markdown heading, a bold run-in title, an
// outline flattened into prose, a hard-wrapped wall of text, a list with blank lines
// between its items and a sign-off.
QString messy_part(int Number) {
    // Every top-level list item here is numbered 1), and the middle one holds an indented
    // sub-list. Only %1 is a place marker; a percent sign followed by a digit, if added to this
    // text, could be taken by arg for another.
    return QStringLiteral(
               "## Phase %1 of the programme\n\n"
               "**Our approach:** We work with 12 schools in [District Name]. Our plan has two phases: "
               "1. Training - teacher workshops - mentoring visits 2. Equipment - science kits & \"lab\" manuals. "
               "The district office approved the plan in 2024. It will review progress each year.\n\n"
               "The programme began in 2023 with support from the\n"
               "state government and local panchayats. Each school\n"
               "nominates two teachers, e.g. the science and the\n"
               "mathematics teacher, who attend a five-day workshop.\n"
               "After the workshop, mentors visit every school twice a\n"
               "term and record what they *observe*. Head teachers\n"
               "receive a short report after each visit. The reports\n"
               "feed into a district review held every March. Schools\n"
               "that need more help receive an extra visit.\n\n"
               "1) Recruit **two** trainers from the district\n\n"
               "1) Prepare the workshop materials in Marathi and Hindi\n"
               "   - session plans for each day\n"
               "   - worksheets for the teachers\n\n"
               "1) Book the venues before the monsoon begins\n\n"
               "---\n\n"
               "With regards,\n"
               "   Asha   Rao\n"
               "Programme Director\n\n")
        .arg(Number);
}

QString messy_section(int MinimumWords) {
    QString Section;
    // The count is tested before each append, so the text ends on a whole part and usually runs
    // past MinimumWords; zero or less gives an empty string. Each pass splits the whole text
    // again.
    for (int Number = 1; split_whitespace(Section).size() < MinimumWords; ++Number) {
        Section += messy_part(Number);
    }
    return Section;
}

void BM_BuildBodyHtmlMessySection(benchmark::State& State) {
    const QString Section = messy_section(2000);
    State.counters["words"] = static_cast<double>(split_whitespace(Section).size());
    for (auto _ : State) {
        // The heading passed in equals the one that opens the first part; later parts say Phase 2,
        // Phase 3 and so on.
        benchmark::DoNotOptimize(build_body_html(Section, QStringLiteral("Phase 1 of the programme")));
    }
}
BENCHMARK(BM_BuildBodyHtmlMessySection)->Unit(benchmark::kMillisecond);

// Re-inserting text that is formatted already (a regenerate, a restored version).
void BM_BuildBodyHtmlFormattedSection(benchmark::State& State) {
    // Formatted once, outside the loop, so the cost of this first pass stays out of the result.
    const QString Section = format_section_text(messy_section(2000));
    for (auto _ : State) {
        benchmark::DoNotOptimize(build_body_html(Section));
    }
}
BENCHMARK(BM_BuildBodyHtmlFormattedSection)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int Argc, char** Argv) {
    // With a core application only, the code timed here must not create widgets or pixmaps.
    return run_benchmarks<QCoreApplication>(Argc, Argv);
}
