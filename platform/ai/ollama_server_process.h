#pragma once

#include <QMap>
#include <QString>
#include <functional>
#include <optional>

// The local model server process that this program started, or adopted from an earlier
// run that ended without stopping it. A server the user started is never signalled: only
// a child started here, or one named by the PID file and verified to be the model server,
// is ever stopped. The server leads its own session and process group, and a stop
// signals the whole group, so the runner child that holds the model goes too.
//
// No operation raises: failures become a false result, a code for the logger, or both.
// The record holds no lock; its owner makes its calls one at a time.

#ifdef Q_OS_WIN
inline constexpr bool IS_WINDOWS = true;
#else
inline constexpr bool IS_WINDOWS = false;
#endif
inline constexpr double GRACEFUL_STOP_TIMEOUT_S = 3.0;
inline constexpr double FORCED_STOP_TIMEOUT_S = 2.0;
inline constexpr double ALIVE_POLL_INTERVAL_S = 0.1;

// The address the server is told to listen on: ollama_host() without its scheme
// ("127.0.0.1:11434"), so always an address of this computer.
QString server_listen_address();
// Starts "ollama serve" in a new session with Env, except that OLLAMA_HOST is
// server_listen_address(); standard streams on the null device. The server outlives this
// program, so that other copies that use it can go on (see OllamaServerProcess::stop and
// has_other_server_users). Returns the child's process id. Throws ChildProcessError when it cannot start.
qint64 launch_server_process(const QMap<QString, QString>& Env);
// Whether Pid is a live process whose command name is the model server's ("ollama";
// "ollama.exe" on Windows). Never this program, never a process id of 0 or below.
bool is_ollama_process(qint64 Pid);
// The process id in the PID file: a whole number above 0, surrounding white space
// allowed; nothing otherwise.
std::optional<qint64> read_pid_file(const QString& PidFile);
// Deletes the PID file; a missing file is fine, other errors are ignored.
void remove_pid_file(const QString& PidFile);

// The copies of this program that use the model server on one address meet in a folder
// beside that address (keyed by server_listen_address(), in the computer's temporary folder,
// shared by every login session and account): each copy keeps a file there named by its
// process id while it uses the server, so that a copy quitting leaves the server to the
// others, whichever session they run in. Files of copies that ended are cleared as they are
// found.
QString server_users_dir();
void register_server_use(const QString& Folder);
void unregister_server_use(const QString& Folder);
// Whether a live copy other than this one is registered in Folder.
bool has_other_server_users(const QString& Folder);
// The record, in the users' folder, of the server a copy of this program started on that
// address: whichever copy is the last to quit stops it, also one that did not start it.
QString shared_server_pid_file(const QString& UsersFolder);

class OllamaServerProcess {
public:
    using Logger = std::function<void(const QString& Code)>;

    OllamaServerProcess(const QString& PidFile, Logger Log);

    bool is_owned() const { return _owned_pid.has_value(); }
    std::optional<qint64> owned_pid() const { return _owned_pid; }
    QString pid_file() const { return _pid_file; }

    // Launches a server (stopping an owned one that is still alive first) and records it.
    // True when it was launched; whether it answers is for the caller to find out.
    bool spawn(const QMap<QString, QString>& Env);
    // Takes over a server left by an earlier run, named by the PID file and verified.
    // True when a server is owned and alive afterwards.
    bool adopt_orphan();
    // Where spawn() also records the server for the other copies on its address; empty:
    // nowhere.
    void set_shared_pid_file(const QString& Path) { _shared_pid_file = Path; }
    // Takes over the server another copy of this program started (or left when it ended),
    // named by the shared record and verified. True when a server is owned afterwards.
    bool adopt_shared();
    // Stops the owned server: SIGTERM to its group, then SIGKILL after the graceful wait.
    // Ownership ends and the PID file goes, whatever the outcome, as does the shared record
    // when it names this server. Nothing owned: nothing.
    void stop();

    bool is_owned_alive();
    static bool is_pid_alive(qint64 Pid);
    bool wait_for_exit(double TimeoutSeconds);

private:
    // Takes over the server PidFile names once it is verified as the model server, and logs
    // Event; a record naming none is removed.
    bool _adopt_named_in(const QString& PidFile, const QString& Event);

    static void signal_group(qint64 Pid, bool IsForced);
    void write_pid_file(const QString& Path, qint64 Pid);

    QString _pid_file;
    QString _shared_pid_file;
    Logger _log;
    std::optional<qint64> _child_pid;  // a child started by this run
    std::optional<qint64> _owned_pid;  // started or adopted
};
