#pragma once

#include <QEvent>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>

#include "models/grant_call.h"
#include "storage/repositories/grant_call_repository.h"
#include "views/navigation_table.h"
#include "views/screen_contracts.h"

class AppContext;
class GrantCallForm;
class HoverBoldTabWidget;
class QLabel;
class QPushButton;
class QSpacerItem;
class QToolButton;
class QVBoxLayout;

// The label prefix of a tab holding unsaved edits: a bullet and a blank.
extern const QString DIRTY_TAB_PREFIX;
// Pixels between the last tab and "+ New call", and kept on each side of the button.
inline constexpr int NEW_CALL_BUTTON_GAP = 8;

// Text for a tab label that shows every "&" literally instead of making a mnemonic.
QString escape_mnemonic(const QString& Text);

// The page of one Call Intake tab: "Opening…" until the tab's form is first needed, then
// the form. Record is the stored call the tab was opened for (none for a blank call) and
// never changes; once built, the form carries the call's id and title.
class LazyTabPage : public QWidget {
    Q_OBJECT

public:
    explicit LazyTabPage(const std::optional<GrantCall>& Record, QWidget* Parent = nullptr);

    // Puts Form in place of the placeholder; only while no form is installed.
    void install_form(GrantCallForm* Form);
    QLabel* placeholder() const { return _placeholder; }
    // The stored call the tab was opened for, none for a blank call.
    const std::optional<GrantCall>& record() const { return _record; }
    // The tab's form once built, else null.
    GrantCallForm* form() const { return _form; }

private:
    const std::optional<GrantCall> _record;
    GrantCallForm* _form = nullptr;
    QVBoxLayout* _layout = nullptr;
    QLabel* _placeholder = nullptr;
};

// Call Intake: one tab per stored grant call of the organisation, each holding a
// GrantCallForm built the first time the tab is needed, and "+ New call" floating just
// after the last tab. A tab with unsaved edits is marked and asks before it closes; the
// strip is never empty. GUI thread only.
class GrantCallIntakeScreen : public GrantCallIntakeScreenBase {
    Q_OBJECT

public:
    explicit GrantCallIntakeScreen(QWidget* Parent = nullptr, const QString& OrganizationId = DEFAULT_ORGANIZATION_ID,
                                   const std::optional<GrantCallRepository>& Repository = std::nullopt);

    QTabWidget* tab_widget() const override;
    int saved_call_count() const override;
    QString organization_id() const override { return _organization_id; }
    // Saves the open tabs' edits first; when one cannot be saved, warns and stays.
    void set_organization(const QString& OrganizationId) override;
    bool open_grant_call(int GrantCallId) override;
    bool ensure_grant_call(int GrantCallId) override;
    void drop_grant_calls(const QList<int>& GrantCallIds) override;
    // Stores every built tab's unsaved edits with the status its call last had (a "saved"
    // call that no longer passes that check goes in as a draft); the untitled are named
    // "Untitled call". Names each refused tab; a store error reaches the caller.
    QStringList save_pending_changes() override;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    friend class GrantCallFormProbe;

    // The events of the tab bar and the tab widget that place "+ New call" again.
    static const QList<QEvent::Type> NEW_CALL_REPOSITION_EVENTS;

    // Rebuilds the strip from the store, after saving pending edits as
    // save_pending_changes does. False, with a warning and every tab kept, when some tab
    // could not be saved.
    bool _reload();
    LazyTabPage* _add_blank_call();
    // The current tab's form, built if need be.
    GrantCallForm* _current_form();
    // The tab texts in visual order, as set: marks and doubled "&" included.
    QStringList _tab_titles() const;

    LazyTabPage* _add_tab(const std::optional<GrantCall>& Record);
    GrantCallForm* _ensure_form(LazyTabPage* Page);
    int _page_index(LazyTabPage* Page) const;
    LazyTabPage* _page_for_grant_call(qint64 GrantCallId) const;
    void _on_current_tab_changed(int Index);
    void _on_form_title_changed(LazyTabPage* Page, const QString& Title);
    void _on_form_dirty_changed(LazyTabPage* Page);
    void _on_form_saved();
    void _emit_tab_count();
    void _on_close_button_clicked(QToolButton* Button);
    void _on_tab_close_requested(int Index);
    void _close_tab(int Index);
    void _position_new_call_button();
    void _sync_new_call_button_size();

    void _build_ui();
    // What reload and an organisation switch do before dropping tabs: false, after the
    // warning, when something could not be saved.
    bool _save_before_drop();
    void _rebuild();
    QList<LazyTabPage*> _live_pages() const;
    // The status to store Form's call with when it is saved on the person's behalf.
    static QString _keeping_status(const GrantCallForm& Form);

    GrantCallRepository _repository;
    QString _organization_id;
    // In the order the pages were added; a page deleted meanwhile reads as null.
    QList<QPointer<LazyTabPage>> _pages;
    HoverBoldTabWidget* _tab_widget = nullptr;
    QWidget* _new_call_button_room = nullptr;
    QSpacerItem* _new_call_button_room_spacer = nullptr;
    QPushButton* _new_call_button = nullptr;
};

// Registers the screen under "GrantCallIntake", on the program's grant call store.
void register_grant_call_intake_screen(const AppContext& Context);
