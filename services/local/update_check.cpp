/*
 * Asks the service about a newer version and turns its reply into a notice to show.
 * check_for_update sends the platform and the running version, and hands the reply back as it
 * came. update_notice_from_reply judges it afterwards without touching the network, so a reply of
 * the wrong shape simply ends as no notice.
 */
#include "services/local/update_check.h"

#include <QSysInfo>

#include "platform/service_endpoint.h"
#include "utils/constants.h"

QString update_platform_name() {
    const QString Kernel = QSysInfo::kernelType();
    if (Kernel == QLatin1String("darwin")) {
        return QStringLiteral("macos");
    }
    if (Kernel == QLatin1String("winnt")) {
        return QStringLiteral("windows");
    }
    return Kernel.toLower();
}

QString form_encode(const QString& Value) {
    QString Encoded;
    // Works on UTF-8 bytes, not characters, so one accented letter gives two escapes: "é" becomes
    // "%C3%A9".
    for (const char Byte : Value.toUtf8()) {
        // Where char is signed, bytes from 0x80 up are negative; the cast gives 128 to 255.
        const auto Code = static_cast<unsigned char>(Byte);
        const bool IsKept = (Code >= 'A' && Code <= 'Z') || (Code >= 'a' && Code <= 'z') ||
                            (Code >= '0' && Code <= '9') || Code == '_' || Code == '.' || Code == '-' || Code == '~';
        if (IsKept) {
            Encoded += QLatin1Char(Byte);
        } else if (Code == ' ') {
            Encoded += QLatin1Char('+');
        } else {
            // The first percent sign stays literal and "%1" takes two hex digits: "/" is 47, so
            // "%2f", then "%2F".
            Encoded += QStringLiteral("%%1").arg(Code, 2, 16, QLatin1Char('0')).toUpper();
        }
    }
    return Encoded;
}

std::optional<JsonValue> check_for_update() {
    const QString Url = service_base_url() + QStringLiteral("/version?platform=") +
                        form_encode(update_platform_name()) + QStringLiteral("&current_version=") +
                        form_encode(QString::fromLatin1(APP_VERSION));
    HttpRequest Request;
    Request.Url = Url;
    // Best effort: being offline only means that no notice shows.
    return exchange_service_json(Request, UPDATE_REQUEST_TIMEOUT_SECONDS);
}

std::optional<UpdateNotice> update_notice_from_reply(const std::optional<JsonValue>& Reply) {
    if (!Reply.has_value() || !Reply->is_object() || Reply->members().isEmpty()) {
        return std::nullopt;
    }
    const JsonValue Available = Reply->value(QStringLiteral("update_available"));
    // Only a JSON true counts; the text "true" or the number 1 gives no notice.
    if (!Available.is_bool() || !Available.to_bool()) {
        return std::nullopt;
    }
    UpdateNotice Notice;
    Notice.LatestVersion = Reply->value(QStringLiteral("latest_version")).to_string();
    const QString Address = Reply->value(QStringLiteral("download_url")).to_string().trimmed();
    // With any other address the notice is still returned, with its version but no download
    // address.
    if (Address.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
        Notice.DownloadUrl = Address;
    }
    return Notice;
}
