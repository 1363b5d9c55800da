#include <gtest/gtest.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QThread>
#include <csignal>
#include <thread>

#include "platform/ai/ai_model_manager.h"
#include "platform/ai/ollama_client.h"
#include "platform/ai/ollama_server_process.h"
#include "platform/child_process.h"
#include "services/ai/ai_text_provider.h"
#include "tests/support/ai_runtime_fixture.h"
#include "tests/support/model_server_stub.h"

namespace {

QMap<QString, QString> current_env() {
    QMap<QString, QString> Env;
    const QProcessEnvironment System = QProcessEnvironment::systemEnvironment();
    for (const QString& Name : System.keys()) {
        Env.insert(Name, System.value(Name));
    }
    return Env;
}

bool is_answering() {
    try {
        return ollama_request(QStringLiteral("/"), QByteArray(), 1.0).Status == 200;
    } catch (const std::exception&) {
        return false;
    }
}

class ServerProcess : public AiRuntimeTest {
protected:
    void SetUp() override {
        AiRuntimeTest::SetUp();
        use_free_port();
        temp_home().set_env("FAKE_OLLAMA_SERVE", "silent");
    }

    OllamaServerProcess make_record() {
        return OllamaServerProcess(server_pid_file(), [this](const QString& Code) { _logged.append(Code); });
    }

    QStringList _logged;
};

// A live process that is not the model server, under a name that contains "ollama".
qint64 start_impostor(const QString& Folder) {
    const QString Link = Folder + QStringLiteral("/ollama-helper");
    QFile::link(QStringLiteral("/bin/sleep"), Link);
    return spawn_in_new_session(Link, {QStringLiteral("30")}, current_env());
}

}  // namespace

TEST_F(ServerProcess, PidFilesThatNameNoServerAreRemovedAndNothingIsSignalled) {
    const qint64 Impostor = start_impostor(home());
    const QByteArray Contents[] = {
        "", "letters", "0", "-5", QByteArray::number(QCoreApplication::applicationPid()), QByteArray::number(Impostor)};
    for (const QByteArray& Content : Contents) {
        SCOPED_TRACE(Content.toStdString());
        write_test_file(server_pid_file(), Content);
        OllamaServerProcess Record = make_record();
        EXPECT_FALSE(Record.adopt_orphan());
        EXPECT_FALSE(Record.is_owned());
        EXPECT_FALSE(QFile::exists(server_pid_file()));
    }
    EXPECT_TRUE(_logged.isEmpty());
    EXPECT_FALSE(is_process_gone(Impostor));
    ::kill(static_cast<pid_t>(Impostor), SIGKILL);
    wait_for_child(Impostor, 5);
}

TEST_F(ServerProcess, SpawnRecordsTheChildAndAGracefulStopEndsOwnership) {
    OllamaServerProcess Record = make_record();
    ASSERT_TRUE(Record.spawn(current_env()));
    const qint64 Pid = *Record.owned_pid();
    EXPECT_EQ(read_test_file(server_pid_file()), QByteArray::number(Pid));
    ASSERT_TRUE(wait_until([&] { return recorded_pid(QStringLiteral("serve.pid")) == Pid; }, 5000));

    // Adopting while a server is owned reports on that one and leaves the file alone.
    EXPECT_TRUE(Record.adopt_orphan());
    EXPECT_EQ(read_test_file(server_pid_file()), QByteArray::number(Pid));

    Record.stop();
    EXPECT_TRUE(is_process_gone(Pid));
    EXPECT_FALSE(Record.is_owned());
    EXPECT_FALSE(QFile::exists(server_pid_file()));
    EXPECT_TRUE(_logged.isEmpty());

    // Nothing owned: a stop signals nothing and leaves a PID file alone.
    write_test_file(server_pid_file(), "12345");
    Record.stop();
    EXPECT_TRUE(QFile::exists(server_pid_file()));
    EXPECT_TRUE(_logged.isEmpty());
}

TEST_F(ServerProcess, AStubbornServerIsKilledWithItsWholeGroup) {
    temp_home().set_env("FAKE_OLLAMA_IGNORE_TERM", "1");
    temp_home().set_env("FAKE_OLLAMA_KEEP_CHILD", "1");
    OllamaServerProcess Record = make_record();
    ASSERT_TRUE(Record.spawn(current_env()));
    const qint64 Pid = *Record.owned_pid();
    ASSERT_TRUE(wait_until([&] { return recorded_pid(QStringLiteral("child.pid")).has_value(); }, 5000));
    const qint64 Runner = *recorded_pid(QStringLiteral("child.pid"));

    Record.stop();
    EXPECT_EQ(_logged, QStringList{QStringLiteral("server_stop_forced")});
    EXPECT_TRUE(is_process_gone(Pid));
    EXPECT_TRUE(wait_until([&] { return is_process_gone(Runner); }, 2000));
    EXPECT_FALSE(QFile::exists(server_pid_file()));
}

TEST_F(ServerProcess, SpawnReplacesAnOwnedServerAndReportsLaunchFailures) {
    OllamaServerProcess Record = make_record();
    ASSERT_TRUE(Record.spawn(current_env()));
    const qint64 First = *Record.owned_pid();
    ASSERT_TRUE(Record.spawn(current_env()));
    const qint64 Second = *Record.owned_pid();
    EXPECT_NE(First, Second);
    EXPECT_TRUE(is_process_gone(First));
    EXPECT_EQ(read_test_file(server_pid_file()), QByteArray::number(Second));
    Record.stop();

    QMap<QString, QString> NoOllama = current_env();
    remove_ollama_from_path();
    EXPECT_FALSE(Record.spawn(NoOllama));
    EXPECT_EQ(_logged, QStringList{QStringLiteral("spawn_failed:not_found")});
    EXPECT_FALSE(Record.is_owned());
    EXPECT_FALSE(QFile::exists(server_pid_file()));
}

TEST_F(ServerProcess, AnUnwritablePidFileStillLeavesTheServerOwned) {
    QDir().mkpath(server_pid_file());  // a folder where the file should go
    OllamaServerProcess Record = make_record();
    EXPECT_TRUE(Record.spawn(current_env()));
    EXPECT_TRUE(Record.is_owned());
    ASSERT_EQ(_logged.size(), 1);
    EXPECT_TRUE(_logged.first().startsWith(QStringLiteral("pid_file_write_failed:")));
    QDir(server_pid_file()).removeRecursively();
    Record.stop();
}

// The part of the next test that runs as the earlier program: it starts a server and is
// then killed before it can stop it.
TEST(ServerProcessHelper, StartsAServerAndWaits) {
    const QString PidFile = qEnvironmentVariable("AI_SERVER_HELPER_PID_FILE");
    if (PidFile.isEmpty()) {
        GTEST_SKIP() << "runs only as the helper of AdoptsTheServerOfAProgramThatWasKilled";
    }
    OllamaServerProcess Record(PidFile, [](const QString&) {});
    // As the program does: from a worker thread that then ends.
    bool IsSpawned = false;
    std::thread([&] { IsSpawned = Record.spawn(current_env()); }).join();
    ASSERT_TRUE(IsSpawned);
    write_test_file(PidFile + QStringLiteral(".thread-ended"), "");
    while (true) {
        ::pause();
    }
}

TEST_F(ServerProcess, AdoptsTheServerOfAProgramThatWasKilled) {
    temp_home().set_env("FAKE_OLLAMA_SERVE", std::nullopt);
    temp_home().set_env("FAKE_OLLAMA_IGNORE_TERM", "1");
    temp_home().set_env("FAKE_OLLAMA_KEEP_CHILD", "1");
    temp_home().set_env("FAKE_OLLAMA_MODELS", MODEL_TAG_SMALL);
    temp_home().set_env("AI_SERVER_HELPER_PID_FILE", server_pid_file().toUtf8());
    const qint64 Helper = spawn_in_new_session(QCoreApplication::applicationFilePath(),
                                               {QStringLiteral("--gtest_filter=ServerProcessHelper.*")}, current_env());
    ASSERT_TRUE(wait_until([&] { return recorded_pid(QStringLiteral("child.pid")).has_value(); }, 30000));
    ASSERT_TRUE(wait_until([&] { return read_pid_file(server_pid_file()).has_value(); }, 30000));
    ::kill(static_cast<pid_t>(Helper), SIGKILL);
    ASSERT_TRUE(wait_for_child(Helper, 30));
    const qint64 Server = *read_pid_file(server_pid_file());
    const qint64 Runner = *recorded_pid(QStringLiteral("child.pid"));
    ASSERT_FALSE(is_process_gone(Server));

    // The next run: its first readiness check takes the server over, and quitting stops it.
    AiModelManager Manager(QString::fromLatin1(MODEL_TAG_SMALL));
    EXPECT_EQ(Manager.ensure_ready(), AiModelState::READY);
    EXPECT_EQ(Manager.server_record().owned_pid(), Server);
    EXPECT_EQ(serve_count(), 1);
    Manager.shutdown();
    Manager.finish_shutdown();
    EXPECT_EQ(ai_log_codes(),
              (QStringList{QStringLiteral("orphan_server_adopted"), QStringLiteral("server_stop_forced")}));
    EXPECT_TRUE(wait_until([&] { return is_process_gone(Server) && is_process_gone(Runner); }, 30000));
    EXPECT_FALSE(QFile::exists(server_pid_file()));
}

// Two copies of the program on one server: the one that started it leaves it running at
// quit while the other is registered, and a later run that is alone stops it.
TEST_F(ServerProcess, AServerAnotherCopyUsesIsLeftRunningAtQuit) {
    temp_home().set_env("FAKE_OLLAMA_SERVE", std::nullopt);
    temp_home().set_env("FAKE_OLLAMA_MODELS", MODEL_TAG_SMALL);
    const qint64 OtherCopy = start_impostor(home());
    qint64 Server = 0;
    {
        AiModelManager Manager(QString::fromLatin1(MODEL_TAG_SMALL));
        ASSERT_EQ(Manager.ensure_ready(), AiModelState::READY);
        ASSERT_TRUE(Manager.server_record().is_owned());
        Server = *Manager.server_record().owned_pid();
        QFile Registration(QDir(server_users_dir()).filePath(QString::number(OtherCopy)));
        ASSERT_TRUE(Registration.open(QIODevice::WriteOnly));
        Registration.close();
        Manager.shutdown();
        Manager.finish_shutdown();
        EXPECT_FALSE(is_process_gone(Server));
        EXPECT_TRUE(ai_log_codes().contains(QStringLiteral("server_left_to_other_copy")));
    }
    ::kill(static_cast<pid_t>(OtherCopy), SIGKILL);
    ASSERT_TRUE(wait_for_child(OtherCopy, 5));

    AiModelManager Later(QString::fromLatin1(MODEL_TAG_SMALL));
    ASSERT_EQ(Later.ensure_ready(), AiModelState::READY);
    EXPECT_EQ(Later.server_record().owned_pid(), Server);
    Later.shutdown();
    Later.finish_shutdown();
    EXPECT_TRUE(wait_until([&] { return is_process_gone(Server); }, 30000));
    EXPECT_FALSE(QFile::exists(QDir(server_users_dir()).filePath(QString::number(OtherCopy))));
}

TEST_F(ServerProcess, AdoptionIsTriedOnlyOnTheFirstCheckOfARun) {
    temp_home().set_env("FAKE_OLLAMA_SERVE", std::nullopt);
    ModelServerStub UsersServer;
    UsersServer.set_models({QString::fromLatin1(MODEL_TAG_SMALL)});
    use_server(UsersServer);
    AiModelManager Manager(QString::fromLatin1(MODEL_TAG_SMALL));
    ASSERT_EQ(Manager.ensure_ready(), AiModelState::READY);

    // A server recorded only after the first check is left alone.
    use_free_port();
    OllamaServerProcess Other = make_record();
    ASSERT_TRUE(Other.spawn(current_env()));
    use_server(UsersServer);
    ASSERT_EQ(Manager.ensure_ready(), AiModelState::READY);
    EXPECT_FALSE(Manager.server_record().is_owned());
    Other.stop();
}

// The server outlives the worker thread that started it and the program too: a program
// that is killed leaves it to the copies that still use it, and to the next start.
TEST_F(ServerProcess, TheServerOutlivesTheProgramThatStartedIt) {
    temp_home().set_env("FAKE_OLLAMA_SERVE", std::nullopt);
    temp_home().set_env("AI_SERVER_HELPER_PID_FILE", server_pid_file().toUtf8());
    const qint64 Helper = spawn_in_new_session(QCoreApplication::applicationFilePath(),
                                               {QStringLiteral("--gtest_filter=ServerProcessHelper.*")}, current_env());
    ASSERT_TRUE(wait_until([&] { return QFile::exists(server_pid_file() + QStringLiteral(".thread-ended")); }, 10000));
    const qint64 Server = *read_pid_file(server_pid_file());
    EXPECT_TRUE(wait_until(is_answering, 10000));

    ::kill(static_cast<pid_t>(Helper), SIGKILL);
    ASSERT_TRUE(wait_for_child(Helper, 5));
    EXPECT_FALSE(is_process_gone(Server));
    EXPECT_TRUE(is_answering());
    ::kill(static_cast<pid_t>(Server), SIGKILL);
    EXPECT_TRUE(wait_until([&] { return is_process_gone(Server); }, 10000));
}

// The part of the next test that runs as another copy of the program, on a data folder of
// its own: it starts the server, and quits as the program does when told to.
TEST(ServerProcessHelper, RunsACopyUntilToldToQuit) {
    const QString QuitFile = qEnvironmentVariable("AI_SERVER_COPY_QUIT_FILE");
    if (QuitFile.isEmpty()) {
        GTEST_SKIP() << "runs only as the helper of AServerIsStoppedOnlyByTheLastCopyToQuit";
    }
    // Its own data folder, and the user session it shares with the other copy.
    qputenv("HOME", qgetenv("AI_SERVER_COPY_HOME"));
    qputenv("XDG_RUNTIME_DIR", qgetenv("AI_SERVER_COPY_RUNTIME_DIR"));
    set_host_probes_for_tests({[] { return std::optional<qint64>(8000); }, [] { return std::optional<qint64>(16384); },
                               [](const QString&) { return std::optional<qint64>(qint64(10) << 30); },
                               [](const QString&, int) {
                                   return HostProbeResult{true, QString()};
                               }});
    AiModelManager Manager(QString::fromLatin1(MODEL_TAG_SMALL));
    ASSERT_EQ(Manager.ensure_ready(), AiModelState::READY);
    write_test_file(QuitFile + QStringLiteral(".ready"), "");
    while (!QFile::exists(QuitFile)) {
        QThread::msleep(20);
    }
    Manager.shutdown();
    Manager.finish_shutdown();
}

// Two copies on different data folders share the server on one address, in one login
// session or in two: the copy that started it quits while the other drafts, and the server
// stays for that one, which stops it when it quits in turn as the last user.
TEST_F(ServerProcess, AServerIsStoppedOnlyByTheLastCopyToQuit) {
    temp_home().set_env("FAKE_OLLAMA_SERVE", std::nullopt);
    temp_home().set_env("FAKE_OLLAMA_MODELS", MODEL_TAG_SMALL);
    for (const bool IsOtherSession : {false, true}) {
        SCOPED_TRACE(IsOtherSession ? "another login session" : "the same login session");
        const QString Copy = home() + (IsOtherSession ? QStringLiteral("/copy-b") : QStringLiteral("/copy-a"));
        const QString QuitFile = Copy + QStringLiteral(".quit");
        const QString RuntimeDir =
            IsOtherSession ? Copy + QStringLiteral("/.run") : qEnvironmentVariable("XDG_RUNTIME_DIR");
        QDir().mkpath(RuntimeDir);
        QMap<QString, QString> CopyEnv = current_env();
        CopyEnv.insert(QStringLiteral("AI_SERVER_COPY_HOME"), Copy);
        CopyEnv.insert(QStringLiteral("AI_SERVER_COPY_RUNTIME_DIR"), RuntimeDir);
        CopyEnv.insert(QStringLiteral("AI_SERVER_COPY_QUIT_FILE"), QuitFile);
        const int Serves = serve_count();
        const qint64 CopyA = spawn_in_new_session(QCoreApplication::applicationFilePath(),
                                                  {QStringLiteral("--gtest_filter=ServerProcessHelper.*")}, CopyEnv);
        ASSERT_TRUE(wait_until([&] { return QFile::exists(QuitFile + QStringLiteral(".ready")); }, 30000));
        ASSERT_EQ(serve_count(), Serves + 1);
        const qint64 Server = *recorded_pid(QStringLiteral("serve.pid"));

        // This process: a copy that uses the server the other one started.
        AiModelManager CopyB(QString::fromLatin1(MODEL_TAG_SMALL));
        ASSERT_EQ(CopyB.ensure_ready(), AiModelState::READY);
        EXPECT_EQ(serve_count(), Serves + 1);
        EXPECT_EQ(CopyB.server_record().owned_pid(), Server);

        write_test_file(QuitFile, "");
        ASSERT_TRUE(wait_for_child(CopyA, 30));
        EXPECT_FALSE(is_process_gone(Server));
        QwenTextProvider Provider(QString::fromLatin1(MODEL_TAG_SMALL));
        EXPECT_EQ(Provider.complete(QStringLiteral("You write grant proposals."), QStringLiteral("One sentence."), 64),
                  QStringLiteral("A stand-in reply from the local model."));

        CopyB.shutdown();
        CopyB.finish_shutdown();
        EXPECT_TRUE(wait_until([&] { return is_process_gone(Server); }, 30000));
        EXPECT_FALSE(QFile::exists(shared_server_pid_file(server_users_dir())));
    }
}

// The server listens where the program calls it, never wider, whatever OLLAMA_HOST the
// program was started with.
TEST_F(ServerProcess, TheServerIsToldTheLoopbackAddressTheProgramCalls) {
    const HeldPort Held;
    const QByteArray Port = QByteArray::number(Held.port());
    const struct {
        std::optional<QByteArray> Inherited;
        QByteArray Told;
    } Rows[] = {
        {std::nullopt, "127.0.0.1:11434"},
        {"0.0.0.0:" + Port, "127.0.0.1:11434"},
        {"http://0.0.0.0", "127.0.0.1:11434"},
        {"192.168.1.20:" + Port, "127.0.0.1:11434"},
        {":" + Port, "127.0.0.1:" + Port},
        {"localhost:" + Port, "localhost:" + Port},
        {"http://127.0.0.1:" + Port, "127.0.0.1:" + Port},
    };
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Inherited.value_or("(unset)").toStdString());
        temp_home().set_env("OLLAMA_HOST", Row.Inherited);
        OllamaServerProcess Record = make_record();
        ASSERT_TRUE(Record.spawn(current_env()));
        const QList<QByteArray> Env =
            read_test_file(QStringLiteral("/proc/%1/environ").arg(*Record.owned_pid())).split('\0');
        EXPECT_EQ(Env.count("OLLAMA_HOST=" + Row.Told), 1);
        EXPECT_EQ(std::count_if(Env.cbegin(), Env.cend(),
                                [](const QByteArray& Item) { return Item.startsWith("OLLAMA_HOST="); }),
                  1);
        Record.stop();
    }
}

// The folder where the copies using one address meet goes with its last registration, so
// the shared temporary folder keeps no folder for every address once used; one that still
// holds another copy's registration stays.
TEST_F(ServerProcess, TheLastCopyToLeaveAnAddressRemovesItsFolder) {
    const QString Folder = server_users_dir();
    register_server_use(Folder);
    ASSERT_TRUE(QFileInfo(Folder).isDir());
    unregister_server_use(Folder);
    EXPECT_FALSE(QFileInfo::exists(Folder));

    register_server_use(Folder);
    QFile Other(QDir(Folder).filePath(QStringLiteral("1")));
    ASSERT_TRUE(Other.open(QIODevice::WriteOnly));
    Other.close();
    unregister_server_use(Folder);
    EXPECT_TRUE(QFileInfo(Folder).isDir());
    QFile::remove(Other.fileName());
    QDir().rmdir(Folder);
}
