// Keeping the open proposal stored without a Save button: the change slot, the one save
// path, the flush before another proposal is read or the window closes, the save age in
// the status band and the version snapshots taken before risky steps.
#include <QDateTime>
#include <QLabel>
#include <QTimer>
#include <exception>

#include "core/platform/crash_logger.h"
#include "screens/proposal_maker/chrome/status_band.h"
#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/screen.h"
#include "utils/clock.h"

void ProposalMakerScreen::_on_editor_text_changed() {
    if (!_is_alive() || _open->is_loading() || !_open->record()) {
        return;
    }
    // The slot only marks and restarts timers: the document is mid-change here.
    _open->set_changed(true);
    _schedule_panel_refresh();
    _autosave_timer->start(AUTOSAVE_DEBOUNCE_MS);
}

bool ProposalMakerScreen::_has_unsaved_changes() const {
    if (!_open->record()) {
        return false;
    }
    return _open->is_changed() || !_open->last_saved_record() || *_open->record() != *_open->last_saved_record();
}

void ProposalMakerScreen::_perform_autosave() {
    if (_open->is_loading() || !_open->record()) {
        return;
    }
    _ensure_proposal_saved();
    _open->last_saved_at() = local_now();
    _refresh_autosave_label();
}

void ProposalMakerScreen::_autosave_if_changed() {
    // An idle tick writes nothing, so the stored time of a proposal says when it was
    // last changed, not when it was last open.
    if (!_is_alive() || !_has_unsaved_changes()) {
        return;
    }
    try {
        _perform_autosave();
    } catch (...) {
        // The change stays marked, so the next tick tries again.
        handle_unhandled_exception(std::current_exception());
    }
}

void ProposalMakerScreen::_flush_pending_save() {
    if (_autosave_timer) {
        _autosave_timer->stop();
    }
    if (_has_unsaved_changes()) {
        _perform_autosave();
    }
}

void ProposalMakerScreen::_ensure_proposal_saved() {
    if (!_open->record()) {
        return;
    }
    _open->record()->ContentHtml = editor->toHtml();
    _open->record()->Id = _services.Proposals.save(*_open->record());
    // Only a write that succeeded clears the mark.
    _open->set_changed(false);
    _open->last_saved_record() = _open->record();
}

QStringList ProposalMakerScreen::save_pending_changes() {
    if (!_is_alive() || !_open->record()) {
        return {};
    }
    _autosave_timer->stop();
    _perform_autosave();
    return {};
}

void ProposalMakerScreen::_refresh_autosave_label() {
    _parts.Status->_refresh_autosave_label();
}

void ProposalMakerScreen::_create_version(const QString& Label, const QString& Trigger, bool IsManual, bool IsPinned) {
    if (!_open->record()) {
        return;
    }
    _ensure_proposal_saved();
    _services.Proposals.create_version(*_open->record(), Label, Trigger, CREATED_BY, IsManual, IsPinned);
}
