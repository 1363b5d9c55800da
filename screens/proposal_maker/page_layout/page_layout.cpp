// The first pages of the open proposal: settled after actions, tidied on load, and the page
// break before a new section, all measured at the proposal's printed text area.
#include "screens/proposal_maker/page_layout/page_layout.h"

#include <QAbstractTextDocumentLayout>
#include <QList>
#include <QSignalBlocker>
#include <QString>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTimer>
#include <algorithm>
#include <exception>
#include <optional>

#include "platform/crash_logger.h"
#include "screens/proposal_maker/maker_context.h"
#include "screens/proposal_maker/open_proposal.h"
#include "screens/proposal_maker/roles/maker_pages.h"
#include "screens/proposal_maker/templates/template_apply.h"
#include "services/document/contents_page.h"
#include "services/document/cover_page.h"
#include "services/document/print_layout.h"
#include "services/document/section_page_break.h"
#include "services/templates/template_proposal.h"
#include "widgets/feedback.h"

const QString CONTENTS_TOO_LONG_MESSAGE = QStringLiteral(
    "The Contents page lists too many headings to fit one page at a readable size \u2014 remove sub-headings "
    "from it to keep it on one page.");

namespace {

// How long the writer may pause inside the cover before it is fitted to its page again.
constexpr int COVER_EDIT_SETTLE_DELAY_MS = 400;

// The cover as its sheet shows it: how tall each of its blocks stands in the page view's
// column (which is the printed one). Typing that leaves every line where it was leaves it
// alike; empty without a cover.
QList<qreal> cover_layout(const QTextDocument& Document) {
    const int End = cover_end_position(Document);
    QList<qreal> Heights;
    if (End <= 0) {
        return Heights;
    }
    QAbstractTextDocumentLayout* Layout = Document.documentLayout();
    for (QTextBlock Block = Document.begin(); Block.isValid() && Block.position() < End; Block = Block.next()) {
        Heights.append(Layout->blockBoundingRect(Block).height());
    }
    return Heights;
}

}  // namespace

PageLayout::PageLayout(MakerContext& Document, MakerPages& Pages)
    : _document(Document), _pages(Pages), _settle(::settle_first_pages) {
    _cover_edit_timer = new QTimer(this);
    _cover_edit_timer->setSingleShot(true);
    _cover_edit_timer->setInterval(COVER_EDIT_SETTLE_DELAY_MS);
    connect(_cover_edit_timer, &QTimer::timeout, this, &PageLayout::_settle_edited_cover);
    // A new undo command is an edit of the writer's or of an action; an undo or a redo adds
    // none, so the history it walks stays as it is.
    connect(&_document.Open, &OpenProposal::UndoStepAdded, _cover_edit_timer, [this] {
        if (_document.Open.is_open() && !_document.Open.is_loading()) {
            _cover_edit_timer->start();
        }
    });
    // An opened proposal's first pages are settled (by its typesetting, or on the thread that
    // read it): its cover is measured as settled, or the first pause in edits anywhere would
    // settle the whole document again.
    connect(&_document.Open, &OpenProposal::Opened, this, &PageLayout::_measure_settled_cover_soon);
    // A change that starts at the cover's end or above it may have moved its lines (a break
    // taken away there joins the next page to it). The end is read once after each settling,
    // at the first change: the change is then in it, and one that reaches the cover starts
    // above or at its end as it now stands.
    connect(&_document.Open, &OpenProposal::TextChange, this, [this](int From, int, int) {
        if (_is_cover_edited) {
            return;
        }
        if (!_settled_cover_end) {
            _settled_cover_end = cover_end_position(_document.Open.text());
        }
        _is_cover_edited = From <= *_settled_cover_end;
    });
    // A page put in, new fonts or margins change what fits on the cover and the Contents page:
    // settled in the command's own undo step, so one Ctrl+Z takes the change and its
    // settling back together.
    connect(&_document.Open, &OpenProposal::StructureChanged, this,
            [this](bool IsContentsAnnounced) { _structure_settling = _settle_in_last_step(IsContentsAnnounced); });
}

std::optional<FirstPagesResult> PageLayout::_settle_in_last_step(bool IsAnnounced) {
    // With no step to join (a restore starts a new history), the settling's own edits are
    // steps only when they change something.
    QTextDocument& Text = _document.Open.text();
    std::optional<QTextCursor> Step;
    if (Text.isUndoAvailable()) {
        Step.emplace(&Text);
        Step->joinPreviousEditBlock();
    }
    const std::optional<FirstPagesResult> Settled = settle_first_pages(IsAnnounced);
    if (Step) {
        // A joined step left empty still tells a change of the text (and a new undo step),
        // and all that follows the text would go over the whole document again for nothing.
        const QSignalBlocker Quiet(Settled && !Settled->IsChanged() ? &Text : nullptr);
        Step->endEditBlock();
    }
    return Settled;
}

void PageLayout::_settle_edited_cover() {
    if (!_document.is_alive() || !_document.Open.is_open() || _document.Open.is_loading()) {
        return;
    }
    QTextDocument* Document = &_document.Open.text();
    // The settling pass walks the whole document: it runs when the cover's lines changed, not
    // at every pause in typing on the cover.
    const QList<qreal> Cover = cover_layout(*Document);
    if (Cover.isEmpty() || Cover == _settled_cover_layout) {
        return;
    }
    _settle_in_last_step(false);
    // Measured once the step is closed and laid out.
    _settled_cover_layout = cover_layout(*Document);
}

void PageLayout::_measure_settled_cover_soon() {
    // Settled inside the caller's step, whose edits are laid out once it closes: measured in
    // the next turn, unless an edit of the cover is waiting for its pause by then (that pause
    // settles it). Edits elsewhere waiting for theirs leave the measure right.
    _settled_cover_layout.clear();
    _settled_cover_end.reset();
    _is_cover_edited = false;
    QTimer::singleShot(0, this, [this] {
        if (_document.is_alive() && _document.Open.is_open() && (!_cover_edit_timer->isActive() || !_is_cover_edited)) {
            _settled_cover_layout = cover_layout(_document.Open.text());
        }
    });
}

std::optional<FirstPagesResult> PageLayout::settle_first_pages(bool IsAnnounced) {
    if (!_document.Open.is_open()) {
        return std::nullopt;
    }
    FirstPagesResult Result;
    try {
        Result = _settle(_document.Open.text(), _pages.page_content_size());
    } catch (...) {
        // A tidy-up that fails never stops the action that asked for it.
        log_exception(QStringLiteral("settle first pages"), std::current_exception());
        return std::nullopt;
    }
    _measure_settled_cover_soon();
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
    return should_start_new_page(_document.Open.text(), Position, _pages.page_content_size());
}

void PageLayout::tidy_first_pages(bool IsSettled) {
    if (!_document.Open.is_open()) {
        return;
    }
    const std::optional<Proposal>& Record = _document.Open.record();
    const ThemeDefinition* Theme = Record && !Record->PreserveSourceFormatting ? &theme_for(*Record) : nullptr;
    const bool IsChanged = tidy_opened_pages(_document.Open.text(), Theme);
    // Settling walks the whole document; settled pages left as they were need no second pass.
    if (!IsSettled || IsChanged) {
        settle_first_pages(false);
    } else {
        _measure_settled_cover_soon();
    }
}
