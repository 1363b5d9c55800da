// The header's grant call and organisation choosers: filling them, the writer's choice in
// each, and both following the open proposal.
#include "screens/proposal_maker/lifecycle/pickers.h"

#include <QComboBox>
#include <QScopedValueRollback>
#include <QSignalBlocker>

#include "screens/proposal_maker/maker_constants.h"
#include "screens/proposal_maker/maker_context.h"
#include "screens/proposal_maker/maker_services.h"
#include "screens/proposal_maker/open_proposal.h"
#include "screens/proposal_maker/roles/maker_saving.h"

Pickers::Pickers(MakerContext& Document, MakerSaving& Saving, QComboBox* GrantCallCombo, QComboBox* ProfileCombo,
                 QObject* Parent)
    : QObject(Parent),
      _document(Document),
      _saving(Saving),
      _grant_call_combo(GrantCallCombo),
      _ngo_profile_combo(ProfileCombo) {
    // Only a choice the writer makes runs a handler; filling from code runs none.
    connect(_grant_call_combo, &QComboBox::activated, this, &Pickers::_on_grant_call_selected);
    connect(_ngo_profile_combo, &QComboBox::activated, this, &Pickers::_on_ngo_profile_selected);
    // Both show the open proposal's call and profile, whoever sets them; a proposal loaded
    // shows its own even when they are the ones the last proposal had (no change is told).
    OpenProposal* Open = &_document.Open;
    connect(Open, &OpenProposal::GrantCallChanged, this, &Pickers::_show_grant_call);
    connect(Open, &OpenProposal::Closed, this, &Pickers::_show_grant_call);
    connect(Open, &OpenProposal::ProfileChanged, this, &Pickers::_show_profile);
    connect(Open, &OpenProposal::Loaded, this, [this] {
        _show_grant_call();
        _show_profile();
    });
}

std::optional<qint64> chooser_row_id(const QComboBox* Combo, int Index) {
    const QVariant Data = Combo->itemData(Index);
    if (!Data.isValid() || Data.isNull()) {
        return std::nullopt;
    }
    return Data.toLongLong();
}

QString chooser_item_title(const QString& Title, qint64 Id) {
    return Title.isEmpty() ? QStringLiteral("Untitled (#%1)").arg(Id) : Title;
}

void select_chooser_row(QComboBox* Combo, std::optional<qint64> SelectId, bool DefaultToFirst) {
    int Row = 0;
    if (SelectId) {
        Row = std::max(Combo->findData(*SelectId), 0);
    } else if (DefaultToFirst && Combo->count() > 1) {
        Row = 1;
    }
    Combo->setCurrentIndex(Row);
}

std::optional<qint64> Pickers::chosen_grant_call_id() const {
    return chooser_row_id(_grant_call_combo, _grant_call_combo->currentIndex());
}

void Pickers::refresh_grant_call_combo(std::optional<qint64> SelectId, bool DefaultToFirst) {
    const QSignalBlocker Blocker(_grant_call_combo);
    _grant_call_combo->clear();
    _grant_call_combo->addItem(NO_GRANT_CALL_ITEM);
    for (const GrantCall& Call : _document.Services.GrantCalls.list_all()) {
        if (!Call.Id) {
            continue;
        }
        _grant_call_combo->addItem(GRANT_CALL_ITEM_PREFIX + chooser_item_title(Call.Title, *Call.Id), *Call.Id);
    }
    select_chooser_row(_grant_call_combo, SelectId, DefaultToFirst);
}

void Pickers::refresh_ngo_profile_combo(const QString& SelectOrganizationId) {
    const QSignalBlocker Blocker(_ngo_profile_combo);
    _ngo_profile_combo->clear();
    QList<NGOProfile> Profiles = _document.Services.Profiles.list_all();
    if (Profiles.isEmpty()) {
        Profiles.append(_document.Services.Profiles.get_or_create(DEFAULT_ORGANIZATION_ID));
    }
    for (const NGOProfile& Profile : Profiles) {
        // Only an empty name reads as incomplete; a name of blanks is listed as it is.
        _ngo_profile_combo->addItem(Profile.NGOName.isEmpty() ? PROFILE_INCOMPLETE_ITEM : Profile.NGOName,
                                    Profile.OrganizationId);
    }
    const int Row = SelectOrganizationId.isEmpty() ? -1 : _ngo_profile_combo->findData(SelectOrganizationId);
    _ngo_profile_combo->setCurrentIndex(std::max(Row, 0));
    _document.Open.set_organization_id(_ngo_profile_combo->currentData().toString());
}

void Pickers::_show_grant_call() {
    if (_is_choosing || !_document.is_alive() || !_grant_call_combo) {
        return;
    }
    const std::optional<GrantCall>& Call = _document.Open.grant_call();
    refresh_grant_call_combo(Call ? Call->Id : std::nullopt);
}

void Pickers::_show_profile() {
    if (_is_choosing || !_document.is_alive() || !_ngo_profile_combo) {
        return;
    }
    refresh_ngo_profile_combo(_document.Open.profile().OrganizationId);
}

void Pickers::_on_grant_call_selected(int Index) {
    const std::optional<qint64> Id = chooser_row_id(_grant_call_combo, Index);
    const QScopedValueRollback Choosing(_is_choosing, true);
    OpenProposal& Open = _document.Open;
    Open.set_grant_call(Id ? _document.Services.GrantCalls.get_by_id(*Id) : std::nullopt);
    if (Open.is_open()) {
        const QString CallDonor = Open.grant_call() ? Open.grant_call()->DonorName : QString();
        Open.edit_record([Id, &CallDonor](Proposal& Record) {
            Record.GrantCallId = Id;
            if (!CallDonor.isEmpty()) {
                Record.DonorName = CallDonor;
            }
        });
        // Saved at once, as typing is (the page in slices, the write on a worker); choosing
        // the call the proposal already has changes nothing.
        if (Open.has_unsaved_changes()) {
            Open.mark_changed();
            _saving.save_if_changed();
        }
    }
}

void Pickers::_on_ngo_profile_selected(int Index) {
    const QString OrganizationId = _ngo_profile_combo->itemData(Index).toString();
    if (OrganizationId.isEmpty()) {
        return;
    }
    const QScopedValueRollback Choosing(_is_choosing, true);
    _document.Open.set_organization_id(OrganizationId);
    _document.Open.set_profile(_document.Services.Profiles.get_or_create(OrganizationId));
}
