// What the screen does for a document import. The import itself is not built yet, so no
// section ever waits for the model and these receivers have nothing to do.
#include <QTimer>

#include "screens/proposal_maker/screen.h"

void ProposalMakerScreen::import_existing_proposal() {}

void ProposalMakerScreen::open_template_picker() {}

void ProposalMakerScreen::_on_ai_state_changed_for_import(const QString& State) {
    if (_is_alive() && State == state_text(AiModelState::READY)) {
        _import_resume_timer->start(0);
    }
}

bool ProposalMakerScreen::_resume_import_if_model_ready(bool /*IsAfterCheck*/) {
    return false;
}

void ProposalMakerScreen::_finish_import_generation() {}

void ProposalMakerScreen::_on_import_check_overdue() {}

void ProposalMakerScreen::_insert_pending_import_visuals() {}
