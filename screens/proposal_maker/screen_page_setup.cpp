// What other files still call of the page set-up (now editor/page_setup.cpp).
#include "screens/proposal_maker/editor/page_setup.h"
#include "screens/proposal_maker/screen.h"

void ProposalMakerScreen::_apply_document_margins_from_proposal() {
    _parts.Pages->_apply_document_margins_from_proposal();
}

const Proposal* ProposalMakerScreen::_header_footer_proposal() const {
    return _parts.Pages->_header_footer_proposal();
}

bool ProposalMakerScreen::_require_open_proposal() {
    return _parts.Pages->_require_open_proposal();
}

void ProposalMakerScreen::_on_header_footer_clicked() {
    _parts.Pages->_on_header_footer_clicked();
}
