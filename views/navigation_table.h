#pragma once

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <optional>

// The main window's fixed vocabulary: the page of each content screen, the rows of the
// navigation rail, the heading texts, each row's colour, the rail's measures and the two
// builders of the rail's style sheets. Nothing here needs a window.

// Pages of the content stack; the Funders page is last although its row is third.
inline constexpr int DASHBOARD_PAGE_INDEX = 0;
inline constexpr int NGO_PROFILE_PAGE_INDEX = 1;
inline constexpr int GRANT_CALL_INTAKE_PAGE_INDEX = 2;
inline constexpr int PROPOSAL_MAKER_PAGE_INDEX = 3;
inline constexpr int BUDGET_TEMPLATES_PAGE_INDEX = 4;
inline constexpr int SETTINGS_PAGE_INDEX = 5;
inline constexpr int FUNDER_FINDER_PAGE_INDEX = 6;

// Screen keys in page order: the order in which the window creates its screens.
const QList<QString>& CONTENT_SCREEN_KEYS();

// Page index to (title, subtitle) of the top panel's heading; exactly the seven pages.
const QMap<int, QPair<QString, QString>>& SCREEN_HEADINGS();

// One rail row made in code below the Dashboard row.
struct NavEntry {
    QString Key;
    QString Label;
    int PageIndex = 0;
};
// The five code-made rows in rail order.
const QList<NavEntry>& NAV_ENTRIES();
// Every rail row top to bottom as (label button, icon button) object names.
const QList<QPair<QString, QString>>& NAV_BUTTON_PAIRS();
// Texts of the three label buttons that come from the designer layout.
const QMap<QString, QString>& NAV_UI_BUTTON_LABELS();
// Icon button object name to the colour token of its row's hue.
const QMap<QString, QString>& NAV_ROW_COLOR_TOKENS();

// Measures in device-independent pixels.
// A row's pitch: eight rows and the brand fit the height a 1080-line display gives at 200 %.
inline constexpr int NAV_ROW_HEIGHT = 52;
inline constexpr int NAV_PILL_RADIUS = 8;
inline constexpr int NAV_PILL_PADDING_V = 4;
inline constexpr int NAV_PILL_PADDING_H = 8;
// The focus ring of a rail row or tile, inside its padding.
inline constexpr int NAV_FOCUS_RING_WIDTH = 2;
inline constexpr int NAV_PILL_INDENT = 2;
inline constexpr int NAV_ICON_GLYPH_SIZE = 22;
inline constexpr int NAV_ICON_TILE_PADDING = 7;
inline constexpr int NAV_ICON_BUTTON_WIDTH = NAV_ICON_GLYPH_SIZE + 2 * NAV_ICON_TILE_PADDING;
// Centres an icon tile in its row.
inline constexpr int NAV_ICON_TILE_MARGIN_V = NAV_ROW_HEIGHT > NAV_ICON_BUTTON_WIDTH
                                                  ? (NAV_ROW_HEIGHT - NAV_ICON_BUTTON_WIDTH) / 2
                                                  : 0;
inline constexpr int NAV_BRAND_LOGO_SIZE = 32;
inline constexpr int NAV_DOCK_MARGIN = 4;
inline constexpr int NAV_DOCK_COLUMN_SPACING = 2;
inline constexpr int NAV_ICON_COLUMN_MARGIN = 4;
inline constexpr int NAV_TEXT_COLUMN_MARGIN = 6;
inline constexpr int NAV_DOCK_MIN_WIDTH = 120;
// A window narrower than this (a laptop screen at 150 % or 200 %) shows the rail's icons only,
// so that the screen beside it keeps its whole sheet, panel tabs and tools.
inline constexpr int NARROW_WINDOW_WIDTH_PX = 1100;
inline constexpr int NAV_DOCK_TOGGLE_ICON_SIZE = 26;
inline constexpr int NAV_DOCK_CHROME_FALLBACK_WIDTH = 0;
// Largest dock frame width that counts as a real measurement.
inline constexpr int NAV_DOCK_CHROME_MAX_WIDTH = 80;
inline constexpr double INITIAL_WINDOW_RATIO = 0.88;
// A usable area narrower than this is taken whole at the first fit: 0.88 of a laptop
// screen leaves the page and the side panel beside the navigation too little room.
inline constexpr int WHOLE_SCREEN_BELOW_WIDTH = 1440;

// Sheet of one rail label button whose font line is TextHeight px tall; the checked row
// is filled with CheckedFillToken. Throws std::out_of_range for a token COLORS lacks.
QString nav_button_stylesheet(int TextHeight, const QString& CheckedFillToken = QStringLiteral("surface_sunken"));
// Sheet of one rail icon tile. Throws std::out_of_range for a token COLORS lacks.
QString nav_icon_button_stylesheet(const QString& CheckedFillToken = QStringLiteral("surface_sunken"));
// nav_button_stylesheet(18): the first sheet of every label button made in code.
const QString& NAV_BUTTON_STYLESHEET();

// Width of the collapsed dock: the icon column, the two side margins of the layout that
// holds the columns, and the dock's own frame.
int collapsed_nav_dock_width(int IconColumnWidth, int LeftMargin, int RightMargin, int Chrome);
// Width of the expanded dock: the collapsed width, the gap between the columns and what
// the widest label needs.
int expanded_nav_dock_width(int CollapsedWidth, int ColumnSpacing, int LabelsWidth);
// A measured dock frame worth keeping: taken while the dock shows and between 0 and
// NAV_DOCK_CHROME_MAX_WIDTH; anything else is no measurement.
std::optional<int> accepted_nav_dock_chrome(int Measured, bool IsDockVisible);

// The largest tab count written in full on the Call Intake navigation row.
inline constexpr int TAB_COUNT_DISPLAY_CEILING = 99;

// The count suffix of the Call Intake row: "(<Count>)", or "(99+)" above the ceiling.
// Plain decimal digits, no grouping and no locale; any integer is accepted.
QString format_tab_count(int Count);
