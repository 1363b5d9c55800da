// Forwarders to the sections of the open document (panel/sections_controller.cpp) for
// callers that still reach them through the screen.
#include "screens/proposal_maker/generation/generation_controller.h"
#include "screens/proposal_maker/panel/sections_controller.h"
#include "screens/proposal_maker/screen.h"

void ProposalMakerScreen::_on_section_move_requested(const QString& Name, const QString& BeforeName) {
    _parts.Sections->_on_section_move_requested(Name, BeforeName);
}
bool ProposalMakerScreen::_adopt_document_sections() {
    return _parts.Sections->_adopt_document_sections();
}
void ProposalMakerScreen::_refresh_sections_panel() {
    _parts.Sections->_refresh_sections_panel();
}
void ProposalMakerScreen::_on_section_checkbox_clicked(const QString& SectionName) {
    _parts.Sections->_on_section_checkbox_clicked(SectionName);
}
void ProposalMakerScreen::_on_custom_section_add_requested(const QString& SectionName) {
    _parts.Sections->_on_custom_section_add_requested(SectionName);
}
void ProposalMakerScreen::_on_section_jump_requested(const QString& SectionName) {
    _parts.Sections->_on_section_jump_requested(SectionName);
}
void ProposalMakerScreen::_on_section_remove_requested(const QString& SectionName) {
    _parts.Sections->_on_section_remove_requested(SectionName);
}

// ---- The order lock ---------------------------------------------------------------------

bool ProposalMakerScreen::_is_section_order_locked() const {
    return _parts.Generation->is_running() || is_importing();
}
