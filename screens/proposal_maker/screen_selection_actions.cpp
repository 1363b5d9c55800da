// Forwarders to the selection actions, and the export button's wiring.
#include <QPushButton>

#include "screens/proposal_maker/generation/selection_actions.h"
#include "screens/proposal_maker/screen.h"

void ProposalMakerScreen::_connect_writing_aid_signals() {
    // The editor's requests and the export shortcut are wired with the screen's signals.
    connect(export_button, &QPushButton::clicked, this, &ProposalMakerScreen::_on_export_menu);
    export_button->setEnabled(true);
}

void ProposalMakerScreen::_on_selection_action_requested(const QString& ActionKey) {
    _parts.Selection->_on_selection_action_requested(ActionKey);
}
