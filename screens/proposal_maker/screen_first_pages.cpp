// What other files still call of the first pages (now editor/page_setup.cpp).
#include "screens/proposal_maker/editor/page_setup.h"
#include "screens/proposal_maker/screen.h"

FirstPagesResult ProposalMakerScreen::_settle_first_pages_in_edit_block() {
    return _parts.Pages->_settle_first_pages_in_edit_block();
}
