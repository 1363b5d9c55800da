#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/ai/ai_model_manager.h"
#include "tests/support/temp_home.h"

class HeldPort;
class ModelServerStub;

// A temporary home for the local AI runtime: the fake "ollama" first on PATH (recording
// into record_dir()), and the memory, disk and host probes answering as a healthy, online
// computer (16384 MB installed, 8000 MB free, 10 GB of disk, every host reachable) until
// a test says otherwise. Nothing reaches the network.
class AiRuntimeTest : public TempHomeTest {
public:
    AiRuntimeTest();
    ~AiRuntimeTest() override;

protected:
    void SetUp() override;
    void TearDown() override;

public:
    // Points OLLAMA_HOST at a stand-in running in this process (the user's own server).
    void use_server(const ModelServerStub& Server);
    // Points OLLAMA_HOST at a port held for the test where nothing answers (a call there is
    // refused) until "ollama serve" starts the stand-in there. Returns the port.
    quint16 use_free_port();
    // PATH without the fake program.
    void remove_ollama_from_path();

    void set_free_ram_mb(std::optional<qint64> Mb);
    void set_total_ram_mb(std::optional<qint64> Mb);
    void set_free_disk_bytes(std::optional<qint64> Bytes);
    // Reasons of failed host probes by address; an address not named is reachable.
    void set_unreachable_hosts(const QMap<QString, QString>& ReasonByUrl);

    QString record_dir() const;
    QStringList ai_log_codes() const;                               // the codes of logs/ai_errors.log, without times
    QStringList rm_calls() const;                                   // lines of the fake's rm.log
    int serve_count() const;                                        // how many "ollama serve" were started
    QStringList probed_hosts() const;                               // addresses given to the host probe, in order
    std::optional<qint64> recorded_pid(const QString& Name) const;  // serve.pid, child.pid

private:
    void apply_probes();

    std::optional<qint64> _free_ram_mb = 8000;
    std::optional<qint64> _total_ram_mb = 16384;
    std::optional<qint64> _free_disk_bytes = qint64(10) * 1024 * 1024 * 1024;
    QMap<QString, QString> _unreachable;
    std::vector<std::unique_ptr<HeldPort>> _held_ports;
    std::shared_ptr<std::mutex> _probed_mutex = std::make_shared<std::mutex>();
    std::shared_ptr<QStringList> _probed = std::make_shared<QStringList>();
};

// Whether a process is gone (or only waits to be collected).
bool is_process_gone(qint64 Pid);
// Waits until Predicate holds, running the event loop; false after TimeoutMs.
bool wait_until(const std::function<bool()>& Predicate, int TimeoutMs);
// The writer's switch in Settings → AI ("Enable AI-assisted writing"), saved as Settings saves
// it: an open maker follows it at once.
void switch_ai_drafting(bool IsOn);
