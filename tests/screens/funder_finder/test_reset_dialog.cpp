/*
 * Tests the start-fresh dialog from its wording to its result. One helper builds plans from three
 * plain counts, and every test feeds on it. The first test checks the sentence made from a plan,
 * without a window; the others show a real dialog, type into its confirmation field and watch the
 * delete button, then the result.
 */
#include <gtest/gtest.h>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "screens/funder_finder/reset_dialog.h"
#include "tests/screens/funder_finder/funder_finder_test.h"

namespace {

ResetPlan plan(int Proposals, int Drafts, int Pages) {
    ResetPlan Plan;
    Plan.ProposalCount = Proposals;
    // Draft calls are counted by the length of this list, so 3 gives ids 1, 2, 3 and 0 leaves it
    // empty.
    for (int Id = 1; Id <= Drafts; ++Id) {
        Plan.DraftCallIds.append(Id);
    }
    Plan.SavedFileCount = Pages;
    return Plan;
}

TEST(DescribePlan, NamesAllThreeCountsSingularOnlyForOne) {
    const QList<QPair<ResetPlan, QString>> Cases = {
        {plan(1, 1, 1),
         "This deletes 1 proposal, with its versions and budget, 1 draft call the Funders screen "
         "added and 1 saved fund page."},
        {plan(3, 0, 0),
         "This deletes 3 proposals, with their versions and budgets, 0 draft calls the Funders "
         "screen added and 0 saved fund pages."},
        {plan(2, 1, 0),
         "This deletes 2 proposals, with their versions and budgets, 1 draft call the Funders "
         "screen added and 0 saved fund pages."},
    };
    for (const auto& [Plan, Expected] : Cases) {
        EXPECT_EQ(describe_plan(Plan), Expected);
    }
    EXPECT_EQ(reset_dialog::_plural(12, "{count} page", "{count} pages"), "12 pages");
}

TEST(StartFreshDialog, OpensUnconfirmedAndTheWordEnablesDelete) {
    StartFreshDialog Dialog(plan(2, 1, 0));
    Dialog.show();
    // Focus is only settled once the window is on screen, so the focus check below depends on this
    // wait.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Dialog));
    EXPECT_EQ(Dialog.windowTitle(), "Start fresh");
    EXPECT_FALSE(delete_button(Dialog)->isEnabled());
    EXPECT_TRUE(confirm_input(Dialog)->hasFocus());
    EXPECT_EQ(confirm_input(Dialog)->placeholderText(), "reset");
    EXPECT_EQ(Dialog.findChild<QLabel*>("StartFreshWhat")->textFormat(), Qt::PlainText);

    const QList<QPair<QString, bool>> Cases = {
        {"reset", true},   {"Reset", true},   {"RESET", true}, {" Reset ", true},
        {"reset.", false}, {"re set", false}, {"rese", false}, {"", false},
    };
    // One dialog serves all cases, so the step from " Reset " to "reset." also proves that an
    // enabled button is disabled again.
    for (const auto& [Text, IsEnabled] : Cases) {
        confirm_input(Dialog)->setText(Text);
        EXPECT_EQ(delete_button(Dialog)->isEnabled(), IsEnabled) << Text.toStdString();
        EXPECT_EQ(FunderFinderProbe::is_confirmed(Dialog), IsEnabled) << Text.toStdString();
    }
}

TEST(StartFreshDialog, ReturnCancelsEvenWhenConfirmedOnlyDeleteAccepts) {
    StartFreshDialog Dialog(plan(1, 0, 0));
    Dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Dialog));
    QTest::keyClicks(confirm_input(Dialog), "reset");
    // Without this, Return would be tested on an unconfirmed dialog and prove nothing about the
    // confirmed one.
    ASSERT_TRUE(delete_button(Dialog)->isEnabled());
    QTest::keyClick(confirm_input(Dialog), Qt::Key_Return);
    EXPECT_EQ(Dialog.result(), QDialog::Rejected);
    // A QDialog's result starts as Rejected, so only the hidden window shows that Return closed
    // it.
    EXPECT_FALSE(Dialog.isVisible());

    StartFreshDialog Again(plan(1, 0, 0));
    Again.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Again));
    confirm_input(Again)->setText("reset");
    delete_button(Again)->click();
    EXPECT_EQ(Again.result(), QDialog::Accepted);
}

}  // namespace
