/*
 * Answers HTTPS requests on a loopback address by placing a TLS relay in front of a plain HTTP
 * server. The constructor chooses a certificate, starts the plain server, binds a port and starts
 * the accepting thread; each client then gets a thread that decrypts its bytes, passes them to the
 * plain server and encrypts what comes back. Canned replies are shared between set_reply and the
 * server's handler under _mutex. Keys and certificates are made once per process and shared by all
 * sites, while the trust setting is separate from any one site.
 */
#include "tests/support/https_stand_in_site.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <stdexcept>

#include "platform/secure_http.h"

namespace {

// The longest single wait in the polling loops, and so about how late an idle thread notices
// _is_stopping.
constexpr int POLL_STEP_MS = 20;

// OpenSSL objects must go back through their own free functions, so unique_ptr needs these
// deleters in place of delete.
struct KeyFree {
    void operator()(EVP_PKEY* Key) const { EVP_PKEY_free(Key); }
};
struct CertificateFree {
    void operator()(X509* Certificate) const { X509_free(Certificate); }
};
using KeyPointer = std::unique_ptr<EVP_PKEY, KeyFree>;
using CertificatePointer = std::unique_ptr<X509, CertificateFree>;

// Call this once the subject's key and the issuer's details are set, because values such as "hash"
// and "keyid:always" are computed from them.
void add_extension(X509* Certificate, X509* Issuer, int Nid, const char* Value) {
    X509V3_CTX Context;
    X509V3_set_ctx_nodb(&Context);
    X509V3_set_ctx(&Context, Issuer, Certificate, nullptr, nullptr, 0);
    X509_EXTENSION* Extension = X509V3_EXT_conf_nid(nullptr, &Context, Nid, Value);
    if (Extension == nullptr) {
        throw std::runtime_error("https stand-in: bad certificate extension");
    }
    // X509_add_ext stores a copy, at the end when given -1, so the original is freed here.
    X509_add_ext(Certificate, Extension, -1);
    X509_EXTENSION_free(Extension);
}

// A certificate for Key named CommonName, signed by IssuerKey as Issuer (itself when null).
CertificatePointer make_certificate(EVP_PKEY* Key, const char* CommonName, X509* Issuer, EVP_PKEY* IssuerKey,
                                    bool IsAuthority) {
    // Shared by all certificates of the process, so one authority never issues the same serial
    // twice.
    static std::atomic<long> Serial{1};
    CertificatePointer Certificate(X509_new());
    // The field counts from zero: 2 means X.509 version 3, the version that allows extensions.
    X509_set_version(Certificate.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(Certificate.get()), Serial++);
    // Validity starts an hour back, so a small clock difference does not make the certificate "not
    // yet valid", and ends seven days ahead.
    X509_gmtime_adj(X509_getm_notBefore(Certificate.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(Certificate.get()), 7 * 24 * 3600);
    X509_set_pubkey(Certificate.get(), Key);
    X509_NAME* Name = X509_get_subject_name(Certificate.get());
    X509_NAME_add_entry_by_txt(Name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(CommonName), -1, -1, 0);
    // With no issuer the certificate is its own signer, so its subject name must be filled in
    // before it is copied as the issuer name.
    X509* Signer = Issuer == nullptr ? Certificate.get() : Issuer;
    X509_set_issuer_name(Certificate.get(), X509_get_subject_name(Signer));
    if (IsAuthority) {
        add_extension(Certificate.get(), Signer, NID_basic_constraints, "critical,CA:TRUE");
        add_extension(Certificate.get(), Signer, NID_key_usage, "critical,keyCertSign,cRLSign");
        add_extension(Certificate.get(), Signer, NID_subject_key_identifier, "hash");
    } else {
        add_extension(Certificate.get(), Signer, NID_basic_constraints, "critical,CA:FALSE");
        add_extension(Certificate.get(), Signer, NID_key_usage, "critical,digitalSignature,keyEncipherment");
        add_extension(Certificate.get(), Signer, NID_ext_key_usage, "serverAuth");
        add_extension(Certificate.get(), Signer, NID_subject_alt_name, "IP:127.0.0.1,IP:127.0.0.2,DNS:localhost");
        // Taken from the issuer's subject key identifier; "always" makes this fail if the issuer
        // has none, so the issuer must have been made with IsAuthority true.
        add_extension(Certificate.get(), Signer, NID_authority_key_identifier, "keyid:always");
    }
    // Signing comes last because the signature covers everything set above; a later change would
    // invalidate it.
    if (X509_sign(Certificate.get(), IssuerKey == nullptr ? Key : IssuerKey, EVP_sha256()) == 0) {
        throw std::runtime_error("https stand-in: cannot sign a certificate");
    }
    return Certificate;
}

// A test authority and the site certificate it issued.
struct Identity {
    KeyPointer AuthorityKey;
    CertificatePointer AuthorityCertificate;
    KeyPointer SiteKey;
    CertificatePointer SiteCertificate;
};

Identity make_identity(const char* AuthorityName) {
    Identity Made;
    Made.AuthorityKey.reset(EVP_EC_gen("P-256"));
    Made.SiteKey.reset(EVP_EC_gen("P-256"));
    if (!Made.AuthorityKey || !Made.SiteKey) {
        throw std::runtime_error("https stand-in: cannot make keys");
    }
    // The authority comes first, since the site certificate takes its issuer name, key identifier
    // and signature from it.
    Made.AuthorityCertificate =
        make_certificate(Made.AuthorityKey.get(), AuthorityName, nullptr, nullptr, /*IsAuthority=*/true);
    Made.SiteCertificate = make_certificate(Made.SiteKey.get(), "127.0.0.1", Made.AuthorityCertificate.get(),
                                            Made.AuthorityKey.get(), /*IsAuthority=*/false);
    return Made;
}

// Made once per process: the trusted authority, written as a PEM bundle, and another one.
struct Authorities {
    Identity Trusted = make_identity("Tallowmere Test Authority");
    // Not written to the bundle, so a client that trusts only the bundle refuses a site using this
    // identity.
    Identity Untrusted = make_identity("Unknown Test Authority");
    QTemporaryDir Folder;
    QString BundlePath;

    Authorities() {
        BundlePath = Folder.filePath(QStringLiteral("test-authority.pem"));
        BIO* Out = BIO_new(BIO_s_mem());
        PEM_write_bio_X509(Out, Trusted.AuthorityCertificate.get());
        char* Data = nullptr;
        // Data points into the BIO's own memory, so Out must stay alive until the bundle is
        // written.
        const long Length = BIO_get_mem_data(Out, &Data);
        QFile Bundle(BundlePath);
        if (!Bundle.open(QIODevice::WriteOnly) || Bundle.write(Data, Length) != Length) {
            BIO_free(Out);
            throw std::runtime_error("https stand-in: cannot write the test authority");
        }
        BIO_free(Out);
    }
};

Authorities& authorities() {
    // Built by the first caller, while other threads wait. If the constructor throws, the next
    // call tries again. Its lifetime also keeps the temporary folder, and the bundle in it, until
    // the process exits.
    static Authorities Made;
    return Made;
}

bool send_all(int Socket, const char* Data, qsizetype Size) {
    for (qsizetype Sent = 0; Sent < Size;) {
        // send may take fewer bytes than offered, so the loop goes on from Sent. MSG_NOSIGNAL
        // turns a closed peer into an error return instead of a signal.
        const ssize_t Count = ::send(Socket, Data + Sent, static_cast<size_t>(Size - Sent), MSG_NOSIGNAL);
        if (Count <= 0) {
            return false;
        }
        Sent += Count;
    }
    return true;
}

// Gives a connected socket that the caller must close, or -1 if creating or connecting it fails.
int connect_to(const QString& Address, quint16 Port) {
    sockaddr_in Target{};
    Target.sin_family = AF_INET;
    Target.sin_port = htons(Port);
    ::inet_pton(AF_INET, Address.toLatin1().constData(), &Target.sin_addr);
    const int Socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (Socket >= 0 && ::connect(Socket, reinterpret_cast<sockaddr*>(&Target), sizeof(Target)) != 0) {
        ::close(Socket);
        return -1;
    }
    return Socket;
}

}  // namespace

struct HttpsStandInSite::Tls {
    SSL_CTX* Context = nullptr;
    // SSL_CTX_free accepts null, so this also works when the context was never made.
    ~Tls() { SSL_CTX_free(Context); }
};

HttpsStandInSite::HttpsStandInSite(Authority Issuer, const char* Address)
    : _address(QString::fromLatin1(Address)), _tls(std::make_unique<Tls>()) {
    // A client that hangs up mid-reply must not end the test process.
    std::signal(SIGPIPE, SIG_IGN);
    const Identity& Chosen = Issuer == Authority::Trusted ? authorities().Trusted : authorities().Untrusted;
    _tls->Context = SSL_CTX_new(TLS_server_method());
    // The key follows the certificate so that OpenSSL can check that the two belong together.
    if (_tls->Context == nullptr || SSL_CTX_use_certificate(_tls->Context, Chosen.SiteCertificate.get()) != 1 ||
        SSL_CTX_use_PrivateKey(_tls->Context, Chosen.SiteKey.get()) != 1) {
        throw std::runtime_error("https stand-in: cannot set up TLS");
    }
    _plain = std::make_unique<LoopbackHttpServer>(
        [this](const LoopbackHttpServer::Request& Incoming) {
            // Held only while the reply is looked up and copied. DelayMs is just passed on, so a
            // slow reply does not block set_reply from here.
            std::lock_guard Lock(_mutex);
            LoopbackHttpServer::Reply Sent;
            const auto Found = _replies.constFind(Incoming.Path);
            // Paths must match exactly; one with no entry gets a 404.
            if (Found == _replies.cend()) {
                Sent.Status = 404;
                Sent.ContentType = "text/plain";
                Sent.Body = "Not Found";
                return Sent;
            }
            Sent.Status = Found->Status;
            Sent.Body = Found->Body;
            Sent.ContentType = Found->ContentType;
            Sent.Headers = Found->Headers;
            Sent.DelayMs = Found->DelayMs;
            Sent.IsBrokenOff = Found->IsBrokenOff;
            return Sent;
        },
        Address);

    // The port stays 0, so the system picks a free one at bind, and getsockname writes it back
    // into Socket for _port.
    sockaddr_in Socket{};
    Socket.sin_family = AF_INET;
    ::inet_pton(AF_INET, Address, &Socket.sin_addr);
    _listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    socklen_t Length = sizeof(Socket);
    if (_listener < 0 || ::bind(_listener, reinterpret_cast<sockaddr*>(&Socket), sizeof(Socket)) != 0 ||
        ::listen(_listener, 64) != 0 || ::getsockname(_listener, reinterpret_cast<sockaddr*>(&Socket), &Length) != 0) {
        if (_listener >= 0) {
            ::close(_listener);
        }
        throw std::runtime_error("https stand-in: cannot listen on loopback");
    }
    _port = ntohs(Socket.sin_port);
    // Started last, because the thread uses the listener, the TLS context and the plain server.
    _acceptor = std::thread([this] { accept_loop(); });
}

HttpsStandInSite::~HttpsStandInSite() {
    // The order matters: the accepting thread is joined first, as it adds to _connections, and
    // only then can the list be walked. The plain server goes last, since relays may still be
    // connected to it.
    _is_stopping = true;
    _acceptor.join();
    for (std::thread& Connection : _connections) {
        Connection.join();
    }
    ::close(_listener);
    _plain.reset();
}

QString HttpsStandInSite::base_url() const {
    return QStringLiteral("https://%1:%2").arg(_address).arg(_port);
}

QString HttpsStandInSite::url(const QString& Path) const {
    return base_url() + Path;
}

void HttpsStandInSite::set_reply(const QByteArray& Path, const Reply& Answer) {
    std::lock_guard Lock(_mutex);
    // Replaces any earlier reply for the same path, and may be called while the site is running.
    _replies.insert(Path, Answer);
}

HttpsStandInSite::Reply HttpsStandInSite::page(const QByteArray& Body, const QByteArray& ContentType) {
    Reply Answer;
    Answer.Body = Body;
    Answer.ContentType = ContentType;
    return Answer;
}

QList<HttpsStandInSite::Request> HttpsStandInSite::requests() const {
    // Lists what reached the plain server. A client that refuses the certificate leaves no entry,
    // as the relay connects inward only after the handshake.
    return _plain->requests();
}

void HttpsStandInSite::trust_test_authority() {
    const QString Bundle = authorities().BundlePath;
    // Bundle is captured by value, so the setting depends on no local variable or site object and
    // outlasts this call.
    set_trust_sources_for_tests([] { return false; }, [Bundle] { return std::optional<QString>(Bundle); });
}

void HttpsStandInSite::forget_trust() {
    set_trust_sources_for_tests(nullptr, nullptr);
}

void HttpsStandInSite::accept_loop() {
    while (!_is_stopping) {
        pollfd Waiting{_listener, POLLIN, 0};
        // A timed wait instead of a blocking accept lets the loop see _is_stopping even when no
        // client comes.
        if (::poll(&Waiting, 1, POLL_STEP_MS) <= 0) {
            continue;
        }
        const int Client = ::accept4(_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (Client >= 0) {
            // The thread owns Client and closes it however relay ends. Finished threads stay in
            // the list until the destructor joins them.
            _connections.emplace_back([this, Client] {
                relay(Client);
                ::close(Client);
            });
        }
    }
}

// One connection: TLS with the client, plain HTTP with the stand-in behind, bytes passed
// both ways until either side closes.
void HttpsStandInSite::relay(int Client) {
    // After five seconds of silence a receive gives up, so a client that sends nothing cannot hold
    // the handshake, or the destructor's join, forever.
    timeval Patience{5, 0};
    ::setsockopt(Client, SOL_SOCKET, SO_RCVTIMEO, &Patience, sizeof(Patience));
    SSL* Session = SSL_new(_tls->Context);
    SSL_set_fd(Session, Client);
    if (SSL_accept(Session) != 1) {
        // A client that refuses the certificate ends here.
        ERR_clear_error();
        SSL_free(Session);
        return;
    }
    const int Inner = connect_to(_address, _plain->port());
    if (Inner < 0) {
        SSL_free(Session);
        return;
    }
    char Buffer[16384];
    bool IsOpen = true;
    while (IsOpen && !_is_stopping) {
        // Bytes already decrypted inside OpenSSL are invisible to poll. When some are left over,
        // go straight to SSL_read instead of waiting for the socket.
        if (SSL_pending(Session) == 0) {
            pollfd Waiting[2] = {{Client, POLLIN, 0}, {Inner, POLLIN, 0}};
            if (::poll(Waiting, 2, POLL_STEP_MS) <= 0) {
                continue;
            }
            // Any event counts, a hang-up included; recv then returns 0 or less and ends the
            // relay.
            if (Waiting[1].revents != 0) {
                const ssize_t Count = ::recv(Inner, Buffer, sizeof(Buffer), 0);
                if (Count <= 0) {
                    // Sends the TLS closing message, so the client can tell a finished reply from
                    // a cut connection.
                    SSL_shutdown(Session);
                    break;
                }
                IsOpen = SSL_write(Session, Buffer, static_cast<int>(Count)) > 0;
                continue;
            }
            if (Waiting[0].revents == 0) {
                continue;
            }
        }
        // Zero or less covers a closed client, an error and the receive timeout alike; each ends
        // the loop.
        const int Count = SSL_read(Session, Buffer, sizeof(Buffer));
        IsOpen = Count > 0 && send_all(Inner, Buffer, Count);
    }
    ERR_clear_error();
    ::close(Inner);
    // Frees the session but not the socket, which SSL_set_fd leaves to its owner; accept_loop
    // closes it.
    SSL_free(Session);
}
