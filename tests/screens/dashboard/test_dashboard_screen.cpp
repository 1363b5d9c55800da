// The landing screen on a seeded database: what it shows once built, the hero's two lists
// as config.json chooses them, the tiles that change the scope (and the tile that runs a
// refresh from its own press), the scope that moves when its organisation goes, the
// requests it sends for the window to navigate, and when it reads the store again.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocumentFragment>
#include <QVBoxLayout>
#include <memory>
#include <optional>

#include "desktop/registry/screen_factory.h"
#include "platform/config.h"
#include "screens/dashboard/cards.h"
#include "screens/dashboard/screen.h"
#include "storage/repositories/grant_call_repository.h"
#include "storage/repositories/ngo_profile_repository.h"
#include "tests/support/dashboard_cards_probe.h"
#include "tests/support/dashboard_screen_probe.h"
#include "tests/support/dashboard_seed.h"
#include "tests/support/pinned_clock.h"
#include "tests/support/temp_home.h"
#include "widgets/motion.h"

namespace {

// Runs a DashboardScreen against a database in a temporary home and checks its labels, tiles, rows
// and signals through two probe classes that reach its inner widgets. The fixture owns the one
// screen and the pinned clock, and its helpers read that screen. The usual order is to seed (or
// just pin the clock), then make_screen, then act, because the screen gathers its data as it is
// built and later changes stay unseen until another gather. Tests use this: they write a call
// straight to the store and count the deadlines to learn whether a gather ran. TODAY is the fixed
// day that the seed, the clock and the added calls share.
const QDate TODAY(2026, 3, 4);

// Lets a test put the screen back in the state before its first refresh completed.
class UnrefreshedDashboard : public DashboardScreen {
public:
    using DashboardScreen::DashboardScreen;
    // A show that finds this flag false reads nothing from the store. A completed refresh() sets
    // it again.
    void forget_first_refresh() { _has_refreshed = false; }
};

// Holds one screen at a time. tile_ids and hero_rows dereference _screen without a check, so
// make_screen has to come first. A test that builds its screen by another route must use the
// probes directly.
class DashboardScreenTest : public TempHomeTest {
protected:
    void SetUp() override {
        TempHomeTest::SetUp();
        // A static setting that outlives the fixture, so TearDown takes the override back with
        // nullopt. Otherwise it would carry over into the next test in the same process.
        MotionFactory::set_reduced_motion(true);
    }
    void TearDown() override {
        // The screen goes first, while the clock and the home it reads from still exist. Left to
        // the member destructors, it would die after TempHomeTest::TearDown had run.
        _screen.reset();
        _clock.reset();
        MotionFactory::set_reduced_motion(std::nullopt);
        TempHomeTest::TearDown();
    }

    // The seed, then the clock pinned at noon of its day (the seed pins its own while saving).
    DashboardSeed seed() {
        const DashboardSeed Seed = seed_dashboard(TODAY);
        pin_clock();
        return Seed;
    }
    // emplace destroys a clock pinned earlier before it makes the new one, so pinning twice in a
    // test leaves one pin. Noon stays twelve hours away from either change of date.
    void pin_clock() { _clock.emplace(QDateTime(TODAY, QTime(12, 0))); }

    UnrefreshedDashboard* make_screen() {
        // The fixture keeps ownership. The returned pointer is good until the next make_screen or
        // reset of _screen.
        _screen = std::make_unique<UnrefreshedDashboard>();
        _screen->resize(1280, 800);
        _screen->show();
        // Lets the pending show and layout events run, so sizes and visibility are settled when
        // the caller looks.
        QApplication::processEvents();
        return _screen.get();
    }

    static void set_hero(const QString& Choice) {
        // Loads before saving, so the other settings in the file stay as they were. Nothing tells
        // the screen: hero_kind() sees the new value at once, the card at its next refresh.
        AppConfig Config = AppConfig::load();
        Config.dashboard_hero = Choice;
        Config.save();
    }

    static qint64 add_call(const QString& Organization, const QString& Title) {
        GrantCall Call;
        Call.OrganizationId = Organization;
        Call.Title = Title;
        // Twenty days on is 24 March 2026, so the call counts as open under the pinned clock.
        Call.Deadline = TODAY.addDays(20);
        return GrantCallRepository().save(Call);
    }

    QStringList tile_ids() const {
        QStringList Ids;
        // A selected tile gets a trailing star, so one comparison checks order and selection
        // together: "default*", "north", "__all__" means three tiles with the first one selected.
        for (const OrganizationTile* Tile : DashboardScreenProbe::organization_tiles(*_screen)) {
            Ids.append(DashboardCardsProbe::organization_id(*Tile) +
                       (DashboardCardsProbe::is_selected(*Tile) ? QStringLiteral("*") : QString()));
        }
        return Ids;
    }

    QList<QWidget*> hero_rows() const {
        QList<QWidget*> Rows;
        // Walks the layout rather than the child list, which gives the rows in the order shown. An
        // item without a widget, such as a stretch, would enter the list as null.
        for (int Index = 0; Index < DashboardCardsProbe::rows_host(*DashboardScreenProbe::hero_card(*_screen))->count();
             ++Index) {
            Rows.append(
                DashboardCardsProbe::rows_host(*DashboardScreenProbe::hero_card(*_screen))->itemAt(Index)->widget());
        }
        return Rows;
    }

    // Empty until seed() or pin_clock() fills it. Declared before _screen, so the screen is
    // destroyed first even without TearDown.
    std::optional<PinnedClock> _clock;
    std::unique_ptr<UnrefreshedDashboard> _screen;
};

}  // namespace

TEST_F(DashboardScreenTest, BuiltByTheFactoryAndFilledByOneGather) {
    seed();
    // The factory looks screens up by name, so the registration has to come before create().
    register_screen<DashboardScreen>(QStringLiteral("Dashboard"));
    std::unique_ptr<QWidget> Made = ScreenFactory::create(QStringLiteral("Dashboard"));
    auto* Screen = qobject_cast<DashboardScreen*>(Made.get());
    ASSERT_NE(Screen, nullptr);
    // Nothing here calls refresh() or shows the widget, so the metrics must come from the gather
    // made during creation.
    ASSERT_TRUE(DashboardScreenProbe::metrics(*Screen).has_value());

    EXPECT_EQ(DashboardScreenProbe::title_label(*Screen)->text(), QStringLiteral("Dashboard"));
    EXPECT_EQ(DashboardScreenProbe::refresh_button(*Screen)->text(), QStringLiteral("Refresh"));
    EXPECT_EQ(DashboardScreenProbe::refresh_button(*Screen)->toolTip(),
              QStringLiteral("Re-read proposals, calls and documents from disk"));
    // Closed calls count towards what was requested, not towards the open calls.
    EXPECT_EQ(DashboardScreenProbe::subtitle_label(*Screen)->text(),
              QStringLiteral("Asha Trust \u00B7 4 open calls \u00B7 USD 101,000 requested \u00B7 EUR 5,000 requested"));
    EXPECT_EQ(Screen->current_organization_id(), QStringLiteral("default"));

    // The aggregate last; the default organisation selected, with less room for its name.
    const QList<OrganizationTile*> Tiles = DashboardScreenProbe::organization_tiles(*Screen);
    // An assertion that stops the test, because the lines below index tiles 0 to 2.
    ASSERT_EQ(Tiles.size(), 3);
    EXPECT_EQ(DashboardCardsProbe::organization_id(*Tiles[2]), AGGREGATE_ORGANIZATION_ID);
    const struct {
        const char* Name;
        bool IsSelected;
    } Expected[] = {{"Asha Trust", true}, {"North Trust", false}, {"All organisations", false}};
    EXPECT_LT(Tiles[0]->name_room(), Tiles[1]->name_room());
    EXPECT_EQ(Tiles[1]->name_room(), Tiles[2]->name_room());
    for (int Index = 0; Index < 3; ++Index) {
        SCOPED_TRACE(Index);
        EXPECT_EQ(DashboardCardsProbe::is_selected(*Tiles[Index]), Expected[Index].IsSelected);
        // The tile shows the organisation's name (each fits its room whole).
        ASSERT_NE(DashboardCardsProbe::name_label(*Tiles[Index]), nullptr);
        EXPECT_EQ(DashboardCardsProbe::name_label(*Tiles[Index])->text(), QString::fromUtf8(Expected[Index].Name));
        // The screen is never shown in this test, so isVisible() would be false throughout.
        // isVisibleTo asks whether the label would appear once its tile does.
        EXPECT_TRUE(DashboardCardsProbe::name_label(*Tiles[Index])->isVisibleTo(Tiles[Index]));
        // The tooltip is HTML. Turning it into plain text compares the name alone, whatever markup
        // or escaping surrounds it.
        EXPECT_EQ(
            QTextDocumentFragment::fromHtml(DashboardCardsProbe::name_label(*Tiles[Index])->toolTip()).toPlainText(),
            QString::fromUtf8(Expected[Index].Name));
        // Compares two booleans, so the test also fails when an unselected tile announces itself
        // as selected.
        EXPECT_EQ(Tiles[Index]->accessibleName().endsWith(QStringLiteral(", selected")), Expected[Index].IsSelected);
    }
    EXPECT_FALSE(DashboardScreenProbe::tile_strip(*Screen)->isHidden());
}

TEST_F(DashboardScreenTest, HeroFollowsTheSettingAtEachRefresh) {
    seed();
    DashboardScreen* Screen = make_screen();
    // No setting has been written yet, so this is the default choice.
    EXPECT_EQ(DashboardScreenProbe::hero_kind(), HERO_DEADLINES);
    EXPECT_EQ(DashboardCardsProbe::eyebrow(*DashboardScreenProbe::hero_card(*Screen))->text(),
              QStringLiteral("Closing soon"));
    EXPECT_EQ(DashboardCardsProbe::title(*DashboardScreenProbe::hero_card(*Screen))->text(),
              QStringLiteral("Tata Trusts \u2014 closes today (") + format_deadline_date(TODAY) + QStringLiteral(")"))
        << "the date is not told as closing a second time";
    ASSERT_EQ(hero_rows().size(), 4) << "every open call";
    EXPECT_TRUE(hero_rows()[1]->accessibleName().startsWith(QStringLiteral("Tata Trusts, Clinic upgrade, ")));

    set_hero(QStringLiteral("resume"));
    // set_hero changed the file alone. The click makes the card read the setting again.
    DashboardScreenProbe::refresh_button(*Screen)->click();
    EXPECT_EQ(DashboardCardsProbe::eyebrow(*DashboardScreenProbe::hero_card(*Screen))->text(),
              QStringLiteral("Continue where you left off"));
    EXPECT_EQ(DashboardCardsProbe::title(*DashboardScreenProbe::hero_card(*Screen))->text(),
              QStringLiteral("Proposal 7"));
    ASSERT_EQ(hero_rows().size(), RECENT_PROPOSAL_COUNT) << "the same rows as the recent proposals";

    // Anything else, a capital letter included, gives the deadlines.
    for (const char* Other : {"Resume", "", "calendar"}) {
        // hero_kind() is asked without a refresh, so the card on screen still shows the "resume"
        // list during this loop. The refresh after it then has a real change to show.
        set_hero(QString::fromUtf8(Other));
        EXPECT_EQ(DashboardScreenProbe::hero_kind(), HERO_DEADLINES) << Other;
    }
    Screen->refresh();
    EXPECT_EQ(DashboardCardsProbe::eyebrow(*DashboardScreenProbe::hero_card(*Screen))->text(),
              QStringLiteral("Closing soon"));
}

TEST_F(DashboardScreenTest, AFreshDatabaseShowsEveryEmptyState) {
    // The clock without the seed: the store holds no profile, call or proposal.
    pin_clock();
    DashboardScreen* Screen = make_screen();
    EXPECT_TRUE(DashboardScreenProbe::tile_strip(*Screen)->isHidden());
    EXPECT_EQ(Screen->current_organization_id(), QStringLiteral("default"));
    EXPECT_EQ(DashboardScreenProbe::subtitle_label(*Screen)->text(),
              QStringLiteral("Your organisation \u00B7 0 open calls"));
    EXPECT_EQ(DashboardCardsProbe::title(*DashboardScreenProbe::hero_card(*Screen))->text(),
              QStringLiteral("No open calls"));
    // With no proposals, the first item of this layout is a message label instead of a row. The
    // cast gives null for any other widget, and the assertion stops before it is used.
    auto* Recent = qobject_cast<QLabel*>(
        DashboardCardsProbe::rows(*DashboardScreenProbe::recent_proposals_card(*Screen))->itemAt(0)->widget());
    ASSERT_NE(Recent, nullptr);
    EXPECT_EQ(Recent->text(), QStringLiteral("Nothing yet \u2014 your first proposal will appear here."));
    set_hero(QStringLiteral("resume"));
    Screen->refresh();
    EXPECT_EQ(DashboardCardsProbe::title(*DashboardScreenProbe::hero_card(*Screen))->text(),
              QStringLiteral("Nothing in progress"));
}

TEST_F(DashboardScreenTest, SubtitleCountsAndShowsTwoCurrenciesAtMost) {
    DashboardMetrics Metrics;
    Metrics.OrganizationName = QStringLiteral("Green Valley Trust");
    // A default row will do, since the subtitle uses just the number of deadlines: one gives "1
    // open call", two give "2 open calls".
    Metrics.Deadlines = {DeadlineRow()};
    // The third currency, INR, is dropped. Halves go to the even neighbour: 567.5 becomes 568,
    // while 2.5 below becomes 2.
    Metrics.Pipeline = {
        {QStringLiteral("USD"), 1500000.0, 2}, {QStringLiteral("EUR"), 567.5, 1}, {QStringLiteral("INR"), 2.5, 1}};
    EXPECT_EQ(DashboardScreenProbe::subtitle_for(Metrics),
              QStringLiteral("Green Valley Trust \u00B7 1 open call \u00B7 USD 1,500,000 requested \u00B7 EUR 568 "
                             "requested"));
    // Without a name the subtitle starts at the call count, with no separator left in front.
    Metrics.OrganizationName.clear();
    Metrics.Deadlines.append(DeadlineRow());
    Metrics.Pipeline = {{QStringLiteral("INR"), 2.5, 1}};
    EXPECT_EQ(DashboardScreenProbe::subtitle_for(Metrics), QStringLiteral("2 open calls \u00B7 INR 2 requested"));
}

TEST_F(DashboardScreenTest, RowsAndCardsAskTheWindowToOpenThings) {
    const DashboardSeed Seed = seed();
    DashboardScreen* Screen = make_screen();
    // A spy records only what is emitted after it is made, so all four come before the first
    // press.
    QSignalSpy Calls(Screen, &DashboardScreen::OpenGrantCallRequested);
    QSignalSpy Proposals(Screen, &DashboardScreen::OpenProposalRequested);
    QSignalSpy NewProposal(Screen, &DashboardScreen::OpenNewProposalRequested);
    QSignalSpy Profile(Screen, &DashboardScreen::OpenNgoProfileRequested);

    // "School meals" closes first; the third row is "Water for villages".
    QTest::mousePress(hero_rows()[0], Qt::RightButton);
    QTest::mousePress(hero_rows()[2], Qt::LeftButton);
    ASSERT_EQ(Calls.size(), 2);
    // The ids stand in the seed's own order, not in order of deadline: the first row on screen is
    // CallIds[1] and the third is CallIds[0].
    EXPECT_EQ(Calls[0].first().toLongLong(), Seed.CallIds[1]);
    EXPECT_EQ(Calls[1].first().toLongLong(), Seed.CallIds[0]);

    // Item 1 of this card's layout is the newest proposal, so the rows do not start at item 0. In
    // the hero's own list below, index 1 is the second newest.
    QTest::mousePress(
        DashboardCardsProbe::rows(*DashboardScreenProbe::recent_proposals_card(*Screen))->itemAt(1)->widget(),
        Qt::RightButton);
    set_hero(QStringLiteral("resume"));
    Screen->refresh();
    QTest::mousePress(hero_rows()[1], Qt::LeftButton);
    ASSERT_EQ(Proposals.size(), 2);
    EXPECT_EQ(Proposals[0].first().toLongLong(), Seed.ProposalIds[6]) << "the newest proposal";
    EXPECT_EQ(Proposals[1].first().toLongLong(), Seed.ProposalIds[5]);

    DashboardScreenProbe::on_hero_row_activated(*Screen, QStringLiteral("Call"), 12);
    EXPECT_EQ(Calls.size(), 2) << "row kinds are compared exactly";

    // These are ordinary buttons, which fire on release, hence a whole click. The first asks for a
    // new proposal and the other two both ask for the profile, which gives the counts 1 and 2.
    QTest::mouseClick(DashboardCardsProbe::action_button(*DashboardScreenProbe::recent_proposals_card(*Screen)),
                      Qt::LeftButton);
    QTest::mouseClick(DashboardCardsProbe::action_button(*DashboardScreenProbe::completeness_card(*Screen)),
                      Qt::LeftButton);
    QTest::mouseClick(DashboardCardsProbe::action_button(*DashboardScreenProbe::compliance_card(*Screen)),
                      Qt::LeftButton);
    EXPECT_EQ(NewProposal.size(), 1);
    EXPECT_EQ(Profile.size(), 2);
}

TEST_F(DashboardScreenTest, ATileChangesTheScopeFromItsOwnPress) {
    const DashboardSeed Seed = seed();
    DashboardScreen* Screen = make_screen();

    // The selected tile starts no gather: a call added meanwhile does not show.
    add_call(Seed.FirstOrganizationId, QStringLiteral("Late call"));
    QTest::mousePress(DashboardScreenProbe::organization_tiles(*Screen)[0], Qt::RightButton);
    EXPECT_EQ(DashboardScreenProbe::metrics(*Screen)->Deadlines.size(), 4);
    EXPECT_EQ(tile_ids(), (QStringList{"default*", "north", "__all__"}));

    // Another tile re-gathers from inside its own press, which takes that very tile out
    // of the strip: it stays alive until the press has returned.
    QPointer<OrganizationTile> North = DashboardScreenProbe::organization_tiles(*Screen)[1];
    QTest::mousePress(North, Qt::RightButton);
    ASSERT_FALSE(North.isNull());
    EXPECT_EQ(North->parent(), nullptr);
    // A deferred deletion waits for its event. No event loop runs here, so the test delivers that
    // event by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(North.isNull());
    EXPECT_EQ(Screen->current_organization_id(), QStringLiteral("north"));
    EXPECT_EQ(tile_ids(), (QStringList{"default", "north*", "__all__"}));
    EXPECT_EQ(DashboardScreenProbe::subtitle_label(*Screen)->text(),
              QStringLiteral("North Trust \u00B7 1 open call \u00B7 usd 2,500 requested"));

    // The strip was rebuilt by the last press, so the tile is fetched again instead of being kept
    // from before.
    QTest::mousePress(DashboardScreenProbe::organization_tiles(*Screen)[2], Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Screen->current_organization_id(), AGGREGATE_ORGANIZATION_ID);
    // Four seeded calls of the first organisation, one of the north one and the late call make
    // six.
    EXPECT_EQ(DashboardScreenProbe::metrics(*Screen)->Deadlines.size(), 6)
        << "both organisations' calls, the late one included";
}

TEST_F(DashboardScreenTest, TheScopeMovesWhenItsOrganisationGoes) {
    // In the first case the selected organisation itself is deleted. In the second the aggregate
    // is selected, and deleting one of two organisations leaves nothing to aggregate, so the scope
    // falls to the one that remains.
    const struct {
        const char* Selected;
        const char* Deleted;
        const char* DeletedName;
        const char* Remaining;
    } Cases[] = {
        {"north", "north", "North Trust", "default"},
        {"__all__", "default", "Asha Trust", "north"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Selected);
        // A home for each case, so the second starts from a complete seed and not from what the
        // first deletion left.
        TemporaryHome Home;
        seed();
        DashboardScreen* Screen = make_screen();
        DashboardScreenProbe::on_organization_selected(*Screen, QString::fromUtf8(Case.Selected));
        ASSERT_EQ(Screen->current_organization_id(), QString::fromUtf8(Case.Selected));
        ASSERT_TRUE(NGOProfileRepository().delete_profile(QString::fromUtf8(Case.Deleted),
                                                          QString::fromUtf8(Case.DeletedName)));
        // The deletion went straight to the store, so the screen learns of it here.
        Screen->refresh();
        // One organisation left: its tile alone, selected, and no aggregate tile.
        EXPECT_EQ(tile_ids(), QStringList{QString::fromUtf8(Case.Remaining) + QStringLiteral("*")});
        EXPECT_EQ(Screen->current_organization_id(), QString::fromUtf8(Case.Remaining));
        // The scope and the gathered figures must agree: the same refresh that moves the scope
        // also gathers for the new one.
        EXPECT_EQ(DashboardScreenProbe::metrics(*Screen)->OrganizationId, QString::fromUtf8(Case.Remaining));
        // Destroyed before Home goes out of scope at the end of the loop body, while its database
        // still exists.
        _screen.reset();
    }
}

TEST_F(DashboardScreenTest, AShowReadsAgainOnlyAfterTheFirstRefresh) {
    const DashboardSeed Seed = seed();
    UnrefreshedDashboard* Screen = make_screen();
    Screen->hide();
    add_call(Seed.FirstOrganizationId, QStringLiteral("Late call"));
    // make_screen has already refreshed once, so the flag must be cleared for the next show to
    // count as an early one.
    Screen->forget_first_refresh();
    Screen->show();
    EXPECT_EQ(DashboardScreenProbe::metrics(*Screen)->Deadlines.size(), 4)
        << "no gather before a first refresh has completed";

    // Picks up the late call, making five, and sets the flag again. The show below then finds the
    // sixth by itself.
    Screen->refresh();
    add_call(Seed.FirstOrganizationId, QStringLiteral("Later call"));
    Screen->hide();
    Screen->show();
    EXPECT_EQ(DashboardScreenProbe::metrics(*Screen)->Deadlines.size(), 6);
}

// Beside the folded rail of a window at 150 % on a 1366x768 screen the screen is some 830 px
// wide: every label shows its whole text, a title that does not fit on its line wraps, and a
// wrapped detail gets the height of its lines.
TEST_F(DashboardScreenTest, EveryLabelShowsWholeInANarrowWindow) {
    pin_clock();
    DashboardScreen* Screen = make_screen();
    // The narrow width, then the width the other tests use.
    for (const int Width : {830, 1280}) {
        SCOPED_TRACE(Width);
        _screen->resize(Width, 460);
        QApplication::processEvents();
        for (const QLabel* Label : Screen->findChildren<QLabel*>()) {
            // Hidden labels may hold sizes from no layout at all, and empty ones have no text to
            // cut off.
            if (!Label->isVisible() || Label->text().isEmpty() || Label->textFormat() == Qt::RichText) {
                continue;
            }
            const QString Text = Label->text();
            if (Label->wordWrap()) {
                // A wrapped label is measured by height: the lines its text needs at the width it
                // really got. An unwrapped one needs the width of its single line.
                EXPECT_GE(Label->height(), Label->heightForWidth(Label->width())) << Text.toStdString();
            } else {
                EXPECT_GE(Label->width(), Label->sizeHint().width()) << Text.toStdString();
            }
        }
    }
}
