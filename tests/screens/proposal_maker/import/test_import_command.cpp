/*
 * Drives the import command of a maker screen through its start, its failures, its Cancel and its
 * progress lines. HeldWorker plays a slow read: hold_read() installs it as the screen's running
 * read, the test releases its Gate, and the error thrown on the worker's thread comes back as a
 * message box recorded in _boxes. Other tests set _chosen as the file picker's answer and start a
 * real read with import_existing_proposal(). A read must end before the next case begins, hence
 * the waits on wait_for_read() or kept_thread_count(). The last test checks import_writing_line()
 * without a screen.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <new>

#include "platform/crash_logger.h"
#include "screens/proposal_maker/chrome/empty_state.h"
#include "screens/proposal_maker/chrome/status_band.h"
#include "screens/proposal_maker/import/display/import_progress_overlay.h"
#include "screens/proposal_maker/import/import_jobs.h"
#include "screens/proposal_maker/lifecycle/pickers.h"
#include "screens/proposal_maker/maker_context.h"
#include "screens/proposal_maker/open_proposal.h"
#include "services/import/base/proposal_import_records.h"
#include "services/import/intake/import_pipeline.h"
#include "storage/repositories/grant_call_repository.h"
#include "storage/repositories/proposal_repository.h"
#include "tests/screens/proposal_maker/import/import_screen_test.h"
#include "tests/support/child_processes.h"
#include "tests/support/maker_widgets.h"
#include "tests/support/temp_home.h"

namespace {

// A read that waits at its start until released, then fails or throws Error.
class HeldWorker : public ProposalImportWorker {
public:
    using ProposalImportWorker::ProposalImportWorker;
    // Starts with no permits, so read_file() blocks until the test calls release(). A worker that
    // is never released never ends, and the waits for its thread run into their time-out.
    QSemaphore Gate;
    // Runs on the worker's thread once Gate is passed. A test that replaces it must do so before
    // Gate.release(), as the semaphore is what orders that write before the call.
    std::function<void()> Throw = [] { throw ProposalImportError(QStringLiteral("stopped")); };

protected:
    // Ignores an interruption request while it waits in acquire(), which lets the cancel tests
    // look at a worker that has been asked to stop but still runs. The nullptr is reached only if
    // Throw returns normally.
    std::shared_ptr<ImportReadResult> read_file() override {
        Gate.acquire();
        Throw();
        return nullptr;
    }
};

// Adds the held read and a file that cannot be read to the screen fixture. The inherited _boxes,
// _files_asked and _chosen carry what the dialogs showed and answered.
class ImportCommandTest : public ImportScreenTest {
protected:
    // Puts a held read in place as the screen's running read.
    HeldWorker* hold_read(ImportController& Import) {
        // Enters the busy state by hand, because the worker is put in place without going through
        // import_existing_proposal(). The name given here is the one the tests later find in the
        // failure and cancel texts.
        ImportProbe::reader(Import).show_busy(true, QStringLiteral("held.docx"));
        ImportReadRequest Request;
        // No file is written at this path: the overridden read_file() never opens it.
        Request.FilePath = _files.filePath(QStringLiteral("held.docx"));
        auto* Worker = new HeldWorker(Request, &Import);
        // Wired before start(), so that a failure cannot come before there is somebody to receive
        // it.
        ImportProbe::deliver_failure(Import, Worker);
        // From here the controller takes this worker for its own read: a second import is refused
        // and Cancel acts on it.
        ImportProbe::worker(Import) = Worker;
        Worker->start();
        return Worker;
    }

    // Lets a cancelled held read end on its own: its failure reaches nobody, and nothing was
    // stored.
    void release_and_expect_nothing_kept(const QPointer<HeldWorker>& Held) {
        // Held must still point to a live worker here. It does, since the thread cannot leave
        // read_file() before this release.
        Held->Gate.release();
        ASSERT_TRUE(wait_until([] { return kept_thread_count() == 0; }, 60000));
        // Runs what the ended thread may have left queued for the GUI thread. Without it, a
        // failure delivered by mistake would still be waiting and the empty _boxes would prove
        // nothing.
        QCoreApplication::processEvents();
        EXPECT_TRUE(_boxes.isEmpty());
        EXPECT_TRUE(ProposalRepository().list_all().isEmpty());
    }

    // Has the suffix of a Word file but plain text inside: the command accepts the path and starts
    // a read, which then fails. That is enough for tests that look at what is fixed when the
    // import starts.
    QString garbage_file() {
        const QString Path = _files.filePath(QStringLiteral("broken.docx"));
        write_test_file(Path, QByteArrayLiteral("not a word file at all"));
        return Path;
    }
};

// Stale means that the picker still holds the id of a call whose row has been deleted.
enum class CallLink { None, Linked, Stale };

// One run of the command: the fields up to Call set the scene, the ones after it are the expected
// outcome.
struct CommandCase {
    const char* Name;
    bool IsReadRunning;
    bool IsCancelled;
    bool IsNameless;
    CallLink Call;
    // What follows.
    bool IsStarted;
    // How often the file picker opens. It is 0 when a running read or a nameless profile stops the
    // command first, and 1 when the user gets to choose, even if the choice is then cancelled.
    int Asked;
    bool IsProfileWarned;
};

// Each case builds its own screen, runs the command once and checks either that it was refused
// without leaving a context, or what the context holds for the read.
TEST_F(ImportCommandTest, CommandStopsEarlyOrFixesTheOrganisationItReadsFor) {
    const QList<CommandCase> Cases = {
        {"read running", true, false, false, CallLink::None, false, 0, false},
        {"dialog cancelled", false, true, false, CallLink::None, false, 1, false},
        {"nameless profile", false, false, true, CallLink::None, false, 0, true},
        {"no grant call", false, false, false, CallLink::None, true, 1, false},
        {"linked grant call", false, false, false, CallLink::Linked, true, 1, false},
        {"stale grant call", false, false, false, CallLink::Stale, true, 1, false},
    };
    for (const CommandCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        if (Case.IsNameless) {
            NGOProfile Nameless = NGOProfileRepository().get_or_create(DEFAULT_ORGANIZATION_ID);
            // Spaces only: a name that is blank once trimmed has to count as missing, just as an
            // empty one does.
            Nameless.NGOName = QStringLiteral("  ");
            NGOProfileRepository().save(Nameless);
        }
        GrantCall Call;
        Call.Title = QStringLiteral("Wells for Schools");
        Call.DonorName = QStringLiteral("Northern Springs Foundation");
        // A call is stored in every case, also where none is linked, so the cases differ by what
        // the picker has chosen and not by whether calls exist.
        const qint64 CallId = GrantCallRepository().save(Call);
        // The old screen goes before a new one is made, so that no state of the case before (a
        // context, a busy button, a picked call) reaches this one.
        close_maker_screen(_screen);
        ProposalMakerScreen* Maker = make_screen();
        ImportController& Import = import_part();
        ProposalMakerProbe::choosers(Maker).refresh_grant_call_combo(
            Case.Call == CallLink::None ? std::nullopt : std::optional<qint64>(CallId));
        // Deleted only after the picker has taken the id. The other way round, the picker would be
        // refreshed with a call that is already gone.
        if (Case.Call == CallLink::Stale) {
            GrantCallRepository().delete_grant_call(CallId);
        }
        HeldWorker* Held = Case.IsReadRunning ? hold_read(Import) : nullptr;
        // An empty path is what the file picker gives when it is cancelled.
        _chosen = Case.IsCancelled ? QString() : garbage_file();
        // Reset after the setup, so that the counts below belong to the one command under test.
        _files_asked = 0;
        _boxes.clear();

        EXPECT_EQ(Import.import_existing_proposal(), Case.IsStarted);
        EXPECT_EQ(_files_asked, Case.Asked);
        // The emptiness check comes first because first() must not be called on an empty list.
        EXPECT_EQ(!_boxes.isEmpty() && _boxes.first().Title == QStringLiteral("Profile Required"),
                  Case.IsProfileWarned);
        if (Case.IsStarted) {
            const std::shared_ptr<const ImportContext> Context = ImportProbe::context(Import);
            ASSERT_TRUE(Context);
            EXPECT_EQ(Context->Profile.NGOName, QStringLiteral("Asha Foundation"));
            // For a stale call the context keeps the id the user picked but has no call, and its
            // outline is built as if there were none. With id 7 deleted: GrantCallId is 7, Call is
            // empty, HasGrantCall is false.
            EXPECT_EQ(Context->Call.has_value(), Case.Call == CallLink::Linked);
            EXPECT_EQ(Context->GrantCallId, Case.Call == CallLink::None ? std::nullopt : std::optional<qint64>(CallId));
            EXPECT_EQ(Context->Outline.HasGrantCall, Case.Call == CallLink::Linked);
            // The garbage file's read must finish here, or its thread and its message box would
            // run into the next case.
            ASSERT_TRUE(wait_for_read());
        } else {
            EXPECT_FALSE(ImportProbe::context(Import));
            // A refusal leaves the button as it was: usable after a cancelled dialog or a profile
            // warning, still disabled while the held read runs.
            EXPECT_EQ(ProposalMakerProbe::header(*Maker).import_button()->isEnabled(), !Case.IsReadRunning);
        }
        // Released only now, since the read had to be running during the whole command for the
        // refusal to mean anything.
        if (Held) {
            Held->Gate.release();
            ASSERT_TRUE(wait_for_read());
        }
        // The profile is stored, not part of the screen, so the name has to be put back or each
        // later case would stop at the profile warning.
        if (Case.IsNameless) {
            NGOProfile Named = NGOProfileRepository().get_or_create(DEFAULT_ORGANIZATION_ID);
            Named.NGOName = QStringLiteral("Asha Foundation");
            NGOProfileRepository().save(Named);
        }
    }
}

// The call picker shows the call of the proposal open: an import made then is a proposal of
// its own and is not linked to that call.
TEST_F(ImportCommandTest, AnImportMadeWhileACallLinkedProposalIsOpenIsNotLinkedToItsCall) {
    GrantCall Call;
    Call.Title = QStringLiteral("Wells for Schools");
    Call.DonorName = QStringLiteral("Northern Springs Foundation");
    const qint64 CallId = GrantCallRepository().save(Call);
    Proposal Linked;
    Linked.Title = QStringLiteral("Wells proposal");
    Linked.ContentHtml = QStringLiteral("<h1>Executive Summary</h1><p>Wells.</p>");
    Linked.GrantCallId = CallId;
    const qint64 Id = ProposalRepository().save(Linked);
    // The screen is built again once the call and the proposal are stored, so that it starts with
    // both in the database.
    close_maker_screen(_screen);
    ProposalMakerScreen* Maker = make_screen();
    ASSERT_TRUE(Maker->open_saved_proposal(static_cast<int>(Id)));
    // Makes sure that the picker really shows the call. Otherwise the empty GrantCallId below
    // could come from a picker with nothing chosen.
    ASSERT_EQ(ProposalMakerProbe::choosers(Maker).chosen_grant_call_id(), std::optional<qint64>(CallId));
    ImportController& Import = import_part();
    // The content does not matter: the context is checked as soon as the command returns, before
    // the read's result is waited for.
    _chosen = garbage_file();
    ASSERT_TRUE(Import.import_existing_proposal());
    const std::shared_ptr<const ImportContext> Context = ImportProbe::context(Import);
    ASSERT_TRUE(Context);
    EXPECT_FALSE(Context->GrantCallId);
    EXPECT_FALSE(Context->Call.has_value());
    ASSERT_TRUE(wait_for_read());
}

// The cases run one after another on one screen, which also shows that a failed read leaves it
// ready for the next.
TEST_F(ImportCommandTest, AFailedReadIsToldInItsOwnWordsOrWrappedOnceTheButtonsWork) {
    struct FailureCase {
        const char* Name;
        std::function<void()> Throw;
        QString Shown;
    };
    // Shown follows from the type thrown. A ProposalImportError keeps its words but has "That
    // file" replaced by the quoted file name, a gate error is shown unchanged, and another
    // exception has its what() put in brackets, which stay empty for an empty text. std::bad_alloc
    // gets a message of its own instead of that wrapping.
    const QList<FailureCase> Cases = {
        {"reader's error", [] { throw ProposalImportError(QStringLiteral("That file is locked. Close it first.")); },
         QStringLiteral("\u201Cheld.docx\u201D is locked. Close it first.")},
        {"gate's error", [] { throw ImportGateError(OUTLINE_GATE_MESSAGE); }, OUTLINE_GATE_MESSAGE},
        {"unexpected error", [] { throw std::runtime_error("zip stream ended"); },
         QStringLiteral("\u201Cheld.docx\u201D could not be imported (zip stream ended).\n\nOpen it in Word and "
                        "re-save it as .docx, or export it as a PDF, then try again.")},
        {"unexpected error without text", [] { throw std::runtime_error(""); },
         QStringLiteral("\u201Cheld.docx\u201D could not be imported ().\n\nOpen it in Word and re-save it as "
                        ".docx, or export it as a PDF, then try again.")},
        // The reading ends, the program goes on, and the failure is on record.
        {"out of memory", [] { throw std::bad_alloc(); },
         QStringLiteral("\u201Cheld.docx\u201D could not be read: it needs more memory than an import may take. "
                        "Close other programs and try again, or split the file into smaller ones and import each.")},
    };
    ProposalMakerScreen* Maker = make_screen();
    ImportController& Import = import_part();
    for (const FailureCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        _boxes.clear();
        HeldWorker* Held = hold_read(Import);
        // Must come before the release below, since the worker calls Throw as soon as it passes
        // the gate.
        Held->Throw = Case.Throw;
        Held->Gate.release();
        ASSERT_TRUE(wait_for_read());
        // ASSERT and not EXPECT, because the lines below index the first box.
        ASSERT_EQ(_boxes.size(), 1);
        EXPECT_EQ(_boxes[0].Title, QStringLiteral("Import Proposal"));
        EXPECT_EQ(_boxes[0].Text, Case.Shown);
        // Stored together with the box, so it tells the button's state while the message was up:
        // the busy state has to end before the user is told.
        EXPECT_TRUE(_boxes[0].IsImportEnabled);
        EXPECT_EQ(ProposalMakerProbe::status(*Maker).ai_action_label()->text(), QString());
    }
    // Checked once after the loop, as only the std::bad_alloc case leads to this entry.
    EXPECT_TRUE(QString::fromUtf8(read_test_file(crash_log_file()))
                    .contains(QStringLiteral("Reading a file to import ran out of memory")));
}

TEST_F(ImportCommandTest, AFileTheReaderRefusesSaysWhyAndCreatesNothing) {
    ProposalMakerScreen* Maker = make_screen();
    _chosen = _files.filePath(QStringLiteral("broken.docx"));
    // Begins with the two letters that open a zip archive, which a .docx is, but no archive
    // follows. The refusal thus has to come from reading the content, not from the suffix.
    write_test_file(_chosen, QByteArrayLiteral("PK but no archive"));
    ASSERT_TRUE(import_part().import_existing_proposal());
    ASSERT_TRUE(wait_for_read());
    ASSERT_EQ(_boxes.size(), 1);
    EXPECT_FALSE(_boxes[0].Text.startsWith(QStringLiteral("That file could not be imported (")));
    EXPECT_FALSE(_boxes[0].Text.isEmpty());
    // The failure must leave neither a stored proposal nor an open one.
    EXPECT_TRUE(ProposalRepository().list_all().isEmpty());
    EXPECT_FALSE(ProposalMakerProbe::open(Maker).is_open());
}

TEST_F(ImportCommandTest, BusyStateSwitchesBothButtonsAndEndsOnlyTheReadingOverlay) {
    ProposalMakerScreen* Maker = make_screen();
    ImportController& Import = import_part();
    // Leaving a busy state never entered makes no overlay.
    ImportProbe::reader(Import).show_busy(false);
    // Stopping progress that never began must be harmless too, and must not create the overlay it
    // would stop.
    ImportProbe::stop_import_progress(Import);
    EXPECT_FALSE(ImportProbe::progress(Import));

    ImportProbe::reader(Import).show_busy(true, QStringLiteral("source.docx"));
    EXPECT_FALSE(ProposalMakerProbe::header(*Maker).import_button()->isEnabled());
    EXPECT_FALSE(ProposalMakerProbe::empty_state(*Maker).import_button()->isEnabled());
    // The file name passed to show_busy() is what the message line shows, followed by an ellipsis.
    EXPECT_EQ(ProposalMakerProbe::status(*Maker).ai_action_label()->text(),
              QStringLiteral("Importing source.docx\u2026"));
    ASSERT_TRUE(ImportProbe::progress(Import));
    EXPECT_EQ(ImportProbe::progress(Import)->phase(), ImportProgressOverlay::PHASE_READING);
    ImportProbe::reader(Import).show_busy(false);
    EXPECT_TRUE(ProposalMakerProbe::header(*Maker).import_button()->isEnabled());
    EXPECT_TRUE(ProposalMakerProbe::empty_state(*Maker).import_button()->isEnabled());
    EXPECT_EQ(ImportProbe::progress(Import)->phase(), ImportProgressOverlay::PHASE_IDLE);

    // A writing overlay outlives the end of the reading.
    ImportProbe::reader(Import).show_busy(true, QStringLiteral("source.docx"));
    // A progress report moves the overlay from reading to writing: one section in flight, 0 of 6
    // done.
    ImportProbe::on_import_progress(Import, {QStringLiteral("s1")}, 0, 6);
    ImportProbe::reader(Import).show_busy(false);
    EXPECT_EQ(ImportProbe::progress(Import)->phase(), ImportProgressOverlay::PHASE_WRITING);
    // The message line is cleared although the overlay goes on showing the writing:
    // show_busy(false) ends its own notice in either case.
    EXPECT_EQ(ProposalMakerProbe::status(*Maker).ai_action_label()->text(), QString());
    // The writing phase needs this call to end, since the end of the reading has just left it
    // alone.
    ImportProbe::stop_import_progress(Import);
    EXPECT_EQ(ImportProbe::progress(Import)->phase(), ImportProgressOverlay::PHASE_IDLE);
}

// Cancel on the reading overlay stops the read: its thread is asked to stop, whatever it
// still gives is dropped, the buttons work again and the message line says nothing was kept.
TEST_F(ImportCommandTest, CancelStopsTheReadAndKeepsNothing) {
    ProposalMakerScreen* Maker = make_screen();
    ImportController& Import = import_part();
    Maker->show();
    // A QPointer turns null when the worker is deleted, so the checks after Cancel cannot follow a
    // dangling pointer.
    const QPointer<HeldWorker> Held(hold_read(Import));

    QPushButton* Cancel = ImportProbe::progress(Import)->cancel_button();
    ASSERT_TRUE(Cancel);
    // isHidden() and not isVisible(): with no proposal open the overlay's parent is not on show,
    // so isVisible() would be false whatever the button's own state.
    EXPECT_FALSE(Cancel->isHidden());
    Cancel->click();
    // True at once, while the worker still waits at its gate: the controller lets go of the read
    // and does not wait for the thread.
    EXPECT_FALSE(ImportProbe::is_reading(Import));
    EXPECT_TRUE(Held->isInterruptionRequested());
    EXPECT_TRUE(ProposalMakerProbe::header(*Maker).import_button()->isEnabled());
    EXPECT_EQ(ImportProbe::progress(Import)->phase(), ImportProgressOverlay::PHASE_IDLE);
    EXPECT_TRUE(Cancel->isHidden());
    EXPECT_EQ(ProposalMakerProbe::status(*Maker).ai_action_label()->text(),
              QStringLiteral("Stopped reading held.docx \u2014 nothing was imported."));

    release_and_expect_nothing_kept(Held);
    // A new read can start at once.
    _chosen = source_file(QStringLiteral("again.docx"));
    // Uses a real source file, so this also shows that the cancelled read left nothing behind that
    // blocks or spoils the next one.
    EXPECT_TRUE(Import.import_existing_proposal());
    EXPECT_TRUE(wait_for_read());
}

// Cancel while an outside converter reads an old Word file (a stand-in for LibreOffice that
// never finishes, and starts a helper of its own) ends the converter and its helper at once:
// no process of it is left, and the read's thread ends long before the converter's time-out.
TEST_F(ImportCommandTest, CancelDuringAConversionLeavesNoConverterProcess) {
    const QString Bin = _files.filePath(QStringLiteral("bin"));
    const QString Pids = _files.filePath(QStringLiteral("converter.pids"));
    write_stalling_converter(Bin, Pids);
    temp_home().set_env("PATH", (Bin + QStringLiteral(":/usr/bin:/bin")).toUtf8());
    ProposalMakerScreen* Maker = make_screen();
    ImportController& Import = import_part();
    Maker->show();
    _chosen = _files.filePath(QStringLiteral("old call.doc"));
    // Rich text under the old .doc suffix, which sends the read through the outside converter.
    write_test_file(_chosen, "{\\rtf1\\ansi Summary of the project\\par Our work in the valley\\par}");
    ASSERT_TRUE(Import.import_existing_proposal());
    // The file of process ids appears once the converter runs, so the Cancel below falls within
    // the conversion and not before it.
    ASSERT_TRUE(wait_until([&] { return QFileInfo::exists(Pids); }, 30000));
    const QList<QByteArray> Started = read_test_file(Pids).trimmed().split(' ');
    // Two ids, the converter's and its helper's. With one, the loop below would not notice a
    // helper left behind.
    ASSERT_EQ(Started.size(), 2);

    QPushButton* Cancel = ImportProbe::progress(Import)->cancel_button();
    ASSERT_TRUE(Cancel && !Cancel->isHidden());
    Cancel->click();
    EXPECT_EQ(ProposalMakerProbe::status(*Maker).ai_action_label()->text(),
              QStringLiteral("Stopped reading old call.doc \u2014 nothing was imported."));
    for (const QByteArray& Pid : Started) {
        const QString Stat = QStringLiteral("/proc/%1/stat").arg(QString::fromLatin1(Pid));
        // The third field of a stat line is the process state, so "812 (sh) S 1" gives "S" at
        // index 2. A file that cannot be opened means that the process is gone, and "Z" means that
        // it has ended and only waits to be collected: both count as not running.
        const auto is_running = [&] {
            QFile File(Stat);
            return File.open(QIODevice::ReadOnly) && File.readAll().split(' ').value(2) != "Z";
        };
        EXPECT_TRUE(wait_until([&] { return !is_running(); }, 10000)) << "process " << Pid.toStdString() << " runs on";
    }
    // Waits far longer than a prompt stop needs, so that a loaded machine does not fail it.
    EXPECT_TRUE(wait_until([] { return kept_thread_count() == 0; }, 20000)) << "the read ran on after Cancel";
    EXPECT_TRUE(ProposalRepository().list_all().isEmpty());
}

// With no proposal open the editor and its overlay are hidden: the empty card shows the read
// and the same Cancel, which ends the read, keeps nothing and says so.
TEST_F(ImportCommandTest, CancelIsSeenAndWorksFromTheEmptyState) {
    ProposalMakerScreen* Maker = make_screen();
    ImportController& Import = import_part();
    Maker->show();
    ASSERT_TRUE(ProposalMakerProbe::empty_state(*Maker).isVisible());
    // Fetched before the read starts: the card keeps one Cancel button and shows or hides it, so
    // the same pointer serves the whole test.
    QPushButton* Cancel = ProposalMakerProbe::empty_state(*Maker).reading_cancel_button();
    EXPECT_FALSE(Cancel->isVisible());
    const QPointer<HeldWorker> Held(hold_read(Import));

    // isVisible() can be used here because the card itself is on show, as checked above.
    EXPECT_TRUE(Cancel->isVisible());
    EXPECT_EQ(ProposalMakerProbe::empty_state(*Maker).reading_label()->text(),
              QStringLiteral("Reading held.docx\u2026"));
    Cancel->click();
    EXPECT_FALSE(ImportProbe::is_reading(Import));
    EXPECT_TRUE(Held->isInterruptionRequested());
    EXPECT_FALSE(Cancel->isVisible());
    EXPECT_FALSE(ProposalMakerProbe::empty_state(*Maker).reading_label()->isVisible());
    EXPECT_TRUE(ProposalMakerProbe::empty_state(*Maker).import_button()->isEnabled());
    EXPECT_EQ(ProposalMakerProbe::status(*Maker).ai_action_label()->text(),
              QStringLiteral("Stopped reading held.docx \u2014 nothing was imported."));

    release_and_expect_nothing_kept(Held);
    // The card stays after the late failure too: a cancelled read must not open a proposal.
    EXPECT_TRUE(ProposalMakerProbe::empty_state(*Maker).isVisible());
}

TEST_F(ImportCommandTest, ProgressNoticeCountsTheSectionsInFlight) {
    ProposalMakerScreen* Maker = make_screen();
    ImportController& Import = import_part();
    // The label is looked up once and read after each report, so the last check sees what the
    // earlier reports left in it.
    const QLabel* Notice = ProposalMakerProbe::status(*Maker).ai_action_label();
    struct ProgressCase {
        QStringList Active;
        int Round;
        QString Notice;
    };
    // No plan is open: the sections' headings are unknown and only counted.
    const QList<ProgressCase> Cases = {
        {{QStringLiteral("s1")}, 0, QStringLiteral("Writing 1 section \u2014 2 of 6 done\u2026")},
        {{QStringLiteral("s1"), QStringLiteral("s2"), QStringLiteral("s3")},
         0,
         QStringLiteral("Writing 3 sections \u2014 2 of 6 done\u2026")},
        {{QStringLiteral("s1")}, 1, QStringLiteral("Rewriting 1 section \u2014 2 of 6 done\u2026")},
    };
    ProposalMakerProbe::open(Maker).edit_profile(
        [&](NGOProfile& Profile) { Profile.NGOName = QStringLiteral("Asha Foundation"); });
    for (const ProgressCase& Case : Cases) {
        // The round decides the verb: 0 gives "Writing", 1 gives "Rewriting". It is set before the
        // report, which builds the text.
        ImportProbe::recheck_round(Import) = Case.Round;
        ImportProbe::on_import_progress(Import, Case.Active, 2, 6);
        EXPECT_EQ(Notice->text(), Case.Notice);
    }
    // Nothing in flight changes nothing.
    ImportProbe::on_import_progress(Import, {}, 3, 6);
    // The report said 3 of 6 done, yet the line still reads 2 of 6, because an empty list of
    // active sections is skipped.
    EXPECT_EQ(Notice->text(), Cases.last().Notice);
}

// The line says what is written and how far along, short enough for a narrow band; the
// tooltip names every section.
TEST(ImportWritingLine, NamesOneShortHeadingAndCountsTheRest) {
    // One character over the limit, the shortest heading that is no longer quoted in the line.
    const QString LONG = QString(WRITING_LINE_HEADING_CHARS + 1, QLatin1Char('x'));
    // The line quotes a heading only when it is alone and short enough, and otherwise gives a
    // count. The tooltip names the headings whatever their length. A section with an empty heading
    // still counts: of an empty one and "Team" the line says 2 sections, the tooltip "Team" and 1
    // more section.
    const struct {
        QStringList Headings;
        bool IsRewriting;
        QString Text;
        QString ToolTip;
    } Cases[] = {
        {{QStringLiteral("Budget")},
         false,
         QStringLiteral("Writing \u201CBudget\u201D \u2014 2 of 6 done\u2026"),
         QStringLiteral("Writing \u201CBudget\u201D with the AI model \u2014 2 of 6 done")},
        {{QStringLiteral("Budget"), QStringLiteral("Risks"), QStringLiteral("Team")},
         false,
         QStringLiteral("Writing 3 sections \u2014 2 of 6 done\u2026"),
         QStringLiteral("Writing \u201CBudget\u201D, \u201CRisks\u201D and \u201CTeam\u201D with the AI model "
                        "\u2014 2 of 6 done")},
        {{LONG},
         true,
         QStringLiteral("Rewriting 1 section \u2014 2 of 6 done\u2026"),
         QStringLiteral("Rewriting \u201C") + LONG + QStringLiteral("\u201D with the AI model \u2014 2 of 6 done")},
        {{QString(), QStringLiteral("Team")},
         false,
         QStringLiteral("Writing 2 sections \u2014 2 of 6 done\u2026"),
         QStringLiteral("Writing \u201CTeam\u201D and 1 more section with the AI model \u2014 2 of 6 done")},
    };
    for (const auto& Case : Cases) {
        const WritingLine Line = import_writing_line(Case.Headings, 2, 6, Case.IsRewriting);
        EXPECT_EQ(Line.Text, Case.Text);
        EXPECT_EQ(Line.ToolTip, Case.ToolTip);
    }
}

}  // namespace
