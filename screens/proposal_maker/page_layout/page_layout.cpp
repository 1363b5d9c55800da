// The first pages of the open proposal: settled after actions, tidied on load, and the page
// break before a new section, all measured at the proposal's printed text area.
#include "screens/proposal_maker/page_layout/page_layout.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTimer>
#include <algorithm>
#include <exception>

#include "platform/crash_logger.h"
#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/open_proposal.h"
#include "screens/proposal_maker/templates/template_apply.h"
#include "services/document/contents_page.h"
#include "services/document/cover_page.h"
#include "services/document/print_layout.h"
#include "services/document/section_page_break.h"
#include "services/templates/template_proposal.h"
#include "utils/text_utils.h"
#include "widgets/feedback.h"

namespace {

// How long the writer may pause inside the cover before it is fitted to its page again.
constexpr int COVER_EDIT_SETTLE_DELAY_MS = 400;

// The cover's text, empty without a cover.
QString cover_text(const QTextDocument& Document) {
    const int End = cover_end_position(Document);
    if (End <= 0) {
        return QString();
    }
    QTextCursor Cover(const_cast<QTextDocument*>(&Document));
    Cover.setPosition(std::min(End, Document.characterCount() - 1), QTextCursor::KeepAnchor);
    return Cover.selectedText();
}

}  // namespace

PageLayout::PageLayout(MakerDocument& Document, MakerPages& Pages)
    : _document(Document), _pages(Pages), _settle(::settle_first_pages) {
    _cover_edit_timer = new QTimer(this);
    _cover_edit_timer->setSingleShot(true);
    _cover_edit_timer->setInterval(COVER_EDIT_SETTLE_DELAY_MS);
    connect(_cover_edit_timer, &QTimer::timeout, this, &PageLayout::_settle_edited_cover);
    connect(&_document.Editor, &QTextEdit::textChanged, this, &PageLayout::_follow_document);
    _follow_document();
}

void PageLayout::_follow_document() {
    QTextDocument* Document = _document.Editor.document();
    if (_followed == Document) {
        return;
    }
    disconnect(_edits);
    _followed = Document;
    // A new undo command is an edit of the writer's or of an action; an undo or a redo adds
    // none, so the history it walks stays as it is.
    _edits = connect(Document, &QTextDocument::undoCommandAdded, _cover_edit_timer, [this] {
        if (_document.Open.is_open() && !_document.Open.is_loading()) {
            _cover_edit_timer->start();
        }
    });
}

void PageLayout::_settle_edited_cover() {
    if (!_document.is_alive() || !_document.Open.is_open() || _document.Open.is_loading()) {
        return;
    }
    QTextDocument* Document = _document.Editor.document();
    const QString Cover = cover_text(*Document);
    if (Cover.isEmpty() || Cover == _settled_cover_text) {
        return;
    }
    _settled_cover_text = Cover;
    QTextCursor Step(Document);
    Step.joinPreviousEditBlock();
    settle_first_pages(false);
    Step.endEditBlock();
    _settled_cover_text = cover_text(*Document);
}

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
    const std::optional<Proposal>& Record = _document.Open.record();
    const ThemeDefinition* Theme = Record && !Record->PreserveSourceFormatting ? &theme_for(*Record) : nullptr;
    const bool IsChanged = tidy_opened_pages(*_document.Editor.document(), Theme);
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
