#include "platform/locale/region_detect.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QStringDecoder>

#include "platform/crash_logger.h"
#include "platform/locale/currency_data.h"
#include "platform/locale/locale_service.h"
#include "platform/secure_http.h"
#include "utils/text_utils.h"

namespace {

constexpr qsizetype MAX_REPLY_BYTES = 64;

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

// UTF-8 with undecodable bytes dropped (a character cut at the limit included). Only
// they go: a leading byte-order mark and a U+FFFD that the reply itself spells out stay.
QString decode_dropping_invalid(const QByteArray& Bytes) {
    static const QByteArray REPLACEMENT("\xEF\xBF\xBD");
    QString Text;
    qsizetype From = 0;
    while (true) {
        const qsizetype At = Bytes.indexOf(REPLACEMENT, From);
        QStringDecoder Decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        QString Piece = Decoder(QByteArrayView(Bytes).sliced(From, (At < 0 ? Bytes.size() : At) - From));
        Piece.remove(QChar(QChar::ReplacementCharacter));
        Text += Piece;
        if (At < 0) {
            return Text;
        }
        Text += QChar(QChar::ReplacementCharacter);
        From = At + REPLACEMENT.size();
    }
}

std::optional<QByteArray> fetch_with_urlopen(const TerritoryRequest& Request) {
    HttpRequest Http;
    Http.Url = Request.Url;
    Http.Headers = {{"User-Agent", Request.UserAgent}};
    Http.MaxBodyBytes = Request.MaxBodyBytes;
    try {
        return urlopen(Http, Request.TimeoutSeconds).Body;
    } catch (const NetworkError&) {
        // Offline, refused, a time-out or an HTTP error: simply no answer this time.
        return std::nullopt;
    }
}

}  // namespace

TerritoryFetcher default_territory_fetcher() {
    return &fetch_with_urlopen;
}

bool should_detect(const QString& RegionSource) {
    return RegionSource == QLatin1String("default");
}

std::optional<QString> detect_territory() {
    return detect_territory(default_territory_fetcher());
}

std::optional<QString> detect_territory(const TerritoryFetcher& Fetch) {
    const QString Url = service_base_url() + QStringLiteral("/geo");
    if (!is_allowed_service_url(Url)) {
        return std::nullopt;
    }
    const std::optional<QByteArray> Reply =
        Fetch(TerritoryRequest{Url, QByteArray(SERVICE_USER_AGENT), REQUEST_TIMEOUT_SECONDS, MAX_REPLY_BYTES});
    if (!Reply) {
        return std::nullopt;
    }
    const QString Text = decode_dropping_invalid(Reply->left(MAX_REPLY_BYTES));

    // Not parsed as JSON: the first "country" member with a two-letter value is enough,
    // and a reply that is just the code serves too. White space is Unicode's: PCRE's \s
    // lacks the control spaces U+001C to U+001F and still has U+180E, which Unicode dropped.
    static const QRegularExpression COUNTRY_MEMBER(
        QStringLiteral("\"country\"(?:(?!\\x{180E})[\\s\\x{1C}-\\x{1F}])*:(?:(?!\\x{180E})[\\s\\x{1C}-\\x{1F}])*"
                       "\"([A-Za-z]{2})\""),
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
