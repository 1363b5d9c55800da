#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMap>
#include <QPointer>
#include <QThread>
#include <functional>
#include <memory>
#include <optional>

#include "screens/proposal_maker/answers/answers_feature.h"
#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/import/import_feature.h"
#include "screens/proposal_maker/lifecycle/proposal_lifecycle.h"
#include "screens/proposal_maker/screen.h"
#include "screens/proposal_maker/templates/templates_feature.h"

class AiTextProvider;
class Autosave;
class BudgetController;
class DonorReqsController;
class EditorView;
class EmptyState;
class FontGroup;
class GenerationController;
class GenerationQueueController;
class HeaderBar;
class ImportController;
class ImportProgressOverlay;
class ImportReportDialog;
class ImportRetryBudget;
class InsertPageCommand;
class MakerContext;
class MakerRoles;
class PageLayout;
class PageSetup;
class Pickers;
class QSizeF;
class QTextDocument;
class QTimer;
class QVariant;
class Ribbon;
class RightPanel;
class SectionsController;
class StatusBand;
class TemplatesController;
class VersionCommands;
struct DocumentCheck;
struct FirstPagesResult;
struct ImportCheckInput;
struct ProposalVersion;

// What tests see of the proposal maker that a person cannot: the open document's state
// (last save time, document epoch, budget and import plan as held in memory), the parts the
// screen made, and the features a test puts in place of the screen's. A test includes the
// header of a part it works with; the steps that reach into a part are in
// proposal_maker_probe.cpp, so a part's header reaches only the tests that use that part.
class ProposalMakerProbe {
public:
    static OpenProposal& open(const ProposalMakerScreen& Screen) { return *Screen._open; }
    static MakerServices& services(ProposalMakerScreen& Screen) { return Screen._services; }
    static MakerServices& services(ProposalMakerScreen* Screen) { return Screen->_services; }
    template <class ScreenType>
    static MakerServices& services(const std::unique_ptr<ScreenType>& Screen) {
        return static_cast<ProposalMakerScreen*>(Screen.get())->_services;
    }
    static OpenProposal& open(const ProposalMakerScreen* Screen) { return *Screen->_open; }
    template <class ScreenType>
    static OpenProposal& open(const std::unique_ptr<ScreenType>& Screen) {
        return *static_cast<const ProposalMakerScreen*>(Screen.get())->_open;
    }
    // The font group's refresh, run 60 ms after the caret's last move or format change.
    static QTimer* format_state_timer(const ProposalMakerScreen& Screen);

    // The right panel part, and the width its tab strip needs to show every label whole.
    static RightPanel& panel(const ProposalMakerScreen& Screen) { return *Screen._panel; }
    // The sections part: the live section list and the caret's section.
    static SectionsController& sections(const ProposalMakerScreen& Screen) { return *Screen._sections; }
    static int tab_strip_width(const ProposalMakerScreen& Screen);

    // The budget controller the screen made (throws std::bad_cast when a test replaced it).
    static BudgetController& budget(ProposalMakerScreen& Screen);
    template <class ScreenType>
    static BudgetController& budget(const std::unique_ptr<ScreenType>& Screen) {
        return budget(*static_cast<ProposalMakerScreen*>(Screen.get()));
    }
    // The budget controller's own steps, as the Budget tab's requests run them.
    static void edit_budget_total(BudgetController& Budget, double Amount);
    static void open_budget_template(BudgetController& Budget, const QVariant& TemplateId);
    static void insert_budget(BudgetController& Budget);
    static bool is_budget_template_applied(const BudgetController& Budget, std::optional<qint64> TemplateId);
    static void save_budget(BudgetController& Budget);
    static int update_budget_visuals(BudgetController& Budget);
    // The templates controller's own steps: the picker run, a template applied to the open
    // proposal, and a proposal started from a template.
    static bool run_template_picker(TemplatesController& Templates);
    static bool apply_template_to_current(TemplatesController& Templates, const QString& TemplateId);
    static bool open_from_template(TemplatesController& Templates, const QString& TemplateId);

    // Puts Feature in place of the screen's, as a later feature's own class would be.
    static void set_answers(ProposalMakerScreen& Screen, std::unique_ptr<AnswersFeature> Feature) {
        Screen._set_answers(std::move(Feature));
    }
    static void set_templates(ProposalMakerScreen& Screen, std::unique_ptr<TemplatesFeature> Feature) {
        Screen._set_templates(std::move(Feature));
    }
    static void set_import(ProposalMakerScreen& Screen, std::unique_ptr<ImportFeature> Feature) {
        Screen._set_import(std::move(Feature));
    }

    // Section drafting: the text source of later batches, the latest batch's queue (a test
    // may put its own queue there), its badges, and the controller itself.
    static void set_generation_provider(ProposalMakerScreen& Screen,
                                        std::function<std::unique_ptr<AiTextProvider>()> Maker);
    // The count the export warning reports.
    static int count_sample_visuals(ProposalMakerScreen& Screen);
    // The banner, tables and charts a section of the open proposal gets, drawn into its store.
    static QString section_visuals_html(ProposalMakerScreen& Screen, const QString& SectionName);
    static QPointer<GenerationQueueController>& generation_queue(ProposalMakerScreen& Screen);
    static void set_generation_badges(ProposalMakerScreen& Screen, const QMap<QString, QString>& Badges);
    static GenerationController& generation(ProposalMakerScreen& Screen) { return *Screen._generation; }
    // The wait before the first round that backs off from a server failing every section.
    static int& generation_back_off_base_ms(ProposalMakerScreen& Screen);

    // Selection actions: their text source, whether the local model counts as in use, and
    // the thread of the running action (empty when none runs).
    static void set_selection_provider(ProposalMakerScreen& Screen,
                                       std::function<std::unique_ptr<AiTextProvider>()> Maker);
    static void set_model_in_use(ProposalMakerScreen& Screen, bool IsInUse);
    static QPointer<QThread> selection_worker(ProposalMakerScreen& Screen);

    // The status band and the page set-up, for what they offer other parts of the maker.
    static StatusBand& status(const ProposalMakerScreen& Screen) { return *Screen._status_band; }
    // Whether the editor's sheets carry a printed count of their own (the page holds lines
    // that never print), and whether one is still on its way.
    static bool has_printed_pages(const ProposalEditor& Editor) { return Editor._printed_pages.has_value(); }
    static bool is_printed_count_due(const ProposalEditor& Editor) { return Editor._is_printed_count_due; }
    static PageSetup& pages(const ProposalMakerScreen& Screen) { return *Screen._pages; }
    // The page layout part (throws std::bad_cast when a test replaced it), and the settling
    // pass it runs over the document: a test may put a failing one there.
    static PageLayout& layout(const ProposalMakerScreen& Screen);
    static void set_first_pages_settler(
        ProposalMakerScreen& Screen,
        std::function<FirstPagesResult(QTextDocument&, const std::optional<QSizeF>&)> Settle);
    // The pause after an edit of the cover before the cover is settled again.
    static QTimer* cover_edit_timer(const ProposalMakerScreen& Screen);
    // The parts the screen made, for a feature a test puts in place of the screen's.
    static HeaderBar& header(const ProposalMakerScreen& Screen) { return *Screen._header; }
    static EmptyState& empty_state(const ProposalMakerScreen& Screen) { return *Screen._empty; }
    static InsertPageCommand& insert_page(const ProposalMakerScreen& Screen) { return *Screen._insert_page; }
    static VersionCommands& versions(const ProposalMakerScreen& Screen) { return *Screen._versions; }
    static ImportFeature& import_feature(const ProposalMakerScreen& Screen) { return *Screen._import; }
    // The document and the roles the screen hands its parts, for a feature a test makes.
    static MakerContext& document(ProposalMakerScreen& Screen) { return *Screen._document; }
    static MakerRoles& roles(ProposalMakerScreen& Screen) { return *Screen._roles; }
    // The page view as the parts hold it (the view roles).
    static EditorView& view(ProposalMakerScreen& Screen) { return *Screen._view; }
    // The debounce timers: the tone's (the status band's) and the panels' refresh.
    static QTimer* tone_timer(const ProposalMakerScreen& Screen);
    static QTimer* panel_refresh_timer(const ProposalMakerScreen& Screen);

    // The lifecycle parts: the save timers, the choosers' refresh, the "Open:" chooser's
    // refresh, called as the screen's own code calls them.
    static Autosave& saving(const ProposalMakerScreen* Screen) { return *Screen->_autosave; }
    // The status band's save age brought up to date, as its own timer does.
    static void refresh_autosave_label(ProposalMakerScreen* Screen);
    // The stored versions of a proposal once the screen's write on its way (a snapshot is
    // written on a worker) has landed, newest first.
    static QList<ProposalVersion> written_versions(ProposalMakerScreen* Screen, qint64 ProposalId);
    static Pickers& choosers(const ProposalMakerScreen* Screen) { return *Screen->_pickers; }
    static ProposalLifecycle& lifecycle(const ProposalMakerScreen* Screen) { return *Screen->_lifecycle; }
    // Turns the event loop until the opening on its way has ended (a long stored proposal is
    // read on a reading thread, then opened step by step); whether it ended in time.
    static bool wait_until_opened(const ProposalMakerScreen* Screen, int TimeoutMs = 60000) {
        QElapsedTimer Waited;
        Waited.start();
        while (Screen->_lifecycle->is_opening() && Waited.elapsed() < TimeoutMs) {
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
        }
        return !Screen->_lifecycle->is_opening();
    }
    // The editor and its panel in place of the empty state, as opening a proposal shows them.
    static void show_editor(ProposalMakerScreen* Screen);
    // Whether the first show has had its chance to open the newest proposal; set, a later
    // first show opens nothing.
    static bool has_auto_opened(const ProposalMakerScreen* Screen) { return Screen->_has_auto_opened; }
    static void skip_auto_open(ProposalMakerScreen* Screen) { Screen->_has_auto_opened = true; }
    // The application has begun to quit: the screen is no longer alive, for good.
    static void begin_quit(ProposalMakerScreen* Screen) { Screen->_on_app_about_to_quit(); }
    static bool is_alive(const ProposalMakerScreen* Screen);

    // The readiness check of the AI runtime: its running thread (a test may put its own
    // there), its start as the first show starts it, the screen's handling of its end, and
    // a wait for the running one to end.
    static QPointer<QThread>& ai_check_worker(ProposalMakerScreen* Screen) { return Screen->_ai_check_worker; }
    static void start_ai_status_check(ProposalMakerScreen* Screen) {
        Screen->_has_started_ai_status_check = true;
        Screen->_start_ai_status_check();
    }
    static void end_ai_status_check(ProposalMakerScreen* Screen) { Screen->_on_ai_status_checked(); }
    // What the screen does when the program starts quitting.
    static void about_to_quit(ProposalMakerScreen& Screen) { Screen._on_app_about_to_quit(); }
    static void wait_for_ai_status_check(const ProposalMakerScreen* Screen) {
        if (Screen->_ai_check_worker) {
            Screen->_ai_check_worker->wait();
        }
    }

    // The ribbon (the AI chip's look), the font group's refresh and the Donor Reqs tab's
    // refresh, for what they offer other parts of the maker.
    static Ribbon& ribbon(const ProposalMakerScreen& Screen) { return *Screen._ribbon; }
    static FontGroup& fonts(const ProposalMakerScreen& Screen) { return *Screen._fonts; }
    static DonorReqsController& donor_reqs(const ProposalMakerScreen& Screen) { return *Screen._donor_reqs; }

    // Import review: the real import part in place of the screen's, the whole-document check
    // it runs, and its watchdog, report and overlay.
    // A real import part on the screen's document and roles, not yet installed.
    static std::unique_ptr<ImportController> make_import_controller(ProposalMakerScreen& Screen);
    static ImportController& install_import_controller(ProposalMakerScreen& Screen);
    static void set_import_checker(ImportController& Controller,
                                   std::function<DocumentCheck(const ImportCheckInput&)> Checker);
    static QTimer* import_check_watchdog(const ImportController& Controller);
    static ImportReportDialog* import_report(const ImportController& Controller);
    static ImportProgressOverlay* import_progress(const ImportController& Controller);
    static int& import_recheck_round(ImportController& Controller);
    static std::shared_ptr<ImportRetryBudget>& import_retries(ImportController& Controller);
    // The latest check's thread; null once it has ended and its result was delivered.
    static QPointer<QThread> import_check_thread(const ImportController& Controller);
};
