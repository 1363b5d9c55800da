#pragma once

#include <QString>

// Control constants, in logical pixels. Screens and widgets use them in their own rules.
inline constexpr int FOCUS_RING_WIDTH = 2;  // keyboard-focus border (item views take 1 px)
inline constexpr int RADIUS_CONTROL = 8;    // inputs, combo boxes, buttons, tab tops
inline constexpr int RADIUS_POPUP = 10;     // cards and panels
inline constexpr int RADIUS_INNER = 6;      // rows inside popups, tooltips, small chrome
inline constexpr int POPUP_PADDING_PX = 4;  // inner padding of combo popups and menus
inline constexpr int POPUP_BORDER_PX = 1;   // border of combo popups and menus
// A popup's corners follow its rows' corners out through its padding and border.
inline constexpr int RADIUS_MENU = RADIUS_INNER + POPUP_PADDING_PX + POPUP_BORDER_PX;
inline constexpr const char* TAB_PADDING = "8px 14px";
inline constexpr int TAB_MIN_HEIGHT_PX = 34;  // padding included
inline constexpr int SCROLL_BAR_THICKNESS_PX = 12;
inline constexpr int SCROLL_BUTTON_PX = 12;

// Every builder returns a run of complete rules, built anew from COLORS and the constants
// on each call. Call on the GUI thread: chrome_stylesheet paints the scroll-bar arrows.

// The one application sheet: chrome, then the control fragments in fixed order.
// Without a GUI application the scroll-bar arrow rules are left out.
QString app_stylesheet();
// Window canvas and slim scroll bars with painted arrow buttons.
QString chrome_stylesheet();
// One rule for the widget named ObjectName: the soft accent fill, no border, and top
// corners rounded by TopRadius when it is not 0.
QString accent_band_stylesheet(const QString& ObjectName, int TopRadius = 0);

QString button_stylesheet();
QString text_input_stylesheet();
// Combo boxes, their popups, and their drop-down corner with a painted arrow (left out
// without a GUI application).
QString dropdown_stylesheet();
// The selection colours of every list, tree and table.
QString item_view_stylesheet();
QString menu_stylesheet();
QString focus_ring_stylesheet();
QString tooltip_stylesheet();
QString tab_stylesheet();
// Bold on hover and while checked; a constant text.
QString clickable_text_stylesheet();
