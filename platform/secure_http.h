#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <atomic>
#include <functional>
#include <optional>

#include "utils/app_error.h"

// The program's one opener of outside connections (libcurl). It takes the certificate
// trust decision once per process, bounds every blocking step by a time-out, reads at
// most a given number of body bytes, and follows redirects only to https (a request that
// starts on plain HTTP to this computer may be sent on only to this computer), and never
// sends a request for this computer (localhost, 127.0.0.0/8, ::1) through a proxy named in
// the environment (http_proxy, all_proxy, ...); other requests may go through one. All
// functions are safe to call from any thread at the same time; every call blocks its
// thread, so never call urlopen on the GUI thread.

inline constexpr double DEFAULT_TIMEOUT_SECONDS = 10.0;
// Body bytes read when the request names no limit.
inline constexpr qint64 DEFAULT_MAX_BODY_BYTES = 8 * 1024 * 1024;

// What this machine can verify and where that trust comes from.
struct TrustStoreStatus {
    bool SystemStoreIsPopulated = false;
    std::optional<QString> BundlePath;

    // False: every HTTPS request on this machine will fail verification.
    bool CanVerify() const { return SystemStoreIsPopulated || BundlePath.has_value(); }
    // True when the trust decision builds its context from the bundle file.
    bool UsesBundledCertificates() const { return !SystemStoreIsPopulated && BundlePath.has_value(); }
    bool operator==(const TrustStoreStatus&) const = default;
};

// The trust chosen for HTTPS requests when the system store cannot be used: exactly the
// authorities of one PEM bundle file.
struct VerificationContext {
    QString CaBundlePath;
    bool operator==(const VerificationContext&) const = default;
};

// Path of a CA bundle shipped with the installation (resources/certs/cacert.pem), or
// nothing when there is none.
std::optional<QString> certificate_bundle_path();
// Whether a fresh default TLS client context trusts any certificate authority. Offline,
// immediate, never throws.
bool system_trust_store_is_populated();
// The cached trust decision: nothing means the library's default verification (the
// system store) applies. Taken at the first call, once per process.
std::optional<VerificationContext> ssl_context();
// Computed afresh at each call; does not consult the cached decision.
TrustStoreStatus trust_store_status();

// Test seam: replaces the two sources of the trust decision (null functions restore the
// real ones) and forgets the decision, so the next ssl_context() takes it again.
void set_trust_sources_for_tests(std::function<bool()> SystemStorePopulated,
                                 std::function<std::optional<QString>()> BundlePath);

// The part of an error reply's body that is kept for the caller; the rest is not read.
inline constexpr qint64 MAX_ERROR_BODY_BYTES = 4096;

struct HttpRequest {
    QString Url;
    QByteArray Method = "GET";  // GET, POST, HEAD, ...
    QList<QPair<QByteArray, QByteArray>> Headers;
    QByteArray Body;                               // sent when not empty
    qint64 MaxBodyBytes = DEFAULT_MAX_BODY_BYTES;  // the rest of a longer body is not read
};

struct HttpResponse {
    int Status = 0;
    QString FinalUrl;  // after redirects
    QByteArray ContentType;
    QByteArray Body;           // at most MaxBodyBytes
    bool IsTruncated = false;  // the body went on beyond MaxBodyBytes
};

// Why an exchange failed. Callers decide by kind, never by the wording of the reason.
enum class NetworkErrorKind {
    Timeout,           // a blocking step waited longer than the time-out
    Refused,           // connection refused, reset, or no route to the host
    Certificate,       // TLS handshake or certificate verification failed
    Dns,               // the host name did not resolve
    HttpStatus,        // the final reply's status is outside 200 to 299
    InsecureRedirect,  // a redirect to a destination that the rules forbid
    InsecureRequest,   // a body would travel over plain HTTP to another computer
    InvalidUrl,        // no request can be formed from the address
    Protocol,          // the reply broke off or did not follow HTTP
    Other,
    Unreachable,  // the network or the host cannot be routed to
    Aborted,      // the caller's abort flag was set while the exchange ran
};

class NetworkError : public AppError {
public:
    NetworkError(NetworkErrorKind Kind, const QString& Reason, int HttpStatusCode = 0,
                 const QByteArray& ReplyBody = QByteArray(), std::optional<int> RetryAfterSeconds = std::nullopt);
    NetworkErrorKind kind() const { return _kind; }
    // The reply's status for HttpStatus, else 0.
    int http_status() const { return _status_code; }
    // For HttpStatus: the first MAX_ERROR_BODY_BYTES of the error reply's body (a server's
    // own explanation), else empty.
    QByteArray body() const { return _body; }
    // The resolver's, socket layer's or TLS library's own words.
    QString reason() const { return message(); }
    // For HttpStatus: the wait in seconds the reply's Retry-After header asks for, if any.
    std::optional<int> retry_after_seconds() const { return _retry_after_seconds; }

private:
    NetworkErrorKind _kind;
    int _status_code;
    QByteArray _body;
    std::optional<int> _retry_after_seconds;
};

// Carries out one exchange and returns the reply with its body read (up to the limit).
// Timeout in seconds bounds each blocking step (connecting, each wait for data), not the
// whole exchange; nothing means no time-out. A wait for data counts the time-out in whole
// seconds, rounded up, and may run up to one second longer than that: libcurl samples its
// low-speed limit about once a second. Throws NetworkError.
HttpResponse urlopen(const HttpRequest& Request, std::optional<double> TimeoutSeconds = DEFAULT_TIMEOUT_SECONDS);
HttpResponse urlopen(const QString& Url, std::optional<double> TimeoutSeconds = DEFAULT_TIMEOUT_SECONDS);

// Whether the URL's host is this computer (localhost, 127.0.0.1, ::1).
bool is_loopback_url(const QString& Url);
// Where a redirect from a request that started at StartUrl may lead: https only; a
// request that started on plain HTTP to this computer stays on this computer.
bool is_redirect_allowed(const QString& StartUrl, const QString& TargetUrl);

// The same exchange, stopped as soon as *AbortFlag becomes true: the flag is looked at
// about once a second while a blocking step waits, so an abort does not wait for the
// time-out. Throws NetworkError (Aborted after an abort).
HttpResponse urlopen(const HttpRequest& Request, std::optional<double> TimeoutSeconds,
                     const std::atomic<bool>* AbortFlag);

// How a streamed exchange ended.
enum class StreamEnd {
    Completed,        // the reply body ended
    StoppedByReader,  // the line handler asked for no more
    Aborted,          // *AbortFlag became true
};

// Receives one line of a streamed reply body, without its line end; false stops reading.
using LineHandler = std::function<bool(const QByteArray& Line)>;

// Streams a reply body line by line as it arrives (a last line without a line end is
// delivered too). The rules of urlopen apply (redirects, plain HTTP to this computer
// only for bodies, time-out per blocking step, nothing means none); MaxBodyBytes is not
// applied to a stream. The abort flag is looked at before each line and about once a
// second while the exchange waits, so an abort also ends a stalled wait. Failures
// (connection, error status, a stream that breaks off) throw NetworkError; an abort
// returns Aborted. With FirstLineTimeoutSeconds the first line must come that soon after
// the exchange began (looked at about once a second), else NetworkError Timeout, and
// TimeoutSeconds bounds only the connection until then; after the first line no byte for
// TimeoutSeconds ends the exchange the same way.
StreamEnd urlopen_lines(const HttpRequest& Request, std::optional<double> TimeoutSeconds, const LineHandler& OnLine,
                        const std::atomic<bool>* AbortFlag = nullptr,
                        std::optional<double> FirstLineTimeoutSeconds = std::nullopt);
