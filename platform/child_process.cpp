#include "platform/child_process.h"

#include <QFile>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#ifdef Q_OS_WIN
#include <windows.h>
#include <QProcess>
#else
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#endif

namespace {

// The pipe a reading child answers through, and the most taken from it at a time.
constexpr int READING_PIPE_BYTES = 1024 * 1024;

QString kind_of_errno(int Error) {
    switch (Error) {
        case ENOENT:
        case ENOTDIR:
            return QStringLiteral("not_found");
        case EACCES:
        case EPERM:
            return QStringLiteral("permission_denied");
        default:
            return QStringLiteral("os_error");
    }
}

[[noreturn]] void throw_errno(int Error, const QString& What) {
    throw ChildProcessError(kind_of_errno(Error),
                            What + QStringLiteral(": ") + QString::fromLocal8Bit(strerror(Error)));
}

#ifndef Q_OS_WIN

// The process groups that commands of this process lead while they run (run_command with
// IsNewSession), so that a reading child's end takes them along: a signal handler reads
// them, so they are plain atomics, 0 for a free place.
std::array<std::atomic<pid_t>, 16> LED_GROUPS{};

// Keeps Group among the led groups while it lives.
class LedGroup {
public:
    explicit LedGroup(pid_t Group) {
        for (std::atomic<pid_t>& Place : LED_GROUPS) {
            pid_t Free = 0;
            if (Place.compare_exchange_strong(Free, Group)) {
                _place = &Place;
                return;
            }
        }
    }
    ~LedGroup() {
        if (_place != nullptr) {
            _place->store(0);
        }
    }
    LedGroup(const LedGroup&) = delete;
    LedGroup& operator=(const LedGroup&) = delete;

private:
    std::atomic<pid_t>* _place = nullptr;
};

// Async-signal-safe: kills every group a command of this process leads.
void kill_led_groups() {
    for (std::atomic<pid_t>& Place : LED_GROUPS) {
        const pid_t Group = Place.load();
        if (Group > 0) {
            ::kill(-Group, SIGKILL);
        }
    }
}

// argv or envp for execve, kept alive by its owner.
struct CStrings {
    std::vector<std::string> Storage;
    std::vector<char*> Pointers;
    char** data() {
        Pointers.clear();
        for (std::string& Item : Storage) {
            Pointers.push_back(Item.data());
        }
        Pointers.push_back(nullptr);
        return Pointers.data();
    }
};

CStrings arguments_of(const QString& Path, const QStringList& Args) {
    CStrings Result;
    Result.Storage.push_back(QFile::encodeName(Path).toStdString());
    for (const QString& Arg : Args) {
        Result.Storage.push_back(Arg.toLocal8Bit().toStdString());
    }
    return Result;
}

QString resolve_or_throw(const QString& Program) {
    const std::optional<QString> Path = find_executable(Program);
    if (!Path.has_value()) {
        throw ChildProcessError(QStringLiteral("not_found"),
                                Program + QStringLiteral(" was not found on the search path"));
    }
    return *Path;
}

// The error a child wrote on the close-on-exec pipe Fd when its exec failed; none once the
// exec went through (the pipe closed unwritten). Closes Fd.
std::optional<int> exec_error(int Fd) {
    int ChildError = 0;
    ssize_t Count = 0;
    do {
        Count = ::read(Fd, &ChildError, sizeof(ChildError));
    } while (Count < 0 && errno == EINTR);
    ::close(Fd);
    if (Count == static_cast<ssize_t>(sizeof(ChildError))) {
        return ChildError;
    }
    return std::nullopt;
}

// In the child after fork: only async-signal-safe calls. Reports a failed exec through
// ErrorPipe and ends.
[[noreturn]] void exec_child(const char* Path, char** Argv, char** Envp, int ErrorPipe, int StdoutFd, bool IsNewSession,
                             qint64 AddressSpaceBytes) {
    if (IsNewSession) {
        ::setsid();
    }
    if (AddressSpaceBytes > 0) {
        const rlimit Limit{static_cast<rlim_t>(AddressSpaceBytes), static_cast<rlim_t>(AddressSpaceBytes)};
        if (::setrlimit(RLIMIT_AS, &Limit) != 0) {
            // A limit that cannot be set is a command that does not start.
            const int Error = errno;
            [[maybe_unused]] const ssize_t Written = ::write(ErrorPipe, &Error, sizeof(Error));
            ::_exit(127);
        }
    }
    const int Null = ::open("/dev/null", O_RDWR);
    if (Null >= 0) {
        ::dup2(Null, STDIN_FILENO);
        ::dup2(StdoutFd >= 0 ? StdoutFd : Null, STDOUT_FILENO);
        ::dup2(Null, STDERR_FILENO);
    }
    // Every other descriptor is closed; the error pipe closes itself on a successful exec.
    ::close_range(3, static_cast<unsigned>(ErrorPipe - 1), 0);
    ::close_range(static_cast<unsigned>(ErrorPipe + 1), ~0U, 0);
    if (Envp != nullptr) {
        ::execve(Path, Argv, Envp);
    } else {
        ::execv(Path, Argv);
    }
    const int Error = errno;
    [[maybe_unused]] const ssize_t Written = ::write(ErrorPipe, &Error, sizeof(Error));
    ::_exit(127);
}

// The text of a small file under /proc, "" when it cannot be read (the process is gone).
std::string proc_text(const char* Path) {
    std::string Text;
    const int File = ::open(Path, O_RDONLY | O_CLOEXEC);
    if (File < 0) {
        return Text;
    }
    char Buffer[1024];
    ssize_t Count = 0;
    while ((Count = ::read(File, Buffer, sizeof(Buffer))) > 0) {
        Text.append(Buffer, static_cast<size_t>(Count));
    }
    ::close(File);
    return Text;
}

// The process group and the resident pages of the process whose /proc/<pid>/stat is Stat,
// or nothing when it does not read.
std::optional<std::pair<long, long>> group_and_pages(const std::string& Stat) {
    // The name in parentheses may hold blanks and parentheses: the fields follow the last ')'.
    const size_t NameEnd = Stat.rfind(')');
    if (NameEnd == std::string::npos) {
        return std::nullopt;
    }
    // From the state (field 3): the group is field 5, the resident pages field 24.
    std::vector<std::string> Fields;
    size_t At = NameEnd + 1;
    while (Fields.size() < 22 && At < Stat.size()) {
        while (At < Stat.size() && Stat[At] == ' ') {
            ++At;
        }
        const size_t End = Stat.find(' ', At);
        Fields.push_back(Stat.substr(At, End == std::string::npos ? std::string::npos : End - At));
        At = End == std::string::npos ? Stat.size() : End;
    }
    if (Fields.size() < 22) {
        return std::nullopt;
    }
    return std::make_pair(std::atol(Fields[2].c_str()), std::atol(Fields[21].c_str()));
}

// The resident memory of Pid, or with IsGroup of every process in the group that Pid leads.
qint64 resident_bytes(pid_t Pid, bool IsGroup) {
    static const long PAGE_BYTES = ::sysconf(_SC_PAGESIZE);
    if (!IsGroup) {
        const auto Read = group_and_pages(proc_text(("/proc/" + std::to_string(Pid) + "/stat").c_str()));
        return Read ? static_cast<qint64>(Read->second) * PAGE_BYTES : 0;
    }
    DIR* Processes = ::opendir("/proc");
    if (Processes == nullptr) {
        return 0;
    }
    qint64 Pages = 0;
    while (const dirent* Entry = ::readdir(Processes)) {
        if (Entry->d_name[0] < '1' || Entry->d_name[0] > '9') {
            continue;
        }
        const auto Read = group_and_pages(proc_text((std::string("/proc/") + Entry->d_name + "/stat").c_str()));
        if (Read && Read->first == Pid) {
            Pages += Read->second;
        }
    }
    ::closedir(Processes);
    return Pages * PAGE_BYTES;
}

// Forks and execs; returns the child's pid once the exec has succeeded, or throws with the
// exec's own error.
pid_t start_child(const QString& Program, const QStringList& Args, const QMap<QString, QString>* Env, int StdoutFd,
                  bool IsNewSession, qint64 AddressSpaceBytes = 0) {
    const QString Path = resolve_or_throw(Program);
    const QByteArray NativePath = QFile::encodeName(Path);
    CStrings Argv = arguments_of(Path, Args);
    CStrings Envp;
    if (Env != nullptr) {
        for (auto It = Env->cbegin(); It != Env->cend(); ++It) {
            Envp.Storage.push_back((It.key() + QLatin1Char('=') + It.value()).toLocal8Bit().toStdString());
        }
    }
    char** ArgvData = Argv.data();
    char** EnvpData = Env != nullptr ? Envp.data() : nullptr;

    int ErrorPipe[2];
    if (::pipe2(ErrorPipe, O_CLOEXEC) != 0) {
        throw_errno(errno, QStringLiteral("no pipe"));
    }
    const pid_t Pid = ::fork();
    if (Pid < 0) {
        const int Error = errno;
        ::close(ErrorPipe[0]);
        ::close(ErrorPipe[1]);
        throw_errno(Error, QStringLiteral("fork failed"));
    }
    if (Pid == 0) {
        ::close(ErrorPipe[0]);
        exec_child(NativePath.constData(), ArgvData, EnvpData, ErrorPipe[1], StdoutFd, IsNewSession, AddressSpaceBytes);
    }
    ::close(ErrorPipe[1]);
    const std::optional<int> ChildError = exec_error(ErrorPipe[0]);
    if (ChildError) {
        ::waitpid(Pid, nullptr, 0);
        throw_errno(*ChildError, QStringLiteral("cannot start ") + Program);
    }
    return Pid;
}

#endif

}  // namespace

ChildProcessError::ChildProcessError(const QString& ErrorKind, const QString& Message)
    : AppError(Message), _kind(ErrorKind) {}

std::optional<QString> find_executable(const QString& Name) {
    const QString Path = QStandardPaths::findExecutable(Name);
    if (Path.isEmpty()) {
        return std::nullopt;
    }
    return Path;
}

#ifndef Q_OS_WIN

CommandResult run_command(const QString& Program, const QStringList& Args, double TimeoutSeconds, bool IsNewSession) {
    return run_command(
        Program, Args, TimeoutSeconds,
        CommandOptions{.IsNewSession = IsNewSession, .AddressSpaceBytes = 0, .ResidentBytes = 0, .ShouldStop = {}});
}

CommandResult run_command(const QString& Program, const QStringList& Args, double TimeoutSeconds,
                          const CommandOptions& Options) {
    int OutputPipe[2];
    if (::pipe2(OutputPipe, O_CLOEXEC) != 0) {
        throw_errno(errno, QStringLiteral("no pipe"));
    }
    pid_t Pid = 0;
    try {
        Pid = start_child(Program, Args, nullptr, OutputPipe[1], Options.IsNewSession, Options.AddressSpaceBytes);
    } catch (...) {
        ::close(OutputPipe[0]);
        ::close(OutputPipe[1]);
        throw;
    }
    ::close(OutputPipe[1]);
    std::optional<LedGroup> Led;
    if (Options.IsNewSession) {
        Led.emplace(Pid);
    }
    // Kills the command (its group with a session of its own) and collects it.
    const auto end_child = [&] {
        ::kill(Options.IsNewSession ? -Pid : Pid, SIGKILL);
        ::waitpid(Pid, nullptr, 0);
    };
    const auto is_stop_asked = [&] { return Options.ShouldStop && Options.ShouldStop(); };
    constexpr int POLL_MS = 50;

    CommandResult Result;
    const auto Deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<qint64>(TimeoutSeconds * 1000));
    const auto left_ms = [&] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - std::chrono::steady_clock::now())
            .count();
    };
    bool IsTimedOut = false;
    bool IsStopped = false;
    bool IsExited = false;
    bool IsOverMemory = false;
    // The memory watch, at most every 50 ms: true once the command holds more than allowed.
    auto NextWatch = std::chrono::steady_clock::now();
    const auto is_over_memory = [&] {
        if (Options.ResidentBytes <= 0 || std::chrono::steady_clock::now() < NextWatch) {
            return false;
        }
        NextWatch = std::chrono::steady_clock::now() + std::chrono::milliseconds(POLL_MS);
        const qint64 Held = resident_bytes(Pid, Options.IsNewSession);
        Result.PeakResidentBytes = std::max(Result.PeakResidentBytes, Held);
        return Held > Options.ResidentBytes;
    };
    while (true) {
        if (is_stop_asked()) {
            IsStopped = true;
            break;
        }
        if (is_over_memory()) {
            IsOverMemory = true;
            break;
        }
        const qint64 Left = left_ms();
        if (Left <= 0) {
            IsTimedOut = true;
            break;
        }
        pollfd Waiting{OutputPipe[0], POLLIN, 0};
        const int Ready = ::poll(&Waiting, 1, static_cast<int>(std::min<qint64>(Left, POLL_MS)));
        if (Ready <= 0) {
            continue;
        }
        char Buffer[4096];
        const ssize_t Count = ::read(OutputPipe[0], Buffer, sizeof(Buffer));
        if (Count > 0) {
            Result.Output.append(Buffer, Count);
            continue;
        }
        if (Count < 0 && errno == EINTR) {
            continue;
        }
        break;  // end of output
    }
    ::close(OutputPipe[0]);
    // The output has ended: wait for the exit, still within the time and while no stop is asked.
    while (!IsTimedOut && !IsStopped && !IsOverMemory) {
        int Status = 0;
        rusage Usage{};
        const pid_t Done = ::wait4(Pid, &Status, WNOHANG, &Usage);
        if (Done == Pid) {
            Result.ExitCode = WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
            Result.PeakResidentBytes = std::max(Result.PeakResidentBytes, static_cast<qint64>(Usage.ru_maxrss) * 1024);
            IsExited = true;
            break;
        }
        if (Done < 0 && errno != EINTR) {
            IsExited = true;
            break;
        }
        IsStopped = is_stop_asked();
        IsTimedOut = left_ms() <= 0;
        IsOverMemory = is_over_memory();
        if (!IsStopped && !IsTimedOut && !IsOverMemory) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    if (!IsExited) {
        end_child();
        if (IsStopped) {
            throw ChildProcessError(QStringLiteral("stopped"), Program + QStringLiteral(" was stopped"));
        }
        if (IsOverMemory) {
            throw ChildProcessError(QStringLiteral("memory"),
                                    Program + QStringLiteral(" held more memory than it may and was stopped"));
        }
        throw ChildProcessError(QStringLiteral("timeout"), Program + QStringLiteral(" did not finish in time"));
    }
    if (Options.IsNewSession) {
        // What the command started and left behind goes with it.
        ::kill(-Pid, SIGKILL);
    }
    return Result;
}

qint64 spawn_in_new_session(const QString& Program, const QStringList& Args, const QMap<QString, QString>& Env) {
    return start_child(Program, Args, &Env, -1, true);
}

namespace {

// Waits for a child; true when it has exited. ExitCode gets its exit status (-1 after a
// signal, or when an earlier wait collected it).
bool wait_for_exit_status(qint64 Pid, double TimeoutSeconds, int* ExitCode) {
    const auto Deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(static_cast<qint64>(std::max(0.0, TimeoutSeconds) * 1000));
    while (true) {
        int Status = 0;
        const pid_t Done = ::waitpid(static_cast<pid_t>(Pid), &Status, WNOHANG);
        if (Done == Pid) {
            if (ExitCode != nullptr) {
                *ExitCode = WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
            }
            return true;
        }
        if (Done < 0 && errno == ECHILD) {
            // No (longer a) child of ours: its status was collected by an earlier wait.
            return true;
        }
        if (std::chrono::steady_clock::now() >= Deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace

bool wait_for_child(qint64 Pid, double TimeoutSeconds) {
    return wait_for_exit_status(Pid, TimeoutSeconds, nullptr);
}

namespace {

// In a reading child after fork: only async-signal-safe calls. Binds it to its parent,
// sets its limits and standard streams, and execs; a failure goes back through ErrorPipe.
[[noreturn]] void exec_reading_child(const char* Path, char** Argv, char** Envp, int ErrorPipe, int InputFd,
                                     int OutputFd, pid_t Parent, const ChildLimits& Limits) {
    const auto fail = [ErrorPipe] {
        const int Error = errno;
        [[maybe_unused]] const ssize_t Written = ::write(ErrorPipe, &Error, sizeof(Error));
        ::_exit(127);
    };
    // A group of its own, which the parent kills whole.
    ::setpgid(0, 0);
#ifdef Q_OS_LINUX
    // Asked to stop when the parent goes; its handler (bind_to_parent_process) takes along
    // the commands the child leads. A parent already gone is seen here.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
#endif
    if (::getppid() != Parent) {
        ::_exit(127);
    }
    if (Limits.AddressSpaceBytes > 0) {
        const rlim_t Soft = static_cast<rlim_t>(Limits.AddressSpaceBytes);
        const rlim_t Hard = static_cast<rlim_t>(std::max(Limits.AddressSpaceBytes, Limits.AddressSpaceCeilingBytes));
        const rlimit Limit{Soft, Hard};
        if (::setrlimit(RLIMIT_AS, &Limit) != 0) {
            fail();
        }
    }
    if (Limits.CpuSeconds > 0) {
        // SIGXCPU at the soft limit; the system's SIGKILL a little later should it be caught.
        const rlimit Limit{static_cast<rlim_t>(Limits.CpuSeconds), static_cast<rlim_t>(Limits.CpuSeconds + 5)};
        if (::setrlimit(RLIMIT_CPU, &Limit) != 0) {
            fail();
        }
    }
    const rlimit NoCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &NoCore);
    const int Null = ::open("/dev/null", O_RDWR);
    if (Null < 0 || ::dup2(InputFd, STDIN_FILENO) < 0 || ::dup2(OutputFd, STDOUT_FILENO) < 0 ||
        ::dup2(Null, STDERR_FILENO) < 0) {
        fail();
    }
    ::close_range(3, static_cast<unsigned>(ErrorPipe - 1), 0);
    ::close_range(static_cast<unsigned>(ErrorPipe + 1), ~0U, 0);
    ::execve(Path, Argv, Envp);
    fail();
    ::_exit(127);
}

// The handler of a reading child's end: its commands' groups go first, then the child, by
// the same signal, so the parent sees why.
void end_reading_child(int Signal) {
    kill_led_groups();
    // The handler was reset on entry and the signal is not held back: it ends the child.
    ::raise(Signal);
    ::_exit(128 + Signal);
}

// Collects a child whose whole answer was taken on a thread of its own, as the exchange
// would have: it is given until Deadline to end, then asked to stop and killed with its
// group; once it has ended, whatever it left in its group goes. False when no thread could
// be started.
bool collect_answered_child(pid_t Pid, std::chrono::steady_clock::time_point Deadline) {
    const auto collect = [Pid, Deadline] {
        const auto is_collected = [Pid] {
            const pid_t Done = ::waitpid(Pid, nullptr, WNOHANG);
            return Done == Pid || (Done < 0 && errno != EINTR);
        };
        bool IsCollected = false;
        while (!(IsCollected = is_collected()) && std::chrono::steady_clock::now() < Deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (!IsCollected) {
            ::kill(Pid, SIGTERM);
            const auto Grace = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
            while (!(IsCollected = is_collected()) && std::chrono::steady_clock::now() < Grace) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
        if (!IsCollected) {
            ::kill(-Pid, SIGKILL);
            ::kill(Pid, SIGKILL);
            while (::waitpid(Pid, nullptr, 0) < 0 && errno == EINTR) {
            }
        }
        ::kill(-Pid, SIGKILL);
    };
    try {
        std::thread(collect).detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

}  // namespace

StartedReadingChild start_reading_child(const QString& ProgramPath, const QStringList& Args,
                                        const ChildLimits& Limits) {
    const QByteArray NativePath = QFile::encodeName(ProgramPath);
    CStrings Argv = arguments_of(ProgramPath, Args);
    CStrings Envp;
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    for (auto It = Limits.Environment.cbegin(); It != Limits.Environment.cend(); ++It) {
        Environment.insert(It.key(), It.value());
    }
    for (const QString& Entry : Environment.toStringList()) {
        Envp.Storage.push_back(Entry.toLocal8Bit().toStdString());
    }
    char** ArgvData = Argv.data();
    char** EnvpData = Envp.data();

    // The input goes through a socket, whose writes never raise SIGPIPE in this program when
    // the child has gone; the output through a pipe.
    int InputPair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, InputPair) != 0) {
        throw_errno(errno, QStringLiteral("no socket"));
    }
    int OutputPipe[2];
    if (::pipe2(OutputPipe, O_CLOEXEC) != 0) {
        const int Error = errno;
        ::close(InputPair[0]);
        ::close(InputPair[1]);
        throw_errno(Error, QStringLiteral("no pipe"));
    }
#ifdef F_SETPIPE_SZ
    // Room for a whole reading's answer: the child writes it at once, without waiting for
    // this process to take it 64 KB at a time. Where the system allows less, the pipe keeps
    // the size it has.
    ::fcntl(OutputPipe[1], F_SETPIPE_SZ, READING_PIPE_BYTES);
#endif
    int ErrorPipe[2];
    if (::pipe2(ErrorPipe, O_CLOEXEC) != 0) {
        const int Error = errno;
        for (const int Fd : {InputPair[0], InputPair[1], OutputPipe[0], OutputPipe[1]}) {
            ::close(Fd);
        }
        throw_errno(Error, QStringLiteral("no pipe"));
    }
    const pid_t Parent = ::getpid();
    const pid_t Pid = ::fork();
    if (Pid == 0) {
        exec_reading_child(NativePath.constData(), ArgvData, EnvpData, ErrorPipe[1], InputPair[1], OutputPipe[1],
                           Parent, Limits);
    }
    const int ForkError = errno;
    ::close(InputPair[1]);
    ::close(OutputPipe[1]);
    ::close(ErrorPipe[1]);
    const auto close_ours = [&] {
        if (InputPair[0] >= 0) {
            ::close(InputPair[0]);
            InputPair[0] = -1;
        }
        if (OutputPipe[0] >= 0) {
            ::close(OutputPipe[0]);
            OutputPipe[0] = -1;
        }
    };
    if (Pid < 0) {
        ::close(ErrorPipe[0]);
        close_ours();
        throw_errno(ForkError, QStringLiteral("fork failed"));
    }
    // The child's group exists from here (the parent sets it too, so no kill below misses).
    ::setpgid(Pid, Pid);
    const std::optional<int> ChildError = exec_error(ErrorPipe[0]);
    if (ChildError) {
        ::waitpid(Pid, nullptr, 0);
        close_ours();
        throw_errno(*ChildError, QStringLiteral("cannot start ") + ProgramPath);
    }
    ::fcntl(InputPair[0], F_SETFL, ::fcntl(InputPair[0], F_GETFL) | O_NONBLOCK);
    return StartedReadingChild(Pid, InputPair[0], OutputPipe[0]);
}

ChildExchange exchange_with_started_child(StartedReadingChild Child, const QByteArray& Input,
                                          const ChildLimits& Limits) {
    if (!Child.is_started()) {
        throw ChildProcessError(QStringLiteral("os_error"), QStringLiteral("no reading child was started"));
    }
    // From here this call owns the child: it is waited for below, whatever happens.
    const pid_t Pid = static_cast<pid_t>(std::exchange(Child._pid, -1));
    int InputPair[2] = {std::exchange(Child._input_fd, -1), -1};
    int OutputPipe[2] = {std::exchange(Child._output_fd, -1), -1};
    const auto close_ours = [&] {
        if (InputPair[0] >= 0) {
            ::close(InputPair[0]);
            InputPair[0] = -1;
        }
        if (OutputPipe[0] >= 0) {
            ::close(OutputPipe[0]);
            OutputPipe[0] = -1;
        }
    };

    ChildExchange Result;
    constexpr int POLL_MS = 50;
    const auto Deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(static_cast<qint64>(std::max(0.0, Limits.WallSeconds) * 1000));
    const auto is_stop_asked = [&] { return Limits.ShouldStop && Limits.ShouldStop(); };
    qsizetype Sent = 0;
    if (Input.isEmpty()) {
        ::shutdown(InputPair[0], SHUT_WR);
    }
    bool IsOutputOpen = true;
    bool IsCollected = false;
    int Status = 0;
    rusage Usage{};
    while (true) {
        if (is_stop_asked()) {
            Result.Ending = ChildEnding::Stopped;
            break;
        }
        const qint64 Left =
            std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - std::chrono::steady_clock::now()).count();
        if (Left <= 0) {
            Result.Ending = ChildEnding::TimedOut;
            break;
        }
        if (!IsOutputOpen) {
            // The output has ended: the exit follows.
            const pid_t Done = ::wait4(Pid, &Status, WNOHANG, &Usage);
            if (Done == Pid || (Done < 0 && errno != EINTR)) {
                IsCollected = Done == Pid;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        pollfd Waiting[2] = {{OutputPipe[0], POLLIN, 0}, {InputPair[0], POLLOUT, 0}};
        const bool IsSending = Sent < Input.size();
        const int Ready = ::poll(Waiting, IsSending ? 2 : 1, static_cast<int>(std::min<qint64>(Left, POLL_MS)));
        if (Ready <= 0) {
            // A child that has ended while something it started still holds its output:
            // what it wrote is taken, and the reading is over.
            if (::wait4(Pid, &Status, WNOHANG, &Usage) == Pid) {
                IsCollected = true;
                ::fcntl(OutputPipe[0], F_SETFL, ::fcntl(OutputPipe[0], F_GETFL) | O_NONBLOCK);
                char Buffer[65536];
                ssize_t Read = 0;
                while ((Read = ::read(OutputPipe[0], Buffer, sizeof(Buffer))) > 0) {
                    Result.Output.append(Buffer, Read);
                    if (Limits.MostOutputBytes > 0 && Result.Output.size() > Limits.MostOutputBytes) {
                        Result.Output.clear();
                        Result.Output.squeeze();
                        Result.Ending = ChildEnding::TooMuchOutput;
                        break;
                    }
                }
                break;
            }
            continue;
        }
        if (IsSending && (Waiting[1].revents & (POLLOUT | POLLERR | POLLHUP)) != 0) {
            const ssize_t Wrote =
                ::send(InputPair[0], Input.constData() + Sent, static_cast<size_t>(Input.size() - Sent), MSG_NOSIGNAL);
            if (Wrote > 0) {
                Sent += Wrote;
            } else if (Wrote < 0 && errno != EAGAIN && errno != EINTR) {
                // The child reads no more: what it says next tells why.
                Sent = Input.size();
            }
            if (Sent >= Input.size()) {
                ::shutdown(InputPair[0], SHUT_WR);
            }
        }
        if ((Waiting[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
            // Read straight into the output, as much as the pipe holds.
            const qsizetype Held = Result.Output.size();
            if (Result.Output.capacity() < Held + READING_PIPE_BYTES) {
                // Grown by doubling, so that a long output is copied a few times, not once a read.
                Result.Output.reserve(std::max<qsizetype>(2 * Result.Output.capacity(), Held + READING_PIPE_BYTES));
            }
            Result.Output.resize(Held + READING_PIPE_BYTES);
            const ssize_t Read = ::read(OutputPipe[0], Result.Output.data() + Held, READING_PIPE_BYTES);
            Result.Output.resize(Held + std::max<ssize_t>(Read, 0));
            if (Read > 0 && Limits.MostOutputBytes > 0 && Result.Output.size() > Limits.MostOutputBytes) {
                Result.Output.clear();
                Result.Output.squeeze();
                Result.Ending = ChildEnding::TooMuchOutput;
                break;
            }
            if (Read > 0) {
                continue;
            }
            if (Read == 0 || errno != EINTR) {
                IsOutputOpen = false;
                if (Read == 0 && Limits.OutputEnded) {
                    Limits.OutputEnded(Result.Output);
                }
                if (Read == 0 && Limits.IsAnswered && Limits.IsAnswered()) {
                    Result.Ending = ChildEnding::Answered;
                    break;
                }
            }
        }
    }
    close_ours();
    if (Result.Ending == ChildEnding::Answered && collect_answered_child(Pid, Deadline)) {
        return Result;
    }
    if (Result.Ending == ChildEnding::Answered) {
        // No thread to collect it: it is waited for here after all.
        while (::wait4(Pid, &Status, 0, &Usage) < 0 && errno == EINTR) {
        }
        Result.PeakResidentBytes = static_cast<qint64>(Usage.ru_maxrss) * 1024;
        ::kill(-Pid, SIGKILL);
        return Result;
    }
    if (!IsCollected && (Result.Ending == ChildEnding::Stopped || Result.Ending == ChildEnding::TimedOut ||
                         Result.Ending == ChildEnding::TooMuchOutput)) {
        // Asked to stop first, so that the commands it leads in groups of their own go too;
        // a child that does not end at once is killed with its group.
        ::kill(Pid, SIGTERM);
        const auto Grace = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
        while (std::chrono::steady_clock::now() < Grace) {
            if (::wait4(Pid, &Status, WNOHANG, &Usage) == Pid) {
                IsCollected = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (!IsCollected) {
            ::kill(-Pid, SIGKILL);
            ::kill(Pid, SIGKILL);
            while (::wait4(Pid, &Status, 0, &Usage) < 0 && errno == EINTR) {
            }
        }
        IsCollected = false;  // its status tells nothing more than the ending
    }
    if (IsCollected && Result.Ending != ChildEnding::TooMuchOutput) {
        if (WIFEXITED(Status)) {
            Result.Ending = ChildEnding::Exited;
            Result.ExitCode = WEXITSTATUS(Status);
        } else if (WIFSIGNALED(Status)) {
            Result.Ending = ChildEnding::Signalled;
            Result.Signal = WTERMSIG(Status);
        }
    }
    Result.PeakResidentBytes = static_cast<qint64>(Usage.ru_maxrss) * 1024;
    // What it left behind in its group goes with it.
    ::kill(-Pid, SIGKILL);
    return Result;
}

ChildExchange exchange_with_child(const QString& ProgramPath, const QStringList& Args, const QByteArray& Input,
                                  const ChildLimits& Limits) {
    return exchange_with_started_child(start_reading_child(ProgramPath, Args, Limits), Input, Limits);
}

StartedReadingChild::StartedReadingChild(qint64 Pid, int InputFd, int OutputFd)
    : _pid(Pid), _input_fd(InputFd), _output_fd(OutputFd) {}

StartedReadingChild::StartedReadingChild(StartedReadingChild&& Other) noexcept
    : _pid(std::exchange(Other._pid, -1)),
      _input_fd(std::exchange(Other._input_fd, -1)),
      _output_fd(std::exchange(Other._output_fd, -1)) {}

StartedReadingChild& StartedReadingChild::operator=(StartedReadingChild&& Other) noexcept {
    if (this != &Other) {
        drop();
        _pid = std::exchange(Other._pid, -1);
        _input_fd = std::exchange(Other._input_fd, -1);
        _output_fd = std::exchange(Other._output_fd, -1);
    }
    return *this;
}

StartedReadingChild::~StartedReadingChild() {
    drop();
}

bool StartedReadingChild::is_waiting() {
    if (_pid <= 0) {
        return false;
    }
    int Status = 0;
    if (::waitpid(static_cast<pid_t>(_pid), &Status, WNOHANG) == 0) {
        return true;
    }
    // It ended while it waited: what it left in its group goes too.
    ::kill(-static_cast<pid_t>(_pid), SIGKILL);
    _pid = -1;
    drop();
    return false;
}

void StartedReadingChild::drop() {
    if (_pid > 0) {
        const auto Pid = static_cast<pid_t>(_pid);
        ::kill(-Pid, SIGKILL);
        ::kill(Pid, SIGKILL);
        while (::waitpid(Pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        _pid = -1;
    }
    for (int* Fd : {&_input_fd, &_output_fd}) {
        if (*Fd >= 0) {
            ::close(*Fd);
            *Fd = -1;
        }
    }
}

void bind_to_parent_process() {
    struct sigaction Action {};
    Action.sa_handler = &end_reading_child;
    Action.sa_flags = SA_RESETHAND | SA_NODEFER;
    sigemptyset(&Action.sa_mask);
    for (const int Signal : {SIGTERM, SIGHUP, SIGXCPU}) {
        ::sigaction(Signal, &Action, nullptr);
    }
#ifndef Q_OS_LINUX
    // No parent-death signal here: a watch of its own sees the parent go.
    const pid_t Parent = ::getppid();
    std::thread([Parent] {
        while (::getppid() == Parent) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        ::kill(::getpid(), SIGTERM);
    }).detach();
#endif
}

#else

// Windows: short commands through QProcess inside the call (created, waited for and
// destroyed on the calling thread); the server is started detached in a new process group.
CommandResult run_command(const QString& Program, const QStringList& Args, double TimeoutSeconds, bool IsNewSession) {
    return run_command(
        Program, Args, TimeoutSeconds,
        CommandOptions{.IsNewSession = IsNewSession, .AddressSpaceBytes = 0, .ResidentBytes = 0, .ShouldStop = {}});
}

CommandResult run_command(const QString& Program, const QStringList& Args, double TimeoutSeconds,
                          const CommandOptions&) {
    const QString Path = find_executable(Program).value_or(QString());
    if (Path.isEmpty()) {
        throw ChildProcessError(QStringLiteral("not_found"),
                                Program + QStringLiteral(" was not found on the search path"));
    }
    QProcess Process;
    Process.setStandardInputFile(QProcess::nullDevice());
    Process.setStandardErrorFile(QProcess::nullDevice());
    Process.start(Path, Args);
    if (!Process.waitForStarted()) {
        throw ChildProcessError(QStringLiteral("os_error"), QStringLiteral("cannot start ") + Program);
    }
    if (!Process.waitForFinished(static_cast<int>(TimeoutSeconds * 1000))) {
        Process.kill();
        Process.waitForFinished();
        throw ChildProcessError(QStringLiteral("timeout"), Program + QStringLiteral(" did not finish in time"));
    }
    CommandResult Result;
    Result.ExitCode = Process.exitStatus() == QProcess::NormalExit ? Process.exitCode() : -1;
    Result.Output = Process.readAllStandardOutput();
    return Result;
}

qint64 spawn_in_new_session(const QString& Program, const QStringList& Args, const QMap<QString, QString>& Env) {
    const QString Path = find_executable(Program).value_or(QString());
    if (Path.isEmpty()) {
        throw ChildProcessError(QStringLiteral("not_found"),
                                Program + QStringLiteral(" was not found on the search path"));
    }
    QProcess Process;
    QProcessEnvironment Environment;
    for (auto It = Env.cbegin(); It != Env.cend(); ++It) {
        Environment.insert(It.key(), It.value());
    }
    Process.setProgram(Path);
    Process.setArguments(Args);
    Process.setProcessEnvironment(Environment);
    Process.setStandardInputFile(QProcess::nullDevice());
    Process.setStandardOutputFile(QProcess::nullDevice());
    Process.setStandardErrorFile(QProcess::nullDevice());
    Process.setCreateProcessArgumentsModifier(
        [](QProcess::CreateProcessArguments* Arguments) { Arguments->flags |= CREATE_NEW_PROCESS_GROUP; });
    qint64 Pid = 0;
    if (!Process.startDetached(&Pid)) {
        throw ChildProcessError(QStringLiteral("os_error"), QStringLiteral("cannot start ") + Program);
    }
    return Pid;
}

ChildExchange exchange_with_child(const QString&, const QStringList&, const QByteArray&, const ChildLimits&) {
    throw ChildProcessError(QStringLiteral("os_error"), QStringLiteral("reading children are not made on Windows"));
}

StartedReadingChild::StartedReadingChild(qint64 Pid, int InputFd, int OutputFd)
    : _pid(Pid), _input_fd(InputFd), _output_fd(OutputFd) {}
StartedReadingChild::StartedReadingChild(StartedReadingChild&& Other) noexcept
    : _pid(std::exchange(Other._pid, -1)),
      _input_fd(std::exchange(Other._input_fd, -1)),
      _output_fd(std::exchange(Other._output_fd, -1)) {}
StartedReadingChild& StartedReadingChild::operator=(StartedReadingChild&& Other) noexcept {
    _pid = std::exchange(Other._pid, -1);
    _input_fd = std::exchange(Other._input_fd, -1);
    _output_fd = std::exchange(Other._output_fd, -1);
    return *this;
}
StartedReadingChild::~StartedReadingChild() = default;
bool StartedReadingChild::is_waiting() {
    return false;
}
void StartedReadingChild::drop() {}

StartedReadingChild start_reading_child(const QString&, const QStringList&, const ChildLimits&) {
    throw ChildProcessError(QStringLiteral("os_error"), QStringLiteral("reading children are not made on Windows"));
}

ChildExchange exchange_with_started_child(StartedReadingChild, const QByteArray&, const ChildLimits&) {
    throw ChildProcessError(QStringLiteral("os_error"), QStringLiteral("reading children are not made on Windows"));
}

void bind_to_parent_process() {}

bool wait_for_child(qint64 Pid, double TimeoutSeconds) {
    HANDLE Handle = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(Pid));
    if (Handle == nullptr) {
        return true;
    }
    const DWORD Result = WaitForSingleObject(Handle, static_cast<DWORD>(std::max(0.0, TimeoutSeconds) * 1000));
    CloseHandle(Handle);
    return Result != WAIT_TIMEOUT;
}

#endif
