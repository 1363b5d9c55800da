#pragma once

// Dynamic property of a QComboBox: when it is true before the box is first shown, the
// application-wide interaction polish leaves the box's popup alone (the box brings its
// own, as the searchable combo box does) and installs no bold-row list on it.
inline constexpr const char* CUSTOM_DROPDOWN_POPUP_PROPERTY = "HasCustomDropdownPopup";
