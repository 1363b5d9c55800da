#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include "tests/support/https_stand_in_site.h"

// Canned public listings and call pages for the funder discovery tests: RSS feeds, a
// listing page, a small PDF, and a call page whose official page sits on a second site.

// One RSS item; empty fields are left out of the document.
struct FeedItemFixture {
    QString Title;
    QString Link;
    QString Description;
    QString PubDate;  // RFC 2822
    QStringList Categories;
};

// An RSS 2.0 document with one channel holding Items, as UTF-8.
QByteArray rss_feed(const QList<FeedItemFixture>& Items);
// Count items "Water Fund <n> (Kenya)" linking to LinkBase + "/call-<n>/", listed on Listed,
// numbered from 1.
QList<FeedItemFixture> numbered_feed_items(int Count, const QString& LinkBase, const QDate& Listed);
// An RFC 2822 date text of Date at noon UTC.
QString rfc2822(const QDate& Date);

// A small PDF whose one page shows Lines, top down. Readers of PDF text read it back.
QByteArray simple_pdf(const QStringList& Lines);

// A listing page on SiteBase: chrome with call-like links, then three calls in the body (a
// Kenyan one with a deadline, a worldwide one, one naming no country), a PDF call on another
// site, and navigation links.
QByteArray listing_page(const QString& SiteBase, const QString& OtherSiteBase);

// Serves a listing row's call on Listing at "/call" (a short summary page whose "Apply on
// the official website" link leads to Funder's "/programme"), the funder's page, and its
// guidelines PDF at Funder's "/files/guidelines.pdf".
void serve_call_with_official_page(HttpsStandInSite& Listing, HttpsStandInSite& Funder);
