#include "tests/support/geo_stub_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <chrono>
#include <stdexcept>

GeoStubServer::GeoStubServer() {
    ListenFd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (ListenFd < 0) {
        throw std::runtime_error("cannot create the stand-in socket");
    }
    sockaddr_in Address{};
    Address.sin_family = AF_INET;
    Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    Address.sin_port = 0;
    socklen_t Length = sizeof(Address);
    if (::bind(ListenFd, reinterpret_cast<sockaddr*>(&Address), sizeof(Address)) != 0 || ::listen(ListenFd, 8) != 0 ||
        ::getsockname(ListenFd, reinterpret_cast<sockaddr*>(&Address), &Length) != 0) {
        ::close(ListenFd);
        throw std::runtime_error("cannot listen on loopback");
    }
    Port = ntohs(Address.sin_port);
    Worker = std::thread([this] { serve(); });
}

GeoStubServer::~GeoStubServer() {
    {
        std::lock_guard<std::mutex> Lock(Mutex);
        Stopping = true;
    }
    StopSignal.notify_all();
    Worker.join();
    ::close(ListenFd);
}

QString GeoStubServer::base_url() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(Port);
}

void GeoStubServer::respond(int NewStatus, const QByteArray& NewBody, int NewDelayMs) {
    std::lock_guard<std::mutex> Lock(Mutex);
    Status = NewStatus;
    Body = NewBody;
    DelayMs = NewDelayMs;
}

int GeoStubServer::request_count() const {
    std::lock_guard<std::mutex> Lock(Mutex);
    return Requests;
}

QByteArray GeoStubServer::last_request() const {
    std::lock_guard<std::mutex> Lock(Mutex);
    return LastRequest;
}

void GeoStubServer::serve() {
    while (!Stopping) {
        pollfd Listening{ListenFd, POLLIN, 0};
        if (::poll(&Listening, 1, 50) <= 0) {
            continue;
        }
        const int Client = ::accept(ListenFd, nullptr, nullptr);
        if (Client >= 0) {
            answer(Client);
            ::close(Client);
        }
    }
}

void GeoStubServer::answer(int Client) {
    QByteArray Request;
    char Buffer[1024];
    while (!Request.contains("\r\n\r\n") && !Stopping) {
        pollfd Reading{Client, POLLIN, 0};
        if (::poll(&Reading, 1, 50) <= 0) {
            continue;
        }
        const ssize_t Received = ::recv(Client, Buffer, sizeof(Buffer), 0);
        if (Received <= 0) {
            return;
        }
        Request.append(Buffer, Received);
    }
    std::unique_lock<std::mutex> Lock(Mutex);
    ++Requests;
    LastRequest = Request.left(Request.indexOf("\r\n\r\n"));
    // A slow service: wait, but give up at once when the test ends.
    if (StopSignal.wait_for(Lock, std::chrono::milliseconds(DelayMs), [this] { return Stopping.load(); })) {
        return;
    }
    QByteArray Reply = "HTTP/1.1 " + QByteArray::number(Status) + " Stand-in\r\nConnection: close\r\n";
    if (Status != 204) {
        Reply += "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(Body.size()) + "\r\n";
    }
    Reply += "\r\n";
    if (Status != 204) {
        Reply += Body;
    }
    Lock.unlock();
    qsizetype Sent = 0;
    while (Sent < Reply.size()) {
        const ssize_t Written =
            ::send(Client, Reply.constData() + Sent, static_cast<size_t>(Reply.size() - Sent), MSG_NOSIGNAL);
        if (Written <= 0) {
            return;
        }
        Sent += Written;
    }
}
