// Start fresh from the Funders screen: every way it can stop, what the user is told, and
// the reset over the program's own stores behind the typed confirmation.
#include <QLineEdit>
#include <QMessageBox>
#include <QSignalSpy>
#include <algorithm>
#include <stdexcept>

#include "screens/funder_finder/reset_dialog.h"
#include "tests/screens/funder_finder/funder_finder_test.h"
#include "widgets/dialogs.h"

namespace {

// A reset whose count and run answer as the test says.
class ScriptedReset : public StartFreshService {
public:
    // Counts the call before it may throw, so a failed count still shows as one call. The names
    // are kept so that a test can see which funds the screen passed on.
    ResetPlan plan(const QString& OrganizationId, const QStringList& FundNames) override {
        ++PlanCalls;
        Names = FundNames;
        if (PlanError) {
            throw std::runtime_error("count failed");
        }
        // Answers with a copy of Plan that carries the organisation asked for, which leaves the
        // scripted Plan unchanged for a further call.
        ResetPlan Counted = Plan;
        Counted.OrganizationId = OrganizationId;
        return Counted;
    }
    // The two failures differ in type on purpose: ResetBackupError means that nothing has been
    // deleted yet, while any other exception means that the deletion had begun.
    ResetResult run(const ResetPlan&) override {
        ++RunCalls;
        if (RunError == 1) {
            throw ResetBackupError(QStringLiteral("/data/tallowmere.db"));
        }
        if (RunError == 2) {
            throw std::runtime_error("locked");
        }
        // Fixed ids, the same ones the test of a successful reset expects to find in the
        // ResetCompleted signal.
        ResetResult Result;
        Result.DeletedCallIds = {5, 6};
        Result.DeletedProposalIds = {9};
        return Result;
    }
    ResetPlan Plan;
    bool PlanError = false;
    int RunError = 0;  // 1: the backup fails, 2: the deletion fails part-way
    int PlanCalls = 0;
    int RunCalls = 0;
    QStringList Names;
};

// What a message box showed.
struct Shown {
    QString Title;
    QString Text;
    Qt::TextFormat Format = Qt::AutoText;
};

// Replaces both the reset service and the confirmation with scripted ones, so that a test can
// choose where the pass stops and count how far it came.
class FunderFinderStartFresh : public FunderFinderTest {
public:
    void SetUp() override {
        FunderFinderTest::SetUp();
        Reset = std::make_shared<ScriptedReset>();
        // Two proposals make the plan non-empty. A plan that counts nothing would end the pass
        // before the user is asked.
        Reset->Plan.ProposalCount = 2;
        Options.Reset = Reset;
        // IsConfirming is read when the question is asked and not when the lambda is made, so a
        // test may change its mind after the screen has been built.
        Options.ConfirmReset = [this](const ResetPlan&) {
            ++Asked;
            return IsConfirming;
        };
    }

    // Gives handlers that record each message box and answer Ok at once, where a real modal dialog
    // would wait for a person. They take effect while a ScopedDialogHandlers made from them is
    // alive.
    DialogHandlers boxes() {
        DialogHandlers Handlers;
        Handlers.Exec = [this](QDialog& Dialog) {
            if (auto* Box = qobject_cast<QMessageBox*>(&Dialog)) {
                Boxes.append({Box->windowTitle(), Box->text(), Box->textFormat()});
            }
            return static_cast<int>(QMessageBox::Ok);
        };
        return Handlers;
    }

    std::shared_ptr<ScriptedReset> Reset;
    bool IsConfirming = true;
    int Asked = 0;
    QList<Shown> Boxes;
};

// The steps are listed in the order the pass takes them: saving the open tabs, counting, asking,
// backing up. The three call counts show how far it came; a failed backup, for example, has 1
// count, 1 question and 1 run.
TEST_F(FunderFinderStartFresh, EachWayItStopsSaysWhyAndDeletesNothing) {
    enum Step { PREFLIGHT_SENTENCE, PREFLIGHT_THROWS, PLAN_THROWS, NOTHING_TO_CLEAR, CANCELLED, BACKUP_FAILS };
    const struct {
        Step At;
        QString Box;
        int PlanCalls;
        int AskCalls;
        int RunCalls;
    } Cases[] = {
        {PREFLIGHT_SENTENCE,
         "Some Call Intake tabs could not be saved (<b>Draft</b>). Fix them or close them, then try again.", 0, 0, 0},
        {PREFLIGHT_THROWS, "Couldn't save the open Call Intake tabs, so nothing was deleted.", 0, 0, 0},
        {PLAN_THROWS, "Couldn't read what to delete. Nothing was deleted.", 1, 0, 0},
        {NOTHING_TO_CLEAR, "", 1, 0, 0},
        {CANCELLED, "", 1, 1, 0},
        {BACKUP_FAILS, "Couldn't back up the database, so nothing was deleted. Check free disk space and try again.", 1,
         1, 1},
    };
    for (const auto& Case : Cases) {
        // A new script for every case starts the call counters at zero again. It has to be in
        // Options before show_screen() builds the screen that uses it.
        Reset = std::make_shared<ScriptedReset>();
        Reset->Plan.ProposalCount = 2;
        Options.Reset = Reset;
        IsConfirming = true;
        Asked = 0;
        Boxes.clear();
        show_screen();
        // Set by hand so that the end of the loop can tell that a stopped reset leaves the
        // screen's notes alone.
        FunderFinderProbe::created_ids(*Screen) = {4};
        FunderFinderProbe::feed_note(*Screen) = QStringLiteral("Some fund listings could not be read this time.");
        switch (Case.At) {
            case PREFLIGHT_SENTENCE:
                // A sentence returned by the preflight stops the pass and is shown to the user
                // word for word.
                Screen->set_reset_preflight([] {
                    return QStringLiteral(
                        "Some Call Intake tabs could not be saved (<b>Draft</b>). Fix them or close them, then try "
                        "again.");
                });
                break;
            case PREFLIGHT_THROWS:
                // The return type is spelled out because a body that merely throws would be
                // deduced as void.
                Screen->set_reset_preflight([]() -> QString { throw std::runtime_error("tab save failed"); });
                break;
            case PLAN_THROWS:
                Reset->PlanError = true;
                break;
            case NOTHING_TO_CLEAR:
                Reset->Plan = ResetPlan();
                break;
            case CANCELLED:
                IsConfirming = false;
                break;
            case BACKUP_FAILS:
                Reset->RunError = 1;
                break;
        }
        QSignalSpy Completed(Screen.get(), &FunderFinderScreen::ResetCompleted);
        const ScopedDialogHandlers Answer(boxes());
        EXPECT_FALSE(FunderFinderProbe::start_fresh(*Screen).has_value());
        EXPECT_EQ(Reset->PlanCalls, Case.PlanCalls);
        EXPECT_EQ(Asked, Case.AskCalls);
        EXPECT_EQ(Reset->RunCalls, Case.RunCalls);
        if (Case.Box.isEmpty()) {
            EXPECT_TRUE(Boxes.isEmpty());
        } else {
            ASSERT_EQ(Boxes.size(), 1);
            EXPECT_EQ(Boxes.first().Title, "Start fresh");
            EXPECT_EQ(Boxes.first().Text, Case.Box);
            // Plain text, so a tab titled "<b>Draft</b>" appears with its brackets and not in
            // bold.
            EXPECT_EQ(Boxes.first().Format, Qt::PlainText);
        }
        EXPECT_TRUE(Completed.isEmpty());
        EXPECT_EQ(FunderFinderProbe::created_ids(*Screen), QList<int>{4});
        EXPECT_FALSE(FunderFinderProbe::feed_note(*Screen).isEmpty());
        // With nothing to clear, the user is told by a label on the screen and not by a box, so
        // the test searches the labels and expects this text in that one case.
        const QString Toast = QStringLiteral("Nothing to clear. There are no proposals or Funders data yet.");
        const QList<QLabel*> Labels = Screen->findChildren<QLabel*>();
        EXPECT_EQ(
            std::any_of(Labels.cbegin(), Labels.cend(), [&](const QLabel* Label) { return Label->text() == Toast; }),
            Case.At == NOTHING_TO_CLEAR);
    }
}

// Follows the order of a successful reset: drop the work in flight, announce the result, then list
// again.
TEST_F(FunderFinderStartFresh, ASuccessfulResetClearsTheScreensNotesAndReadsAgain) {
    Options.FeedSources =
        QList<FeedSource>{FeedSource{QStringLiteral("Weekly"), {"https://listings.example.org/feed"}, SOURCE_RSS, {}}};
    // Saved just now, so showing the screen does not read the listings. The read seen at the end
    // must then come from the reset.
    FundFeedCache(cache_dir())
        .save({fund_row(QStringLiteral("old"), QStringLiteral("Old Fund"), {"IN"})}, QDateTime::currentDateTime());
    show_screen();
    ASSERT_FALSE(FunderFinderProbe::has_tried_feed(*Screen));
    FunderFinderProbe::created_ids(*Screen) = {4};
    FunderFinderProbe::read_note(*Screen) = QStringLiteral("note");
    FunderFinderProbe::feed_note(*Screen) = QStringLiteral("Some fund listings could not be read this time.");
    const std::function<bool()> ReadBegun = FunderFinderProbe::read_check(*Screen);
    QStringList Order;
    // The checks inside run at the moment of the signal. Earlier work has already been dropped and
    // the new read has not begun, so listeners can act on the deleted ids before the screen lists
    // again.
    QObject::connect(Screen.get(), &FunderFinderScreen::ResetCompleted, Screen.get(),
                     [&](const QList<int>& Calls, const QList<int>& Proposals) {
                         EXPECT_EQ(Calls, (QList<int>{5, 6}));
                         EXPECT_EQ(Proposals, QList<int>{9});
                         EXPECT_FALSE(ReadBegun());
                         EXPECT_FALSE(FunderFinderProbe::has_tried_feed(*Screen));
                         Order.append(QStringLiteral("completed"));
                     });
    const ScopedDialogHandlers Answer(boxes());

    const std::optional<ResetResult> Result = FunderFinderProbe::start_fresh(*Screen);
    ASSERT_TRUE(Result.has_value());
    EXPECT_EQ(Order, QStringList{"completed"});
    EXPECT_TRUE(Boxes.isEmpty());
    // The titles of the funds go into the plan call along with the organisation id.
    EXPECT_TRUE(Reset->Names.contains(QStringLiteral("Water Fund")));
    EXPECT_TRUE(FunderFinderProbe::created_ids(*Screen).isEmpty());
    EXPECT_TRUE(FunderFinderProbe::read_note(*Screen).isEmpty());
    // The refresh after the reset read the listings again, whatever the saved list's age.
    EXPECT_TRUE(FunderFinderProbe::has_tried_feed(*Screen));
    ASSERT_TRUE(QTest::qWaitFor([&] { return FunderFinderProbe::live_threads(*Screen).isEmpty(); }, 10000));
}

// After a failure part-way the screen cannot know what is left, so it lists again but does not
// announce a completed reset.
TEST_F(FunderFinderStartFresh, AResetStoppedPartWayTellsAndListsAgain) {
    Reset->RunError = 2;
    show_screen();
    // Emptied by hand so that the four rows at the end can only come from a new listing.
    FunderFinderProbe::rows(*Screen).clear();
    const ScopedDialogHandlers Answer(boxes());
    QSignalSpy Completed(Screen.get(), &FunderFinderScreen::ResetCompleted);
    EXPECT_FALSE(FunderFinderProbe::start_fresh(*Screen).has_value());
    ASSERT_EQ(Boxes.size(), 1);
    EXPECT_EQ(Boxes.first().Text,
              "Couldn't finish the reset. A backup was saved first; nothing else was changed after the error.");
    EXPECT_TRUE(Completed.isEmpty());
    EXPECT_EQ(FunderFinderProbe::rows(*Screen).size(), 4);
}

// The program's own reset behind the typed confirmation: Return cancels, the word deletes.
TEST_F(FunderFinderStartFresh, TheDefaultResetAsksForTheWordAndClearsTheSavedPages) {
    // With both left null, the screen uses the program's own reset service and its typed
    // confirmation dialog.
    Options.Reset = nullptr;
    Options.ConfirmReset = nullptr;
    // One saved page is enough to make the plan non-empty and becomes the "1 saved fund page" in
    // the dialog's text.
    FundCallCache(cache_dir()).save(QStringLiteral("in-water"), merged_record(india_catalog().at(0), JsonValue()));
    show_screen();
    QString Paragraph;
    bool IsTyping = false;
    DialogHandlers Handlers;
    // Stands in for the person at the dialog. It captures IsTyping by reference, so the second
    // pass can type the word without new handlers being installed.
    Handlers.Exec = [&](QDialog& Dialog) {
        auto* Asking = qobject_cast<StartFreshDialog*>(&Dialog);
        EXPECT_NE(Asking, nullptr);
        Paragraph = Asking->findChild<QLabel*>(QStringLiteral("StartFreshWhat"))->text();
        Asking->show();
        if (IsTyping) {
            QTest::keyClicks(confirm_input(*Asking), QStringLiteral("Reset"));
        }
        // Return means Cancel, also with the word typed.
        QTest::keyClick(confirm_input(*Asking), Qt::Key_Return);
        EXPECT_EQ(Asking->result(), QDialog::Rejected);
        if (IsTyping) {
            // click() does nothing on a disabled button, so the reset that follows also shows that
            // the typed word enabled it.
            delete_button(*Asking)->click();
        }
        return Asking->result();
    };
    const ScopedDialogHandlers Answer(Handlers);

    EXPECT_FALSE(FunderFinderProbe::start_fresh(*Screen).has_value());
    EXPECT_EQ(Paragraph,
              "This deletes 0 proposals, with their versions and budgets, 0 draft calls the Funders screen added and "
              "1 saved fund page.");
    // The cancelled pass left the saved page where it was, so the second pass still has something
    // to delete.
    EXPECT_EQ(FundCallCache(cache_dir()).count(), 1);

    IsTyping = true;
    const std::optional<ResetResult> Result = FunderFinderProbe::start_fresh(*Screen);
    ASSERT_TRUE(Result.has_value());
    EXPECT_EQ(Result->DeletedFileCount, 1);
    EXPECT_EQ(FundCallCache(cache_dir()).count(), 0);
}

}  // namespace
