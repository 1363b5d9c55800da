// The budget as its charts show it: one colour slot per top-level row above 0, the slice
// colours, the plain amount text and the budget breakdown chart's rows.
#include <gtest/gtest.h>

#include "services/budget/budget_chart.h"
#include "services/budget/budget_document.h"
#include "tests/support/budget_records.h"

namespace {

ProposalBudgetLine line(qint64 LocalId, const QString& Name, double Amount, const QString& Tab = DEFAULT_SECTION_TAB,
                        qint64 ParentLocalId = 0) {
    return budget_line(LocalId, Name, Amount, 0.0, Tab, ParentLocalId);
}

// Staff and Kits in the first tab with a row at 0 between them, a sub-category under
// Staff, a nameless row, and a second tab.
ProposalBudget mixed_budget() {
    ProposalBudget Budget;
    Budget.TotalAmount = 10000.0;
    Budget.Lines = {line(1, "Staff", 4000.0),
                    line(2, "Drivers", 1500.0, DEFAULT_SECTION_TAB, 1),
                    line(3, "Travel", 0.0),
                    line(4, "Kits", 1234.5),
                    line(5, "", 100.0),
                    line(6, "Refund", -50.0),
                    line(7, "Audit", 600.0, "Year 2")};
    return Budget;
}

}  // namespace

TEST(BudgetChart, SliceColoursCycleThroughTen) {
    const std::pair<int, const char*> Cases[] = {{0, "#2b67db"},  {2, "#197b49"},  {9, "#3f7d7d"},
                                                 {10, "#2b67db"}, {-1, "#3f7d7d"}, {-11, "#3f7d7d"}};
    for (const auto& [Slot, Colour] : Cases) {
        EXPECT_EQ(slice_color_for(Slot), QString::fromLatin1(Colour)) << Slot;
    }
}

TEST(BudgetChart, OnlyTopLevelRowsAboveZeroTakeSlotsInLineOrder) {
    const ProposalBudget Budget = mixed_budget();
    const struct {
        int Line;
        std::optional<QString> Tab;
        std::optional<int> Slot;
    } Cases[] = {
        {0, std::nullopt, 0},
        {1, std::nullopt, std::nullopt},  // a sub-category
        {2, std::nullopt, std::nullopt},  // at 0: takes none and shifts none
        {3, std::nullopt, 1},
        {4, std::nullopt, 2},             // a name is not needed for a colour
        {5, std::nullopt, std::nullopt},  // below 0
        {6, std::nullopt, 3},
        {6, QStringLiteral("Year 2"), 0},  // counted within its own tab
        {6, DEFAULT_SECTION_TAB, std::nullopt},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(budget_color_slot(Budget, Budget.Lines.at(Case.Line), Case.Tab), Case.Slot)
            << Budget.Lines.at(Case.Line).Name.toStdString() << " in " << Case.Tab.value_or("every tab").toStdString();
    }
    // A row of another budget, however equal, is none of this one's.
    const ProposalBudget Copy = Budget;
    EXPECT_EQ(budget_color_slot(Budget, Copy.Lines.first()), std::nullopt);
}

TEST(BudgetChart, AmountTextIsPlainDigits) {
    const std::pair<double, const char*> Cases[] = {
        {4860000.0, "4860000"}, {12.5, "12.5"}, {100.0, "100"},
        {1234.56, "1234.56"},   {0.0, "0"},     {0.004, "0"},
        {2.675, "2.67"},        {-0.001, "0"},  {1e20, "100000000000000000000"},
    };
    for (const auto& [Amount, Text] : Cases) {
        EXPECT_EQ(budget_amount_text(Amount), QString::fromLatin1(Text)) << Amount;
    }
}

// The chart's shares are of the grant, as the table's are: what no row takes is a row of its
// own, so a chart of 45 % and 20 % of a grant never reads 69 % and 31 %.
TEST(BudgetChart, ChartRowsAreTheSlottedRowsWithANameOverEveryTabThenWhatIsUnallocated) {
    ProposalBudget Budget = mixed_budget();
    EXPECT_EQ(budget_chart_rows(Budget),
              (QList<QStringList>{
                  {"Staff", "4000"}, {"Kits", "1234.5"}, {"Audit", "600"}, {UNALLOCATED_SLICE_NAME, "4115.5"}}));
    Budget.TotalAmount = 5884.5;  // every row together takes the whole grant
    EXPECT_EQ(budget_chart_rows(Budget).size(), 3);
    Budget.TotalAmount = 0.0;  // no grant typed yet: shares of what is allocated
    EXPECT_EQ(budget_chart_rows(Budget).size(), 3);
    Budget.TotalAmount = 1000.0;  // over-allocated: nothing is left to show
    EXPECT_EQ(budget_chart_rows(Budget).size(), 3);
    EXPECT_TRUE(budget_chart_rows(ProposalBudget()).isEmpty());
}
