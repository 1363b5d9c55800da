#include "tests/support/main_window_fixture.h"

#include <QTest>
#include <stdexcept>

#include "auth/auth_service.h"
#include "desktop/registry/registry.h"
#include "desktop/registry/screen_factory.h"
#include "resources/resources_rc.h"
#include "screens/register_screens.h"
#include "services/local/connectivity_monitor.h"
#include "storage/context/app_context.h"
#include "tests/support/funder_finder_stand_ins.h"
#include "viewmodels/main_viewmodel.h"
#include "widgets/motion.h"

namespace {

// Ids 3 and 7 give "3,7"; an empty list gives an empty text, so the log line then ends in the
// space after "intake.drop".
QString joined(const QList<int>& Ids) {
    QStringList Parts;
    for (int Id : Ids) {
        Parts.append(QString::number(Id));
    }
    return Parts.join(QLatin1Char(','));
}

}  // namespace

// One list for the whole test process, made at first use. It outlives each test, which is why
// SetUp clears it.
QStringList& contract_log() {
    static QStringList Log;
    return Log;
}

void TestDashboard::refresh() {
    contract_log().append(QStringLiteral("dashboard.refresh"));
    // The call is logged before the throw, so a test can see that a failing refresh was tried.
    if (IsRefreshFailing) {
        throw std::runtime_error("figures unavailable");
    }
}

// The screen is the Qt parent of the tab widget and deletes it.
TestCallIntake::TestCallIntake() : Tabs(new QTabWidget(this)) {}

bool TestCallIntake::open_grant_call(int GrantCallId) {
    contract_log().append(QStringLiteral("intake.open ") + QString::number(GrantCallId));
    return IsOpening;
}

bool TestCallIntake::ensure_grant_call(int GrantCallId) {
    // Unlike open_grant_call, this succeeds whatever IsOpening says.
    contract_log().append(QStringLiteral("intake.ensure ") + QString::number(GrantCallId));
    return true;
}

void TestCallIntake::drop_grant_calls(const QList<int>& GrantCallIds) {
    contract_log().append(QStringLiteral("intake.drop ") + joined(GrantCallIds));
}

void TestCallIntake::set_organization(const QString& Id) {
    contract_log().append(QStringLiteral("intake.set_organization ") + Id);
    OrganizationId = Id;
}

QStringList TestCallIntake::save_pending_changes() {
    contract_log().append(QStringLiteral("intake.save_pending_changes"));
    return NotSaved;
}

bool TestProposalMaker::open_new_from_grant_call(int GrantCallId) {
    contract_log().append(QStringLiteral("maker.open_new_from_grant_call ") + QString::number(GrantCallId));
    return IsOpening;
}

bool TestProposalMaker::open_saved_proposal(int ProposalId) {
    contract_log().append(QStringLiteral("maker.open_saved_proposal ") + QString::number(ProposalId));
    return IsOpening;
}

void TestProposalMaker::close_after_reset() {
    contract_log().append(QStringLiteral("maker.close_after_reset"));
}

void TestFunderFinder::set_organization(const QString& Id) {
    contract_log().append(QStringLiteral("finder.set_organization ") + Id);
    OrganizationId = Id;
}

void TestBudgetTemplates::refresh() {
    contract_log().append(QStringLiteral("budget.refresh"));
}

void MainWindowFixture::SetUp() {
    TempHomeTest::SetUp();
    _service = std::make_unique<MakerServiceStub>();
    _service->point_at(temp_home());
    MotionFactory::set_reduced_motion(true);
    register_image_resources();
    // A static local is set once per process, so the view model and window are registered by the
    // first test only.
    static const bool Registered = [] {
        register_main_viewmodel();
        register_main_window();
        return true;
    }();
    (void)Registered;
    // Again for each test: the screens' stores are bound to the database of this home.
    register_content_screens(AppContext::for_program());
    register_stand_in_funder_finder();
    contract_log().clear();
}

void MainWindowFixture::TearDown() {
    ConnectivityMonitor::instance()->stop();
    // A pointer turns null when its thread object is deleted, and one that was null from the start
    // passes at once. A check still alive after ten seconds fails the test.
    for (const QPointer<QThread>& Check : _checks) {
        // Never leave a check running once the stand-in and its address are gone.
        EXPECT_TRUE(QTest::qWaitFor([&] { return Check.isNull(); }, 10000));
    }
    AuthService::reset_instance_for_tests();
    _service.reset();
    TempHomeTest::TearDown();
}

std::unique_ptr<MainWindow> MainWindowFixture::make_window() {
    ViewWithViewModel Pair = create_view_with_viewmodel(QStringLiteral("MainWindow"));
    // Ownership leaves Pair here and is taken up again by the pointer returned below.
    auto* Window = dynamic_cast<MainWindow*>(Pair.View.release());
    if (Window == nullptr) {
        throw std::logic_error("MainWindow was not registered as the view");
    }
    // Kept as a QPointer, so a check that ends and is deleted before TearDown leaves no dangling
    // pointer.
    _checks.append(MainWindowProbe::update_check_thread(*Window));
    return std::unique_ptr<MainWindow>(Window);
}

void MainWindowFixture::use_contract_screens() {
    register_screen<TestDashboard>(QStringLiteral("Dashboard"));
    register_screen<TestCallIntake>(QStringLiteral("GrantCallIntake"));
    register_screen<TestProposalMaker>(QStringLiteral("ProposalMaker"));
    register_screen<TestFunderFinder>(QStringLiteral("FunderFinder"));
    register_screen<TestBudgetTemplates>(QStringLiteral("BudgetTemplates"));
}
