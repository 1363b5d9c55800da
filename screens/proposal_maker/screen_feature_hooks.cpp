// What opening, saving and the status band call of features that are built separately.
// Each operation here does the least its callers need until its feature replaces it: the
// section checklist and budget (sections, donor requirements, budget tab, AI polish
// tooltip), the answer library, the page tools (first-page tidying, chart editing),
// template Contents and the document import.
#include <QTextCursor>
#include <QTimer>

#include "screens/proposal_maker/editor.h"
#include "screens/proposal_maker/screen.h"

// ---- Sections of the open document -----------------------------------------------------
// (_current_sections and _current_section_name live with the tone in screen_status.cpp.)

// Section checklist and its actions.
void ProposalMakerScreen::_refresh_sections_panel() {}
bool ProposalMakerScreen::_adopt_document_sections() {
    return false;
}
void ProposalMakerScreen::_on_generate_requested(const QStringList& /*SectionNames*/) {}
void ProposalMakerScreen::_on_custom_section_add_requested(const QString& /*SectionName*/) {}
void ProposalMakerScreen::_on_section_checkbox_clicked(const QString& /*SectionName*/) {}
void ProposalMakerScreen::_on_section_jump_requested(const QString& /*SectionName*/) {}
void ProposalMakerScreen::_on_section_remove_requested(const QString& /*SectionName*/) {}
void ProposalMakerScreen::_on_section_move_requested(const QString& /*SectionName*/, const QString& /*BeforeName*/) {}
void ProposalMakerScreen::_on_pause_requested() {}
void ProposalMakerScreen::_on_resume_requested() {}
void ProposalMakerScreen::_on_cancel_requested() {}

// Donor requirements and budget.
void ProposalMakerScreen::_refresh_donor_reqs_panel() {}
void ProposalMakerScreen::_load_budget() {}
bool ProposalMakerScreen::_budget_is_empty() const {
    return false;
}
void ProposalMakerScreen::_refresh_budget_panel() {}
void ProposalMakerScreen::_on_budget_template_open(const QVariant& /*TemplateId*/) {}
void ProposalMakerScreen::_on_budget_total_edited(double /*Total*/) {}
void ProposalMakerScreen::_on_insert_budget_clicked() {}

// AI polish button.
void ProposalMakerScreen::_refresh_polish_button_tooltip() {}

// ---- Answer library --------------------------------------------------------------------

void ProposalMakerScreen::_refresh_answer_panel(const QString& /*SectionName*/) {}
void ProposalMakerScreen::_on_answer_insert_requested(int /*SnippetId*/) {}
void ProposalMakerScreen::_on_answer_edit_requested(int /*SnippetId*/) {}
void ProposalMakerScreen::_on_answer_manage_requested() {}

void ProposalMakerScreen::_on_answer_search_changed(const QString& /*SearchText*/) {
    // The tab reads its search box itself.
    _refresh_answer_panel();
}

// ---- Page tools and template Contents ----------------------------------------------------

void ProposalMakerScreen::_tidy_first_pages() {}
void ProposalMakerScreen::_on_visual_edit_requested(int /*Position*/, const QString& /*VisualId*/) {}

void ProposalMakerScreen::_schedule_contents_refresh() {
    if (_proposal) {
        _contents_refresh_timer->start(CONTENTS_REFRESH_DELAY_MS);
    }
}

int ProposalMakerScreen::_refresh_template_contents() {
    return 0;
}

// ---- Document import ----------------------------------------------------------------------

void ProposalMakerScreen::_retire_import_generation() {}
void ProposalMakerScreen::_stop_import_progress() {}
QStringList ProposalMakerScreen::_waiting_import_sections() const {
    return {};
}
bool ProposalMakerScreen::_is_import_writing() const {
    return false;
}
void ProposalMakerScreen::_ensure_review_markers() {}
void ProposalMakerScreen::_clear_review_markers() {}
