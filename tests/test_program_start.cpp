#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <csignal>
#include <memory>

#include "auth/auth_service.h"
#include "platform/ai/ai_model_manager.h"
#include "startup/app_launch.h"
#include "storage/migrations/migration_runner.h"
#include "tests/support/ai_runtime_fixture.h"
#include "tests/support/crashed_writer.h"
#include "tests/support/local_accounts.h"
#include "tests/support/maker_service_stub.h"
#include "tests/support/model_server_stub.h"
#include "tests/support/temp_home.h"
#include "utils/json_text.h"
#include "utils/sqlite_db.h"

namespace {

const QString SIGN_IN_SHOWN = QString::fromUtf8(SIGN_IN_SHOWN_LINE);
const QString MAIN_WINDOW_SHOWN = QStringLiteral("🚀 Tallowmere started successfully!");
const QString ALREADY_OPEN = QStringLiteral("Tallowmere is already open.");
constexpr int START_TIMEOUT_MS = 60000;

// The program running offscreen in a temporary home, talking to the stand-in service.
class RunningProgram {
public:
    RunningProgram(const QString& Home, const QString& ServiceUrl, const QMap<QString, QString>& ExtraEnv = {}) {
        QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
        Env.insert(QStringLiteral("HOME"), Home);
        Env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        Env.insert(QStringLiteral("XDG_RUNTIME_DIR"), Home);
        Env.insert(QStringLiteral("TALLOWMERE_SERVICE_BASE_URL"), ServiceUrl);
        for (auto It = ExtraEnv.cbegin(); It != ExtraEnv.cend(); ++It) {
            Env.insert(It.key(), It.value());
        }
        _process.setProcessEnvironment(Env);
        _process.start(QStringLiteral(TALLOWMERE_EXECUTABLE), {});
    }
    ~RunningProgram() {
        if (_process.state() != QProcess::NotRunning) {
            _process.kill();
            _process.waitForFinished(10000);
        }
    }

    // Until Marker shows on standard output or standard error; false when the program
    // exits first or the time runs out.
    bool wait_for(const QString& Marker, int TimeoutMs = START_TIMEOUT_MS) {
        QElapsedTimer Clock;
        Clock.start();
        while (true) {
            const bool HasExited = _process.state() == QProcess::NotRunning || _process.waitForFinished(50);
            read();
            if (Output.contains(Marker) || Errors.contains(Marker)) {
                return true;
            }
            if (HasExited || Clock.elapsed() > TimeoutMs) {
                return false;
            }
        }
    }
    // Until the program has exited on its own; false when it still runs after TimeoutMs.
    bool wait_for_exit(int TimeoutMs = START_TIMEOUT_MS) {
        const bool HasExited = _process.state() == QProcess::NotRunning || _process.waitForFinished(TimeoutMs);
        read();
        return HasExited;
    }
    void send(int Signal) const { ::kill(static_cast<pid_t>(_process.processId()), Signal); }
    bool is_normal_exit() const { return _process.exitStatus() == QProcess::NormalExit; }
    int exit_code() const { return _process.exitCode(); }

    QString Output;
    QString Errors;

private:
    void read() {
        Output += QString::fromUtf8(_process.readAllStandardOutput());
        Errors += QString::fromUtf8(_process.readAllStandardError());
    }

    QProcess _process;
};

struct ProgramRun {
    QString Output;
    QString Errors;
    bool Exited = false;  // on its own, rather than ended by the test
    int ExitCode = -1;
};

// Every entry under Folder (the folder itself included) with its size and time stamp.
QMap<QString, QString> folder_state(const QString& Folder) {
    QMap<QString, QString> State;
    const auto Describe = [](const QFileInfo& Info) {
        return QStringLiteral("%1 %2").arg(Info.size()).arg(Info.lastModified().toMSecsSinceEpoch());
    };
    State.insert(Folder, Describe(QFileInfo(Folder)));
    QDirIterator It(Folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (It.hasNext()) {
        It.next();
        State.insert(It.filePath(), Describe(It.fileInfo()));
    }
    return State;
}

}  // namespace

class ProgramStart : public TempHomeTest {
protected:
    void SetUp() override {
        TempHomeTest::SetUp();
        AuthService::reset_instance_for_tests();
    }
    void TearDown() override {
        AuthService::reset_instance_for_tests();
        TempHomeTest::TearDown();
    }

    std::unique_ptr<RunningProgram> start(const QMap<QString, QString>& ExtraEnv = {}) {
        return std::make_unique<RunningProgram>(home(), _service.base_url(), ExtraEnv);
    }

    // Runs the program until it exits or Marker appears on its standard output or
    // ErrorMarker on its standard error; then it is ended. The start-up windows are
    // modal, so a run that reaches one waits there until it is ended.
    ProgramRun run_program(const QString& Marker, const QString& ErrorMarker = QString()) {
        RunningProgram Program(home(), _service.base_url());
        QElapsedTimer Clock;
        Clock.start();
        ProgramRun Result;
        while (Clock.elapsed() < START_TIMEOUT_MS) {
            Result.Exited = Program.wait_for_exit(50);
            if (Result.Exited || Program.Output.contains(Marker) ||
                (!ErrorMarker.isEmpty() && Program.Errors.contains(ErrorMarker))) {
                break;
            }
        }
        if (Result.Exited) {
            Result.ExitCode = Program.exit_code();
        }
        Result.Output = Program.Output;
        Result.Errors = Program.Errors;
        return Result;
    }

    // A first start prepares the data folder; then an account with a kept session, so
    // that the next start goes straight to the main window.
    void prepare_kept_session() {
        const ProgramRun First = run_program(SIGN_IN_SHOWN);
        ASSERT_TRUE(First.Output.contains(SIGN_IN_SHOWN)) << First.Errors.toStdString();
        add_quick_account(QStringLiteral("ama@example.org"), QStringLiteral("Secret-pass-1"));
        ASSERT_EQ(
            AuthService::instance().sign_in(QStringLiteral("ama@example.org"), QStringLiteral("Secret-pass-1")).Status,
            QStringLiteral("ok"));
    }

    int geo_requests() const {
        int Count = 0;
        for (const auto& Request : _service.requests()) {
            Count += Request.Path == "/geo" ? 1 : 0;
        }
        return Count;
    }

    QString data() const { return home() + QStringLiteral("/Tallowmere_Data"); }

    MakerServiceStub _service;
};

TEST_F(ProgramStart, FirstStartPreparesTheDataThenWaitsAtTheSignInWindow) {
    _service.set_country(QStringLiteral("in"));
    {
        RunningProgram First(home(), _service.base_url());
        ASSERT_TRUE(First.wait_for(SIGN_IN_SHOWN)) << First.Errors.toStdString();
        // The sign-in window is on screen and the program waits there, for as long as
        // nobody answers it.
        EXPECT_FALSE(First.wait_for_exit(2000)) << First.Errors.toStdString();
        // The main window waits for a sign-in.
        EXPECT_FALSE(First.Output.contains(MAIN_WINDOW_SHOWN));
        // Qt reports stylesheet problems on standard error; a clean start prints nothing there.
        EXPECT_TRUE(First.Errors.trimmed().isEmpty()) << First.Errors.toStdString();
    }

    const JsonValue Settings = parse_json_utf8(read_test_file(data() + QStringLiteral("/config.json")));
    EXPECT_EQ(Settings.value(QStringLiteral("currency_code")).to_string(), QStringLiteral("INR"));
    EXPECT_EQ(Settings.value(QStringLiteral("region_source")).to_string(), QStringLiteral("detected"));
    {
        SqliteConnection Db(data() + QStringLiteral("/proposals.db"));
        EXPECT_EQ(stored_revision(Db), head_revision());
        EXPECT_EQ(
            Db.scalar(QStringLiteral("SELECT COUNT(*) FROM ngo_profiles WHERE OrganizationId = 'default'")).toInt(), 1);
    }
    EXPECT_EQ(geo_requests(), 1);
    struct stat Info {};
    ASSERT_EQ(::stat(QFile::encodeName(data()).constData(), &Info), 0);
    EXPECT_EQ(Info.st_mode & 0777, 0700u);
    EXPECT_TRUE(read_test_file(data() + QStringLiteral("/logs/segfault.log")).startsWith("\n===== session started "));

    // With a kept session the next start goes straight to the main window, makes the
    // day's backup and asks the service nothing again.
    add_quick_account(QStringLiteral("ama@example.org"), QStringLiteral("Secret-pass-1"));
    ASSERT_EQ(
        AuthService::instance().sign_in(QStringLiteral("ama@example.org"), QStringLiteral("Secret-pass-1")).Status,
        QStringLiteral("ok"));
    const ProgramRun Second = run_program(QStringLiteral("📋 View-ViewModel registry loaded"));
    EXPECT_FALSE(Second.Exited) << Second.Errors.toStdString();
    const qsizetype Shown = Second.Output.indexOf(MAIN_WINDOW_SHOWN);
    EXPECT_GT(Shown, Second.Output.indexOf(QStringLiteral("✅ Resources loaded successfully")))
        << Second.Output.toStdString();
    EXPECT_FALSE(Second.Output.contains(SIGN_IN_SHOWN));
    const QString Today = QDate::currentDate().toString(Qt::ISODate);
    EXPECT_TRUE(QFileInfo(data() + QStringLiteral("/backups/") + Today + QStringLiteral("/proposals.db")).isFile());
    EXPECT_EQ(geo_requests(), 1);
}

TEST_F(ProgramStart, TheFormerDataFolderMovesBeforeTheLogsAreMade) {
    const QString Former = home() + QStringLiteral("/Cinderbrook_Data");
    write_test_file(Former + QStringLiteral("/notes.txt"), "kept");
    ASSERT_EQ(::chmod(QFile::encodeName(Former).constData(), 0755), 0);
    const ProgramRun Started = run_program(SIGN_IN_SHOWN);
    EXPECT_FALSE(Started.Exited) << Started.Errors.toStdString();
    EXPECT_FALSE(QFileInfo::exists(Former));
    EXPECT_EQ(read_test_file(data() + QStringLiteral("/notes.txt")), QByteArray("kept"));
    EXPECT_TRUE(QFileInfo(data() + QStringLiteral("/logs/segfault.log")).isFile());
    struct stat Info {};
    ASSERT_EQ(::stat(QFile::encodeName(data()).constData(), &Info), 0);
    EXPECT_EQ(Info.st_mode & 0777, 0700u);
}

TEST_F(ProgramStart, StartsAfterACrashInsideAWrite) {
    const ProgramRun First = run_program(SIGN_IN_SHOWN);
    ASSERT_TRUE(First.Output.contains(SIGN_IN_SHOWN)) << First.Errors.toStdString();
    const QString DbPath = data() + QStringLiteral("/proposals.db");
    {
        SqliteConnection Db(DbPath);
        Db.exec(QStringLiteral("CREATE TABLE crash_probe (x); INSERT INTO crash_probe VALUES (1), (2), (3);"));
    }
    kill_writer_inside_transaction(DbPath, QStringLiteral("INSERT INTO crash_probe VALUES (randomblob(500))"), 300);

    // The next start is the first to copy the database, and the copy must not trip over
    // the journal; the start after it must work the same.
    for (int Start = 0; Start < 2; ++Start) {
        const ProgramRun Again = run_program(SIGN_IN_SHOWN);
        EXPECT_TRUE(Again.Output.contains(SIGN_IN_SHOWN)) << Again.Errors.toStdString();
    }
    SqliteConnection Db(DbPath, SqliteConnection::OpenMode::ReadOnly);
    EXPECT_EQ(Db.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    EXPECT_EQ(Db.scalar(QStringLiteral("SELECT group_concat(x) FROM crash_probe")).toString(), QStringLiteral("1,2,3"));
    const QString Today = QDate::currentDate().toString(Qt::ISODate);
    EXPECT_TRUE(QFileInfo(data() + QStringLiteral("/backups/") + Today + QStringLiteral("/proposals.db")).isFile());
}

TEST_F(ProgramStart, AFailingStepIsReportedAndLoggedInsteadOfOpeningAnyWindow) {
    // A database that is not one: the daily copy refuses it.
    write_test_file(data() + QStringLiteral("/proposals.db"), QByteArray(8192, 'x'));
    RunningProgram Failed(home(), _service.base_url());
    ASSERT_TRUE(Failed.wait_for(QStringLiteral("Start-up failed: "))) << Failed.Errors.toStdString();
    // The failure box waits for an answer; a termination request closes it like "Quit".
    Failed.send(SIGTERM);
    ASSERT_TRUE(Failed.wait_for_exit());
    EXPECT_TRUE(Failed.is_normal_exit());
    EXPECT_EQ(Failed.exit_code(), 1);
    EXPECT_FALSE(Failed.Output.contains(SIGN_IN_SHOWN));
    EXPECT_FALSE(Failed.Output.contains(QStringLiteral("Resources loaded")));
    EXPECT_TRUE(QString::fromUtf8(read_test_file(data() + QStringLiteral("/logs/crash.log")))
                    .contains(QStringLiteral("] startup\n")));
}

TEST_F(ProgramStart, UnusableDataFolderEndsTheStartWithAMessage) {
    write_test_file(home() + QStringLiteral("/Tallowmere_Data"), "a file where the folder belongs");
    const ProgramRun Failed = run_program(SIGN_IN_SHOWN, QStringLiteral("could not start"));
    EXPECT_TRUE(Failed.Errors.contains(QStringLiteral("Tallowmere could not start"))) << Failed.Errors.toStdString();
    EXPECT_FALSE(Failed.Output.contains(SIGN_IN_SHOWN));
}

TEST_F(ProgramStart, ASecondCopyOnTheSameDataFolderSaysSoAndTouchesNothing) {
    auto First = start();
    ASSERT_TRUE(First->wait_for(SIGN_IN_SHOWN)) << First->Errors.toStdString();
    const QMap<QString, QString> Before = folder_state(data());

    auto Second = start();
    ASSERT_TRUE(Second->wait_for(ALREADY_OPEN)) << Second->Errors.toStdString();
    // The message waits for its reader; closing it (here by a termination request) ends
    // that start.
    EXPECT_FALSE(Second->wait_for_exit(500));
    Second->send(SIGTERM);
    ASSERT_TRUE(Second->wait_for_exit());
    EXPECT_TRUE(Second->is_normal_exit());
    EXPECT_EQ(Second->exit_code(), ALREADY_OPEN_EXIT_STATUS);
    EXPECT_FALSE(Second->Output.contains(SIGN_IN_SHOWN));
    EXPECT_EQ(folder_state(data()), Before);

    // A copy that was killed leaves no lock behind.
    First->send(SIGKILL);
    ASSERT_TRUE(First->wait_for_exit());
    auto Third = start();
    EXPECT_TRUE(Third->wait_for(SIGN_IN_SHOWN)) << Third->Errors.toStdString();
    EXPECT_FALSE(Third->Errors.contains(ALREADY_OPEN));
}

TEST_F(ProgramStart, OfTwoCopiesStartedTogetherOnAFreshFolderOneStartsAndOneSaysSo) {
    auto One = start();
    auto Two = start();
    QStringList Ends;
    for (RunningProgram* Program : {One.get(), Two.get()}) {
        QElapsedTimer Clock;
        Clock.start();
        while (Clock.elapsed() < START_TIMEOUT_MS && !Program->Output.contains(SIGN_IN_SHOWN) &&
               !Program->Errors.contains(ALREADY_OPEN)) {
            if (Program->wait_for_exit(50)) {
                break;
            }
        }
        Ends << (Program->Output.contains(SIGN_IN_SHOWN)  ? QStringLiteral("started")
                 : Program->Errors.contains(ALREADY_OPEN) ? QStringLiteral("already open")
                                                          : Program->Errors);
    }
    Ends.sort();
    EXPECT_EQ(Ends, (QStringList{QStringLiteral("already open"), QStringLiteral("started")}));
    SqliteConnection Db(data() + QStringLiteral("/proposals.db"), SqliteConnection::OpenMode::ReadOnly);
    EXPECT_EQ(stored_revision(Db), head_revision());
}

// A log-out, a shutdown or Ctrl+C quits as closing the main window does, and the model
// server this run started goes with it, no other copy using it. A killed program cannot stop
// it: the server stays for the next start to take up.
TEST_F(ProgramStart, TheModelServerEndsWithTheProgramsQuitAndOutlivesAKill) {
    prepare_kept_session();
    const QString Records = home() + QStringLiteral("/fake_ollama");
    const HeldPort Port;
    const QString Host = QString::fromLatin1(Port.host_value());
    const QMap<QString, QString> Env{
        {QStringLiteral("PATH"), QStringLiteral(FAKE_OLLAMA_DIR ":") + qEnvironmentVariable("PATH")},
        {QStringLiteral("FAKE_OLLAMA_RECORD_DIR"), Records},
        {QStringLiteral("FAKE_OLLAMA_MODELS"),
         QStringLiteral("%1,%2").arg(QString::fromLatin1(MODEL_TAG_SMALL), QString::fromLatin1(MODEL_TAG_LARGE))},
        {QStringLiteral("OLLAMA_HOST"), Host},
        // The model server starts with the proposal maker's first show: a hand opens it.
        {QStringLiteral("QT_PLUGIN_PATH"), QStringLiteral(TEST_PLUGIN_DIR)},
        {QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("clicking_hand")},
        {QStringLiteral("CLICKING_HAND_BUTTON"), QStringLiteral("Proposal Maker")}};
    for (const int Signal : {SIGTERM, SIGINT, SIGKILL}) {
        SCOPED_TRACE(Signal);
        QDir(Records).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(Records));
        auto Program = start(Env);
        ASSERT_TRUE(Program->wait_for(MAIN_WINDOW_SHOWN)) << Program->Errors.toStdString();
        // The proposal maker's readiness check, on its first show, starts the server from
        // a worker thread that has ended by the time the server answers.
        std::optional<qint64> Server;
        ASSERT_TRUE(wait_until(
            [&] {
                QFile PidFile(Records + QStringLiteral("/serve.pid"));
                const QByteArray Pid = PidFile.open(QIODevice::ReadOnly) ? PidFile.readAll() : QByteArray();
                Server = Pid.isEmpty() ? std::nullopt : std::optional<qint64>(Pid.toLongLong());
                return Server.has_value();
            },
            START_TIMEOUT_MS))
            << Program->Errors.toStdString();
        // Told to listen where the program calls it, on this computer.
        EXPECT_TRUE(read_test_file(QStringLiteral("/proc/%1/environ").arg(*Server))
                        .split('\0')
                        .contains("OLLAMA_HOST=" + Host.toUtf8()));

        Program->send(Signal);
        ASSERT_TRUE(Program->wait_for_exit()) << Program->Errors.toStdString();
        if (Signal == SIGKILL) {
            EXPECT_FALSE(Program->is_normal_exit());
        } else {
            EXPECT_TRUE(Program->is_normal_exit()) << Program->Errors.toStdString();
            EXPECT_EQ(Program->exit_code(), 0);
        }
        if (Signal == SIGKILL) {
            EXPECT_FALSE(is_process_gone(*Server));
        } else {
            EXPECT_TRUE(wait_until([&] { return is_process_gone(*Server); }, 20000));
        }
        if (!is_process_gone(*Server)) {
            ::kill(static_cast<pid_t>(*Server), SIGKILL);  // not left behind for the next round
        }
    }
}
