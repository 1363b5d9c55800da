#include "platform/ai/ollama_server_process.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <chrono>
#include <thread>

#include "platform/ai/ollama_client.h"
#include "platform/child_process.h"

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#endif

namespace {

constexpr double IDENTITY_QUERY_TIMEOUT_S = 3.0;
constexpr double TASKKILL_TIMEOUT_S = 5.0;

// A signal that could not be sent for a reason other than a missing process.
class SignalError : public ChildProcessError {
public:
    using ChildProcessError::ChildProcessError;
};

QString kind_of_file_error(QFileDevice::FileError Error) {
    return Error == QFileDevice::PermissionsError ? QStringLiteral("permission_denied") : QStringLiteral("os_error");
}

qint64 own_pid() {
    return QCoreApplication::applicationPid();
}

#ifdef Q_OS_LINUX
// A process that has exited but was not yet collected by its parent still answers the
// existence probe; it is gone all the same.
bool is_zombie(qint64 Pid) {
    QFile Stat(QStringLiteral("/proc/%1/stat").arg(Pid));
    if (!Stat.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray Text = Stat.readAll();
    const qsizetype Close = Text.lastIndexOf(')');
    return Close >= 0 && Text.mid(Close + 2, 1) == "Z";
}
#endif

// The folder where the copies on one address register, and its parent: made open to every
// account of the computer, sticky like the temporary folder itself, so that each account
// can add and remove only its own files.
bool make_shared_folder(const QString& Folder) {
    if (!QDir().mkpath(Folder)) {
        return false;
    }
#ifndef Q_OS_WIN
    for (const QString& Level : {QFileInfo(Folder).absolutePath(), Folder}) {
        if (QFileInfo(Level).ownerId() == ::getuid()) {
            ::chmod(QFile::encodeName(Level).constData(), 01777);
        }
    }
#endif
    return true;
}

// When the process started, in the system's clock ticks since boot: with the process id it
// names one process, also after the id was given to another. 0 where unknown.
qint64 process_start_time(qint64 Pid) {
#ifdef Q_OS_LINUX
    QFile Stat(QStringLiteral("/proc/%1/stat").arg(Pid));
    if (!Stat.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QByteArray Text = Stat.readAll();
    const qsizetype Close = Text.lastIndexOf(')');
    // After the command name: the state is field 3, the start time field 22.
    const QList<QByteArray> Fields = Text.mid(Close + 2).split(' ');
    return Close >= 0 && Fields.size() > 19 ? Fields.at(19).toLongLong() : 0;
#else
    Q_UNUSED(Pid);
    return 0;
#endif
}

// Whether the copy a registration names still runs: its process is alive and, where the
// registration says when it started, it is the same process.
bool is_registered_copy_alive(const QString& Path, qint64 Pid) {
    if (!OllamaServerProcess::is_pid_alive(Pid)) {
        return false;
    }
    QFile File(Path);
    if (!File.open(QIODevice::ReadOnly)) {
        return true;
    }
    const QList<QByteArray> Fields = File.read(64).simplified().split(' ');
    const qint64 Recorded = Fields.size() > 1 ? Fields.at(1).toLongLong() : 0;
    const qint64 Now = process_start_time(Pid);
    return Recorded == 0 || Now == 0 || Recorded == Now;
}

}  // namespace

QString server_listen_address() {
    QString Host = ollama_host();
    Host.remove(0, Host.indexOf(QStringLiteral("://")) + 3);
    return Host;
}

QString server_users_dir() {
    // Beside the address, not in the user's session: copies in other login sessions (or of
    // other accounts) that call the same address use the same server and meet here.
    QString Key = server_listen_address().toLower();
    if (Key.startsWith(QLatin1String("localhost:"))) {
        Key.replace(0, 9, QStringLiteral("127.0.0.1"));
    }
    Key.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9.]")), QStringLiteral("_"));
    return QDir(QDir::tempPath()).filePath(QStringLiteral("tallowmere-server-users/") + Key);
}

void register_server_use(const QString& Folder) {
    const QString Path = QDir(Folder).filePath(QString::number(own_pid()));
    const QByteArray Record = QByteArray::number(own_pid()) + ' ' + QByteArray::number(process_start_time(own_pid()));
    // A second try: the last copy leaving may take the folder away just after it was made.
    for (int Attempt = 0; Attempt < 2; ++Attempt) {
        if (!make_shared_folder(Folder)) {
            return;
        }
#ifdef Q_OS_WIN
        QFile File(Path);
        if (File.open(QIODevice::WriteOnly)) {
            File.write(Record);
            return;
        }
#else
        // Never through a link another account left there.
        const int File =
            ::open(QFile::encodeName(Path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (File >= 0) {
            const ssize_t Written = ::write(File, Record.constData(), static_cast<size_t>(Record.size()));
            Q_UNUSED(Written);
            ::close(File);
            return;
        }
#endif
    }
}

void unregister_server_use(const QString& Folder) {
    QFile::remove(QDir(Folder).filePath(QString::number(own_pid())));
    // The last copy to leave takes the folder with it; one another copy still uses stays.
    QDir().rmdir(Folder);
}

bool has_other_server_users(const QString& Folder) {
    bool IsUsed = false;
    const QStringList Names = QDir(Folder).entryList(QDir::Files);
    for (const QString& Name : Names) {
        bool IsNumber = false;
        const qint64 Pid = Name.toLongLong(&IsNumber);
        if (!IsNumber || Pid <= 0 || Pid == own_pid()) {
            continue;
        }
        if (is_registered_copy_alive(QDir(Folder).filePath(Name), Pid)) {
            IsUsed = true;
        } else {
            QFile::remove(QDir(Folder).filePath(Name));
        }
    }
    return IsUsed;
}

QString shared_server_pid_file(const QString& UsersFolder) {
    // Not a number: never taken for the registration of a copy.
    return QDir(UsersFolder).filePath(QStringLiteral("server.pid"));
}

qint64 launch_server_process(const QMap<QString, QString>& Env) {
    // The server listens where this program calls it, always on this computer, whatever
    // OLLAMA_HOST said in the environment the program was started with.
    QMap<QString, QString> ServerEnv = Env;
    ServerEnv.insert(QStringLiteral("OLLAMA_HOST"), server_listen_address());
    return spawn_in_new_session(QStringLiteral("ollama"), {QStringLiteral("serve")}, ServerEnv);
}

bool is_ollama_process(qint64 Pid) {
    if (Pid <= 0 || Pid == own_pid()) {
        return false;
    }
    try {
#ifdef Q_OS_WIN
        const CommandResult Result = run_command(QStringLiteral("tasklist"),
                                                 {QStringLiteral("/FI"), QStringLiteral("PID eq %1").arg(Pid),
                                                  QStringLiteral("/NH"), QStringLiteral("/FO"), QStringLiteral("CSV")},
                                                 IDENTITY_QUERY_TIMEOUT_S);
        const QString Name = QString::fromLocal8Bit(Result.Output).trimmed().section(QLatin1Char(','), 0, 0);
        return Result.ExitCode == 0 && Name.remove(QLatin1Char('"')).toLower() == QLatin1String("ollama.exe");
#else
        const CommandResult Result =
            run_command(QStringLiteral("ps"),
                        {QStringLiteral("-p"), QString::number(Pid), QStringLiteral("-o"), QStringLiteral("comm=")},
                        IDENTITY_QUERY_TIMEOUT_S);
        // The command name itself, not any name that merely contains it.
        return Result.ExitCode == 0 && QString::fromUtf8(Result.Output).trimmed().toLower() == QLatin1String("ollama");
#endif
    } catch (const ChildProcessError&) {
        return false;
    }
}

std::optional<qint64> read_pid_file(const QString& PidFile) {
    QFile File(PidFile);
    if (!File.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QString Text = QString::fromUtf8(File.readAll()).trimmed();
    bool IsNumber = false;
    const qint64 Pid = Text.toLongLong(&IsNumber);
    if (!IsNumber || Pid <= 0) {
        return std::nullopt;
    }
    return Pid;
}

void remove_pid_file(const QString& PidFile) {
    QFile::remove(PidFile);
}

OllamaServerProcess::OllamaServerProcess(const QString& PidFilePath, Logger LogFunction)
    : _pid_file(PidFilePath), _log(std::move(LogFunction)) {}

void OllamaServerProcess::write_pid_file(const QString& Path, qint64 Pid) {
    if (!QDir().mkpath(QFileInfo(Path).absolutePath())) {
        _log(QStringLiteral("pid_file_write_failed:os_error"));
        return;
    }
    QSaveFile File(Path);
    if (!File.open(QIODevice::WriteOnly) || File.write(QByteArray::number(Pid)) < 0 || !File.commit()) {
        _log(QStringLiteral("pid_file_write_failed:") + kind_of_file_error(File.error()));
    }
}

bool OllamaServerProcess::spawn(const QMap<QString, QString>& Env) {
    if (is_owned_alive()) {
        stop();
    }
    qint64 Pid = 0;
    try {
        Pid = launch_server_process(Env);
    } catch (const ChildProcessError& Error) {
        _log(QStringLiteral("spawn_failed:") + Error.kind());
        return false;
    }
    if (Pid <= 0) {
        _log(QStringLiteral("spawn_failed:no_pid"));
        return false;
    }
    _child_pid = Pid;
    _owned_pid = Pid;
    write_pid_file(_pid_file, Pid);
    if (!_shared_pid_file.isEmpty()) {
        write_pid_file(_shared_pid_file, Pid);
    }
    return true;
}

bool OllamaServerProcess::adopt_orphan() {
    if (is_owned()) {
        return is_owned_alive();
    }
    return _adopt_named_in(_pid_file, QStringLiteral("orphan_server_adopted"));
}

bool OllamaServerProcess::adopt_shared() {
    if (is_owned()) {
        return true;
    }
    if (_shared_pid_file.isEmpty()) {
        return false;
    }
#ifndef Q_OS_WIN
    // The folder is open to every account: a record another account wrote is not this
    // program's to act on.
    const QFileInfo Record(_shared_pid_file);
    if (Record.exists() && Record.ownerId() != ::getuid()) {
        return false;
    }
#endif
    return _adopt_named_in(_shared_pid_file, QStringLiteral("shared_server_adopted"));
}

bool OllamaServerProcess::_adopt_named_in(const QString& PidFile, const QString& Event) {
    const std::optional<qint64> Pid = read_pid_file(PidFile);
    if (!Pid.has_value() || !is_ollama_process(*Pid)) {
        // The server it named is gone: the record is stale.
        remove_pid_file(PidFile);
        return false;
    }
    _owned_pid = Pid;
    _child_pid.reset();
    _log(Event);
    return true;
}

bool OllamaServerProcess::is_owned_alive() {
    if (!_owned_pid.has_value()) {
        return false;
    }
    if (_child_pid.has_value()) {
        return !wait_for_child(*_child_pid, 0.0);
    }
    return is_pid_alive(*_owned_pid);
}

bool OllamaServerProcess::is_pid_alive(qint64 Pid) {
#ifdef Q_OS_WIN
    return is_ollama_process(Pid);
#else
    if (::kill(static_cast<pid_t>(Pid), 0) == 0) {
#ifdef Q_OS_LINUX
        return !is_zombie(Pid);
#else
        return true;
#endif
    }
    return errno == EPERM;
#endif
}

bool OllamaServerProcess::wait_for_exit(double TimeoutSeconds) {
    if (_child_pid.has_value()) {
        return wait_for_child(*_child_pid, TimeoutSeconds);
    }
    const auto Deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<qint64>(TimeoutSeconds * 1000));
    while (std::chrono::steady_clock::now() < Deadline) {
        if (!is_owned_alive()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<qint64>(ALIVE_POLL_INTERVAL_S * 1000)));
    }
    return !is_owned_alive();
}

void OllamaServerProcess::signal_group(qint64 Pid, bool IsForced) {
#ifdef Q_OS_WIN
    QStringList Args{QStringLiteral("/PID"), QString::number(Pid), QStringLiteral("/T")};
    if (IsForced) {
        Args << QStringLiteral("/F");
    }
    try {
        run_command(QStringLiteral("taskkill"), Args, TASKKILL_TIMEOUT_S);
    } catch (const ChildProcessError&) {
        // The wait that follows decides.
    }
#else
    Q_UNUSED(TASKKILL_TIMEOUT_S);
    const int Signal = IsForced ? SIGKILL : SIGTERM;
    const pid_t Group = ::getpgid(static_cast<pid_t>(Pid));
    if (Group < 0) {
        if (errno == ESRCH) {
            return;
        }
        throw SignalError(errno == EPERM ? QStringLiteral("permission_denied") : QStringLiteral("os_error"),
                          QStringLiteral("cannot look up the process group"));
    }
    const int Result = Group == Pid ? ::kill(-Group, Signal) : ::kill(static_cast<pid_t>(Pid), Signal);
    if (Result != 0 && errno != ESRCH) {
        throw SignalError(errno == EPERM ? QStringLiteral("permission_denied") : QStringLiteral("os_error"),
                          QStringLiteral("cannot signal the server"));
    }
#endif
}

void OllamaServerProcess::stop() {
    if (!_owned_pid.has_value()) {
        return;
    }
    const qint64 Pid = *_owned_pid;
    try {
        if (is_owned_alive()) {
            signal_group(Pid, false);
            if (!wait_for_exit(GRACEFUL_STOP_TIMEOUT_S)) {
                _log(QStringLiteral("server_stop_forced"));
                signal_group(Pid, true);
                if (!wait_for_exit(FORCED_STOP_TIMEOUT_S)) {
                    _log(QStringLiteral("server_stop_failed"));
                }
            }
        }
    } catch (const ChildProcessError& Error) {
        _log(QStringLiteral("server_stop_error:") + Error.kind());
    } catch (const std::exception&) {
        _log(QStringLiteral("server_stop_error:os_error"));
    }
    _child_pid.reset();
    _owned_pid.reset();
    remove_pid_file(_pid_file);
    if (!_shared_pid_file.isEmpty() && read_pid_file(_shared_pid_file) == Pid) {
        remove_pid_file(_shared_pid_file);
    }
}
