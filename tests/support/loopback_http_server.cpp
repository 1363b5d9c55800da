/*
 * Answers HTTP requests on loopback with whatever a handler returns, including late, held and
 * broken-off replies. The constructor binds, listens and starts the accept thread; that thread
 * starts one more for each connection, which reads a request, logs it, asks the handler and sends
 * the reply. One mutex guards the log, the hang-up count and the connection list. One condition
 * variable wakes both callers waiting for a request and replies that are pausing. Waits for
 * incoming data are cut into short polls, so the stopping flag set by the destructor is soon seen
 * and the threads can be joined.
 */
#include "tests/support/loopback_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <limits>
#include <stdexcept>

namespace {

// The longest a loop sleeps on a socket before it looks at the stopping flag again.
constexpr int POLL_STEP_MS = 20;
// A client that has not sent its whole request by then is dropped.
constexpr int READ_DEADLINE_MS = 30000;

// A send may take only part of the data, so the loop goes on from Sent. MSG_NOSIGNAL makes a
// client that has gone an error result here; without it SIGPIPE could end the whole test process.
bool send_all(int Socket, const QByteArray& Data) {
    for (qsizetype Sent = 0; Sent < Data.size();) {
        const ssize_t Count =
            ::send(Socket, Data.constData() + Sent, static_cast<size_t>(Data.size() - Sent), MSG_NOSIGNAL);
        if (Count <= 0) {
            return false;
        }
        Sent += Count;
    }
    return true;
}

// In HTTP these replies end at the blank line after the headers, so send_reply gives them no type,
// length or body.
bool has_no_body(int Status) {
    return Status == 204 || Status == 304 || (Status >= 100 && Status < 200);
}

}  // namespace

LoopbackHttpServer::LoopbackHttpServer(Handler Answer, const char* Address, quint16 Port)
    : _handler(std::move(Answer)), _address(QString::fromLatin1(Address)) {
    sockaddr_in Socket{};
    Socket.sin_family = AF_INET;
    Socket.sin_port = htons(Port);
    if (::inet_pton(AF_INET, Address, &Socket.sin_addr) != 1 || (ntohl(Socket.sin_addr.s_addr) >> 24) != 127) {
        throw std::runtime_error("HTTP stand-in: not a loopback address");
    }
    _listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (_listener < 0) {
        throw std::runtime_error("HTTP stand-in: no socket");
    }
    // Lets a given port be bound again while closed connections of an earlier server on it still
    // linger in TIME_WAIT.
    const int Yes = 1;
    ::setsockopt(_listener, SOL_SOCKET, SO_REUSEADDR, &Yes, sizeof(Yes));
    socklen_t Length = sizeof(Socket);
    // getsockname writes the bound address back into Socket. With Port 0 this is the first time
    // the chosen port is known, so _port is read only afterwards.
    if (::bind(_listener, reinterpret_cast<sockaddr*>(&Socket), sizeof(Socket)) != 0 || ::listen(_listener, 64) != 0 ||
        ::getsockname(_listener, reinterpret_cast<sockaddr*>(&Socket), &Length) != 0) {
        ::close(_listener);
        throw std::runtime_error("HTTP stand-in: cannot listen on loopback");
    }
    _port = ntohs(Socket.sin_port);
    _acceptor = std::thread([this] { accept_loop(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
    {
        // The flag is atomic, yet it is set under the mutex: otherwise a pause that had just
        // tested it could go to sleep after the notify and miss it.
        std::lock_guard Lock(_mutex);
        _is_stopping = true;
    }
    _changed.notify_all();
    // The acceptor is the only thread that adds connections, so once it has ended the list can't
    // grow.
    _acceptor.join();
    std::vector<Connection> Open;
    {
        std::lock_guard Lock(_mutex);
        // The threads are joined outside the lock, because a connection still being served may
        // need the mutex to log its request or leave a pause; joining while holding it would
        // deadlock.
        Open.swap(_connections);
    }
    for (Connection& Each : Open) {
        Each.Thread.join();
    }
    ::close(_listener);
}

QString LoopbackHttpServer::base_url() const {
    return QStringLiteral("http://%1:%2").arg(_address).arg(_port);
}

QList<LoopbackHttpServer::Request> LoopbackHttpServer::requests() const {
    // The list is copied under the lock, so a caller can walk it while more requests arrive.
    std::lock_guard Lock(_mutex);
    return _received;
}

void LoopbackHttpServer::set_keeps_bodies(bool IsKept) {
    // Takes effect for requests logged from now on; those already in the log stay as they are.
    std::lock_guard Lock(_mutex);
    _keeps_bodies = IsKept;
}

int LoopbackHttpServer::count(const QByteArray& Method, const QByteArray& Path) const {
    std::lock_guard Lock(_mutex);
    // Logged methods are in upper case, so "get" finds GET. The path must match exactly, but
    // without its query: a request for /a?x=1 counts for /a.
    return count_locked(Method.toUpper(), Path);
}

// The caller must hold _mutex. wait_for_request tests its condition with the lock already held,
// and the mutex is not recursive, so count can't be called there.
int LoopbackHttpServer::count_locked(const QByteArray& Method, const QByteArray& Path) const {
    int Count = 0;
    for (const Request& Item : _received) {
        Count += Item.Method == Method && Item.Path == Path ? 1 : 0;
    }
    return Count;
}

bool LoopbackHttpServer::wait_for_request(const QByteArray& Method, const QByteArray& Path, int TimeoutMs) const {
    const QByteArray Wanted = Method.toUpper();
    std::unique_lock Lock(_mutex);
    // The condition is tested before any waiting, so a request that came before this call returns
    // true at once.
    return _changed.wait_for(Lock, std::chrono::milliseconds(TimeoutMs),
                             [&] { return count_locked(Wanted, Path) > 0; });
}

LoopbackHttpServer::Reply LoopbackHttpServer::json(int Status, const QByteArray& Body) {
    Reply Answer;
    Answer.Status = Status;
    Answer.Body = Body;
    return Answer;
}

QByteArray LoopbackHttpServer::status_text(int Status) {
    switch (Status) {
        case 200:
            return "OK";
        case 201:
            return "Created";
        case 204:
            return "No Content";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 303:
            return "See Other";
        case 304:
            return "Not Modified";
        case 307:
            return "Temporary Redirect";
        case 308:
            return "Permanent Redirect";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 429:
            return "Too Many Requests";
        case 500:
            return "Internal Server Error";
        case 502:
            return "Bad Gateway";
        case 503:
            return "Service Unavailable";
        case 504:
            return "Gateway Timeout";
        default:
            return "Status";
    }
}

bool LoopbackHttpServer::pause(int Milliseconds) {
    std::unique_lock Lock(_mutex);
    // wait_for returns the condition's last value, true when stopping, hence the negation. A
    // notify for a new request also wakes this wait, but it sleeps on for the time that is left.
    // With 0 or less it only reports whether the server still runs.
    return !_changed.wait_for(Lock, std::chrono::milliseconds(std::max(Milliseconds, 0)),
                              [this] { return _is_stopping.load(); });
}

bool LoopbackHttpServer::hold(int Socket, const Reply& Answer) {
    while (Answer.IsHeld && Answer.IsHeld()) {
        if (_is_stopping) {
            return false;
        }
        pollfd Waiting{Socket, POLLIN, 0};
        if (::poll(&Waiting, 1, POLL_STEP_MS) <= 0) {
            continue;
        }
        char Byte = 0;
        // Readable means either more bytes or the end of the stream. Peeking tells them apart
        // without taking the byte: 0 means the client has closed.
        if (::recv(Socket, &Byte, 1, MSG_PEEK | MSG_DONTWAIT) <= 0) {
            {
                std::lock_guard Lock(_mutex);
                ++_hang_ups;
            }
            _changed.notify_all();
            return false;
        }
        // Bytes after the request are not read; only a hang-up ends the hold early.
        pause(POLL_STEP_MS);
    }
    return true;
}

int LoopbackHttpServer::hang_ups() const {
    std::lock_guard Lock(_mutex);
    return _hang_ups;
}

void LoopbackHttpServer::accept_loop() {
    while (!_is_stopping) {
        // Polling first keeps accept4 from blocking for good on a quiet listener, which would
        // leave the destructor waiting in its join.
        pollfd Waiting{_listener, POLLIN, 0};
        if (::poll(&Waiting, 1, POLL_STEP_MS) <= 0) {
            continue;
        }
        const int Socket = ::accept4(_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (Socket < 0) {
            continue;
        }
        std::lock_guard Lock(_mutex);
        // Joining under the lock is brief here: IsServed is set as the thread's last step, after
        // it has finished with the mutex.
        std::erase_if(_connections, [](Connection& Each) {
            if (!Each.IsServed->load()) {
                return false;
            }
            Each.Thread.join();
            return true;
        });
        // The flag is shared between the thread and its list entry, because entries move when the
        // vector grows or is trimmed and a flag inside them would change address.
        auto IsServed = std::make_shared<std::atomic<bool>>(false);
        _connections.push_back({std::thread([this, Socket, IsServed] {
                                    serve(Socket);
                                    ::close(Socket);
                                    IsServed->store(true);
                                }),
                                IsServed});
    }
}

bool LoopbackHttpServer::read_request(int Socket, Request& Incoming) const {
    QByteArray Data;
    qsizetype HeadEnd = -1;
    qsizetype BodyLength = 0;
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(READ_DEADLINE_MS);
    while (!_is_stopping && std::chrono::steady_clock::now() < Deadline) {
        // The blank line may arrive split over two reads, so the whole of Data is searched until
        // it is found; the head is then parsed once.
        if (HeadEnd < 0 && (HeadEnd = Data.indexOf("\r\n\r\n")) >= 0) {
            Incoming.Head = Data.left(HeadEnd);
            const QList<QByteArray> Lines = Incoming.Head.split('\n');
            // Trimming drops the "\r" left by the split. "GET /a?b=1 HTTP/1.1" gives method GET,
            // path /a and query b=1; value() gives an empty text for a part that is absent.
            const QList<QByteArray> RequestLine = Lines.value(0).trimmed().split(' ');
            Incoming.Method = RequestLine.value(0).toUpper();
            const QByteArray Target = RequestLine.value(1);
            const qsizetype QueryAt = Target.indexOf('?');
            Incoming.Path = QueryAt >= 0 ? Target.left(QueryAt) : Target;
            Incoming.Query = QueryAt >= 0 ? Target.mid(QueryAt + 1) : QByteArray();
            for (const QByteArray& Line : Lines.mid(1)) {
                const qsizetype Colon = Line.indexOf(':');
                // A line without a colon, or with nothing before it, is skipped. When a header is
                // repeated, the last value replaces the earlier ones.
                if (Colon > 0) {
                    Incoming.Headers.insert(Line.left(Colon).trimmed().toLower(), Line.mid(Colon + 1).trimmed());
                }
            }
            // An absent or unreadable length becomes 0, so such a request is complete at its blank
            // line.
            BodyLength = Incoming.Headers.value("content-length").toLongLong();
        }
        // The 4 is the length of the "\r\n\r\n" separator: a head of 50 bytes with a body of 10 is
        // complete at 64. Bytes beyond that are left out of the body.
        if (HeadEnd >= 0 && Data.size() >= HeadEnd + 4 + BodyLength) {
            Incoming.Body = Data.mid(HeadEnd + 4, BodyLength);
            return true;
        }
        pollfd Waiting{Socket, POLLIN, 0};
        if (::poll(&Waiting, 1, POLL_STEP_MS) <= 0) {
            continue;
        }
        char Buffer[4096];
        const ssize_t Count = ::recv(Socket, Buffer, sizeof(Buffer), 0);
        if (Count <= 0) {
            return false;
        }
        Data.append(Buffer, Count);
    }
    return false;
}

void LoopbackHttpServer::serve(int Socket) {
    Request Incoming;
    // A request that never became whole is neither logged nor answered; the connection is just
    // closed.
    if (!read_request(Socket, Incoming)) {
        return;
    }
    {
        std::lock_guard Lock(_mutex);
        // Logged before the handler runs, so wait_for_request can return while the reply is still
        // held or delayed. Clearing below touches only the log's copy; the handler still gets the
        // full body.
        _received.append(Incoming);
        if (!_keeps_bodies) {
            _received.last().Body.clear();
            _received.last().Head.clear();
        }
    }
    _changed.notify_all();
    // Called without the mutex, so a handler may itself ask for requests() or count(). Handlers of
    // several connections can run at the same time and must guard any state they share.
    const Reply Answer = _handler(Incoming);
    if ((Answer.HeldBeforeLine == 0 && !hold(Socket, Answer)) || !pause(Answer.DelayMs)) {
        return;
    }
    send_reply(Socket, Incoming, Answer);
    ::shutdown(Socket, SHUT_WR);
}

void LoopbackHttpServer::send_reply(int Socket, const Request& Incoming, const Reply& Answer) {
    QByteArray Head = "HTTP/1.1 " + QByteArray::number(Answer.Status) + ' ' + status_text(Answer.Status) + "\r\n";
    const bool IsBodyless = has_no_body(Answer.Status);
    if (!IsBodyless) {
        Head += "Content-Type: " + Answer.ContentType + "\r\n";
        if (Answer.Lines.isEmpty()) {
            // A streamed body has no length: it ends when the connection closes.
            const qsizetype Promised = Answer.Body.size() + (Answer.IsBrokenOff ? 100 : 0);
            // A broken-off body of 20 bytes is announced as 120, so the client still expects 100
            // when the connection closes.
            Head += "Content-Length: " + QByteArray::number(Promised) + "\r\n";
        }
    }
    Head += "Connection: close\r\n";
    for (const auto& Header : Answer.Headers) {
        Head += Header.first + ": " + Header.second + "\r\n";
    }
    Head += "\r\n";
    // A HEAD request gets the headers its GET would have, length included, but no body.
    if (IsBodyless || Incoming.Method == "HEAD") {
        send_all(Socket, Head);
        return;
    }
    if (Answer.Lines.isEmpty()) {
        send_all(Socket, Head + Answer.Body);
        return;
    }
    if (!send_all(Socket, Head)) {
        return;
    }
    for (qsizetype Index = 0; Index < Answer.Lines.size(); ++Index) {
        // Index 0 is left out because serve has already held the reply before the status line. A
        // value at or beyond the number of lines never holds.
        if (Index > 0 && Index == Answer.HeldBeforeLine && !hold(Socket, Answer)) {
            return;
        }
        if (Index == 0 && !pause(Answer.FirstLineDelayMs)) {
            return;
        }
        // With a first delay of 50 ms and a gap of 10, three lines leave about 50, 60 and 70 ms
        // after the headers.
        if ((Index > 0 && !pause(Answer.LineGapMs)) || !send_all(Socket, Answer.Lines[Index] + "\n")) {
            return;
        }
    }
    // The wait is so long that in practice only the server's stopping ends it.
    if (Answer.IsStalledAfterLines) {
        pause(std::numeric_limits<int>::max());
    }
}
