#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <optional>

#include "models/budget.h"
#include "models/grant_call.h"
#include "models/ngo_profile.h"
#include "models/proposal.h"
#include "services/import/import_matcher.h"

// The proposal the maker has open: its stored record, the grant call it answers, the
// organisation profile it is written for, its budget and import plan, and where it stands
// against the store (last saved record and time, whether the page changed since).
// Every part of the maker reads and writes the open document here; the document epoch
// counts the times the page stopped showing the proposal it showed, so late work of an
// older document can tell it is stale. GUI thread only.
class OpenProposal : public QObject {
    Q_OBJECT

public:
    explicit OpenProposal(QObject* Parent = nullptr);

    bool is_open() const { return _record.has_value(); }
    // The open record's id; none while nothing is open or the record is not stored yet.
    std::optional<qint64> id() const;

    std::optional<Proposal>& record() { return _record; }
    const std::optional<Proposal>& record() const { return _record; }
    std::optional<GrantCall>& grant_call() { return _grant_call; }
    const std::optional<GrantCall>& grant_call() const { return _grant_call; }
    NGOProfile& profile() { return _profile; }
    const NGOProfile& profile() const { return _profile; }
    // The organisation whose profile the header's chooser shows.
    QString& organization_id() { return _organization_id; }
    const QString& organization_id() const { return _organization_id; }
    std::optional<ProposalBudget>& budget() { return _budget; }
    const std::optional<ProposalBudget>& budget() const { return _budget; }
    std::optional<ImportPlan>& import_plan() { return _import_plan; }
    const std::optional<ImportPlan>& import_plan() const { return _import_plan; }

    // The record as last stored, and when; none before the first save of this session.
    std::optional<Proposal>& last_saved_record() { return _last_saved_record; }
    const std::optional<Proposal>& last_saved_record() const { return _last_saved_record; }
    std::optional<QDateTime>& last_saved_at() { return _last_saved_at; }
    const std::optional<QDateTime>& last_saved_at() const { return _last_saved_at; }

    // Whether the page's text changed since the last save.
    bool is_changed() const { return _is_changed; }
    void set_changed(bool IsChanged) { _is_changed = IsChanged; }
    // True while a proposal is being loaded into the page: edits then are not the writer's.
    bool is_loading() const { return _is_loading; }
    void set_loading(bool IsLoading) { _is_loading = IsLoading; }

    quint64 epoch() const { return _epoch; }
    // The page no longer shows the document it showed: work started for it is stale.
    void advance_epoch() { ++_epoch; }

signals:
    // A proposal was put on the page (opened, switched to or created).
    void Opened();
    // The writer changed the page or the record.
    void Changed();
    // The record was stored.
    void Saved();

private:
    std::optional<Proposal> _record;
    std::optional<GrantCall> _grant_call;
    NGOProfile _profile;
    QString _organization_id = DEFAULT_ORGANIZATION_ID;
    std::optional<ProposalBudget> _budget;
    std::optional<ImportPlan> _import_plan;
    std::optional<Proposal> _last_saved_record;
    std::optional<QDateTime> _last_saved_at;
    bool _is_changed = false;
    bool _is_loading = false;
    quint64 _epoch = 0;
};
