#include "screens/proposal_maker/open_proposal.h"

OpenProposal::OpenProposal(QObject* Parent) : QObject(Parent) {}

std::optional<qint64> OpenProposal::id() const {
    return _record ? _record->Id : std::nullopt;
}

void OpenProposal::load(const Proposal& Record) {
    _record = Record;
    _last_saved_record = Record;
    _is_changed = false;
}

void OpenProposal::mark_opening() {
    _is_opened = false;
}

void OpenProposal::settle_loaded() {
    _last_saved_record = _record;
    _is_changed = false;
}

void OpenProposal::mark_opened() {
    _is_opened = true;
    emit Opened();
}

void OpenProposal::close() {
    _record.reset();
    _grant_call.reset();
    _budget.reset();
    _import_plan.reset();
    _last_saved_record.reset();
    _last_saved_at.reset();
    _is_changed = false;
}

void OpenProposal::mark_saved(const std::optional<QDateTime>& At) {
    _last_saved_record = _record;
    _is_changed = false;
    if (At) {
        _last_saved_at = At;
    }
    emit Saved();
}

void OpenProposal::mark_stored(const Proposal& Stored, const std::optional<QDateTime>& At, bool IsChangedSince) {
    _last_saved_record = Stored;
    _is_changed = IsChangedSince;
    if (At) {
        _last_saved_at = At;
    }
    emit Saved();
}

void OpenProposal::mark_changed() {
    _is_changed = true;
    emit Changed();
}

bool OpenProposal::has_unsaved_changes() const {
    if (!_record) {
        return false;
    }
    return _is_changed || !_last_saved_record || *_record != *_last_saved_record;
}
