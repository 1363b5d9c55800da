#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// The ground the HTTP stand-ins stand on: a small HTTP/1.1 server on an IPv4 loopback
// address, at a port chosen at run time or given, serving each connection on its own
// thread, one request per connection ("Connection: close"). It starts listening in the
// constructor and stops in the destructor, joining every thread; a reply still waiting or
// streaming gives up at once then.
//
// Each request is parsed (method, path, query, headers, body by Content-Length), logged,
// and answered with what the handler returns: a status and body, after a delay, broken
// off (more body promised than sent), or streamed line by line with gaps and possibly a
// stall that keeps the connection open and silent until the server stops.
class LoopbackHttpServer {
public:
    struct Request {
        QByteArray Method;                     // upper case
        QByteArray Path;                       // without the query
        QByteArray Query;                      // after "?", undecoded
        QMap<QByteArray, QByteArray> Headers;  // names in lower case
        QByteArray Body;
        QByteArray Head;  // request line and headers as received
    };

    struct Reply {
        int Status = 200;
        QByteArray Body;  // sent whole, when Lines is empty
        QByteArray ContentType = "application/json";
        QList<QPair<QByteArray, QByteArray>> Headers;  // more headers, in order
        int DelayMs = 0;                               // silence before the status line
        bool IsBrokenOff = false;                      // promise more body than is sent, then close
        QList<QByteArray> Lines;                       // streamed without a length, each + "\n"
        int LineGapMs = 0;                             // between two streamed lines
        int FirstLineDelayMs = 0;                      // after the headers, before the first line
        bool IsStalledAfterLines = false;              // stay open and silent after the lines
        // While this answers true nothing is sent; a client that hangs up meanwhile gets
        // nothing and counts in hang_ups().
        std::function<bool()> IsHeld;
        // The streamed line before which the hold comes: 0 holds before the status line; 2
        // sends the first two lines, then holds the rest, like a model pausing mid-reply.
        int HeldBeforeLine = 0;
    };

    using Handler = std::function<Reply(const Request&)>;

    // Address: an IPv4 loopback address (127.x.y.z); Port 0 takes a free one. Throws
    // std::runtime_error when it cannot listen.
    explicit LoopbackHttpServer(Handler Answer, const char* Address = "127.0.0.1", quint16 Port = 0);
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    quint16 port() const { return _port; }
    QString address() const { return _address; }
    // "http://<address>:<port>"
    QString base_url() const;

    // Every request received so far, in order of arrival.
    QList<Request> requests() const;
    // Whether the log keeps each request's body and head (the default): a long benchmark's
    // run keeps only method, path, query and headers, so that the stand-in's log of every
    // prompt is not counted as the program's memory.
    void set_keeps_bodies(bool IsKept);
    int count(const QByteArray& Method, const QByteArray& Path) const;
    // Waits up to TimeoutMs for a request of this method and path; true when one came.
    bool wait_for_request(const QByteArray& Method, const QByteArray& Path, int TimeoutMs) const;
    // Connections the client closed while their reply was held.
    int hang_ups() const;

    static Reply json(int Status, const QByteArray& Body);
    // The standard reason phrase of an HTTP status ("OK", "Not Found", ...).
    static QByteArray status_text(int Status);

private:
    int count_locked(const QByteArray& Method, const QByteArray& Path) const;
    void accept_loop();
    void serve(int Socket);
    bool read_request(int Socket, Request& Incoming) const;
    void send_reply(int Socket, const Request& Incoming, const Reply& Answer);
    // Waits, waking at once when the server stops; false when it stopped.
    bool pause(int Milliseconds);
    // Waits while the reply is held; false when the client hung up or the server stopped.
    bool hold(int Socket, const Reply& Answer);

    Handler _handler;
    QString _address;
    int _listener = -1;
    quint16 _port = 0;
    std::atomic<bool> _is_stopping{false};
    mutable std::mutex _mutex;
    mutable std::condition_variable _changed;
    // One thread per connection, with whether it has served it; a served one is joined when the
    // next connection comes, so a long run keeps no ended thread (nor its stack) about.
    struct Connection {
        std::thread Thread;
        std::shared_ptr<std::atomic<bool>> IsServed;
    };
    std::vector<Connection> _connections;
    QList<Request> _received;
    bool _keeps_bodies = true;
    int _hang_ups = 0;
    std::thread _acceptor;
};
