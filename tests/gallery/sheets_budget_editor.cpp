// Gallery sheets: the Budget Editor on a two-year budget, and the maker's Budget tab with
// templates and without.
#include <QApplication>
#include <QTabWidget>
#include <QTableView>

#include "screens/proposal_maker/budget/budget_controller.h"
#include "screens/proposal_maker/budget_dialog/budget_editor_dialog.h"
#include "screens/proposal_maker/open_proposal.h"
#include "screens/proposal_maker/panel/right_panel.h"
#include "screens/proposal_maker/screen.h"
#include "storage/repositories/proposal_repository.h"
#include "tests/gallery/gallery_sheet.h"
#include "tests/support/budget_editor_dialog_probe.h"
#include "tests/support/budget_records.h"
#include "tests/support/proposal_maker_probe.h"

namespace {

// Two years, a parent with sub-categories, a locked row and a share left unallocated (the
// grey slice), with the hint a removal without a selected row gives.
std::unique_ptr<QWidget> budget_editor_sheet() {
    empty_budget_library();
    stored_budget_template(QStringLiteral("Water programme"),
                           {{QStringLiteral("Personnel"), 50.0}, {QStringLiteral("Equipment"), 30.0}});
    // The dialog edits the budget it is given; this one lives as long as the dialog.
    auto* Budget = new ProposalBudget;
    Budget->TotalAmount = 500000.0;
    Budget->SourceTemplateName = QStringLiteral("Water programme");
    const QString Year1 = QStringLiteral("Year 1");
    Budget->Lines = {budget_line(1, QStringLiteral("Personnel"), 200000.0, 0.0, Year1),
                     budget_line(2, QStringLiteral("Equipment"), 0.0, 0.0, Year1),
                     budget_line(3, QStringLiteral("Pumps"), 60000.0, 0.0, Year1, 2),
                     budget_line(4, QStringLiteral("Pipes"), 40000.0, 0.0, Year1, 2),
                     budget_line(5, QStringLiteral("Monitoring"), 50000.0, 0.0, Year1),
                     budget_line(6, QStringLiteral("Maintenance"), 120000.0, 0.0, QStringLiteral("Year 2"))};
    Budget->Lines[0].IsLocked = true;
    roll_up_parent_amounts(*Budget);
    auto Dialog = std::make_unique<BudgetEditorDialog>(*Budget, BudgetRepository().list_templates(), 2);
    QObject::connect(Dialog.get(), &QObject::destroyed, [Budget] { delete Budget; });
    BudgetEditorDialogProbe::on_remove_row(*Dialog);
    return opened(std::move(Dialog));
}

// The Budget tab of an open proposal: two templates with their amounts on the total and
// the grey row of a template deleted since it was applied.
std::unique_ptr<QWidget> proposal_maker_budget_tab_sheet() {
    empty_budget_library();
    stored_budget_template(QStringLiteral("Core costs"),
                           {{QStringLiteral("Personnel"), 60.0}, {QStringLiteral("Admin"), 40.0}});
    stored_budget_template(QStringLiteral("Lean field plan"),
                           {{QStringLiteral("Staff"), 50.0}, {QStringLiteral("Travel"), 40.0}});
    Proposal Record;
    Record.Title = QStringLiteral("Clean Water for Twelve Villages");
    Record.ContentHtml = QStringLiteral("<h1>Budget</h1><p>The budget follows the work plan.</p>");
    std::unique_ptr<ProposalMakerScreen> Screen = gallery::maker_screen_on(Record);
    ProposalMakerProbe::open(Screen.get()).edit_budget([](ProposalBudget& Budget) {
        Budget.TotalAmount = 500000.0;
        Budget.SourceTemplateName = QStringLiteral("Old three-year plan");
        Budget.Lines = {budget_line(1, QStringLiteral("Personnel"), 300000.0, 60.0),
                        budget_line(2, QStringLiteral("Admin"), 200000.0, 40.0)};
    });
    auto* Controller = Screen->findChild<BudgetController*>();
    Controller->refresh_budget_panel();
    RightPanel& Panel = ProposalMakerProbe::panel(*Screen);
    Panel.tabs()->setCurrentIndex(Panel.budget_tab_index());
    QApplication::processEvents();
    return Screen;
}

// The Budget tab with no template stored: the line in the list's place.
std::unique_ptr<QWidget> proposal_maker_budget_tab_empty_sheet() {
    empty_budget_library();
    Proposal Record;
    Record.Title = QStringLiteral("Clean Water for Twelve Villages");
    Record.ContentHtml = QStringLiteral("<h1>Budget</h1><p>The budget follows the work plan.</p>");
    std::unique_ptr<ProposalMakerScreen> Screen = gallery::maker_screen_on(Record);
    RightPanel& Panel = ProposalMakerProbe::panel(*Screen);
    Panel.tabs()->setCurrentIndex(Panel.budget_tab_index());
    QApplication::processEvents();
    return Screen;
}

}  // namespace

std::unique_ptr<ProposalMakerScreen> gallery::shown_maker_screen() {
    auto Screen = std::make_unique<ProposalMakerScreen>();
    ProposalMakerProbe::start_ai_status_check(Screen.get());
    ProposalMakerProbe::wait_for_ai_status_check(Screen.get());
    Screen->resize(1280, 800);
    Screen->show();
    QApplication::processEvents();
    return Screen;
}

std::unique_ptr<ProposalMakerScreen> gallery::maker_screen_on(const Proposal& Record) {
    const qint64 Id = ProposalRepository().save(Record);
    std::unique_ptr<ProposalMakerScreen> Screen = shown_maker_screen();
    Screen->open_saved_proposal(static_cast<int>(Id));
    return Screen;
}

void gallery::add_budget_editor_sheets(std::vector<GallerySheet>& Sheets) {
    Sheets.insert(Sheets.end(),
                  {
                      {"budget_editor", &budget_editor_sheet, QSize()},
                      {"proposal_maker_budget_tab", &proposal_maker_budget_tab_sheet, QSize(1280, 800)},
                      {"proposal_maker_budget_tab_empty", &proposal_maker_budget_tab_empty_sheet, QSize(1280, 800)},
                  });
}
