// The grant call and organisation choosers live in Pickers (lifecycle/pickers.cpp); these
// forward to it.
#include "screens/proposal_maker/lifecycle/pickers.h"
#include "screens/proposal_maker/screen.h"

void ProposalMakerScreen::_refresh_ai_context() {
    _parts.Choosers->_refresh_ai_context();
}

bool ProposalMakerScreen::_require_ngo_profile() {
    return _parts.Choosers->_require_ngo_profile();
}
