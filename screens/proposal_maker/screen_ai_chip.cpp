// Forwarder to the ribbon's AI Polish All tooltip, for callers that still reach it on the screen.
#include "screens/proposal_maker/chrome/ribbon.h"
#include "screens/proposal_maker/screen.h"

void ProposalMakerScreen::_refresh_polish_button_tooltip() {
    _parts.RibbonBar->_refresh_polish_button_tooltip();
}
