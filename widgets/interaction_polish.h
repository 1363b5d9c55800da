#pragma once

#include <QAbstractButton>
#include <QIcon>
#include <QListView>
#include <QObject>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTabWidget>
#include <memory>
#include <vector>

class QAction;
class QApplication;
class QComboBox;
class QMenu;

// Mouse interaction is shown by weight, never by colour: the item under the pointer and
// the selected item are drawn bold in the normal text colour, the width of the bold text
// is reserved up front so nothing shifts, and every clickable, enabled control shows the
// pointing-hand cursor. One application-wide filter applies it to every widget.

// Boolean marker properties: what the polish has already done to a widget. A widget that
// never received one reads as false.

// The widget's cursor was set by the polish; only such a cursor is ever removed again.
inline constexpr const char* POINTER_CURSOR_MANAGED_PROPERTY = "IsPointerCursorManaged";
// Dynamic property of a QComboBox: when it is true before the box is first shown, the
// application-wide interaction polish leaves the box's popup alone (the box brings its
// own, as the searchable combo box does) and installs no bold-row list on it.
inline constexpr const char* CUSTOM_DROPDOWN_POPUP_PROPERTY = "HasCustomDropdownPopup";
// The combo box got its BoldRowListView already.
inline constexpr const char* BOLD_ROW_VIEW_INSTALLED_PROPERTY = "HasBoldRowDropdownView";
// The menu is served by a BoldHoverMenu already.
inline constexpr const char* MENU_HOVER_BOLD_INSTALLED_PROPERTY = "HasBoldHoverMenuItems";
// A plain tab bar got its bold reserve through a sheet of its own.
inline constexpr const char* TAB_BOLD_WIDTH_RESERVED_PROPERTY = "HasReservedBoldTabWidth";
// The item view paints its rows with a HoverBoldItemDelegate.
inline constexpr const char* ITEM_VIEW_BOLD_ROWS_PROPERTY = "HasBoldHoverRows";
// The button's minimum width holds its bold label; a screen that manages the width of a
// control itself sets it beforehand so the polish never widens it.
inline constexpr const char* BUTTON_BOLD_WIDTH_RESERVED_PROPERTY = "HasReservedBoldLabelWidth";

// Tab shapes whose tabs stand on their side: their bold reserve goes to the height.
inline constexpr QTabBar::Shape VERTICAL_TAB_SHAPES[] = {QTabBar::RoundedEast, QTabBar::RoundedWest,
                                                         QTabBar::TriangularEast, QTabBar::TriangularWest};

// How many pixels wider Text is in the bold form of BaseFont; 0 for an empty text or a
// font that is bold already; never negative.
int bold_width_delta(const QString& Text, const QFont& BaseFont);
// The hand cursor while Widget is enabled, the default cursor once it is not. A widget
// that chose a cursor of its own is left alone. Any number of calls are harmless.
void apply_click_cursor(QWidget* Widget);
// Gives ComboBox a popup list with bold-on-hover rows and a hand cursor over them; only
// the first call on a box does anything.
void install_bold_row_view(QComboBox* ComboBox);

namespace interaction_polish {

// A menu label as the user reads it: mnemonic markers removed, "&&" read as one "&".
QString _visible_action_text(const QString& Text);

}  // namespace interaction_polish

// Draws the hovered and the selected row bold, never in the highlighted-text colour, and
// measures every row with its bold width so that nothing elides when it goes bold.
class HoverBoldItemDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* Option, const QModelIndex& Index) const override;
};

// The popup list of a combo box. A combo box puts its own delegate back on its list at
// every style change, so the list answers every index with its own bold-row delegate
// through the accessor the view paints and measures with, whatever it is handed.
class BoldRowListView : public QListView {
    Q_OBJECT

public:
    explicit BoldRowListView(QWidget* Parent = nullptr);

    QAbstractItemDelegate* itemDelegateForIndex(const QModelIndex& Index) const override;

private:
    HoverBoldItemDelegate* _bold_row_delegate;
};

// Bolds the hovered item of one menu (through the action's font) and widens the menu by
// its largest bold reserve before every show. Parented to the menu.
class BoldHoverMenu : public QObject {
    Q_OBJECT
    friend class WidgetKitProbe;

public:
    explicit BoldHoverMenu(QMenu* Menu);

    bool eventFilter(QObject* Watched, QEvent* Event) override;

    void reserve_bold_width();

private:
    void _on_action_hovered(QAction* HoveredAction);

    void _clear_bold();
    void _set_action_bold(QAction* Action, bool IsBold);

    QMenu* _menu;
};

// A tab strip whose size hints hold every tab's bold label, so a tab that goes bold under
// the pointer or when selected neither elides nor shifts its neighbours. Qt lays the strip
// out through tabSizeHint, so the strip's own size hint holds the sum of the reserves.
class HoverBoldTabBar : public QTabBar {
    Q_OBJECT

public:
    using QTabBar::QTabBar;

protected:
    QSize tabSizeHint(int Index) const override;
    QSize minimumTabSizeHint(int Index) const override;
    // An elided label is cut to fit in bold, the face it takes when hovered or selected.
    void initStyleOption(QStyleOptionTab* Option, int Index) const override;

private:
    QSize _with_bold_reserve(QSize Hint, int Index) const;

    mutable bool _is_measuring_minimum = false;
};

// What a screen builds in place of a plain QTabWidget.
class HoverBoldTabWidget : public QTabWidget {
    Q_OBJECT

public:
    explicit HoverBoldTabWidget(QWidget* Parent = nullptr);
};

// One rule of how a kind of widget reacts to the mouse. Each apply may run any number of
// times on one widget.
class WidgetInteractionPolicy {
public:
    virtual ~WidgetInteractionPolicy() = default;
    virtual bool matches(QWidget* Widget) const = 0;
    virtual void apply(QWidget* Widget) const = 0;
};

// Combo boxes: hand cursor; bold rows in the popup unless the box brings its own popup.
// Giving a box its popup list builds the box's popup container (close to half a
// millisecond per box), so the list is installed when the box is first reached: the
// pointer enters it, it takes the focus, or a key or button is pressed on it, always
// before the box opens its popup in answer.
class DropdownInteractionPolicy : public WidgetInteractionPolicy {
public:
    bool matches(QWidget* Widget) const override;
    void apply(QWidget* Widget) const override;
};

// The combo box's bold-row list is waiting for the box to be reached.
inline constexpr const char* BOLD_ROW_VIEW_ARMED_PROPERTY = "IsBoldRowDropdownViewPending";

// Installs the bold-row list on its combo box at the first enter, focus, key or button
// press, then goes. A child of the box.
class BoldRowViewInstaller : public QObject {
    Q_OBJECT

public:
    explicit BoldRowViewInstaller(QComboBox* ComboBox);

    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    QComboBox* _combo_box;
};

// Menus: one BoldHoverMenu each.
class MenuInteractionPolicy : public WidgetInteractionPolicy {
public:
    bool matches(QWidget* Widget) const override;
    void apply(QWidget* Widget) const override;
};

// Tab strips: hand cursor and room for the bold label the stylesheet paints.
class TabBarInteractionPolicy : public WidgetInteractionPolicy {
public:
    bool matches(QWidget* Widget) const override;
    void apply(QWidget* Widget) const override;
};

// Lists, trees and tables (not combo popups): bold rows, unless the view has a delegate
// of its own.
class ItemViewInteractionPolicy : public WidgetInteractionPolicy {
public:
    bool matches(QWidget* Widget) const override;
    void apply(QWidget* Widget) const override;
};

// Buttons of every kind: hand cursor and room for the bold label.
class ClickableCursorPolicy : public WidgetInteractionPolicy {
public:
    bool matches(QWidget* Widget) const override;
    void apply(QWidget* Widget) const override;

private:
    static void _reserve_bold_label_width(QAbstractButton* Widget);
};

// A scroll area that holds a page of controls is no stop of the Tab chain: the keyboard goes
// to the controls inside, and the area scrolls to follow them. A screen that wants its area
// reached by Tab (to scroll text with the keys) sets SCROLL_AREA_KEEPS_FOCUS_PROPERTY first.
inline constexpr const char* SCROLL_AREA_KEEPS_FOCUS_PROPERTY = "ScrollAreaKeepsFocus";
class ScrollAreaFocusPolicy : public WidgetInteractionPolicy {
public:
    bool matches(QWidget* Widget) const override;
    void apply(QWidget* Widget) const override;
};

// Widgets the program made clickable itself; they announce it with a signal "Clicked".
class CustomClickableCursorPolicy : public WidgetInteractionPolicy {
public:
    bool matches(QWidget* Widget) const override;
    void apply(QWidget* Widget) const override;
};

// Picks the first policy that matches a widget.
class InteractionPolicyFactory {
public:
    // An empty list gives the seven default policies, most specific first.
    explicit InteractionPolicyFactory(std::vector<std::unique_ptr<WidgetInteractionPolicy>> Policies = {});

    WidgetInteractionPolicy* policy_for(QWidget* Widget) const;

private:
    std::vector<std::unique_ptr<WidgetInteractionPolicy>> _policies;
};

// The application-wide filter: on a widget's polish, show and enabled change it lets the
// widget's policy act. Of the keys it takes only Shift+F10 (the context menu) and Return or
// Enter on a focused push button (pressed as Space presses it); it consumes nothing else.
class InteractionPolishFilter : public QObject {
    Q_OBJECT

public:
    explicit InteractionPolishFilter(QObject* Parent = nullptr, std::unique_ptr<InteractionPolicyFactory> Factory = {});

    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    std::unique_ptr<InteractionPolicyFactory> _factory;
};

// Shows HoverIcon on Target while the pointer is over the enabled Source, RestIcon
// otherwise. A child of Source.
class HoverIconSwap : public QObject {
    Q_OBJECT

public:
    HoverIconSwap(QWidget* Source, QAbstractButton* Target, const QIcon& RestIcon, const QIcon& HoverIcon);

    bool eventFilter(QObject* Watched, QEvent* Event) override;
    QAbstractButton* target() const { return _target; }

private:
    void _show(bool IsHover);

    QWidget* _source;
    QPointer<QAbstractButton> _target;
    QIcon _rest_icon;
    QIcon _hover_icon;
    bool _is_showing_hover = false;
};

// Installs a swap for Source and Target, replacing an earlier one for the same pair.
HoverIconSwap* install_hover_icon(QWidget* Source, QAbstractButton* Target, const QIcon& RestIcon,
                                  const QIcon& HoverIcon);

// Installs the one polish filter on the application, once; later calls return it.
InteractionPolishFilter* install_interaction_polish(QApplication* Application);
