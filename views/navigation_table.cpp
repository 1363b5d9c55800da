/*
 * Supplies lookup tables for the navigation rail and computes its style sheets, dock widths and
 * count suffix. Each table is a function-local static returned by const reference, built on the
 * first call and shared by later callers. The tables are joined by strings and page numbers, not
 * pointers: the second name of a NAV_BUTTON_PAIRS row is the key into NAV_ROW_COLOR_TOKENS, so a
 * renamed button must change in both. The two sheet builders read COLORS on each call, whereas the
 * cached default sheet keeps the values of its first use.
 */
#include "views/navigation_table.h"

#include <algorithm>

#include "desktop/look/theme.h"
#include "utils/constants.h"

// The position of a key is its page index: "GrantCallIntake" stands third and
// GRANT_CALL_INTAKE_PAGE_INDEX is 2. Inserting a key in the middle would shift the later ones away
// from their constants.
const QList<QString>& CONTENT_SCREEN_KEYS() {
    static const QList<QString> Keys{QStringLiteral("Dashboard"),       QStringLiteral("NGOProfile"),
                                     QStringLiteral("GrantCallIntake"), QStringLiteral("ProposalMaker"),
                                     QStringLiteral("BudgetTemplates"), QStringLiteral("Settings"),
                                     QStringLiteral("FunderFinder")};
    return Keys;
}

// Keyed by the page constants, so the order of the literals carries no meaning. The Dashboard
// subtitle is joined from APP_DISPLAY_NAME once, when the map is first built.
const QMap<int, QPair<QString, QString>>& SCREEN_HEADINGS() {
    static const QMap<int, QPair<QString, QString>> Headings{
        {DASHBOARD_PAGE_INDEX,
         {QStringLiteral("Dashboard"), QStringLiteral("Welcome to ") + QString::fromUtf8(APP_DISPLAY_NAME)}},
        {NGO_PROFILE_PAGE_INDEX,
         {QStringLiteral("Profile"), QStringLiteral("Your organisation's details, used in every proposal")}},
        {GRANT_CALL_INTAKE_PAGE_INDEX,
         {QStringLiteral("Call Intake"), QStringLiteral("Import a donor's call and check you are eligible")}},
        {PROPOSAL_MAKER_PAGE_INDEX,
         {QStringLiteral("Proposal Maker"), QStringLiteral("Write, generate and export your proposal")}},
        {BUDGET_TEMPLATES_PAGE_INDEX, {QStringLiteral("Budget"), QStringLiteral("Reusable budget structures")}},
        {SETTINGS_PAGE_INDEX, {QStringLiteral("Settings"), QStringLiteral("Preferences and region")}},
        {FUNDER_FINDER_PAGE_INDEX,
         {QStringLiteral("Funders"), QStringLiteral("Open funds and grants for your organisation's country")}},
    };
    return Headings;
}

// Rail order differs from page order: "FunderFinder" is second here but opens page 6. Navigation
// must therefore use PageIndex, not the position in this list. Each Key also occurs in
// CONTENT_SCREEN_KEYS.
const QList<NavEntry>& NAV_ENTRIES() {
    static const QList<NavEntry> Entries{
        {QStringLiteral("NGOProfile"), QStringLiteral("Profile"), NGO_PROFILE_PAGE_INDEX},
        {QStringLiteral("FunderFinder"), QStringLiteral("Funders"), FUNDER_FINDER_PAGE_INDEX},
        {QStringLiteral("GrantCallIntake"), QStringLiteral("Call Intake"), GRANT_CALL_INTAKE_PAGE_INDEX},
        {QStringLiteral("ProposalMaker"), QStringLiteral("Proposal Maker"), PROPOSAL_MAKER_PAGE_INDEX},
        {QStringLiteral("BudgetTemplates"), QStringLiteral("Budget"), BUDGET_TEMPLATES_PAGE_INDEX},
    };
    return Entries;
}

// Rows two to six follow the order of NAV_ENTRIES. The number in an icon button's name says
// nothing about its row: toolButton_5 is in the second row and toolButton_2 in the sixth, so
// partners have to be found through this table.
const QList<QPair<QString, QString>>& NAV_BUTTON_PAIRS() {
    static const QList<QPair<QString, QString>> Pairs{
        {QStringLiteral("pushButton"), QStringLiteral("toolButton")},
        {QStringLiteral("pushButtonNgoProfile"), QStringLiteral("toolButton_5")},
        {QStringLiteral("pushButtonFunderFinder"), QStringLiteral("toolButtonFunders")},
        {QStringLiteral("pushButtonCallIntake"), QStringLiteral("toolButton_4")},
        {QStringLiteral("pushButtonProposalMaker"), QStringLiteral("toolButton_3")},
        {QStringLiteral("pushButtonBudgetTemplates"), QStringLiteral("toolButton_2")},
        {QStringLiteral("pushButton_8"), QStringLiteral("toolButton_6")},
        {QStringLiteral("pushButton_9"), QStringLiteral("toolButton_7")},
    };
    return Pairs;
}

// Covers the first row and the last two of NAV_BUTTON_PAIRS; the rows between them have their
// labels in NAV_ENTRIES.
const QMap<QString, QString>& NAV_UI_BUTTON_LABELS() {
    static const QMap<QString, QString> Labels{
        {QStringLiteral("pushButton"), QStringLiteral("Dashboard")},
        {QStringLiteral("pushButton_8"), QStringLiteral("Settings")},
        {QStringLiteral("pushButton_9"), QStringLiteral("Sign Out")},
    };
    return Labels;
}

// Has one key for each icon button in NAV_BUTTON_PAIRS. The values are token names, which still
// need a lookup in COLORS to become colours.
const QMap<QString, QString>& NAV_ROW_COLOR_TOKENS() {
    static const QMap<QString, QString> Tokens{
        {QStringLiteral("toolButton"), QStringLiteral("nav_dashboard")},
        {QStringLiteral("toolButton_5"), QStringLiteral("nav_profile")},
        {QStringLiteral("toolButtonFunders"), QStringLiteral("nav_funders")},
        {QStringLiteral("toolButton_4"), QStringLiteral("nav_call_intake")},
        {QStringLiteral("toolButton_3"), QStringLiteral("nav_proposal")},
        {QStringLiteral("toolButton_2"), QStringLiteral("nav_budget")},
        {QStringLiteral("toolButton_6"), QStringLiteral("nav_settings")},
        {QStringLiteral("toolButton_7"), QStringLiteral("nav_sign_out")},
    };
    return Tokens;
}

namespace {

// The ring a focused row or tile shows, held transparent at rest so focus moves nothing.
QString nav_focus_ring(const QString& Colour) {
    return QString::number(NAV_FOCUS_RING_WIDTH) + QStringLiteral("px solid ") + Colour;
}

}  // namespace

// Vertical margin, padding and text height together fill NAV_ROW_HEIGHT. For a text height of 18
// the leftover is 52 - 18 - 8 = 26, so the margin is 13 and the row 13 + 4 + 18 + 4 + 13 = 52. A
// height of 19 leaves 25, giving a margin of 12 and a row of 51.
QString nav_button_stylesheet(int TextHeight, const QString& CheckedFillToken) {
    const QString CheckedFill = COLORS[CheckedFillToken];
    // Floor division: an odd leftover leaves the row one pixel short, never over.
    const int Leftover = NAV_ROW_HEIGHT - TextHeight - 2 * NAV_PILL_PADDING_V;
    // C++ division truncates towards zero, so the negative branch rounds downwards by hand; max
    // then turns a negative margin into 0. Text taller than 44 thus gets no margin.
    const int VerticalMargin = std::max(0, Leftover >= 0 ? Leftover / 2 : -((-Leftover + 1) / 2));
    const QString Margin = QString::number(VerticalMargin);
    // The ring's width is taken off the padding, 4 - 2 and 8 - 2, so ring and padding together
    // keep the pill's declared inset. Rule order matters: checked follows hover and so keeps its
    // fill under the pointer, while focus changes only the border colour and combines with either.
    return QStringLiteral("QPushButton{text-align:left; height:") + QString::number(TextHeight) +
           QStringLiteral("px; margin:") + Margin + QStringLiteral("px 0px ") + Margin + QStringLiteral("px ") +
           QString::number(NAV_PILL_INDENT) + QStringLiteral("px; padding:") +
           QString::number(NAV_PILL_PADDING_V - NAV_FOCUS_RING_WIDTH) + QStringLiteral("px ") +
           QString::number(NAV_PILL_PADDING_H - NAV_FOCUS_RING_WIDTH) + QStringLiteral("px; border-radius:") +
           QString::number(NAV_PILL_RADIUS) + QStringLiteral("px; background-color:transparent; border:") +
           nav_focus_ring(QStringLiteral("transparent")) + QStringLiteral("; outline:none; color:") +
           COLORS["text_muted"] + QStringLiteral(";}QPushButton:hover{background-color:") + COLORS["surface_sunken"] +
           QStringLiteral(";}QPushButton:checked{background-color:") + CheckedFill + QStringLiteral("; color:") +
           COLORS["text"] + QStringLiteral(";}QPushButton:focus{border-color:") + COLORS["focus_ring"] +
           QStringLiteral(";}");
}

// The margin is (52 - 36) / 2 = 8 above and below, so a 36 px tile takes the same 52 px pitch as a
// label row and the two columns stay level.
QString nav_icon_button_stylesheet(const QString& CheckedFillToken) {
    const QString CheckedFill = COLORS[CheckedFillToken];
    const QString Radius = QString::number(NAV_PILL_RADIUS);
    return QStringLiteral("QToolButton{border:") + nav_focus_ring(QStringLiteral("transparent")) +
           QStringLiteral("; border-radius:") + Radius + QStringLiteral("px; background-color:transparent; margin:") +
           QString::number(NAV_ICON_TILE_MARGIN_V) +
           QStringLiteral("px 0px; padding:0px;}QToolButton:hover{border-radius:") + Radius +
           QStringLiteral("px; background-color:") + COLORS["surface_sunken"] +
           QStringLiteral(";}QToolButton:checked{border-radius:") + Radius + QStringLiteral("px; background-color:") +
           CheckedFill + QStringLiteral(";}QToolButton:focus{border-color:") + COLORS["focus_ring"] +
           QStringLiteral(";}");
}

// Uses the default checked fill and a vertical margin of 13.
const QString& NAV_BUTTON_STYLESHEET() {
    static const QString Sheet = nav_button_stylesheet(18);
    return Sheet;
}

int collapsed_nav_dock_width(int IconColumnWidth, int LeftMargin, int RightMargin, int Chrome) {
    return IconColumnWidth + LeftMargin + RightMargin + Chrome;
}

// Starts from the collapsed width so that margins and frame are counted once: 52 collapsed, a gap
// of 2 and labels of 90 give 144.
int expanded_nav_dock_width(int CollapsedWidth, int ColumnSpacing, int LabelsWidth) {
    return CollapsedWidth + ColumnSpacing + LabelsWidth;
}

// Both bounds are inclusive: 0 and 80 are accepted, -1 and 81 are not. Since 0 is a valid result,
// callers must test whether a value is present, not whether it is nonzero.
std::optional<int> accepted_nav_dock_chrome(int Measured, bool IsDockVisible) {
    if (!IsDockVisible || Measured < 0 || Measured > NAV_DOCK_CHROME_MAX_WIDTH) {
        return std::nullopt;
    }
    return Measured;
}

// The ceiling itself is still written out: 99 gives "(99)" and 100 gives "(99+)". A negative count
// keeps its sign.
QString format_tab_count(int Count) {
    if (Count > TAB_COUNT_DISPLAY_CEILING) {
        return QStringLiteral("(") + QString::number(TAB_COUNT_DISPLAY_CEILING) + QStringLiteral("+)");
    }
    return QStringLiteral("(") + QString::number(Count) + QStringLiteral(")");
}
