#include "tests/support/geo_stub_server.h"

GeoStubServer::GeoStubServer()
    : Server(std::make_unique<LoopbackHttpServer>([this](const LoopbackHttpServer::Request&) {
          std::lock_guard<std::mutex> Lock(Mutex);
          LoopbackHttpServer::Reply Answer = LoopbackHttpServer::json(Status, Body);
          Answer.DelayMs = DelayMs;
          return Answer;
      })) {
    Port = Server->port();
}

GeoStubServer::~GeoStubServer() {
    // Stop serving before the scripted answer goes.
    Server.reset();
}

QString GeoStubServer::base_url() const {
    return Server->base_url();
}

void GeoStubServer::respond(int NewStatus, const QByteArray& NewBody, int NewDelayMs) {
    std::lock_guard<std::mutex> Lock(Mutex);
    Status = NewStatus;
    Body = NewBody;
    DelayMs = NewDelayMs;
}

int GeoStubServer::request_count() const {
    return static_cast<int>(Server->requests().size());
}

QByteArray GeoStubServer::last_request() const {
    const QList<LoopbackHttpServer::Request> Received = Server->requests();
    return Received.isEmpty() ? QByteArray() : Received.constLast().Head;
}
