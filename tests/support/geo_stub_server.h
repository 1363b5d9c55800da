#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <mutex>

#include "tests/support/loopback_http_server.h"

// A stand-in for the maker's territory service, on the loopback HTTP stand-in: plain HTTP
// on a loopback port chosen at run time, answering every request with the configured
// status and body after an optional delay. It records the requests it received.
class GeoStubServer {
public:
    GeoStubServer();
    ~GeoStubServer();
    GeoStubServer(const GeoStubServer&) = delete;
    GeoStubServer& operator=(const GeoStubServer&) = delete;

    // http://127.0.0.1:<port>
    QString base_url() const;
    int port() const { return _port; }
    void respond(int Status, const QByteArray& Body, int DelayMs = 0);
    int request_count() const;
    // Request line and headers of the last request.
    QByteArray last_request() const;

private:
    mutable std::mutex _mutex;
    int _status = 200;
    QByteArray _body;
    int _delay_ms = 0;
    int _port = 0;
    // Last, so that it stops (and stops reading the answer above) before the rest goes.
    std::unique_ptr<LoopbackHttpServer> _server;
};
