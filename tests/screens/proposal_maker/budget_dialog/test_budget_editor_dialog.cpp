// The Budget Editor as a writer uses it: section tabs and "Lock all", the template
// question, the Total box's live re-allocation, row actions with their hints, the summary
// and caption, and the window's size remembered between openings.
#include <gtest/gtest.h>

#include <algorithm>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include "platform/locale/locale_service.h"
#include "screens/proposal_maker/budget_dialog/budget_editor_dialog.h"
#include "screens/proposal_maker/budget_dialog/budget_pie_chart.h"
#include "screens/proposal_maker/budget_dialog/budget_table_model.h"
#include "tests/support/budget_editor_dialog_probe.h"
#include "tests/support/budget_records.h"
#include "tests/support/destroy_while_typing.h"
#include "tests/support/large_text.h"
#include "tests/support/qt_message_capture.h"
#include "tests/support/temp_home.h"
#include "widgets/dialogs.h"

using namespace budget_dialog;

namespace {

// The dialog works directly on _budget, so the tests change things through the dialog and read the
// outcome from _budget. Each test fills _budget first and then calls open().
class BudgetEditorDialogTest : public TempHomeTest {
protected:
    void TearDown() override {
        // The dialog still refers to _budget and to the temporary home, so it goes before either
        // of them.
        _dialog.reset();
        TempHomeTest::TearDown();
    }

    // Opens a fresh dialog over _budget as it stands. The new dialog is built before the
    // assignment destroys the one from an earlier call, so anything handed from one opening to the
    // next must be stored before the old one's destructor runs.
    BudgetEditorDialog* open(const QList<BudgetTemplate>& Templates = {}, int Decimals = 2) {
        _dialog = std::make_unique<BudgetEditorDialog>(_budget, Templates, Decimals);
        _dialog->show();
        _dialog->activateWindow();
        // Focus and key events depend on an active window, so a test must not go on typing before
        // this.
        EXPECT_TRUE(QTest::qWaitForWindowActive(_dialog.get()));
        return _dialog.get();
    }

    // Types into the Total box as a person would, after clicking into it.
    void type_total(const QString& Text) {
        // Taking the focus makes the box show its plain total and select it, so the first keys
        // replace the old number. While the box keeps the focus, further calls add to what was
        // typed: "5", "0" and "00" give 5000. An empty Text only moves the focus.
        if (!BudgetEditorDialogProbe::total_input(*_dialog)->hasFocus()) {
            BudgetEditorDialogProbe::total_input(*_dialog)->setFocus();
            QApplication::processEvents();
        }
        QTest::keyClicks(BudgetEditorDialogProbe::total_input(*_dialog), Text);
    }

    // Expected texts are built with the same service the dialog's amounts are compared against, so
    // they hold in whatever locale the tests run.
    static QString money(double Amount) { return LocaleService::instance().format_currency(Amount); }

    // Declared before _dialog, so it outlives the dialog that refers to it.
    ProposalBudget _budget;
    std::unique_ptr<BudgetEditorDialog> _dialog;
};

// A line with a share of 0 %; a test that cares about the share sets it afterwards. Parent is the
// id of the category a sub-category belongs to, and 0 means the line is a category itself, so ids
// start at 1.
ProposalBudgetLine line(qint64 Id, const QString& Name, double Amount, const QString& Tab = DEFAULT_SECTION_TAB,
                        bool IsLocked = false, qint64 Parent = 0) {
    ProposalBudgetLine Line = budget_line(Id, Name, Amount, 0.0, Tab, Parent);
    Line.IsLocked = IsLocked;
    return Line;
}

// Parent lines can be given with an amount of 0: the roll-up at the end fills them from their
// sub-categories, so 1,333.33 and 666.67 under one parent make it 2,000.
ProposalBudget budget_of(double Total, const QList<ProposalBudgetLine>& Lines, const QString& Source = QString()) {
    ProposalBudget Budget;
    Budget.TotalAmount = Total;
    Budget.Lines = Lines;
    Budget.SourceTemplateName = Source;
    roll_up_parent_amounts(Budget);
    return Budget;
}

// Shares lists category names with their percentages; the sort order counts up from 0 in the order
// given.
BudgetTemplate named_template(qint64 Id, const QString& Name, const QList<std::pair<QString, double>>& Shares) {
    BudgetTemplate Template;
    Template.Id = Id;
    Template.Name = Name;
    int Order = 0;
    for (const auto& [Category, Percent] : Shares) {
        BudgetTemplateCategory Row;
        Row.Name = Category;
        Row.DefaultPercent = Percent;
        Row.SortOrder = Order++;
        Template.Categories.append(Row);
    }
    return Template;
}

// Amount and share of each line in order, so that two budgets can be compared by their numbers
// alone.
QList<std::pair<double, double>> numbers(const ProposalBudget& Budget) {
    QList<std::pair<double, double>> Numbers;
    for (const ProposalBudgetLine& Line : Budget.Lines) {
        Numbers.append({Line.Amount, Line.Percent});
    }
    return Numbers;
}

}  // namespace

TEST_F(BudgetEditorDialogTest, SectionTabsFollowTheLinesAndLockAllBelongsToItsOwnTab) {
    open();
    EXPECT_EQ(_dialog->windowTitle(), QStringLiteral("Budget Editor"));
    // A budget without lines still gets one tab under the default name. The tab bar is hidden
    // while there is nothing to choose between, and "Lock all" is disabled as there is no row to
    // lock.
    ASSERT_EQ(BudgetEditorDialogProbe::tabs(*_dialog)->count(), 1);
    EXPECT_EQ(BudgetEditorDialogProbe::tabs(*_dialog)->tabText(0), QStringLiteral("Budget"));
    EXPECT_FALSE(BudgetEditorDialogProbe::tabs(*_dialog)->tabBar()->isVisible());
    EXPECT_FALSE(BudgetEditorDialogProbe::current_lock_all_toggle(*_dialog)->isChecked());
    EXPECT_FALSE(BudgetEditorDialogProbe::current_lock_all_toggle(*_dialog)->isEnabled());

    // Tabs come in the order their names first appear in the lines, not sorted: "Year 2" is met
    // first and so stands before "Year 1". Both of its lines are locked, so its tick starts set.
    _budget = budget_of(1000.0, {line(1, QStringLiteral("Staff"), 100.0, QStringLiteral("Year 2"), true),
                                 line(2, QStringLiteral("Rent"), 100.0, QStringLiteral("Year 1")),
                                 line(3, QStringLiteral("Travel"), 100.0, QStringLiteral("Year 2"), true)});
    open();
    ASSERT_EQ(BudgetEditorDialogProbe::tabs(*_dialog)->count(), 2);
    EXPECT_EQ(BudgetEditorDialogProbe::tabs(*_dialog)->tabText(0), QStringLiteral("Year 2"));
    EXPECT_EQ(BudgetEditorDialogProbe::tabs(*_dialog)->tabText(1), QStringLiteral("Year 1"));
    EXPECT_TRUE(BudgetEditorDialogProbe::tabs(*_dialog)->tabBar()->isVisible());
    EXPECT_EQ(BudgetEditorDialogProbe::tabs(*_dialog)->currentIndex(), 0);
    // The probe answers for the tab shown at the moment, so each tab's box is fetched while that
    // tab is current and the pointer kept for later checks.
    QCheckBox* YearTwoLock = BudgetEditorDialogProbe::current_lock_all_toggle(*_dialog);
    EXPECT_TRUE(YearTwoLock->isChecked());

    BudgetEditorDialogProbe::tabs(*_dialog)->setCurrentIndex(1);
    QCheckBox* YearOneLock = BudgetEditorDialogProbe::current_lock_all_toggle(*_dialog);
    EXPECT_FALSE(YearOneLock->isChecked());
    // The click lands near the left edge, on the tick itself, since the box may be wider than its
    // tick and label.
    QTest::mouseClick(YearOneLock, Qt::LeftButton, {}, QPoint(4, YearOneLock->height() / 2));
    // Rent, the only line of "Year 1", is the second line of the budget.
    EXPECT_TRUE(_budget.Lines[1].IsLocked);
    EXPECT_TRUE(YearOneLock->isChecked());

    // Unlocking one row of a tab clears its tick; locking it again sets it.
    BudgetEditorDialogProbe::tabs(*_dialog)->setCurrentIndex(0);
    // Rows are counted within the tab: row 1 of "Year 2" is Travel, although Travel is the third
    // line of the budget.
    BudgetTableModel* YearTwo = BudgetEditorDialogProbe::current_model(*_dialog);
    YearTwo->setData(YearTwo->index(1, COLUMN_LOCK), Qt::Unchecked, Qt::CheckStateRole);
    EXPECT_FALSE(YearTwoLock->isChecked());
    YearTwo->setData(YearTwo->index(1, COLUMN_LOCK), Qt::Checked, Qt::CheckStateRole);
    EXPECT_TRUE(YearTwoLock->isChecked());
}

TEST_F(BudgetEditorDialogTest, ATemplateReplacesHandEditedRowsOnlyAfterYes) {
    // The combo puts "None" at index 0, so "Core" is at index 1 and "Lean" at index 2.
    const QList<BudgetTemplate> Templates{
        named_template(1, QStringLiteral("Core"), {{QStringLiteral("Staff"), 60.0}, {QStringLiteral("Travel"), 40.0}}),
        named_template(2, QStringLiteral("Lean"), {{QStringLiteral("Staff"), 100.0}})};
    // Seeded from "Lean", then changed by hand: the row no longer matches its share.
    _budget = budget_of(1000.0, {line(1, QStringLiteral("Mine"), 700.0)}, QStringLiteral("Lean"));
    // The row carries Lean's share of 100 % while its amount is 700 of 1,000, which is what a
    // change by hand leaves behind.
    _budget.Lines[0].Percent = 100.0;
    open(Templates);
    EXPECT_EQ(BudgetEditorDialogProbe::template_combo(*_dialog)->currentIndex(), 2);
    EXPECT_EQ(BudgetEditorDialogProbe::template_combo(*_dialog)->itemText(0), QStringLiteral("\u2014 None \u2014"));
    // A full copy, so that Cancel can be shown to leave every field alone and not just the
    // amounts.
    const ProposalBudget Before = _budget;

    int Asked = 0;
    // The handler below holds this and Asked by reference, so setting a new Answer later changes
    // the reply to the next question without installing another handler.
    QMessageBox::StandardButton Answer = QMessageBox::Cancel;
    DialogHandlers Handlers;
    // Answers in place of a person when a dialog is run. The cast to a reference throws if
    // anything but a message box turns up, so a different dialog fails the test instead of being
    // answered by mistake.
    Handlers.Exec = [&](QDialog& Dialog) {
        auto& Box = dynamic_cast<QMessageBox&>(Dialog);
        ++Asked;
        EXPECT_EQ(Box.windowTitle(), QStringLiteral("Apply template?"));
        EXPECT_EQ(Box.text(), QStringLiteral("Applying a template replaces the current budget."));
        // With Cancel as the default button, an unthinking Enter keeps the budget.
        EXPECT_EQ(Box.defaultButton(), Box.button(QMessageBox::Cancel));
        return static_cast<int>(Answer);
    };
    const ScopedDialogHandlers Scope(Handlers);

    // Setting the index from code does not make a combo box emit activated, so the slot is called
    // by hand with the same index.
    BudgetEditorDialogProbe::template_combo(*_dialog)->setCurrentIndex(1);
    BudgetEditorDialogProbe::on_template_activated(*_dialog, 1);
    EXPECT_EQ(Asked, 1);
    EXPECT_EQ(BudgetEditorDialogProbe::template_combo(*_dialog)->currentIndex(),
              2);  // back on the budget's own template
    EXPECT_EQ(_budget, Before);

    Answer = QMessageBox::Yes;
    BudgetEditorDialogProbe::on_template_activated(*_dialog, 1);
    EXPECT_EQ(Asked, 2);
    EXPECT_EQ(_budget.SourceTemplateName, QStringLiteral("Core"));
    ASSERT_EQ(_budget.Lines.size(), 2);
    // Core gives Staff 60 % of the 1,000 total, which stays as it was: 600.
    EXPECT_DOUBLE_EQ(_budget.Lines[0].Amount, 600.0);
    EXPECT_EQ(BudgetEditorDialogProbe::current_model(*_dialog)->rowCount(), 2);

    // Rows that still match their template ask nothing; "— None —" empties the budget.
    BudgetEditorDialogProbe::on_template_activated(*_dialog, 0);
    // Still two: the rows just came from Core unchanged, so nothing made by hand would be lost.
    EXPECT_EQ(Asked, 2);
    EXPECT_TRUE(_budget.Lines.isEmpty());
    EXPECT_TRUE(_budget.SourceTemplateName.isEmpty());
    // Emptying the rows leaves the total grant in place.
    EXPECT_DOUBLE_EQ(_budget.TotalAmount, 1000.0);
}

TEST_F(BudgetEditorDialogTest, LiveReallocationAlwaysStartsFromTheFirstKeystroke) {
    const QString Tab = DEFAULT_SECTION_TAB;
    _budget =
        budget_of(3000.0, {line(1, QStringLiteral("Staff"), 1000.0, Tab, true), line(2, QStringLiteral("Travel"), 0.0),
                           line(3, QStringLiteral("Flights"), 1333.33, Tab, false, 2),
                           line(4, QStringLiteral("Hotels"), 666.67, Tab, false, 2)});
    // The expected outcome is worked out in one step from 3,000 to 5,000. Going through the totals
    // typed on the way would carry their rounding along: at a total of 5 the locked 1,000 becomes
    // 1.67, and 1.67 scaled up to 5,000 gives 1,670 instead of 1,666.67.
    ProposalBudget Once = _budget;
    rescale_to_total(Once, 5000.0, 2);
    open();

    // On focus the box holds the plain total, ready to be typed over.
    type_total(QString());
    EXPECT_EQ(BudgetEditorDialogProbe::total_input(*_dialog)->text(), QStringLiteral("3000"));
    // Waited for rather than checked at once, because the selection may only be in place after
    // further events.
    QTRY_VERIFY_WITH_TIMEOUT(BudgetEditorDialogProbe::total_input(*_dialog)->selectedText() == QStringLiteral("3000"),
                             5000);
    // The keys add up in the box to 5, 50 and 5000. Each total is waited for before the next keys,
    // so the rows really do pass through the small totals where rounding bites.
    for (const auto& [Keys, Total] : {std::pair{QStringLiteral("5"), 5.0}, std::pair{QStringLiteral("0"), 50.0},
                                      std::pair{QStringLiteral("00"), 5000.0}}) {
        type_total(Keys);
        QTRY_COMPARE_WITH_TIMEOUT(_budget.TotalAmount, Total, 5000);
    }
    // Compared exactly: after three live steps the numbers have to equal those of the single step.
    EXPECT_EQ(numbers(_budget), numbers(Once));
    EXPECT_DOUBLE_EQ(_budget.Lines[0].Amount, 1666.67);  // the locked row keeps its share

    // Enter commits and keeps the dialog open, the plain total selected.
    QTest::keyClick(BudgetEditorDialogProbe::total_input(*_dialog), Qt::Key_Return);
    // Return must not reach a default button and close the dialog, as it would by Qt's usual
    // handling of the key.
    EXPECT_TRUE(_dialog->isVisible());
    EXPECT_EQ(_dialog->result(), 0);
    EXPECT_FALSE(BudgetEditorDialogProbe::is_total_edit_under_way(*_dialog));
    EXPECT_EQ(BudgetEditorDialogProbe::total_input(*_dialog)->text(), QStringLiteral("5000"));
    EXPECT_EQ(BudgetEditorDialogProbe::total_input(*_dialog)->selectedText(), QStringLiteral("5000"));

    // An emptied box put back: the total and every row as before the edit.
    const ProposalBudget Committed = _budget;
    // Enter left "5000" selected, so these digits replace it and a new edit starts from the
    // committed numbers.
    type_total(QStringLiteral("9000"));
    QTRY_COMPARE_WITH_TIMEOUT(_budget.TotalAmount, 9000.0, 5000);
    BudgetEditorDialogProbe::total_input(*_dialog)->selectAll();
    QTest::keyClick(BudgetEditorDialogProbe::total_input(*_dialog), Qt::Key_Backspace);
    QTest::keyClick(BudgetEditorDialogProbe::total_input(*_dialog), Qt::Key_Return);
    // The whole budget is compared. Scaling back from 9,000 to 5,000 could leave amounts a cent
    // off, so the rows have to come from those kept at the start of the edit.
    EXPECT_EQ(_budget, Committed);
    EXPECT_EQ(BudgetEditorDialogProbe::total_input(*_dialog)->text(), QStringLiteral("5000"));
}

TEST_F(BudgetEditorDialogTest, AThreeDecimalTotalIsReadWithItsDecimals) {
    _budget = budget_of(1000.0, {line(1, QStringLiteral("Staff"), 1000.0)});
    // The last argument is the number of decimals in the currency.
    open({}, 3);
    type_total(QString());
    // Selected explicitly, so the typed number replaces the old total whether or not the box has
    // made its own selection yet.
    BudgetEditorDialogProbe::total_input(*_dialog)->selectAll();
    type_total(QStringLiteral("1234.567"));
    QTest::keyClick(BudgetEditorDialogProbe::total_input(*_dialog), Qt::Key_Return);
    EXPECT_DOUBLE_EQ(_budget.TotalAmount, 1234.567);
    // The only row holds the whole total and follows it to the third decimal; with two decimals it
    // would be 1,234.57.
    EXPECT_DOUBLE_EQ(_budget.Lines[0].Amount, 1234.567);
    EXPECT_EQ(BudgetEditorDialogProbe::total_input(*_dialog)->text(), QStringLiteral("1234.567"));
}

TEST_F(BudgetEditorDialogTest, RowsAddedOrRemovedDuringATotalEditKeepTheirOwnNumbers) {
    _budget = budget_of(1000.0, {line(1, QStringLiteral("Staff"), 600.0), line(2, QStringLiteral("Rent"), 400.0)});
    open();
    type_total(QStringLiteral("2"));  // the anchor: 1,000 with Staff 600 and Rent 400
    ASSERT_TRUE(BudgetEditorDialogProbe::is_total_edit_under_way(*_dialog));

    // Remove Rent, the line with the largest id, then add a row: it draws a new id.
    BudgetEditorDialogProbe::current_view(*_dialog)->setCurrentIndex(
        BudgetEditorDialogProbe::current_model(*_dialog)->index(1, COLUMN_AMOUNT));
    BudgetEditorDialogProbe::on_remove_row(*_dialog);
    // Added through the table itself: the "+ Add category" button hands the keys to the new
    // row's name, which ends the total edit (its own test is below).
    BudgetEditorDialogProbe::current_model(*_dialog)->add_category();
    ASSERT_EQ(_budget.Lines.size(), 2);
    // Rent had id 2 and is gone, yet the new row gets 3. Were 2 handed out again, the new row
    // would be taken for Rent in the numbers kept at the start of the edit and scaled from Rent's
    // 400.
    EXPECT_EQ(_budget.Lines[1].LocalId, 3);
    BudgetTableModel* Model = BudgetEditorDialogProbe::current_model(*_dialog);
    ASSERT_TRUE(Model->setData(Model->index(1, COLUMN_AMOUNT), 100.0));
    // Read back instead of taken as 100, so the check below follows whatever amount the budget
    // really holds after the write.
    const double NewRowAmount = _budget.Lines[1].Amount;

    // The box still has the focus, so the zeros join the 2 to make 2000, twice the 1,000 the edit
    // began with. Rows present at the start double from their kept amounts, and the added row
    // doubles from its own.
    type_total(QStringLiteral("000"));
    QTRY_COMPARE_WITH_TIMEOUT(_budget.TotalAmount, 2000.0, 5000);
    EXPECT_DOUBLE_EQ(_budget.Lines[0].Amount, 1200.0);            // Staff from its anchored 600
    EXPECT_DOUBLE_EQ(_budget.Lines[1].Amount, NewRowAmount * 2);  // the new row from its own amount
}

TEST_F(BudgetEditorDialogTest, TheSummaryAndCaptionTellTheAllocationOfTheCurrentTab) {
    struct Case {
        const char* Name;
        double Total;
        QList<double> Amounts;
        QString Footer;
        QString Caption;
        QString ColorKey;
    };
    // The tolerance decides the state while the percentages are merely rounded for display.
    // 999.996 is 0.004 short of 1,000 and counts as balanced; 999.99 is 0.01 short and does not,
    // although both read 100.0%. Likewise 1,000.30 is 100.03 % and shows "Over-allocated by 0.0%",
    // yet it takes the warning colour. With a total of 0 the share reads 0.0% instead of being
    // divided by zero. Where %1 stands twice in a text, arg() fills both places.
    const QList<Case> Cases{
        {"nothing at all",
         0.0,
         {},
         QStringLiteral("Allocated %1 (0.0%)   Unallocated %1").arg(money(0.0)),
         QStringLiteral("Set a Total grant to see what's left"),
         QStringLiteral("muted")},
        {"rows without a total",
         0.0,
         {300.0},
         QStringLiteral("Allocated %1 (0.0%)   Over by %1").arg(money(300.0)),
         QStringLiteral("Set a Total grant to see what's left"),
         QStringLiteral("muted")},
        {"balanced within 0.005",
         1000.0,
         {600.0, 399.996},
         QStringLiteral("Allocated %1 (100.0%)   Unallocated 0   \u2713").arg(money(999.996)),
         QStringLiteral("0% left \u00B7 fully allocated \u2713"),
         QStringLiteral("ok")},
        {"over by 0.30",
         1000.0,
         {600.0, 400.30},
         QStringLiteral("Allocated %1 (100.0%)   Over by %2").arg(money(1000.30), money(0.30)),
         QStringLiteral("Over-allocated by 0.0%"),
         QStringLiteral("warn")},
        {"short by 0.01",
         1000.0,
         {600.0, 399.99},
         QStringLiteral("Allocated %1 (100.0%)   Unallocated %2").arg(money(999.99), money(0.01)),
         QStringLiteral("0.0% of total grant left to allocate"),
         QStringLiteral("warn")},
    };
    for (const Case& Each : Cases) {
        SCOPED_TRACE(Each.Name);
        QList<ProposalBudgetLine> Lines;
        for (const double Amount : Each.Amounts) {
            // Ids run from 1, keeping them distinct and clear of 0, which stands for no parent.
            Lines.append(line(Lines.size() + 1, QStringLiteral("Row"), Amount));
        }
        _budget = budget_of(Each.Total, Lines);
        open();
        EXPECT_EQ(BudgetEditorDialogProbe::footer_label(*_dialog)->text(), Each.Footer);
        EXPECT_EQ(BudgetEditorDialogProbe::remaining_label(*_dialog)->text(), Each.Caption);
        // The second half of the pair is the colour's key, so this check doesn't depend on the
        // theme's actual colours. The section asked for is the one that line() puts the rows on.
        EXPECT_EQ(BudgetEditorDialogProbe::remaining_text_and_color(*_dialog, DEFAULT_SECTION_TAB).second,
                  Each.ColorKey);
    }
    // A parent counts once, with its rolled-up amount, and only categories reach the pie.
    _budget = budget_of(
        1000.0, {line(1, QStringLiteral("P"), 0.0), line(2, QStringLiteral("P1"), 250.0, DEFAULT_SECTION_TAB, false, 1),
                 line(3, QStringLiteral("P2"), 125.0, DEFAULT_SECTION_TAB, false, 1)});
    open();
    EXPECT_TRUE(BudgetEditorDialogProbe::footer_label(*_dialog)->text().startsWith(
        QStringLiteral("Allocated ") + money(375.0) + QStringLiteral(" (37.5%)")));
    EXPECT_EQ(BudgetEditorDialogProbe::remaining_label(*_dialog)->text(),
              QStringLiteral("62.5% of total grant left to allocate"));
    // Three lines but two slices: P comes first, and P1 and P2 get none of their own.
    ASSERT_EQ(BudgetEditorDialogProbe::chart(*_dialog)->slices().size(), 2);
    EXPECT_EQ(BudgetEditorDialogProbe::chart(*_dialog)->slices()[0].Line.Name, QStringLiteral("P"));
}

TEST_F(BudgetEditorDialogTest, RowActionsAnswerInTheHintLineAndSectionTabsAreAddedByName) {
    _budget = budget_of(1000.0, {line(1, QStringLiteral("Staff"), 600.0)});
    open();
    // The hint line takes no room until there is something to say.
    EXPECT_TRUE(BudgetEditorDialogProbe::hint_label(*_dialog)->isHidden());
    // No row is current yet, so this action and the removal below answer with a hint and leave the
    // budget as it is.
    BudgetEditorDialogProbe::on_add_subcategory(*_dialog);
    EXPECT_EQ(BudgetEditorDialogProbe::hint_label(*_dialog)->text(),
              QStringLiteral("Select the category the sub-category belongs to first."));
    BudgetEditorDialogProbe::on_remove_row(*_dialog);
    EXPECT_EQ(BudgetEditorDialogProbe::hint_label(*_dialog)->text(), QStringLiteral("Select a row to remove."));
    EXPECT_EQ(_budget.Lines.size(), 1);

    // Read by the handler at each prompt, so changing these two between calls scripts what the
    // next prompt gets.
    QString Typed;
    bool IsAccepted = true;
    DialogHandlers Handlers;
    Handlers.Exec = [&](QDialog& Dialog) {
        auto& Prompt = dynamic_cast<QInputDialog&>(Dialog);
        EXPECT_EQ(Prompt.windowTitle(), QStringLiteral("Add section tab"));
        EXPECT_EQ(Prompt.labelText(), QStringLiteral("Section name:"));
        // The text is filled in even when the prompt is then rejected, so in that case only the
        // rejection can be what keeps the tab from being added.
        Prompt.setTextValue(Typed);
        return IsAccepted ? static_cast<int>(QDialog::Accepted) : static_cast<int>(QDialog::Rejected);
    };
    const ScopedDialogHandlers Scope(Handlers);

    // Adding a tab to a budget without lines replaces the default tab.
    Typed = QStringLiteral("  Year 1 ");
    BudgetEditorDialogProbe::on_add_section_tab(*_dialog);
    // Staff sits on the default tab, so that tab stays and the new one comes second, with the
    // blanks around its name trimmed and itself as the current tab.
    ASSERT_EQ(BudgetEditorDialogProbe::tabs(*_dialog)->count(), 2);
    EXPECT_EQ(BudgetEditorDialogProbe::tabs(*_dialog)->tabText(1), QStringLiteral("Year 1"));
    EXPECT_EQ(BudgetEditorDialogProbe::tabs(*_dialog)->currentIndex(), 1);
    EXPECT_TRUE(BudgetEditorDialogProbe::tabs(*_dialog)->tabBar()->isVisible());
    // Tabs are drawn from the lines, so a new tab has to start with a row of its own to exist in
    // the budget.
    EXPECT_EQ(_budget.Lines.last().Name, QStringLiteral("New category"));
    EXPECT_EQ(_budget.Lines.last().SortOrder, 1);

    Typed = QStringLiteral("Year 1");
    BudgetEditorDialogProbe::on_add_section_tab(*_dialog);
    EXPECT_EQ(BudgetEditorDialogProbe::hint_label(*_dialog)->text(),
              QStringLiteral("A section tab named \"Year 1\" already exists."));
    // Names are compared with their case: "year 1" is not "Year 1" and gets a tab of its own.
    Typed = QStringLiteral("year 1");
    BudgetEditorDialogProbe::on_add_section_tab(*_dialog);
    EXPECT_EQ(BudgetEditorDialogProbe::tabs(*_dialog)->count(), 3);
    IsAccepted = false;
    Typed = QStringLiteral("Year 3");
    BudgetEditorDialogProbe::on_add_section_tab(*_dialog);
    EXPECT_EQ(BudgetEditorDialogProbe::tabs(*_dialog)->count(), 3);

    // A sub-category goes under the current row; the hint stays after success.
    BudgetEditorDialogProbe::tabs(*_dialog)->setCurrentIndex(0);
    // This makes Staff the current row, which is what the sub-category action needs; without it
    // the action would answer with its hint, as above.
    BudgetEditorDialogProbe::focus_row(*_dialog, 0);
    BudgetEditorDialogProbe::on_add_subcategory(*_dialog);
    EXPECT_EQ(BudgetEditorDialogProbe::current_model(*_dialog)->rowCount(), 2);
    EXPECT_FALSE(BudgetEditorDialogProbe::hint_label(*_dialog)->isHidden());

    // Reset of a budget never seeded: no rows, one default tab.
    BudgetEditorDialogProbe::on_reset(*_dialog);
    EXPECT_TRUE(_budget.Lines.isEmpty());
    EXPECT_EQ(BudgetEditorDialogProbe::tabs(*_dialog)->count(), 1);
    EXPECT_EQ(BudgetEditorDialogProbe::tabs(*_dialog)->tabText(0), QStringLiteral("Budget"));
}

TEST_F(BudgetEditorDialogTest, TheWindowTakesItsShareOfTheScreenAndRemembersItsGeometry) {
    // The window takes 72 % of each side, cut to whole pixels: 1440 gives 1036.8, so 1036, and 875
    // gives 630. The least size is 900 by 600, which lifts the 558 worked out from a height of 775
    // to 600, and 864 by 576 to 900 by 600.
    EXPECT_EQ(budget_editor_size_for(QRect(0, 0, 1440, 875), {}), QSize(1036, 630));
    EXPECT_EQ(budget_editor_size_for(QRect(0, 0, 1280, 775), {}), QSize(921, 600));
    EXPECT_EQ(budget_editor_size_for(QRect(0, 0, 1200, 800), {}), QSize(900, 600));
    // Without a screen the remembered size is used, still raised to the least size: 400 becomes
    // 600 while the 950 stays.
    EXPECT_EQ(budget_editor_size_for(std::nullopt, QSize(950, 400)), QSize(950, 600));
    // A screen smaller than the least size (200 % on 1920x1080, 150 % on 1366x768): the screen.
    EXPECT_EQ(budget_editor_size_for(QRect(0, 0, 960, 540), {}), QSize(900, 540));
    EXPECT_EQ(budget_editor_size_for(QRect(0, 0, 880, 512), {}), QSize(880, 512));

    open();
    const QSize Room = _dialog->screen()->availableGeometry().size();
    // The screen the tests run on may itself be smaller than the least size, so the expectation is
    // cut to it in the same way.
    const QSize Least = QSize(MIN_DIALOG_WIDTH, MIN_DIALOG_HEIGHT).boundedTo(Room);
    EXPECT_GE(_dialog->width(), Least.width());
    EXPECT_EQ(_dialog->minimumSize(), Least);
    // Both rectangles start at the origin, so this compares width and height in one go and says
    // nothing about where the window stands.
    EXPECT_TRUE(QRect(QPoint(0, 0), Room).contains(QRect(QPoint(0, 0), _dialog->size())));
    _dialog->resize(1010, 700);
    QApplication::processEvents();
    // Cancelling keeps the size too. The next open() builds its dialog before destroying this one,
    // so the size has to be stored by the time the dialog is rejected.
    _dialog->reject();
    open();
    EXPECT_EQ(_dialog->size(), QSize(1010, 700));
}

// With the Large text setting on a screen the editor only just fits, every control shows
// whole inside the window: the Total box gives way to the room rather than running past it.
TEST_F(BudgetEditorDialogTest, EveryControlShowsWholeWithLargeText) {
    // Set before the dialog is built, so that its layout is made with the large text from the
    // start.
    ScopedLargeText Large;
    _budget = budget_of(1000.0, {line(1, QStringLiteral("Staff"), 600.0)});
    open();
    QApplication::processEvents();
    const QRect Inside = _dialog->rect();
    QStringList Cut;
    for (QWidget* Each : _dialog->findChildren<QWidget*>()) {
        // Only what a person operates is measured: buttons, which include tick boxes, text fields
        // and combo boxes. Hidden ones, such as those on a tab not shown, have no meaningful place
        // in the window.
        if (!Each->isVisible() ||
            (qobject_cast<QAbstractButton*>(Each) == nullptr && qobject_cast<QLineEdit*>(Each) == nullptr &&
             qobject_cast<QComboBox*>(Each) == nullptr)) {
            continue;
        }
        // A child's position is relative to its own parent, so it is mapped to the dialog before
        // the two rectangles can be compared.
        const QRect Shown(Each->mapTo(_dialog.get(), QPoint(0, 0)), Each->size());
        if (!Inside.contains(Shown)) {
            // Collected instead of failing at the first, so one run names every control that
            // sticks out.
            Cut << Each->accessibleName() + QStringLiteral(" ") + Each->metaObject()->className();
        }
    }
    EXPECT_EQ(Cut, QStringList()) << _dialog->width() << "x" << _dialog->height();
}

// A row added by its button takes the keys in its name: a name with spaces adds one row,
// never presses the button again.
TEST_F(BudgetEditorDialogTest, TheNewRowsNameTakesTheKeysAfterAddingARow) {
    _budget = budget_of(1000.0, {line(1, QStringLiteral("Staff"), 600.0)});
    open();
    QTableView* View = BudgetEditorDialogProbe::current_view(*_dialog);
    const QString Name = QStringLiteral("Field staff travel");
    int Named = 0;  // rows given that name so far
    struct Case {
        const char* Name;
        QPushButton* Button;
    };
    for (const Case& Each : {Case{"category", BudgetEditorDialogProbe::add_category_button(*_dialog)},
                             Case{"sub-category", BudgetEditorDialogProbe::add_subcategory_button(*_dialog)}}) {
        SCOPED_TRACE(Each.Name);
        // Staff is made current on both rounds, which gives the sub-category a parent to go under.
        View->setCurrentIndex(View->model()->index(0, COLUMN_CATEGORY));
        const int Rows = View->model()->rowCount();
        // With the focus left on the button, each space in the name would press it again and add
        // another row; that is the state the test starts from.
        Each.Button->setFocus(Qt::TabFocusReason);
        QTest::mouseClick(Each.Button, Qt::LeftButton);
        ASSERT_EQ(View->model()->rowCount(), Rows + 1);
        QWidget* Focus = QApplication::focusWidget();
        ASSERT_NE(Focus, nullptr);
        EXPECT_NE(Focus, Each.Button);
        // The new row opens with a name already in it, so it is selected for the typing to replace
        // it.
        QTest::keyClick(Focus, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(Focus, Name);
        // Sent to whatever holds the focus now instead of the widget fetched earlier, so the key
        // goes where a person's would.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // The name has two spaces; had they reached the button, there would be more than one new
        // row.
        EXPECT_EQ(View->model()->rowCount(), Rows + 1);
        // The typed name is written to the row once the cell editor closes.
        const auto NameRows = [View, &Name] {
            int Count = 0;
            for (int Row = 0; Row < View->model()->rowCount(); ++Row) {
                // The comparison adds 1 for each row that bears the name and 0 for the others.
                Count += View->model()->index(Row, COLUMN_CATEGORY).data(Qt::EditRole).toString().trimmed() == Name;
            }
            return Count;
        };
        // Both rounds type the same name, so the first waits for one such row and the second for
        // two.
        ++Named;
        EXPECT_TRUE(QTest::qWaitFor([&] { return NameRows() == Named; }));
    }
}

// Cells edited with the keys as a person does (F2, a number, then Return or Tab to the next
// cell): each number lands, the rows follow, and Qt reports no editor the view has lost.
TEST_F(BudgetEditorDialogTest, EditingCellsWithTheKeysLeavesNoStrayEditor) {
    _budget = budget_of(1000.0, {line(1, QStringLiteral("Staff"), 600.0), line(2, QStringLiteral("Travel"), 400.0)});
    open();
    QTableView* View = BudgetEditorDialogProbe::current_view(*_dialog);
    // Starts after the dialog is open, so only messages from the editing below are gathered.
    const QtMessageCapture Capture;
    // Each case carries on from the one before, and StaffAmount is what Staff must hold
    // afterwards. 50 % of 1,000 is 500. In the last case Travel is the row edited: it takes 250
    // and Staff moves to the remaining 750.
    const struct {
        int Row;
        int Column;
        const char* Typed;
        Qt::Key Leave;
        double StaffAmount;
    } Cases[] = {
        {0, COLUMN_AMOUNT, "700", Qt::Key_Return, 700.0},
        {0, COLUMN_PERCENT, "50", Qt::Key_Tab, 500.0},
        {1, COLUMN_AMOUNT, "250", Qt::Key_Return, 750.0},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Typed);
        View->setFocus();
        View->setCurrentIndex(View->model()->index(Case.Row, Case.Column));
        QTest::keyClick(View, Qt::Key_F2);
        QWidget* Editor = QApplication::focusWidget();
        // F2 has to hand the focus to a cell editor; if the view kept it, the keys below would go
        // to the table.
        ASSERT_NE(Editor, View);
        QTest::keyClick(Editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(Editor, QString::fromLatin1(Case.Typed));
        QTest::keyClick(Editor, Case.Leave);
        // Closing the editor and, after Tab, moving to the next cell both run through the event
        // loop, which is where a stray editor would be reported.
        QApplication::processEvents();
        EXPECT_NEAR(_budget.Lines.at(0).Amount, Case.StaffAmount, 0.01);
        EXPECT_EQ(View->model()->rowCount(), 2);
    }
    // Qt prints this warning when a view is asked to commit or close an editor it no longer knows.
    for (const QString& Message : Capture.messages()) {
        EXPECT_FALSE(Message.contains(QStringLiteral("does not belong to this view"))) << Message.toStdString();
    }
}

TEST_F(BudgetEditorDialogTest, TabWalksEveryShownControlForwardAndBackInOneOrder) {
    _budget = budget_of(1000.0, {line(1, QStringLiteral("Staff"), 600.0), line(2, QStringLiteral("Travel"), 400.0)});
    open();
    QLineEdit* Total = BudgetEditorDialogProbe::total_input(*_dialog);
    Total->setFocus(Qt::TabFocusReason);
    Total->setFocus(Qt::TabFocusReason);
    // Presses Key until the focus is back where it began, and returns the stops in order with the
    // start listed once. Limit ends the walk if the focus gets caught somewhere and never comes
    // round.
    const auto walk = [](Qt::Key Key, int Limit) {
        QList<QWidget*> Stops{QApplication::focusWidget()};
        for (int Step = 0; Step < Limit; ++Step) {
            QTest::keyClick(QApplication::focusWidget(), Key);
            if (QApplication::focusWidget() == Stops.first()) {
                break;
            }
            Stops.append(QApplication::focusWidget());
        }
        return Stops;
    };
    const QList<QWidget*> Forward = walk(Qt::Key_Tab, 40);
    QStringList Names;
    for (QWidget* Stop : Forward) {
        const auto* Button = qobject_cast<QPushButton*>(Stop);
        // Class and label together make a name that can be read in a failure message; buttons go
        // by their text, other widgets by their accessible name.
        Names.append(QString::fromLatin1(Stop->metaObject()->className()) + u':' +
                     (Button != nullptr ? Button->text() : Stop->accessibleName()));
        EXPECT_TRUE(Stop->isVisible()) << Names.last().toStdString();
        EXPECT_FALSE(Stop->rect().isEmpty()) << Names.last().toStdString();
    }
    const auto reached = [&](QWidget* Wanted) { return Forward.contains(Wanted); };
    EXPECT_TRUE(reached(BudgetEditorDialogProbe::current_view(*_dialog))) << Names.join(u' ').toStdString();
    for (const QString& Text :
         {QStringLiteral("\uFF0B Add category"), QStringLiteral("Save"), QStringLiteral("Cancel")}) {
        bool IsReached = false;
        for (QWidget* Stop : Forward) {
            if (auto* Button = qobject_cast<QPushButton*>(Stop)) {
                // The "&" that marks a keyboard shortcut is dropped before comparing. text()
                // returns a copy, so the button itself keeps it.
                IsReached = IsReached || Button->text().remove(u'&') == Text;
            }
        }
        EXPECT_TRUE(IsReached) << Text.toStdString() << " in " << Names.join(u' ').toStdString();
    }
    // Backward is the same ring the other way round.
    QList<QWidget*> Backward = walk(Qt::Key_Backtab, 40);
    ASSERT_FALSE(Backward.isEmpty());
    // The first stop stays in place and the rest is turned round: a ring walked backward as A, D,
    // C, B becomes A, B, C, D. The list holds at least its start, so begin() + 1 is valid.
    std::reverse(Backward.begin() + 1, Backward.end());
    QStringList BackNames;
    for (QWidget* Stop : Backward) {
        const auto* Button = qobject_cast<QPushButton*>(Stop);
        BackNames.append(QString::fromLatin1(Stop->metaObject()->className()) + u':' +
                         (Button != nullptr ? Button->text() : Stop->accessibleName()));
    }
    // Comparing names instead of pointers makes a difference in order readable when it fails.
    EXPECT_EQ(BackNames, Names);
    // Nothing was typed on the way.
    EXPECT_NEAR(_budget.Lines.at(0).Amount, 600.0, 0.01);
}

TEST_F(BudgetEditorDialogTest, GoingDownWhileATotalIsHalfTypedCommitsNothing) {
    // A local budget, declared before the dialog, is still there to be read once the dialog has
    // been destroyed.
    ProposalBudget Budget;
    Budget.TotalAmount = 1000.0;
    Budget.Lines = {budget_line(1, QStringLiteral("Staff"), 600.0), budget_line(2, QStringLiteral("Rent"), 400.0)};
    auto Dialog = std::make_unique<BudgetEditorDialog>(Budget, QList<BudgetTemplate>{}, 2);
    QLineEdit* Total = BudgetEditorDialogProbe::total_input(*Dialog);
    // The dialog is given away here, so neither Dialog nor Total may be used afterwards.
    destroy_while_typing(std::move(Dialog), Total, QStringLiteral("2500"));
    // Had the half-typed 2500 been committed on the way down, the total would be 2,500 and Staff
    // 1,500.
    EXPECT_DOUBLE_EQ(Budget.TotalAmount, 1000.0);
    EXPECT_DOUBLE_EQ(Budget.Lines[0].Amount, 600.0);
    EXPECT_DOUBLE_EQ(Budget.Lines[1].Amount, 400.0);
}

// Ctrl+Z walks back over the dialog's own changes (a cell typed, a row removed, a row added
// and named) one at a time, each putting the row where the change was under the keys;
// Ctrl+Shift+Z and Ctrl+Y walk forward again; a new change after undoing drops what was
// undone. The Total box keeps Ctrl+Z for its own text.
TEST_F(BudgetEditorDialogTest, UndoAndRedoWalkTheDialogsOwnChanges) {
    _budget = budget_of(1000.0, {line(1, QStringLiteral("Staff"), 600.0), line(2, QStringLiteral("Travel"), 300.0)});
    open();
    QTableView* View = BudgetEditorDialogProbe::current_view(*_dialog);
    // Each tab's view is built again when a step is restored: always the one shown.
    const auto type_into = [this](int Row, int Column, const QString& Text) {
        // Looked up at each call, since a view pointer kept from before an undo may belong to a
        // view that has been replaced.
        QTableView* Shown = BudgetEditorDialogProbe::current_view(*_dialog);
        Shown->setFocus();
        Shown->setCurrentIndex(Shown->model()->index(Row, Column));
        QTest::keyClick(Shown, Qt::Key_F2);
        QWidget* Editor = QApplication::focusWidget();
        QTest::keyClick(Editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(Editor, Text);
        QTest::keyClick(Editor, Qt::Key_Return);
        QApplication::processEvents();
    };
    const auto names = [this] {
        QStringList Names;
        // The names alone, joined in line order, are enough to tell the steps that add, remove or
        // rename a row apart.
        for (const ProposalBudgetLine& Each : _dialog->budget().Lines) {
            Names.append(Each.Name);
        }
        return Names.join(u',');
    };
    const auto press = [](Qt::Key Key, Qt::KeyboardModifiers Modifiers) {
        // The key goes to whatever has the focus, as from a keyboard, so the same helper serves
        // both the table and the Total box.
        QTest::keyClick(QApplication::focusWidget(), Key, Modifiers);
        QApplication::processEvents();
    };
    // Start and the copies taken after later steps are whole budgets, so each undo can be checked
    // to bring back every field.
    const ProposalBudget Start = _dialog->budget();

    type_into(1, COLUMN_AMOUNT, QStringLiteral("200"));
    ASSERT_NEAR(_dialog->budget().Lines.at(1).Amount, 200.0, 0.01);
    const ProposalBudget Typed = _dialog->budget();
    // Staff is made current and removed, leaving Travel alone.
    View->setCurrentIndex(View->model()->index(0, COLUMN_AMOUNT));
    BudgetEditorDialogProbe::on_remove_row(*_dialog);
    ASSERT_EQ(names(), QStringLiteral("Travel"));
    QTest::mouseClick(BudgetEditorDialogProbe::add_category_button(*_dialog), Qt::LeftButton);
    QWidget* NameEditor = QApplication::focusWidget();
    QTest::keyClick(NameEditor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(NameEditor, QStringLiteral("Audit"));
    QTest::keyClick(NameEditor, Qt::Key_Return);
    QApplication::processEvents();
    // The name reaches the budget once its editor closes. The undo stack now holds four steps: the
    // amount, the removal, the added row and its name.
    ASSERT_TRUE(QTest::qWaitFor([&] { return names() == QStringLiteral("Travel,Audit"); }));
    View = BudgetEditorDialogProbe::current_view(*_dialog);
    // The focus belongs on the table here: in a text editor Ctrl+Z would undo that editor's typing
    // instead.
    View->setFocus();

    press(Qt::Key_Z, Qt::ControlModifier);  // the name typed
    // Adding the row and naming it are separate steps, so the first undo brings back the name the
    // row was added with.
    EXPECT_EQ(names(), QStringLiteral("Travel,") + NEW_CATEGORY_NAME);
    press(Qt::Key_Z, Qt::ControlModifier);  // the row added
    EXPECT_EQ(names(), QStringLiteral("Travel"));
    press(Qt::Key_Z, Qt::ControlModifier);  // the row removed comes back, under the keys
    EXPECT_EQ(_dialog->budget(), Typed);
    // Fetched again, because restoring a step has built the view anew and the old pointer no
    // longer stands for the one shown.
    View = BudgetEditorDialogProbe::current_view(*_dialog);
    EXPECT_EQ(View->model()->rowCount(), 2);
    // Staff is back in row 0, the row it was removed from, and that row is current with the focus
    // on the table.
    EXPECT_EQ(View->currentIndex().row(), 0);
    EXPECT_EQ(QApplication::focusWidget(), View);
    press(Qt::Key_Z, Qt::ControlModifier);  // the amount typed
    EXPECT_EQ(_dialog->budget(), Start);
    // The change undone was Travel's amount, so row 1 becomes current.
    EXPECT_EQ(BudgetEditorDialogProbe::current_view(*_dialog)->currentIndex().row(), 1);
    // The summary follows the undo: 600 + 300 is 900 of 1,000, which leaves 100.
    EXPECT_EQ(BudgetEditorDialogProbe::footer_label(*_dialog)->text(),
              QStringLiteral("Allocated ") + money(900.0) + QStringLiteral(" (90.0%)   Unallocated ") + money(100.0));
    // At the oldest step the key does nothing and the budget stays as it was.
    press(Qt::Key_Z, Qt::ControlModifier);  // nothing further back
    EXPECT_EQ(_dialog->budget(), Start);

    // Forward by one step: the typed amount of 200 is back. Ctrl+Y below takes the next one and
    // removes Staff again.
    press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(_dialog->budget(), Typed);
    press(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(names(), QStringLiteral("Travel"));
    // One step back leaves the removal, the added row and its name still waiting to be redone,
    // which the next change has to drop.
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(_dialog->budget(), Typed);

    // A change after undoing: what was undone is gone from the redo road.
    type_into(0, COLUMN_AMOUNT, QStringLiteral("650"));
    const ProposalBudget Retyped = _dialog->budget();
    // If the old steps were still there, this would remove Staff; the budget has to stay exactly
    // as retyped.
    press(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(_dialog->budget(), Retyped);

    // In the Total box the keys are the box's own.
    QLineEdit* Total = BudgetEditorDialogProbe::total_input(*_dialog);
    Total->setFocus();
    QApplication::processEvents();
    // The 650 typed above could still be undone from the table, so an unchanged budget shows that
    // the box kept the key for itself.
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(_dialog->budget(), Retyped);
}
