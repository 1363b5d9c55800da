#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

#include "platform/unsaved_work.h"

class QTabWidget;

// What the main window asks of the content screens it hands work between. The window
// never names a screen class: it looks for one of these bases with qobject_cast and
// wires a hand-off only when the screen it was given derives from it, so a screen that
// is still a stand-in simply takes no part. GUI thread only; every signal is emitted on
// the GUI thread.

// The dashboard: its ways into other screens and the organisation it has selected.
class DashboardScreenBase : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    // The id of the organisation the dashboard has selected. Changes nothing.
    virtual QString current_organization_id() const = 0;
    // Gathers the dashboard's figures once and feeds every card from them.
    virtual void refresh() = 0;

signals:
    void OpenGrantCallRequested(int GrantCallId);
    void OpenProposalRequested(int ProposalId);
    void OpenNewProposalRequested();
    void OpenNgoProfileRequested();
};

// Call Intake: a tab strip of the organisation's grant calls.
class GrantCallIntakeScreenBase : public QWidget, public SavesPendingWork {
    Q_OBJECT
public:
    using QWidget::QWidget;

    // The strip of open calls; its count() is the number of open tabs.
    virtual QTabWidget* tab_widget() const = 0;
    // How many tabs hold a stored call; a blank call not yet saved is not counted.
    virtual int saved_call_count() const = 0;
    // Gives the call a tab, makes it current and builds its form; false when the call
    // cannot be loaded.
    virtual bool open_grant_call(int GrantCallId) = 0;
    // Gives the call a tab without changing the current one; false when no such call.
    virtual bool ensure_grant_call(int GrantCallId) = 0;
    // Closes the tab of each listed call that has one; never leaves the strip empty.
    virtual void drop_grant_calls(const QList<int>& GrantCallIds) = 0;
    virtual QString organization_id() const = 0;
    // Reloads the strip for another organisation; the same one changes nothing.
    virtual void set_organization(const QString& OrganizationId) = 0;

signals:
    // A tab saved its call and asks for a proposal written from it.
    void UseInProposalRequested(int GrantCallId);
    // The strip's saved_call_count(), sent on every open, close and save of a tab.
    void TabCountChanged(int Count);
};

// The proposal maker: opening proposals from elsewhere, imports and the reset clean-up.
class ProposalMakerScreenBase : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    // Opens (or makes) the proposal linked to the call; false, after its own warning,
    // when the call cannot be loaded.
    virtual bool open_new_from_grant_call(int GrantCallId) = 0;
    // Opens a stored proposal; false when there is none with that id or it fails.
    virtual bool open_saved_proposal(int ProposalId) = 0;
    // Forgets the open proposal without saving, after every proposal was deleted.
    virtual void close_after_reset() = 0;
    // True while an imported document is being read.
    virtual bool is_importing() const = 0;

signals:
    // The import of a document as a new proposal has begun.
    void ImportDocumentStarted();
};

// The check the funder finder runs before Start fresh: a non-empty text refuses it.
using ResetPreflight = std::function<QString()>;

// The funder finder: funds for an organisation, its hand-offs and Start fresh.
class FunderFinderScreenBase : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    // Lists funds for another organisation; the same one changes nothing.
    virtual void set_organization(const QString& OrganizationId) = 0;
    virtual QString organization_id() const = 0;
    // Stored and run by Start fresh before it counts anything.
    virtual void set_reset_preflight(ResetPreflight Preflight) = 0;

signals:
    void OpenCallIntakeRequested(int GrantCallId);
    void OpenProfileRequested();
    void OpenSettingsRequested();
    // Ids of the draft calls just created for listed funds; never empty.
    void CallsEnsured(const QList<int>& GrantCallIds);
    void ResetCompleted(const QList<int>& DeletedCallIds, const QList<int>& DeletedProposalIds);
};

// The budget templates library.
class BudgetTemplatesScreenBase : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    // Reloads the library the screen shows.
    virtual void refresh() = 0;
};

// The settings page.
class SettingsScreenBase : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    // Rebuilds what the screen shows from the settings it holds.
    virtual void refresh() = 0;
};
