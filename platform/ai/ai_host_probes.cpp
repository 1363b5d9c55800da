// The AI runtime: the measurements of this machine and the probes of the network, behind
// one replaceable set.
#include "platform/ai/ai_model_manager.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStorageInfo>
#include <mutex>

#include "platform/ai/ai_model_manager_internal.h"
#include "platform/ai/ollama_client.h"
#include "platform/child_process.h"
#include "platform/secure_http.h"

#ifdef Q_OS_WIN
#include <windows.h>
#endif

using ai_model_manager_detail::BYTES_PER_MB;

namespace {

// Each platform compiles only its own branches below, so a build may use neither limit; the
// attribute keeps that from raising a warning.
[[maybe_unused]] constexpr double MEMORY_COMMAND_TIMEOUT_S = 3.0;
[[maybe_unused]] constexpr double WMIC_TIMEOUT_S = 5.0;

// ---- Probe seam ----

std::mutex PROBES_MUTEX;
// Holds the replacements; an empty function means "use the real probe". The object is never
// deleted, so it stays valid for code that runs during program exit. Call this only with
// PROBES_MUTEX held.
HostProbes& probe_overrides() {
    static auto* Overrides = new HostProbes();
    return *Overrides;
}

// Lays the replacements over the real probes one by one: if only ProbeHost is replaced, the other
// three stay real. The set is returned by value, so the lock is released before a probe runs and a
// slow network probe blocks nobody here.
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
    // readAll continues to the end of the data even when the file reports size 0, as files under
    // /proc do.
    return QString::fromUtf8(File.readAll());
}

// Trims first, because command output ends in a newline. The rest must be a number throughout:
// "12" passes, "12 kB" gives nothing. The optional keeps a real 0 apart from a failure.
std::optional<qint64> to_whole_number(const QString& Text) {
    bool IsNumber = false;
    const qint64 Value = Text.trimmed().toLongLong(&IsNumber);
    return IsNumber ? std::optional<qint64>(Value) : std::nullopt;
}

// A failed start, a timeout reported as ChildProcessError and a non-zero exit code all become
// "nothing", so callers have one failure case.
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
    // Windows requires the structure's size to be set before the call, which otherwise fails.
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

// Each platform measures in its own way and leaves the parsing to a function that takes plain
// text, so the parsers can be run on any platform. A platform without a branch reports nothing.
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
    // QStorageInfo reports -1 when it has no figure; that must not pass as a byte count.
    return Bytes >= 0 ? std::optional<qint64>(Bytes) : std::nullopt;
}

// Any answer that urlopen returns without throwing counts as reachable. Failures come back as a
// result, so standard exceptions do not leave this function.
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
    // The folder has to exist before the disk is asked, since QStorageInfo finds no valid volume
    // for a missing path.
    if (!QDir().mkpath(Folder)) {
        return std::nullopt;
    }
    return current_probes().FreeDiskBytes(Folder);
}

}  // namespace

// ---- Host probes ----

HostProbes real_host_probes() {
    // Filled by position. The two memory probes have the same type, so swapping them would compile
    // and go unnoticed.
    return HostProbes{&real_available_ram_mb, &real_total_ram_mb, &real_free_disk_bytes, &real_probe_host};
}

void set_host_probes_for_tests(const HostProbes& Probes) {
    std::lock_guard Lock(PROBES_MUTEX);
    // Replaces the whole set, so passing a default-made HostProbes brings every real probe back.
    probe_overrides() = Probes;
}

// Gives the short reasons that connectivity_diagnosis compares by text, so both must change
// together. A status of 503 gives "http_503"; kinds without a word of their own share "network".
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
    return is_server_responding_abortable(nullptr);
}

bool is_server_responding_abortable(const std::atomic<bool>* AbortFlag) {
    try {
        // Only status 200 counts. Every exception means "not responding", so a polling caller
        // needs no handler.
        return ollama_request(QStringLiteral("/"), QByteArray(), SERVER_PROBE_TIMEOUT_S, AbortFlag).Status == 200;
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
    // Compares whole bytes, so rounding down to MB cannot affect the result. A disk that cannot be
    // read counts as insufficient.
    return Bytes.has_value() && *Bytes >= MinimumMb * BYTES_PER_MB;
}

// Catches everything, since a replaced probe may throw too; the caller then sees the same
// "nothing" as for a failed measurement.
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
            // "MemAvailable:  2048000 kB" splits into three parts; the second, in kB, gives 2000
            // MB. A line without a number yields an empty part and so nothing.
            const QStringList Parts = Line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
            const std::optional<qint64> Kb = to_whole_number(Parts.value(1));
            return Kb.has_value() ? std::optional<qint64>(*Kb / 1024) : std::nullopt;
        }
    }
    return std::nullopt;
}

// Adds free and inactive pages. With 16384-byte pages, 10000 free and 20000 inactive make
// 491520000 bytes; the division comes last, so only the final result is rounded down.
std::optional<qint64> available_ram_mb_from_vm_stat(const QString& Output) {
    static const QRegularExpression PAGE_SIZE(QStringLiteral("page size of (\\d+) bytes"));
    const QRegularExpressionMatch Match = PAGE_SIZE.match(Output);
    // Without a page size in the heading, 4096 bytes are assumed.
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
        // vm_stat ends its counts with a full stop, which would make the number unreadable.
        while (Value.endsWith(QLatin1Char('.'))) {
            Value.chop(1);
        }
        const std::optional<qint64> Pages = to_whole_number(Value);
        // One unreadable count voids the whole measurement, but a line that is absent simply
        // counts as 0.
        if (!Pages.has_value()) {
            return std::nullopt;
        }
        (IsFree ? Free : Inactive) = *Pages;
    }
    return (Free + Inactive) * PageSize / BYTES_PER_MB;
}

std::optional<qint64> available_ram_mb_from_wmic(const QString& Output) {
    for (const QString& RawLine : Output.split(QLatin1Char('\n'))) {
        // Removes the carriage return that Windows output leaves at the line's end.
        // "FreePhysicalMemory=4194304" is in kB and gives 4096 MB.
        const QString Line = RawLine.trimmed();
        if (Line.startsWith(QLatin1String("FreePhysicalMemory="))) {
            const std::optional<qint64> Kb = to_whole_number(Line.section(QLatin1Char('='), 1, 1));
            return Kb.has_value() ? std::optional<qint64>(*Kb / 1024) : std::nullopt;
        }
    }
    return std::nullopt;
}
