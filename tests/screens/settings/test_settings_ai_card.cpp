// The writing assistant card of the settings screen, driven by a real AI runtime against
// the stand-in model server: what each state shows, Retry, the download and its progress,
// the model choice and the removal.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>
#include <QTest>
#include <functional>

#include "platform/config.h"
#include "tests/screens/settings/settings_fixture.h"
#include "widgets/choice_field.h"

namespace {

const QString LARGE = QString::fromLatin1(MODEL_TAG_LARGE);
const QString SMALL = QString::fromLatin1(MODEL_TAG_SMALL);
// Expected on Retry wherever the state table lists that button, except with Ollama not installed,
// where the tooltip is empty.
const QString RETRY_TOOLTIP = QStringLiteral("Check again and, if everything is in order, download the model.");
// 64-bit on purpose: 10 * 1024 * MB is 10737418240 bytes, which would overflow an int.
const qint64 MB = 1024 * 1024;

class AiCard : public SettingsScreenTest {
protected:
    // Runs the event loop meanwhile: the end of a check reaches the screen through it.
    bool wait_for_pull() {
        // The count covers the whole test, so a pull that came earlier satisfies this at once.
        return wait_until([this] { return Server.count("POST", "/api/pull") > 0; }, 30000);
    }
};

// One progress report of Ollama's pull stream as a JSON object. Both amounts are bytes, although
// the card shows megabytes, and no line break is added here.
QByteArray pull_line(qint64 Completed, qint64 Total) {
    return QByteArray(R"({"status": "pulling", "digest": "sha256:aa", "completed": )") + QByteArray::number(Completed) +
           R"(, "total": )" + QByteArray::number(Total) + "}";
}

}  // namespace

// One row of the state table: how to arrange the computer, and what the manager and the card must
// then show.
struct AiStateCase {
    // Becomes part of the test's name, so it must be unique in the table and hold just letters,
    // digits and underscores.
    const char* Name;
    // Runs before the screen is made, because making it creates the manager and showing it starts
    // the check. It gets the fixture from outside the class, so it can use public members alone.
    std::function<void(AiCard&)> Arrange;
    AiModelState State;
    // Empty: the diagnosis's headline is the status line.
    QString Status;
    // Compared as a whole list: an extra, missing or reordered button fails the case.
    QStringList Buttons;
    // Whether the card has a diagnosis block at all; the block's text is compared separately.
    bool HasDetail;
};

// GoogleTest finds this by argument lookup and prints the case's name; without it a failure would
// show the raw bytes of the struct.
void PrintTo(const AiStateCase& Case, std::ostream* Out) {
    *Out << Case.Name;
}

// AiCard already brings the GoogleTest base class, so the parameter comes in through
// WithParamInterface; TestWithParam would add that base a second time.
class AiCardStates : public AiCard, public ::testing::WithParamInterface<AiStateCase> {};

TEST_P(AiCardStates, StatusButtonsAndDiagnosisFollowTheManager) {
    const AiStateCase& Each = GetParam();
    Each.Arrange(*this);
    SettingsScreen* Screen = make_screen();
    // Stops here on a mismatch, since the texts and buttons below would belong to some other
    // state.
    ASSERT_EQ(manager().state(), Each.State);

    const AiDiagnosis Diagnosis = manager().diagnosis();
    if (Each.Status.isEmpty()) {
        // status_text() gives an empty string when the label is missing, so an empty headline
        // would let the next comparison pass without proof.
        ASSERT_FALSE(Diagnosis.Headline.isEmpty());
        EXPECT_EQ(status_text(), Diagnosis.Headline);
        // The specific headline has to replace the general message for the state, not merely
        // repeat it.
        EXPECT_NE(status_text(), AI_STATE_MESSAGES().value(Each.State));
    } else {
        EXPECT_EQ(status_text(), Each.Status);
    }
    EXPECT_EQ(ai_buttons(), Each.Buttons);
    // Ready and download available have no Retry, so the tooltip check is skipped for them; the
    // list comparison above already covers the absence.
    if (QPushButton* Retry = ai_button(QStringLiteral("Retry"))) {
        EXPECT_EQ(Retry->toolTip(), Each.State == AiModelState::OLLAMA_NOT_INSTALLED ? QString() : RETRY_TOOLTIP);
    }
    EXPECT_EQ(ai_detail_block(*Screen) != nullptr, Each.HasDetail);
    // Compares the beginning alone, because causes and the next step may follow the detail. The
    // block is rich text, hence the escaping of the expected part.
    if (Each.HasDetail && !Diagnosis.Detail.isEmpty()) {
        EXPECT_TRUE(ai_detail_block(*Screen)->text().startsWith(Diagnosis.Detail.toHtmlEscaped()));
    }
    // The bar exists in these states too, but hidden, so the test asks for visibility and not for
    // null.
    EXPECT_TRUE(ai_progress_bar(*Screen)->isHidden());
    // A check started with the screen never downloads.
    EXPECT_EQ(Server.count("POST", "/api/pull"), 0);
}

// The first case arranges nothing: SetUp already provides a server with the larger model. Rows
// with an empty status take their expected text from the manager's diagnosis.
INSTANTIATE_TEST_SUITE_P(
    States, AiCardStates,
    ::testing::Values(AiStateCase{"ready",
                                  [](AiCard&) {},
                                  AiModelState::READY,
                                  QStringLiteral("AI model ready (") + public_model_name(LARGE) + QStringLiteral(")."),
                                  {QStringLiteral("Remove AI Model")},
                                  false},
                      AiStateCase{"download_available",
                                  [](AiCard& T) { T.Server.set_models({}); },
                                  AiModelState::DOWNLOAD_AVAILABLE,
                                  QStringLiteral("AI model not downloaded yet."),
                                  {QStringLiteral("Download AI Model (~1000 MB)")},
                                  false},
                      AiStateCase{"not_installed",
                                  [](AiCard& T) {
                                      // SetUp pointed the runtime at a stub that answers, so this
                                      // case moves away from its port as well as taking the
                                      // program off the path.
                                      T.use_free_port();
                                      T.remove_ollama_from_path();
                                  },
                                  AiModelState::OLLAMA_NOT_INSTALLED,
                                  QString(),
                                  {QStringLiteral("Install Ollama\u2026"), QStringLiteral("Retry"),
                                   QStringLiteral("Copy details")},
                                  true},
                      AiStateCase{"low_memory",
                                  [](AiCard& T) { T.set_free_ram_mb(500); },
                                  AiModelState::LOW_MEMORY,
                                  QString(),
                                  {QStringLiteral("Retry"), QStringLiteral("Copy details")},
                                  true},
                      AiStateCase{"offline",
                                  [](AiCard& T) {
                                      // The model list is emptied because the expected state
                                      // concerns a first download.
                                      T.Server.set_models({});
                                      // Both hosts fail, in two different ways, so neither probe
                                      // can report a connection.
                                      T.set_unreachable_hosts(
                                          {{QString::fromLatin1(INTERNET_CHECK_HOST), QStringLiteral("timeout")},
                                           {QString::fromLatin1(CONNECTIVITY_CHECK_HOST), QStringLiteral("refused")}});
                                  },
                                  AiModelState::NEEDS_INTERNET_FOR_FIRST_DOWNLOAD,
                                  QString(),
                                  {QStringLiteral("Retry"), QStringLiteral("Copy details")},
                                  true},
                      AiStateCase{"small_disk",
                                  [](AiCard& T) {
                                      // With no model installed a download is needed, and 100 MB
                                      // of free space cannot hold the roughly 1000 MB the card
                                      // announces.
                                      T.Server.set_models({});
                                      T.set_free_disk_bytes(100 * MB);
                                  },
                                  AiModelState::INSUFFICIENT_DISK,
                                  QString(),
                                  {QStringLiteral("Retry"), QStringLiteral("Copy details")},
                                  true}),
    [](const ::testing::TestParamInfo<AiStateCase>& Info) { return std::string(Info.param.Name); });

TEST_F(AiCard, AFreshManagerShowsTheCheckWithoutBarOrButtons) {
    SettingsScreen* Screen = make_screen(false);
    // The card was built before the check could report anything.
    EXPECT_EQ(status_text(), QStringLiteral("Checking AI availability\u2026"));
    EXPECT_TRUE(ai_buttons().isEmpty());
    EXPECT_TRUE(ai_progress_bar(*Screen)->isHidden());
    // Shows that the card leaves its first text once the event loop runs and the check reports.
    EXPECT_TRUE(wait_for_check());
}

// Builds the block directly from a made-up diagnosis, so each part of the text can be chosen
// without bringing the runtime into a matching state.
TEST_F(AiCard, TheDiagnosisBlockEscapesItsLinesAndJoinsThemWithBreaks) {
    SettingsScreen* Screen = make_screen();
    AiDiagnosis Diagnosis;
    Diagnosis.Code = QStringLiteral("x");
    // The headline belongs to the status line; the exact comparison below fails if the block
    // repeats it.
    Diagnosis.Headline = QStringLiteral("Not shown here");
    Diagnosis.Detail = QStringLiteral("Port <11434> & more");
    Diagnosis.Causes = {QStringLiteral("one"), QStringLiteral("two")};
    Diagnosis.NextStep = QStringLiteral("Restart");
    // The test owns this label and deletes it at the end of the body, before TearDown destroys the
    // screen.
    std::unique_ptr<QLabel> Block(SettingsScreenProbe::ai_detail_label(*Screen, Diagnosis));
    // The order is detail, causes under their heading, then the next step. The angle brackets and
    // the ampersand from the detail arrive as entities, while the breaks and indents stay markup.
    EXPECT_EQ(Block->text(),
              QStringLiteral("Port &lt;11434&gt; &amp; more<br>Likely causes:<br>&nbsp;&nbsp;\u2022 one<br>"
                             "&nbsp;&nbsp;\u2022 two<br>Restart"));
    EXPECT_EQ(Block->textFormat(), Qt::RichText);

    // With nothing but a code there must be no text, not even the heading for an empty list of
    // causes.
    AiDiagnosis CodeOnly;
    CodeOnly.Code = QStringLiteral("x");
    std::unique_ptr<QLabel> Empty(SettingsScreenProbe::ai_detail_label(*Screen, CodeOnly));
    EXPECT_TRUE(Empty->text().isEmpty());
}

TEST_F(AiCard, CopyDetailsPutsTheDiagnosisAndTheLogPathOnTheClipboard) {
    // These two lines lead to the not installed state, whose card offers Copy details. They come
    // before make_screen() because its check reads them.
    use_free_port();
    remove_ollama_from_path();
    make_screen();
    // Text left over on the clipboard can then not be mistaken for the copied diagnosis.
    QApplication::clipboard()->clear();
    QTest::mouseClick(ai_button(QStringLiteral("Copy details")), Qt::LeftButton);
    const QString Copied = QApplication::clipboard()->text();
    EXPECT_EQ(Copied, manager().diagnosis().as_text() + QStringLiteral("\nLog: ") + ai_log_file());
    // Fixes the layout as well: the code closes the diagnosis, and the log path follows on the
    // next line.
    EXPECT_TRUE(Copied.contains(QStringLiteral("(code: ollama_not_installed)\nLog: ")));
    EXPECT_TRUE(Copied.endsWith(QStringLiteral("Log: ") + ai_log_file()));
}

TEST_F(AiCard, RetryWhileTheFirstCheckRunsChangesNothing) {
    Server.set_models({});
    ModelServerStub::Reply SlowTags = ModelServerStub::json(200, R"({"models": []})");
    // Holds the first check open for 1.5 seconds, long enough for Retry to arrive while it runs.
    SlowTags.DelayMs = 1500;
    Server.set_reply("GET", "/api/tags", SlowTags);
    SettingsScreen* Screen = make_screen(false);
    // If the check had already ended, the rest would test an ordinary Retry.
    ASSERT_TRUE(SettingsScreenProbe::readiness_thread(*Screen)->isRunning());
    QThread* FirstCheck = SettingsScreenProbe::readiness_thread(*Screen);

    // Calls the handler directly, since the card shows no buttons during the first check.
    SettingsScreenProbe::on_ai_retry_clicked(*Screen);
    // An accepted Retry would have set the busy text, and a restarted check would have replaced
    // the thread compared below.
    EXPECT_TRUE(SettingsScreenProbe::ai_busy_text(*Screen).isEmpty());
    EXPECT_EQ(status_text(), QStringLiteral("Checking AI availability\u2026"));
    EXPECT_EQ(SettingsScreenProbe::readiness_thread(*Screen), FirstCheck);

    ASSERT_TRUE(wait_for_check());
    EXPECT_EQ(manager().state(), AiModelState::DOWNLOAD_AVAILABLE);
    EXPECT_EQ(status_text(), QStringLiteral("AI model not downloaded yet."));
    // The ignored Retry is not remembered either: the model is missing and could be downloaded,
    // yet no pull follows the check.
    EXPECT_EQ(Server.count("POST", "/api/pull"), 0);
}

TEST_F(AiCard, RetryThatFindsTheDownloadAvailableDownloadsAndShowsProgress) {
    Server.set_models({});
    // Too little space at first gives a state that offers Retry; the space is raised below so that
    // the same click can go on to download.
    set_free_disk_bytes(100 * MB);
    SettingsScreen* Screen = make_screen();
    ASSERT_EQ(manager().state(), AiModelState::INSUFFICIENT_DISK);

    set_free_disk_bytes(qint64(10) * 1024 * MB);
    // The pull waits until released, then reports slowly.
    ModelServerStub::Reply Pull = ModelServerStub::stream(
        {pull_line(qint64(312.4 * MB), qint64(986.6 * MB)), pull_line(qint64(500 * MB), qint64(986.6 * MB))}, 400,
        true);
    // Holding the reply keeps the card in its state before the first report until release_held(),
    // so that state can be examined without a race.
    Pull.IsHeld = true;
    Server.set_reply("POST", "/api/pull", Pull);
    QTest::mouseClick(ai_button(QStringLiteral("Retry")), Qt::LeftButton);

    // At once: the busy text, the busy bar and no buttons.
    EXPECT_EQ(status_text(), QStringLiteral("Checking Ollama, memory, connection and disk space\u2026"));
    EXPECT_FALSE(ai_progress_bar(*Screen)->isHidden());
    // A maximum of 0 makes a Qt progress bar show activity without a percentage.
    EXPECT_EQ(ai_progress_bar(*Screen)->maximum(), 0);
    EXPECT_TRUE(ai_buttons().isEmpty());

    // The request reaches the server on its own schedule, so the card's change to the downloading
    // text is awaited separately.
    ASSERT_TRUE(wait_for_pull());
    ASSERT_TRUE(wait_until([this] { return status_text() == QStringLiteral("Downloading AI model\u2026"); }, 10000));
    EXPECT_EQ(ai_buttons(), QStringList{QStringLiteral("Cancel Download")});
    EXPECT_FALSE(ai_progress_bar(*Screen)->isHidden());
    EXPECT_EQ(ai_progress_bar(*Screen)->format(), QStringLiteral("Starting\u2026"));

    Server.release_held();
    // 312.4 and 986.6 MB are shown rounded, as 312 and 987. The share is 31.66 percent and is cut
    // to 31, not rounded to 32. Only the beginning is compared, as a phase may follow.
    ASSERT_TRUE(wait_until(
        [Screen] { return ai_progress_bar(*Screen)->format().startsWith(QStringLiteral("312 / 987 MB (31%)")); },
        10000))
        << ai_progress_bar(*Screen)->format().toStdString();
    EXPECT_EQ(ai_progress_bar(*Screen)->value(), 31);
    // A rebuilt card shows the last report again.
    const QString Shown = ai_progress_bar(*Screen)->format();
    // The rebuild must not fall back to the starting text while it waits for another report.
    Screen->refresh();
    EXPECT_EQ(ai_progress_bar(*Screen)->format(), Shown);

    QTest::mouseClick(ai_button(QStringLiteral("Cancel Download")), Qt::LeftButton);
    // Waits for the manager to leave the download before teardown; which state follows is left
    // open.
    EXPECT_TRUE(wait_until([this] { return manager().state() != AiModelState::DOWNLOADING; }, 10000));
}

TEST_F(AiCard, ProgressLabels) {
    // Done and Total are in megabytes. A total of 0 means no sizes are known yet: the phase stands
    // alone, or the starting text if that is empty too. In the last row 2.5 shows as 2, not 3,
    // while 986.6 shows as 987.
    const struct {
        int Percent;
        double Done;
        double Total;
        QString Phase;
        QString Label;
    } Cases[] = {
        {31, 312.4, 986.6, QStringLiteral("X"), QStringLiteral("312 / 987 MB (31%) \u2014 X")},
        {31, 312.4, 986.6, QString(), QStringLiteral("312 / 987 MB (31%)")},
        {0, 0, 0, QString(), QStringLiteral("Starting\u2026")},
        {0, 0, 0, QStringLiteral("verifying"), QStringLiteral("verifying")},
        {25, 2.5, 10, QString(), QStringLiteral("2 / 10 MB (25%)")},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(download_progress_label(Case.Percent, Case.Done, Case.Total, Case.Phase), Case.Label);
    }
}

TEST_F(AiCard, AReportWhileAnotherStateShowsStillShowsTheBar) {
    SettingsScreen* Screen = make_screen();
    ASSERT_TRUE(ai_progress_bar(*Screen)->isHidden());
    // Hands the screen a report while the manager is still ready: 40 percent, 400 of 1000 MB, no
    // phase.
    SettingsScreenProbe::on_ai_download_progress(*Screen, 40, 400, 1000, QString());
    EXPECT_FALSE(ai_progress_bar(*Screen)->isHidden());
    EXPECT_EQ(ai_progress_bar(*Screen)->format(), QStringLiteral("400 / 1000 MB (40%)"));
}

TEST_F(AiCard, TheModelFieldFollowsTheComputersMemory) {
    const struct {
        // No value stands for memory that could not be read, which counts as too little. The limit
        // is 6 * 1024 = 6144 MB and is itself enough; 6143 MB is 5.999 GB and reads as 5.9.
        std::optional<qint64> TotalMb;
        bool IsEnabled;
        QString Selected;
        QString Tooltip;
    } Cases[] = {
        {4096, false, QStringLiteral("0.5b"),
         QStringLiteral("Better quality needs 6 GB of RAM \u2014 this computer has 4 GB.")},
        // Rounded down: a computer without enough memory never reads as 6 GB.
        {5632, false, QStringLiteral("0.5b"),
         QStringLiteral("Better quality needs 6 GB of RAM \u2014 this computer has 5.5 GB.")},
        {6143, false, QStringLiteral("0.5b"),
         QStringLiteral("Better quality needs 6 GB of RAM \u2014 this computer has 5.9 GB.")},
        {std::nullopt, false, QStringLiteral("0.5b"),
         QStringLiteral("Better quality needs 6 GB of RAM \u2014 this computer has less than 6 GB.")},
        {6144, true, QStringLiteral("1.5b"), QString()},
    };
    SettingsScreen* Screen = make_screen();
    for (const auto& Case : Cases) {
        // Names the failing row by its memory, with -1 for the unknown one.
        SCOPED_TRACE(Case.TotalMb.value_or(-1));
        set_total_ram_mb(Case.TotalMb);
        // Redraws the card from the new memory size without starting another check.
        SettingsScreenProbe::refresh_ai_card(*Screen);
        // Looked up again for each row, because the refresh may have replaced the field.
        ChoiceField* Field = model_choice_field(*Screen);
        EXPECT_EQ(Field->isEnabled(), Case.IsEnabled);
        // No choice is saved in this test, so the selection shown follows from the memory alone.
        EXPECT_EQ(Field->currentData(), Case.Selected);
        EXPECT_EQ(Field->toolTip(), Case.Tooltip);
        // The order is fixed: other tests click the button at index 1 to pick the smaller model.
        EXPECT_EQ(Field->itemText(0), QStringLiteral("Better quality (1.5B)"));
        EXPECT_EQ(Field->itemText(1), QStringLiteral("Faster / lighter (0.5B)"));
    }
}

TEST_F(AiCard, AModelChangeAsksAndOnlyYesSwitchesAndDownloads) {
    SettingsScreen* Screen = make_screen();
    ASSERT_EQ(manager().state(), AiModelState::READY);

    // Refusing comes first, so the test can prove that nothing was saved or switched before the
    // same click is accepted.
    Answer = QMessageBox::No;
    QTest::mouseClick(model_choice_field(*Screen)->buttons().at(1), Qt::LeftButton);
    // Must hold before at(0) is read, which is not allowed on an empty list.
    ASSERT_EQ(Asked.size(), 1);
    EXPECT_EQ(Asked.at(0).Title, QStringLiteral("Change writing model"));
    EXPECT_EQ(Asked.at(0).Text,
              QStringLiteral("Switch to Faster / lighter (0.5B)? It is a one-time download of about 400 MB if it is "
                             "not on this computer yet. The model you use now stays installed until you remove it."));
    // The click had moved the selection, so a refusal has to put it back. The saved choice stays
    // "auto" and does not become "1.5b".
    EXPECT_EQ(model_choice_field(*Screen)->currentData(), QStringLiteral("1.5b"));
    EXPECT_EQ(AppConfig::load().ai_model_choice.value(), QStringLiteral("auto"));
    EXPECT_EQ(manager().model_tag(), LARGE);

    Answer = QMessageBox::Yes;
    QTest::mouseClick(model_choice_field(*Screen)->buttons().at(1), Qt::LeftButton);
    EXPECT_EQ(Asked.size(), 2);
    EXPECT_EQ(AppConfig::load().ai_model_choice.value(), QStringLiteral("0.5b"));
    EXPECT_EQ(manager().model_tag(), SMALL);
    // Read before the event loop runs again: saving, switching and the busy text all happen within
    // the click.
    EXPECT_EQ(status_text(), QStringLiteral("Checking Ollama, memory, connection and disk space\u2026"));
    // The server has only the larger model: the smaller one downloads without another click.
    ASSERT_TRUE(wait_for_pull());
    // Looks at every pull sent, so a request for the model just left behind would fail too.
    for (const ModelServerStub::Request& Each : Server.requests()) {
        if (Each.Path == "/api/pull") {
            EXPECT_TRUE(Each.Body.contains(SMALL.toUtf8())) << Each.Body.toStdString();
        }
    }
}

TEST_F(AiCard, PickingTheModelInUseSavesWithoutAsking) {
    // "auto" with only the smaller model installed runs on it.
    Server.set_models({SMALL});
    SettingsScreen* Screen = make_screen();
    ASSERT_EQ(manager().model_tag(), SMALL);
    // The field shows what "auto" prefers with this much memory, not the smaller model actually
    // running.
    EXPECT_EQ(model_choice_field(*Screen)->currentData(), QStringLiteral("1.5b"));
    QTest::mouseClick(model_choice_field(*Screen)->buttons().at(1), Qt::LeftButton);
    EXPECT_TRUE(Asked.isEmpty());
    // The click still matters although the model stays the same: it replaces "auto" with a fixed
    // choice.
    EXPECT_EQ(AppConfig::load().ai_model_choice.value(), QStringLiteral("0.5b"));
    // The first check has ended by now, so a running thread would mean the click had started
    // another.
    EXPECT_EQ(SettingsScreenProbe::readiness_thread(*Screen)->isRunning(), false);
}

TEST_F(AiCard, RemoveStaysDisabledWhileItRunsAndNeverDownloads) {
    SettingsScreen* Screen = make_screen();
    ASSERT_EQ(manager().state(), AiModelState::READY);
    // The check after the removal finds the model gone, slowly.
    ModelServerStub::Reply SlowTags = ModelServerStub::json(200, R"({"models": []})");
    SlowTags.DelayMs = 1500;
    // Set after the first check found the model and before the click, so only later checks see an
    // empty list. The delay leaves time to examine the card during the removal.
    Server.set_reply("GET", "/api/tags", SlowTags);

    QTest::mouseClick(remove_model_button(*Screen), Qt::LeftButton);
    ASSERT_EQ(Asked.size(), 1);
    EXPECT_EQ(Asked.at(0).Title, QStringLiteral("Remove AI Model"));
    EXPECT_EQ(Asked.at(0).Text, QStringLiteral("This deletes the downloaded ") + public_model_name(LARGE) +
                                    QStringLiteral(" model (~1000 MB) from disk. You can download it again later. "
                                                   "Continue?"));
    EXPECT_FALSE(remove_model_button(*Screen)->isEnabled());
    // The rebuilt card gets its button anew, and it must come back disabled while the removal is
    // running.
    Screen->refresh();
    ASSERT_NE(remove_model_button(*Screen), nullptr);
    EXPECT_FALSE(remove_model_button(*Screen)->isEnabled());
    // A click on a disabled button would never arrive, so the handler is called directly to prove
    // that it refuses a second removal itself; no second question is asked.
    SettingsScreenProbe::on_remove_model_clicked(*Screen);
    EXPECT_EQ(Asked.size(), 1);

    ASSERT_TRUE(wait_until([this] { return status_text() == QStringLiteral("AI model not downloaded yet."); }, 30000));
    // The status text can change before the worker has ended, so its thread is awaited as well;
    // null means it is already gone.
    ASSERT_TRUE(wait_until(
        [Screen] {
            return SettingsScreenProbe::remove_model_thread(*Screen) == nullptr ||
                   !SettingsScreenProbe::remove_model_thread(*Screen)->isRunning();
        },
        30000));
    EXPECT_EQ(ai_buttons(), QStringList{QStringLiteral("Download AI Model (~1000 MB)")});
    // One removal command in total, and the check that follows it must not fetch the model back.
    EXPECT_EQ(rm_calls().size(), 1);
    EXPECT_EQ(Server.count("POST", "/api/pull"), 0);
}

TEST_F(AiCard, UntickingTheAssistantSavesAtOnceAndChangesNothingElse) {
    SettingsScreen* Screen = make_screen();
    // Kept for the failure message below, to show what the card said before the change.
    const QString Status = status_text();
    ai_enable_checkbox(*Screen)->setChecked(false);
    // Read without running the event loop: the setting is on disk as soon as the box changes. The
    // status line may follow later, hence the wait below.
    EXPECT_FALSE(AppConfig::load().use_slm.value());
    ASSERT_TRUE(wait_until([this] { return status_text() == AI_OFF_STATUS; }, 10000)) << Status.toStdString();
    // Turning the assistant off leaves the manager and the installed model alone, so Remove is
    // still offered.
    EXPECT_EQ(manager().state(), AiModelState::READY);
    EXPECT_EQ(ai_buttons(), QStringList{QStringLiteral("Remove AI Model")});
}
