/*
 * Builds the application's Qt style sheet as plain text, one function per group of widgets, and
 * app_stylesheet() joins the pieces into one sheet. The pieces write most of their rules through
 * rule(), which takes a selector and its declarations. Colours are looked up by token in COLORS
 * while the text is being built, so a sheet keeps the colours of that moment and must be built
 * again to show others. Of two matching rules with equal specificity Qt applies the later one, so
 * the order of the rules, and of the pieces, is part of the result.
 */
#include "desktop/look/stylesheet.h"

#include <QStringList>
#include <initializer_list>

#include "desktop/look/arrow_icons.h"
#include "desktop/look/theme.h"

namespace {

// Base and depth of the scroll-bar arrow triangles.
constexpr int SCROLL_ARROW_WIDTH_PX = 8;
constexpr int SCROLL_ARROW_HEIGHT_PX = 5;
// The combo box's drop-down button and the triangle inside it.
constexpr int COMBO_DROP_DOWN_WIDTH_PX = 16;
// 6 px narrower than the drop-down button around it. Both arrow numbers go to the image request
// and to the rule's box, so the picture is not stretched.
constexpr int COMBO_ARROW_WIDTH_PX = 10;
constexpr int COMBO_ARROW_HEIGHT_PX = 6;

// Adds the semicolon after each declaration itself, so callers pass them bare. With the selector
// "QMenu" and the declarations "a: b" and "c: d" the result is "QMenu { a: b; c: d; }" and a line
// break. Nothing is escaped or checked, and a selector may be a comma-separated list.
QString rule(const QString& Selector, std::initializer_list<QString> Declarations) {
    QString Text = Selector + QStringLiteral(" {");
    for (const QString& Declaration : Declarations) {
        Text += QLatin1Char(' ') + Declaration + QLatin1Char(';');
    }
    return Text + QStringLiteral(" }\n");
}

// The colour for a token name, read afresh on each call and not cached here.
QString c(const char* Token) {
    return COLORS[QString::fromLatin1(Token)];
}

// Writes the unit straight after the number, 8 becoming "8px", as style sheet lengths are written.
QString px(int Value) {
    return QString::number(Value) + QStringLiteral("px");
}

// A rule that puts the image at Url into a sub-control of Width x Height logical pixels;
// the empty text without an image (before the GUI application exists the sheet still
// parses and the sub-control is blank).
QString image_rule(const QString& Selector, const QString& Url, int Width, int Height) {
    // Returning no text drops the width and height along with the image, and callers can append
    // the result without testing it.
    if (Url.isEmpty()) {
        return QString();
    }
    // The quotes keep a path with spaces or brackets in one piece inside url().
    return rule(Selector, {QStringLiteral("image: url(\"%1\")").arg(Url), QStringLiteral("width: ") + px(Width),
                           QStringLiteral("height: ") + px(Height)});
}

// The factory is always given base first and depth second, whichever way the triangle points; only
// the box in the rule is turned. "up" gets a box 8 px wide and 5 px high, "left" one 5 px wide and
// 8 px high.
QString scroll_arrow_rule(const QString& SubControl, const QString& Direction) {
    // Any word other than "left" and "right" counts as vertical here.
    const bool IsHorizontal = Direction == QLatin1String("left") || Direction == QLatin1String("right");
    return image_rule(QStringLiteral("QScrollBar::") + SubControl,
                      ArrowIconFactory::url(Direction, SCROLL_ARROW_WIDTH_PX, SCROLL_ARROW_HEIGHT_PX),
                      IsHorizontal ? SCROLL_ARROW_HEIGHT_PX : SCROLL_ARROW_WIDTH_PX,
                      IsHorizontal ? SCROLL_ARROW_WIDTH_PX : SCROLL_ARROW_HEIGHT_PX);
}

// The drop-down triangle in ColorToken.
QString combo_arrow_rule(const QString& Selector, const char* ColorToken) {
    // A downward triangle is as wide as its base, so width and height need no swap as they do for
    // the scroll bars. The colour is part of the image, so each state with another colour needs
    // its own rule.
    return image_rule(Selector,
                      ArrowIconFactory::url(QStringLiteral("down"), COMBO_ARROW_WIDTH_PX, COMBO_ARROW_HEIGHT_PX,
                                            QString::fromLatin1(ColorToken)),
                      COMBO_ARROW_WIDTH_PX, COMBO_ARROW_HEIGHT_PX);
}

}  // namespace

QString app_stylesheet() {
    // The focus rings come after the buttons, inputs and dropdowns because their selectors weigh
    // the same as the hover ones: a focused button under the pointer gets "QPushButton:hover" and
    // "QPushButton:focus" together, and the later ring decides the border.
    // accent_band_stylesheet() is left out, as it needs an object name.
    return chrome_stylesheet() + button_stylesheet() + text_input_stylesheet() + dropdown_stylesheet() +
           item_view_stylesheet() + menu_stylesheet() + focus_ring_stylesheet() + tooltip_stylesheet() +
           tab_stylesheet() + clickable_text_stylesheet();
}

QString chrome_stylesheet() {
    // Used twice below: as the margin that each bar keeps free at its ends and as the length of
    // the buttons placed there. The two must stay equal, or the buttons would overlap the groove
    // or leave a gap.
    const QString Button = px(SCROLL_BUTTON_PX);
    const QString Thickness = px(SCROLL_BAR_THICKNESS_PX);
    // One arrow button at an end of a bar. Extent names the side that runs along the bar, "height"
    // for a vertical and "width" for a horizontal one. The margin origin puts the button into the
    // space the bar's own margin keeps free.
    const auto line_rule = [&](const char* Selector, const char* Position, const char* Extent) {
        return rule(
            QString::fromLatin1(Selector),
            {QStringLiteral("subcontrol-origin: margin"),
             QStringLiteral("subcontrol-position: ") + QString::fromLatin1(Position),
             QString::fromLatin1(Extent) + QStringLiteral(": ") + Button, QStringLiteral("background: transparent"),
             QStringLiteral("border: none"), QStringLiteral("border-radius: 3px")});
    };
    QString Sheet;
    Sheet += rule(QStringLiteral("QMainWindow, QDialog"), {QStringLiteral("background-color: ") + c("window")});
    // Margins run top, right, bottom, left, so this frees the top and bottom ends; the single
    // arg() fills both places of %1.
    Sheet += rule(QStringLiteral("QScrollBar:vertical"),
                  {QStringLiteral("background: transparent"), QStringLiteral("width: ") + Thickness,
                   QStringLiteral("margin: %1 0px %1 0px").arg(Button)});
    // The same turned on its side: here the right and left ends are freed.
    Sheet += rule(QStringLiteral("QScrollBar:horizontal"),
                  {QStringLiteral("background: transparent"), QStringLiteral("height: ") + Thickness,
                   QStringLiteral("margin: 0px %1 0px %1").arg(Button)});
    // The minimum of 24 px along the bar keeps the handle large enough to grab when the content is
    // very long.
    Sheet +=
        rule(QStringLiteral("QScrollBar::handle:vertical, QScrollBar::handle:horizontal"),
             {QStringLiteral("background: ") + c("border"), QStringLiteral("border-radius: 3px"),
              QStringLiteral("min-height: 24px"), QStringLiteral("min-width: 24px"), QStringLiteral("margin: 1px")});
    Sheet += rule(QStringLiteral("QScrollBar::handle:vertical:hover, QScrollBar::handle:horizontal:hover"),
                  {QStringLiteral("background: ") + c("border_strong")});
    Sheet += line_rule("QScrollBar::sub-line:vertical", "top", "height");
    Sheet += line_rule("QScrollBar::add-line:vertical", "bottom", "height");
    Sheet += line_rule("QScrollBar::sub-line:horizontal", "left", "width");
    Sheet += line_rule("QScrollBar::add-line:horizontal", "right", "width");
    // Has to follow the four button rules above: ":hover" weighs the same as ":vertical" or
    // ":horizontal", so placed earlier it would lose to their transparent background.
    Sheet += rule(QStringLiteral("QScrollBar::sub-line:hover, QScrollBar::add-line:hover"),
                  {QStringLiteral("background: ") + c("accent_soft")});
    // After the hover rule, since a button being pressed is normally under the pointer as well.
    Sheet += rule(QStringLiteral("QScrollBar::sub-line:pressed, QScrollBar::add-line:pressed"),
                  {QStringLiteral("background: ") + c("surface_sunken")});
    // Each of these four adds nothing while the factory has no image to give.
    Sheet += scroll_arrow_rule(QStringLiteral("up-arrow:vertical"), QStringLiteral("up"));
    Sheet += scroll_arrow_rule(QStringLiteral("down-arrow:vertical"), QStringLiteral("down"));
    Sheet += scroll_arrow_rule(QStringLiteral("left-arrow:horizontal"), QStringLiteral("left"));
    Sheet += scroll_arrow_rule(QStringLiteral("right-arrow:horizontal"), QStringLiteral("right"));
    // The groove on both sides of the handle, left clear so that what lies behind the bar shows
    // through.
    Sheet +=
        rule(QStringLiteral("QScrollBar::add-page, QScrollBar::sub-page"), {QStringLiteral("background: transparent")});
    return Sheet;
}

// A rule for the one object name given, for use apart from the application sheet. The name goes in
// as it is, so it must be valid after "#" in a selector. The three texts are filled in by one
// arg() call, so a percent sign followed by a digit in the name is not taken for a place to fill.
QString accent_band_stylesheet(const QString& ObjectName, int TopRadius) {
    // Only the top corners are rounded. A radius of 8 adds 8 px to both of them through the one
    // %1; a radius of 0 adds no text, which leaves the corners square.
    const QString Corners =
        TopRadius == 0 ? QString()
                       : QStringLiteral(" border-top-left-radius:%1px; border-top-right-radius:%1px;").arg(TopRadius);
    return QStringLiteral("#%1{background-color:%2; border:none;%3}").arg(ObjectName, c("accent_soft"), Corners);
}

// The states are ordered by strength: hover, pressed, disabled. They weigh the same, so where
// several hold at once the last one sets the background.
QString button_stylesheet() {
    QString Sheet;
    Sheet += rule(QStringLiteral("QPushButton"),
                  {QStringLiteral("background-color: ") + c("surface"), QStringLiteral("color: ") + c("text"),
                   QStringLiteral("border: 1px solid ") + c("border"),
                   QStringLiteral("border-radius: ") + px(RADIUS_CONTROL), QStringLiteral("padding: 5px 12px")});
    // Only the border's colour changes, not its width, so the button keeps its size under the
    // pointer.
    Sheet += rule(QStringLiteral("QPushButton:hover"), {QStringLiteral("background-color: ") + c("surface_alt"),
                                                        QStringLiteral("border-color: ") + c("border_strong")});
    Sheet += rule(QStringLiteral("QPushButton:pressed"), {QStringLiteral("background-color: ") + c("surface_sunken")});
    Sheet += rule(QStringLiteral("QPushButton:disabled"), {QStringLiteral("background-color: ") + c("surface_sunken"),
                                                           QStringLiteral("color: ") + c("text_disabled")});
    return Sheet;
}

QString text_input_stylesheet() {
    QString Sheet;
    // Border and padding together take 1 + 4 = 5 px above and below and 1 + 8 = 9 px at the sides.
    // The focus rule has paddings of 3 and 7 px, which gives the same sums with a ring of 2 px. A
    // change to either padding or to FOCUS_RING_WIDTH needs the others adjusted.
    Sheet += rule(QStringLiteral("QLineEdit, QTextEdit, QPlainTextEdit"),
                  {QStringLiteral("background-color: ") + c("surface"), QStringLiteral("color: ") + c("text"),
                   QStringLiteral("border: 1px solid ") + c("border_input"),
                   QStringLiteral("border-radius: ") + px(RADIUS_CONTROL), QStringLiteral("padding: 4px 8px")});
    // Before the focus rule, so that a focused field keeps its ring colour under the pointer.
    Sheet += rule(QStringLiteral("QLineEdit:hover, QTextEdit:hover, QPlainTextEdit:hover"),
                  {QStringLiteral("border-color: ") + c("text_muted")});
    // One pixel less padding under the thicker focus border, so the text does not move.
    Sheet += rule(QStringLiteral("QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus"),
                  {QStringLiteral("border: %1 solid %2").arg(px(FOCUS_RING_WIDTH), c("focus_ring")),
                   QStringLiteral("padding: 3px 7px")});
    Sheet += rule(
        QStringLiteral("QLineEdit:disabled, QTextEdit:disabled, QPlainTextEdit:disabled"),
        {QStringLiteral("background-color: ") + c("surface_sunken"), QStringLiteral("color: ") + c("text_disabled")});
    // Covers single-line fields only. An attribute weighs as much as a state, so from this place
    // it also sets the background of a field that is both read-only and disabled. Qt does not
    // reliably re-evaluate such a selector when the property changes later; the widget may need
    // polishing again.
    Sheet +=
        rule(QStringLiteral("QLineEdit[readOnly=\"true\"]"), {QStringLiteral("background-color: ") + c("surface_alt")});
    return Sheet;
}

// The popup list is styled first, then the closed box. The descendant selector reaches only views
// inside a combo box; other lists take their selection colours from item_view_stylesheet().
QString dropdown_stylesheet() {
    QString Sheet;
    // selection-color and selection-background-color also go into the view's palette, so
    // the highlighted text stops being white where the style does not paint the fill.
    Sheet +=
        rule(QStringLiteral("QComboBox QAbstractItemView"),
             {QStringLiteral("background-color: ") + c("surface"), QStringLiteral("color: ") + c("text"),
              QStringLiteral("border: %1 solid %2").arg(px(POPUP_BORDER_PX), c("border")),
              QStringLiteral("border-radius: ") + px(RADIUS_MENU), QStringLiteral("padding: ") + px(POPUP_PADDING_PX),
              QStringLiteral("outline: none"), QStringLiteral("selection-background-color: ") + c("accent_soft"),
              QStringLiteral("selection-color: ") + c("text")});
    Sheet += rule(QStringLiteral("QComboBox QAbstractItemView::item"),
                  {QStringLiteral("color: ") + c("text"), QStringLiteral("padding: 4px 8px"),
                   QStringLiteral("min-height: 24px"), QStringLiteral("border-radius: ") + px(RADIUS_INNER)});
    // Hover and selection share their colours, so the current row looks the same whether reached
    // by mouse or by keyboard.
    Sheet += rule(QStringLiteral("QComboBox QAbstractItemView::item:hover"),
                  {QStringLiteral("background-color: ") + c("accent_soft"), QStringLiteral("color: ") + c("text")});
    Sheet += rule(QStringLiteral("QComboBox QAbstractItemView::item:selected"),
                  {QStringLiteral("background-color: ") + c("accent_soft"), QStringLiteral("color: ") + c("text")});
    // Last of the row states, so a disabled row shows no highlight.
    Sheet += rule(QStringLiteral("QComboBox QAbstractItemView::item:disabled"),
                  {QStringLiteral("color: ") + c("text_disabled"), QStringLiteral("background-color: transparent")});
    // The same balance as for text inputs: 1 + 3 = 4 px and 1 + 8 = 9 px here, against paddings of
    // 2 and 7 px plus a 2 px ring in the focus rule.
    Sheet += rule(QStringLiteral("QComboBox"),
                  {QStringLiteral("background-color: ") + c("surface"), QStringLiteral("color: ") + c("text"),
                   QStringLiteral("border: 1px solid ") + c("border_input"),
                   QStringLiteral("border-radius: ") + px(RADIUS_CONTROL), QStringLiteral("padding: 3px 8px")});
    Sheet += rule(QStringLiteral("QComboBox:hover"), {QStringLiteral("border-color: ") + c("text_muted")});
    Sheet += rule(QStringLiteral("QComboBox:focus"),
                  {QStringLiteral("border: %1 solid %2").arg(px(FOCUS_RING_WIDTH), c("focus_ring")),
                   QStringLiteral("padding: 2px 7px")});
    Sheet += rule(QStringLiteral("QComboBox:disabled"), {QStringLiteral("background-color: ") + c("surface_sunken"),
                                                         QStringLiteral("color: ") + c("text_disabled")});
    // Once the box is styled, the platform would draw a sunken native button with its own
    // arrow in the drop-down corner: a flat corner and a painted arrow instead.
    Sheet += rule(QStringLiteral("QComboBox::drop-down"),
                  {QStringLiteral("subcontrol-origin: padding"), QStringLiteral("subcontrol-position: top right"),
                   QStringLiteral("width: ") + px(COMBO_DROP_DOWN_WIDTH_PX), QStringLiteral("border: none"),
                   QStringLiteral("background: transparent")});
    // The triangle matches the box's resting border. The disabled state needs a second image,
    // since a "color" declaration would not recolour a picture.
    Sheet += combo_arrow_rule(QStringLiteral("QComboBox::down-arrow"), "border_input");
    Sheet += combo_arrow_rule(QStringLiteral("QComboBox::down-arrow:disabled"), "text_disabled");
    return Sheet;
}

// Less specific than the popup rule in dropdown_stylesheet(), so it does not override that one
// although it comes later in the sheet.
QString item_view_stylesheet() {
    // Without it, lists and trees select in the platform's highlight with white text.
    return rule(QStringLiteral("QAbstractItemView"), {QStringLiteral("selection-background-color: ") + c("accent_soft"),
                                                      QStringLiteral("selection-color: ") + c("text")});
}

QString menu_stylesheet() {
    QString Sheet;
    Sheet +=
        rule(QStringLiteral("QMenu"),
             {QStringLiteral("background-color: ") + c("surface"), QStringLiteral("color: ") + c("text"),
              QStringLiteral("border: %1 solid %2").arg(px(POPUP_BORDER_PX), c("border")),
              QStringLiteral("border-radius: ") + px(RADIUS_MENU), QStringLiteral("padding: ") + px(POPUP_PADDING_PX),
              // A menu taller than the screen scrolls in one column; Qt would break it into
              // columns that run past the screen's side.
              QStringLiteral("menu-scrollable: 1")});
    Sheet += rule(QStringLiteral("QMenu::item"),
                  {QStringLiteral("background-color: transparent"), QStringLiteral("color: ") + c("text"),
                   QStringLiteral("padding: 6px 24px 6px 12px"), QStringLiteral("border-radius: ") + px(RADIUS_INNER)});
    // In a QMenu "selected" is the entry under the pointer as well as the one reached by keyboard,
    // so no hover rule is needed.
    Sheet += rule(QStringLiteral("QMenu::item:selected"),
                  {QStringLiteral("background-color: ") + c("accent_soft"), QStringLiteral("color: ") + c("text")});
    // After the selected rule, so a disabled entry stays without a fill when the pointer is on it.
    Sheet += rule(QStringLiteral("QMenu::item:disabled"),
                  {QStringLiteral("color: ") + c("text_disabled"), QStringLiteral("background-color: transparent")});
    // The line is the 1 px box itself, filled by its background. With 4 px of margin above and
    // below it takes 9 px of the menu's height.
    Sheet += rule(QStringLiteral("QMenu::separator"),
                  {QStringLiteral("height: 1px"), QStringLiteral("background-color: ") + c("border"),
                   QStringLiteral("margin: 4px 8px")});
    return Sheet;
}

QString focus_ring_stylesheet() {
    // The shorthand replaces width, style and colour at once, so no part of a control's resting
    // border remains under the ring.
    const QString Ring = QStringLiteral("border: %1 solid %2").arg(px(FOCUS_RING_WIDTH), c("focus_ring"));
    // The ring alone: without "outline: none" the style also draws its own focus box
    // inside it, around the text.
    const QString NoBox = QStringLiteral("outline: none");
    QString Sheet;
    Sheet += rule(QStringLiteral("QPushButton:focus, QToolButton:focus"), {Ring, NoBox});
    // A transparent ring at rest, so focus changes only its colour.
    Sheet += rule(QStringLiteral("QCheckBox, QRadioButton"),
                  {QStringLiteral("border: %1 solid transparent").arg(px(FOCUS_RING_WIDTH)),
                   QStringLiteral("border-radius: ") + px(RADIUS_INNER), QStringLiteral("padding: 1px")});
    Sheet += rule(QStringLiteral("QCheckBox:focus, QRadioButton:focus"), {Ring, NoBox});
    // Lists and trees get a thin 1 px line in the ring colour instead of the full
    // FOCUS_RING_WIDTH.
    Sheet += rule(QStringLiteral("QAbstractItemView:focus"), {QStringLiteral("border: 1px solid ") + c("focus_ring")});
    Sheet += rule(QStringLiteral("QTabBar::tab:focus"), {Ring});
    return Sheet;
}

QString tooltip_stylesheet() {
    // Both colours: tooltips inherit nothing from the palette under an application sheet.
    return rule(QStringLiteral("QToolTip"),
                {QStringLiteral("background-color: ") + c("surface"), QStringLiteral("color: ") + c("text"),
                 QStringLiteral("border: 1px solid ") + c("border"),
                 QStringLiteral("border-radius: ") + px(RADIUS_INNER), QStringLiteral("padding: 4px 8px")});
}

// A minimum height covers the content alone, with padding added outside it, hence the 16 taken off
// below: a TAB_MIN_HEIGHT_PX of 40 would give 24 px of content and 8 px on each side. The 16 is
// tied to the vertical part of TAB_PADDING, and the two must change together.
QString tab_stylesheet() {
    QString Sheet;
    // The vertical padding (8 px each side) brings a tab up to TAB_MIN_HEIGHT_PX.
    Sheet += rule(QStringLiteral("QTabBar::tab"),
                  {QStringLiteral("color: ") + c("text"), QStringLiteral("background: transparent"),
                   QStringLiteral("border: 1px solid transparent"),
                   QStringLiteral("border-top-left-radius: ") + px(RADIUS_CONTROL),
                   QStringLiteral("border-top-right-radius: ") + px(RADIUS_CONTROL),
                   QStringLiteral("padding: ") + QString::fromLatin1(TAB_PADDING), QStringLiteral("margin-right: 2px"),
                   QStringLiteral("min-height: ") + px(TAB_MIN_HEIGHT_PX - 16)});
    Sheet += rule(QStringLiteral("QTabBar::tab:hover"),
                  {QStringLiteral("color: ") + c("text"), QStringLiteral("background: ") + c("surface_sunken"),
                   QStringLiteral("font-weight: bold")});
    // After the hover rule, so the selected tab keeps its own fill under the pointer. Inside the
    // rule "border-color" must precede "border-bottom": it sets all four sides, and in the other
    // order it would paint over the accent line.
    Sheet += rule(QStringLiteral("QTabBar::tab:selected"),
                  {QStringLiteral("color: ") + c("text"), QStringLiteral("background: ") + c("surface"),
                   QStringLiteral("border-color: ") + c("border"),
                   QStringLiteral("border-bottom: 2px solid ") + c("accent"), QStringLiteral("font-weight: bold")});
    Sheet += rule(QStringLiteral("QTabBar::tab:disabled"), {QStringLiteral("color: ") + c("text_disabled")});
    return Sheet;
}

// Marks clickable text by weight alone, without touching colours or borders, so it combines with
// the button rules before it. The last rule names two states and therefore outweighs the
// single-state ones: a disabled button does not turn bold under the pointer.
QString clickable_text_stylesheet() {
    return QStringLiteral(
        "QPushButton:hover, QToolButton:hover { font-weight: bold; }\n"
        "QPushButton:checked, QToolButton:checked { font-weight: bold; }\n"
        "QPushButton:disabled:hover, QToolButton:disabled:hover { font-weight: normal; }\n");
}
