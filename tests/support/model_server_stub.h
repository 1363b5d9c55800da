#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>
#include <mutex>

#include "tests/support/loopback_http_server.h"

// A loopback port kept for as long as this lives, for a call that must meet no server: bound and never listening,
// so a connection there is refused and the system hands the port to no other socket, while a stand-in started on
// it later (every stand-in binds with SO_REUSEADDR) can still listen there. A port that was merely free a moment
// ago can be taken by another test's stand-in before the call is made.
class HeldPort {
public:
    HeldPort();
    ~HeldPort();
    HeldPort(const HeldPort&) = delete;
    HeldPort& operator=(const HeldPort&) = delete;

    quint16 port() const { return _port; }
    // "127.0.0.1:<port>", the value for OLLAMA_HOST.
    QByteArray host_value() const;

private:
    int _socket = -1;
    quint16 _port = 0;
};

// A stand-in for the local model server on the loopback HTTP stand-in: HTTP/1.1 on
// 127.0.0.1, at a port chosen at run time or given, one request per connection. It answers the
// model server's paths with scripted replies and records every request.
//
// Built-in answers:
//   GET  /                 200 "Ollama is running"
//   GET  /api/tags         {"models": [{"name": <tag>}, ...]} of set_models()
//   POST /api/pull         a streamed pull of two layers; the pulled name is installed
//                          afterwards (set_pull_installs(false) to leave it out)
//   POST /api/generate     {"model": ..., "response": <chat text>, "done": true}
//   POST /api/chat         one reply, or streamed word by word when "stream" is not false,
//                          ending with "done_reason": "stop"
//   POST /api/embed        {"embeddings": [[...], ...]}, one vector per input
//   POST /api/embeddings   {"embedding": [...]}
//   anything else          404 {"error": "not found"}
// queue_replies() answers the next few requests of a path one by one; set_reply() replaces the answer of one method and
// path: a delay, an error status, broken JSON, or streamed lines with gaps and a stall that keeps the connection open
// and silent until the stub stops. A held reply waits until the test releases it, and tells whether the client hung up.
class ModelServerStub {
public:
    struct Reply {
        int Status = 200;
        QByteArray Body;          // sent whole, when Lines is empty
        QList<QByteArray> Lines;  // streamed, each followed by "\n", LineGapMs apart
        int DelayMs = 0;          // silence before the status line
        int LineGapMs = 0;
        // Silence after the status line and headers, before the first streamed line: a
        // model that has taken the request and not yet begun its reply.
        int FirstLineDelayMs = 0;
        bool IsStalledAfterLines = false;
        QByteArray ContentType = "application/json";
        QList<QPair<QByteArray, QByteArray>> Headers;  // more headers, in order ("Retry-After")
        bool IsHeld = false;                           // silent until release_held(), like a model still writing
        // With IsHeld: the streamed line before which the reply waits (0: before anything).
        int HeldBeforeLine = 0;
    };

    struct Request {
        QByteArray Method;
        QByteArray Path;
        QMap<QByteArray, QByteArray> Headers;  // names in lower case
        QByteArray Body;
    };

    explicit ModelServerStub(quint16 Port = 0);
    ~ModelServerStub();
    ModelServerStub(const ModelServerStub&) = delete;
    ModelServerStub& operator=(const ModelServerStub&) = delete;

    quint16 port() const { return _port; }
    // "127.0.0.1:<port>", the value for OLLAMA_HOST.
    QByteArray host_value() const;

    void set_models(const QStringList& Tags);
    QStringList models() const;
    void set_pull_installs(bool IsInstalled);
    void set_chat_text(const QString& Text);
    void set_reply(const QByteArray& Method, const QByteArray& Path, const Reply& Answer);
    // Answers the next requests of this method and path with these replies, one each, in
    // order, before any scripted or built-in answer.
    void queue_replies(const QByteArray& Method, const QByteArray& Path, const QList<Reply>& Answers);
    static Reply json(int Status, const QByteArray& Body);
    // A whole (not streamed) chat reply carrying Text as the message content; DoneReason
    // "length" says the reply was cut at its limit.
    static Reply chat(const QString& Text, const QString& DoneReason = QStringLiteral("stop"));
    // A chat reply streamed in pieces, GapMs apart, closed by a done line with DoneReason;
    // IsStalled leaves out the done line and keeps the connection open and silent.
    static Reply streamed_chat(const QStringList& Pieces, const QString& DoneReason = QStringLiteral("stop"),
                               int GapMs = 0, bool IsStalled = false);
    // The server's own error: Status with {"error": Message}.
    static Reply error(int Status, const QString& Message);
    static Reply stream(const QList<QByteArray>& Lines, int LineGapMs = 0, bool IsStalledAfterLines = false);

    // Sends the replies held now; replies held later wait for the next release.
    void release_held();
    // Whether requests() keeps each request's body (the default; see LoopbackHttpServer).
    void set_keeps_bodies(bool IsKept);
    // Connections the client closed while their reply was held (an aborted request).
    int hang_ups() const;

    QList<Request> requests() const;
    int count(const QByteArray& Method, const QByteArray& Path) const;
    // Waits up to TimeoutMs for a request of this method and path; true when one came.
    bool wait_for_request(const QByteArray& Method, const QByteArray& Path, int TimeoutMs) const;

private:
    Reply answer_for(const Request& Incoming);

    mutable std::mutex _mutex;
    QMap<QPair<QByteArray, QByteArray>, Reply> _scripted;
    QMap<QPair<QByteArray, QByteArray>, QList<Reply>> _queued;
    QStringList _installed;
    bool _pull_installs = true;
    QString _chat_text = QStringLiteral("A stand-in reply from the local model.");
    quint16 _port = 0;
    // The release the replies held now wait for; release_held() sets it and puts a new one.
    std::shared_ptr<std::atomic<bool>> _release = std::make_shared<std::atomic<bool>>(false);
    // Last, so that it stops (and stops calling answer_for) before the rest goes.
    std::unique_ptr<LoopbackHttpServer> _server;
};
