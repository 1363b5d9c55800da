/*
 * Builds requests for the local model server and hands them to the shared HTTP functions, which do
 * the waiting, aborting and error reporting. Both the whole-reply and the streaming call go
 * through request_for(), which gets its address from ollama_host(), so the loopback rule is
 * applied again to each request.
 */
#include "platform/ai/ollama_client.h"

#include <QUrl>

namespace {

const QString DEFAULT_HOST = QStringLiteral("http://127.0.0.1:%1").arg(OLLAMA_DEFAULT_PORT);

HttpRequest request_for(const QString& Path, const QByteArray& JsonBody) {
    HttpRequest Request;
    Request.Url = ollama_url(Path);
    if (!JsonBody.isEmpty()) {
        Request.Method = "POST";
        Request.Body = JsonBody;
        Request.Headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    }
    return Request;
}

}  // namespace

QString ollama_host() {
    QString Value = qEnvironmentVariable("OLLAMA_HOST").trimmed();
    if (Value.isEmpty()) {
        return DEFAULT_HOST;
    }
    if (Value.startsWith(QLatin1Char(':'))) {
        Value.prepend(QStringLiteral("127.0.0.1"));
    }
    if (!Value.contains(QStringLiteral("://"))) {
        Value.prepend(QStringLiteral("http://"));
    }
    const QUrl Url(Value, QUrl::StrictMode);
    const bool HasNoPath = Url.path().isEmpty() || Url.path() == QLatin1String("/");
    if (!Url.isValid() || Url.scheme().toLower() != QLatin1String("http") || !is_loopback_url(Value) || !HasNoPath ||
        !Url.userInfo().isEmpty() || Url.hasQuery() || Url.hasFragment()) {
        return DEFAULT_HOST;
    }
    const int Port = Url.port(OLLAMA_DEFAULT_PORT);
    if (Port <= 0 || Port > 65535) {
        return DEFAULT_HOST;
    }
    // QUrl gives an IPv6 host without its brackets, so "::1" is wrapped again; otherwise its
    // colons would run into the port.
    const QString Host = Url.host().contains(QLatin1Char(':')) ? QStringLiteral("[%1]").arg(Url.host()) : Url.host();
    return QStringLiteral("http://%1:%2").arg(Host.toLower()).arg(Port);
}

QString ollama_url(const QString& Path) {
    return ollama_host() + Path;
}

HttpResponse ollama_request(const QString& Path, const QByteArray& JsonBody, std::optional<double> TimeoutSeconds,
                            const std::atomic<bool>* AbortFlag) {
    return urlopen(request_for(Path, JsonBody), TimeoutSeconds, AbortFlag);
}

StreamEnd ollama_stream(const QString& Path, const QByteArray& JsonBody, std::optional<double> TimeoutSeconds,
                        const LineHandler& OnLine, const std::atomic<bool>* AbortFlag,
                        std::optional<double> FirstLineTimeoutSeconds) {
    return urlopen_lines(request_for(Path, JsonBody), TimeoutSeconds, OnLine, AbortFlag, FirstLineTimeoutSeconds);
}
