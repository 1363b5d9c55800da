// The Budget Editor on a tab of 200 rows (40 of them sub-categories): one amount typed
// into a category's cell until the summary, the pie and the table have caught up, and one
// live re-allocation to a typed total. The goal is under 16 ms for each.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <memory>

#include "bench/bench_main.h"
#include "bench/budget_rows.h"
#include "screens/proposal_maker/budget_dialog/budget_editor_dialog.h"
#include "screens/proposal_maker/budget_dialog/budget_pie_chart.h"
#include "screens/proposal_maker/budget_dialog/budget_table_model.h"
#include "tests/support/budget_editor_dialog_probe.h"

namespace {

// 160 categories and 40 sub-categories (every fifth row) in one tab.
ProposalBudget two_hundred_rows() {
    ProposalBudget Budget = budget_rows({DEFAULT_SECTION_TAB}, 200);
    roll_up_parent_amounts(Budget);
    return Budget;
}

struct OpenEditor {
    ProposalBudget Budget = two_hundred_rows();
    std::unique_ptr<BudgetEditorDialog> Dialog;

    OpenEditor() {
        Dialog = std::make_unique<BudgetEditorDialog>(Budget, QList<BudgetTemplate>{}, 2);
        Dialog->show();
        QApplication::processEvents();
    }

    // Everything the change set in motion: the posted layout and the repaint of the
    // table, the summary and the pie.
    static void settle() { QApplication::processEvents(); }
};

void BM_AmountCommit(benchmark::State& State) {
    OpenEditor Editor;
    BudgetTableModel* Model = BudgetEditorDialogProbe::current_model(*Editor.Dialog);
    bool IsHigh = false;
    for (auto _ : State) {
        IsHigh = !IsHigh;
        Model->setData(Model->index(0, budget_dialog::COLUMN_AMOUNT), IsHigh ? 80'000.0 : 60'000.0);
        Editor.settle();
    }
}
BENCHMARK(BM_AmountCommit)->Unit(benchmark::kMillisecond);

void BM_LiveReallocation(benchmark::State& State) {
    OpenEditor Editor;
    bool IsHigh = false;
    for (auto _ : State) {
        IsHigh = !IsHigh;
        BudgetEditorDialogProbe::total_input(*Editor.Dialog)
            ->setText(IsHigh ? QStringLiteral("12500000") : QStringLiteral("9000000"));
        BudgetEditorDialogProbe::apply_typed_total(*Editor.Dialog);
        Editor.settle();
    }
}
BENCHMARK(BM_LiveReallocation)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int Argc, char** Argv) {
    return run_benchmarks<QApplication>(Argc, Argv, BenchHome::Private);
}
