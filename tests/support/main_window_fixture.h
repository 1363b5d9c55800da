#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QThread>
#include <memory>

#include "tests/support/main_window_probe.h"
#include "tests/support/maker_service_stub.h"
#include "tests/support/temp_home.h"
#include "views/main_window.h"
#include "views/screen_contracts.h"

// Stand-in screens that take part in the main window's hand-offs. Each writes what it is
// asked into one shared log, in call order, and answers as its fields say.
QStringList& contract_log();

class TestDashboard : public DashboardScreenBase {
public:
    QString current_organization_id() const override { return OrganizationId; }
    void refresh() override;
    QString OrganizationId = QStringLiteral("org-dashboard");
    bool IsRefreshFailing = false;
};

class TestCallIntake : public GrantCallIntakeScreenBase {
public:
    TestCallIntake();
    QTabWidget* tab_widget() const override { return Tabs; }
    // Every tab of the stand-in stands for a stored call.
    int saved_call_count() const override { return Tabs->count(); }
    bool open_grant_call(int GrantCallId) override;
    bool ensure_grant_call(int GrantCallId) override;
    void drop_grant_calls(const QList<int>& GrantCallIds) override;
    QString organization_id() const override { return OrganizationId; }
    void set_organization(const QString& Id) override;
    QStringList save_pending_changes() override;
    QTabWidget* Tabs = nullptr;
    QString OrganizationId = QStringLiteral("org-dashboard");
    bool IsOpening = true;
    QStringList NotSaved;
};

class TestProposalMaker : public ProposalMakerScreenBase {
public:
    bool open_new_from_grant_call(int GrantCallId) override;
    bool open_saved_proposal(int ProposalId) override;
    void close_after_reset() override;
    bool is_importing() const override { return IsImporting; }
    bool IsOpening = true;
    bool IsImporting = false;
};

class TestFunderFinder : public FunderFinderScreenBase {
public:
    void set_organization(const QString& Id) override;
    QString organization_id() const override { return OrganizationId; }
    void set_reset_preflight(ResetPreflight Check) override { Preflight = std::move(Check); }
    QString OrganizationId = QStringLiteral("org-dashboard");
    ResetPreflight Preflight;
};

class TestBudgetTemplates : public BudgetTemplatesScreenBase {
public:
    void refresh() override;
};

// A main window built through the registry as the program builds it, with its update
// check and connectivity probe sent to a loopback stand-in.
class MainWindowFixture : public TempHomeTest {
protected:
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<MainWindow> make_window();
    // Registers the stand-in screens above under their real keys; the next SetUp puts the
    // program's screens back.
    void use_contract_screens();

    std::unique_ptr<MakerServiceStub> _service;
    QList<QPointer<QThread>> _checks;
};
