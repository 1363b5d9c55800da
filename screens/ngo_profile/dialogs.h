#pragma once

// Every edit dialog of the organisation profile.
#include "screens/ngo_profile/dialog_base.h"       // IWYU pragma: export
#include "screens/ngo_profile/identity_dialogs.h"  // IWYU pragma: export
#include "screens/ngo_profile/record_dialogs.h"    // IWYU pragma: export
