#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <memory>
#include <mutex>

#include "tests/support/loopback_http_server.h"

class TemporaryHome;

// A stand-in for the maker's service on the loopback HTTP stand-in: HTTP/1.1 on 127.0.0.1
// (or another loopback address, such as 127.0.0.2) at a port chosen at run time, one
// request per connection. It starts in the constructor and stops (joining every thread)
// in the destructor.
//
// Built-in answers (all JSON unless said):
//   GET  /geo               {"country": "<country()>", ...}, default country "DE"
//   GET  /version           update_available true when current_version differs from
//                           latest_version (set_latest_version, default "1.0.0")
//   POST /auth/otp/request  {"status": "sent", "retry_after_seconds": 60} and remembers
//                           otp_code() for the body's email and machine_hash;
//                           "invalid_email" when the email holds no "@"
//   POST /auth/otp/verify   "verified" with a receipt when the code matches the one sent
//                           for that email and machine_hash, "wrong_code" with
//                           attempts_left counting down from 3, "too_many_attempts"
//                           after that, "expired" when no code was sent
//   HEAD /                  200 without a body
//   anything else           404
// set_reply() replaces the answer of one method and path (the path without its query);
// a reply may be slow, an error status, a redirect, or a connection that breaks off.
//
// Point the program at it with point_at(Home), which sets TALLOWMERE_SERVICE_BASE_URL
// for as long as the TemporaryHome lives.
class MakerServiceStub {
public:
    struct Reply {
        int Status = 200;
        QByteArray Body;
        QByteArray ContentType = "application/json";
        QList<QPair<QByteArray, QByteArray>> Headers;
        int DelayMs = 0;           // wait before answering (the connection stays silent)
        bool IsBrokenOff = false;  // promise more body bytes than are sent, then close
    };

    struct Request {
        QByteArray Method;
        QByteArray Path;                       // without the query
        QByteArray Query;                      // after "?", undecoded
        QMap<QByteArray, QByteArray> Headers;  // names in lower case
        QByteArray Body;
    };

    // Address: an IPv4 loopback address. One on 127.0.0.2 stands for another computer:
    // the program counts only localhost, 127.0.0.1 and ::1 as this computer, yet a
    // request sent there never leaves the machine.
    explicit MakerServiceStub(const char* Address = "127.0.0.1");
    ~MakerServiceStub();
    MakerServiceStub(const MakerServiceStub&) = delete;
    MakerServiceStub& operator=(const MakerServiceStub&) = delete;

    quint16 port() const { return _port; }
    // "http://<address>:<port>"
    QString base_url() const;
    void point_at(TemporaryHome& Home) const;

    void set_reply(const QByteArray& Method, const QByteArray& Path, const Reply& Answer);
    void clear_reply(const QByteArray& Method, const QByteArray& Path);
    static Reply json(int Status, const QByteArray& Body);
    static Reply redirect(int Status, const QByteArray& Location);

    void set_latest_version(const QString& Version);
    void set_country(const QString& Country);
    void set_otp_code(const QString& Code);
    QString otp_code() const;
    // Receipts carry a hex Ed25519 signature over "email|machine_hash|verified_at" (UTF-8)
    // by a key pair made once per test process; give the program receipt_public_key()
    // (32 raw bytes) to make it trust them.
    static QByteArray receipt_public_key();
    static QString sign_receipt(const QString& Email, const QString& MachineHash, const QString& VerifiedAt);
    // The verified_at of later receipts; empty (the default) means now by the program's clock.
    void set_receipt_time(const QString& VerifiedAt);

    // Every request received so far, in order of arrival.
    QList<Request> requests() const;
    int count(const QByteArray& Method, const QByteArray& Path) const;

private:
    Reply answer(const Request& Incoming);
    Reply built_in(const Request& Incoming);

    QString _address;
    quint16 _port = 0;
    mutable std::mutex _mutex;
    QMap<QPair<QByteArray, QByteArray>, Reply> _overrides;
    QString _latest_version = QStringLiteral("1.0.0");
    QString _country = QStringLiteral("DE");
    QString _otp_code = QStringLiteral("123456");
    QString _receipt_time;
    struct PendingCode {
        QString Code;
        int AttemptsLeft = 3;
    };
    QMap<QString, PendingCode> _pending;  // by email + "\n" + machine_hash
    // Last, so that it stops (and stops calling answer) before the rest goes.
    std::unique_ptr<LoopbackHttpServer> _server;
};
