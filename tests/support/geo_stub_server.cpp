#include "tests/support/geo_stub_server.h"

GeoStubServer::GeoStubServer()
    : _server(std::make_unique<LoopbackHttpServer>([this](const LoopbackHttpServer::Request&) {
          std::lock_guard<std::mutex> Lock(_mutex);
          LoopbackHttpServer::Reply Answer = LoopbackHttpServer::json(_status, _body);
          Answer.DelayMs = _delay_ms;
          return Answer;
      })) {
    _port = _server->port();
}

GeoStubServer::~GeoStubServer() {
    // Stop serving before the scripted answer goes.
    _server.reset();
}

QString GeoStubServer::base_url() const {
    return _server->base_url();
}

void GeoStubServer::respond(int NewStatus, const QByteArray& NewBody, int NewDelayMs) {
    std::lock_guard<std::mutex> Lock(_mutex);
    _status = NewStatus;
    _body = NewBody;
    _delay_ms = NewDelayMs;
}

int GeoStubServer::request_count() const {
    return static_cast<int>(_server->requests().size());
}

QByteArray GeoStubServer::last_request() const {
    const QList<LoopbackHttpServer::Request> Received = _server->requests();
    return Received.isEmpty() ? QByteArray() : Received.constLast().Head;
}
