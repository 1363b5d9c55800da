// The first pages of the open proposal: settled after actions, tidied on load, and the page
// break before a new section, all measured at the proposal's printed text area.
#include "screens/proposal_maker/page_layout/page_layout.h"

#include <QTextDocument>
#include <exception>

#include "platform/crash_logger.h"
#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/open_proposal.h"
#include "screens/proposal_maker/templates/template_apply.h"
#include "services/document/contents_page.h"
#include "services/document/section_page_break.h"
#include "services/templates/template_proposal.h"
#include "widgets/feedback.h"

PageLayout::PageLayout(MakerDocument& Document, MakerPages& Pages)
    : _document(Document), _pages(Pages), _settle(::settle_first_pages) {}

std::optional<FirstPagesResult> PageLayout::settle_first_pages(bool IsAnnounced) {
    if (!_document.Open.is_open()) {
        return std::nullopt;
    }
    FirstPagesResult Result;
    try {
        Result = _settle(*_document.Editor.document(), _pages.page_content_size());
    } catch (...) {
        // A tidy-up that fails never stops the action that asked for it.
        log_exception(QStringLiteral("settle first pages"), std::current_exception());
        return std::nullopt;
    }
    if (Result.IsContentsTooLong && IsAnnounced) {
        show_toast(_document.Screen, CONTENTS_TOO_LONG_MESSAGE, QStringLiteral("info"));
    }
    return Result;
}

bool PageLayout::new_section_starts_page(int Position) const {
    // The generation queue asks while it places a draft, possibly as the screen closes.
    if (!_document.is_alive() || !_document.Open.is_open()) {
        return false;
    }
    return should_start_new_page(*_document.Editor.document(), Position, _pages.page_content_size());
}

void PageLayout::tidy_first_pages(bool IsSettled) {
    if (!_document.Open.is_open()) {
        return;
    }
    // A step that fails may have changed something before it failed.
    bool IsChanged = false;
    try {
        IsChanged = keep_one_contents_page(*_document.Editor.document()) > 0;
    } catch (...) {
        IsChanged = true;
        log_exception(QStringLiteral("dedupe contents"), std::current_exception());
    }
    try {
        IsChanged = !merge_duplicate_sections(_document.Editor).isEmpty() || IsChanged;
    } catch (...) {
        IsChanged = true;
        log_exception(QStringLiteral("merge duplicate sections"), std::current_exception());
    }
    // Settling walks the whole document; settled pages left as they were need no second pass.
    if (!IsSettled || IsChanged) {
        settle_first_pages(false);
    }
}

Proposal PageLayout::proposal_as_templated(const ThemeDefinition& Theme) const {
    Proposal Copy = _document.Open.record().value_or(Proposal());
    Copy.MarginTopCm = Theme.MarginTopCm;
    Copy.MarginBottomCm = Theme.MarginBottomCm;
    Copy.MarginLeftCm = Theme.MarginLeftCm;
    Copy.MarginRightCm = Theme.MarginRightCm;
    const auto [Header, Footer] = default_header_footer(_document.Open.profile(), _document.Open.grant_call());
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
