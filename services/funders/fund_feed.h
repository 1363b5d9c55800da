#pragma once

// Public listings of open calls read into fund calls: RSS feeds, web pages that list calls,
// and PDF or Word files that are one call, with the rules that decide which rows are kept
// (open, naming the countries they serve, not round-up posts). Nothing here opens a
// connection or keeps state: pages come through the fetcher the caller passes, and every
// function may run on any thread.

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QPair>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <optional>

#include "models/fund_call.h"
#include "services/funders/fund_page_reader.h"
#include "services/funders/fund_scrape.h"

// The kinds of public listing.
extern const QString SOURCE_RSS;                            // an RSS feed
inline const QString SOURCE_PAGE = QStringLiteral("page");  // a web page that lists calls
extern const QString SOURCE_DOCUMENT;                       // a PDF or Word file that is one call

// One public listing of open calls. A value, compared field by field.
struct FeedSource {
    QString Name;                          // shown to the user; becomes the SourceName of the listing's rows
    QStringList Urls;                      // pages of the same listing, read in this order
    QString Kind = QStringLiteral("rss");  // SOURCE_RSS
    // Countries (ISO 3166-1 codes) the listing serves when a row does not say; empty means
    // every row must name its own.
    QStringList Countries;
    bool operator==(const FeedSource&) const = default;
};

// Days after its listing date that a call without a last date to apply is still kept.
inline constexpr int UNDATED_KEEP_DAYS = 45;
// Items read from one feed document, counted before any item is dropped.
inline constexpr int MAX_ITEMS_PER_FEED = 200;

// The rows of an RSS 2.0 document, in document order. Countries serve the rows that name
// none. Throws FundPageError("unreadable") when Body is not an RSS document. External
// entities, DTDs and the network are never read.
QList<FundCall> parse_feed(const QString& SourceName, const QByteArray& Body, const QDate& Today,
                           const QStringList& Countries = {});
// The rows of a web page that lists calls, at most 80, in page order. The body is read as
// UTF-8 whatever it declares. Throws FundPageError("unreadable") when the markup cannot be
// tokenized.
QList<FundCall> parse_listing_page(const FeedSource& Source, const FetchedPage& Page, const QDate& Today);
// The one row of a PDF or Word file that is a call, or nothing. Throws the FundPageError of
// a body that cannot be read.
std::optional<FundCall> parse_document(const FeedSource& Source, const FetchedPage& Page, const QDate& Today);

// What one pass over the listings produced.
struct FeedResult {
    QList<FundCall> Funds;      // without duplicates, in the order first met
    QStringList ReadSources;    // listings of which some page was fetched and read
    QStringList FailedSources;  // listings of which no page was
    // No listing was read, some page failed, and every failure was "offline".
    bool IsOffline = false;

    bool HasAnySource() const { return !ReadSources.isEmpty(); }
};

// The built-in public listings, newly built on each call.
QList<FeedSource> default_feed_sources();
// One pass over Sources, one address after another on the calling thread (a worker: it
// waits on the network). Failures of pages are counted, never thrown. Without Today the
// local date is taken once, when the pass starts.
FeedResult fetch_feed_funds(const QList<FeedSource>& Sources, const PageFetcher& FetchPage,
                            const std::optional<QDate>& Today = std::nullopt);
// The rows of one fetched page of Source, read as its real kind says: a document, a feed
// or a listing page. A reader's failure passes to the caller.
QList<FundCall> parse_source(const FeedSource& Source, const FetchedPage& Page, const QDate& Today);

namespace fund_feed {

// The row rules, shared by the feed, listing-page and document readers.
extern const QRegularExpression ROUND_UP_TITLE;
extern const QRegularExpression WORLDWIDE_WORDS;

// An item's description as one line of plain text, without markup, references, the blog
// footer and ellipses.
QString _plain(const QString& Html);
// The countries a row names, in order; or only GLOBAL_COUNTRY when it names none but says
// it is open worldwide; or nothing.
QStringList _countries(const QString& Title, const QStringList& Categories, const QString& Description);
// The call's name from a listing title, or "".
QString _fund_name(const QString& Title);
// The funder a description names ("funded by the ..."), or "".
QString _funder(const QString& Description);
// "research", "startup", "donation" or "grant".
QString _kind(const QString& Title, const QStringList& Categories);
// "feed-<slug>-<first 8 hex digits of the link's SHA-1>"; the same link, the same Id.
QString _fund_id(const QString& Link);
// The text itself up to 420 characters; else cut at its last sentence end or with "…".
QString _summary(const QString& Text);
// The listing date of an RFC 2822 date text, as written in its own zone; nothing when the
// text is empty or no such date.
std::optional<QDate> _listed_on(const QString& PubDate);
// The place of the first "open to organisations in Kenya" phrase, or "".
QString _eligibility_phrase(const QString& Text);
// The row of one listed call, or nothing when a rule leaves it out.
std::optional<FundCall> _fund_from_listing(const FeedSource& Source, const QString& Url, const QString& Title,
                                           const QString& Context, const QDate& Today, bool IsTitleFromText = false);

// The listing page's reader: the page reader that also records, for every link it records,
// where the page text stood when the link closed (in code points), or -1 inside skipped
// chrome.
class ListingReader : public PageReader {
public:
    void handle_endtag(const QString& Tag) override;

    QList<qsizetype> LinkEnds;  // LinkEnds[i] belongs to Links[i]
    // The page's visible text gathered so far, before any cleaning.
    QString full_text() const { return _parts; }

private:
    qsizetype _counted_characters = 0;  // UTF-16 units of the text already counted
    qsizetype _counted_length = 0;
};

}  // namespace fund_feed
