#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

#include "platform/background.h"

// Whether the internet can be reached, judged once for the whole program.
enum class ConnectivityState { CONNECTED, DISCONNECTED, TRYING };
// "connected", "disconnected", "trying"
QString connectivity_state_text(ConnectivityState State);

// HEAD request to the service base URL followed by "/": any HTTP reply (error statuses and
// redirects the opener refuses to follow included) is true, every transport failure false. Blocks up to TimeoutSeconds
// per network step; never throws. Only the probe worker calls it.
bool head_reachable(double TimeoutSeconds = 3.0);

// What the operating system says about reachability. The default one wraps Qt's
// QNetworkInformation; tests give their own.
class SystemReachability : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // True: a way out; false: none (disconnected, local or site only); nothing: no opinion.
    virtual std::optional<bool> is_reachable() const = 0;

signals:
    void ReachabilityChanged();
};

// Loads the platform's default QNetworkInformation backend; nothing when there is none.
std::unique_ptr<SystemReachability> load_system_reachability();

// Wait between two probes of a retry cycle, and the step each wait adds to the cycle.
inline constexpr int RETRY_INTERVAL_MS = 5000;
// A failed probe ends the cycle as disconnected once the waits have reached this.
inline constexpr int RETRY_CYCLE_MS = 60000;
// Floor between the start of the latest probe and an unforced request_check that acts.
inline constexpr int MIN_RECHECK_INTERVAL_MS = 10000;

// Timings of the monitor in milliseconds. The clock adds ClockStepMs to its reading every
// ClockIntervalMs, so tests can run it faster than real time.
struct ConnectivityTimings {
    int RetryIntervalMs = RETRY_INTERVAL_MS;
    int RetryCycleMs = RETRY_CYCLE_MS;
    int MinRecheckIntervalMs = MIN_RECHECK_INTERVAL_MS;
    int ClockIntervalMs = 1000;
    int ClockStepMs = 1000;
};

struct ConnectivityOptions {
    ConnectivityTimings Timings;
    // The probe run on the worker; head_reachable when empty.
    std::function<bool()> Probe;
    // The system's reachability; load_system_reachability when empty.
    std::function<std::unique_ptr<SystemReachability>()> LoadSystemReachability;
};

// The process-wide judge of the online state. Believes the operating system whenever it
// has an opinion; otherwise sends a HEAD probe on a worker thread and retries failed ones
// in a bounded cycle. Checks only on start(), on the system's change notification and on
// request_check(). Lives on the GUI thread; every public operation is called there.
// A running probe thread is never destroyed: stop() and the destructor wait for it a
// bounded time and then hand it over to delete itself when it ends.
class ConnectivityMonitor : public QObject {
    Q_OBJECT
public:
    explicit ConnectivityMonitor(QObject* Parent = nullptr, ConnectivityOptions Options = {});
    ~ConnectivityMonitor() override;

    // The shared monitor, made without a parent at the first call, kept for the process.
    static ConnectivityMonitor* instance();

    void start();
    // Stops the clock and the retries and drops a running probe without waiting for it.
    // A stopped monitor ignores system notifications and probe results that arrive later.
    void stop();
    ConnectivityState state() const { return _state; }
    bool is_online() const { return _state == ConnectivityState::CONNECTED; }
    // Nothing before the first confirmed connection; whole seconds since the latest one.
    std::optional<qint64> seconds_since_last_success() const;
    // Call before an action that needs the network; cheap, never a poll.
    void request_check(bool IsForced = false);

    bool is_started() const { return _is_started; }
    qint64 clock_ms() const { return _clock_ms; }

signals:
    void StateChanged(ConnectivityState NewState);

private:
    void _load_network_information();
    void _on_reachability_changed();
    std::optional<bool> _is_reachable_according_to_os() const;
    void _evaluate();
    void _begin_probe_cycle();
    void _run_probe();
    void _on_probe_result(bool IsReachable);
    void _on_clock_tick();
    void _set_state(ConnectivityState NewState);
    void _release_probe();

    ConnectivityOptions _options;
    ConnectivityState _state = ConnectivityState::TRYING;
    std::unique_ptr<SystemReachability> _network_information;
    bool _is_backend_loaded = false;
    BackgroundRun _probe;
    bool _is_probing = false;
    qint64 _cycle_elapsed_ms = 0;
    qint64 _last_probe_started_ms = 0;
    std::optional<qint64> _last_successful_check_ms;
    bool _is_started = false;
    QTimer _retry_timer;
    QTimer _clock;
    qint64 _clock_ms = 0;
};
