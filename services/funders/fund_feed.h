#pragma once

#include <QString>
#include <QStringList>

// The kinds of public listing.
inline const QString SOURCE_RSS = QStringLiteral("rss");            // an RSS feed
inline const QString SOURCE_PAGE = QStringLiteral("page");          // a web page that lists calls
inline const QString SOURCE_DOCUMENT = QStringLiteral("document");  // a PDF or Word file that is one call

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
