// The Funders page inside the real window: the rail shows the organisation's calls, and
// "Add to Call Intake" opens the new draft in Call Intake, whose count grows.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "desktop/registry/screen_factory.h"
#include "screens/funder_finder/screen.h"
#include "storage/repositories/grant_call_repository.h"
#include "storage/repositories/ngo_profile_repository.h"
#include "tests/support/funder_finder_stand_ins.h"
#include "tests/support/main_window_fixture.h"
#include "views/navigation_table.h"
#include "widgets/motion.h"

namespace {

// Runs one fund from the finder's button to the stored call in a window built by the shared
// fixture. The profile is saved and the finder's factory registered before the window is made, so
// the finder starts with a known country and a fixed catalogue that needs no network. The click's
// result is then read from three places: the repository, Call Intake's tab strip and the text of
// its row in the rail.
class FundersInWindowTest : public MainWindowFixture {};

TEST_F(FundersInWindowTest, AddToCallIntakeOpensTheNewDraftInCallIntake) {
    NGOProfile Profile;
    Profile.NGOName = QStringLiteral("Asha Trust");
    Profile.Country = QStringLiteral("India");
    NGOProfileRepository().save(Profile);
    register_screen(QStringLiteral("FunderFinder"), [] {
        FunderFinderOptions Options = offline_funder_finder_options();
        Options.Catalog = india_catalog();
        return std::unique_ptr<QWidget>(new FunderFinderScreen(nullptr, Options));
    });
    const std::unique_ptr<MainWindow> Window = make_window();
    // The cast gives null if a different kind of screen sits at this index, and the asserts below
    // stop the test before such a pointer is used.
    auto* Finder = qobject_cast<FunderFinderScreen*>(MainWindowProbe::screen(*Window, FUNDER_FINDER_PAGE_INDEX));
    auto* Intake =
        qobject_cast<GrantCallIntakeScreenBase*>(MainWindowProbe::screen(*Window, GRANT_CALL_INTAKE_PAGE_INDEX));
    ASSERT_NE(Finder, nullptr);
    ASSERT_NE(Intake, nullptr);

    Window->show();
    named<QPushButton>(*Window, "pushButtonFunderFinder")->setChecked(true);
    EXPECT_EQ(Finder->findChild<QLabel*>(QStringLiteral("FundStatus"))->text(),
              "4 open funds for India, from your organisation profile.");
    // Tab count and label are read before the click, so the checks at the end measure the change
    // and need no fixed starting number.
    const int Tabs = Intake->tab_widget()->count();
    const QString Before = named<QPushButton>(*Window, "pushButtonCallIntake")->text();

    QPushButton* AddWater = nullptr;
    // A button must match on both fund and action; one without these properties yields empty
    // strings and is passed over.
    for (QPushButton* Button : Finder->findChildren<QPushButton*>()) {
        if (Button->property("FunderId").toString() == QStringLiteral("in-water") &&
            Button->property("FunderAction").toString() == QStringLiteral("intake")) {
            AddWater = Button;
        }
    }
    ASSERT_NE(AddWater, nullptr);
    AddWater->click();
    // The page change may come after click() returns, so this runs the event loop until it does,
    // for up to ten seconds.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return content_stack(*Window)->currentIndex() == GRANT_CALL_INTAKE_PAGE_INDEX; }, 10000));
    const QList<GrantCall> Calls = GrantCallRepository().list_by_organization();
    // Stops here on an empty list, since first() needs at least one element.
    ASSERT_EQ(Calls.size(), 1);
    EXPECT_EQ(Calls.first().Title, "Water Fund");
    EXPECT_EQ(Intake->tab_widget()->count(), Tabs + 1);
    EXPECT_EQ(Intake->tab_widget()->tabText(Intake->tab_widget()->currentIndex()), "Water Fund");
    EXPECT_NE(named<QPushButton>(*Window, "pushButtonCallIntake")->text(), Before);
}

}  // namespace
