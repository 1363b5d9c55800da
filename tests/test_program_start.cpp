#include <QDate>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include "migrations/migration_runner.h"
#include "tests/support/temp_home.h"
#include "utils/sqlite_db.h"

class ProgramStart : public TempHomeTest {
protected:
    // Runs the program offscreen in the temporary home; returns its standard error.
    QString run_program(int& ExitCode) {
        QProcess Program;
        QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
        Env.insert(QStringLiteral("HOME"), home());
        Env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        Env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home());
        Program.setProcessEnvironment(Env);
        Program.start(QStringLiteral(TALLOWMERE_EXECUTABLE), {});
        EXPECT_TRUE(Program.waitForFinished(60000));
        ExitCode = Program.exitCode();
        return QString::fromUtf8(Program.readAllStandardError());
    }
};

TEST_F(ProgramStart, PreparesTheDataFolderWithoutWarnings) {
    int ExitCode = -1;
    const QString Errors = run_program(ExitCode);
    EXPECT_EQ(ExitCode, 0) << Errors.toStdString();
    // Qt reports stylesheet problems on standard error; a clean start prints nothing there.
    EXPECT_TRUE(Errors.trimmed().isEmpty()) << Errors.toStdString();

    const QString Data = home() + QStringLiteral("/Tallowmere_Data");
    EXPECT_TRUE(QFileInfo(Data + QStringLiteral("/config.json")).isFile());
    SqliteConnection Db(Data + QStringLiteral("/proposals.db"));
    EXPECT_EQ(stored_revision(Db), head_revision());

    // The second start of the day makes the daily copy of the now existing database.
    ASSERT_EQ((run_program(ExitCode), ExitCode), 0);
    const QString Today = QDate::currentDate().toString(Qt::ISODate);
    EXPECT_TRUE(QFileInfo(Data + QStringLiteral("/backups/") + Today + QStringLiteral("/proposals.db")).isFile());
}
