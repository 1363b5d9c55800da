#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "tests/support/loopback_http_server.h"
#include "tests/support/maker_service_stub.h"

// An https site for tests: the loopback HTTP stand-in behind TLS, on an IPv4 loopback
// address at a port chosen at run time. Its certificate (for 127.0.0.1, 127.0.0.2 and
// localhost) comes from a test authority made once per test process; trust_test_authority()
// makes the program's opener trust exactly that authority. A site made with
// Authority::Untrusted shows a certificate from another authority, which nobody trusts.
//
// It serves scripted replies by path (GET and HEAD alike; 404 for a path without one) and
// records the requests it got. Two instances are two sites. It starts in the constructor
// and stops, joining its threads, in the destructor.
class HttpsStandInSite {
public:
    enum class Authority { Trusted, Untrusted };

    // The replies of the maker's service stand-in: status, body, type (empty: no
    // Content-Type header), more headers, a delay and a break-off.
    using Reply = MakerServiceStub::Reply;
    using Request = LoopbackHttpServer::Request;

    explicit HttpsStandInSite(Authority Issuer = Authority::Trusted, const char* Address = "127.0.0.1");
    ~HttpsStandInSite();
    HttpsStandInSite(const HttpsStandInSite&) = delete;
    HttpsStandInSite& operator=(const HttpsStandInSite&) = delete;

    quint16 port() const { return _port; }
    // "https://<address>:<port>"
    QString base_url() const;
    // base_url() followed by Path ("/call").
    QString url(const QString& Path) const;

    void set_reply(const QByteArray& Path, const Reply& Answer);
    static Reply page(const QByteArray& Body, const QByteArray& ContentType = "text/html; charset=utf-8");
    static Reply redirect(int Status, const QByteArray& Location) {
        return MakerServiceStub::redirect(Status, Location);
    }

    // Every request received so far, in order of arrival.
    QList<Request> requests() const;

    // The opener trusts the test authority alone from now on; forget_trust() puts the
    // machine's own trust back. Tests call them around their use of a site.
    static void trust_test_authority();
    static void forget_trust();

private:
    void accept_loop();
    void relay(int Client);

    struct Tls;
    QString _address;
    quint16 _port = 0;
    int _listener = -1;
    std::unique_ptr<Tls> _tls;
    mutable std::mutex _mutex;
    QMap<QByteArray, Reply> _replies;
    std::unique_ptr<LoopbackHttpServer> _plain;
    std::atomic<bool> _is_stopping{false};
    std::vector<std::thread> _connections;
    std::thread _acceptor;
};
