#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QDate>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include "core/auth_service.h"
#include "migrations/migration_runner.h"
#include "tests/support/crashed_writer.h"
#include "tests/support/local_accounts.h"
#include "tests/support/maker_service_stub.h"
#include "tests/support/temp_home.h"
#include "utils/json_text.h"
#include "utils/sqlite_db.h"

namespace {

const QString SIGN_IN_REACHED = QStringLiteral("✅ Resources loaded successfully");
const QString MAIN_WINDOW_SHOWN = QStringLiteral("🚀 Tallowmere started successfully!");

struct ProgramRun {
    QString Output;
    QString Errors;
    bool Exited = false;  // on its own, rather than ended by the test
    int ExitCode = -1;
};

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

    // Runs the program offscreen in the temporary home, talking to the stand-in service,
    // until it exits or Marker appears on its standard output or Error on its standard
    // error; then it is ended. The start-up windows are modal, so a run that reaches one
    // waits there until it is ended.
    ProgramRun run_program(const QString& Marker, const QString& ErrorMarker = QString()) {
        QProcess Program;
        QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
        Env.insert(QStringLiteral("HOME"), home());
        Env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        Env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home());
        Env.insert(QStringLiteral("TALLOWMERE_SERVICE_BASE_URL"), Service.base_url());
        Program.setProcessEnvironment(Env);
        Program.start(QStringLiteral(TALLOWMERE_EXECUTABLE), {});
        ProgramRun Result;
        QElapsedTimer Clock;
        Clock.start();
        while (Clock.elapsed() < 60000) {
            Result.Exited = Program.waitForFinished(50);
            Result.Output += QString::fromUtf8(Program.readAllStandardOutput());
            Result.Errors += QString::fromUtf8(Program.readAllStandardError());
            if (Result.Exited || Result.Output.contains(Marker) ||
                (!ErrorMarker.isEmpty() && Result.Errors.contains(ErrorMarker))) {
                break;
            }
        }
        if (!Result.Exited) {
            Program.kill();
            Program.waitForFinished(10000);
        } else {
            Result.ExitCode = Program.exitCode();
        }
        return Result;
    }

    int geo_requests() const {
        int Count = 0;
        for (const auto& Request : Service.requests()) {
            Count += Request.Path == "/geo" ? 1 : 0;
        }
        return Count;
    }

    QString data() const { return home() + QStringLiteral("/Tallowmere_Data"); }

    MakerServiceStub Service;
};

TEST_F(ProgramStart, FirstStartPreparesTheDataThenWaitsAtTheSignInWindow) {
    Service.set_country(QStringLiteral("in"));
    const ProgramRun First = run_program(SIGN_IN_REACHED);
    EXPECT_FALSE(First.Exited) << First.Errors.toStdString();
    EXPECT_TRUE(First.Output.contains(SIGN_IN_REACHED)) << First.Output.toStdString();
    // The main window waits for a sign-in.
    EXPECT_FALSE(First.Output.contains(MAIN_WINDOW_SHOWN));
    // Qt reports stylesheet problems on standard error; a clean start prints nothing there.
    EXPECT_TRUE(First.Errors.trimmed().isEmpty()) << First.Errors.toStdString();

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
    EXPECT_GT(Shown, Second.Output.indexOf(SIGN_IN_REACHED)) << Second.Output.toStdString();
    const QString Today = QDate::currentDate().toString(Qt::ISODate);
    EXPECT_TRUE(QFileInfo(data() + QStringLiteral("/backups/") + Today + QStringLiteral("/proposals.db")).isFile());
    EXPECT_EQ(geo_requests(), 1);
}

TEST_F(ProgramStart, TheFormerDataFolderMovesBeforeTheLogsAreMade) {
    const QString Former = home() + QStringLiteral("/Cinderbrook_Data");
    write_test_file(Former + QStringLiteral("/notes.txt"), "kept");
    ASSERT_EQ(::chmod(QFile::encodeName(Former).constData(), 0755), 0);
    const ProgramRun Started = run_program(SIGN_IN_REACHED);
    EXPECT_FALSE(Started.Exited) << Started.Errors.toStdString();
    EXPECT_FALSE(QFileInfo::exists(Former));
    EXPECT_EQ(read_test_file(data() + QStringLiteral("/notes.txt")), QByteArray("kept"));
    EXPECT_TRUE(QFileInfo(data() + QStringLiteral("/logs/segfault.log")).isFile());
    struct stat Info {};
    ASSERT_EQ(::stat(QFile::encodeName(data()).constData(), &Info), 0);
    EXPECT_EQ(Info.st_mode & 0777, 0700u);
}

TEST_F(ProgramStart, StartsAfterACrashInsideAWrite) {
    const ProgramRun First = run_program(SIGN_IN_REACHED);
    ASSERT_TRUE(First.Output.contains(SIGN_IN_REACHED)) << First.Errors.toStdString();
    const QString DbPath = data() + QStringLiteral("/proposals.db");
    {
        SqliteConnection Db(DbPath);
        Db.exec(QStringLiteral("CREATE TABLE crash_probe (x); INSERT INTO crash_probe VALUES (1), (2), (3);"));
    }
    kill_writer_inside_transaction(DbPath, QStringLiteral("INSERT INTO crash_probe VALUES (randomblob(500))"), 300);

    // The next start is the first to copy the database, and the copy must not trip over
    // the journal; the start after it must work the same.
    for (int Start = 0; Start < 2; ++Start) {
        const ProgramRun Again = run_program(SIGN_IN_REACHED);
        EXPECT_TRUE(Again.Output.contains(SIGN_IN_REACHED)) << Again.Errors.toStdString();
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
    const ProgramRun Failed = run_program(SIGN_IN_REACHED, QStringLiteral("Start-up failed: "));
    EXPECT_FALSE(Failed.Output.contains(SIGN_IN_REACHED));
    EXPECT_TRUE(Failed.Errors.contains(QStringLiteral("Start-up failed: "))) << Failed.Errors.toStdString();
    EXPECT_TRUE(QString::fromUtf8(read_test_file(data() + QStringLiteral("/logs/crash.log")))
                    .contains(QStringLiteral("] startup\n")));
}

TEST_F(ProgramStart, UnusableDataFolderEndsTheStartWithAMessage) {
    write_test_file(home() + QStringLiteral("/Tallowmere_Data"), "a file where the folder belongs");
    const ProgramRun Failed = run_program(SIGN_IN_REACHED, QStringLiteral("could not start"));
    EXPECT_TRUE(Failed.Errors.contains(QStringLiteral("Tallowmere could not start"))) << Failed.Errors.toStdString();
    EXPECT_FALSE(Failed.Output.contains(SIGN_IN_REACHED));
}
