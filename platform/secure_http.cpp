/*
 * Carries out blocking HTTP and HTTPS exchanges through libcurl and decides which certificates
 * they trust. The urlopen calls end in run_exchange, which checks the address, runs exchange_once
 * for each hop and judges every redirect itself. During a hop libcurl's callbacks fill one
 * Transfer, whose flags tell exchange_once why a transfer was stopped. An https hop asks
 * ssl_context for the trust decision, which is kept under TRUST_MUTEX and shared by all threads.
 * Network failures leave as NetworkError, except that urlopen_lines turns an abort into a result.
 */
#include "platform/secure_http.h"

#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>
#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <mutex>

#include "platform/app_paths.h"

namespace {

// Counts redirects followed, not exchanges: the loop in run_exchange starts at hop 0, so up to 11
// exchanges can run, and a redirect in the eleventh reply ends in the "too many redirects" error.
constexpr int MAX_REDIRECTS = 10;

std::once_flag CURL_INIT_ONCE;

void ensure_curl_initialised() {
    // curl_global_init is not thread-safe on every build; run it exactly once.
    std::call_once(CURL_INIT_ONCE, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The trust decision and its sources. One mutex guards all of it, so a caller that
// arrives while the first decision is being taken waits for it.
std::mutex TRUST_MUTEX;
// CONTEXT is empty both before the decision and after a decision to keep libcurl's default
// authorities; this flag tells the two apart.
bool CONTEXT_BUILT = false;
std::optional<VerificationContext> CONTEXT;
// An empty function means the real source: system_trust_store_is_populated for this one,
// certificate_bundle_path for BUNDLE_SOURCE.
std::function<bool()> SYSTEM_STORE_SOURCE;
std::function<std::optional<QString>()> BUNDLE_SOURCE;

// Certificates in the store; with OnlyAuthorities, only certificate authorities (a store
// holding only server certificates verifies nobody).
int count_certificates(X509_STORE* Store, bool OnlyAuthorities) {
    if (Store == nullptr) {
        return 0;
    }
    // The list still belongs to the store, so neither it nor the certificates taken from it are
    // freed here.
    STACK_OF(X509_OBJECT)* Objects = X509_STORE_get0_objects(Store);
    if (Objects == nullptr) {
        return 0;
    }
    int Count = 0;
    for (int Index = 0; Index < sk_X509_OBJECT_num(Objects); ++Index) {
        X509* Certificate = X509_OBJECT_get0_X509(sk_X509_OBJECT_value(Objects, Index));
        // A store can hold revocation lists beside certificates; for those the pointer is null and
        // the entry is not counted.
        if (Certificate != nullptr && (!OnlyAuthorities || X509_check_ca(Certificate) != 0)) {
            ++Count;
        }
    }
    return Count;
}

// A context of exactly the bundle's authorities, or nothing when the file holds none
// or cannot be read.
std::optional<VerificationContext> build_bundle_context(const QString& Path) {
    // This store is a trial load: it shows that the file holds at least one readable certificate
    // and is then freed. The result carries only the path, from which libcurl loads the
    // certificates again for each https exchange.
    X509_STORE* Store = X509_STORE_new();
    if (Store == nullptr) {
        return std::nullopt;
    }
    const QByteArray NativePath = QFile::encodeName(Path);
    const bool IsLoaded = QFileInfo(Path).isFile() && X509_STORE_load_file(Store, NativePath.constData()) == 1;
    const int Count = IsLoaded ? count_certificates(Store, false) : 0;
    X509_STORE_free(Store);
    if (Count <= 0) {
        return std::nullopt;
    }
    return VerificationContext{Path};
}

// Call with TRUST_MUTEX held, as ssl_context does: set_trust_sources_for_tests may replace the
// source from another thread.
bool system_store_populated_locked() {
    return SYSTEM_STORE_SOURCE ? SYSTEM_STORE_SOURCE() : system_trust_store_is_populated();
}

std::optional<QString> bundle_path_locked() {
    return BUNDLE_SOURCE ? BUNDLE_SOURCE() : certificate_bundle_path();
}

bool is_loopback_host(const QString& Host) {
    const QString Lower = Host.toLower();
    return Lower == QLatin1String("localhost") || Lower == QLatin1String("127.0.0.1") || Lower == QLatin1String("::1");
}

// Whether a connection to Host stays inside this computer: localhost, 127.0.0.0/8, ::1.
// Wider than is_loopback_host, which judges where request bodies and redirects may go.
bool connects_within_this_computer(const QString& Host) {
    if (Host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    QHostAddress Address;
    // setAddress accepts only literal addresses, so any other host name gives false without a name
    // lookup.
    return Address.setAddress(Host) && Address.isLoopback();
}

// Where a redirect may lead: https only; a plain-HTTP start on this computer stays on it.
bool redirect_allowed(const QUrl& Start, const QUrl& Target) {
    const QString TargetScheme = Target.scheme().toLower();
    if (TargetScheme != QLatin1String("https") && TargetScheme != QLatin1String("http")) {
        return false;
    }
    if (Start.scheme().toLower() == QLatin1String("http") && is_loopback_host(Start.host())) {
        return is_loopback_host(Target.host());
    }
    return TargetScheme == QLatin1String("https");
}

// Sorts libcurl's codes into the kinds callers can act on. Timeout covers both a slow connection
// and a stalled transfer, as libcurl reports the two with one code. Unreachable is not given here:
// exchange_once derives it from the system's error number.
NetworkErrorKind kind_of(CURLcode Code) {
    switch (Code) {
        case CURLE_OPERATION_TIMEDOUT:
            return NetworkErrorKind::Timeout;
        case CURLE_COULDNT_CONNECT:
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
            return NetworkErrorKind::Refused;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            return NetworkErrorKind::Dns;
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
            return NetworkErrorKind::Certificate;
        case CURLE_URL_MALFORMAT:
        case CURLE_UNSUPPORTED_PROTOCOL:
            return NetworkErrorKind::InvalidUrl;
        case CURLE_WEIRD_SERVER_REPLY:
        case CURLE_PARTIAL_FILE:
        case CURLE_GOT_NOTHING:
        case CURLE_HTTP2:
        case CURLE_HTTP2_STREAM:
        case CURLE_BAD_CONTENT_ENCODING:
            return NetworkErrorKind::Protocol;
        default:
            return NetworkErrorKind::Other;
    }
}

// The state of one hop, reached by the callbacks through their user-data pointer. When a callback
// stops a transfer, libcurl reports only that it was stopped; the Is... flags keep the reason, and
// exchange_once turns them into an error or a normal result. OnLine and AbortFlag are borrowed and
// must outlive the transfer.
struct Transfer {
    CURL* Handle = nullptr;
    QByteArray Body;
    qint64 Limit = 0;
    bool IsTruncated = false;
    bool IsErrorBodySkipped = false;
    QByteArray ErrorBody;
    // Streaming: each complete line goes to OnLine instead of Body.
    const LineHandler* OnLine = nullptr;
    // Bytes received after the last line break, waiting for the rest of their line.
    QByteArray Pending;
    bool IsStoppedByReader = false;
    const std::atomic<bool>* AbortFlag = nullptr;
    bool IsAborted = false;
    // Streaming: the first line must have come by then, or the exchange ends.
    std::optional<std::chrono::steady_clock::time_point> FirstLineDeadline;
    bool HasLine = false;
    bool IsFirstLineLate = false;
    // Streaming with a first-line limit: once the first line came, no byte for this long
    // ends the exchange; before it only the first-line limit runs.
    std::optional<std::chrono::milliseconds> SilenceLimit;
    // Renewed by each block of body data whether or not it completes a line, so a long line that
    // arrives slowly does not count as silence.
    std::chrono::steady_clock::time_point LastDataAt;
    bool IsSilent = false;
    // The Retry-After header of the last reply, in whole seconds.
    std::optional<int> RetryAfterSeconds;
};

// Reads the one header the exchange keeps: Retry-After, in seconds (its date form is not read).
size_t read_header(char* Data, size_t Size, size_t Count, void* UserData) {
    auto* State = static_cast<Transfer*>(UserData);
    const size_t Bytes = Size * Count;
    const QByteArray Line = QByteArray(Data, static_cast<qsizetype>(Bytes)).trimmed();
    // Each reply opens with a status line, and one exchange can bring several, such as an interim
    // 100 reply before the final one. Clearing here keeps an earlier reply's value out of the
    // result.
    if (Line.startsWith("HTTP/")) {
        State->RetryAfterSeconds.reset();
    } else if (Line.toLower().startsWith("retry-after:")) {
        bool IsNumber = false;
        // Skips the 12 characters of "retry-after:", so "Retry-After: 30" leaves " 30" and gives
        // 30. A date or a negative number is not stored.
        const int Seconds = Line.mid(12).trimmed().toInt(&IsNumber);
        if (IsNumber && Seconds >= 0) {
            State->RetryAfterSeconds = Seconds;
        }
    }
    return Bytes;
}

// Latches the request: once seen, IsAborted stays true for this transfer even if the caller clears
// the flag again.
bool is_abort_requested(Transfer* State) {
    if (State->AbortFlag != nullptr && State->AbortFlag->load()) {
        State->IsAborted = true;
    }
    return State->IsAborted;
}

// Hands one line (its "\r\n" or "\n" removed) to the reader; false stops the transfer.
bool deliver_line(Transfer* State, QByteArray Line) {
    if (is_abort_requested(State)) {
        return false;
    }
    if (Line.endsWith('\r')) {
        Line.chop(1);
    }
    // Set before the reader runs, and by an empty line too. From here on the first-line limit no
    // longer applies and the silence limit takes over.
    State->HasLine = true;
    if (!(*State->OnLine)(Line)) {
        State->IsStoppedByReader = true;
        return false;
    }
    return true;
}

// Cuts the received bytes into lines, whatever the block borders. With "a\nb\nc" it delivers "a"
// and "b" and keeps "c" in Pending; a following "d\n" then delivers "cd". Returning 0 after a
// refused line makes libcurl end the transfer. The body limit is not applied to streamed lines.
size_t write_lines(Transfer* State, const char* Data, size_t Bytes) {
    State->Pending.append(Data, static_cast<qsizetype>(Bytes));
    qsizetype Start = 0;
    for (qsizetype End = State->Pending.indexOf('\n'); End >= 0; End = State->Pending.indexOf('\n', Start)) {
        const QByteArray Line = State->Pending.mid(Start, End - Start);
        Start = End + 1;
        if (!deliver_line(State, Line)) {
            return 0;
        }
    }
    State->Pending.remove(0, Start);
    return Bytes;
}

// Called by libcurl about once a second even while nothing arrives: the place where an
// abort ends a stalled wait, and where a first line that is late ends the exchange.
int on_transfer_progress(void* UserData, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* State = static_cast<Transfer*>(UserData);
    if (is_abort_requested(State)) {
        return 1;
    }
    // HasLine needs a complete line, so the bytes of an unfinished first line do not hold this
    // limit off.
    if (State->FirstLineDeadline.has_value() && !State->HasLine &&
        std::chrono::steady_clock::now() >= *State->FirstLineDeadline) {
        State->IsFirstLineLate = true;
        return 1;
    }
    if (State->SilenceLimit.has_value() && State->HasLine &&
        std::chrono::steady_clock::now() - State->LastDataAt >= *State->SilenceLimit) {
        State->IsSilent = true;
        return 1;
    }
    return 0;
}

// Routes each block of body data by the reply's status: redirect, error or success. Returning
// Bytes lets libcurl go on; returning less ends the transfer with CURLE_WRITE_ERROR. A flag must
// therefore be set before each return of 0, or exchange_once would report the stop as a network
// failure.
size_t write_body(char* Data, size_t Size, size_t Count, void* UserData) {
    auto* State = static_cast<Transfer*>(UserData);
    const size_t Bytes = Size * Count;
    State->LastDataAt = std::chrono::steady_clock::now();
    long Status = 0;
    curl_easy_getinfo(State->Handle, CURLINFO_RESPONSE_CODE, &Status);
    if (Status >= 300 && Status <= 399) {
        // The body of a redirect is never read.
        State->IsErrorBodySkipped = true;
        return 0;
    }
    if (Status < 200 || Status > 299) {
        // An error reply's body is read only as far as a server's own explanation goes.
        const qint64 Room = MAX_ERROR_BODY_BYTES - State->ErrorBody.size();
        // With room for 2 more bytes and a block of 5, the first 2 are kept and the transfer is
        // stopped; the error then carries the shortened text.
        State->ErrorBody.append(Data, static_cast<qsizetype>(std::clamp<qint64>(Room, 0, qint64(Bytes))));
        if (static_cast<qint64>(Bytes) > Room) {
            State->IsErrorBodySkipped = true;
            return 0;
        }
        return Bytes;
    }
    if (State->OnLine != nullptr) {
        return write_lines(State, Data, Bytes);
    }
    // With a limit of 100 and 90 bytes held, a block of 20 adds 10 and ends the transfer as
    // truncated. A body of exactly 100 bytes ends normally and is not marked.
    const qint64 Room = State->Limit - State->Body.size();
    if (static_cast<qint64>(Bytes) > Room) {
        State->Body.append(Data, static_cast<qsizetype>(std::max<qint64>(Room, 0)));
        State->IsTruncated = true;
        return 0;  // stop reading: the caller asked for no more
    }
    State->Body.append(Data, static_cast<qsizetype>(Bytes));
    return Bytes;
}

// What one hop brought back, before run_exchange decides whether it is a redirect, an error or the
// answer. It owns copies of everything, since libcurl's own strings go away with the handle.
struct SingleReply {
    int Status = 0;
    QByteArray ContentType;
    QString RedirectUrl;
    QByteArray Body;
    QByteArray ErrorBody;
    bool IsTruncated = false;
    bool IsStoppedByReader = false;
    std::optional<int> RetryAfterSeconds;
};

// What a streamed exchange adds to a plain one; null members mean none.
struct StreamOptions {
    const LineHandler* OnLine = nullptr;
    const std::atomic<bool>* AbortFlag = nullptr;
    std::optional<double> FirstLineTimeoutSeconds;
};

[[noreturn]] void throw_aborted() {
    throw NetworkError(NetworkErrorKind::Aborted, QStringLiteral("the exchange was aborted"));
}

// Sends one request and blocks until its reply ends or is stopped. Transport failures, late
// replies and aborts are thrown, but a 3xx, 4xx or 5xx reply is returned like any other, because
// run_exchange judges the status. Each hop uses a new handle and a new Transfer, so the time
// limits start afresh with every redirect.
SingleReply exchange_once(const QString& Url, const QByteArray& Method,
                          const QList<QPair<QByteArray, QByteArray>>& Headers, const QByteArray& Body,
                          qint64 MaxBodyBytes, std::optional<double> TimeoutSeconds, const StreamOptions& Stream = {}) {
    CURL* Handle = curl_easy_init();
    if (Handle == nullptr) {
        throw NetworkError(NetworkErrorKind::Other, QStringLiteral("could not create a connection handle"));
    }
    // Frees the handle and the header list on every way out, thrown errors included. libcurl does
    // not copy the list, so it has to live in the guard until the transfer is over.
    struct Cleanup {
        CURL* Handle;
        curl_slist* HeaderList = nullptr;
        ~Cleanup() {
            curl_slist_free_all(HeaderList);
            curl_easy_cleanup(Handle);
        }
    } Guard{Handle};

    Transfer State;
    State.Handle = Handle;
    State.Limit = std::max<qint64>(MaxBodyBytes, 0);
    State.OnLine = Stream.OnLine;
    State.AbortFlag = Stream.AbortFlag;
    // An abort requested before the first hop or between two hops ends here, before anything is
    // sent.
    if (is_abort_requested(&State)) {
        throw_aborted();
    }
    if (Stream.FirstLineTimeoutSeconds.has_value()) {
        // A negative limit counts as 0, and 1.5 seconds becomes 1500 ms. The steady clock keeps
        // the deadline unaffected by changes to the system time.
        State.FirstLineDeadline =
            std::chrono::steady_clock::now() +
            std::chrono::milliseconds(std::llround(std::max(0.0, *Stream.FirstLineTimeoutSeconds) * 1000.0));
    }
    char ErrorText[CURL_ERROR_SIZE] = {0};

    const QByteArray UrlBytes = Url.toUtf8();
    curl_easy_setopt(Handle, CURLOPT_URL, UrlBytes.constData());
    curl_easy_setopt(Handle, CURLOPT_PROTOCOLS_STR, "http,https");
    if (connects_within_this_computer(QUrl(Url).host())) {
        // A proxy named by http_proxy or all_proxy would read every prompt and proposal
        // sent to the local model server in plain text: this computer is always reached
        // directly. Requests elsewhere may still go through the proxy.
        curl_easy_setopt(Handle, CURLOPT_NOPROXY, "*");
    }
    // Keeps libcurl from using signals for its time-outs, which would disturb the other threads of
    // the process.
    curl_easy_setopt(Handle, CURLOPT_NOSIGNAL, 1L);
    // libcurl must not follow redirects by itself: run_exchange has to see each target and check
    // it with redirect_allowed first.
    curl_easy_setopt(Handle, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(Handle, CURLOPT_ERRORBUFFER, ErrorText);
    curl_easy_setopt(Handle, CURLOPT_WRITEFUNCTION, &write_body);
    curl_easy_setopt(Handle, CURLOPT_WRITEDATA, &State);
    curl_easy_setopt(Handle, CURLOPT_HEADERFUNCTION, &read_header);
    curl_easy_setopt(Handle, CURLOPT_HEADERDATA, &State);
    // libcurl calls the progress function only while NOPROGRESS is 0. Without it, an abort or a
    // late first line would go unnoticed for as long as no data arrives.
    if (State.AbortFlag != nullptr || State.FirstLineDeadline.has_value()) {
        curl_easy_setopt(Handle, CURLOPT_XFERINFOFUNCTION, &on_transfer_progress);
        curl_easy_setopt(Handle, CURLOPT_XFERINFODATA, &State);
        curl_easy_setopt(Handle, CURLOPT_NOPROGRESS, 0L);
    }

    if (TimeoutSeconds.has_value()) {
        // At least 1 ms, because libcurl reads 0 as "use the built-in connection time-out": 0.0004
        // seconds would round to 0 and wait far longer than asked.
        const long Millis = std::max(1L, static_cast<long>(std::llround(*TimeoutSeconds * 1000.0)));
        curl_easy_setopt(Handle, CURLOPT_CONNECTTIMEOUT_MS, Millis);
        if (State.FirstLineDeadline.has_value()) {
            // A model may think long before its first words, which its own limit bounds: the
            // wait between bytes starts with the first line.
            State.SilenceLimit = std::chrono::milliseconds(Millis);
            State.LastDataAt = std::chrono::steady_clock::now();
        } else {
            // No byte for this long counts as a stalled wait for data.
            curl_easy_setopt(Handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
            // This option takes whole seconds, so 2.5 becomes 3. The minimum of 1 matters because
            // 0 would switch the stall check off.
            curl_easy_setopt(Handle, CURLOPT_LOW_SPEED_TIME,
                             std::max(1L, static_cast<long>(std::ceil(*TimeoutSeconds))));
        }
    }

    if (Url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
        const std::optional<VerificationContext> Context = ssl_context();
        // Without a context libcurl keeps its own default authorities. With one, the bundle
        // replaces them, and clearing CAPATH keeps a default certificate directory from being
        // added to it.
        if (Context.has_value()) {
            const QByteArray CaFile = QFile::encodeName(Context->CaBundlePath);
            curl_easy_setopt(Handle, CURLOPT_CAINFO, CaFile.constData());
            curl_easy_setopt(Handle, CURLOPT_CAPATH, nullptr);
        }
        curl_easy_setopt(Handle, CURLOPT_SSL_VERIFYPEER, 1L);
        // The value 2 makes libcurl require that the certificate names the host asked for, besides
        // being signed by a trusted authority.
        curl_easy_setopt(Handle, CURLOPT_SSL_VERIFYHOST, 2L);
    }

    const QByteArray UpperMethod = Method.toUpper();
    // NOBODY tells libcurl that no body follows the headers; with HEAD set merely as a custom
    // method it would wait for one. GET needs no option, being the default.
    if (UpperMethod == "HEAD") {
        curl_easy_setopt(Handle, CURLOPT_NOBODY, 1L);
    } else if (UpperMethod == "POST") {
        curl_easy_setopt(Handle, CURLOPT_POST, 1L);
    } else if (UpperMethod != "GET") {
        curl_easy_setopt(Handle, CURLOPT_CUSTOMREQUEST, UpperMethod.constData());
    }
    if (!Body.isEmpty() || UpperMethod == "POST") {
        // The explicit size lets a body contain zero bytes. POSTFIELDS keeps only the pointer, so
        // Body must stay alive and unchanged until curl_easy_perform returns. An empty POST comes
        // here as well, so that it is sent with length 0.
        curl_easy_setopt(Handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(Body.size()));
        curl_easy_setopt(Handle, CURLOPT_POSTFIELDS, Body.constData());
    }

    for (const auto& Header : Headers) {
        const QByteArray Line = Header.first + ": " + Header.second;
        // curl_slist_append copies the text, so Line may go away after each turn.
        Guard.HeaderList = curl_slist_append(Guard.HeaderList, Line.constData());
        if (Header.first.compare("User-Agent", Qt::CaseInsensitive) == 0) {
            curl_easy_setopt(Handle, CURLOPT_USERAGENT, Header.second.constData());
        }
    }
    // A small JSON body needs no "100 Continue" round trip.
    Guard.HeaderList = curl_slist_append(Guard.HeaderList, "Expect:");
    curl_easy_setopt(Handle, CURLOPT_HTTPHEADER, Guard.HeaderList);

    const CURLcode Code = curl_easy_perform(Handle);
    // The flags come before the result code: a callback that stops the transfer leaves only a
    // general code behind, which kind_of would turn into Other. An abort outranks the two time
    // limits.
    if (State.IsAborted) {
        throw_aborted();
    }
    if (State.IsFirstLineLate) {
        throw NetworkError(NetworkErrorKind::Timeout, QStringLiteral("no part of the reply came in time"));
    }
    if (State.IsSilent) {
        throw NetworkError(NetworkErrorKind::Timeout, QStringLiteral("the reply fell silent"));
    }
    // These stops were chosen by write_body or the reader, so what arrived up to then is a valid
    // result. A write error with none of the flags set is still a failure.
    const bool IsStoppedOnPurpose =
        Code == CURLE_WRITE_ERROR && (State.IsTruncated || State.IsErrorBodySkipped || State.IsStoppedByReader);
    if (Code != CURLE_OK && !IsStoppedOnPurpose) {
        const QString Reason =
            ErrorText[0] != '\0' ? QString::fromUtf8(ErrorText) : QString::fromUtf8(curl_easy_strerror(Code));
        NetworkErrorKind Kind = kind_of(Code);
        long OsError = 0;
        // libcurl gives one code for every failed connection. The system's error number separates
        // "no route to the network or host" from a refused connection, which stays Refused.
        if (Code == CURLE_COULDNT_CONNECT && curl_easy_getinfo(Handle, CURLINFO_OS_ERRNO, &OsError) == CURLE_OK &&
            (OsError == ENETUNREACH || OsError == EHOSTUNREACH)) {
            Kind = NetworkErrorKind::Unreachable;
        }
        throw NetworkError(Kind, Reason);
    }
    // Only after a complete transfer: when the reader has stopped, Pending still holds lines
    // already delivered or refused, and these must not be delivered again. The reader may also
    // stop or abort on this last line.
    if (State.OnLine != nullptr && Code == CURLE_OK && !State.Pending.isEmpty()) {
        // The last line of a body that does not end with a line break.
        deliver_line(&State, State.Pending);
        State.Pending.clear();
        if (State.IsAborted) {
            throw_aborted();
        }
    }

    SingleReply Reply;
    long Status = 0;
    curl_easy_getinfo(Handle, CURLINFO_RESPONSE_CODE, &Status);
    Reply.Status = static_cast<int>(Status);
    char* ContentType = nullptr;
    // The string belongs to the handle, so it is copied before the guard cleans up. A reply
    // without a Content-Type gives null and leaves the field empty.
    if (curl_easy_getinfo(Handle, CURLINFO_CONTENT_TYPE, &ContentType) == CURLE_OK && ContentType != nullptr) {
        Reply.ContentType = QByteArray(ContentType);
    }
    char* Location = nullptr;
    // libcurl has already resolved the Location header against the current address, so a relative
    // target arrives here as a full one.
    if (curl_easy_getinfo(Handle, CURLINFO_REDIRECT_URL, &Location) == CURLE_OK && Location != nullptr) {
        Reply.RedirectUrl = QString::fromUtf8(Location);
    }
    Reply.Body = State.Body;
    Reply.ErrorBody = State.ErrorBody;
    Reply.IsTruncated = State.IsTruncated;
    Reply.IsStoppedByReader = State.IsStoppedByReader;
    Reply.RetryAfterSeconds = State.RetryAfterSeconds;
    return Reply;
}

}  // namespace

// Only an HttpStatus error is thrown with a status, a body and a retry delay; the other throws
// here give just a kind and a reason.
NetworkError::NetworkError(NetworkErrorKind ErrorKind, const QString& Reason, int HttpStatusCode,
                           const QByteArray& ReplyBody, std::optional<int> RetryAfterSeconds)
    : AppError(Reason),
      _kind(ErrorKind),
      _status_code(HttpStatusCode),
      _body(ReplyBody),
      _retry_after_seconds(RetryAfterSeconds) {}

// A missing file and an error while finding the resources folder both give nothing, so ssl_context
// then falls back on libcurl's default authorities instead of failing.
std::optional<QString> certificate_bundle_path() {
    try {
        const QString Path = QDir(resources_dir()).filePath(QStringLiteral("certs/cacert.pem"));
        if (Path.isEmpty() || !QFileInfo::exists(Path)) {
            return std::nullopt;
        }
        return Path;
    } catch (...) {
        return std::nullopt;
    }
}

bool system_trust_store_is_populated() {
    SSL_CTX* Context = SSL_CTX_new(TLS_client_method());
    if (Context == nullptr) {
        return false;
    }
    bool IsPopulated = false;
    if (SSL_CTX_set_default_verify_paths(Context) == 1) {
        // The store belongs to the context, so freeing the context below frees it too. Only
        // authorities count, because this answer decides whether the bundle is needed.
        IsPopulated = count_certificates(SSL_CTX_get_cert_store(Context), true) > 0;
    }
    SSL_CTX_free(Context);
    return IsPopulated;
}

// Takes the trust decision on the first call and repeats it afterwards. A populated system store
// wins and gives an empty result; otherwise the bundle is used if it holds certificates. The
// sources run with TRUST_MUTEX held, so a source must not call ssl_context, trust_store_status or
// set_trust_sources_for_tests, which lock the same mutex.
std::optional<VerificationContext> ssl_context() {
    std::lock_guard Lock(TRUST_MUTEX);
    if (CONTEXT_BUILT) {
        return CONTEXT;
    }
    // Marked first: whatever follows, the decision is taken only once.
    CONTEXT_BUILT = true;
    CONTEXT.reset();
    if (system_store_populated_locked()) {
        return CONTEXT;
    }
    const std::optional<QString> Bundle = bundle_path_locked();
    if (!Bundle.has_value()) {
        return CONTEXT;
    }
    CONTEXT = build_bundle_context(*Bundle);
    return CONTEXT;
}

// Looks at both sources afresh and neither takes nor changes the decision kept in CONTEXT. The
// sources are copied under the lock and called after it is released, so a slow one does not hold
// up other threads.
TrustStoreStatus trust_store_status() {
    std::function<bool()> SystemSource;
    std::function<std::optional<QString>()> BundleSource;
    {
        std::lock_guard Lock(TRUST_MUTEX);
        SystemSource = SYSTEM_STORE_SOURCE;
        BundleSource = BUNDLE_SOURCE;
    }
    TrustStoreStatus Status;
    Status.SystemStoreIsPopulated = SystemSource ? SystemSource() : system_trust_store_is_populated();
    Status.BundlePath = BundleSource ? BundleSource() : certificate_bundle_path();
    return Status;
}

// Forgets the earlier decision, so the next https exchange decides again with the new sources.
// Empty functions bring the real sources back.
void set_trust_sources_for_tests(std::function<bool()> SystemStorePopulated,
                                 std::function<std::optional<QString>()> BundlePath) {
    std::lock_guard Lock(TRUST_MUTEX);
    SYSTEM_STORE_SOURCE = std::move(SystemStorePopulated);
    BUNDLE_SOURCE = std::move(BundlePath);
    CONTEXT_BUILT = false;
    CONTEXT.reset();
}

bool is_redirect_allowed(const QString& StartUrl, const QString& TargetUrl) {
    return redirect_allowed(QUrl(StartUrl), QUrl(TargetUrl));
}

// Judges the host alone by the narrow list of is_loopback_host; the scheme plays no part.
bool is_loopback_url(const QString& Url) {
    return is_loopback_host(QUrl(Url).host());
}

HttpResponse urlopen(const QString& Url, std::optional<double> TimeoutSeconds) {
    HttpRequest Request;
    Request.Url = Url;
    return urlopen(Request, TimeoutSeconds);
}

HttpResponse urlopen(const HttpRequest& Request, std::optional<double> TimeoutSeconds) {
    return urlopen(Request, TimeoutSeconds, nullptr);
}

namespace {

// The common path of every call: checks the address, then runs one hop after another until a reply
// is not a redirect. IsStoppedByReader may be null and is written only when a 2xx reply is
// returned, so the caller sets its starting value.
HttpResponse run_exchange(const HttpRequest& Request, std::optional<double> TimeoutSeconds, const StreamOptions& Stream,
                          bool* IsStoppedByReader) {
    ensure_curl_initialised();
    const QUrl Start(Request.Url);
    const QString Scheme = Start.scheme().toLower();
    if (!Start.isValid() || Start.host().isEmpty() ||
        (Scheme != QLatin1String("http") && Scheme != QLatin1String("https"))) {
        throw NetworkError(NetworkErrorKind::InvalidUrl, QStringLiteral("not an http or https address"));
    }
    // Checked once, for the start only. A later hop that still carries the body goes to https or,
    // from an http start on this computer, to a loopback host, because redirect_allowed refuses
    // everything else.
    if (!Request.Body.isEmpty() && Scheme == QLatin1String("http") && !is_loopback_host(Start.host())) {
        throw NetworkError(NetworkErrorKind::InsecureRequest,
                           QStringLiteral("refused to send a request body over plain HTTP to another computer"));
    }

    // The checks above judged QUrl's reading of the address; hand curl that same reading so
    // that the two parsers can never disagree about the host.
    QString CurrentUrl = Start.toString(QUrl::FullyEncoded);
    QByteArray Method = Request.Method;
    QByteArray Body = Request.Body;
    QList<QPair<QByteArray, QByteArray>> Headers = Request.Headers;
    for (int Hop = 0; Hop <= MAX_REDIRECTS; ++Hop) {
        const SingleReply Reply =
            exchange_once(CurrentUrl, Method, Headers, Body, Request.MaxBodyBytes, TimeoutSeconds, Stream);
        // A 3xx reply without a target, such as 304, is no redirect here and ends as an HttpStatus
        // error below.
        const bool IsRedirect = Reply.Status >= 300 && Reply.Status <= 399 && !Reply.RedirectUrl.isEmpty();
        if (IsRedirect) {
            const QUrl Target(Reply.RedirectUrl);
            // Judged against the first address, not the previous hop, so the rule set by the start
            // holds for the whole chain.
            if (!redirect_allowed(Start, Target)) {
                throw NetworkError(NetworkErrorKind::InsecureRedirect,
                                   QStringLiteral("refused a redirect to an address that is not https"));
            }
            const QByteArray UpperMethod = Method.toUpper();
            // A POST answered with 301, 302 or 303 goes on as a GET without a body; with 307 or
            // 308 it is sent again unchanged. GET and HEAD keep their method in every case.
            const bool KeepsMethod =
                Reply.Status == 307 || Reply.Status == 308 || UpperMethod == "HEAD" || (UpperMethod == "GET");
            if (!KeepsMethod) {
                Method = "GET";
                Body.clear();
                // The body is gone, so a header describing its type must not go along. The other
                // headers stay for the next hop.
                Headers.removeIf([](const QPair<QByteArray, QByteArray>& Header) {
                    return Header.first.compare("Content-Type", Qt::CaseInsensitive) == 0;
                });
            }
            CurrentUrl = Target.toString(QUrl::FullyEncoded);
            continue;
        }
        if (Reply.Status < 200 || Reply.Status > 299) {
            throw NetworkError(NetworkErrorKind::HttpStatus, QStringLiteral("HTTP Error %1").arg(Reply.Status),
                               Reply.Status, Reply.ErrorBody, Reply.RetryAfterSeconds);
        }
        HttpResponse Response;
        Response.Status = Reply.Status;
        Response.FinalUrl = CurrentUrl;
        Response.ContentType = Reply.ContentType;
        Response.Body = Reply.Body;
        Response.IsTruncated = Reply.IsTruncated;
        if (IsStoppedByReader != nullptr) {
            *IsStoppedByReader = Reply.IsStoppedByReader;
        }
        return Response;
    }
    throw NetworkError(NetworkErrorKind::Protocol, QStringLiteral("too many redirects"));
}

}  // namespace

// A set AbortFlag ends the call with a NetworkError of kind Aborted. A null flag means the
// exchange cannot be aborted.
HttpResponse urlopen(const HttpRequest& Request, std::optional<double> TimeoutSeconds,
                     const std::atomic<bool>* AbortFlag) {
    return run_exchange(Request, TimeoutSeconds, StreamOptions{nullptr, AbortFlag, std::nullopt}, nullptr);
}

// Passes a 2xx body to OnLine line by line, on the calling thread, and returns when the exchange
// is over. The handler is held by pointer and must live as long as the call. Without a first-line
// limit, TimeoutSeconds bounds silence from the start; with one, it does so only after the first
// line.
StreamEnd urlopen_lines(const HttpRequest& Request, std::optional<double> TimeoutSeconds, const LineHandler& OnLine,
                        const std::atomic<bool>* AbortFlag, std::optional<double> FirstLineTimeoutSeconds) {
    bool IsStoppedByReader = false;
    try {
        run_exchange(Request, TimeoutSeconds, StreamOptions{&OnLine, AbortFlag, FirstLineTimeoutSeconds},
                     &IsStoppedByReader);
    } catch (const NetworkError& Error) {
        // Only the caller's own abort becomes a return value; time-outs, error statuses and
        // refused redirects are still thrown.
        if (Error.kind() == NetworkErrorKind::Aborted) {
            return StreamEnd::Aborted;
        }
        throw;
    }
    return IsStoppedByReader ? StreamEnd::StoppedByReader : StreamEnd::Completed;
}
