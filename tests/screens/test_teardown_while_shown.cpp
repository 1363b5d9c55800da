// Widgets whose editors report editing-finished or focus-out to them, destroyed while they
// are shown with the focus and a half-typed value in the editor: the way down neither commits
// the value nor reaches the widget's own slots after its members are gone.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <memory>

#include "screens/auth/signup_screen.h"
#include "screens/grant_call_intake/form.h"
#include "screens/proposal_maker/budget_dialog/budget_editor_dialog.h"
#include "screens/proposal_maker/budget_panel/budget_panel.h"
#include "screens/proposal_maker/page_layout/visual_editor_dialog.h"
#include "storage/repositories/grant_call_repository.h"
#include "tests/support/budget_editor_dialog_probe.h"
#include "tests/support/budget_panel_probe.h"
#include "tests/support/budget_records.h"
#include "tests/support/grant_call_form_probe.h"
#include "tests/support/temp_home.h"
#include "widgets/currency_input.h"

namespace {

// A widget under test and the editor that holds the focus when it goes.
struct Shown {
    std::unique_ptr<QWidget> Widget;
    QLineEdit* Editor = nullptr;
};

// The last password box of Widget: on the sign-up page, the confirmation, whose check reads
// the page's other box.
QLineEdit* last_password_box(QWidget& Widget) {
    QLineEdit* Found = nullptr;
    for (QLineEdit* Field : Widget.findChildren<QLineEdit*>()) {
        if (Field->echoMode() == QLineEdit::Password) {
            Found = Field;
        }
    }
    return Found;
}

class TeardownWhileShownTest : public TempHomeTest {
protected:
    void TearDown() override {
        _repository.reset();
        TempHomeTest::TearDown();
    }

    // Shows the widget, puts the focus in its editor, types Text and destroys it at once.
    static void destroy_while_typing(Shown Case, const QString& Text) {
        ASSERT_NE(Case.Editor, nullptr);
        Case.Widget->show();
        QApplication::setActiveWindow(Case.Widget.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(Case.Widget.get()));
        Case.Editor->setFocus();
        QTRY_VERIFY(Case.Editor->hasFocus());
        Case.Editor->selectAll();
        QTest::keyClicks(Case.Editor, Text);
        Case.Widget.reset();
    }

    ProposalBudget _budget;
    std::optional<GrantCallRepository> _repository;
};

TEST_F(TeardownWhileShownTest, TheBudgetEditorLeavesAHalfTypedTotalUncommitted) {
    _budget.TotalAmount = 1000.0;
    _budget.Lines = {budget_line(1, QStringLiteral("Staff"), 600.0), budget_line(2, QStringLiteral("Rent"), 400.0)};
    auto Dialog = std::make_unique<BudgetEditorDialog>(_budget, QList<BudgetTemplate>{}, 2);
    QLineEdit* Total = BudgetEditorDialogProbe::total_input(*Dialog);
    destroy_while_typing({std::move(Dialog), Total}, QStringLiteral("2500"));
    EXPECT_DOUBLE_EQ(_budget.TotalAmount, 1000.0);
    EXPECT_DOUBLE_EQ(_budget.Lines[0].Amount, 600.0);
    EXPECT_DOUBLE_EQ(_budget.Lines[1].Amount, 400.0);
}

TEST_F(TeardownWhileShownTest, TheBudgetPanelSendsNoTotalOnItsWayDown) {
    auto Panel = std::make_unique<BudgetPanel>();
    QSignalSpy Sent(Panel.get(), &BudgetPanel::TotalEdited);
    QLineEdit* Total = BudgetPanelProbe::total_input(*Panel);
    destroy_while_typing({std::move(Panel), Total}, QStringLiteral("2500"));
    EXPECT_EQ(Sent.count(), 0);
}

// The rest have nothing of the value to show afterwards: they must simply go down whole
// (an address sanitizer build names any slot that runs on a destroyed member).
TEST_F(TeardownWhileShownTest, DialogsAndPagesGoDownWholeWithTheFocusInAnEditor) {
    const QList<std::pair<QString, std::function<Shown()>>> Cases = {
        {QStringLiteral("chart editor's series"),
         [] {
             VisualSpec Spec;
             Spec.Kind = VISUAL_BAR;
             Spec.Title = QStringLiteral("Households reached");
             Spec.Series = {QStringLiteral("Project area")};
             Spec.Rows = {{QStringLiteral("2024"), QStringLiteral("180")}};
             auto Dialog = std::make_unique<VisualEditorDialog>(Spec);
             QLineEdit* Series = Dialog->series_field();
             return Shown{std::move(Dialog), Series};
         }},
        {QStringLiteral("call form's ceiling"),
         [this] {
             _repository.emplace();
             auto Form = std::make_unique<GrantCallForm>(*_repository);
             QLineEdit* Ceiling = max_funding_input(*Form);
             return Shown{std::move(Form), Ceiling};
         }},
        {QStringLiteral("sign-up password confirmation"),
         [] {
             auto Page = std::make_unique<SignUpScreen>();
             QLineEdit* Password = last_password_box(*Page);
             return Shown{std::move(Page), Password};
         }},
    };
    for (const auto& [Name, Make] : Cases) {
        SCOPED_TRACE(Name.toStdString());
        destroy_while_typing(Make(), QStringLiteral("25"));
    }
}

}  // namespace
