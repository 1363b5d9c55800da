/*
 * Draws hovered and selected items bold, reserves the bold width in advance, and adds hand cursors
 * and keyboard help, through one event filter on the application. On a widget's Polish, Show or
 * EnabledChange the filter asks its factory for the first matching policy and lets it act. Those
 * events recur, so work that must happen once is recorded in a dynamic property on the widget and
 * tested before acting. The menu, combo box and icon helpers are children of the widget they watch
 * and are destroyed with it. Key presses and Tab focus moves take their own paths through the same
 * filter.
 */
#include "widgets/interaction_polish.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenu>
#include <QMetaMethod>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOptionTab>
#include <QWindow>
#include <algorithm>
#include <typeinfo>

namespace {

bool marked(const QWidget* Widget, const char* Property) {
    return Widget->property(Property).toBool();
}

bool is_vertical_shape(QTabBar::Shape Shape) {
    return std::find(std::begin(VERTICAL_TAB_SHAPES), std::end(VERTICAL_TAB_SHAPES), Shape) !=
           std::end(VERTICAL_TAB_SHAPES);
}

// Null until install_interaction_polish creates the filter; a non-null value is what makes a later
// call return the same object.
InteractionPolishFilter* InstalledPolishFilter = nullptr;

}  // namespace

// Measures the text in both faces and takes the difference: 40 px regular and 43 px bold give 3.
// The clamp matters for a font whose bold face is not wider, where callers would otherwise shrink
// a widget.
int bold_width_delta(const QString& Text, const QFont& BaseFont) {
    if (Text.isEmpty()) {
        return 0;
    }
    QFont BoldFont(BaseFont);
    BoldFont.setBold(true);
    const int Extra = QFontMetrics(BoldFont).horizontalAdvance(Text) - QFontMetrics(BaseFont).horizontalAdvance(Text);
    return std::max(0, Extra);
}

// Qt::WA_SetCursor tells that a cursor was set but not by whom, so the managed property separates
// the hand set here from a cursor the widget chose. Only two states lead to a change: enabled and
// not managed, which sets the hand, and disabled and managed, which removes it. In the others the
// cursor is already right.
void apply_click_cursor(QWidget* Widget) {
    const bool HasOwnCursor = Widget->testAttribute(Qt::WA_SetCursor);
    const bool IsManaged = marked(Widget, POINTER_CURSOR_MANAGED_PROPERTY);
    if (HasOwnCursor && !IsManaged) {
        return;
    }
    if (Widget->isEnabled() && !IsManaged) {
        Widget->setCursor(Qt::PointingHandCursor);
        Widget->setProperty(POINTER_CURSOR_MANAGED_PROPERTY, true);
    } else if (!Widget->isEnabled() && IsManaged) {
        Widget->unsetCursor();
        Widget->setProperty(POINTER_CURSOR_MANAGED_PROPERTY, false);
    }
}

void install_bold_row_view(QComboBox* ComboBox) {
    if (marked(ComboBox, BOLD_ROW_VIEW_INSTALLED_PROPERTY)) {
        return;
    }
    ComboBox->setProperty(BOLD_ROW_VIEW_INSTALLED_PROPERTY, true);
    // The combo box takes ownership of the view given to setView, so nothing here keeps or deletes
    // it.
    ComboBox->setView(new BoldRowListView(ComboBox));
}

namespace interaction_polish {

// A null character stands in for "&&" while the single markers are removed, or the escaped
// ampersand would be lost with them. "Save && &Close" keeps its first ampersand as the null, loses
// the one before "Close", and ends as "Save & Close".
QString _visible_action_text(const QString& Text) {
    QString Visible = Text;
    Visible.replace(QStringLiteral("&&"), QString(QChar(0)));
    Visible.remove(QLatin1Char('&'));
    Visible.replace(QChar(0), QLatin1Char('&'));
    return Visible;
}

}  // namespace interaction_polish

// ---------------------------------------------------------------------------------------
// Rows

void HoverBoldItemDelegate::initStyleOption(QStyleOptionViewItem* Option, const QModelIndex& Index) const {
    // The base call comes first because it fills in the model's own font and text colour for this
    // row; the changes below build on those values and would be overwritten if made earlier.
    QStyledItemDelegate::initStyleOption(Option, Index);
    // On every row: nothing further down may put white text on the light highlight fill.
    const QColor Text = Option->palette.color(QPalette::Active, QPalette::Text);
    // The style picks the colour group from the row's state, so all three groups get the same
    // colour; otherwise the highlight colour would return when the window loses focus.
    for (const QPalette::ColorGroup Group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        Option->palette.setColor(Group, QPalette::HighlightedText, Text);
    }
    const bool IsHovered = Option->state.testFlag(QStyle::State_MouseOver);
    const bool IsSelected = Option->state.testFlag(QStyle::State_Selected);
    if ((IsHovered || IsSelected) && Option->state.testFlag(QStyle::State_Enabled)) {
        Option->font.setBold(true);
        // The metrics are stored apart from the font and do not follow it, so they are renewed
        // here; stale ones would elide the bold text by its regular width.
        Option->fontMetrics = QFontMetrics(Option->font);
    }
}

// Adds the gain of the bold text to the ordinary hint, for every row and not just the hovered one:
// a hint 120 px wide whose text grows from 63 to 68 px becomes 125. The height stays as it is, and
// a row without text, such as one with only an icon, keeps the base hint.
QSize HoverBoldItemDelegate::sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const {
    QSize Hint = QStyledItemDelegate::sizeHint(Option, Index);
    const QString Text = Index.data(Qt::DisplayRole).toString();
    if (Text.isEmpty()) {
        return Hint;
    }
    QFont BoldFont(Option.font);
    BoldFont.setBold(true);
    const int Extra = QFontMetrics(BoldFont).horizontalAdvance(Text) - Option.fontMetrics.horizontalAdvance(Text);
    if (Extra > 0) {
        Hint.setWidth(Hint.width() + Extra);
    }
    return Hint;
}

BoldRowListView::BoldRowListView(QWidget* Parent)
    : QListView(Parent), _bold_row_delegate(new HoverBoldItemDelegate(this)) {
    // Without tracking, Qt reports mouse moves only while a button is held. The cursor goes on the
    // viewport because that is the child widget the rows are drawn in and the pointer is over.
    setMouseTracking(true);
    viewport()->setCursor(Qt::PointingHandCursor);
}

// The index and any delegate set on the view play no part, so a setItemDelegate call changes what
// itemDelegate() returns but not how the rows are drawn.
QAbstractItemDelegate* BoldRowListView::itemDelegateForIndex(const QModelIndex&) const {
    return _bold_row_delegate;
}

// ---------------------------------------------------------------------------------------
// Menus

BoldHoverMenu::BoldHoverMenu(QMenu* Menu) : QObject(Menu), _menu(Menu) {
    // The width is reserved at aboutToShow, before the menu takes its size, so it counts for the
    // show that is starting. Clearing at aboutToHide lets the next show begin with no item left
    // bold from this one.
    connect(Menu, &QMenu::hovered, this, &BoldHoverMenu::_on_action_hovered);
    connect(Menu, &QMenu::aboutToShow, this, &BoldHoverMenu::reserve_bold_width);
    connect(Menu, &QMenu::aboutToHide, this, &BoldHoverMenu::_clear_bold);
    Menu->installEventFilter(this);
}

// The hovered signal reports the item reached but not the pointer leaving the menu, so Leave is
// watched here. Returning false lets the menu handle the event as well.
bool BoldHoverMenu::eventFilter(QObject* Watched, QEvent* Event) {
    if (Watched == _menu && Event->type() == QEvent::Leave) {
        _clear_bold();
    }
    return false;
}

// Finds the largest gain among the labelled actions and adds it once, since the items stand one
// above another and share the menu's width. Gains of 4, 9 and 6 px on a natural width of 180 give
// a minimum of 189. Separators and actions without text are left out.
void BoldHoverMenu::reserve_bold_width() {
    QList<QAction*> Labelled;
    for (QAction* Action : _menu->actions()) {
        if (!Action->isSeparator() && !Action->text().isEmpty()) {
            Labelled.append(Action);
        }
    }
    if (Labelled.isEmpty()) {
        return;
    }
    QFont BoldFont(_menu->font());
    BoldFont.setBold(true);
    const QFontMetrics RegularMetrics(_menu->font());
    const QFontMetrics BoldMetrics(BoldFont);
    int ExtraWidth = 0;
    for (QAction* Action : std::as_const(Labelled)) {
        // Measured without mnemonic markers, which are not drawn as characters and would distort
        // both widths.
        const QString Visible = interaction_polish::_visible_action_text(Action->text());
        ExtraWidth =
            std::max(ExtraWidth, BoldMetrics.horizontalAdvance(Visible) - RegularMetrics.horizontalAdvance(Visible));
    }
    if (ExtraWidth <= 0) {
        return;
    }
    // The natural width without the minimum an earlier show set, so that the minimum is
    // the same at every show and never grows.
    _menu->setMinimumWidth(0);
    _menu->setMinimumWidth(_menu->sizeHint().width() + ExtraWidth);
}

// Visits every action, so the item hovered before loses its bold in the same pass. A disabled
// action can be hovered too; then no item is bold.
void BoldHoverMenu::_on_action_hovered(QAction* HoveredAction) {
    for (QAction* Action : _menu->actions()) {
        _set_action_bold(Action, Action == HoveredAction && Action->isEnabled());
    }
}

void BoldHoverMenu::_clear_bold() {
    for (QAction* Action : _menu->actions()) {
        _set_action_bold(Action, false);
    }
}

void BoldHoverMenu::_set_action_bold(QAction* Action, bool IsBold) {
    QFont Font = Action->font();
    // Leaves an action alone when its weight is already right. Setting a font makes the action
    // announce a change to its menu, so a hover pass touches only the items whose weight really
    // changes.
    if (Font.bold() == IsBold) {
        return;
    }
    Font.setBold(IsBold);
    Action->setFont(Font);
}

// ---------------------------------------------------------------------------------------
// Tab strips

QSize HoverBoldTabBar::_with_bold_reserve(QSize Hint, int Index) const {
    const int Extra = bold_width_delta(tabText(Index), font());
    if (Extra <= 0) {
        return Hint;
    }
    // On a vertical bar the label runs along the tab's height, so the reserve goes there: a 30 x
    // 120 hint with 6 px extra becomes 30 x 126, while a horizontal 120 x 30 becomes 126 x 30.
    if (is_vertical_shape(shape())) {
        Hint.setHeight(Hint.height() + Extra);
    } else {
        Hint.setWidth(Hint.width() + Extra);
    }
    return Hint;
}

QSize HoverBoldTabBar::tabSizeHint(int Index) const {
    if (_is_measuring_minimum) {
        return QTabBar::tabSizeHint(Index);
    }
    return _with_bold_reserve(QTabBar::tabSizeHint(Index), Index);
}

QSize HoverBoldTabBar::minimumTabSizeHint(int Index) const {
    // Qt's minimum measures the elided label through tabSizeHint; that pass takes Qt's own
    // hint, so the reserve of the full label is added once.
    _is_measuring_minimum = true;
    const QSize Base = QTabBar::minimumTabSizeHint(Index);
    _is_measuring_minimum = false;
    // With a base minimum of 40 px and a reserve of 5 the result is 45. The flag must be down
    // again before any later tabSizeHint call, or the normal layout would lose its reserve.
    return _with_bold_reserve(Base, Index);
}

void HoverBoldTabBar::initStyleOption(QStyleOptionTab* Option, int Index) const {
    QTabBar::initStyleOption(Option, Index);
    if (elideMode() == Qt::ElideNone) {
        return;
    }
    // Qt elides in the bar's regular face; a bold label cut to that width would overflow
    // its tab and be clipped at both ends.
    QFont Bold = font();
    Bold.setBold(true);
    // The rectangle comes from the option the base call has filled, so the room taken by an icon
    // or a tab button is already deducted.
    const QRect TextRect = style()->subElementRect(QStyle::SE_TabBarTabText, Option, this);
    // Starts from the full tabText, not from Option->text, which the base call may have cut
    // already. Qt::TextShowMnemonic keeps the ampersand markers out of the measured width.
    Option->text = QFontMetrics(Bold).elidedText(tabText(Index), elideMode(), TextRect.width(), Qt::TextShowMnemonic);
}

HoverBoldTabWidget::HoverBoldTabWidget(QWidget* Parent) : QTabWidget(Parent) {
    // QTabWidget needs its tab bar replaced before any tab is added, so it happens in the
    // constructor. The widget takes ownership of the bar.
    setTabBar(new HoverBoldTabBar(this));
}

// ---------------------------------------------------------------------------------------
// Policies

bool DropdownInteractionPolicy::matches(QWidget* Widget) const {
    return qobject_cast<QComboBox*>(Widget) != nullptr;
}

// Casts without a check, as the other policies do, so apply may only be given a widget for which
// matches returned true.
void DropdownInteractionPolicy::apply(QWidget* Widget) const {
    apply_click_cursor(Widget);
    if (!marked(Widget, CUSTOM_DROPDOWN_POPUP_PROPERTY) && !marked(Widget, BOLD_ROW_VIEW_INSTALLED_PROPERTY) &&
        !marked(Widget, BOLD_ROW_VIEW_ARMED_PROPERTY)) {
        // The armed mark stops the next Show or EnabledChange from adding a second installer. The
        // installer needs no pointer kept here, as the box is its parent.
        Widget->setProperty(BOLD_ROW_VIEW_ARMED_PROPERTY, true);
        new BoldRowViewInstaller(static_cast<QComboBox*>(Widget));
    }
}

BoldRowViewInstaller::BoldRowViewInstaller(QComboBox* ComboBox) : QObject(ComboBox), _combo_box(ComboBox) {
    ComboBox->installEventFilter(this);
}

// Waits for the first suitable event and then retires. An event that comes while a popup is open
// changes nothing and leaves the filter in place for the next one. The event is passed on in
// either case.
bool BoldRowViewInstaller::eventFilter(QObject*, QEvent* Event) {
    const QEvent::Type Type = Event->type();
    // Never while a popup is open (the box's own, opened by code, included): the list is
    // swapped only between popups.
    if ((Type == QEvent::Enter || Type == QEvent::MouseButtonPress || Type == QEvent::KeyPress ||
         Type == QEvent::FocusIn) &&
        QApplication::activePopupWidget() == nullptr) {
        // Before the box handles the event, so a popup it opens already has the bold rows.
        _combo_box->removeEventFilter(this);
        // Tested again here because the property may have been set after the installer was armed.
        if (!marked(_combo_box, CUSTOM_DROPDOWN_POPUP_PROPERTY)) {
            install_bold_row_view(_combo_box);
        }
        // The installer is still running its own method, so it is destroyed later from the event
        // loop. The filter is already removed, so no second event reaches it in between.
        deleteLater();
    }
    return false;
}

bool MenuInteractionPolicy::matches(QWidget* Widget) const {
    return qobject_cast<QMenu*>(Widget) != nullptr;
}

void MenuInteractionPolicy::apply(QWidget* Widget) const {
    if (marked(Widget, MENU_HOVER_BOLD_INSTALLED_PROPERTY)) {
        return;
    }
    // A second BoldHoverMenu on the same menu would handle every signal twice, so the mark is set
    // along with the first.
    Widget->setProperty(MENU_HOVER_BOLD_INSTALLED_PROPERTY, true);
    new BoldHoverMenu(static_cast<QMenu*>(Widget));
}

bool TabBarInteractionPolicy::matches(QWidget* Widget) const {
    return qobject_cast<QTabBar*>(Widget) != nullptr;
}

void TabBarInteractionPolicy::apply(QWidget* Widget) const {
    apply_click_cursor(Widget);
    auto* Bar = static_cast<QTabBar*>(Widget);
    if (qobject_cast<HoverBoldTabBar*>(Bar) != nullptr) {
        return;
    }
    // A bar with a sheet of its own keeps what its screen asked for.
    if (marked(Bar, TAB_BOLD_WIDTH_RESERVED_PROPERTY) || !Bar->styleSheet().isEmpty()) {
        return;
    }
    // One sheet serves every tab of the bar, so the widest gain decides. A bar that has no tabs
    // yet gives 0 and stays unmarked, so it is measured again at a later event.
    int Extra = 0;
    for (int Index = 0; Index < Bar->count(); ++Index) {
        Extra = std::max(Extra, bold_width_delta(Bar->tabText(Index), Bar->font()));
    }
    if (Extra <= 0) {
        return;
    }
    Bar->setProperty(TAB_BOLD_WIDTH_RESERVED_PROPERTY, true);
    // The application's 14 px side padding plus half the reserve on each side, rounded up.
    const int SidePadding = 14 + (Extra + 1) / 2;
    // With an Extra of 7 the padding is 14 + 4 = 18 px on each side, 8 px more in all; rounding
    // down would give only 6 and leave the bold label a pixel short.
    Bar->setStyleSheet(QStringLiteral("QTabBar::tab{padding-left:%1px; padding-right:%1px;}").arg(SidePadding));
}

bool ItemViewInteractionPolicy::matches(QWidget* Widget) const {
    // BoldRowListView is left out because it already answers with its own bold-row delegate.
    return qobject_cast<QAbstractItemView*>(Widget) != nullptr && qobject_cast<BoldRowListView*>(Widget) == nullptr;
}

void ItemViewInteractionPolicy::apply(QWidget* Widget) const {
    if (marked(Widget, ITEM_VIEW_BOLD_ROWS_PROPERTY)) {
        return;
    }
    auto* View = static_cast<QAbstractItemView*>(Widget);
    // Only the stock delegate is replaced: a subclass paints something of the screen's own.
    // A subclass without a meta-object of its own shows QStyledItemDelegate's, so its
    // dynamic type is compared too.
    const QAbstractItemDelegate* Delegate = View->itemDelegate();
    if (Delegate != nullptr && (Delegate->metaObject() != &QStyledItemDelegate::staticMetaObject ||
                                typeid(*Delegate) != typeid(QStyledItemDelegate))) {
        return;
    }
    // Marked only when the delegate is really replaced, so a view that kept its own is looked at
    // again at the next event.
    View->setProperty(ITEM_VIEW_BOLD_ROWS_PROPERTY, true);
    View->setMouseTracking(true);
    // A view does not take ownership of its delegate, so the view is made its parent to have it
    // destroyed in time.
    View->setItemDelegate(new HoverBoldItemDelegate(View));
}

bool ClickableCursorPolicy::matches(QWidget* Widget) const {
    return qobject_cast<QAbstractButton*>(Widget) != nullptr;
}

void ClickableCursorPolicy::apply(QWidget* Widget) const {
    apply_click_cursor(Widget);
    _reserve_bold_label_width(static_cast<QAbstractButton*>(Widget));
}

void ClickableCursorPolicy::_reserve_bold_label_width(QAbstractButton* Widget) {
    if (marked(Widget, BUTTON_BOLD_WIDTH_RESERVED_PROPERTY)) {
        return;
    }
    // A maximum below QWIDGETSIZE_MAX means the width was limited on purpose, and a larger minimum
    // would fight that limit. This return and the next leave the button unmarked, so one that gets
    // its text later is still measured.
    if (Widget->maximumWidth() < QWIDGETSIZE_MAX || Widget->text().isEmpty()) {
        return;
    }
    const int Extra = bold_width_delta(Widget->text(), Widget->font());
    if (Extra <= 0) {
        return;
    }
    Widget->setProperty(BUTTON_BOLD_WIDTH_RESERVED_PROPERTY, true);
    // Never lowers a minimum already set: with a hint of 90 and 6 px extra, a minimum of 80 rises
    // to 96, while one of 120 stays.
    Widget->setMinimumWidth(std::max(Widget->minimumWidth(), Widget->sizeHint().width() + Extra));
}

bool ScrollAreaFocusPolicy::matches(QWidget* Widget) const {
    return qobject_cast<QScrollArea*>(Widget) != nullptr;
}

void ScrollAreaFocusPolicy::apply(QWidget* Widget) const {
    // Tests the Tab bit alone, which Qt::StrongFocus and Qt::WheelFocus contain as well. An area
    // that takes focus only by click keeps its policy; one that had the bit ends with no focus at
    // all, by click included.
    if (!marked(Widget, SCROLL_AREA_KEEPS_FOCUS_PROPERTY) && (Widget->focusPolicy() & Qt::TabFocus) != 0) {
        Widget->setFocusPolicy(Qt::NoFocus);
    }
}

bool CustomClickableCursorPolicy::matches(QWidget* Widget) const {
    const QMetaObject* Meta = Widget->metaObject();
    // Counts from 0 to include inherited signals. The name must match in case, so Qt's own
    // "clicked" does not qualify, and the parameters do not matter.
    for (int Index = 0; Index < Meta->methodCount(); ++Index) {
        const QMetaMethod Method = Meta->method(Index);
        if (Method.methodType() == QMetaMethod::Signal && Method.name() == "Clicked") {
            return true;
        }
    }
    return false;
}

void CustomClickableCursorPolicy::apply(QWidget* Widget) const {
    apply_click_cursor(Widget);
}

InteractionPolicyFactory::InteractionPolicyFactory(std::vector<std::unique_ptr<WidgetInteractionPolicy>> Policies)
    : _policies(std::move(Policies)) {
    // A list passed in replaces the defaults entirely. The order decides when several match: a
    // button that also declares a "Clicked" signal stops at ClickableCursorPolicy and gets its
    // label reserve, which the last policy would not give.
    if (_policies.empty()) {
        _policies.push_back(std::make_unique<DropdownInteractionPolicy>());
        _policies.push_back(std::make_unique<MenuInteractionPolicy>());
        _policies.push_back(std::make_unique<TabBarInteractionPolicy>());
        _policies.push_back(std::make_unique<ItemViewInteractionPolicy>());
        _policies.push_back(std::make_unique<ClickableCursorPolicy>());
        _policies.push_back(std::make_unique<ScrollAreaFocusPolicy>());
        _policies.push_back(std::make_unique<CustomClickableCursorPolicy>());
    }
}

// The result stays owned by the factory and is null when no policy matches, which callers must
// test.
WidgetInteractionPolicy* InteractionPolicyFactory::policy_for(QWidget* Widget) const {
    for (const auto& Policy : _policies) {
        if (Policy->matches(Widget)) {
            return Policy.get();
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------
// The filter

InteractionPolishFilter::InteractionPolishFilter(QObject* Parent, std::unique_ptr<InteractionPolicyFactory> Factory)
    : QObject(Parent), _factory(Factory ? std::move(Factory) : std::make_unique<InteractionPolicyFactory>()) {}

namespace {

// A control reached by Tab or Shift+Tab is brought into sight in every scroll area that holds
// it. Qt scrolls only for a move made inside the area; one that enters it from a footer, a
// header or another area would land out of view.
void bring_into_sight(QWidget* Focused) {
    // Goes from the inner areas to the outer ones, so each outer area scrolls after the control
    // has its place in the inner one. The walk ends at the window.
    for (QWidget* Parent = Focused->parentWidget(); Parent != nullptr && !Parent->isWindow();
         Parent = Parent->parentWidget()) {
        auto* Area = qobject_cast<QScrollArea*>(Parent);
        // Only controls on the area's page count; the area's own parts, such as its scroll bars,
        // are not inside that page.
        if (Area != nullptr && Area->widget() != nullptr && Area->widget()->isAncestorOf(Focused)) {
            Area->ensureWidgetVisible(Focused, 0, 0);
        }
    }
}

// Shift+F10 opens the focused control's context menu, as the Menu key does: the window is
// asked for it as the Menu key asks, so the menu opens at the caret or the current item.
// Windows sends it on its own.
bool open_context_menu(QObject* Watched, QKeyEvent* Key) {
#ifdef Q_OS_WIN
    Q_UNUSED(Watched);
    Q_UNUSED(Key);
    return false;
#else
    // An unhandled key press is offered to the parents in turn and passes the application filter
    // each time, so only the stop at the focus widget counts. That test also makes the cast to
    // QWidget below valid.
    if (Key->key() != Qt::Key_F10 || Key->modifiers() != Qt::ShiftModifier || Key->isAutoRepeat() ||
        Watched != QApplication::focusWidget()) {
        return false;
    }
    QWindow* Handle = static_cast<QWidget*>(Watched)->window()->windowHandle();
    if (Handle == nullptr) {
        return false;
    }
    QContextMenuEvent Asked(QContextMenuEvent::Keyboard, QPoint(), QPoint(), Qt::NoModifier);
    QCoreApplication::sendEvent(Handle, &Asked);
    return true;
#endif
}

// Return and Enter on a focused push button press it as Space does, once: the button is
// given Space going down and up, and the Return itself goes no further. A dialog's button,
// which Qt presses on Return itself, keeps the key; a held key's repeats press no button
// again. Handing the button Space, not clicking it here, leaves one road per press: a roving
// group or the ribbon that presses its member on Return too would otherwise press it twice.
bool press_focused_button(QObject* Watched, QKeyEvent* Key) {
    // Enter on the number pad carries Qt::KeypadModifier, so that one is ignored, while
    // Ctrl+Return and other combinations go on unchanged.
    if ((Key->key() != Qt::Key_Return && Key->key() != Qt::Key_Enter) ||
        (Key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || Watched != QApplication::focusWidget()) {
        return false;
    }
    auto* Button = qobject_cast<QPushButton*>(Watched);
    if (Button == nullptr || !Button->isEnabled()) {
        return false;
    }
    // Comes before the default-button test, so repeats are swallowed on a dialog's buttons too.
    if (Key->isAutoRepeat()) {
        return true;
    }
    if (Button->autoDefault() || Button->isDefault()) {
        return false;
    }
    // Code that runs on the press may delete the button, so the guarded pointer is checked before
    // the release is sent.
    const QPointer<QPushButton> Pressed(Button);
    QKeyEvent Down(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    // The event passes through this same application filter again, but neither key function takes
    // Space, so there is no recursion.
    QCoreApplication::sendEvent(Button, &Down);
    if (Pressed) {
        QKeyEvent Up(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QCoreApplication::sendEvent(Button, &Up);
    }
    return true;
}

}  // namespace

bool InteractionPolishFilter::eventFilter(QObject* Watched, QEvent* Event) {
    // Every other event leaves after these tests.
    const QEvent::Type Type = Event->type();
    if (Type == QEvent::KeyPress) {
        auto* Key = static_cast<QKeyEvent*>(Event);
        // A true result consumes the key. The two functions look for different keys, so at most
        // one of them acts on a press.
        return open_context_menu(Watched, Key) || press_focused_button(Watched, Key);
    }
    if (Type == QEvent::FocusIn) {
        const Qt::FocusReason Reason = static_cast<QFocusEvent*>(Event)->reason();
        // Focus from a mouse click or set by code scrolls nothing. Windows receive focus events as
        // well, so the type is checked before the cast.
        if ((Reason == Qt::TabFocusReason || Reason == Qt::BacktabFocusReason) && Watched->isWidgetType()) {
            bring_into_sight(static_cast<QWidget*>(Watched));
        }
        return false;
    }
    if (Type != QEvent::Polish && Type != QEvent::Show && Type != QEvent::EnabledChange) {
        return false;
    }
    if (!Watched->isWidgetType()) {
        return false;
    }
    auto* Widget = static_cast<QWidget*>(Watched);
    if (WidgetInteractionPolicy* Policy = _factory->policy_for(Widget)) {
        Policy->apply(Widget);
    }
    return false;
}

InteractionPolishFilter* install_interaction_polish(QApplication* Application) {
    if (InstalledPolishFilter == nullptr) {
        InstalledPolishFilter = new InteractionPolishFilter(Application);
        Application->installEventFilter(InstalledPolishFilter);
    }
    return InstalledPolishFilter;
}

// ---------------------------------------------------------------------------------------
// Icon swap

HoverIconSwap::HoverIconSwap(QWidget* Source, QAbstractButton* Target, const QIcon& RestIcon, const QIcon& HoverIcon)
    : QObject(Source), _source(Source), _target(Target), _rest_icon(RestIcon), _hover_icon(HoverIcon) {
    // The target starts with the rest icon to agree with _is_showing_hover, which starts false;
    // _show relies on the two matching.
    Target->setIcon(RestIcon);
    Source->installEventFilter(this);
}

bool HoverIconSwap::eventFilter(QObject*, QEvent* Event) {
    switch (Event->type()) {
        case QEvent::Enter:
            _show(_source->isEnabled());
            break;
        case QEvent::Leave:
        // Hiding counts as leaving, so a source that is shown again starts from the rest icon.
        case QEvent::Hide:
            _show(false);
            break;
        case QEvent::EnabledChange:
            if (!_source->isEnabled()) {
                _show(false);
            }
            break;
        default:
            break;
    }
    return false;
}

void HoverIconSwap::_show(bool IsHover) {
    if (IsHover == _is_showing_hover) {
        return;
    }
    _is_showing_hover = IsHover;
    // The target is not owned and may be destroyed before the source; the guarded pointer is then
    // null and only the flag changes.
    if (_target) {
        _target->setIcon(IsHover ? _hover_icon : _rest_icon);
    }
}

HoverIconSwap* install_hover_icon(QWidget* Source, QAbstractButton* Target, const QIcon& RestIcon,
                                  const QIcon& HoverIcon) {
    for (HoverIconSwap* Earlier : Source->findChildren<HoverIconSwap*>(Qt::FindDirectChildrenOnly)) {
        if (Earlier->parent() == Source && Earlier->target() == Target) {
            // The filter goes first so the old swap stops changing the icon at once. Without a
            // parent it is no longer found by another call made before its deferred deletion, and
            // the deferral allows a call from within its own event handling.
            Source->removeEventFilter(Earlier);
            Earlier->setParent(nullptr);
            Earlier->deleteLater();
        }
    }
    return new HoverIconSwap(Source, Target, RestIcon, HoverIcon);
}
