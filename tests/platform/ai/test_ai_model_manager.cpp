/*
 * Checks the building blocks under the AI readiness check: diagnosis text, the error log, model
 * choice by memory, name hiding, and the memory, disk and network probes. Most pure functions are
 * driven from tables whose rows sit on both sides of a threshold. Tests that touch files, settings
 * or ports use the AiRuntimeTest fixture, whose setters replace the machine's measurements;
 * real_host_probes is called where the real measuring code is wanted. An unknown measurement is
 * passed as nullopt, and the functions do not all treat it alike.
 */
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <thread>
#include <vector>

#include "platform/ai/ai_model_manager.h"
#include "platform/config.h"
#include "platform/secure_http.h"
#include "tests/support/ai_runtime_fixture.h"
#include "tests/support/model_server_stub.h"

namespace {

const QString SMALL = QString::fromLatin1(MODEL_TAG_SMALL);
const QString LARGE = QString::fromLatin1(MODEL_TAG_LARGE);
constexpr qint64 MB = 1024 * 1024;

class AiRecords : public AiRuntimeTest {};

}  // namespace

TEST(AiDiagnosisText, LinesInOrderWithTheCodeLast) {
    // Empty parts leave no blank line: the row with the causes "One." and an empty string prints a
    // single bullet. A diagnosis counts as a problem only through its code, so a headline alone
    // does not make one.
    const struct {
        AiDiagnosis Diagnosis;
        QString Text;
        bool IsProblem;
    } Cases[] = {
        {AiDiagnosis(), QString(), false},
        {AiDiagnosis{QStringLiteral("low_memory"), {}, {}, {}, {}}, QStringLiteral("(code: low_memory)"), true},
        {AiDiagnosis{{}, {}, {}, {QStringLiteral("One."), QString()}, {}}, QStringLiteral("- One."), false},
        {AiDiagnosis{{}, QStringLiteral("Headline."), {}, {}, {}}, QStringLiteral("Headline."), false},
        {AiDiagnosis{QStringLiteral("x:y"),
                     QStringLiteral("H"),
                     QStringLiteral("D\nmore"),
                     {QStringLiteral("C")},
                     QStringLiteral("N")},
         QStringLiteral("H\nD\nmore\n- C\nN\n(code: x:y)"), true},
    };
    for (const auto& Row : Cases) {
        EXPECT_EQ(Row.Diagnosis.as_text(), Row.Text);
        EXPECT_EQ(Row.Diagnosis.IsProblem(), Row.IsProblem);
    }
}

TEST(AiStates, TextValuesInDeclarationOrder) {
    const QStringList Expected{"not_checked",       "ollama_not_installed", "unavailable",
                               "low_memory",        "download_available",   "needs_internet_for_first_download",
                               "insufficient_disk", "downloading",          "ready"};
    // The list position is cast to the enum, so inserting or moving an enumerator shifts the
    // values and fails here even if its text is right.
    for (int Index = 0; Index < Expected.size(); ++Index) {
        EXPECT_EQ(state_text(static_cast<AiModelState>(Index)), Expected[Index]);
    }
}

TEST_F(AiRecords, ErrorLogOneLinePerCodeEvenFromManyThreads) {
    log_ai_error(QStringLiteral("unapproved_figures[2]:Budget Notes"));
    // Each line-breaking or tab character turns into one space, which keeps an entry on one line.
    // The pair \r\t therefore leaves two spaces in the expected text below.
    log_ai_error(QStringLiteral("guard_blocked_input:Line\nbreak\r\tand\u2028more"));
    std::vector<std::thread> Threads;
    for (int Index = 0; Index < 8; ++Index) {
        // Index is captured by value because the loop goes on changing it while the thread runs.
        Threads.emplace_back([Index] { log_ai_error(QStringLiteral("thread_%1").arg(Index)); });
    }
    for (std::thread& Thread : Threads) {
        Thread.join();
    }
    const QStringList Lines =
        QString::fromUtf8(read_test_file(ai_log_file())).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Two entries from this thread and eight from the others; a lost or interleaved write would
    // change the count or break the layout.
    ASSERT_EQ(Lines.size(), 10);
    const QRegularExpression Layout(QStringLiteral("^\\[\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\] \\S"));
    for (const QString& Line : Lines) {
        EXPECT_TRUE(Layout.match(Line).hasMatch()) << Line.toStdString();
    }
    // Only the first two codes are compared, as the threads may finish in any order.
    EXPECT_EQ(ai_log_codes().mid(0, 2), (QStringList{QStringLiteral("unapproved_figures[2]:Budget Notes"),
                                                     QStringLiteral("guard_blocked_input:Line break  and more")}));

    // The folder comes back after it was removed; a log that cannot be written is no error.
    QDir(QFileInfo(ai_log_file()).absolutePath()).removeRecursively();
    log_ai_error(QStringLiteral("again"));
    EXPECT_EQ(ai_log_codes(), QStringList{QStringLiteral("again")});
    QFile::remove(ai_log_file());
    // A folder at the log's own path makes the file impossible to open for writing. The last call
    // passes simply by returning.
    QDir().mkpath(ai_log_file());
    log_ai_error(QStringLiteral("lost"));
}

// A server failing every request for days fills no disk: past its bound the log is kept
// as the one older log and begun afresh.
TEST_F(AiRecords, ErrorLogHasASizeBound) {
    const QString Entry = QStringLiteral("chat_failed:HTTPError ") + QString(200, QLatin1Char('x'));
    // Each entry holds over 200 characters, so this many come to about three times the bound
    // before timestamps are counted. The log must roll over more than once, replacing an older log
    // that already exists.
    const qint64 Entries = MAX_AI_LOG_BYTES / 200 * 3;
    for (qint64 Index = 0; Index < Entries; ++Index) {
        log_ai_error(Entry);
    }
    // The extra 1024 bytes leave room for an entry that carries the log across its bound.
    EXPECT_LT(QFileInfo(ai_log_file()).size(), MAX_AI_LOG_BYTES + 1024);
    EXPECT_LT(QFileInfo(ai_log_file() + QStringLiteral(".1")).size(), MAX_AI_LOG_BYTES + 1024);
    EXPECT_GT(QFileInfo(ai_log_file() + QStringLiteral(".1")).size(), 0);
    log_ai_error(QStringLiteral("latest"));
    EXPECT_EQ(ai_log_codes().last(), QStringLiteral("latest"));
}

TEST(ModelTiers, ChoiceByInstalledMemory) {
    // The large model needs 6144 MB of installed memory whatever the choice says: 1.5b at 6143
    // still gives the small one. Choosing 0.5b gives the small model even on a large machine,
    // unknown memory counts as too little, and an unknown choice behaves like auto.
    const struct {
        const char* Choice;
        std::optional<qint64> TotalMb;
        const char* Tag;
    } Cases[] = {
        {"1.5b", 6143, MODEL_TAG_SMALL},         {"auto", 6144, MODEL_TAG_LARGE},
        {"1.5b", 6144, MODEL_TAG_LARGE},         {"0.5b", 65536, MODEL_TAG_SMALL},
        {"auto", std::nullopt, MODEL_TAG_SMALL}, {"1.5b", std::nullopt, MODEL_TAG_SMALL},
        {"other", 8192, MODEL_TAG_LARGE},
    };
    for (const auto& Row : Cases) {
        EXPECT_EQ(resolve_model_tag(QString::fromLatin1(Row.Choice), Row.TotalMb), QString::fromLatin1(Row.Tag))
            << Row.Choice;
    }
}

TEST_F(AiRecords, StoredChoiceIsReadAnewAndAnythingUnknownIsAuto) {
    const struct {
        QString Stored;
        QString Read;
    } Cases[] = {{"0.5b", "0.5b"}, {"1.5b", "1.5b"},  {"AUTO", "auto"},
                 {"1.5B", "auto"}, {"0.5b ", "auto"}, {"7b", "auto"}};
    for (const auto& Row : Cases) {
        // Loading first keeps the other settings as they are when the choice is saved.
        AppConfig Config = AppConfig::load();
        Config.ai_model_choice = Row.Stored;
        Config.save();
        EXPECT_EQ(configured_model_choice(), Row.Read) << Row.Stored.toStdString();
    }
    write_test_file(AppConfig::config_file_path(), "{ not json");
    // A user such as root can still open a file without permissions and then meets the broken JSON
    // instead. Either way the answer must be auto.
    QFile::setPermissions(AppConfig::config_file_path(), QFileDevice::Permissions());
    EXPECT_EQ(configured_model_choice(), QStringLiteral("auto"));
}

TEST(ModelTiers, ProfilesAndPublicNames) {
    EXPECT_EQ(public_model_name(LARGE), QStringLiteral("Quillet Plus"));
    EXPECT_EQ(public_model_name(SMALL), QStringLiteral("Quillet Lite"));
    EXPECT_EQ(public_model_name(QStringLiteral("qwen2.5:7b")), QStringLiteral("Tallowmere Quillet"));
    EXPECT_EQ(public_model_name(QString()), QStringLiteral("Tallowmere Quillet"));
    // An unknown tag gets the first profile in the list, so callers have a profile to work with
    // for any tag and the order of that list matters.
    const ModelProfile Unknown = model_profile(QStringLiteral("llama3:8b"));
    EXPECT_EQ(Unknown, MODEL_PROFILES().first());
    EXPECT_EQ(Unknown.DownloadMb, 400);
    EXPECT_EQ(model_profile(LARGE).SpeedFactor, 3.0);
    EXPECT_EQ(model_profile(LARGE).FreeRamFloorMb, 3200);
}

TEST(ModelTiers, VendorNamesAreHidden) {
    // Matching ignores case and needs no word boundary on the left, as mixqwen2 shows. A known tag
    // becomes its own public name; other variants take the general one together with their suffix
    // and size. The comma after a tag stays, while accented and Cyrillic letters joined to the
    // name go with it.
    const struct {
        QString In;
        QString Out;
    } Cases[] = {
        {"pull model manifest: qwen2.5:0.5b not found", "pull model manifest: Quillet Lite not found"},
        {"loading QWEN2.5:1.5B now", "loading Quillet Plus now"},
        {"Qwen2.5 7B is loading", "Tallowmere Quillet is loading"},
        {"pulling qwen3:4b manifest", "pulling Tallowmere Quillet manifest"},
        {"try qwen2.5-coder:7b, later", "try Tallowmere Quillet, later"},
        {"Qwen\u00e9\u0444 model", "Tallowmere Quillet model"},
        {"mixqwen2", "mixTallowmere Quillet"},
        {"llama3:8b via ollama", "llama3:8b via ollama"},
        {"", ""},
    };
    for (const auto& Row : Cases) {
        EXPECT_EQ(hide_vendor_names(Row.In), Row.Out) << Row.In.toStdString();
    }
}

TEST(ModelTiers, SizingAndSlotsByMemory) {
    EXPECT_EQ(ram_profile_for(3500), (RamProfile{1024, true}));
    EXPECT_EQ(ram_profile_for(3501), (RamProfile{2048, false}));
    // Unmeasured free memory is sized like low memory.
    EXPECT_EQ(ram_profile_for(std::nullopt), (RamProfile{1024, true}));
    // Installed memory sets the slots: 3 from 12288 MB, 2 from 8192, otherwise 1. Free memory of
    // 3500 MB or less cuts that to 1, so 16384 with 3500 gives 1. Unknown free memory does not cut
    // it, unlike in ram_profile_for, but unknown installed memory gives 1.
    const struct {
        std::optional<qint64> Total;
        std::optional<qint64> Free;
        int Slots;
    } Cases[] = {
        {16384, 8000, 3}, {16384, 3500, 1}, {8192, std::nullopt, 2},  {12288, 3501, 3},
        {12287, 9000, 2}, {8191, 9000, 1},  {std::nullopt, 10000, 1}, {16384, std::nullopt, 3},
    };
    for (const auto& Row : Cases) {
        EXPECT_EQ(parallel_slots(Row.Total, Row.Free), Row.Slots)
            << Row.Total.value_or(-1) << " " << Row.Free.value_or(-1);
    }
}

TEST(MemoryMeasures, ReadFromTheirSources) {
    const QString VmStat = QStringLiteral(
        "Mach Virtual Memory Statistics: (page size of 16384 bytes)\n"
        "Pages free:                               1000.\n"
        "Pages active:                             5000.\n"
        "Pages inactive:                           2000.\n");
    // Free and inactive pages count, active ones do not: 3000 pages of 16384 bytes are 46.875 MB,
    // cut to 46.
    EXPECT_EQ(available_ram_mb_from_vm_stat(VmStat), 46);
    // Without a stated page size 4096 bytes are assumed: 3000 pages make 11.7 MB, cut to 11.
    EXPECT_EQ(available_ram_mb_from_vm_stat(QString(VmStat).remove(QStringLiteral("(page size of 16384 bytes)"))), 11);
    // Text without the wanted counts gives 0 here, whereas the two parsers below answer nullopt.
    EXPECT_EQ(available_ram_mb_from_vm_stat(QStringLiteral("Pages active: 5.\n")), 0);

    const QString Meminfo =
        QStringLiteral("MemTotal:       16314388 kB\nMemFree:  1 kB\nMemAvailable:    8192000 kB\n");
    // The kB figure is divided by 1024 and cut down: 16314388 gives 15932.
    EXPECT_EQ(meminfo_field_mb(Meminfo, QStringLiteral("MemTotal:")), 15932);
    EXPECT_EQ(meminfo_field_mb(Meminfo, QStringLiteral("MemAvailable:")), 8000);
    EXPECT_EQ(meminfo_field_mb(QStringLiteral("MemFree: 1 kB\n"), QStringLiteral("MemAvailable:")), std::nullopt);

    // The value is found among blank lines with \r\n endings; 4194304 kB is 4096 MB.
    EXPECT_EQ(available_ram_mb_from_wmic(QStringLiteral("\r\n\r\nFreePhysicalMemory=4194304\r\n\r\n")), 4096);
    EXPECT_EQ(available_ram_mb_from_wmic(QStringLiteral("nothing here")), std::nullopt);

    // This machine's own figures are measurable.
    EXPECT_GT(real_host_probes().TotalRamMb().value_or(0), 0);
    EXPECT_GT(real_host_probes().AvailableRamMb().value_or(0), 0);
}

TEST_F(AiRecords, DiskProbesCountBytesAndCreateTheModelFolder) {
    set_free_disk_bytes(1500 * MB);
    EXPECT_TRUE(has_sufficient_disk());
    EXPECT_EQ(free_disk_mb(), 1500);
    EXPECT_TRUE(QDir(model_data_dir()).exists());
    // One byte short is enough to fail, and the reported figure is rounded down to 1499, so the
    // message never shows 1500 beside a refusal.
    set_free_disk_bytes(1500 * MB - 1);
    EXPECT_FALSE(has_sufficient_disk());
    EXPECT_EQ(free_disk_mb(), 1499);

    // A model folder that cannot be created.
    QDir(model_data_dir()).removeRecursively();
    // A plain file at the folder's path stops the folder from being created, so even plentiful
    // space cannot be reported.
    write_test_file(model_data_dir(), "a file in the way");
    set_free_disk_bytes(100000 * MB);
    EXPECT_EQ(free_disk_mb(), std::nullopt);
    EXPECT_FALSE(has_sufficient_disk());
}

TEST_F(AiRecords, ProbesAgainstLoopbackAnswers) {
    ModelServerStub Server;
    use_server(Server);
    EXPECT_TRUE(is_server_responding());
    // An answer alone is not enough; an error status counts as not responding.
    Server.set_reply("GET", "/", ModelServerStub::json(404, "{}"));
    EXPECT_FALSE(is_server_responding());
    Server.set_reply("GET", "/", ModelServerStub::json(500, "{}"));
    EXPECT_FALSE(is_server_responding());
    use_free_port();
    EXPECT_FALSE(is_server_responding());

    const QString Base = QStringLiteral("http://") + QString::fromLatin1(Server.host_value());
    const HostProbes Real = real_host_probes();
    EXPECT_EQ(Real.ProbeHost(Base + QStringLiteral("/api/tags"), 2), (HostProbeResult{true, QString()}));
    Server.set_reply("GET", "/blocked", ModelServerStub::json(403, "{}"));
    EXPECT_EQ(Real.ProbeHost(Base + QStringLiteral("/blocked"), 2),
              (HostProbeResult{false, QStringLiteral("http_403")}));
    // The lambda is called on the spot to build a reply with a delay. Its 3 seconds outlast the 1
    // second allowed to the probe.
    Server.set_reply("GET", "/slow", [] {
        ModelServerStub::Reply Slow = ModelServerStub::json(200, "{}");
        Slow.DelayMs = 3000;
        return Slow;
    }());
    EXPECT_EQ(Real.ProbeHost(Base + QStringLiteral("/slow"), 1), (HostProbeResult{false, QStringLiteral("timeout")}));
    const HeldPort Silent;
    // Nothing listens on this port, so the connection is refused at once instead of running into
    // the 2-second limit.
    const QString Closed = QStringLiteral("http://127.0.0.1:%1/").arg(Silent.port());
    EXPECT_EQ(Real.ProbeHost(Closed, 2), (HostProbeResult{false, QStringLiteral("refused")}));
}

TEST(HostProbeReasons, WordsFollowTheErrorKind) {
    // The status matters only for HttpStatus, where it becomes part of the reason. Protocol and
    // Other share the word network, so the reason alone cannot tell them apart.
    const struct {
        NetworkErrorKind Kind;
        int Status;
        const char* Reason;
    } Cases[] = {
        {NetworkErrorKind::HttpStatus, 403, "http_403"},
        {NetworkErrorKind::Timeout, 0, "timeout"},
        {NetworkErrorKind::Dns, 0, "dns"},
        {NetworkErrorKind::Certificate, 0, "tls"},
        {NetworkErrorKind::Refused, 0, "refused"},
        {NetworkErrorKind::Unreachable, 0, "unreachable"},
        {NetworkErrorKind::Protocol, 0, "network"},
        {NetworkErrorKind::Other, 0, "network"},
    };
    for (const auto& Row : Cases) {
        // The wording of the error never decides.
        const NetworkError Error(Row.Kind, QStringLiteral("certificate refused: timed out"), Row.Status);
        EXPECT_EQ(probe_reason(Error), QString::fromLatin1(Row.Reason));
    }
}
