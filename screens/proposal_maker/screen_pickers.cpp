// The header's grant call and organisation pickers: filled from the stores with their
// signals blocked (so filling never runs a handler), the user's choice in each, the fresh
// read of the profile and the call before every AI request, and the organisation name
// check before generating, exporting or importing.
#include <QComboBox>
#include <QSignalBlocker>

#include "screens/proposal_maker/screen.h"
#include "widgets/dialogs.h"

void ProposalMakerScreen::_refresh_grant_call_combo(std::optional<qint64> SelectId, bool DefaultToFirst) {
    const QSignalBlocker Blocker(grant_call_combo);
    grant_call_combo->clear();
    grant_call_combo->addItem(NO_GRANT_CALL_ITEM);
    for (const GrantCall& Call : _services.GrantCalls.list_all()) {
        if (!Call.Id) {
            continue;
        }
        const QString Title = Call.Title.isEmpty() ? QStringLiteral("Untitled (#%1)").arg(*Call.Id) : Call.Title;
        grant_call_combo->addItem(GRANT_CALL_ITEM_PREFIX + Title, *Call.Id);
    }
    int Row = 0;
    if (SelectId) {
        Row = std::max(grant_call_combo->findData(*SelectId), 0);
    } else if (DefaultToFirst && grant_call_combo->count() > 1) {
        Row = 1;
    }
    grant_call_combo->setCurrentIndex(Row);
}

void ProposalMakerScreen::_refresh_ngo_profile_combo(const QString& SelectOrganizationId) {
    const QSignalBlocker Blocker(ngo_profile_combo);
    ngo_profile_combo->clear();
    QList<NGOProfile> Profiles = _services.Profiles.list_all();
    if (Profiles.isEmpty()) {
        Profiles.append(_services.Profiles.get_or_create(DEFAULT_ORGANIZATION_ID));
    }
    for (const NGOProfile& Profile : Profiles) {
        // Only an empty name reads as incomplete; a name of blanks is listed as it is.
        ngo_profile_combo->addItem(Profile.NGOName.isEmpty() ? PROFILE_INCOMPLETE_ITEM : Profile.NGOName,
                                   Profile.OrganizationId);
    }
    const int Row = SelectOrganizationId.isEmpty() ? -1 : ngo_profile_combo->findData(SelectOrganizationId);
    ngo_profile_combo->setCurrentIndex(std::max(Row, 0));
    _open->organization_id() = ngo_profile_combo->currentData().toString();
}

void ProposalMakerScreen::_on_grant_call_selected(int Index) {
    const QVariant Data = grant_call_combo->itemData(Index);
    const std::optional<qint64> Id =
        Data.isValid() && !Data.isNull() ? std::optional<qint64>(Data.toLongLong()) : std::nullopt;
    _open->grant_call() = _load_grant_call(Id);
    if (_open->record()) {
        _open->record()->GrantCallId = Id;
        if (_open->grant_call() && !_open->grant_call()->DonorName.isEmpty()) {
            _open->record()->DonorName = _open->grant_call()->DonorName;
        }
        _perform_autosave();
    }
    _refresh_donor_reqs_panel();
    if (_budget_is_empty()) {
        _load_budget();
    }
}

void ProposalMakerScreen::_on_ngo_profile_selected(int Index) {
    const QString OrganizationId = ngo_profile_combo->itemData(Index).toString();
    if (OrganizationId.isEmpty()) {
        return;
    }
    _open->organization_id() = OrganizationId;
    _open->profile() = _services.Profiles.get_or_create(OrganizationId);
    _refresh_budget_panel();
}

void ProposalMakerScreen::_refresh_ai_context() {
    _open->profile() = _services.Profiles.get_or_create(_open->organization_id());
    if (_open->record() && _open->record()->GrantCallId && *_open->record()->GrantCallId != 0) {
        _open->grant_call() = _services.GrantCalls.get_by_id(*_open->record()->GrantCallId);
    }
    // The pickers follow names edited on other screens; gone during teardown, they are left.
    if (!_is_alive() || !grant_call_combo || !ngo_profile_combo) {
        return;
    }
    _refresh_ngo_profile_combo(_open->profile().OrganizationId);
    _refresh_grant_call_combo(_open->grant_call() ? _open->grant_call()->Id : std::nullopt);
}

bool ProposalMakerScreen::_require_ngo_profile() {
    if (!_open->profile().NGOName.trimmed().isEmpty()) {
        return true;
    }
    show_warning(this, QStringLiteral("Profile Required"),
                 QStringLiteral("Please complete your Profile (at least the organization name) before generating or "
                                "exporting a proposal."));
    return false;
}
