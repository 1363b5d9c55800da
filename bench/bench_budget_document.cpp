// The budget written into the Budget section of the proposal of about 100 pages: the HTML
// of a 200-row budget over two tabs, and that HTML written with insert_budget_table in
// place of the budget written there before. The goal is under 100 ms for the insert.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTextBlock>
#include <memory>

#include "bench/bench_main.h"
#include "bench/budget_rows.h"
#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/proposal_text_edits.h"
#include "services/budget/budget_document.h"
#include "tests/support/proposal_in_editor.h"

namespace {

// 100 rows in each of "Year 1" and "Year 2", every fifth one a sub-category.
ProposalBudget two_hundred_rows() {
    return budget_rows({QStringLiteral("Year 1"), QStringLiteral("Year 2")}, 100);
}

QString amount_text(double Amount) {
    return QStringLiteral("$") + QString::number(Amount, 'f', 2);
}

// The first Budget section of the document: its heading up to the next heading.
std::pair<int, int> budget_range(const QTextDocument& Document) {
    QTextBlock Block = Document.begin();
    while (Block.isValid() &&
           !(Block.blockFormat().headingLevel() > 0 && Block.text().endsWith(QStringLiteral("Budget")))) {
        Block = Block.next();
    }
    const int Start = Block.position();
    for (Block = Block.next(); Block.isValid(); Block = Block.next()) {
        if (Block.blockFormat().headingLevel() > 0) {
            return {Start, Block.position()};
        }
    }
    return {Start, Document.characterCount() - 1};
}

void BM_BudgetHtml(benchmark::State& State) {
    const ProposalBudget Budget = two_hundred_rows();
    for (auto _ : State) {
        benchmark::DoNotOptimize(build_budget_table_html(Budget, amount_text));
    }
}
BENCHMARK(BM_BudgetHtml)->Unit(benchmark::kMillisecond);

void BM_InsertReplacingTheEarlierBudget(benchmark::State& State) {
    Proposal Record = proposal_fixture::five_page_proposal(QStringLiteral(TALLOWMERE_TEST_DATA_DIR));
    Record.ContentHtml = proposal_fixture::long_proposal_html(Record.ContentHtml);
    auto Editor = std::make_unique<ProposalEditor>();
    Editor->resize(1280, 800);
    Editor->show();
    QApplication::processEvents();
    proposal_fixture::open_in_editor(*Editor, Record);
    const QString Html = build_budget_table_html(two_hundred_rows(), amount_text);
    auto [Start, End] = budget_range(*Editor->document());
    ProposalTextEdits(*Editor->document()).insert_budget_table(Start, End, Html);
    for (auto _ : State) {
        std::tie(Start, End) = budget_range(*Editor->document());
        benchmark::DoNotOptimize(ProposalTextEdits(*Editor->document()).insert_budget_table(Start, End, Html));
    }
    State.counters["pages"] = Editor->page_count();
}
BENCHMARK(BM_InsertReplacingTheEarlierBudget)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int Argc, char** Argv) {
    return run_benchmarks<QApplication>(Argc, Argv);
}
