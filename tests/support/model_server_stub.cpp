/*
 * Answers a model client's HTTP requests from state that a test sets beforehand. The loopback
 * server hands each request to the handler built in the constructor, which asks answer_for for a
 * reply and translates it into the server's own type. Queued replies go first, then scripted ones,
 * then the built-in answers, which read the installed models and the chat text. One mutex guards
 * this state, since tests change it while the server may be answering. Request records, counts and
 * hang-ups stay in the server and are only passed on.
 */
#include "tests/support/model_server_stub.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

#include "utils/json_text.h"

namespace {

QByteArray compact(const JsonValue& Value) {
    return write_json(Value, JsonStyle::Compact).toUtf8();
}

// Leaving out Digest gives a bare status line; total and completed go in only together with a
// digest, so a status such as "success" carries no progress numbers.
QByteArray pull_line(const char* Status, const char* Digest = nullptr, qint64 Total = 0, qint64 Completed = 0) {
    JsonValue Line = JsonValue::object();
    Line.insert(QStringLiteral("status"), QString::fromUtf8(Status));
    if (Digest != nullptr) {
        Line.insert(QStringLiteral("digest"), QString::fromUtf8(Digest));
        Line.insert(QStringLiteral("total"), Total);
        Line.insert(QStringLiteral("completed"), Completed);
    }
    return compact(Line);
}

// Four numbers that depend on the text's length alone, so the same text gets the same vector on
// every run. Five characters give 5/7, 6/7, 0 and 1/7. Texts of equal length, or of lengths 7
// apart, get equal vectors, so these cannot tell such texts apart.
JsonValue vector_of(const QString& Text) {
    JsonValue Vector = JsonValue::array();
    for (int Index = 0; Index < 4; ++Index) {
        Vector.append(static_cast<double>((Text.size() + Index) % 7) / 7.0);
    }
    return Vector;
}

// Address and port go in network byte order. Port 0 leaves the choice of a free port to the
// system.
sockaddr_in loopback_address(quint16 Port) {
    sockaddr_in Address{};
    Address.sin_family = AF_INET;
    Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    Address.sin_port = htons(Port);
    return Address;
}

// The stand-in's own Reply and Request are kept for its callers; the server speaks in its own.
LoopbackHttpServer::Reply to_server_reply(const ModelServerStub::Reply& Answer) {
    // IsHeld is not copied: here it is a plain flag, while the server wants a function it can ask
    // again and again. The constructor's handler supplies that function.
    LoopbackHttpServer::Reply Sent;
    Sent.Status = Answer.Status;
    Sent.Body = Answer.Body;
    Sent.ContentType = Answer.ContentType;
    Sent.Headers = Answer.Headers;
    Sent.DelayMs = Answer.DelayMs;
    Sent.Lines = Answer.Lines;
    Sent.LineGapMs = Answer.LineGapMs;
    Sent.FirstLineDelayMs = Answer.FirstLineDelayMs;
    Sent.IsStalledAfterLines = Answer.IsStalledAfterLines;
    Sent.HeldBeforeLine = Answer.HeldBeforeLine;
    return Sent;
}

ModelServerStub::Request from_server_request(const LoopbackHttpServer::Request& Incoming) {
    return ModelServerStub::Request{Incoming.Method, Incoming.Path, Incoming.Headers, Incoming.Body};
}

}  // namespace

// The handler uses only members declared before _server, so they are already built if a request
// comes in before the constructor has ended. The port is read back from the server because
// WantedPort may be 0.
ModelServerStub::ModelServerStub(quint16 WantedPort)
    : _server(std::make_unique<LoopbackHttpServer>(
          [this](const LoopbackHttpServer::Request& Incoming) {
              // answer_for takes the mutex and lets it go before returning. The lock for a held
              // reply below is therefore a second one, not a nested one, which would deadlock on a
              // std::mutex.
              const Reply Answer = answer_for(from_server_request(Incoming));
              LoopbackHttpServer::Reply Sent = to_server_reply(Answer);
              if (Answer.IsHeld) {
                  std::lock_guard Lock(_mutex);
                  // The function keeps its own share of the current release flag, not a way to
                  // look up _release later. A held reply thus goes on watching the flag it started
                  // with after release_held() has put a new one in place.
                  Sent.IsHeld = [Released = _release] { return !Released->load(); };
              }
              return Sent;
          },
          "127.0.0.1", WantedPort)) {
    _port = _server->port();
}

ModelServerStub::~ModelServerStub() {
    // Stop serving before the scripted answers go.
    _server.reset();
}

QByteArray ModelServerStub::host_value() const {
    return "127.0.0.1:" + QByteArray::number(_port);
}

// SOCK_CLOEXEC keeps programs started by the test from inheriting the socket; an inherited copy
// would keep the port bound after this object is gone.
HeldPort::HeldPort() : _socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    const int Yes = 1;
    ::setsockopt(_socket, SOL_SOCKET, SO_REUSEADDR, &Yes, sizeof(Yes));
    sockaddr_in Address = loopback_address(0);
    socklen_t Length = sizeof(Address);
    // The steps run left to right and stop at the first failure. Address goes in with port 0, and
    // getsockname then overwrites it with the port the system picked.
    if (_socket < 0 || ::bind(_socket, reinterpret_cast<sockaddr*>(&Address), sizeof(Address)) != 0 ||
        ::getsockname(_socket, reinterpret_cast<sockaddr*>(&Address), &Length) != 0) {
        throw std::runtime_error("held port: cannot bind on loopback");
    }
    _port = ntohs(Address.sin_port);
}

HeldPort::~HeldPort() {
    ::close(_socket);
}

QByteArray HeldPort::host_value() const {
    return "127.0.0.1:" + QByteArray::number(_port);
}

void ModelServerStub::set_models(const QStringList& Tags) {
    std::lock_guard Lock(_mutex);
    _installed = Tags;
}

QStringList ModelServerStub::models() const {
    std::lock_guard Lock(_mutex);
    return _installed;
}

void ModelServerStub::set_pull_installs(bool IsInstalled) {
    std::lock_guard Lock(_mutex);
    _pull_installs = IsInstalled;
}

void ModelServerStub::set_chat_text(const QString& Text) {
    std::lock_guard Lock(_mutex);
    _chat_text = Text;
}

// The method is stored in upper case, so "post" and "POST" name the same entry, while the path
// must match exactly. A second reply for the same pair replaces the first and stays until replaced
// again.
void ModelServerStub::set_reply(const QByteArray& Method, const QByteArray& Path, const Reply& Answer) {
    std::lock_guard Lock(_mutex);
    _scripted.insert({Method.toUpper(), Path}, Answer);
}

// Later calls add to the end of the queue: A and B, then C in another call, are answered as A, B,
// C. After that the path falls back to its scripted or built-in answer.
void ModelServerStub::queue_replies(const QByteArray& Method, const QByteArray& Path, const QList<Reply>& Answers) {
    std::lock_guard Lock(_mutex);
    _queued[{Method.toUpper(), Path}].append(Answers);
}

namespace {

// One chat reply object; a done one carries its reason.
QByteArray chat_chunk(const QString& Model, const QString& Content, bool IsDone, const QString& DoneReason) {
    JsonValue Message = JsonValue::object();
    Message.insert(QStringLiteral("role"), QStringLiteral("assistant"));
    Message.insert(QStringLiteral("content"), Content);
    JsonValue Chunk = JsonValue::object();
    // Replies made by chat() and streamed_chat() have no request to take a model name from, so
    // they pass an empty one and the field is left out.
    if (!Model.isEmpty()) {
        Chunk.insert(QStringLiteral("model"), Model);
    }
    Chunk.insert(QStringLiteral("message"), Message);
    Chunk.insert(QStringLiteral("done"), IsDone);
    if (IsDone) {
        Chunk.insert(QStringLiteral("done_reason"), DoneReason);
    }
    return compact(Chunk);
}

}  // namespace

ModelServerStub::Reply ModelServerStub::chat(const QString& Text, const QString& DoneReason) {
    return json(200, chat_chunk(QString(), Text, true, DoneReason));
}

ModelServerStub::Reply ModelServerStub::streamed_chat(const QStringList& Pieces, const QString& DoneReason, int GapMs,
                                                      bool IsStalled) {
    QList<QByteArray> Lines;
    // Pieces are sent exactly as given, with no spaces put between them: "Hel" and "lo" read as
    // "Hello", followed by a done line with empty content.
    for (const QString& Piece : Pieces) {
        Lines.append(chat_chunk(QString(), Piece, false, QString()));
    }
    if (!IsStalled) {
        Lines.append(chat_chunk(QString(), QString(), true, DoneReason));
    }
    return stream(Lines, GapMs, IsStalled);
}

ModelServerStub::Reply ModelServerStub::error(int Status, const QString& Message) {
    JsonValue Body = JsonValue::object();
    Body.insert(QStringLiteral("error"), Message);
    return json(Status, compact(Body));
}

ModelServerStub::Reply ModelServerStub::json(int Status, const QByteArray& Body) {
    Reply Answer;
    Answer.Status = Status;
    Answer.Body = Body;
    return Answer;
}

ModelServerStub::Reply ModelServerStub::stream(const QList<QByteArray>& Lines, int LineGapMs,
                                               bool IsStalledAfterLines) {
    Reply Answer;
    Answer.Lines = Lines;
    Answer.LineGapMs = LineGapMs;
    Answer.IsStalledAfterLines = IsStalledAfterLines;
    Answer.ContentType = "application/x-ndjson";
    return Answer;
}

void ModelServerStub::set_keeps_bodies(bool IsKept) {
    _server->set_keeps_bodies(IsKept);
}

void ModelServerStub::release_held() {
    std::lock_guard Lock(_mutex);
    // Set the old flag first, then replace it. The other way round, the replies already held would
    // wait on a flag that this object can no longer reach.
    _release->store(true);
    _release = std::make_shared<std::atomic<bool>>(false);
}

int ModelServerStub::hang_ups() const {
    return _server->hang_ups();
}

QList<ModelServerStub::Request> ModelServerStub::requests() const {
    QList<Request> Received;
    for (const LoopbackHttpServer::Request& Incoming : _server->requests()) {
        Received.append(from_server_request(Incoming));
    }
    return Received;
}

int ModelServerStub::count(const QByteArray& Method, const QByteArray& Path) const {
    return _server->count(Method, Path);
}

bool ModelServerStub::wait_for_request(const QByteArray& Method, const QByteArray& Path, int TimeoutMs) const {
    return _server->wait_for_request(Method, Path, TimeoutMs);
}

// Holds the mutex from the choice of the reply to its end, so a setter called meanwhile affects
// the next request, not half of this one.
ModelServerStub::Reply ModelServerStub::answer_for(const Request& Incoming) {
    std::lock_guard Lock(_mutex);
    // A used-up queue stays in the map as an empty list, hence the check for emptiness besides the
    // one for the key.
    if (auto Next = _queued.find({Incoming.Method, Incoming.Path}); Next != _queued.end() && !Next->isEmpty()) {
        return Next->takeFirst();
    }
    // Looked up before the body is parsed, so a scripted answer is given even to a request whose
    // body is not valid JSON.
    const auto Found = _scripted.constFind({Incoming.Method, Incoming.Path});
    if (Found != _scripted.cend()) {
        return *Found;
    }
    JsonValue Sent;
    try {
        // A request without a body, such as a GET, counts as an empty object, so the field lookups
        // below yield their defaults and no parse error.
        Sent = Incoming.Body.isEmpty() ? JsonValue::object() : parse_json_utf8(Incoming.Body);
    } catch (const JsonParseError&) {
        return json(400, R"({"error": "invalid JSON"})");
    }
    const QByteArray& Path = Incoming.Path;
    // "model" is preferred, with "name" as the fallback for requests that carry only that.
    const QString Model = Sent.value(QStringLiteral("model")).to_string(Sent.value(QStringLiteral("name")).to_string());
    JsonValue Body = JsonValue::object();
    if (Incoming.Method == "GET" && Path == "/") {
        Reply Answer = json(200, "Ollama is running");
        Answer.ContentType = "text/plain";
        return Answer;
    }
    if (Incoming.Method == "GET" && Path == "/api/tags") {
        JsonValue List = JsonValue::array();
        for (const QString& Tag : std::as_const(_installed)) {
            JsonValue Entry = JsonValue::object();
            Entry.insert(QStringLiteral("name"), Tag);
            Entry.insert(QStringLiteral("model"), Tag);
            List.append(Entry);
        }
        Body.insert(QStringLiteral("models"), List);
        return json(200, compact(Body));
    }
    if (Incoming.Method == "POST" && Path == "/api/pull") {
        // The model is installed when the reply is made, before its lines go out, so models() may
        // list it while the pull is still streaming. Pulling it twice adds no second entry.
        if (_pull_installs && !_installed.contains(Model)) {
            _installed.append(Model);
        }
        // The two layers take turns, so a client has to add up progress by digest: 300 of 600 and
        // 100 of 400 make 400 of 1000, then 700, then 1000. Reading each line alone would make the
        // progress jump back from 300 to 100.
        return stream({pull_line("pulling manifest"), pull_line("pulling aa11", "sha256:aa11", 600, 300),
                       pull_line("pulling bb22", "sha256:bb22", 400, 100),
                       pull_line("pulling aa11", "sha256:aa11", 600, 600),
                       pull_line("pulling bb22", "sha256:bb22", 400, 400), pull_line("verifying sha256 digest"),
                       pull_line("writing manifest"), pull_line("success")});
    }
    if (Incoming.Method == "POST" && Path == "/api/generate") {
        Body.insert(QStringLiteral("model"), Model);
        // An empty or missing prompt gets an empty response that is still marked done.
        Body.insert(QStringLiteral("response"),
                    Sent.value(QStringLiteral("prompt")).to_string().isEmpty() ? QString() : _chat_text);
        Body.insert(QStringLiteral("done"), true);
        return json(200, compact(Body));
    }
    if (Incoming.Method == "POST" && Path == "/api/chat") {
        const auto ChatChunk = [&](const QString& Content, bool IsDone) {
            return chat_chunk(Model, Content, IsDone, QStringLiteral("stop"));
        };
        // A missing "stream" counts as true, so only an explicit false gets the whole reply at
        // once.
        if (!Sent.value(QStringLiteral("stream")).to_bool(true)) {
            return json(200, ChatChunk(_chat_text, true));
        }
        QList<QByteArray> Lines;
        for (const QString& Word : _chat_text.split(QLatin1Char(' '))) {
            // Each word after the first gets back the space that split() removed, so the joined
            // pieces equal the chat text: "A short reply" goes out as "A", " short", " reply".
            Lines.append(ChatChunk(Lines.isEmpty() ? Word : QLatin1Char(' ') + Word, false));
        }
        Lines.append(ChatChunk(QString(), true));
        return stream(Lines);
    }
    if (Incoming.Method == "POST" && Path == "/api/embed") {
        const JsonValue Input = Sent.value(QStringLiteral("input"));
        JsonValue Vectors = JsonValue::array();
        // An array gets one vector per item, in order, and an empty array gets none. A single
        // string still gets a list, holding one vector.
        if (Input.is_array()) {
            for (const JsonValue& Item : Input.items()) {
                Vectors.append(vector_of(Item.to_string()));
            }
        } else {
            Vectors.append(vector_of(Input.to_string()));
        }
        Body.insert(QStringLiteral("model"), Model);
        Body.insert(QStringLiteral("embeddings"), Vectors);
        return json(200, compact(Body));
    }
    if (Incoming.Method == "POST" && Path == "/api/embeddings") {
        // Reads "prompt" rather than "input" and returns one bare vector, not a list of them.
        Body.insert(QStringLiteral("embedding"), vector_of(Sent.value(QStringLiteral("prompt")).to_string()));
        return json(200, compact(Body));
    }
    // Also reached by a known path with another method, such as POST /api/tags.
    return json(404, R"({"error": "not found"})");
}
