#include "tests/support/maker_service_stub.h"

#include <QUrlQuery>
#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

#include "repositories/user_repository.h"
#include "tests/support/temp_home.h"
#include "utils/json_text.h"

namespace {

constexpr int POLL_STEP_MS = 20;

QByteArray status_text(int Status) {
    switch (Status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

void send_all(int Socket, const QByteArray& Data) {
    qsizetype Sent = 0;
    while (Sent < Data.size()) {
        const ssize_t Count = ::send(Socket, Data.constData() + Sent, static_cast<size_t>(Data.size() - Sent),
                                     MSG_NOSIGNAL);
        if (Count <= 0) {
            return;
        }
        Sent += Count;
    }
}

QByteArray json_bytes(const JsonValue& Value) {
    return write_json(Value, JsonStyle::Compact).toUtf8();
}

} // namespace

MakerServiceStub::MakerServiceStub() {
    ListenSocket = ::socket(AF_INET, SOCK_STREAM, 0);
    if (ListenSocket < 0) {
        throw std::runtime_error("stub service: no socket");
    }
    const int Yes = 1;
    ::setsockopt(ListenSocket, SOL_SOCKET, SO_REUSEADDR, &Yes, sizeof(Yes));
    sockaddr_in Address{};
    Address.sin_family = AF_INET;
    Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    Address.sin_port = 0;
    if (::bind(ListenSocket, reinterpret_cast<sockaddr*>(&Address), sizeof(Address)) != 0 ||
        ::listen(ListenSocket, 64) != 0) {
        ::close(ListenSocket);
        throw std::runtime_error("stub service: cannot listen on loopback");
    }
    socklen_t Length = sizeof(Address);
    ::getsockname(ListenSocket, reinterpret_cast<sockaddr*>(&Address), &Length);
    Port = ntohs(Address.sin_port);
    Acceptor = std::thread([this] { accept_loop(); });
}

MakerServiceStub::~MakerServiceStub() {
    IsStopping = true;
    if (Acceptor.joinable()) {
        Acceptor.join();
    }
    std::vector<std::thread> Running;
    {
        std::lock_guard Lock(Mutex);
        Running.swap(Workers);
    }
    for (std::thread& Worker : Running) {
        Worker.join();
    }
    ::close(ListenSocket);
}

QString MakerServiceStub::base_url() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(Port);
}

void MakerServiceStub::point_at(TemporaryHome& Home) const {
    Home.set_env("TALLOWMERE_SERVICE_BASE_URL", base_url().toUtf8());
}

void MakerServiceStub::set_reply(const QByteArray& Method, const QByteArray& Path, const Reply& Answer) {
    std::lock_guard Lock(Mutex);
    Overrides.insert({Method.toUpper(), Path}, Answer);
}

void MakerServiceStub::clear_reply(const QByteArray& Method, const QByteArray& Path) {
    std::lock_guard Lock(Mutex);
    Overrides.remove({Method.toUpper(), Path});
}

MakerServiceStub::Reply MakerServiceStub::json(int Status, const QByteArray& Body) {
    Reply Answer;
    Answer.Status = Status;
    Answer.Body = Body;
    return Answer;
}

MakerServiceStub::Reply MakerServiceStub::redirect(int Status, const QByteArray& Location) {
    Reply Answer;
    Answer.Status = Status;
    Answer.ContentType = "text/plain";
    Answer.Headers.append({"Location", Location});
    return Answer;
}

void MakerServiceStub::set_latest_version(const QString& Version) {
    std::lock_guard Lock(Mutex);
    LatestVersion = Version;
}

void MakerServiceStub::set_country(const QString& Code) {
    std::lock_guard Lock(Mutex);
    Country = Code;
}

void MakerServiceStub::set_otp_code(const QString& Code) {
    std::lock_guard Lock(Mutex);
    OtpCode = Code;
}

QString MakerServiceStub::otp_code() const {
    std::lock_guard Lock(Mutex);
    return OtpCode;
}

namespace {

// One Ed25519 key pair for the whole test process; it never leaves memory.
EVP_PKEY* receipt_key_pair() {
    static EVP_PKEY* const Pair = [] {
        EVP_PKEY* Made = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
        if (Made == nullptr) {
            throw std::runtime_error("stub service: no Ed25519 key pair");
        }
        return Made;
    }();
    return Pair;
}

} // namespace

QByteArray MakerServiceStub::receipt_public_key() {
    QByteArray Raw(32, '\0');
    size_t Length = static_cast<size_t>(Raw.size());
    EVP_PKEY_get_raw_public_key(receipt_key_pair(), reinterpret_cast<unsigned char*>(Raw.data()), &Length);
    return Raw.left(static_cast<qsizetype>(Length));
}

QString MakerServiceStub::sign_receipt(const QString& Email, const QString& MachineHash,
                                       const QString& VerifiedAt) {
    const QByteArray Message = (Email + QLatin1Char('|') + MachineHash + QLatin1Char('|') + VerifiedAt).toUtf8();
    QByteArray Signature(64, '\0');
    size_t Length = static_cast<size_t>(Signature.size());
    EVP_MD_CTX* Context = EVP_MD_CTX_new();
    EVP_DigestSignInit(Context, nullptr, nullptr, nullptr, receipt_key_pair());
    EVP_DigestSign(Context, reinterpret_cast<unsigned char*>(Signature.data()), &Length,
                   reinterpret_cast<const unsigned char*>(Message.constData()), static_cast<size_t>(Message.size()));
    EVP_MD_CTX_free(Context);
    return QString::fromLatin1(Signature.left(static_cast<qsizetype>(Length)).toHex());
}

void MakerServiceStub::set_receipt_time(const QString& VerifiedAt) {
    std::lock_guard Lock(Mutex);
    ReceiptTime = VerifiedAt;
}

QList<MakerServiceStub::Request> MakerServiceStub::requests() const {
    std::lock_guard Lock(Mutex);
    return Received;
}

int MakerServiceStub::count(const QByteArray& Method, const QByteArray& Path) const {
    std::lock_guard Lock(Mutex);
    int Count = 0;
    for (const Request& Item : Received) {
        if (Item.Method == Method.toUpper() && Item.Path == Path) {
            ++Count;
        }
    }
    return Count;
}

void MakerServiceStub::accept_loop() {
    while (!IsStopping) {
        pollfd Waiting{ListenSocket, POLLIN, 0};
        if (::poll(&Waiting, 1, POLL_STEP_MS) <= 0) {
            continue;
        }
        const int Socket = ::accept(ListenSocket, nullptr, nullptr);
        if (Socket < 0) {
            continue;
        }
        std::lock_guard Lock(Mutex);
        Workers.emplace_back([this, Socket] {
            serve(Socket);
            ::close(Socket);
        });
    }
}

void MakerServiceStub::serve(int Socket) {
    QByteArray Data;
    qsizetype HeaderEnd = -1;
    qsizetype BodyLength = 0;
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!IsStopping && std::chrono::steady_clock::now() < Deadline) {
        if (HeaderEnd < 0) {
            HeaderEnd = Data.indexOf("\r\n\r\n");
            if (HeaderEnd >= 0) {
                for (const QByteArray& Line : Data.left(HeaderEnd).split('\n')) {
                    if (Line.toLower().startsWith("content-length:")) {
                        BodyLength = Line.mid(15).trimmed().toLongLong();
                    }
                }
            }
        }
        if (HeaderEnd >= 0 && Data.size() >= HeaderEnd + 4 + BodyLength) {
            break;
        }
        pollfd Waiting{Socket, POLLIN, 0};
        if (::poll(&Waiting, 1, POLL_STEP_MS) <= 0) {
            continue;
        }
        char Buffer[4096];
        const ssize_t Count = ::recv(Socket, Buffer, sizeof(Buffer), 0);
        if (Count <= 0) {
            return;
        }
        Data.append(Buffer, Count);
    }
    if (HeaderEnd < 0 || IsStopping) {
        return;
    }

    Request Incoming;
    const QList<QByteArray> Lines = Data.left(HeaderEnd).split('\n');
    const QList<QByteArray> RequestLine = Lines.value(0).trimmed().split(' ');
    Incoming.Method = RequestLine.value(0).toUpper();
    const QByteArray Target = RequestLine.value(1);
    const qsizetype QueryAt = Target.indexOf('?');
    Incoming.Path = QueryAt >= 0 ? Target.left(QueryAt) : Target;
    Incoming.Query = QueryAt >= 0 ? Target.mid(QueryAt + 1) : QByteArray();
    for (qsizetype Index = 1; Index < Lines.size(); ++Index) {
        const qsizetype Colon = Lines[Index].indexOf(':');
        if (Colon > 0) {
            Incoming.Headers.insert(Lines[Index].left(Colon).trimmed().toLower(),
                                    Lines[Index].mid(Colon + 1).trimmed());
        }
    }
    Incoming.Body = Data.mid(HeaderEnd + 4, BodyLength);
    {
        std::lock_guard Lock(Mutex);
        Received.append(Incoming);
    }

    const Reply Answer = answer(Incoming);
    const auto WakeAt = std::chrono::steady_clock::now() + std::chrono::milliseconds(Answer.DelayMs);
    while (!IsStopping && std::chrono::steady_clock::now() < WakeAt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(POLL_STEP_MS));
    }
    if (IsStopping) {
        return;
    }
    const qsizetype Promised = Answer.IsBrokenOff ? Answer.Body.size() + 100 : Answer.Body.size();
    QByteArray Head = "HTTP/1.1 " + QByteArray::number(Answer.Status) + ' ' + status_text(Answer.Status) + "\r\n";
    Head += "Content-Type: " + Answer.ContentType + "\r\n";
    Head += "Content-Length: " + QByteArray::number(Promised) + "\r\n";
    Head += "Connection: close\r\n";
    for (const auto& Header : Answer.Headers) {
        Head += Header.first + ": " + Header.second + "\r\n";
    }
    Head += "\r\n";
    send_all(Socket, Incoming.Method == "HEAD" ? Head : Head + Answer.Body);
    ::shutdown(Socket, SHUT_WR);
}

MakerServiceStub::Reply MakerServiceStub::answer(const Request& Incoming) {
    {
        std::lock_guard Lock(Mutex);
        const auto Found = Overrides.constFind({Incoming.Method, Incoming.Path});
        if (Found != Overrides.cend()) {
            return *Found;
        }
    }
    return built_in(Incoming);
}

MakerServiceStub::Reply MakerServiceStub::built_in(const Request& Incoming) {
    std::lock_guard Lock(Mutex);
    const QByteArray& Path = Incoming.Path;
    if (Incoming.Method == "HEAD" && Path == "/") {
        return json(200, QByteArray());
    }
    if (Incoming.Method == "GET" && Path == "/geo") {
        JsonValue Body = JsonValue::object();
        Body.insert(QStringLiteral("country"), Country);
        Body.insert(QStringLiteral("source"), QStringLiteral("stand-in"));
        return json(200, json_bytes(Body));
    }
    if (Incoming.Method == "GET" && Path == "/version") {
        const QUrlQuery Query(QString::fromUtf8(Incoming.Query));
        const QString Current = Query.queryItemValue(QStringLiteral("current_version"), QUrl::FullyDecoded);
        JsonValue Body = JsonValue::object();
        Body.insert(QStringLiteral("latest_version"), LatestVersion);
        Body.insert(QStringLiteral("minimum_supported_version"), QStringLiteral("1.0.0"));
        Body.insert(QStringLiteral("update_available"), Current != LatestVersion);
        Body.insert(QStringLiteral("download_url"), QStringLiteral("https://downloads.example.org/tallowmere-") +
                                                        LatestVersion + QStringLiteral(".exe"));
        Body.insert(QStringLiteral("release_notes_url"), QStringLiteral("https://downloads.example.org/notes"));
        return json(200, json_bytes(Body));
    }
    if (Incoming.Method == "POST" && (Path == "/auth/otp/request" || Path == "/auth/otp/verify")) {
        JsonValue Sent;
        try {
            Sent = parse_json_utf8(Incoming.Body);
        } catch (const JsonParseError&) {
            return json(400, R"({"status": "bad_request"})");
        }
        const QString Email = Sent.value(QStringLiteral("email")).to_string();
        const QString Machine = Sent.value(QStringLiteral("machine_hash")).to_string();
        const QString Key = Email + QLatin1Char('\n') + Machine;
        JsonValue Body = JsonValue::object();
        if (Path == "/auth/otp/request") {
            if (!Email.contains(QLatin1Char('@'))) {
                Body.insert(QStringLiteral("status"), QStringLiteral("invalid_email"));
            } else {
                Pending.insert(Key, PendingCode{OtpCode, 3});
                Body.insert(QStringLiteral("status"), QStringLiteral("sent"));
                Body.insert(QStringLiteral("retry_after_seconds"), 60);
            }
            return json(200, json_bytes(Body));
        }
        auto Found = Pending.find(Key);
        if (Found == Pending.end()) {
            Body.insert(QStringLiteral("status"), QStringLiteral("expired"));
            Body.insert(QStringLiteral("attempts_left"), 0);
        } else if (Found->AttemptsLeft <= 0) {
            Body.insert(QStringLiteral("status"), QStringLiteral("too_many_attempts"));
            Body.insert(QStringLiteral("attempts_left"), 0);
        } else if (Sent.value(QStringLiteral("code")).to_string() == Found->Code) {
            Pending.erase(Found);
            const QString VerifiedAt = ReceiptTime.isEmpty() ? UserRepository::utc_timestamp_now() : ReceiptTime;
            JsonValue Receipt = JsonValue::object();
            Receipt.insert(QStringLiteral("email"), Email);
            Receipt.insert(QStringLiteral("machine_hash"), Machine);
            Receipt.insert(QStringLiteral("verified_at"), VerifiedAt);
            Receipt.insert(QStringLiteral("signature"), sign_receipt(Email, Machine, VerifiedAt));
            Body.insert(QStringLiteral("status"), QStringLiteral("verified"));
            Body.insert(QStringLiteral("attempts_left"), 3);
            Body.insert(QStringLiteral("receipt"), Receipt);
        } else {
            Found->AttemptsLeft -= 1;
            Body.insert(QStringLiteral("status"), QStringLiteral("wrong_code"));
            Body.insert(QStringLiteral("attempts_left"), Found->AttemptsLeft);
        }
        return json(200, json_bytes(Body));
    }
    return json(404, R"({"detail": "not found"})");
}
