/*
 * Pins the rules by which a fetched body is classified, bounded in size and decoded before a call
 * is read from it. Each test calls one helper of fund_scrape directly with literal input, so no
 * page is fetched and the tests share no state. Tables of cases carry their input into the failure
 * message, which tells which row broke.
 */
#include <gtest/gtest.h>

#include "services/funders/fund_scrape.h"

namespace {

// The first bytes outrank the declared type, so a PDF signature sent as text/html is still a pdf.
// A type that names no document format, such as text/plain, leaves the decision to the address,
// whose query, fragment and letter case do not count.
TEST(FundBodies, KindFromFirstBytesThenTypeThenAddress) {
    const struct {
        const char* Url;
        const char* ContentType;
        QByteArray Body;
        QString Kind;
    } Cases[] = {
        {"https://x.org/page.html", "text/html", "%PDF-1.7", "pdf"},
        {"https://x.org/a.pdf", "application/pdf", "PK\x03\x04", "docx"},
        {"https://x.org/call", "application/pdf; name=call", "<html>", "pdf"},
        {"https://x.org/CALL.PDF?download=1", "", "<html>", "pdf"},
        {"https://x.org/call", "application/vnd.openxmlformats-officedocument.wordprocessingml.document", "x", "docx"},
        {"https://x.org/call.docx#top", "", "x", "docx"},
        {"https://x.org/call", "application/msword", "x", "doc"},
        {"https://x.org/call", "application/msword; charset=binary", "x", "html"},
        {"https://x.org/call.doc", "text/plain", "x", "doc"},
        {"https://x.org/call", "", "x", "html"},
        {"", "", "", "html"},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(
            fund_scrape::_kind_of(QString::fromLatin1(Case.Url), QString::fromLatin1(Case.ContentType), Case.Body),
            Case.Kind)
            << Case.Url << " " << Case.ContentType;
    }
}

TEST(FundBodies, HostsAndAbsoluteLinkTargets) {
    const QList<QPair<QString, QString>> Hosts = {
        {"https://WWW.Example.ORG/path", "example.org"},
        {"https://www.example.org:8443/x?q#f", "example.org:8443"},
        {"https://user@www.example.org/", "user@www.example.org"},
        {"https://wwwexample.org", "wwwexample.org"},
        {"example.org/path", ""},
        {"", ""},
    };
    for (const auto& [Url, Host] : Hosts) {
        EXPECT_EQ(fund_scrape::_host(Url), Host) << Url.toStdString();
    }

    const QString Base = QStringLiteral("https://funder.org/calls/2026/index.html");
    // Relative links replace the last path segment of Base, so apply.pdf lands beside index.html.
    // An empty result marks a link that cannot be followed as a web page: a bare fragment, another
    // scheme or a malformed host.
    const QList<QPair<QString, QString>> Targets = {
        {"  apply.pdf  ", "https://funder.org/calls/2026/apply.pdf"},
        {"../guide.docx", "https://funder.org/calls/guide.docx"},
        {"/about#team", "https://funder.org/about#team"},
        {"//cdn.funder.org/call.pdf", "https://cdn.funder.org/call.pdf"},
        {"http://other.org/Call", "http://other.org/Call"},
        {"", ""},
        {"   ", ""},
        {"#top", ""},
        {"JavaScript:void(0)", ""},
        {"MAILTO:grants@funder.org", ""},
        {"tel:+4412345", ""},
        {"ftp://funder.org/file", ""},
        {"https://[::1/call", ""},
    };
    for (const auto& [Href, Absolute] : Targets) {
        EXPECT_EQ(fund_scrape::_absolute(Base, Href), Absolute) << Href.toStdString();
    }
}

TEST(FundBodies, FetcherResultsAreCheckedForSize) {
    // The limit is inclusive: MAX_BODY_BYTES passes here, and one byte more is refused below, as
    // is an empty body.
    const FetchedPage Exact{QStringLiteral("https://x.org/a"), QStringLiteral("text/html"),
                            QByteArray(MAX_BODY_BYTES, 'a')};
    EXPECT_EQ(fund_scrape::_as_page(Exact, QStringLiteral("https://fallback.org")).Url, Exact.Url);

    const FetchedPage NoAddress{QString(), QString(), QByteArray("<p>x</p>")};
    const FetchedPage Filled = fund_scrape::_as_page(NoAddress, QStringLiteral("https://fallback.org"));
    EXPECT_EQ(Filled.Url, "https://fallback.org");
    // A null QString equals "", so this holds whether the type stays null or becomes empty.
    EXPECT_EQ(Filled.ContentType, "");

    for (const QByteArray& Body : {QByteArray(), QByteArray(MAX_BODY_BYTES + 1, 'a')}) {
        try {
            fund_scrape::_as_page(FetchedPage{QStringLiteral("https://x.org"), QString(), Body}, QString());
            // Without this failure, a call that returned normally would let the test pass.
            ADD_FAILURE() << "a body of " << Body.size() << " bytes was accepted";
        } catch (const FundPageError& Error) {
            EXPECT_EQ(Error.Reason, "unreadable");
        }
    }
}

TEST(FundBodies, WebPagesAreReadAsUtf8WhateverTheyDeclare) {
    // The byte-order mark stays: it is no white space.
    const QByteArray Page = "\xEF\xBB\xBF<meta charset='iso-8859-1'>Call: na\xC3\xAFve \xE9t\xE9";
    // The two Latin-1 bytes E9 are no valid UTF-8 here, so each turns into U+FFFD, while C3 AF
    // decodes to one letter.
    EXPECT_EQ(fund_scrape::_text_from_body(Page, BODY_HTML), QStringView(u"\uFEFFCall: na\u00EFve \uFFFDt\uFFFD"));
}

}  // namespace
