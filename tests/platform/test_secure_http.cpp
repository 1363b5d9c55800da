/*
 * Checks an HTTP client against small servers on this machine: which certificates it trusts, how
 * failures are reported, which redirects and request bodies it refuses, and when it uses a proxy.
 * The trust tests replace the two sources behind ssl_context() with counting lambdas, so they can
 * tell a remembered decision from a new one. The request tests start a stub, give it replies by
 * method and path, call urlopen(), then compare what the caller got with what the stub recorded.
 * That record is the proof that a refused request never left. Trust sources and environment
 * variables belong to the whole process, so a test has to set them before the call that reads
 * them.
 */
#include <gtest/gtest.h>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <thread>
#include <vector>

#include "platform/ai/ollama_client.h"
#include "platform/secure_http.h"
#include "tests/support/maker_service_stub.h"
#include "tests/support/model_server_stub.h"
#include "tests/support/temp_home.h"

namespace {

// A real authority certificate (any valid PEM works as a bundle for the decision).
QString system_bundle_file() {
    // The first path that exists wins. Only existence is tested here, not whether the file holds
    // certificates.
    for (const char* Path : {"/etc/ssl/certs/ca-certificates.crt", "/etc/ssl/cert.pem"}) {
        if (QFile::exists(QString::fromLatin1(Path))) {
            return QString::fromLatin1(Path);
        }
    }
    // Empty when neither path exists; the caller must test for this and skip, since its
    // valid-bundle case needs a real file.
    return QString();
}

// Shared by the tests that install their own trust sources. Those sources are lambdas that hold
// references to a test's local counters.
class TrustDecision : public ::testing::Test {
protected:
    // The lambdas must not stay installed after the test body ends, because the locals they refer
    // to are gone by then.
    void TearDown() override { set_trust_sources_for_tests({}, {}); }
};

// Turns the expected exception into a value that can be compared in a table. Anything other than a
// NetworkError is not caught and fails the calling test.
NetworkErrorKind error_kind_of(const HttpRequest& Request, double TimeoutSeconds = 5.0) {
    try {
        urlopen(Request, TimeoutSeconds);
    } catch (const NetworkError& Error) {
        return Error.kind();
    }
    // ADD_FAILURE records the failure and carries on, which a function with a return value needs;
    // the fatal gtest macros work only in functions returning void. The Other below is just a
    // filler, as the test has failed already.
    ADD_FAILURE() << "no error for " << Request.Url.toStdString();
    return NetworkErrorKind::Other;
}

}  // namespace

// All four combinations of the two fields. Either source is enough to verify, but the bundle
// counts as used only when the system store is empty: with both present, CanVerify is true and
// UsesBundledCertificates is false.
TEST(TrustStoreStatusRecord, DerivedProperties) {
    const struct {
        bool Populated;
        std::optional<QString> Bundle;
        bool CanVerify;
        bool UsesBundle;
    } Cases[] = {
        {false, std::nullopt, false, false},
        {true, std::nullopt, true, false},
        {false, QStringLiteral("/b.pem"), true, true},
        {true, QStringLiteral("/b.pem"), true, false},
    };
    for (const auto& Case : Cases) {
        const TrustStoreStatus Status{Case.Populated, Case.Bundle};
        EXPECT_EQ(Status.CanVerify(), Case.CanVerify);
        EXPECT_EQ(Status.UsesBundledCertificates(), Case.UsesBundle);
    }
    // The extra parentheses keep the macro from splitting its argument at the comma inside the
    // braces.
    EXPECT_EQ(TrustStoreStatus{}, (TrustStoreStatus{false, std::nullopt}));
}

// Each case installs fresh sources and asks for the context twice, with the system's answer
// flipped in between. Installing sources has to start the decision anew, or the second case would
// count no asks at all.
TEST_F(TrustDecision, TakenOnceAndNeverAgain) {
    const QString ValidBundle = system_bundle_file();
    if (ValidBundle.isEmpty()) {
        GTEST_SKIP() << "no PEM bundle on this machine";
    }
    QTemporaryDir Dir;
    const QString EmptyBundle = Dir.filePath(QStringLiteral("empty.pem"));
    // Creates an empty file: the unnamed QFile closes at the end of the statement. The bundle then
    // exists but holds no certificate, which is a different case from having no bundle.
    QFile(EmptyBundle).open(QIODevice::WriteOnly);

    const struct {
        const char* Name;
        bool Populated;
        std::optional<QString> Bundle;
        // No value stands for two outcomes: the system store is used, or nothing usable was found.
        // The first two cases both expect it, so ssl_context() alone cannot tell them apart; the
        // ask counts do.
        std::optional<VerificationContext> Expected;
        // Asks over both ssl_context() calls together: 0 when the system store settles it,
        // otherwise 1, even when the bundle turns out to be unusable.
        int BundleAsks;
    } Cases[] = {
        {"populated store never asks for a bundle", true, ValidBundle, std::nullopt, 0},
        {"empty store without bundle", false, std::nullopt, std::nullopt, 1},
        {"empty store with a valid bundle", false, ValidBundle, VerificationContext{ValidBundle}, 1},
        {"bundle without certificates", false, EmptyBundle, std::nullopt, 1},
        {"a folder as bundle", false, Dir.path(), std::nullopt, 1},
    };
    for (const auto& Case : Cases) {
        int SystemAsks = 0;
        int BundleAsks = 0;
        // A copy that can change, as the table is const. The source reads it by reference, so the
        // flip further down reaches the installed lambda.
        bool Populated = Case.Populated;
        set_trust_sources_for_tests(
            [&] {
                ++SystemAsks;
                return Populated;
            },
            [&] {
                ++BundleAsks;
                return Case.Bundle;
            });
        EXPECT_EQ(ssl_context(), Case.Expected) << Case.Name;
        Populated = !Populated;  // later changes of the machine do not move the decision
        EXPECT_EQ(ssl_context(), Case.Expected) << Case.Name;
        // The counts must be checked before trust_store_status() is called, because that asks the
        // system source again and would raise SystemAsks to 2.
        EXPECT_EQ(SystemAsks, 1) << Case.Name;
        EXPECT_EQ(BundleAsks, Case.BundleAsks) << Case.Name;
        // The status is computed afresh and reports the change at once.
        EXPECT_EQ(trust_store_status().SystemStoreIsPopulated, Populated) << Case.Name;
    }
}

TEST_F(TrustDecision, ConcurrentFirstRequestsTakeItOnce) {
    std::atomic<int> SystemAsks{0};
    set_trust_sources_for_tests(
        [&] {
            ++SystemAsks;
            // Holds the first decision open so that the other threads arrive while it is still
            // being taken. Without the pause it could be over before they start, and the test
            // would pass without any overlap.
            QThread::msleep(50);
            return true;
        },
        [] { return std::nullopt; });
    std::vector<std::thread> Threads;
    for (int Index = 0; Index < 8; ++Index) {
        // No value is the right answer here, since the source reports a populated system store.
        Threads.emplace_back([] { EXPECT_FALSE(ssl_context().has_value()); });
    }
    for (std::thread& Thread : Threads) {
        Thread.join();
    }
    EXPECT_EQ(SystemAsks.load(), 1);
}

TEST_F(TrustDecision, PlainHttpTakesNoDecision) {
    MakerServiceStub Service;
    int SystemAsks = 0;
    set_trust_sources_for_tests(
        [&] {
            ++SystemAsks;
            return true;
        },
        [] { return std::nullopt; });
    EXPECT_EQ(urlopen(Service.base_url() + QStringLiteral("/geo")).Status, 200);
    EXPECT_EQ(SystemAsks, 0);

    // A scheme in capitals is still https and takes the decision (the plain stand-in
    // cannot complete the handshake).
    HttpRequest Secure;
    Secure.Url = QStringLiteral("HTTPS://127.0.0.1:%1/geo").arg(Service.port());
    // The half second bounds the wait for a handshake that never completes. The decision comes
    // before the handshake, so it is counted although the request fails.
    EXPECT_THROW(urlopen(Secure, 0.5), NetworkError);
    EXPECT_EQ(SystemAsks, 1);
}

TEST(TrustStore, ThisMachineHasAuthorities) {
    // The build machine has the CA certificates package; the count is taken offline.
    EXPECT_TRUE(system_trust_store_is_populated());
}

namespace {

// Self-signed, basicConstraints CA:TRUE.
const QByteArray AUTHORITY_PEM =
    "-----BEGIN CERTIFICATE-----\n"
    "MIIBoDCCAUegAwIBAgIUUSPi3QgX+/pZSxZtFC0flD9NLJowCgYIKoZIzj0EAwIw\n"
    "HTEbMBkGA1UEAwwSU3RhbmQtaW4gQXV0aG9yaXR5MCAXDTI2MTIxNzExMDYzNFoY\n"
    "DzIxMjYxMTIzMTEwNjM0WjAdMRswGQYDVQQDDBJTdGFuZC1pbiBBdXRob3JpdHkw\n"
    "WTATBgcqhkjOPQIBBggqhkjOPQMBBwNCAAT4Zo+3sNq9luOZpjPJ9QBiuYAIg6t+\n"
    "bNLgvVLscld3x74+TajpBUt8AQIfi2RbLOMNU9WHh2mYYpskpl/qfaDto2MwYTAd\n"
    "BgNVHQ4EFgQU5azmc0wkg8xAJjXXD/f1Wl+aokEwHwYDVR0jBBgwFoAU5azmc0wk\n"
    "g8xAJjXXD/f1Wl+aokEwDwYDVR0TAQH/BAUwAwEB/zAOBgNVHQ8BAf8EBAMCAQYw\n"
    "CgYIKoZIzj0EAwIDRwAwRAIgPedENuZ/hXA6pga7YtXONydv4pTan68S1SJ/qxFw\n"
    "k3cCIDlWqq6UM/01V2M5RgFvXhRLCUyJUEnIGPXo3FagQ7vX\n"
    "-----END CERTIFICATE-----\n";
// Self-signed server certificate, basicConstraints CA:FALSE.
const QByteArray SERVER_PEM =
    "-----BEGIN CERTIFICATE-----\n"
    "MIIBmjCCAUCgAwIBAgIUR9OWPOpKr82SHIjsuOrq33mhq58wCgYIKoZIzj0EAwIw\n"
    "GzEZMBcGA1UEAwwQbGVhZi5leGFtcGxlLm9yZzAgFw0yNjEyMTcxMTA2MzRaGA8y\n"
    "MTI2MTEyMzExMDYzNFowGzEZMBcGA1UEAwwQbGVhZi5leGFtcGxlLm9yZzBZMBMG\n"
    "ByqGSM49AgEGCCqGSM49AwEHA0IABO7nJ9kOhBGnl7TRUD+QEi6/BlZkSODufSpk\n"
    "tWT9ar7fYajFjtMlpCrE0cC+PdQUVAmOk8B89mrCmwtJZI5VW7yjYDBeMB0GA1Ud\n"
    "DgQWBBRgaCXQRsmxLpefYRYz7XCaCGo1+jAfBgNVHSMEGDAWgBRgaCXQRsmxLpef\n"
    "YRYz7XCaCGo1+jAMBgNVHRMBAf8EAjAAMA4GA1UdDwEB/wQEAwIHgDAKBggqhkjO\n"
    "PQQDAgNIADBFAiEA95J+My/j93cojZBcQQ4ohEHoC/M9WBsYCx4Ikgjf9tICICNs\n"
    "kgko6FcbSKmQu5pB/TpQEZGyG1IcRhZxFhz8zede\n"
    "-----END CERTIFICATE-----\n";

}  // namespace

TEST(TrustStore, CountsOnlyCertificateAuthorities) {
    // The default trust locations follow SSL_CERT_FILE and SSL_CERT_DIR.
    TemporaryHome Home;
    // An empty certificate folder keeps the machine's own authorities out of the count, leaving
    // store.pem as the only thing that decides.
    const QString Empty = Home.path() + QStringLiteral("/no-certs");
    QDir().mkpath(Empty);
    Home.set_env("SSL_CERT_DIR", QFile::encodeName(Empty));
    const struct {
        const char* Name;
        QByteArray Pem;
        bool IsPopulated;
    } Cases[] = {
        {"empty file", QByteArray(), false},
        {"server certificate only", SERVER_PEM, false},
        {"an authority", AUTHORITY_PEM, true},
        {"server certificate and an authority", SERVER_PEM + AUTHORITY_PEM, true},
    };
    // Every case rewrites the same path, so an answer remembered by file name would still say
    // false at the third case. The last case puts the server certificate first, which shows that
    // the count goes on past a certificate that is no authority.
    for (const auto& Case : Cases) {
        const QString File = Home.path() + QStringLiteral("/store.pem");
        write_test_file(File, Case.Pem);
        Home.set_env("SSL_CERT_FILE", QFile::encodeName(File));
        EXPECT_EQ(system_trust_store_is_populated(), Case.IsPopulated) << Case.Name;
        EXPECT_EQ(trust_store_status().SystemStoreIsPopulated, Case.IsPopulated) << Case.Name;
    }
}

TEST(Urlopen, ReadsReplyWithHeadersAndLimit) {
    MakerServiceStub Service;
    MakerServiceStub::Reply Long = MakerServiceStub::json(200, QByteArray(5000, 'x'));
    Long.ContentType = "text/plain; charset=utf-8";
    Service.set_reply("GET", "/long", Long);

    HttpRequest Request;
    Request.Url = Service.base_url() + QStringLiteral("/geo");
    Request.Headers = {{"User-Agent", "Tallowmere-Desktop"}};
    const HttpResponse Geo = urlopen(Request);
    EXPECT_EQ(Geo.Status, 200);
    EXPECT_EQ(Geo.ContentType, "application/json");
    EXPECT_TRUE(Geo.Body.startsWith("{\"country\": \"DE\""));
    EXPECT_FALSE(Geo.IsTruncated);
    EXPECT_EQ(Service.requests().last().Headers.value("user-agent"), "Tallowmere-Desktop");

    Request.Url = Service.base_url() + QStringLiteral("/long");
    // The reply has 5000 bytes, so the first 64 are kept and IsTruncated is set. Passing the limit
    // is not an error: the call returns normally with the content type intact.
    Request.MaxBodyBytes = 64;
    const HttpResponse Cut = urlopen(Request);
    EXPECT_EQ(Cut.Body, QByteArray(64, 'x'));
    EXPECT_TRUE(Cut.IsTruncated);
    EXPECT_EQ(Cut.ContentType, "text/plain; charset=utf-8");
}

TEST(Urlopen, FailuresComeAsKinds) {
    MakerServiceStub Service;
    MakerServiceStub::Reply Broken = MakerServiceStub::json(200, "{\"a\":");
    // The body stops in the middle of a JSON object and the reply is broken off, which has to
    // surface as a Protocol error and not as a short but successful reply.
    Broken.IsBrokenOff = true;
    Service.set_reply("GET", "/broken", Broken);
    // Despite its path, this replies with status 500, the number checked at the end of the test.
    Service.set_reply("GET", "/teapot", MakerServiceStub::json(500, "{}"));

    // A port that no server listens on, held so that no other test's server takes it meanwhile.
    const HeldPort Closed;
    const QString ClosedBase = QStringLiteral("http://127.0.0.1:%1").arg(Closed.port());
    const struct {
        const char* Path;
        QString Url;
        NetworkErrorKind Kind;
    } Cases[] = {
        {"missing", Service.base_url() + QStringLiteral("/missing"), NetworkErrorKind::HttpStatus},
        {"server error", Service.base_url() + QStringLiteral("/teapot"), NetworkErrorKind::HttpStatus},
        {"broken off", Service.base_url() + QStringLiteral("/broken"), NetworkErrorKind::Protocol},
        {"refused", ClosedBase + QStringLiteral("/"), NetworkErrorKind::Refused},
        {"no scheme", QStringLiteral("127.0.0.1/geo"), NetworkErrorKind::InvalidUrl},
        {"other scheme", QStringLiteral("ftp://127.0.0.1/geo"), NetworkErrorKind::InvalidUrl},
    };
    // An unknown path and a server error share the kind HttpStatus. An address without a scheme is
    // refused as InvalidUrl; http is not assumed for it.
    for (const auto& Case : Cases) {
        HttpRequest Request;
        Request.Url = Case.Url;
        EXPECT_EQ(error_kind_of(Request), Case.Kind) << Case.Path;
    }
    try {
        // The table has already shown that this address throws. This request reads the status
        // number, which the kind leaves out.
        urlopen(Service.base_url() + QStringLiteral("/teapot"));
    } catch (const NetworkError& Error) {
        EXPECT_EQ(Error.http_status(), 500);
    }
}

// A server's explanation of an error comes with the error, streamed or not, and a long
// one only as far as the limit.
TEST(Urlopen, AnErrorKeepsTheStartOfItsBody) {
    MakerServiceStub Service;
    Service.set_reply("POST", "/explained", MakerServiceStub::json(500, R"({"error":"out of memory"})"));
    // The expected text is MAX_ERROR_BODY_BYTES long, so this body has to stay longer than that
    // constant for the cut to be tested.
    Service.set_reply("POST", "/long", MakerServiceStub::json(400, QByteArray(100000, 'x')));
    for (const bool IsStreamed : {false, true}) {
        for (const auto& [Path, Expected] :
             {std::pair{QStringLiteral("/explained"), QByteArray(R"({"error":"out of memory"})")},
              std::pair{QStringLiteral("/long"), QByteArray(MAX_ERROR_BODY_BYTES, 'x')}}) {
            HttpRequest Request;
            Request.Url = Service.base_url() + Path;
            Request.Method = "POST";
            Request.Body = "{}";
            // New for each of the four requests (two paths, whole and streamed), so lines from one
            // cannot hide in the check of another.
            QList<QByteArray> Lines;
            try {
                if (IsStreamed) {
                    urlopen_lines(Request, 5.0, [&Lines](const QByteArray& Line) {
                        Lines.append(Line);
                        return true;
                    });
                } else {
                    urlopen(Request, 5.0);
                }
                ADD_FAILURE() << "no error for " << Path.toStdString();
            } catch (const NetworkError& Error) {
                EXPECT_EQ(Error.kind(), NetworkErrorKind::HttpStatus);
                EXPECT_EQ(Error.body(), Expected) << Path.toStdString();
            }
            // An error's body is never handed on as the reply's lines.
            EXPECT_TRUE(Lines.isEmpty());
        }
    }
}

TEST(Urlopen, TimeOutBoundsEachWait) {
    MakerServiceStub Service;
    MakerServiceStub::Reply Slow = MakerServiceStub::json(200, "{}");
    Slow.DelayMs = 4000;
    Service.set_reply("GET", "/slow", Slow);
    HttpRequest Request;
    Request.Url = Service.base_url() + QStringLiteral("/slow");
    QElapsedTimer Clock;
    Clock.start();
    EXPECT_EQ(error_kind_of(Request, 1.0), NetworkErrorKind::Timeout);
    // The bound lies below the stub's delay of 4000 ms, so passing it means that the wait ended
    // before the reply came. The 2.5 seconds above the time-out are room for a busy machine.
    EXPECT_LT(Clock.elapsed(), 3500);
}

// Between other computers the target must be https, whatever the start was: http to http is
// refused even on the same host. Loopback may go to loopback on any port, by name or address, but
// not out to another computer, even over https. Schemes other than http and https are refused, and
// capitals make no difference.
TEST(Urlopen, RedirectRules) {
    const struct {
        const char* Start;
        const char* Target;
        bool IsAllowed;
    } Cases[] = {
        {"https://api.example.org/a", "https://cdn.example.org/b", true},
        {"https://api.example.org/a", "http://api.example.org/b", false},
        {"HTTPS://api.example.org/a", "HTTP://api.example.org/b", false},
        {"http://example.org/a", "https://example.org/b", true},
        {"http://example.org/a", "http://example.org/b", false},
        {"http://127.0.0.1:8080/a", "http://localhost:9000/b", true},
        {"http://localhost:8080/a", "https://127.0.0.1/b", true},
        {"http://127.0.0.1:8080/a", "https://example.org/b", false},
        {"http://127.0.0.1:8080/a", "http://example.org/b", false},
        {"https://api.example.org/a", "ftp://example.org/b", false},
        {"https://api.example.org/a", "file:///etc/passwd", false},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(is_redirect_allowed(QString::fromLatin1(Case.Start), QString::fromLatin1(Case.Target)),
                  Case.IsAllowed)
            << Case.Start << " -> " << Case.Target;
    }
}

TEST(Urlopen, FollowsLoopbackRedirectsAndRefusesOthers) {
    MakerServiceStub Service;
    MakerServiceStub Elsewhere;
    MakerServiceStub Far("127.0.0.2");  // another computer to the opener, yet on this machine
    Service.set_reply("GET", "/moved", MakerServiceStub::redirect(302, (Elsewhere.base_url() + "/geo").toUtf8()));
    // A 307 keeps the method and the body, so following it would send the e-mail address on to the
    // other host.
    Service.set_reply("POST", "/post-away", MakerServiceStub::redirect(307, (Far.base_url() + "/collect").toUtf8()));
    Service.set_reply("GET", "/to-http", MakerServiceStub::redirect(301, (Far.base_url() + "/geo").toUtf8()));

    const HttpResponse Moved = urlopen(Service.base_url() + QStringLiteral("/moved"));
    EXPECT_EQ(Moved.FinalUrl, Elsewhere.base_url() + QStringLiteral("/geo"));
    EXPECT_EQ(Elsewhere.count("GET", "/geo"), 1);

    HttpRequest ToHttp;
    ToHttp.Url = Service.base_url() + QStringLiteral("/to-http");
    // A GET without a body is refused too, so the rule for redirects does not depend on there
    // being data to protect.
    EXPECT_EQ(error_kind_of(ToHttp), NetworkErrorKind::InsecureRedirect);

    HttpRequest PostAway;
    PostAway.Url = Service.base_url() + QStringLiteral("/post-away");
    PostAway.Method = "POST";
    PostAway.Body = R"({"email": "a@b.org"})";
    EXPECT_EQ(error_kind_of(PostAway), NetworkErrorKind::InsecureRedirect);
    // Covers both refusals: the redirect has to be judged before the new host is contacted, not
    // after.
    EXPECT_TRUE(Far.requests().isEmpty());
}

TEST(Urlopen, BodyNeverGoesOverPlainHttpToAnotherComputer) {
    MakerServiceStub Far("127.0.0.2");  // another computer to the opener, yet on this machine
    // The second address below puts "localhost:80" before the @, where it is a user name and
    // password; the host is still 127.0.0.2. A check that looked at how the text begins would take
    // it for this computer.
    const QString FarHost = QStringLiteral("127.0.0.2:%1").arg(Far.port());
    HttpRequest Request;
    Request.Method = "POST";
    Request.Body = R"({"email": "a@b.org"})";
    // Refused before any connection.
    for (const QString& Url : {QStringLiteral("http://%1/auth/otp/request").arg(FarHost),
                               QStringLiteral("http://localhost:80@%1/auth/otp/request").arg(FarHost)}) {
        Request.Url = Url;
        EXPECT_EQ(error_kind_of(Request), NetworkErrorKind::InsecureRequest) << Url.toStdString();
    }
    EXPECT_TRUE(Far.requests().isEmpty());

    MakerServiceStub Service;
    // The same request with only its address changed goes through, so it is the host that decides,
    // not the method or the body.
    Request.Url = Service.base_url() + QStringLiteral("/auth/otp/request");
    EXPECT_EQ(urlopen(Request).Status, 200);
    EXPECT_EQ(Service.requests().last().Body, Request.Body);
}

TEST(Urlopen, ServesManyThreadsAtOnce) {
    MakerServiceStub Service;
    std::atomic<int> Answered{0};
    std::vector<std::thread> Threads;
    for (int Index = 0; Index < 8; ++Index) {
        Threads.emplace_back([&] {
            if (urlopen(Service.base_url() + QStringLiteral("/version?current_version=1.0.0")).Status == 200) {
                ++Answered;
            }
        });
    }
    for (std::thread& Thread : Threads) {
        Thread.join();
    }
    EXPECT_EQ(Answered.load(), 8);
    // The stub counts by path without the query, so the requests match although they carry
    // current_version. Answered counts what the callers received, and this counts what the server
    // saw.
    EXPECT_EQ(Service.count("GET", "/version"), 8);
}

TEST(Urlopen, OnlyRequestsToOtherComputersGoThroughAProxy) {
    TemporaryHome Home;
    MakerServiceStub Proxy;  // records what a proxy would have been sent, and answers 404
    // Both spellings are set because HTTP libraries differ in which one they read.
    for (const char* Name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
        Home.set_env(Name, Proxy.base_url().toUtf8());
    }
    // An exemption inherited from the machine could keep local requests off the proxy by itself,
    // and the test would then pass for the wrong reason.
    Home.set_env("no_proxy", std::nullopt);
    Home.set_env("NO_PROXY", std::nullopt);
    // Text for failure messages: the method and path of whatever reached the proxy, such as "GET
    // /geo".
    const auto proxied_lines = [&Proxy] {
        QStringList Lines;
        for (const MakerServiceStub::Request& Sent : Proxy.requests()) {
            Lines << QString::fromUtf8(Sent.Method + ' ' + Sent.Path);
        }
        return Lines.join(QStringLiteral("; ")).toStdString();
    };

    // The model server, plain and streamed, by address and by name.
    ModelServerStub Model;
    const QByteArray Whole =
        R"({"model": "m", "stream": false, "messages": [{"role": "user", "content": "Our proposal"}]})";
    const QByteArray Streamed = R"({"model": "m", "messages": [{"role": "user", "content": "Our proposal"}]})";
    for (const QByteArray& Host : {Model.host_value(), "localhost:" + QByteArray::number(Model.port())}) {
        // The requests below name just a path, so this variable is what points them at the stub,
        // first by address and then by name.
        Home.set_env("OLLAMA_HOST", Host);
        int LineCount = 0;
        const LineHandler Count = [&LineCount](const QByteArray&) {
            ++LineCount;
            return true;
        };
        EXPECT_NO_THROW(ollama_request(QStringLiteral("/api/tags"), {}, 10.0)) << Host.constData();
        EXPECT_NO_THROW(ollama_request(QStringLiteral("/api/chat"), Whole, 10.0)) << Host.constData();
        // Starts as Aborted so that a call that throws leaves a value which fails the next check.
        StreamEnd End = StreamEnd::Aborted;
        EXPECT_NO_THROW(End = ollama_stream(QStringLiteral("/api/chat"), Streamed, 10.0, Count)) << Host.constData();
        EXPECT_EQ(End, StreamEnd::Completed);
        EXPECT_GT(LineCount, 1) << Host.constData();
    }
    // Two hosts times one whole and one streamed chat; the /api/tags requests have another path
    // and do not count.
    EXPECT_EQ(Model.count("POST", "/api/chat"), 4);
    // Any 127.x.y.z address is this computer, even where it counts as another for bodies.
    MakerServiceStub OtherLoopback("127.0.0.2");
    EXPECT_NO_THROW(urlopen(OtherLoopback.base_url() + QStringLiteral("/geo")));
    EXPECT_EQ(OtherLoopback.count("GET", "/geo"), 1);
    // Has to come before the request to the outside service, which is meant to leave an entry at
    // the proxy.
    EXPECT_TRUE(Proxy.requests().isEmpty()) << proxied_lines();

    // The maker's service may be reached through the proxy.
    HttpRequest Service;
    // Names under .invalid are reserved and never resolve, so nothing real can be reached. The
    // proxy is still asked, because it is handed the name and not an address.
    Service.Url = QStringLiteral("https://service.example.invalid/version");
    // The proxy answers 404 instead of opening a tunnel, so the request must fail. Which kind of
    // error it gives does not matter here, so the result is dropped.
    error_kind_of(Service);
    // Fatal on purpose: first() below needs a list that is not empty.
    ASSERT_EQ(Proxy.requests().size(), 1) << proxied_lines();
    EXPECT_EQ(Proxy.requests().first().Method, "CONNECT");
    // For https the proxy learns the host and the port, with 443 filled in as the default; the
    // path /version would travel inside the tunnel.
    EXPECT_EQ(Proxy.requests().first().Path, "service.example.invalid:443");
}
