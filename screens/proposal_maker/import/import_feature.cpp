/*
 * Works out from the open record alone whether a proposal was imported, so NullImport can report
 * that while its reading and writing flags stay false.
 */
#include "screens/proposal_maker/import/import_feature.h"

#include "screens/proposal_maker/maker_constants.h"
#include "screens/proposal_maker/open_proposal.h"
#include "services/import/base/import_kinds.h"

NullImport::NullImport(const OpenProposal& Open, QObject* Parent) : ImportFeature(Parent), _open(Open) {}

bool is_imported_proposal(const OpenProposal& Open) {
    const std::optional<Proposal>& Record = Open.record();
    // The record test comes first because the rest dereferences it; a kind other than
    // KIND_PROPOSAL gives false even with ImportedFrom set.
    return Record && !Record->ImportedFrom.isEmpty() &&
           (Record->ImportKind.isEmpty() || Record->ImportKind == KIND_PROPOSAL);
}

ImportState NullImport::state() const {
    ImportState State;
    State.IsImportedProposal = is_imported_proposal(_open);
    return State;
}
