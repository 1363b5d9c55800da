/*
 * Reaches through a proposal maker screen, or one of its controllers, to the inner state of the
 * parts, so that tests can watch timers, run a controller's own steps and put in substitutes such
 * as a text source or a checker. Most functions forward one call or hand back one member, and the
 * probe keeps no state itself. Where a member is private, its class has to name the probe as a
 * friend. The references returned lead into live parts, so they must not be used after the screen
 * or controller is gone.
 */
#include "tests/support/proposal_maker_probe.h"

#include <QTimer>
#include <QVariant>

#include "screens/proposal_maker/budget/budget_controller.h"
#include "screens/proposal_maker/chrome/font_group.h"
#include "screens/proposal_maker/chrome/status_band.h"
#include "screens/proposal_maker/editor/editor_view.h"
#include "screens/proposal_maker/generation/generation_controller.h"
#include "screens/proposal_maker/generation/selection_actions.h"
#include "screens/proposal_maker/import/display/import_progress_overlay.h"
#include "screens/proposal_maker/import/display/import_report_dialog.h"
#include "screens/proposal_maker/import/import_controller.h"
#include "screens/proposal_maker/lifecycle/autosave.h"
#include "screens/proposal_maker/maker_context.h"
#include "screens/proposal_maker/maker_roles.h"
#include "screens/proposal_maker/open_proposal.h"
#include "screens/proposal_maker/page_layout/page_layout.h"
#include "screens/proposal_maker/page_layout/visual_editing.h"
#include "screens/proposal_maker/panel/right_panel.h"
#include "screens/proposal_maker/panel/sections_controller.h"
#include "screens/proposal_maker/templates/templates_controller.h"
#include "services/quality/import_output_check.h"

QTimer* ProposalMakerProbe::format_state_timer(const ProposalMakerScreen& Screen) {
    return Screen._fonts->format_state_timer();
}

int ProposalMakerProbe::tab_strip_width(const ProposalMakerScreen& Screen) {
    return Screen._panel->_right_panel_strip_width;
}

// The screen holds this part by a more general type. Casting a reference rather than a pointer
// means that a replaced part raises an exception here instead of giving a null that fails later.
BudgetController& ProposalMakerProbe::budget(ProposalMakerScreen& Screen) {
    return dynamic_cast<BudgetController&>(*Screen._budget);
}

// Calls the handler directly, with no widget event before it, so the amount comes from the
// argument alone.
void ProposalMakerProbe::edit_budget_total(BudgetController& Budget, double Amount) {
    Budget._on_budget_total_edited(Amount);
}

void ProposalMakerProbe::open_budget_template(BudgetController& Budget, const QVariant& TemplateId) {
    Budget._on_budget_template_open(TemplateId);
}

void ProposalMakerProbe::insert_budget(BudgetController& Budget) {
    Budget._on_insert_budget_clicked();
}

bool ProposalMakerProbe::is_budget_template_applied(const BudgetController& Budget, std::optional<qint64> TemplateId) {
    return Budget._is_template_already_applied(TemplateId);
}

void ProposalMakerProbe::save_budget(BudgetController& Budget) {
    Budget._save_budget();
}

int ProposalMakerProbe::update_budget_visuals(BudgetController& Budget) {
    return Budget._update_budget_visuals();
}

bool ProposalMakerProbe::run_template_picker(TemplatesController& Templates) {
    return Templates._run_template_picker();
}

bool ProposalMakerProbe::apply_template_to_current(TemplatesController& Templates, const QString& TemplateId) {
    return Templates._apply_template_to_current(TemplateId);
}

bool ProposalMakerProbe::open_from_template(TemplatesController& Templates, const QString& TemplateId) {
    return Templates._open_from_template(TemplateId);
}

void ProposalMakerProbe::set_generation_provider(ProposalMakerScreen& Screen,
                                                 std::function<std::unique_ptr<AiTextProvider>()> Maker) {
    // Maker is stored here and not called, so whatever it captures by reference has to live until
    // the last batch that uses it.
    Screen._generation->_generation_provider_maker = std::move(Maker);
}

int ProposalMakerProbe::count_sample_visuals(ProposalMakerScreen& Screen) {
    return Screen._visuals->count_sample_visuals();
}

QString ProposalMakerProbe::section_visuals_html(ProposalMakerScreen& Screen, const QString& SectionName) {
    return Screen._visuals->section_visuals_html(SectionName);
}

// Returns the controller's own pointer, so assigning to it replaces the queue the controller sees.
// A QPointer does not own its object: a test that puts in a queue must keep it alive, and the
// pointer turns null when the queue is destroyed.
QPointer<GenerationQueueController>& ProposalMakerProbe::generation_queue(ProposalMakerScreen& Screen) {
    return Screen._generation->_generation_queue;
}

// A writable reference, so a test can set a short wait in place of the usual one.
int& ProposalMakerProbe::generation_back_off_base_ms(ProposalMakerScreen& Screen) {
    return Screen._generation->_back_off_base_ms;
}

void ProposalMakerProbe::set_generation_badges(ProposalMakerScreen& Screen, const QMap<QString, QString>& Badges) {
    // Badges are set one by one, and this loop removes none: a section that is not in the map is
    // not touched here.
    for (auto Badge = Badges.cbegin(); Badge != Badges.cend(); ++Badge) {
        Screen._generation->_set_badge(Badge.key(), Badge.value());
    }
    // Comes after the loop so that the open proposal receives the full set with the new badges in
    // it. With an empty map the loop does nothing, and the current set is still handed over.
    Screen._open->set_section_badges(Screen._generation->generation_badges());
}

// This maker is separate from the one for section drafting, so a test that runs both has to set
// both.
void ProposalMakerProbe::set_selection_provider(ProposalMakerScreen& Screen,
                                                std::function<std::unique_ptr<AiTextProvider>()> Maker) {
    Screen._selection->_create_text_provider = std::move(Maker);
}

void ProposalMakerProbe::set_model_in_use(ProposalMakerScreen& Screen, bool IsInUse) {
    // The answer is captured by value: it stays the same until this function is called again.
    Screen._selection->_is_model_in_use = [IsInUse] { return IsInUse; };
}

// Returns a copy of the pointer, which still turns null by itself when the thread object is
// destroyed. Check it before each use.
QPointer<QThread> ProposalMakerProbe::selection_worker(ProposalMakerScreen& Screen) {
    return Screen._selection->_selection_rewrite_worker;
}

// A const screen still gives a part that can be changed, because its constness does not extend to
// what its pointers lead to. The settler and the cover timer below go through this function, so
// they throw for a replaced layout as well.
PageLayout& ProposalMakerProbe::layout(const ProposalMakerScreen& Screen) {
    return dynamic_cast<PageLayout&>(*Screen._layout);
}

void ProposalMakerProbe::set_first_pages_settler(
    ProposalMakerScreen& Screen, std::function<FirstPagesResult(QTextDocument&, const std::optional<QSizeF>&)> Settle) {
    layout(Screen)._settle = std::move(Settle);
}

QTimer* ProposalMakerProbe::cover_edit_timer(const ProposalMakerScreen& Screen) {
    return layout(Screen)._cover_edit_timer;
}

QTimer* ProposalMakerProbe::tone_timer(const ProposalMakerScreen& Screen) {
    return Screen._status_band->_tone_timer;
}

QTimer* ProposalMakerProbe::panel_refresh_timer(const ProposalMakerScreen& Screen) {
    return Screen._sections->refresh_timer();
}

QList<ProposalVersion> ProposalMakerProbe::written_versions(ProposalMakerScreen* Screen, qint64 ProposalId) {
    // The wait has to come first: a list read while the write is still on its way could lack the
    // newest version.
    saving(Screen).wait_for_pending_writes();
    return services(Screen).Proposals.list_versions(ProposalId);
}

void ProposalMakerProbe::refresh_autosave_label(ProposalMakerScreen* Screen) {
    Screen->_status_band->refresh_autosave_label();
}

void ProposalMakerProbe::show_editor(ProposalMakerScreen* Screen) {
    Screen->_roles->show_editor(true);
}

std::unique_ptr<ImportController> ProposalMakerProbe::make_import_controller(ProposalMakerScreen& Screen) {
    MakerRoles& Roles = *Screen._roles;
    // One MakerRoles object is passed five times, once for each role the constructor asks for
    // separately. The caller owns the new controller, and the screen does not know of it until it
    // is installed.
    return std::make_unique<ImportController>(*Screen._document, *Screen._view, Roles, Roles, Roles, Roles, Roles);
}

ImportController& ProposalMakerProbe::install_import_controller(ProposalMakerScreen& Screen) {
    std::unique_ptr<ImportController> Controller = make_import_controller(Screen);
    // The reference is taken before the move, since Controller is null afterwards. The object
    // itself stays where it is, so the reference holds for as long as the screen keeps this import
    // part.
    ImportController& Installed = *Controller;
    Screen._set_import(std::move(Controller));
    return Installed;
}

void ProposalMakerProbe::set_import_checker(ImportController& Controller,
                                            std::function<DocumentCheck(const ImportCheckInput&)> Checker) {
    Controller._check._checker = std::move(Checker);
}

QTimer* ProposalMakerProbe::import_check_watchdog(const ImportController& Controller) {
    return Controller._check._watchdog;
}

ImportReportDialog* ProposalMakerProbe::import_report(const ImportController& Controller) {
    return Controller._review.report();
}

ImportProgressOverlay* ProposalMakerProbe::import_progress(const ImportController& Controller) {
    return Controller._progress.current();
}

int& ProposalMakerProbe::import_recheck_round(ImportController& Controller) {
    return Controller._run._import_recheck_round;
}

// Asking for the retries creates them if the run has none, so the returned pointer is not null. A
// later call gives the same budget, with whatever was already spent, unless the run or a test has
// replaced it.
std::shared_ptr<ImportRetryBudget>& ProposalMakerProbe::import_retries(ImportController& Controller) {
    if (!Controller._run._import_retries) {
        Controller._run._import_retries = std::make_shared<ImportRetryBudget>();
    }
    return Controller._run._import_retries;
}

QPointer<QThread> ProposalMakerProbe::import_check_thread(const ImportController& Controller) {
    return Controller._check._run.Thread;
}

// Asks the screen's document, so Screen must still exist. This tells whether a screen has begun to
// quit, not whether the pointer is still valid.
bool ProposalMakerProbe::is_alive(const ProposalMakerScreen* Screen) {
    return Screen->_document->is_alive();
}
