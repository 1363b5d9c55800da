#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QElapsedTimer>
#include <memory>
#include <thread>

#include "tests/support/loopback_http_server.h"

namespace {

using Server = LoopbackHttpServer;

// A plain client: sends Raw, then reads until the server closes or TimeoutMs pass.
struct Exchange {
    QByteArray Received;
    bool IsClosedByServer = false;
};

int connect_to(quint16 Port) {
    const int Socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in Address{};
    Address.sin_family = AF_INET;
    Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    Address.sin_port = htons(Port);
    EXPECT_EQ(::connect(Socket, reinterpret_cast<sockaddr*>(&Address), sizeof(Address)), 0);
    return Socket;
}

// Reads what comes until the server closes the connection, Until appears, or TimeoutMs pass.
void read_into(int Socket, Exchange& Result, int TimeoutMs, const QByteArray& Until = QByteArray()) {
    QElapsedTimer Clock;
    Clock.start();
    while (Clock.elapsed() < TimeoutMs && (Until.isEmpty() || !Result.Received.contains(Until))) {
        pollfd Waiting{Socket, POLLIN, 0};
        if (::poll(&Waiting, 1, 20) <= 0) {
            continue;
        }
        char Buffer[4096];
        const ssize_t Count = ::recv(Socket, Buffer, sizeof(Buffer), 0);
        if (Count <= 0) {
            Result.IsClosedByServer = true;
            return;
        }
        Result.Received.append(Buffer, Count);
    }
}

Exchange exchange(quint16 Port, const QByteArray& Raw, int TimeoutMs = 30000) {
    const int Socket = connect_to(Port);
    ::send(Socket, Raw.constData(), static_cast<size_t>(Raw.size()), MSG_NOSIGNAL);
    Exchange Result;
    read_into(Socket, Result, TimeoutMs);
    ::close(Socket);
    return Result;
}

QByteArray body_of(const QByteArray& Response) {
    return Response.mid(Response.indexOf("\r\n\r\n") + 4);
}

QByteArray header_of(const QByteArray& Response, const QByteArray& Name) {
    for (const QByteArray& Line : Response.left(Response.indexOf("\r\n\r\n")).split('\n')) {
        if (Line.toLower().startsWith(Name.toLower() + ':')) {
            return Line.mid(Name.size() + 1).trimmed();
        }
    }
    return {};
}

}  // namespace

TEST(LoopbackHttpServer, AnswersWithTheScriptedStatusAndLogsTheRequest) {
    Server Stand([](const Server::Request& Incoming) {
        Server::Reply Answer = Server::json(Incoming.Path == "/missing" ? 404 : 201, "{\"ok\":true}");
        Answer.Headers.append(qMakePair(QByteArray("X-Extra"), QByteArray("one")));
        return Answer;
    });
    const Exchange Made = exchange(Stand.port(),
                                   "POST /items?page=2 HTTP/1.1\r\nHost: x\r\nX-Token: abc\r\n"
                                   "Content-Length: 5\r\n\r\nhello");
    EXPECT_TRUE(Made.Received.startsWith("HTTP/1.1 201 Created\r\n")) << Made.Received.toStdString();
    EXPECT_EQ(header_of(Made.Received, "Content-Length"), "11");
    EXPECT_EQ(header_of(Made.Received, "X-Extra"), "one");
    EXPECT_EQ(body_of(Made.Received), "{\"ok\":true}");
    EXPECT_TRUE(Made.IsClosedByServer);

    EXPECT_TRUE(exchange(Stand.port(), "GET /missing HTTP/1.1\r\n\r\n").Received.startsWith("HTTP/1.1 404 Not Found"));
    EXPECT_TRUE(body_of(exchange(Stand.port(), "HEAD / HTTP/1.1\r\n\r\n").Received).isEmpty());

    const QList<Server::Request> Log = Stand.requests();
    ASSERT_EQ(Log.size(), 3);
    EXPECT_EQ(Log[0].Method, "POST");
    EXPECT_EQ(Log[0].Path, "/items");
    EXPECT_EQ(Log[0].Query, "page=2");
    EXPECT_EQ(Log[0].Headers.value("x-token"), "abc");
    EXPECT_EQ(Log[0].Body, "hello");
    EXPECT_TRUE(Log[0].Head.startsWith("POST /items?page=2 HTTP/1.1\r\n"));
    EXPECT_EQ(Stand.count("get", "/missing"), 1);
    EXPECT_EQ(Stand.count("GET", "/items"), 0);
    EXPECT_EQ(Stand.base_url(), QStringLiteral("http://127.0.0.1:%1").arg(Stand.port()));
}

TEST(LoopbackHttpServer, WaitsTheDelayBeforeAnsweringAndWakesWaitersOnArrival) {
    Server Stand([](const Server::Request&) {
        Server::Reply Answer = Server::json(200, "late");
        Answer.DelayMs = 400;
        return Answer;
    });
    EXPECT_FALSE(Stand.wait_for_request("GET", "/slow", 50));
    QElapsedTimer Clock;
    Clock.start();
    std::thread Client(
        [&] { EXPECT_EQ(body_of(exchange(Stand.port(), "GET /slow HTTP/1.1\r\n\r\n").Received), "late"); });
    EXPECT_TRUE(Stand.wait_for_request("GET", "/slow", 30000));
    Client.join();
    EXPECT_GE(Clock.elapsed(), 400);
}

TEST(LoopbackHttpServer, BrokenOffBodyPromisesMoreThanItSends) {
    Server Stand([](const Server::Request&) {
        Server::Reply Answer = Server::json(200, "partial");
        Answer.IsBrokenOff = true;
        return Answer;
    });
    const Exchange Made = exchange(Stand.port(), "GET / HTTP/1.1\r\n\r\n");
    EXPECT_TRUE(Made.IsClosedByServer);
    EXPECT_EQ(body_of(Made.Received), "partial");
    EXPECT_GT(header_of(Made.Received, "Content-Length").toInt(), QByteArray("partial").size());
}

TEST(LoopbackHttpServer, StreamsLinesWithoutALengthAndStallsUntilItStops) {
    auto Stand = std::make_unique<Server>([](const Server::Request& Incoming) {
        Server::Reply Answer;
        Answer.ContentType = "application/x-ndjson";
        Answer.Lines = {"{\"n\":1}", "{\"n\":2}", "{\"n\":3}"};
        Answer.LineGapMs = 30;
        Answer.IsStalledAfterLines = Incoming.Path == "/stall";
        return Answer;
    });
    const Exchange Whole = exchange(Stand->port(), "POST /stream HTTP/1.1\r\n\r\n");
    EXPECT_TRUE(Whole.IsClosedByServer);
    EXPECT_TRUE(header_of(Whole.Received, "Content-Length").isEmpty());
    EXPECT_EQ(body_of(Whole.Received), "{\"n\":1}\n{\"n\":2}\n{\"n\":3}\n");

    // A stalled stream sends its lines, then stays open and silent until the server stops.
    const int Socket = connect_to(Stand->port());
    const QByteArray Raw = "POST /stall HTTP/1.1\r\n\r\n";
    ::send(Socket, Raw.constData(), static_cast<size_t>(Raw.size()), MSG_NOSIGNAL);
    Exchange Stalled;
    read_into(Socket, Stalled, 30000, "{\"n\":3}\n");
    EXPECT_FALSE(Stalled.IsClosedByServer);
    read_into(Socket, Stalled, 300);
    EXPECT_FALSE(Stalled.IsClosedByServer);
    EXPECT_EQ(body_of(Stalled.Received), "{\"n\":1}\n{\"n\":2}\n{\"n\":3}\n");
    Stand.reset();
    read_into(Socket, Stalled, 30000);
    EXPECT_TRUE(Stalled.IsClosedByServer);
    ::close(Socket);
}

TEST(LoopbackHttpServer, ListensOnlyOnLoopback) {
    EXPECT_THROW(Server([](const Server::Request&) { return Server::Reply(); }, "10.0.0.1"), std::runtime_error);
    Server Other([](const Server::Request&) { return Server::Reply(); }, "127.0.0.2");
    EXPECT_EQ(Other.base_url(), QStringLiteral("http://127.0.0.2:%1").arg(Other.port()));
}
