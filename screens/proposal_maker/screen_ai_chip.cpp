// The ribbon's "AI Polish All" button: its tooltip and accessible name say what a click
// does for the open document. (The AI status chip's check and look are in
// screen_lifecycle.cpp and screen_ribbon.cpp.)
#include <QPushButton>

#include "screens/proposal_maker/screen.h"
#include "widgets/accessibility.h"

void ProposalMakerScreen::_refresh_polish_button_tooltip() {
    if (!_is_alive() || !ai_polish_all_button) {
        return;
    }
    const bool IsImported = _is_imported_proposal();
    ai_polish_all_button->setToolTip(IsImported ? POLISH_TOOLTIP_REGENERATE : POLISH_TOOLTIP_WORDING);
    name_control(ai_polish_all_button, IsImported ? POLISH_NAME_REGENERATE : POLISH_NAME_WORDING);
}
