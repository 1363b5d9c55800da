#include "core/region_detect.h"

#include <curl/curl.h>
#include <QRegularExpression>
#include <memory>
#include <mutex>

#include "core/crash_logger.h"
#include "core/currency_data.h"
#include "core/dev_env.h"
#include "core/locale_service.h"
#include "utils/text_utils.h"

namespace {

constexpr qsizetype MAX_REPLY_BYTES = 64;

QString base_url() {
    QString Url = env_with_legacy(QStringLiteral("SERVICE_BASE_URL"), QString::fromLatin1(DEFAULT_BASE_URL));
    while (Url.endsWith(QLatin1Char('/'))) {
        Url.chop(1);
    }
    return Url;
}

// The request reveals the user's approximate location: https, or plain http to this machine.
bool is_allowed_url(const QString& Url) {
    return Url.startsWith(QLatin1String("https://")) || Url.startsWith(QLatin1String("http://localhost")) ||
           Url.startsWith(QLatin1String("http://127.0.0.1"));
}

std::optional<QString> validated(const QString& TerritoryCode) {
    if (TerritoryCode.isEmpty()) {
        return std::nullopt;
    }
    static const QRegularExpression TERRITORY_PATTERN(QStringLiteral("^[A-Za-z]{2}$"));
    const QString Candidate = trim_unicode(TerritoryCode).toUpper();
    // Whole-text match; a "$" would also accept a final line break.
    const QRegularExpressionMatch Match = TERRITORY_PATTERN.match(Candidate);
    if (!Match.hasMatch() || Match.capturedLength() != Candidate.size()) {
        return std::nullopt;
    }
    if (find_row_by_territory(Candidate) == nullptr) {
        return std::nullopt;
    }
    return Candidate;
}

struct BodyCollector {
    QByteArray Body;
    qsizetype Limit = 0;
    bool LimitReached = false;
};

size_t collect_body(char* Data, size_t Size, size_t Count, void* UserData) {
    auto* Collector = static_cast<BodyCollector*>(UserData);
    const qsizetype Incoming = static_cast<qsizetype>(Size * Count);
    const qsizetype Room = Collector->Limit - Collector->Body.size();
    Collector->Body.append(Data, std::min(Room, Incoming));
    if (Incoming >= Room) {
        // Enough read: stop the transfer; the rest of the body is never read.
        Collector->LimitReached = true;
        return Incoming == Room ? Incoming : 0;
    }
    return Incoming;
}

std::optional<QByteArray> fetch_with_curl(const TerritoryRequest& Request) {
    static std::once_flag CURL_READY;
    std::call_once(CURL_READY, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> Handle(curl_easy_init(), &curl_easy_cleanup);
    if (!Handle) {
        return std::nullopt;
    }
    CURL* Curl = Handle.get();
    const QByteArray Url = Request.Url.toUtf8();
    BodyCollector Collector;
    Collector.Limit = Request.MaxBodyBytes;
    curl_easy_setopt(Curl, CURLOPT_URL, Url.constData());
    curl_easy_setopt(Curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(Curl, CURLOPT_USERAGENT, Request.UserAgent.constData());
    curl_easy_setopt(Curl, CURLOPT_NOSIGNAL, 1L);  // worker threads: no SIGALRM for DNS time-outs
    curl_easy_setopt(Curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(Request.TimeoutSeconds));
    // The time-out bounds each wait for data: abort when nothing arrives for that long.
    curl_easy_setopt(Curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(Curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(Request.TimeoutSeconds));
    curl_easy_setopt(Curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(Curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(Curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(Curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(Curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(Curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(Curl, CURLOPT_NOPROXY, "localhost,127.0.0.1");  // loopback never via a proxy
    curl_easy_setopt(Curl, CURLOPT_WRITEFUNCTION, &collect_body);
    curl_easy_setopt(Curl, CURLOPT_WRITEDATA, &Collector);

    const CURLcode Code = curl_easy_perform(Curl);
    if (Code != CURLE_OK && !(Code == CURLE_WRITE_ERROR && Collector.LimitReached)) {
        return std::nullopt;
    }
    long Status = 0;
    curl_easy_getinfo(Curl, CURLINFO_RESPONSE_CODE, &Status);
    if (Status < 200 || Status > 299) {
        return std::nullopt;
    }
    return Collector.Body;
}

}  // namespace

TerritoryFetcher default_territory_fetcher() {
    return &fetch_with_curl;
}

bool should_detect(const QString& RegionSource) {
    return RegionSource == QLatin1String("default");
}

std::optional<QString> detect_territory() {
    return detect_territory(default_territory_fetcher());
}

std::optional<QString> detect_territory(const TerritoryFetcher& Fetch) {
    const QString Url = base_url() + QStringLiteral("/geo");
    if (!is_allowed_url(Url)) {
        return std::nullopt;
    }
    const std::optional<QByteArray> Reply =
        Fetch(TerritoryRequest{Url, QByteArrayLiteral("Tallowmere-Desktop"), REQUEST_TIMEOUT_SECONDS, MAX_REPLY_BYTES});
    if (!Reply) {
        return std::nullopt;
    }
    // Undecodable bytes (a character cut at the limit included) are dropped.
    QString Text = QString::fromUtf8(Reply->left(MAX_REPLY_BYTES));
    Text.remove(QChar(QChar::ReplacementCharacter));

    // Not parsed as JSON: the first "country" member with a two-letter value is enough,
    // and a reply that is just the code serves too.
    static const QRegularExpression COUNTRY_MEMBER(QStringLiteral("\"country\"\\s*:\\s*\"([A-Za-z]{2})\""),
                                                   QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch Match = COUNTRY_MEMBER.match(Text);
    return validated(Match.hasMatch() ? Match.captured(1) : Text);
}

bool guess_territory_at_startup(LocaleService& Service, const TerritoryFetcher& Fetch) {
    try {
        if (!should_detect(Service.region_source())) {
            return false;
        }
        const std::optional<QString> Territory = detect_territory(Fetch);
        return Territory && Service.apply_detected_territory(*Territory);
    } catch (const std::exception& Error) {
        log_exception(QStringLiteral("Guessing the territory at start-up"), Error);
    } catch (...) {
        log_exception(QStringLiteral("Guessing the territory at start-up"), QStringLiteral("unknown error"));
    }
    return false;
}
