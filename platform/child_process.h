#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "utils/app_error.h"

// Short-lived helper commands and detached child processes. On macOS and Linux they use
// fork and exec, not QProcess (which is bound to one thread and ends its child when it
// goes away); Windows uses QProcess only inside one call. Safe on any thread.

// Why a child process could not be run. kind() is a short stable word for logs:
// "not_found", "permission_denied", "timeout", "stopped", "memory" or "os_error".
class ChildProcessError : public AppError {
public:
    ChildProcessError(const QString& Kind, const QString& Message);
    QString kind() const { return _kind; }

private:
    QString _kind;
};

struct CommandResult {
    int ExitCode = -1;  // -1 when the command ended by a signal
    QByteArray Output;  // standard output; standard error is discarded
    // The largest resident memory the command, or any process it started and waited for,
    // reached (0 where unmeasured, as on Windows); with a ResidentBytes limit, at least the
    // largest the watch saw.
    qint64 PeakResidentBytes = 0;
};

// How a command runs beyond its program and arguments.
struct CommandOptions {
    // The command leads a process group of its own, and whenever it is killed (time-out,
    // stop) the whole group is, so nothing it started outlives it (Windows: the command only).
    bool IsNewSession = false;
    // The address space the command, and everything it starts, may take (RLIMIT_AS, set in
    // the child before exec); 0 for no limit. Not on Windows.
    qint64 AddressSpaceBytes = 0;
    // The memory the command may hold: its resident memory, with that of every process of
    // its group when it leads one, measured at least every 50 ms while it runs. Past it the
    // command (its group) is killed and the call throws ChildProcessError("memory"); 0 for
    // no limit. Linux only (read from /proc).
    qint64 ResidentBytes = 0;
    // Asked at least every 50 ms while the command runs: true kills it at once and the call
    // throws ChildProcessError("stopped").
    std::function<bool()> ShouldStop;
};

// The program's path along PATH, as the operating system's command search finds it, or
// nothing.
std::optional<QString> find_executable(const QString& Name);

// Runs Program (searched along PATH) with Args, standard input from the null device, and
// waits at most TimeoutSeconds. A command still running then is killed and the call
// throws ChildProcessError("timeout"); a command that cannot be started throws as well.
// With IsNewSession the command leads a process group of its own, and at the time-out the
// whole group is killed, so nothing it started outlives it (Windows: the command only).
CommandResult run_command(const QString& Program, const QStringList& Args, double TimeoutSeconds,
                          bool IsNewSession = false);
// The same under Options; kind() "stopped" when ShouldStop ended it.
CommandResult run_command(const QString& Program, const QStringList& Args, double TimeoutSeconds,
                          const CommandOptions& Options);

// Starts Program (searched along PATH) with Args in a new session, so that it leads its
// own process group; its environment is exactly Env, its standard streams are the null
// device and it inherits no other descriptor. The child outlives this program (no signal
// reaches it when this program ends), so whoever started it stops it when it should go.
// Returns its process id. Throws
// ChildProcessError when it cannot be started (the exec failure is reported back).
qint64 spawn_in_new_session(const QString& Program, const QStringList& Args, const QMap<QString, QString>& Env);

// For a child of this process: waits at most TimeoutSeconds for it to exit, collecting its
// status; true when it has exited (also when it was collected before).
bool wait_for_child(qint64 Pid, double TimeoutSeconds);

// ---- Reading children ------------------------------------------------------------------
// A child that reads something from outside (a document) for this program: started from a
// path under operating-system limits, bound to this process so that it never outlives it,
// and watched by a clock of its own.

// The limits a reading child starts under and the watch kept on it.
struct ChildLimits {
    // The address space the child may take (the soft RLIMIT_AS); 0 for no limit.
    qint64 AddressSpaceBytes = 0;
    // The most it may still raise that limit to for a command it starts itself (the hard
    // RLIMIT_AS); 0 for the same as AddressSpaceBytes. Not on Windows.
    qint64 AddressSpaceCeilingBytes = 0;
    // Processor seconds (RLIMIT_CPU): past them the system ends the child with SIGXCPU (and
    // a few seconds later with SIGKILL); 0 for no limit.
    int CpuSeconds = 0;
    // The watchdog: a child still running after this many seconds of the clock is killed.
    double WallSeconds = 60.0;
    // Asked at least every 50 ms: true kills the child at once.
    std::function<bool()> ShouldStop;
    // Called once the child has closed its output, with the output whole, before its exit is
    // waited for: what is made of the output is made while the child's process is torn down.
    // Not called for a child stopped or timed out first, nor for one whose output something
    // it started still held when it ended.
    std::function<void(const QByteArray& Output)> OutputEnded;
    // Asked once OutputEnded has been called: true when the output holds all that is wanted
    // of the child (a whole answer). Its exit is then not waited for: the call returns at once
    // (ChildEnding::Answered), and the child is collected off the calling thread under the
    // same watchdog, whatever it left running in its group killed once it has ended.
    std::function<bool()> IsAnswered;
    // The most output taken from the child: one that writes more is killed as it passes it
    // (ChildEnding::TooMuchOutput), and what it wrote is let go; 0 for no bound.
    qint64 MostOutputBytes = 0;
    // Set in the child's environment beside this process's own.
    QMap<QString, QString> Environment;
};

// How a reading child ended.
// Answered: its whole output was taken (ChildLimits::IsAnswered) and its exit not waited for.
enum class ChildEnding { Exited, Signalled, TimedOut, Stopped, TooMuchOutput, Answered };

struct ChildExchange {
    ChildEnding Ending = ChildEnding::Exited;
    int ExitCode = -1;  // with Exited
    int Signal = 0;     // with Signalled: the signal that ended it
    QByteArray Output;  // its standard output, whole
    // The largest resident memory it reached (0 where unmeasured, and when Answered).
    qint64 PeakResidentBytes = 0;
};

// Starts the program at ProgramPath (a path; the search path is not used) with Args as a
// reading child: it leads a process group of its own, runs under Limits with no core file,
// gets Input on its standard input (then the end of it), its standard error goes to the
// null device, and it ends with this process (Linux: the parent-death signal; elsewhere its
// own watch, see bind_to_parent_process). Waits for it on the calling thread, never the GUI
// thread. Once it has ended, whatever it left running in its group is killed. Throws
// ChildProcessError when it cannot be started. Linux and macOS only.
ChildExchange exchange_with_child(const QString& ProgramPath, const QStringList& Args, const QByteArray& Input,
                                  const ChildLimits& Limits);

// A reading child started ahead of its input: running under its limits, its clock not yet
// started, waiting for what it is to read. Owned by one holder; a child never exchanged with
// is killed with its group when it goes. Not copied.
class StartedReadingChild {
public:
    StartedReadingChild() = default;
    StartedReadingChild(qint64 Pid, int InputFd, int OutputFd);
    StartedReadingChild(StartedReadingChild&& Other) noexcept;
    StartedReadingChild& operator=(StartedReadingChild&& Other) noexcept;
    StartedReadingChild(const StartedReadingChild&) = delete;
    StartedReadingChild& operator=(const StartedReadingChild&) = delete;
    ~StartedReadingChild();

    bool is_started() const { return _pid > 0; }
    qint64 pid() const { return _pid; }
    // Whether it still runs, waiting (one that died while it waited is collected here).
    bool is_waiting();
    // Kills it with its group and collects it.
    void drop();

private:
    friend ChildExchange exchange_with_started_child(StartedReadingChild Child, const QByteArray& Input,
                                                     const ChildLimits& Limits);
    qint64 _pid = -1;
    int _input_fd = -1;
    int _output_fd = -1;
};

// Starts a reading child as exchange_with_child does (its limits from Limits, not its watch)
// and returns it waiting for its input. On Linux the child is bound to the calling thread:
// start it on one that outlives it (the GUI thread). Throws ChildProcessError when it cannot
// be started. Linux and macOS only.
StartedReadingChild start_reading_child(const QString& ProgramPath, const QStringList& Args, const ChildLimits& Limits);
// Gives Child its Input and watches it under Limits (its clock and ShouldStop) as
// exchange_with_child does, from now on.
ChildExchange exchange_with_started_child(StartedReadingChild Child, const QByteArray& Input,
                                          const ChildLimits& Limits);

// Called first in a process started by exchange_with_child: from then on its parent's end,
// a stop asked by the parent or its processor limit also ends at once every command it
// started with a session of its own (run_command's IsNewSession, a converter say), which
// would otherwise run on alone. Not on Windows.
void bind_to_parent_process();
