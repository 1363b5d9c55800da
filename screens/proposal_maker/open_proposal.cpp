#include "screens/proposal_maker/open_proposal.h"

OpenProposal::OpenProposal(QObject* Parent) : QObject(Parent) {}

std::optional<qint64> OpenProposal::id() const {
    return _record ? _record->Id : std::nullopt;
}
