/*
 * Plays the program's web service inside the test process, on a loopback HTTP server. Each request
 * is turned into the stub's own Request and passed to answer(), which prefers a reply scripted for
 * that method and path and otherwise falls back to built_in(). The scripted replies, the settings
 * and the pending sign-in codes are shared between the test and the server's handler, so they are
 * reached under _mutex. Verifying a code needs an earlier code request for the same email and
 * machine, and ends in a receipt signed with a key pair that the whole process shares.
 */
#include "tests/support/maker_service_stub.h"

#include <openssl/evp.h>
#include <QUrlQuery>
#include <stdexcept>

#include "storage/repositories/user_repository.h"
#include "tests/support/temp_home.h"
#include "utils/json_text.h"

namespace {

QByteArray json_bytes(const JsonValue& Value) {
    return write_json(Value, JsonStyle::Compact).toUtf8();
}

// The fields are passed by position, so their order here has to follow the declaration of Request.
MakerServiceStub::Request from_server_request(const LoopbackHttpServer::Request& Incoming) {
    return MakerServiceStub::Request{Incoming.Method, Incoming.Path, Incoming.Query, Incoming.Headers, Incoming.Body};
}

}  // namespace

MakerServiceStub::MakerServiceStub(const char* ListenAddress)
    : _address(QString::fromLatin1(ListenAddress)),
      _server(std::make_unique<LoopbackHttpServer>(
          [this](const LoopbackHttpServer::Request& Incoming) {
              const Reply Answer = answer(from_server_request(Incoming));
              LoopbackHttpServer::Reply Sent;
              Sent.Status = Answer.Status;
              Sent.Body = Answer.Body;
              Sent.ContentType = Answer.ContentType;
              Sent.Headers = Answer.Headers;
              // The delay is handed on, not waited out here, so a slow reply does not hold _mutex
              // and the test can go on changing the stub meanwhile.
              Sent.DelayMs = Answer.DelayMs;
              Sent.IsBrokenOff = Answer.IsBrokenOff;
              return Sent;
          },
          ListenAddress)) {
    // The port is taken from the server once it exists; base_url() depends on it.
    _port = _server->port();
}

MakerServiceStub::~MakerServiceStub() {
    // Stop serving before the scripted answers go.
    _server.reset();
}

QString MakerServiceStub::base_url() const {
    // There is no trailing slash, so a path such as "/geo" can be appended as it is.
    return QStringLiteral("http://%1:%2").arg(_address).arg(_port);
}

void MakerServiceStub::point_at(TemporaryHome& Home) const {
    Home.set_env("TALLOWMERE_SERVICE_BASE_URL", base_url().toUtf8());
}

// The method is stored in upper case and the path as given, without a query: "get" and "/geo"
// answer GET /geo whatever its query, while POST /geo is untouched. A second call for the same
// pair replaces the first, and the reply is used for each matching request until clear_reply().
void MakerServiceStub::set_reply(const QByteArray& Method, const QByteArray& Path, const Reply& Answer) {
    std::lock_guard Lock(_mutex);
    _overrides.insert({Method.toUpper(), Path}, Answer);
}

// Brings the built-in answer back; a pair that was never scripted is left as it is.
void MakerServiceStub::clear_reply(const QByteArray& Method, const QByteArray& Path) {
    std::lock_guard Lock(_mutex);
    _overrides.remove({Method.toUpper(), Path});
}

// The content type stays at Reply's default, and Body is sent as given, without a check that it is
// JSON.
MakerServiceStub::Reply MakerServiceStub::json(int Status, const QByteArray& Body) {
    Reply Answer;
    Answer.Status = Status;
    Answer.Body = Body;
    return Answer;
}

// Status is not checked, so the caller has to pass a redirect code for Location to be followed.
MakerServiceStub::Reply MakerServiceStub::redirect(int Status, const QByteArray& Location) {
    Reply Answer;
    Answer.Status = Status;
    Answer.ContentType = "text/plain";
    Answer.Headers.append({"Location", Location});
    return Answer;
}

void MakerServiceStub::set_latest_version(const QString& Version) {
    std::lock_guard Lock(_mutex);
    _latest_version = Version;
}

void MakerServiceStub::set_country(const QString& Code) {
    std::lock_guard Lock(_mutex);
    _country = Code;
}

void MakerServiceStub::set_otp_code(const QString& Code) {
    std::lock_guard Lock(_mutex);
    _otp_code = Code;
}

QString MakerServiceStub::otp_code() const {
    std::lock_guard Lock(_mutex);
    return _otp_code;
}

namespace {

// One Ed25519 key pair for the whole test process; it never leaves memory.
EVP_PKEY* receipt_key_pair() {
    // A static local is initialised once even when threads race for it. The pair is never freed,
    // so signatures and the public key match for as long as the process runs, across all stubs. If
    // generation throws, the next call tries again.
    static EVP_PKEY* const Pair = [] {
        EVP_PKEY* Made = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
        if (Made == nullptr) {
            throw std::runtime_error("stub service: no Ed25519 key pair");
        }
        return Made;
    }();
    return Pair;
}

}  // namespace

QByteArray MakerServiceStub::receipt_public_key() {
    // A raw Ed25519 public key is 32 bytes. Length goes in as the room available and comes back as
    // the bytes written.
    QByteArray Raw(32, '\0');
    size_t Length = static_cast<size_t>(Raw.size());
    EVP_PKEY_get_raw_public_key(receipt_key_pair(), reinterpret_cast<unsigned char*>(Raw.data()), &Length);
    return Raw.left(static_cast<qsizetype>(Length));
}

QString MakerServiceStub::sign_receipt(const QString& Email, const QString& MachineHash, const QString& VerifiedAt) {
    // The signed text is the three values joined by "|", as in "E|H|T" for email E, hash H and
    // time T. A verifier has to rebuild exactly these UTF-8 bytes, so order and separator are part
    // of the format.
    const QByteArray Message = (Email + QLatin1Char('|') + MachineHash + QLatin1Char('|') + VerifiedAt).toUtf8();
    // An Ed25519 signature is 64 bytes, which makes 128 hex digits in the result.
    QByteArray Signature(64, '\0');
    size_t Length = static_cast<size_t>(Signature.size());
    EVP_MD_CTX* Context = EVP_MD_CTX_new();
    // No digest is named because Ed25519 does its own hashing; for the same reason the message is
    // signed in one call rather than fed in pieces.
    EVP_DigestSignInit(Context, nullptr, nullptr, nullptr, receipt_key_pair());
    EVP_DigestSign(Context, reinterpret_cast<unsigned char*>(Signature.data()), &Length,
                   reinterpret_cast<const unsigned char*>(Message.constData()), static_cast<size_t>(Message.size()));
    EVP_MD_CTX_free(Context);
    return QString::fromLatin1(Signature.left(static_cast<qsizetype>(Length)).toHex());
}

// Fixes the time in later receipts; an empty string goes back to the current time.
void MakerServiceStub::set_receipt_time(const QString& VerifiedAt) {
    std::lock_guard Lock(_mutex);
    _receipt_time = VerifiedAt;
}

QList<MakerServiceStub::Request> MakerServiceStub::requests() const {
    QList<Request> Received;
    for (const LoopbackHttpServer::Request& Incoming : _server->requests()) {
        Received.append(from_server_request(Incoming));
    }
    return Received;
}

int MakerServiceStub::count(const QByteArray& Method, const QByteArray& Path) const {
    return _server->count(Method, Path);
}

MakerServiceStub::Reply MakerServiceStub::answer(const Request& Incoming) {
    {
        // The block ends this lock before built_in() is called, which locks _mutex itself. The
        // scripted reply is copied out while the lock is still held.
        std::lock_guard Lock(_mutex);
        const auto Found = _overrides.constFind({Incoming.Method, Incoming.Path});
        if (Found != _overrides.cend()) {
            return *Found;
        }
    }
    return built_in(Incoming);
}

MakerServiceStub::Reply MakerServiceStub::built_in(const Request& Incoming) {
    // Held to the end, so two verify requests cannot both use up the same code or lose a count of
    // attempts.
    std::lock_guard Lock(_mutex);
    const QByteArray& Path = Incoming.Path;
    if (Incoming.Method == "HEAD" && Path == "/") {
        return json(200, QByteArray());
    }
    if (Incoming.Method == "GET" && Path == "/geo") {
        JsonValue Body = JsonValue::object();
        Body.insert(QStringLiteral("country"), _country);
        Body.insert(QStringLiteral("source"), QStringLiteral("stand-in"));
        return json(200, json_bytes(Body));
    }
    if (Incoming.Method == "GET" && Path == "/version") {
        const QUrlQuery Query(QString::fromUtf8(Incoming.Query));
        // Decoded in full, so "1.0%2Bb1" is compared as "1.0+b1".
        const QString Current = Query.queryItemValue(QStringLiteral("current_version"), QUrl::FullyDecoded);
        JsonValue Body = JsonValue::object();
        Body.insert(QStringLiteral("latest_version"), _latest_version);
        Body.insert(QStringLiteral("minimum_supported_version"), QStringLiteral("1.0.0"));
        // Any difference counts as an update, not only a newer version: with the latest at
        // "1.0.0", a program at "1.2.0" is told of one too.
        Body.insert(QStringLiteral("update_available"), Current != _latest_version);
        Body.insert(QStringLiteral("download_url"), QStringLiteral("https://downloads.example.org/tallowmere-") +
                                                        _latest_version + QStringLiteral(".exe"));
        Body.insert(QStringLiteral("release_notes_url"), QStringLiteral("https://downloads.example.org/notes"));
        return json(200, json_bytes(Body));
    }
    if (Incoming.Method == "POST" && (Path == "/auth/otp/request" || Path == "/auth/otp/verify")) {
        JsonValue Sent;
        try {
            Sent = parse_json_utf8(Incoming.Body);
        } catch (const JsonParseError&) {
            // Only an unreadable body gets an error status; the refusals below are sent as 200
            // with the reason in "status".
            return json(400, R"({"status": "bad_request"})");
        }
        const QString Email = Sent.value(QStringLiteral("email")).to_string();
        const QString Machine = Sent.value(QStringLiteral("machine_hash")).to_string();
        // A code belongs to the email and machine together, so one requested on one machine is
        // unknown on another.
        const QString Key = Email + QLatin1Char('\n') + Machine;
        JsonValue Body = JsonValue::object();
        if (Path == "/auth/otp/request") {
            if (!Email.contains(QLatin1Char('@'))) {
                Body.insert(QStringLiteral("status"), QStringLiteral("invalid_email"));
            } else {
                // Takes the code as it is now, so a later set_otp_code() does not alter one
                // already requested. Asking again replaces the entry and restores the three
                // attempts.
                _pending.insert(Key, PendingCode{_otp_code, 3});
                Body.insert(QStringLiteral("status"), QStringLiteral("sent"));
                Body.insert(QStringLiteral("retry_after_seconds"), 60);
            }
            return json(200, json_bytes(Body));
        }
        auto Found = _pending.find(Key);
        // A code never requested and one already used look the same here.
        if (Found == _pending.end()) {
            Body.insert(QStringLiteral("status"), QStringLiteral("expired"));
            Body.insert(QStringLiteral("attempts_left"), 0);
        } else if (Found->AttemptsLeft <= 0) {
            // Tested before the code itself, so the right code no longer helps once the attempts
            // are spent; only a new request does.
            Body.insert(QStringLiteral("status"), QStringLiteral("too_many_attempts"));
            Body.insert(QStringLiteral("attempts_left"), 0);
        } else if (Sent.value(QStringLiteral("code")).to_string() == Found->Code) {
            // Makes the code single use. Found is invalid from here on, so nothing after this may
            // read it.
            _pending.erase(Found);
            const QString VerifiedAt = _receipt_time.isEmpty() ? UserRepository::utc_timestamp_now() : _receipt_time;
            JsonValue Receipt = JsonValue::object();
            Receipt.insert(QStringLiteral("email"), Email);
            Receipt.insert(QStringLiteral("machine_hash"), Machine);
            Receipt.insert(QStringLiteral("verified_at"), VerifiedAt);
            // Signs the same three values the receipt carries. sign_receipt() does not lock
            // _mutex, so it can be called while it is held.
            Receipt.insert(QStringLiteral("signature"), sign_receipt(Email, Machine, VerifiedAt));
            Body.insert(QStringLiteral("status"), QStringLiteral("verified"));
            Body.insert(QStringLiteral("attempts_left"), 3);
            Body.insert(QStringLiteral("receipt"), Receipt);
        } else {
            // Wrong codes report 2, 1 and then 0 attempts left; the fourth try meets the check for
            // spent attempts above.
            Found->AttemptsLeft -= 1;
            Body.insert(QStringLiteral("status"), QStringLiteral("wrong_code"));
            Body.insert(QStringLiteral("attempts_left"), Found->AttemptsLeft);
        }
        return json(200, json_bytes(Body));
    }
    // A known path with another method ends here as well, such as GET on "/auth/otp/verify".
    return json(404, R"({"detail": "not found"})");
}
