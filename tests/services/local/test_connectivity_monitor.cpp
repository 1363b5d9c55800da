#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QTest>
#include <atomic>
#include <condition_variable>
#include <mutex>

#include "services/local/connectivity_monitor.h"
#include "tests/support/maker_service_stub.h"
#include "tests/support/model_server_stub.h"
#include "tests/support/temp_home.h"

namespace {

// The operating system's opinion, set by the test.
class FakeReachability : public SystemReachability {
public:
    std::optional<bool> is_reachable() const override {
        ++Asks;
        return Verdict;
    }
    void change(std::optional<bool> NewVerdict) {
        Verdict = NewVerdict;
        emit ReachabilityChanged();
    }
    std::optional<bool> Verdict;
    mutable int Asks = 0;
};

// A probe that counts its calls and can be held until the test lets it answer.
struct FakeProbe {
    std::atomic<int> Calls{0};
    std::atomic<bool> Answer{false};
    std::mutex Mutex;
    std::condition_variable Released;
    bool IsHeld = false;

    std::function<bool()> function() {
        return [this] {
            ++Calls;
            std::unique_lock Lock(Mutex);
            Released.wait(Lock, [this] { return !IsHeld; });
            return Answer.load();
        };
    }
    void hold() {
        std::lock_guard Lock(Mutex);
        IsHeld = true;
    }
    void release() {
        {
            std::lock_guard Lock(Mutex);
            IsHeld = false;
        }
        Released.notify_all();
    }
};

ConnectivityTimings fast_timings() {
    ConnectivityTimings Timings;
    Timings.RetryIntervalMs = 10;
    Timings.RetryCycleMs = 120;  // 12 waits: 13 probes per failed cycle
    Timings.MinRecheckIntervalMs = 10000;
    Timings.ClockIntervalMs = 5;  // 1000 clock ms every 5 ms
    Timings.ClockStepMs = 1000;
    return Timings;
}

class ConnectivityMonitorTest : public TempHomeTest {
protected:
    // A monitor with the fake probe and, when HasBackend, the fake system information.
    std::unique_ptr<ConnectivityMonitor> make_monitor(bool HasBackend, ConnectivityTimings Timings = fast_timings()) {
        ConnectivityOptions Options;
        Options.Timings = Timings;
        Options.Probe = _probe.function();
        Options.LoadSystemReachability = [this, HasBackend]() -> std::unique_ptr<SystemReachability> {
            if (!HasBackend) {
                return nullptr;
            }
            auto Made = std::make_unique<FakeReachability>();
            Made->Verdict = _initial_verdict;
            _system = Made.get();
            return Made;
        };
        auto Monitor = std::make_unique<ConnectivityMonitor>(nullptr, Options);
        QObject::connect(Monitor.get(), &ConnectivityMonitor::StateChanged,
                         [this](ConnectivityState State) { _emitted.append(State); });
        return Monitor;
    }

    void TearDown() override {
        _probe.release();
        TempHomeTest::TearDown();
    }

    FakeProbe _probe;
    std::optional<bool> _initial_verdict;
    FakeReachability* _system = nullptr;
    QList<ConnectivityState> _emitted;
};

}  // namespace

TEST_F(ConnectivityMonitorTest, SystemVerdictSendsNoRequest) {
    const struct {
        std::optional<bool> Verdict;
        ConnectivityState Expected;
    } Cases[] = {{true, ConnectivityState::CONNECTED}, {false, ConnectivityState::DISCONNECTED}};
    for (const auto& Case : Cases) {
        _emitted.clear();
        _initial_verdict = Case.Verdict;
        auto Monitor = make_monitor(true);
        EXPECT_EQ(Monitor->state(), ConnectivityState::TRYING);
        EXPECT_FALSE(Monitor->is_online());
        EXPECT_FALSE(Monitor->seconds_since_last_success().has_value());
        Monitor->start();
        Monitor->start();
        EXPECT_EQ(Monitor->state(), Case.Expected);
        EXPECT_EQ(_emitted, QList<ConnectivityState>{Case.Expected});
        EXPECT_EQ(Monitor->is_online(), Case.Expected == ConnectivityState::CONNECTED);
    }
    EXPECT_EQ(_probe.Calls.load(), 0);
}

TEST_F(ConnectivityMonitorTest, ProbesTheStandInWithoutBackend) {
    auto Service = std::make_unique<MakerServiceStub>();
    Service->point_at(temp_home());
    ConnectivityOptions Options;
    Options.Timings = fast_timings();
    Options.LoadSystemReachability = [] { return std::unique_ptr<SystemReachability>(); };
    ConnectivityMonitor Monitor(nullptr, Options);
    QList<ConnectivityState> Seen;
    QObject::connect(&Monitor, &ConnectivityMonitor::StateChanged,
                     [&](ConnectivityState State) { Seen.append(State); });
    Monitor.start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return Monitor.is_online(); }, 5000));
    EXPECT_EQ(Seen, QList<ConnectivityState>{ConnectivityState::CONNECTED});
    EXPECT_EQ(Service->count("HEAD", "/"), 1);
    EXPECT_EQ(Service->requests().last().Headers.value("user-agent"), "Tallowmere-Desktop");

    // The service goes away: a forced check runs a whole failed cycle.
    Service.reset();
    Monitor.request_check(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Monitor.state() == ConnectivityState::DISCONNECTED; }, 10000));

    // It comes back: the next forced check finds it.
    Service = std::make_unique<MakerServiceStub>();
    Service->point_at(temp_home());
    Monitor.request_check(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Monitor.is_online(); }, 5000));
    EXPECT_EQ(Seen, (QList<ConnectivityState>{ConnectivityState::CONNECTED, ConnectivityState::TRYING,
                                              ConnectivityState::DISCONNECTED, ConnectivityState::TRYING,
                                              ConnectivityState::CONNECTED}));
    Monitor.stop();
}

TEST_F(ConnectivityMonitorTest, FailedCycleEndsDisconnectedAndStaysQuiet) {
    auto Monitor = make_monitor(false);
    Monitor->start();
    EXPECT_EQ(Monitor->state(), ConnectivityState::TRYING);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Monitor->state() == ConnectivityState::DISCONNECTED; }, 5000));
    EXPECT_EQ(_probe.Calls.load(), 13);
    EXPECT_EQ(_emitted, QList<ConnectivityState>{ConnectivityState::DISCONNECTED});
    QTest::qWait(100);
    EXPECT_EQ(_probe.Calls.load(), 13);

    // A forced check starts a new cycle, which a success ends at once.
    _probe.Answer = true;
    Monitor->request_check(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Monitor->is_online(); }, 5000));
    EXPECT_EQ(_emitted, (QList<ConnectivityState>{ConnectivityState::DISCONNECTED, ConnectivityState::TRYING,
                                                  ConnectivityState::CONNECTED}));
    EXPECT_EQ(_probe.Calls.load(), 14);
}

TEST_F(ConnectivityMonitorTest, RequestCheckRules) {
    _initial_verdict = true;
    auto Monitor = make_monitor(true);
    // Not started: it starts the monitor.
    Monitor->request_check();
    EXPECT_TRUE(Monitor->is_started());
    EXPECT_TRUE(Monitor->is_online());
    const int AfterStart = _system->Asks;

    // Within the floor since the clock's start: only a forced check evaluates.
    if (Monitor->clock_ms() < 10000) {
        Monitor->request_check();
        EXPECT_EQ(_system->Asks, AfterStart);
    }
    Monitor->request_check(true);
    EXPECT_EQ(_system->Asks, AfterStart + 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Monitor->clock_ms() >= 10000; }, 5000));
    Monitor->request_check();
    EXPECT_EQ(_system->Asks, AfterStart + 2);
    EXPECT_EQ(_probe.Calls.load(), 0);

    // While trying, nothing happens, forced or not; the probe is not doubled.
    _probe.hold();
    _system->Verdict.reset();
    Monitor->request_check(true);
    EXPECT_EQ(Monitor->state(), ConnectivityState::TRYING);
    EXPECT_TRUE(QTest::qWaitFor([&] { return _probe.Calls.load() == 1; }, 5000));
    const int WhileTrying = _system->Asks;
    Monitor->request_check(true);
    Monitor->request_check();
    EXPECT_EQ(_system->Asks, WhileTrying);
    _probe.Answer = true;
    _probe.release();
    EXPECT_TRUE(QTest::qWaitFor([&] { return Monitor->is_online(); }, 5000));
    EXPECT_EQ(_probe.Calls.load(), 1);
}

TEST_F(ConnectivityMonitorTest, SystemChangeDuringProbeWins) {
    auto Monitor = make_monitor(true);  // the system has no opinion at first
    _probe.hold();
    Monitor->start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return _probe.Calls.load() == 1; }, 5000));

    // Still no opinion: a fresh cycle, the probe in flight is not doubled.
    _system->change(std::nullopt);
    EXPECT_EQ(Monitor->state(), ConnectivityState::TRYING);
    QTest::qWait(30);
    EXPECT_EQ(_probe.Calls.load(), 1);

    // The system's verdict stands against the later probe result.
    _system->change(true);
    EXPECT_EQ(Monitor->state(), ConnectivityState::CONNECTED);
    _probe.Answer = false;
    _probe.release();
    QTest::qWait(100);
    EXPECT_EQ(Monitor->state(), ConnectivityState::CONNECTED);
    EXPECT_EQ(_probe.Calls.load(), 1);

    _system->change(false);
    EXPECT_EQ(Monitor->state(), ConnectivityState::DISCONNECTED);
    EXPECT_EQ(_emitted, (QList<ConnectivityState>{ConnectivityState::CONNECTED, ConnectivityState::DISCONNECTED}));
}

TEST_F(ConnectivityMonitorTest, SecondsSinceLastSuccessFollowTheClock) {
    _initial_verdict = true;
    auto Monitor = make_monitor(true);
    Monitor->start();
    EXPECT_EQ(Monitor->seconds_since_last_success(), std::optional<qint64>(0));
    EXPECT_TRUE(QTest::qWaitFor([&] { return Monitor->clock_ms() >= 3000; }, 5000));
    Monitor->stop();
    EXPECT_EQ(Monitor->seconds_since_last_success(), std::optional<qint64>(Monitor->clock_ms() / 1000));
    // A stopped monitor's clock stands still.
    const qint64 Stopped = Monitor->clock_ms();
    QTest::qWait(30);
    EXPECT_EQ(Monitor->clock_ms(), Stopped);
}

TEST_F(ConnectivityMonitorTest, StopAndTeardownNeverDestroyARunningProbe) {
    auto Monitor = make_monitor(false);
    _probe.hold();
    Monitor->start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return _probe.Calls.load() == 1; }, 5000));
    QElapsedTimer Clock;
    Clock.start();
    // The hanging probe is not waited for.
    Monitor->stop();
    EXPECT_LT(Clock.elapsed(), 2000);

    // The hanging probe's later answer does not move a stopped monitor; destroying the
    // monitor meanwhile must not abort the process.
    Monitor.reset();
    _probe.Answer = true;
    _probe.release();
    QTest::qWait(100);
    EXPECT_EQ(_probe.Calls.load(), 1);
}

TEST_F(ConnectivityMonitorTest, StoppedMonitorIgnoresAProbeAnswerAlreadyQueued) {
    auto Monitor = make_monitor(false);
    _probe.hold();
    Monitor->start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return _probe.Calls.load() == 1; }, 5000));
    ASSERT_EQ(Monitor->state(), ConnectivityState::TRYING);
    QList<ConnectivityState> Changes;
    QObject::connect(Monitor.get(), &ConnectivityMonitor::StateChanged,
                     [&Changes](ConnectivityState NewState) { Changes.append(NewState); });

    _probe.Answer = true;
    _probe.release();
    // The answer may be on its way here already; stop() drops it.
    Monitor->stop();
    QTest::qWait(100);
    EXPECT_EQ(Monitor->state(), ConnectivityState::TRYING);
    EXPECT_TRUE(Changes.isEmpty());
    EXPECT_FALSE(Monitor->seconds_since_last_success().has_value());
}

TEST_F(ConnectivityMonitorTest, HeadProbeCountsAnyHttpReply) {
    MakerServiceStub Service;
    MakerServiceStub Far("127.0.0.2");  // another computer to the probe, yet on this machine
    MakerServiceStub::Reply Slow = MakerServiceStub::json(200, QByteArray());
    Slow.DelayMs = 3000;
    // A port that no server listens on, held so that no other test's server takes it meanwhile.
    const HeldPort Closed;
    const QString ClosedBase = QStringLiteral("http://127.0.0.1:%1").arg(Closed.port());
    // Every reply but the slow one comes at once: a loaded machine gets ten seconds for it.
    const double AtOnce = 10.0;
    const struct {
        const char* Name;
        std::optional<MakerServiceStub::Reply> Reply;
        QString Base;
        double TimeoutSeconds;
        bool IsReachable;
    } Cases[] = {
        {"ok", std::nullopt, Service.base_url(), AtOnce, true},
        {"not found", MakerServiceStub::json(404, ""), Service.base_url() + "/", AtOnce, true},
        {"method not allowed", MakerServiceStub::json(405, ""), Service.base_url(), AtOnce, true},
        {"server error", MakerServiceStub::json(500, ""), Service.base_url(), AtOnce, true},
        {"redirect to plain http", MakerServiceStub::redirect(302, (Far.base_url() + "/").toUtf8()), Service.base_url(),
         AtOnce, true},
        {"time-out", Slow, Service.base_url(), 1.0, false},
        {"refused", std::nullopt, ClosedBase, AtOnce, false},
        {"no scheme", std::nullopt, QStringLiteral("127.0.0.1:%1").arg(Service.port()), AtOnce, false},
    };
    for (const auto& Case : Cases) {
        if (Case.Reply) {
            Service.set_reply("HEAD", "/", *Case.Reply);
        } else {
            Service.clear_reply("HEAD", "/");
        }
        temp_home().set_env("TALLOWMERE_SERVICE_BASE_URL", Case.Base.toUtf8());
        EXPECT_EQ(head_reachable(Case.TimeoutSeconds), Case.IsReachable) << Case.Name;
    }
    EXPECT_TRUE(Far.requests().isEmpty());  // the redirect was not followed
}
