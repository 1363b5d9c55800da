/*
 * Ties the records of an import's context together: the outline is built from the context's own
 * copies of profile and call.
 */
#include "screens/proposal_maker/import/import_read_types.h"

OrgContext ImportContext::org_context() const {
    OrgContext Context;
    Context.NgoProfile = &Profile;
    Context.GrantCall = Call ? &*Call : nullptr;
    return Context;
}

std::shared_ptr<const ImportContext> make_import_context(const NGOProfile& Profile,
                                                         const std::optional<GrantCall>& Call,
                                                         std::optional<qint64> GrantCallId) {
    auto Made = std::make_shared<ImportContext>();
    Made->Profile = Profile;
    Made->Call = Call;
    Made->GrantCallId = GrantCallId;
    // Comes after the copies, because org_context() points at Profile and Call as they stand now.
    Made->Outline = build_org_outline(Made->org_context());
    return Made;
}
