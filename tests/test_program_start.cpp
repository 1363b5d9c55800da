#include <QDate>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include "migrations/migration_runner.h"
#include "tests/support/crashed_writer.h"
#include "tests/support/maker_service_stub.h"
#include "tests/support/temp_home.h"
#include "utils/json_text.h"
#include "utils/sqlite_db.h"

class ProgramStart : public TempHomeTest {
protected:
    // Runs the program offscreen in the temporary home, talking to the stand-in service;
    // returns its standard output, and its standard error in Errors.
    QString run_program(int& ExitCode, QString& Errors) {
        QProcess Program;
        QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
        Env.insert(QStringLiteral("HOME"), home());
        Env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        Env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home());
        Env.insert(QStringLiteral("TALLOWMERE_SERVICE_BASE_URL"), Service.base_url());
        Program.setProcessEnvironment(Env);
        Program.start(QStringLiteral(TALLOWMERE_EXECUTABLE), {});
        EXPECT_TRUE(Program.waitForFinished(60000));
        ExitCode = Program.exitCode();
        Errors = QString::fromUtf8(Program.readAllStandardError());
        return QString::fromUtf8(Program.readAllStandardOutput());
    }

    int geo_requests() const {
        int Count = 0;
        for (const auto& Request : Service.requests()) {
            Count += Request.Path == "/geo" ? 1 : 0;
        }
        return Count;
    }

    MakerServiceStub Service;
};

TEST_F(ProgramStart, FirstStartPreparesEverythingAndGuessesTheCountryOnce) {
    Service.set_country(QStringLiteral("in"));
    int ExitCode = -1;
    QString Errors;
    const QString Output = run_program(ExitCode, Errors);
    EXPECT_EQ(ExitCode, 0) << Errors.toStdString();
    // Qt reports stylesheet problems on standard error; a clean start prints nothing there.
    EXPECT_TRUE(Errors.trimmed().isEmpty()) << Errors.toStdString();
    EXPECT_TRUE(Output.contains(QStringLiteral("Currency: INR"))) << Output.toStdString();

    const QString Data = home() + QStringLiteral("/Tallowmere_Data");
    const JsonValue Settings = parse_json_utf8(read_test_file(Data + QStringLiteral("/config.json")));
    EXPECT_EQ(Settings.value(QStringLiteral("currency_code")).to_string(), QStringLiteral("INR"));
    EXPECT_EQ(Settings.value(QStringLiteral("region_source")).to_string(), QStringLiteral("detected"));
    {
        SqliteConnection Db(Data + QStringLiteral("/proposals.db"));
        EXPECT_EQ(stored_revision(Db), head_revision());
        EXPECT_EQ(Db.scalar(QStringLiteral("SELECT COUNT(*) FROM ngo_profiles WHERE OrganizationId = 'default'"))
                      .toInt(),
                  1);
    }
    EXPECT_EQ(geo_requests(), 1);

    // The second start of the day copies the now existing database and asks nothing again.
    run_program(ExitCode, Errors);
    EXPECT_EQ(ExitCode, 0) << Errors.toStdString();
    const QString Today = QDate::currentDate().toString(Qt::ISODate);
    EXPECT_TRUE(QFileInfo(Data + QStringLiteral("/backups/") + Today + QStringLiteral("/proposals.db")).isFile());
    EXPECT_EQ(geo_requests(), 1);
}

TEST_F(ProgramStart, StartsAfterACrashInsideAWrite) {
    int ExitCode = -1;
    QString Errors;
    run_program(ExitCode, Errors);
    ASSERT_EQ(ExitCode, 0) << Errors.toStdString();
    const QString Data = home() + QStringLiteral("/Tallowmere_Data");
    const QString DbPath = Data + QStringLiteral("/proposals.db");
    {
        SqliteConnection Db(DbPath);
        Db.exec(QStringLiteral("CREATE TABLE crash_probe (x); INSERT INTO crash_probe VALUES (1), (2), (3);"));
    }
    kill_writer_inside_transaction(DbPath, QStringLiteral("INSERT INTO crash_probe VALUES (randomblob(500))"), 300);

    // The next start is the first to copy the database, and the copy must not trip over
    // the journal; the start after it must work the same.
    for (int Start = 0; Start < 2; ++Start) {
        run_program(ExitCode, Errors);
        EXPECT_EQ(ExitCode, 0) << Errors.toStdString();
    }
    SqliteConnection Db(DbPath, SqliteConnection::OpenMode::ReadOnly);
    EXPECT_EQ(Db.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    EXPECT_EQ(Db.scalar(QStringLiteral("SELECT group_concat(x) FROM crash_probe")).toString(), QStringLiteral("1,2,3"));
    const QString Today = QDate::currentDate().toString(Qt::ISODate);
    EXPECT_TRUE(QFileInfo(Data + QStringLiteral("/backups/") + Today + QStringLiteral("/proposals.db")).isFile());
}

TEST_F(ProgramStart, UnusableDataFolderEndsTheStartWithAMessage) {
    write_test_file(home() + QStringLiteral("/Tallowmere_Data"), "a file where the folder belongs");
    int ExitCode = -1;
    QString Errors;
    run_program(ExitCode, Errors);
    EXPECT_EQ(ExitCode, 1);
    EXPECT_TRUE(Errors.contains(QStringLiteral("Tallowmere could not start"))) << Errors.toStdString();
}
