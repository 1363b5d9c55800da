#include "services/local/auth_api_client.h"

std::optional<JsonValue> post_service_json(const QString& Path, const JsonValue& PayloadDict) {
    HttpRequest Request;
    Request.Url = service_base_url() + Path;
    Request.Method = "POST";
    Request.Headers = {{"Content-Type", "application/json"}};
    Request.Body = write_json(PayloadDict, JsonStyle::Compact).toUtf8();
    return exchange_service_json(Request, AUTH_REQUEST_TIMEOUT_SECONDS);
}

std::optional<JsonValue> request_otp(const QString& Email, const QString& Phone, const QString& OrganizationName,
                                     const QString& Country, const QString& MachineHash, const QString& AppVersion) {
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
