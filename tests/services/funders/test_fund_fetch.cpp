/*
 * Checks fetching over real connections to HTTPS sites on this machine: what a good reply returns,
 * and which reason a failed one throws. "unreadable" means an answer or address that cannot be
 * used, "offline" that no full answer came, and "certificate" that the other side could not be
 * verified. The fixture makes the test authority trusted before each test and forgets it
 * afterwards, so nothing carries over to other tests.
 */
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "services/funders/fund_scrape.h"
#include "tests/support/https_stand_in_site.h"

namespace {

class FundFetch : public ::testing::Test {
protected:
    void SetUp() override { HttpsStandInSite::trust_test_authority(); }
    void TearDown() override { HttpsStandInSite::forget_trust(); }

    // The reason fetch_page gives for Url, or "" when it returned a page.
    static QString reason_for(const QString& Url, double TimeoutSeconds = FETCH_TIMEOUT_SECONDS) {
        // Calls the inner function that takes a time limit, so a test can wait one second and not
        // the full default.
        try {
            fund_scrape::_fetch_page_within(Url, TimeoutSeconds);
        } catch (const FundPageError& Error) {
            return Error.Reason;
        }
        return QString();
    }
};

// A loopback port nobody listens on.
quint16 closed_port() {
    // The address is zeroed, so the port is 0 and the system picks a free one at bind; getsockname
    // then tells which. The socket never listens and is closed before use, so connecting to that
    // port is refused.
    const int Socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in Address{};
    Address.sin_family = AF_INET;
    Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t Length = sizeof(Address);
    ::bind(Socket, reinterpret_cast<sockaddr*>(&Address), sizeof(Address));
    ::getsockname(Socket, reinterpret_cast<sockaddr*>(&Address), &Length);
    ::close(Socket);
    // The port is stored in network byte order and must be turned back before it goes into an
    // address.
    return ntohs(Address.sin_port);
}

TEST_F(FundFetch, ReturnsTheBodyItsMediaTypeAndTheAddressAfterRedirects) {
    HttpsStandInSite Site;
    HttpsStandInSite Other;
    Site.set_reply("/call", HttpsStandInSite::page("<p>Open call</p>", "Text/HTML; Charset=ISO-8859-1"));
    Site.set_reply("/moved", HttpsStandInSite::redirect(302, Other.url("/final").toUtf8()));
    Other.set_reply("/final", HttpsStandInSite::page("%PDF-1.7", "application/pdf"));

    const FetchedPage Page = fetch_page(Site.url("/call"));
    // Without a redirect the address comes back as asked; after one it is the final address, here
    // on the other site.
    EXPECT_EQ(Page.Url, Site.url("/call"));
    // The media type is lowered and its charset parameter removed.
    EXPECT_EQ(Page.ContentType, "text/html");
    EXPECT_EQ(Page.Body, "<p>Open call</p>");

    const FetchedPage Moved = fetch_page(Site.url("/moved"));
    EXPECT_EQ(Moved.Url, Other.url("/final"));
    EXPECT_EQ(Moved.ContentType, "application/pdf");

    // The scheme is compared without regard to case.
    EXPECT_EQ(fetch_page(Site.url("/call").replace("https", "HTTPS")).Body, "<p>Open call</p>");

    ASSERT_FALSE(Site.requests().isEmpty());
    EXPECT_EQ(Site.requests().first().Headers.value("user-agent"), "Tallowmere/1.0 (grant call reader)");
}

TEST_F(FundFetch, AMissingOrMalformedContentTypeIsPlainText) {
    HttpsStandInSite Site;
    Site.set_reply("/none", HttpsStandInSite::page("text", ""));
    // A type without a slash is malformed and treated like a missing one.
    Site.set_reply("/odd", HttpsStandInSite::page("text", "html"));
    EXPECT_EQ(fetch_page(Site.url("/none")).ContentType, "text/plain");
    EXPECT_EQ(fetch_page(Site.url("/odd")).ContentType, "text/plain");
}

TEST_F(FundFetch, AddressesThatAreNotHttpsAreRefusedBeforeAnyConnection) {
    HttpsStandInSite Site;
    Site.set_reply("/call", HttpsStandInSite::page("<p>x</p>"));
    // The same running site under http, so a connection would be possible and the refusal comes
    // from the scheme.
    const QString Plain = Site.url("/call").replace("https://", "http://");
    for (const QString& Url : {Plain, QString(), QStringLiteral("127.0.0.1/call"), QStringLiteral("/call"),
                               QStringLiteral("ftp://127.0.0.1/call"), QStringLiteral("file:///etc/hosts")}) {
        EXPECT_EQ(reason_for(Url), "unreadable") << Url.toStdString();
    }
    // The site saw no request.
    EXPECT_TRUE(Site.requests().isEmpty());
}

TEST_F(FundFetch, UnusableRepliesAreUnreadable) {
    HttpsStandInSite Site;
    Site.set_reply("/empty", HttpsStandInSite::page(""));
    // The limit is inclusive: a body of exactly MAX_BODY_BYTES is returned, one byte more is
    // refused.
    Site.set_reply("/exact", HttpsStandInSite::page(QByteArray(MAX_BODY_BYTES, 'a')));
    Site.set_reply("/over", HttpsStandInSite::page(QByteArray(MAX_BODY_BYTES + 1, 'a')));
    HttpsStandInSite::Reply Missing = HttpsStandInSite::page("gone");
    Missing.Status = 404;
    Site.set_reply("/missing", Missing);
    HttpsStandInSite::Reply Failing = HttpsStandInSite::page("oops");
    Failing.Status = 500;
    Site.set_reply("/failing", Failing);
    // The rule against plain http holds for redirect targets as well as for the first address.
    Site.set_reply("/to-plain", HttpsStandInSite::redirect(301, "http://127.0.0.1:9/call"));

    EXPECT_EQ(fetch_page(Site.url("/exact")).Body.size(), MAX_BODY_BYTES);
    for (const char* Path : {"/empty", "/over", "/missing", "/failing", "/to-plain"}) {
        EXPECT_EQ(reason_for(Site.url(QString::fromLatin1(Path))), "unreadable") << Path;
    }
}

TEST_F(FundFetch, NoAnswerIsOffline) {
    HttpsStandInSite Site;
    HttpsStandInSite Stranger(HttpsStandInSite::Authority::Untrusted);
    Stranger.set_reply("/call", HttpsStandInSite::page("<p>x</p>"));
    HttpsStandInSite::Reply Slow = HttpsStandInSite::page("<p>late</p>");
    // Thirty seconds against the limit of one second passed below, so the limit must end the wait.
    Slow.DelayMs = 30000;
    Site.set_reply("/slow", Slow);
    HttpsStandInSite::Reply Broken = HttpsStandInSite::page("<p>half");
    // The reply stops partway; the half that arrived must not be returned as a page.
    Broken.IsBrokenOff = true;
    Site.set_reply("/broken", Broken);

    EXPECT_EQ(reason_for(QStringLiteral("https://127.0.0.1:%1/call").arg(closed_port())), "offline");
    // A certificate nobody trusts is no sign of being offline: it is told as itself.
    EXPECT_EQ(reason_for(Stranger.url("/call")), "certificate");
    // The connection fails while the certificate is checked, so no request was sent to the
    // stranger.
    EXPECT_TRUE(Stranger.requests().isEmpty());
    EXPECT_EQ(reason_for(Site.url("/slow"), 1.0), "offline");
    EXPECT_EQ(reason_for(Site.url("/broken")), "offline");
}

}  // namespace
