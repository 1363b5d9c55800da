/*
 * Assembles Qt style sheet text from theme colours, font sizes and pixel constants, and puts a
 * pair of icons on a button. The sheet functions touch no widget: the caller applies the returned
 * text and has to ask for it again to follow changed colours. Where several rules of equal weight
 * match, the later one wins in Qt, so the order of the states in each sheet is part of the look.
 * The side tabs use two sheets together, the second changing only the padding of the first.
 */
#include "screens/proposal_maker/chrome/chrome_style.h"

#include <QPushButton>
#include <QSize>

#include "desktop/look/font_manager.h"
#include "desktop/look/theme.h"
#include "screens/proposal_maker/maker_constants.h"
#include "widgets/interaction_polish.h"
#include "widgets/ribbon_icons.h"

namespace {

// QString::number writes plain digits with no group marks, which a style sheet could not read.
// Callers add "px" where a length is meant and leave it out for font weights.
QString number(int Value) {
    return QString::number(Value);
}

}  // namespace

namespace screen_style {

// The selector names one frame because a bare QFrame rule would also reach the labels inside it,
// QLabel being a QFrame. ObjectName must therefore be the name set on the frame, and not empty.
// For "Bar" with a top rule the text reads "QFrame#Bar{background:...; border-top:1px solid ...;
// border-radius:0px;}".
QString _command_strip_stylesheet(const QString& ObjectName, const QString& Background, bool HasTopRule) {
    const QString Color = Background.isEmpty() ? COLORS["surface"] : Background;
    const QString Rule = HasTopRule ? QStringLiteral(" border-top:1px solid ") + COLORS["border"] + QStringLiteral(";")
                                    : QStringLiteral(" border:none;");
    return QStringLiteral("QFrame#") + ObjectName + QStringLiteral("{background:") + Color + QStringLiteral(";") +
           Rule + QStringLiteral(" border-radius:0px;}");
}

// The resting border is transparent but already 1 px wide, so the outline shown on hover or when
// checked only changes colour and does not move the icon.
QString _ribbon_icon_stylesheet() {
    // The :checked rule that draws the foot bar has to follow :focus, whose border shorthand sets
    // all four sides and would otherwise replace the bar on a focused tool. The last rule names
    // both states, so it outweighs either one alone.
    return QStringLiteral("QPushButton{background:transparent; color:") + COLORS["text"] +
           QStringLiteral("; border:1px solid transparent; border-radius:") + number(TOOL_RADIUS_PX) +
           QStringLiteral("px; padding:0px; font-weight:") + number(LABEL_WEIGHT) +
           QStringLiteral(";}QPushButton:hover{background:") + COLORS["surface_alt"] +
           QStringLiteral("; border-color:") + COLORS["border"] + QStringLiteral(";}QPushButton:pressed{background:") +
           COLORS["surface_sunken"] + QStringLiteral(";}QPushButton:checked{background:") + COLORS["accent_soft"] +
           QStringLiteral("; border-color:") + COLORS["accent"] +
           QStringLiteral("; font-weight:bold;}QPushButton:disabled{color:") + COLORS["text_disabled"] +
           // The focus ring is dark, never the accent a checked tool is outlined in, so a
           // focused tool and a checked one never look alike.
           QStringLiteral("; background:transparent; border-color:transparent;}QPushButton:focus{border:2px solid ") +
           COLORS["focus_ring_on_accent"] +
           // A checked tool's pale fill barely shows on the ribbon: a bar in the accent along its
           // foot marks it, focused or not.
           QStringLiteral(";}QPushButton:checked{border-bottom:3px solid ") + COLORS["accent"] +
           QStringLiteral(";}QPushButton:checked:focus{border-bottom:3px solid ") + COLORS["accent"] +
           QStringLiteral(";}");
}

// Joins a resting look, a disabled look and a focus look. IsAccent is tested first and decides the
// resting look when both flags are set, but IsOutlined still decides the disabled one, which then
// has the surface fill and a visible border.
QString _ribbon_text_stylesheet(bool IsAccent, bool IsOutlined) {
    QString Rest;
    if (IsAccent) {
        // The border has the colour of the fill and so is invisible at rest. Hovering swaps the
        // fill for the surface colour and lets the accent outline appear, with no change in size.
        Rest = QStringLiteral("QPushButton{background:") + COLORS["accent_soft"] + QStringLiteral("; color:") +
               COLORS["accent"] + QStringLiteral("; border:1px solid ") + COLORS["accent_soft"] +
               QStringLiteral("; border-radius:") + number(BUTTON_RADIUS_PX) +
               QStringLiteral("px; padding:0px 10px; font-weight:") + number(STRONG_WEIGHT) +
               QStringLiteral(";}QPushButton:hover{background:") + COLORS["surface"] +
               QStringLiteral("; border-color:") + COLORS["accent"] +
               QStringLiteral(";}QPushButton:pressed{background:") + COLORS["accent_soft"] +
               QStringLiteral("; border-color:") + COLORS["accent_pressed"] + QStringLiteral(";}");
    } else if (IsOutlined) {
        Rest = QStringLiteral("QPushButton{background:") + COLORS["surface"] + QStringLiteral("; color:") +
               COLORS["text"] + QStringLiteral("; border:1px solid ") + COLORS["border"] +
               QStringLiteral("; border-radius:") + number(BUTTON_RADIUS_PX) +
               QStringLiteral("px; padding:0px 10px; font-weight:") + number(LABEL_WEIGHT) +
               QStringLiteral(";}QPushButton:hover{background:") + COLORS["surface_alt"] +
               QStringLiteral("; border-color:") + COLORS["border_strong"] +
               QStringLiteral(";}QPushButton:pressed{background:") + COLORS["surface_sunken"] + QStringLiteral(";}");
    } else {
        // The flat variant has no fill or outline at rest and takes 8 px side padding, against 10
        // px in the two filled ones.
        Rest = QStringLiteral("QPushButton{background:transparent; color:") + COLORS["text"] +
               QStringLiteral("; border:1px solid transparent; border-radius:") + number(BUTTON_RADIUS_PX) +
               QStringLiteral("px; padding:0px 8px; font-weight:") + number(LABEL_WEIGHT) +
               QStringLiteral(";}QPushButton:hover{background:") + COLORS["surface_alt"] +
               QStringLiteral("; border-color:") + COLORS["border"] +
               QStringLiteral(";}QPushButton:pressed{background:") + COLORS["surface_sunken"] + QStringLiteral(";}");
    }
    // Sets colours only, so the border width, radius and padding of the resting rule still hold
    // and a button keeps its size when it is disabled. An outlined button keeps its frame; the
    // other variants fade to bare text.
    const QString Disabled =
        QStringLiteral("QPushButton:disabled{color:") + COLORS["text_disabled"] + QStringLiteral("; background:") +
        (IsOutlined ? COLORS["surface"] : QStringLiteral("transparent")) + QStringLiteral("; border-color:") +
        (IsOutlined ? COLORS["border"] : QStringLiteral("transparent")) + QStringLiteral(";}");
    // Placed last so that the ring also wins over the hover and pressed borders while the pointer
    // is on a focused button.
    const QString Focus =
        QStringLiteral("QPushButton:focus{border:2px solid ") + COLORS["focus_ring"] + QStringLiteral(";}");
    return Rest + Disabled + Focus;
}

// The two icons differ only in the last argument, which asks for the heavier glyph shown under the
// pointer. The size set on the button has to stay equal to the 14 the glyphs are requested at, so
// change all three together.
void _add_leading_icon(QPushButton* Button, const QString& Glyph, const QString& Token) {
    const QIcon RestIcon = RibbonIconFactory::icon(Glyph, 14, Token);
    const QIcon HoverIcon = RibbonIconFactory::icon(Glyph, 14, Token, true);
    install_hover_icon(Button, Button, RestIcon, HoverIcon);
    Button->setIconSize(QSize(14, 14));
}

// The three colours are pasted in as they come, with no fallback like the one
// _command_strip_stylesheet has for an empty Background, so each must be a colour that a Qt style
// sheet can read.
QString _status_chip_stylesheet(const QString& Background, const QString& Border, const QString& TextColor) {
    return QStringLiteral("QLabel{background-color:") + Background + QStringLiteral("; border:1px solid ") + Border +
           QStringLiteral("; color:") + TextColor + QStringLiteral("; border-radius:") + number(CHIP_RADIUS_PX) +
           QStringLiteral("px; padding:2px 8px; font-size:") + number(FONTS["small"]) +
           QStringLiteral("px; font-weight:") + number(LABEL_WEIGHT) + QStringLiteral(";}");
}

// The transparent background lets the bar behind show through, even where a parent's sheet paints
// its labels.
QString _muted_label_stylesheet() {
    return QStringLiteral("QLabel{color:") + COLORS["text_muted"] + QStringLiteral("; font-size:") +
           number(FONTS["small"]) + QStringLiteral("px; font-weight:") + number(LABEL_WEIGHT) +
           QStringLiteral("; background:transparent;}");
}

// Applies only to a tab widget whose object name is ProposalRightTabs. Tabs ends in a space, which
// makes the rules reach the tab bar inside that widget; the pane belongs to the widget itself, so
// its selector is written out without the space.
QString _side_tabs_stylesheet() {
    const QString Tabs = QStringLiteral("QTabWidget#ProposalRightTabs ");
    const QString Radius = number(TOOL_RADIUS_PX) + QStringLiteral("px;");
    // Narrower sides than the program's other tabs: the four labels fit whole in the panel
    // a laptop screen leaves beside the page. Every tab keeps a 2 px edge (border and
    // padding trade places), so the focus ring, unlike the selected tab's quiet frame,
    // moves nothing.
    const QString Quiet = QStringLiteral("border:1px solid ") + COLORS["border"] + QStringLiteral("; padding:8px 8px;");
    // The focus rule follows the selected one, so a selected tab that has focus shows the ring and
    // not the quiet frame. Hover and disabled set no radius and keep the one from the plain tab
    // rule.
    return Tabs + QStringLiteral("QTabBar{outline:0;}") + Tabs +
           QStringLiteral(
               "QTabBar::tab{padding:7px 7px; background:transparent; border:2px solid transparent; "
               "border-radius:") +
           Radius + QStringLiteral("}") + Tabs + QStringLiteral("QTabBar::tab:hover{background:") + COLORS["surface"] +
           QStringLiteral("; ") + Quiet + QStringLiteral("}") + Tabs +
           QStringLiteral("QTabBar::tab:selected{background:") + COLORS["surface"] + QStringLiteral("; ") + Quiet +
           QStringLiteral(" border-radius:") + Radius + QStringLiteral("}") + Tabs +
           QStringLiteral("QTabBar::tab:focus{border:2px solid ") + COLORS["focus_ring"] +
           QStringLiteral("; padding:7px 7px;}") + Tabs + QStringLiteral("QTabBar::tab:disabled{color:") +
           COLORS["text_disabled"] + QStringLiteral(";}") +
           QStringLiteral("QTabWidget#ProposalRightTabs::pane{background:") + COLORS["surface"] +
           QStringLiteral("; border:1px solid ") + COLORS["border"] + QStringLiteral("; border-radius:") +
           number(CARD_RADIUS_PX) + QStringLiteral("px; top:4px;}");
}

// Each state is repeated because each sets its own padding in the wider sheet, and a state left
// out here would keep the wide sides and make the tab jump. The sides still add up alike, 2 + 3
// and 1 + 4 px, and the heights stay as they were. Four tabs give back 4 * 8 = 32 px. Colours and
// borders are not set here, so this sheet is of use only together with _side_tabs_stylesheet.
QString _side_tabs_tight_sides_stylesheet() {
    // The tab bar's own sheet, over the tab widget's: every side 4 px narrower in each state,
    // the 2 px edge kept, so the four labels fit whole in a panel beside a scaled screen's page.
    return QStringLiteral(
        "QTabBar::tab{padding:7px 3px;}QTabBar::tab:hover{padding:8px 4px;}QTabBar::tab:selected{padding:8px 4px;}"
        "QTabBar::tab:focus{padding:7px 3px;}");
}

}  // namespace screen_style
