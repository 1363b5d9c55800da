// A Contents page's numbers after every change that can move the pages.
#include "screens/proposal_maker/page_layout/contents_follower.h"

#include <QScopeGuard>
#include <QTextDocument>
#include <QTimer>
#include <optional>
#include <utility>

#include "screens/proposal_maker/maker_constants.h"
#include "screens/proposal_maker/maker_context.h"
#include "screens/proposal_maker/open_proposal.h"
#include "screens/proposal_maker/roles/maker_view.h"

ContentsFollower::ContentsFollower(MakerContext& Document, QObject* Parent) : QObject(Parent), _document(Document) {
    _pause = new QTimer(this);
    _pause->setSingleShot(true);
    _pause->setInterval(CONTENTS_REFRESH_DELAY_MS);
    connect(_pause, &QTimer::timeout, this, &ContentsFollower::_run);
    OpenProposal* Open = &_document.Open;
    // An undo or a redo adds no step: it brings back the numbers of its own step.
    connect(Open, &OpenProposal::UndoStepAdded, this, [this] {
        _is_opening_numbers = false;
        _follow();
    });
    // A structural change moves the pages whether or not it left an undo step (a restore).
    connect(Open, &OpenProposal::StructureSettled, this, [this] {
        _is_opening_numbers = false;
        _follow();
    });
    // Only the page set-up moves the pages: the record's other fields change often (its
    // sections, its plan) and move none.
    connect(Open, &OpenProposal::RecordChanged, this, [this](ProposalFields Fields) {
        if (Fields & ProposalField::PageSetup) {
            _is_opening_numbers = false;
            _follow();
        }
    });
    connect(Open, &OpenProposal::Opened, this, [this] {
        _is_opening_numbers = true;
        _follow();
    });
}

bool ContentsFollower::is_due() const {
    return _pause->isActive();
}

void ContentsFollower::_follow() {
    const OpenProposal& Open = _document.Open;
    // An opening on its way is numbered once it ends (Opened): an edit of the text meanwhile
    // would make it find the sections again.
    if (_is_numbering || !Open.is_open() || Open.is_loading() || !Open.is_opened() || _is_held_now()) {
        return;
    }
    // The slot only restarts the pause: the document may be mid-change here.
    _pause->start();
}

void ContentsFollower::_run() {
    if (!_document.is_alive() || !_document.Open.is_open() || !_document.Open.is_opened() || _is_held_now()) {
        return;
    }
    // The numbers are the pages the editor counts, a moment after an edit (longer for a
    // long document): a count still due is waited for.
    if (_document.View.is_page_recount_due()) {
        _pause->start();
        return;
    }
    _number();
}

void ContentsFollower::number_now() {
    if (_is_numbering || !_document.is_alive() || !_document.Open.is_open() || _is_held_now()) {
        return;
    }
    _pause->stop();
    _number();
}

void ContentsFollower::_number() {
    _is_numbering = true;
    // Each numbers only a Contents page of its own kind, in the undo step of the change
    // that moved the pages. With no step to join (the text just opened or restored), the
    // numbers are part of what was put on the page: Ctrl+Z has nothing to take back.
    QTextDocument& Text = _document.Open.text();
    const bool IsWithoutHistory = !Text.isUndoAvailable() && !Text.isRedoAvailable();
    // Numbers given to a text just opened are what the page view shows of the stored text,
    // not an edit of it: they are stored with the writer's first change, never by the opening.
    std::optional<OpenProposalLoading> AsShown;
    if (IsWithoutHistory) {
        Text.setUndoRedoEnabled(false);
        if (std::exchange(_is_opening_numbers, false)) {
            AsShown.emplace(_document.Open);
        }
    }
    const auto Done = qScopeGuard([this, &Text, IsWithoutHistory] {
        if (IsWithoutHistory) {
            Text.setUndoRedoEnabled(true);
        }
        _is_numbering = false;
    });
    emit NumbersDue();
}
