// The wiring between the maker's parts: the right panel's and the editor's requests to the
// parts that answer them, the commands of the header and the empty state, the screen's
// shortcuts, and the readiness check of the AI runtime with what follows it.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <exception>
#include <utility>

#include "desktop/shortcuts.h"
#include "platform/ai/ai_model_manager.h"
#include "platform/background.h"
#include "platform/crash_logger.h"
#include "screens/proposal_maker/answers/answers_feature.h"
#include "screens/proposal_maker/budget/budget_feature.h"
#include "screens/proposal_maker/chrome/empty_state.h"
#include "screens/proposal_maker/chrome/find_bar.h"
#include "screens/proposal_maker/chrome/font_group.h"
#include "screens/proposal_maker/chrome/format_commands.h"
#include "screens/proposal_maker/chrome/header_bar.h"
#include "screens/proposal_maker/chrome/ribbon.h"
#include "screens/proposal_maker/chrome/status_band.h"
#include "screens/proposal_maker/editor/editor_view.h"
#include "screens/proposal_maker/editor/page_setup.h"
#include "screens/proposal_maker/generation/generation_controller.h"
#include "screens/proposal_maker/generation/selection_actions.h"
#include "screens/proposal_maker/import/import_feature.h"
#include "screens/proposal_maker/lifecycle/autosave.h"
#include "screens/proposal_maker/lifecycle/export_command.h"
#include "screens/proposal_maker/lifecycle/printed_typography.h"
#include "screens/proposal_maker/lifecycle/proposal_lifecycle.h"
#include "screens/proposal_maker/maker_context.h"
#include "screens/proposal_maker/maker_roles.h"
#include "screens/proposal_maker/open_proposal.h"
#include "screens/proposal_maker/page_layout/insert_page_command.h"
#include "screens/proposal_maker/page_layout/preview_command.h"
#include "screens/proposal_maker/page_layout/theme_command.h"
#include "screens/proposal_maker/page_layout/visual_editing.h"
#include "screens/proposal_maker/panel/donor_reqs_controller.h"
#include "screens/proposal_maker/panel/panel_pages.h"
#include "screens/proposal_maker/panel/right_panel.h"
#include "screens/proposal_maker/panel/sections_controller.h"
#include "screens/proposal_maker/screen.h"
#include "screens/proposal_maker/templates/templates_feature.h"
#include "screens/proposal_maker/versions/version_commands.h"

void ProposalMakerScreen::_connect_parts() {
    // The Sections tab's requests. (The header's title, choosers and New blank, the editor's
    // text changes and the font group are wired by the parts that handle them.)
    SectionsPanel* Sections = _panel->sections_panel();
    connect(Sections, &SectionsPanel::GenerateRequested, _generation, &GenerationController::on_generate_requested);
    connect(Sections, &SectionsPanel::RetryRequested, _generation, &GenerationController::on_retry_requested);
    connect(Sections, &SectionsPanel::PauseRequested, _generation, &GenerationController::on_pause_requested);
    connect(Sections, &SectionsPanel::ResumeRequested, _generation, &GenerationController::on_resume_requested);
    connect(Sections, &SectionsPanel::CancelRequested, _generation, &GenerationController::on_cancel_requested);
    connect(Sections, &SectionsPanel::CustomSectionAddRequested, _sections,
            &SectionsController::on_custom_section_add_requested);
    connect(Sections, &SectionsPanel::SectionCheckboxClicked, _sections, &SectionsController::tick_section);
    connect(Sections, &SectionsPanel::SectionJumpRequested, _sections, &SectionsController::on_section_jump_requested);
    connect(Sections, &SectionsPanel::SectionRemoveRequested, _sections,
            &SectionsController::on_section_remove_requested);
    connect(Sections, &SectionsPanel::SectionMoveRequested, _sections, &SectionsController::on_section_move_requested);
    // The answer library follows the caret's section, and keeps a selection the writer asks it
    // to keep; whichever answers feature is in place is asked.
    connect(_sections, &SectionsController::SectionsShown, this,
            [this](const QString& SectionName) { _answers->refresh_answer_panel(SectionName); });
    connect(_selection, &SelectionActions::SaveSnippetRequested, this,
            [this] { _answers->on_save_snippet_requested(); });
    // The Donor Reqs tab's label follows the requirements met.
    connect(_donor_reqs, &DonorReqsController::TabLabelChanged, _panel,
            [Panel = _panel](const QString& Label) { Panel->set_tab_label(Panel->donor_reqs_tab_index(), Label); });

    // With AI drafting off, what the model would do is done by the offline rules, and the
    // controls say so.
    Sections->set_ai_drafting_off(!_services.is_ai_on());
    _view->set_ai_drafting_off(!_services.is_ai_on());
    // The switch is live: turned in Settings, it is followed at once.
    _was_ai_on = _services.is_ai_on();
    connect(&_services.Config, &LiveConfig::Changed, this, &ProposalMakerScreen::_on_settings_changed);

    // The editor's requests.
    EditorView* View = _view.get();
    // The open proposal knows where the caret is before anyone follows its move.
    OpenProposal* Open = &_document->Open;
    View->when_caret_moved(Open, [Open, View] { Open->set_caret_position(View->caret().position()); });
    View->when_caret_moved(_sections, [Sections = _sections] { Sections->on_cursor_moved(); });
    // Sections keep their order while Generate or an import writes.
    Open->set_section_order_lock([this] { return _roles->is_generating() || _roles->is_importing(); });
    View->when_selection_action_requested(_selection, [Selection = _selection](const QString& ActionKey) {
        Selection->on_selection_action_requested(ActionKey);
    });
    View->set_header_footer_source([this] { return _pages->header_footer_proposal(); });
    View->when_header_footer_edit_requested(_pages, [Pages = _pages] { Pages->on_header_footer_clicked(); });
    View->when_sheet_margins_stepped(_pages,
                                     [Pages = _pages](bool IsRedo) { Pages->on_sheet_margins_stepped(IsRedo); });
    View->when_visual_edit_requested(_visuals, [Visuals = _visuals](int Position, const QString& VisualId) {
        Visuals->on_visual_edit_requested(Position, VisualId);
    });

    // The commands of features that arrive later go through the screen, which knows the
    // feature in place.
    for (QPushButton* Button : {_header->templates_button(), _empty->templates_button()}) {
        connect(Button, &QPushButton::clicked, this, &ProposalMakerScreen::open_template_picker);
    }
    for (QPushButton* Button : {_header->import_button(), _empty->import_button()}) {
        connect(Button, &QPushButton::clicked, this, &ProposalMakerScreen::import_existing_proposal);
    }
    // The ribbon's page commands.
    Ribbon* Tools = _ribbon;
    connect(Tools->insert_page_button(), &QPushButton::clicked, _insert_page, &InsertPageCommand::on_insert_page_menu);
    connect(Tools->header_footer_button(), &QPushButton::clicked, _pages, &PageSetup::on_header_footer_clicked);
    connect(Tools->theme_button(), &QPushButton::clicked, _theme, &ThemeCommand::on_theme_clicked);
    connect(Tools->preview_button(), &QPushButton::clicked, _preview, &PreviewCommand::on_preview_clicked);
    connect(Tools->save_version_button(), &QPushButton::clicked, _versions, &VersionCommands::on_save_version_clicked);
    connect(Tools->history_button(), &QPushButton::clicked, _versions, &VersionCommands::on_history_clicked);
    // The empty state's reading card offers the reading overlay's Cancel.
    connect(_empty, &EmptyState::CancelRequested, this, [this] { _import->cancel_reading(); });
    QPushButton* Export = _ribbon->export_button();
    connect(Export, &QPushButton::clicked, _export, &ExportCommand::show_export_menu);
    Export->setEnabled(true);
    // The status band says an export is being written until it ends.
    StatusBand* Band = _status_band;
    connect(_export, &ExportCommand::ExportStarted, Band, [Band](const QString& FormatLabel) {
        Band->show_message(QStringLiteral("Exporting as ") + FormatLabel + QStringLiteral("\u2026"), 0);
    });
    connect(_export, &ExportCommand::ExportEnded, Band, &StatusBand::clear_message);

    connect(_open, &OpenProposal::Opened, this, &ProposalMakerScreen::ProposalOpened);
    connect(_services.AiRuntime, &AiModelManager::StateChanged, this,
            &ProposalMakerScreen::_on_ai_state_changed_for_import);
    // The chip follows the runtime after its check too: a draft that finds the server gone
    // or the model missing changes the state, and the chip says so.
    connect(_services.AiRuntime, &AiModelManager::StateChanged, this, [this] {
        if (_document->is_alive() && _has_started_ai_status_check) {
            _ribbon->refresh_ai_status_chip();
        }
    });
    _fonts->connect_font_controls();
    connect(_fonts, &FontGroup::CharacterStyleShown, _ribbon, &Ribbon::show_character_style);
    _format->bind_shortcuts();
    // As seen: the header bar, the ribbon, the empty state's card or the page, then the
    // right panel.
    _ribbon->set_chrome_tab_order({_header->title_input(), _header->grant_call_combo(), _header->ngo_profile_combo(),
                                   _header->open_proposal_combo(), _header->new_blank_button(),
                                   _header->templates_button(), _header->import_button()},
                                  {_empty->new_blank_button(), _empty->templates_button(), _empty->import_button(),
                                   _view->widget(), _panel->collapse_button(), _panel->tabs()});
    _bind_shortcuts();
}

void ProposalMakerScreen::_bind_shortcuts() {
    bind(this, Action::SAVE, [this] {
        try {
            if (_document->Open.is_open() && !_document->Open.is_loading()) {
                _autosave->save_now();
                // Said, not only shown: the band's save age changes where a screen reader
                // does not look.
                _status_band->show_message(QStringLiteral("Saved"));
            }
        } catch (...) {
            handle_unhandled_exception(std::current_exception());
        }
    });
    bind(this, Action::EXPORT, [this] { _export->show_export_menu(); });
    // Ctrl+N from anywhere in the window: the writer's next keys belong in the new page.
    bind(this, Action::NEW, [this] {
        if (_lifecycle->open_blank_proposal()) {
            _document->View.focus_view();
        }
    });
    bind(this, Action::FIND, [this] {
        if (_document->Checks.require_open_proposal()) {
            _find_bar->open_bar();
        }
    });
    bind(this, Action::OPEN, [this] {
        QComboBox* Chooser = _header->open_proposal_combo();
        Chooser->setFocus(Qt::ShortcutFocusReason);
        Chooser->showPopup();
    });
    _ribbon->export_button()->setToolTip(describe(Action::EXPORT));
    _header->new_blank_button()->setToolTip(describe(Action::NEW));
    _header->open_proposal_combo()->setToolTip(describe(Action::OPEN));
}

// ---- AI readiness ---------------------------------------------------------------------

void ProposalMakerScreen::_start_ai_status_check() {
    // The manager records failures as states; anything else is caught in the call, and the
    // screen then reads whatever was recorded. The manager is the process-wide one, so the
    // check may outlive the screen.
    AiModelManager* Manager = _services.AiRuntime;
    _ai_check_worker = run_in_background(
                           this,
                           [Manager] {
                               try {
                                   Manager->ensure_ready();
                               } catch (const std::exception&) {
                               }
                               return true;
                           },
                           [this](std::optional<bool>) { _on_ai_status_checked(); })
                           .Thread;
}

void ProposalMakerScreen::_on_ai_status_checked() {
    if (!_document->is_alive()) {
        return;
    }
    _ribbon->refresh_ai_status_chip();
    _import->resume_waiting_sections(ImportResume::AFTER_CHECK);
}

void ProposalMakerScreen::_on_settings_changed() {
    const bool IsAiOn = _services.is_ai_on();
    if (!_document->is_alive() || IsAiOn == std::exchange(_was_ai_on, IsAiOn)) {
        return;
    }
    _panel->sections_panel()->set_ai_drafting_off(!IsAiOn);
    _view->set_ai_drafting_off(!IsAiOn);
    _ribbon->refresh_polish_button_tooltip();
    if (!IsAiOn) {
        // What the model was asked stops; the import's sections say why they stay empty.
        _generation->stop_for_ai_off();
        _selection->stop_for_ai_off();
    } else if (isVisible() && (!_ai_check_worker || !_ai_check_worker->isRunning())) {
        _has_started_ai_status_check = true;
        _start_ai_status_check();
    }
    _ribbon->refresh_ai_status_chip();
}

// Sections of an import that wait for the model are written once it is ready.
void ProposalMakerScreen::_on_ai_state_changed_for_import(const QString& State) {
    if (_document->is_alive() && State == state_text(AiModelState::READY)) {
        _import->resume_waiting_sections(ImportResume::LATER);
    }
}
