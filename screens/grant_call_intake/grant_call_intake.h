#pragma once

// Grant Call Intake: a tab strip of GrantCallForms, one per saved call, with
// GrantCallIntakeScreen, format_tab_count and escape_mnemonic.

#include "screens/grant_call_intake/form.h"
#include "screens/grant_call_intake/screen.h"
