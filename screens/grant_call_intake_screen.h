#pragma once

// The Call Intake screen under its older unit name: GrantCallIntakeScreen, GrantCallForm,
// format_tab_count, autofill_indicator_style, CHECKLIST_CATEGORIES, CATEGORY_COLORS and
// CATEGORY_BULLETS, from the screen, form and navigation units.

#include "screens/grant_call_intake/form.h"
#include "screens/grant_call_intake/screen.h"
#include "views/navigation_table.h"
