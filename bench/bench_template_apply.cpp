// A funder-numbered template applied to a 50-page proposal of twelve written sections with
// pictures and six stored charts: the whole apply (one undo step) with its phases, and the
// plan the picker computes for every template it shows.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextDocument>

#include "bench/bench_main.h"
#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/templates/template_apply.h"
#include "tests/support/proposal_text.h"
#include "tests/support/visual_specs.h"

namespace {

// Twelve sections the template knows under the writer's own words, two of the writer's own.
const QStringList SECTION_NAMES = {
    QStringLiteral("Executive Summary"), QStringLiteral("Background"),      QStringLiteral("Problem Statement"),
    QStringLiteral("Objectives"),        QStringLiteral("Methodology"),     QStringLiteral("Our partners"),
    QStringLiteral("Timeline"),          QStringLiteral("Budget"),          QStringLiteral("Risk Analysis"),
    QStringLiteral("Sustainability"),    QStringLiteral("Lessons we drew"), QStringLiteral("Conclusion")};

// The numbered form differs from SECTION_NAMES in wording and in order: "Problem statement & need"
// stands before Background here, Risk Analysis before Budget, and M&E and Annexures have no
// heading of that name in the document. A change to either list changes what both benchmarks
// measure.
ProposalTemplate funder_template() {
    ProposalTemplate Template(QStringLiteral("bench-funder"), 1, QStringLiteral("Bench Funder Form"),
                              QStringLiteral("B"), TEMPLATE_KIND_FUNDER);
    const QList<std::pair<QString, QString>> Sections = {
        {QStringLiteral("A1"), QStringLiteral("Summary")},
        {QStringLiteral("A2"), QStringLiteral("Problem statement & need")},
        {QStringLiteral("A3"), QStringLiteral("Background")},
        {QStringLiteral("B1"), QStringLiteral("Objectives")},
        {QStringLiteral("B2"), QStringLiteral("Methodology")},
        {QStringLiteral("B3"), QStringLiteral("Timeline")},
        {QStringLiteral("C1"), QStringLiteral("Risk Analysis")},
        {QStringLiteral("C2"), QStringLiteral("Budget")},
        {QStringLiteral("C3"), QStringLiteral("M&E")},
        {QStringLiteral("D1"), QStringLiteral("Sustainability")},
        {QStringLiteral("D2"), QStringLiteral("Conclusion")},
        {QStringLiteral("D3"), QStringLiteral("Annexures")}};
    for (const auto& [Number, Heading] : Sections) {
        Template.Sections.append(TemplateSection(Heading, Number, QStringLiteral("Say what the funder asks.")));
    }
    // Index 8 is the ninth row, C3 "M&E", the only section here that asks for a chart. The index
    // is positional, so a row added above C3 moves the chart to another section.
    Template.Sections[8].Visuals = {VISUAL_BAR};
    return Template;
}

// The fifty pages with twelve distinct top-level sections (the other headings of the
// repeated body become their sub-sections) and six stored charts.
QString fifty_pages_of_twelve_sections(const VisualStore& Store) {
    QString Html = proposal_fixture::fifty_page_html(QStringLiteral(TALLOWMERE_TEST_DATA_DIR));
    // The lazy group ends at the first closing tag, and the dot also matches line breaks, so a
    // heading that wraps over lines is still one match.
    static const QRegularExpression Heading(QStringLiteral("<h1([^>]*)>(.*?)</h1>"),
                                            QRegularExpression::DotMatchesEverythingOption);
    QString Out;
    // From is the end of the last heading handled. Each turn copies the text between it and the
    // next heading unchanged, then writes that heading in its new form.
    qsizetype From = 0;
    int Count = 0;
    const QStringList Kinds = {VISUAL_BAR, VISUAL_LINE, VISUAL_DONUT, VISUAL_GANTT, VISUAL_KPI, VISUAL_PROCESS};
    for (QRegularExpressionMatchIterator It = Heading.globalMatch(Html); It.hasNext();) {
        const QRegularExpressionMatch Match = It.next();
        Out += Html.mid(From, Match.capturedStart() - From);
        From = Match.capturedEnd();
        if (Count == 0) {  // the Contents page stays
            Out += Match.captured(0);
        } else if ((Count - 1) % 4 == 0 && (Count - 1) / 4 < SECTION_NAMES.size()) {
            // With Contents as heading 0, headings 1, 5, 9 up to 45 become sections 0 to 11.
            // Heading 5 gives (5 - 1) / 4 = 1, "Background"; heading 49 would give 12, past the
            // end of the list, and so becomes a sub-section.
            const int Section = (Count - 1) / 4;
            // Both values go into one arg call, so a percent sign inside the captured attributes
            // is not taken for a placeholder. The name is escaped because it lands in markup.
            Out += QStringLiteral("<h1%1>%2</h1>").arg(Match.captured(1), SECTION_NAMES.at(Section).toHtmlEscaped());
            // Sections 0 to 5 get one chart each, of a different kind, directly under the heading;
            // the other six get none.
            if (Section < Kinds.size()) {
                const VisualSpec Spec = visual_specs::typical(Kinds.at(Section));
                const auto [Id, Path] = Store.render(Spec, visual_specs::test_theme());
                // The markup refers to the chart by its path in the store, so the store's folder
                // has to outlive the HTML.
                Out += visual_image_html(Path, Spec);
            }
        } else {
            // Numbered by position among all headings, which keeps the titles distinct: Part 2, 3
            // and 4 follow the first section, Part 6, 7 and 8 the second.
            Out += QStringLiteral("<h2>Part %1</h2>").arg(Count);
        }
        ++Count;
    }
    // The rest after the last heading. With no heading found, From is still 0 and the input comes
    // back whole.
    return Out + Html.mid(From);
}

// The order of the members matters, as they are initialised from top to bottom: the folder gives
// the store its path, and the store must exist before the HTML renders charts into it.
struct Fixture {
    QTemporaryDir Visuals;
    VisualStore Store{Visuals.path()};
    QString Html = fifty_pages_of_twelve_sections(Store);
    ProposalTemplate Template = funder_template();
};

Fixture& fixture() {
    // Built on the first call and shared by both benchmarks. They call it ahead of their timed
    // loops, so drawing the charts is in neither result.
    static Fixture Shared;
    return Shared;
}

void BM_ApplyFunderTemplateToFiftyPages(benchmark::State& State) {
    Fixture& Shared = fixture();
    ProposalEditor Editor;
    Editor.resize(900, 700);
    ApplyPhaseTimes Sum;
    int Runs = 0;
    for (auto _ : State) {
        State.PauseTiming();
        // The apply changes the document in place, so each round loads the original again, with
        // the clock stopped. Without this the second round would measure a template applied to its
        // own result.
        Editor.setHtml(Shared.Html);
        State.ResumeTiming();
        ApplyPhaseTimes Times;
        const ApplyResult Result = apply_template(*Editor.document(), Shared.Template, NGOProfile(), std::nullopt,
                                                  theme_for(QStringLiteral("Classic")), QStringLiteral("Clean Water"),
                                                  Shared.Store, QSizeF(600, 900), &Times);
        benchmark::DoNotOptimize(Result);
        Sum.SectionsMs += Times.SectionsMs;
        Sum.TypographyMs += Times.TypographyMs;
        Sum.ChartsMs += Times.ChartsMs;
        Sum.SettlingMs += Times.SettlingMs;
        ++Runs;
    }
    // The phase times are summed over the rounds and divided by their number, so each counter is a
    // mean per apply, comparable with the benchmark's own time.
    State.counters["sections_and_contents_ms"] = double(Sum.SectionsMs) / Runs;
    State.counters["typography_ms"] = double(Sum.TypographyMs) / Runs;
    State.counters["charts_ms"] = double(Sum.ChartsMs) / Runs;
    State.counters["settling_ms"] = double(Sum.SettlingMs) / Runs;
    // Counted on the document as the last apply left it.
    State.counters["top_level_sections"] = double(template_apply::_top_level_blocks(*Editor.document()).size());
}
BENCHMARK(BM_ApplyFunderTemplateToFiftyPages)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_PlanOnFiftyPages(benchmark::State& State) {
    Fixture& Shared = fixture();
    ProposalEditor Editor;
    // Loaded once, outside the timing: every round plans against this same document.
    Editor.setHtml(Shared.Html);
    for (auto _ : State) {
        benchmark::DoNotOptimize(plan(*Editor.document(), Shared.Template));
    }
}
BENCHMARK(BM_PlanOnFiftyPages)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int Argc, char** Argv) {
    return run_benchmarks<QApplication>(Argc, Argv, BenchHome::Private);
}
