// The AI runtime: its states, the diagnoses it reports and its error log.
#include "platform/ai/ai_model_manager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <mutex>

#include "platform/ai/ai_model_manager_internal.h"
#include "platform/ai/ollama_client.h"
#include "platform/child_process.h"
#include "platform/secure_http.h"
#include "utils/app_error.h"
#include "utils/clock.h"

namespace {

#ifdef Q_OS_MACOS
// A constant rather than a macro test at each use, so the texts for both platforms are compiled on
// every platform.
constexpr bool IS_MACOS = true;
#else
constexpr bool IS_MACOS = false;
#endif

}  // namespace

namespace ai_model_manager_detail {

// Gives the word for a failed request's kind. There is no default label, so a compiler can warn
// when a new kind is missing here; Other leaves the switch and shares the final "network". These
// words differ from those of probe_reason, where a certificate failure is "tls", so the two sets
// must not be mixed.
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

// Finds the kind from the dynamic type, so the exception must arrive by reference to its original
// object; a copy made as a base type would lose it. The two types with a kind of their own are
// tried before AppError, so the broader "app_error" never hides their more exact word.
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

// ---- Diagnoses of the readiness check ----

AiDiagnosis not_installed_diagnosis() {
    AiDiagnosis Result;
    Result.Code = QStringLiteral("ollama_not_installed");
    // Only the wording depends on the platform; the code stays the same, so anything that compares
    // codes needs no platform case.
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

// Builds the report for a service that is installed but stayed silent for the whole start timeout.
// Address, port, model folder and log path are read when it is called, so the text shows the
// values in force at that moment.
AiDiagnosis server_unreachable_diagnosis() {
    AiDiagnosis Result;
    Result.Code = QStringLiteral("server_unreachable");
    Result.Headline = QStringLiteral("The local AI service did not start.");
    Result.Detail = QStringLiteral("Ollama is installed, but nothing answered on %1 within %2 seconds.")
                        .arg(ollama_base_url())
                        .arg(SERVER_START_TIMEOUT_S);
    // The port comes from the base URL itself: one that ends in ":9000" names 9000, and one
    // without a port names OLLAMA_DEFAULT_PORT.
    Result.Causes.append(QStringLiteral("Another program is already using port %1.")
                             .arg(QUrl(ollama_base_url()).port(OLLAMA_DEFAULT_PORT)));
    // Causes are appended one by one so that this one can stand between the other two: three
    // causes on macOS, two elsewhere.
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

// An empty FreeMb means the measurement failed, not that no memory is free. Both cases carry the
// code "low_memory", and only Detail tells them apart.
AiDiagnosis low_memory_diagnosis(std::optional<qint64> FreeMb) {
    AiDiagnosis Result;
    Result.Code = QStringLiteral("low_memory");
    Result.Headline = QStringLiteral("Not enough free memory to run the AI right now.");
    // FreeMb is dereferenced only in the branch where it holds a value; keep the test if the text
    // changes.
    Result.Detail = FreeMb.has_value()
                        ? QStringLiteral("About %1 MB is free; %2 MB is needed.").arg(*FreeMb).arg(LOW_MEMORY_FLOOR_MB)
                        : QStringLiteral("Free memory could not be measured, so the AI is paused to be safe.");
    Result.Causes = {QStringLiteral("Other applications are holding most of the memory.")};
    Result.NextStep = QStringLiteral("Close a few apps and click Retry. Drafting works offline meanwhile.");
    return Result;
}

// Like the memory report, this takes an empty FreeMb as a disk that could not be read and keeps
// the same code for both cases. The model folder is named in each text, since it may lie on
// another drive than the user expects.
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
    // The shortfall, with an unread disk counted as 0 MB free and never below zero. Were the
    // minimum 5000, 1200 MB free would ask for 3800, an unread disk for the full 5000, and 6000 MB
    // free for 0 instead of -1000.
    Result.NextStep = QStringLiteral("Free about %1 MB and click Retry.")
                          .arg(std::max<qint64>(MIN_FREE_DISK_MB - FreeMb.value_or(0), 0));
    return Result;
}

// Turns the message of a failed transfer into a report. The message is shown to the user, so it is
// trimmed and passed through hide_vendor_names first.
AiDiagnosis download_failed_diagnosis(const QString& ErrorMessage) {
    AiDiagnosis Result;
    Result.Code = QStringLiteral("download_failed");
    Result.Headline = QStringLiteral("The download did not finish.");
    Result.Detail = hide_vendor_names(ErrorMessage.trimmed());
    // Tested after the trimming, so a message of nothing but spaces also gets the fallback
    // sentence and Detail is never blank.
    if (Result.Detail.isEmpty()) {
        Result.Detail = QStringLiteral("The connection closed part-way through.");
    }
    Result.Causes = {QStringLiteral("The connection dropped or changed part-way through."),
                     QStringLiteral("A proxy or firewall closed the transfer.")};
    Result.NextStep = QStringLiteral(
        "Click Retry -- the download resumes where it stopped, nothing already fetched is downloaded twice.");
    return Result;
}

// Builds text only. The removal of the partial copy that it tells of is the caller's work and has
// to be done before this is shown.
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

}  // namespace ai_model_manager_detail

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
    // Reached only by a value that is none of the states above, such as a number cast to the enum.
    return QString();
}

// Joins the filled fields in reading order and skips the empty ones, so no blank lines appear.
// Headline "A", causes "B" and "", and code "c" give three lines: "A", "- B" and "(code: c)".
// There is no newline at the end, and a diagnosis with nothing set gives an empty string.
QString AiDiagnosis::as_text() const {
    QStringList Lines;
    if (!Headline.isEmpty()) {
        Lines.append(Headline);
    }
    if (!Detail.isEmpty()) {
        Lines.append(Detail);
    }
    for (const QString& Cause : Causes) {
        // An empty cause would be a bare "- " line in the text sent to support.
        if (!Cause.isEmpty()) {
            Lines.append(QStringLiteral("- ") + Cause);
        }
    }
    if (!NextStep.isEmpty()) {
        Lines.append(NextStep);
    }
    if (!Code.isEmpty()) {
        Lines.append(QStringLiteral("(code: ") + Code + QStringLiteral(")"));
    }
    return Lines.join(QLatin1Char('\n'));
}

// Appends one time-stamped line to the AI log, in four steps: make the folder, flatten the text,
// rotate a full log, write. It may be called from several threads and from error handlers, because
// every failure, thrown or returned, ends in silence.
void log_ai_error(const QString& ErrorCode) {
    try {
        const QString Path = ai_log_file();
        // mkpath also succeeds when the folder is already there, so this returns early only if it
        // cannot be made.
        if (!QDir().mkpath(QFileInfo(Path).absolutePath())) {
            return;
        }
        // A copy, because the loop below changes characters in place.
        QString Code = ErrorCode;
        for (QChar& Character : Code) {
            // Keeps one entry on one line. Line breaks, tabs and other control characters become
            // spaces, so "a\nb" is logged as "a b" and a message cannot start a line that looks
            // like a separate entry. The two Unicode separators are named because they are not in
            // the control category.
            if (Character.category() == QChar::Other_Control || Character == QChar::LineSeparator ||
                Character == QChar::ParagraphSeparator) {
                Character = QLatin1Char(' ');
            }
        }
        const QString Line = QLatin1Char('[') + local_now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
                             QStringLiteral("] ") + Code + QLatin1Char('\n');
        {
            // A log past its bound becomes the one older log kept, and a new one begins: a
            // server that fails every request for days fills no disk.
            static std::mutex ROTATION;
            // Held over both the size test and the rename. Without it two threads could both find
            // the log full, and the second would delete the older log that the first had just set
            // aside. It guards threads of this process only.
            const std::lock_guard Lock(ROTATION);
            // A missing file has size 0, so the first entry has nothing to rotate. The test comes
            // before the write, so a log may end somewhat above the bound.
            if (QFileInfo(Path).size() >= MAX_AI_LOG_BYTES) {
                const QString Older = Path + QStringLiteral(".1");
                // QFile::rename does not overwrite an existing file, so the previous older log has
                // to go first. If the rename fails, the entry is still appended to the current
                // log.
                QFile::remove(Older);
                QFile::rename(Path, Older);
            }
        }
        // Opened anew for each entry and after the rotation, so the line goes to the new log and
        // not to the one just renamed.
        QFile File(Path);
        // Append creates a missing file and writes at its end; Unbuffered hands the line on in the
        // write call itself instead of holding it until the file closes.
        if (!File.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
            return;
        }
        File.write(Line.toUtf8());  // one write, so entries of two threads never mix
    } catch (...) {
        // The entry is lost; logging never fails its caller.
    }
}

// ---- Diagnoses of the connection to the model registry ----

AiDiagnosis AiModelManager::certificate_diagnosis(bool CanStillTry) {
    const QString StillWorthTrying = CanStillTry ? QString::fromUtf8(STILL_WORTH_TRYING) : QString();
    AiDiagnosis Result;
    // Asked first, because without authorities every certificate fails, and advice about the clock
    // or a proxy would mislead.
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

// Explains why the model registry could not be reached. Reason is a word from probe_reason for the
// failed registry probe; a second probe, of a general host, then shows whether the whole
// connection or just the registry is at fault. With Reason "dns" the code is "offline:dns" if the
// general host fails too, and "registry_unreachable:dns" if it answers. That probe runs inside
// this call, so the caller waits for it.
AiDiagnosis AiModelManager::connectivity_diagnosis(const QString& Reason) {
    const HostProbeResult General = probe_host(QString::fromLatin1(CONNECTIVITY_CHECK_HOST));
    const bool IsTls = Reason == QLatin1String("tls");
    // Both hosts failing on certificates means the network is up. This must stand before the
    // offline branch, which would otherwise tell the user to connect to the internet.
    if (IsTls && !General.Reachable && General.Reason == QLatin1String("tls")) {
        return certificate_diagnosis(true);
    }
    AiDiagnosis Result;
    if (!General.Reachable) {
        // Reason stays in the code, so a support text still shows how the registry probe failed.
        Result.Code = QStringLiteral("offline:") + Reason;
        Result.Headline = QStringLiteral("This computer appears to be offline.");
        Result.Detail = QStringLiteral(
            "The AI model has to be downloaded once, which needs a connection. Everything "
            "else in Tallowmere keeps working offline.");
        Result.Causes = {QStringLiteral("Wi-Fi is off or not connected."), QStringLiteral("The network is down.")};
        Result.NextStep = QStringLiteral("Connect to the internet and click Retry.");
        return Result;
    }
    // The general host answered here, so only the registry's certificate was refused; the
    // certificate advice still fits better than the firewall advice below.
    if (IsTls) {
        return certificate_diagnosis(true);
    }
    // The constant is a full URL. The bare host name is what a DNS setting or an allow list needs,
    // so causes and next step use it, while Detail shows the addresses as probed.
    const QString RegistryHost = QUrl(QString::fromLatin1(INTERNET_CHECK_HOST)).host();
    Result.Code = QStringLiteral("registry_unreachable:") + Reason;
    Result.Headline = QStringLiteral("The internet is working, but the model registry cannot be reached.");
    // One arg call with three values fills all places in a single pass, so a percent sign inside a
    // value is not taken for another place.
    Result.Detail =
        QStringLiteral("%1 answered and %2 did not (%3).")
            .arg(QString::fromLatin1(CONNECTIVITY_CHECK_HOST), QString::fromLatin1(INTERNET_CHECK_HOST), Reason);
    // Picks causes by the exact words of probe_reason; a word renamed there would fall silently to
    // the last branch. That branch also takes "network" and the HTTP words such as "http_503".
    // "tls" cannot come this far.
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
