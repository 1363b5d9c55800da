#pragma once

// Grant Call Intake: a tab strip of GrantCallForms, one per saved call.

#include "screens/grant_call_intake/form.h"
