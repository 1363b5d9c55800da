// Saving and versions live in Autosave (lifecycle/autosave.cpp); these forward to it.
#include "screens/proposal_maker/chrome/status_band.h"
#include "screens/proposal_maker/lifecycle/autosave.h"
#include "screens/proposal_maker/screen.h"

// The list is passed back unchanged, so an empty one means nothing failed to store.
QStringList ProposalMakerScreen::save_pending_changes() {
    return _parts.Saving->save_pending_changes();
}

void ProposalMakerScreen::_perform_autosave() {
    _parts.Saving->_perform_autosave();
}

bool ProposalMakerScreen::_has_unsaved_changes() const {
    return _parts.Saving->_has_unsaved_changes();
}

void ProposalMakerScreen::_ensure_proposal_saved() {
    _parts.Saving->_ensure_proposal_saved();
}

// The one forward here that goes to the status band instead of Saving: the text that tells how the
// save stands is refreshed there, so a change to its wording belongs there.
void ProposalMakerScreen::_refresh_autosave_label() {
    _parts.Status->_refresh_autosave_label();
}

void ProposalMakerScreen::_create_version(const QString& Label, const QString& Trigger, bool IsManual, bool IsPinned) {
    _parts.Saving->_create_version(Label, Trigger, IsManual, IsPinned);
}
