#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

// A stand-in for the maker's territory service: plain HTTP on a loopback port chosen at
// run time, answering every request with the configured status and body after an
// optional delay. It records the requests it received.
class GeoStubServer {
public:
    GeoStubServer();
    ~GeoStubServer();
    GeoStubServer(const GeoStubServer&) = delete;
    GeoStubServer& operator=(const GeoStubServer&) = delete;

    // http://127.0.0.1:<port>
    QString base_url() const;
    int port() const { return Port; }
    void respond(int Status, const QByteArray& Body, int DelayMs = 0);
    int request_count() const;
    // Request line and headers of the last request.
    QByteArray last_request() const;

private:
    void serve();
    void answer(int Client);

    int ListenFd = -1;
    int Port = 0;
    std::thread Worker;
    std::atomic<bool> Stopping{false};
    mutable std::mutex Mutex;
    std::condition_variable StopSignal;
    int Status = 200;
    QByteArray Body;
    int DelayMs = 0;
    int Requests = 0;
    QByteArray LastRequest;
};
