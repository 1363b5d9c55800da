// Keeping the open proposal stored without a Save button: the change slot, the one save
// path, the flush before another proposal is read or the window closes, the save age in
// the status band and the version snapshots taken before risky steps.
#include "screens/proposal_maker/lifecycle/autosave.h"

#include <QTimer>
#include <exception>

#include "core/platform/crash_logger.h"
#include "screens/proposal_maker/chrome/status_band.h"
#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/maker_constants.h"
#include "screens/proposal_maker/open_proposal.h"
#include "screens/proposal_maker/panel/sections_controller.h"
#include "services/document/program_edit.h"
#include "utils/clock.h"

Autosave::Autosave(MakerParts& Parts, QObject* Parent) : QObject(Parent), _parts(Parts) {
    _autosave_timer = new QTimer(this);
    _autosave_timer->setSingleShot(true);
    connect(_autosave_timer, &QTimer::timeout, this, &Autosave::_autosave_if_changed);
    _forced_autosave_timer = new QTimer(this);
    connect(_forced_autosave_timer, &QTimer::timeout, this, &Autosave::_autosave_if_changed);
    _forced_autosave_timer->start(FORCED_AUTOSAVE_INTERVAL_MS);
    connect(_parts.Editor, &QTextEdit::textChanged, this, &Autosave::_on_editor_text_changed);
}

void Autosave::_on_editor_text_changed() {
    if (!_parts.is_alive() || _parts.Open->is_loading() || !_parts.Open->is_open()) {
        return;
    }
    // The slot only marks and restarts timers: the document is mid-change here.
    _parts.Open->mark_changed();
    _parts.Sections->_schedule_panel_refresh();
    // The program's own writes (a section the model wrote) leave the writer's pause alone:
    // a stream of them would put off the save of what was typed meanwhile. The repeating
    // save stores them.
    if (!ProgramEditScope::is_active(*_parts.Editor->document())) {
        _autosave_timer->start(AUTOSAVE_DEBOUNCE_MS);
    }
}

bool Autosave::_has_unsaved_changes() const {
    return _parts.Open->has_unsaved_changes();
}

void Autosave::_perform_autosave() {
    if (_parts.Open->is_loading() || !_parts.Open->is_open()) {
        return;
    }
    _store(local_now());
    _refresh_autosave_label();
}

void Autosave::_autosave_if_changed() {
    // An idle tick writes nothing, so the stored time of a proposal says when it was
    // last changed, not when it was last open.
    if (!_parts.is_alive() || !_has_unsaved_changes()) {
        return;
    }
    try {
        _perform_autosave();
    } catch (...) {
        // The change stays marked, so the next tick tries again.
        handle_unhandled_exception(std::current_exception());
    }
}

void Autosave::_flush_pending_save() {
    _autosave_timer->stop();
    if (_has_unsaved_changes()) {
        _perform_autosave();
    }
}

void Autosave::_ensure_proposal_saved() {
    if (_parts.Open->is_open()) {
        _store(std::nullopt);
    }
}

void Autosave::_store(const std::optional<QDateTime>& At) {
    std::optional<Proposal>& Record = _parts.Open->record();
    Record->ContentHtml = _parts.Editor->toHtml();
    Record->Id = _parts.Services->Proposals.save(*Record);
    // Only a write that succeeded clears the mark.
    _parts.Open->mark_saved(At);
}

QStringList Autosave::save_pending_changes() {
    if (!_parts.is_alive() || !_parts.Open->is_open()) {
        return {};
    }
    _autosave_timer->stop();
    _perform_autosave();
    return {};
}

void Autosave::cancel_pending_save() {
    _autosave_timer->stop();
}

void Autosave::_refresh_autosave_label() {
    _parts.Status->_refresh_autosave_label();
}

void Autosave::_create_version(const QString& Label, const QString& Trigger, bool IsManual, bool IsPinned) {
    if (!_parts.Open->is_open()) {
        return;
    }
    _ensure_proposal_saved();
    _parts.Services->Proposals.create_version(*_parts.Open->record(), Label, Trigger, CREATED_BY, IsManual, IsPinned);
}
