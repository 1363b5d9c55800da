// Work handed between the main window's screens: the target opens it first and the
// window switches only on success; the Call Intake row's count; the check before Start
// fresh and the clean-up after it. Stand-in screens take the real screens' keys.
#include <gtest/gtest.h>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <functional>
#include <stdexcept>

#include "desktop/registry/screen_factory.h"
#include "widgets/motion.h"

#include "tests/support/main_window_fixture.h"
#include "views/navigation_table.h"

namespace {

class HandoffTest : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        use_contract_screens();
        Window = make_window();
        Dashboard = static_cast<TestDashboard*>(MainWindowProbe::screen(*Window, DASHBOARD_PAGE_INDEX));
        Intake = static_cast<TestCallIntake*>(MainWindowProbe::screen(*Window, GRANT_CALL_INTAKE_PAGE_INDEX));
        Maker = static_cast<TestProposalMaker*>(MainWindowProbe::screen(*Window, PROPOSAL_MAKER_PAGE_INDEX));
        Finder = static_cast<TestFunderFinder*>(MainWindowProbe::screen(*Window, FUNDER_FINDER_PAGE_INDEX));
        // Drops whatever was logged while the window and its screens were being built, so a test
        // sees its own calls alone.
        contract_log().clear();
    }

    void TearDown() override {
        // Destroys the window while the fixture's set-up still stands; left to the member's
        // destructor, it would go only after the base TearDown had run.
        Window.reset();
        MainWindowFixture::TearDown();
    }

public:
    // This and the members below are public because the tables' lambdas reach them through a
    // HandoffTest reference, which a derived test class may not do with protected members.
    int page() const { return content_stack(*Window)->currentIndex(); }

    std::unique_ptr<MainWindow> Window;
    TestDashboard* Dashboard = nullptr;
    TestCallIntake* Intake = nullptr;
    TestProposalMaker* Maker = nullptr;
    TestFunderFinder* Finder = nullptr;
};

TEST_F(HandoffTest, TheWindowSwitchesOnlyWhenTheTargetOpensTheWork) {
    const struct {
        const char* Name;
        std::function<void(HandoffTest&)> Request;
        const char* Asked;
        int Page;
    } Flows[] = {
        {"use in proposal", [](HandoffTest& T) { emit T.Intake->UseInProposalRequested(7); },
         "maker.open_new_from_grant_call 7", PROPOSAL_MAKER_PAGE_INDEX},
        {"dashboard call", [](HandoffTest& T) { emit T.Dashboard->OpenGrantCallRequested(8); }, "intake.open 8",
         GRANT_CALL_INTAKE_PAGE_INDEX},
        {"dashboard proposal", [](HandoffTest& T) { emit T.Dashboard->OpenProposalRequested(9); },
         "maker.open_saved_proposal 9", PROPOSAL_MAKER_PAGE_INDEX},
    };
    for (const auto& Flow : Flows) {
        for (const bool IsOpening : {false, true}) {
            SCOPED_TRACE(std::string(Flow.Name) + (IsOpening ? " opens" : " refuses"));
            // Starts each run from a page that no flow leads to, so a refusal shows as staying
            // here and a success as a real switch.
            named<QPushButton>(*Window, "pushButtonBudgetTemplates")->setChecked(true);
            contract_log().clear();
            // Both possible targets get the same answer, which saves the table a column saying
            // which of them is asked.
            Maker->IsOpening = IsOpening;
            Intake->IsOpening = IsOpening;

            Flow.Request(*this);

            // The target is asked exactly once whether it opens or refuses; only the page differs.
            // For call 7 the log holds "maker.open_new_from_grant_call 7" both times, but a
            // refusal leaves Budget Templates showing.
            EXPECT_EQ(contract_log(), QStringList{QString::fromLatin1(Flow.Asked)});
            EXPECT_EQ(page(), IsOpening ? Flow.Page : BUDGET_TEMPLATES_PAGE_INDEX);
        }
    }
}

TEST_F(HandoffTest, RequestsWithoutWorkCheckTheirRow) {
    const struct {
        std::function<void(HandoffTest&)> Request;
        int Page;
    } Requests[] = {
        {[](HandoffTest& T) { emit T.Dashboard->OpenNewProposalRequested(); }, PROPOSAL_MAKER_PAGE_INDEX},
        {[](HandoffTest& T) { emit T.Dashboard->OpenNgoProfileRequested(); }, NGO_PROFILE_PAGE_INDEX},
        {[](HandoffTest& T) { emit T.Finder->OpenProfileRequested(); }, NGO_PROFILE_PAGE_INDEX},
        {[](HandoffTest& T) { emit T.Finder->OpenSettingsRequested(); }, SETTINGS_PAGE_INDEX},
    };
    for (const auto& Request : Requests) {
        SCOPED_TRACE(Request.Page);
        // Two rows in succession lead to the NGO profile; without going back first, the second
        // would pass on the page left by the one before.
        named<QPushButton>(*Window, "pushButtonBudgetTemplates")->setChecked(true);
        Request.Request(*this);
        EXPECT_EQ(page(), Request.Page);
    }
}

TEST_F(HandoffTest, AFundsCallOpensInIntakeAfterTheOrganisationIsAligned) {
    // With differing ids the window has to move Call Intake to org-b before call 12 is opened
    // there, and the log's order proves it.
    Finder->OrganizationId = QStringLiteral("org-b");
    Intake->OrganizationId = QStringLiteral("org-a");

    emit Finder->OpenCallIntakeRequested(12);
    EXPECT_EQ(contract_log(), (QStringList{"intake.set_organization org-b", "intake.open 12"}));
    EXPECT_EQ(page(), GRANT_CALL_INTAKE_PAGE_INDEX);

    // Already the same organisation: the strip is not reloaded.
    contract_log().clear();
    emit Finder->OpenCallIntakeRequested(13);
    EXPECT_EQ(contract_log(), QStringList{"intake.open 13"});
}

TEST_F(HandoffTest, NewDraftCallsGetTabsOnlyForTheSameOrganisation) {
    Finder->OrganizationId = QStringLiteral("org-b");
    Intake->OrganizationId = QStringLiteral("org-a");
    emit Finder->CallsEnsured({4, 5});
    EXPECT_TRUE(contract_log().isEmpty());

    // Once the ids match, calls 4 and 5 are ensured in the order given. The page stays on the
    // Dashboard, because new tabs alone do not take the user away from where they are.
    Intake->OrganizationId = QStringLiteral("org-b");
    emit Finder->CallsEnsured({4, 5});
    EXPECT_EQ(contract_log(), (QStringList{"intake.ensure 4", "intake.ensure 5"}));
    EXPECT_EQ(page(), DASHBOARD_PAGE_INDEX);
}

TEST_F(HandoffTest, StartFreshIsCheckedBeforeItRuns) {
    // Preflight is a callable that has to be set before the loop below can call it.
    ASSERT_TRUE(Finder->Preflight);
    // An empty Answer means nothing stands in the way. A running import is answered first: its row
    // also has an unsaved call, yet nothing is asked to save and the log stays empty. In the
    // second row the two names are joined with a comma inside the brackets.
    const struct {
        const char* Name;
        bool IsImporting;
        QStringList NotSaved;
        QString Answer;
        QStringList Asked;
    } Cases[] = {
        {"import running",
         true,
         {QStringLiteral("grant call \u201cA\u201d")},
         QStringLiteral("A proposal import is still running. Start fresh once it has finished."),
         {}},
        {"two unsaved tabs",
         false,
         {QStringLiteral("grant call \u201cWater\u201d"), QStringLiteral("grant call \u201cSchools\u201d")},
         QStringLiteral("Some Call Intake tabs could not be saved (grant call \u201cWater\u201d, grant call "
                        "\u201cSchools\u201d). Fix them or close them, then try again."),
         {QStringLiteral("intake.save_pending_changes")}},
        {"all saved", false, {}, QString(), {QStringLiteral("intake.save_pending_changes")}},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        contract_log().clear();
        Maker->IsImporting = Case.IsImporting;
        Intake->NotSaved = Case.NotSaved;
        EXPECT_EQ(Finder->Preflight(), Case.Answer);
        EXPECT_EQ(contract_log(), Case.Asked);
    }
}

TEST_F(HandoffTest, AfterStartFreshEveryScreenLetsGoInOrderEvenWhenTheDashboardFails) {
    Dashboard->IsRefreshFailing = true;

    // The failing refresh must not throw out of the emit. It still appears in the log, after the
    // tabs for calls 3 and 4 were dropped and the maker closed.
    EXPECT_NO_THROW(emit Finder->ResetCompleted({3, 4}, {}));

    EXPECT_EQ(contract_log(), (QStringList{"intake.drop 3,4", "maker.close_after_reset", "dashboard.refresh"}));
}

TEST_F(HandoffTest, TheCallIntakeRowCarriesTheTabCount) {
    // Zero and negative counts give the plain label. The visible text stops at 99+, so 100 shows
    // as "(99+)", while the accessible name keeps the exact number.
    const struct {
        int Count;
        const char* Label;
        const char* Accessible;
    } Cases[] = {{0, "Call Intake", "Call Intake"},
                 {-1, "Call Intake", "Call Intake"},
                 {1, "Call Intake (1)", "Call Intake, 1 open"},
                 {99, "Call Intake (99)", "Call Intake, 99 open"},
                 {100, "Call Intake (99+)", "Call Intake, 100 open"}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Count);
        // No tabs are added here: the row follows the number the signal carries.
        emit Intake->TabCountChanged(Case.Count);
        EXPECT_EQ(named<QPushButton>(*Window, "pushButtonCallIntake")->text(), QString::fromLatin1(Case.Label));
        EXPECT_EQ(named<QPushButton>(*Window, "pushButtonCallIntake")->accessibleName(),
                  QString::fromLatin1(Case.Accessible));
    }
}

class CountAtStartTest : public MainWindowFixture {};

TEST_F(CountAtStartTest, TheRowIsRightBeforeTheFirstChange) {
    // Two tabs open before the window exists; the stand-in adds them as it is made.
    register_screen(QStringLiteral("GrantCallIntake"), [] {
        auto Screen = std::make_unique<TestCallIntake>();
        Screen->Tabs->addTab(new QWidget, QStringLiteral("Water"));
        Screen->Tabs->addTab(new QWidget, QStringLiteral("Schools"));
        return std::unique_ptr<QWidget>(Screen.release());
    });
    // Not built at start: the count registered beside it stands for the strip.
    register_screen_count(QStringLiteral("GrantCallIntake"), [] { return 2; });
    // Built only after both registrations, since the row's first label is settled while the window
    // is being made.
    auto Window = make_window();
    auto* CallIntakeRow = named<QPushButton>(*Window, "pushButtonCallIntake");
    // built_screen() does not build a missing screen, so null here shows that the 2 came from the
    // registered count and not from the two tabs. The call to screen() further down does build it.
    EXPECT_EQ(MainWindowProbe::built_screen(*Window, GRANT_CALL_INTAKE_PAGE_INDEX), nullptr);
    EXPECT_EQ(CallIntakeRow->text(), QStringLiteral("Call Intake (2)"));
    EXPECT_EQ(CallIntakeRow->accessibleName(), QStringLiteral("Call Intake, 2 open"));
    // The tile took the label's text, count included, when it was styled.
    EXPECT_EQ(named<QToolButton>(*Window, "toolButton_4")->toolTip(), QStringLiteral("Call Intake (2)"));
    // Its first visit builds it, and from then on the strip's own count shows.
    emit static_cast<TestCallIntake*>(MainWindowProbe::screen(*Window, GRANT_CALL_INTAKE_PAGE_INDEX))
        ->TabCountChanged(3);
    EXPECT_EQ(CallIntakeRow->text(), QStringLiteral("Call Intake (3)"));
}

TEST_F(CountAtStartTest, AnUnreadableCountLeavesThePlainLabel) {
    // The return type is spelled out because a lambda that only throws would otherwise return
    // void. The exception must not stop the window from being built.
    register_screen_count(QStringLiteral("GrantCallIntake"), []() -> int { throw std::runtime_error("locked"); });
    auto Window = make_window();
    EXPECT_EQ(named<QPushButton>(*Window, "pushButtonCallIntake")->text(), QStringLiteral("Call Intake"));
}

TEST_F(CountAtStartTest, StandInScreensLeaveTheHandOffsUnwired) {
    // A screen that takes no part in the hand-offs stands in for Call Intake.
    register_screen(QStringLiteral("GrantCallIntake"), [] { return std::make_unique<QWidget>(); });
    auto Window = make_window();
    EXPECT_EQ(named<QPushButton>(*Window, "pushButtonCallIntake")->text(), QStringLiteral("Call Intake"));
    // The window must still navigate when one end of the hand-offs is a bare widget with none of
    // the signals.
    named<QPushButton>(*Window, "pushButtonFunderFinder")->setChecked(true);
    EXPECT_EQ(content_stack(*Window)->currentIndex(), FUNDER_FINDER_PAGE_INDEX);
}

TEST(TabCount, CeilingAndPlainDigits) {
    // The formatter itself does not hide zero or negative numbers: it gives "(0)" and "(-3)".
    // Leaving the count off in those cases is up to the row's label.
    EXPECT_EQ(format_tab_count(0), QStringLiteral("(0)"));
    EXPECT_EQ(format_tab_count(99), QStringLiteral("(99)"));
    EXPECT_EQ(format_tab_count(100), QStringLiteral("(99+)"));
    EXPECT_EQ(format_tab_count(12345), QStringLiteral("(99+)"));
    EXPECT_EQ(format_tab_count(-3), QStringLiteral("(-3)"));
}

}  // namespace
