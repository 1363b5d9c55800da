/*
 * Reruns the current test case in a child process whose offscreen platform reads its screens from
 * a temporary JSON file. The parent passes the file's path and a marker variable through the
 * environment, then waits and collects the output. The case asks is_case_on_given_screens() which
 * of the two processes it is in; without that check the child would start a child of its own.
 */
#include "tests/support/offscreen_screens.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

namespace {

constexpr const char* GIVEN_SCREENS_VARIABLE = "TALLOWMERE_GIVEN_SCREENS";

}  // namespace

// Call it from inside a running test case, since the child's filter is built from that case's
// name. Folder is declared before Child, so the file outlives the process that reads it.
int run_case_on_screens(const QList<QRect>& Screens, QString& Output) {
    QTemporaryDir Folder;
    const QString ConfigPath = Folder.filePath(QStringLiteral("screens.json"));
    QFile Config(ConfigPath);
    if (!Config.open(QIODevice::WriteOnly)) {
        Output = QStringLiteral("cannot write ") + ConfigPath;
        return -1;
    }
    QStringList Described;
    for (qsizetype Index = 0; Index < Screens.size(); ++Index) {
        const QRect& Screen = Screens.at(Index);
        Described.append(QStringLiteral(R"({"name":"screen%1","x":%2,"y":%3,"width":%4,"height":%5,)"
                                        R"("logicalDpi":96,"logicalBaseDpi":96,"dpr":1})")
                             .arg(Index)
                             .arg(Screen.x())
                             .arg(Screen.y())
                             .arg(Screen.width())
                             .arg(Screen.height()));
    }
    Config.write((QStringLiteral(R"({"synchronousWindowSystemEvents":false,"windowFrameMargins":true,"screens":[)") +
                  Described.join(u',') + QStringLiteral("]}"))
                     .toUtf8());
    // Closing writes out buffered data before the child opens the file.
    Config.close();
    const ::testing::TestInfo* Case = ::testing::UnitTest::GetInstance()->current_test_info();
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    Environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + ConfigPath);
    Environment.insert(QString::fromLatin1(GIVEN_SCREENS_VARIABLE), QStringLiteral("1"));
    QProcess Child;
    Child.setProcessEnvironment(Environment);
    Child.setProcessChannelMode(QProcess::MergedChannels);
    Child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=") + QString::fromLatin1(Case->test_suite_name()) + u'.' +
                 QString::fromLatin1(Case->name())});
    // False after five minutes without an end, and also when the child never started.
    const bool Finished = Child.waitForFinished(300000);
    // Read before the kill, so a case that hangs still shows what it printed until then.
    Output = QString::fromUtf8(Child.readAll());
    if (!Finished) {
        Child.kill();
        Child.waitForFinished();
        return -1;
    }
    // After a crash the exit code means nothing, so -1 is returned instead.
    return Child.exitStatus() == QProcess::NormalExit ? Child.exitCode() : -1;
}

bool is_case_on_given_screens() {
    return !qEnvironmentVariableIsEmpty(GIVEN_SCREENS_VARIABLE);
}
