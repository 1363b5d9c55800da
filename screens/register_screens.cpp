/*
 * Hands the same context to one registration function per screen. The calls run one after another,
 * so their order here is the registration order; a new screen needs its include above and its call
 * in the list.
 */
#include "screens/register_screens.h"

#include <memory>

#include "desktop/registry/screen_factory.h"
#include "screens/budget_templates/screen.h"
#include "screens/dashboard/screen.h"
#include "screens/funder_finder/screen.h"
#include "screens/grant_call_intake/screen.h"
#include "screens/ngo_profile/screen.h"
#include "screens/proposal_maker/screen.h"
#include "screens/settings/screen.h"

void register_content_screens(const AppContext& Context) {
    register_dashboard_screen(Context);
    register_grant_call_intake_screen(Context);
    register_ngo_profile_screen(Context);
    register_proposal_maker_screen(Context);
    register_budget_templates_screen(Context);
    register_funder_finder_screen(Context);
    register_settings_screen(Context);
}
