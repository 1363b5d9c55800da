// The first pages of the open proposal: the printed text area the fits measure against,
// the settling a section move makes inside its own edit block, the page layout around an
// action and the refresh of the Contents page's numbers.
#include <QTimer>

#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/screen.h"
#include "services/document/cover_fit.h"
#include "services/document/print_layout.h"

std::optional<QSizeF> ProposalMakerScreen::_page_content_size() const {
    if (!_open->record()) {
        return std::nullopt;
    }
    const Proposal& Record = *_open->record();
    return content_size_px(PAGE_WIDTH_CM, PAGE_HEIGHT_CM, Record.MarginLeftCm, Record.MarginRightCm, Record.MarginTopCm,
                           Record.MarginBottomCm, header_footer_height_cm(Record));
}

FirstPagesResult ProposalMakerScreen::_settle_first_pages_in_edit_block() {
    if (!_open->record()) {
        return {};
    }
    return settle_first_pages(*editor->document(), _page_content_size());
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
