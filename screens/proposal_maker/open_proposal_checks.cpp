// The checks a command makes of the open proposal before it runs, and the fresh read of
// the profile and the grant call an AI request is written with.
#include "screens/proposal_maker/open_proposal_checks.h"

#include "screens/proposal_maker/maker_services.h"
#include "screens/proposal_maker/open_proposal.h"
#include "widgets/dialogs.h"

bool OpenProposalChecks::require_open_proposal() const {
    if (_open.record()) {
        return true;
    }
    show_information(_window, QStringLiteral("No Proposal Open"), QStringLiteral("Open or start a proposal first."));
    return false;
}

bool OpenProposalChecks::require_ngo_profile() const {
    if (!_open.profile().NGOName.trimmed().isEmpty()) {
        return true;
    }
    show_warning(_window, QStringLiteral("Profile Required"),
                 QStringLiteral("Please complete your Profile (at least the organization name) before generating or "
                                "exporting a proposal."));
    return false;
}

void OpenProposalChecks::reread_ai_context() const {
    _open.set_profile(_services.Profiles.get_or_create(_open.organization_id()));
    if (_open.is_open() && _open.record()->GrantCallId && *_open.record()->GrantCallId != 0) {
        _open.set_grant_call(_services.GrantCalls.get_by_id(*_open.record()->GrantCallId));
    }
}
