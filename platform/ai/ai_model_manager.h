#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/ai/ollama_server_process.h"

class JsonValue;
class NetworkError;

// The local AI runtime: its fixed settings, states and diagnoses, the AI error log, the
// model tiers and their choice by memory, the host probes, the model download worker and
// AiModelManager, the one owner of the local model server and its model for the run.
// MB means 1,048,576 bytes throughout; a conversion to MB drops the remainder.

// ---- Settings ----------------------------------------------------------------------

inline constexpr int SERVER_START_TIMEOUT_S = 10;
inline constexpr double SERVER_POLL_INTERVAL_S = 0.5;
inline constexpr double SERVER_PROBE_TIMEOUT_S = 2.0;
inline constexpr double TAGS_TIMEOUT_S = 5.0;
inline constexpr double UNLOAD_TIMEOUT_S = 2.0;
inline constexpr int DOWNLOAD_STOP_WAIT_MS = 2000;
// The longest the quit hook holds the GUI thread; the rest of the release goes on beside it.
inline constexpr int QUIT_WAIT_MS = 1000;
// A download whose bytes and phase stay unchanged this long has stalled and fails.
inline constexpr double DOWNLOAD_STALL_TIMEOUT_S = 120.0;
inline constexpr double REMOVE_TIMEOUT_S = 15.0;
inline constexpr qint64 LOW_MEMORY_FLOOR_MB = 2200;
inline constexpr qint64 MIN_FREE_DISK_MB = 1500;
inline constexpr qint64 REDUCED_CTX_CEILING_MB = 3500;
inline constexpr int INTERNET_CHECK_TIMEOUT_S = 4;
// The model registry, probed before the one-time download is offered.
inline constexpr const char* INTERNET_CHECK_HOST = "https://registry.ollama.ai";
// A general site that answers whenever the internet works; probed only after the
// registry probe failed, to tell an offline computer from a blocked registry.
inline constexpr const char* CONNECTIVITY_CHECK_HOST = "https://www.cloudflare.com";
// The model server's download page.
inline constexpr const char* OLLAMA_INSTALL_URL = "https://ollama.com/download";
// Codes of the two certificate diagnoses, in this order.
const QStringList& CERTIFICATE_DIAGNOSIS_CODES();
// Appended to the next step of a certificate diagnosis when the download may be tried.
inline constexpr const char* STILL_WORTH_TRYING =
    " The download itself is made by Ollama, which checks certificates its own way, so it is "
    "worth pressing Download once regardless.";

// <data folder>/ai_model: the model server's model store. Composed, never created here.
QString model_data_dir();
// <data folder>/ai_model/server.pid
QString server_pid_file();
// <data folder>/logs/ai_errors.log
QString ai_log_file();
// The model server's base address (see ollama_host()).
QString ollama_base_url();

// ---- States, diagnoses and the error log ---------------------------------------------

enum class AiModelState {
    NOT_CHECKED,
    OLLAMA_NOT_INSTALLED,
    UNAVAILABLE,
    LOW_MEMORY,
    DOWNLOAD_AVAILABLE,
    NEEDS_INTERNET_FOR_FIRST_DOWNLOAD,
    INSUFFICIENT_DISK,
    DOWNLOADING,
    READY,
};

// The fixed lower-case text value ("ready", "low_memory", ...).
QString state_text(AiModelState State);

// Why the runtime is not ready, in words a user can act on. Empty Code: no problem.
struct AiDiagnosis {
    QString Code;
    QString Headline;
    QString Detail;
    QStringList Causes;
    QString NextStep;

    bool IsProblem() const { return !Code.isEmpty(); }
    // One block of plain text to copy into a message to support, ending with the code.
    QString as_text() const;
    bool operator==(const AiDiagnosis&) const = default;
};

// Appends "[YYYY-MM-DD HH:MM:SS] <code>" to logs/ai_errors.log, creating the folder each
// time. Control characters in the code become blanks, so one entry is always one line.
// Never fails its caller; safe on any thread.
void log_ai_error(const QString& ErrorCode);
// The size past which the log is kept as ai_log_file() + ".1" (replacing the one before)
// and begun afresh.
inline constexpr qint64 MAX_AI_LOG_BYTES = 512 * 1024;

// ---- Model tiers -------------------------------------------------------------------

struct ModelProfile {
    QString Tag;
    QString Label;
    int DownloadMb = 0;
    int ResidentMb = 0;
    double SpeedFactor = 1.0;
    int FreeRamFloorMb = 0;
    QString PublicName;
    bool operator==(const ModelProfile&) const = default;
};

inline constexpr const char* MODEL_TAG_SMALL = "qwen2.5:0.5b";
inline constexpr const char* MODEL_TAG_LARGE = "qwen2.5:1.5b";
inline constexpr qint64 LARGE_MODEL_MIN_TOTAL_RAM_MB = 6144;
inline constexpr const char* MODEL_CHOICE_AUTO = "auto";
inline constexpr const char* MODEL_CHOICE_LARGE = "1.5b";
inline constexpr const char* MODEL_CHOICE_SMALL = "0.5b";
inline constexpr const char* AI_ASSISTANT_PUBLIC_NAME = "Tallowmere Quillet";

// The two tiers, small first.
const QList<ModelProfile>& MODEL_PROFILES();
bool is_known_model_tag(const QString& Tag);
// "auto", "1.5b", "0.5b".
const QStringList& MODEL_CHOICES();
// The tier this computer uses, fixed at the first call of the run.
QString MODEL_TAG();
QString MODEL_PUBLIC_NAME();

struct RamProfile {
    int NumCtx = 1024;
    bool UnloadImmediatelyAfterBatch = true;
    bool operator==(const RamProfile&) const = default;
};

// (floor of installed memory in MB, parallel slots), largest floor first.
const QList<QPair<qint64, int>>& PARALLEL_SLOTS_BY_TOTAL_RAM_MB();

bool can_run_large_model(std::optional<qint64> TotalRamMb);
QString resolve_model_tag(const QString& Choice, std::optional<qint64> TotalRamMb);
QString configured_model_choice();
ModelProfile model_profile(const QString& Tag);
QString public_model_name(const QString& Tag);
// Replaces model tags by their public names and every other name of the model family by
// the assistant's brand name.
QString hide_vendor_names(const QString& Text);
RamProfile ram_profile_for(std::optional<qint64> AvailableMb);
int parallel_slots(std::optional<qint64> TotalRamMb, std::optional<qint64> AvailableMb);

// ---- Host probes -------------------------------------------------------------------

struct HostProbeResult {
    bool Reachable = false;
    QString Reason;  // "", "http_<status>", "timeout", "dns", "tls", "refused", "unreachable", "network"
    bool operator==(const HostProbeResult&) const = default;
};

// The figures and probes that decide about the model, through one replaceable set.
struct HostProbes {
    std::function<std::optional<qint64>()> AvailableRamMb;
    std::function<std::optional<qint64>()> TotalRamMb;
    // Free bytes of the disk holding an existing folder; nothing when unreadable.
    std::function<std::optional<qint64>(const QString& Folder)> FreeDiskBytes;
    std::function<HostProbeResult(const QString& Url, int TimeoutSeconds)> ProbeHost;
};

// The measurements of this machine.
HostProbes real_host_probes();
// Test seam: members left empty keep the real measurement.
void set_host_probes_for_tests(const HostProbes& Probes);

// The reason word of a failed exchange.
QString probe_reason(const NetworkError& Error);

bool is_server_responding();
// The same probe, ended early (within about a second) once *AbortFlag turns true.
bool is_server_responding_abortable(const std::atomic<bool>* AbortFlag);
bool is_internet_reachable();
HostProbeResult probe_host(const QString& Url, int TimeoutSeconds = INTERNET_CHECK_TIMEOUT_S);
std::optional<qint64> free_disk_mb();
bool has_sufficient_disk(qint64 MinimumMb = MIN_FREE_DISK_MB);
std::optional<qint64> available_ram_mb();
std::optional<qint64> total_ram_mb();

// The measures behind the memory probes, from the text of their sources.
std::optional<qint64> meminfo_field_mb(const QString& Meminfo, const QString& Field);
std::optional<qint64> available_ram_mb_from_vm_stat(const QString& Output);
std::optional<qint64> available_ram_mb_from_wmic(const QString& Output);

// ---- Model download worker ---------------------------------------------------------

// Pulls one model through the model server's streamed pull on its own thread, with one
// overall progress figure: the bytes done over the bytes of every layer announced so far,
// never lower than a figure already shown. A cancel ends it within about a second, also
// while it waits for the next line; a pull that makes no progress for StallTimeoutSeconds
// (no new bytes, no new phase, or no line at all) fails with words saying so.
class ModelDownloadWorker : public QThread {
    Q_OBJECT
public:
    explicit ModelDownloadWorker(const QString& ModelTag, QObject* Parent = nullptr,
                                 double StallTimeoutSeconds = DOWNLOAD_STALL_TIMEOUT_S);
    void cancel();
    QString model_tag() const { return _model_tag_to_pull; }

signals:
    void ProgressChanged(int Percent, double MbDone, double MbTotal, const QString& Phase);
    void Finished(bool Success, const QString& ErrorMessage);

protected:
    void run() override;

private:
    void emit_progress(const JsonValue& Chunk);

    QString _model_tag_to_pull;
    double _stall_timeout_s;
    std::atomic<bool> _is_cancelled{false};
    QHash<QString, QPair<qint64, qint64>> _layers;  // digest -> (completed, total) as last reported
    int _last_percent = 0;
};

// The message of a pull that stopped making progress.
QString download_stalled_message(double StallTimeoutSeconds);

// ---- The manager -------------------------------------------------------------------

class AiModelManager : public QObject {
    Q_OBJECT
public:
    explicit AiModelManager(const QString& ModelTag = QString(), QObject* Parent = nullptr);
    ~AiModelManager() override;

    static AiModelManager& instance();
    // Test seam: instance() returns Manager until it is called again with null.
    static void set_instance_for_tests(AiModelManager* Manager);
    // The quit hook: shuts down the shared manager when there is one; creates none.
    static void shutdown_shared_instance();
    // The process-exit hook: the same without touching any Qt object (no thread wait, no
    // signal), for the case that the quit signal never came.
    static void shutdown_shared_instance_at_exit();

    AiModelState state() const;
    QString model_tag() const;
    ModelProfile profile() const;
    AiDiagnosis diagnosis() const;

    void set_model_tag(const QString& Tag);
    bool is_tag_installed(const QString& Tag);
    // The readiness check. Runs one at a time; each run ends with exactly one StateChanged.
    // Blocks for seconds: never call it on the GUI thread.
    AiModelState ensure_ready();
    bool is_ram_still_sufficient();
    int parallel_slots();

    RamProfile current_ram_profile();
    // The one restart of the run; callers after the first get false at once.
    bool try_restart_server();
    // A model request failed in a way that shows the runtime is no longer ready (the
    // server gone, the model missing, too little memory): a READY runtime takes NewState
    // with its diagnosis and says so through StateChanged; any other state stays. Any thread.
    void note_request_failure(AiModelState NewState);
    // A model request on Tag was answered with the model's words: a runtime that a failed
    // request marked not ready (the server gone, too little memory) is ready again and says so
    // through StateChanged, so what it shows follows the last answer. Any thread.
    void note_request_answered(const QString& Tag);
    void unload_model(double TimeoutSeconds = UNLOAD_TIMEOUT_S);
    // Quit-time release, once per run: ends the waits of a readiness check that runs (no
    // check starts anything afterwards), cancels a download, then unloads the model from an
    // answering server and stops a server this run owns. The release runs on a thread of
    // its own; the caller waits for it at most QUIT_WAIT_MS, so quitting never freezes the
    // window. Later calls wait the same way for the same release.
    void shutdown();
    // Waits for the release begun by shutdown() to end (process exit, tests).
    void finish_shutdown();

    // Starts the download of the current tag, or returns the one that runs. The end is
    // judged on a worker thread and reported through StateChanged.
    ModelDownloadWorker* start_download();
    void cancel_download();
    // Removes the current model through "ollama rm", then runs the readiness check.
    void remove_model();
    // Whether a finished download's follow-up is still running.
    bool is_download_follow_up_running() const;

    static AiDiagnosis connectivity_diagnosis(const QString& Reason);
    static AiDiagnosis certificate_diagnosis(bool CanStillTry = false);

    // For tests: the server record (call only while no check runs).
    OllamaServerProcess& server_record() { return *_server; }

signals:
    void StateChanged(const QString& State);
    void DownloadProgressChanged(int Percent, double MbDone, double MbTotal, const QString& Phase);

private:
    void shutdown_impl(bool IsProcessExit);
    void release_at_quit(QPointer<ModelDownloadWorker> Worker);
    void on_download_finished(bool Success, const QString& ErrorMessage);
    void settle_download(bool Success, const QString& ErrorMessage);
    void set_state(AiModelState NewState);
    void fail(AiModelState NewState, const AiDiagnosis& Diagnosis);
    void set_diagnosis(const AiDiagnosis& Diagnosis);
    bool wait_for_server();
    std::optional<QString> installed_fallback_tag();
    bool model_present();
    std::optional<QStringList> fetch_tags();
    bool spawn_server();
    void adopt_orphaned_server_once();
    void delete_model_blobs();

    mutable std::mutex _field_mutex;  // guards the fields below for short reads and writes
    QString _model_tag;
    AiModelState _state = AiModelState::NOT_CHECKED;
    AiDiagnosis _diagnosis;
    QPointer<ModelDownloadWorker> _download_worker;
    std::atomic<int> _follow_ups_running{0};

    // Serialises readiness checks, the download follow-up and every call into _server.
    std::recursive_mutex _run_mutex;
    std::unique_ptr<OllamaServerProcess> _server;
    QString _server_users_dir;  // where this copy registered its use of the server; guarded by _run_mutex
    bool _has_checked_orphan = false;
    // A server answered on the address during this run: when it goes away, the engine is
    // still on this computer (or beside it), only not answering. Guarded by _run_mutex.
    bool _has_seen_server = false;

    std::atomic<bool> _restart_attempted{false};
    std::atomic<bool> _is_shut_down{false};
    // Set once the program quits: ends a readiness check's waits and starts nothing more.
    std::atomic<bool> _is_quitting{false};
    std::mutex _join_mutex;  // guards the thread below
    std::thread _release_thread;
    std::mutex _release_mutex;  // guards the flag below
    bool _is_released = false;
    std::condition_variable _released;
};
