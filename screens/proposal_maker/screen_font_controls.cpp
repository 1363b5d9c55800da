// Forwarders to the font group, for callers that still reach it on the screen.
#include "screens/proposal_maker/chrome/font_group.h"
#include "screens/proposal_maker/screen.h"

void ProposalMakerScreen::_schedule_format_controls_refresh() {
    _parts.Fonts->_schedule_format_controls_refresh();
}

void ProposalMakerScreen::_refresh_format_controls() {
    _parts.Fonts->_refresh_format_controls();
}
