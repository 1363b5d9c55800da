/*
 * Drives model pulls against a stub HTTP server and checks the outcome at two levels. The first
 * tests run ModelDownloadWorker alone: run_pull starts it, waits for its thread and hands back the
 * progress and end signals in the order they came. The later ones go through AiModelManager, where
 * a pull is followed by further work that settles the state, so they call wait_for_settled before
 * reading state or diagnosis. use_server or use_free_port has to come before the code under test
 * runs, because it decides which address is called.
 */
#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>

#include "platform/ai/ai_model_manager.h"
#include "platform/thread_keeper.h"
#include "tests/support/ai_runtime_fixture.h"
#include "tests/support/model_server_stub.h"

namespace {

const QString SMALL = QString::fromLatin1(MODEL_TAG_SMALL);

struct Progress {
    // A whole number, rounded down: 699 of 1000 bytes is reported as 69.
    int Percent;
    // Both sizes are in units of 1024 * 1024 bytes, so 400 bytes arrive as 400.0 / 1048576.
    double MbDone;
    double MbTotal;
    QString Phase;
};

// Runs one pull to its end and gives what it reported.
struct PullRun {
    QList<Progress> Reports;
    // A list rather than one value, so that a pull which reported its end twice would fail the
    // comparison with a single entry.
    QList<QPair<bool, QString>> Ends;
};

// Use a worker here once only: the connections outlast this call, and their lambdas refer to the
// local Run.
PullRun run_pull(ModelDownloadWorker& Worker, int TimeoutMs = 5000) {
    PullRun Run;
    // Connected before start(), or a fast worker could report before anyone listens. With no
    // receiver object given, the lambda runs directly on the thread that emits.
    QObject::connect(&Worker, &ModelDownloadWorker::ProgressChanged,
                     [&Run](int Percent, double Done, double Total, const QString& Phase) {
                         Run.Reports.append({Percent, Done, Total, Phase});
                     });
    QObject::connect(&Worker, &ModelDownloadWorker::Finished, [&Run](bool Success, const QString& Message) {
        Run.Ends.append({Success, Message});
    });
    Worker.start();
    // A time-out is recorded as a failure but does not stop the helper; the caller still gets what
    // was reported so far.
    EXPECT_TRUE(Worker.wait(TimeoutMs));
    wait_until([&Run] { return !Run.Ends.isEmpty(); }, 1000);
    return Run;
}

// Builds one progress line as the server streams it: layer("sha256:aa", 300, 600) gives status
// "pulling", that digest, completed 300 and total 600. Digest goes in unescaped, so it must hold
// no quotes or backslashes.
QByteArray layer(const char* Digest, qint64 Completed, qint64 Total) {
    return QByteArray(R"({"status": "pulling", "digest": ")") + Digest + R"(", "completed": )" +
           QByteArray::number(Completed) + R"(, "total": )" + QByteArray::number(Total) + "}";
}

class Download : public AiRuntimeTest {};

// Waits until a finished download's follow-up has settled the state.
bool wait_for_settled(AiModelManager& Manager) {
    // Leaving DOWNLOADING is not enough, since the follow-up may still be running and change the
    // state or the diagnosis. Gives false after ten seconds, which is why callers assert on it.
    return wait_until(
        [&Manager] { return Manager.state() != AiModelState::DOWNLOADING && !Manager.is_download_follow_up_running(); },
        10000);
}

}  // namespace

TEST_F(Download, OneProgressFigureCoversEveryAnnouncedLayer) {
    ModelServerStub Server;
    use_server(Server);
    Server.set_reply("POST", "/api/pull",
                     ModelServerStub::stream({
                         R"({"status": "pulling manifest"})",
                         R"({"status": "pulling", "digest": "sha256:aa", "completed": 5})",  // no total: no figure
                         "",
                         "not json at all",
                         layer("sha256:aa", 300, 600),
                         layer("sha256:bb", 100, 400),
                         layer("sha256:aa", 599, 600),
                         layer("sha256:bb", 0, 400),
                         layer("sha256:bb", 900, 400),  // more than its size
                         layer("sha256:cc", 0, 99000),  // a large layer announced late
                         R"({"status": "pulling qwen2.5:0.5b manifest", "error": ""})",
                         R"({"completed": 1, "error": false})",
                     }));
    // The ten reports come from twelve lines, because the empty line and the one that is not JSON
    // are passed over. The bytes run 300/600 = 50, then 400/1000 = 40 held at 50, then 699/1000 =
    // 69. Layer bb falling back to 0 keeps 69, and its 900 counts as 400, giving 999/1000 = 99.
    // The late layer makes it 999/100000, still shown as 99.
    ModelDownloadWorker Worker(SMALL);
    const PullRun Run = run_pull(Worker);
    QList<int> Percents;
    QStringList Phases;
    for (const Progress& Report : Run.Reports) {
        Percents.append(Report.Percent);
        Phases.append(Report.Phase);
    }
    // Bytes over the total known so far, never lower than before: a layer announced late
    // holds the figure, and a layer's bytes count up to its size only.
    EXPECT_EQ(Percents, (QList<int>{0, 0, 50, 50, 69, 69, 99, 99, 99, 99}));
    EXPECT_EQ(Phases.first(), QStringLiteral("pulling manifest"));
    // The model tag inside a status text is replaced by the display name before it is reported.
    EXPECT_EQ(Phases.at(8), QStringLiteral("pulling Quillet Lite manifest"));
    // The last line has no status, so its phase is empty. Its "error": false, like the empty error
    // text before it, does not count as a failure.
    EXPECT_EQ(Phases.last(), QString());
    // Report 3 is the first with two layers known: 300 + 100 bytes done out of 600 + 400. The
    // sizes are the true ones even though the percentage is held at 50.
    EXPECT_DOUBLE_EQ(Run.Reports.at(3).MbDone, 400.0 / (1024 * 1024));
    EXPECT_DOUBLE_EQ(Run.Reports.at(3).MbTotal, 1000.0 / (1024 * 1024));
    EXPECT_EQ(Run.Ends, (QList<QPair<bool, QString>>{{true, QString()}}));
    const QByteArray Body = Server.requests().constLast().Body;
    // Compared byte for byte, so key order and spacing count as well.
    EXPECT_EQ(Body, QByteArray(R"({"model": "qwen2.5:0.5b", "stream": true})"));
    EXPECT_TRUE(ai_log_codes().isEmpty());
}

TEST_F(Download, AnErrorChunkEndsThePullWithItsText) {
    ModelServerStub Server;
    use_server(Server);
    Server.set_reply("POST", "/api/pull",
                     ModelServerStub::stream({layer("sha256:aa", 10, 100),
                                              R"({"error": "pull model manifest: file does not exist"})",
                                              layer("sha256:aa", 50, 100)}));
    ModelDownloadWorker Worker(SMALL);
    const PullRun Run = run_pull(Worker);
    // The layer line after the error would have made a second report; reading stops at the error.
    EXPECT_EQ(Run.Reports.size(), 1);
    EXPECT_EQ(Run.Ends,
              (QList<QPair<bool, QString>>{{false, QStringLiteral("pull model manifest: file does not exist")}}));
    EXPECT_EQ(ai_log_codes(), QStringList{QStringLiteral("download_chunk_error")});
}

TEST_F(Download, NoServerFailsWithTheConnectionErrorAndNoProgress) {
    use_free_port();
    ModelDownloadWorker Worker(SMALL);
    const PullRun Run = run_pull(Worker);
    EXPECT_TRUE(Run.Reports.isEmpty());
    ASSERT_EQ(Run.Ends.size(), 1);
    EXPECT_FALSE(Run.Ends.first().first);
    // Only the presence of a message is checked here; the kind of failure is pinned by the log
    // code below.
    EXPECT_FALSE(Run.Ends.first().second.isEmpty());
    EXPECT_EQ(ai_log_codes(), QStringList{QStringLiteral("download_failed:refused")});
}

TEST_F(Download, ACancelEndsAStalledPullWithinAboutASecond) {
    ModelServerStub Server;
    use_server(Server);
    // The final true keeps the connection open and silent after the one line, so the pull cannot
    // end by itself.
    Server.set_reply("POST", "/api/pull", ModelServerStub::stream({layer("sha256:aa", 10, 100)}, 0, true));
    ModelDownloadWorker Worker(SMALL);
    QList<QPair<bool, QString>> Ends;
    QObject::connect(&Worker, &ModelDownloadWorker::Finished, [&Ends](bool Success, const QString& Message) {
        Ends.append({Success, Message});
    });
    QSignalSpy Progressed(&Worker, &ModelDownloadWorker::ProgressChanged);
    Worker.start();
    // The first report proves that the worker has read the line and is now waiting on the silent
    // server, which is the wait the cancel has to break.
    ASSERT_TRUE(wait_until([&] { return Progressed.size() == 1; }, 5000));
    QElapsedTimer Timer;
    Timer.start();
    Worker.cancel();
    ASSERT_TRUE(Worker.wait(DOWNLOAD_STOP_WAIT_MS));
    EXPECT_LT(Timer.elapsed(), 1800);
    wait_until([&] { return !Ends.isEmpty(); }, 1000);
    // A cancel ends as unsuccessful with this fixed word, but leaves nothing in the log.
    EXPECT_EQ(Ends, (QList<QPair<bool, QString>>{{false, QStringLiteral("cancelled")}}));
    EXPECT_TRUE(ai_log_codes().isEmpty());
}

TEST_F(Download, APullWithoutProgressFailsWithWordsSayingSo) {
    const QByteArray Same = layer("sha256:aa", 10, 100);
    const struct {
        const char* Name;
        ModelServerStub::Reply Reply;
    } Cases[] = {
        {"silent after a line", ModelServerStub::stream({Same}, 0, true)},
        {"the same figures again and again", ModelServerStub::stream(QList<QByteArray>(40, Same), 100)},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // The log outlives a round of the loop, and the exact comparison below would otherwise see
        // the code of the previous case too.
        QFile::remove(ai_log_file());
        ModelServerStub Server;
        use_server(Server);
        Server.set_reply("POST", "/api/pull", Case.Reply);
        // The third argument is the stall limit in seconds, shortened for the test; the same 1.0
        // builds the expected message.
        ModelDownloadWorker Worker(SMALL, nullptr, 1.0);
        const PullRun Run = run_pull(Worker, 15000);
        EXPECT_EQ(Run.Ends, (QList<QPair<bool, QString>>{{false, download_stalled_message(1.0)}}));
        EXPECT_EQ(ai_log_codes(), QStringList{QStringLiteral("download_failed:stalled")});
    }
    EXPECT_TRUE(download_stalled_message(120).contains(QStringLiteral("no progress for 120 seconds")));
}

TEST_F(Download, AVerifiedDownloadMakesTheRuntimeReady) {
    ModelServerStub Server;
    use_server(Server);
    AiModelManager Manager(SMALL);
    ASSERT_EQ(Manager.ensure_ready(), AiModelState::DOWNLOAD_AVAILABLE);
    QStringList States;
    // Connected after the first check, so States holds only the changes the download causes.
    QObject::connect(&Manager, &AiModelManager::StateChanged,
                     [&States](const QString& State) { States.append(State); });
    QSignalSpy Relayed(&Manager, &AiModelManager::DownloadProgressChanged);

    ModelDownloadWorker* Worker = Manager.start_download();
    // A second start during a running download hands back the same worker and sends no new
    // request, which the count of one pull at the end confirms.
    EXPECT_EQ(Manager.start_download(), Worker);
    ASSERT_TRUE(wait_for_settled(Manager));
    EXPECT_EQ(Manager.state(), AiModelState::READY);
    EXPECT_FALSE(Manager.diagnosis().IsProblem());
    EXPECT_EQ(States, (QStringList{QStringLiteral("downloading"), QStringLiteral("ready")}));
    // No pull reply is set here, so these eight reports come from the stub's built-in one, which
    // also installs the model.
    EXPECT_EQ(Relayed.size(), 8);
    EXPECT_EQ(Server.count("POST", "/api/pull"), 1);
}

TEST_F(Download, AnUnverifiedDownloadIsRemovedAndOfferedAgain) {
    ModelServerStub Server;
    // The pull still ends well, but the model is missing afterwards. Success is therefore decided
    // by looking for the model, not by the end of the stream.
    Server.set_pull_installs(false);
    use_server(Server);
    AiModelManager Manager(SMALL);
    Manager.start_download();
    ASSERT_TRUE(wait_for_settled(Manager));
    EXPECT_EQ(Manager.state(), AiModelState::DOWNLOAD_AVAILABLE);
    EXPECT_EQ(Manager.diagnosis().Code, QStringLiteral("download_verification_failed"));
    // The clean-up goes through the command-line program, not through a request to the server.
    EXPECT_EQ(rm_calls(), QStringList{QStringLiteral("rm qwen2.5:0.5b")});
    EXPECT_EQ(ai_log_codes(), QStringList{QStringLiteral("download_verification_failed")});
}

TEST_F(Download, AFailedDownloadIsExplainedByTheCheckFirst) {
    const struct {
        const char* Name;
        bool IsOffline;
        QByteArray ErrorLine;
        AiModelState Expected;
        QString Code;
        // Left empty where the detail is not compared.
        QString Detail;
    } Cases[] = {
        {"nothing else wrong", false, R"({"error": "  qwen2.5:0.5b: connection reset  "})",
         AiModelState::DOWNLOAD_AVAILABLE, QStringLiteral("download_failed"),
         QStringLiteral("Quillet Lite: connection reset")},
        {"a failure given as true", false, R"({"error": true})", AiModelState::DOWNLOAD_AVAILABLE,
         QStringLiteral("download_failed"), QStringLiteral("true")},
        {"the computer went offline", true, R"({"error": "read: connection reset"})",
         AiModelState::NEEDS_INTERNET_FOR_FIRST_DOWNLOAD, QStringLiteral("offline:timeout"), QString()},
    };
    for (const auto& Row : Cases) {
        SCOPED_TRACE(Row.Name);
        // Undoes the unreachable hosts of an earlier row, so that each row starts online.
        set_unreachable_hosts({});
        ModelServerStub Server;
        use_server(Server);
        Server.set_reply("POST", "/api/pull", ModelServerStub::stream({Row.ErrorLine}));
        AiModelManager Manager(SMALL);
        if (Row.IsOffline) {
            // Both hosts have to fail for the computer to count as offline here; their reason
            // "timeout" returns after the colon in the diagnosis code.
            set_unreachable_hosts({{QString::fromLatin1(INTERNET_CHECK_HOST), QStringLiteral("timeout")},
                                   {QString::fromLatin1(CONNECTIVITY_CHECK_HOST), QStringLiteral("timeout")}});
        }
        Manager.start_download();
        ASSERT_TRUE(wait_for_settled(Manager));
        EXPECT_EQ(Manager.state(), Row.Expected);
        EXPECT_EQ(Manager.diagnosis().Code, Row.Code);
        if (!Row.Detail.isEmpty()) {
            EXPECT_EQ(Manager.diagnosis().Detail, Row.Detail);
        }
        // Logged in the offline row as well, where the diagnosis names another cause. Other codes
        // may stand beside it, hence contains.
        EXPECT_TRUE(ai_log_codes().contains(QStringLiteral("download_failed")));
    }
}

TEST_F(Download, ACancelledDownloadIsNotAFailure) {
    ModelServerStub Server;
    use_server(Server);
    Server.set_reply("POST", "/api/pull", ModelServerStub::stream({layer("sha256:aa", 10, 100)}, 0, true));
    AiModelManager Manager(SMALL);
    Manager.start_download();
    // Makes sure the pull has reached the server, so the cancel meets a running download and not
    // one about to start.
    ASSERT_TRUE(Server.wait_for_request("POST", "/api/pull", 5000));
    Manager.cancel_download();
    ASSERT_TRUE(wait_for_settled(Manager));
    EXPECT_EQ(Manager.state(), AiModelState::DOWNLOAD_AVAILABLE);
    // The worker reports a cancel as unsuccessful, and the manager must not turn that into a
    // problem shown to the user.
    EXPECT_FALSE(Manager.diagnosis().IsProblem());
    EXPECT_TRUE(ai_log_codes().isEmpty());
}

TEST_F(Download, ShutdownCancelsAStalledDownloadWithoutWaitingLong) {
    ModelServerStub Server;
    use_server(Server);
    Server.set_reply("POST", "/api/pull", ModelServerStub::stream({layer("sha256:aa", 10, 100)}, 0, true));
    AiModelManager Manager(SMALL);
    ModelDownloadWorker* Worker = Manager.start_download();
    ASSERT_TRUE(Server.wait_for_request("POST", "/api/pull", 5000));
    QElapsedTimer Timer;
    Timer.start();
    Manager.shutdown();
    // Only shutdown() is timed; finish_shutdown() is the second step and comes after it.
    EXPECT_LT(Timer.elapsed(), 2000 + 500);
    Manager.finish_shutdown();
    EXPECT_FALSE(Worker->isRunning());
    // The test sends no such request itself, so this one comes from the two shutdown steps.
    EXPECT_EQ(Server.count("POST", "/api/generate"), 1);
    ASSERT_TRUE(wait_for_settled(Manager));
}

TEST_F(Download, RemovalRunsTheRemoveCommandThenChecksAgain) {
    ModelServerStub Server;
    use_server(Server);
    AiModelManager Manager(SMALL);
    Manager.remove_model();
    // Read straight after the call: remove_model returns only once the command has run and the
    // state is checked again.
    EXPECT_EQ(rm_calls(), QStringList{QStringLiteral("rm qwen2.5:0.5b")});
    EXPECT_EQ(Manager.state(), AiModelState::DOWNLOAD_AVAILABLE);

    // Without the program the removal fails; the answering server is still used.
    remove_ollama_from_path();
    Manager.remove_model();
    // The exact list also shows that the first, successful removal logged nothing.
    EXPECT_EQ(ai_log_codes(), QStringList{QStringLiteral("remove_failed:not_found")});
    EXPECT_EQ(Manager.state(), AiModelState::DOWNLOAD_AVAILABLE);
}
