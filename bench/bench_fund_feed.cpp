/*
 * Times fetch_feed_funds over three RSS bodies built in advance, with a page fetcher that answers
 * from a map instead of the network. The bodies are made once, before the timed loop, so their
 * making stays out of the figure. The sources, the map's keys and the item counts describe the
 * same three pages and have to change together.
 */
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QMap>

#include "bench/bench_main.h"
#include "services/funders/fund_feed.h"

namespace {

// Fixed, so that results do not shift with the calendar: a deadline of 1 June 2026 has passed and
// one of 30 September 2026 is still ahead.
const QDate TODAY(2026, 6, 30);

// A feed of Count items shaped like a public listing's: categories, markup, a funder, a
// deadline, the blog footer; every fifth item is a round-up post or a closed call.
QByteArray feed_of(int Count, int First) {
    QByteArray Out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><rss version=\"2.0\"><channel><title>Listing</title>";
    // Numbering from First keeps titles and links distinct across bodies: 1 to 200, 201 to 400,
    // 401 to 500. Item 35 gets both the round-up title (35 % 5 is 0) and the past deadline (35 % 7
    // is 0).
    for (int Number = First; Number < First + Count; ++Number) {
        const QByteArray N = QByteArray::number(Number);
        const bool IsDropped = Number % 5 == 0;
        Out += "<item><title>" +
               QByteArray(IsDropped ? "Top 10 Grants " : "Call for Proposals: Community Water Fund ") + N +
               " (Kenya)</title><link>https://listing.example.org/grants/community-water-fund-" + N +
               "/</link><pubDate>Mon, 15 Jun 2026 10:00:00 +0000</pubDate>"
               "<category>Latest Grants and Resources in Kenya</category><category>Water</category>"
               "<description><![CDATA[<p>The <b>Community Water Fund</b> is supported by the Lake Basin Trust, "
               "which backs local groups. Grants of USD 20,000 for projects lasting 12 months.</p><p>Deadline: " +
               QByteArray(Number % 7 == 0 ? "1 June 2026" : "30 September 2026") +
               ".</p><p>Applicants must be registered NGOs &amp; community groups &hellip; [&#8230;]</p>"
               "The post Community Water Fund appeared first on Listing.]]></description></item>";
    }
    return Out + "</channel></rss>";
}

void BM_FeedPassOverCachedFeeds(benchmark::State& State) {
    const QMap<QString, QByteArray> Bodies = {
        {"https://listing.example.org/feed/", feed_of(200, 1)},
        {"https://listing.example.org/feed/?paged=2", feed_of(200, 201)},
        {"https://other.example.org/grants/feed/", feed_of(100, 401)},
    };
    const QList<FeedSource> Sources = {
        {"Listing", {"https://listing.example.org/feed/", "https://listing.example.org/feed/?paged=2"}, SOURCE_RSS, {}},
        {"Other", {"https://other.example.org/grants/feed/"}, SOURCE_RSS, {}},
    };
    // An address that is not a key yields an empty body, not an error, so a mistyped one would
    // quietly shrink the work measured.
    const PageFetcher FromMemory = [&Bodies](const QString& Url) {
        return FetchedPage{Url, QStringLiteral("application/rss+xml"), Bodies.value(Url)};
    };
    qsizetype Rows = 0;
    for (auto _ : State) {
        const FeedResult Result = fetch_feed_funds(Sources, FromMemory, TODAY);
        Rows = Result.Funds.size();
        benchmark::DoNotOptimize(Result);
    }
    // The 500 is written by hand from 200 + 200 + 100, while the row count comes from the last
    // pass.
    State.SetLabel(QStringLiteral("500 items, %1 rows").arg(Rows).toStdString());
}
BENCHMARK(BM_FeedPassOverCachedFeeds)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int Argc, char** Argv) {
    return run_benchmarks<QCoreApplication>(Argc, Argv);
}
