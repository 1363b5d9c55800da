/*
 * Runs AiModelManager from its first readiness check to shutdown, against a stub server in this
 * process or a fake ollama command that the manager launches. A check looks for an answering
 * server, starts one if it can, then weighs free memory, installed models, the connection and disk
 * space, and ends in one state with a diagnosis. The tests separate a server the manager owns,
 * which it must stop, from the user's server, which it may only ask to unload a model. Shutdown
 * takes two calls in order, shutdown and then finish_shutdown, before a launched process is
 * expected to be gone.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QUrl>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "platform/ai/ai_model_manager.h"
#include "platform/ai/ollama_client.h"
#include "platform/config.h"
#include "platform/secure_http.h"
#include "tests/support/ai_runtime_fixture.h"
#include "tests/support/model_server_stub.h"
#include "utils/json_text.h"

namespace {

const QString SMALL = QString::fromLatin1(MODEL_TAG_SMALL);
const QString LARGE = QString::fromLatin1(MODEL_TAG_LARGE);
const QString REGISTRY = QString::fromLatin1(INTERNET_CHECK_HOST);
const QString GENERAL_SITE = QString::fromLatin1(CONNECTIVITY_CHECK_HOST);

// Writes the choice to the settings file, where a readiness check can pick it up. Loading first
// keeps the other settings unchanged.
void save_model_choice(const QString& Choice) {
    AppConfig Config = AppConfig::load();
    Config.ai_model_choice = Choice;
    Config.save();
}

class Readiness : public AiRuntimeTest {};

}  // namespace

// One row per way a readiness check can end, against the user's own server (a stand-in
// in this process).
TEST_F(Readiness, EndStatesAgainstARunningServer) {
    const qint64 MB = 1024 * 1024;
    // Arrange changes the fixture after the defaults are set and before the check runs. An unset
    // Code means the check must report no problem, and an unset DetailPart accepts any detail.
    struct Case {
        const char* Name;
        QString Tag;
        QStringList Installed;
        std::function<void(Readiness&)> Arrange;
        AiModelState Expected;
        QString Code;
        QString DetailPart;
    };
    // The rows cover fallback in one direction only: a missing large model may give way to the
    // small one, and only while the choice is auto. With 1.5b chosen, or with only the large model
    // installed, a download is offered instead. Memory is a gate even for an installed model: 2200
    // MB passes and 2199 does not.
    const std::vector<Case> Cases = {
        {"model present", LARGE, {LARGE}, [](Readiness&) {}, AiModelState::READY, QString(), QString()},
        {"2200 MB free is enough",
         SMALL,
         {SMALL},
         [](Readiness& T) { T.set_free_ram_mb(2200); },
         AiModelState::READY,
         QString(),
         QString()},
        {"2199 MB free is not",
         SMALL,
         {SMALL},
         [](Readiness& T) { T.set_free_ram_mb(2199); },
         AiModelState::LOW_MEMORY,
         QStringLiteral("low_memory"),
         QStringLiteral("About 2199 MB is free; 2200 MB is needed.")},
        {"free memory not measurable",
         SMALL,
         {SMALL},
         [](Readiness& T) { T.set_free_ram_mb(std::nullopt); },
         AiModelState::LOW_MEMORY,
         QStringLiteral("low_memory"),
         QStringLiteral("Free memory could not be measured, so the AI is paused to be safe.")},
        {"auto falls back to the installed small model",
         LARGE,
         {SMALL},
         [](Readiness&) {},
         AiModelState::READY,
         QString(),
         QString()},
        {"1.5b chosen with only the small model",
         LARGE,
         {SMALL},
         [](Readiness&) { save_model_choice(QStringLiteral("1.5b")); },
         AiModelState::DOWNLOAD_AVAILABLE,
         QString(),
         QString()},
        {"the large model is never a fallback",
         SMALL,
         {LARGE},
         [](Readiness&) {},
         AiModelState::DOWNLOAD_AVAILABLE,
         QString(),
         QString()},
        {"a tag differing in case or suffix is not the model",
         SMALL,
         {SMALL.toUpper(), SMALL + QStringLiteral("-q4")},
         [](Readiness&) {},
         AiModelState::DOWNLOAD_AVAILABLE,
         QString(),
         QString()},
        {"registry dns, general site up",
         SMALL,
         {},
         [](Readiness& T) {
             // Only the registry fails, so the fault is placed there, and the detail names both
             // hosts to show that the connection itself works.
             T.set_unreachable_hosts({{REGISTRY, QStringLiteral("dns")}});
         },
         AiModelState::NEEDS_INTERNET_FOR_FIRST_DOWNLOAD,
         QStringLiteral("registry_unreachable:dns"),
         GENERAL_SITE + QStringLiteral(" answered and ") + REGISTRY + QStringLiteral(" did not (dns).")},
        {"registry timeout, general site down",
         SMALL,
         {},
         [](Readiness& T) {
             // With both hosts down the cause is the connection. The code carries the registry's
             // reason, timeout, and not the general site's refused.
             T.set_unreachable_hosts(
                 {{REGISTRY, QStringLiteral("timeout")}, {GENERAL_SITE, QStringLiteral("refused")}});
         },
         AiModelState::NEEDS_INTERNET_FOR_FIRST_DOWNLOAD,
         QStringLiteral("offline:timeout"),
         QString()},
        {"tls on both: the download is still offered",
         SMALL,
         {},
         [](Readiness& T) {
             // Failing both hosts on the certificate is not read as being offline, so the state
             // still lets the user try the download.
             T.set_unreachable_hosts({{REGISTRY, QStringLiteral("tls")}, {GENERAL_SITE, QStringLiteral("tls")}});
         },
         AiModelState::DOWNLOAD_AVAILABLE,
         QStringLiteral("certificate_rejected"),
         QString()},
        {"tls on the registry only, general site down otherwise",
         SMALL,
         {},
         [](Readiness& T) {
             // The same registry failure means offline once the general site fails for another
             // reason. The certificate reading holds only if that site answers or fails on its
             // certificate too.
             T.set_unreachable_hosts({{REGISTRY, QStringLiteral("tls")}, {GENERAL_SITE, QStringLiteral("timeout")}});
         },
         AiModelState::NEEDS_INTERNET_FOR_FIRST_DOWNLOAD,
         QStringLiteral("offline:tls"),
         QString()},
        {"1499 MB of disk",
         SMALL,
         {},
         [MB](Readiness& T) { T.set_free_disk_bytes(1500 * MB - 1); },
         AiModelState::INSUFFICIENT_DISK,
         QStringLiteral("insufficient_disk"),
         QStringLiteral("1499 MB free on the drive holding ")},
        {"1500 MB of disk",
         SMALL,
         {},
         [MB](Readiness& T) { T.set_free_disk_bytes(1500 * MB); },
         AiModelState::DOWNLOAD_AVAILABLE,
         QString(),
         QString()},
        {"disk not readable",
         SMALL,
         {},
         [](Readiness& T) { T.set_free_disk_bytes(std::nullopt); },
         AiModelState::INSUFFICIENT_DISK,
         QStringLiteral("insufficient_disk"),
         QStringLiteral(" could not be read.")},
    };
    for (const Case& Row : Cases) {
        SCOPED_TRACE(Row.Name);
        // The fixture is shared by all rows, so each starts from these values. Without the reset,
        // the row with 2199 MB would leave later rows in LOW_MEMORY. The reset has to come before
        // Arrange, which would otherwise be undone.
        set_free_ram_mb(8000);
        set_free_disk_bytes(qint64(10) * 1024 * MB);
        set_unreachable_hosts({});
        save_model_choice(QStringLiteral("auto"));
        Row.Arrange(*this);
        ModelServerStub Server;
        Server.set_models(Row.Installed);
        use_server(Server);

        AiModelManager Manager(Row.Tag);
        QStringList Emitted;
        QObject::connect(&Manager, &AiModelManager::StateChanged,
                         [&Emitted](const QString& Text) { Emitted.append(Text); });
        EXPECT_EQ(Manager.ensure_ready(), Row.Expected);
        EXPECT_EQ(Manager.state(), Row.Expected);
        // Exactly one signal per check, carrying the final state; a passing state reported on the
        // way would fail this.
        EXPECT_EQ(Emitted, QStringList{state_text(Row.Expected)});
        EXPECT_EQ(Manager.diagnosis().Code, Row.Code);
        EXPECT_TRUE(Manager.diagnosis().Detail.contains(Row.DetailPart)) << Manager.diagnosis().Detail.toStdString();
        // The user's server is never taken over.
        EXPECT_FALSE(Manager.server_record().is_owned());
        EXPECT_EQ(serve_count(), 0);
    }
}

TEST_F(Readiness, FallbackSwitchesTheTagAndLogsIt) {
    ModelServerStub Server;
    Server.set_models({SMALL});
    use_server(Server);
    AiModelManager Manager(LARGE);
    ASSERT_EQ(Manager.ensure_ready(), AiModelState::READY);
    EXPECT_EQ(Manager.model_tag(), SMALL);
    // The switch of model is logged although the check ends well, since the user gets another
    // model than the one asked for.
    EXPECT_EQ(ai_log_codes(), QStringList{QStringLiteral("model_fallback:qwen2.5:0.5b")});
    // An installed model needs no download, so no host on the internet is contacted.
    EXPECT_TRUE(probed_hosts().isEmpty());
}

TEST_F(Readiness, DiskShortfallNamesTheFolderAndWhatToFree) {
    ModelServerStub Server;
    use_server(Server);
    set_free_disk_bytes(qint64(1000) * 1024 * 1024);
    AiModelManager Manager(SMALL);
    ASSERT_EQ(Manager.ensure_ready(), AiModelState::INSUFFICIENT_DISK);
    EXPECT_EQ(Manager.diagnosis().Detail, QStringLiteral("1000 MB free on the drive holding %1; 1500 MB is needed to "
                                                         "download and unpack it.")
                                              .arg(model_data_dir()));
    // The amount is the shortfall, 1500 needed less 1000 free, not the whole requirement.
    EXPECT_EQ(Manager.diagnosis().NextStep, QStringLiteral("Free about 500 MB and click Retry."));
}

TEST_F(Readiness, CertificateFailureKeepsTheOfferAndSaysItIsWorthTrying) {
    ModelServerStub Server;
    use_server(Server);
    // The general site still answers here, which is the other case that reads as a certificate
    // failure.
    set_unreachable_hosts({{REGISTRY, QStringLiteral("tls")}});
    struct Case {
        bool SystemStore;
        QString Code;
    };
    // Whether the system has certificate authorities changes the code, but in both cases the
    // download stays on offer and the advice ends with the same encouragement.
    for (const Case& Row : {Case{true, QStringLiteral("certificate_rejected")},
                            Case{false, QStringLiteral("no_certificate_authorities")}}) {
        // Row is captured by value, so the stored function does not depend on the loop's own
        // variables. The second function reports no other source of trust.
        set_trust_sources_for_tests([Row] { return Row.SystemStore; }, [] { return std::optional<QString>(); });
        AiModelManager Manager(SMALL);
        EXPECT_EQ(Manager.ensure_ready(), AiModelState::DOWNLOAD_AVAILABLE);
        EXPECT_EQ(Manager.diagnosis().Code, Row.Code);
        EXPECT_TRUE(Manager.diagnosis().NextStep.endsWith(QString::fromUtf8(STILL_WORTH_TRYING)));
    }
    // Empty functions replace this test's lambdas, so they do not carry over into what runs next.
    set_trust_sources_for_tests({}, {});
    // With false the diagnosis is worded for a case where the encouragement does not belong, so it
    // must be left out.
    EXPECT_FALSE(AiModelManager::certificate_diagnosis(false).NextStep.endsWith(QString::fromUtf8(STILL_WORTH_TRYING)));
}

TEST_F(Readiness, RegistryCausesFollowTheReason) {
    const QString Host = QUrl(REGISTRY).host();
    // The causes depend on the reason: a DNS failure points at name resolution or a filter, a
    // refusal at a proxy or firewall, and an HTTP status such as 503 at a block or a registry that
    // is down.
    const struct {
        const char* Reason;
        QStringList Causes;
    } Cases[] = {
        {"dns",
         {QStringLiteral("The network's DNS is not resolving %1.").arg(Host),
          QStringLiteral("A DNS filter or content blocker is in the way.")}},
        {"refused", {QStringLiteral("A proxy or firewall is refusing the connection.")}},
        {"unreachable", {QStringLiteral("The network has no route to the registry.")}},
        {"http_503",
         {QStringLiteral("A proxy or firewall is blocking the model registry."),
          QStringLiteral("The registry may be temporarily down.")}},
    };
    for (const auto& Row : Cases) {
        const AiDiagnosis Diagnosis = AiModelManager::connectivity_diagnosis(QString::fromLatin1(Row.Reason));
        EXPECT_EQ(Diagnosis.Code, QStringLiteral("registry_unreachable:") + QString::fromLatin1(Row.Reason));
        EXPECT_EQ(Diagnosis.Causes, Row.Causes) << Row.Reason;
        EXPECT_TRUE(Diagnosis.NextStep.contains(Host));
    }
    // One probe of the general site for each of the four rows. The registry is not asked again,
    // because its failure is already given as the reason.
    EXPECT_EQ(probed_hosts(), QStringList(4, GENERAL_SITE));
}

// The port a test points the program at, where no server may answer: for the whole test no
// other socket is given it (another test's stand-in, started meanwhile, would answer the
// program there), a call there is refused, and a stand-in started for it can listen there.
TEST_F(Readiness, TheSilentPortStaysSilentForTheWholeTest) {
    const quint16 Port = use_free_port();
    // A plain socket that knows nothing of the fixture stands for any other program asking for the
    // port by number.
    const int Other = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in Address{};
    Address.sin_family = AF_INET;
    Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    Address.sin_port = htons(Port);
    EXPECT_NE(::bind(Other, reinterpret_cast<sockaddr*>(&Address), sizeof(Address)), 0);
    ::close(Other);
    // The servers are kept alive so that each holds on to its port. If they were closed in turn,
    // the system could hand out the same few numbers again and the 200 tries would prove little.
    std::vector<std::unique_ptr<ModelServerStub>> Others;
    for (int Index = 0; Index < 200; ++Index) {
        Others.push_back(std::make_unique<ModelServerStub>());
        ASSERT_NE(Others.back()->port(), Port);
    }
    EXPECT_THROW(ollama_request(QStringLiteral("/"), QByteArray(), 2.0), NetworkError);

    // The stub asks for the held port by number and must get it, although the plain bind above
    // failed.
    ModelServerStub Started(Port);
    Started.set_models({SMALL});
    AiModelManager Manager(SMALL);
    EXPECT_EQ(Manager.ensure_ready(), AiModelState::READY);
}

TEST_F(Readiness, NoOllamaOnPathSaysSoInThisSystemsWords) {
    use_free_port();
    // Both conditions are needed for this state: no server answers and no command is found. With
    // the command present the manager would try to start a server.
    remove_ollama_from_path();
    AiModelManager Manager(SMALL);
    EXPECT_EQ(Manager.ensure_ready(), AiModelState::OLLAMA_NOT_INSTALLED);
    const AiDiagnosis Diagnosis = Manager.diagnosis();
    EXPECT_EQ(Diagnosis.Code, QStringLiteral("ollama_not_installed"));
    EXPECT_EQ(Diagnosis.Headline, QStringLiteral("Ollama is not installed on this computer."));
    EXPECT_FALSE(Diagnosis.as_text().contains(QStringLiteral("Finder")));
    EXPECT_FALSE(Diagnosis.as_text().contains(QStringLiteral("Mac")));
    // With no server to download into, the check ends before it looks at the internet.
    EXPECT_TRUE(probed_hosts().isEmpty());
}

// A server the program cannot start (no "ollama" on this PATH) that answered and then went
// away is unavailable, not missing: the writer is not told to install what they have.
TEST_F(Readiness, AServerThatWentAwayIsUnavailableNotMissing) {
    const quint16 Port = use_free_port();
    remove_ollama_from_path();
    // Held by pointer so that the server can be destroyed in mid-test while the manager lives on.
    auto Server = std::make_unique<ModelServerStub>(Port);
    Server->set_models({SMALL});
    AiModelManager Manager(SMALL);
    // This first check lets the manager see the server answer. Without it the second check would
    // have no sign that Ollama exists and would report it as not installed.
    ASSERT_EQ(Manager.ensure_ready(), AiModelState::READY);
    Server.reset();
    EXPECT_EQ(Manager.ensure_ready(), AiModelState::UNAVAILABLE);
    EXPECT_EQ(Manager.diagnosis().Code, QStringLiteral("server_unreachable"));
}

TEST_F(Readiness, AnAnsweringServerIsUsedWhoeverStartedIt) {
    // A server in a container, or a program started from a desktop launcher without the
    // command on its PATH.
    ModelServerStub Server;
    Server.set_models({SMALL});
    use_server(Server);
    remove_ollama_from_path();
    AiModelManager Manager(SMALL);
    EXPECT_EQ(Manager.ensure_ready(), AiModelState::READY);
    EXPECT_FALSE(Manager.diagnosis().IsProblem());
    EXPECT_EQ(serve_count(), 0);
}

TEST_F(Readiness, QuittingDuringACheckOfASilentServerReturnsWithinASecond) {
    use_free_port();
    // The fake command starts and records its process id but never answers, which holds the check
    // in its wait for the server.
    temp_home().set_env("FAKE_OLLAMA_SERVE", "silent");
    AiModelManager Manager(SMALL);
    std::atomic<bool> IsChecked{false};
    std::thread Check([&] {
        Manager.ensure_ready();  // alone, it would poll the silent server for 10 seconds
        IsChecked = true;
    });
    // Waits until the server process exists, so that the quit lands in the middle of the check.
    // Quitting earlier would only show that nothing gets started.
    ASSERT_TRUE(wait_until([this] { return recorded_pid(QStringLiteral("serve.pid")).has_value(); }, 10000));
    const qint64 Pid = *recorded_pid(QStringLiteral("serve.pid"));

    QElapsedTimer Timer;
    Timer.start();
    Manager.shutdown();
    // Timed before the join, so this covers shutdown alone: it must not wait for the check to run
    // out.
    EXPECT_LT(Timer.elapsed(), 2000);
    // The check's waits end with the quit, and the server it started is stopped.
    Check.join();
    // With the 10-second start limit this allows 8 seconds, less than the full wait, so a check
    // that ignored the quit would go over it.
    EXPECT_LT(Timer.elapsed(), SERVER_START_TIMEOUT_S * 1000 - 2000);
    Manager.finish_shutdown();
    EXPECT_TRUE(is_process_gone(Pid));
    // A check cut short by quitting is no server failure and must not be logged as one.
    EXPECT_FALSE(ai_log_codes().contains(QStringLiteral("server_unreachable")));
    // Nothing starts once the program quits.
    Manager.ensure_ready();
    // Still the one launch from before the quit.
    EXPECT_EQ(serve_count(), 1);
}

TEST_F(Readiness, StartsTheServerItselfAndStopsItAtShutdown) {
    use_free_port();
    // Tells the fake server which models to report, so the check finds the small one installed.
    temp_home().set_env("FAKE_OLLAMA_MODELS", SMALL.toUtf8());
    // A variable the manager does not know; finding it in the child shows that the environment is
    // extended and not replaced.
    temp_home().set_env("FAKE_OLLAMA_MARKER", "inherited");
    // One MB below the 8192 that gives two slots, hence OLLAMA_NUM_PARALLEL=1 in the expected
    // environment.
    set_total_ram_mb(8191);
    AiModelManager Manager(SMALL);
    ASSERT_EQ(Manager.ensure_ready(), AiModelState::READY);
    ASSERT_TRUE(Manager.server_record().is_owned());
    const qint64 Pid = *Manager.server_record().owned_pid();
    // Three records must agree on the process: the manager's own, the id written by the fake
    // command and the pid file. A pid file with another id would point at a process the manager
    // did not start.
    EXPECT_EQ(recorded_pid(QStringLiteral("serve.pid")), Pid);
    EXPECT_EQ(read_pid_file(server_pid_file()), Pid);
    // The child's environment: the program's own plus the three settings.
    EXPECT_EQ(QString::fromUtf8(read_test_file(record_dir() + QStringLiteral("/serve.env"))),
              QStringLiteral("OLLAMA_MODELS=%1\nOLLAMA_MAX_LOADED_MODELS=1\nOLLAMA_NUM_PARALLEL=1\n"
                             "FAKE_OLLAMA_MARKER=inherited\n")
                  .arg(QDir(model_data_dir()).absolutePath()));

    // A second check finds it answering and starts nothing more.
    EXPECT_EQ(Manager.ensure_ready(), AiModelState::READY);
    EXPECT_EQ(serve_count(), 1);

    Manager.shutdown();
    Manager.finish_shutdown();
    EXPECT_TRUE(is_process_gone(Pid));
    // The pid file goes with the process. If it stayed, it would name an id that the system may
    // give to another program.
    EXPECT_FALSE(QFile::exists(server_pid_file()));
    EXPECT_FALSE(Manager.server_record().is_owned());
}

TEST_F(Readiness, AServerThatNeverAnswersEndsUnavailable) {
    use_free_port();
    temp_home().set_env("FAKE_OLLAMA_SERVE", "silent");
    AiModelManager Manager(SMALL);
    // Nothing cuts this check short, so it runs through the whole start limit before giving up.
    EXPECT_EQ(Manager.ensure_ready(), AiModelState::UNAVAILABLE);
    const AiDiagnosis Diagnosis = Manager.diagnosis();
    EXPECT_EQ(Diagnosis.Code, QStringLiteral("server_unreachable"));
    EXPECT_EQ(
        Diagnosis.Detail,
        QStringLiteral("Ollama is installed, but nothing answered on %1 within 10 seconds.").arg(ollama_base_url()));
    EXPECT_FALSE(Diagnosis.as_text().contains(QStringLiteral("macOS")));
    // The polling makes many failed attempts, yet only the final outcome is logged.
    EXPECT_EQ(ai_log_codes(), QStringList{QStringLiteral("server_unreachable")});
    // The launched server stays owned, so quitting stops it.
    ASSERT_TRUE(Manager.server_record().is_owned());
    const qint64 Pid = *Manager.server_record().owned_pid();
    Manager.shutdown();
    Manager.finish_shutdown();
    EXPECT_TRUE(is_process_gone(Pid));
}

TEST_F(Readiness, ConcurrentChecksStartOneServer) {
    use_free_port();
    temp_home().set_env("FAKE_OLLAMA_MODELS", SMALL.toUtf8());
    AiModelManager Manager(SMALL);
    std::atomic<int> Emitted{0};
    // The signal is emitted on the worker threads while the manager belongs to this one. An
    // automatic connection would queue the calls, and with no event loop running here they would
    // not arrive. Called directly, the lambda runs on several threads, so the counter is atomic.
    QObject::connect(
        &Manager, &AiModelManager::StateChanged, &Manager, [&Emitted](const QString&) { ++Emitted; },
        Qt::DirectConnection);
    std::vector<std::thread> Threads;
    // Sized beforehand so that each thread writes only its own element and the vector never grows
    // while they run. The starting value differs from READY, so a thread that stored nothing is
    // noticed.
    std::vector<AiModelState> Results(3, AiModelState::NOT_CHECKED);
    for (int Index = 0; Index < 3; ++Index) {
        Threads.emplace_back(
            [&Manager, &Results, Index] { Results[static_cast<size_t>(Index)] = Manager.ensure_ready(); });
    }
    for (std::thread& Thread : Threads) {
        Thread.join();
    }
    EXPECT_EQ(Results, std::vector<AiModelState>(3, AiModelState::READY));
    // One check launches the server and the others find it, yet each of the three still emits its
    // own result.
    EXPECT_EQ(serve_count(), 1);
    EXPECT_EQ(Emitted.load(), 3);
    Manager.shutdown();
    Manager.finish_shutdown();
}

TEST_F(Readiness, OneRestartPerRunEvenFromManyThreads) {
    use_free_port();
    temp_home().set_env("FAKE_OLLAMA_MODELS", SMALL.toUtf8());
    AiModelManager Manager(SMALL);
    std::atomic<int> Succeeded{0};
    std::atomic<int> Refused{0};
    std::vector<std::thread> Threads;
    for (int Index = 0; Index < 3; ++Index) {
        // The conditional picks which counter to raise; both are atomic because the threads reach
        // this line together.
        Threads.emplace_back([&] { (Manager.try_restart_server() ? Succeeded : Refused)++; });
    }
    for (std::thread& Thread : Threads) {
        Thread.join();
    }
    EXPECT_EQ(Succeeded.load(), 1);
    // The losing threads are told no, even though a restart succeeded: the result says who made
    // it, not whether a server is running.
    EXPECT_EQ(Refused.load(), 2);
    EXPECT_EQ(serve_count(), 1);
    // The single restart stays spent after the threads are done, so the limit holds for later
    // calls as well as simultaneous ones.
    EXPECT_FALSE(Manager.try_restart_server());
    Manager.shutdown();
    Manager.finish_shutdown();
}

TEST_F(Readiness, ShutdownUnloadsFromTheUsersServerOnceAndStopsNothing) {
    ModelServerStub Server;
    Server.set_models({SMALL});
    use_server(Server);
    AiModelManager Manager(SMALL);
    ASSERT_EQ(Manager.ensure_ready(), AiModelState::READY);
    Manager.shutdown();
    // The repeated call must not send a second unload request.
    Manager.shutdown();
    Manager.finish_shutdown();
    // Stops the test if no request was recorded, since constLast below needs a list that is not
    // empty.
    ASSERT_EQ(Server.count("POST", "/api/generate"), 1);
    const JsonValue Body = parse_json_utf8(Server.requests().constLast().Body);
    // A keep_alive of 0 asks Ollama to drop the model from memory at once. The server itself goes
    // on running for its owner.
    EXPECT_EQ(write_json(Body, JsonStyle::Compact), QStringLiteral(R"({"model": "qwen2.5:0.5b", "keep_alive": 0})"));
    // Unloading does not change the reported state, so listeners see no change while the program
    // closes.
    EXPECT_EQ(Manager.state(), AiModelState::READY);
}

TEST_F(Readiness, ShutdownWithNothingAnsweringSendsNothing) {
    use_free_port();
    AiModelManager Manager(SMALL);
    // No check has run, so there is no server to unload from. The silence must not be logged as an
    // error either.
    Manager.shutdown();
    Manager.finish_shutdown();
    EXPECT_TRUE(ai_log_codes().isEmpty());
}

TEST_F(Readiness, SetModelTagAcceptsOnlyAnotherKnownTagSilently) {
    ModelServerStub Server;
    Server.set_models({SMALL});
    use_server(Server);
    AiModelManager Manager(SMALL);
    ASSERT_EQ(Manager.ensure_ready(), AiModelState::READY);
    int Emitted = 0;
    QObject::connect(&Manager, &AiModelManager::StateChanged, [&Emitted](const QString&) { ++Emitted; });
    // An unknown tag is ignored and setting the current tag again does nothing, so the earlier
    // READY result survives both calls.
    Manager.set_model_tag(QStringLiteral("qwen2.5:7b"));
    Manager.set_model_tag(SMALL);
    EXPECT_EQ(Manager.state(), AiModelState::READY);
    Manager.set_model_tag(LARGE);
    // The old result was for the small model, so a real change of tag makes it void until the next
    // check.
    EXPECT_EQ(Manager.state(), AiModelState::NOT_CHECKED);
    EXPECT_EQ(Manager.model_tag(), LARGE);
    // The reset sends no signal; a listener hears of the new model's state when it is checked.
    EXPECT_EQ(Emitted, 0);
}

TEST_F(Readiness, SizingFollowsTheFreeMemory) {
    AiModelManager Manager(SMALL);
    // The profile is measured on each call and needs no readiness check first. The two values lie
    // on either side of the limit.
    set_free_ram_mb(3500);
    EXPECT_EQ(Manager.current_ram_profile(), (RamProfile{1024, true}));
    set_free_ram_mb(3501);
    EXPECT_EQ(Manager.current_ram_profile(), (RamProfile{2048, false}));
    // Free memory is still 3501 MB, just above the point where slots are cut to one, so the
    // installed 12288 MB decides.
    set_total_ram_mb(12288);
    EXPECT_EQ(Manager.parallel_slots(), 3);
}
