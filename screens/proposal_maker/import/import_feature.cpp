#include "screens/proposal_maker/import/import_feature.h"

#include "screens/proposal_maker/maker_constants.h"
#include "screens/proposal_maker/open_proposal.h"
#include "services/import/import_kinds.h"

NullImport::NullImport(const OpenProposal& Open, QObject* Parent) : ImportFeature(Parent), _open(Open) {}

bool NullImport::_is_imported_proposal() const {
    const std::optional<Proposal>& Record = _open.record();
    return Record && !Record->ImportedFrom.isEmpty() &&
           (Record->ImportKind.isEmpty() || Record->ImportKind == KIND_PROPOSAL);
}
