/*
 * Times the reading of one long synthetic grant call, first as a whole and then in parts. The
 * whole run extracts the fields, turns their key points into a checklist and judges each point
 * against a fixed profile. The second benchmark runs four extraction steps separately on the same
 * text, so that a slow whole can be traced to a step. Both build the text before their timed loop.
 */
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "bench/bench_main.h"
#include "services/eligibility/eligibility_check.h"
#include "services/grant_call/grant_call_extractor.h"
#include "tests/support/grant_call_form_probe.h"

namespace {

// A call of about 60,000 characters: labels, prose paragraphs wrapped as a PDF wraps them,
// bullets and an amount near the end.
QString long_call() {
    QString Text = QStringLiteral(
        "Grant Call Title: Clean Water for Rural Districts\nDonor: Example Water Trust\n"
        "Focus Areas: WASH; Health, Livelihoods\nDeadline: 15 March 2026\n\n");
    int Paragraph = 0;
    // Stops at the first paragraph that reaches 58,000 characters, so the text overshoots by less
    // than one paragraph.
    while (Text.size() < 58000) {
        Text += QStringLiteral(
                    "The programme supports community-led water projects in district %1 and\n"
                    "works with local groups to keep the systems running. Applicants must be\n"
                    "registered under 12A and 80G and hold audited accounts for 3 years.\n\n"
                    "- Attach the PAN card and the trust deed\n- Annual turnover of at least 50 lakh\n\n")
                    .arg(++Paragraph);
    }
    // Added after the loop, so a search from the top passes every paragraph, each with its own "50
    // lakh" turnover, before it meets this amount.
    Text += QStringLiteral("Maximum grant: INR 25,00,000 per organisation.\n");
    return Text;
}

void BM_ExtractCheckAndJudgeALongCall(benchmark::State& State) {
    const QString Call = long_call();
    NGOProfile Profile;
    Profile.EstablishedYear = QStringLiteral("2012");
    Profile.AnnualBudget = QStringLiteral("\u20b9 75,00,000");
    Profile.AuditReports = {{QStringLiteral("2022-23"), QString()}, {QStringLiteral("2023-24"), QString()}};
    // The fixed date keeps judgements that depend on age the same from run to run: founded in
    // 2012, the organisation counts 14 years in 2026.
    const EligibilityContext Context{Profile, std::nullopt, QDate(2026, 1, 10)};
    for (auto _ : State) {
        const GrantCallFields Fields = extract_grant_call_fields(Call, u"INDIAN");
        for (const ChecklistPoint& Point : generate_checklist(Fields.KeyPoints)) {
            benchmark::DoNotOptimize(evaluate_requirement(Point.Text, Context));
        }
    }
    State.SetLabel(QStringLiteral("%1 characters").arg(Call.size()).toStdString());
}
BENCHMARK(BM_ExtractCheckAndJudgeALongCall)->Unit(benchmark::kMillisecond);

// The parts of one extraction, to see where its time goes.
void BM_ExtractionParts(benchmark::State& State) {
    const QString Call = long_call();
    for (auto _ : State) {
        switch (State.range(0)) {
            case 0:
                benchmark::DoNotOptimize(grant_call_extractor_detail::extract_max_funding(Call, u"INDIAN"));
                break;
            case 1:
                benchmark::DoNotOptimize(split_description_and_requirements(Call));
                break;
            case 2:
                benchmark::DoNotOptimize(grant_call_extractor_detail::extract_required_documents(Call));
                break;
            // Argument 3 lands here, as would any higher one, so a new step needs its own case and
            // a wider DenseRange below.
            default:
                benchmark::DoNotOptimize(grant_call_extractor_detail::extract_deadline(Call));
                break;
        }
    }
}
BENCHMARK(BM_ExtractionParts)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int Argc, char** Argv) {
    return run_benchmarks<QCoreApplication>(Argc, Argv);
}
