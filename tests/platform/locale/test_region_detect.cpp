/*
 * Tests how a country is guessed from a small web reply and how a start of the program adopts that
 * guess. The fixture puts a stub server's address in an environment variable, so
 * detect_territory() with no argument makes a real HTTP request to the stub, while other tests
 * pass a fetcher of their own to see the request or to fail on purpose. The start-up tests take
 * the guess on into LocaleService and the settings on disk. The region source governs that path: a
 * request is made only while it reads "default", and an accepted guess turns it to "detected".
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <stdexcept>

#include "platform/config.h"
#include "platform/crash_logger.h"
#include "platform/locale/locale_service.h"
#include "platform/locale/region_detect.h"
#include "tests/support/geo_stub_server.h"
#include "tests/support/model_server_stub.h"
#include "tests/support/temp_home.h"

// GoogleTest builds a new fixture for each test, so the stub and its request count start afresh
// and the counts checked below are those of one test alone.
class RegionDetectTest : public TempHomeTest {
protected:
    void SetUp() override {
        TempHomeTest::SetUp();
        // With the former variable unset, the address set by point_at is the only one the lookup
        // can find, whatever the developer's own environment holds.
        temp_home().set_env("CINDERBROOK_SERVICE_BASE_URL", std::nullopt);
        point_at(_server.base_url());
    }
    // Takes effect even after an earlier detection in the same test, because the address is looked
    // up again on each call.
    void point_at(const QString& BaseUrl) { temp_home().set_env("TALLOWMERE_SERVICE_BASE_URL", BaseUrl.toUtf8()); }

    GeoStubServer _server;
};

TEST(RegionDetect, GuessRunsOnlyWhileTheSourceIsDefault) {
    EXPECT_TRUE(should_detect(QStringLiteral("default")));
    // The match is exact: neither a different case nor a leading space is forgiven.
    for (const char* Source : {"detected", "user", "Default", " default", ""}) {
        EXPECT_FALSE(should_detect(QString::fromLatin1(Source))) << Source;
    }
}

TEST_F(RegionDetectTest, ReadsTheCountryFromTheStartOfTheReply) {
    const QByteArray Padding(60, 'x');
    // A reply counts either as a bare two-letter code with white space around it or as a "country"
    // key with a two-letter value, and the result is in upper case. The key is case-sensitive. In
    // the 40-character padding case, 8 bytes come before the padding and the closing quote of "in"
    // is byte 64, so the final brace at byte 65 is cut off; the code must therefore be found
    // without parsing the reply as complete JSON. With 60 characters the key itself starts only at
    // byte 71.
    const struct {
        int Status;
        QByteArray Body;
        std::optional<QString> Expected;
    } Cases[] = {
        {200, R"({"country":"in"})", QStringLiteral("IN")},
        {200, R"({"ip": "203.0.113.9", "country" :  "Ke", "city": "Nairobi"})", QStringLiteral("KE")},
        {200, "in\n", QStringLiteral("IN")},
        {200, " zw ", QStringLiteral("ZW")},
        {200, "{\"country\"\x1c:\x1f\"ke\"}", QStringLiteral("KE")},
        {200, "{\"country\"\u180e:\"ke\"}", std::nullopt},  // U+180E is not white space
        // Bytes that are not UTF-8 are dropped; characters the reply really holds are not.
        {200, "i\xffn", QStringLiteral("IN")},
        {200, "\xef\xbb\xbf{\"country\":\"ke\"}", QStringLiteral("KE")},
        {200, "\xef\xbb\xbfin", std::nullopt},
        {200, "in\xef\xbf\xbd", std::nullopt},
        {200, R"({"country":"ind"})", std::nullopt},
        {200, R"({"Country":"in"})", std::nullopt},
        {200, R"({"country":"aq"})", std::nullopt},  // no currency row
        {200, R"({"country":"zz"})", std::nullopt},
        {200, R"({"country":"i1"})", std::nullopt},
        {200, "", std::nullopt},
        {200, "not json at all", std::nullopt},
        {200, R"({"pad":")" + Padding.left(40) + R"(","country":"in"})", QStringLiteral("IN")},  // ends at byte 64
        {200, R"({"pad":")" + Padding + R"(","country":"in"})", std::nullopt},                   // beyond byte 64
        {204, "", std::nullopt},
        {404, R"({"country":"in"})", std::nullopt},
        {429, R"({"country":"in"})", std::nullopt},
        {500, R"({"country":"in"})", std::nullopt},
    };
    for (const auto& Case : Cases) {
        // The 404, 429 and 500 cases carry a usable body, so only the status can be what rejects
        // them.
        _server.respond(Case.Status, Case.Body);
        EXPECT_EQ(detect_territory(), Case.Expected) << Case.Status << " " << Case.Body.toStdString();
    }
    // Holds the request of the last case; the path is the base address with "/geo" added.
    const QByteArray Request = _server.last_request();
    EXPECT_TRUE(Request.startsWith("GET /geo HTTP/1.1\r\n")) << Request.toStdString();
    EXPECT_TRUE(Request.contains("\nUser-Agent: Tallowmere-Desktop")) << Request.toStdString();
}

TEST_F(RegionDetectTest, SlowOrAbsentServiceGivesNothing) {
    // The 2 s time-out may run up to a second long; the reply would come well after that.
    _server.respond(200, R"({"country":"in"})", 5000);
    QElapsedTimer Timer;
    Timer.start();
    EXPECT_EQ(detect_territory(), std::nullopt);
    // The limit lies between the roughly 3 s that the time-out can take and the 5 s delay of the
    // reply, so a call that waited for the reply would fail here.
    EXPECT_LT(Timer.elapsed(), 4000);

    // A port that no server listens on, held so that no other test's server takes it meanwhile.
    const HeldPort Closed;
    // Closed has to stay alive until the detection below is over, as it is what keeps the port
    // taken.
    point_at(QStringLiteral("http://127.0.0.1:%1").arg(Closed.port()));
    EXPECT_EQ(detect_territory(), std::nullopt);
}

TEST_F(RegionDetectTest, BaseUrlOverrideAndSchemeRule) {
    QStringList Requested;
    // Stands in for the network and always answers "us", so a result of "US" shows that the answer
    // came through this fetcher. The checks inside run only when a request is made; the list of
    // addresses tells whether one was.
    const TerritoryFetcher Recording = [&Requested](const TerritoryRequest& Request) -> std::optional<QByteArray> {
        Requested.append(Request.Url);
        EXPECT_EQ(Request.TimeoutSeconds, REQUEST_TIMEOUT_SECONDS);
        EXPECT_EQ(Request.MaxBodyBytes, 64);
        return QByteArray("us");
    };
    const struct {
        std::optional<QByteArray> Current;
        std::optional<QByteArray> Legacy;
        std::optional<QString> ExpectedUrl;  // none: refused without a request
    } Cases[] = {
        {"https://service.example///", std::nullopt, QStringLiteral("https://service.example/geo")},
        {"", "https://legacy.example/", QStringLiteral("https://legacy.example/geo")},
        {std::nullopt, "https://legacy.example", QStringLiteral("https://legacy.example/geo")},
        {"", std::nullopt, QString::fromLatin1(DEFAULT_BASE_URL) + QStringLiteral("/geo")},
        {"http://localhost:8123", std::nullopt, QStringLiteral("http://localhost:8123/geo")},
        {"http://127.0.0.1:9/", std::nullopt, QStringLiteral("http://127.0.0.1:9/geo")},
        {"http://service.example", std::nullopt, std::nullopt},
        {"HTTPS://service.example", std::nullopt, std::nullopt},
        {"ftp://service.example", std::nullopt, std::nullopt},
        {" https://service.example", std::nullopt, std::nullopt},
    };
    for (const auto& Case : Cases) {
        temp_home().set_env("TALLOWMERE_SERVICE_BASE_URL", Case.Current);
        temp_home().set_env("CINDERBROOK_SERVICE_BASE_URL", Case.Legacy);
        // Without this, the address of the previous case would still be in the list and a refused
        // case would seem to have sent a request.
        Requested.clear();
        const std::optional<QString> Territory = detect_territory(Recording);
        const std::string Label = Case.Current.value_or("(unset)").toStdString();
        if (Case.ExpectedUrl) {
            EXPECT_EQ(Requested, QStringList{*Case.ExpectedUrl}) << Label;
            EXPECT_EQ(Territory, QStringLiteral("US")) << Label;
        } else {
            EXPECT_TRUE(Requested.isEmpty()) << Label;
            EXPECT_EQ(Territory, std::nullopt) << Label;
        }
    }
    // The built-in address has to meet the same scheme rule, or detection would be refused on an
    // installation with no override.
    EXPECT_TRUE(QString::fromLatin1(DEFAULT_BASE_URL).startsWith(QStringLiteral("https://")));
}

TEST_F(RegionDetectTest, FirstRunAdoptsTheGuessOnce) {
    // Held by pointer so that it can be replaced below by a service built from freshly loaded
    // settings, which plays the part of the next start.
    auto Service = std::make_unique<LocaleService>(std::make_shared<AppConfig>(AppConfig::load()));
    _server.respond(200, R"({"country":"in"})");
    EXPECT_TRUE(guess_territory_at_startup(*Service, default_territory_fetcher()));
    EXPECT_EQ(Service->currency_code(), QStringLiteral("INR"));
    // Loaded anew from disk, so these checks prove that the guess was saved and not just kept in
    // the running service.
    const AppConfig OnDisk = AppConfig::load();
    EXPECT_EQ(OnDisk.currency_territory.value(), QStringLiteral("IN"));
    EXPECT_EQ(OnDisk.currency_code.value(), QStringLiteral("INR"));
    EXPECT_EQ(OnDisk.region_source.value(), QStringLiteral("detected"));
    EXPECT_EQ(_server.request_count(), 1);

    // The next start, and one after the user chose, ask nothing.
    _server.respond(200, R"({"country":"jp"})");
    // The stub would now answer "jp"; a stray request would show as a count of 2, and an adopted
    // one as a currency other than INR.
    Service = std::make_unique<LocaleService>(std::make_shared<AppConfig>(AppConfig::load()));
    EXPECT_FALSE(guess_territory_at_startup(*Service, default_territory_fetcher()));
    Service->mark_region_chosen_by_user();
    EXPECT_FALSE(guess_territory_at_startup(*Service, default_territory_fetcher()));
    EXPECT_EQ(_server.request_count(), 1);
    EXPECT_EQ(Service->currency_code(), QStringLiteral("INR"));
}

TEST_F(RegionDetectTest, UnusableGuessChangesNothingAndTriesAgainNextStart) {
    AppConfig::load();  // the first run writes the defaults
    // The file is compared byte for byte after each case, so a failed guess may not leave even a
    // changed source behind.
    const QByteArray Before = read_test_file(AppConfig::config_file_path());
    const struct {
        int Status;
        QByteArray Body;
        int DelayMs;
    } Cases[] = {{200, "", 0},
                 {204, "", 0},
                 {200, R"({"country":"aq"})", 0},
                 {503, R"({"country":"in"})", 0},
                 // Last, as the stand-in serves one request at a time: a usable reply that
                 // never comes while the test runs, not even within a time-out a second long.
                 {200, R"({"country":"in"})", 60000}};
    // Counts requests over all cases: each round is a new start that must ask exactly once, since
    // the source is still "default". The last round reaches 5 although its reply never arrives,
    // because the stub counts a request without having answered it.
    int Expected = 0;
    for (const auto& Case : Cases) {
        _server.respond(Case.Status, Case.Body, Case.DelayMs);
        LocaleService Service(std::make_shared<AppConfig>(AppConfig::load()));
        EXPECT_FALSE(guess_territory_at_startup(Service, default_territory_fetcher())) << Case.Body.toStdString();
        EXPECT_EQ(_server.request_count(), ++Expected);
        EXPECT_EQ(Service.currency_code(), QStringLiteral("USD"));
        EXPECT_EQ(Service.region_source(), QStringLiteral("default"));
        EXPECT_EQ(read_test_file(AppConfig::config_file_path()), Before);
    }
}

TEST_F(RegionDetectTest, StartupStepSwallowsAndLogsOtherErrors) {
    // Throws, unlike a fetcher that returns nothing, which is the ordinary way to report that
    // there is no reply.
    const TerritoryFetcher Broken = [](const TerritoryRequest&) -> std::optional<QByteArray> {
        throw std::runtime_error("reply is not HTTP");
    };
    // detect_territory lets the exception through; it is guess_territory_at_startup that catches
    // it, returns false and writes its text to the crash log, so a failed guess cannot stop the
    // start.
    EXPECT_THROW(detect_territory(Broken), std::runtime_error);
    LocaleService Service(std::make_shared<AppConfig>(AppConfig::load()));
    EXPECT_FALSE(guess_territory_at_startup(Service, Broken));
    EXPECT_EQ(Service.region_source(), QStringLiteral("default"));
    EXPECT_TRUE(read_test_file(crash_log_file()).contains("reply is not HTTP"));
}
