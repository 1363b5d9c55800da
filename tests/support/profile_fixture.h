#pragma once

#include "models/ngo_profile.h"

// An organisation profile with every card filled: it passes every completeness check in
// any territory. Its registrations are the five Indian types, each numbered and valid
// until at least 2099 (one permanent, one undated); its ten team members all have bios.
NGOProfile complete_ngo_profile();
