/*
 * Checks how an RSS body becomes a list of fund calls, first through parse_feed as a whole and
 * then through the text rules in fund_feed that fill single fields. Most parse_feed tests start
 * from open_item, an item that is kept, and change a few fields, so that a dropped or altered row
 * can be put down to that change. The day is passed in as TODAY, which keeps results independent
 * of the clock. A body that cannot be read throws FundPageError, while an item that breaks a rule
 * is silently left out.
 */
#include <gtest/gtest.h>

#include <QCryptographicHash>

#include "services/funders/fund_feed.h"
#include "tests/support/fund_listing_fixtures.h"

namespace {

// The age and deadline cases below are worked out from this day; moving it means working them out
// again.
const QDate TODAY(2025, 6, 30);

// Gives "" when parse_feed returns, even with no rows, so "" means the body was readable and not
// that it held calls.
QString reason_for(const QByteArray& Body) {
    try {
        parse_feed("Listing", Body, TODAY);
    } catch (const FundPageError& Error) {
        return Error.Reason;
    }
    return QString();
}

// One item that passes every rule unless a field is changed.
FeedItemFixture open_item() {
    // Kept because it has an https link, a name, a country in the closing brackets and a listing
    // date 14 days before TODAY. It states no deadline, so that date matters.
    return {"Clean Water Fund (Kenya)",
            "https://listing.org/grants/clean-water-fund/",
            "<p>Grants for water projects.</p>",
            "Mon, 16 Jun 2025 10:00:00 +0000",
            {}};
}

// Countries stands for the listing's own countries, which are used when an item names none. A
// FundPageError is not caught here and would fail the calling test.
QList<FundCall> rows_of(const QList<FeedItemFixture>& Items, const QStringList& Countries = {}) {
    return parse_feed("Listing", rss_feed(Items), TODAY, Countries);
}

TEST(ParseFeed, ABodyThatIsNoRssDocumentIsUnreadable) {
    for (const QByteArray& Body : QList<QByteArray>{
             "<!DOCTYPE html><html><body><p>Grants</p></body></html>",
             "{\"items\": []}",
             "<rss><channel><item></channel></rss>",
             "<rss version=\"2.0\"></rss>",
             "<feed xmlns=\"http://www.w3.org/2005/Atom\"><title>x</title></feed>",
             "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><channel/></rdf:RDF>",
             "<rss xmlns=\"http://example.org/ns\"><channel/></rss>",
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?><rss><channel><title>\xff\xfe</title></channel></rss>",
             "",
         }) {
        // The bodies are HTML, JSON, RSS with an unclosed item, RSS without a channel, Atom, RDF,
        // an rss root in a foreign namespace, bytes that are not valid UTF-8, and nothing at all.
        // Being well-formed XML is therefore not enough: the Atom and RDF bodies parse but have
        // the wrong root.
        EXPECT_EQ(reason_for(Body), "unreadable") << Body.toStdString();
    }
    // The root's name may be in upper case, and a channel without items is readable and simply
    // gives no rows.
    EXPECT_EQ(reason_for("<RSS><channel></channel></RSS>"), "");
}

TEST(ParseFeed, OnlyTheFirstTwoHundredItemsAreReadEvenWhenSomeAreDropped) {
    QList<FeedItemFixture> Items = numbered_feed_items(250, "https://listing.org/grants", TODAY);
    // The fifth item loses its https link and is dropped, yet it still uses up one of the 200
    // places: 200 read less 1 dropped gives 199 rows, ending at fund 200 and not 201.
    Items[4].Link.replace("https://", "http://");
    const QList<FundCall> Rows = rows_of(Items);
    // ASSERT stops the test here, since first() and last() must not be called on an empty list.
    ASSERT_FALSE(Rows.isEmpty());
    EXPECT_EQ(Rows.size(), 199);
    EXPECT_EQ(Rows.first().FundName, "Water Fund 1");
    EXPECT_EQ(Rows.last().FundName, "Water Fund 200");
}

TEST(ParseFeed, LinksTitlesAndRoundUpsDecideWhetherAnItemIsARow) {
    // Built by a lambda that is called at once, so the finished list can be const.
    const QList<QPair<FeedItemFixture, bool>> Cases = [] {
        QList<QPair<FeedItemFixture, bool>> List;
        // Applies one change to a fresh copy of open_item, so no case carries over the change of
        // another.
        const auto With = [](auto Change) {
            FeedItemFixture Item = open_item();
            Change(Item);
            return Item;
        };
        List.append({open_item(), true});
        List.append({With([](auto& I) { I.Link = "http://listing.org/grants/x/"; }), false});
        // The scheme counts in any letter case, but the relative link in the next case has none
        // and is dropped.
        List.append({With([](auto& I) { I.Link = "HTTPS://listing.org/grants/x/"; }), true});
        List.append({With([](auto& I) { I.Link = "/grants/x/"; }), false});
        List.append({With([](auto& I) { I.Title = "   "; }), false});
        for (const char* RoundUp : {"Top 10 Grants for Women (Kenya)", "50 Best Scholarships (Kenya)",
                                    "5 new grants this week (Kenya)", "Opportunities for Young Leaders (Kenya)",
                                    "Weekly Round-up (Kenya)", "Weekly roundup (Kenya)", "weekly digest (Kenya)"}) {
            // Each of these titles ends in "(Kenya)" and keeps the good link and date, so only its
            // round-up wording can drop it.
            List.append({With([RoundUp](auto& I) { I.Title = RoundUp; }), false});
        }
        List.append({With([](auto& I) { I.Title = "Call for Proposals: (Kenya)"; }), false});  // no name left
        return List;
    }();
    for (const auto& [Item, IsKept] : Cases) {
        EXPECT_EQ(rows_of({Item}).size(), IsKept ? 1 : 0) << Item.Title.toStdString() << " " << Item.Link.toStdString();
    }
}

TEST(ParseFeed, CountriesComeFromCategoriesAndTitleElseWorldwideElseTheListing) {
    struct Case {
        QString Title;
        QStringList Categories;
        QString Description;
        QStringList ListingCountries;
        QStringList Expected;  // empty: the item is dropped
    };
    // The first case shows the order: countries from the categories, then the one in the title's
    // brackets, with the second Kenya left out. In the second, Nigeria stands outside brackets and
    // does not count, so the description makes the call worldwide. In the third, a country in a
    // category beats "international". The listing's countries come last, and with none at all the
    // item goes; "(2025)" is no country.
    const QList<Case> Cases = {
        {"Clean Water Fund (Nigeria)",
         {"Latest Grants and Resources in Kenya", "Uganda", "Kenya"},
         "",
         {},
         {"KE", "UG", "NG"}},
        {"Women in Nigeria Grant", {}, "open to all nationalities", {}, {"*"}},
        {"Water Grant", {"Women in Nigeria"}, "an international call", {}, {"NG"}},
        {"Water Grant", {}, "Grants for water projects.", {"GB"}, {"GB"}},
        {"Water Grant", {}, "Grants for water projects.", {}, {}},
        {"Water Grant (2025)", {"Funding"}, "", {}, {}},
    };
    for (const Case& Each : Cases) {
        // The listing date of open_item stays in place, so a dropped row here is due to its
        // countries and not its age.
        FeedItemFixture Item = open_item();
        Item.Title = Each.Title;
        Item.Categories = Each.Categories;
        Item.Description = Each.Description;
        const QList<FundCall> Rows = rows_of({Item}, Each.ListingCountries);
        if (Each.Expected.isEmpty()) {
            EXPECT_TRUE(Rows.isEmpty()) << Each.Title.toStdString();
        } else {
            ASSERT_EQ(Rows.size(), 1) << Each.Title.toStdString();
            EXPECT_EQ(Rows.first().EligibleCountries, Each.Expected) << Each.Title.toStdString();
        }
    }
}

TEST(ParseFeed, ClosedCallsAndOldUndatedListingsAreLeftOut) {
    struct Case {
        QString Description;
        QString PubDate;
        QString Deadline;  // "-": the item is dropped
        QString ListedOn;
    };
    // A deadline on TODAY is still open and one a day earlier is closed, however fresh the
    // listing. Without a deadline the listing date decides: 16 May is 45 days before 30 June and
    // stays, 15 May is 46 days before and goes. A missing or unreadable date counts as too old.
    const QList<Case> Cases = {
        {"Deadline: 30 June 2025", "Mon, 02 Jun 2025 10:00:00 +0000", "2025-06-30", "2025-06-02"},
        {"Deadline: 29 June 2025", "Mon, 30 Jun 2025 10:00:00 +0000", "-", ""},
        {"Grants for water.", "Fri, 16 May 2025 10:00:00 +0000", "", "2025-05-16"},
        {"Grants for water.", "Thu, 15 May 2025 10:00:00 +0000", "-", ""},
        {"Grants for water.", "", "-", ""},
        {"Grants for water.", "not a date", "-", ""},
        // The date as written in its own zone, not moved to UTC or local time.
        {"Grants for water.", "Sun, 01 Jun 2025 23:30:00 -0500", "", "2025-06-01"},
        // A stated last date keeps an item whose listing is old or missing.
        {"Deadline: 31 July 2025", "", "2025-07-31", ""},
    };
    for (const Case& Each : Cases) {
        FeedItemFixture Item = open_item();
        Item.Description = Each.Description;
        Item.PubDate = Each.PubDate;
        const QList<FundCall> Rows = rows_of({Item});
        const std::string Label = (Each.Description + " | " + Each.PubDate).toStdString();
        if (Each.Deadline == u"-") {
            EXPECT_TRUE(Rows.isEmpty()) << Label;
            // A dropped item has no row, so the checks below must not run for it.
            continue;
        }
        ASSERT_EQ(Rows.size(), 1) << Label;
        EXPECT_EQ(Rows.first().Deadline, Each.Deadline) << Label;
        EXPECT_EQ(Rows.first().ListedOn, Each.ListedOn) << Label;
    }
}

TEST(ParseFeed, ARowCarriesItsNameFunderKindIdSummaryAndSource) {
    FeedItemFixture Item = open_item();
    Item.Title = "Call for Proposals: Clean Water &amp; Sanitation Fund (Kenya)";
    Item.Categories = {"Fellowship", "Kenya"};
    Item.Description =
        "<p>The fund is <b>funded by</b> the Green Valley Trust, which backs wells.</p> Projects last 6 months. "
        "The post Clean Water Fund appeared first on Some Listing.";
    const QList<FundCall> Rows = rows_of({Item});
    ASSERT_EQ(Rows.size(), 1);
    const FundCall& Row = Rows.first();
    EXPECT_EQ(Row.FundName, "Clean Water & Sanitation Fund");
    // The name ends at the comma and loses its leading "the".
    EXPECT_EQ(Row.FunderName, "Green Valley Trust");
    // The Fellowship category decides this; nothing in the title points to research.
    EXPECT_EQ(Row.Kind, "research");
    EXPECT_EQ(Row.DetailUrl, Item.Link);
    // The readable part of the id comes from the link's last path segment, not from the title,
    // which would have added "sanitation".
    EXPECT_TRUE(Row.Id.startsWith("feed-clean-water-fund-")) << Row.Id.toStdString();
    // The tags are gone and the text is cut where the "The post ... appeared first on" footer
    // starts.
    EXPECT_EQ(Row.Summary, "The fund is funded by the Green Valley Trust, which backs wells. Projects last 6 months.");
    EXPECT_EQ(Row.Duration, "6 months");
    // A month counts as 30 days: 6 x 30 = 180.
    EXPECT_EQ(Row.DurationDays, 180);
    EXPECT_EQ(Row.SourceName, "Listing");
    EXPECT_EQ(Row.EligibleCountries, QStringList{"KE"});
}

TEST(ParseFeed, ElementTextIsTheDirectTextAndDeclaredEntitiesAddNothing) {
    // The single byte e9 is an accented e in ISO-8859-1 and would be invalid UTF-8, so the
    // declared encoding has to be honoured.
    const QByteArray Body =
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
        "<!DOCTYPE rss [<!ENTITY boom \"EXPANDED\">]>\n"
        "<rss><channel><item><title>Caf\xe9 Fund&boom; <![CDATA[Two]]><b>nested</b> tail (Kenya)</title>"
        "<link>https://x.org/a</link><pubDate>Mon, 30 Jun 2025 08:00:00 +0000</pubDate>"
        "<dc:creator xmlns:dc=\"http://purl.org/dc/elements/1.1/\">Someone</dc:creator>"
        "</item></channel></rss>";
    // The listing's own country is passed because the title's "(Kenya)" is lost; without it the
    // item would have no country and be dropped.
    const QList<FundCall> Rows = parse_feed("Listing", Body, TODAY, {"KE"});
    ASSERT_EQ(Rows.size(), 1);
    // The title stops at the nested element: its bracketed country is never seen.
    EXPECT_EQ(Rows.first().FundName, QString::fromUtf8("Caf\xc3\xa9 Fund Two"));
    EXPECT_EQ(Rows.first().EligibleCountries, QStringList{"KE"});
}

TEST(FeedRowRules, PlainTextDropsMarkupFootersAndEllipses) {
    // A tag turns into a blank, hence "water ." in the first case. The footer is cut through to
    // the end of the text, "Extra" included. It is looked for before white space is collapsed: the
    // line break in "The post\nsplit" keeps that text whole, and only afterwards becomes a blank.
    const QList<QPair<QString, QString>> Cases = {
        {"<p>Grants&nbsp;for <b>water</b>.</p>", "Grants for water ."},
        {"Grants [\u2026] more [&#8230;] and\u2026so on", "Grants more and so on"},
        {"Grants. The post Clean Water Fund appeared first on Some Listing. Extra", "Grants."},
        {"The post\nsplit appeared first on X", "The post split appeared first on X"},
        {"Line one\n\n  line two", "Line one line two"},
        {"&rarrlp; &#x1F600;", "\u21ac \U0001F600"},
        {QString(), QString()},
    };
    for (const auto& [Html, Plain] : Cases) {
        EXPECT_EQ(fund_feed::_plain(Html), Plain) << Html.toStdString();
    }
}

TEST(FeedRowRules, SummariesAreCutAtASentenceEndOrWithAnEllipsis) {
    // 420 characters is the longest summary left as it is, and such a text is not even trimmed.
    const QString Exact(420, u'a');
    EXPECT_EQ(fund_feed::_summary(Exact), Exact);
    EXPECT_EQ(fund_feed::_summary(QStringLiteral("  short  ")), "  short  ");
    const QString Longer = QString(421, u'a');
    EXPECT_EQ(fund_feed::_summary(Longer), QString(420, u'a') + u'\u2026');
    const QString EarlyStop = QString(100, u'a') + ". " + QString(400, u'b');
    // The sentence end after 100 characters comes too early to cut at, so the text runs to the
    // full 420 and gets an ellipsis. After 300 characters, in the next case, the cut falls at the
    // full stop and no ellipsis is added.
    EXPECT_EQ(fund_feed::_summary(EarlyStop), EarlyStop.left(420) + u'\u2026');
    const QString LateStop = QString(300, u'a') + ". " + QString(400, u'b');
    EXPECT_EQ(fund_feed::_summary(LateStop), QString(300, u'a') + u'.');
    // Characters, not UTF-16 units: 420 emoji are short enough.
    const QString Emoji = QString::fromUcs4(std::u32string(420, U'\U0001F600').c_str(), 420);
    // Each emoji takes two UTF-16 units, so size() is 840 here; a limit measured by size() would
    // cut this text.
    EXPECT_EQ(fund_feed::_summary(Emoji), Emoji);
}

TEST(FeedRowRules, FunderKindNameAndId) {
    // "Funded by" at the very start, without "is" before it, gives no funder. Names end at a
    // comma, "in partnership" or "to help", and the dots of initials are dropped.
    const QList<QPair<QString, QString>> Funders = {
        {"Funded by the Green Valley Trust, which builds wells.", ""},
        {"The fund is funded by the Green Valley Trust, which builds wells.", "Green Valley Trust"},
        {"It is supported by A. B. Water Trust in partnership with others.", "A B Water Trust"},
        {"It was launched by the Hope Foundation to help youth.", "Hope Foundation"},
        {"Nothing names a funder.", ""},
    };
    for (const auto& [Text, Funder] : Funders) {
        EXPECT_EQ(fund_feed::_funder(Text), Funder) << Text.toStdString();
    }
    // Research words win over startup words, as "Startup Fellowship" shows, and a plain "grant"
    // gives way to both.
    const QList<QPair<QString, QString>> Kinds = {
        {"Call for Start-up Founders", "startup"},
        {"In-kind Laptop Giveaway", "donation"},
        {"Community Grant", "grant"},
        {"Startup Fellowship", "research"},
        {"PhD Scholarships", "research"},
        {"Business Incubation Fund", "startup"},
    };
    for (const auto& [Title, Kind] : Kinds) {
        EXPECT_EQ(fund_feed::_kind(Title, {}), Kind) << Title.toStdString();
    }
    EXPECT_EQ(fund_feed::_kind("Community Grant", {"Research"}), "research");
    // Lead-ins are stripped one after another: "New:", then "Deadline Extended", then "apply for
    // the", after which the first letter is raised. Just the last pair of brackets goes, so "Fund
    // (Kenya) (2025)" keeps "(Kenya)".
    const QList<QPair<QString, QString>> Names = {
        {"Call for Proposals: Clean Water Fund", "Clean Water Fund"},
        {"Applications are open for the Clean Water Fund", "Clean Water Fund"},
        {"Clean Water Fund (Kenya)", "Clean Water Fund"},
        {"Fund (Kenya) (2025)", "Fund (Kenya)"},
        {"New: Deadline Extended \u2013 apply for the seed fund", "Seed fund"},
        {" -: ", ""},
    };
    for (const auto& [Title, Name] : Names) {
        EXPECT_EQ(fund_feed::_fund_name(Title), Name) << Title.toStdString();
    }
    const QString Id = fund_feed::_fund_id("https://x.org/grants/Clean_Water-Fund-2025/");
    EXPECT_TRUE(Id.startsWith("feed-clean-water-fund-2025-")) << Id.toStdString();
    EXPECT_EQ(Id, fund_feed::_fund_id("https://x.org/grants/Clean_Water-Fund-2025/"));
    // Eight digits of the digest follow the readable part.
    EXPECT_EQ(Id.size(), QString("feed-clean-water-fund-2025-").size() + 8);
    const QString WithQuery = fund_feed::_fund_id("https://x.org/grants/Clean_Water-Fund-2025/?ref=feed");
    EXPECT_NE(WithQuery, Id);
    // A query changes the digest but not the readable part, so two links to one path still get
    // different ids.
    EXPECT_EQ(WithQuery.left(WithQuery.size() - 8), Id.left(Id.size() - 8));
    // With no path segment to use, the readable part falls back to "call"; "feed-call-" is ten
    // characters long, hence mid(10) below.
    EXPECT_TRUE(fund_feed::_fund_id("https://x.org/").startsWith("feed-call-"));
    // The digest: lower-case hex of the SHA-1 of the whole link.
    EXPECT_EQ(fund_feed::_fund_id("https://x.org/").mid(10),
              QCryptographicHash::hash("https://x.org/", QCryptographicHash::Sha1).toHex().left(8));
    const QString Long = fund_feed::_fund_id("https://x.org/" + QString(60, u'a') + "!b");
    // The readable part is cut to 48 characters. The 60 letters before "!" fill it, so no inner
    // hyphen splits the section.
    EXPECT_EQ(Long.section(u'-', 1, 1).size(), 48);
}

}  // namespace
