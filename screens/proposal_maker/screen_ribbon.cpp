// Forwarders to the ribbon, for callers that still reach it on the screen.
#include "screens/proposal_maker/chrome/ribbon.h"
#include "screens/proposal_maker/screen.h"

void ProposalMakerScreen::_style_ai_status_chip(const QString& Text, bool IsReady) {
    _parts.RibbonBar->_style_ai_status_chip(Text, IsReady);
}

void ProposalMakerScreen::_refresh_ai_status_chip() {
    _parts.RibbonBar->_refresh_ai_status_chip();
}
