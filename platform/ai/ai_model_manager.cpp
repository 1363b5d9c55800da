/*
 * Finds or starts the local Ollama server, works out whether its model can be used, downloads or
 * removes the model, and releases both at quit. Results leave as a state and a diagnosis stored
 * under _field_mutex, followed by StateChanged once that lock is free. _run_mutex is the long
 * lock: ensure_ready(), a download's follow-up, a restart, a removal and the quit-time release
 * take turns on it, and it is recursive because these call one another. A download's end passes
 * from on_download_finished() to settle_download() on a background thread. Shutdown first raises
 * _is_quitting, which cuts short the waits under _run_mutex, so the release thread soon gets its
 * turn.
 */
#include "platform/ai/ai_model_manager.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcessEnvironment>
#include <chrono>
#include <thread>

#include "platform/ai/ai_model_manager_internal.h"
#include "platform/ai/ollama_client.h"
#include "platform/app_paths.h"
#include "platform/background.h"
#include "platform/child_process.h"
#include "platform/crash_logger.h"
#include "platform/thread_keeper.h"
#include "utils/json_text.h"

using ai_model_manager_detail::download_failed_diagnosis;
using ai_model_manager_detail::error_kind_name;
using ai_model_manager_detail::insufficient_disk_diagnosis;
using ai_model_manager_detail::low_memory_diagnosis;
using ai_model_manager_detail::not_installed_diagnosis;
using ai_model_manager_detail::server_unreachable_diagnosis;
using ai_model_manager_detail::verification_failed_diagnosis;

namespace {

// Null until instance() has built the manager. The shutdown hooks read it directly, without the
// once flag, so it is atomic.
std::atomic<AiModelManager*> SHARED_INSTANCE{nullptr};
std::once_flag SHARED_INSTANCE_ONCE;
std::atomic<AiModelManager*> TEST_INSTANCE{nullptr};

}  // namespace

// ---- Settings ----

const QStringList& CERTIFICATE_DIAGNOSIS_CODES() {
    // A function-local static is built once, on first use and thread-safely, so the returned
    // reference stays valid for callers to keep.
    static const QStringList Codes{QStringLiteral("no_certificate_authorities"),
                                   QStringLiteral("certificate_rejected")};
    return Codes;
}

QString model_data_dir() {
    return QDir(data_dir_path()).filePath(QStringLiteral("ai_model"));
}

QString server_pid_file() {
    return QDir(model_data_dir()).filePath(QStringLiteral("server.pid"));
}

QString ai_log_file() {
    return QDir(data_dir_path()).filePath(QStringLiteral("logs/ai_errors.log"));
}

QString ollama_base_url() {
    return ollama_host();
}

// ---- The manager ----

AiModelManager::AiModelManager(const QString& InitialTag, QObject* Parent)
    : QObject(Parent),
      _model_tag(InitialTag.isEmpty() ? MODEL_TAG() : InitialTag),
      _server(std::make_unique<OllamaServerProcess>(server_pid_file(), &log_ai_error)) {}

// Order matters: the release thread is joined first, because it works on this object and
// destroying a joinable std::thread ends the program. If no shutdown ever began, there is no
// thread to join and the call returns at once.
AiModelManager::~AiModelManager() {
    finish_shutdown();
    QPointer<ModelDownloadWorker> Worker;
    {
        std::lock_guard Lock(_field_mutex);
        Worker = _download_worker;
    }
    if (Worker != nullptr) {
        Worker->cancel();
        // Disconnected before the members go, so that a late Finished cannot start another
        // follow-up on a dying object. The worker may still be running, and a QThread must not be
        // destroyed while it runs, hence the hand-over to the keeper.
        Worker->disconnect(this);
        keep_thread_until_finished(Worker);
    }
    // A follow-up still running uses this object.
    while (_follow_ups_running.load() > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// A test replacement wins on each call and is looked up before the once flag, so tests that set
// one never build the real manager.
AiModelManager& AiModelManager::instance() {
    if (AiModelManager* Replacement = TEST_INSTANCE.load()) {
        return *Replacement;
    }
    std::call_once(SHARED_INSTANCE_ONCE, [] {
        auto* Manager = new AiModelManager();
        // It lives for the whole run on the GUI thread, where the download's end arrives.
        if (QCoreApplication::instance() != nullptr && Manager->thread() != QCoreApplication::instance()->thread()) {
            // Qt lets an object be moved only from the thread it currently belongs to, so the
            // creating thread does this itself, before the pointer is published. Without an
            // application object the manager stays on the thread that created it.
            Manager->moveToThread(QCoreApplication::instance()->thread());
        }
        SHARED_INSTANCE = Manager;
    });
    return *SHARED_INSTANCE.load();
}

void AiModelManager::set_instance_for_tests(AiModelManager* Manager) {
    TEST_INSTANCE = Manager;
}

void AiModelManager::shutdown_shared_instance() {
    // Reads the pointer instead of calling instance(), which would build a manager just to shut it
    // down. A replacement set for tests is not touched.
    if (AiModelManager* Manager = SHARED_INSTANCE.load()) {
        Manager->shutdown_impl(false);
    }
}

void AiModelManager::shutdown_shared_instance_at_exit() {
    if (AiModelManager* Manager = SHARED_INSTANCE.load()) {
        Manager->shutdown_impl(true);
    }
}

AiModelState AiModelManager::state() const {
    std::lock_guard Lock(_field_mutex);
    return _state;
}

QString AiModelManager::model_tag() const {
    std::lock_guard Lock(_field_mutex);
    return _model_tag;
}

ModelProfile AiModelManager::profile() const {
    return model_profile(model_tag());
}

// Returns a copy made under the lock, so the caller can read its strings while another thread
// stores a new diagnosis.
AiDiagnosis AiModelManager::diagnosis() const {
    std::lock_guard Lock(_field_mutex);
    return _diagnosis;
}

void AiModelManager::set_state(AiModelState NewState) {
    {
        std::lock_guard Lock(_field_mutex);
        _state = NewState;
    }
    // Emitted after the lock is released: a directly connected slot may call state() or
    // diagnosis(), which take the same non-recursive mutex and would deadlock.
    emit StateChanged(state_text(NewState));
}

void AiModelManager::set_diagnosis(const AiDiagnosis& NewDiagnosis) {
    std::lock_guard Lock(_field_mutex);
    _diagnosis = NewDiagnosis;
}

// Stores the diagnosis before the state is announced, so a slot reacting to StateChanged reads the
// matching one. It also serves for good news: READY with an empty diagnosis clears an earlier
// problem.
void AiModelManager::fail(AiModelState NewState, const AiDiagnosis& NewDiagnosis) {
    set_diagnosis(NewDiagnosis);
    set_state(NewState);
}

void AiModelManager::note_request_failure(AiModelState NewState) {
    AiDiagnosis Why;
    switch (NewState) {
        case AiModelState::UNAVAILABLE:
            Why = server_unreachable_diagnosis();
            break;
        case AiModelState::LOW_MEMORY:
            Why = low_memory_diagnosis(available_ram_mb());
            break;
        // A missing model is no problem to explain, only something to download, so the diagnosis
        // stays empty.
        case AiModelState::DOWNLOAD_AVAILABLE:
            break;
        default:
            return;
    }
    {
        // Only a READY runtime is downgraded, so a failing request cannot overwrite DOWNLOADING or
        // a more exact result of a readiness check. The lock's block ends before fail(), which
        // takes the same mutex twice.
        std::lock_guard Lock(_field_mutex);
        if (_state != AiModelState::READY) {
            return;
        }
    }
    fail(NewState, Why);
}

void AiModelManager::note_request_answered(const QString& Tag) {
    {
        std::lock_guard Lock(_field_mutex);
        // An answer from a model that has since been switched away from says nothing about the
        // current tag. States such as DOWNLOADING or INSUFFICIENT_DISK are left alone too, as one
        // answered request does not settle them.
        if (Tag != _model_tag || (_state != AiModelState::UNAVAILABLE && _state != AiModelState::LOW_MEMORY)) {
            return;
        }
    }
    fail(AiModelState::READY, AiDiagnosis());
}

void AiModelManager::set_model_tag(const QString& Tag) {
    std::lock_guard Lock(_field_mutex);
    if (!is_known_model_tag(Tag) || Tag == _model_tag) {
        return;
    }
    // A new tag makes the old result void, so the state falls back to NOT_CHECKED until
    // ensure_ready() runs again. This happens without a StateChanged; unknown or unchanged tags
    // leave everything as it was.
    _model_tag = Tag;
    _state = AiModelState::NOT_CHECKED;
}

// Returns nothing when the request or the parsing fails, which callers can tell apart from an
// empty list, meaning a server that answered but holds no models. Entries without a text name are
// skipped.
std::optional<QStringList> AiModelManager::fetch_tags() {
    JsonValue Reply;
    try {
        Reply = parse_json_utf8(ollama_request(QStringLiteral("/api/tags"), QByteArray(), TAGS_TIMEOUT_S).Body);
    } catch (...) {
        return std::nullopt;
    }
    QStringList Names;
    const JsonValue Models = Reply.value(QStringLiteral("models"));
    for (const JsonValue& Entry : Models.items()) {
        const JsonValue Name = Entry.value(QStringLiteral("name"));
        if (Name.is_string()) {
            Names.append(Name.to_string());
        }
    }
    return Names;
}

bool AiModelManager::is_tag_installed(const QString& Tag) {
    const std::optional<QStringList> Names = fetch_tags();
    // False covers two cases: the server lacks the tag, or it could not be asked.
    return Names.has_value() && Names->contains(Tag);
}

bool AiModelManager::model_present() {
    return is_tag_installed(model_tag());
}

// Offers the small model in place of a missing larger one, but only under the "auto" choice, so a
// size the user picked is never swapped. For example, with qwen2.5:1.5b current and only
// qwen2.5:0.5b installed it returns qwen2.5:0.5b; with the small tag already current it returns
// nothing.
std::optional<QString> AiModelManager::installed_fallback_tag() {
    if (configured_model_choice() != QLatin1String(MODEL_CHOICE_AUTO)) {
        return std::nullopt;
    }
    const std::optional<QStringList> Installed = fetch_tags();
    const QString Small = QString::fromLatin1(MODEL_TAG_SMALL);
    if (Installed.has_value() && model_tag() != Small && Installed->contains(Small)) {
        return Small;
    }
    return std::nullopt;
}

bool AiModelManager::is_ram_still_sufficient() {
    const std::optional<qint64> FreeMb = available_ram_mb();
    // An unreadable figure counts as too little memory. The floor itself is enough: 2200 MB
    // passes, 2199 MB does not.
    return FreeMb.has_value() && *FreeMb >= LOW_MEMORY_FLOOR_MB;
}

int AiModelManager::parallel_slots() {
    // The leading :: is needed to reach the free function, which this member's name hides.
    return ::parallel_slots(total_ram_mb(), available_ram_mb());
}

RamProfile AiModelManager::current_ram_profile() {
    return ram_profile_for(available_ram_mb());
}

bool AiModelManager::wait_for_server() {
    // Polls until the server answers, the time is up or the program quits; the quit also
    // ends a probe in progress, so a quit never waits out the start time.
    constexpr auto SLICE = std::chrono::milliseconds(50);
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(SERVER_START_TIMEOUT_S);
    while (std::chrono::steady_clock::now() < Deadline && !_is_quitting) {
        if (is_server_responding_abortable(&_is_quitting)) {
            return true;
        }
        // The pause between probes is 500 ms, slept in 50 ms slices so that a quit is noticed
        // within about one slice.
        const auto NextPoll = std::chrono::steady_clock::now() +
                              std::chrono::milliseconds(static_cast<int>(SERVER_POLL_INTERVAL_S * 1000));
        while (std::chrono::steady_clock::now() < NextPoll && !_is_quitting) {
            std::this_thread::sleep_for(SLICE);
        }
    }
    // One last probe after the deadline catches a server that came up during the final pause.
    // After a quit the result is false, whatever the server does.
    return !_is_quitting && is_server_responding_abortable(&_is_quitting);
}

// Throws DataDirError when the model folder cannot be made; ensure_ready() turns that into
// UNAVAILABLE.
bool AiModelManager::spawn_server() {
    std::lock_guard Run(_run_mutex);
    const QString Folder = model_data_dir();
    if (!QDir().mkpath(Folder)) {
        throw DataDirError(QStringLiteral("The model folder could not be created: ") + Folder);
    }
    QMap<QString, QString> Env;
    const QProcessEnvironment System = QProcessEnvironment::systemEnvironment();
    // The inherited environment is copied first, so the inserts below replace any OLLAMA_ values
    // the user has set system-wide. The other way round, the inherited values would win and the
    // models could land in another folder.
    for (const QString& Name : System.keys()) {
        Env.insert(Name, System.value(Name));
    }
    Env.insert(QStringLiteral("OLLAMA_MODELS"), QDir(Folder).absolutePath());
    Env.insert(QStringLiteral("OLLAMA_MAX_LOADED_MODELS"), QStringLiteral("1"));
    Env.insert(QStringLiteral("OLLAMA_NUM_PARALLEL"), QString::number(parallel_slots()));
    _server->set_shared_pid_file(shared_server_pid_file(server_users_dir()));
    return _server->spawn(Env);
}

void AiModelManager::adopt_orphaned_server_once() {
    std::lock_guard Run(_run_mutex);
    if (_has_checked_orphan) {
        return;
    }
    _has_checked_orphan = true;
    _server->adopt_orphan();
}

// Checks in a fixed order, and the first obstacle decides the state: server, memory, model, small
// fallback, registry, disk. So 2100 MB of free memory gives LOW_MEMORY even with the model
// installed, while network and disk are looked at only when a download would be needed.
AiModelState AiModelManager::ensure_ready() {
    std::lock_guard Run(_run_mutex);
    if (_is_quitting) {
        // The program is quitting: nothing is started or probed any more.
        return state();
    }
    // Cleared up front because the READY paths below call only set_state(); an old problem would
    // otherwise stay attached to a ready runtime.
    set_diagnosis(AiDiagnosis());
    // A server an earlier run started and left behind is this program's to stop at quit.
    adopt_orphaned_server_once();

    // A server that answers on the configured address is used whoever started it (a
    // container, a service, an app started from a desktop launcher); the program itself
    // is needed only to start one.
    if (!is_server_responding_abortable(&_is_quitting)) {
        if (!find_executable(QStringLiteral("ollama")).has_value()) {
            if (_has_seen_server) {
                // The server this run used went away (a service stopped, a container ended):
                // nothing here can start it again, yet it is not missing.
                log_ai_error(QStringLiteral("server_unreachable"));
                fail(AiModelState::UNAVAILABLE, server_unreachable_diagnosis());
                return AiModelState::UNAVAILABLE;
            }
            fail(AiModelState::OLLAMA_NOT_INSTALLED, not_installed_diagnosis());
            return AiModelState::OLLAMA_NOT_INSTALLED;
        }
        bool IsAnswering = false;
        try {
            IsAnswering = spawn_server() && wait_for_server();
        } catch (const std::exception&) {
            // The model folder cannot be created: one of the causes the diagnosis names.
            IsAnswering = false;
        }
        // A wait cut short by the quit is no server failure, so nothing is logged and the state
        // stays. A process just spawned is left to release_at_quit(), which is waiting for
        // _run_mutex.
        if (_is_quitting) {
            return state();
        }
        if (!IsAnswering) {
            log_ai_error(QStringLiteral("server_unreachable"));
            fail(AiModelState::UNAVAILABLE, server_unreachable_diagnosis());
            return AiModelState::UNAVAILABLE;
        }
    }

    _has_seen_server = true;
    // The server answers: this copy uses it until it quits. A server another copy started
    // is this copy's to stop too, should it be the last one to quit.
    _server_users_dir = server_users_dir();
    register_server_use(_server_users_dir);
    if (!_server->is_owned()) {
        _server->set_shared_pid_file(shared_server_pid_file(_server_users_dir));
        _server->adopt_shared();
    }

    if (!is_ram_still_sufficient()) {
        fail(AiModelState::LOW_MEMORY, low_memory_diagnosis(available_ram_mb()));
        return AiModelState::LOW_MEMORY;
    }

    if (model_present()) {
        set_state(AiModelState::READY);
        return AiModelState::READY;
    }

    if (const std::optional<QString> Fallback = installed_fallback_tag()) {
        log_ai_error(QStringLiteral("model_fallback:") + *Fallback);
        {
            // Written directly rather than through set_model_tag(), which would also reset the
            // state to NOT_CHECKED.
            std::lock_guard Lock(_field_mutex);
            _model_tag = *Fallback;
        }
        set_state(AiModelState::READY);
        return AiModelState::READY;
    }

    std::optional<AiDiagnosis> Connectivity;
    const HostProbeResult Registry = probe_host(QString::fromLatin1(INTERNET_CHECK_HOST));
    if (!Registry.Reachable) {
        Connectivity = connectivity_diagnosis(Registry.Reason);
        // A certificate failure does not end the check, because Ollama makes the download itself
        // with its own certificate checks. The diagnosis is carried on to the last step, so
        // DOWNLOAD_AVAILABLE may come with a problem attached; any other failure stops here.
        if (!CERTIFICATE_DIAGNOSIS_CODES().contains(Connectivity->Code)) {
            fail(AiModelState::NEEDS_INTERNET_FOR_FIRST_DOWNLOAD, *Connectivity);
            return AiModelState::NEEDS_INTERNET_FOR_FIRST_DOWNLOAD;
        }
    }

    // This figure only fills the diagnosis text; has_sufficient_disk() makes the decision, against
    // its default minimum of 1500 MB.
    const std::optional<qint64> FreeMb = free_disk_mb();
    if (!has_sufficient_disk()) {
        fail(AiModelState::INSUFFICIENT_DISK, insufficient_disk_diagnosis(FreeMb));
        return AiModelState::INSUFFICIENT_DISK;
    }

    fail(AiModelState::DOWNLOAD_AVAILABLE, Connectivity.value_or(AiDiagnosis()));
    return AiModelState::DOWNLOAD_AVAILABLE;
}

bool AiModelManager::try_restart_server() {
    // The exchange lets exactly one caller through, even when several requests fail at once. The
    // attempt is used up whether or not the restart succeeds.
    if (_restart_attempted.exchange(true)) {
        return false;
    }
    std::lock_guard Run(_run_mutex);
    if (_is_quitting || !spawn_server()) {
        return false;
    }
    return wait_for_server();
}

void AiModelManager::unload_model(double TimeoutSeconds) {
    JsonValue Body = JsonValue::object();
    Body.insert(QStringLiteral("model"), model_tag());
    // A generate request without a prompt and with keep_alive 0 makes Ollama drop the model from
    // memory at once.
    Body.insert(QStringLiteral("keep_alive"), 0);
    try {
        ollama_request(QStringLiteral("/api/generate"), write_json(Body, JsonStyle::Compact).toUtf8(), TimeoutSeconds);
    } catch (...) {
        // Best effort: the server drops the model after its idle time anyway.
    }
}

void AiModelManager::shutdown() {
    shutdown_impl(false);
}

void AiModelManager::finish_shutdown() {
    std::lock_guard Join(_join_mutex);
    // The id test keeps the release thread from joining itself, which could never end. After the
    // first join the thread is no longer joinable, so repeated calls do nothing.
    if (_release_thread.joinable() && _release_thread.get_id() != std::this_thread::get_id()) {
        _release_thread.join();
    }
}

void AiModelManager::shutdown_impl(bool IsProcessExit) {
    // Only the first caller starts the release; assigning to a std::thread that is still joinable
    // would end the program. Later callers skip to the waiting part below.
    if (!_is_shut_down.exchange(true)) {
        _is_quitting = true;
        QPointer<ModelDownloadWorker> Worker;
        {
            std::lock_guard Lock(_field_mutex);
            Worker = _download_worker;
        }
        if (Worker != nullptr) {
            Worker->cancel();
        }
        // Held while the thread is assigned, so finish_shutdown() never looks at a half-written
        // handle. It must be released with this block, since the process-exit path below calls
        // finish_shutdown(), which takes the same mutex.
        std::lock_guard Join(_join_mutex);
        // At process exit no Qt object is touched: the download is only told to stop.
        _release_thread = std::thread([this, Worker = IsProcessExit ? nullptr : Worker] { release_at_quit(Worker); });
    }
    if (IsProcessExit) {
        // At process exit the wait has no time limit, as the thread would otherwise be cut off
        // with the process.
        finish_shutdown();
        return;
    }
    std::unique_lock Lock(_release_mutex);
    // The flag is tested before sleeping, so a release that has already ended returns at once.
    // When the 1000 ms run out, the release simply goes on in its thread.
    _released.wait_for(Lock, std::chrono::milliseconds(QUIT_WAIT_MS), [this] { return _is_released; });
}

void AiModelManager::release_at_quit(QPointer<ModelDownloadWorker> Worker) {
    try {
        if (Worker != nullptr) {
            Worker->wait(DOWNLOAD_STOP_WAIT_MS);
        }
        // Waits for a readiness check to end, which its aborted waits make quick, so that a
        // server it has just started is stopped too.
        std::lock_guard Run(_run_mutex);
        bool IsUsedByOthers = false;
        // Empty when no check of this run reached an answering server. If the quit came before a
        // spawned server's first answer, nothing was registered, and the branch below still calls
        // stop() for that process.
        if (!_server_users_dir.isEmpty()) {
            unregister_server_use(_server_users_dir);
            IsUsedByOthers = has_other_server_users(_server_users_dir);
        }
        if (IsUsedByOthers) {
            // Another copy of the program drafts with this server: its model stays loaded and
            // the server keeps running; the PID file stays for a later run to take over.
            log_ai_error(QStringLiteral("server_left_to_other_copy"));
        } else {
            if (is_server_responding()) {
                unload_model();
            }
            _server->stop();
        }
    } catch (const std::exception& Error) {
        log_ai_error(QStringLiteral("shutdown_error:") + error_kind_name(Error));
    } catch (...) {
        log_ai_error(QStringLiteral("shutdown_error:unknown"));
    }
    std::lock_guard Lock(_release_mutex);
    // Reached after a failed release too, so waiting callers always wake. Setting the flag under
    // the mutex keeps a waiter from missing the signal between its test and its sleep.
    _is_released = true;
    _released.notify_all();
}

ModelDownloadWorker* AiModelManager::start_download() {
    QPointer<ModelDownloadWorker> Previous;
    {
        std::lock_guard Lock(_field_mutex);
        if (_download_worker != nullptr && _download_worker->isRunning()) {
            return _download_worker;
        }
        Previous = _download_worker;
    }
    set_diagnosis(AiDiagnosis());
    set_state(AiModelState::DOWNLOADING);
    // The tag is fixed here; a later set_model_tag() does not change what this worker pulls.
    auto* Worker = new ModelDownloadWorker(model_tag());
    // Both connections are made before start(), so no early progress or quick failure is lost.
    connect(Worker, &ModelDownloadWorker::ProgressChanged, this, &AiModelManager::DownloadProgressChanged);
    connect(Worker, &ModelDownloadWorker::Finished, this, &AiModelManager::on_download_finished);
    {
        std::lock_guard Lock(_field_mutex);
        _download_worker = Worker;
    }
    if (Previous != nullptr) {
        keep_thread_until_finished(Previous);
    }
    Worker->start();
    return Worker;
}

// Only asks the worker to stop. The new state comes later, when its Finished signal leads to
// settle_download().
void AiModelManager::cancel_download() {
    std::lock_guard Lock(_field_mutex);
    if (_download_worker != nullptr) {
        _download_worker->cancel();
    }
}

bool AiModelManager::is_download_follow_up_running() const {
    return _follow_ups_running.load() > 0;
}

void AiModelManager::on_download_finished(bool Success, const QString& ErrorMessage) {
    // The follow-up asks the server and may run a full readiness check: never on the GUI
    // thread. Its outcome arrives through StateChanged.
    ++_follow_ups_running;
    run_in_background(
        nullptr,
        [this, Success, ErrorMessage] {
            settle_download(Success, ErrorMessage);
            --_follow_ups_running;
            return true;
        },
        [](std::optional<bool>) {});
}

void AiModelManager::settle_download(bool Success, const QString& ErrorMessage) {
    std::lock_guard Run(_run_mutex);
    try {
        if (_is_quitting) {
            // The program quits: the download ends here, without asking the server again.
            fail(AiModelState::DOWNLOAD_AVAILABLE, AiDiagnosis());
            return;
        }
        // A cancel is the user's wish, not a failure: nothing is logged, and the readiness check
        // alone decides what is shown next.
        if (!Success && ErrorMessage == QLatin1String("cancelled")) {
            ensure_ready();
            return;
        }
        if (!Success) {
            log_ai_error(QStringLiteral("download_failed"));
            ensure_ready();
            // ensure_ready() has just cleared and rebuilt the diagnosis, so a problem here is a
            // current one, such as a full disk or lost connection. It explains more than the
            // worker's message and is kept.
            if (diagnosis().IsProblem()) {
                return;
            }
            fail(AiModelState::DOWNLOAD_AVAILABLE, download_failed_diagnosis(ErrorMessage));
            return;
        }
        // The worker's success is not taken at its word: READY needs the tag to appear in the
        // server's own list.
        if (model_present()) {
            fail(AiModelState::READY, AiDiagnosis());
            return;
        }
        log_ai_error(QStringLiteral("download_verification_failed"));
        delete_model_blobs();
        fail(AiModelState::DOWNLOAD_AVAILABLE, verification_failed_diagnosis());
    } catch (const std::exception& Error) {
        log_exception(QStringLiteral("ai_download_follow_up"), Error);
    }
}

void AiModelManager::delete_model_blobs() {
    // A ChildProcessError is logged and goes no further, so callers carry on to set their final
    // state.
    try {
        run_command(QStringLiteral("ollama"), {QStringLiteral("rm"), model_tag()}, REMOVE_TIMEOUT_S);
    } catch (const ChildProcessError& Error) {
        log_ai_error(QStringLiteral("remove_failed:") + Error.kind());
    }
}

void AiModelManager::remove_model() {
    // Held over both steps so that no other check runs between removal and re-check. Under "auto",
    // removing qwen2.5:1.5b while qwen2.5:0.5b is installed can end in READY with the small tag.
    std::lock_guard Run(_run_mutex);
    delete_model_blobs();
    ensure_ready();
}
