/*
 * Drives a whole proposal maker screen and checks what the writer can read in its status band:
 * save age, word and page counts, tone, ghost text, messages and zoom. The text helpers are tested
 * first, without a screen. The other tests build a maker, gather its widgets into a Band, act by
 * key, click, wheel or direct call through the probe, and read the widgets back. Page counts,
 * panel refreshes and tone judgements arrive later than the edit that causes them, so tests wait
 * for them on a condition with a time limit. Tests that expect a save age above zero pin the clock
 * before they store or open a proposal.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <memory>

#include "screens/proposal_maker/chrome/status_band.h"
#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/editor/editor_view.h"
#include "screens/proposal_maker/lifecycle/autosave.h"
#include "screens/proposal_maker/maker_context.h"
#include "screens/proposal_maker/screen.h"
#include "screens/proposal_maker/versions/version_commands.h"
#include "storage/repositories/proposal_repository.h"
#include "tests/support/maker_widgets.h"
#include "tests/support/pinned_clock.h"
#include "tests/support/proposal_maker_probe.h"
#include "tests/support/proposal_maker_records.h"
#include "tests/support/proposal_maker_screen_test.h"
#include "widgets/turn_sharing.h"

namespace {

// Searches the whole widget tree below the screen, as findChild does by default. A missing widget
// is recorded as a failure carrying its object name, and null is returned. The check is an EXPECT
// because gtest's ASSERT macros return without a value and so do not compile in a function that
// returns one.
template <class WidgetType>
WidgetType* named(const QWidget* Screen, const char* ObjectName) {
    auto* Found = Screen->findChild<WidgetType*>(QString::fromLatin1(ObjectName));
    EXPECT_NE(Found, nullptr) << ObjectName;
    return Found;
}

// The status band's widgets as a person finds them on the screen, and the page it reports on.
struct Band {
    // The pointers are read once and the screen keeps ownership of the widgets, so a Band is good
    // for as long as the screen it was built from. A test that opens a second maker builds a
    // second Band.
    explicit Band(ProposalMakerScreen* Screen)
        : Autosave(named<QLabel>(Screen, "ProposalAutosaveLabel")),
          Words(named<QLabel>(Screen, "ProposalWordCountLabel")),
          Tone(named<QLabel>(Screen, "ProposalToneLabel")),
          Ghost(named<QPushButton>(Screen, "ProposalGhostToggle")),
          AiMessage(named<QLabel>(Screen, "ProposalAiActionLabel")),
          DonorWarning(named<QLabel>(Screen, "ProposalDonorReqsWarning")),
          Zoom(named<QSlider>(Screen, "ProposalZoomSlider")),
          ZoomReset(named<QPushButton>(Screen, "ProposalZoomReset")),
          Editor(maker_text_view(Screen)),
          View(&ProposalMakerProbe::view(*Screen)) {}

    QLabel* Autosave;
    QLabel* Words;
    QLabel* Tone;
    QPushButton* Ghost;
    QLabel* AiMessage;
    QLabel* DonorWarning;
    QSlider* Zoom;
    QPushButton* ZoomReset;
    // Takes the keys, focus and caret of a test; View answers for zoom, ghost text and page count.
    QTextEdit* Editor;
    EditorView* View;
};

class ProposalStatusBandTest : public ProposalMakerScreenTest {};

}  // namespace

// ---- Text helpers ---------------------------------------------------------------------

TEST(AutosaveLabelText, WordsEachAgeWithAtMostTwoDigitsPerUnit) {
    // The rows sit on both sides of each change of unit: 4 and 5 s, 59 and 60 s, 3599 and 3600 s,
    // 86399 and 86400 s. A time in the future, such as -30 after the clock was set back, reads as
    // "just now".
    const struct {
        // Parts of a unit are dropped, not rounded: 59.9 s stays "59 s ago" instead of becoming
        // 60, and 3599 s, which is 59 min 59 s, reads "59 min ago".
        double SecondsAgo;
        const char* Phrase;
    } Cases[] = {
        {0, "just now"},
        {4, "just now"},
        {5, "5 s ago"},
        {59, "59 s ago"},
        {59.9, "59 s ago"},
        {60, "1 min ago"},
        {3599, "59 min ago"},
        {3600, "1 h ago"},
        {86399, "23 h ago"},
        {86400, "over a day ago"},
        {900000, "over a day ago"},
        {-30, "just now"},
    };
    for (const auto& Case : Cases) {
        // The age stands between a fixed opening and a fixed ending, so the table needs to list
        // only the part that varies.
        EXPECT_EQ(autosave_label_text(Case.SecondsAgo),
                  QStringLiteral("Saved \u00B7 ") + QString::fromUtf8(Case.Phrase) + QStringLiteral(" \u00B7 offline"))
            << Case.SecondsAgo;
    }
}

// Takes the largest count each unit can show: 59 s, 3540 s = 59 min, 82800 s = 23 h, then the text
// for a day or more. The arrays are compared item by item, so the order of the samples counts as
// well as their texts.
TEST(AutosaveLabelText, SamplesAreTheWidestTextsTheLabelCanShow) {
    const std::array<QString, 5> Expected{QStringLiteral("Not saved yet"), autosave_label_text(59),
                                          autosave_label_text(3540), autosave_label_text(82800),
                                          autosave_label_text(86400)};
    EXPECT_EQ(AUTOSAVE_LABEL_SAMPLES, Expected);
}

// The state is split off the end of the label. "(5/7)" becomes "5 of 7 met" and needs attention as
// two are still open, while "(7/7)" and "(0/0)" do not. Parts that are not numbers, as in "(a/b)",
// are still worded but raise no attention. Just the last pair of brackets is taken, so "A (B)
// (3/4)" keeps "A (B)" as its name. A closing bracket without an opening one is part of the name.
// A warning sign at the end comes before brackets, so "Budget (100%)" then stays whole as the
// name.
TEST(SplitTabStateLabel, SeparatesNameAttentionAndState) {
    const struct {
        QString Label;
        TabStateLabel Expected;
    } Cases[] = {
        {QStringLiteral("Donor Reqs (5/7)"), {QStringLiteral("Donor Reqs"), true, QStringLiteral("5 of 7 met")}},
        {QStringLiteral("Donor Reqs (7/7)"), {QStringLiteral("Donor Reqs"), false, QStringLiteral("7 of 7 met")}},
        {QStringLiteral("Donor Reqs (0/0)"), {QStringLiteral("Donor Reqs"), false, QStringLiteral("0 of 0 met")}},
        {QStringLiteral("Donor Reqs (a/b)"), {QStringLiteral("Donor Reqs"), false, QStringLiteral("a of b met")}},
        {QStringLiteral("Budget (100%)"), {QStringLiteral("Budget"), false, QStringLiteral("100%")}},
        {QStringLiteral("Budget \u26A0"), {QStringLiteral("Budget"), true, QStringLiteral("does not add up")}},
        {QStringLiteral("  Budget \u26A0  "), {QStringLiteral("Budget"), true, QStringLiteral("does not add up")}},
        {QStringLiteral("Budget (100%) \u26A0"),
         {QStringLiteral("Budget (100%)"), true, QStringLiteral("does not add up")}},
        {QStringLiteral("Sections)"), {QStringLiteral("Sections)"), false, QString()}},
        {QStringLiteral("A (B) (3/4)"), {QStringLiteral("A (B)"), true, QStringLiteral("3 of 4 met")}},
        {QStringLiteral("Budget"), {QStringLiteral("Budget"), false, QString()}},
        {QString(), {QString(), false, QString()}},
    };
    for (const auto& Case : Cases) {
        // The fields are compared one at a time, with the label in the message, so a failure shows
        // both the row and the field that went wrong.
        const TabStateLabel Got = split_tab_state_label(Case.Label);
        EXPECT_EQ(Got.Name, Case.Expected.Name) << Case.Label.toStdString();
        EXPECT_EQ(Got.NeedsAttention, Case.Expected.NeedsAttention) << Case.Label.toStdString();
        EXPECT_EQ(Got.State, Case.Expected.State) << Case.Label.toStdString();
    }
}

// ---- The band -------------------------------------------------------------------------

TEST_F(ProposalStatusBandTest, FreshBandShowsItsStartingTextsInOrder) {
    ProposalMakerScreen* Maker = make_screen();
    const Band Status(Maker);
    // Nothing is open yet, so the save label is blank rather than "Not saved yet", and the word
    // label has no page part; both texts come later, as the tests below show.
    EXPECT_TRUE(Status.Autosave->text().isEmpty());
    EXPECT_EQ(Status.Words->text(), QStringLiteral("0 words"));
    EXPECT_EQ(Status.Tone->text(), QStringLiteral("Tone \u2014"));
    EXPECT_TRUE(Status.Ghost->isChecked());
    EXPECT_EQ(Status.Ghost->text(), QStringLiteral("Ghost text on"));
    EXPECT_TRUE(Status.AiMessage->text().isEmpty());
    EXPECT_TRUE(Status.DonorWarning->text().isEmpty());
    EXPECT_EQ(Status.Zoom->value(), 100);
    EXPECT_EQ(Status.ZoomReset->text(), QStringLiteral("100%"));
    EXPECT_EQ(Status.Zoom->toolTip(), QStringLiteral("Zoom the page, 50\u2013150% (Ctrl/Cmd + scroll)"));

    // Left group, stretch, then the right group ending with the zoom row.
    Maker->resize(1280, 800);
    // The widgets have their real positions once the layout has run, so the screen is given a
    // fixed size and shown, and the queued events are handled, before anything is measured.
    Maker->show();
    QApplication::processEvents();
    // Maps to the window because x() is relative to a widget's parent, and the compared widgets
    // may have different parents.
    const auto x_of = [](QWidget* Widget) { return Widget->mapTo(Widget->window(), QPoint(0, 0)).x(); };
    EXPECT_LT(x_of(Status.Autosave), x_of(Status.Words));
    EXPECT_LT(x_of(Status.Words), x_of(Status.Tone));
    EXPECT_LT(x_of(Status.Tone), x_of(Status.Ghost));
    EXPECT_LT(x_of(Status.Ghost), x_of(Status.Zoom));
    EXPECT_LT(x_of(Status.Zoom), x_of(Status.ZoomReset));
    // The last button must start beyond x = 1160 in a window 1280 wide. That shows the stretch
    // really pushes the right group to the edge, which the order checks above would not notice.
    EXPECT_GT(x_of(Status.ZoomReset), 1280 - 120);
}

// The band starts with ghost text on, so the first click turns it off and the second brings it
// back. After each click the editor's own flag, the button's checked state, its text and the name
// given to screen readers must all agree; a button that changed only its own look would fail on
// the first of these.
TEST_F(ProposalStatusBandTest, GhostToggleFlipsTheEditorAndTheButtonTogether) {
    const Band Status(make_screen());
    QTest::mouseClick(Status.Ghost, Qt::LeftButton);
    EXPECT_FALSE(Status.View->is_ghost_text_enabled());
    EXPECT_FALSE(Status.Ghost->isChecked());
    EXPECT_EQ(Status.Ghost->text(), QStringLiteral("Ghost text off"));
    EXPECT_EQ(Status.Ghost->accessibleName(), QStringLiteral("Ghost text suggestions, currently off"));
    QTest::mouseClick(Status.Ghost, Qt::LeftButton);
    EXPECT_TRUE(Status.View->is_ghost_text_enabled());
    EXPECT_TRUE(Status.Ghost->isChecked());
    EXPECT_EQ(Status.Ghost->text(), QStringLiteral("Ghost text on"));
    EXPECT_EQ(Status.Ghost->accessibleName(), QStringLiteral("Ghost text suggestions, currently on"));
    EXPECT_EQ(Status.Ghost->toolTip(),
              QStringLiteral("Inline AI suggestions as you type. Tab accepts, Esc dismisses."));
}

TEST_F(ProposalStatusBandTest, AiMessageHoldsForItsTimeAndAZeroHoldStays) {
    ProposalMakerScreen* Maker = make_screen();
    const Band Status(Maker);
    StatusBand& Part = ProposalMakerProbe::status(*Maker);
    // The hold is in milliseconds. The wait after it allows 2000 for a hold of 20, so a slow
    // machine does not fail the test, and it ends as soon as the text is gone.
    Part.show_message(QStringLiteral("Polished"), 20);
    EXPECT_EQ(Status.AiMessage->text(), QStringLiteral("Polished"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return Status.AiMessage->text().isEmpty(); }, 2000));

    // A hold of 0 means no time limit, not a limit that ends at once. qWait runs the event loop
    // for 50 ms, long enough for a zero timer to fire and clear the text if one had been started.
    Part.show_message(QStringLiteral("Stays"), 0);
    QTest::qWait(50);
    EXPECT_EQ(Status.AiMessage->text(), QStringLiteral("Stays"));
}

// What a command has just done is spoken as an alert as it appears, as a toast is: the band's
// messages, and "Saved" after the writer's own save key (the save age beside it changes
// unseen by a screen reader). With nothing open the key says nothing.
TEST_F(ProposalStatusBandTest, MessagesAndTheSaveKeysSavedAreSpokenAsAlerts) {
    ProposalMakerScreen* Maker = make_screen();
    const Band Status(Maker);
    Maker->resize(1280, 800);
    Maker->show();
    // Qt matches shortcuts against the active window, so the save key would do nothing until the
    // maker is that window; the ASSERT stops the test here if it does not become active.
    QApplication::setActiveWindow(Maker);
    ASSERT_TRUE(QTest::qWaitForWindowActive(Maker));
    // Gives the accessible name only when the label has the alert role, and an empty string
    // otherwise. A label with the right text but the wrong role therefore fails the same
    // comparison as one with the wrong text.
    const auto spoken = [&Status] {
        QAccessibleInterface* Said = QAccessible::queryAccessibleInterface(Status.AiMessage);
        return Said != nullptr && Said->role() == QAccessible::AlertMessage ? Said->text(QAccessible::Name) : QString();
    };
    Status.Editor->setFocus(Qt::OtherFocusReason);
    QTest::keySequence(Status.Editor, QKeySequence::Save);
    EXPECT_TRUE(Status.AiMessage->text().isEmpty()) << "nothing open, nothing saved";

    ASSERT_TRUE(Maker->open_blank_proposal());
    // Focus is set again so that the keys reach the page whatever opening the proposal did with
    // it.
    Status.Editor->setFocus(Qt::OtherFocusReason);
    QTest::keyClicks(Status.Editor, QStringLiteral("one"));
    QTest::keySequence(Status.Editor, QKeySequence::Save);
    EXPECT_EQ(Status.AiMessage->text(), QStringLiteral("Saved"));
    EXPECT_EQ(spoken(), QStringLiteral("Saved"));
    EXPECT_EQ(Status.Autosave->text(), autosave_label_text(0));

    // No hold is given, so the default one applies. The new text replaces "Saved" at once, without
    // waiting for that message to run out.
    ProposalMakerProbe::status(*Maker).show_message(QStringLiteral("Rewrite applied"));
    EXPECT_EQ(spoken(), QStringLiteral("Rewrite applied"));
}

TEST_F(ProposalStatusBandTest, SavingAndOpeningWriteTheSaveAgeWordsAndPage) {
    ProposalMakerScreen* Maker = make_screen();
    const Band Status(Maker);
    // The label is blank until it is first refreshed; with no save to reckon from, it then says so
    // in words instead of showing an age.
    ProposalMakerProbe::status(*Maker).refresh_autosave_label();
    EXPECT_EQ(Status.Autosave->text(), QStringLiteral("Not saved yet"));

    Maker->open_blank_proposal();
    Status.Editor->setPlainText(QStringLiteral("one two three"));
    Maker->save_pending_changes();
    // The real clock will do here, because an age under 5 s reads "just now", the same text as for
    // 0.
    EXPECT_EQ(Status.Autosave->text(), autosave_label_text(0));
    // The save label is right as soon as the save returns, but the word label is rewritten by a
    // later refresh and has to be waited for.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return Status.Words->text() == QStringLiteral("3 words \u00B7 Page 1 of 1"); }, 2000))
        << Status.Words->text().toStdString();
}

// A proposal read from the store shows the age of its stored time until this session saves
// it; a save time left from the proposal shown before never carries over to the next.
TEST_F(ProposalStatusBandTest, AStoredProposalShowsWhenItWasLastSaved) {
    // Ages are reckoned from 11:00. "Recent", stored at 09:00, is 2 h old, and "Older", stored on
    // 20 November, is more than eleven days old.
    const PinnedClock Clock(QDateTime(QDate(2026, 12, 1), QTime(11, 0)));
    const qint64 Recent = store_proposal(proposal_titled(QStringLiteral("Recent")), "2026-12-01T09:00:00");
    const qint64 Older = store_proposal(proposal_titled(QStringLiteral("Older")), "2026-11-20T09:00:00");
    ProposalMakerScreen* Maker = make_screen();
    const Band Status(Maker);

    ASSERT_TRUE(Maker->open_saved_proposal(int(Recent)));
    EXPECT_EQ(Status.Autosave->text(), autosave_label_text(2 * 3600));

    Status.Editor->setFocus();
    // Typing gives the save a real change to store, and so a new save time to show.
    QTest::keyClicks(Status.Editor, QStringLiteral("More"));
    Maker->save_pending_changes();
    EXPECT_EQ(Status.Autosave->text(), autosave_label_text(0));

    ASSERT_TRUE(Maker->open_saved_proposal(int(Older)));
    // 86400 s is the first age that reads "over a day ago". Longer ages share that text, so it
    // stands for the eleven days here.
    EXPECT_EQ(Status.Autosave->text(), autosave_label_text(86400));

    Maker->open_blank_proposal();
    EXPECT_EQ(Status.Autosave->text(), QStringLiteral("Not saved yet"));
}

// The writer's "Save version" saves the proposal and dates the label: 30 s after it the
// label says 30 s, not the age of the copy that was opened.
TEST_F(ProposalStatusBandTest, SavingAVersionDatesTheLabel) {
    PinnedClock Clock(QDateTime(QDate(2026, 12, 1), QTime(11, 0)));
    const qint64 Id = store_proposal(proposal_titled(QStringLiteral("Wells")), "2026-12-01T10:56:00");
    ProposalMakerScreen* Maker = make_screen();
    const Band Status(Maker);
    ASSERT_TRUE(Maker->open_saved_proposal(int(Id)));
    // From 10:56 to the pinned 11:00 is 4 min, the age of the stored copy and the value the label
    // must leave behind below.
    EXPECT_EQ(Status.Autosave->text(), autosave_label_text(4 * 60));

    Status.Editor->setFocus();
    QTest::keyClicks(Status.Editor, QStringLiteral("More"));
    ProposalMakerProbe::saving(Maker).create_version(QStringLiteral("Draft"), QStringLiteral("manual"), true);
    // The version is written off the GUI thread; the label is dated once the write ends.
    ProposalMakerProbe::saving(Maker).wait_for_pending_writes();
    EXPECT_EQ(Status.Autosave->text(), autosave_label_text(0));
    // Moving the pinned clock does not rewrite the label by itself, so the refresh is called
    // directly instead of waiting for the label's own tick.
    Clock.advance_seconds(30);
    ProposalMakerProbe::status(*Maker).refresh_autosave_label();
    EXPECT_EQ(Status.Autosave->text(), autosave_label_text(30));
}

// A version restored from History is the current draft, stored as it lands: the band counts
// the restored words and dates the save then, never the text or save of before.
TEST_F(ProposalStatusBandTest, ARestoredVersionIsCountedAndDatedInTheBand) {
    PinnedClock Clock(QDateTime(QDate(2026, 12, 1), QTime(11, 0)));
    Proposal Record = proposal_titled(QStringLiteral("Wells"));
    Record.ContentHtml = QStringLiteral("<p>one two three</p>");
    const qint64 Id = store_proposal(Record, "2026-12-01T10:56:00");
    ProposalRepository Store;
    // Made through the repository before the maker opens, so the version holds the three-word text
    // that the typing below moves away from.
    const qint64 VersionId = *Store
                                  .create_version(*Store.get_by_id(Id), QStringLiteral("First"), VERSION_TRIGGER_MANUAL,
                                                  QStringLiteral("You"), true)
                                  .Id;
    ProposalMakerScreen* Maker = make_screen();
    const Band Status(Maker);
    ASSERT_TRUE(Maker->open_saved_proposal(int(Id)));
    Status.Editor->setFocus();
    // The caret goes to the end so that the new words follow "three" and the count is 3 + 2 = 5.
    // Typed at the start, "five" would run into "one" and the page would hold only four words.
    QTextCursor End = Status.Editor->textCursor();
    End.movePosition(QTextCursor::End);
    Status.Editor->setTextCursor(End);
    QTest::keyClicks(Status.Editor, QStringLiteral(" four five"));
    Maker->save_pending_changes();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return Status.Words->text() == QStringLiteral("5 words \u00B7 Page 1 of 1"); }, 5000))
        << Status.Words->text().toStdString();

    // Ten minutes pass between the save and the restore, so a label still dated by the earlier
    // save would read "10 min ago" and not "just now".
    Clock.advance_seconds(600);
    // The store restores the version first, as the argument is evaluated before the call; its
    // result is then handed to the maker's version commands, which bring the page and the band up
    // to date.
    ProposalMakerProbe::versions(*Maker).on_proposal_restored(
        Store.restore_version(Id, VersionId, QStringLiteral("You")));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return Status.Words->text() == QStringLiteral("3 words \u00B7 Page 1 of 1"); }, 5000))
        << Status.Words->text().toStdString();
    EXPECT_EQ(Status.Autosave->text(), autosave_label_text(0));
    // The label's own minute tick reads the restore's time too.
    Clock.advance_seconds(60);
    ProposalMakerProbe::status(*Maker).refresh_autosave_label();
    EXPECT_EQ(Status.Autosave->text(), autosave_label_text(60));
}

// The footer counts the pages a moment after the edit; the band's "of n" follows that count
// without waiting for the caret to move.
TEST_F(ProposalStatusBandTest, PageCountFollowsRepaginationWithoutACaretMove) {
    ProposalMakerScreen* Maker = make_screen();
    const Band Status(Maker);
    Maker->resize(1280, 800);
    Maker->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Maker));
    Maker->open_blank_proposal();
    QApplication::processEvents();
    // Starting from one page makes the later rise visible in the label.
    ASSERT_TRUE(Status.Words->text().endsWith(QStringLiteral(" of 1")));

    Status.Editor->setFocus();
    // Eighty short paragraphs are meant to run past the first page. The test asks for two pages or
    // more and not an exact number, because fonts differ between machines.
    for (int Line = 0; Line < 80; ++Line) {
        QTest::keyClicks(Status.Editor, QStringLiteral("Line"));
        QTest::keyClick(Status.Editor, Qt::Key_Return);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return Status.View->editor().page_count() >= 2; }, 5000));
    // The expected ending is built from the editor's own count. No key is pressed after this
    // point, so the label has to catch up without help from the caret.
    const QString Pages = QStringLiteral(" of ") + QString::number(Status.View->editor().page_count());
    EXPECT_TRUE(QTest::qWaitFor([&] { return Status.Words->text().endsWith(Pages); }, 5000))
        << Status.Words->text().toStdString();
}

TEST_F(ProposalStatusBandTest, ABurstOfEditsGivesOnePanelRefreshAndThenOneTone) {
    ProposalMakerScreen* Maker = make_screen();
    const Band Status(Maker);
    Maker->open_blank_proposal();
    EXPECT_EQ(Status.Words->text(), QStringLiteral("0 words \u00B7 Page 1 of 1"));
    // Waits for the judgement of the empty page to finish before the spies are attached, so that
    // the counts below come from the typing alone.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Status.Tone->text() == QStringLiteral("Tone Unknown"); }, 10000));

    QSignalSpy Panels(ProposalMakerProbe::panel_refresh_timer(*Maker), &QTimer::timeout);
    QSignalSpy Tones(ProposalMakerProbe::tone_timer(*Maker), &QTimer::timeout);
    Status.Editor->setFocus();
    // A loaded machine may stretch a wait past a pause: the burst is then two bursts.
    const int PanelPause = ProposalMakerProbe::panel_refresh_timer(*Maker)->interval();
    // The longest time between one key and the next, over the nine gaps in ten letters. The
    // stopwatch is not valid until the first key has been sent, so the first pass measures
    // nothing.
    qint64 LongestGap = 0;
    QElapsedTimer SinceKey;
    for (const QChar Letter : QStringLiteral("Good water")) {
        if (SinceKey.isValid()) {
            LongestGap = std::max(LongestGap, SinceKey.elapsed());
        }
        QTest::keyClick(Status.Editor, Letter.toLatin1());
        SinceKey.start();
        QTest::qWait(30);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return Panels.count() >= 1; }, 10000));
    // One refresh is promised only if no gap reached the panel timer's interval; after a longer
    // gap the timer may rightly have fired in the middle of the word.
    if (LongestGap < PanelPause) {
        EXPECT_EQ(Panels.count(), 1);
    }
    // The tone timer runs longer than the panel timer. Its silence can be checked only while less
    // than its interval has passed since the last key; on a slow run these checks are skipped
    // rather than failed.
    if (SinceKey.elapsed() < ProposalMakerProbe::tone_timer(*Maker)->interval()) {
        EXPECT_EQ(Tones.count(), 0);
        EXPECT_EQ(Status.Tone->text(), QStringLiteral("Tone Unknown"));
    }
    EXPECT_EQ(Status.Words->text(), QStringLiteral("2 words \u00B7 Page 1 of 1"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Tones.count() >= 1; }, 10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return Status.Tone->text() == QStringLiteral("Tone Simple"); }, 10000))
        << Status.Tone->text().toStdString();

    // Caret moves alone also refresh, once.
    Panels.clear();
    for (int Step = 0; Step < 4; ++Step) {
        QTest::keyClick(Status.Editor, Qt::Key_Left);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return Panels.count() >= 1; }, 10000));
    // Waits one more full pause after the first refresh, so that a second one, had the moves
    // queued it, would show up in the count.
    QTest::qWait(PanelPause);
    EXPECT_EQ(Panels.count(), 1);
}

TEST_F(ProposalStatusBandTest, WordCountsKeepTheirCommaWhateverTheRegion) {
    ProposalMakerScreen* Maker = make_screen();
    const Band Status(Maker);
    Maker->open_blank_proposal();
    // A default-built QLocale is a copy of the current default. It is put back before the EXPECT,
    // so the German setting does not reach later tests even if the check fails.
    const QLocale Before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Gives 12,345 words; the space at the end adds none. German groups digits with a dot, so a
    // label that followed the region would read "12.345".
    Status.Editor->setPlainText(QStringLiteral("word ").repeated(12345));
    ProposalMakerProbe::status(*Maker).refresh_status();
    QLocale::setDefault(Before);
    // The page numbers are left out of the comparison, as they depend on the layout and on whether
    // the pages have been counted yet.
    EXPECT_TRUE(Status.Words->text().startsWith(QStringLiteral("12,345 words \u00B7 Page ")))
        << Status.Words->text().toStdString();
}

TEST_F(ProposalStatusBandTest, ToneIsJudgedOnTheCaretsSectionUpToItsFirstSubSection) {
    ProposalMakerScreen* Maker = make_screen();
    const Band Status(Maker);
    Maker->open_blank_proposal();
    // The parts are written in different tones: formal above the first heading, informal under
    // Objectives, simple under General Objective. The label therefore shows which stretch of text
    // was judged.
    Status.Editor->setHtml(
        QStringLiteral("<p>We hereby and therefore accordingly apply.</p><h1>Objectives</h1><p>We gonna fix wells!</p>"
                       "<h2>General Objective</h2><p>Clean water.</p><h1>Budget</h1><p>Total cost.</p>"));
    const QString Whole = Status.Editor->toPlainText();
    struct Case {
        QString Name;
        QString Expected;
    };
    // The text of Objectives stops before General Objective, although that is its sub-section. A
    // section followed by another heading ends in a line break; Budget, the last one, does not. A
    // name that matches no heading gives the whole document.
    const Case Cases[] = {
        {QStringLiteral("Objectives"), QStringLiteral("Objectives\nWe gonna fix wells!\n")},
        {QStringLiteral("General Objective"), QStringLiteral("General Objective\nClean water.\n")},
        {QStringLiteral("Budget"), QStringLiteral("Budget\nTotal cost.")},
        {QStringLiteral("Not here"), Whole},
    };
    for (const Case& Each : Cases) {
        EXPECT_EQ(ProposalMakerProbe::status(*Maker).section_body_text(Each.Name), Each.Expected)
            << Each.Name.toStdString();
    }
    // A judgement asked for now: a turn already busy (a loaded machine makes this test's turn
    // one) has the band wait, at most TurnSharing's longest wait in a row, so a second ask
    // after that long, in the same turn, always judges the text it has not judged yet.
    const auto judge_now = [&] {
        ProposalMakerProbe::status(*Maker).refresh_tone_label();
        if (!ProposalMakerProbe::status(*Maker).is_tone_pending()) {
            // qSleep blocks without running the event loop, which keeps the second ask in the same
            // turn; qWait would let a new turn begin.
            QTest::qSleep(TurnSharing::LONGEST_WAIT_MS + 10);
            // Drops any retry still on the timer, since the direct call below takes its place.
            ProposalMakerProbe::tone_timer(*Maker)->stop();
            ProposalMakerProbe::status(*Maker).refresh_tone_label();
        }
    };
    // The caret's section is judged; on the cover, above every heading, the whole document.
    const auto tone_at = [&](const QString& Word) {
        QTextCursor Cursor(Status.Editor->document());
        // The index in the plain text serves as a caret position because this document has just
        // headings and paragraphs, where the two run in step. Each word looked up appears first in
        // the section it is meant to pick.
        Cursor.setPosition(static_cast<int>(Whole.indexOf(Word)));
        Status.Editor->setTextCursor(Cursor);
        judge_now();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !ProposalMakerProbe::status(*Maker).is_tone_pending(); }, 10000));
        return Status.Tone->text();
    };
    EXPECT_EQ(tone_at(QStringLiteral("hereby")), QStringLiteral("Tone Formal"));
    EXPECT_EQ(tone_at(QStringLiteral("gonna")), QStringLiteral("Tone Informal"));
    EXPECT_EQ(tone_at(QStringLiteral("Clean")), QStringLiteral("Tone Simple"));

    // The text judged and the caret in the same section: nothing is judged again.
    ProposalMakerProbe::status(*Maker).refresh_tone_label();
    EXPECT_FALSE(ProposalMakerProbe::status(*Maker).is_tone_pending()) << "judged already";
    // "water" is in the same section as "Clean", so moving the caret there leaves the tone as it
    // was.
    EXPECT_EQ(tone_at(QStringLiteral("water")), QStringLiteral("Tone Simple"));

    // One judgement at a time: each holds a copy of the text it reads, the whole of a long
    // document's on its cover, so a refresh while one runs waits for it.
    Status.Editor->textCursor().insertText(QStringLiteral("Fresh "));
    // The edit above can start the tone timer too. With it stopped, an active timer further down
    // can come only from the second refresh.
    ProposalMakerProbe::tone_timer(*Maker)->stop();
    judge_now();
    ASSERT_TRUE(ProposalMakerProbe::status(*Maker).is_tone_pending());
    ProposalMakerProbe::status(*Maker).refresh_tone_label();
    EXPECT_TRUE(ProposalMakerProbe::tone_timer(*Maker)->isActive()) << "the second refresh waits";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !ProposalMakerProbe::status(*Maker).is_tone_pending(); }, 10000));

    // A judgement of text that changed before it came back is not shown: the change has
    // its own judgement to come.
    QTextCursor Cursor(Status.Editor->document());
    // Whole was read before "Fresh " was inserted, but "hereby" stands ahead of that point, so its
    // position still holds.
    Cursor.setPosition(static_cast<int>(Whole.indexOf(QStringLiteral("hereby"))));
    Status.Editor->setTextCursor(Cursor);
    judge_now();
    Cursor.insertText(QStringLiteral("x"));
    // Only the judgement begun before the change is awaited.
    ProposalMakerProbe::panel_refresh_timer(*Maker)->stop();
    ProposalMakerProbe::tone_timer(*Maker)->stop();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !ProposalMakerProbe::status(*Maker).is_tone_pending(); }, 10000));
    // The text around "hereby" was judged Formal earlier. The label still showing Simple, left
    // from the section before, proves that the late result was dropped.
    EXPECT_EQ(Status.Tone->text(), QStringLiteral("Tone Simple"));

    // A section with a table, a line break and a no-break space reads as the page's plain
    // text shows that stretch.
    {
        ProposalMakerScreen* Tabled = make_screen();
        const Band Other(Tabled);
        Tabled->open_blank_proposal();
        Other.Editor->setHtml(QStringLiteral(
            "<h1>Objectives</h1><p>Wells&nbsp;for<br/>all.</p><table><tr><td>Clean</td><td>water</td></tr>"
            "<tr><td>Safe</td><td>taps</td></tr></table><p>After the table.</p><h1>Budget</h1><p>Total.</p>"));
        // The expected text is cut from the page's own plain text, from the heading up to
        // "Budget", rather than written out, so the test does not fix how table cells are
        // separated.
        const QString Plain = Other.Editor->toPlainText();
        const qsizetype From = Plain.indexOf(QStringLiteral("Objectives"));
        const QString Expected = Plain.mid(From, Plain.indexOf(QStringLiteral("Budget")) - From);
        // Checks the expected text itself first: the no-break space must read as a plain space,
        // the line break as a new line, and the last table cell must be in it. Otherwise two
        // equally cut-off texts could match and pass.
        EXPECT_TRUE(Expected.contains(QStringLiteral("Wells for\nall.")) && Expected.contains(QStringLiteral("taps")))
            << Expected.toStdString();
        EXPECT_EQ(ProposalMakerProbe::status(*Tabled).section_body_text(QStringLiteral("Objectives")), Expected);
    }
}

// ---- Zoom -----------------------------------------------------------------------------

// The zoom the writer chose is theirs: the next maker opens at it, at any screen scale, and
// it no longer follows the pane; until one is chosen the page fits the pane.
TEST_F(ProposalStatusBandTest, TheWritersZoomOpensTheNextMakerAndNoLongerFollowsThePane) {
    ProposalMakerScreen* First = make_screen();
    First->resize(1280, 800);
    First->show();
    ASSERT_TRUE(First->open_blank_proposal());
    const Band Before(First);
    QTRY_VERIFY(Before.View->zoom_percent() > 0);
    const int Fitting = Before.View->zoom_percent();
    // Setting a slider to the value it already has emits nothing and would not count as a choice,
    // so 110 is used when the page happens to fit at 120.
    Before.Zoom->setValue(Fitting == 120 ? 110 : 120);
    const int Chosen = Before.View->zoom_percent();
    // The first maker is closed before the next is made, so the zoom has to come from what was
    // kept and not from a live screen. The pointers in Before must not be used after this; only
    // the number is.
    close_maker_screen(_screen);

    ProposalMakerScreen* Next = make_screen();
    // A much narrower pane than the first, and then a much wider one, so a page that was still
    // being fitted would be drawn to other zooms.
    Next->resize(700, 600);
    Next->show();
    ASSERT_TRUE(Next->open_blank_proposal());
    const Band After(Next);
    QApplication::processEvents();
    EXPECT_EQ(After.View->zoom_percent(), Chosen);
    Next->resize(1600, 900);
    QApplication::processEvents();
    EXPECT_EQ(After.View->zoom_percent(), Chosen) << "the writer's zoom does not follow the pane";
}

TEST_F(ProposalStatusBandTest, EveryZoomRouteGoesThroughTheEditorAndTheControlsFollow) {
    ProposalMakerScreen* Maker = make_screen();
    const Band Status(Maker);
    StatusBand& Part = ProposalMakerProbe::status(*Maker);
    int Zoomed = 0;
    Status.View->when_zoomed(Status.Editor, [&Zoomed](int) { ++Zoomed; });
    // Compares the editor's zoom, the slider and the button text after each step, so a route that
    // moves one without the others fails at the step named in the message.
    const auto expect_zoom = [&](int Percent, const char* Step) {
        EXPECT_EQ(Status.View->zoom_percent(), Percent) << Step;
        EXPECT_EQ(Status.Zoom->value(), Percent) << Step;
        EXPECT_EQ(Status.ZoomReset->text(), QString::number(Percent) + QStringLiteral("%")) << Step;
    };

    Status.Zoom->setValue(73);
    expect_zoom(73, "drag to 73");
    // A step lands on the next round zoom, so steps in and out walk one set of zooms and
    // come back to where they began, the ends of the range included.
    Part.zoom_in();
    expect_zoom(80, "a step from a dragged zoom lands on the next round one");
    // Seven steps lead from 80 to 150; the other two push against the top and must not be
    // remembered, or the seven steps out below would end above 80.
    for (int Step = 0; Step < 9; ++Step) {
        Part.zoom_in();
    }
    expect_zoom(150, "nine steps in reach the top");
    for (int Step = 0; Step < 7; ++Step) {
        Part.zoom_out();
    }
    expect_zoom(80, "seven steps out come back");
    // Set through the editor and not the slider, so the controls have to follow a change they did
    // not start.
    Status.View->set_zoom_percent(77);
    Part.zoom_out();
    expect_zoom(70, "a step out from a dragged zoom lands on the round one below");
    Status.Zoom->setFocus();
    QTest::keyClick(Status.Zoom, Qt::Key_Right);
    expect_zoom(80, "the slider's own step");
    QTest::keyClick(Status.Zoom, Qt::Key_PageDown);
    expect_zoom(70, "the slider's page step");
    Status.View->set_zoom_percent(145);
    Part.zoom_in();
    expect_zoom(150, "clamped at the top");
    // The zoom is already 150, so a step in changes nothing and must not be announced to
    // listeners.
    Zoomed = 0;
    Part.zoom_in();
    EXPECT_EQ(Zoomed, 0);
    Status.View->set_zoom_percent(55);
    Part.zoom_out();
    expect_zoom(50, "clamped at the bottom");
    Status.View->set_zoom_percent(130);
    QTest::mouseClick(Status.ZoomReset, Qt::LeftButton);
    expect_zoom(100, "reset");
    // Same rule for the reset: at 100 it has nothing to change and stays silent.
    Zoomed = 0;
    Part.reset_zoom();
    EXPECT_EQ(Zoomed, 0);
}

TEST_F(ProposalStatusBandTest, CtrlWheelMovesTheSliderWithoutCallingBackIntoTheEditor) {
    const Band Status(make_screen());
    // From the writer's own zoom, not the one that follows the pane.
    Status.View->set_zoom_percent(100);
    int Zoomed = 0;
    Status.View->when_zoomed(Status.Editor, [&Zoomed](int) { ++Zoomed; });
    QSignalSpy SliderMoved(Status.Zoom, &QSlider::valueChanged);
    for (int Step = 0; Step < 2; ++Step) {
        // An angle delta of 120 is one notch of a usual wheel, and each notch with Ctrl held steps
        // the zoom by 10: 100, 110, 120. The event goes to the viewport because that is where a
        // scroll area receives wheel events.
        QWheelEvent Event(QPointF(100, 100), QPointF(100, 100), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(Status.Editor->viewport(), &Event);
    }
    EXPECT_EQ(Status.View->zoom_percent(), 120);
    EXPECT_EQ(Zoomed, 2);
    // The slider reaches 120 without emitting valueChanged. If it did emit, its own handler would
    // set the editor's zoom again in answer to a change that came from the editor.
    EXPECT_EQ(SliderMoved.count(), 0);
    EXPECT_EQ(Status.Zoom->value(), 120);
    EXPECT_EQ(Status.ZoomReset->text(), QStringLiteral("120%"));
}

TEST_F(ProposalStatusBandTest, ShortcutsStepAndResetWhileFocusIsInsideTheScreen) {
    ProposalMakerScreen* Maker = make_screen();
    const Band Status(Maker);
    Maker->resize(1280, 800);
    Maker->show();
    Maker->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Maker));
    Status.View->set_zoom_percent(100);
    // Focus is on a button and not on the page, which shows that the shortcuts work from elsewhere
    // in the screen.
    Status.ZoomReset->setFocus();

    // Ctrl with the equals key steps in just as Ctrl with plus does, since on many keyboards plus
    // is the shifted form of that key.
    QTest::keyClick(Status.ZoomReset, Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_EQ(Status.View->zoom_percent(), 110);
    QTest::keyClick(Status.ZoomReset, Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_EQ(Status.View->zoom_percent(), 120);
    QTest::keyClick(Status.ZoomReset, Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_EQ(Status.View->zoom_percent(), 110);
    QTest::keyClick(Status.ZoomReset, Qt::Key_0, Qt::ControlModifier);
    EXPECT_EQ(Status.View->zoom_percent(), 100);
    EXPECT_EQ(Status.Zoom->value(), 100);

    // Focus in another window leaves the zoom alone.
    QWidget Other;
    Other.show();
    Other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Other));
    QTest::keyClick(&Other, Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_EQ(Status.View->zoom_percent(), 100);
}

TEST_F(ProposalStatusBandTest, ResetButtonKeepsOneWidthForEveryZoom) {
    ProposalMakerScreen* Maker = make_screen();
    const Band Status(Maker);
    Maker->resize(1280, 800);
    Maker->show();
    QApplication::processEvents();
    const int Width = Status.ZoomReset->width();
    EXPECT_GE(Width, ZOOM_LABEL_MIN_WIDTH_PX);
    // Goes from the shortest text, "50%", to a three-digit one and back to 100%. Events are
    // handled after each change so that a new layout, if one were asked for, has taken effect
    // before the width is read.
    for (const int Percent : {50, 150, 100}) {
        Status.View->set_zoom_percent(Percent);
        QApplication::processEvents();
        EXPECT_EQ(Status.ZoomReset->width(), Width) << Percent;
    }
}
