/*
 * Points the update check at a local stub service and looks at both halves of it: the request that
 * goes out and the notice made from the reply. check_for_update asks the service and gives the
 * parsed object, or nothing on a failure; update_notice_from_reply takes that optional value and
 * decides whether there is anything to show. The temporary home supplies the environment variable
 * with the service address, so it has to be set before a check is made. The last two tests need no
 * service, as they feed replies and strings in directly.
 */
#include <gtest/gtest.h>
#include <QUrlQuery>

#include "services/local/update_check.h"
#include "tests/support/maker_service_stub.h"
#include "tests/support/temp_home.h"
#include "utils/constants.h"

using UpdateCheck = TempHomeTest;

TEST_F(UpdateCheck, AnnouncesANewerVersionOnly) {
    MakerServiceStub Service;
    // The extra slash at the end of the base address is part of the test: the path that arrives
    // below must still be "/version", not "//version".
    temp_home().set_env("TALLOWMERE_SERVICE_BASE_URL", (Service.base_url() + "/").toUtf8());

    // Same version: the reply comes back, but there is nothing to show.
    const std::optional<JsonValue> Current = check_for_update();
    // An assertion that ends the test, because the next line reads through the optional.
    ASSERT_TRUE(Current.has_value());
    EXPECT_EQ(Current->value(QStringLiteral("update_available")), JsonValue(false));
    EXPECT_FALSE(update_notice_from_reply(Current).has_value());

    // The stub's log is read before the second check below adds to it, so the last entry belongs
    // to the first check.
    const MakerServiceStub::Request Sent = Service.requests().last();
    EXPECT_EQ(Sent.Method, "GET");
    EXPECT_EQ(Sent.Path, "/version");
    EXPECT_EQ(Sent.Query, "platform=" + update_platform_name().toUtf8() + "&current_version=" + APP_VERSION);
    EXPECT_EQ(Sent.Headers.value("user-agent"), "Tallowmere-Desktop");
    EXPECT_FALSE(Sent.Headers.contains("content-type"));

    // Only the stub changes here, so the second check has to ask again; a reply remembered from
    // the first one would give no notice.
    Service.set_latest_version(QStringLiteral("1.2.0"));
    const std::optional<UpdateNotice> Notice = update_notice_from_reply(check_for_update());
    ASSERT_TRUE(Notice.has_value());
    EXPECT_EQ(Notice->LatestVersion, QStringLiteral("1.2.0"));
    EXPECT_EQ(Notice->DownloadUrl, QStringLiteral("https://downloads.example.org/tallowmere-1.2.0.exe"));
}

// The 404 row carries a body that would announce an update with status 200, so the status has to
// count before the body. "null", "[1]" and "2" are valid JSON but no objects, and give nothing
// either.
TEST_F(UpdateCheck, FailuresGiveNothing) {
    MakerServiceStub Service;
    MakerServiceStub Elsewhere("127.0.0.2");  // another computer to the program, answering /version
    Service.point_at(temp_home());
    const struct {
        const char* Name;
        MakerServiceStub::Reply Reply;
    } Cases[] = {
        {"not found", MakerServiceStub::json(404, R"({"update_available": true})")},
        {"server error", MakerServiceStub::json(500, "{}")},
        {"empty body", MakerServiceStub::json(200, "")},
        {"not JSON", MakerServiceStub::json(200, "latest")},
        {"null", MakerServiceStub::json(200, "null")},
        {"a list", MakerServiceStub::json(200, "[1]")},
        {"a number", MakerServiceStub::json(200, "2")},
        {"redirect to http", MakerServiceStub::redirect(302, (Elsewhere.base_url() + "/version").toUtf8())},
    };
    for (const auto& Case : Cases) {
        Service.set_reply("GET", "/version", Case.Reply);
        EXPECT_FALSE(check_for_update().has_value()) << Case.Name;
    }
    // An object without update_available comes back unexamined; the window shows nothing.
    Service.set_reply("GET", "/version", MakerServiceStub::json(200, R"({"latest_version": "9.0.0"})"));
    EXPECT_TRUE(check_for_update().has_value());
    EXPECT_FALSE(update_notice_from_reply(check_for_update()).has_value());

    // Taken after the last request that may arrive, so the loop below must leave the number as it
    // is.
    const int Before = static_cast<int>(Service.requests().size());
    // Three plain http bases that must not be used: the scheme in capitals, a host name that
    // merely begins with "localhost", and a loopback address other than 127.0.0.1.
    for (const QString& Base : {QStringLiteral("HTTP://127.0.0.1:%1").arg(Service.port()),
                                QStringLiteral("http://localhostx:%1").arg(Service.port()), Elsewhere.base_url()}) {
        temp_home().set_env("TALLOWMERE_SERVICE_BASE_URL", Base.toUtf8());
        EXPECT_FALSE(check_for_update().has_value()) << Base.toStdString();
    }
    EXPECT_EQ(Service.requests().size(), Before);
    // Covers the redirect row above as well: had the check followed it, the second stub would have
    // logged a request.
    EXPECT_TRUE(Elsewhere.requests().isEmpty());
}

TEST(UpdateNoticeReply, OpensOnlyHttpsAddresses) {
    const struct {
        const char* Reply;
        bool HasNotice;
        const char* DownloadUrl;
    } Cases[] = {
        {R"({"update_available": true, "latest_version": "2.0", "download_url": "https://x.org/a.exe"})", true,
         "https://x.org/a.exe"},
        {R"({"update_available": true, "latest_version": "2.0", "download_url": "http://x.org/a.exe"})", true, ""},
        {R"({"update_available": true, "download_url": "file:///tmp/a.exe"})", true, ""},
        {R"j({"update_available": true, "download_url": "javascript:alert(1)"})j", true, ""},
        {R"({"update_available": true})", true, ""},
        // Only JSON true announces an update.
        {R"({"update_available": "yes", "download_url": "https://x.org/a.exe"})", false, ""},
        {R"({"update_available": 1, "download_url": "https://x.org/a.exe"})", false, ""},
        {R"({"update_available": "true"})", false, ""},
        {R"({"update_available": false, "download_url": "https://x.org/a.exe"})", false, ""},
        {R"({})", false, ""},
    };
    for (const auto& Case : Cases) {
        const std::optional<UpdateNotice> Notice = update_notice_from_reply(parse_json(QString::fromUtf8(Case.Reply)));
        EXPECT_EQ(Notice.has_value(), Case.HasNotice) << Case.Reply;
        // Rows that expect no notice have nothing to compare, so their empty address in the table
        // is never looked at.
        if (Notice) {
            EXPECT_EQ(Notice->DownloadUrl, QString::fromLatin1(Case.DownloadUrl)) << Case.Reply;
        }
    }
    EXPECT_FALSE(update_notice_from_reply(std::nullopt).has_value());
}

TEST(UpdateCheckQuery, FormEncoding) {
    EXPECT_EQ(form_encode(QStringLiteral("macos")), QStringLiteral("macos"));
    EXPECT_EQ(form_encode(QStringLiteral("1.0.0-rc~1_x")), QStringLiteral("1.0.0-rc~1_x"));
    // A space becomes a plus sign, and the accented letter is escaped byte by byte from its UTF-8
    // form, C3 A9. The slash is escaped too.
    EXPECT_EQ(form_encode(QStringLiteral("a b&c=d/\u00e9")), QStringLiteral("a+b%26c%3Dd%2F%C3%A9"));
#ifdef Q_OS_LINUX
    EXPECT_EQ(update_platform_name(), QStringLiteral("linux"));
#endif
}
