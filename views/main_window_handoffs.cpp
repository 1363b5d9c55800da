// Hand-offs between the main window's screens. A screen asks for work to be opened
// elsewhere with a signal; the window asks the target screen to open it and checks the
// target's row only when the target reports success, so the row's own toggle shows the
// screen. Only screens that derive from their contract (views/screen_contracts.h) take
// part. A screen is wired as it is built; work handed to a screen never built is handed
// through its accessor, which builds it first, while checks and clean-ups skip a screen
// that holds nothing yet.
#include <QPushButton>
#include <QTabWidget>

#include <exception>
#include <optional>

#include "desktop/registry/screen_factory.h"
#include "platform/crash_logger.h"
#include "views/main_window.h"
#include "views/navigation_table.h"
#include "views/screen_contracts.h"

namespace {

QString call_intake_label() {
    for (const NavEntry& Entry : NAV_ENTRIES()) {
        if (Entry.Key == QStringLiteral("GrantCallIntake")) {
            return Entry.Label;
        }
    }
    return QString();
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Wiring

void MainWindow::_wire_use_in_proposal_flow() {
    if (auto* Intake = qobject_cast<GrantCallIntakeScreenBase*>(built_screen(GRANT_CALL_INTAKE_PAGE_INDEX))) {
        connect(Intake, &GrantCallIntakeScreenBase::UseInProposalRequested, this,
                &MainWindow::_on_use_in_proposal_requested);
    }
}

void MainWindow::_wire_call_intake_count() {
    auto* Intake = qobject_cast<GrantCallIntakeScreenBase*>(built_screen(GRANT_CALL_INTAKE_PAGE_INDEX));
    if (Intake == nullptr) {
        _show_unbuilt_call_intake_count();
        return;
    }
    connect(Intake, &GrantCallIntakeScreenBase::TabCountChanged, this, &MainWindow::_on_call_intake_count_changed);
    // Right from the start, before any tab opens or closes.
    _on_call_intake_count_changed(Intake->saved_call_count());
}

void MainWindow::_wire_dashboard_actions() {
    auto* Dashboard = qobject_cast<DashboardScreenBase*>(built_screen(DASHBOARD_PAGE_INDEX));
    if (Dashboard == nullptr) {
        return;
    }
    connect(Dashboard, &DashboardScreenBase::OpenGrantCallRequested, this, &MainWindow::_on_dashboard_open_call);
    connect(Dashboard, &DashboardScreenBase::OpenProposalRequested, this, &MainWindow::_on_dashboard_open_proposal);
    connect(Dashboard, &DashboardScreenBase::OpenNewProposalRequested, this,
            [this] { _push_button_proposal_maker->setChecked(true); });
    connect(Dashboard, &DashboardScreenBase::OpenNgoProfileRequested, this,
            [this] { _push_button_ngo_profile->setChecked(true); });
}

void MainWindow::_wire_funder_finder() {
    auto* Finder = qobject_cast<FunderFinderScreenBase*>(built_screen(FUNDER_FINDER_PAGE_INDEX));
    if (Finder == nullptr) {
        return;
    }
    connect(Finder, &FunderFinderScreenBase::OpenCallIntakeRequested, this, &MainWindow::_on_funder_open_call);
    connect(Finder, &FunderFinderScreenBase::OpenProfileRequested, this,
            [this] { _push_button_ngo_profile->setChecked(true); });
    connect(Finder, &FunderFinderScreenBase::OpenSettingsRequested, this, [this] { _push_button_8->setChecked(true); });
    connect(Finder, &FunderFinderScreenBase::CallsEnsured, this, &MainWindow::_on_funder_calls_ensured);
    connect(Finder, &FunderFinderScreenBase::ResetCompleted, this, &MainWindow::_on_funder_reset_completed);
    // The finder may outlive a window it was handed to only inside that window's own
    // teardown; the guard keeps a late run from reaching a half-destroyed window.
    QPointer<MainWindow> Self(this);
    Finder->set_reset_preflight([Self]() -> QString { return Self ? Self->_funder_reset_preflight() : QString(); });
}

// ---------------------------------------------------------------------------------------
// The Call Intake row's count

void MainWindow::_on_call_intake_count_changed(int Count) {
    const QString BaseLabel = call_intake_label();
    const bool HasTabs = Count > 0;
    _push_button_call_intake->setText(HasTabs ? BaseLabel + QLatin1Char(' ') + format_tab_count(Count) : BaseLabel);
    // The exact count is read out, never the capped one.
    _push_button_call_intake->setAccessibleName(
        HasTabs ? BaseLabel + QStringLiteral(", ") + QString::number(Count) + QStringLiteral(" open") : BaseLabel);
    _push_button_call_intake->updateGeometry();
    if (_nav_dock_max_width.has_value()) {
        _refresh_nav_dock_width();
    }
}

void MainWindow::_show_unbuilt_call_intake_count() {
    // Call Intake not built yet: its registered count stands for the strip it will open.
    try {
        const std::optional<int> Count = ScreenFactory::count_before_build(QStringLiteral("GrantCallIntake"));
        if (Count.has_value()) {
            _on_call_intake_count_changed(*Count);
        }
    } catch (const std::exception& Error) {
        // The row keeps its plain label; the screen counts its own tabs once it is built.
        log_exception(QStringLiteral("call_intake_count"), Error);
    }
}

// ---------------------------------------------------------------------------------------
// Opening work in another screen

void MainWindow::_on_use_in_proposal_requested(int GrantCallId) {
    auto* Maker = qobject_cast<ProposalMakerScreenBase*>(proposal_maker_screen());
    if (Maker != nullptr && Maker->open_new_from_grant_call(GrantCallId)) {
        _push_button_proposal_maker->setChecked(true);
    }
}

void MainWindow::_on_dashboard_open_call(int GrantCallId) {
    auto* Intake = qobject_cast<GrantCallIntakeScreenBase*>(grant_call_intake_screen());
    if (Intake != nullptr && Intake->open_grant_call(GrantCallId)) {
        _push_button_call_intake->setChecked(true);
    }
}

void MainWindow::_on_dashboard_open_proposal(int ProposalId) {
    auto* Maker = qobject_cast<ProposalMakerScreenBase*>(proposal_maker_screen());
    if (Maker != nullptr && Maker->open_saved_proposal(ProposalId)) {
        _push_button_proposal_maker->setChecked(true);
    }
}

void MainWindow::_on_funder_open_call(int GrantCallId) {
    auto* Finder = qobject_cast<FunderFinderScreenBase*>(funder_finder_screen());
    auto* Intake = qobject_cast<GrantCallIntakeScreenBase*>(grant_call_intake_screen());
    if (Finder == nullptr || Intake == nullptr) {
        return;
    }
    // The call belongs to the finder's organisation; the strip must show that one first.
    const QString OrganizationId = Finder->organization_id();
    if (Intake->organization_id() != OrganizationId) {
        Intake->set_organization(OrganizationId);
    }
    if (Intake->open_grant_call(GrantCallId)) {
        _push_button_call_intake->setChecked(true);
    }
}

void MainWindow::_on_funder_calls_ensured(const QList<int>& GrantCallIds) {
    auto* Finder = qobject_cast<FunderFinderScreenBase*>(funder_finder_screen());
    auto* Intake = qobject_cast<GrantCallIntakeScreenBase*>(grant_call_intake_screen());
    if (Finder == nullptr || Intake == nullptr) {
        return;
    }
    // The strip shows another organisation's calls: these are not its tabs.
    if (Finder->organization_id() != Intake->organization_id()) {
        return;
    }
    for (int GrantCallId : GrantCallIds) {
        Intake->ensure_grant_call(GrantCallId);
    }
}

// ---------------------------------------------------------------------------------------
// Start fresh: the check before and the clean-up after

QString MainWindow::_funder_reset_preflight() {
    // A screen never built runs no import and holds no unsaved tab.
    auto* Maker = qobject_cast<ProposalMakerScreenBase*>(built_screen(PROPOSAL_MAKER_PAGE_INDEX));
    if (Maker != nullptr && Maker->is_importing()) {
        return QStringLiteral("A proposal import is still running. Start fresh once it has finished.");
    }
    auto* Intake = qobject_cast<GrantCallIntakeScreenBase*>(built_screen(GRANT_CALL_INTAKE_PAGE_INDEX));
    if (Intake == nullptr) {
        return QString();
    }
    // A saved draft counts as edited, so the reset keeps it.
    const QStringList NotSaved = Intake->save_pending_changes();
    if (NotSaved.isEmpty()) {
        return QString();
    }
    return QStringLiteral("Some Call Intake tabs could not be saved (") + NotSaved.join(QStringLiteral(", ")) +
           QStringLiteral("). Fix them or close them, then try again.");
}

void MainWindow::_on_funder_reset_completed(const QList<int>& DeletedCallIds, const QList<int>& DeletedProposalIds) {
    Q_UNUSED(DeletedProposalIds);
    // A screen never built shows nothing deleted: it reads what is left when it is built.
    if (auto* Intake = qobject_cast<GrantCallIntakeScreenBase*>(built_screen(GRANT_CALL_INTAKE_PAGE_INDEX))) {
        Intake->drop_grant_calls(DeletedCallIds);
    } else {
        _show_unbuilt_call_intake_count();
    }
    // The reset deleted every proposal, whichever ids it reports.
    if (auto* Maker = qobject_cast<ProposalMakerScreenBase*>(built_screen(PROPOSAL_MAKER_PAGE_INDEX))) {
        Maker->close_after_reset();
    }
    if (auto* Dashboard = qobject_cast<DashboardScreenBase*>(built_screen(DASHBOARD_PAGE_INDEX))) {
        try {
            Dashboard->refresh();
        } catch (...) {
            // Best effort: the dashboard gathers its figures again on its next refresh.
        }
    }
}
