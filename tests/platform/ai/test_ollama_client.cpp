/*
 * Checks the HTTP client for the model server: how OLLAMA_HOST becomes a base address, how a
 * streamed reply reaches its reader line by line, and how a wait ends. Each test but the first
 * starts a stub server and points OLLAMA_HOST at it before calling the client. A stream that is
 * stopped or aborted says so in its return value, while an aborted plain request and other
 * failures throw a NetworkError with a kind.
 */
#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <atomic>
#include <thread>

#include "platform/ai/ollama_client.h"
#include "tests/support/model_server_stub.h"
#include "tests/support/temp_home.h"

namespace {

class OllamaClient : public TempHomeTest {};

}  // namespace

TEST_F(OllamaClient, BaseAddressHonoursOnlyALoopbackHost) {
    const struct {
        std::optional<QByteArray> Env;
        const char* Base;
    } Cases[] = {
        {std::nullopt, "http://127.0.0.1:11434"},
        {"127.0.0.1:5000", "http://127.0.0.1:5000"},
        {"http://localhost:8080", "http://localhost:8080"},
        {"LOCALHOST", "http://localhost:11434"},
        {":6000", "http://127.0.0.1:6000"},
        {"http://[::1]:7000/", "http://[::1]:7000"},
        {"0.0.0.0", "http://127.0.0.1:11434"},
        {"example.org:11434", "http://127.0.0.1:11434"},
        {"https://127.0.0.1:5000", "http://127.0.0.1:11434"},
        {"http://127.0.0.1:5000/some/path", "http://127.0.0.1:11434"},
        {"http://user@127.0.0.1:5000", "http://127.0.0.1:11434"},
        {"127.0.0.1:99999", "http://127.0.0.1:11434"},
    };
    for (const auto& Row : Cases) {
        // std::nullopt stands for the variable not being set. The address must be worked out anew
        // on each call, or later rows would see the first result.
        temp_home().set_env("OLLAMA_HOST", Row.Env);
        EXPECT_EQ(ollama_host(), QString::fromLatin1(Row.Base)) << Row.Env.value_or("(unset)").toStdString();
    }
}

TEST_F(OllamaClient, StreamsLinesAsTheyArriveAndTheReaderCanStop) {
    ModelServerStub Server;
    temp_home().set_env("OLLAMA_HOST", Server.host_value());
    Server.set_reply("POST", "/api/chat", ModelServerStub::stream({"one", "two\r", "three"}, 50));
    QList<QByteArray> Lines;
    EXPECT_EQ(ollama_stream(QStringLiteral("/api/chat"), "{}", 5.0,
                            [&Lines](const QByteArray& Line) {
                                Lines.append(Line);
                                return true;
                            }),
              StreamEnd::Completed);
    // The carriage return after "two" is removed before the reader gets the line.
    EXPECT_EQ(Lines, (QList<QByteArray>{"one", "two", "three"}));
    EXPECT_EQ(Server.requests().constLast().Headers.value("content-type"), "application/json");

    // The reply set above serves this second request too; only the reader's answer differs.
    Lines.clear();
    EXPECT_EQ(ollama_stream(QStringLiteral("/api/chat"), "{}", 5.0,
                            [&Lines](const QByteArray& Line) {
                                Lines.append(Line);
                                return false;
                            }),
              StreamEnd::StoppedByReader);
    // The line for which the reader returns false is the last one it is given.
    EXPECT_EQ(Lines, QList<QByteArray>{"one"});
}

TEST_F(OllamaClient, AbortEndsAWaitThatWouldOtherwiseLastForever) {
    ModelServerStub Server;
    temp_home().set_env("OLLAMA_HOST", Server.host_value());
    Server.set_reply("POST", "/api/pull", ModelServerStub::stream({"first"}, 0, true));
    ModelServerStub::Reply Silent = ModelServerStub::json(200, "{}");
    // A minute of silence before any reply, far beyond the 1800 ms allowed below, so only the
    // abort can end the wait in time.
    Silent.DelayMs = 60000;
    Server.set_reply("POST", "/api/generate", Silent);
    std::atomic<bool> Abort{false};
    std::thread Aborter([&Abort] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        Abort = true;
    });
    QElapsedTimer Timer;
    Timer.start();
    // std::nullopt means no time-out. The flag is set after about 300 ms, which leaves the client
    // some 1.5 seconds to notice it.
    EXPECT_EQ(ollama_stream(
                  QStringLiteral("/api/pull"), "{}", std::nullopt, [](const QByteArray&) { return true; }, &Abort),
              StreamEnd::Aborted);
    EXPECT_LT(Timer.elapsed(), 1800);
    // Joined before the flag is cleared, so this thread cannot set it again during the second
    // half.
    Aborter.join();

    // A whole reply waited for without a time-out ends the same way.
    Abort = false;
    std::thread Again([&Abort] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        Abort = true;
    });
    Timer.restart();
    try {
        ollama_request(QStringLiteral("/api/generate"), "{}", std::nullopt, &Abort);
        // Records the failure without leaving the test, so the thread is still joined below;
        // destroying a joinable std::thread would end the whole program.
        ADD_FAILURE() << "no abort";
    } catch (const NetworkError& Error) {
        EXPECT_EQ(Error.kind(), NetworkErrorKind::Aborted);
    }
    EXPECT_LT(Timer.elapsed(), 1800);
    Again.join();
}

TEST_F(OllamaClient, FailuresCarryTheirKind) {
    ModelServerStub Server;
    temp_home().set_env("OLLAMA_HOST", Server.host_value());
    const auto KindOf = [](const std::function<void()>& Call) {
        try {
            Call();
        } catch (const NetworkError& Error) {
            return Error.kind();
        }
        // Reached when the call throws nothing, so an unexpected success shows up as a mismatch
        // with the kind expected.
        return NetworkErrorKind::Other;
    };
    Server.set_reply("POST", "/api/pull", ModelServerStub::json(500, R"({"error": "boom"})"));
    EXPECT_EQ(
        KindOf([] { ollama_stream(QStringLiteral("/api/pull"), "{}", 2.0, [](const QByteArray&) { return true; }); }),
        NetworkErrorKind::HttpStatus);
    ModelServerStub::Reply Slow = ModelServerStub::json(200, "{}");
    // Three seconds against the one-second limit of the request below.
    Slow.DelayMs = 3000;
    Server.set_reply("GET", "/api/tags", Slow);
    EXPECT_EQ(KindOf([] { ollama_request(QStringLiteral("/api/tags"), QByteArray(), 1.0); }),
              NetworkErrorKind::Timeout);
    // Must stay alive until the call is over, as it keeps the port taken while connections to it
    // are refused. This case comes last because it points OLLAMA_HOST away from the stub.
    const HeldPort Silent;
    temp_home().set_env("OLLAMA_HOST", Silent.host_value());
    EXPECT_EQ(KindOf([] { ollama_request(QStringLiteral("/"), QByteArray(), 2.0); }), NetworkErrorKind::Refused);
}
