// The first pages of the open proposal: settled after actions, tidied on load, and the page
// break before a new section, all measured at the proposal's printed text area.
#include "screens/proposal_maker/page_layout/page_layout.h"

#include <QTextDocument>
#include <exception>

#include "platform/crash_logger.h"
#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/editor/page_setup.h"
#include "screens/proposal_maker/open_proposal.h"
#include "screens/proposal_maker/templates/template_apply.h"
#include "services/document/contents_page.h"
#include "services/document/section_page_break.h"
#include "services/templates/template_proposal.h"
#include "widgets/feedback.h"

PageLayout::PageLayout(MakerParts& Parts) : _parts(Parts), _settle(settle_first_pages) {}

std::optional<FirstPagesResult> PageLayout::_settle_first_pages(bool IsAnnounced) {
    if (!_parts.Open->is_open() || _parts.Editor == nullptr) {
        return std::nullopt;
    }
    FirstPagesResult Result;
    try {
        Result = _settle(*_parts.Editor->document(), _parts.Pages->_page_content_size());
    } catch (...) {
        // A tidy-up that fails never stops the action that asked for it.
        log_exception(QStringLiteral("settle first pages"), std::current_exception());
        return std::nullopt;
    }
    if (Result.IsContentsTooLong && IsAnnounced) {
        show_toast(_parts.Screen, CONTENTS_TOO_LONG_MESSAGE, QStringLiteral("info"));
    }
    return Result;
}

bool PageLayout::_new_section_starts_page(int Position) const {
    // The generation queue asks while it places a draft, possibly as the screen closes.
    if (!_parts.is_alive() || !_parts.Open->is_open() || _parts.Editor == nullptr) {
        return false;
    }
    return should_start_new_page(*_parts.Editor->document(), Position, _parts.Pages->_page_content_size());
}

void PageLayout::_tidy_first_pages(bool IsSettled) {
    if (!_parts.Open->is_open() || _parts.Editor == nullptr) {
        return;
    }
    // A step that fails may have changed something before it failed.
    bool IsChanged = false;
    try {
        IsChanged = keep_one_contents_page(*_parts.Editor->document()) > 0;
    } catch (...) {
        IsChanged = true;
        log_exception(QStringLiteral("dedupe contents"), std::current_exception());
    }
    try {
        IsChanged = !merge_duplicate_sections(*_parts.Editor).isEmpty() || IsChanged;
    } catch (...) {
        IsChanged = true;
        log_exception(QStringLiteral("merge duplicate sections"), std::current_exception());
    }
    // Settling walks the whole document; settled pages left as they were need no second pass.
    if (!IsSettled || IsChanged) {
        _settle_first_pages(false);
    }
}

Proposal PageLayout::_proposal_as_templated(const ThemeDefinition& Theme) const {
    Proposal Copy = _parts.Open->record().value_or(Proposal());
    Copy.MarginTopCm = Theme.MarginTopCm;
    Copy.MarginBottomCm = Theme.MarginBottomCm;
    Copy.MarginLeftCm = Theme.MarginLeftCm;
    Copy.MarginRightCm = Theme.MarginRightCm;
    const auto [Header, Footer] = default_header_footer(_parts.Open->profile(), _parts.Open->grant_call());
    // A text of spaces only is the writer's own and stays, as applying the template keeps it.
    if (Copy.HeaderText.isEmpty()) {
        Copy.HeaderText = Header;
    }
    if (Copy.FooterText.isEmpty()) {
        Copy.FooterText = Footer;
    }
    Copy.ShowPageNumbers = true;
    return Copy;
}
