#pragma once

#include "screens/proposal_maker/roles/maker_budget.h"
#include "screens/proposal_maker/roles/maker_drafting.h"
#include "screens/proposal_maker/roles/maker_first_pages.h"
#include "screens/proposal_maker/roles/maker_import.h"
#include "screens/proposal_maker/roles/maker_navigation.h"
#include "screens/proposal_maker/roles/maker_pages.h"
#include "screens/proposal_maker/roles/maker_panel.h"
#include "screens/proposal_maker/roles/maker_saving.h"
#include "screens/proposal_maker/roles/maker_status.h"
#include "screens/proposal_maker/roles/maker_templates.h"

class MakerContext;

// What the parts of the maker ask of each other, in a few narrow roles, one header each under
// roles/. One object answers them all (MakerRoles, maker_roles.h) and the screen hands each
// part the roles it uses, so a part knows the roles and never the part behind one. The
// features (budget, templates, import, page layout) are asked through roles of their own; the
// screen alone holds them.

// All the roles, as one object answers them.
class MakerCommands : public MakerStatus,
                      public MakerSaving,
                      public MakerPages,
                      public MakerNavigation,
                      public MakerDrafting,
                      public MakerPanel,
                      public MakerFirstPages,
                      public MakerBudget,
                      public MakerImport,
                      public MakerTemplates {};
