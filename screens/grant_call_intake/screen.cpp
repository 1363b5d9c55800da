/*
 * Runs a strip of tabs for grant calls and builds each tab's form only when it is needed. A page
 * starts with a placeholder and perhaps a stored record; _ensure_form then builds the form,
 * connects it and loads the record. _pages lists the pages that belong to the strip, and a page
 * outside it is given no form. Signals from the forms relabel their tabs and send out the count of
 * stored calls. Replacing the whole strip needs _save_before_drop first and _rebuild after it. The
 * "+ New call" button lies over the tab widget without a layout, so its place is worked out again
 * as the strip changes.
 */
#include "screens/grant_call_intake/screen.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QTabBar>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "desktop/registry/screen_factory.h"
#include "screens/grant_call_intake/form.h"
#include "storage/context/app_context.h"
#include "utils/text_utils.h"
#include "widgets/close_tab_button.h"
#include "widgets/dialogs.h"
#include "widgets/interaction_polish.h"
#include "widgets/kit/widgets_common.h"

const QString DIRTY_TAB_PREFIX = QStringLiteral("\u2022 ");

// Qt reads a single & in a tab label as a shortcut mark, so each one is doubled: "R&D" becomes
// "R&&D" and shows as "R&D". Tooltips take the plain title.
QString escape_mnemonic(const QString& Text) {
    return QString(Text).replace(u'&', QStringLiteral("&&"));
}

// ---------------------------------------------------------------------------------------
// The lazy tab page

LazyTabPage::LazyTabPage(const std::optional<GrantCall>& RecordValue, QWidget* Parent)
    : QWidget(Parent), _record(RecordValue) {
    _layout = new QVBoxLayout(this);
    _layout->setContentsMargins(0, 0, 0, 0);
    _placeholder = new QLabel(QStringLiteral("Opening\u2026"));
    _placeholder->setAlignment(Qt::AlignCenter);
    _layout->addWidget(_placeholder);
}

// Swaps the placeholder for the form. It may run only once per page, since _placeholder is null
// afterwards; _ensure_form sees to that by returning early when the page has a form.
void LazyTabPage::install_form(GrantCallForm* NewForm) {
    // A tab brought to the front from inside another (Ctrl+Tab in a field) gives its page the
    // focus while only "Opening…" is on it: the focus goes on to the form's first stop, not
    // left on a page that shows no ring.
    const bool HadFocus = hasFocus();
    _form = NewForm;
    _layout->removeWidget(_placeholder);
    _placeholder->setParent(nullptr);
    _placeholder->deleteLater();
    _placeholder = nullptr;
    _layout->addWidget(NewForm);
    if (!HadFocus) {
        return;
    }
    // The focus chain is a ring through the whole window, so the walk ends when it is back at
    // NewForm, and isAncestorOf passes over widgets outside the form. isVisibleTo(this) asks
    // whether a field shows within the page, whatever the state of the windows around it.
    for (QWidget* Each = NewForm->nextInFocusChain(); Each != nullptr && Each != NewForm;
         Each = Each->nextInFocusChain()) {
        if (NewForm->isAncestorOf(Each) && (Each->focusPolicy() & Qt::TabFocus) != 0 && Each->isEnabled() &&
            Each->focusProxy() == nullptr && Each->isVisibleTo(this)) {
            Each->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

// ---------------------------------------------------------------------------------------
// Construction and the strip

const QList<QEvent::Type> GrantCallIntakeScreen::NEW_CALL_REPOSITION_EVENTS = {QEvent::Resize, QEvent::Move,
                                                                               QEvent::LayoutRequest, QEvent::Show};

// An empty organisation id becomes the default one. _reload needs the tab widget, so it follows
// _build_ui; with no pages yet it has nothing to save. The count it emits goes out before a caller
// can connect, so a listener reads the first value from saved_call_count().
GrantCallIntakeScreen::GrantCallIntakeScreen(QWidget* Parent, const QString& OrganizationId,
                                             const std::optional<GrantCallRepository>& Repository)
    : GrantCallIntakeScreenBase(Parent),
      _repository(Repository ? *Repository : GrantCallRepository()),
      _organization_id(OrganizationId.isEmpty() ? DEFAULT_ORGANIZATION_ID : OrganizationId) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    _build_ui();
    _reload();
}

QTabWidget* GrantCallIntakeScreen::tab_widget() const {
    return _tab_widget;
}

void GrantCallIntakeScreen::_build_ui() {
    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(0);

    _tab_widget = new HoverBoldTabWidget();
    _tab_widget->setTabsClosable(true);
    _tab_widget->setMovable(true);
    _tab_widget->setDocumentMode(true);
    _tab_widget->setUsesScrollButtons(true);
    _tab_widget->tabBar()->setElideMode(Qt::ElideRight);
    connect(_tab_widget, &QTabWidget::currentChanged, this, &GrantCallIntakeScreen::_on_current_tab_changed);
    connect(_tab_widget, &QTabWidget::tabCloseRequested, this, &GrantCallIntakeScreen::_on_tab_close_requested);
    _tab_widget->setStyleSheet(QStringLiteral("QTabWidget::tab-bar{alignment:left; left:0px;}"));

    _new_call_button = make_button(QStringLiteral("+ New call"), QStringLiteral("secondary"));
    // The tab widget is the parent but no layout holds the button, so _position_new_call_button
    // moves it and its size is set by hand.
    _new_call_button->setParent(_tab_widget);
    _new_call_button->setObjectName(QStringLiteral("newCallButton"));
    _new_call_button->setAccessibleName(QStringLiteral("Add a new grant call"));
    _new_call_button->setToolTip(QStringLiteral("Start another grant call in a new tab"));
    connect(_new_call_button, &QPushButton::clicked, this, [this] { _add_blank_call(); });
    const QSize ButtonSize = _new_call_button->sizeHint();
    _new_call_button->resize(ButtonSize);

    // An empty corner widget keeps room at the right end of the strip, as wide as the button and a
    // gap on each side, so that a full row of tabs stops short of the button.
    _new_call_button_room = new QWidget();
    auto* RoomLayout = new QHBoxLayout(_new_call_button_room);
    RoomLayout->setContentsMargins(0, 0, 0, 0);
    _new_call_button_room_spacer = new QSpacerItem(ButtonSize.width() + 2 * NEW_CALL_BUTTON_GAP, ButtonSize.height(),
                                                   QSizePolicy::Fixed, QSizePolicy::Fixed);
    RoomLayout->addItem(_new_call_button_room_spacer);
    _tab_widget->setCornerWidget(_new_call_button_room, Qt::TopRightCorner);

    _tab_widget->tabBar()->installEventFilter(this);
    _tab_widget->installEventFilter(this);
    connect(_tab_widget->tabBar(), &QTabBar::tabMoved, this, [this] { _position_new_call_button(); });
    Layout->addWidget(_tab_widget);
    _position_new_call_button();
}

// Pages already destroyed read as null and are left out. Callers loop over this separate list, so
// a change to _pages meanwhile does not upset their loop.
QList<LazyTabPage*> GrantCallIntakeScreen::_live_pages() const {
    QList<LazyTabPage*> Pages;
    for (const QPointer<LazyTabPage>& Page : _pages) {
        if (Page) {
            Pages.append(Page.data());
        }
    }
    return Pages;
}

// Saves before reading, because the rebuilt tabs show what is stored and unsaved edits would be
// gone. False means a tab could not be saved and the strip was left as it was.
bool GrantCallIntakeScreen::_reload() {
    if (!_save_before_drop()) {
        return false;
    }
    _rebuild();
    return true;
}

// One failing tab does not stop the rest, so the warning names all that failed. Tabs that did save
// stay saved even when this returns false.
bool GrantCallIntakeScreen::_save_before_drop() {
    const QStringList NotSaved = save_pending_changes();
    if (NotSaved.isEmpty()) {
        return true;
    }
    show_warning(this, QStringLiteral("Call Intake"),
                 QStringLiteral("Some Call Intake tabs could not be saved (") + NotSaved.join(QStringLiteral(", ")) +
                     QStringLiteral("). Fix them or close them, then try again."));
    return false;
}

// Drops the tabs without asking or saving, so the edits must be dealt with before the call.
void GrantCallIntakeScreen::_rebuild() {
    // Unregistered first: each removal makes another old tab current, and its form must
    // not be built on the way out.
    _pages.clear();
    while (_tab_widget->count() > 0) {
        QWidget* Page = _tab_widget->widget(0);
        // removeTab takes the page off the strip but does not delete it, hence the deleteLater.
        _tab_widget->removeTab(0);
        Page->deleteLater();
    }
    const QList<GrantCall> Records = _repository.list_by_organization(_organization_id);
    for (const GrantCall& Record : Records) {
        _add_tab(Record);
    }
    if (Records.isEmpty()) {
        _add_blank_call();
    } else {
        _tab_widget->setCurrentIndex(0);
        // Setting an index that is already current sends no signal, so the form is asked for
        // directly. If the signal did build it, this call just returns it.
        _ensure_form(qobject_cast<LazyTabPage*>(_tab_widget->widget(0)));
    }
    // With no records _add_blank_call has already emitted, so listeners hear the same count twice.
    // The signal states the present count, not that it changed.
    _emit_tab_count();
}

void GrantCallIntakeScreen::set_organization(const QString& OrganizationId) {
    if (OrganizationId == _organization_id) {
        return;
    }
    // The old organisation's tabs are saved before anything is dropped; a tab that cannot
    // be saved keeps the strip, and the organisation, as they are.
    if (!_save_before_drop()) {
        return;
    }
    // Changes between saving and rebuilding: the old forms were built with the old id, and
    // _rebuild lists the calls of the new one.
    _organization_id = OrganizationId.isEmpty() ? DEFAULT_ORGANIZATION_ID : OrganizationId;
    _rebuild();
}

LazyTabPage* GrantCallIntakeScreen::_add_blank_call() {
    LazyTabPage* Page = _add_tab(std::nullopt);
    _tab_widget->setCurrentWidget(Page);
    GrantCallForm* Form = _ensure_form(Page);
    _emit_tab_count();
    if (Form != nullptr) {
        Form->focus_title();
    }
    return Page;
}

// Adds a tab at the end and leaves the count to the caller. A title that is empty after trimming,
// such as one of spaces, is shown as UNTITLED_CALL_LABEL.
LazyTabPage* GrantCallIntakeScreen::_add_tab(const std::optional<GrantCall>& Record) {
    auto* Page = new LazyTabPage(Record, _tab_widget);
    // Must come before addTab: the first tab in an empty strip becomes current at once, and
    // _ensure_form serves only pages found in _pages.
    _pages.append(Page);
    QString Title = Record ? trim_unicode(Record->Title) : QString();
    if (Title.isEmpty()) {
        Title = UNTITLED_CALL_LABEL;
    }
    const int Index = _tab_widget->addTab(Page, escape_mnemonic(Title));
    _tab_widget->setTabToolTip(Index, Title);
    CloseTabButton* Button = install_close_button(_tab_widget->tabBar(), Index, Title);
    // Bound to the button: tabs can be dragged, and the button travels with its tab.
    connect(Button, &CloseTabButton::clicked, this, [this, Button] { _on_close_button_clicked(Button); });
    return Page;
}

// Can be called as often as needed, since a page keeps its first form. Null comes back for a null
// page or one no longer in _pages.
GrantCallForm* GrantCallIntakeScreen::_ensure_form(LazyTabPage* Page) {
    if (Page == nullptr || !_pages.contains(Page)) {
        return nullptr;
    }
    if (Page->form() != nullptr) {
        return Page->form();
    }
    auto* Form = new GrantCallForm(_repository, _organization_id, Page);
    // The form is a child of the page, so it can still send a signal while the page is being
    // destroyed. Bound is null by then and the handler does nothing.
    const QPointer<LazyTabPage> Bound(Page);
    connect(Form, &GrantCallForm::TitleChanged, this, [this, Bound](const QString& Title) {
        if (Bound) {
            _on_form_title_changed(Bound, Title);
        }
    });
    connect(Form, &GrantCallForm::DirtyChanged, this, [this, Bound] {
        if (Bound) {
            _on_form_dirty_changed(Bound);
        }
    });
    connect(Form, &GrantCallForm::Saved, this, &GrantCallIntakeScreen::_on_form_saved);
    connect(Form, &GrantCallForm::UseInProposalRequested, this,
            [this](qint64 Id) { emit UseInProposalRequested(static_cast<int>(Id)); });
    // Installed and connected before load, so signals sent while loading reach the tab and find
    // Page->form() already set.
    Page->install_form(Form);
    if (Page->record()) {
        Form->load(*Page->record());
    }
    return Form;
}

void GrantCallIntakeScreen::_on_current_tab_changed(int Index) {
    // The index is -1 when the last tab has gone.
    if (Index >= 0) {
        _ensure_form(qobject_cast<LazyTabPage*>(_tab_widget->widget(Index)));
    }
}

// Looked up each time, because dragging and closing tabs change the indexes. A null page or one
// off the strip gives -1.
int GrantCallIntakeScreen::_page_index(LazyTabPage* Page) const {
    return Page == nullptr ? -1 : _tab_widget->indexOf(Page);
}

GrantCallForm* GrantCallIntakeScreen::_current_form() {
    return _ensure_form(qobject_cast<LazyTabPage*>(_tab_widget->currentWidget()));
}

// ---------------------------------------------------------------------------------------
// Labels, marks and saving

void GrantCallIntakeScreen::_on_form_title_changed(LazyTabPage* Page, const QString& Title) {
    const int Index = _page_index(Page);
    if (Index < 0) {
        return;
    }
    const bool IsDirty = _pages.contains(Page) && Page->form() != nullptr && Page->form()->is_dirty();
    // The label is built anew from the plain title, so marks never pile up. A dirty "R&D" gets the
    // label "• R&&D" and the tooltip "R&D".
    _tab_widget->setTabText(Index, (IsDirty ? DIRTY_TAB_PREFIX : QString()) + escape_mnemonic(Title));
    _tab_widget->setTabToolTip(Index, Title);
    // The first tab's form can be built inside addTab, before _add_tab installs the close button,
    // so a missing button is passed over.
    if (auto* Button =
            qobject_cast<CloseTabButton*>(_tab_widget->tabBar()->tabButton(Index, close_button_position()))) {
        Button->set_tab_label(Title);
    }
}

void GrantCallIntakeScreen::_on_form_dirty_changed(LazyTabPage* Page) {
    // The mark follows the form's own flag, which already holds the new value.
    if (_pages.contains(Page) && Page->form() != nullptr) {
        _on_form_title_changed(Page, Page->form()->tab_title());
    }
}

// A save in one tab refreshes the suggestions in every built form, not just its own. The count
// goes out too, since a blank call's first save raises it.
void GrantCallIntakeScreen::_on_form_saved() {
    for (LazyTabPage* Page : _live_pages()) {
        if (Page->form() != nullptr) {
            Page->form()->refresh_donor_suggestions();
        }
    }
    _emit_tab_count();
}

// Three stored calls and one blank tab give 3; the blank one counts once its form has an id.
int GrantCallIntakeScreen::saved_call_count() const {
    int Count = 0;
    for (const LazyTabPage* Page : _live_pages()) {
        // A built form carries the id its first save gave it; an unbuilt tab is a stored call.
        const bool IsStored =
            Page->form() != nullptr ? Page->form()->grant_call_id().has_value() : Page->record().has_value();
        Count += IsStored ? 1 : 0;
    }
    return Count;
}

void GrantCallIntakeScreen::_emit_tab_count() {
    emit TabCountChanged(saved_call_count());
}

// Gives the status to save with when the person has not chosen one, so a draft stays a draft and
// is not promoted by closing its tab or changing organisation.
QString GrantCallIntakeScreen::_keeping_status(const GrantCallForm& Form) {
    // A ready call whose donor has since been cleared would be refused as "saved": its
    // edits go in as a draft rather than being lost.
    if (Form.stored_status() == GRANT_CALL_STATUS_SAVED && !Form.has_donor()) {
        return GRANT_CALL_STATUS_DRAFT;
    }
    return Form.stored_status();
}

// Returns the names of the calls that could not be saved; an empty list means success. Pages
// without a form hold no edits and are skipped.
QStringList GrantCallIntakeScreen::save_pending_changes() {
    QStringList NotSaved;
    for (LazyTabPage* Page : _live_pages()) {
        GrantCallForm* Form = Page->form();
        if (Form == nullptr || !Form->has_unsaved_changes()) {
            continue;
        }
        // Runs before the save, so the name is in place for what is stored and for the message if
        // saving fails.
        Form->name_if_untitled();
        if (!Form->save(_keeping_status(*Form), false)) {
            NotSaved.append(QStringLiteral("grant call \u201C") + Form->tab_title() + QStringLiteral("\u201D"));
        }
    }
    return NotSaved;
}

// ---------------------------------------------------------------------------------------
// Closing tabs

void GrantCallIntakeScreen::_on_close_button_clicked(QToolButton* Button) {
    const int Index = index_of_close_button(_tab_widget->tabBar(), Button);
    if (Index >= 0) {
        _on_tab_close_requested(Index);
    }
}

// Closes at once if the page has no form or the form is not dirty. Otherwise the person chooses,
// and the tab goes only after a successful save or an explicit discard.
void GrantCallIntakeScreen::_on_tab_close_requested(int Index) {
    auto* Page = qobject_cast<LazyTabPage*>(_tab_widget->widget(Index));
    GrantCallForm* Form = Page != nullptr && _pages.contains(Page) ? Page->form() : nullptr;
    if (Form == nullptr || !Form->is_dirty()) {
        _close_tab(Index);
        return;
    }
    // The dialog runs its own event loop, in which the screen and its children may be destroyed.
    // Box and Guard turn null in that case, and the method returns without touching the screen.
    const QPointer<QMessageBox> Box = new QMessageBox(this);
    Box->setIcon(QMessageBox::Warning);
    Box->setWindowTitle(QStringLiteral("Close this call?"));
    Box->setText(QStringLiteral("\u201C") + Form->tab_title() + QStringLiteral("\u201D has unsaved changes."));
    Box->setInformativeText(
        QStringLiteral("Closing the tab leaves the saved copy alone \u2014 only the changes you have not saved are "
                       "lost."));
    QPushButton* SaveButton = Box->addButton(QStringLiteral("Save and close"), QMessageBox::AcceptRole);
    QPushButton* DiscardButton = Box->addButton(QStringLiteral("Close without saving"), QMessageBox::DestructiveRole);
    QPushButton* KeepButton = Box->addButton(QStringLiteral("Keep editing"), QMessageBox::RejectRole);
    Box->setDefaultButton(SaveButton);
    Box->setEscapeButton(KeepButton);
    const QPointer<GrantCallForm> Guard(Form);
    exec_dialog(*Box);
    // Read before the box is deleted. Afterwards the button pointers are only compared, never
    // followed, because the buttons go with the box.
    QAbstractButton* Clicked = Box ? Box->clickedButton() : nullptr;
    delete Box.data();
    if (Clicked == nullptr || Clicked == KeepButton || !Guard) {
        return;
    }
    // The strip cannot change while the box is open, so Index still names the tab.
    if (Clicked == SaveButton && !Form->save(_keeping_status(*Form), false)) {
        // A refused save leaves the tab open with its edits still in the form.
        return;
    }
    if (Clicked == SaveButton || Clicked == DiscardButton) {
        _close_tab(Index);
    }
}

// Closes without asking or saving; the stored call is not touched. An index without a page is
// ignored.
void GrantCallIntakeScreen::_close_tab(int Index) {
    QWidget* Page = _tab_widget->widget(Index);
    if (Page == nullptr) {
        return;
    }
    // Removing the current tab brings another to the front, and its form is built during this call
    // because its page is still in _pages.
    _tab_widget->removeTab(Index);
    // Taken off the list now, since the page lives on until the event loop deletes it and would
    // still be counted.
    _pages.removeAll(qobject_cast<LazyTabPage*>(Page));
    Page->deleteLater();
    // The strip is never left empty: closing the last tab opens a blank one.
    if (_tab_widget->count() == 0) {
        _add_blank_call();
    }
    _emit_tab_count();
}

// ---------------------------------------------------------------------------------------
// Hand-offs

LazyTabPage* GrantCallIntakeScreen::_page_for_grant_call(qint64 GrantCallId) const {
    for (LazyTabPage* Page : _live_pages()) {
        if (Page->form() != nullptr) {
            // The id is optional, and an empty one equals no number, so a call not yet saved never
            // matches. A built form is asked first because a blank page has no record to compare.
            if (Page->form()->grant_call_id() == GrantCallId) {
                return Page;
            }
        } else if (Page->record() && Page->record()->Id == GrantCallId) {
            return Page;
        }
    }
    return nullptr;
}

// Adds a missing call as a tab at the end without bringing it to the front. A call that already
// has a tab gives true, so repeated calls make no second one.
bool GrantCallIntakeScreen::ensure_grant_call(int GrantCallId) {
    if (_page_for_grant_call(GrantCallId) != nullptr) {
        return true;
    }
    const std::optional<GrantCall> Record = _repository.get_by_id(GrantCallId);
    // Another organisation's call never joins this strip.
    if (!Record || Record->OrganizationId != _organization_id) {
        return false;
    }
    _add_tab(Record);
    _emit_tab_count();
    return true;
}

bool GrantCallIntakeScreen::open_grant_call(int GrantCallId) {
    if (!ensure_grant_call(GrantCallId)) {
        return false;
    }
    // Looked up again because ensure_grant_call may have added the page only now.
    LazyTabPage* Page = _page_for_grant_call(GrantCallId);
    if (Page == nullptr) {
        return false;
    }
    _tab_widget->setCurrentWidget(Page);
    _ensure_form(Page);
    return true;
}

// Closes without asking, so unsaved edits in these tabs are lost; ids without a tab are skipped.
// Each index is found just before closing because the others shift: once tab 1 is closed, the
// former tab 3 is tab 2.
void GrantCallIntakeScreen::drop_grant_calls(const QList<int>& GrantCallIds) {
    for (const int GrantCallId : GrantCallIds) {
        if (LazyTabPage* Page = _page_for_grant_call(GrantCallId)) {
            _close_tab(_page_index(Page));
        }
    }
}

// These are the labels as set on the tabs, with the dirty mark and doubled &, not the plain
// titles.
QStringList GrantCallIntakeScreen::_tab_titles() const {
    QStringList Titles;
    for (int Index = 0; Index < _tab_widget->count(); ++Index) {
        Titles.append(_tab_widget->tabText(Index));
    }
    return Titles;
}

// ---------------------------------------------------------------------------------------
// "+ New call" placement

bool GrantCallIntakeScreen::eventFilter(QObject* Watched, QEvent* Event) {
    if (NEW_CALL_REPOSITION_EVENTS.contains(Event->type())) {
        _position_new_call_button();
    }
    // The event is passed on, so the placing above does not replace the handling by the base
    // class.
    return GrantCallIntakeScreenBase::eventFilter(Watched, Event);
}

void GrantCallIntakeScreen::_position_new_call_button() {
    QPushButton* Button = _new_call_button;
    if (Button == nullptr || _tab_widget == nullptr) {
        return;
    }
    _sync_new_call_button_size();
    QTabBar* Bar = _tab_widget->tabBar();
    const QRect Geometry = Bar->geometry();
    int TabsWidth = 0;
    for (int Index = 0; Index < Bar->count(); ++Index) {
        TabsWidth += Bar->tabRect(Index).width();
    }
    int Left = 0;
    // Tabs of 120, 150 and 90 pixels need 360. In a bar 400 wide the button follows the last tab;
    // in one 300 wide the tabs scroll, and the button goes beyond the bar into the corner room.
    if (TabsWidth > Bar->width()) {
        // QRect::right() is one less than the true edge: a bar at 0 and 300 wide gives 299, hence
        // the + 1.
        Left = Geometry.right() + 1 + NEW_CALL_BUTTON_GAP;
    } else if (Bar->count() > 0) {
        // tabRect counts from the bar, while the button is moved within the tab widget, so the
        // point is mapped across.
        Left = Bar->mapTo(_tab_widget, Bar->tabRect(Bar->count() - 1).topRight()).x() + NEW_CALL_BUTTON_GAP;
    } else {
        Left = Geometry.left() + NEW_CALL_BUTTON_GAP;
    }
    // Keeps the button and a gap inside the right edge. The outer max wins in a very narrow
    // widget, where the limit would be negative.
    Left = std::max(0, std::min(Left, _tab_widget->width() - Button->width() - NEW_CALL_BUTTON_GAP));
    // The room's height counts too, so that a bar lower than the button does not set the strip's
    // height alone.
    const int StripHeight = std::max(Geometry.height(), _new_call_button_room->sizeHint().height());
    // Centres the button in the strip. A strip of 40 and a button of 33 differ by 7, so Half is 3.
    // A strip of 30 gives -3 and Half -2, and Top is then held at 0 or more.
    const int Difference = StripHeight - Button->height();
    // Rounds toward minus infinity, as a floor division does.
    const int Half = Difference >= 0 ? Difference / 2 : -((-Difference + 1) / 2);
    const int Top = std::max(0, Geometry.top() + Half);
    Button->move(Left, Top);
    // The bar and the corner room share the button's parent and could otherwise be drawn over it.
    Button->raise();
}

void GrantCallIntakeScreen::_sync_new_call_button_size() {
    const QSize Size = _new_call_button->sizeHint();
    if (_new_call_button->size() != Size) {
        _new_call_button->resize(Size);
    }
    const int RoomWidth = Size.width() + 2 * NEW_CALL_BUTTON_GAP;
    // This return also ends a loop: updateGeometry below can cause a LayoutRequest, which
    // eventFilter answers by placing the button and coming here again.
    if (_new_call_button_room_spacer->sizeHint() == QSize(RoomWidth, Size.height())) {
        return;
    }
    _new_call_button_room_spacer->changeSize(RoomWidth, Size.height(), QSizePolicy::Fixed, QSizePolicy::Fixed);
    // changeSize alone does not tell the layout, which would go on using the old width until
    // invalidated.
    _new_call_button_room->layout()->invalidate();
    _new_call_button_room->updateGeometry();
}

// Both lambdas hold their own copy of Context because they run later, after this function has
// returned. The stores are asked for when a lambda runs, not at registration.
void register_grant_call_intake_screen(const AppContext& Context) {
    register_screen(QStringLiteral("GrantCallIntake"), [Context] {
        return std::unique_ptr<QWidget>(
            new GrantCallIntakeScreen(nullptr, DEFAULT_ORGANIZATION_ID, Context.stores().grant_calls()));
    });
    // The strip opens with a tab per stored call of the organisation: the row can show
    // their number before the screen is first visited.
    register_screen_count(QStringLiteral("GrantCallIntake"), [Context] {
        return Context.stores().grant_calls().count_by_organization(DEFAULT_ORGANIZATION_ID);
    });
}
