/*
 * Stores a small imported proposal, opens it in a maker screen and drives what follows an import:
 * the output check, the report, rewriting sections, the editor's menu, rereading the kept copy and
 * AI Polish All. One list of sections yields both the HTML and the plan, so the anchors in the
 * document and the ids in the plan agree. A check test opens the import, installs the scripted
 * checker on that controller, runs the finish and waits until the autosave has written, because
 * most results are read back from the database. Questions and menus are answered by scoped
 * handlers that must be installed before the action that raises them.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSemaphore>
#include <QTest>
#include <QTextBlock>
#include <QThread>
#include <QTimer>
#include <functional>

#include "screens/proposal_maker/chrome/status_band.h"
#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/generation/generation_controller.h"
#include "screens/proposal_maker/import/display/import_progress_overlay.h"
#include "screens/proposal_maker/import/display/import_report_dialog.h"
#include "screens/proposal_maker/import/display/review_markers.h"
#include "screens/proposal_maker/lifecycle/autosave.h"
#include "screens/proposal_maker/maker_context.h"
#include "screens/proposal_maker/open_proposal.h"
#include "services/donor_export/donor_template_exporter.h"
#include "services/import/base/import_kinds.h"
#include "services/import/outline/import_outline_records.h"
#include "services/import/plan/import_plan_extras.h"
#include "tests/support/import_probe.h"
#include "tests/support/maker_widgets.h"
#include "tests/support/proposal_maker_probe.h"
#include "tests/support/proposal_maker_screen_test.h"
#include "tests/support/temp_home.h"
#include "utils/text_utils.h"
#include "widgets/dialogs.h"

namespace {

// Serves as the plan's file, the record's source name and part of the expected messages. Several
// expected texts spell the name out, so a change here must be made there too.
const QString IMPORTED_FROM = QStringLiteral("their plan.docx");

// One section as the tests describe it, turned into HTML by section_html and into a plan item by
// section_plan. The defaults give a filled section with an AI slot whose text the plan does not
// record as the model's, so a rewrite of all sections treats it as the writer's own.
struct Section {
    QString Id;
    QString Heading;
    QString Marker = MARKER_FILLED;
    QString Text = QStringLiteral("We train farmers in water harvesting across three districts every season.");
    // Decides two things together: the slot anchor around the text in the HTML and the slot entry
    // in the plan. A slot on one side alone would name an anchor the other does not have.
    bool HasSlot = true;
    QString Action = ACTION_FILL_AI;
    bool IsWrittenByTheModel = false;  // the plan records its text as the model's
};

// With the cover line in front, these give seven text blocks: 0 is the cover, 1 and 2 the heading
// and text of s1, 3 and 4 those of s2, 5 and 6 those of s3. Tests address blocks 2, 4 and 6 by
// number, so adding a section or paragraph before them shifts what they look at.
QList<Section> three_sections() {
    return {{"s1", "Project Summary"},
            {"s2", "Methodology"},
            {"s3", "Annex", MARKER_FILLED, "Signed form.", false, ACTION_FILL_TEMPLATE}};
}

// The heading's anchor wraps a zero-width space, which becomes part of the block's text. That is
// why the jump test compares the heading with ZERO_WIDTH in front of "Methodology".
QString section_html(const QList<Section>& Sections) {
    QString Html = QStringLiteral("<p>Cover page</p>");
    for (const Section& Each : Sections) {
        // Both values go into one arg call, which replaces the markers in a single pass. With two
        // chained calls, a "%2" inside the first value would be taken for the next marker.
        Html += QStringLiteral("<h1><a name=\"%1\">&#8203;</a>%2</h1>").arg(section_anchor(Each.Id), Each.Heading);
        Html += Each.HasSlot ? QStringLiteral("<p><a name=\"%1\">%2</a></p>").arg(slot_anchor(Each.Id, -1), Each.Text)
                             : QStringLiteral("<p>%1</p>").arg(Each.Text);
    }
    return Html;
}

// Builds the plan that belongs to section_html for the same list. Items keep the order of the
// list, so Items[0] is s1 in the default sections, and the tests rely on that index.
ImportPlan section_plan(const QList<Section>& Sections) {
    ImportPlan Plan;
    Plan.File = IMPORTED_FROM;
    SlotsBySection Slots;
    for (const Section& Each : Sections) {
        PlanItem Item;
        Item.SourceId = Each.Id;
        Item.Heading = Each.Heading;
        Item.Marker = Each.Marker;
        Item.Action = Each.Action;
        Plan.Items.append(Item);
        QList<SlotInfo> List;
        if (Each.HasSlot) {
            List.append(SlotInfo{slot_anchor(Each.Id, -1), Each.Id, -1, QStringLiteral("paragraph")});
        }
        // A section without a slot is still entered, with an empty list, so the slots name the
        // same sections as the plan's items.
        Slots.append({Each.Id, List});
    }
    store_plan_extras(Plan, std::nullopt, std::nullopt, Slots);
    // The recorded text is the very text section_html puts in the slot, so the plan can recognise
    // it as the model's unchanged words. A section that is not noted here counts as written by the
    // user and is spared when every section is written again.
    for (const Section& Each : Sections) {
        if (Each.IsWrittenByTheModel) {
            note_written_slots(Plan, Each.Id, {Each.Text});
        }
    }
    return Plan;
}

// Builds a scripted answer from pairs of section id and problem. An empty list is a check that
// passed, and DOCUMENT_KEY in place of an id makes the problem one of the whole document, which
// ends up in the plan's notes instead of on a section.
DocumentCheck check_of(const QList<std::pair<QString, QString>>& Problems, bool IsTimedOut = false) {
    DocumentCheck Check;
    for (const auto& [SourceId, Problem] : Problems) {
        Check.add(SourceId, Problem);
    }
    Check.IsTimedOut = IsTimedOut;
    return Check;
}

// Joins the blocks with a bar, so a comparison before and after an action also notices a block
// that was added, removed or emptied, not just changed words.
QString block_texts(const QTextDocument& Document) {
    QStringList Texts;
    for (QTextBlock Block = Document.begin(); Block.isValid(); Block = Block.next()) {
        Texts.append(Block.text());
    }
    return Texts.join(QLatin1Char('|'));
}

// The fixture works on one screen at a time. A test that loops over cases closes the screen at the
// end of each round and opens a new import in the next, which replaces _controller and _id; a
// controller reference from an earlier round must not be used again.
class ImportReviewTest : public ProposalMakerScreenTest {
protected:
    void TearDown() override {
        // A check left on its worker ends before the screen goes.
        if (_release) {
            // A held check takes one permit, so a hundred are more than enough to let it go.
            // Without a permit its thread would stay blocked in acquire and could not end. This
            // also covers a test that leaves its check held on purpose.
            _release->release(100);
        }
        // Gives events that are already queued a turn while the screen still exists, before the
        // base class takes it down.
        QTest::qWait(0);
        ProposalMakerScreenTest::TearDown();
    }

    // A screen with the real import part, for an organisation with a name.
    ImportController& make_named_screen() {
        make_screen();
        _screen->resize(1280, 800);
        _controller = &ProposalMakerProbe::install_import_controller(*_screen);
        OpenProposal& Open = ProposalMakerProbe::open(_screen);
        // The profile belongs to the organisation of the open proposal, so the name saved here is
        // the one that the check's input and the rewrite questions quote later.
        NGOProfile Profile = ProposalMakerProbe::services(_screen).Profiles.get_or_create(Open.organization_id());
        Profile.NGOName = QStringLiteral("Green Fields Trust");
        ProposalMakerProbe::services(_screen).Profiles.save(Profile);
        return *_controller;
    }

    // A screen with the real import part and a stored imported proposal of Sections open.
    ImportController& open_import(const QList<Section>& Sections, const std::function<void(ImportPlan&)>& Adjust = {},
                                  const QString& Kind = KIND_PROPOSAL) {
        make_named_screen();
        ImportPlan Plan = section_plan(Sections);
        // The adjustment comes before the plan is turned into JSON, so its changes are in the
        // stored record and in the plan the screen loads from it. Changing the plan after the save
        // would reach neither.
        if (Adjust) {
            Adjust(Plan);
        }
        Proposal Record;
        Record.Title = QStringLiteral("Water for Farms");
        Record.ContentHtml = section_html(Sections);
        Record.ImportedFrom = IMPORTED_FROM;
        Record.ImportKind = Kind;
        Record.ImportPlanJson = Plan.to_json();
        _id = ProposalRepository().save(Record);
        // EXPECT is used because an ASSERT returns without a value and therefore does not compile
        // in a function that returns a reference. The test goes on after a failure here.
        EXPECT_TRUE(_screen->open_saved_proposal(static_cast<int>(_id)));
        return *_controller;
    }

    // The checker answers Check from its worker; with IsHeld it waits for release_check().
    void answer_check(const DocumentCheck& Check, bool IsHeld = false) {
        // The semaphore starts without permits, so a held check blocks until the test calls
        // _release->release(). A second call replaces _release, and TearDown then frees just the
        // newer one: a test that holds two checks must let the first go itself.
        _release = std::make_shared<QSemaphore>(0);
        // Needs a controller, so the import has to be opened first. The lambda keeps its own share
        // of the semaphore, which therefore stays alive while the worker waits on it, even if the
        // fixture's pointer is replaced.
        ProposalMakerProbe::set_import_checker(
            *_controller, [this, Check, IsHeld, Release = _release](const ImportCheckInput& Input) {
                // Written on the worker without a lock. A test may read the input and the thread
                // only once the check's result has come back, as the first check test does after
                // the overlay has turned idle.
                _checked_input = Input;
                _check_thread = QThread::currentThread();
                if (IsHeld) {
                    Release->acquire();
                }
                return Check;
            });
    }

    // The check's thread has ended, and with it the delivery of its result, used or dropped.
    void wait_for_check_delivery() {
        // The thread pointer turns null when the thread object is gone, which is the sign used
        // here. Tests call this when the result is expected to be dropped, since then there is no
        // phase change to wait for.
        ASSERT_TRUE(QTest::qWaitFor([this] { return ProposalMakerProbe::import_check_thread(*_controller).isNull(); }));
    }

    ImportProgressOverlay* overlay() const { return ProposalMakerProbe::import_progress(*_controller); }

    // Runs the finish and waits until the check's result has been acted on.
    void finish_and_settle() {
        // The finish enters the checking phase before it returns, so the wait below cannot succeed
        // too early on a phase from before the check.
        ImportProbe::finish_import_generation(*_controller);
        ASSERT_TRUE(QTest::qWaitFor([this] { return overlay()->phase() != ImportProgressOverlay::PHASE_CHECKING; }));
        wait_for_finish_stored();
    }
    // The finish's last turn has run and what it stored is written.
    void wait_for_finish_stored() {
        // Both conditions are needed: the finish can be over while the autosave still holds its
        // write, and reading the database at that moment would return the older plan.
        ASSERT_TRUE(QTest::qWaitFor([this] {
            return !ImportProbe::is_import_finishing(*_controller) &&
                   !ProposalMakerProbe::saving(_screen.get()).has_pending_write();
        }));
    }

    // Reads the database afresh at each call, so it shows what was saved and not what the screen
    // holds. It dereferences the results directly and so needs a proposal in _id that has a valid
    // plan.
    ImportPlan stored_plan() const {
        return *ImportPlan::from_json(ProposalRepository().get_by_id(_id)->ImportPlanJson);
    }
    // The plan the screen works on in memory. It must not be called once the open proposal has no
    // plan, as in the last part of the watchdog test.
    ImportPlan& live_plan() const { return *ProposalMakerProbe::open(_screen).import_plan(); }
    QStringList version_labels() const {
        QStringList Labels;
        for (const ProposalVersion& Version : ProposalMakerProbe::written_versions(_screen.get(), _id)) {
            Labels.append(Version.Label);
        }
        return Labels;
    }
    QTextDocument& document() const { return *maker_editor(_screen.get())->document(); }

    ImportController* _controller = nullptr;
    qint64 _id = 0;
    // Stays null until answer_check runs, which is why TearDown tests it before releasing.
    std::shared_ptr<QSemaphore> _release;
    ImportCheckInput _checked_input;
    QThread* _check_thread = nullptr;
};

const QString FINISH_TOAST_START = QStringLiteral("Import written \u2014 ");

}  // namespace

// ---- Checking and finishing ---------------------------------------------------------------

// The check runs on a worker while the window stays live; its result finishes the import.
TEST_F(ImportReviewTest, CheckRunsOffTheGuiThreadAndFinishes) {
    ImportController& Controller = open_import(three_sections());
    answer_check(check_of({}), true);
    // This call has to return while the check is still held. Were the check run on this thread, it
    // would wait for a permit that is released further down in this same test, and the test would
    // hang.
    ImportProbe::finish_import_generation(Controller);
    EXPECT_EQ(overlay()->phase(), ImportProgressOverlay::PHASE_CHECKING);
    EXPECT_TRUE(ProposalMakerProbe::import_check_watchdog(Controller)->isActive());
    // The event loop turns while the check is held on its worker.
    bool HasTicked = false;
    // A zero timer fires only when the event loop runs, so the tick proves that the window still
    // handles events. The phase is then compared again to show that the check was indeed still
    // pending during that turn.
    QTimer::singleShot(0, [&HasTicked] { HasTicked = true; });
    ASSERT_TRUE(QTest::qWaitFor([&HasTicked] { return HasTicked; }));
    EXPECT_EQ(overlay()->phase(), ImportProgressOverlay::PHASE_CHECKING);
    _release->release();
    ASSERT_TRUE(QTest::qWaitFor([this] { return overlay()->phase() == ImportProgressOverlay::PHASE_IDLE; }));
    wait_for_finish_stored();
    // The checker noted the thread it ran on, and it must differ from the one that owns the
    // application object.
    EXPECT_NE(_check_thread, QApplication::instance()->thread());
    EXPECT_FALSE(ProposalMakerProbe::import_check_watchdog(Controller)->isActive());

    // What the worker was given, read from the document and the plan on the GUI thread. The
    // plan keeps neither "requirements" nor "foreign_names": the check runs without them.
    ASSERT_EQ(_checked_input.Sections.size(), 3);
    // The text of s1 reaches the check as a list with one entry, because the section has one slot.
    EXPECT_EQ(_checked_input.Sections[0].second, QStringList({three_sections()[0].Text}));
    EXPECT_EQ(_checked_input.HeadingOrder, QStringList({"s1", "s2", "s3"}));
    EXPECT_TRUE(_checked_input.ForeignNames.isEmpty());
    EXPECT_EQ(_checked_input.OrgName, QStringLiteral("Green Fields Trust"));
    EXPECT_EQ(_checked_input.Expectations.size(), 3);

    // Every section passed and is filled: stored with its score line, no toast.
    EXPECT_TRUE(stored_plan().Notes.isEmpty());
    // Only the start of the line is compared, so the test does not depend on the score itself.
    EXPECT_TRUE(JsonValue(stored_plan().Extra).value("score_line").to_string().startsWith("Proposal strength "));
    EXPECT_TRUE(maker_toast_texts(_screen.get()).filter(FINISH_TOAST_START).isEmpty());
}

// What one finish leaves on the plan and whether it tells the user, by the check's result.
TEST_F(ImportReviewTest, FinishOutcomes) {
    const QString SecondsNote = QStringLiteral(
        "The automatic check stopped after 15 seconds \u2014 sections it did not "
        "reach are kept as written.");
    const QString FailedNote =
        QStringLiteral("The automatic check could not run \u2014 the sections are kept as written.");
    // One row is one finish. Only the first section's marker and the check's answer vary; the
    // other two sections stay filled, so a toast can be traced to the first section alone.
    struct Case {
        const char* Name;
        QString FirstMarker;
        std::optional<DocumentCheck> Check;  // none: the check throws
        QStringList Notes;
        QString FirstMarkerAfter;
        QString FirstReason;
        bool IsToast;
    };
    // The toast follows the markers and not the notes. A section that ends empty or marked for
    // review raises it, while rows that only add a note, such as the timed-out check, stay silent.
    // For example, s1 filled with P_UNFINISHED becomes a review section with that problem as its
    // reason, leaves Notes empty and shows one toast.
    const Case Cases[] = {
        {"passed, all filled", MARKER_FILLED, check_of({}), {}, MARKER_FILLED, "", false},
        {"an empty section alone", MARKER_EMPTY, check_of({}), {}, MARKER_EMPTY, "", true},
        {"failing, no model: marked for review",
         MARKER_FILLED,
         check_of({{"s1", P_UNFINISHED}}),
         {},
         MARKER_REVIEW,
         "Automatic check: " + P_UNFINISHED,
         true},
        {"empty stays empty",
         MARKER_EMPTY,
         check_of({{"s1", P_MISSING}}),
         {},
         MARKER_EMPTY,
         "Automatic check: " + P_MISSING,
         true},
        {"document finding",
         MARKER_FILLED,
         check_of({{DOCUMENT_KEY, P_HEADING}}),
         {"Automatic check: " + P_HEADING},
         MARKER_FILLED,
         "",
         false},
        {"late yet timed out", MARKER_FILLED, check_of({}, true), {SecondsNote}, MARKER_FILLED, "", false},
        {"the check throws", MARKER_FILLED, std::nullopt, {FailedNote}, MARKER_FILLED, "", false},
    };
    for (const Case& Each : Cases) {
        SCOPED_TRACE(Each.Name);
        QList<Section> Sections = three_sections();
        Sections[0].Marker = Each.FirstMarker;
        ImportController& Controller = open_import(Sections);
        if (Each.Check) {
            answer_check(*Each.Check);
        } else {
            // The exception is thrown on the check's worker. The finish is expected to turn it
            // into the note that the check could not run and to leave the markers alone, not to
            // fail the import.
            ProposalMakerProbe::set_import_checker(Controller, [](const ImportCheckInput&) -> DocumentCheck {
                throw OutputCheckError(QStringLiteral("broken"));
            });
        }
        finish_and_settle();
        const ImportPlan Stored = stored_plan();
        EXPECT_EQ(Stored.Notes, Each.Notes);
        EXPECT_EQ(Stored.Items[0].Marker, Each.FirstMarkerAfter);
        EXPECT_EQ(Stored.Items[0].Reason, Each.FirstReason);
        const QStringList Toasts = maker_toast_texts(_screen.get()).filter(FINISH_TOAST_START);
        EXPECT_EQ(Toasts.size(), Each.IsToast ? 1 : 0);
        if (Each.IsToast && !Toasts.isEmpty()) {
            // The middle of the message is taken from the stored plan's own summary, so the toast
            // must agree with what was saved, whatever counts that gives.
            EXPECT_EQ(Toasts[0], FINISH_TOAST_START + Stored.summary_text() +
                                     QStringLiteral(". Check the \u26A0 sections before you send it."));
        }
        // Ends the round's screen so the next case starts with new toasts and a new controller; a
        // toast left from an earlier row would spoil the count.
        close_maker_screen(_screen);
    }
}

// Sections without text get no score; when none has any, an earlier score line stays.
TEST_F(ImportReviewTest, ScoreLineKeptWhenNothingCanBeScored) {
    QList<Section> Sections = three_sections();
    for (Section& Each : Sections) {
        // A zero-width character leaves the paragraph and its slot in place but counts as no text,
        // so all three sections are without anything to score.
        Each.Text = QString(ZERO_WIDTH);
    }
    // The earlier line has to be in the plan before it is stored. If the finish wrote a new or an
    // empty score line, the comparison at the end would fail.
    open_import(Sections, [](ImportPlan& Plan) {
        Plan.Extra.append({QStringLiteral("score_line"), JsonValue(QStringLiteral("Proposal strength 3.0 / 5"))});
    });
    answer_check(check_of({}));
    finish_and_settle();
    EXPECT_EQ(JsonValue(stored_plan().Extra).value("score_line").to_string(),
              QStringLiteral("Proposal strength 3.0 / 5"));
}

// The watchdog acts only in the checking phase; then the late result changes nothing.
TEST_F(ImportReviewTest, WatchdogEndsAHangingCheck) {
    const QString OverdueNote =
        QStringLiteral("The automatic check took too long and was stopped \u2014 the sections are kept as written.");
    ImportController& Controller = open_import(three_sections());
    // Another phase: nothing happens.
    ImportProbe::import_progress_overlay(Controller)->show_waiting();
    // The handler is called directly instead of waiting for the timer to run out, which keeps the
    // test fast and makes the moment exact.
    ImportProbe::on_import_check_overdue(Controller);
    EXPECT_EQ(overlay()->phase(), ImportProgressOverlay::PHASE_WRITING);
    EXPECT_TRUE(live_plan().Notes.isEmpty());

    answer_check(check_of({{"s1", P_UNFINISHED}}), true);
    ImportProbe::finish_import_generation(Controller);
    // The check is still held here, so the import is ended by the watchdog alone. The note is
    // expected in the database as soon as the call returns, without a wait.
    ImportProbe::on_import_check_overdue(Controller);
    EXPECT_EQ(overlay()->phase(), ImportProgressOverlay::PHASE_IDLE);
    EXPECT_EQ(stored_plan().Notes, QStringList({OverdueNote}));
    // Only now does the worker deliver its failure for s1. Had it been used, s1 would be marked
    // for review and the overdue note would no longer stand alone.
    _release->release();
    wait_for_check_delivery();
    EXPECT_EQ(stored_plan().Items[0].Marker, MARKER_FILLED);  // the late failure was dropped
    EXPECT_EQ(stored_plan().Notes, QStringList({OverdueNote}));

    // With no plan the overlay still ends, and nothing is noted.
    ProposalMakerProbe::open(_screen).set_import_plan(nullptr);
    ImportProbe::import_progress_overlay(Controller)->show_checking();
    ImportProbe::on_import_check_overdue(Controller);
    EXPECT_EQ(overlay()->phase(), ImportProgressOverlay::PHASE_IDLE);
}

// A check still running when another proposal opens is dropped: nothing of either changes.
TEST_F(ImportReviewTest, CheckOfAProposalLeftBehindIsDropped) {
    ImportController& Controller = open_import(three_sections());
    answer_check(check_of({{"s1", P_UNFINISHED}}), true);
    ImportProbe::finish_import_generation(Controller);
    // The first proposal is no longer the open one by the time of the comparison, so it is read
    // from the database by this id.
    const qint64 FirstId = _id;
    Proposal Other;
    Other.Title = QStringLiteral("Other");
    Other.ContentHtml = QStringLiteral("<p>Other text</p>");
    const qint64 OtherId = ProposalRepository().save(Other);
    ASSERT_TRUE(_screen->open_saved_proposal(static_cast<int>(OtherId)));
    // The release comes after the other proposal is open, so the result arrives while a different
    // document is on the screen. An earlier release could let it be used in the normal way.
    _release->release();
    wait_for_check_delivery();
    const ImportPlan First = *ImportPlan::from_json(ProposalRepository().get_by_id(FirstId)->ImportPlanJson);
    EXPECT_EQ(First.Items[0].Marker, MARKER_FILLED);
    EXPECT_TRUE(First.Notes.isEmpty());
    EXPECT_TRUE(ProposalRepository().get_by_id(OtherId)->ImportPlanJson.isEmpty());
}

// Quitting while the check runs: the controller goes, the check's thread ends on its own and
// its result reaches nobody.
TEST_F(ImportReviewTest, QuitWhileCheckingDropsTheCheck) {
    ImportController& Controller = open_import(three_sections());
    answer_check(check_of({{"s1", P_UNFINISHED}}), true);
    ImportProbe::finish_import_generation(Controller);
    // Taken before the screen closes, because the controller cannot be asked for its thread
    // afterwards. The pointer clears itself when the thread object is destroyed, which is what the
    // wait below looks for.
    const QPointer<QThread> Check = ProposalMakerProbe::import_check_thread(Controller);
    ASSERT_FALSE(Check.isNull());
    ProposalMakerProbe::begin_quit(_screen.get());
    // The check has no permit yet, so closing the screen must not wait for it to end; the permit
    // is released only after this call returns.
    close_maker_screen(_screen);
    _release->release();
    ASSERT_TRUE(QTest::qWaitFor([&Check] { return Check.isNull(); }));
    EXPECT_EQ(stored_plan().Items[0].Marker, MARKER_FILLED);
    EXPECT_TRUE(stored_plan().Notes.isEmpty());
}

// ---- The report ---------------------------------------------------------------------------

TEST_F(ImportReviewTest, ReportOpensOnceAndItsHandlersWork) {
    ImportController& Controller = open_import(three_sections(), [](ImportPlan& Plan) {
        Plan.Items[1].Marker = MARKER_REVIEW;
        Plan.Extra.append({QStringLiteral("score_line"), JsonValue(QStringLiteral("Proposal strength 3.4 / 5"))});
    });
    Controller.open_report();
    QPointer<ImportReportDialog> First = ProposalMakerProbe::import_report(Controller);
    Controller.open_report();
    QPointer<ImportReportDialog> Second = ProposalMakerProbe::import_report(Controller);
    QTest::qWait(0);
    // An object given to deleteLater is destroyed when its deferred delete event is handled, and
    // ordinary event processing in a test may leave that event waiting. Sending it explicitly
    // makes the null test on the first dialog reliable.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(First.isNull());
    ASSERT_FALSE(Second.isNull());
    EXPECT_TRUE(Second->isVisible());

    // Marked checked: stored, and its marker chip goes from the editor.
    _screen->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(_screen.get()));
    ReviewMarkerPainter* Markers = ImportProbe::review_markers(Controller);
    ASSERT_NE(Markers, nullptr);
    // Forces a repaint before reading, since the chips come from the last painting and would
    // otherwise still show the state before the section was marked as checked.
    const auto chip_markers = [Markers] {
        Markers->repaint_now();
        QStringList Found;
        for (const auto& Chip : Markers->chips()) {
            Found.append(Chip.second);
        }
        return Found;
    };
    EXPECT_TRUE(chip_markers().contains(MARKER_REVIEW));
    ImportProbe::review(Controller).mark_checked("s2");
    EXPECT_TRUE(stored_plan().Items[1].IsChecked);
    EXPECT_FALSE(chip_markers().contains(MARKER_REVIEW));
    ImportProbe::review(Controller).mark_checked("unknown");  // nothing

    // Jump: the caret lands on the heading; a heading that is gone leaves it.
    ImportProbe::review(Controller).jump_to("s2");
    EXPECT_EQ(maker_editor(_screen.get())->textCursor().block().text(), QString(ZERO_WIDTH) + "Methodology");
    ImportProbe::review(Controller).jump_to("gone");
    EXPECT_EQ(maker_editor(_screen.get())->textCursor().block().text(), QString(ZERO_WIDTH) + "Methodology");

    // A heading the stored outline does not know is not rematched: nothing is saved.
    const QString Before = ProposalRepository().get_by_id(_id)->ImportPlanJson;
    // This plan was stored without an outline, so the choice finds no heading to apply to.
    // Comparing the whole JSON shows that nothing else in the plan moved either.
    ImportProbe::change_import_match(Controller, "s1", QStringLiteral("budget"));
    EXPECT_EQ(ProposalRepository().get_by_id(_id)->ImportPlanJson, Before);
    EXPECT_TRUE(version_labels().isEmpty());

    // Opening another proposal takes the report away with its plan.
    Proposal Other;
    Other.Title = QStringLiteral("Other");
    ASSERT_TRUE(_screen->open_saved_proposal(static_cast<int>(ProposalRepository().save(Other))));
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(Second.isNull());
    Controller.open_report();  // no plan: nothing
    EXPECT_EQ(ProposalMakerProbe::import_report(Controller), nullptr);
}

// Reading a heading as another registry row stores the new match and writes the section
// again without a question, after a version of it.
TEST_F(ImportReviewTest, RematchStoresTheChoiceAndWritesTheSectionAgain) {
    // The outline gets one node for each plan item, under the same id. A rematch looks the heading
    // up there, so without these nodes the valid choice below would change nothing, as in the
    // report test.
    ImportController& Controller = open_import(three_sections(), [](ImportPlan& Plan) {
        SourceOutline Outline;
        Outline.File = IMPORTED_FROM;
        for (const PlanItem& Item : Plan.Items) {
            OutlineNode Node;
            Node.Id = Item.SourceId;
            Node.Heading = Item.Heading;
            Node.Level = 1;
            Outline.Sections.append(Node);
        }
        Plan.Extra.append({QStringLiteral("outline"), Outline.to_json()});
    });
    int Asked = 0;
    // The answer is No on purpose: if the rematch did ask, the count would show it and the rewrite
    // would be refused as well.
    const ScopedDialogHandlers Handlers({.Exec = [&](QDialog&) {
        ++Asked;
        return static_cast<int>(QMessageBox::No);
    }});
    ImportProbe::change_import_match(Controller, "s2", QStringLiteral("not a registry key"));
    EXPECT_TRUE(version_labels().isEmpty());

    // The key is stored as the item's OrgKey, while the version's label still uses the heading
    // from the document, "Methodology".
    ImportProbe::change_import_match(Controller, "s2", QStringLiteral("executive summary"));
    EXPECT_EQ(Asked, 0);
    EXPECT_EQ(stored_plan().Items[1].OrgKey, QStringLiteral("executive summary"));
    EXPECT_EQ(version_labels(), QStringList({QStringLiteral("Before writing again \u00B7 Methodology")}));
    // Written again: its words stay, the program's now, until the rewrite replaces them.
    EXPECT_TRUE(holds_kept_words(live_plan(), QStringLiteral("s2")));
}

// ---- Writing sections again ---------------------------------------------------------------

TEST_F(ImportReviewTest, WritingOneSectionAgainAsksSavesAVersionAndResets) {
    struct Case {
        const char* Name;
        QString Heading;
        QMessageBox::StandardButton Answer;
        // Left empty in the "no" row, where the text is not compared; that row only counts that
        // one question was asked.
        QString Question;
        QString Version;  // empty: none
    };
    // The row with the empty heading shows two different fallbacks: the question speaks of "this
    // section", whereas the version's label uses the section's id, s2.
    const Case Cases[] = {
        {"yes", "Methodology", QMessageBox::Yes,
         QStringLiteral("Write \u201CMethodology\u201D again from your Profile? Your edits to it will be replaced (a "
                        "version is saved first)."),
         QStringLiteral("Before writing again \u00B7 Methodology")},
        {"empty heading", "", QMessageBox::Yes,
         QStringLiteral("Write \u201Cthis section\u201D again from your Profile? Your edits to it will be replaced (a "
                        "version is saved first)."),
         QStringLiteral("Before writing again \u00B7 s2")},
        {"no", "Methodology", QMessageBox::No, QString(), QString()},
    };
    for (const Case& Each : Cases) {
        SCOPED_TRACE(Each.Name);
        QList<Section> Sections = three_sections();
        Sections[1].Heading = Each.Heading;
        // The section starts as checked and the round counter starts at 3, so both resets after a
        // Yes can be seen. After a No the checked state must still be there.
        ImportController& Controller = open_import(Sections, [](ImportPlan& Plan) { Plan.Items[1].IsChecked = true; });
        ProposalMakerProbe::import_recheck_round(Controller) = 3;
        QStringList Asked;
        const ScopedDialogHandlers Handlers({.Exec = [&](QDialog& Dialog) {
            const auto* Box = qobject_cast<QMessageBox*>(&Dialog);
            Asked.append(Box ? Box->windowTitle() + "|" + Box->text() : QString());
            return static_cast<int>(Each.Answer);
        }});
        const QString Before = block_texts(document());
        ImportProbe::regenerate_import_section(Controller, "s2");
        ASSERT_EQ(Asked.size(), 1);
        if (Each.Version.isEmpty()) {
            EXPECT_TRUE(version_labels().isEmpty());
            EXPECT_EQ(block_texts(document()), Before);
            EXPECT_TRUE(live_plan().Items[1].IsChecked);
        } else {
            EXPECT_EQ(Asked[0], QStringLiteral("Write this section again|") + Each.Question);
            EXPECT_EQ(version_labels(), QStringList({Each.Version}));
            EXPECT_FALSE(live_plan().Items[1].IsChecked);
            EXPECT_EQ(ProposalMakerProbe::import_recheck_round(Controller), 0);
            // The section keeps its words, the program's now, until its rewrite replaces them.
            EXPECT_EQ(block_texts(document()), Before);
            EXPECT_TRUE(holds_kept_words(live_plan(), QStringLiteral("s2")));
        }
        close_maker_screen(_screen);
    }
}

// Written again, every section the model wrote keeps its words, marked as the program's,
// until its rewrite lands: a model that fails leaves the page as it was.
TEST_F(ImportReviewTest, WritingEverySectionAgainKeepsTheModelsWordsUntilTheirRewrite) {
    QList<Section> Sections = three_sections();
    // Marks two sections as the model's, so both are open to a rewrite. The third has no slot and
    // is filled from the template, and its text in block 6 must stay.
    Sections[0].IsWrittenByTheModel = Sections[1].IsWrittenByTheModel = true;
    ImportController& Controller = open_import(Sections);
    const QString Before = block_texts(document());
    QString Asked;
    const ScopedDialogHandlers Handlers({.Exec = [&](QDialog& Dialog) {
        const auto* Box = qobject_cast<QMessageBox*>(&Dialog);
        Asked = Box ? Box->windowTitle() + "|" + Box->text() : QString();
        return static_cast<int>(QMessageBox::Yes);
    }});
    ImportProbe::regenerate_all_import_sections(Controller);
    EXPECT_EQ(Asked,
              QStringLiteral("Write the imported proposal again|Write every section of this imported proposal "
                             "again?\n\nEach section is rewritten from \"Green Fields Trust\" in the structure "
                             "and tone of their plan.docx.\n\nA version is saved first \u2014 \U0001F552 History "
                             "restores the current text."));
    EXPECT_EQ(version_labels(), QStringList({QStringLiteral("Before AI regenerate \u00B7 imported their plan.docx")}));
    // Nothing is emptied: no model answers here.
    EXPECT_EQ(block_texts(document()), Before);
    EXPECT_TRUE(holds_kept_words(live_plan(), QStringLiteral("s1")));
    EXPECT_TRUE(holds_kept_words(live_plan(), QStringLiteral("s2")));
    EXPECT_EQ(document().findBlockByNumber(6).text(), QStringLiteral("Signed form."));
}

// A section holding the writer's own words, typed or kept when the import wrote, is left as
// it is when every section is written again, and the question names it.
TEST_F(ImportReviewTest, WritingEverySectionAgainKeepsTheSectionsTheWriterWrote) {
    // Section s1 is recorded as the model's and s2 is not, so the same confirmed rewrite has to
    // take the first and spare the second. The check on kept words at the end tells them apart:
    // true for s1, false for s2.
    QList<Section> Sections = three_sections();
    Sections[0].IsWrittenByTheModel = true;
    Sections[1].Text = QStringLiteral("Our own plan, as we wrote it.");
    ImportController& Controller = open_import(Sections);
    QString Asked;
    const ScopedDialogHandlers Handlers({.Exec = [&](QDialog& Dialog) {
        const auto* Box = qobject_cast<QMessageBox*>(&Dialog);
        Asked = Box ? Box->text() : QString();
        return static_cast<int>(QMessageBox::Yes);
    }});
    ImportProbe::regenerate_all_import_sections(Controller);
    EXPECT_TRUE(
        Asked.contains(QStringLiteral("The sections you wrote yourself stay as they are: \u201CMethodology\u201D.")))
        << Asked.toStdString();
    EXPECT_TRUE(holds_kept_words(live_plan(), QStringLiteral("s1")));
    EXPECT_FALSE(holds_kept_words(live_plan(), QStringLiteral("s2")));
    EXPECT_EQ(document().findBlockByNumber(4).text(), QStringLiteral("Our own plan, as we wrote it."));
}

// While a check may still reset sections, neither rewrite changes anything or asks anything.
TEST_F(ImportReviewTest, NothingIsRewrittenWhileACheckIsPending) {
    ImportController& Controller = open_import(three_sections());
    // The check stays held to the end of the test, so both rewrites meet a pending check. TearDown
    // releases it.
    answer_check(check_of({}), true);
    ImportProbe::finish_import_generation(Controller);
    int Asked = 0;
    // The answer is Yes, so a question that slipped through would go on to a rewrite and show up
    // in the text or the versions as well as in the count.
    const ScopedDialogHandlers Handlers({.Exec = [&](QDialog&) {
        ++Asked;
        return static_cast<int>(QMessageBox::Yes);
    }});
    const QString Before = block_texts(document());
    ImportProbe::regenerate_import_section(Controller, "s1");
    ImportProbe::regenerate_all_import_sections(Controller);
    EXPECT_EQ(Asked, 0);
    EXPECT_EQ(block_texts(document()), Before);
    EXPECT_TRUE(version_labels().isEmpty());
}

// ---- The editor's menu ---------------------------------------------------------------------

namespace {

// The menu's entries (sub-menus as "name>" followed by their entries as "  text[checked,
// disabled]") for a right-click on block Number of the editor.
QStringList menu_entries(ProposalEditor& Editor, int Number, const QString& Choose = QString()) {
    QStringList Entries;
    // A lambda cannot refer to itself by name in its own body, so it receives itself as the last
    // argument in order to walk sub-menus. The entries of a sub-menu land directly after its name,
    // two spaces deeper, and the "Read as" test depends on that order.
    const auto describe = [&Entries](QMenu& Menu, const QString& Indent, auto& Self) -> void {
        for (QAction* Action : Menu.actions()) {
            if (Action->isSeparator()) {
                continue;
            }
            if (Action->menu()) {
                Entries.append(Indent + Action->text() + ">");
                Self(*Action->menu(), Indent + "  ", Self);
                continue;
            }
            Entries.append(Indent + Action->text() + (Action->isChecked() ? "[checked]" : "") +
                           (Action->isEnabled() ? "" : "[disabled]"));
        }
    };
    // The handler stands in for showing the menu, so no menu waits for a real click. The entries
    // are recorded first, because triggering one may change the state they were built from.
    const ScopedDialogHandlers Handlers({.Menu = [&](QMenu& Menu, const QPoint&) -> QAction* {
        describe(Menu, QString(), describe);
        // Only the menu's own entries are compared with Choose; an entry inside a sub-menu cannot
        // be chosen this way.
        for (QAction* Action : Menu.actions()) {
            if (!Choose.isEmpty() && Action->text() == Choose) {
                Action->trigger();
                return Action;
            }
        }
        return nullptr;
    }});
    const QTextBlock Block = Editor.document()->findBlockByNumber(Number);
    // The caret's rectangle at the start of the block is in viewport coordinates. The event is
    // therefore sent to the viewport, with the same point mapped to the screen as its global
    // position.
    const QPoint Click = Editor.cursorRect(QTextCursor(Block)).center();
    QContextMenuEvent Event(QContextMenuEvent::Mouse, Click, Editor.viewport()->mapToGlobal(Click));
    QApplication::sendEvent(Editor.viewport(), &Event);
    return Entries;
}

const QString REPORT_ENTRY = QStringLiteral("\U0001F4CB Import report\u2026");
const QString MARK_ENTRY = QStringLiteral("\u2713 Mark this section as checked");
const QString WRITE_ENTRY = QStringLiteral("\u21BB Write this section again");
// Ends in ">" because menu_entries adds that to the name of a sub-menu. The other three are plain
// entries and would carry "[disabled]" or "[checked]" if they had that state.
const QString READ_AS_ENTRY = QStringLiteral("\U0001F4C4 Read as something else>");

}  // namespace

// Which entries appear depends on the section that holds the clicked block, its marker, its
// checked state and whether it has a slot. The report entry is offered in all four places.
TEST_F(ImportReviewTest, MenuEntriesFollowTheSectionUnderTheClick) {
    ImportController& Controller = open_import(three_sections(), [](ImportPlan& Plan) {
        Plan.Items[0].Marker = MARKER_REVIEW;
        Plan.Items[1].Marker = MARKER_REVIEW;
        Plan.Items[1].IsChecked = true;
    });
    ProposalEditor& Editor = *maker_editor(_screen.get());
    Editor.show();
    struct Case {
        const char* Name;
        int Block;
        QStringList Present;
        QStringList Absent;
    };
    // The blocks are those of the default sections: 2 is the text of s1, 4 that of s2 and 6 that
    // of s3. The last has no slot to write into and is not up for review, so it offers neither to
    // write again nor to mark.
    const Case Cases[] = {
        {"above the first section", 0, {REPORT_ENTRY}, {MARK_ENTRY, WRITE_ENTRY}},
        {"a section to review, on its last block", 2, {MARK_ENTRY, WRITE_ENTRY, REPORT_ENTRY}, {}},
        {"a checked section", 4, {WRITE_ENTRY, REPORT_ENTRY}, {MARK_ENTRY}},
        {"a filled section without a slot", 6, {REPORT_ENTRY}, {MARK_ENTRY, WRITE_ENTRY}},
    };
    for (const Case& Each : Cases) {
        SCOPED_TRACE(Each.Name);
        const QStringList Entries = menu_entries(Editor, Each.Block);
        for (const QString& Entry : Each.Present) {
            EXPECT_TRUE(Entries.contains(Entry)) << Entries.join(", ").toStdString();
        }
        for (const QString& Entry : Each.Absent) {
            EXPECT_FALSE(Entries.contains(Entry)) << Entries.join(", ").toStdString();
        }
        // No rebuilt Contents and no kept copy: neither entry.
        EXPECT_FALSE(Entries.contains(QStringLiteral("\u21BB Update page numbers in Contents")));
        EXPECT_FALSE(Entries.contains(READ_AS_ENTRY));
    }
    // Choosing an entry acts on the section of that right-click.
    menu_entries(Editor, 2, MARK_ENTRY);
    EXPECT_TRUE(stored_plan().Items[0].IsChecked);
    menu_entries(Editor, 0, REPORT_ENTRY);
    EXPECT_NE(ProposalMakerProbe::import_report(Controller), nullptr);
}

// The proposal has headings and text but no import source, so even with the import part installed
// the report entry must be missing.
TEST_F(ImportReviewTest, MenuOfAProposalThatWasNotImportedIsTheEditorsOwn) {
    make_screen();
    ProposalMakerProbe::install_import_controller(*_screen);
    Proposal Record;
    Record.Title = QStringLiteral("Own");
    Record.ContentHtml = QStringLiteral("<h1>Summary</h1><p>Our text.</p>");
    ASSERT_TRUE(_screen->open_saved_proposal(static_cast<int>(ProposalRepository().save(Record))));
    ProposalEditor& Editor = *maker_editor(_screen.get());
    const QStringList Plain = menu_entries(Editor, 1);
    EXPECT_FALSE(Plain.contains(REPORT_ENTRY));
}

// The sub-menu needs both a recorded kind and a stored name that leads to a kept copy. Each of the
// last three rows breaks one of these conditions.
TEST_F(ImportReviewTest, ReadAsSubMenuOffersTheOtherKinds) {
    write_test_file(home() + "/in/their plan.docx", "source bytes");
    const QString Copy = save_source_copy(home() + "/in/their plan.docx");
    struct Case {
        const char* Name;
        QString Kind;
        QString Stored;
        bool IsOffered;
    };
    const Case Cases[] = {
        {"kept copy", KIND_TEMPLATE, Copy, true},
        {"no kind recorded", "", Copy, false},
        {"copy gone", KIND_PROPOSAL, "gone.docx", false},
        {"a name outside the copies folder", KIND_PROPOSAL, "../their plan.docx", false},
    };
    for (const Case& Each : Cases) {
        SCOPED_TRACE(Each.Name);
        open_import(
            three_sections(),
            [&](ImportPlan& Plan) {
                Plan.Extra.append({QStringLiteral("source_copy"), JsonValue(Each.Stored)});
            },
            Each.Kind);
        const QStringList Entries = menu_entries(*maker_editor(_screen.get()), 2);
        const qsizetype At = Entries.indexOf(READ_AS_ENTRY);
        EXPECT_EQ(At >= 0, Each.IsOffered) << Entries.join(", ").toStdString();
        if (At >= 0) {
            // The four entries follow the sub-menu's name directly. The offered row was stored as
            // a template, so the second scenario label is the current reading: it is ticked and
            // cannot be chosen, while the others stay open.
            EXPECT_EQ(Entries.mid(At + 1, 4), QStringList({"  " + READ_AS_OWN_LABEL, "  " + SCENARIO_LABELS[0].second,
                                                           "  " + SCENARIO_LABELS[1].second + "[checked][disabled]",
                                                           "  " + SCENARIO_LABELS[2].second}));
        }
        close_maker_screen(_screen);
    }
}

// A document read as a donor's template offers, in its report, to be read again as a filled
// proposal: that reread keeps what the template build left out.
TEST_F(ImportReviewTest, ReportOffersReadingATemplateAsAFilledProposal) {
    write_test_file(home() + "/in/their plan.docx", "source bytes");
    const QString Copy = save_source_copy(home() + "/in/their plan.docx");
    struct Case {
        const char* Name;
        QString Kind;
        QString Stored;
        bool IsOffered;
    };
    const Case Cases[] = {
        {"a template with its kept copy", KIND_TEMPLATE, Copy, true},
        {"already a proposal", KIND_PROPOSAL, Copy, false},
        {"an outline", KIND_OUTLINE, Copy, false},
        {"a template whose copy is gone", KIND_TEMPLATE, "gone.docx", false},
    };
    for (const Case& Each : Cases) {
        SCOPED_TRACE(Each.Name);
        ImportController& Controller = open_import(
            three_sections(),
            [&](ImportPlan& Plan) {
                Plan.Extra.append({QStringLiteral("source_copy"), JsonValue(Each.Stored)});
            },
            Each.Kind);
        Controller.open_report();
        QPointer<ImportReportDialog> Report = ProposalMakerProbe::import_report(Controller);
        ASSERT_FALSE(Report.isNull());
        // Offered in one row of the four: the kind must be the template and its copy must still
        // exist. A proposal or an outline does not get the button even with a copy.
        EXPECT_EQ(Report->read_as_proposal_button()->isVisible(), Each.IsOffered);
        if (Each.IsOffered) {
            QStringList Rereads;
            // The review object is the connection's context as well as its sender, so the
            // connection ends together with it when the screen closes.
            QObject::connect(&ImportProbe::review(Controller), &ImportReview::RereadRequested,
                             &ImportProbe::review(Controller),
                             [&Rereads](const QString& Kind) { Rereads.append(Kind); });
            // The kept bytes are no document: the reread's failure is answered and dismissed.
            const ScopedDialogHandlers Handlers({.Exec = [](QDialog&) { return static_cast<int>(QMessageBox::Ok); }});
            QTest::mouseClick(Report->read_as_proposal_button(), Qt::LeftButton);
            EXPECT_EQ(Rereads, QStringList({KIND_PROPOSAL}));
        }
        close_maker_screen(_screen);
    }
}

// ---- Reading the kept copy again ----------------------------------------------------------

TEST_F(ImportReviewTest, RereadNeedsTheKeptCopyAndOneReadAtATime) {
    write_test_file(home() + "/in/their plan.docx", "not really a document");
    const QString Copy = save_source_copy(home() + "/in/their plan.docx");
    ImportController& Controller = open_import(three_sections(), [&](ImportPlan& Plan) {
        Plan.Extra.append({QStringLiteral("source_copy"), JsonValue(Copy)});
    });
    // "letter" is not one of the import kinds, so the request is refused before a read starts,
    // even though the kept copy exists.
    EXPECT_FALSE(ImportProbe::reread_import_as(Controller, QStringLiteral("letter")));
    QStringList Failures;
    // The bytes are not a document, so the read ends in a failure message. The handler answers it,
    // as a message box waiting for a click would stop the test.
    const ScopedDialogHandlers Handlers({.Exec = [&](QDialog& Dialog) {
        if (const auto* Box = qobject_cast<QMessageBox*>(&Dialog)) {
            Failures.append(Box->text());
        }
        return static_cast<int>(QMessageBox::Ok);
    }});
    ASSERT_TRUE(ImportProbe::reread_import_as(Controller, KIND_TEMPLATE));
    EXPECT_FALSE(ImportProbe::reread_import_as(Controller, KIND_OUTLINE));  // the first is still reading
    EXPECT_TRUE(ProposalMakerProbe::status(*_screen).ai_action_label()->text().contains(IMPORTED_FROM));
    // The file is really read in the background, so the wait gets 20 seconds instead of the
    // default. The extra turn of the event loop after it lets work queued at the end of the read
    // run before the results are compared.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ImportProbe::is_reading(Controller); }, 20000));
    QTest::qWait(0);
    // The failed read replaced nothing; the kept copy and the proposal stay.
    EXPECT_EQ(read_test_file(QDir(sources_dir()).filePath(Copy)), "not really a document");
    EXPECT_EQ(ProposalRepository().get_by_id(_id)->ImportKind, KIND_PROPOSAL);

    // Without the copy: told, and nothing starts.
    QFile::remove(QDir(sources_dir()).filePath(Copy));
    EXPECT_FALSE(ImportProbe::reread_import_as(Controller, KIND_TEMPLATE));
    EXPECT_EQ(ProposalMakerProbe::status(*_screen).ai_action_label()->text(),
              QStringLiteral("The original file is no longer kept \u2014 import it again with \U0001F4E5 Import."));
}

// ---- Rewriting an imported proposal through AI Polish All ----------------------------------

TEST_F(ImportReviewTest, PolishAllAsksAboutTheRecognisedSections) {
    // Each row is one document and the exact question it must raise. The count in the text comes
    // from the recognised headings: two in the second row, one in the third, none in the first,
    // which gets an explanation in place of a question.
    struct Case {
        const char* Name;
        QString Html;
        bool HasCall;
        QString Expected;  // the box's title and text
    };
    const QString NoSections = QStringLiteral(
        "AI Polish All|There are no recognised sections to regenerate yet.\n\nNothing in their plan.docx was detected "
        "as a proposal section heading, so there is nothing to rewrite section by section.\n\nTick the sections you "
        "want in the \U0001F4CB Sections tab (or select a heading and apply H1), then click \u2728 AI Polish All "
        "again.");
    const Case Cases[] = {
        {"no heading recognised", "<p>Just a letter.</p>", false, NoSections},
        {"no grant call", "<h1>Executive Summary</h1><p>a</p><h1>Problem Statement</h1><p>b</p>", false,
         QStringLiteral("Regenerate Imported Proposal|Rewrite all 2 section(s) of this imported proposal?\n\nEvery "
                        "section of their plan.docx will be rewritten from \"Green Fields Trust\". No grant call is "
                        "linked, so donor-specific detail will be generic.\n\nA version is saved first \u2014 "
                        "\U0001F552 History restores the imported text, and Ctrl+Z undoes one section at a time.")},
        {"grant call linked", "<h1>Executive Summary</h1><p>a</p>", true,
         QStringLiteral("Regenerate Imported Proposal|Rewrite all 1 section(s) of this imported proposal?\n\nEvery "
                        "section of their plan.docx will be rewritten from \"Green Fields Trust\" and the linked grant "
                        "call \"Rural Water Fund\".\n\nA version is saved first \u2014 \U0001F552 History restores the "
                        "imported text, and Ctrl+Z undoes one section at a time.")},
    };
    for (const Case& Each : Cases) {
        SCOPED_TRACE(Each.Name);
        make_named_screen();
        Proposal Record;
        Record.Title = QStringLiteral("Imported");
        Record.ContentHtml = Each.Html;
        Record.ImportedFrom = IMPORTED_FROM;
        // The call is saved first, because the proposal refers to it by the id that save returns.
        // Its title then appears in the expected question.
        if (Each.HasCall) {
            GrantCall Call;
            Call.Title = QStringLiteral("Rural Water Fund");
            Record.GrantCallId = ProposalMakerProbe::services(_screen).GrantCalls.save(Call);
        }
        _id = ProposalRepository().save(Record);
        ASSERT_TRUE(_screen->open_saved_proposal(static_cast<int>(_id)));
        QString Asked;
        const ScopedDialogHandlers Handlers({.Exec = [&](QDialog& Dialog) {
            const auto* Box = qobject_cast<QMessageBox*>(&Dialog);
            Asked = Box ? Box->windowTitle() + "|" + Box->text() : QString();
            // Cancel stands for the user backing out. After it, the proposal must not count as
            // warned, so the same question can come again at the next click.
            return static_cast<int>(QMessageBox::Cancel);
        }});
        maker_widget(_screen.get(), "RibbonAiPolishAll")->click();
        EXPECT_EQ(Asked, Each.Expected);
        EXPECT_TRUE(version_labels().isEmpty());  // refused or nothing to do: no version
        EXPECT_FALSE(ProposalMakerProbe::generation(*_screen).is_regenerate_warned(_id));
        close_maker_screen(_screen);
    }
}

// The counterpart of the refused question: after a Yes the version is saved, the proposal counts
// as warned and the generation is already running when the click returns.
TEST_F(ImportReviewTest, PolishAllConfirmedSavesAVersionAndRewritesTheSections) {
    make_named_screen();
    Proposal Record;
    Record.Title = QStringLiteral("Imported");
    Record.ContentHtml = QStringLiteral("<h1>Executive Summary</h1><p>a</p><h1>Problem Statement</h1><p>b</p>");
    Record.ImportedFrom = IMPORTED_FROM;
    _id = ProposalRepository().save(Record);
    ASSERT_TRUE(_screen->open_saved_proposal(static_cast<int>(_id)));
    const ScopedDialogHandlers Handlers({.Exec = [](QDialog& Dialog) {
        // Message boxes are confirmed, and any other dialog gets 0, the value of a rejected
        // dialog, so the confirmation cannot accept something else by accident.
        return qobject_cast<QMessageBox*>(&Dialog) ? static_cast<int>(QMessageBox::Yes) : 0;
    }});
    maker_widget(_screen.get(), "RibbonAiPolishAll")->click();
    EXPECT_EQ(version_labels(), QStringList{QStringLiteral("Before AI regenerate \u00B7 imported ") + IMPORTED_FROM});
    // Reading through value gives a default version when the list is empty, so a missing version
    // fails the comparison instead of ending the test run.
    EXPECT_EQ(ProposalMakerProbe::written_versions(_screen.get(), _id).value(0).Trigger, VERSION_TRIGGER_AUTO_POLISH);
    EXPECT_TRUE(ProposalMakerProbe::generation(*_screen).is_regenerate_warned(_id));
    EXPECT_TRUE(ProposalMakerProbe::generation(*_screen).is_running());
}

// A sub-section counts under its own name when its parent is absent, so the two headings give two
// names in document order. If it were folded into a parent, its text would be left out of a
// rewrite of all recognised sections.
TEST_F(ImportReviewTest, RecognisedSectionsCountSubSectionsOnTheirOwn) {
    make_screen();
    ImportController& Controller = ProposalMakerProbe::install_import_controller(*_screen);
    Proposal Record;
    Record.Title = QStringLiteral("Imported");
    // A sub-section heading found without its parent's heading.
    Record.ContentHtml = QStringLiteral("<h1>Executive Summary</h1><p>a</p><h2>Specific Objectives</h2><p>b</p>");
    Record.ImportedFrom = IMPORTED_FROM;
    ASSERT_TRUE(_screen->open_saved_proposal(static_cast<int>(ProposalRepository().save(Record))));
    const QStringList Names = ImportProbe::recognised_imported_section_names(Controller);
    EXPECT_EQ(Names, QStringList({"Executive Summary", "Specific Objectives"}));
}
