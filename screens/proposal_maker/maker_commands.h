#pragma once

#include "screens/proposal_maker/maker_context.h"
#include "screens/proposal_maker/roles/maker_drafting.h"
#include "screens/proposal_maker/roles/maker_features.h"
#include "screens/proposal_maker/roles/maker_navigation.h"
#include "screens/proposal_maker/roles/maker_pages.h"
#include "screens/proposal_maker/roles/maker_panel.h"
#include "screens/proposal_maker/roles/maker_saving.h"
#include "screens/proposal_maker/roles/maker_sections.h"
#include "screens/proposal_maker/roles/maker_status.h"

// What the parts of the maker ask of each other, in a few narrow roles, one header each under
// roles/. The screen owns the one object that answers them all and hands each part the roles
// it uses, so a part knows the roles and never the part behind one.

// All the roles, as the screen answers them.
class MakerCommands : public MakerStatus,
                      public MakerSaving,
                      public MakerSections,
                      public MakerPages,
                      public MakerNavigation,
                      public MakerDrafting,
                      public MakerPanel,
                      public MakerFeatures {};
