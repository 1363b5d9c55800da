// The first pages of the open proposal: the printed text area the fits measure against,
// and the settling a section move makes inside its own edit block.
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
