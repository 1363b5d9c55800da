/*
 * Queues drafts that arrived too late to be placed and shows them one at a time in a banner over
 * the parent widget. Adding, taking, dismissing and clearing each change the list first and then
 * call _show_first, which rebuilds the text, button and position from the list's head or hides the
 * banner. The parent's resize events reach _reposition through an event filter.
 */
#include "screens/proposal_maker/generation/kept_draft_notice.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QPushButton>
#include <algorithm>

const QString KEPT_DRAFT_ACTION = QStringLiteral("Insert Draft Below");
const QString KEPT_REWRITE_ACTION = QStringLiteral("Insert Rewrite Below");

namespace {

// Space kept between the notice and the edges of the widget it covers.
constexpr int NOTICE_MARGIN_PX = 12;

}  // namespace

QString kept_draft_message(const QString& SectionName, int MoreCount, bool IsRewrite) {
    QString Message =
        (IsRewrite ? QStringLiteral("A rewrite of the text you selected in \u201C%1\u201D arrived after you changed "
                                    "it. Your text was kept.")
                   : QStringLiteral("A draft for \u201C%1\u201D arrived after you edited that section. "
                                    "Your text was kept."))
            .arg(SectionName);
    // The count is filled in on its own string before joining, so a "%1" inside a section name is
    // left as it is.
    if (MoreCount > 0) {
        Message += MoreCount == 1 ? QStringLiteral(" (1 more draft waiting)")
                                  : QStringLiteral(" (%1 more drafts waiting)").arg(MoreCount);
    }
    return Message;
}

KeptDraftNotice::KeptDraftNotice(QWidget* Over)
    : Banner(Over, QString(), QStringLiteral("warning"), KEPT_DRAFT_ACTION) {
    setAccessibleName(QStringLiteral("Draft kept aside"));
    connect(this, &Banner::ActionTriggered, this, &KeptDraftNotice::_on_action);
    connect(this, &Banner::Dismissed, this, &KeptDraftNotice::_on_dismissed);
    Over->installEventFilter(this);
    hide();
}

void KeptDraftNotice::add(const KeptDraft& Draft) {
    const auto Same = std::find_if(_drafts.begin(), _drafts.end(), [&Draft](const KeptDraft& Kept) {
        return Kept.SectionName == Draft.SectionName && Kept.IsRewrite == Draft.IsRewrite;
    });
    // Overwriting in place keeps the draft's turn in the queue. A draft and a rewrite for the same
    // section count as different entries.
    if (Same != _drafts.end()) {
        *Same = Draft;
    } else {
        _drafts.append(Draft);
    }
    _show_first();
}

void KeptDraftNotice::clear() {
    _drafts.clear();
    _show_first();
}

bool KeptDraftNotice::eventFilter(QObject* Watched, QEvent* Event) {
    if (Watched == parentWidget() && Event->type() == QEvent::Resize) {
        _reposition();
    }
    return false;
}

void KeptDraftNotice::_on_action() {
    if (_drafts.isEmpty()) {
        return;
    }
    const KeptDraft Taken = _drafts.takeFirst();
    // The list and banner are settled before the callback runs, so a callback that calls add or
    // clear no longer finds the taken draft there.
    _show_first();
    if (_place_draft) {
        _place_draft(Taken);
    }
}

void KeptDraftNotice::_on_dismissed() {
    if (!_drafts.isEmpty()) {
        _drafts.removeFirst();
    }
    _show_first();
}

void KeptDraftNotice::_show_first() {
    if (_drafts.isEmpty()) {
        hide();
        return;
    }
    const KeptDraft& First = _drafts.first();
    // The count leaves out the draft on show: three kept drafts give "(2 more drafts waiting)".
    set_message(kept_draft_message(First.SectionName, static_cast<int>(_drafts.size()) - 1, First.IsRewrite));
    action_button()->setText(First.IsRewrite ? KEPT_REWRITE_ACTION : KEPT_DRAFT_ACTION);
    _reposition();
    show();
    raise();
}

void KeptDraftNotice::_reposition() {
    const QWidget* Over = parentWidget();
    if (Over == nullptr) {
        return;
    }
    // Over a scroll area the notice keeps clear of its scroll bars.
    const auto* Area = qobject_cast<const QAbstractScrollArea*>(Over);
    const QRect Room = Area != nullptr ? Area->viewport()->geometry() : Over->rect();
    // A 600 px room gives a 576 px notice; below 24 px the width stops at 0. The width is fixed
    // first so that adjustSize can fit the height to it.
    setFixedWidth(std::max(Room.width() - 2 * NOTICE_MARGIN_PX, 0));
    adjustSize();
    move(Room.left() + NOTICE_MARGIN_PX, Room.top() + NOTICE_MARGIN_PX);
}
