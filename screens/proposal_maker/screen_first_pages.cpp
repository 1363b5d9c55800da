// What other files still call of the first pages (now editor/page_setup.cpp), the page
// layout around an action and the refresh of the Contents page's numbers.
#include <QTimer>

#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/editor/page_setup.h"
#include "screens/proposal_maker/screen.h"

FirstPagesResult ProposalMakerScreen::_settle_first_pages_in_edit_block() {
    return _parts.Pages->_settle_first_pages_in_edit_block();
}

// ---- Page layout around an action ---------------------------------------------------------
// The settling after an action, the page break before a new section and the tidy-up on
// load belong to the page layout work; until it lands they leave the document as it is.

void ProposalMakerScreen::_settle_first_pages(bool /*IsAnnounced*/) {}

bool ProposalMakerScreen::_new_section_starts_page(int /*Position*/) const {
    return false;
}

void ProposalMakerScreen::_tidy_first_pages() {}

// ---- The Contents page's numbers ------------------------------------------------------------

void ProposalMakerScreen::_schedule_contents_refresh() {
    if (_open->record()) {
        _contents_refresh_timer->start(CONTENTS_REFRESH_DELAY_MS);
    }
}
