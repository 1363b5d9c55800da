#include "services/auth_api_client.h"

#include "core/secure_http.h"

std::optional<JsonValue> post_service_json(const QString& Path, const JsonValue& PayloadDict) {
    const QString Url = service_base_url() + Path;
    if (!is_allowed_service_url(Url)) {
        return std::nullopt;
    }
    try {
        HttpRequest Request;
        Request.Url = Url;
        Request.Method = "POST";
        Request.Headers = {{"Content-Type", "application/json"}, {"User-Agent", SERVICE_USER_AGENT}};
        Request.Body = write_json(PayloadDict, JsonStyle::Compact).toUtf8();
        const HttpResponse Response = urlopen(Request, AUTH_REQUEST_TIMEOUT_SECONDS);
        if (Response.IsTruncated) {
            return std::nullopt;
        }
        JsonValue Parsed = parse_json_utf8(Response.Body);
        if (!Parsed.is_object()) {
            return std::nullopt;
        }
        return Parsed;
    } catch (const std::exception&) {
        // Offline is an ordinary state here: the caller reads nothing as no connection.
        return std::nullopt;
    }
}

std::optional<JsonValue> request_otp(const QString& Email, const QString& Phone, const QString& OrganizationName,
                                     const QString& Country, const QString& MachineHash,
                                     const QString& AppVersion) {
    JsonValue Payload = JsonValue::object();
    Payload.insert(QStringLiteral("email"), Email);
    Payload.insert(QStringLiteral("phone"), Phone);
    Payload.insert(QStringLiteral("organization_name"), OrganizationName);
    Payload.insert(QStringLiteral("country"), Country);
    Payload.insert(QStringLiteral("machine_hash"), MachineHash);
    Payload.insert(QStringLiteral("app_version"), AppVersion);
    Payload.insert(QStringLiteral("marketing_consent"), false);
    Payload.insert(QStringLiteral("marketing_consent_at"), QString());
    return post_service_json(QStringLiteral("/auth/otp/request"), Payload);
}

std::optional<JsonValue> verify_otp(const QString& Email, const QString& Code, const QString& MachineHash) {
    JsonValue Payload = JsonValue::object();
    Payload.insert(QStringLiteral("email"), Email);
    Payload.insert(QStringLiteral("code"), Code);
    Payload.insert(QStringLiteral("machine_hash"), MachineHash);
    return post_service_json(QStringLiteral("/auth/otp/verify"), Payload);
}
