#include "services/local/connectivity_monitor.h"

#include <QNetworkInformation>

#include "platform/secure_http.h"
#include "services/local/auth_api_client.h"

namespace {

class QtSystemReachability : public SystemReachability {
public:
    explicit QtSystemReachability(QNetworkInformation* Backend) : _information(Backend) {
        connect(Backend, &QNetworkInformation::reachabilityChanged, this,
                [this](QNetworkInformation::Reachability) { emit ReachabilityChanged(); });
    }

    std::optional<bool> is_reachable() const override {
        if (_information.isNull()) {
            return std::nullopt;
        }
        switch (_information->reachability()) {
            case QNetworkInformation::Reachability::Online:
                return true;
            case QNetworkInformation::Reachability::Disconnected:
            case QNetworkInformation::Reachability::Local:
            case QNetworkInformation::Reachability::Site:
                return false;
            case QNetworkInformation::Reachability::Unknown:
                break;
        }
        return std::nullopt;
    }

private:
    // Owned by Qt, not by us.
    QPointer<QNetworkInformation> _information;
};

}  // namespace

QString connectivity_state_text(ConnectivityState State) {
    switch (State) {
        case ConnectivityState::CONNECTED:
            return QStringLiteral("connected");
        case ConnectivityState::DISCONNECTED:
            return QStringLiteral("disconnected");
        case ConnectivityState::TRYING:
            break;
    }
    return QStringLiteral("trying");
}

bool head_reachable(double TimeoutSeconds) {
    try {
        HttpRequest Request;
        Request.Url = service_base_url() + QStringLiteral("/");
        Request.Method = "HEAD";
        Request.Headers = {{"User-Agent", SERVICE_USER_AGENT}};
        Request.MaxBodyBytes = 0;
        urlopen(Request, TimeoutSeconds);
        return true;
    } catch (const NetworkError& Error) {
        // Any HTTP reply proves that a request went out and an answer came back, a
        // redirect that the opener will not follow included.
        return Error.kind() == NetworkErrorKind::HttpStatus || Error.kind() == NetworkErrorKind::InsecureRedirect;
    } catch (...) {
        return false;
    }
}

std::unique_ptr<SystemReachability> load_system_reachability() {
    try {
        if (!QNetworkInformation::loadDefaultBackend()) {
            return nullptr;
        }
        QNetworkInformation* Information = QNetworkInformation::instance();
        if (Information == nullptr) {
            return nullptr;
        }
        return std::make_unique<QtSystemReachability>(Information);
    } catch (...) {
        return nullptr;
    }
}

ConnectivityMonitor::ConnectivityMonitor(QObject* Parent, ConnectivityOptions MonitorOptions)
    : QObject(Parent), _options(std::move(MonitorOptions)) {
    if (!_options.Probe) {
        _options.Probe = [] { return head_reachable(); };
    }
    if (!_options.LoadSystemReachability) {
        _options.LoadSystemReachability = &load_system_reachability;
    }
    _retry_timer.setSingleShot(true);
    connect(&_retry_timer, &QTimer::timeout, this, [this] { _run_probe(); });
    _clock.setInterval(_options.Timings.ClockIntervalMs);
    connect(&_clock, &QTimer::timeout, this, [this] { _on_clock_tick(); });
}

ConnectivityMonitor::~ConnectivityMonitor() {
    _retry_timer.stop();
    _clock.stop();
    _release_probe();
}

ConnectivityMonitor* ConnectivityMonitor::instance() {
    // Kept for the life of the process and never deleted, so no probe outlives its owner.
    static ConnectivityMonitor* Shared = new ConnectivityMonitor(nullptr);
    return Shared;
}

void ConnectivityMonitor::start() {
    if (_is_started) {
        return;
    }
    _is_started = true;
    _clock.start();
    _load_network_information();
    _evaluate();
}

void ConnectivityMonitor::stop() {
    _is_started = false;
    _retry_timer.stop();
    _clock.stop();
    _release_probe();
}

void ConnectivityMonitor::_release_probe() {
    // A probe still out is not waited for: its answer is dropped and its thread ends in the
    // thread keeper.
    _probe.Cancel.cancel();
    _probe = BackgroundRun{};
    _is_probing = false;
}

std::optional<qint64> ConnectivityMonitor::seconds_since_last_success() const {
    if (!_last_successful_check_ms.has_value()) {
        return std::nullopt;
    }
    return std::max<qint64>(0, (_clock_ms - *_last_successful_check_ms) / 1000);
}

void ConnectivityMonitor::request_check(bool IsForced) {
    if (!_is_started) {
        start();
        return;
    }
    if (_state == ConnectivityState::TRYING) {
        return;
    }
    if (!IsForced && _clock_ms - _last_probe_started_ms < _options.Timings.MinRecheckIntervalMs) {
        return;
    }
    _evaluate();
}

void ConnectivityMonitor::_load_network_information() {
    if (_is_backend_loaded) {
        return;
    }
    _is_backend_loaded = true;
    _network_information = _options.LoadSystemReachability();
    if (_network_information) {
        connect(_network_information.get(), &SystemReachability::ReachabilityChanged, this,
                [this] { _on_reachability_changed(); });
    }
}

void ConnectivityMonitor::_on_reachability_changed() {
    if (!_is_started) {
        return;
    }
    _retry_timer.stop();
    _evaluate();
}

std::optional<bool> ConnectivityMonitor::_is_reachable_according_to_os() const {
    if (!_network_information) {
        return std::nullopt;
    }
    try {
        return _network_information->is_reachable();
    } catch (...) {
        return std::nullopt;
    }
}

void ConnectivityMonitor::_evaluate() {
    const std::optional<bool> Verdict = _is_reachable_according_to_os();
    if (!Verdict.has_value()) {
        _begin_probe_cycle();
        return;
    }
    _retry_timer.stop();
    if (*Verdict) {
        _last_successful_check_ms = _clock_ms;
        _set_state(ConnectivityState::CONNECTED);
    } else {
        _set_state(ConnectivityState::DISCONNECTED);
    }
}

void ConnectivityMonitor::_begin_probe_cycle() {
    _cycle_elapsed_ms = 0;
    _set_state(ConnectivityState::TRYING);
    _run_probe();
}

void ConnectivityMonitor::_run_probe() {
    if (_is_probing) {
        return;  // never two probes at once; the running one's answer serves
    }
    _last_probe_started_ms = _clock_ms;
    _is_probing = true;
    _probe = run_in_background(this, _options.Probe, [this](std::optional<bool> IsReachable) {
        _is_probing = false;
        _on_probe_result(IsReachable.value_or(false));
    });
}

void ConnectivityMonitor::_on_probe_result(bool IsReachable) {
    if (!_is_started || _state != ConnectivityState::TRYING) {
        return;
    }
    if (IsReachable) {
        _retry_timer.stop();
        _last_successful_check_ms = _clock_ms;
        _set_state(ConnectivityState::CONNECTED);
        return;
    }
    if (_cycle_elapsed_ms >= _options.Timings.RetryCycleMs) {
        _retry_timer.stop();
        _set_state(ConnectivityState::DISCONNECTED);
        return;
    }
    _cycle_elapsed_ms += _options.Timings.RetryIntervalMs;
    _retry_timer.start(_options.Timings.RetryIntervalMs);
}

void ConnectivityMonitor::_on_clock_tick() {
    _clock_ms += _options.Timings.ClockStepMs;
}

void ConnectivityMonitor::_set_state(ConnectivityState NewState) {
    if (NewState == _state) {
        return;
    }
    _state = NewState;
    emit StateChanged(NewState);
}
