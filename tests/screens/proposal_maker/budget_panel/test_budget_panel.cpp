// The Budget tab: its label rule, the reader of typed amounts, the template rows with
// their amounts and the deleted one, single against double click, and the Total box.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "screens/proposal_maker/budget_panel/budget_panel.h"
#include "tests/support/budget_panel_probe.h"
#include "tests/support/budget_records.h"
#include "tests/support/destroy_while_typing.h"
#include "tests/support/temp_home.h"

using namespace budget_panel;

namespace {

// Gives each test a shown panel fed through set_templates and set_budget. BudgetPanelProbe reaches
// the template list, the Total box and the button inside it, while results are read from the
// widgets and from the signals TemplateOpenRequested and TotalEdited.
class BudgetPanelTest : public TempHomeTest {
protected:
    void SetUp() override {
        TempHomeTest::SetUp();
        _panel = std::make_unique<BudgetPanel>();
        _panel->resize(320, 500);
        _panel->show();
        // Pending show and layout events are handled first, so that item rectangles are real
        // before a test clicks on them.
        QApplication::processEvents();
    }
    void TearDown() override {
        // The panel goes before the base class clears up, in the reverse order of SetUp.
        _panel.reset();
        TempHomeTest::TearDown();
    }

    // The formatter passed to set_budget. Being static, it can be given as a plain function
    // pointer. It adds no group separators: 50000 gives "$50000.00".
    static QString money(double Amount) { return QStringLiteral("$") + QString::number(Amount, 'f', 2); }

    // The amount is not the item's own text but a label inside the widget set on that row, found
    // by its object name. The row must exist.
    QString amount_text(int Row) const {
        QWidget* Widget =
            BudgetPanelProbe::template_list(*_panel)->itemWidget(BudgetPanelProbe::template_list(*_panel)->item(Row));
        return Widget->findChild<QLabel*>(QStringLiteral("BudgetTemplateAmount"))->text();
    }

    void double_click(int Row) {
        const QRect Rect = BudgetPanelProbe::template_list(*_panel)->visualItemRect(
            BudgetPanelProbe::template_list(*_panel)->item(Row));
        // A double-click begins with a press of its own, as a person's does.
        QTest::mouseClick(BudgetPanelProbe::template_list(*_panel)->viewport(), Qt::LeftButton, {}, Rect.center());
        QTest::mouseDClick(BudgetPanelProbe::template_list(*_panel)->viewport(), Qt::LeftButton, {}, Rect.center());
    }

    std::unique_ptr<BudgetPanel> _panel;
};

// Every category has the same name, since these tests look only at what the percentages add up to.
BudgetTemplate named_template(qint64 Id, const QString& Name, const QList<double>& Percents) {
    BudgetTemplate Template;
    Template.Id = Id;
    Template.Name = Name;
    for (const double Percent : Percents) {
        BudgetTemplateCategory Category;
        Category.Name = QStringLiteral("Row");
        Category.DefaultPercent = Percent;
        Template.Categories.append(Category);
    }
    return Template;
}

// Ids count up from 1 and no line gets a parent, so each amount is a top-level row of the given
// tab.
ProposalBudget budget_with(double Total, const QList<double>& Amounts, const QString& Tab = DEFAULT_SECTION_TAB) {
    ProposalBudget Budget;
    Budget.TotalAmount = Total;
    qint64 Id = 1;
    for (const double Amount : Amounts) {
        Budget.Lines.append(budget_line(Id++, QStringLiteral("Row"), Amount, 0.0, Tab));
    }
    return Budget;
}

}  // namespace

TEST_F(BudgetPanelTest, TheTabLabelMeasuresEveryTabAgainstTheOneTotal) {
    ProposalBudget TwoTabs = budget_with(50000.0, {50000.0});
    // Each tab matches the total by itself, but together they hold 100000 against 50000, so the
    // label must warn.
    TwoTabs.Lines.append(budget_line(9, QStringLiteral("Year 2"), 50000.0, 0.0, QStringLiteral("Year 2")));
    // A total without rows and rows without a total both warn; with neither, the label stays
    // plain. 49999.996 is 0.004 short and counts as 100%, while 0.01 short or over does not.
    const ProposalBudget Cases[] = {budget_with(0.0, {}),
                                    budget_with(50000.0, {}),
                                    budget_with(0.0, {10.0}),
                                    budget_with(50000.0, {49999.996}),
                                    budget_with(50000.0, {49999.99}),
                                    budget_with(50000.0, {50000.01}),
                                    TwoTabs};
    // Matched to the cases by position, so both lists must keep the same order and length, and the
    // loop below counts to 7 for both.
    const QString Expected[] = {QStringLiteral("Budget"),        QStringLiteral("Budget \u26A0"),
                                QStringLiteral("Budget \u26A0"), QStringLiteral("Budget (100%)"),
                                QStringLiteral("Budget \u26A0"), QStringLiteral("Budget \u26A0"),
                                QStringLiteral("Budget \u26A0")};
    // No budget at all reads like an empty one and gives no warning.
    EXPECT_EQ(tab_label_for(nullptr), QStringLiteral("Budget"));
    for (int Index = 0; Index < 7; ++Index) {
        EXPECT_EQ(tab_label_for(&Cases[Index]), Expected[Index]) << Index;
    }
}

TEST_F(BudgetPanelTest, AmountsAreReadFromEveryWayOfWritingThem) {
    struct Case {
        const char* Text;
        std::optional<double> Expected;
        int Decimals = 2;
    };
    // With 2 decimals, three digits after a separator are a group, so "12,345" is 12345, while
    // "1,5" is 1.5. In "1.2.34" the last separator leaves two digits and marks the decimals,
    // giving 12.34. With 3 decimals "1234.567" keeps its fraction, but "1.234.567" is still read
    // as groups. Letters and signs around the digits are skipped, so "-2,000" gives 2000, and text
    // without a digit gives nothing.
    const Case Cases[] = {
        {"1,00,000", 100000.0},
        {"1.000.000", 1000000.0},
        {"1000.50", 1000.5},
        {"1.234,5", 1234.5},
        {"1,5", 1.5},
        {"12,345", 12345.0},
        {"1,234.567", 1234567.0},
        {"1.2.34", 12.34},
        {".5", 0.5},
        {",05", 0.05},
        {"1.", 1.0},
        {"1,000.", 1000.0},
        {"1 234,56", 1234.56},
        {"1'234.50", 1234.5},
        {"USD 5", 5.0},
        {"-2,000", 2000.0},
        {"5.-", 5.0},
        {"0,00", 0.0},
        {"abc", std::nullopt},
        {".", std::nullopt},
        {"-", std::nullopt},
        {"", std::nullopt},
        {"\u0661\u0662\u0663", 123.0},
        {"2\u00B2", std::nullopt},
        // A three-decimal currency reads its own decimals back, formatted or plain.
        {"1234.567", 1234.567, 3},
        {"KD1,234.567", 1234.567, 3},
        {"1.234.567", 1234567.0, 3},
        {"1,234.5", 1234.5, 3},
        {"1234.567", 1234567.0, 2},
    };
    for (const Case& Each : Cases) {
        SCOPED_TRACE(Each.Text);
        // The texts are narrow strings with characters outside ASCII, such as Arabic-Indic digits,
        // so they are decoded as UTF-8 first.
        const std::optional<double> Read = parse_amount(QString::fromUtf8(Each.Text), Each.Decimals);
        // Must stop on a mismatch: both optionals are dereferenced below, and that is valid only
        // when both hold a value.
        ASSERT_EQ(Read.has_value(), Each.Expected.has_value());
        if (Read) {
            EXPECT_DOUBLE_EQ(*Read, *Each.Expected);
        }
    }
}

TEST_F(BudgetPanelTest, TemplatesShowWhatTheyComeToAndADeletedOneStaysGrey) {
    // The shares add up to 100, 90 and 12.5 percent, so the second and third templates leave part
    // of a grant open.
    const QList<BudgetTemplate> Templates{named_template(1, QStringLiteral("Core"), {60.0, 40.0}),
                                          named_template(2, QStringLiteral("Lean"), {50.0, 40.0}),
                                          named_template(3, QStringLiteral("Tiny"), {12.5})};
    _panel->set_templates(Templates, QStringLiteral("Core"));
    // Until a budget gives a total, rows show the sum of their percentages without decimals.
    EXPECT_EQ(amount_text(0), QStringLiteral("100%"));
    EXPECT_EQ(amount_text(1), QStringLiteral("90%"));
    EXPECT_EQ(amount_text(2), QStringLiteral("12%"));
    EXPECT_EQ(BudgetPanelProbe::template_list(*_panel)->currentRow(), 0);

    const ProposalBudget Budget = budget_with(200000.0, {});
    // Setting the budget alone turns the percentages into money, without another set_templates:
    // 90% of 200000 is 180000.
    _panel->set_budget(&Budget, &money);
    EXPECT_EQ(amount_text(0), money(200000.0));
    EXPECT_EQ(amount_text(1), money(180000.0));
    EXPECT_EQ(BudgetPanelProbe::total_input(*_panel)->text(), money(200000.0));
    EXPECT_FALSE(BudgetPanelProbe::insert_button(*_panel)->isEnabled());  // a total without rows
    const ProposalBudget WithRows = budget_with(200000.0, {1000.0});
    _panel->set_budget(&WithRows, &money);
    EXPECT_TRUE(BudgetPanelProbe::insert_button(*_panel)->isEnabled());

    // Applied names compare case-sensitively: "old" is not "Old".
    for (const QString& Applied : {QStringLiteral("Old"), QStringLiteral("core")}) {
        SCOPED_TRACE(Applied.toStdString());
        _panel->set_templates(Templates, Applied);
        // Row 3 is read right after this, so the test stops if the extra row was not added.
        ASSERT_EQ(BudgetPanelProbe::template_list(*_panel)->count(), 4);
        QListWidgetItem* Deleted = BudgetPanelProbe::template_list(*_panel)->item(3);
        EXPECT_EQ(amount_text(3), QStringLiteral("deleted"));
        EXPECT_EQ(Deleted->toolTip(), Applied + QStringLiteral(" \u00B7 deleted"));
        EXPECT_EQ(Deleted->foreground().color(), QColor(Qt::gray));
        EXPECT_EQ(BudgetPanelProbe::template_list(*_panel)->currentRow(), 3);
    }
    // With no applied name there is no extra row to select, and the earlier selection must not
    // linger.
    _panel->set_templates(Templates, QString());
    EXPECT_EQ(BudgetPanelProbe::template_list(*_panel)->currentRow(), -1);
}

TEST_F(BudgetPanelTest, OnlyADoubleClickOpensATemplateAndTheDeletedOneKeepsTheBudget) {
    // "Gone" is not among the templates, so row 0 is Core and row 1 the deleted one.
    _panel->set_templates({named_template(7, QStringLiteral("Core"), {100.0})}, QStringLiteral("Gone"));
    QSignalSpy Opened(_panel.get(), &BudgetPanel::TemplateOpenRequested);
    double_click(1);
    // The helper sends a single click and then a double one, and together they must open the
    // template only once.
    ASSERT_EQ(Opened.count(), 1);
    EXPECT_EQ(Opened[0][0].value<QVariant>(), KEEP_CURRENT);
    // A template's id travels in the same argument, so the type is checked too: the marker for
    // keeping the budget must not pass for an id.
    EXPECT_NE(Opened[0][0].value<QVariant>().typeId(), QMetaType::LongLong);
    double_click(0);
    ASSERT_EQ(Opened.count(), 2);
    EXPECT_EQ(Opened[1][0].value<QVariant>().toLongLong(), 7);
    const QRect Rect =
        BudgetPanelProbe::template_list(*_panel)->visualItemRect(BudgetPanelProbe::template_list(*_panel)->item(1));
    QTest::mouseClick(BudgetPanelProbe::template_list(*_panel)->viewport(), Qt::LeftButton, {}, Rect.center());
    // The single click moves the selection from row 0 to row 1 but must not open anything, so the
    // count stays at 2.
    EXPECT_EQ(Opened.count(), 2);
    EXPECT_EQ(BudgetPanelProbe::template_list(*_panel)->currentRow(), 1);
}

TEST_F(BudgetPanelTest, TheTotalBoxSendsOnlyAmountsItCanRead) {
    QSignalSpy Edited(_panel.get(), &BudgetPanel::TotalEdited);
    struct Case {
        QString Typed;
        std::optional<double> Sent;
        QString Shown;  // what the box shows afterwards
        bool HasBudget = true;
        int Decimals = 2;
    };
    // Refused text gives way to the formatted total if there is a budget, and stays if there is
    // none to restore from. Accepted text stays as typed, because the panel only sends the amount
    // and the test hands no new budget back. 0 is a valid total and is sent.
    const Case Cases[] = {
        {QStringLiteral("abc"), std::nullopt, money(50000.0)},
        {QStringLiteral("75.000,50"), 75000.5, QStringLiteral("75.000,50")},
        {QStringLiteral("0"), 0.0, QStringLiteral("0")},
        {QStringLiteral("1234.567"), 1234.567, QStringLiteral("1234.567"), true, 3},
        {QStringLiteral("abc"), std::nullopt, QStringLiteral("abc"), false},
    };
    for (const Case& Each : Cases) {
        SCOPED_TRACE(Each.Typed.toStdString());
        Edited.clear();
        const ProposalBudget Budget = budget_with(50000.0, {});
        _panel->set_budget(Each.HasBudget ? &Budget : nullptr, &money, Each.Decimals);
        BudgetPanelProbe::total_input(*_panel)->setFocus();
        // The box may still hold text from the case before; selecting all makes the typed keys
        // replace it instead of adding to it.
        BudgetPanelProbe::total_input(*_panel)->selectAll();
        QTest::keyClicks(BudgetPanelProbe::total_input(*_panel), Each.Typed);
        // Return commits the text, and each readable entry must be sent exactly once.
        QTest::keyClick(BudgetPanelProbe::total_input(*_panel), Qt::Key_Return);
        ASSERT_EQ(Edited.count(), Each.Sent ? 1 : 0);
        if (Each.Sent) {
            EXPECT_DOUBLE_EQ(Edited[0][0].toDouble(), *Each.Sent);
        }
        EXPECT_EQ(BudgetPanelProbe::total_input(*_panel)->text(), Each.Shown);
    }
    // While the writer is in the box a refresh leaves the text; an empty budget empties it.
    const ProposalBudget Budget = budget_with(50000.0, {});
    // The box still has the focus from the loop, which is why the refresh below must not replace
    // this text with "$50000.00".
    BudgetPanelProbe::total_input(*_panel)->setText(QStringLiteral("12"));
    _panel->set_budget(&Budget, &money);
    EXPECT_EQ(BudgetPanelProbe::total_input(*_panel)->text(), QStringLiteral("12"));
    const ProposalBudget Empty;
    // Emptying wins over the focus rule: the half-typed "12" goes even though the cursor is still
    // in the box.
    _panel->set_budget(&Empty, &money);
    EXPECT_TRUE(BudgetPanelProbe::total_input(*_panel)->text().isEmpty());
}

TEST_F(BudgetPanelTest, GoingDownWhileATotalIsHalfTypedSendsNoTotal) {
    // A panel of its own, because ownership passes to the helper that destroys it; the fixture's
    // panel has to last until TearDown.
    auto Panel = std::make_unique<BudgetPanel>();
    QSignalSpy Sent(Panel.get(), &BudgetPanel::TotalEdited);
    // Fetched before the move, since Panel is null afterwards. The pointer is good only until the
    // helper destroys the panel.
    QLineEdit* Total = BudgetPanelProbe::total_input(*Panel);
    destroy_while_typing(std::move(Panel), Total, QStringLiteral("2500"));
    // The spy outlives the panel and keeps its records, so a total sent during destruction would
    // be counted here.
    EXPECT_EQ(Sent.count(), 0);
}

// Without a template the tab shows no empty box: a line says where templates come from and
// what the button below does; the first template brings the list back.
TEST_F(BudgetPanelTest, WithoutTemplatesTheTabSaysWhereTheyComeFrom) {
    const QString Hint = QStringLiteral(
        "No budget templates yet: make them in Budget Templates, or open the Budget Editor to write this budget row "
        "by row.");
    // isVisibleTo asks whether a label would show if the panel did, so the answer doesn't depend
    // on the window really being on screen. The text must match in full.
    const auto Shown = [this](const QString& Text) {
        for (const QLabel* Label : _panel->findChildren<QLabel*>()) {
            if (Label->isVisibleTo(_panel.get()) && Label->text() == Text) {
                return true;
            }
        }
        return false;
    };
    // No templates and no applied name leave the list without a row, so the hint takes the place
    // of both the list and the double-click line.
    _panel->set_templates({}, QString());
    EXPECT_TRUE(Shown(Hint));
    EXPECT_FALSE(BudgetPanelProbe::template_list(*_panel)->isVisibleTo(_panel.get()));
    EXPECT_FALSE(Shown(QStringLiteral("Double-click a template to open the Budget Editor.")));

    _panel->set_templates({named_template(1, QStringLiteral("Core"), {100.0})}, QString());
    // The hint and the list exclude each other, so both are checked again after the switch back.
    EXPECT_FALSE(Shown(Hint));
    EXPECT_TRUE(BudgetPanelProbe::template_list(*_panel)->isVisibleTo(_panel.get()));
    EXPECT_TRUE(Shown(QStringLiteral("Double-click a template to open the Budget Editor.")));

    // A deleted template the budget still names is a row too.
    _panel->set_templates({}, QStringLiteral("Old"));
    EXPECT_FALSE(Shown(Hint));
    EXPECT_EQ(BudgetPanelProbe::template_list(*_panel)->count(), 1);
}
