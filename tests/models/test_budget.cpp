#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

#include "models/budget.h"

namespace {

ProposalBudgetLine line(double Amount, bool IsLocked = false, const QString& Tab = DEFAULT_SECTION_TAB) {
    ProposalBudgetLine Line;
    Line.Amount = Amount;
    Line.IsLocked = IsLocked;
    Line.SectionTab = Tab;
    return Line;
}

// A one-tab budget of top-level rows, percentages derived from the amounts.
ProposalBudget budget_of(double Total, const QList<double>& Amounts, const QList<bool>& Locked = {}) {
    ProposalBudget Budget;
    Budget.TotalAmount = Total;
    for (qsizetype Index = 0; Index < Amounts.size(); ++Index) {
        Budget.Lines.append(line(Amounts[Index], Index < Locked.size() && Locked[Index]));
    }
    recompute_percentages(Budget.top_level_lines(), Total);
    return Budget;
}

QList<double> amounts_of(const ProposalBudget& Budget) {
    QList<double> Amounts;
    for (const ProposalBudgetLine& Line : Budget.Lines) {
        Amounts.append(Line.Amount);
    }
    return Amounts;
}

QList<double> percents_of(const ProposalBudget& Budget) {
    QList<double> Percents;
    for (const ProposalBudgetLine& Line : Budget.Lines) {
        Percents.append(Line.Percent);
    }
    return Percents;
}

std::string show(const QList<double>& Values) {
    std::string Text;
    for (double Value : Values) {
        Text += std::to_string(Value) + " ";
    }
    return Text;
}

// One top-level row per family holding the sum of its sub-lines, each followed by its
// sub-lines; Locked marks sub-lines by family and position.
ProposalBudget with_sub_lines(double Total, const QList<QList<double>>& Families,
                              const QList<QList<bool>>& Locked = {}) {
    ProposalBudget Budget;
    Budget.TotalAmount = Total;
    for (qsizetype Family = 0; Family < Families.size(); ++Family) {
        ProposalBudgetLine Parent = line(0.0);
        Parent.LocalId = next_local_id(Budget);
        Budget.Lines.append(Parent);
        for (qsizetype Position = 0; Position < Families[Family].size(); ++Position) {
            const bool IsLocked =
                Family < Locked.size() && Position < Locked[Family].size() && Locked[Family][Position];
            ProposalBudgetLine Child = line(Families[Family][Position], IsLocked);
            Child.LocalId = next_local_id(Budget);
            Child.ParentLocalId = Parent.LocalId;
            Budget.Lines.append(Child);
        }
    }
    roll_up_parent_amounts(Budget);
    return Budget;
}

// Every amount at or above zero, and every row with sub-lines equal to their sum.
void expect_sound(const ProposalBudget& Budget, const char* Name) {
    for (const ProposalBudgetLine& Line : Budget.Lines) {
        EXPECT_GE(Line.Amount, 0.0) << Name << ": " << Line.Name.toStdString();
        const ConstBudgetLineRefs Children = Budget.children_of(Line);
        if (!Children.isEmpty()) {
            double Sum = 0.0;
            for (const ProposalBudgetLine* Child : Children) {
                Sum += Child->Amount;
            }
            EXPECT_EQ(round_amount(Sum, 6), Line.Amount) << Name;
        }
    }
}

}  // namespace

// ---- Records and queries ---------------------------------------------------------------

TEST(BudgetQueries, DefaultAndEmptyBudgets) {
    const ProposalBudget Blank;
    EXPECT_EQ(Blank.section_tabs(), QStringList{"Budget"});
    EXPECT_EQ(Blank.allocated_amount(), 0.0);
    EXPECT_EQ(Blank.unallocated_amount(), 0.0);
    EXPECT_EQ(Blank.allocated_percent(), 0.0);
    EXPECT_EQ(Blank.unallocated_percent(), 0.0);
    EXPECT_FALSE(Blank.is_fully_allocated());
    EXPECT_FALSE(Blank.is_over_allocated());
    EXPECT_TRUE(Blank.is_empty());
    EXPECT_EQ(ProposalBudgetLine().SectionTab, "Budget");

    const ProposalBudget NoLines = budget_of(1000.0, {});
    EXPECT_FALSE(NoLines.is_empty());
    EXPECT_EQ(NoLines.unallocated_amount(), 1000.0);
    EXPECT_EQ(NoLines.unallocated_percent(), 100.0);
    EXPECT_FALSE(NoLines.is_fully_allocated() || NoLines.is_over_allocated());
}

TEST(BudgetQueries, AllocationStatesAtTheTolerance) {
    const struct {
        double Total;
        QList<double> Amounts;
        double Unallocated;
        bool IsFull;
        bool IsOver;
        double AllocatedPercent;
        double UnallocatedPercent;
    } Cases[] = {
        {1000.0, {600.0, 399.996}, 0.004, true, false, 100.0, 0.0},
        {1000.0, {600.0, 399.995}, 0.005, false, false, 100.0, 0.0},
        {1000.0, {600.0, 400.005}, -0.005, false, false, 100.0, 0.0},
        {1000.0, {600.0, 400.006}, -0.006, false, true, 100.0, 0.0},
        {0.0, {50.0}, -50.0, false, true, 0.0, 0.0},
        {3000.0, {1000.0}, 2000.0, false, false, 33.3, 66.7},
        {400.0, {49.0}, 351.0, false, false, 12.2, 87.8},
        {1.0, QList<double>(10, 0.1), 0.0, true, false, 100.0, 0.0},
    };
    for (const auto& Case : Cases) {
        const ProposalBudget Budget = budget_of(Case.Total, Case.Amounts);
        SCOPED_TRACE(show(Case.Amounts));
        EXPECT_EQ(Budget.unallocated_amount(), Case.Unallocated);
        EXPECT_EQ(Budget.is_fully_allocated(), Case.IsFull);
        EXPECT_EQ(Budget.is_over_allocated(), Case.IsOver);
        EXPECT_EQ(Budget.allocated_percent(), Case.AllocatedPercent);
        EXPECT_EQ(Budget.unallocated_percent(), Case.UnallocatedPercent);
        EXPECT_FALSE(Budget.is_empty());
    }
}

TEST(BudgetQueries, TabsTopLevelRowsAndChildren) {
    ProposalBudget Budget;
    Budget.TotalAmount = 1000.0;
    for (const char* Tab : {"Year 2", "Year 1", "Year 2", "Budget"}) {
        Budget.Lines.append(line(0.0, false, Tab));
    }
    EXPECT_EQ(Budget.section_tabs(), (QStringList{"Year 2", "Year 1", "Budget"}));
    Budget.Lines.append(line(0.0, false, "year 1"));
    EXPECT_EQ(Budget.section_tabs(), (QStringList{"Year 2", "Year 1", "Budget", "year 1"}));

    ProposalBudget Tabs;
    Tabs.TotalAmount = 1000.0;
    Tabs.Lines = {line(1000.0, false, "Year 1"), line(500.0, false, "Year 2"), line(7.0, false, "")};
    Tabs.Lines[2].ParentId = 0;  // a stored parent id of 0 still makes a sub-category
    Tabs.Lines.append(line(3.0, false, ""));
    EXPECT_TRUE(Tabs.is_fully_allocated("Year 1"));
    EXPECT_EQ(Tabs.unallocated_amount("Year 2"), 500.0);
    EXPECT_EQ(Tabs.unallocated_amount(), -503.0);
    EXPECT_TRUE(Tabs.is_over_allocated());
    EXPECT_EQ(Tabs.top_level_lines("").size(), 1);
    EXPECT_EQ(Tabs.top_level_lines("").front(), &Tabs.Lines[3]);
    EXPECT_EQ(Tabs.top_level_lines().size(), 3);
    EXPECT_EQ(Tabs.lines_in_tab("").size(), 2);

    ProposalBudget Family;
    ProposalBudgetLine Stored = line(600.0);
    Stored.Id = 10;
    ProposalBudgetLine InMemory = line(0.0);
    InMemory.LocalId = 4;
    ProposalBudgetLine Orphan = line(0.0);  // no Id, LocalId 0: can have no children
    ProposalBudgetLine ByStoredId = line(400.0, false, "Year 2");
    ByStoredId.ParentId = 10;
    ProposalBudgetLine ByLocalId = line(200.0);
    ByLocalId.ParentLocalId = 4;
    Family.Lines = {Stored, InMemory, Orphan, ByStoredId, ByLocalId};
    EXPECT_EQ(Family.children_of(Family.Lines[0]), BudgetLineRefs{&Family.Lines[3]});
    EXPECT_EQ(Family.children_of(Family.Lines[1]), BudgetLineRefs{&Family.Lines[4]});
    EXPECT_TRUE(Family.children_of(Family.Lines[2]).isEmpty());
    EXPECT_EQ(Family.allocated_amount(), 600.0);  // sub-categories are inside their parents

    // Rows reached through a query are the budget's own rows.
    Family.top_level_lines().front()->Name = "Personnel";
    EXPECT_EQ(Family.Lines[0].Name, "Personnel");
    // A copy holds copies of its rows, in-memory ids included, also when rows of the
    // original were taken before the copy was made (the editor's Cancel copy).
    const BudgetLineRefs Rows = Family.top_level_lines();
    ProposalBudget Copy = Family;
    ProposalBudget Assigned;
    Assigned = Family;
    Rows.front()->Amount = 1.0;
    EXPECT_EQ(Family.Lines[0].Amount, 1.0);
    EXPECT_EQ(Copy.Lines[0].Amount, 600.0);
    EXPECT_EQ(Assigned.Lines[0].Amount, 600.0);
    Copy.top_level_lines().front()->Amount = 2.0;
    EXPECT_EQ(Family.Lines[0].Amount, 1.0);
    EXPECT_EQ(Copy.Lines[4].ParentLocalId, 4);
}

TEST(BudgetQueries, TemplateTotalPercent) {
    BudgetTemplate Template;
    EXPECT_EQ(Template.total_percent(), 0.0);
    for (double Percent : {33.3, 33.3, 33.4}) {
        Template.Categories.append(BudgetTemplateCategory{{}, {}, "Row", Percent, false, 0});
    }
    EXPECT_EQ(Template.total_percent(), 100.0);
}

// ---- Arithmetic ------------------------------------------------------------------------

TEST(BudgetArithmetic, RoundingAndPercentages) {
    const struct {
        double Value;
        int Decimals;
        double Expected;
    } Roundings[] = {{2.675, 2, 2.67}, {0.125, 2, 0.12}, {0.375, 2, 0.38}, {12.25, 1, 12.2},
                     {2.5, 0, 2.0},    {0.15, 1, 0.1},   {33.35, 1, 33.4}};
    for (const auto& Case : Roundings) {
        EXPECT_EQ(round_amount(Case.Value, Case.Decimals), Case.Expected) << Case.Value;
    }
    const struct {
        double Amount;
        double Total;
        double Expected;
    } Percents[] = {{1, 3, 33.3}, {2, 3, 66.7}, {0.05, 100, 0.1}, {5, 0, 0.0}, {5, -10, 0.0}, {1, 7, 14.3}};
    for (const auto& Case : Percents) {
        EXPECT_EQ(percent_of(Case.Amount, Case.Total), Case.Expected) << Case.Amount << "/" << Case.Total;
    }
}

TEST(BudgetArithmetic, RollUpSumsChildrenToSixPlaces) {
    ProposalBudget Budget;
    Budget.TotalAmount = 10.0;
    ProposalBudgetLine Parent = line(99.0);
    Parent.LocalId = 1;
    ProposalBudgetLine Tenths = line(5.0);
    Tenths.LocalId = 2;
    ProposalBudgetLine Single = line(1.25);
    Budget.Lines = {Parent, Tenths, Single};
    for (double Amount : {0.10, 0.20}) {
        ProposalBudgetLine Child = line(Amount);
        Child.ParentLocalId = 1;
        Budget.Lines.append(Child);
    }
    for (int Index = 0; Index < 10; ++Index) {
        ProposalBudgetLine Child = line(0.1);
        Child.ParentLocalId = 2;
        Budget.Lines.append(Child);
    }
    roll_up_parent_amounts(Budget);
    EXPECT_EQ(Budget.Lines[0].Amount, 0.3);
    EXPECT_EQ(Budget.Lines[1].Amount, 1.0);
    EXPECT_EQ(Budget.Lines[2].Amount, 1.25);  // no children: keeps its own amount
    EXPECT_EQ(Budget.Lines[0].Percent, 3.0);
    EXPECT_EQ(Budget.Lines[3].Percent, 1.0);
}

TEST(BudgetArithmetic, SettleRounding) {
    const struct {
        const char* Name;
        double Total;
        int Decimals;
        QList<double> Amounts;
        QList<bool> Locked;
        bool IsLockIgnored;
        QList<double> Expected;
    } Cases[] = {
        {"remainder to first largest", 100.0, 2, {33.333, 33.333, 33.334}, {}, false, {33.34, 33.33, 33.33}},
        {"all locked", 100.0, 2, {33.333, 33.333, 33.334}, {true, true, true}, false, {33.33, 33.33, 33.33}},
        {"all locked, locks ignored",
         100.0,
         2,
         {33.333, 33.333, 33.334},
         {true, true, true},
         true,
         {33.34, 33.33, 33.33}},
        {"under-allocated left alone", 100.0, 2, {60.0, 30.0}, {}, false, {60.0, 30.0}},
        {"whole units, tie to even", 200.0, 0, {122.5, 76.4}, {}, false, {124.0, 76.0}},
        {"exactly one unit per row", 20.02, 2, {10.0, 10.0}, {}, false, {10.02, 10.0}},
        {"one unit too many", 20.03, 2, {10.0, 10.0}, {}, false, {10.0, 10.0}},
        {"largest unlocked row", 100.0, 2, {50.004, 19.99, 30.0}, {true}, false, {50.0, 19.99, 30.01}},
        {"no total", 0.0, 2, {1.234, 5.678}, {}, false, {1.23, 5.68}},
    };
    for (const auto& Case : Cases) {
        ProposalBudget Budget = budget_of(Case.Total, Case.Amounts, Case.Locked);
        settle_rounding(Budget, Budget.top_level_lines(), Case.Total, Case.Decimals, Case.IsLockIgnored);
        EXPECT_EQ(amounts_of(Budget), Case.Expected) << Case.Name << ": " << show(amounts_of(Budget));
    }
    ProposalBudget Thirds = budget_of(100.0, {33.333, 33.333, 33.334});
    settle_rounding(Thirds, Thirds.top_level_lines(), 100.0, 2);
    EXPECT_EQ(percents_of(Thirds), (QList<double>{33.3, 33.3, 33.3}));
}

TEST(BudgetArithmetic, SetLineAmount) {
    const struct {
        const char* Name;
        double Total;
        int Decimals;
        QList<double> Amounts;
        QList<bool> Locked;
        int Target;
        double NewAmount;
        bool IsRedistributed;
        QList<double> Expected;
        QList<double> ExpectedPercents;
    } Cases[] = {
        {"proportional over unlocked rows",
         10000.0,
         2,
         {4000, 3000, 2000, 1000},
         {false, false, false, true},
         2,
         2500.0,
         true,
         {3714.29, 2785.71, 2500.0, 1000.0},
         {37.1, 27.9, 25.0, 10.0}},
        {"rounding remainder to first tied row",
         100.0,
         2,
         {30, 30, 30, 10},
         {},
         3,
         20.0,
         true,
         {26.66, 26.67, 26.67, 20.0},
         {26.7, 26.7, 26.7, 20.0}},
        {"remainder lands on the edited row when it is the largest",
         100.0,
         2,
         {10, 10, 10, 70},
         {},
         3,
         80.0,
         true,
         {6.67, 6.67, 6.67, 79.99},
         {6.7, 6.7, 6.7, 80.0}},
        {"zero base shares equally", 90.0, 2, {0, 0, 90}, {}, 2, 60.0, true, {15.0, 15.0, 60.0}, {16.7, 16.7, 66.7}},
        {"rows stop at zero",
         200.0,
         2,
         {100, 50, 50},
         {false, false, true},
         0,
         260.0,
         true,
         {260.0, 0.0, 50.0},
         {130.0, 0.0, 25.0}},
        {"no other unlocked row", 100.0, 2, {60, 40}, {true, false}, 1, 30.0, true, {60.0, 30.0}, {60.0, 30.0}},
        {"sub-category without redistribution", 150.0, 2, {100, 50}, {}, 1, 50.01, false, {99.99, 50.01}, {66.7, 33.3}},
        {"negative becomes zero", 100.0, 2, {60, 40}, {}, 0, -5.0, true, {0.0, 100.0}, {0.0, 100.0}},
        {"difference below epsilon is not spread",
         100.0,
         3,
         {60, 40},
         {},
         0,
         60.004,
         true,
         {60.004, 40.0},
         {60.0, 40.0}},
        {"difference at epsilon is spread", 100.0, 3, {60, 40}, {}, 0, 60.006, true, {60.006, 39.994}, {60.0, 40.0}},
        // A typed row stays as typed while the unallocated share covers another row's amount.
        {"a raise the unallocated share covers",
         60000000.0,
         2,
         {15000000, 0, 0},
         {},
         1,
         20000000.0,
         true,
         {15000000.0, 20000000.0, 0.0},
         {25.0, 33.3, 0.0}},
        {"a raise past the unallocated share spreads the rest",
         100.0,
         2,
         {40, 40, 0},
         {},
         2,
         30.0,
         true,
         {35.0, 35.0, 30.0},
         {35.0, 35.0, 30.0}},
        {"a cut while a share is unallocated adds to it",
         100.0,
         2,
         {40, 40},
         {},
         0,
         10.0,
         true,
         {10.0, 40.0},
         {10.0, 40.0}},
    };
    for (const auto& Case : Cases) {
        ProposalBudget Budget = budget_of(Case.Total, Case.Amounts, Case.Locked);
        const BudgetLineRefs Rows = Budget.top_level_lines();
        set_line_amount(Budget, Rows, *Rows[Case.Target], Case.NewAmount, Case.Total, Case.Decimals,
                        Case.IsRedistributed);
        EXPECT_EQ(amounts_of(Budget), Case.Expected) << Case.Name << ": " << show(amounts_of(Budget));
        EXPECT_EQ(percents_of(Budget), Case.ExpectedPercents) << Case.Name << ": " << show(percents_of(Budget));
    }
    ProposalBudget Over = budget_of(200.0, {100, 50, 50}, {false, false, true});
    set_line_amount(Over, Over.top_level_lines(), Over.Lines[0], 260.0, 200.0, 2);
    EXPECT_EQ(Over.unallocated_amount(), -110.0);
}

TEST(BudgetArithmetic, SetLinePercent) {
    ProposalBudget Budget = budget_of(8000.0, {4000, 3000, 1000});
    const BudgetLineRefs Rows = Budget.top_level_lines();
    set_line_percent(Budget, Rows, *Rows[2], 12.36, 8000.0, 2);
    EXPECT_EQ(amounts_of(Budget), (QList<double>{4004.57, 3003.43, 992.0}));
    EXPECT_EQ(percents_of(Budget), (QList<double>{50.1, 37.5, 12.4}));

    ProposalBudget Negative = budget_of(100.0, {60, 40});
    set_line_percent(Negative, Negative.top_level_lines(), Negative.Lines[0], -5.0, 100.0, 2);
    EXPECT_EQ(amounts_of(Negative), (QList<double>{0.0, 100.0}));

    ProposalBudget NoTotal = budget_of(0.0, {0, 0});
    NoTotal.Lines[0].Percent = 40.0;
    set_line_percent(NoTotal, NoTotal.top_level_lines(), NoTotal.Lines[0], 55.0, 0.0, 2);
    EXPECT_EQ(NoTotal.Lines[0].Amount, 0.0);
    EXPECT_EQ(NoTotal.Lines[0].Percent, 40.0);
}

TEST(BudgetArithmetic, LockedRowEditIsRefusedUnchanged) {
    for (bool ByPercent : {false, true}) {
        ProposalBudget Budget = budget_of(100.0, {60.0, 40.0}, {true, false});
        const ProposalBudget Before = Budget;
        const BudgetLineRefs Rows = Budget.top_level_lines();
        try {
            if (ByPercent) {
                set_line_percent(Budget, Rows, *Rows[0], 10.0, 100.0, 2);
            } else {
                set_line_amount(Budget, Rows, *Rows[0], 10.0, 100.0, 2);
            }
            ADD_FAILURE() << "no error";
        } catch (const LockedRowError& Error) {
            EXPECT_EQ(Error.message(), "This row is locked. Unlock it to change its amount.");
        }
        EXPECT_EQ(Budget, Before);
    }
}

TEST(BudgetArithmetic, RescaleToTotal) {
    const struct {
        const char* Name;
        double OldTotal;
        double NewTotal;
        QList<double> Amounts;
        QList<bool> Locked;
        QList<double> Expected;
    } Cases[] = {
        {"locked rows scale too",
         5000.0,
         50000.0,
         {2500, 1500, 1000},
         {false, true, false},
         {25000.0, 15000.0, 10000.0}},
        {"remainder lands on the largest, locks ignored",
         1000.0,
         1000.01,
         {333.33, 333.33, 333.34},
         {true, true, true},
         {333.33, 333.33, 333.35}},
        {"under-allocation scales", 1000.0, 3000.0, {600, 300}, {}, {1800.0, 900.0}},
        {"to zero", 1000.0, 0.0, {600, 400}, {}, {0.0, 0.0}},
        {"negative total is zero", 1000.0, -50.0, {600, 400}, {}, {0.0, 0.0}},
    };
    for (const auto& Case : Cases) {
        ProposalBudget Budget = budget_of(Case.OldTotal, Case.Amounts, Case.Locked);
        const QList<double> PercentsBefore = percents_of(Budget);
        rescale_to_total(Budget, Case.NewTotal, 2);
        EXPECT_EQ(amounts_of(Budget), Case.Expected) << Case.Name << ": " << show(amounts_of(Budget));
        if (Case.NewTotal <= 0.0) {
            EXPECT_EQ(Budget.TotalAmount, 0.0);
            EXPECT_EQ(percents_of(Budget), PercentsBefore) << Case.Name;
        }
    }

    // Percentages kept while there was no total become amounts again.
    ProposalBudget Budget = budget_of(1000.0, {600, 400});
    rescale_to_total(Budget, 0.0, 2);
    rescale_to_total(Budget, 2500.0, 2);
    EXPECT_EQ(amounts_of(Budget), (QList<double>{1500.0, 1000.0}));

    ProposalBudget Empty;
    rescale_to_total(Empty, 1234.567, 2);
    EXPECT_EQ(Empty.TotalAmount, 1234.57);
    EXPECT_TRUE(Empty.Lines.isEmpty());
}

TEST(BudgetArithmetic, RescaleSettlesSubCategoriesAgainstTheirParent) {
    ProposalBudget Budget;
    Budget.TotalAmount = 1000.0;
    ProposalBudgetLine Parent = line(600.0);
    Parent.LocalId = 1;
    ProposalBudgetLine First = line(400.0);
    First.ParentLocalId = 1;
    ProposalBudgetLine Second = line(200.0);
    Second.ParentLocalId = 1;
    Budget.Lines = {Parent, First, Second, line(400.0)};
    rescale_to_total(Budget, 1234.57, 2);
    EXPECT_EQ(amounts_of(Budget), (QList<double>{740.74, 493.83, 246.91, 493.83}));
    EXPECT_EQ(percents_of(Budget), (QList<double>{60.0, 40.0, 20.0, 40.0}));
    EXPECT_TRUE(Budget.is_fully_allocated());
}

TEST(BudgetArithmetic, ApplyTemplate) {
    BudgetTemplate Template;
    Template.Name = "Standard";
    Template.Categories = {BudgetTemplateCategory{{}, {}, "Travel", 33.4, true, 2},
                           BudgetTemplateCategory{{}, {}, "Personnel", 33.3, false, 0},
                           BudgetTemplateCategory{{}, {}, "Equipment", 33.3, false, 1}};

    ProposalBudget Budget = budget_of(999.99, {5.0});
    Budget.Lines[0].SectionTab = "Year 1";
    apply_template_to_budget(Budget, &Template, 2);
    EXPECT_EQ(Budget.SourceTemplateName, "Standard");
    EXPECT_EQ(amounts_of(Budget), (QList<double>{332.99, 333.0, 334.0}));
    EXPECT_EQ(percents_of(Budget), (QList<double>{33.3, 33.3, 33.4}));
    QStringList Names;
    for (const ProposalBudgetLine& Line : Budget.Lines) {
        Names.append(Line.Name);
        EXPECT_EQ(Line.SectionTab, DEFAULT_SECTION_TAB);
        EXPECT_FALSE(Line.ParentId.has_value() || Line.Id.has_value());
        EXPECT_EQ(Line.ParentLocalId, 0);
    }
    EXPECT_EQ(Names, (QStringList{"Personnel", "Equipment", "Travel"}));
    EXPECT_EQ(Budget.Lines[0].LocalId, 1);
    EXPECT_EQ(Budget.Lines[2].LocalId, 3);
    EXPECT_TRUE(Budget.Lines[2].IsLocked);
    EXPECT_EQ(Budget.Lines[2].SortOrder, 2);

    ProposalBudget NoTotal;
    apply_template_to_budget(NoTotal, &Template, 2);
    EXPECT_EQ(amounts_of(NoTotal), (QList<double>{0.0, 0.0, 0.0}));
    EXPECT_EQ(percents_of(NoTotal), (QList<double>{33.3, 33.3, 33.4}));

    ProposalBudget Reset = Budget;
    apply_template_to_budget(Reset, nullptr, 2);
    EXPECT_TRUE(Reset.Lines.isEmpty());
    EXPECT_TRUE(Reset.SourceTemplateName.isEmpty());
    EXPECT_EQ(Reset.TotalAmount, 999.99);

    BudgetTemplate Bare;
    Bare.Name = "Bare";
    apply_template_to_budget(Reset, &Bare, 2);
    EXPECT_TRUE(Reset.Lines.isEmpty());
    EXPECT_EQ(Reset.SourceTemplateName, "Bare");
}

TEST(BudgetArithmetic, HandEditedRowsAndLocalIds) {
    const struct {
        const char* Name;
        double Total;
        QString TemplateName;
        QList<double> Amounts;
        QList<double> Percents;
        bool Expected;
    } Cases[] = {
        {"no rows", 10000.0, "T", {}, {}, false},
        {"rows without a template", 0.0, "", {0.0}, {0.0}, true},
        {"as the template made them", 10000.0, "T", {3330, 3330, 3340}, {33.3, 33.3, 33.4}, false},
        {"one row moved by 0.02", 10000.0, "T", {3330.02, 3330, 3340}, {33.3, 33.3, 33.4}, true},
        {"large total widens the tolerance", 2000000.0, "T", {666000.5, 666000, 668000}, {33.3, 33.3, 33.4}, false},
    };
    for (const auto& Case : Cases) {
        ProposalBudget Budget = budget_of(Case.Total, Case.Amounts);
        Budget.SourceTemplateName = Case.TemplateName;
        for (qsizetype Index = 0; Index < Case.Percents.size(); ++Index) {
            Budget.Lines[Index].Percent = Case.Percents[Index];
        }
        EXPECT_EQ(has_hand_edited_rows(Budget), Case.Expected) << Case.Name;
    }

    ProposalBudget Budget;
    EXPECT_EQ(next_local_id(Budget), 1);
    for (qint64 Id : {0, 3, 7}) {
        ProposalBudgetLine Line;
        Line.LocalId = Id;
        Budget.Lines.append(Line);
    }
    EXPECT_EQ(next_local_id(Budget), 8);
}

// A row with sub-categories only ever gets its amount from its children. Giving it a
// share of an edit, or a rounding remainder, would be undone by the roll-up and leave the
// table short of (or over) its total.
TEST(BudgetArithmetic, ParentRowsTakeNoShareAndTheTableKeepsItsTotal) {
    const auto make = [] {
        ProposalBudget Budget;
        Budget.TotalAmount = 1000.0;
        ProposalBudgetLine Parent = line(600.0);
        Parent.LocalId = 1;
        ProposalBudgetLine Staff = line(400.0);
        Staff.ParentLocalId = 1;
        Staff.LocalId = 2;
        ProposalBudgetLine Travel = line(200.0);
        Travel.ParentLocalId = 1;
        Travel.LocalId = 3;
        ProposalBudgetLine Equipment = line(300.0);
        Equipment.LocalId = 4;
        ProposalBudgetLine Other = line(100.0);
        Other.LocalId = 5;
        Budget.Lines = {Parent, Staff, Travel, Equipment, Other};
        roll_up_parent_amounts(Budget);
        return Budget;
    };
    const struct {
        const char* Name;
        int Target;
        double NewAmount;
        QList<double> Expected;
    } Cases[] = {
        {"decrease goes to the leaf sibling", 4, 50.0, {600.0, 400.0, 200.0, 350.0, 50.0}},
        {"increase is taken from the leaf sibling", 4, 150.0, {600.0, 400.0, 200.0, 250.0, 150.0}},
        {"thirds settle on a leaf", 3, 266.666, {600.0, 400.0, 200.0, 266.67, 133.33}},
    };
    for (const auto& Case : Cases) {
        ProposalBudget Budget = make();
        const BudgetLineRefs TopLevel = Budget.top_level_lines(DEFAULT_SECTION_TAB);
        set_line_amount(Budget, TopLevel, Budget.Lines[Case.Target], Case.NewAmount, Budget.TotalAmount, 2);
        roll_up_parent_amounts(Budget);
        EXPECT_EQ(amounts_of(Budget), Case.Expected) << Case.Name << ": " << show(amounts_of(Budget));
        EXPECT_EQ(Budget.allocated_amount(), 1000.0) << Case.Name;
        EXPECT_TRUE(Budget.is_fully_allocated()) << Case.Name;
    }

    // When a rescaled tab holds only parent rows, the remainder goes to a parent and its
    // children follow, so the total is still reached.
    ProposalBudget Parents;
    Parents.TotalAmount = 1000.0;
    for (qint64 ParentId : {1, 2}) {
        ProposalBudgetLine Parent = line(500.0);
        Parent.LocalId = ParentId;
        Parents.Lines.append(Parent);
        for (int Child = 0; Child < 2; ++Child) {
            ProposalBudgetLine Sub = line(250.0);
            Sub.ParentLocalId = ParentId;
            Parents.Lines.append(Sub);
        }
    }
    rescale_to_total(Parents, 1000.01, 2);
    EXPECT_EQ(amounts_of(Parents), (QList<double>{500.0, 250.0, 250.0, 500.01, 250.01, 250.0}));
    EXPECT_TRUE(Parents.is_fully_allocated());

    // A rounding remainder goes to the largest row without sub-lines, not to the larger
    // parent row or its sub-lines.
    ProposalBudget Budget = make();
    Budget.Lines[3].Amount = 299.994;
    Budget.Lines[4].Amount = 100.004;
    settle_rounding(Budget, Budget.top_level_lines(), 1000.0, 2);
    roll_up_parent_amounts(Budget);
    EXPECT_EQ(amounts_of(Budget), (QList<double>{600.0, 400.0, 200.0, 300.0, 100.0}));
}

// A rescaled tab whose top-level rows all have sub-lines reaches its new total: the
// remainder goes onto a sub-line and its parent follows.
TEST(BudgetArithmetic, RescaledTabsOfParentRowsReachTheirTotal) {
    const struct {
        const char* Name;
        double OldTotal;
        double NewTotal;
        QList<QList<double>> Families;
    } Cases[] = {
        {"four equal rows", 1000.0, 1000.02, {{250.0}, {250.0}, {250.0}, {250.0}}},
        {"six uneven rows", 429.68, 880.84, {{296.46}, {83.12}, {24.71}, {8.56}, {2.72}, {14.11}}},
        {"several sub-lines each", 1000.0, 1000.03, {{100.0, 150.0}, {300.0, 200.0}, {250.0}}},
        {"down by a little", 1000.0, 999.97, {{250.0}, {250.0}, {250.0}, {250.0}}},
    };
    for (const auto& Case : Cases) {
        ProposalBudget Budget = with_sub_lines(Case.OldTotal, Case.Families);
        ASSERT_TRUE(Budget.is_fully_allocated()) << Case.Name;
        rescale_to_total(Budget, Case.NewTotal, 2);
        EXPECT_EQ(Budget.allocated_amount(), Case.NewTotal) << Case.Name << ": " << show(amounts_of(Budget));
        EXPECT_TRUE(Budget.is_fully_allocated()) << Case.Name;
        expect_sound(Budget, Case.Name);
    }
}

// A negative remainder never takes a line below zero: it goes to a line that can carry
// it, else to the largest line, locked or not.
TEST(BudgetArithmetic, NoRemainderTakesALineBelowZero) {
    BudgetTemplate Template;
    Template.Name = "Fixed shares";
    Template.Categories = {BudgetTemplateCategory{{}, {}, "Personnel", 50.0, true, 0},
                           BudgetTemplateCategory{{}, {}, "Travel", 50.0, true, 1},
                           BudgetTemplateCategory{{}, {}, "Contingency", 0.0, false, 2}};
    ProposalBudget Applied = budget_of(999.99, {});
    apply_template_to_budget(Applied, &Template, 2);
    EXPECT_EQ(amounts_of(Applied), (QList<double>{499.99, 500.0, 0.0})) << show(amounts_of(Applied));
    EXPECT_EQ(percents_of(Applied), (QList<double>{50.0, 50.0, 0.0}));
    EXPECT_TRUE(Applied.is_fully_allocated());

    // Typing 0 into the only unlocked row of a table that adds up to a unit too much.
    ProposalBudget Typed = budget_of(999.99, {500.0, 500.0, 0.0}, {true, true, false});
    set_line_amount(Typed, Typed.top_level_lines(), Typed.Lines[2], 0.0, 999.99, 2);
    EXPECT_EQ(amounts_of(Typed), (QList<double>{499.99, 500.0, 0.0})) << show(amounts_of(Typed));
    EXPECT_TRUE(Typed.is_fully_allocated());

    const struct {
        const char* Name;
        double Total;
        int Decimals;
        QList<double> Amounts;
        QList<bool> Locked;
        QList<double> Expected;
    } Settled[] = {
        {"whole units, unlocked row at zero", 200.0, 0, {0.0, 100.6, 100.4}, {false, true, true}, {0.0, 100.0, 100.0}},
        {"no line can carry it alone", 0.01, 2, {0.01, 0.01, 0.01}, {}, {0.0, 0.0, 0.01}},
    };
    for (const auto& Case : Settled) {
        ProposalBudget Budget = budget_of(Case.Total, Case.Amounts, Case.Locked);
        settle_rounding(Budget, Budget.top_level_lines(), Case.Total, Case.Decimals);
        EXPECT_EQ(amounts_of(Budget), Case.Expected) << Case.Name << ": " << show(amounts_of(Budget));
    }

    // Whole units: the scaled sub-lines add up to one more than their rounded parent, and
    // the only unlocked sub-line is at zero.
    ProposalBudget Rescaled = with_sub_lines(6.0, {{1.0, 2.0, 0.0}}, {{true, true, false}});
    ProposalBudgetLine Other = line(3.0);
    Other.LocalId = next_local_id(Rescaled);
    Rescaled.Lines.append(Other);
    rescale_to_total(Rescaled, 9.0, 0);
    EXPECT_EQ(amounts_of(Rescaled), (QList<double>{4.0, 2.0, 2.0, 0.0, 5.0})) << show(amounts_of(Rescaled));
    EXPECT_TRUE(Rescaled.is_fully_allocated());

    // An unlocked sub-line that can carry it comes before a locked row.
    ProposalBudget Mixed = with_sub_lines(10.0, {{5.0}});
    Mixed.Lines.append(line(0.004));
    Mixed.Lines.append(line(5.006, true));
    settle_rounding(Mixed, Mixed.top_level_lines(), 10.0, 2);
    EXPECT_EQ(amounts_of(Mixed), (QList<double>{4.99, 4.99, 0.0, 5.01})) << show(amounts_of(Mixed));
    expect_sound(Mixed, "unlocked sub-line");
}

// ---- Random budgets ---------------------------------------------------------------------

namespace {

class RandomBudgets {
public:
    explicit RandomBudgets(unsigned Seed) : Engine(Seed) {}

    long long integer(long long Low, long long High) {
        return std::uniform_int_distribution<long long>(Low, High)(Engine);
    }
    bool chance(double Probability) { return std::bernoulli_distribution(Probability)(Engine); }
    template <typename T>
    T& pick(QList<T>& Items) {
        return Items[static_cast<qsizetype>(integer(0, Items.size() - 1))];
    }

    // Units split into Count parts, some of them zero, adding up to Units exactly.
    QList<long long> split(long long Units, qsizetype Count) {
        QList<long long> Weights;
        long long WeightSum = 0;
        for (qsizetype Index = 0; Index < Count; ++Index) {
            Weights.append(chance(0.15) ? 0 : integer(1, 1000));
            WeightSum += Weights.last();
        }
        QList<long long> Parts(Count, 0);
        if (WeightSum == 0) {
            Parts[static_cast<qsizetype>(integer(0, Count - 1))] = Units;
            return Parts;
        }
        long long Given = 0;
        for (qsizetype Index = 0; Index < Count; ++Index) {
            Parts[Index] = static_cast<long long>(static_cast<double>(Units) * Weights[Index] / WeightSum);
            Given += Parts[Index];
        }
        while (Given < Units) {
            const auto Index = static_cast<qsizetype>(integer(0, Count - 1));
            if (Weights[Index] > 0) {
                ++Parts[Index];
                ++Given;
            }
        }
        return Parts;
    }

    // A total of one unit up to a hundred thousand million units.
    long long total_units() { return integer(1, static_cast<long long>(std::pow(10.0, integer(1, 11)))); }

    BudgetTemplate template_of_shares() {
        BudgetTemplate Template;
        Template.Name = QStringLiteral("Random");
        const QList<long long> Tenths = split(1000, integer(1, 6));
        for (long long Share : Tenths) {
            Template.Categories.append(BudgetTemplateCategory{
                {}, {}, QStringLiteral("Row"), static_cast<double>(Share) / 10.0, chance(0.3), int(integer(0, 3))});
        }
        return Template;
    }

    std::mt19937 Engine;
};

double from_units(long long Units, int Decimals) {
    return static_cast<double>(Units) / std::pow(10.0, Decimals);
}

long long units_of(double Amount, int Decimals) {
    return std::llround(Amount * std::pow(10.0, Decimals));
}

// Appends sub-lines to a top-level row, splitting its amount among them.
void add_sub_lines(ProposalBudget& Budget, qsizetype Row, RandomBudgets& Random, int Decimals) {
    const ProposalBudgetLine Parent = Budget.Lines[Row];
    const QList<long long> Parts = Random.split(units_of(Parent.Amount, Decimals), Random.integer(1, 4));
    for (long long Part : Parts) {
        ProposalBudgetLine Child = line(from_units(Part, Decimals), Random.chance(0.25), Parent.SectionTab);
        Child.LocalId = next_local_id(Budget);
        Child.ParentLocalId = Parent.LocalId;
        Budget.Lines.append(Child);
    }
}

ProposalBudget random_budget(RandomBudgets& Random, int Decimals) {
    ProposalBudget Budget;
    Budget.TotalAmount = from_units(Random.total_units(), Decimals);
    if (Random.chance(0.3)) {
        const BudgetTemplate Template = Random.template_of_shares();
        apply_template_to_budget(Budget, &Template, Decimals);
    } else {
        const QStringList Tabs{QStringLiteral("Budget"), QStringLiteral("Year 1"), QStringLiteral("Year 2")};
        for (qsizetype Tab = 0, Count = Random.integer(1, 3); Tab < Count; ++Tab) {
            // Most tabs add up to the total; the others are under- or over-allocated.
            const long long TotalUnits = units_of(Budget.TotalAmount, Decimals);
            const long long Units =
                Random.chance(0.8) ? TotalUnits : Random.integer(TotalUnits / 2, TotalUnits * 3 / 2);
            for (long long Part : Random.split(Units, Random.integer(1, 6))) {
                ProposalBudgetLine Row = line(from_units(Part, Decimals), Random.chance(0.25), Tabs[Tab]);
                Row.LocalId = next_local_id(Budget);
                Budget.Lines.append(Row);
            }
        }
    }
    for (qsizetype Row = 0, Count = Budget.Lines.size(); Row < Count; ++Row) {
        if (Random.chance(0.35)) {
            add_sub_lines(Budget, Row, Random, Decimals);
        }
    }
    roll_up_parent_amounts(Budget);
    return Budget;
}

bool is_balanced(const ProposalBudget& Budget, const QString& Tab, int Decimals) {
    return Budget.TotalAmount > 0.0 &&
           units_of(Budget.allocated_amount(Tab), Decimals) == units_of(Budget.TotalAmount, Decimals);
}

// What is wrong with the budget, or empty text: a negative amount or percentage, an
// amount that is not a whole number of minor units, a parent that is not its sub-lines' sum.
std::string problems_of(const ProposalBudget& Budget, int Decimals) {
    std::string Problems;
    for (const ProposalBudgetLine& Line : Budget.Lines) {
        const std::string Where = " (line " + std::to_string(Line.LocalId) + ")";
        if (Line.Amount < 0.0 || std::signbit(Line.Amount) || std::signbit(Line.Percent)) {
            Problems += "negative" + Where;
        }
        if (round_amount(Line.Amount, Decimals) != Line.Amount) {
            Problems += "not rounded" + Where;
        }
        const ConstBudgetLineRefs Children = Budget.children_of(Line);
        if (!Children.isEmpty()) {
            long long ChildUnits = 0;
            for (const ProposalBudgetLine* Child : Children) {
                ChildUnits += units_of(Child->Amount, Decimals);
            }
            if (ChildUnits != units_of(Line.Amount, Decimals)) {
                Problems += "parent is not the sum of its sub-lines" + Where;
            }
        }
    }
    return Problems;
}

std::string describe(const ProposalBudget& Budget) {
    std::string Text = "total " + std::to_string(Budget.TotalAmount) + ":";
    for (const ProposalBudgetLine& Line : Budget.Lines) {
        Text += " [" + std::to_string(Line.LocalId) +
                (Line.ParentLocalId ? "<" + std::to_string(Line.ParentLocalId) : "") + " " +
                Line.SectionTab.toStdString() + " " + std::to_string(Line.Amount) + (Line.IsLocked ? " L" : "") + "]";
    }
    return Text;
}

// Whether an edit setting Target to NewAmount among Lines can be taken up by the other
// unlocked rows without sub-lines, so that the rows still reach their total.
bool is_absorbable(const ProposalBudget& Budget, const BudgetLineRefs& Lines, const ProposalBudgetLine& Target,
                   double NewAmount, int Decimals) {
    const long long Difference =
        units_of(Target.Amount, Decimals) - units_of(std::max(0.0, round_amount(NewAmount, Decimals)), Decimals);
    long long Base = 0;
    int Others = 0;
    for (const ProposalBudgetLine* Line : Lines) {
        if (Line != &Target && !Line->IsLocked && !Budget.has_children(*Line)) {
            Base += units_of(Line->Amount, Decimals);
            ++Others;
        }
    }
    return Difference == 0 || (Others > 0 && Base + Difference >= 0 && (Base > 0 || Difference > 0));
}

}  // namespace

// Random budgets (tabs, sub-lines, locks, whole units and cents, templates) through random
// rescales and typed edits: no line is ever negative, and a tab that adds up to its total
// still does after a rescale, a template, or an edit the other rows can take up.
TEST(BudgetProperties, LinesStayNonNegativeAndBalancedTabsStayBalanced) {
    RandomBudgets Random(20261217);
    for (int Case = 0; Case < 3000; ++Case) {
        const int Decimals = Random.chance(0.5) ? 2 : 0;
        ProposalBudget Budget = random_budget(Random, Decimals);
        ASSERT_EQ(problems_of(Budget, Decimals), "") << "case " << Case << ": " << describe(Budget);
        for (int Step = 0; Step < 6; ++Step) {
            const ProposalBudget Before = Budget;
            const QStringList Tabs = Budget.section_tabs();
            const QString Tab = Tabs[static_cast<qsizetype>(Random.integer(0, Tabs.size() - 1))];
            const BudgetLineRefs TopLevel = Budget.top_level_lines(Tab);
            QList<bool> ShouldStayBalanced;
            for (const QString& Each : Tabs) {
                ShouldStayBalanced.append(is_balanced(Budget, Each, Decimals));
            }
            std::string Operation;
            const long long Kind = Random.integer(0, 9);
            if (Kind <= 2 || TopLevel.isEmpty()) {
                // A new total: near the old one, anywhere, or nothing at all.
                const long long OldUnits = units_of(Budget.TotalAmount, Decimals);
                const long long NewUnits = Random.chance(0.05)  ? 0
                                           : Random.chance(0.5) ? std::max(1LL, OldUnits + Random.integer(-5, 5))
                                                                : Random.total_units();
                Operation = "rescale to " + std::to_string(NewUnits);
                rescale_to_total(Budget, from_units(NewUnits, Decimals), Decimals);
                if (Before.TotalAmount <= 0.0 || NewUnits == 0) {
                    ShouldStayBalanced.fill(false);
                }
            } else if (Kind == 3) {
                const BudgetTemplate Template = Random.template_of_shares();
                Operation = "template";
                apply_template_to_budget(Budget, &Template, Decimals);
                const bool HasUnlocked = std::any_of(Template.Categories.cbegin(), Template.Categories.cend(),
                                                     [](const auto& Category) { return !Category.IsLocked; });
                ShouldStayBalanced = {Budget.TotalAmount > 0.0 && HasUnlocked};
            } else if (Kind == 4) {
                ProposalBudgetLine& Line = Random.pick(Budget.Lines);
                Operation = "lock toggled on line " + std::to_string(Line.LocalId);
                Line.IsLocked = !Line.IsLocked;
            } else if (Kind == 5) {
                Operation = "settle tab " + Tab.toStdString();
                settle_rounding(Budget, TopLevel, Budget.TotalAmount, Decimals);
                roll_up_parent_amounts(Budget);
            } else {
                // A typed amount or percentage: into a top-level row without sub-lines
                // against the total, or into a sub-line against its parent's amount.
                BudgetLineRefs Siblings = TopLevel;
                double Total = Budget.TotalAmount;
                bool IsRedistributed = true;
                BudgetLineRefs Parents;
                BudgetLineRefs Typeable;  // a row's own amount; a parent's is its sub-lines' sum
                for (ProposalBudgetLine* Line : TopLevel) {
                    (Budget.has_children(*Line) ? Parents : Typeable).append(Line);
                }
                if (!Parents.isEmpty() && (Typeable.isEmpty() || Random.chance(0.4))) {
                    const ProposalBudgetLine* Parent = Random.pick(Parents);
                    Siblings = Budget.children_of(*Parent);
                    Typeable = Siblings;
                    Total = Parent->Amount;
                    IsRedistributed = Random.chance(0.5);
                }
                ProposalBudgetLine& Target = *Random.pick(Typeable);
                const long long TotalUnits = std::max(1LL, units_of(Total, Decimals));
                double NewAmount = from_units(Random.integer(-TotalUnits / 10, TotalUnits * 11 / 10), Decimals);
                const bool ByPercent = Random.chance(0.3);
                double NewPercent = 0.0;
                if (ByPercent) {
                    NewPercent =
                        static_cast<double>(Random.integer(-50, 1100)) / 10.0 + (Random.chance(0.3) ? 0.04 : 0.0);
                    NewAmount = Total * std::max(0.0, round_amount(NewPercent, PERCENT_DECIMALS)) / 100.0;
                }
                Operation = std::string(ByPercent ? "percent " : "amount ") + std::to_string(NewAmount) +
                            " typed into line " + std::to_string(Target.LocalId) +
                            (IsRedistributed ? "" : " without redistribution");
                const bool IsAbsorbable =
                    IsRedistributed ? is_absorbable(Budget, Siblings, Target, NewAmount, Decimals)
                                    : units_of(Target.Amount, Decimals) ==
                                          units_of(std::max(0.0, round_amount(NewAmount, Decimals)), Decimals);
                try {
                    if (ByPercent) {
                        set_line_percent(Budget, Siblings, Target, NewPercent, Total, Decimals, IsRedistributed);
                    } else {
                        set_line_amount(Budget, Siblings, Target, NewAmount, Total, Decimals, IsRedistributed);
                    }
                    ASSERT_FALSE(Before.Lines[&Target - Budget.Lines.data()].IsLocked) << Operation;
                } catch (const LockedRowError&) {
                    ASSERT_EQ(Budget, Before) << "case " << Case << ": a refused edit changed the budget";
                }
                roll_up_parent_amounts(Budget);
                if (!IsAbsorbable) {
                    ShouldStayBalanced.fill(false);
                }
            }
            ASSERT_EQ(problems_of(Budget, Decimals), "")
                << "case " << Case << " step " << Step << " " << Operation << "\nbefore: " << describe(Before)
                << "\nafter:  " << describe(Budget);
            const QStringList TabsAfter = Budget.section_tabs();
            for (qsizetype Index = 0; Index < ShouldStayBalanced.size() && Index < TabsAfter.size(); ++Index) {
                ASSERT_TRUE(!ShouldStayBalanced[Index] || is_balanced(Budget, TabsAfter[Index], Decimals))
                    << "case " << Case << " step " << Step << " " << Operation << " tab "
                    << TabsAfter[Index].toStdString() << "\nbefore: " << describe(Before)
                    << "\nafter:  " << describe(Budget);
            }
        }
    }
}
