#pragma once

#include <QString>

// The largest tab count written in full on the Call Intake navigation row.
inline constexpr int TAB_COUNT_DISPLAY_CEILING = 99;

// The count suffix of the Call Intake row: "(<Count>)", or "(99+)" above the ceiling.
// Plain decimal digits, no grouping and no locale; any integer is accepted.
QString format_tab_count(int Count);
