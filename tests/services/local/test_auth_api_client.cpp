/*
 * Runs the OTP client and its address rules against a local HTTP stub, steering the client through
 * two environment variables. The fixture clears both variables, then a test points the client at a
 * stub or at a bad address and calls it. Checks look at both ends: the value handed back to the
 * caller and the requests the stub recorded. An unusable reply and a refused address both come
 * back as an empty optional, so only the stub's request list shows whether anything was sent.
 */
#include <gtest/gtest.h>

#include "services/local/auth_api_client.h"
#include "tests/support/maker_service_stub.h"
#include "tests/support/temp_home.h"

namespace {

class AuthApiClient : public TempHomeTest {
protected:
    // The base SetUp comes first because temp_home() is used right after it. Clearing both
    // variables keeps an address inherited from the shell from deciding a result.
    void SetUp() override {
        TempHomeTest::SetUp();
        temp_home().set_env("TALLOWMERE_SERVICE_BASE_URL", std::nullopt);
        temp_home().set_env("CINDERBROOK_SERVICE_BASE_URL", std::nullopt);
    }
};

// Fixes every field but the email. The machine hash is the one OtpRoundTrip later passes to
// verify_otp and expects in the receipt.
std::optional<JsonValue> request_for(const QString& Email) {
    return request_otp(Email, QStringLiteral("+254 700 000000"), QStringLiteral("Rift Valley Water"),
                       QStringLiteral("Kenya"), QStringLiteral("machine-1"), QStringLiteral("1.0.0"));
}

}  // namespace

// A non-empty current variable wins, then a non-empty legacy one, then the default; after that all
// trailing slashes go. "///" counts as set, so it shrinks to an empty base and does not fall back
// to the default.
TEST_F(AuthApiClient, BaseUrlRule) {
    const struct {
        // nullopt and an empty QByteArray are separate cases, a missing variable and one set to
        // nothing, and both must fall through to the next source.
        std::optional<QByteArray> Current;
        std::optional<QByteArray> Legacy;
        const char* Expected;
    } Cases[] = {
        {std::nullopt, std::nullopt, DEFAULT_BASE_URL},
        {QByteArray(), QByteArray(), DEFAULT_BASE_URL},
        {QByteArray(), QByteArray("https://old.example.org/"), "https://old.example.org"},
        {QByteArray("https://new.example.org///"), QByteArray("https://old.example.org"), "https://new.example.org"},
        {QByteArray("https://example.org/api/v2/"), std::nullopt, "https://example.org/api/v2"},
        {QByteArray("///"), std::nullopt, ""},
    };
    for (const auto& Case : Cases) {
        temp_home().set_env("TALLOWMERE_SERVICE_BASE_URL", Case.Current);
        temp_home().set_env("CINDERBROOK_SERVICE_BASE_URL", Case.Legacy);
        EXPECT_EQ(service_base_url(), QString::fromLatin1(Case.Expected));
    }
}

TEST(ServiceUrl, SchemeRule) {
    const struct {
        const char* Url;
        bool IsAllowed;
    } Cases[] = {
        {"https://api.example.org/auth/otp/request", true},
        {"http://localhost:8765/auth/otp/request", true},
        {"http://127.0.0.1:8765/auth/otp/request", true},
        {"http://localhost/auth/otp/request", true},
        {"http://example.org/auth/otp/request", false},
        {"http://localhost.example.org/auth/otp/request", false},
        {"http://localhostile/auth", false},
        {"http://localhost@example.org/auth", false},
        {"http://localhost:80@example.org/auth", false},
        {"HTTPS://api.example.org/auth", false},
        {"HTTP://localhost/auth", false},
        {"/auth/otp/request", false},
        {"ftp://localhost/auth", false},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(is_allowed_service_url(QString::fromLatin1(Case.Url)), Case.IsAllowed) << Case.Url;
    }
}

TEST_F(AuthApiClient, OtpRoundTrip) {
    MakerServiceStub Service;
    Service.point_at(temp_home());
    // Set after point_at so that this value is in force. The two extra slashes must be gone before
    // the path is joined on, or the recorded path would not equal /auth/otp/request.
    temp_home().set_env("TALLOWMERE_SERVICE_BASE_URL", (Service.base_url() + "//").toUtf8());

    const std::optional<JsonValue> Sent = request_for(QStringLiteral("amina@example.org"));
    ASSERT_TRUE(Sent.has_value());
    EXPECT_EQ(Sent->value(QStringLiteral("status")).to_string(), QStringLiteral("sent"));

    const MakerServiceStub::Request Posted = Service.requests().last();
    EXPECT_EQ(Posted.Path, "/auth/otp/request");
    EXPECT_EQ(Posted.Headers.value("content-type"), "application/json");
    EXPECT_EQ(Posted.Headers.value("user-agent"), "Tallowmere-Desktop");
    const JsonValue Body = parse_json_utf8(Posted.Body);
    QStringList Keys;
    for (const auto& Member : Body.members()) {
        Keys << Member.first;
    }
    // List equality also compares positions, so this pins the order of the members as well as
    // their names.
    EXPECT_EQ(Keys, (QStringList{"email", "phone", "organization_name", "country", "machine_hash", "app_version",
                                 "marketing_consent", "marketing_consent_at"}));
    // request_for passes no consent, so both values come from the client, which sends the keys
    // instead of leaving them out.
    EXPECT_EQ(Body.value(QStringLiteral("marketing_consent")), JsonValue(false));
    EXPECT_EQ(Body.value(QStringLiteral("marketing_consent_at")), JsonValue(QString()));

    // A wrong code is a normal answer, not an empty optional: the caller needs the status and the
    // remaining attempts. The stub's own code must differ from 000000 here.
    const std::optional<JsonValue> Wrong =
        verify_otp(QStringLiteral("amina@example.org"), QStringLiteral("000000"), QStringLiteral("machine-1"));
    ASSERT_TRUE(Wrong.has_value());
    EXPECT_EQ(Wrong->value(QStringLiteral("status")).to_string(), QStringLiteral("wrong_code"));
    EXPECT_EQ(Wrong->value(QStringLiteral("attempts_left")).to_int(), 2);

    // The failed attempt above must not use up the code; the same one still verifies.
    const std::optional<JsonValue> Verified =
        verify_otp(QStringLiteral("amina@example.org"), Service.otp_code(), QStringLiteral("machine-1"));
    ASSERT_TRUE(Verified.has_value());
    EXPECT_EQ(Verified->value(QStringLiteral("status")).to_string(), QStringLiteral("verified"));
    const JsonValue Receipt = Verified->value(QStringLiteral("receipt"));
    EXPECT_EQ(Receipt.value(QStringLiteral("email")).to_string(), QStringLiteral("amina@example.org"));
    EXPECT_EQ(Receipt.value(QStringLiteral("machine_hash")).to_string(), QStringLiteral("machine-1"));
    EXPECT_FALSE(Receipt.value(QStringLiteral("signature")).to_string().isEmpty());
    // The last request is now the successful verification. Its body carries three members, as many
    // as verify_otp has arguments.
    const JsonValue VerifyBody = parse_json_utf8(Service.requests().last().Body);
    EXPECT_EQ(VerifyBody.members().size(), 3);
}

// The replies fail at different stages, yet the caller sees the same empty result. The 500 carries
// a well-formed object, so only its status can rule it out; the list and null are valid JSON but
// not objects.
TEST_F(AuthApiClient, UnusableRepliesGiveNothing) {
    MakerServiceStub Service;
    MakerServiceStub Elsewhere("127.0.0.2");  // another computer to the program; it would answer "sent"
    Service.point_at(temp_home());
    MakerServiceStub::Reply Broken = MakerServiceStub::json(200, "{\"status\": ");
    Broken.IsBrokenOff = true;
    const struct {
        const char* Name;
        MakerServiceStub::Reply Reply;
    } Cases[] = {
        {"error status with a JSON body", MakerServiceStub::json(429, R"({"status": "rate_limited"})")},
        {"server error", MakerServiceStub::json(500, "{}")},
        {"empty body", MakerServiceStub::json(200, "")},
        {"not JSON", MakerServiceStub::json(200, "<html>")},
        {"a list", MakerServiceStub::json(200, R"(["sent"])")},
        {"null", MakerServiceStub::json(200, "null")},
        {"not UTF-8", MakerServiceStub::json(200, "{\"status\": \"\xff\"}")},
        {"broken off", Broken},
        {"redirect to http", MakerServiceStub::redirect(307, (Elsewhere.base_url() + "/auth/otp/request").toUtf8())},
    };
    for (const auto& Case : Cases) {
        Service.set_reply("POST", "/auth/otp/request", Case.Reply);
        EXPECT_FALSE(request_for(QStringLiteral("amina@example.org")).has_value()) << Case.Name;
    }
    // A followed 307 would repeat the POST, email included, at the new address. An empty list here
    // proves the redirect was not taken.
    EXPECT_TRUE(Elsewhere.requests().isEmpty());
}

// Most of these bases lead to a running stub, so a client that used them would leave a recorded
// request. "///" becomes an empty base, which leaves a bare path without scheme or host.
TEST_F(AuthApiClient, RefusedAddressesSendNothing) {
    MakerServiceStub Service;
    MakerServiceStub Elsewhere("127.0.0.2");  // plain HTTP to another computer
    const QString Port = QString::number(Service.port());
    for (const QString& Base :
         {QStringLiteral("HTTP://127.0.0.1:") + Port, QStringLiteral("http://localhost@127.0.0.1:") + Port,
          QStringLiteral("127.0.0.1:") + Port, QStringLiteral("///"), Elsewhere.base_url()}) {
        temp_home().set_env("TALLOWMERE_SERVICE_BASE_URL", Base.toUtf8());
        EXPECT_FALSE(request_for(QStringLiteral("amina@example.org")).has_value()) << Base.toStdString();
        EXPECT_FALSE(verify_otp(QStringLiteral("amina@example.org"), QStringLiteral("1"), QStringLiteral("m")))
            << Base.toStdString();
    }
    EXPECT_TRUE(Service.requests().isEmpty());
    EXPECT_TRUE(Elsewhere.requests().isEmpty());

    // A change of the environment counts from the next call on.
    Service.point_at(temp_home());
    // This success also shows that the stub was answering, so its empty list above comes from the
    // refusal and not from a dead server.
    EXPECT_TRUE(request_for(QStringLiteral("amina@example.org")).has_value());
}
