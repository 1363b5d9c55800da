// The refresh pass and its background readers: the location lookup, the listing read, the
// notes about it, and results that arrive too late.
#include <QComboBox>
#include <QDateTime>

#include "platform/app_paths.h"

#include "tests/screens/funder_finder/funder_finder_test.h"
#include "tests/support/fund_listing_fixtures.h"

namespace {

using FunderFinderRefresh = FunderFinderTest;

const QString LISTING_URL = QStringLiteral("https://listings.example.org/feed");
const QString OTHER_URL = QStringLiteral("https://other.example.org/feed");

// Sets the name and one address and leaves the other fields at their defaults. The name matters
// beyond display, because saved rows are matched to their listing by SourceName.
FeedSource listing(const QString& Name, const QString& Url) {
    FeedSource Source;
    Source.Name = Name;
    Source.Urls = {Url};
    return Source;
}

// The Kenyan calls a listing on Url offers today.
FetchedPage feed_page(const QString& Url, int Count) {
    return {Url, QStringLiteral("application/rss+xml"),
            rss_feed(numbered_feed_items(Count, Url.section(QLatin1Char('/'), 0, 2), QDate::currentDate()))};
}

// Builds a Kenyan call as an earlier read would have left it. Source must equal the name of a
// configured listing for a later read to replace the row or keep it on that listing's behalf.
FundCall saved_row(const QString& Id, const QString& Source) {
    FundCall Fund = fund_row(Id, QStringLiteral("Saved ") + Id, {QStringLiteral("KE")});
    Fund.SourceName = Source;
    return Fund;
}

// Covers the whole life of one lookup: shown as running, not started twice, normalised, and then
// remembered. The region is only a default here, which is what makes the screen ask for the
// location; tests that set it as "user" go straight to the listings.
TEST_F(FunderFinderRefresh, TheLocationIsAskedOnceAndItsAnswerNamesTheCountry) {
    Region = {QStringLiteral("US"), QStringLiteral("default")};
    // The gate numbers its callers from zero and holds them until release() is given their number,
    // so the test can look at the screen while the lookup is still running. It is shared by value
    // with the lambda, because a worker may outlive the test's own reference.
    auto Gate = std::make_shared<NumberedGate>();
    // The leading blank and the lower case are deliberate: " ke" has to come out as "KE" below, so
    // the screen must trim and upper-case the answer before it uses it.
    Options.DetectTerritory = [Gate] {
        Gate->enter();
        return std::optional<QString>(QStringLiteral(" ke"));
    };
    show_screen();
    EXPECT_EQ(status_text(*Screen), "Checking this computer's location\u2026");
    EXPECT_FALSE(find_again_button(*Screen)->isEnabled());
    EXPECT_FALSE(start_fresh_button(*Screen)->isEnabled());
    EXPECT_TRUE(FunderFinderProbe::is_busy(*Screen));
    // A second show while the lookup runs starts nothing new.
    FunderFinderProbe::refresh(*Screen);
    EXPECT_EQ(FunderFinderProbe::live_threads(*Screen).size(), 1);
    EXPECT_EQ(status_text(*Screen), "Checking this computer's location\u2026");

    Gate->release(0);
    // qWaitFor keeps the event loop turning, which lets the worker's result reach the screen. The
    // ten seconds are an upper limit, and the wait ends as soon as the condition holds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !FunderFinderProbe::is_busy(*Screen); }, 10000));
    EXPECT_EQ(FunderFinderProbe::detected_territory(*Screen), "KE");
    EXPECT_EQ(status_text(*Screen), "2 open funds for Kenya, from this computer's location.");
    // Kenya's funds are listed although the region says US, so a location that was found takes
    // precedence over a default region.
    EXPECT_EQ(card_ids(), (QStringList{"world-arts", "ke-farms"}));
    EXPECT_TRUE(start_fresh_button(*Screen)->isEnabled());
    FunderFinderProbe::refresh(*Screen);
    // The count is still one after the extra refresh, since a finished lookup is kept and not
    // repeated.
    EXPECT_EQ(Gate->entered(), 1);
}

// An empty optional is how a lookup reports failure. The region in Settings then names the
// country, and the status says so in a second sentence.
TEST_F(FunderFinderRefresh, AFailedLookupFallsBackToSettingsAndFindAgainAsksAgain) {
    Region = {QStringLiteral("KE"), QStringLiteral("default")};
    // Atomic because the lookup adds to it on a worker thread while the test reads it on its own.
    auto Asked = std::make_shared<std::atomic<int>>(0);
    Options.DetectTerritory = [Asked] {
        ++*Asked;
        return std::optional<QString>();
    };
    show_screen();
    ASSERT_TRUE(QTest::qWaitFor([&] { return FunderFinderProbe::has_finished_detection(*Screen); }, 10000));
    EXPECT_EQ(status_text(*Screen),
              "2 open funds for Kenya, from Settings. This computer's location could not be read, so the region in "
              "Settings was used.");
    FunderFinderProbe::find_again(*Screen);
    // This wait means something only because Find again clears the finished flag. Were the flag
    // left set, the wait could pass at once and the count below might be read before the second
    // lookup had run.
    ASSERT_TRUE(QTest::qWaitFor([&] { return FunderFinderProbe::has_finished_detection(*Screen); }, 10000));
    EXPECT_EQ(Asked->load(), 2);
}

// Two lookups overlap and the older one ends first. Its answer must neither be taken as the
// country nor end the busy state, which belongs to the newer lookup.
TEST_F(FunderFinderRefresh, ALookupOvertakenByFindAgainIsDroppedForTheNewAnswer) {
    Region = {QStringLiteral("US"), QStringLiteral("default")};
    auto Gate = std::make_shared<NumberedGate>();
    // The first lookup would name India; the one Find again starts names Kenya.
    Options.DetectTerritory = [Gate] {
        // enter() returns the caller's number, so caller 0 answers India and any later caller
        // answers Kenya.
        return std::optional<QString>(Gate->enter() == 0 ? QStringLiteral("IN") : QStringLiteral("KE"));
    };
    show_screen();
    // Waiting for the first arrival before asking again fixes the numbering. Otherwise the second
    // lookup might enter first and receive India as its answer.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Gate->entered() == 1; }, 10000));
    FunderFinderProbe::find_again(*Screen);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Gate->entered() == 2; }, 10000));

    Gate->release(0);
    // One live thread left means that the first worker has ended and its answer has been dealt
    // with, so the checks that follow show it was dropped and not merely late.
    ASSERT_TRUE(QTest::qWaitFor([&] { return FunderFinderProbe::live_threads(*Screen).size() == 1; }, 10000));
    EXPECT_FALSE(FunderFinderProbe::has_finished_detection(*Screen));
    EXPECT_TRUE(FunderFinderProbe::is_busy(*Screen));
    EXPECT_EQ(status_text(*Screen), "Checking this computer's location\u2026");

    Gate->release(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !FunderFinderProbe::is_busy(*Screen); }, 10000));
    EXPECT_EQ(FunderFinderProbe::detected_territory(*Screen), "KE");
    EXPECT_EQ(status_text(*Screen), "2 open funds for Kenya, from this computer's location.");
}

// A profile country that cannot be matched to a known one stops the pass with advice; it does not
// fall through to Settings or to the location. The name is trimmed before it is shown, so "
// Atlantis  " appears as "Atlantis".
TEST_F(FunderFinderRefresh, AnUnknownProfileCountryAsksForAnotherAndReadsNoListing) {
    save_profile_country(QStringLiteral("  Atlantis  "));
    // A listing is configured on purpose. Without one, the missing read would prove nothing about
    // the unknown country.
    Options.FeedSources = QList<FeedSource>{listing(QStringLiteral("Weekly"), LISTING_URL)};
    show_screen();
    EXPECT_EQ(FunderFinderProbe::profile_country(*Screen), "Atlantis");
    EXPECT_EQ(status_text(*Screen),
              "No funds are listed for Atlantis. Use a country name Tallowmere recognises, such as India or Kenya, "
              "on the Profile screen.");
    EXPECT_TRUE(open_profile_button(*Screen)->isVisibleTo(Screen.get()));
    EXPECT_TRUE(open_settings_button(*Screen)->isVisibleTo(Screen.get()));
    EXPECT_FALSE(FunderFinderProbe::has_tried_feed(*Screen));
    EXPECT_TRUE(FunderFinderProbe::live_threads(*Screen).isEmpty());
}

// Three reads are started and none may save anything: read 0 is overtaken by Find again, read 1
// fails as offline, and read 2 is overtaken by a change of organisation. The gate releases them in
// the order 1, 0, 2, so that a stale result arrives after a newer one.
TEST_F(FunderFinderRefresh, FindAgainAndAnOrganisationChangeDropAReadInFlight) {
    Region = {QStringLiteral("KE"), QStringLiteral("user")};
    Options.FeedSources = QList<FeedSource>{listing(QStringLiteral("Weekly"), LISTING_URL)};
    auto Gate = std::make_shared<NumberedGate>();
    // The first and third reads would find calls; the second finds the computer offline.
    Options.FetchPage = [Gate](const QString& Url) -> FetchedPage {
        // Caller 1 is the second read, as the numbers start at zero. The error text "offline" is
        // what leads to the offline wording expected below, where "unreadable" gives another
        // sentence.
        if (Gate->enter() == 1) {
            throw FundPageError(QStringLiteral("offline"));
        }
        return feed_page(Url, 2);
    };
    show_screen();
    EXPECT_EQ(status_text(*Screen), "2 open funds for Kenya, from Settings. Looking for more open funds online\u2026");
    EXPECT_FALSE(find_again_button(*Screen)->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return Gate->entered() == 1; }, 10000));
    // The button is disabled while a read runs, so the probe starts the new pass itself. The old
    // worker is not stopped: two threads are alive until the gate lets them go, and only the
    // result of the newer one counts.
    FunderFinderProbe::find_again(*Screen);
    ASSERT_EQ(FunderFinderProbe::live_threads(*Screen).size(), 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Gate->entered() == 2; }, 10000));

    Gate->release(1);
    // Loading ends here although read 0 is still held at the gate, so the flag follows the current
    // read and not the number of live threads.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !FunderFinderProbe::is_loading_feed(*Screen); }, 10000));
    const QString Offline = QStringLiteral(
        "2 open funds for Kenya, from Settings. This computer is offline, so only the funds that ship with Tallowmere "
        "are listed.");
    EXPECT_EQ(status_text(*Screen), Offline);
    Gate->release(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return FunderFinderProbe::live_threads(*Screen).isEmpty(); }, 10000));
    // The second value of load() is the time of saving. Having none shows that the late read 0,
    // which did find calls, wrote nothing to the cache.
    EXPECT_FALSE(FundFeedCache(cache_dir()).load().second.has_value());
    EXPECT_EQ(status_text(*Screen), Offline);

    FunderFinderProbe::find_again(*Screen);
    ASSERT_TRUE(FunderFinderProbe::is_loading_feed(*Screen));
    // Changing the organisation clears the loading flag at once, while read 2 is still waiting,
    // and makes its later result unwelcome.
    Screen->set_organization(QStringLiteral("north"));
    EXPECT_FALSE(FunderFinderProbe::is_loading_feed(*Screen));
    Gate->release(2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return FunderFinderProbe::live_threads(*Screen).isEmpty(); }, 10000));
    EXPECT_FALSE(FundFeedCache(cache_dir()).load().second.has_value());
    // No new read until the user asks again.
    FunderFinderProbe::refresh(*Screen);
    EXPECT_EQ(Gate->entered(), 3);
    EXPECT_TRUE(FunderFinderProbe::live_threads(*Screen).isEmpty());
}

// Saving merges by listing. Weekly was read, so its two new calls replace old-a; Other failed, so
// its old-b stays. That makes 2 + 1 = 3 saved rows, the fresh ones first.
TEST_F(FunderFinderRefresh, AReadSavesItsCallsAndKeepsThoseOfAListingThatFailed) {
    Region = {QStringLiteral("KE"), QStringLiteral("user")};
    // Seven hours is past the six-hour limit, so showing the screen starts a read without Find
    // again.
    FundFeedCache(cache_dir())
        .save({saved_row(QStringLiteral("old-a"), QStringLiteral("Weekly")),
               saved_row(QStringLiteral("old-b"), QStringLiteral("Other"))},
              QDateTime::currentDateTime().addSecs(-7 * 3600));
    Options.FeedSources =
        QList<FeedSource>{listing(QStringLiteral("Weekly"), LISTING_URL), listing(QStringLiteral("Other"), OTHER_URL)};
    Options.FetchPage = [](const QString& Url) -> FetchedPage {
        if (Url == OTHER_URL) {
            throw FundPageError(QStringLiteral("unreadable"));
        }
        return feed_page(Url, 2);
    };
    show_screen();
    ASSERT_TRUE(QTest::qWaitFor([&] { return FunderFinderProbe::live_threads(*Screen).isEmpty(); }, 10000));
    const QList<FundCall> Saved = FundFeedCache(cache_dir()).load().first;
    ASSERT_EQ(Saved.size(), 3);
    EXPECT_EQ(Saved.at(0).SourceName, "Weekly");
    EXPECT_EQ(Saved.at(1).SourceName, "Weekly");
    EXPECT_EQ(Saved.at(2).Id, "old-b");
    EXPECT_EQ(FunderFinderProbe::feed_note(*Screen), "Some fund listings could not be read this time.");
    EXPECT_TRUE(card_ids().contains(Saved.at(0).Id));
    EXPECT_TRUE(card_ids().contains(QStringLiteral("old-b")));
    EXPECT_TRUE(status_text(*Screen).endsWith(QStringLiteral(" Some fund listings could not be read this time.")));
}

// The age of the saved list decides whether showing the screen starts a read: 5 hours and 5 hours
// 59 minutes do not, 7 hours does. The one-minute margin keeps a slow run from pushing the middle
// case over the limit, because the age goes on growing while the test runs.
TEST_F(FunderFinderRefresh, TheSavedListIsReadAgainOnlyOnceOlderThanSixHours) {
    Region = {QStringLiteral("KE"), QStringLiteral("user")};
    Options.FeedSources = QList<FeedSource>{listing(QStringLiteral("Weekly"), LISTING_URL)};
    const QDateTime Now = QDateTime::currentDateTime();
    const struct {
        qint64 AgeSeconds;
        bool IsRead;
    } Cases[] = {{5 * 3600, false}, {6 * 3600 - 60, false}, {7 * 3600, true}};
    for (const auto& Case : Cases) {
        FundFeedCache(cache_dir())
            .save({saved_row(QStringLiteral("old"), QStringLiteral("Weekly"))}, Now.addSecs(-Case.AgeSeconds));
        show_screen();
        EXPECT_EQ(FunderFinderProbe::has_tried_feed(*Screen), Case.IsRead) << Case.AgeSeconds;
        // A reader still at work could write to the cache directory after the next case has saved
        // its own list there, so the threads must be gone before the loop goes on.
        ASSERT_TRUE(QTest::qWaitFor([&] { return FunderFinderProbe::live_threads(*Screen).isEmpty(); }, 10000));
    }
    // Find again reads even a fresh list.
    FundFeedCache(cache_dir()).save({saved_row(QStringLiteral("old"), QStringLiteral("Weekly"))}, Now);
    show_screen();
    // False right after a case that expected true: the flag belongs to one screen's pass and does
    // not carry over from the previous show_screen().
    EXPECT_FALSE(FunderFinderProbe::has_tried_feed(*Screen));
    FunderFinderProbe::find_again(*Screen);
    EXPECT_TRUE(FunderFinderProbe::has_tried_feed(*Screen));
}

// The note depends on what was read, what failed, and whether a list is saved. Nothing failed
// gives no note, and a partial failure gives one sentence whatever the cache holds. With nothing
// read, IsOffline picks the opening words and the saved list picks the ending.
TEST_F(FunderFinderRefresh, FeedNotesSayWhatWasReadAndWhichListIsShown) {
    const FunderFinderScreen& Shown = make_screen();
    const auto result = [](QStringList Read, QStringList Failed, bool IsOffline) {
        FeedResult Result;
        Result.ReadSources = std::move(Read);
        Result.FailedSources = std::move(Failed);
        Result.IsOffline = IsOffline;
        return Result;
    };
    const struct {
        FeedResult Result;
        std::optional<QDateTime> SavedAt;
        QString Note;
    } Cases[] = {
        {result({"A", "B"}, {}, false), std::nullopt, ""},
        {result({"A", "B"}, {"C", "D"}, false), std::nullopt, "Some fund listings could not be read this time."},
        {result({}, {"A"}, true), QDateTime(QDate(2026, 3, 4), QTime(9, 0)),
         "This computer is offline, so this is the list saved on 4 Mar 2026."},
        {result({}, {"A"}, false), QDateTime(QDate(2026, 3, 4), QTime(9, 0)),
         "The fund listings could not be read, so this is the list saved on 4 Mar 2026."},
        {result({}, {"A"}, false), QDateTime::currentDateTime().addSecs(-60),
         "The fund listings could not be read, so this is the list saved on " +
             format_call_date(QDate::currentDate().toString(Qt::ISODate)) + "."},
        {result({}, {"A"}, true), std::nullopt,
         "This computer is offline, so only the funds that ship with Tallowmere are listed."},
        {result({}, {"A"}, false), std::nullopt,
         "The fund listings could not be read, so only the funds that ship with Tallowmere are listed."},
    };
    for (const auto& Case : Cases) {
        // Empties the cache first, so that a case without SavedAt does not find the list an
        // earlier case saved.
        QDir(cache_dir()).removeRecursively();
        if (Case.SavedAt) {
            FundFeedCache(cache_dir()).save({saved_row(QStringLiteral("old"), QStringLiteral("A"))}, *Case.SavedAt);
        }
        EXPECT_EQ(FunderFinderProbe::feed_note_for(Shown, Case.Result), Case.Note);
    }
}

// With no fund for Japan in the catalogue, the status names the search instead of a count of zero.
// When the read fails, its note is added after the sentence about the empty list.
TEST_F(FunderFinderRefresh, NoFundsWhileReadingThenTheNoteFollowsTheEmptyList) {
    Region = {QStringLiteral("JP"), QStringLiteral("user")};
    Options.Catalog = QList<FundCall>{fund_row(QStringLiteral("ke"), QStringLiteral("Farm Futures"), {"KE"})};
    Options.FeedSources = QList<FeedSource>{listing(QStringLiteral("Weekly"), LISTING_URL)};
    auto Gate = std::make_shared<NumberedGate>();
    Options.FetchPage = [Gate](const QString&) -> FetchedPage {
        Gate->enter();
        throw FundPageError(QStringLiteral("unreadable"));
    };
    show_screen();
    EXPECT_EQ(status_text(*Screen), "Looking for open funds for Japan online\u2026");
    EXPECT_FALSE(find_again_button(*Screen)->isEnabled());
    Gate->release(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !FunderFinderProbe::is_loading_feed(*Screen); }, 10000));
    EXPECT_EQ(status_text(*Screen),
              "No open funds are listed for Japan right now. The fund listings could not be read, so only the funds "
              "that ship with Tallowmere are listed.");
    EXPECT_TRUE(find_again_button(*Screen)->isEnabled());
    // The country is known and merely has no funds, so the way to the Profile is not offered here,
    // unlike for a name that is not recognised.
    EXPECT_FALSE(open_profile_button(*Screen)->isVisibleTo(Screen.get()));
}

// Closing the screen must not wait for its worker. This one is held at the gate and released only
// after the screen is gone, so a destructor that joined it would hang the test.
TEST_F(FunderFinderRefresh, AScreenClosedDuringAReadLeavesItsWorkersToFinish) {
    Region = {QStringLiteral("US"), QStringLiteral("default")};
    auto Gate = std::make_shared<NumberedGate>();
    Options.DetectTerritory = [Gate] {
        Gate->enter();
        return std::optional<QString>(QStringLiteral("KE"));
    };
    show_screen();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Gate->entered() == 1; }, 10000));
    Screen.reset();
    // The thread is handed to a list that lives longer than the screen and leaves that list when
    // it ends.
    EXPECT_EQ(kept_thread_count(), 1);
    Gate->release(0);
    EXPECT_TRUE(QTest::qWaitFor([] { return kept_thread_count() == 0; }, 10000));
}

}  // namespace

namespace {

// Checks what a screen holds before it is first shown, where it keeps its caches, and how a change
// of organisation acts before and after that first show.
TEST_F(FunderFinderRefresh, DefaultsAndTheOrganisationScope) {
    FunderFinderScreen Default;
    EXPECT_EQ(Default.organization_id(), DEFAULT_ORGANIZATION_ID);
    EXPECT_EQ(FunderFinderProbe::feed_sources(Default), default_feed_sources());
    EXPECT_EQ(FunderFinderProbe::cache(Default).Directory,
              QDir(data_dir_path()).filePath(QStringLiteral("fund_calls")));
    // Both caches share one directory, so whatever empties or moves one of them reaches the other.
    EXPECT_EQ(FunderFinderProbe::feed_cache(Default).Directory, FunderFinderProbe::cache(Default).Directory);
    EXPECT_TRUE(status_text(Default).isEmpty());
    EXPECT_EQ(sort_combo(Default)->currentData().toString(), SORT_OPENED);
    EXPECT_FALSE(FunderFinderProbe::is_busy(Default));

    FunderFinderOptions Beside;
    // With a database path given, the cache sits beside the database: "store/app.db" leads to
    // "store/fund_calls".
    Beside.DbPath = QDir(home()).filePath(QStringLiteral("store/app.db"));
    // A list that is given but empty means no listings at all. It is not replaced by the default
    // ones that a screen without this option receives.
    Beside.FeedSources = QList<FeedSource>();
    FunderFinderScreen BesideTheDatabase(nullptr, Beside);
    EXPECT_EQ(FunderFinderProbe::cache(BesideTheDatabase).Directory,
              QDir(home()).filePath(QStringLiteral("store/fund_calls")));
    EXPECT_TRUE(FunderFinderProbe::feed_sources(BesideTheDatabase).isEmpty());

    // Before the first show a new organisation only drops work; the show lists for it.
    make_screen();
    // Returns a check that stays true until the screen drops its current work, so it shows whether
    // a set_organization() call counted as a change.
    const std::function<bool()> ReadBegun = FunderFinderProbe::read_check(*Screen);
    // An empty id leaves the screen on the organisation it already has, so nothing is dropped.
    Screen->set_organization(QString());
    EXPECT_TRUE(ReadBegun());
    Screen->set_organization(QStringLiteral("north"));
    EXPECT_FALSE(ReadBegun());
    // Nothing has been listed yet, because a change made before the first show leaves the listing
    // to that show. The profile for "north" can therefore still be saved after the switch and be
    // found.
    EXPECT_FALSE(FunderFinderProbe::has_built(*Screen));
    save_profile_country(QStringLiteral("Kenya"), QStringLiteral("north"));
    Screen->show();
    EXPECT_EQ(status_text(*Screen), "2 open funds for Kenya, from your organisation profile.");
    // Once the screen has been shown, a change lists again at once. The profile of "north" no
    // longer applies, so the country comes from Settings again.
    Screen->set_organization(DEFAULT_ORGANIZATION_ID);
    EXPECT_EQ(status_text(*Screen), "4 open funds for India, from Settings.");
}

}  // namespace
