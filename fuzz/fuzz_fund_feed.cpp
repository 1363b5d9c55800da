// Bytes as a fetched listing: read as an RSS feed and as a web page that lists calls. A
// refusal is a reported failure; nothing may crash, leak past the sanitizers or hang.

#include <cstddef>
#include <cstdint>

#include "services/funders/fund_feed.h"

// Documents are not read here: the listing readers reach the body reader only for a PDF or
// Word file, which this target never hands them.
QString fund_scrape::_text_from_body(const QByteArray&, const QString&) {
    throw FundPageError(QStringLiteral("unreadable"));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    const QByteArray Body(reinterpret_cast<const char*>(Data), static_cast<qsizetype>(Size));
    const QDate Today(2026, 6, 30);
    try {
        parse_feed(QStringLiteral("Listing"), Body, Today, {QStringLiteral("KE")});
    } catch (const FundPageError&) {
    }
    const FeedSource Source{QStringLiteral("Board"), {}, SOURCE_PAGE, {}};
    try {
        parse_listing_page(Source, FetchedPage{QStringLiteral("https://calls.example.org/open/"), {}, Body}, Today);
    } catch (const FundPageError&) {
    }
    return 0;
}
