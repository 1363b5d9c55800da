// A crash in the middle of an autosave: a helper process (this test program started
// again in helper mode) types into the 100-page proposal and saves it in a loop (or leaves it
// for a new blank proposal, which stores it on its way, and opens it again); the test kills it
// with SIGKILL at varied moments and checks that the database is sound and the proposal's row
// holds one whole document with every edit the helper reported saved.
#include <gtest/gtest.h>

#include <QApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTest>
#include <QTextCursor>
#include <cstdio>
#include <memory>

#include "platform/config.h"
#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/lifecycle/autosave.h"
#include "screens/proposal_maker/screen.h"
#include "tests/support/maker_widgets.h"
#include "tests/support/proposal_maker_probe.h"
#include "tests/support/proposal_text.h"
#include "tests/support/temp_home.h"
#include "utils/sqlite_db.h"

namespace {

const char* const LOOP_HOME_VARIABLE = "TALLOWMERE_AUTOSAVE_LOOP_HOME";
const char* const LOOP_PROPOSAL_VARIABLE = "TALLOWMERE_AUTOSAVE_LOOP_PROPOSAL";
// What the helper's edits of this round are marked with.
const char* const LOOP_ROUND_VARIABLE = "TALLOWMERE_AUTOSAVE_LOOP_ROUND";
// Set when the helper leaves the proposal for a new blank one instead of saving it.
const char* const LOOP_LEAVES_VARIABLE = "TALLOWMERE_AUTOSAVE_LOOP_LEAVES";

}  // namespace

// The helper: runs only when started by the test below.
TEST(AutosaveCrashHelper, SavesInALoopUntilKilled) {
    if (qEnvironmentVariableIsEmpty(LOOP_HOME_VARIABLE)) {
        GTEST_SKIP() << "started only as the crash test's helper";
    }
    qputenv("HOME", qgetenv(LOOP_HOME_VARIABLE));
    auto Screen = std::make_unique<ProposalMakerScreen>();
    ProposalMakerProbe::skip_auto_open(Screen.get());
    const int Id = qEnvironmentVariableIntValue(LOOP_PROPOSAL_VARIABLE);
    const bool IsLeaving = !qEnvironmentVariableIsEmpty(LOOP_LEAVES_VARIABLE);
    const QString Round = qEnvironmentVariable(LOOP_ROUND_VARIABLE);
    ASSERT_TRUE(Screen->open_saved_proposal(Id));
    ASSERT_TRUE(ProposalMakerProbe::wait_until_opened(Screen.get()));
    Autosave& Saving = ProposalMakerProbe::saving(Screen.get());
    for (int Edit = 1;; ++Edit) {
        QTextCursor Cursor = maker_editor(Screen.get())->textCursor();
        Cursor.movePosition(QTextCursor::End);
        Cursor.insertText(QStringLiteral(" edit-%1-%2.").arg(Round).arg(Edit));
        if (IsLeaving) {
            ASSERT_TRUE(Screen->open_blank_proposal());
            // The long page is stored on its way, after the blank one shows.
            ASSERT_TRUE(Saving.has_left_save());
            ASSERT_TRUE(QTest::qWaitFor([&] { return !Saving.has_pending_write(); }, 30000));
        } else {
            Saving.save_now();
        }
        std::printf("saved %d\n", Edit);
        std::fflush(stdout);
        if (IsLeaving) {
            ASSERT_TRUE(Screen->open_saved_proposal(Id));
            ASSERT_TRUE(ProposalMakerProbe::wait_until_opened(Screen.get()));
        }
    }
}

namespace {

class AutosaveCrashTest : public TempHomeTest {};

}  // namespace

TEST_F(AutosaveCrashTest, AKillDuringAutosaveLeavesOneWholeDocumentWithEverySavedEdit) {
    Proposal Record = proposal_fixture::five_page_proposal(QStringLiteral(TALLOWMERE_TEST_DATA_DIR));
    Record.ContentHtml = proposal_fixture::long_proposal_html(Record.ContentHtml);
    const qint64 Id = ProposalRepository().save(Record);
    const QString DbPath = AppConfig::load().db_path.value();

    int LastSaved = 0;
    struct Round {
        int DelayMs;
        bool IsLeaving;
    };
    for (const auto [DelayMs, IsLeaving] :
         {Round{0, false}, Round{23, false}, Round{61, false}, Round{140, false}, Round{310, false}, Round{0, true},
          Round{61, true}, Round{140, true}, Round{310, true}}) {
        QProcess Helper;
        QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
        Environment.insert(QString::fromLatin1(LOOP_HOME_VARIABLE), home());
        Environment.insert(QString::fromLatin1(LOOP_PROPOSAL_VARIABLE), QString::number(Id));
        const QString RoundName = QString::number(DelayMs) + (IsLeaving ? QStringLiteral("l") : QString());
        Environment.insert(QString::fromLatin1(LOOP_ROUND_VARIABLE), RoundName);
        if (IsLeaving) {
            Environment.insert(QString::fromLatin1(LOOP_LEAVES_VARIABLE), QStringLiteral("1"));
        }
        Environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        Helper.setProcessEnvironment(Environment);
        Helper.setProcessChannelMode(QProcess::SeparateChannels);
        Helper.start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--gtest_filter=AutosaveCrashHelper.SavesInALoopUntilKilled")});
        ASSERT_TRUE(Helper.waitForStarted(10000));

        // Wait for the helper's first save of this round, then let it run a while more.
        QByteArray Output;
        while (!Output.contains("saved ") && Helper.waitForReadyRead(30000)) {
            Output += Helper.readAllStandardOutput();
        }
        ASSERT_TRUE(Output.contains("saved ")) << Helper.readAllStandardError().toStdString();
        if (DelayMs > 0) {
            Helper.waitForReadyRead(DelayMs);
        }
        Helper.kill();  // SIGKILL
        ASSERT_TRUE(Helper.waitForFinished(10000));
        Output += Helper.readAllStandardOutput();
        EXPECT_EQ(Helper.exitStatus(), QProcess::CrashExit);

        int ReportedThisRound = 0;
        auto Lines = QRegularExpression(QStringLiteral("saved (\\d+)\\n")).globalMatch(QString::fromLatin1(Output));
        while (Lines.hasNext()) {
            ReportedThisRound = Lines.next().captured(1).toInt();
        }
        ASSERT_GT(ReportedThisRound, 0) << "round " << RoundName.toStdString();

        SqliteConnection Connection(DbPath);
        EXPECT_EQ(Connection.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"))
            << "round " << RoundName.toStdString();
        const QString Html = ProposalRepository().get_by_id(Id)->ContentHtml;
        EXPECT_TRUE(Html.trimmed().endsWith(QStringLiteral("</html>"))) << "round " << RoundName.toStdString();
        EXPECT_EQ(Html.count(QStringLiteral("<html")), 1) << "round " << RoundName.toStdString();
        // Every reported save is there; at most the save cut short is missing.
        EXPECT_TRUE(Html.contains(QStringLiteral(" edit-%1-%2.").arg(RoundName).arg(ReportedThisRound)))
            << "round " << RoundName.toStdString();
        LastSaved = ReportedThisRound;
    }
    EXPECT_GT(LastSaved, 0);
}
