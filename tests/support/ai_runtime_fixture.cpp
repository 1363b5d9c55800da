/*
 * Builds a private computer for the AI runtime out of environment variables and replaceable host
 * probes. The setters store a value and install the whole probe set again, since the probes answer
 * from copies taken at that moment. The fake program leaves its traces as files in the record
 * folder, and the readers below parse those files on each call. Waiting is done by polling while
 * events are run, so work that reports back through the event loop can finish.
 */
#include "tests/support/ai_runtime_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <csignal>

#include "platform/ai/ollama_server_process.h"
#include "platform/config.h"
#include "tests/support/model_server_stub.h"

// Both are defined here because the header only declares HeldPort, and destroying the vector of
// unique_ptr needs the complete type.
AiRuntimeTest::AiRuntimeTest() = default;
AiRuntimeTest::~AiRuntimeTest() = default;

void AiRuntimeTest::SetUp() {
    TempHomeTest::SetUp();
    // The first match on PATH wins, so the fake hides an installed program of the same name, while
    // the rest of PATH still serves other programs.
    temp_home().set_env("PATH", QByteArray(FAKE_OLLAMA_DIR) + ':' + qgetenv("PATH"));
    QDir().mkpath(record_dir());
    temp_home().set_env("FAKE_OLLAMA_RECORD_DIR", record_dir().toUtf8());
    temp_home().set_env("OLLAMA_HOST", std::nullopt);
    // The computer's shared temporary folder, where the copies on one address meet, is this
    // test's own.
    QDir().mkpath(home() + QStringLiteral("/tmp"));
    temp_home().set_env("TMPDIR", (home() + QStringLiteral("/tmp")).toUtf8());
    apply_probes();
}

void AiRuntimeTest::TearDown() {
    set_host_probes_for_tests({});
    TempHomeTest::TearDown();
    // The ports stay held until the base class has finished its own teardown.
    _held_ports.clear();
}

void AiRuntimeTest::use_server(const ModelServerStub& Server) {
    temp_home().set_env("OLLAMA_HOST", Server.host_value());
}

quint16 AiRuntimeTest::use_free_port() {
    // A second call adds another port and moves OLLAMA_HOST to it; the earlier one stays held
    // until teardown.
    _held_ports.push_back(std::make_unique<HeldPort>());
    temp_home().set_env("OLLAMA_HOST", _held_ports.back()->host_value());
    return _held_ports.back()->port();
}

void AiRuntimeTest::remove_ollama_from_path() {
    // The whole PATH is replaced, so an installed copy is not found either, nor is any other
    // program looked up through it.
    temp_home().set_env("PATH", "/nonexistent-folder");
}

void AiRuntimeTest::set_free_ram_mb(std::optional<qint64> Mb) {
    _free_ram_mb = Mb;
    apply_probes();
}

void AiRuntimeTest::set_total_ram_mb(std::optional<qint64> Mb) {
    _total_ram_mb = Mb;
    apply_probes();
}

void AiRuntimeTest::set_free_disk_bytes(std::optional<qint64> Bytes) {
    _free_disk_bytes = Bytes;
    apply_probes();
}

void AiRuntimeTest::set_unreachable_hosts(const QMap<QString, QString>& ReasonByUrl) {
    _unreachable = ReasonByUrl;
    apply_probes();
}

void AiRuntimeTest::apply_probes() {
    HostProbes Probes;
    Probes.AvailableRamMb = [Mb = _free_ram_mb] { return Mb; };
    Probes.TotalRamMb = [Mb = _total_ram_mb] { return Mb; };
    Probes.FreeDiskBytes = [Bytes = _free_disk_bytes](const QString&) { return Bytes; };
    // The mutex and the list are shared pointers: a probe still held by a worker keeps them alive
    // after the fixture, and installing new probes keeps the addresses recorded so far.
    Probes.ProbeHost = [Reasons = _unreachable, Mutex = _probed_mutex, List = _probed](const QString& Url, int) {
        {
            std::lock_guard Lock(*Mutex);
            List->append(Url);
        }
        return Reasons.contains(Url) ? HostProbeResult{false, Reasons.value(Url)} : HostProbeResult{true, QString()};
    };
    set_host_probes_for_tests(Probes);
}

QString AiRuntimeTest::record_dir() const {
    return home() + QStringLiteral("/fake_ollama_record");
}

QStringList AiRuntimeTest::ai_log_codes() const {
    QFile File(ai_log_file());
    if (!File.open(QIODevice::ReadOnly)) {
        return {};
    }
    QStringList Codes;
    for (const QString& Line : QString::fromUtf8(File.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // Keeps what follows the first "] ": "[10:00] TIMEOUT" gives "TIMEOUT". A line without
        // that mark gives an empty entry, so the list still has one entry per line.
        Codes.append(Line.section(QStringLiteral("] "), 1));
    }
    return Codes;
}

QStringList AiRuntimeTest::rm_calls() const {
    QFile File(record_dir() + QStringLiteral("/rm.log"));
    if (!File.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(File.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

int AiRuntimeTest::serve_count() const {
    QFile File(record_dir() + QStringLiteral("/serve.log"));
    // Counts line ends, so "a\nb\n" gives 2 and a last line not yet ended is left out. A file that
    // cannot be opened counts as 0.
    return File.open(QIODevice::ReadOnly) ? static_cast<int>(File.readAll().count('\n')) : 0;
}

QStringList AiRuntimeTest::probed_hosts() const {
    // Probes may append from a worker thread, so the list is copied under the same mutex they
    // take.
    std::lock_guard Lock(*_probed_mutex);
    return *_probed;
}

std::optional<qint64> AiRuntimeTest::recorded_pid(const QString& Name) const {
    return read_pid_file(record_dir() + QLatin1Char('/') + Name);
}

bool is_process_gone(qint64 Pid) {
    return !OllamaServerProcess::is_pid_alive(Pid);
}

bool wait_until(const std::function<bool()>& Predicate, int TimeoutMs) {
    QElapsedTimer Timer;
    Timer.start();
    // The predicate is tested before the clock, so a condition that already holds succeeds even
    // with a timeout of 0.
    while (!Predicate()) {
        if (Timer.elapsed() > TimeoutMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Outside a running event loop, objects given to deleteLater go only when asked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(10);
    }
    return true;
}

void switch_ai_drafting(bool IsOn) {
    // The saved settings are loaded first, so that saving changes the switch and keeps the others.
    AppConfig Config = AppConfig::load();
    Config.use_slm = IsOn;
    Config.save();
}
