#include "core/ai/ai_model_manager.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QUrl>
#include <chrono>
#include <thread>

#include "config.h"
#include "core/ai/ollama_client.h"
#include "core/platform/app_paths.h"
#include "core/platform/background.h"
#include "core/platform/child_process.h"
#include "core/platform/crash_logger.h"
#include "core/platform/secure_http.h"
#include "core/platform/thread_keeper.h"
#include "utils/clock.h"
#include "utils/json_text.h"

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

constexpr qint64 BYTES_PER_MB = 1024 * 1024;
[[maybe_unused]] constexpr double MEMORY_COMMAND_TIMEOUT_S = 3.0;
[[maybe_unused]] constexpr double WMIC_TIMEOUT_S = 5.0;

#ifdef Q_OS_MACOS
constexpr bool IS_MACOS = true;
#else
constexpr bool IS_MACOS = false;
#endif

QString network_kind_name(NetworkErrorKind Kind) {
    switch (Kind) {
        case NetworkErrorKind::Timeout:
            return QStringLiteral("timeout");
        case NetworkErrorKind::Refused:
            return QStringLiteral("refused");
        case NetworkErrorKind::Certificate:
            return QStringLiteral("certificate");
        case NetworkErrorKind::Dns:
            return QStringLiteral("dns");
        case NetworkErrorKind::HttpStatus:
            return QStringLiteral("http_status");
        case NetworkErrorKind::InsecureRedirect:
            return QStringLiteral("insecure_redirect");
        case NetworkErrorKind::InsecureRequest:
            return QStringLiteral("insecure_request");
        case NetworkErrorKind::InvalidUrl:
            return QStringLiteral("invalid_url");
        case NetworkErrorKind::Protocol:
            return QStringLiteral("protocol");
        case NetworkErrorKind::Unreachable:
            return QStringLiteral("unreachable");
        case NetworkErrorKind::Aborted:
            return QStringLiteral("aborted");
        case NetworkErrorKind::Other:
            break;
    }
    return QStringLiteral("network");
}

// The short name of a caught error's kind, never its message.
QString error_kind_name(const std::exception& Error) {
    if (const auto* Network = dynamic_cast<const NetworkError*>(&Error)) {
        return network_kind_name(Network->kind());
    }
    if (const auto* Child = dynamic_cast<const ChildProcessError*>(&Error)) {
        return Child->kind();
    }
    if (dynamic_cast<const AppError*>(&Error) != nullptr) {
        return QStringLiteral("app_error");
    }
    return QStringLiteral("error");
}

// ---- Probe seam ----

std::mutex PROBES_MUTEX;
HostProbes& probe_overrides() {
    static auto* Overrides = new HostProbes();
    return *Overrides;
}

HostProbes current_probes() {
    HostProbes Real = real_host_probes();
    std::lock_guard Lock(PROBES_MUTEX);
    const HostProbes& Overrides = probe_overrides();
    if (Overrides.AvailableRamMb) {
        Real.AvailableRamMb = Overrides.AvailableRamMb;
    }
    if (Overrides.TotalRamMb) {
        Real.TotalRamMb = Overrides.TotalRamMb;
    }
    if (Overrides.FreeDiskBytes) {
        Real.FreeDiskBytes = Overrides.FreeDiskBytes;
    }
    if (Overrides.ProbeHost) {
        Real.ProbeHost = Overrides.ProbeHost;
    }
    return Real;
}

std::optional<QString> read_text_file(const QString& Path) {
    QFile File(Path);
    if (!File.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return QString::fromUtf8(File.readAll());
}

std::optional<qint64> to_whole_number(const QString& Text) {
    bool IsNumber = false;
    const qint64 Value = Text.trimmed().toLongLong(&IsNumber);
    return IsNumber ? std::optional<qint64>(Value) : std::nullopt;
}

[[maybe_unused]] std::optional<QString> command_output(const QString& Program, const QStringList& Args,
                                                       double TimeoutSeconds) {
    try {
        const CommandResult Result = run_command(Program, Args, TimeoutSeconds);
        if (Result.ExitCode != 0) {
            return std::nullopt;
        }
        return QString::fromUtf8(Result.Output);
    } catch (const ChildProcessError&) {
        return std::nullopt;
    }
}

std::optional<qint64> real_total_ram_mb() {
#if defined(Q_OS_MACOS)
    const std::optional<QString> Output = command_output(
        QStringLiteral("sysctl"), {QStringLiteral("-n"), QStringLiteral("hw.memsize")}, MEMORY_COMMAND_TIMEOUT_S);
    if (!Output.has_value()) {
        return std::nullopt;
    }
    const std::optional<qint64> Bytes = to_whole_number(*Output);
    return Bytes.has_value() ? std::optional<qint64>(*Bytes / BYTES_PER_MB) : std::nullopt;
#elif defined(Q_OS_WIN)
    MEMORYSTATUSEX Status;
    Status.dwLength = sizeof(Status);
    if (!GlobalMemoryStatusEx(&Status)) {
        return std::nullopt;
    }
    return static_cast<qint64>(Status.ullTotalPhys / BYTES_PER_MB);
#else
    const std::optional<QString> Meminfo = read_text_file(QStringLiteral("/proc/meminfo"));
    return Meminfo.has_value() ? meminfo_field_mb(*Meminfo, QStringLiteral("MemTotal:")) : std::nullopt;
#endif
}

std::optional<qint64> real_available_ram_mb() {
#if defined(Q_OS_MACOS)
    const std::optional<QString> Output = command_output(QStringLiteral("vm_stat"), {}, MEMORY_COMMAND_TIMEOUT_S);
    return Output.has_value() ? available_ram_mb_from_vm_stat(*Output) : std::nullopt;
#elif defined(Q_OS_WIN)
    const std::optional<QString> Output = command_output(
        QStringLiteral("wmic"),
        {QStringLiteral("OS"), QStringLiteral("get"), QStringLiteral("FreePhysicalMemory"), QStringLiteral("/Value")},
        WMIC_TIMEOUT_S);
    return Output.has_value() ? available_ram_mb_from_wmic(*Output) : std::nullopt;
#elif defined(Q_OS_LINUX)
    const std::optional<QString> Meminfo = read_text_file(QStringLiteral("/proc/meminfo"));
    return Meminfo.has_value() ? meminfo_field_mb(*Meminfo, QStringLiteral("MemAvailable:")) : std::nullopt;
#else
    return std::nullopt;
#endif
}

std::optional<qint64> real_free_disk_bytes(const QString& Folder) {
    const QStorageInfo Storage(Folder);
    if (!Storage.isValid() || !Storage.isReady()) {
        return std::nullopt;
    }
    const qint64 Bytes = Storage.bytesAvailable();
    return Bytes >= 0 ? std::optional<qint64>(Bytes) : std::nullopt;
}

HostProbeResult real_probe_host(const QString& Url, int TimeoutSeconds) {
    HttpRequest Request;
    Request.Url = Url;
    Request.MaxBodyBytes = 0;  // the answer is not read
    try {
        urlopen(Request, static_cast<double>(TimeoutSeconds));
        return {true, QString()};
    } catch (const NetworkError& Error) {
        return {false, probe_reason(Error)};
    } catch (const std::exception&) {
        return {false, QStringLiteral("timeout")};
    }
}

// The free bytes of the model folder's disk, creating the folder first; nothing when the
// folder cannot be created or its disk not read.
std::optional<qint64> model_disk_free_bytes() {
    const QString Folder = model_data_dir();
    if (!QDir().mkpath(Folder)) {
        return std::nullopt;
    }
    return current_probes().FreeDiskBytes(Folder);
}

// ---- Diagnoses of the readiness check ----

AiDiagnosis not_installed_diagnosis() {
    AiDiagnosis Result;
    Result.Code = QStringLiteral("ollama_not_installed");
    if (IS_MACOS) {
        Result.Headline = QStringLiteral("Ollama is not installed on this Mac.");
        Result.Causes = {QStringLiteral("It has never been installed."),
                         QStringLiteral("It is installed somewhere this app cannot see -- an app launched from Finder "
                                        "does not inherit a shell PATH.")};
    } else {
        Result.Headline = QStringLiteral("Ollama is not installed on this computer.");
        Result.Causes = {QStringLiteral("It has never been installed."),
                         QStringLiteral("It is installed in a folder that is not on this app's search path (PATH).")};
    }
    Result.Detail =
        QStringLiteral("Ollama is the small local service that runs the AI model. It was not found on this computer.");
    Result.NextStep = QStringLiteral("Install Ollama, then click Retry.");
    return Result;
}

AiDiagnosis server_unreachable_diagnosis() {
    AiDiagnosis Result;
    Result.Code = QStringLiteral("server_unreachable");
    Result.Headline = QStringLiteral("The local AI service did not start.");
    Result.Detail = QStringLiteral("Ollama is installed, but nothing answered on %1 within %2 seconds.")
                        .arg(ollama_base_url())
                        .arg(SERVER_START_TIMEOUT_S);
    Result.Causes.append(QStringLiteral("Another program is already using port %1.")
                             .arg(QUrl(ollama_base_url()).port(OLLAMA_DEFAULT_PORT)));
    if (IS_MACOS) {
        Result.Causes.append(
            QStringLiteral("macOS blocked the service the first time it ran -- check System Settings "
                           "\u25B8 Privacy & Security."));
    }
    Result.Causes.append(QStringLiteral("The model folder is not writable: ") + model_data_dir());
    Result.NextStep = (IS_MACOS ? QStringLiteral("Open Terminal") : QStringLiteral("Open a terminal")) +
                      QStringLiteral(
                          " and run `ollama serve` to see the reason, then click Retry. Details are logged "
                          "to ") +
                      ai_log_file() + QStringLiteral(".");
    return Result;
}

AiDiagnosis low_memory_diagnosis(std::optional<qint64> FreeMb) {
    AiDiagnosis Result;
    Result.Code = QStringLiteral("low_memory");
    Result.Headline = QStringLiteral("Not enough free memory to run the AI right now.");
    Result.Detail = FreeMb.has_value()
                        ? QStringLiteral("About %1 MB is free; %2 MB is needed.").arg(*FreeMb).arg(LOW_MEMORY_FLOOR_MB)
                        : QStringLiteral("Free memory could not be measured, so the AI is paused to be safe.");
    Result.Causes = {QStringLiteral("Other applications are holding most of the memory.")};
    Result.NextStep = QStringLiteral("Close a few apps and click Retry. Drafting works offline meanwhile.");
    return Result;
}

AiDiagnosis insufficient_disk_diagnosis(std::optional<qint64> FreeMb) {
    AiDiagnosis Result;
    Result.Code = QStringLiteral("insufficient_disk");
    Result.Headline = QStringLiteral("Not enough free disk space for the AI model.");
    Result.Detail =
        FreeMb.has_value()
            ? QStringLiteral("%1 MB free on the drive holding %2; %3 MB is needed to download and unpack it.")
                  .arg(*FreeMb)
                  .arg(model_data_dir())
                  .arg(MIN_FREE_DISK_MB)
            : QStringLiteral("Free space on the drive holding %1 could not be read.").arg(model_data_dir());
    Result.Causes = {QStringLiteral("The disk is nearly full.")};
    Result.NextStep = QStringLiteral("Free about %1 MB and click Retry.")
                          .arg(std::max<qint64>(MIN_FREE_DISK_MB - FreeMb.value_or(0), 0));
    return Result;
}

AiDiagnosis download_failed_diagnosis(const QString& ErrorMessage) {
    AiDiagnosis Result;
    Result.Code = QStringLiteral("download_failed");
    Result.Headline = QStringLiteral("The download did not finish.");
    Result.Detail = hide_vendor_names(ErrorMessage.trimmed());
    if (Result.Detail.isEmpty()) {
        Result.Detail = QStringLiteral("The connection closed part-way through.");
    }
    Result.Causes = {QStringLiteral("The connection dropped or changed part-way through."),
                     QStringLiteral("A proxy or firewall closed the transfer.")};
    Result.NextStep = QStringLiteral(
        "Click Retry -- the download resumes where it stopped, nothing already fetched is downloaded twice.");
    return Result;
}

AiDiagnosis verification_failed_diagnosis() {
    AiDiagnosis Result;
    Result.Code = QStringLiteral("download_verification_failed");
    Result.Headline = QStringLiteral("The model downloaded but did not verify.");
    Result.Detail = QStringLiteral(
        "Ollama reported success, but the model is not listed afterwards, so the partial "
        "copy was removed rather than left to fail later.");
    Result.Causes = {QStringLiteral("The transfer was corrupted."),
                     QStringLiteral("The disk filled during unpacking.")};
    Result.NextStep = QStringLiteral("Click Retry to download it again.");
    return Result;
}

QString error_value_text(const JsonValue& Value) {
    return Value.is_string() ? Value.to_string() : write_json(Value, JsonStyle::Compact);
}

std::atomic<AiModelManager*> SHARED_INSTANCE{nullptr};
std::once_flag SHARED_INSTANCE_ONCE;
std::atomic<AiModelManager*> TEST_INSTANCE{nullptr};

}  // namespace

// ---- Settings ----

const QStringList& CERTIFICATE_DIAGNOSIS_CODES() {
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

// ---- States, diagnoses and the log ----

QString state_text(AiModelState State) {
    switch (State) {
        case AiModelState::NOT_CHECKED:
            return QStringLiteral("not_checked");
        case AiModelState::OLLAMA_NOT_INSTALLED:
            return QStringLiteral("ollama_not_installed");
        case AiModelState::UNAVAILABLE:
            return QStringLiteral("unavailable");
        case AiModelState::LOW_MEMORY:
            return QStringLiteral("low_memory");
        case AiModelState::DOWNLOAD_AVAILABLE:
            return QStringLiteral("download_available");
        case AiModelState::NEEDS_INTERNET_FOR_FIRST_DOWNLOAD:
            return QStringLiteral("needs_internet_for_first_download");
        case AiModelState::INSUFFICIENT_DISK:
            return QStringLiteral("insufficient_disk");
        case AiModelState::DOWNLOADING:
            return QStringLiteral("downloading");
        case AiModelState::READY:
            return QStringLiteral("ready");
    }
    return QString();
}

QString AiDiagnosis::as_text() const {
    QStringList Lines;
    if (!Headline.isEmpty()) {
        Lines.append(Headline);
    }
    if (!Detail.isEmpty()) {
        Lines.append(Detail);
    }
    for (const QString& Cause : Causes) {
        Lines.append(QStringLiteral("- ") + Cause);
    }
    if (!NextStep.isEmpty()) {
        Lines.append(NextStep);
    }
    if (!Code.isEmpty()) {
        Lines.append(QStringLiteral("(code: ") + Code + QStringLiteral(")"));
    }
    return Lines.join(QLatin1Char('\n'));
}

void log_ai_error(const QString& ErrorCode) {
    try {
        const QString Path = ai_log_file();
        if (!QDir().mkpath(QFileInfo(Path).absolutePath())) {
            return;
        }
        QString Code = ErrorCode;
        for (QChar& Character : Code) {
            if (Character.category() == QChar::Other_Control || Character == QChar::LineSeparator ||
                Character == QChar::ParagraphSeparator) {
                Character = QLatin1Char(' ');
            }
        }
        const QString Line = QLatin1Char('[') +
                             local_now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
                             QStringLiteral("] ") + Code + QLatin1Char('\n');
        QFile File(Path);
        if (!File.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
            return;
        }
        File.write(Line.toUtf8());  // one write, so entries of two threads never mix
    } catch (...) {
        // The entry is lost; logging never fails its caller.
    }
}

// ---- Model tiers ----

const QList<ModelProfile>& MODEL_PROFILES() {
    static const QList<ModelProfile> Profiles{
        {QString::fromLatin1(MODEL_TAG_SMALL), QStringLiteral("Faster / lighter (0.5B)"), 400, 700, 1.0, 2200,
         QStringLiteral("Quillet Lite")},
        {QString::fromLatin1(MODEL_TAG_LARGE), QStringLiteral("Better quality (1.5B)"), 1000, 1500, 3.0, 3200,
         QStringLiteral("Quillet Plus")},
    };
    return Profiles;
}

bool is_known_model_tag(const QString& Tag) {
    for (const ModelProfile& Profile : MODEL_PROFILES()) {
        if (Profile.Tag == Tag) {
            return true;
        }
    }
    return false;
}

const QStringList& MODEL_CHOICES() {
    static const QStringList Choices{QString::fromLatin1(MODEL_CHOICE_AUTO), QString::fromLatin1(MODEL_CHOICE_LARGE),
                                     QString::fromLatin1(MODEL_CHOICE_SMALL)};
    return Choices;
}

QString MODEL_TAG() {
    static const QString Tag = resolve_model_tag(configured_model_choice(), total_ram_mb());
    return Tag;
}

QString MODEL_PUBLIC_NAME() {
    static const QString Name = public_model_name(MODEL_TAG());
    return Name;
}

const QList<QPair<qint64, int>>& PARALLEL_SLOTS_BY_TOTAL_RAM_MB() {
    static const QList<QPair<qint64, int>> Slots{{12288, 3}, {8192, 2}};
    return Slots;
}

bool can_run_large_model(std::optional<qint64> TotalRamMb) {
    return TotalRamMb.has_value() && *TotalRamMb >= LARGE_MODEL_MIN_TOTAL_RAM_MB;
}

QString resolve_model_tag(const QString& Choice, std::optional<qint64> TotalRamMb) {
    if (Choice == QLatin1String(MODEL_CHOICE_SMALL)) {
        return QString::fromLatin1(MODEL_TAG_SMALL);
    }
    return QString::fromLatin1(can_run_large_model(TotalRamMb) ? MODEL_TAG_LARGE : MODEL_TAG_SMALL);
}

QString configured_model_choice() {
    try {
        const QString Choice = AppConfig::load().ai_model_choice;
        return MODEL_CHOICES().contains(Choice) ? Choice : QString::fromLatin1(MODEL_CHOICE_AUTO);
    } catch (...) {
        return QString::fromLatin1(MODEL_CHOICE_AUTO);
    }
}

ModelProfile model_profile(const QString& Tag) {
    for (const ModelProfile& Profile : MODEL_PROFILES()) {
        if (Profile.Tag == Tag) {
            return Profile;
        }
    }
    return MODEL_PROFILES().first();
}

QString public_model_name(const QString& Tag) {
    for (const ModelProfile& Profile : MODEL_PROFILES()) {
        if (Profile.Tag == Tag && !Profile.PublicName.isEmpty()) {
            return Profile.PublicName;
        }
    }
    return QString::fromLatin1(AI_ASSISTANT_PUBLIC_NAME);
}

QString hide_vendor_names(const QString& Text) {
    if (Text.isEmpty()) {
        return Text;
    }
    static const QRegularExpression VENDOR_NAME_PATTERN(
        QStringLiteral("qwen[\\w.:\\-]*(?:\\s+\\d+(?:\\.\\d+)*b?\\b)*"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    QString Result = Text;
    for (const ModelProfile& Profile : MODEL_PROFILES()) {
        const QString Name =
            Profile.PublicName.isEmpty() ? QString::fromLatin1(AI_ASSISTANT_PUBLIC_NAME) : Profile.PublicName;
        Result.replace(Profile.Tag, Name, Qt::CaseInsensitive);
    }
    // QString::replace with a pattern would read "\1" in the replacement; the brand has none.
    Result.replace(VENDOR_NAME_PATTERN, QString::fromLatin1(AI_ASSISTANT_PUBLIC_NAME));
    return Result;
}

RamProfile ram_profile_for(std::optional<qint64> AvailableMb) {
    if (AvailableMb.has_value() && *AvailableMb > REDUCED_CTX_CEILING_MB) {
        return {2048, false};
    }
    return {1024, true};
}

int parallel_slots(std::optional<qint64> TotalRamMb, std::optional<qint64> AvailableMb) {
    if (!TotalRamMb.has_value()) {
        return 1;
    }
    if (AvailableMb.has_value() && *AvailableMb <= REDUCED_CTX_CEILING_MB) {
        return 1;
    }
    for (const auto& [Floor, Slots] : PARALLEL_SLOTS_BY_TOTAL_RAM_MB()) {
        if (*TotalRamMb >= Floor) {
            return Slots;
        }
    }
    return 1;
}

// ---- Host probes ----

HostProbes real_host_probes() {
    return HostProbes{&real_available_ram_mb, &real_total_ram_mb, &real_free_disk_bytes, &real_probe_host};
}

void set_host_probes_for_tests(const HostProbes& Probes) {
    std::lock_guard Lock(PROBES_MUTEX);
    probe_overrides() = Probes;
}

QString probe_reason(const NetworkError& Error) {
    switch (Error.kind()) {
        case NetworkErrorKind::HttpStatus:
            return QStringLiteral("http_%1").arg(Error.http_status());
        case NetworkErrorKind::Timeout:
            return QStringLiteral("timeout");
        case NetworkErrorKind::Dns:
            return QStringLiteral("dns");
        case NetworkErrorKind::Certificate:
            return QStringLiteral("tls");
        case NetworkErrorKind::Refused:
            return QStringLiteral("refused");
        case NetworkErrorKind::Unreachable:
            return QStringLiteral("unreachable");
        default:
            return QStringLiteral("network");
    }
}

bool is_server_responding() {
    try {
        return ollama_request(QStringLiteral("/"), QByteArray(), SERVER_PROBE_TIMEOUT_S).Status == 200;
    } catch (...) {
        return false;
    }
}

bool is_internet_reachable() {
    return probe_host(QString::fromLatin1(INTERNET_CHECK_HOST)).Reachable;
}

HostProbeResult probe_host(const QString& Url, int TimeoutSeconds) {
    return current_probes().ProbeHost(Url, TimeoutSeconds);
}

std::optional<qint64> free_disk_mb() {
    const std::optional<qint64> Bytes = model_disk_free_bytes();
    return Bytes.has_value() ? std::optional<qint64>(*Bytes / BYTES_PER_MB) : std::nullopt;
}

bool has_sufficient_disk(qint64 MinimumMb) {
    const std::optional<qint64> Bytes = model_disk_free_bytes();
    return Bytes.has_value() && *Bytes >= MinimumMb * BYTES_PER_MB;
}

std::optional<qint64> available_ram_mb() {
    try {
        return current_probes().AvailableRamMb();
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<qint64> total_ram_mb() {
    try {
        return current_probes().TotalRamMb();
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<qint64> meminfo_field_mb(const QString& Meminfo, const QString& Field) {
    for (const QString& Line : Meminfo.split(QLatin1Char('\n'))) {
        if (Line.startsWith(Field)) {
            const QStringList Parts = Line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
            const std::optional<qint64> Kb = to_whole_number(Parts.value(1));
            return Kb.has_value() ? std::optional<qint64>(*Kb / 1024) : std::nullopt;
        }
    }
    return std::nullopt;
}

std::optional<qint64> available_ram_mb_from_vm_stat(const QString& Output) {
    static const QRegularExpression PAGE_SIZE(QStringLiteral("page size of (\\d+) bytes"));
    const QRegularExpressionMatch Match = PAGE_SIZE.match(Output);
    const qint64 PageSize = Match.hasMatch() ? Match.captured(1).toLongLong() : 4096;
    qint64 Free = 0;
    qint64 Inactive = 0;
    for (const QString& Line : Output.split(QLatin1Char('\n'))) {
        const bool IsFree = Line.startsWith(QLatin1String("Pages free:"));
        const bool IsInactive = Line.startsWith(QLatin1String("Pages inactive:"));
        if (!IsFree && !IsInactive) {
            continue;
        }
        QString Value = Line.section(QLatin1Char(':'), 1, 1).trimmed();
        while (Value.endsWith(QLatin1Char('.'))) {
            Value.chop(1);
        }
        const std::optional<qint64> Pages = to_whole_number(Value);
        if (!Pages.has_value()) {
            return std::nullopt;
        }
        (IsFree ? Free : Inactive) = *Pages;
    }
    return (Free + Inactive) * PageSize / BYTES_PER_MB;
}

std::optional<qint64> available_ram_mb_from_wmic(const QString& Output) {
    for (const QString& RawLine : Output.split(QLatin1Char('\n'))) {
        const QString Line = RawLine.trimmed();
        if (Line.startsWith(QLatin1String("FreePhysicalMemory="))) {
            const std::optional<qint64> Kb = to_whole_number(Line.section(QLatin1Char('='), 1, 1));
            return Kb.has_value() ? std::optional<qint64>(*Kb / 1024) : std::nullopt;
        }
    }
    return std::nullopt;
}

// ---- Model download worker ----

ModelDownloadWorker::ModelDownloadWorker(const QString& ModelTag, QObject* Parent)
    : QThread(Parent), ModelTagToPull(ModelTag) {}

void ModelDownloadWorker::cancel() {
    IsCancelled = true;
}

void ModelDownloadWorker::run() {
    JsonValue Body = JsonValue::object();
    Body.insert(QStringLiteral("name"), ModelTagToPull);
    Body.insert(QStringLiteral("stream"), true);
    bool IsFailed = false;
    QString FailureText;
    const LineHandler OnLine = [&](const QByteArray& Line) {
        if (Line.trimmed().isEmpty()) {
            return true;
        }
        JsonValue Chunk;
        try {
            Chunk = parse_json_utf8(Line);
        } catch (const JsonParseError&) {
            return true;
        }
        const JsonValue Error = Chunk.value(QStringLiteral("error"));
        if (Error.is_truthy()) {
            log_ai_error(QStringLiteral("download_chunk_error"));
            IsFailed = true;
            FailureText = error_value_text(Error);
            return false;
        }
        emit_progress(Chunk);
        return true;
    };
    try {
        const StreamEnd End = ollama_stream(QStringLiteral("/api/pull"), write_json(Body, JsonStyle::Compact).toUtf8(),
                                            std::nullopt, OnLine, &IsCancelled);
        if (End == StreamEnd::Aborted) {
            emit Finished(false, QStringLiteral("cancelled"));
        } else if (IsFailed) {
            emit Finished(false, FailureText);
        } else {
            emit Finished(true, QString());
        }
    } catch (const NetworkError& Error) {
        log_ai_error(QStringLiteral("download_failed:") + network_kind_name(Error.kind()));
        emit Finished(false, Error.reason());
    } catch (const std::exception& Error) {
        log_ai_error(QStringLiteral("download_failed:") + error_kind_name(Error));
        emit Finished(false, QString::fromUtf8(Error.what()));
    }
}

void ModelDownloadWorker::emit_progress(const JsonValue& Chunk) {
    const JsonValue Status = Chunk.value(QStringLiteral("status"));
    const QString Phase = hide_vendor_names(Status.is_null() ? QString() : error_value_text(Status).trimmed());
    const JsonValue Digest = Chunk.value(QStringLiteral("digest"));
    const qint64 Total = Chunk.value(QStringLiteral("total")).to_int(0);
    const qint64 Completed = Chunk.value(QStringLiteral("completed")).to_int(0);
    if (Digest.is_truthy() && Total != 0) {
        Layers.insert(error_value_text(Digest), {Completed, Total});
    }
    qint64 TotalBytes = 0;
    qint64 DoneBytes = 0;
    for (const auto& Layer : std::as_const(Layers)) {
        DoneBytes += Layer.first;
        TotalBytes += Layer.second;
    }
    const qint64 Percent = TotalBytes != 0 ? DoneBytes * 100 / TotalBytes : 0;
    emit ProgressChanged(static_cast<int>(std::min<qint64>(Percent, 100)),
                         static_cast<double>(DoneBytes) / BYTES_PER_MB, static_cast<double>(TotalBytes) / BYTES_PER_MB,
                         Phase);
}

// ---- The manager ----

AiModelManager::AiModelManager(const QString& InitialTag, QObject* Parent)
    : QObject(Parent),
      ModelTag(InitialTag.isEmpty() ? MODEL_TAG() : InitialTag),
      Server(std::make_unique<OllamaServerProcess>(server_pid_file(), &log_ai_error)) {}

AiModelManager::~AiModelManager() {
    QPointer<ModelDownloadWorker> Worker;
    {
        std::lock_guard Lock(FieldMutex);
        Worker = DownloadWorker;
    }
    if (Worker != nullptr) {
        Worker->cancel();
        Worker->disconnect(this);
        keep_thread_until_finished(Worker);
    }
    // A follow-up still running uses this object.
    while (FollowUpsRunning.load() > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

AiModelManager& AiModelManager::instance() {
    if (AiModelManager* Replacement = TEST_INSTANCE.load()) {
        return *Replacement;
    }
    std::call_once(SHARED_INSTANCE_ONCE, [] {
        auto* Manager = new AiModelManager();
        // It lives for the whole run on the GUI thread, where the download's end arrives.
        if (QCoreApplication::instance() != nullptr && Manager->thread() != QCoreApplication::instance()->thread()) {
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
    std::lock_guard Lock(FieldMutex);
    return State;
}

QString AiModelManager::model_tag() const {
    std::lock_guard Lock(FieldMutex);
    return ModelTag;
}

ModelProfile AiModelManager::profile() const {
    return model_profile(model_tag());
}

AiDiagnosis AiModelManager::diagnosis() const {
    std::lock_guard Lock(FieldMutex);
    return Diagnosis;
}

void AiModelManager::set_state(AiModelState NewState) {
    {
        std::lock_guard Lock(FieldMutex);
        State = NewState;
    }
    emit StateChanged(state_text(NewState));
}

void AiModelManager::set_diagnosis(const AiDiagnosis& NewDiagnosis) {
    std::lock_guard Lock(FieldMutex);
    Diagnosis = NewDiagnosis;
}

void AiModelManager::fail(AiModelState NewState, const AiDiagnosis& NewDiagnosis) {
    set_diagnosis(NewDiagnosis);
    set_state(NewState);
}

void AiModelManager::set_model_tag(const QString& Tag) {
    std::lock_guard Lock(FieldMutex);
    if (!is_known_model_tag(Tag) || Tag == ModelTag) {
        return;
    }
    ModelTag = Tag;
    State = AiModelState::NOT_CHECKED;
}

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
    return Names.has_value() && Names->contains(Tag);
}

bool AiModelManager::model_present() {
    return is_tag_installed(model_tag());
}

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
    return FreeMb.has_value() && *FreeMb >= LOW_MEMORY_FLOOR_MB;
}

int AiModelManager::parallel_slots() {
    return ::parallel_slots(total_ram_mb(), available_ram_mb());
}

RamProfile AiModelManager::current_ram_profile() {
    return ram_profile_for(available_ram_mb());
}

bool AiModelManager::wait_for_server() {
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(SERVER_START_TIMEOUT_S);
    while (std::chrono::steady_clock::now() < Deadline) {
        if (is_server_responding()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int>(SERVER_POLL_INTERVAL_S * 1000)));
    }
    return is_server_responding();
}

bool AiModelManager::spawn_server() {
    std::lock_guard Run(RunMutex);
    const QString Folder = model_data_dir();
    if (!QDir().mkpath(Folder)) {
        throw DataDirError(QStringLiteral("The model folder could not be created: ") + Folder);
    }
    QMap<QString, QString> Env;
    const QProcessEnvironment System = QProcessEnvironment::systemEnvironment();
    for (const QString& Name : System.keys()) {
        Env.insert(Name, System.value(Name));
    }
    Env.insert(QStringLiteral("OLLAMA_MODELS"), QDir(Folder).absolutePath());
    Env.insert(QStringLiteral("OLLAMA_MAX_LOADED_MODELS"), QStringLiteral("1"));
    Env.insert(QStringLiteral("OLLAMA_NUM_PARALLEL"), QString::number(parallel_slots()));
    return Server->spawn(Env);
}

void AiModelManager::adopt_orphaned_server_once() {
    std::lock_guard Run(RunMutex);
    if (HasCheckedOrphan) {
        return;
    }
    HasCheckedOrphan = true;
    Server->adopt_orphan();
}

AiModelState AiModelManager::ensure_ready() {
    std::lock_guard Run(RunMutex);
    set_diagnosis(AiDiagnosis());

    if (!find_executable(QStringLiteral("ollama")).has_value()) {
        fail(AiModelState::OLLAMA_NOT_INSTALLED, not_installed_diagnosis());
        return AiModelState::OLLAMA_NOT_INSTALLED;
    }
    adopt_orphaned_server_once();

    if (!is_server_responding()) {
        bool IsAnswering = false;
        try {
            IsAnswering = spawn_server() && wait_for_server();
        } catch (const std::exception&) {
            // The model folder cannot be created: one of the causes the diagnosis names.
            IsAnswering = false;
        }
        if (!IsAnswering) {
            log_ai_error(QStringLiteral("server_unreachable"));
            fail(AiModelState::UNAVAILABLE, server_unreachable_diagnosis());
            return AiModelState::UNAVAILABLE;
        }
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
            std::lock_guard Lock(FieldMutex);
            ModelTag = *Fallback;
        }
        set_state(AiModelState::READY);
        return AiModelState::READY;
    }

    std::optional<AiDiagnosis> Connectivity;
    const HostProbeResult Registry = probe_host(QString::fromLatin1(INTERNET_CHECK_HOST));
    if (!Registry.Reachable) {
        Connectivity = connectivity_diagnosis(Registry.Reason);
        if (!CERTIFICATE_DIAGNOSIS_CODES().contains(Connectivity->Code)) {
            fail(AiModelState::NEEDS_INTERNET_FOR_FIRST_DOWNLOAD, *Connectivity);
            return AiModelState::NEEDS_INTERNET_FOR_FIRST_DOWNLOAD;
        }
    }

    const std::optional<qint64> FreeMb = free_disk_mb();
    if (!has_sufficient_disk()) {
        fail(AiModelState::INSUFFICIENT_DISK, insufficient_disk_diagnosis(FreeMb));
        return AiModelState::INSUFFICIENT_DISK;
    }

    fail(AiModelState::DOWNLOAD_AVAILABLE, Connectivity.value_or(AiDiagnosis()));
    return AiModelState::DOWNLOAD_AVAILABLE;
}

bool AiModelManager::try_restart_server() {
    if (RestartAttempted.exchange(true)) {
        return false;
    }
    std::lock_guard Run(RunMutex);
    if (!spawn_server()) {
        return false;
    }
    return wait_for_server();
}

void AiModelManager::unload_model(double TimeoutSeconds) {
    JsonValue Body = JsonValue::object();
    Body.insert(QStringLiteral("model"), model_tag());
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

void AiModelManager::shutdown_impl(bool IsProcessExit) {
    if (IsShutDown.exchange(true)) {
        return;
    }
    try {
        if (!IsProcessExit) {
            QPointer<ModelDownloadWorker> Worker;
            {
                std::lock_guard Lock(FieldMutex);
                Worker = DownloadWorker;
            }
            if (Worker != nullptr && Worker->isRunning()) {
                Worker->cancel();
                Worker->wait(DOWNLOAD_STOP_WAIT_MS);
            }
        }
        if (is_server_responding()) {
            unload_model();
        }
        std::lock_guard Run(RunMutex);
        Server->stop();
    } catch (const std::exception& Error) {
        log_ai_error(QStringLiteral("shutdown_error:") + error_kind_name(Error));
    } catch (...) {
        log_ai_error(QStringLiteral("shutdown_error:unknown"));
    }
}

ModelDownloadWorker* AiModelManager::start_download() {
    QPointer<ModelDownloadWorker> Previous;
    {
        std::lock_guard Lock(FieldMutex);
        if (DownloadWorker != nullptr && DownloadWorker->isRunning()) {
            return DownloadWorker;
        }
        Previous = DownloadWorker;
    }
    set_diagnosis(AiDiagnosis());
    set_state(AiModelState::DOWNLOADING);
    auto* Worker = new ModelDownloadWorker(model_tag());
    connect(Worker, &ModelDownloadWorker::ProgressChanged, this, &AiModelManager::DownloadProgressChanged);
    connect(Worker, &ModelDownloadWorker::Finished, this, &AiModelManager::on_download_finished);
    {
        std::lock_guard Lock(FieldMutex);
        DownloadWorker = Worker;
    }
    if (Previous != nullptr) {
        keep_thread_until_finished(Previous);
    }
    Worker->start();
    return Worker;
}

void AiModelManager::cancel_download() {
    std::lock_guard Lock(FieldMutex);
    if (DownloadWorker != nullptr) {
        DownloadWorker->cancel();
    }
}

bool AiModelManager::is_download_follow_up_running() const {
    return FollowUpsRunning.load() > 0;
}

void AiModelManager::on_download_finished(bool Success, const QString& ErrorMessage) {
    // The follow-up asks the server and may run a full readiness check: never on the GUI
    // thread. Its outcome arrives through StateChanged.
    ++FollowUpsRunning;
    run_in_background(
        nullptr,
        [this, Success, ErrorMessage] {
            settle_download(Success, ErrorMessage);
            --FollowUpsRunning;
            return true;
        },
        [](std::optional<bool>) {});
}

void AiModelManager::settle_download(bool Success, const QString& ErrorMessage) {
    std::lock_guard Run(RunMutex);
    try {
        if (!Success && ErrorMessage == QLatin1String("cancelled")) {
            ensure_ready();
            return;
        }
        if (!Success) {
            log_ai_error(QStringLiteral("download_failed"));
            ensure_ready();
            if (diagnosis().IsProblem()) {
                return;
            }
            fail(AiModelState::DOWNLOAD_AVAILABLE, download_failed_diagnosis(ErrorMessage));
            return;
        }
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
    try {
        run_command(QStringLiteral("ollama"), {QStringLiteral("rm"), model_tag()}, REMOVE_TIMEOUT_S);
    } catch (const ChildProcessError& Error) {
        log_ai_error(QStringLiteral("remove_failed:") + Error.kind());
    }
}

void AiModelManager::remove_model() {
    std::lock_guard Run(RunMutex);
    delete_model_blobs();
    ensure_ready();
}

AiDiagnosis AiModelManager::certificate_diagnosis(bool CanStillTry) {
    const QString StillWorthTrying = CanStillTry ? QString::fromUtf8(STILL_WORTH_TRYING) : QString();
    AiDiagnosis Result;
    if (!trust_store_status().CanVerify()) {
        const QString Machine = IS_MACOS ? QStringLiteral("this Mac") : QStringLiteral("this computer");
        Result.Code = QStringLiteral("no_certificate_authorities");
        Result.Headline = QStringLiteral("This computer cannot verify any secure connection.");
        Result.Detail = QStringLiteral(
                            "Tallowmere's secure-connection layer on %1 has no certificate authorities "
                            "installed, so every https address is refused before it is even contacted. The "
                            "network itself is fine.")
                            .arg(Machine);
        Result.Causes = {QStringLiteral("Tallowmere was installed without its certificate-installation step."),
                         QStringLiteral("The certificate bundle is missing from this installation.")};
        Result.NextStep = QStringLiteral(
                              "Reinstall Tallowmere, or bring the certificate bundle of this installation "
                              "up to date, then click Retry.") +
                          StillWorthTrying;
        return Result;
    }
    Result.Code = QStringLiteral("certificate_rejected");
    Result.Headline = QStringLiteral("Secure connections are being refused on this network.");
    Result.Detail = QStringLiteral(
        "This computer has certificate authorities installed, but the certificate offered "
        "for https addresses was not trusted. That is a certificate problem, not a "
        "connection problem.");
    Result.Causes = {
        QStringLiteral("A company proxy or antivirus is intercepting HTTPS with its own certificate, which "
                       "this app has not been told to trust."),
        QStringLiteral("This computer's date and time are wrong, which makes valid certificates look "
                       "expired or not yet valid.")};
    Result.NextStep = QStringLiteral(
                          "Check the date and time, or try a network without a filtering proxy (a phone "
                          "hotspot is the quickest test), then click Retry.") +
                      StillWorthTrying;
    return Result;
}

AiDiagnosis AiModelManager::connectivity_diagnosis(const QString& Reason) {
    const HostProbeResult General = probe_host(QString::fromLatin1(CONNECTIVITY_CHECK_HOST));
    const bool IsTls = Reason == QLatin1String("tls");
    if (IsTls && !General.Reachable && General.Reason == QLatin1String("tls")) {
        return certificate_diagnosis(true);
    }
    AiDiagnosis Result;
    if (!General.Reachable) {
        Result.Code = QStringLiteral("offline:") + Reason;
        Result.Headline = QStringLiteral("This computer appears to be offline.");
        Result.Detail = QStringLiteral(
            "The AI model has to be downloaded once, which needs a connection. Everything "
            "else in Tallowmere keeps working offline.");
        Result.Causes = {QStringLiteral("Wi-Fi is off or not connected."), QStringLiteral("The network is down.")};
        Result.NextStep = QStringLiteral("Connect to the internet and click Retry.");
        return Result;
    }
    if (IsTls) {
        return certificate_diagnosis(true);
    }
    const QString RegistryHost = QUrl(QString::fromLatin1(INTERNET_CHECK_HOST)).host();
    Result.Code = QStringLiteral("registry_unreachable:") + Reason;
    Result.Headline = QStringLiteral("The internet is working, but the model registry cannot be reached.");
    Result.Detail =
        QStringLiteral("%1 answered and %2 did not (%3).")
            .arg(QString::fromLatin1(CONNECTIVITY_CHECK_HOST), QString::fromLatin1(INTERNET_CHECK_HOST), Reason);
    if (Reason == QLatin1String("dns")) {
        Result.Causes = {QStringLiteral("The network's DNS is not resolving %1.").arg(RegistryHost),
                         QStringLiteral("A DNS filter or content blocker is in the way.")};
    } else if (Reason == QLatin1String("timeout")) {
        Result.Causes = {QStringLiteral("A firewall is silently dropping the connection."),
                         QStringLiteral("The connection is too slow to complete the check.")};
    } else if (Reason == QLatin1String("refused")) {
        Result.Causes = {QStringLiteral("A proxy or firewall is refusing the connection.")};
    } else if (Reason == QLatin1String("unreachable")) {
        Result.Causes = {QStringLiteral("The network has no route to the registry.")};
    } else {
        Result.Causes = {QStringLiteral("A proxy or firewall is blocking the model registry."),
                         QStringLiteral("The registry may be temporarily down.")};
    }
    Result.NextStep = QStringLiteral(
                          "Try another network (a phone hotspot is the quickest test), or ask your IT "
                          "contact to allow %1. Then click Retry.")
                          .arg(RegistryHost);
    return Result;
}
