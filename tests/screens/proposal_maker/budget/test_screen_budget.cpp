// The proposal maker's Donor Reqs count and its budget: seeding from the grant call's
// maximum funding, a new Total, templates opened in the editor on a copy, and the test of
// whether a template is already applied.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFrame>
#include <QTextTable>
#include <memory>

#include "screens/proposal_maker/budget/budget_controller.h"
#include "screens/proposal_maker/budget_dialog/budget_editor_dialog.h"
#include "screens/proposal_maker/budget_dialog/budget_table_model.h"
#include "screens/proposal_maker/budget_panel/budget_panel.h"
#include "screens/proposal_maker/chrome/header_bar.h"
#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/lifecycle/pickers.h"
#include "screens/proposal_maker/open_proposal.h"
#include "screens/proposal_maker/panel/donor_reqs_controller.h"
#include "screens/proposal_maker/panel/right_panel.h"
#include "screens/proposal_maker/screen.h"
#include "services/visuals/section_visuals.h"
#include "storage/repositories/budget_repository.h"
#include "storage/repositories/ngo_profile_repository.h"
#include "tests/support/budget_editor_dialog_probe.h"
#include "tests/support/budget_panel_probe.h"
#include "tests/support/budget_records.h"
#include "tests/support/maker_screen.h"
#include "tests/support/maker_widgets.h"
#include "tests/support/proposal_maker_probe.h"
#include "tests/support/proposal_maker_screen_test.h"
#include "widgets/dialogs.h"

namespace {

// Checks the proposal maker's donor requirements and budget against real repositories. open()
// stores a proposal, with its grant call if there is one, and opens it in a screen that is kept
// for the whole test; settings, and mostly templates, are stored before it. Tests then change the
// budget held by the open proposal, either directly or through the budget controller, and compare
// it with stored_budget(), which reads the store. The Budget Editor is replaced by a runner
// function or answered by a dialog handler, and written budgets are checked on an outline of the
// document.
class MakerBudgetTest : public ProposalMakerScreenTest {
protected:
    // A screen with a stored proposal open, linked to Call when given.
    ProposalMakerScreen* open(const QString& Html, std::optional<GrantCall> Call = std::nullopt) {
        // The call is saved first because the proposal refers to it by id. Later calls in one test
        // reuse the screen, so a loop of cases also covers the change from one open proposal to
        // the next: nothing of the earlier call or budget may remain.
        Proposal Record;
        Record.Title = QStringLiteral("Clean Water");
        Record.ContentHtml = Html;
        if (Call) {
            Record.GrantCallId = GrantCallRepository().save(*Call);
        }
        const qint64 Id = ProposalRepository().save(Record);
        if (!_screen) {
            _screen = std::make_unique<ProposalMakerScreen>();
        }
        // An EXPECT because the function returns a pointer and an ASSERT can't be used there;
        // after a failure the test goes on with the screen as it is.
        EXPECT_TRUE(_screen->open_saved_proposal(static_cast<int>(Id)));
        return _screen.get();
    }

    // The shares are percentages of the budget's total: {"Staff", 60} applied to 10,000 gives a
    // row of 6,000. The returned template carries the id that tests open it by.
    static BudgetTemplate stored_template(const QString& Name, const QList<std::pair<QString, double>>& Shares) {
        QList<CategoryShare> Categories;
        for (const auto& [Category, Percent] : Shares) {
            Categories.append({Category, Percent});
        }
        return stored_budget_template(Name, Categories);
    }

    // Amount and Percent are stored as given and not worked out from each other, so the caller
    // must keep them consistent with the total: 1,000 of 5,000 goes with 20.0. A ParentLocalId of
    // 0 makes a top-level row; otherwise it names the LocalId of the row above it.
    static ProposalBudgetLine line(qint64 LocalId, const QString& Name, double Amount, double Percent,
                                   bool IsLocked = false, qint64 ParentLocalId = 0) {
        ProposalBudgetLine Line = budget_line(LocalId, Name, Amount, Percent, DEFAULT_SECTION_TAB, ParentLocalId);
        Line.IsLocked = IsLocked;
        return Line;
    }

    // Brings the tab that holds Widget to the front, as a click on the tab does.
    static void show_tab_of(QWidget* Widget) {
        // Climbs to the window and switches each stack on the way, because a tab widget keeps its
        // pages in an inner QStackedWidget and tabs can be nested: the inner page shows only if
        // the outer one is in front as well.
        for (QWidget* Page = Widget; Page != nullptr && Page->parentWidget() != nullptr; Page = Page->parentWidget()) {
            if (auto* Stack = qobject_cast<QStackedWidget*>(Page->parentWidget())) {
                Stack->setCurrentWidget(Page);
            }
        }
        QApplication::processEvents();
    }

    // Brings another tab than the one that holds Widget to the front.
    static void leave_tab_of(QWidget* Widget) {
        for (QWidget* Page = Widget; Page != nullptr && Page->parentWidget() != nullptr; Page = Page->parentWidget()) {
            auto* Stack = qobject_cast<QStackedWidget*>(Page->parentWidget());
            // A stack with one page has no other to go to, so the climb continues past it. The
            // first stack with a choice is switched, to page 1 if Widget is on page 0 and to page
            // 0 otherwise, and the loop ends there.
            if (Stack != nullptr && Stack->count() > 1) {
                Stack->setCurrentIndex(Stack->indexOf(Page) == 0 ? 1 : 0);
                break;
            }
        }
        QApplication::processEvents();
    }

    // The donor requirements judged again, and their judgment shown.
    void judge_donor_reqs() const {
        // Judging goes on after refresh_donor_reqs() returns, so labels and list are read once it
        // reports that it has finished; read earlier, they could still show the judgment before.
        DonorReqsController& DonorReqs = ProposalMakerProbe::donor_reqs(*_screen);
        DonorReqs.refresh_donor_reqs();
        QTRY_VERIFY(!DonorReqs.is_judging());
    }

    // Empty until a budget is stored, which lets tests tell a budget that is merely held by the
    // open proposal from one that was saved. Needs an open proposal with a stored record.
    std::optional<ProposalBudget> stored_budget() const {
        return BudgetRepository().get_budget_for_proposal(*ProposalMakerProbe::open(_screen).record()->Id);
    }
};

// Sets the ceiling as words and leaves the separate amount and currency fields alone, so a budget
// seeded from such a call has to read the figure out of the text.
GrantCall call_with(const QString& MaxFunding, const QStringList& Checklist = {}) {
    GrantCall Call;
    Call.Title = QStringLiteral("Water Grants 2027");
    Call.MaxFunding = MaxFunding;
    for (const QString& Text : Checklist) {
        Call.Checklist.append(make_checklist_item(Text, QString(), QString(), QString(), false));
    }
    return Call;
}

}  // namespace

// ---- Donor requirements ---------------------------------------------------------------

TEST_F(MakerBudgetTest, DonorReqsCountMetPointsOnTheTabAndPendingOnesInTheStatusBand) {
    // The text covers the first three points with the words "monitoring framework", "community
    // sustainability" and "beneficiary numbers". Nothing in it speaks of audited statements or
    // certificates, so 3 of 5 are met and 2 are pending.
    const QStringList Points{
        QStringLiteral("Describe the monitoring framework"), QStringLiteral("Explain community sustainability"),
        QStringLiteral("Include beneficiary numbers"), QStringLiteral("Attach audited financial statements"),
        QStringLiteral("Provide registration certificates")};
    const QString Text = QStringLiteral(
        "<h1>Methodology</h1><p>Our monitoring framework tracks every describe step. Community sustainability is "
        "explained. We include beneficiary numbers.</p>");
    struct Case {
        const char* Name;
        std::optional<GrantCall> Call;
        QString Label;
        QString Warning;
    };
    // No call and a call without points must look different: the first gives a bare tab label, the
    // second "(0/0)". Neither may leave a warning in the status band.
    for (const Case& Each :
         {Case{"no call", std::nullopt, QStringLiteral("Donor Reqs"), QString()},
          Case{"empty checklist", call_with(QString()), QStringLiteral("Donor Reqs (0/0)"), QString()},
          Case{"three of five", call_with(QString(), Points), QStringLiteral("Donor Reqs (3/5)"),
               QStringLiteral("\u26A0 2 donor requirement(s) pending")}}) {
        SCOPED_TRACE(Each.Name);
        open(Text, Each.Call);
        judge_donor_reqs();
        EXPECT_EQ(maker_rail(_screen.get())->tabText(ProposalMakerProbe::panel(*_screen).donor_reqs_tab_index()),
                  Each.Label);
        EXPECT_EQ(maker_widget<QLabel>(_screen.get(), "ProposalDonorReqsWarning")->text(), Each.Warning);
        // The list has one row even when there is no point to show, hence the minimum of 1 for the
        // first two cases.
        EXPECT_EQ(maker_donor_reqs_panel(_screen.get())->list_widget()->count(),
                  std::max<qsizetype>(1, Each.Call ? Each.Call->Checklist.size() : 0));
    }
}

// With a call linked, the requirements follow the writer's text a moment after each change:
// words that meet a point, and a section's words counted, both as they stand after the last
// key, on the tab and in the status band.
TEST_F(MakerBudgetTest, DonorReqsFollowTheTextAMomentAfterItChanges) {
    // "Water for all." has 3 words and fits the limit of 5, so the second point is met from the
    // start; "We dig." says nothing of a monitoring framework. That makes 1 of 2.
    open(QStringLiteral("<h1>Executive Summary</h1><p>Water for all.</p><h1>Methodology</h1><p>We dig.</p>"),
         call_with(QString(), {QStringLiteral("Describe the monitoring framework"),
                               QStringLiteral("Executive summary: 5 words")}));
    // A function and not a stored string, because QTRY_COMPARE evaluates it again and again until
    // the label has caught up with the typing.
    const auto Label = [this] {
        return maker_rail(_screen.get())->tabText(ProposalMakerProbe::panel(*_screen).donor_reqs_tab_index());
    };
    QTRY_COMPARE(Label(), QStringLiteral("Donor Reqs (1/2)"));
    ProposalEditor* Editor = maker_editor(_screen.get());
    QTextCursor Caret = Editor->document()->find(QStringLiteral("We dig."));
    // find() returns the match selected with the caret at its end. Dropping the selection makes
    // the typed words follow the sentence; otherwise they would replace it.
    Caret.clearSelection();
    Editor->setTextCursor(Caret);
    Editor->setFocus();
    QTest::keyClicks(Editor, QStringLiteral(" A monitoring framework"));
    QTRY_COMPARE(Label(), QStringLiteral("Donor Reqs (2/2)"));
    Caret = Editor->document()->find(QStringLiteral("Water for all."));
    Caret.clearSelection();
    Editor->setTextCursor(Caret);
    // The paragraph grows to "Water for all. And for every school", 7 words against a limit of 5.
    // The section's point is lost while the framework point stays met, so the count falls from 2
    // back to 1.
    QTest::keyClicks(Editor, QStringLiteral(" And for every school"));
    QTRY_COMPARE(Label(), QStringLiteral("Donor Reqs (1/2)"));
    EXPECT_EQ(maker_widget<QLabel>(_screen.get(), "ProposalDonorReqsWarning")->text(),
              QStringLiteral("\u26A0 1 donor requirement(s) pending"));
    // Row 1 is the second checklist point, the one with the word limit, as the rows keep the order
    // of the call's checklist.
    QListWidget* List = maker_donor_reqs_panel(_screen.get())->list_widget();
    ASSERT_EQ(List->count(), 2);
    EXPECT_TRUE(List->item(1)->text().endsWith(QStringLiteral("7 words \u2014 the call allows 5.")))
        << List->item(1)->text().toStdString();
}

// A required section is judged by the section: found by its heading and its words
// counted; a sentence that names the sections ticks none of them.
TEST_F(MakerBudgetTest, DonorReqsJudgeARequiredSectionByTheSection) {
    // Forty words under Executive Summary are twice the 20 allowed, so that point must stay unmet
    // although its heading exists.
    QStringList Summary;
    for (int Index = 0; Index < 40; ++Index) {
        Summary << QStringLiteral("word");
    }
    open(QStringLiteral("<h1>Executive Summary</h1><p>%1</p><h1>Budget Narrative</h1><p>Costs are low.</p>"
                        "<p>The cover page, the executive summary and the budget narrative are named here.</p>")
             .arg(Summary.join(u' ')),
         call_with(QString(), {QStringLiteral("Executive summary: 20 words"),
                               QStringLiteral("Budget narrative: 50 words"), QStringLiteral("Cover page (1 page)")}));
    judge_donor_reqs();
    QListWidget* List = maker_donor_reqs_panel(_screen.get())->list_widget();
    ASSERT_EQ(List->count(), 3);
    EXPECT_TRUE(List->item(0)->text().endsWith(QStringLiteral("40 words \u2014 the call allows 20.")))
        << List->item(0)->text().toStdString();
    // The section holds two paragraphs: "Costs are low." with 3 words and the sentence naming the
    // sections with 13, which makes 16. Staying under 50 meets the point, and it is the one
    // counted in "(1/3)".
    EXPECT_TRUE(List->item(1)->text().endsWith(QStringLiteral("16 of 50 words.")))
        << List->item(1)->text().toStdString();
    // The words "cover page" do occur in the text, but inside a sentence. The point asks for a
    // heading, so it stays unmet.
    EXPECT_TRUE(
        List->item(2)->text().endsWith(QStringLiteral("No \u201cCover page\u201d heading in the proposal yet.")))
        << List->item(2)->text().toStdString();
    EXPECT_EQ(maker_rail(_screen.get())->tabText(ProposalMakerProbe::panel(*_screen).donor_reqs_tab_index()),
              QStringLiteral("Donor Reqs (1/3)"));
}

// A section over its page limit, once the page view has counted the pages: never met.
TEST_F(MakerBudgetTest, DonorReqsJudgeAPageLimitByThePagesTheViewCounts) {
    // Three hundred paragraphs are far more than one page holds, so the check doesn't depend on
    // the exact page count, which varies with fonts and margins.
    QStringList Summary;
    for (int Index = 0; Index < 300; ++Index) {
        Summary << QStringLiteral("<p>Our water committees meet every month in each of the villages we serve.</p>");
    }
    open(QStringLiteral("<h1>Executive Summary</h1>%1<h1>Budget Narrative</h1><p>Costs are low.</p>")
             .arg(Summary.join(QString())),
         call_with(QString(), {QStringLiteral("Executive summary (maximum 1 page)")}));
    // Pages are counted by the view, so the screen has to be shown, and at a workable size, before
    // a page limit can be judged.
    _screen->resize(1280, 800);
    _screen->show();
    QListWidget* List = maker_donor_reqs_panel(_screen.get())->list_widget();
    // Starts a new judgment at each poll, since the pages may have been counted after the last
    // one. Until the list has its single row the result is blank, and the polling goes on.
    const auto Judged = [&] {
        ProposalMakerProbe::donor_reqs(*_screen).refresh_donor_reqs();
        return List->count() == 1 ? List->item(0)->text() : QString();
    };
    QTRY_VERIFY_WITH_TIMEOUT(Judged().contains(QStringLiteral("the call allows 1.")), 30000);
    // The mark at the front is the one for an unmet point, in agreement with "(0/1)" on the tab.
    EXPECT_TRUE(Judged().startsWith(QStringLiteral("\u25FB "))) << Judged().toStdString();
    EXPECT_EQ(maker_rail(_screen.get())->tabText(ProposalMakerProbe::panel(*_screen).donor_reqs_tab_index()),
              QStringLiteral("Donor Reqs (0/1)"));
}

// ---- Seeding --------------------------------------------------------------------------

TEST_F(MakerBudgetTest, AFreshBudgetIsSeededFromTheCallsMaximumFundingInTheSettingsCurrency) {
    // Saved before a proposal is opened, because the fresh budget takes its currency from the
    // settings when the proposal opens.
    AppConfig Settings = AppConfig::load();
    Settings.currency_code = QStringLiteral("INR");
    Settings.save();
    struct Case {
        // Two kinds of absence are kept apart: no value means the proposal has no call, while a
        // blank string is a linked call that states no ceiling.
        std::optional<QString> MaxFunding;  // none: no call linked
        double Total;
    };
    // A lakh is 100,000, so "25 lakh" gives 2,500,000, and "1.5 million" gives 1,500,000. Words
    // without a figure give a total of 0, the same as having no call.
    for (const Case& Each : {Case{std::nullopt, 0.0}, Case{QString(), 0.0}, Case{QStringLiteral("to be agreed"), 0.0},
                             // Words naming another currency: nothing is converted, so nothing is seeded.
                             Case{QStringLiteral("USD 50,000"), 0.0}, Case{QStringLiteral("25 lakh"), 2500000.0},
                             Case{QStringLiteral("1.5 million"), 1500000.0}}) {
        SCOPED_TRACE(Each.MaxFunding.value_or(QStringLiteral("(no call)")).toStdString());
        open(QStringLiteral("<p>Text</p>"),
             Each.MaxFunding ? std::optional<GrantCall>(call_with(*Each.MaxFunding)) : std::nullopt);
        ASSERT_TRUE(ProposalMakerProbe::open(_screen).budget());
        EXPECT_DOUBLE_EQ(ProposalMakerProbe::open(_screen).budget()->TotalAmount, Each.Total);
        EXPECT_EQ(ProposalMakerProbe::open(_screen).budget()->CurrencyCode, QStringLiteral("INR"));
        // The id must be that of the proposal just opened; the screen is shared by the cases, so a
        // budget left from the previous one would show here.
        EXPECT_EQ(ProposalMakerProbe::open(_screen).budget()->ProposalId,
                  ProposalMakerProbe::open(_screen).record()->Id);
        EXPECT_TRUE(ProposalMakerProbe::open(_screen).budget()->Lines.isEmpty());
        EXPECT_FALSE(stored_budget());  // stored only by the first change
    }
}

// The header's choosers lead the budget through the open proposal: a call chosen for a
// proposal whose budget is not begun seeds it from the call's ceiling, one chosen over a
// budget begun leaves it, and another organisation chosen lists its own budget templates.
TEST_F(MakerBudgetTest, TheHeadersChoosersLeadTheBudget) {
    // INR matches the two ceilings below, which name no currency of their own, so they can be
    // taken over as they are.
    AppConfig Settings = AppConfig::load();
    Settings.currency_code = QStringLiteral("INR");
    Settings.save();
    const qint64 LakhCall = GrantCallRepository().save(call_with(QStringLiteral("25 lakh")));
    const qint64 MillionCall = GrantCallRepository().save(call_with(QStringLiteral("1.5 million")));
    // A second organisation with one template of its own, set against one stored for the default
    // organisation, so that the list must change in both directions when the header switches.
    NGOProfile Other = NGOProfileRepository().get_or_create(QStringLiteral("org-kestrel"));
    Other.NGOName = QStringLiteral("Kestrel Trust");
    NGOProfileRepository().save(Other);
    BudgetTemplate OthersTemplate;
    OthersTemplate.OrganizationId = QStringLiteral("org-kestrel");
    OthersTemplate.Name = QStringLiteral("Kestrel field budget");
    BudgetTemplateCategory Staff;
    Staff.Name = QStringLiteral("Staff");
    Staff.DefaultPercent = 100.0;
    OthersTemplate.Categories.append(Staff);
    BudgetRepository().save_template(OthersTemplate);
    stored_template(QStringLiteral("Our own budget"), {{QStringLiteral("Staff"), 100.0}});
    open(QStringLiteral("<p>Text</p>"));
    // The calls and the profile were stored directly through the repositories, so the two combos
    // are filled again here before a row is looked up in them.
    ProposalMakerProbe::choosers(_screen.get()).refresh_grant_call_combo();
    ProposalMakerProbe::choosers(_screen.get()).refresh_ngo_profile_combo(DEFAULT_ORGANIZATION_ID);
    // setCurrentIndex() changes the row without the activated signal, which a QComboBox sends for
    // a user's choice, so the signal is emitted by hand. findData() gives -1 for a missing entry,
    // and the assertion then leaves this function without choosing.
    const auto choose = [](QComboBox* Combo, const QVariant& Data) {
        const int Row = Combo->findData(Data);
        ASSERT_GE(Row, 0);
        Combo->setCurrentIndex(Row);
        emit Combo->activated(Row);
    };
    const auto total = [this] { return ProposalMakerProbe::open(_screen).budget()->TotalAmount; };
    HeaderBar& Header = ProposalMakerProbe::header(*_screen);
    ASSERT_TRUE(ProposalMakerProbe::open(_screen).budget());
    EXPECT_DOUBLE_EQ(total(), 0.0);

    // The budget has no total and no rows yet, so the call's 25 lakh becomes its total.
    choose(Header.grant_call_combo(), LakhCall);
    EXPECT_DOUBLE_EQ(total(), 2500000.0);
    // A total typed by the writer begins the budget. From here on a newly chosen call must leave
    // the 40,000 alone, even though its own ceiling is 1,500,000.
    ProposalMakerProbe::edit_budget_total(ProposalMakerProbe::budget(_screen), 40000.0);
    choose(Header.grant_call_combo(), MillionCall);
    EXPECT_DOUBLE_EQ(total(), 40000.0);

    auto* Panel = qobject_cast<BudgetPanel*>(ProposalMakerProbe::panel(*_screen).budget_page());
    ASSERT_TRUE(Panel);
    // Reads the names from the items' data and not from their visible text, which may hold more
    // than the name.
    const auto listed = [Panel] {
        QStringList Names;
        const QListWidget* List = BudgetPanelProbe::template_list(*Panel);
        for (int Row = 0; Row < List->count(); ++Row) {
            Names.append(List->item(Row)->data(budget_panel::TEMPLATE_NAME_ROLE).toString());
        }
        return Names.join(QLatin1Char('|'));
    };
    EXPECT_TRUE(listed().contains(QStringLiteral("Our own budget"))) << listed().toStdString();
    // Both checks are needed: the new organisation's template must appear, and the previous one's
    // must leave the list.
    choose(Header.ngo_profile_combo(), QStringLiteral("org-kestrel"));
    EXPECT_TRUE(listed().contains(QStringLiteral("Kestrel field budget"))) << listed().toStdString();
    EXPECT_FALSE(listed().contains(QStringLiteral("Our own budget"))) << listed().toStdString();
}

TEST_F(MakerBudgetTest, ACallsStoredCeilingSeedsTheBudgetOnlyInTheProgramsCurrencyAndOtherwiseSaysWhy) {
    AppConfig Settings = AppConfig::load();
    // The territory is set along with the currency, so that both settings agree on rupees for the
    // whole test.
    Settings.currency_territory = QStringLiteral("IN");
    Settings.currency_code = QStringLiteral("INR");
    Settings.save();
    const QString NOT_SEEDED = QStringLiteral(
        "Not started from the call's ceiling: the call is in USD and this budget is in INR, and amounts are not "
        "converted. Enter the total in INR.");
    // The first case has a dollar sign in its display text but INR in the currency field, and the
    // field decides: 2,500,000 is taken over. An amount with no currency counts as being in the
    // budget's own. Only the USD case leaves the total at 0 and gives a reason.
    const struct {
        const char* Name;
        QString Stored;  // the row's display text
        std::optional<double> Amount;
        QString Currency;
        double Total;
        QString Note;
    } Cases[] = {
        {"rupees, whatever the stored text says", QStringLiteral("$2,500,000.00"), 2500000.0, QStringLiteral("INR"),
         2500000.0, QString()},
        {"an amount without a currency", QStringLiteral("25,00,000"), 2500000.0, QString(), 2500000.0, QString()},
        {"dollars", QStringLiteral("USD 50,000"), 50000.0, QStringLiteral("USD"), 0.0, NOT_SEEDED},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        GrantCall Call = call_with(Case.Stored);
        // Set after call_with(), which fills in just the words; with these two fields present the
        // stored amount and currency are used in place of what the text says.
        Call.MaxFundingAmount = Case.Amount;
        Call.MaxFundingCurrency = Case.Currency;
        open(QStringLiteral("<p>Text</p>"), Call);
        ASSERT_TRUE(ProposalMakerProbe::open(_screen).budget());
        EXPECT_DOUBLE_EQ(ProposalMakerProbe::open(_screen).budget()->TotalAmount, Case.Total);
        EXPECT_EQ(ProposalMakerProbe::open(_screen).budget()->CurrencyCode, QStringLiteral("INR"));
        // The Budget tab's page, made now if the tab has not shown yet.
        ProposalMakerProbe::panel(*_screen).budget_page();
        // Found by its object name, so a renamed label shows up as a null pointer in the assertion
        // and not as a crash.
        auto* Note = maker_widget<QLabel>(_screen.get(), "BudgetSeedNote");
        ASSERT_NE(Note, nullptr);
        EXPECT_EQ(Note->text(), Case.Note);
        // Asked relative to its parent because the Budget tab need not be in front: the label must
        // be hidden itself when there is no note, not merely covered by another tab.
        EXPECT_EQ(Note->isVisibleTo(Note->parentWidget()), !Case.Note.isEmpty());
    }
}

// ---- A new Total ----------------------------------------------------------------------

TEST_F(MakerBudgetTest, ANewTotalRescalesEveryRowLockedOnesTooAndStoresTheBudget) {
    // Going from 5,000 to 50,000 multiplies by ten. Staff goes from 1,000 to 10,000 despite its
    // lock; under Activities, 200 and 3,800 become 2,000 and 38,000, which still add up to the
    // parent's 40,000.
    open(QStringLiteral("<p>Text</p>"));
    ProposalBudget Budget = *ProposalMakerProbe::open(_screen).budget();
    Budget.TotalAmount = 5000.0;
    Budget.Lines = {line(1, QStringLiteral("Staff"), 1000.0, 20.0, true),
                    line(2, QStringLiteral("Activities"), 4000.0, 80.0),
                    line(3, QStringLiteral("Training"), 200.0, 4.0, false, 2),
                    line(4, QStringLiteral("Field work"), 3800.0, 76.0, false, 2)};
    // Puts the rows into the open proposal's budget. The store is read after the new total has
    // been entered, which is the change that has to save them.
    ProposalMakerProbe::open(_screen).set_budget(Budget);

    ProposalMakerProbe::edit_budget_total(ProposalMakerProbe::budget(_screen), 50000.0);

    const std::optional<ProposalBudget> Stored = stored_budget();
    ASSERT_TRUE(Stored);
    EXPECT_DOUBLE_EQ(Stored->TotalAmount, 50000.0);
    // Keyed by name so that the check doesn't rest on the order in which the store returns the
    // rows. The four names must stay different, or one amount would overwrite another.
    QHash<QString, double> Amounts;
    for (const ProposalBudgetLine& Each : Stored->Lines) {
        Amounts.insert(Each.Name, Each.Amount);
    }
    EXPECT_DOUBLE_EQ(Amounts.value(QStringLiteral("Staff")), 10000.0);
    EXPECT_DOUBLE_EQ(Amounts.value(QStringLiteral("Activities")), 40000.0);
    EXPECT_DOUBLE_EQ(Amounts.value(QStringLiteral("Training")), 2000.0);
    EXPECT_DOUBLE_EQ(Amounts.value(QStringLiteral("Field work")), 38000.0);

    // The currency's decimals are read when used: whole units once the setting says 0.
    AppConfig Settings = AppConfig::load();
    Settings.currency_decimals = 0;
    Settings.save();
    // 1,234.56 rounds to 1,235 with no decimals. The proposal was opened before the setting
    // changed, so a number of decimals remembered from then would give another result.
    ProposalMakerProbe::edit_budget_total(ProposalMakerProbe::budget(_screen), 1234.56);
    EXPECT_DOUBLE_EQ(stored_budget()->TotalAmount, 1235.0);
}

// ---- Templates ------------------------------------------------------------------------

TEST_F(MakerBudgetTest, ATemplateCountsAsAppliedOnlyWhenItsNameIsTheBudgets) {
    // Both templates are stored, so a name can be compared with the right template, with a wrong
    // one, and with an id that no template has.
    const BudgetTemplate A = stored_template(QStringLiteral("Lean"), {{QStringLiteral("Staff"), 100.0}});
    const BudgetTemplate B = stored_template(QStringLiteral("Field"), {{QStringLiteral("Travel"), 100.0}});
    open(QStringLiteral("<p>Text</p>"));
    struct Case {
        QString Current;
        std::optional<qint64> Id;
        bool Expected;
    };
    // With no name in the budget, "no template" counts as the applied choice. "Lean" matches A's
    // id alone: neither the absence of a template, nor B, nor the unknown id 987654 may pass for
    // it.
    for (const Case& Each :
         {Case{QString(), std::nullopt, true}, Case{QString(), A.Id, false},
          Case{QStringLiteral("Lean"), std::nullopt, false}, Case{QStringLiteral("Lean"), A.Id, true},
          Case{QStringLiteral("Lean"), B.Id, false}, Case{QStringLiteral("Lean"), 987654, false}}) {
        // Changes the held budget in place; the rows play no part, which shows that the name alone
        // decides.
        ProposalMakerProbe::open(_screen).edit_budget(
            [&](ProposalBudget& Budget) { Budget.SourceTemplateName = Each.Current; });
        EXPECT_EQ(ProposalMakerProbe::is_budget_template_applied(ProposalMakerProbe::budget(_screen), Each.Id),
                  Each.Expected)
            << Each.Current.toStdString() << " / " << Each.Id.value_or(-1);
    }
}

TEST_F(MakerBudgetTest, TheEditorWorksOnACopyAndOnlyAnAcceptedTemplateIsMarkedUsed) {
    const BudgetTemplate A =
        stored_template(QStringLiteral("Lean"), {{QStringLiteral("Staff"), 60.0}, {QStringLiteral("Travel"), 40.0}});
    const BudgetTemplate B = stored_template(QStringLiteral("Field"), {{QStringLiteral("Travel"), 100.0}});
    open(QStringLiteral("<p>Text</p>"), call_with(QStringLiteral("10,000")));
    // A copy to compare with later. The total of 10,000 comes from the call and there are no rows
    // yet.
    const ProposalBudget Before = *ProposalMakerProbe::open(_screen).budget();
    // Opening a template over rows asks first; here the writer agrees.
    DialogHandlers Agreeing;
    // Needed from the third opening on, when the budget holds rows and the screen asks before it
    // replaces them. Without a handler that question would wait for a person.
    Agreeing.Exec = [](QDialog&) { return static_cast<int>(QMessageBox::Yes); };
    const ScopedDialogHandlers Answering(Agreeing);

    // Cancel: the budget and the store stay as they were.
    std::optional<ProposalBudget> Seen;
    // The runner takes the place of the editor dialog: it receives the working budget, the
    // templates to choose from and the decimals. Returning no budget means Cancel, and a returned
    // one is what gets stored.
    ProposalMakerProbe::budget(_screen).set_editor_runner(
        [&](const ProposalBudget& Working, const QList<BudgetTemplate>& Templates, int) {
            Seen = Working;
            EXPECT_EQ(Templates.size(), 2);
            EXPECT_EQ(*ProposalMakerProbe::open(_screen).budget(), Before);  // untouched while the editor is open
            return std::optional<ProposalBudget>();
        });
    ProposalMakerProbe::open_budget_template(ProposalMakerProbe::budget(_screen), QVariant::fromValue(*A.Id));
    // The checks on the copy are worthless unless the runner was called, and Seen has a value only
    // in that case.
    ASSERT_TRUE(Seen);
    EXPECT_EQ(Seen->SourceTemplateName, QStringLiteral("Lean"));
    ASSERT_EQ(Seen->Lines.size(), 2);
    // 60 percent of 10,000: the template was already applied to the copy when the editor received
    // it, while the open proposal's own budget stayed without rows.
    EXPECT_DOUBLE_EQ(Seen->Lines[0].Amount, 6000.0);
    EXPECT_EQ(*ProposalMakerProbe::open(_screen).budget(), Before);
    EXPECT_FALSE(stored_budget());

    // OK after switching to another template inside the editor: stored with that one, and
    // the template opened first is not marked used.
    ProposalMakerProbe::budget(_screen).set_editor_runner(
        [&](const ProposalBudget& Working, const QList<BudgetTemplate>&, int Decimals) {
            ProposalBudget Edited(Working);
            // Plays the writer picking another template inside the dialog. The change is made on a
            // second copy, since Working is passed as const.
            apply_template_to_budget(Edited, &B, Decimals);
            return std::optional<ProposalBudget>(Edited);
        });
    ProposalMakerProbe::open_budget_template(ProposalMakerProbe::budget(_screen), QVariant::fromValue(*A.Id));
    ASSERT_TRUE(stored_budget());
    // The name stored is that of the template the returned budget was last filled from, not of the
    // one the editor was opened with.
    EXPECT_EQ(stored_budget()->SourceTemplateName, QStringLiteral("Field"));
    EXPECT_TRUE(BudgetRepository().get_template(*A.Id)->LastUsedAt.isEmpty());

    // Accepting the template that was opened marks it used; reopening the applied one
    // applies nothing and marks nothing.
    ProposalMakerProbe::budget(_screen).set_editor_runner([](const ProposalBudget& Working,
                                                             const QList<BudgetTemplate>&,
                                                             int) { return std::optional<ProposalBudget>(Working); });
    // Lean replaces Field's row here, so the question is asked and answered with Yes, and the
    // runner returns the copy unchanged, which counts as OK.
    ProposalMakerProbe::open_budget_template(ProposalMakerProbe::budget(_screen), QVariant::fromValue(*A.Id));
    EXPECT_FALSE(BudgetRepository().get_template(*A.Id)->LastUsedAt.isEmpty());
    ProposalMakerProbe::open_budget_template(ProposalMakerProbe::budget(_screen), QVariant::fromValue(*A.Id));
    // A text in place of an id matches no template and must change nothing; the name stored below
    // is still Lean.
    ProposalMakerProbe::open_budget_template(ProposalMakerProbe::budget(_screen), QStringLiteral("deleted template"));
    EXPECT_EQ(stored_budget()->SourceTemplateName, QStringLiteral("Lean"));
    // Field was stored with the budget earlier, but it was chosen inside the editor and was not
    // the template opened, so it has no date of use.
    EXPECT_TRUE(BudgetRepository().get_template(*B.Id)->LastUsedAt.isEmpty());
}

// A template opened over rows the budget already holds asks before it replaces them; No
// keeps the rows and opens nothing. A budget without rows is filled without a question.
TEST_F(MakerBudgetTest, ATemplateOpenedOverExistingRowsAsksBeforeReplacingThem) {
    const BudgetTemplate Lean =
        stored_template(QStringLiteral("Lean"), {{QStringLiteral("Staff"), 60.0}, {QStringLiteral("Travel"), 40.0}});
    open(QStringLiteral("<p>Text</p>"), call_with(QStringLiteral("10,000")));
    int Opened = 0;
    ProposalMakerProbe::budget(_screen).set_editor_runner(
        [&Opened](const ProposalBudget& Working, const QList<BudgetTemplate>&, int) {
            ++Opened;
            return std::optional<ProposalBudget>(Working);
        });
    QStringList Asked;
    // The handler reads this variable by reference, so the loop below changes the answer without
    // installing a new handler.
    QMessageBox::StandardButton Answer = QMessageBox::No;
    DialogHandlers Handlers;
    Handlers.Exec = [&](QDialog& Dialog) {
        auto* Box = qobject_cast<QMessageBox*>(&Dialog);
        EXPECT_NE(Box, nullptr);
        if (Box == nullptr) {
            // Zero stands for no button, so a dialog that isn't the question can't be taken for a
            // Yes.
            return 0;
        }
        Asked.append(Box->text());
        return static_cast<int>(Answer);
    };
    const ScopedDialogHandlers Answering(Handlers);

    // No rows yet: the template fills the budget without a question.
    ProposalMakerProbe::open_budget_template(ProposalMakerProbe::budget(_screen), QVariant::fromValue(*Lean.Id));
    // Opening over no rows must reach the editor without asking, otherwise every new budget would
    // start with a needless question.
    EXPECT_TRUE(Asked.isEmpty());
    EXPECT_EQ(Opened, 1);
    ProposalBudget Budget = *ProposalMakerProbe::open(_screen).budget();
    Budget.Lines = {line(1, QStringLiteral("Boreholes"), 7000.0, 70.0),
                    line(2, QStringLiteral("Training"), 3000.0, 30.0)};
    // The first opening left the budget named Lean. Without clearing the name, Lean would count as
    // already applied, and opening it again would neither ask nor replace anything.
    Budget.SourceTemplateName.clear();
    ProposalMakerProbe::open(_screen).set_budget(Budget);
    // Both records still hold the first opening; the counts in the loop are for its own rounds.
    Asked.clear();
    Opened = 0;

    // No comes first because it must leave the two rows in place for the second round. After Yes
    // they are gone, replaced by the template's Staff and Travel.
    for (const QMessageBox::StandardButton Each : {QMessageBox::No, QMessageBox::Yes}) {
        Answer = Each;
        ProposalMakerProbe::open_budget_template(ProposalMakerProbe::budget(_screen), QVariant::fromValue(*Lean.Id));
        ASSERT_EQ(Asked.size(), 1) << (Each == QMessageBox::Yes ? "Yes" : "No");
        EXPECT_TRUE(Asked.first().contains(QStringLiteral("Lean"))) << Asked.first().toStdString();
        // The question has to tell the writer how much would be lost: the two rows set above.
        EXPECT_TRUE(Asked.first().contains(QStringLiteral("2 rows"))) << Asked.first().toStdString();
        EXPECT_EQ(Opened, Each == QMessageBox::Yes ? 1 : 0);
        const ProposalBudget Now = *ProposalMakerProbe::open(_screen).budget();
        EXPECT_EQ(Now.Lines.first().Name,
                  Each == QMessageBox::Yes ? QStringLiteral("Staff") : QStringLiteral("Boreholes"));
        Asked.clear();
    }
}

TEST_F(MakerBudgetTest, TheBudgetTabOpensTheEditorAndOnlySaveStoresWhatItHolds) {
    const BudgetTemplate Core =
        stored_template(QStringLiteral("Core"), {{QStringLiteral("Staff"), 60.0}, {QStringLiteral("Travel"), 40.0}});
    open(QStringLiteral("<p>Text</p>"), call_with(QStringLiteral("10,000")));
    // Asking for the page makes the Budget panel exist, after the template has been stored, so its
    // list can be expected to hold it.
    auto* Panel = qobject_cast<BudgetPanel*>(ProposalMakerProbe::panel(*_screen).budget_page());
    ASSERT_TRUE(Panel);
    ASSERT_EQ(BudgetPanelProbe::template_list(*Panel)->count(), 1);
    const auto TabLabel = [this] {
        return maker_rail(_screen.get())->tabText(ProposalMakerProbe::panel(*_screen).budget_tab_index());
    };
    EXPECT_EQ(TabLabel(), QStringLiteral("Budget \u26A0"));  // a total without rows

    // Cancel: the editor showed the template's rows, and nothing is stored.
    bool IsAccepted = false;
    int Opened = 0;
    DialogHandlers Handlers;
    Handlers.Exec = [&](QDialog& Dialog) {
        // A cast to a reference throws if the dialog is something else, so a question appearing
        // here by mistake would fail the test at once. None is expected, as the budget has no rows
        // at either opening.
        auto& Editor = dynamic_cast<BudgetEditorDialog&>(Dialog);
        ++Opened;
        BudgetTableModel* Model = BudgetEditorDialogProbe::current_model(Editor);
        EXPECT_EQ(Model->rowCount(), 2);
        if (IsAccepted) {
            // Staff is raised from 6,000 to 7,000 with the total fixed at 10,000. Travel must give
            // way, from 4,000 to 3,000, which the stored rows confirm below.
            EXPECT_TRUE(Model->setData(Model->index(0, budget_dialog::COLUMN_AMOUNT), 7000.0));
            Editor.accept();
        } else {
            Editor.reject();
        }
        return Editor.result();
    };
    const ScopedDialogHandlers Scope(Handlers);
    // The signal is emitted directly, in place of a double click or Enter on the row. The handler
    // has run to its end when this returns.
    emit BudgetPanelProbe::template_list(*Panel)->itemActivated(BudgetPanelProbe::template_list(*Panel)->item(0));
    EXPECT_EQ(Opened, 1);
    // Cancel leaves no trace in the store or in the open proposal, even though the editor had the
    // template's rows in its own copy.
    EXPECT_FALSE(stored_budget());
    EXPECT_TRUE(ProposalMakerProbe::open(_screen).budget()->Lines.isEmpty());

    // Save: stored as edited, the template marked used and the tab balanced.
    IsAccepted = true;
    emit BudgetPanelProbe::template_list(*Panel)->itemActivated(BudgetPanelProbe::template_list(*Panel)->item(0));
    EXPECT_EQ(Opened, 2);
    const std::optional<ProposalBudget> Stored = stored_budget();
    ASSERT_TRUE(Stored);
    EXPECT_EQ(Stored->SourceTemplateName, QStringLiteral("Core"));
    ASSERT_EQ(Stored->Lines.size(), 2);
    // The edited amounts are stored and not the template's: 7,000 and 3,000 add up to the total,
    // which is what lets the tab read 100 percent.
    EXPECT_DOUBLE_EQ(Stored->Lines[0].Amount, 7000.0);
    EXPECT_DOUBLE_EQ(Stored->Lines[1].Amount, 3000.0);
    EXPECT_FALSE(BudgetRepository().get_template(*Core.Id)->LastUsedAt.isEmpty());
    EXPECT_EQ(TabLabel(), QStringLiteral("Budget (100%)"));
    EXPECT_TRUE(BudgetPanelProbe::insert_button(*Panel)->isEnabled());
}

// ---- The budget written into the Budget section, and its caps -----------------------------

namespace {

// The document, one line per top-level item: "h<level> text", "p text", "img" for a
// paragraph holding one image alone, "table <first cell>..<last cell>".
QStringList document_outline(const QTextDocument& Document) {
    // Walks the root frame's direct children, so the text inside a table isn't listed as separate
    // paragraphs. Blank paragraphs add no line, which means that comparisons of two outlines
    // ignore spacing.
    QStringList Lines;
    for (auto It = Document.rootFrame()->begin(); !It.atEnd(); ++It) {
        // currentFrame() is null for a plain paragraph, and the cast then fails. A table is told
        // by its first and last cells: a budget table starts with "Category" and ends with the
        // percentage of its last row.
        if (auto* Table = qobject_cast<QTextTable*>(It.currentFrame())) {
            Lines << QStringLiteral("table ") + Table->cellAt(0, 0).firstCursorPosition().block().text() +
                         QStringLiteral("..") +
                         Table->cellAt(Table->rows() - 1, Table->columns() - 1).firstCursorPosition().block().text();
            continue;
        }
        const QTextBlock Block = It.currentBlock();
        const QTextFragment First = Block.begin().fragment();
        // An image takes up one object replacement character in the text. A paragraph that has
        // words as well falls through to the next branch and is listed by its text.
        if (Block.text() == QString(QChar::ObjectReplacementCharacter) && First.charFormat().isImageFormat()) {
            Lines << QStringLiteral("img");
        } else if (!Block.text().trimmed().isEmpty()) {
            const int Level = Block.blockFormat().headingLevel();
            Lines << (Level > 0 ? QStringLiteral("h%1 ").arg(Level) : QStringLiteral("p ")) + Block.text().trimmed();
        }
    }
    return Lines;
}

}  // namespace

TEST_F(MakerBudgetTest, TheBudgetReplacesOnlyTheEarlierBudgetInAGeneratedSection) {
    // A Budget section as a template proposal generates it (icon banner and donut), the
    // writer's prose and a table of their own that ends in a Total row.
    const QString Generated = build_section_visuals_html(QStringLiteral("Budget"), std::nullopt, std::nullopt,
                                                         theme_for(QStringLiteral("Classic")))
                                  .Html;
    // Without generated visuals the section would hold no budget chart, and the test couldn't show
    // that the chart is kept in place.
    ASSERT_FALSE(Generated.isEmpty());
    // Made to resemble a budget table, with its Total row at the end, so that clearing away the
    // earlier budget must tell the two apart and leave this one.
    const QString WriterTable = QStringLiteral(
        "<table border=\"1\" cellspacing=\"0\" cellpadding=\"6\" width=\"100%\"><tr><td>Month</td><td>Spend</td></tr>"
        "<tr><td>Total</td><td>900</td></tr></table>");
    ProposalMakerScreen* Screen = open(QStringLiteral("<h1>Summary</h1><p>We bring water.</p><h1>Budget</h1>") +
                                       Generated + QStringLiteral("<p>Costs follow the plan.</p>") + WriterTable +
                                       QStringLiteral("<p>Closing words.</p><h1>Annexes</h1><p>Maps.</p>"));
    QTextEdit* Editor = maker_text_view(Screen);
    const QStringList Before = document_outline(*Editor->document());

    // 6,000 and 1,000 of 10,000 are 60 and 10 percent. The rows go to different tabs, which makes
    // the budget two tables, each under its own title.
    ProposalBudget Budget = *ProposalMakerProbe::open(_screen).budget();
    Budget.TotalAmount = 10000.0;
    Budget.Lines = {line(1, QStringLiteral("Personnel"), 6000.0, 60.0), line(2, QStringLiteral("Admin"), 1000.0, 10.0)};
    Budget.Lines[0].SectionTab = QStringLiteral("Year 1");
    Budget.Lines[1].SectionTab = QStringLiteral("Year 2");
    ProposalMakerProbe::open(_screen).set_budget(Budget);

    // Captures Editor by reference, so once the pointer is replaced after the reopening, the same
    // function reads the new view.
    const auto insert = [&] {
        ProposalMakerProbe::insert_budget(ProposalMakerProbe::budget(_screen));
        return document_outline(*Editor->document());
    };
    const QStringList Once = insert();
    // One budget block at the section's end: a titled table per tab; the section's own
    // budget chart is redrawn from the figures where it stands, so no second chart comes
    // with the tables. Everything else as it was.
    const qsizetype At = Before.indexOf(QStringLiteral("h1 Annexes"));
    ASSERT_GT(At, 0);
    // Two titles and two tables make four added lines. A second chart, or a caption left behind,
    // would raise the number.
    ASSERT_EQ(Once.size(), Before.size() + 4) << Once.join(" | ").toStdString();
    // Annexes comes directly after the Budget section, so its index before the insertion is where
    // the new lines begin. Everything above and below that point must match the earlier outline
    // line by line.
    EXPECT_EQ(Once.mid(0, At), Before.mid(0, At));
    EXPECT_EQ(Once.mid(At, 4), QStringList({QStringLiteral("p Year 1"), QStringLiteral("table Category..60.0%"),
                                            QStringLiteral("p Year 2"), QStringLiteral("table Category..10.0%")}));
    EXPECT_EQ(Once.mid(At + 4), Before.mid(At));

    // Stored, opened again (every tag gone) and inserted again: still one budget block.
    EXPECT_TRUE(Screen->open_saved_proposal(static_cast<int>(*ProposalMakerProbe::open(_screen).record()->Id)));
    // Fetched again after the reopening, and the budget set again, so that the second insertion
    // works on the current view and the same figures as the first.
    Editor = maker_text_view(Screen);
    ProposalMakerProbe::open(_screen).set_budget(Budget);
    EXPECT_EQ(insert(), Once);
    // The text is sent through HTML in the open view, which drops what HTML can't carry. The
    // earlier tables must then be recognised by what they contain.
    Editor->setHtml(Editor->toHtml());
    EXPECT_EQ(insert(), Once);
}

// A Budget section that holds its drawn budget chart (as a template or ⚡ Generate leaves it):
// Insert writes the table and redraws that chart from the figures, in place; no second
// chart appears and the chart no longer counts as a sample.
TEST_F(MakerBudgetTest, InsertRedrawsTheSectionsBudgetChartInPlace) {
    ProposalMakerScreen* Screen =
        open(QStringLiteral("<h1>Summary</h1><p>We bring water.</p><h1>Budget</h1><p>Costs follow the plan.</p>"
                            "<h1>Annexes</h1><p>Maps.</p>"));
    QTextEdit* Editor = maker_text_view(Screen);
    // The section's visuals as HTML, put into a section that so far has prose alone, so the number
    // of images is known before and after.
    const QString Visuals = ProposalMakerProbe::section_visuals_html(*Screen, QStringLiteral("Budget"));
    ASSERT_FALSE(Visuals.isEmpty());
    QTextCursor Caret = Editor->document()->find(QStringLiteral("Costs follow the plan."));
    ASSERT_FALSE(Caret.isNull());
    // Moving without KeepAnchor drops the selection that find() made, so the visuals go in after
    // the sentence and don't replace it.
    Caret.movePosition(QTextCursor::EndOfBlock);
    Caret.insertHtml(Visuals);
    const auto images = [Editor] { return document_outline(*Editor->document()).count(QStringLiteral("img")); };
    const qsizetype ImagesBefore = images();
    const int SamplesBefore = ProposalMakerProbe::count_sample_visuals(*Screen);
    // At least one drawing must count as a sample, or the expected drop by one below would have
    // nothing to come from.
    ASSERT_GE(SamplesBefore, 1);

    ProposalBudget Budget = *ProposalMakerProbe::open(_screen).budget();
    Budget.TotalAmount = 900000.0;
    Budget.Lines = {line(1, QStringLiteral("Hand pumps"), 450000.0, 50.0),
                    line(2, QStringLiteral("Water committees"), 450000.0, 50.0)};
    ProposalMakerProbe::open(_screen).set_budget(Budget);
    // The second round meets a chart that already shows the real figures. It must be found and
    // redrawn again: the images stay the same in number, and the samples stay at one less than at
    // the start, not two.
    for (int Time = 0; Time < 2; ++Time) {
        ProposalMakerProbe::insert_budget(ProposalMakerProbe::budget(_screen));
        EXPECT_EQ(images(), ImagesBefore) << document_outline(*Editor->document()).join(" | ").toStdString();
        EXPECT_EQ(ProposalMakerProbe::count_sample_visuals(*Screen), SamplesBefore - 1);
    }
    EXPECT_TRUE(document_outline(*Editor->document()).join(" | ").contains(QStringLiteral("table Category..")))
        << document_outline(*Editor->document()).join(" | ").toStdString();
}

// Without a Budget section the budget first adds one, then writes its table there; a budget
// without a category writes nothing.
TEST_F(MakerBudgetTest, WritingTheBudgetAddsAMissingBudgetSectionAndRefusesAnEmptyBudget) {
    ProposalMakerScreen* Screen = open(QStringLiteral("<h1>Summary</h1><p>We bring water.</p>"));
    QTextEdit* Editor = maker_text_view(Screen);
    const QStringList Before = document_outline(*Editor->document());
    // Checks the starting point, since a Budget heading already present would make the rest of the
    // test pass without a section being added.
    ASSERT_FALSE(Before.contains(QStringLiteral("h1 Budget"))) << Before.join(" | ").toStdString();

    // The fresh budget has no rows. The refusal has to come before the missing section is added,
    // so the outline must be exactly as it was, with no empty Budget heading left behind.
    ProposalMakerProbe::insert_budget(ProposalMakerProbe::budget(_screen));
    EXPECT_EQ(document_outline(*Editor->document()), Before);
    EXPECT_TRUE(maker_toast_texts(Screen).contains(QStringLiteral("Add at least one budget category first.")))
        << maker_toast_texts(Screen).join(" | ").toStdString();

    ProposalBudget Budget = *ProposalMakerProbe::open(_screen).budget();
    Budget.TotalAmount = 10000.0;
    // One row of 6,000 in 10,000 is enough to write a table, whose last cell then reads 60.0%.
    Budget.Lines = {line(1, QStringLiteral("Personnel"), 6000.0, 60.0)};
    ProposalMakerProbe::open(_screen).set_budget(Budget);
    ProposalMakerProbe::insert_budget(ProposalMakerProbe::budget(_screen));
    const QStringList After = document_outline(*Editor->document());
    const qsizetype At = After.indexOf(QStringLiteral("h1 Budget"));
    ASSERT_GE(At, 0) << After.join(" | ").toStdString();
    // Something must follow the heading, so that the part of the outline searched for the table
    // isn't empty.
    ASSERT_LT(At + 1, After.size());
    EXPECT_TRUE(After.mid(At + 1).join(" | ").contains(QStringLiteral("table Category..60.0%")))
        << After.join(" | ").toStdString();
    EXPECT_TRUE(
        maker_toast_texts(Screen).join(" | ").contains(QStringLiteral("Budget table written into the Budget section.")))
        << maker_toast_texts(Screen).join(" | ").toStdString();
    // The section has just been added in the same call, so the search for it must succeed; this
    // message would mean that the new heading wasn't found.
    EXPECT_FALSE(maker_toast_texts(Screen).join(" | ").contains(
        QStringLiteral("Could not find a Budget section to write into.")));
}

TEST_F(MakerBudgetTest, DonorReqsJudgeACapFromTheStoredBudget) {
    // The sentence in the text mentions admin costs, yet a cap must be judged by the budget's
    // figures: 4,000 of 10,000 is 40 percent against the 10 allowed.
    open(QStringLiteral("<h1>Budget</h1><p>Admin costs stay low.</p>"),
         call_with(QStringLiteral("10000"), {QStringLiteral("Admin costs must not exceed 10%")}));
    ProposalBudget Budget = *ProposalMakerProbe::open(_screen).budget();
    Budget.Lines = {line(1, QStringLiteral("Personnel"), 6000.0, 60.0), line(2, QStringLiteral("Admin"), 4000.0, 40.0)};
    ProposalMakerProbe::open(_screen).set_budget(Budget);
    // The budget has to be stored before the proposal is opened again, because the reopened screen
    // reads it from the store and the judgment below rests on that.
    ProposalMakerProbe::save_budget(ProposalMakerProbe::budget(_screen));
    // Opened again, the budget comes from the store.
    ASSERT_TRUE(_screen->open_saved_proposal(static_cast<int>(*ProposalMakerProbe::open(_screen).record()->Id)));
    judge_donor_reqs();
    QListWidget* List = maker_donor_reqs_panel(_screen.get())->list_widget();
    ASSERT_EQ(List->count(), 1);
    EXPECT_TRUE(List->item(0)->text().endsWith(QStringLiteral("Admin 40.0% \u2014 over the cap in Budget (cap 10%)")))
        << List->item(0)->text().toStdString();
    EXPECT_EQ(maker_rail(_screen.get())->tabText(ProposalMakerProbe::panel(*_screen).donor_reqs_tab_index()),
              QStringLiteral("Donor Reqs (0/1)"));
}

// Without a template the Budget tab still opens the Budget Editor, and a template made on
// another screen shows once the tab comes into view again.
TEST_F(MakerBudgetTest, TheBudgetEditorOpensWithoutATemplateAndTheListFollowsTheStore) {
    open(QStringLiteral("<p>Text</p>"), call_with(QStringLiteral("10,000")));
    auto* Panel = dynamic_cast<BudgetPanel*>(ProposalMakerProbe::panel(*_screen).budget_page());
    ASSERT_NE(Panel, nullptr);
    // The screen is really shown here, unlike in most of these tests, because isVisible() and the
    // refresh on coming into view both depend on it.
    _screen->resize(1280, 800);
    _screen->show();
    show_tab_of(Panel);
    EXPECT_EQ(BudgetPanelProbe::template_list(*Panel)->count(), 0);
    // The hint belongs to the list of templates and stays hidden while that list is empty; the
    // button to the editor has to work regardless.
    EXPECT_FALSE(BudgetPanelProbe::hint_label(*Panel)->isVisible());
    ASSERT_NE(BudgetPanelProbe::open_editor_button(*Panel), nullptr);
    EXPECT_EQ(BudgetPanelProbe::open_editor_button(*Panel)->text(), budget_panel::OPEN_EDITOR_LABEL);
    EXPECT_TRUE(BudgetPanelProbe::open_editor_button(*Panel)->isEnabled());

    int Openings = 0;
    ProposalMakerProbe::budget(_screen).set_editor_runner(
        [&](const ProposalBudget& Working, const QList<BudgetTemplate>&, int) {
            ++Openings;
            // The editor opens on the budget as seeded from the call's ceiling of 10,000, with no
            // template applied. Returning no budget then cancels.
            EXPECT_DOUBLE_EQ(Working.TotalAmount, 10000.0);
            return std::optional<ProposalBudget>();
        });
    QTest::mouseClick(BudgetPanelProbe::open_editor_button(*Panel), Qt::LeftButton);
    EXPECT_EQ(Openings, 1);

    stored_template(QStringLiteral("Lean"), {{QStringLiteral("Staff"), 60.0}, {QStringLiteral("Travel"), 40.0}});
    // The panel must first go out of view: bringing forward a page that is already in front
    // changes nothing, and the list would not be read again.
    leave_tab_of(Panel);
    show_tab_of(Panel);
    ASSERT_EQ(BudgetPanelProbe::template_list(*Panel)->count(), 1);
    EXPECT_EQ(BudgetPanelProbe::template_list(*Panel)->item(0)->data(budget_panel::TEMPLATE_NAME_ROLE).toString(),
              QStringLiteral("Lean"));
    EXPECT_TRUE(BudgetPanelProbe::hint_label(*Panel)->isVisible());
}

// After Insert the caret stands after the budget written (its tables, chart and the chart's
// italic caption), and what is typed there comes out upright and regular, before the next
// section: wherever the caret was, at the section's end or elsewhere.
TEST_F(MakerBudgetTest, AfterInsertTheCaretStandsAfterTheBudgetInPlainType) {
    // The first caret stands at the end of the Budget section and the second in Summary, so in the
    // second case the insertion itself has to bring the caret over.
    for (const QString& CaretAt : {QStringLiteral("Costs follow the plan."), QStringLiteral("We bring water.")}) {
        SCOPED_TRACE(CaretAt.toStdString());
        ProposalMakerScreen* Screen =
            open(QStringLiteral("<h1>Summary</h1><p>We bring water.</p><h1>Budget</h1><p>Costs follow the plan.</p>"
                                "<h1>Annexes</h1><p>Maps.</p>"));
        QTextEdit* Editor = maker_text_view(Screen);
        QTextCursor Caret = Editor->document()->find(CaretAt);
        ASSERT_FALSE(Caret.isNull());
        Caret.clearSelection();
        Editor->setTextCursor(Caret);
        ProposalBudget Budget = *ProposalMakerProbe::open(_screen).budget();
        Budget.TotalAmount = 10000.0;
        // A share left unallocated: the chart comes with its italic caption.
        Budget.Lines = {line(1, QStringLiteral("Personnel"), 6000.0, 60.0),
                        line(2, QStringLiteral("Admin"), 1000.0, 10.0)};
        ProposalMakerProbe::open(_screen).set_budget(Budget);
        ProposalMakerProbe::insert_budget(ProposalMakerProbe::budget(_screen));
        // Lets events that the insertion left waiting take effect before the caret is read.
        QApplication::processEvents();

        const QTextBlock Annexes = Editor->document()->find(QStringLiteral("Annexes")).block();
        ASSERT_TRUE(Annexes.isValid());
        // Makes sure the chart's caption is what stands before Annexes. The rows use 70 of 100
        // percent, so a caption about the unallocated rest is expected; without it the check for
        // upright type would be too easy.
        ASSERT_TRUE(Annexes.previous().charFormat().fontItalic() || Annexes.previous().text().contains("Unallocated"))
            << Annexes.previous().text().toStdString();
        // One position before the heading's block is the end of the paragraph above it, so the
        // caret stands after the last character of the budget and not in front of the next
        // heading.
        EXPECT_EQ(Editor->textCursor().position(), Annexes.position() - 1);
        EXPECT_FALSE(Editor->textCursor().hasSelection());
        QTest::keyClicks(Editor, QStringLiteral("Next"));
        const QTextCursor Typed = Editor->document()->find(QStringLiteral("Next"));
        ASSERT_FALSE(Typed.isNull());
        EXPECT_LT(Typed.position(), Editor->document()->find(QStringLiteral("Annexes")).position());
        // Text typed at the end of an italic paragraph would normally take over its slant, so the
        // insertion must also leave plain type set at the caret. The found cursor reports the
        // format of the last typed letter.
        EXPECT_FALSE(Typed.charFormat().fontItalic());
        EXPECT_LT(Typed.charFormat().fontWeight(), QFont::DemiBold);
    }
}
