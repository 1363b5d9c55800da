#include "platform/service_endpoint.h"

#include <QUrl>

#include "platform/dev_env.h"

QString service_base_url() {
    QString Base = env_with_legacy(QStringLiteral("SERVICE_BASE_URL"), QString::fromLatin1(DEFAULT_BASE_URL));
    while (Base.endsWith(QLatin1Char('/'))) {
        Base.chop(1);
    }
    return Base;
}

bool is_allowed_service_url(const QString& Url) {
    if (Url.startsWith(QLatin1String("https://"))) {
        return true;
    }
    if (!Url.startsWith(QLatin1String("http://"))) {
        return false;
    }
    const QUrl Parsed(Url, QUrl::StrictMode);
    if (!Parsed.isValid() || !Parsed.userInfo().isEmpty()) {
        return false;
    }
    const QString Host = Parsed.host();
    return Host == QLatin1String("localhost") || Host == QLatin1String("127.0.0.1");
}

std::optional<JsonValue> exchange_service_json(HttpRequest Request, double TimeoutSeconds) {
    if (!is_allowed_service_url(Request.Url)) {
        return std::nullopt;
    }
    Request.Headers.append(qMakePair(QByteArray("User-Agent"), QByteArray(SERVICE_USER_AGENT)));
    try {
        const HttpResponse Response = urlopen(Request, TimeoutSeconds);
        if (Response.IsTruncated) {
            return std::nullopt;
        }
        JsonValue Parsed = parse_json_utf8(Response.Body);
        if (!Parsed.is_object()) {
            return std::nullopt;
        }
        return Parsed;
    } catch (const std::exception&) {
        // Offline is an ordinary state for every caller of the service.
        return std::nullopt;
    }
}
