// What other files still call of the export menu (now lifecycle/export_command.cpp).
#include "screens/proposal_maker/lifecycle/export_command.h"
#include "screens/proposal_maker/screen.h"

void ProposalMakerScreen::_on_export_menu() {
    _parts.Export->_on_export_menu();
}
