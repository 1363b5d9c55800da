// Forwarders to the generation controller for the calls not moved to it yet.
#include "screens/proposal_maker/generation/generation_controller.h"
#include "screens/proposal_maker/screen.h"

void ProposalMakerScreen::_on_generate_requested(const QStringList& SectionNames) {
    _parts.Generation->_on_generate_requested(SectionNames);
}

void ProposalMakerScreen::_leave_open_document() {
    _parts.Generation->_leave_open_document();
}

void ProposalMakerScreen::_on_pause_requested() {
    _parts.Generation->_on_pause_requested();
}

void ProposalMakerScreen::_on_resume_requested() {
    _parts.Generation->_on_resume_requested();
}

void ProposalMakerScreen::_on_cancel_requested() {
    _parts.Generation->_on_cancel_requested();
}
