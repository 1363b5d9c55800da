#pragma once

#include "models/ngo_profile.h"

// Writing preferences with every list filled, two section rules, a locked seed and a
// style sample of about 2,000 characters: what a profile that took the writing preferences
// seriously holds.
AIWritingPreferences filled_writing_preferences();
