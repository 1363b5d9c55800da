// The screen's wiring (signals, timers, shortcuts), the AI readiness check, and the
// forwarders to ProposalLifecycle (lifecycle/proposal_lifecycle.cpp), which opens,
// switches and closes proposals.
#include <QPushButton>
#include <QTimer>
#include <exception>

#include "core/platform/background.h"
#include "core/platform/crash_logger.h"
#include "core/platform/shortcuts.h"
#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/generation/generation_queue.h"
#include "screens/proposal_maker/import/import_feature.h"
#include "screens/proposal_maker/lifecycle/autosave.h"
#include "screens/proposal_maker/lifecycle/proposal_lifecycle.h"
#include "screens/proposal_maker/panel/panel_pages.h"
#include "screens/proposal_maker/screen.h"

namespace {

QTimer* make_timer(QObject* Owner, bool IsSingleShot) {
    auto* Timer = new QTimer(Owner);
    Timer->setSingleShot(IsSingleShot);
    return Timer;
}

}  // namespace

// ---- Wiring ---------------------------------------------------------------------------

void ProposalMakerScreen::_connect_signals() {
    // (The header's title, choosers and New blank, and the editor's text changes, are wired
    // by the lifecycle parts that handle them.)
    connect(sections_panel, &SectionsPanel::GenerateRequested, this, &ProposalMakerScreen::_on_generate_requested);
    connect(sections_panel, &SectionsPanel::CustomSectionAddRequested, this,
            &ProposalMakerScreen::_on_custom_section_add_requested);
    connect(sections_panel, &SectionsPanel::SectionCheckboxClicked, this,
            &ProposalMakerScreen::_on_section_checkbox_clicked);
    connect(sections_panel, &SectionsPanel::SectionJumpRequested, this,
            &ProposalMakerScreen::_on_section_jump_requested);
    connect(sections_panel, &SectionsPanel::SectionRemoveRequested, this,
            &ProposalMakerScreen::_on_section_remove_requested);
    connect(sections_panel, &SectionsPanel::SectionMoveRequested, this,
            &ProposalMakerScreen::_on_section_move_requested);
    connect(sections_panel, &SectionsPanel::PauseRequested, this, &ProposalMakerScreen::_on_pause_requested);
    connect(sections_panel, &SectionsPanel::ResumeRequested, this, &ProposalMakerScreen::_on_resume_requested);
    connect(sections_panel, &SectionsPanel::CancelRequested, this, &ProposalMakerScreen::_on_cancel_requested);
    connect(editor, &QTextEdit::cursorPositionChanged, this, &ProposalMakerScreen::_on_cursor_moved);
    connect(editor, &ProposalEditor::SelectionActionRequested, this,
            &ProposalMakerScreen::_on_selection_action_requested);
    editor->header_footer_source = [this] { return _header_footer_proposal(); };
    connect(editor, &ProposalEditor::HeaderFooterEditRequested, this, &ProposalMakerScreen::_on_header_footer_clicked);
    connect(editor, &ProposalEditor::VisualEditRequested, this, &ProposalMakerScreen::_on_visual_edit_requested);

    // The timers' intervals come from their starters. (The font group's refresh timer comes
    // with the font controls, the two save timers with Autosave.)
    _contents_refresh_timer = make_timer(this, true);
    connect(_contents_refresh_timer, &QTimer::timeout, this, &ProposalMakerScreen::_refresh_template_contents);
    _tone_timer = make_timer(this, true);
    connect(_tone_timer, &QTimer::timeout, this, &ProposalMakerScreen::_refresh_tone_label);
    _bind_shortcuts();
}

void ProposalMakerScreen::_bind_shortcuts() {
    bind(this, Action::SAVE, [this] {
        try {
            _parts.Saving->_perform_autosave();
        } catch (...) {
            handle_unhandled_exception(std::current_exception());
        }
    });
    bind(this, Action::EXPORT, [this] { _on_export_menu(); });
    bind(this, Action::NEW, [this] { _parts.Lifecycle->open_blank_proposal(); });
    export_button->setToolTip(describe(Action::EXPORT));
    new_blank_button->setToolTip(describe(Action::NEW));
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
    if (!_is_alive()) {
        return;
    }
    _refresh_ai_status_chip();
    _resume_import_if_model_ready(true);
}

// ---- Opening and closing: forwarders to ProposalLifecycle ------------------------------

bool ProposalMakerScreen::open_blank_proposal() {
    return _parts.Lifecycle->open_blank_proposal();
}

bool ProposalMakerScreen::open_saved_proposal(int ProposalId) {
    return _parts.Lifecycle->open_saved_proposal(ProposalId);
}

bool ProposalMakerScreen::open_new_from_grant_call(int GrantCallId) {
    return _parts.Lifecycle->open_new_from_grant_call(GrantCallId);
}

void ProposalMakerScreen::close_after_reset() {
    _parts.Lifecycle->close_after_reset();
}

bool ProposalMakerScreen::_open_proposal(const Proposal& ProposalModel, const std::optional<GrantCall>& GrantCallModel,
                                         bool IsNew) {
    return _parts.Lifecycle->_open_proposal(ProposalModel, GrantCallModel, IsNew);
}

void ProposalMakerScreen::_show_editor() {
    _parts.Lifecycle->_show_editor();
}

// ---- Import state ----------------------------------------------------------------------

bool ProposalMakerScreen::is_importing() const {
    return _parts.Import->is_importing();
}
