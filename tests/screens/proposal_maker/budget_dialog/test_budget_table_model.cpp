// One section tab's table over a shared budget: locks, names and display, amount and
// percentage edits within a row's family, rows added and removed, and tables of other tabs
// that stay right while the budget's lines move.
#include <gtest/gtest.h>

#include <QColor>
#include <QSignalSpy>
#include <QTableView>

#include "screens/proposal_maker/budget_dialog/budget_table_model.h"
#include "services/budget/budget_chart.h"
#include "tests/support/budget_records.h"
#include "tests/support/temp_home.h"

using namespace budget_dialog;

namespace {

// Adds nothing to the base fixture. Each test builds its own budget and lends it to one or more
// models, which edit it in place; that is why results are checked both through the model and
// directly in the budget. The budget is declared before the models so that it outlives them.
class BudgetTableModelTest : public TempHomeTest {};

ProposalBudget budget_of(double Total, const QList<ProposalBudgetLine>& Lines) {
    ProposalBudget Budget;
    Budget.TotalAmount = Total;
    Budget.Lines = Lines;
    // Parent amounts are worked out from their sub-categories here, so the cases can write 0.0 for
    // a parent. P with two sub-categories of 1000 starts at 2000.
    roll_up_parent_amounts(Budget);
    return Budget;
}

// Takes the line by value, so the lock is set on a copy that goes straight into the budget's list.
ProposalBudgetLine locked(ProposalBudgetLine Line) {
    Line.IsLocked = true;
    return Line;
}

// Reads the budget and not the model, so it shows what an edit really stored. The first match
// wins, so names must be unique within a test.
double amount_of(const ProposalBudget& Budget, const QString& Name) {
    for (const ProposalBudgetLine& Line : Budget.Lines) {
        if (Line.Name == Name) {
            return Line.Amount;
        }
    }
    ADD_FAILURE() << "no line " << Name.toStdString();
    // ADD_FAILURE lets the test run on, so a value is still needed; no expected amount is
    // negative, so -1 cannot pass as a match.
    return -1.0;
}

QStringList names_shown(const BudgetTableModel& Model) {
    QStringList Names;
    for (int Row = 0; Row < Model.rowCount(); ++Row) {
        // The display text carries the four-space indent of a sub-category, so a lookup of "B"
        // finds the category and "    C1" a sub-category.
        Names << Model.index(Row, COLUMN_CATEGORY).data().toString();
    }
    return Names;
}

}  // namespace

TEST_F(BudgetTableModelTest, LocksGovernEditsAndLockAllReportsEveryRow) {
    ProposalBudget Empty;
    BudgetTableModel EmptyModel(Empty, DEFAULT_SECTION_TAB, 2);
    QSignalSpy EmptyChanges(&EmptyModel, &BudgetTableModel::dataChanged);
    EXPECT_EQ(EmptyModel.rowCount(), 0);
    // An empty table does not count as all locked, although no unlocked row exists in it.
    EXPECT_FALSE(EmptyModel.are_all_locked());
    EmptyModel.set_all_locked(true);
    // With no rows there is no valid range to report, so locking all stays silent.
    EXPECT_EQ(EmptyChanges.count(), 0);

    ProposalBudget Budget =
        budget_of(1000.0, {locked(budget_line(1, QStringLiteral("Staff"), 600.0)),
                           budget_line(2, QStringLiteral("Travel"), 400.0),
                           locked(budget_line(3, QStringLiteral("Flights"), 400.0, 0.0, DEFAULT_SECTION_TAB, 2))});
    const ProposalBudget Before = Budget;
    BudgetTableModel Model(Budget, DEFAULT_SECTION_TAB, 2);
    EXPECT_FALSE(Model.are_all_locked());

    // Ticking one Lock cell reports that cell and moves no amount.
    QSignalSpy Changes(&Model, &BudgetTableModel::dataChanged);
    QSignalSpy Resets(&Model, &BudgetTableModel::modelReset);
    EXPECT_TRUE(Model.setData(Model.index(1, COLUMN_LOCK), Qt::Checked, Qt::CheckStateRole));
    // The signal's arguments are read next, so the test must stop if there is not exactly one.
    // Equal first and last indexes mean a range of one cell.
    ASSERT_EQ(Changes.count(), 1);
    EXPECT_EQ(Changes[0][0].toModelIndex(), Model.index(1, COLUMN_LOCK));
    EXPECT_EQ(Changes[0][1].toModelIndex(), Model.index(1, COLUMN_LOCK));
    EXPECT_TRUE(Model.are_all_locked());
    EXPECT_DOUBLE_EQ(amount_of(Budget, QStringLiteral("Travel")), 400.0);
    // Unlocking a sub-category is enough to end the all-locked state, so sub-categories count as
    // well as top-level rows.
    EXPECT_TRUE(Model.setData(Model.index(2, COLUMN_LOCK), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_FALSE(Model.are_all_locked());

    // A locked row: name editable, lock checkable, numbers fixed and refused when written.
    EXPECT_TRUE(Model.flags(Model.index(0, COLUMN_CATEGORY)) & Qt::ItemIsEditable);
    EXPECT_TRUE(Model.flags(Model.index(0, COLUMN_LOCK)) & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(Model.flags(Model.index(0, COLUMN_AMOUNT)) & Qt::ItemIsEditable);
    EXPECT_FALSE(Model.flags(Model.index(0, COLUMN_PERCENT)) & Qt::ItemIsEditable);
    EXPECT_EQ(Model.index(0, COLUMN_LOCK).data(Qt::ToolTipRole).toString(),
              QStringLiteral("A locked row keeps its amount when another row is edited"));
    QSignalSpy Rejected(&Model, &BudgetTableModel::EditRejected);
    // Cleared so that the later count covers the refused edit alone: a refusal must not reset the
    // rows.
    Resets.clear();
    // Without a role setData means Qt::EditRole. The refusal has three sides: false is returned,
    // the reason goes out once through EditRejected, and the stored amount stays at 600.
    EXPECT_FALSE(Model.setData(Model.index(0, COLUMN_AMOUNT), 900.0));
    ASSERT_EQ(Rejected.count(), 1);
    EXPECT_EQ(Rejected[0][0].toString(), QStringLiteral("This row is locked. Unlock it to change its amount."));
    EXPECT_EQ(Resets.count(), 0);
    EXPECT_DOUBLE_EQ(amount_of(Budget, QStringLiteral("Staff")), 600.0);

    // Lock all: one report over the Lock column.
    Changes.clear();
    Model.set_all_locked(true);
    EXPECT_TRUE(Model.are_all_locked());
    // Only Flights was unlocked at this point, yet the report is one range down to the last row,
    // not one signal for each changed cell.
    ASSERT_EQ(Changes.count(), 1);
    EXPECT_EQ(Changes[0][1].toModelIndex(), Model.index(2, COLUMN_LOCK));
    // Naming only the check-state role tells views that no text or number in the column changed.
    EXPECT_EQ(Changes[0][2].value<QList<int>>(), QList<int>{Qt::CheckStateRole});
    for (const ProposalBudgetLine& Line : Budget.Lines) {
        EXPECT_TRUE(Line.IsLocked);
    }
    // Locking changes flags in place and must neither add nor drop a line.
    EXPECT_EQ(Before.Lines.size(), Budget.Lines.size());
}

TEST_F(BudgetTableModelTest, NamesPercentagesAndSwatchesShowAsThePieColoursThem) {
    ProposalBudget Budget = budget_of(
        1000.0, {budget_line(1, QStringLiteral("Zero"), 0.0), budget_line(2, QStringLiteral("Staff"), 125.0, 12.5),
                 budget_line(3, QStringLiteral("Travel"), 70.0, 7.0),
                 budget_line(4, QStringLiteral("Flights"), 70.0, 7.0, DEFAULT_SECTION_TAB, 3)});
    BudgetTableModel Model(Budget, DEFAULT_SECTION_TAB, 2);
    EXPECT_EQ(names_shown(Model), (QStringList{QStringLiteral("Zero"), QStringLiteral("Staff"),
                                               QStringLiteral("Travel"), QStringLiteral("    Flights")}));
    // The indent belongs to the display role; the editor gets the bare name.
    EXPECT_EQ(Model.index(3, COLUMN_CATEGORY).data(Qt::EditRole).toString(), QStringLiteral("Flights"));
    // Percentages are shown with one decimal even when it is 0, so 7 reads "7.0".
    EXPECT_EQ(Model.index(1, COLUMN_PERCENT).data().toString(), QStringLiteral("12.5"));
    EXPECT_EQ(Model.index(2, COLUMN_PERCENT).data().toString(), QStringLiteral("7.0"));
    EXPECT_EQ(Model.headerData(COLUMN_PERCENT, Qt::Horizontal).toString(), QStringLiteral("%"));

    // A category at 0 takes no colour, so the next ones keep their slices' colours.
    EXPECT_FALSE(Model.index(0, COLUMN_CATEGORY).data(Qt::DecorationRole).isValid());
    // The colour number counts top-level rows with an amount above 0, not table rows: Staff is row
    // 1 but takes colour 0, and Travel takes colour 1. A sub-category has no slice of its own and
    // so no swatch.
    EXPECT_EQ(Model.index(1, COLUMN_CATEGORY).data(Qt::DecorationRole).value<QColor>(), QColor(slice_color_for(0)));
    EXPECT_EQ(Model.index(2, COLUMN_CATEGORY).data(Qt::DecorationRole).value<QColor>(), QColor(slice_color_for(1)));
    EXPECT_FALSE(Model.index(3, COLUMN_CATEGORY).data(Qt::DecorationRole).isValid());

    // A parent's numbers follow its sub-categories; a plain category's are editable.
    EXPECT_FALSE(Model.flags(Model.index(2, COLUMN_AMOUNT)) & Qt::ItemIsEditable);
    EXPECT_TRUE(Model.flags(Model.index(1, COLUMN_AMOUNT)) & Qt::ItemIsEditable);

    // Names: white space only is refused silently; spaces around are dropped.
    QSignalSpy Changes(&Model, &BudgetTableModel::dataChanged);
    EXPECT_FALSE(Model.setData(Model.index(1, COLUMN_CATEGORY), QStringLiteral("   ")));
    EXPECT_EQ(Changes.count(), 0);
    // The accepted name is stored trimmed, so "  People " becomes "People".
    EXPECT_TRUE(Model.setData(Model.index(1, COLUMN_CATEGORY), QStringLiteral("  People ")));
    EXPECT_EQ(Model.line_at(1)->Name, QStringLiteral("People"));

    // Values that are no number, and roles or columns that hold none, change nothing.
    const ProposalBudget Before = Budget;
    EXPECT_FALSE(Model.setData(Model.index(1, COLUMN_AMOUNT), QStringLiteral("lots")));
    // NaN is a valid double and passes a conversion check that stops "lots", so it has to be
    // refused separately.
    EXPECT_FALSE(Model.setData(Model.index(1, COLUMN_AMOUNT), std::numeric_limits<double>::quiet_NaN()));
    // The Lock column takes a check state under its own role; a number under the edit role means
    // nothing there.
    EXPECT_FALSE(Model.setData(Model.index(1, COLUMN_LOCK), 5.0));
    EXPECT_FALSE(Model.setData(Model.index(1, COLUMN_AMOUNT), 5.0, Qt::DisplayRole));
    EXPECT_FALSE(Model.setData(QModelIndex(), 5.0));
    EXPECT_EQ(Budget, Before);
}

TEST_F(BudgetTableModelTest, AmountEditsStayInsideTheRowsFamily) {
    struct Case {
        const char* Name;
        QList<ProposalBudgetLine> Lines;
        // The bare name, without the indent that the table shows for a sub-category.
        QString Edited;
        int Column;
        double Value;
        QList<std::pair<QString, double>> Expected;
        // Whether the tab still adds up to the grant total after the edit.
        bool IsBalanced;
    };
    const QString Tab = DEFAULT_SECTION_TAB;
    // Raising A from 5000 to 6000 takes 1000 from B and C in the ratio 3000 to 2000: 600 and 400,
    // leaving 2400 and 1600. Typing 60 percent means 60% of 10000 and gives the same result. With
    // both siblings locked nobody can give way, so the tab ends at 11000 and is not balanced. In
    // the last case A alone absorbs the 2000; a share given to B would be overwritten by the sum
    // of B1 and B2, leaving the tab over the total.
    const QList<Case> Cases{
        {"the difference moves to the unlocked rows in proportion",
         {budget_line(1, QStringLiteral("A"), 5000.0), budget_line(2, QStringLiteral("B"), 3000.0),
          budget_line(3, QStringLiteral("C"), 2000.0)},
         QStringLiteral("A"),
         COLUMN_AMOUNT,
         6000.0,
         {{QStringLiteral("A"), 6000.0}, {QStringLiteral("B"), 2400.0}, {QStringLiteral("C"), 1600.0}},
         true},
        {"a percentage is a share of the grant total",
         {budget_line(1, QStringLiteral("A"), 5000.0), budget_line(2, QStringLiteral("B"), 3000.0),
          budget_line(3, QStringLiteral("C"), 2000.0)},
         QStringLiteral("A"),
         COLUMN_PERCENT,
         60.0,
         {{QStringLiteral("A"), 6000.0}, {QStringLiteral("B"), 2400.0}, {QStringLiteral("C"), 1600.0}},
         true},
        {"locked siblings never move",
         {budget_line(1, QStringLiteral("A"), 1000.0), locked(budget_line(2, QStringLiteral("B"), 5000.0)),
          locked(budget_line(3, QStringLiteral("C"), 4000.0))},
         QStringLiteral("A"),
         COLUMN_AMOUNT,
         2000.0,
         {{QStringLiteral("A"), 2000.0}, {QStringLiteral("B"), 5000.0}, {QStringLiteral("C"), 4000.0}},
         false},
        {"a sub-category moves only its parent",
         {budget_line(1, QStringLiteral("P"), 0.0), budget_line(2, QStringLiteral("P1"), 1000.0, 0.0, Tab, 1),
          budget_line(3, QStringLiteral("P2"), 1000.0, 0.0, Tab, 1), budget_line(4, QStringLiteral("Q"), 8000.0)},
         QStringLiteral("P1"),
         COLUMN_AMOUNT,
         1500.0,
         {{QStringLiteral("P1"), 1500.0},
          {QStringLiteral("P2"), 1000.0},
          {QStringLiteral("P"), 2500.0},
          {QStringLiteral("Q"), 8000.0}},
         false},
        {"a sub-category's percentage is a share of the grant total",
         {budget_line(1, QStringLiteral("P"), 0.0), budget_line(2, QStringLiteral("P1"), 1000.0, 0.0, Tab, 1),
          budget_line(3, QStringLiteral("P2"), 1000.0, 0.0, Tab, 1)},
         QStringLiteral("P1"),
         COLUMN_PERCENT,
         20.0,
         {{QStringLiteral("P1"), 2000.0}, {QStringLiteral("P2"), 1000.0}, {QStringLiteral("P"), 3000.0}},
         false},
        // A parent takes no share of the difference, so nothing is lost to the roll-up.
        {"a parent among the siblings takes no share",
         {budget_line(1, QStringLiteral("A"), 4000.0), budget_line(2, QStringLiteral("B"), 0.0),
          budget_line(3, QStringLiteral("B1"), 2000.0, 0.0, Tab, 2),
          budget_line(4, QStringLiteral("B2"), 2000.0, 0.0, Tab, 2), budget_line(5, QStringLiteral("C"), 2000.0)},
         QStringLiteral("C"),
         COLUMN_AMOUNT,
         4000.0,
         {{QStringLiteral("A"), 2000.0}, {QStringLiteral("B"), 4000.0}, {QStringLiteral("C"), 4000.0}},
         true},
    };
    for (const Case& Each : Cases) {
        SCOPED_TRACE(Each.Name);
        ProposalBudget Budget = budget_of(10000.0, Each.Lines);
        BudgetTableModel Model(Budget, DEFAULT_SECTION_TAB, 2);
        QSignalSpy Resets(&Model, &BudgetTableModel::modelReset);
        QSignalSpy Changed(&Model, &BudgetTableModel::dataChanged);
        // The pattern allows for the indent and is anchored at both ends, so "P" cannot match
        // "P1". A name that is not found gives -1, which the next assertion stops before it is
        // used as a row.
        const int Row = static_cast<int>(names_shown(Model).indexOf(
            QRegularExpression(QStringLiteral("^ *") + QRegularExpression::escape(Each.Edited) + QStringLiteral("$"))));
        ASSERT_GE(Row, 0);
        EXPECT_TRUE(Model.setData(Model.index(Row, Each.Column), Each.Value));
        // The rows stay (a reset would take an open cell editor away); every number is new.
        EXPECT_EQ(Resets.count(), 0);
        // One edit can move siblings, a parent and their percentages, so a single signal spans the
        // table from its first cell to its last.
        ASSERT_EQ(Changed.count(), 1);
        EXPECT_EQ(Changed.at(0).at(0).toModelIndex(), Model.index(0, 0));
        EXPECT_EQ(Changed.at(0).at(1).toModelIndex(), Model.index(Model.rowCount() - 1, Model.columnCount() - 1));
        for (const auto& [Name, Amount] : Each.Expected) {
            EXPECT_DOUBLE_EQ(amount_of(Budget, Name), Amount) << Name.toStdString();
        }
        EXPECT_EQ(Budget.is_fully_allocated(DEFAULT_SECTION_TAB), Each.IsBalanced);
    }
}

TEST_F(BudgetTableModelTest, RowsAreAddedUnderTheirCategoryAndRemovedWithTheirSubCategories) {
    const QString Tab = DEFAULT_SECTION_TAB;
    // The rows start as A, B, B1, B2, C, C1, numbered 0 to 5. B and C are written as 0 and become
    // 3000 and 2000 through the roll-up.
    ProposalBudget Budget = budget_of(
        10000.0, {budget_line(1, QStringLiteral("A"), 5000.0), budget_line(2, QStringLiteral("B"), 0.0),
                  budget_line(3, QStringLiteral("B1"), 1000.0, 0.0, Tab, 2),
                  budget_line(4, QStringLiteral("B2"), 2000.0, 0.0, Tab, 2), budget_line(5, QStringLiteral("C"), 0.0),
                  budget_line(6, QStringLiteral("C1"), 2000.0, 0.0, Tab, 5)});
    BudgetTableModel Model(Budget, Tab, 2);
    // Rows just outside the range on either side give a null line instead of a bad access.
    EXPECT_EQ(Model.line_at(-1), nullptr);
    EXPECT_EQ(Model.line_at(Model.rowCount()), nullptr);
    // Row -1, as when nothing is selected, adds nothing and returns -1.
    EXPECT_EQ(Model.add_subcategory(-1), -1);
    EXPECT_EQ(Budget.Lines.size(), 6);

    // On a sub-category's row the new row joins that row's category, as its last row.
    const int Added = Model.add_subcategory(2);
    EXPECT_EQ(Added, 4);
    EXPECT_EQ(Model.line_at(Added)->Name, QStringLiteral("New sub-category"));
    EXPECT_EQ(Model.line_at(Added)->ParentLocalId, 2);

    // The first sub-category of a category of 5,000 brings it to 0.
    const int First = Model.add_subcategory(0);
    EXPECT_EQ(First, 1);
    EXPECT_DOUBLE_EQ(amount_of(Budget, QStringLiteral("A")), 0.0);
    EXPECT_EQ(Model.index(0, COLUMN_PERCENT).data().toString(), QStringLiteral("0.0"));

    // A new category is the tab's last row and counts every line before it.
    const qsizetype LinesBefore = Budget.Lines.size();
    const int Category = Model.add_category();
    EXPECT_EQ(Category, Model.rowCount() - 1);
    EXPECT_EQ(Model.line_at(Category)->Name, QStringLiteral("New category"));
    EXPECT_EQ(Model.line_at(Category)->SortOrder, LinesBefore);

    // Removing B takes its three sub-categories; nothing grows.
    const int BRow = static_cast<int>(names_shown(Model).indexOf(QStringLiteral("B")));
    EXPECT_TRUE(Model.remove_row(BRow));
    // B and its three sub-categories make four lines: 8 + 1 - 4 leaves 5.
    EXPECT_EQ(Budget.Lines.size(), LinesBefore + 1 - 4);
    // The 3000 that B held becomes unallocated and is not spread over the rows that stay.
    EXPECT_DOUBLE_EQ(amount_of(Budget, QStringLiteral("C")), 2000.0);
    EXPECT_FALSE(Model.remove_row(99));

    // Removing C's only sub-category leaves C at its amount and editable again.
    const int C1Row = static_cast<int>(names_shown(Model).indexOf(QStringLiteral("    C1")));
    EXPECT_TRUE(Model.remove_row(C1Row));
    const int CRow = static_cast<int>(names_shown(Model).indexOf(QStringLiteral("C")));
    // The reverse of adding a first sub-category: C keeps the last sum it had, 2000, as an amount
    // of its own.
    EXPECT_DOUBLE_EQ(Model.line_at(CRow)->Amount, 2000.0);
    EXPECT_TRUE(Model.flags(Model.index(CRow, COLUMN_AMOUNT)) & Qt::ItemIsEditable);
}

TEST_F(BudgetTableModelTest, AnotherTabsTableStaysRightWhileTheLinesMove) {
    // Both tabs live in one list of lines, and each model shows the lines of its own tab. Row 1 of
    // the second table is therefore the third line of the budget.
    ProposalBudget Budget =
        budget_of(1000.0, {budget_line(1, QStringLiteral("Year one staff"), 100.0, 0.0, QStringLiteral("Year 1")),
                           budget_line(2, QStringLiteral("Year two staff"), 200.0, 0.0, QStringLiteral("Year 2")),
                           budget_line(3, QStringLiteral("Year two travel"), 300.0, 0.0, QStringLiteral("Year 2"))});
    BudgetTableModel First(Budget, QStringLiteral("Year 1"), 2);
    BudgetTableModel Second(Budget, QStringLiteral("Year 2"), 2);
    QTableView View;
    // An attached view keeps asking the second model for data, while the list is changed through
    // the first model.
    View.setModel(&Second);
    View.resize(400, 300);
    View.show();
    // Growing the list can move its storage, so a model must not hold on to pointers to lines
    // between calls. A hundred additions make such a move practically certain.
    for (int Count = 0; Count < 100; ++Count) {
        First.add_category();
    }
    // The second tab's view paints and edits its own lines after the list grew.
    EXPECT_FALSE(View.grab().isNull());
    EXPECT_EQ(names_shown(Second), (QStringList{QStringLiteral("Year two staff"), QStringLiteral("Year two travel")}));
    EXPECT_TRUE(Second.setData(Second.index(1, COLUMN_AMOUNT), 350.0));
    // The edit must reach the second tab's own line by its place in the shared list, not by its
    // row number.
    EXPECT_DOUBLE_EQ(amount_of(Budget, QStringLiteral("Year two travel")), 350.0);
    // Half the total is unallocated on this tab: the other row stays as typed.
    EXPECT_DOUBLE_EQ(amount_of(Budget, QStringLiteral("Year two staff")), 200.0);
    EXPECT_EQ(First.rowCount(), 101);
    // A set drops duplicates, so equal sizes prove that all 103 lines have different ids.
    // Sub-categories find their parent by this id, so a repeated one would mix up families.
    QSet<qint64> Ids;
    for (const ProposalBudgetLine& Line : Budget.Lines) {
        Ids.insert(Line.LocalId);
    }
    EXPECT_EQ(Ids.size(), Budget.Lines.size());
}
