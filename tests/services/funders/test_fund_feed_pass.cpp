/*
 * Checks one whole pass over several listings: fetch_feed_funds gets the sources and a fetcher,
 * reads their pages in turn, merges the rows and reports which sources were read, which failed and
 * whether the pass was offline. MemoryFetcher stands in for the network in most tests, so pages
 * and failures are set per address before the pass starts. The last test runs the real fetch_page
 * against a local HTTPS site. Rows that repeat an earlier link or name are dropped across pages
 * and sources alike.
 */
#include <gtest/gtest.h>

#include <QMap>

#include "services/funders/fund_feed.h"
#include "tests/support/fund_listing_fixtures.h"
#include "tests/support/https_stand_in_site.h"
#include "tests/support/pinned_clock.h"

namespace {

// Feed items are dated to this day by item(), which keeps them fresh without a deadline.
const QDate TODAY(2025, 6, 30);

// Pages served from memory: an address answers its page, or throws its reason ("offline",
// "unreadable"), or "crash" for an error that is no FundPageError.
class MemoryFetcher {
public:
    void serve(const QString& Url, const QByteArray& Body, const QString& ContentType = "text/html") {
        _pages.insert(Url, FetchedPage{Url, ContentType, Body});
    }
    // A failure set here wins over a page served at the same address, because the fetcher looks at
    // failures first.
    void fail(const QString& Url, const QString& Reason) { _failures.insert(Url, Reason); }

    PageFetcher fetcher() {
        // The lambda holds a pointer to this object and not a copy of its maps, so the object must
        // outlive the fetcher, and pages added later are still found.
        return [this](const QString& Url) {
            Asked.append(Url);
            // value() gives an empty string for an address without a failure, so this test is
            // false for ordinary pages.
            if (_failures.value(Url) == u"crash") {
                throw std::runtime_error("broken");
            }
            if (_failures.contains(Url)) {
                throw FundPageError(_failures.value(Url));
            }
            // An address nobody set up answers like one that cannot be reached.
            if (!_pages.contains(Url)) {
                throw FundPageError("offline");
            }
            return _pages.value(Url);
        };
    }

    QStringList Asked;

private:
    QMap<QString, FetchedPage> _pages;
    QMap<QString, QString> _failures;
};

// The listing has no countries of its own, so an item from it needs one in its title, which is why
// the titles below end in "(Kenya)".
FeedSource rss_listing(const QString& Name, const QStringList& Urls) {
    return {Name, Urls, SOURCE_RSS, {}};
}

FeedItemFixture item(const QString& Title, const QString& Link) {
    return {Title, Link, "Grants for water.", rfc2822(TODAY), {}};
}

// The order of the rows is kept, so comparing names also checks the order in which they were
// merged.
QStringList names_of(const QList<FundCall>& Rows) {
    QStringList Names;
    for (const FundCall& Row : Rows) {
        Names.append(Row.FundName);
    }
    return Names;
}

TEST(FeedPass, OfflineOnlyWhenNothingWasReadAndEveryFailureWasOffline) {
    struct Case {
        const char* Label;
        QList<FeedSource> Sources;
        QMap<QString, QString> Failures;  // the rest are served as an empty feed
        QStringList Read;
        QStringList Failed;
        bool IsOffline;
    };
    // One page read is enough for a source to count as read, as in "second page read", and an
    // empty feed is a page read. The pass is offline just when there were failures, nothing was
    // read and each failure was "offline"; one unreadable page or an unexpected exception rules it
    // out. A source without addresses fails, but that says nothing about the network.
    const QList<Case> Cases = {
        {"no sources", {}, {}, {}, {}, false},
        {"all offline",
         {rss_listing("A", {"https://a/1", "https://a/2"}), rss_listing("B", {"https://b/1"})},
         {{"https://a/1", "offline"}, {"https://a/2", "offline"}, {"https://b/1", "offline"}},
         {},
         {"A", "B"},
         true},
        {"offline and unreadable",
         {rss_listing("A", {"https://a/1"}), rss_listing("B", {"https://b/1"})},
         {{"https://a/1", "offline"}, {"https://b/1", "unreadable"}},
         {},
         {"A", "B"},
         false},
        {"an error of another kind counts as unreadable",
         {rss_listing("A", {"https://a/1"})},
         {{"https://a/1", "crash"}},
         {},
         {"A"},
         false},
        {"one read without rows",
         {rss_listing("A", {"https://a/1"}), rss_listing("B", {"https://b/1"})},
         {{"https://b/1", "offline"}},
         {"A"},
         {"B"},
         false},
        {"second page read",
         {rss_listing("A", {"https://a/1", "https://a/2"})},
         {{"https://a/1", "offline"}},
         {"A"},
         {},
         false},
        {"no addresses", {rss_listing("A", {})}, {}, {}, {"A"}, false},
    };
    for (const Case& Each : Cases) {
        MemoryFetcher Pages;
        for (const FeedSource& Source : Each.Sources) {
            for (const QString& Url : Source.Urls) {
                // Every address first gets an empty feed, then the loop below lays the failures
                // over it.
                Pages.serve(Url, rss_feed({}));
            }
        }
        for (auto Failure = Each.Failures.cbegin(); Failure != Each.Failures.cend(); ++Failure) {
            Pages.fail(Failure.key(), Failure.value());
        }
        // The exception behind "crash" must be caught inside the pass; if it got out, it would end
        // this test.
        const FeedResult Result = fetch_feed_funds(Each.Sources, Pages.fetcher(), TODAY);
        EXPECT_EQ(Result.ReadSources, Each.Read) << Each.Label;
        EXPECT_EQ(Result.FailedSources, Each.Failed) << Each.Label;
        EXPECT_EQ(Result.IsOffline, Each.IsOffline) << Each.Label;
        EXPECT_EQ(Result.HasAnySource(), !Each.Read.isEmpty()) << Each.Label;
        EXPECT_TRUE(Result.Funds.isEmpty()) << Each.Label;
    }
}

TEST(FeedPass, TheFirstCopyOfACallWinsAcrossPagesAndSources) {
    MemoryFetcher Pages;
    // These two rows come first and set the names and links that later copies are measured
    // against.
    Pages.serve("https://a/1", rss_feed({item("Water Fund (Kenya)", "https://x.org/water"),
                                         item("Seed Fund (Kenya)", "https://x.org/seed")}));
    // Page 2 repeats the water call; then the same link under a new name, and a name that
    // differs only in letter case and sharp s.
    Pages.serve("https://a/2", rss_feed({item("Water Fund (Kenya)", "https://x.org/water"),
                                         item("Strasse Fund (Kenya)", "https://x.org/strasse")}));
    Pages.serve("https://b/1", rss_feed({item("WATER FUND (Kenya)", "https://y.org/other"),
                                         item(QString::fromUtf8("Stra\xc3\x9f"
                                                                "e Fund (Kenya)"),
                                              "https://y.org/s"),
                                         item("Renamed Seed Fund (Kenya)", "https://x.org/seed")}));
    const FeedResult Result = fetch_feed_funds(
        {rss_listing("A", {"https://a/1", "https://a/2"}), rss_listing("B", {"https://b/1"})}, Pages.fetcher(), TODAY);
    // Source B adds nothing: its water call repeats a name in capitals, its second name equals
    // "Strasse Fund" once the sharp s is folded to "ss", and its third repeats the seed link under
    // a new name. Lowering the letters alone would not catch the sharp s.
    EXPECT_EQ(names_of(Result.Funds), (QStringList{"Water Fund", "Seed Fund", "Strasse Fund"}));
    EXPECT_EQ(Result.Funds.first().SourceName, "A");
    // B still counts as read although all its rows were duplicates.
    EXPECT_EQ(Result.ReadSources, (QStringList{"A", "B"}));
}

// The second item goes because its name repeats the first in other letter case. The third shares
// its link with that dropped item and must stay, so a link may be marked as seen only when its row
// is kept.
TEST(FeedPass, ARowDroppedByItsNameStillLeavesItsIdFree) {
    MemoryFetcher Pages;
    Pages.serve("https://a/1", rss_feed({item("Water Fund (Kenya)", "https://x.org/water"),
                                         item("Water fund (Kenya)", "https://x.org/other"),
                                         item("Other Fund (Kenya)", "https://x.org/other")}));
    const FeedResult Result = fetch_feed_funds({rss_listing("A", {"https://a/1"})}, Pages.fetcher(), TODAY);
    EXPECT_EQ(names_of(Result.Funds), (QStringList{"Water Fund", "Other Fund"}));
}

TEST(FeedPass, PagesAreReadAsTheirBodiesSayNotAsDeclared) {
    const QByteArray Feed = rss_feed({item("Water Fund (Kenya)", "https://x.org/water")});
    // Valid as a listing page with one row, but not as RSS, so the outcome tells which reader was
    // used.
    const QByteArray Listing =
        "<html><body><main><p><a href=\"/g/1\">Water Fund</a> open worldwide.</p></main></body></html>";
    struct Case {
        const char* Label;
        QString Kind;
        QByteArray Body;
        QString ContentType;
        QStringList Names;  // "!" first: the page failed
    };
    const QByteArray Padding(400, ' ');
    // The 14 characters cut off are "</body></html>", put back after the comment. The 400 blanks
    // push "<rss" beyond the stretch at the start of the body that is searched for signs of a
    // feed.
    const QByteArray RssPastTheHead =
        Listing.left(Listing.size() - 14) + "<!--" + Padding + "<rss -->" + "</body></html>";
    // A body read as a feed when it is a listing page fails; one read as a listing page
    // gives its one row.
    const QList<Case> Cases = {
        {"rss declared, feed body", SOURCE_RSS, Feed, "text/html", {"Water Fund"}},
        {"rss declared, listing body", SOURCE_RSS, Listing, "text/html", {"!"}},
        {"rss declared, pdf body",
         SOURCE_RSS,
         simple_pdf({"Biotech Ignition Grant Scheme (India)"}),
         "",
         {"Biotech Ignition Grant Scheme"}},
        {"page declared, listing body", SOURCE_PAGE, Listing, "text/html", {"Water Fund"}},
        {"page declared, feed body", SOURCE_PAGE, Feed, "text/html", {"Water Fund"}},
        {"page declared, upper-case declaration after blanks",
         SOURCE_PAGE,
         "  \r\n\t<?XML version=\"1.0\"?>" + Listing,
         "text/html",
         {"!"}},
        {"page declared, rss tag within the head", SOURCE_PAGE, "<!-- <rss -->" + Listing, "text/html", {"!"}},
        {"page declared, rss tag past the head", SOURCE_PAGE, RssPastTheHead, "text/html", {"Water Fund"}},
        {"page declared, white space fills the head", SOURCE_PAGE, Padding + Feed, "text/html", {}},
        {"page declared, byte-order mark before the declaration",
         SOURCE_PAGE,
         "\xef\xbb\xbf<?xml version=\"1.0\"?>" + Listing,
         "text/html",
         {"Water Fund"}},
        {"document declared, pdf without a name line", SOURCE_DOCUMENT, simple_pdf({"Tiny"}), "application/pdf", {}},
    };
    for (const Case& Each : Cases) {
        MemoryFetcher Pages;
        Pages.serve("https://a.org/1", Each.Body, Each.ContentType);
        // The source brings its own country, so rows whose text names none are not lost for that
        // reason.
        const FeedResult Result =
            fetch_feed_funds({{"A", {"https://a.org/1"}, Each.Kind, {"IN"}}}, Pages.fetcher(), TODAY);
        // A failed page gives no rows to compare, and as the source's one address it makes the
        // whole source fail.
        if (Each.Names == QStringList{"!"}) {
            EXPECT_EQ(Result.FailedSources, QStringList{"A"}) << Each.Label;
            continue;
        }
        EXPECT_EQ(Result.ReadSources, QStringList{"A"}) << Each.Label;
        EXPECT_EQ(names_of(Result.Funds), Each.Names) << Each.Label;
    }
}

TEST(FeedPass, WithoutADateEveryPageIsReadAgainstTheDayThePassBegan) {
    // One second before midnight, so the first fetch already moves the clock into 1 July.
    PinnedClock Clock(QDateTime(TODAY, QTime(23, 59, 59)));
    MemoryFetcher Pages;
    Pages.serve("https://a/1", rss_feed({item("Water Fund (Kenya)", "https://x.org/water")}));
    // The second page is fetched after midnight; a call that closed on the first day
    // still counts as open for this pass.
    FeedItemFixture Closing = item("Seed Fund (Kenya)", "https://x.org/seed");
    Closing.Description = "Deadline: 30 June 2025";
    Pages.serve("https://a/2", rss_feed({Closing}));
    PageFetcher Fetch = Pages.fetcher();
    const FeedResult Result =
        fetch_feed_funds({rss_listing("A", {"https://a/1", "https://a/2"})}, [&](const QString& Url) {
            // The clock moves during each fetch, before the page is parsed. If the day were taken
            // per page, the deadline of 30 June would have passed and Seed Fund would be missing.
            Clock.advance_seconds(2);
            return Fetch(Url);
        });
    EXPECT_EQ(names_of(Result.Funds), (QStringList{"Water Fund", "Seed Fund"}));
    EXPECT_EQ(Result.Funds.first().ListedOn, "2025-06-30");
}

TEST(FeedPass, TheBuiltInListingsAreHttpsAndPagedAsPublished) {
    const QList<FeedSource> Sources = default_feed_sources();
    ASSERT_EQ(Sources.size(), 4);
    QStringList Names;
    for (const FeedSource& Source : Sources) {
        Names.append(Source.Name);
        for (const QString& Url : Source.Urls) {
            EXPECT_TRUE(Url.startsWith("https://")) << Url.toStdString();
        }
    }
    EXPECT_EQ(Names, (QStringList{"fundsforNGOs", "Opportunity Desk", "UKRI", "BIRAC"}));
    const QStringList Paged = Sources.at(0).Urls;
    // The size is asserted first because at() needs an index within the list.
    ASSERT_EQ(Paged.size(), 4);
    EXPECT_TRUE(Paged.at(0).endsWith("/feed/"));
    for (int Page = 2; Page <= 4; ++Page) {
        // Page numbers start at 1 and list positions at 0; the first page has no query, so the
        // loop begins at 2.
        EXPECT_EQ(Paged.at(Page - 1), Paged.at(0) + "?paged=" + QString::number(Page));
    }
    // value(0) gives an empty address for a source without any, so the check fails instead of
    // reading past the list.
    EXPECT_TRUE(Sources.at(1).Urls.value(0).endsWith("/category/grants/feed/"));
    EXPECT_EQ(Sources.at(2).Kind, SOURCE_PAGE);
    EXPECT_EQ(Sources.at(2).Countries, QStringList{"GB"});
    EXPECT_TRUE(Sources.at(2).Urls.value(0).endsWith("/opportunity/"));
    EXPECT_EQ(Sources.at(3).Countries, QStringList{"IN"});
    EXPECT_TRUE(Sources.at(3).Urls.value(0).endsWith("/cfp.php"));
    // A second call must give an equal list.
    EXPECT_EQ(default_feed_sources(), Sources);
}

TEST(FeedPass, OnePassOverTheHttpsStandInWithTheRealFetcher) {
    // Trust has to be in place before the first fetch, or the site's certificate would be refused.
    HttpsStandInSite::trust_test_authority();
    {
        // The inner block ends the site's life before its authority is forgotten.
        HttpsStandInSite Site;
        Site.set_reply("/feed/", HttpsStandInSite::page(rss_feed(numbered_feed_items(250, Site.url(""), TODAY)),
                                                        "application/rss+xml"));
        Site.set_reply("/open/", HttpsStandInSite::page(listing_page(Site.base_url(), "https://files.other.org")));
        const QList<FeedSource> Sources = {
            {"Feed", {Site.url("/feed/"), Site.url("/missing/")}, SOURCE_RSS, {}},
            {"Board", {Site.url("/open/")}, SOURCE_PAGE, {}},
            {"Gone", {Site.url("/gone/")}, SOURCE_RSS, {}},
        };
        // The pass is dated January 2027, about a year and a half after the feed's items were
        // listed, so they are too old to keep without a deadline.
        const FeedResult Result = fetch_feed_funds(Sources, fetch_page, QDate(2027, 1, 10));
        EXPECT_EQ(Result.ReadSources, (QStringList{"Feed", "Board"}));
        EXPECT_EQ(Result.FailedSources, QStringList{"Gone"});
        EXPECT_FALSE(Result.IsOffline);
        // The feed was listed long ago and names no last dates: only the listing page's
        // calls are open.
        EXPECT_EQ(names_of(Result.Funds),
                  (QStringList{"Youth Innovation Fund 2027", "Global Climate Grants", "Our annual call document"}));
    }
    HttpsStandInSite::forget_trust();
}

}  // namespace
