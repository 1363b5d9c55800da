#include <gtest/gtest.h>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextTable>
#include <QTimer>
#include <limits>
#include <stdexcept>

#include "platform/crash_logger.h"
#include "screens/proposal_maker/chrome/status_band.h"
#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/generation/kept_draft_notice.h"
#include "screens/proposal_maker/import/display/import_progress_overlay.h"
#include "screens/proposal_maker/import/import_controller.h"
#include "screens/proposal_maker/import/import_landing.h"
#include "screens/proposal_maker/import/import_run.h"
#include "screens/proposal_maker/import/writing/import_generation_controller.h"
#include "screens/proposal_maker/import/writing/section_visuals.h"
#include "screens/proposal_maker/lifecycle/autosave.h"
#include "screens/proposal_maker/maker_context.h"
#include "screens/proposal_maker/open_proposal.h"
#include "screens/proposal_maker/versions/version_commands.h"
#include "services/document/document_anchors.h"
#include "services/import/base/import_kinds.h"
#include "services/import/plan/import_plan_extras.h"
#include "storage/repositories/grant_call_repository.h"
#include "storage/repositories/ngo_profile_repository.h"
#include "storage/repositories/proposal_repository.h"
#include "tests/screens/proposal_maker/import/import_model_test.h"
#include "tests/support/import_fixtures.h"
#include "tests/support/maker_screen.h"
#include "tests/support/maker_widgets.h"
#include "tests/support/proposal_maker_probe.h"
#include "tests/support/proposal_maker_records.h"
#include "utils/sqlite_db.h"
#include "widgets/dialogs.h"

namespace {

using namespace import_model_test;

QList<SectionSpec> sections(int Count) {
    QList<SectionSpec> Specs;
    for (int Index = 1; Index <= Count; ++Index) {
        Specs.append(spec(QStringLiteral("s%1").arg(Index), QStringLiteral("Section %1").arg(Index)));
    }
    return Specs;
}

SectionSpec waiting(SectionSpec Spec) {
    Spec.Marker = MARKER_EMPTY;
    Spec.Reason = WAITING_FOR_MODEL_REASON;
    return Spec;
}

class ImportRunTest : public ImportModelTest {
protected:
    void TearDown() override {
        set_unhandled_error_presenter(nullptr);
        Server.set_reply("POST", "/api/chat", ModelServerStub::chat(REPLY));
        Server.release_held();
        if (_screen) {
            // No thread of the run outlives the test.
            ImportController* Import = run_part();
            wait_until([Import] { return ImportProbe::retired_import_generations(*Import).isEmpty(); }, WAIT_MS);
            ImportProbe::retire_import_generation(*Import);
            wait_until([Import] { return ImportProbe::retired_import_generations(*Import).isEmpty(); }, WAIT_MS);
        }
        close_maker_screen(_screen);
        AiProviderTest::TearDown();
    }

    // A stored import of two sections, open and being written, the model's replies held.
    qint64 open_while_writing() {
        switch_ai_drafting(true);
        Server.set_models({QString::fromLatin1(MODEL_TAG_SMALL)});
        make_model_ready();
        hold_replies();
        const int ChatsBefore = chat_requests();
        const qint64 Id = store_import(sections(2));
        open(Id);
        start_all();
        EXPECT_TRUE(wait_until([&] { return chat_requests() > ChatsBefore; }, WAIT_MS));
        ProposalMakerProbe::saving(_screen.get()).wait_for_pending_writes();
        return Id;
    }
    // From now on the failures told to the writer (as any failed save is told) are kept in _told.
    void keep_told_failures() {
        _told.clear();
        set_unhandled_error_presenter([this](const QString& Message) { _told.append(Message); });
    }
    QStringList _told;

    void make_model_ready() {
        run_off_gui_thread([this] { manager().ensure_ready(); });
        ASSERT_EQ(manager().state(), AiModelState::READY);
    }

    // Every model reply is held back until the test lets it go.
    void hold_replies() {
        ModelServerStub::Reply Held = ModelServerStub::chat(REPLY);
        Held.IsHeld = true;
        Server.set_reply("POST", "/api/chat", Held);
    }
    void release_replies() {
        Server.set_reply("POST", "/api/chat", ModelServerStub::chat(REPLY));
        Server.release_held();
    }
    int chat_requests() const { return Server.count("POST", "/api/chat"); }

    // A maker whose import part is the real one, with the stored proposal Id open.
    ImportController& open(qint64 Id) {
        if (!_screen) {
            _screen = std::make_unique<ProposalMakerScreen>();
            ProposalMakerProbe::set_import(*_screen, local_model_import(*_screen));
        }
        EXPECT_TRUE(_screen->open_saved_proposal(static_cast<int>(Id)));
        return *run_part();
    }

    ImportController* run_part() const {
        return dynamic_cast<ImportController*>(&ProposalMakerProbe::import_feature(*_screen));
    }
    const std::shared_ptr<ImportPlan>& plan() const { return ProposalMakerProbe::open(*_screen).import_plan(); }
    // The plan as stored once the writes on the save's worker have landed.
    ImportPlan stored_plan(qint64 Id) {
        if (_screen) {
            ProposalMakerProbe::saving(_screen.get()).wait_for_write();
        }
        return *load_plan(*ProposalRepository().get_by_id(Id));
    }
    QString status_text() const { return ProposalMakerProbe::status(*_screen).ai_action_label()->text(); }
    ImportProgressOverlay* overlay() const { return maker_editor(_screen.get())->findChild<ImportProgressOverlay*>(); }
    QString slot_text(const QString& SourceId) const {
        const SlotsBySection Slots = slots_from_plan(*plan());
        for (const auto& [Id, Texts] : written_slot_texts(*maker_editor(_screen.get())->document(), Slots)) {
            if (Id == SourceId) {
                return Texts.join(QLatin1Char('\n'));
            }
        }
        return {};
    }
    // Starts a run over every section of the open plan, as the landing does.
    void start_all(const std::optional<QSet<QString>>& OnlyIds = std::nullopt,
                   const std::optional<QHash<QString, QStringList>>& Feedback = std::nullopt) {
        ImportProbe::start_import_generation(*run_part(), plan(), slots_from_plan(*plan()), {}, JsonValue(), {}, {},
                                             OnlyIds, Feedback);
    }
    bool is_writing() const { return ImportProbe::is_import_writing(*run_part()); }
    QTextEdit& editor() const { return *maker_text_view(_screen.get()); }
    // Puts the caret at the end of the section's slot and types Text there, as a person would.
    void type_into_slot(const QString& SourceId, const QString& Text) {
        const QTextBlock Slot = anchor_map(*editor().document()).value(slot_anchor(SourceId, 0));
        ASSERT_TRUE(Slot.isValid());
        QTextCursor Caret(Slot);
        Caret.movePosition(QTextCursor::EndOfBlock);
        editor().setTextCursor(Caret);
        QTest::keyClicks(&editor(), Text);
    }
    // Waits until no section waits, no run writes and the section LastId holds text.
    bool wait_for_sections_written(const ImportController& Import, const QString& LastId) {
        return wait_until(
            [&] {
                return ImportProbe::waiting_import_sections(Import).isEmpty() && !is_writing() &&
                       !slot_text(LastId).isEmpty();
            },
            WAIT_MS);
    }
    // The requests the stand-in got after the first Count, as "METHOD /path".
    QStringList requests_after(qsizetype Count) const {
        QStringList Asked;
        for (const auto& Each : Server.requests().mid(Count)) {
            Asked << QString::fromLatin1(Each.Method + ' ' + Each.Path);
        }
        return Asked;
    }
    bool wait_for_run_end() {
        return wait_until(
            [this] { return !is_writing() && ImportProbe::retired_import_generations(*run_part()).isEmpty(); },
            WAIT_MS);
    }

    std::unique_ptr<ProposalMakerScreen> _screen;
};

// ---- Runs ---------------------------------------------------------------------------------

TEST_F(ImportRunTest, OneRunAtATimeAndARetiredRunWaitsForItsThreadsAndLeavesItsSectionsWaiting) {
    set_total_ram_mb(8192);  // two sections with the model at once
    make_model_ready();
    const qint64 Id = store_import(sections(3));
    ImportController& Import = open(Id);
    EXPECT_EQ(ImportProbe::import_parallelism(Import), 2);
    hold_replies();
    start_all();
    ASSERT_TRUE(wait_until([this] { return chat_requests() == 2; }, WAIT_MS));
    const QPointer<ImportGenerationController> Running = ImportProbe::import_generation(Import);
    ASSERT_TRUE(Running);
    // Writing counts as importing, so Start fresh waits for it.
    EXPECT_TRUE(_screen->is_importing());

    // A second start, for other sections and with feedback, changes nothing.
    start_all(QSet<QString>{"s3"}, QHash<QString, QStringList>{{"s3", {"ends mid-sentence"}}});
    EXPECT_EQ(ImportProbe::import_generation(Import), Running);
    EXPECT_TRUE(Running->is_running());

    ImportProbe::retire_import_generation(Import);
    EXPECT_EQ(ImportProbe::import_generation(Import), nullptr);
    EXPECT_FALSE(Running->is_running());
    EXPECT_FALSE(_screen->is_importing());
    ASSERT_EQ(ImportProbe::retired_import_generations(Import).size(), 1);
    QCoreApplication::processEvents();
    EXPECT_TRUE(Running) << "deleted while its threads still run";
    // Nothing of it is written any more: its sections wait for the model, here and stored.
    for (const QString& SourceId : QStringList{"s1", "s2", "s3"}) {
        SCOPED_TRACE(qPrintable(SourceId));
        EXPECT_EQ(plan()->item(SourceId)->Marker, MARKER_EMPTY);
        EXPECT_EQ(stored_plan(Id).item(SourceId)->Reason, WAITING_FOR_MODEL_REASON);
    }
    EXPECT_EQ(ImportProbe::waiting_import_sections(Import), (QStringList{"s1", "s2", "s3"}));

    release_replies();
    ASSERT_TRUE(wait_until([&] { return Running.isNull(); }, WAIT_MS));
    EXPECT_TRUE(ImportProbe::retired_import_generations(Import).isEmpty());
    EXPECT_TRUE(slot_text("s1").isEmpty()) << "a late reply of a retired run is dropped";
    EXPECT_EQ(plan()->item("s1")->Marker, MARKER_EMPTY);
}

TEST_F(ImportRunTest, ARunWithNothingToWriteFinishesAtOnceAndFinishesAreCoalesced) {
    make_model_ready();
    ImportController& Import = open(store_import(sections(2)));
    ProposalMakerProbe::status(*_screen).show_message(QStringLiteral("Working"), 0);
    // The output check passes: no round is written after the finish.
    ProposalMakerProbe::set_import_checker(Import, [](const ImportCheckInput&) { return DocumentCheck{}; });
    start_all(QSet<QString>{});
    // The finish began inside the start: its check runs, and then the import is finished.
    ASSERT_TRUE(overlay());
    EXPECT_EQ(overlay()->phase(), ImportProgressOverlay::PHASE_CHECKING) << "the run finished inside the start";
    ASSERT_TRUE(wait_until([this] { return status_text().isEmpty(); }, WAIT_MS));
    EXPECT_EQ(ImportProbe::import_generation(Import), nullptr);
    EXPECT_EQ(chat_requests(), 0);

    QSignalSpy Finishes(ImportProbe::run(Import).findChild<QTimer*>(QStringLiteral("import_finish_timer")),
                        &QTimer::timeout);
    ImportProbe::schedule_import_finish(Import);
    ImportProbe::schedule_import_finish(Import);
    ASSERT_TRUE(wait_until([&] { return Finishes.count() > 0; }, WAIT_MS));
    QCoreApplication::processEvents();
    EXPECT_EQ(Finishes.count(), 1);
}

TEST_F(ImportRunTest, SectionsWithTheModelFollowTheMachinesMemory) {
    ImportController& Import = open(store_import(sections(1)));
    struct Case {
        std::optional<qint64> TotalMb;
        std::optional<qint64> FreeMb;
        int Expected;
    };
    for (const Case& Each :
         QList<Case>{{16384, 8000, 3}, {8192, 8000, 2}, {4096, 3000, 1}, {16384, 3000, 1}, {std::nullopt, 8000, 1}}) {
        set_total_ram_mb(Each.TotalMb);
        set_free_ram_mb(Each.FreeMb);
        EXPECT_EQ(ImportProbe::import_parallelism(Import), Each.Expected);
    }
}

TEST_F(ImportRunTest, WritesThreeSectionsAtOnceSaysSoAndStoresEachAsItLands) {
    set_total_ram_mb(16384);
    make_model_ready();
    const qint64 Id = store_import(sections(7));
    ImportController& Import = open(Id);
    hold_replies();
    start_all();
    ASSERT_TRUE(wait_until([this] { return chat_requests() == 3 && status_text().contains("3 sections"); }, WAIT_MS));
    // The line is short (what is written and how far along); the tooltip names the sections.
    EXPECT_EQ(status_text(), QStringLiteral("Writing 3 sections \u2014 0 of 7 done\u2026"));
    EXPECT_EQ(ProposalMakerProbe::status(*_screen).ai_action_label()->toolTip(),
              QStringLiteral("Writing \u201CSection 1\u201D, \u201CSection 2\u201D and \u201CSection 3\u201D "
                             "with the AI model \u2014 0 of 7 done"));
    ASSERT_TRUE(overlay());
    EXPECT_EQ(overlay()->phase(), ImportProgressOverlay::PHASE_WRITING);
    EXPECT_EQ(overlay()->source_ids(), (QStringList{"s1", "s2", "s3"}));

    // Each section done is stored with its marker. The store passes come on their own timer
    // after a landing, so a section's store may follow its SectionDone (and the last one the
    // run's end): the stored plan is read once the run is over.
    QStringList Done;
    QObject::connect(ImportProbe::import_generation(Import), &ImportGenerationController::SectionDone, _screen.get(),
                     [&](const QString& SourceId) { Done.append(SourceId); });
    release_replies();
    ASSERT_TRUE(wait_for_run_end());
    ASSERT_TRUE(wait_until([this] { return status_text().isEmpty(); }, WAIT_MS));
    EXPECT_EQ(Done.size(), 7);
    const ImportPlan Kept = stored_plan(Id);
    QStringList Stored;
    for (const QString& SourceId : std::as_const(Done)) {
        const PlanItem* Item = Kept.item(SourceId);
        if (Item != nullptr && Item->Marker == plan()->item(SourceId)->Marker &&
            Item->Reason.isEmpty() == plan()->item(SourceId)->Reason.isEmpty()) {
            Stored.append(SourceId);
        }
    }
    EXPECT_EQ(Stored.size(), 7);
    EXPECT_TRUE(stored_plan(Id).Items.size() == 7 && waiting_import_sections(stored_plan(Id)).isEmpty());
    EXPECT_NE(overlay()->phase(), ImportProgressOverlay::PHASE_WRITING);
}

TEST_F(ImportRunTest, TextTypedIntoASectionWhileItIsWrittenStaysAndTheWrittenTextWaitsAside) {
    set_total_ram_mb(8192);  // both sections with the model at once
    make_model_ready();
    const qint64 Id = store_import(sections(2));
    open(Id);
    hold_replies();
    start_all();
    ASSERT_TRUE(wait_until([this] { return chat_requests() == 2; }, WAIT_MS));
    const QString TYPED = QStringLiteral("Our own words for this section.");
    type_into_slot("s1", TYPED);
    release_replies();
    ASSERT_TRUE(wait_for_run_end());
    ASSERT_TRUE(wait_until([this] { return status_text().isEmpty(); }, WAIT_MS));

    // The writer's words stay, in the editor and in the store; the other section is written.
    EXPECT_EQ(slot_text("s1"), TYPED);
    EXPECT_TRUE(slot_text("s2").contains(QStringLiteral("mentors visit"))) << slot_text("s2").toStdString();
    const QString Stored = ProposalRepository().get_by_id(Id)->ContentHtml;
    EXPECT_TRUE(Stored.contains(TYPED));
    EXPECT_EQ(Stored.count(QStringLiteral("mentors visit")), 1);
    EXPECT_EQ(plan()->item("s1")->Reason, KEPT_ASIDE_REASON);
    EXPECT_EQ(plan()->item("s1")->Marker, MARKER_REVIEW);

    // The writer is told, and one click places the written text below theirs.
    auto* Notice = _screen->findChild<KeptDraftNotice*>();
    ASSERT_NE(Notice, nullptr);
    ASSERT_EQ(Notice->drafts().size(), 1);
    EXPECT_EQ(Notice->drafts().first().SectionName, QStringLiteral("Section 1"));
    EXPECT_FALSE(Notice->isHidden());
    QPushButton* Insert = button_labelled(_screen.get(), KEPT_DRAFT_ACTION);
    ASSERT_NE(Insert, nullptr);
    Insert->click();
    const QString After = editor().toPlainText();
    EXPECT_EQ(After.count(QStringLiteral("mentors visit")), 2);
    EXPECT_LT(After.indexOf(TYPED), After.indexOf(QStringLiteral("mentors visit")));
    EXPECT_LT(After.indexOf(QStringLiteral("mentors visit")), After.indexOf(QStringLiteral("Section 2")));
}

// ---- Failures of the model ------------------------------------------------------------------

TEST_F(ImportRunTest, ModelFailuresAreToldInTheServersWordsAndADroppedConnectionIsTriedAgain) {
    make_model_ready();
    const QString MEMORY = QStringLiteral("model requires more system memory (5.6 GiB) than is available (2.1 GiB)");
    // A reply that breaks off: the connection closes before the reply's end.
    const ModelServerStub::Reply DROPPED =
        ModelServerStub::stream({R"({"message": {"role": "assistant", "content": "Girls stay"}, "done": false})"});
    struct Case {
        const char* What;
        QList<ModelServerStub::Reply> Replies;  // the first replies; the rest get REPLY
        bool IsWritten;
        QString Said;  // in the section's reason and the end of run message
    };
    const QList<Case> Cases = {
        {"an error with the server's message", {ModelServerStub::error(500, MEMORY)}, false, MEMORY},
        {"one dropped connection", {DROPPED}, true, {}},
    };
    for (const Case& Each : Cases) {
        SCOPED_TRACE(Each.What);
        const int Before = chat_requests();
        Server.queue_replies("POST", "/api/chat", Each.Replies);
        open(store_import(sections(1)));
        start_all();
        ASSERT_TRUE(wait_for_run_end());
        ASSERT_TRUE(wait_until([this] { return status_text().isEmpty(); }, WAIT_MS));
        const QString Toasts = maker_toast_texts(_screen.get()).join(QLatin1Char('\n'));
        if (Each.IsWritten) {
            EXPECT_TRUE(slot_text("s1").contains(QStringLiteral("mentors visit")))
                << slot_text("s1").toStdString() << " / " << plan()->item("s1")->Reason.toStdString();
            EXPECT_GE(chat_requests() - Before, 2);
            continue;
        }
        EXPECT_TRUE(slot_text("s1").isEmpty());
        EXPECT_EQ(ImportProbe::waiting_import_sections(*run_part()), QStringList{"s1"});
        EXPECT_TRUE(plan()->item("s1")->Reason.contains(Each.Said)) << plan()->item("s1")->Reason.toStdString();
        EXPECT_TRUE(Toasts.contains(QStringLiteral("1 section was not written"))) << Toasts.toStdString();
        EXPECT_TRUE(Toasts.contains(Each.Said)) << Toasts.toStdString();
        EXPECT_FALSE(Toasts.contains(QStringLiteral("Import written"))) << Toasts.toStdString();
    }
}

// A server that refuses the model for want of memory is not asked again every 10 s for good:
// a few tries further and further apart, one toast, then the writer's "Try again".
TEST_F(ImportRunTest, ARefusalForMemoryBacksOffIsToldOnceAndWaitsForTheWriter) {
    make_model_ready();
    const QString MEMORY = QStringLiteral("model requires more system memory (5.6 GiB) than is available (2.1 GiB)");
    Server.set_reply("POST", "/api/chat", ModelServerStub::error(500, MEMORY));
    ImportController& Import = open(store_import(sections(1)));
    ImportProbe::memory_retry_base_ms(Import) = 20;
    QTimer* Poll = ImportProbe::run(Import).findChild<QTimer*>(QStringLiteral("import_wait_poll_timer"));
    QTimer* Retry = ImportProbe::run(Import).findChild<QTimer*>(QStringLiteral("import_memory_retry_timer"));
    start_all();
    ASSERT_TRUE(wait_until(
        [&] {
            return ImportProbe::memory_refusals(Import) == MEMORY_RETRY_ROUNDS + 1 && !Retry->isActive() &&
                   !is_writing() && ProposalMakerProbe::import_check_thread(Import).isNull();
        },
        WAIT_MS));
    // Settled: nothing more is asked, however long the writer waits or the model says ready.
    const int Asked = chat_requests();
    emit manager().StateChanged(state_text(AiModelState::READY));
    QTest::qWait(200);
    EXPECT_EQ(chat_requests(), Asked);
    EXPECT_FALSE(Poll->isActive());
    EXPECT_FALSE(Retry->isActive());
    EXPECT_EQ(maker_toast_texts(_screen.get()).filter(QStringLiteral("was not written")).size(), 1);
    const QString Toasts = maker_toast_texts(_screen.get()).join(QLatin1Char('\n'));
    EXPECT_TRUE(Toasts.contains(MEMORY) && Toasts.contains(QStringLiteral("Try again"))) << Toasts.toStdString();

    // The writer frees memory and asks: the section is written.
    Server.set_reply("POST", "/api/chat", ModelServerStub::chat(REPLY));
    QPushButton* Again = button_labelled(_screen.get(), QStringLiteral("Try again"));
    ASSERT_NE(Again, nullptr);
    Again->click();
    ASSERT_TRUE(wait_until([&] { return slot_text("s1").contains(QStringLiteral("mentors visit")); }, WAIT_MS));
    ASSERT_TRUE(wait_for_run_end());
    EXPECT_TRUE(ImportProbe::waiting_import_sections(Import).isEmpty());
}

// A server that fails every request on its own error (500, 429, a reply that breaks off) is
// not asked again at the poll's pace for as long as the program runs: each round waits twice
// as long as the one before (longer when the server says so), and the writer is told once,
// with the sections named.
TEST_F(ImportRunTest, AServerFailingEveryRequestIsAskedLessAndLessOftenAndToldOnce) {
    set_total_ram_mb(4096);  // one section with the model at a time
    make_model_ready();
    ModelServerStub::Reply Busy = ModelServerStub::error(429, QStringLiteral("too many requests"));
    Busy.Headers = {{"Retry-After", "2"}};
    const struct {
        const char* Name;
        ModelServerStub::Reply Reply;
        int FirstWaitAtLeastMs;
    } Cases[] = {
        {"an error of the server", ModelServerStub::error(500, QStringLiteral("unexpected EOF")), 300},
        {"too many requests, with the wait it asks for", Busy, 1000},
    };
    for (const auto& Row : Cases) {
        SCOPED_TRACE(Row.Name);
        Server.set_reply("POST", "/api/chat", Row.Reply);
        ImportController& Import = open(store_import(sections(2)));
        // Long enough a first wait that the test sees it before the next round begins.
        ImportProbe::memory_retry_base_ms(Import) = 300;
        QTimer* Poll = ImportProbe::run(Import).findChild<QTimer*>(QStringLiteral("import_wait_poll_timer"));
        QTimer* Retry = ImportProbe::run(Import).findChild<QTimer*>(QStringLiteral("import_memory_retry_timer"));
        start_all();
        ASSERT_TRUE(
            wait_until([&] { return ImportProbe::memory_refusals(Import) == 1 && Retry->isActive(); }, WAIT_MS));
        EXPECT_GE(Retry->interval(), Row.FirstWaitAtLeastMs);
        EXPECT_FALSE(Poll->isActive());
        ASSERT_TRUE(
            wait_until([&] { return ImportProbe::memory_refusals(Import) >= 3 && Retry->isActive(); }, WAIT_MS));
        EXPECT_GE(Retry->interval(), 4 * 300);
        EXPECT_FALSE(Poll->isActive());
        // One toast for all the rounds, naming the sections, with the writer's "Try again".
        const QStringList Told = maker_toast_texts(_screen.get()).filter(QStringLiteral("were not written"));
        ASSERT_EQ(Told.size(), 1) << maker_toast_texts(_screen.get()).join('\n').toStdString();
        EXPECT_TRUE(
            Told.first().contains(QStringLiteral("\u201CSection 1\u201D and \u201CSection 2\u201D are tried "
                                                 "again on their own, further and further apart")))
            << Told.first().toStdString();
        EXPECT_NE(button_labelled(_screen.get(), QStringLiteral("Try again")), nullptr);
        ImportController* Part = run_part();
        ImportProbe::retire_import_generation(*Part);
        wait_until([Part] { return ImportProbe::retired_import_generations(*Part).isEmpty(); }, WAIT_MS);
        close_maker_screen(_screen);
    }
}

// The progress the writer reads counts the sections written, not the ones the model failed.
TEST_F(ImportRunTest, ASectionTheModelFailedIsNotCountedDone) {
    set_total_ram_mb(4096);  // one section with the model at a time
    make_model_ready();
    ModelServerStub::Reply Held = ModelServerStub::chat(REPLY);
    Held.IsHeld = true;
    Server.queue_replies("POST", "/api/chat",
                         {ModelServerStub::error(500, QStringLiteral("unexpected EOF")),
                          ModelServerStub::error(500, QStringLiteral("unexpected EOF")), Held});
    open(store_import(sections(3)));
    const int Before = chat_requests();
    start_all();
    ASSERT_TRUE(wait_until([&] { return chat_requests() - Before >= 3; }, WAIT_MS));
    ASSERT_TRUE(wait_until([&] { return status_text().contains(QStringLiteral(" of 3 done")); }, WAIT_MS));
    EXPECT_TRUE(status_text().contains(QStringLiteral("0 of 3 done"))) << status_text().toStdString();
    Server.release_held();
    ASSERT_TRUE(wait_for_run_end());
}

// The first refusal for memory ends the round: the sections not asked yet are not sent (each
// request is a model load the machine has no room for), and all wait for the same back-off.
TEST_F(ImportRunTest, TheFirstRefusalForMemoryEndsTheRound) {
    set_total_ram_mb(4096);  // one section with the model at a time
    make_model_ready();
    const QString MEMORY = QStringLiteral("model requires more system memory (5.6 GiB) than is available (2.1 GiB)");
    Server.set_reply("POST", "/api/chat", ModelServerStub::error(500, MEMORY));
    const qint64 Id = store_import(sections(4));
    ImportController& Import = open(Id);
    ASSERT_EQ(ImportProbe::import_parallelism(Import), 1);
    ImportProbe::memory_retry_base_ms(Import) = 600000;  // no second round within the test
    start_all();
    ASSERT_TRUE(wait_until(
        [&] {
            return !is_writing() && ImportProbe::memory_refusals(Import) == 1 &&
                   ProposalMakerProbe::import_check_thread(Import).isNull();
        },
        WAIT_MS));
    // One section was asked (with the writer's own second try at most), not four.
    EXPECT_LE(chat_requests(), 2);
    EXPECT_EQ(ImportProbe::waiting_import_sections(Import), (QStringList{"s1", "s2", "s3", "s4"}));
    const QString Toasts = maker_toast_texts(_screen.get()).join(QLatin1Char('\n'));
    EXPECT_TRUE(Toasts.contains(QStringLiteral("4 sections were not written")) && Toasts.contains(MEMORY))
        << Toasts.toStdString();
}

// A reply that falls silent after its first words is given up after the silence's own limit,
// however many sections are in flight (the wait for first words grows with them), and the
// writer is told at once which section it was and what becomes of it.
TEST_F(ImportRunTest, AReplyThatFallsSilentMidwayIsGivenUpOnItsOwnLimitAndNamed) {
    set_total_ram_mb(16384);  // three sections with the model at once
    make_model_ready();
    Server.set_reply("POST", "/api/chat", ModelServerStub::streamed_chat({"We ", "train"}, "stop", 0, true));
    ImportController& Import = open(store_import(sections(3)));
    ImportProbe::set_import_provider_maker(Import, [] {
        auto Provider = std::make_unique<QwenTextProvider>(QString::fromLatin1(MODEL_TAG_SMALL));
        Provider->set_silence_timeout(2);
        return Provider;
    });
    start_all();
    QElapsedTimer Clock;
    Clock.start();
    const auto Told = [this] { return maker_toast_texts(_screen.get()).join(QLatin1Char('\n')); };
    ASSERT_TRUE(wait_until(
        [&] {
            return Told().contains(QStringLiteral("Section 1")) && Told().contains(QStringLiteral("Section 2")) &&
                   Told().contains(QStringLiteral("Section 3"));
        },
        WAIT_MS))
        << Told().toStdString();
    // The wait for first words with three in flight is minutes; the silence's is seconds.
    EXPECT_LT(Clock.elapsed(), 40000);
    // One toast names them all, never one stacked on another for each section (the ones it
    // replaced fade out).
    const auto Midway = [this] {
        return maker_toast_texts(_screen.get()).filter(QStringLiteral("The AI model stopped answering partway"));
    };
    EXPECT_TRUE(wait_until([&] { return Midway().size() <= 1; }, WAIT_MS)) << Told().toStdString();
    EXPECT_TRUE(Told().contains(QStringLiteral("and are written again once the model answers")) ||
                Told().contains(QStringLiteral("3 sections were not written")))
        << Told().toStdString();
    EXPECT_TRUE(slot_text("s2").isEmpty());
}

TEST_F(ImportRunTest, SectionsADeadServerLeftAreWrittenOnceItAnswersAgain) {
    make_model_ready();
    remove_ollama_from_path();  // nothing starts a server but the test
    const quint16 Port = use_free_port();
    const qint64 Id = store_import(sections(2));
    ImportController& Import = open(Id);
    start_all();
    ASSERT_TRUE(wait_for_run_end());
    ASSERT_TRUE(wait_until(
        [this] { return maker_toast_texts(_screen.get()).join(' ').contains("2 sections were not written"); },
        WAIT_MS));
    const QString Toasts = maker_toast_texts(_screen.get()).join(QLatin1Char('\n'));
    EXPECT_TRUE(Toasts.contains(QStringLiteral("The AI service stopped answering"))) << Toasts.toStdString();
    EXPECT_FALSE(Toasts.contains(QStringLiteral("Import written")));
    EXPECT_EQ(waiting_import_sections(stored_plan(Id)), (QStringList{"s1", "s2"}));

    // The server comes back: the waiting sections are written without a click.
    ModelServerStub Back(Port);
    Back.set_models({QString::fromLatin1(MODEL_TAG_SMALL)});
    Back.set_chat_text(REPLY);
    ImportProbe::run(Import).findChild<QTimer*>(QStringLiteral("import_wait_poll_timer"))->setInterval(20);
    ASSERT_TRUE(wait_for_sections_written(Import, "s2"));
    EXPECT_TRUE(slot_text("s1").contains(QStringLiteral("mentors visit")));
    ASSERT_TRUE(wait_for_run_end());
    // The store follows on the save's worker.
    EXPECT_TRUE(wait_until([&] { return waiting_import_sections(stored_plan(Id)).isEmpty(); }, WAIT_MS));
    EXPECT_FALSE(ImportProbe::run(Import).findChild<QTimer*>(QStringLiteral("import_wait_poll_timer"))->isActive() &&
                 !ImportProbe::waiting_import_sections(Import).isEmpty());
}

// ---- Waiting for the model ----------------------------------------------------------------

TEST_F(ImportRunTest, WithoutAModelTheSectionsWaitAndOneCheckStartsTheModel) {
    const qint64 Id = store_import(sections(2));
    ImportController& Import = open(Id);
    ASSERT_NE(manager().state(), AiModelState::READY);

    // A check already running: none more is started.
    QThread Check;
    Check.start();
    ProposalMakerProbe::ai_check_worker(_screen.get()) = &Check;
    start_all();
    EXPECT_EQ(ProposalMakerProbe::ai_check_worker(_screen.get()), &Check);
    Check.quit();
    Check.wait();
    ProposalMakerProbe::ai_check_worker(_screen.get()) = nullptr;

    EXPECT_EQ(ImportProbe::import_generation(Import), nullptr);
    EXPECT_EQ(ImportProbe::waiting_import_sections(Import), (QStringList{"s1", "s2"}));
    EXPECT_EQ(waiting_import_sections(stored_plan(Id)), (QStringList{"s1", "s2"}));
    ASSERT_TRUE(overlay());
    EXPECT_EQ(overlay()->title(), QStringLiteral("Starting the AI model\u2026"));
    EXPECT_EQ(status_text(), QStringLiteral("Starting the AI model to write the sections\u2026"));

    // Without a check running, one starts; once the model is ready the sections are written.
    start_all();
    EXPECT_TRUE(ProposalMakerProbe::ai_check_worker(_screen.get()));
    ASSERT_TRUE(
        wait_until([&] { return ImportProbe::waiting_import_sections(Import).isEmpty() && !is_writing(); }, WAIT_MS));
    EXPECT_EQ(manager().state(), AiModelState::READY);
    EXPECT_GT(chat_requests(), 0);
    // The store follows on the save's worker.
    EXPECT_TRUE(wait_until([&] { return waiting_import_sections(stored_plan(Id)).isEmpty(); }, WAIT_MS));
}

TEST_F(ImportRunTest, WithAiDraftingOffAnImportNeverTouchesTheModelAndSaysHowToTurnItOn) {
    switch_ai_drafting(false);
    // Whether or not a server already answers, nothing is asked of it.
    for (const bool IsServerUp : {false, true}) {
        SCOPED_TRACE(IsServerUp ? "a ready model" : "a model never checked");
        if (IsServerUp) {
            make_model_ready();
        }
        const qsizetype RequestsBefore = Server.requests().size();
        const qint64 Id = store_import(sections(2));
        ImportController& Import = open(Id);
        start_all();
        QCoreApplication::processEvents();
        EXPECT_FALSE(ImportProbe::resume_import_if_model_ready(Import, true));
        ImportProbe::finish_import_generation(Import);
        ASSERT_TRUE(wait_until([&] { return ProposalMakerProbe::import_check_thread(Import).isNull(); }, WAIT_MS));
        ASSERT_TRUE(wait_until([&] { return !ImportProbe::is_import_finishing(Import); }, WAIT_MS));
        QCoreApplication::processEvents();

        EXPECT_FALSE(ProposalMakerProbe::ai_check_worker(_screen.get()));
        EXPECT_EQ(ImportProbe::import_generation(Import), nullptr);
        EXPECT_FALSE(ImportProbe::run(Import).findChild<QTimer*>(QStringLiteral("import_wait_poll_timer"))->isActive());
        const QStringList Asked = requests_after(RequestsBefore);
        EXPECT_TRUE(Asked.isEmpty()) << Asked.join(QStringLiteral(", ")).toStdString();
        EXPECT_TRUE(slot_text("s1").isEmpty());
        EXPECT_EQ(stored_plan(Id).item("s1")->Reason, AI_OFF_REASON);
        const QString Toasts = maker_toast_texts(_screen.get()).join(QLatin1Char('\n'));
        EXPECT_TRUE(Toasts.contains(QStringLiteral("AI drafting is off")) &&
                    Toasts.contains(QStringLiteral("Settings \u2192 AI")))
            << Toasts.toStdString();
        EXPECT_FALSE(Toasts.contains(QStringLiteral("did not answer"))) << Toasts.toStdString();
    }
}

// The writer's switch in Settings is followed at once by the open maker: off stops the run or
// the wait for the model and keeps the sections for the writer, saying so; on has them written.
TEST_F(ImportRunTest, SwitchingAiDraftingInSettingsIsFollowedAtOnce) {
    enum class While { OFF_FROM_THE_START, WAITING_FOR_THE_MODEL, WRITING };
    const auto poll_timer = [this] {
        return ImportProbe::run(*run_part()).findChild<QTimer*>(QStringLiteral("import_wait_poll_timer"));
    };
    set_total_ram_mb(8192);  // both sections with the model at once
    for (const While Case : {While::OFF_FROM_THE_START, While::WAITING_FOR_THE_MODEL, While::WRITING}) {
        SCOPED_TRACE(Case == While::OFF_FROM_THE_START      ? "switched on while idle"
                     : Case == While::WAITING_FOR_THE_MODEL ? "switched off while the sections wait"
                                                            : "switched off during a run");
        close_maker_screen(_screen);
        switch_ai_drafting(Case != While::OFF_FROM_THE_START);
        Server.set_models({QString::fromLatin1(MODEL_TAG_SMALL)});
        make_model_ready();
        if (Case == While::WAITING_FOR_THE_MODEL) {
            // No model installed: the check finds none and the sections wait, checked again
            // at the poll's pace.
            Server.set_models({});
            run_off_gui_thread([this] { manager().ensure_ready(); });
            ASSERT_NE(manager().state(), AiModelState::READY);
        }
        if (Case == While::WRITING) {
            hold_replies();
        }
        const int ChatsBefore = chat_requests();
        const qint64 Id = store_import(sections(2));
        ImportController& Import = open(Id);
        start_all();
        if (Case == While::OFF_FROM_THE_START) {
            // The plan is stored on the save's worker.
            EXPECT_TRUE(wait_until([&] { return stored_plan(Id).item("s1")->Reason == AI_OFF_REASON; }, WAIT_MS));
            EXPECT_EQ(chat_requests(), 0);
        } else {
            if (Case == While::WAITING_FOR_THE_MODEL) {
                ASSERT_TRUE(wait_until([&] { return poll_timer()->isActive(); }, WAIT_MS));
            } else {
                // Both sections' requests are out (an earlier screen's are ended with it): the
                // stand-in has seen every request asked before the switch.
                ASSERT_TRUE(wait_until([&] { return chat_requests() >= ChatsBefore + 2; }, WAIT_MS));
                ASSERT_TRUE(is_writing());
            }
            const qsizetype RequestsBefore = Server.requests().size();
            const int HangUpsBefore = Server.hang_ups();
            switch_ai_drafting(false);
            EXPECT_FALSE(is_writing());
            if (Case == While::WRITING) {
                // The requests out are ended at once, not left to run on to their end and to
                // the section's next round.
                EXPECT_TRUE(wait_until([&] { return Server.hang_ups() >= HangUpsBefore + 2; }, WAIT_MS));
            }
            EXPECT_FALSE(poll_timer()->isActive());
            EXPECT_FALSE(ProposalMakerProbe::ai_check_worker(_screen.get()) &&
                         ProposalMakerProbe::ai_check_worker(_screen.get())->isRunning());
            EXPECT_EQ(ImportProbe::waiting_import_sections(Import), (QStringList{"s1", "s2"}));
            EXPECT_TRUE(wait_until([&] { return stored_plan(Id).item("s2")->Reason == AI_OFF_REASON; }, WAIT_MS));
            // Short enough for the status line, and true of sections that are empty.
            EXPECT_EQ(status_text(),
                      QStringLiteral("AI drafting is off: the sections not yet written stay empty \u2014 write them "
                                     "yourself, or turn it on in Settings \u2192 AI to have them written."));
            release_replies();
            ASSERT_TRUE(wait_for_run_end());
            ImportProbe::finish_import_generation(Import);
            ASSERT_TRUE(wait_until([&] { return ProposalMakerProbe::import_check_thread(Import).isNull(); }, WAIT_MS));
            QCoreApplication::processEvents();
            EXPECT_TRUE(slot_text("s1").isEmpty()) << "a reply asked for before the switch is dropped";
            EXPECT_FALSE(poll_timer()->isActive());
            const QStringList Asked = requests_after(RequestsBefore);
            EXPECT_TRUE(Asked.isEmpty()) << Asked.join(QStringLiteral(", ")).toStdString();
            const QString Toasts = maker_toast_texts(_screen.get()).join(QLatin1Char('\n'));
            EXPECT_FALSE(Toasts.contains(QStringLiteral("did not answer"))) << Toasts.toStdString();
            Server.set_models({QString::fromLatin1(MODEL_TAG_SMALL)});
        }

        // Switched on, the sections kept for the switch are written without a click.
        switch_ai_drafting(true);
        ASSERT_TRUE(wait_for_sections_written(Import, "s2"));
        EXPECT_TRUE(slot_text("s1").contains(QStringLiteral("mentors visit")));
        ASSERT_TRUE(wait_for_run_end());
    }
}

// A run switched off midway stores its plan on the save's worker; a plan changed and a save
// made right after it follow it there, so the stored plan is the newest, never the switch's.
TEST_F(ImportRunTest, ThePlanStoredAfterARunSwitchedOffMidwayIsTheNewest) {
    const qint64 Id = open_while_writing();
    ImportController& Import = *run_part();
    switch_ai_drafting(false);
    ASSERT_FALSE(is_writing());
    OpenProposal& Open = ProposalMakerProbe::open(*_screen);
    Open.import_plan()->Notes.append(QStringLiteral("Looked over after the switch."));
    ImportProbe::landing(Import).save_plan_in_background();
    Open.edit_record([](Proposal& Record) { Record.Title = QStringLiteral("Switched off midway"); });
    ProposalMakerProbe::saving(_screen.get()).save_now();
    release_replies();
    ASSERT_TRUE(wait_for_run_end());
    ProposalMakerProbe::saving(_screen.get()).wait_for_pending_writes();

    const std::optional<Proposal> Row = ProposalRepository().get_by_id(Id);
    ASSERT_TRUE(Row);
    EXPECT_EQ(Row->Title, QStringLiteral("Switched off midway"));
    // Compared whole: a plan's text is too long to print.
    EXPECT_TRUE(Row->ImportPlanJson == Open.import_plan()->to_json());
    EXPECT_TRUE(Open.record()->ImportPlanJson == Row->ImportPlanJson);
    const ImportPlan Stored = stored_plan(Id);
    EXPECT_TRUE(Stored.Notes.contains(QStringLiteral("Looked over after the switch.")));
    EXPECT_EQ(Stored.item("s2")->Reason, AI_OFF_REASON);
}

// A run ended while its proposal stays open (switched off, or replaced, refused for memory or
// rebuilt) leaves its sections waiting and their plan's store to the save's worker: with the
// store held by another connection (a backup, a second window) the window goes on at once,
// and the plan lands as soon as the store is let go, no failed save told.
TEST_F(ImportRunTest, ARunEndedWhileItsProposalStaysOpenStoresItsWaitingSectionsOnTheSavesWorker) {
    enum class Ending { SWITCHED_OFF, RETIRED };
    for (const Ending Case : {Ending::SWITCHED_OFF, Ending::RETIRED}) {
        SCOPED_TRACE(Case == Ending::SWITCHED_OFF ? "switched off" : "retired");
        close_maker_screen(_screen);
        const qint64 Id = open_while_writing();
        ImportController& Import = *run_part();
        Autosave& Saving = ProposalMakerProbe::saving(_screen.get());
        keep_told_failures();

        SqliteConnection Holder(maker_db_path());
        Holder.exec(QStringLiteral("BEGIN IMMEDIATE"));
        if (Case == Ending::SWITCHED_OFF) {
            switch_ai_drafting(false);
        } else {
            ImportProbe::retire_import_generation(Import);
        }
        EXPECT_FALSE(is_writing());
        const QString Reason = Case == Ending::SWITCHED_OFF ? AI_OFF_REASON : WAITING_FOR_MODEL_REASON;
        EXPECT_EQ(plan()->item("s2")->Reason, Reason);
        EXPECT_TRUE(Saving.has_pending_write()) << "the plan's store is on the save's worker";
        Holder.exec(QStringLiteral("COMMIT"));

        EXPECT_EQ(stored_plan(Id).item("s1")->Reason, Reason);
        EXPECT_EQ(stored_plan(Id).item("s2")->Reason, Reason);
        const OpenProposal& Open = ProposalMakerProbe::open(*_screen);
        // Compared whole: a plan's text is too long to print.
        EXPECT_TRUE(Open.record()->ImportPlanJson == ProposalRepository().get_by_id(Id)->ImportPlanJson);
        EXPECT_TRUE(Open.is_plan_text_stored());
        EXPECT_TRUE(_told.isEmpty()) << _told.join(QLatin1Char('\n')).toStdString();
        release_replies();
        ASSERT_TRUE(wait_for_run_end());
        switch_ai_drafting(true);
    }
}

// A plan store that fails on the worker is told as any failed save; the record keeps the plan
// it could not store (the sections waiting), and the proposal's next save stores it.
TEST_F(ImportRunTest, APlanStoreThatFailsOnTheWorkerIsToldAndTheNextSaveStoresThePlan) {
    const qint64 Id = open_while_writing();
    ImportController& Import = *run_part();
    Autosave& Saving = ProposalMakerProbe::saving(_screen.get());
    keep_told_failures();
    SqliteConnection(maker_db_path())
        .exec(QStringLiteral("CREATE TRIGGER refuse_plan BEFORE UPDATE OF ImportPlanJson ON proposals "
                             "BEGIN SELECT RAISE(ABORT, 'the disk is full'); END"));

    ImportProbe::retire_import_generation(Import);
    Saving.wait_for_pending_writes();
    EXPECT_EQ(_told.size(), 1);
    const OpenProposal& Open = ProposalMakerProbe::open(*_screen);
    // Compared whole: a plan's text is too long to print.
    EXPECT_TRUE(Open.record()->ImportPlanJson == plan()->to_json());
    EXPECT_TRUE(Open.has_unsaved_changes());
    EXPECT_NE(stored_plan(Id).item("s2")->Reason, WAITING_FOR_MODEL_REASON);

    SqliteConnection(maker_db_path()).exec(QStringLiteral("DROP TRIGGER refuse_plan"));
    Saving.save_now();
    EXPECT_EQ(stored_plan(Id).item("s2")->Reason, WAITING_FOR_MODEL_REASON);
    EXPECT_TRUE(Open.is_plan_text_stored());
    release_replies();
    ASSERT_TRUE(wait_for_run_end());
}

TEST_F(ImportRunTest, WhileTheModelDownloadsTheSectionsWaitWithoutACheck) {
    ModelServerStub::Reply Pull = ModelServerStub::stream({});
    Pull.IsHeld = true;
    Server.set_reply("POST", "/api/pull", Pull);
    const qint64 Id = store_import(sections(2));
    ImportController& Import = open(Id);
    manager().start_download();
    ASSERT_EQ(manager().state(), AiModelState::DOWNLOADING);

    start_all();
    // The plan is stored on the save's worker.
    EXPECT_TRUE(wait_until(
        [&] {
            return waiting_import_sections(stored_plan(Id)) == QStringList{"s1", "s2"};
        },
        WAIT_MS));
    EXPECT_EQ(status_text(),
              QStringLiteral("The AI model is downloading \u2014 the sections will be written as soon as "
                             "it is ready."));
    EXPECT_TRUE(!overlay() || overlay()->phase() == ImportProgressOverlay::PHASE_IDLE);
    EXPECT_FALSE(ProposalMakerProbe::ai_check_worker(_screen.get()));
    EXPECT_FALSE(ImportProbe::resume_import_if_model_ready(Import, false));

    manager().cancel_download();
    Server.release_held();
    ASSERT_TRUE(wait_until([this] { return manager().state() != AiModelState::DOWNLOADING; }, WAIT_MS));
}

TEST_F(ImportRunTest, TwoReadySignalsResumeOnceAndOnlyTheWaitingSections) {
    make_model_ready();
    QList<SectionSpec> Specs = {sections(3)[0], waiting(sections(3)[1]), waiting(sections(3)[2])};
    Specs[0].SlotText = QStringLiteral("Kept text.");
    // Another empty section, not waiting for the model, stays as it is.
    SectionSpec GaveUp = sections(4)[3];
    GaveUp.Marker = MARKER_EMPTY;
    GaveUp.Reason = QStringLiteral("Could not write this section from your data");
    Specs.append(GaveUp);
    const qint64 Id = store_import(Specs);

    _screen = std::make_unique<ProposalMakerScreen>();
    auto Owned = local_model_import(*_screen);
    QSignalSpy Resumes(ImportProbe::run(*Owned).findChild<QTimer*>(QStringLiteral("import_resume_timer")),
                       &QTimer::timeout);
    ProposalMakerProbe::set_import(*_screen, std::move(Owned));
    ImportController& Import = open(Id);  // the opening asks for a resume as well
    emit manager().StateChanged(state_text(AiModelState::READY));
    emit manager().StateChanged(state_text(AiModelState::READY));
    emit manager().StateChanged(state_text(AiModelState::DOWNLOADING));

    ASSERT_TRUE(wait_until([&] { return Resumes.count() > 0; }, WAIT_MS));
    ASSERT_TRUE(wait_for_run_end());
    EXPECT_EQ(Resumes.count(), 1);
    EXPECT_TRUE(ImportProbe::waiting_import_sections(Import).isEmpty());
    EXPECT_FALSE(slot_text("s2").isEmpty());
    EXPECT_EQ(slot_text("s1"), QStringLiteral("Kept text."));
    EXPECT_EQ(plan()->item("s1")->Marker, MARKER_FILLED);
    EXPECT_TRUE(slot_text("s4").isEmpty());
    EXPECT_EQ(plan()->item("s4")->Reason, GaveUp.Reason);
}

TEST_F(ImportRunTest, ACheckThatFindsNoModelSaysSoOnlyAfterTheCheck) {
    const qint64 Id = store_import({waiting(sections(1)[0])});
    ImportController& Import = open(Id);
    ASSERT_NE(manager().state(), AiModelState::READY);
    ImportProbe::import_progress_overlay(Import)->show_waiting();

    EXPECT_FALSE(ImportProbe::resume_import_if_model_ready(Import, false));
    EXPECT_EQ(status_text(), QString());
    EXPECT_EQ(overlay()->phase(), ImportProgressOverlay::PHASE_WRITING);

    ProposalMakerProbe::end_ai_status_check(_screen.get());
    EXPECT_EQ(status_text(), QStringLiteral("The sections are waiting for the AI model \u2014 set it up in Settings "
                                            "\u2192 AI. They will be written automatically once it is ready."));
    EXPECT_EQ(overlay()->phase(), ImportProgressOverlay::PHASE_IDLE);
    EXPECT_EQ(ImportProbe::waiting_import_sections(Import), QStringList{"s1"});
}

TEST_F(ImportRunTest, AnInterruptedRunIsWrittenWhenItsProposalIsOpenedAgain) {
    make_model_ready();
    const qint64 Id = store_import(sections(3));
    ImportController& Import = open(Id);
    hold_replies();
    start_all();
    ASSERT_TRUE(wait_until([this] { return chat_requests() > 0; }, WAIT_MS));

    // Another proposal is opened while the sections are being written.
    Proposal Other;
    Other.Title = QStringLiteral("Other");
    open(ProposalRepository().save(Other));
    EXPECT_FALSE(is_writing());
    EXPECT_EQ(waiting_import_sections(stored_plan(Id)), (QStringList{"s1", "s2", "s3"}));
    release_replies();
    ASSERT_TRUE(wait_for_run_end());

    open(Id);
    ASSERT_TRUE(
        wait_until([&] { return ImportProbe::waiting_import_sections(Import).isEmpty() && !is_writing(); }, WAIT_MS));
    EXPECT_FALSE(slot_text("s3").isEmpty());
    // The store follows on the save's worker.
    EXPECT_TRUE(wait_until([&] { return waiting_import_sections(stored_plan(Id)).isEmpty(); }, WAIT_MS));
}

// The plan of a run left behind with its proposal is stored on the save's worker, not in the
// turn that leaves it; the proposal read again at once still finds its sections waiting.
TEST_F(ImportRunTest, APlanLeftBehindIsStoredOnTheSavesWorkerBeforeItsProposalIsReadAgain) {
    make_model_ready();
    const struct {
        const char* Name;
        std::function<void()> Leave;
    } Roads[] = {
        {"New blank", [this] { ASSERT_TRUE(_screen->open_blank_proposal()); }},
        {"the reset, nothing open after it", [this] { _screen->close_after_reset(); }},
    };
    const QStringList All{"s1", "s2", "s3"};
    for (const auto& Road : Roads) {
        SCOPED_TRACE(Road.Name);
        const qint64 Id = store_import(sections(3));
        open(Id);
        hold_replies();
        const int Asked = chat_requests();
        start_all();
        ASSERT_TRUE(wait_until([&] { return chat_requests() > Asked; }, WAIT_MS));
        Autosave& Saving = ProposalMakerProbe::saving(_screen.get());
        // The run's own writes have landed: what is on its way next is the plan left behind.
        Saving.wait_for_pending_writes();

        Road.Leave();
        EXPECT_FALSE(is_writing());
        EXPECT_TRUE(Saving.has_pending_write()) << "the plan left behind was stored in the turn that left it";
        open(Id);
        EXPECT_EQ(waiting_import_sections(*plan()), All);
        EXPECT_EQ(waiting_import_sections(stored_plan(Id)), All);
        release_replies();
        ASSERT_TRUE(wait_for_run_end());
        ASSERT_TRUE(wait_until(
            [&] { return ImportProbe::waiting_import_sections(*run_part()).isEmpty() && !is_writing(); }, WAIT_MS));
    }
}

TEST_F(ImportRunTest, RestoringAVersionWhileSectionsAreWrittenLeavesThemWaiting) {
    make_model_ready();
    const qint64 Id = store_import(sections(3));
    open(Id);
    const Proposal Before = *ProposalRepository().get_by_id(Id);
    const qint64 VersionId =
        *ProposalRepository()
             .create_version(Before, QStringLiteral("Mine"), VERSION_TRIGGER_MANUAL, QStringLiteral("You"), true)
             .Id;
    hold_replies();
    start_all();
    ASSERT_TRUE(wait_until([this] { return chat_requests() > 0; }, WAIT_MS));

    const Proposal Restored = ProposalRepository().restore_version(Id, VersionId, QStringLiteral("You"));
    ProposalMakerProbe::versions(*_screen).on_proposal_restored(Restored);
    EXPECT_FALSE(is_writing());
    EXPECT_EQ(waiting_import_sections(stored_plan(Id)), (QStringList{"s1", "s2", "s3"}));
    // A reply that comes late places nothing into the restored text, and a save keeps the plan.
    release_replies();
    ASSERT_TRUE(wait_for_run_end());
    QTest::qWait(0);
    EXPECT_TRUE(slot_text("s1").isEmpty());
    EXPECT_TRUE(_screen->save_pending_changes().isEmpty());
    EXPECT_EQ(waiting_import_sections(stored_plan(Id)), (QStringList{"s1", "s2", "s3"}));
}

// Every road away from an import being written lets go of its run: the sections in flight
// land in nothing the page shows next (another import with the same sections included), they
// wait for the model, in the open plan and stored, and they are written once their proposal
// is open again, at once when the road leads back to it.
TEST_F(ImportRunTest, ASectionInFlightLandsNowhereElseAndItsSectionsResumeWhenTheirProposalIsBack) {
    make_model_ready();
    GrantCall Call;
    Call.Title = QStringLiteral("Girls' Education Fund");
    Call.DonorName = QStringLiteral("Rivers Foundation");
    const qint64 CallId = GrantCallRepository().save(Call);
    const auto choose = [this](qint64 Id) {
        QComboBox* Combo = maker_open_chooser(_screen.get());
        const int Row = Combo->findData(Id);
        ASSERT_GE(Row, 0);
        Combo->setCurrentIndex(Row);
        emit Combo->activated(Row);
    };
    QTemporaryDir Files;
    const QString Document = import_fixtures::write_docx(import_fixtures::other_organisation_proposal(),
                                                         Files.filePath(QStringLiteral("Kestrel proposal.docx")));
    struct Road {
        const char* Name;
        std::function<void(qint64 Id, qint64 Other)> Leave;
        bool IsBack = false;       // the road leads back to the import left
        bool IsNewImport = false;  // what opens next is an import whose own sections are written
    };
    const Road Roads[] = {
        {"another import with the same sections, from the Open chooser", [&](qint64, qint64 Other) { choose(Other); }},
        {"the same import again, from the Open chooser", [&](qint64 Id, qint64) { choose(Id); }, true},
        {"a new proposal for a grant call",
         [&](qint64, qint64) { ASSERT_TRUE(_screen->open_new_from_grant_call(static_cast<int>(CallId))); }},
        {"the reset", [&](qint64, qint64) { _screen->close_after_reset(); }},
        {"a version of it restored",
         [&](qint64 Id, qint64) { restore_a_stored_version(*_screen, Id, QStringLiteral("Mine")); }},
        {"a document imported over it",
         [&](qint64, qint64) {
             DialogHandlers Handlers;
             Handlers.OpenFile = [&Document](QWidget*, const QString&, const QString&, const QString&) {
                 return Document;
             };
             Handlers.Exec = [](QDialog&) { return int(QMessageBox::Ok); };
             const ScopedDialogHandlers Answers(Handlers);
             ASSERT_TRUE(run_part()->import_existing_proposal());
             ASSERT_TRUE(wait_until(
                 [this] { return !ImportProbe::is_reading(*run_part()) && !ImportProbe::worker(*run_part()); },
                 WAIT_MS));
             ASSERT_TRUE(ProposalMakerProbe::wait_until_opened(_screen.get()));
             ASSERT_EQ(ProposalMakerProbe::open(*_screen).record()->ImportedFrom,
                       QStringLiteral("Kestrel proposal.docx"));
         },
         false, true},
    };
    const QStringList All{"s1", "s2", "s3"};
    for (const Road& Each : Roads) {
        SCOPED_TRACE(Each.Name);
        const qint64 Id = store_import(sections(3));
        const qint64 Other = store_import(sections(3));
        open(Id);
        hold_replies();
        const int Asked = chat_requests();
        start_all();
        ASSERT_TRUE(wait_until([&] { return chat_requests() > Asked; }, WAIT_MS));

        Each.Leave(Id, Other);
        EXPECT_TRUE(Each.IsNewImport || !is_writing());
        EXPECT_EQ(waiting_import_sections(stored_plan(Id)), All);
        if (ProposalMakerProbe::open(*_screen).id() == Id) {
            EXPECT_EQ(ImportProbe::waiting_import_sections(*run_part()), All);
        }
        release_replies();
        ASSERT_TRUE(wait_for_run_end());
        QTest::qWait(0);
        ASSERT_TRUE(wait_for_run_end());
        EXPECT_FALSE(ProposalRepository().get_by_id(Other)->ContentHtml.contains(REPLY));
        if (!Each.IsBack && !Each.IsNewImport) {
            // The page shows another proposal, nothing, or the restored text: none takes the
            // late replies.
            EXPECT_FALSE(editor().toPlainText().contains(REPLY)) << editor().toPlainText().toStdString();
        }
        if (!Each.IsBack) {
            open(Id);
        }
        ASSERT_TRUE(wait_until(
            [&] { return ImportProbe::waiting_import_sections(*run_part()).isEmpty() && !is_writing(); }, WAIT_MS));
        for (const QString& SourceId : All) {
            EXPECT_FALSE(slot_text(SourceId).isEmpty()) << qPrintable(SourceId);
        }
        EXPECT_TRUE(wait_until([&] { return waiting_import_sections(stored_plan(Id)).isEmpty(); }, WAIT_MS));
        EXPECT_TRUE(_screen->save_pending_changes().isEmpty());
    }
}

TEST_F(ImportRunTest, SectionsStillBeingWrittenAtQuitWaitForTheModelNextTime) {
    make_model_ready();
    const qint64 Id = store_import(sections(3));
    open(Id);
    hold_replies();
    start_all();
    ASSERT_TRUE(wait_until([this] { return chat_requests() > 0; }, WAIT_MS));

    // Closing the window stores the pending work first; the program's quit follows.
    EXPECT_TRUE(_screen->save_pending_changes().isEmpty());
    EXPECT_TRUE(is_writing());
    ProposalMakerProbe::about_to_quit(*_screen);
    EXPECT_FALSE(is_writing());
    EXPECT_EQ(waiting_import_sections(stored_plan(Id)), (QStringList{"s1", "s2", "s3"}));
    // Pending work stored after the quit carries the same plan.
    EXPECT_TRUE(_screen->save_pending_changes().isEmpty());
    EXPECT_EQ(waiting_import_sections(stored_plan(Id)), (QStringList{"s1", "s2", "s3"}));
}

// ---- Section visuals ----------------------------------------------------------------------

TEST_F(ImportRunTest, VisualsFollowWrittenSectionsOnceEachInQueueOrder) {
    QList<SectionSpec> Specs = {
        spec("s1", "Problem Statement"),
        spec("s2", "Objectives"),
        spec("s3", "Methodology", MARKER_EMPTY, "Could not write this section from your data"),
        spec("s4", "Budget Letter", MARKER_FILLED, {}, QStringLiteral("cover letter")),
        spec("s5", "Budget"),
        spec("s6", "Our Story", MARKER_FILLED, {}, UNMATCHED_KEY),
    };
    const qint64 Id = store_import(Specs);
    ImportController& Import = open(Id);
    QStringList Built;
    ImportProbe::set_section_extras_maker(Import, [&Built](const QString& Name) {
        Built.append(Name);
        if (Name == QLatin1String("Objectives")) {
            throw std::runtime_error("no chart for this section");
        }
        return QStringLiteral("<p>Visual of %1</p>").arg(Name);
    });
    QSignalSpy Saves(&ProposalMakerProbe::open(*_screen), &OpenProposal::Saved);
    for (const QString& SourceId : QStringList{"s5", "s1", "s2", "s1", "s3", "s4", "s6"}) {
        ImportProbe::queue_import_section_visuals(Import, SourceId);
    }
    QSignalSpy Runs(ImportProbe::run(Import).findChild<QTimer*>(QStringLiteral("import_visuals_timer")),
                    &QTimer::timeout);
    ASSERT_TRUE(wait_until([&] { return Runs.count() > 0; }, WAIT_MS));

    EXPECT_EQ(Built, (QStringList{"Budget", "Problem Statement", "Objectives"}));
    QTextDocument& Document = *maker_editor(_screen.get())->document();
    for (const QString& SourceId : QStringList{"s1", "s5"}) {
        EXPECT_TRUE(section_has_visuals(Document, SourceId)) << qPrintable(SourceId);
    }
    for (const QString& SourceId : QStringList{"s2", "s3", "s4", "s6"}) {
        EXPECT_FALSE(section_has_visuals(Document, SourceId)) << qPrintable(SourceId);
    }
    EXPECT_EQ(Document.toPlainText().count("Visual of Budget"), 1);
    EXPECT_EQ(Saves.count(), 1) << "one autosave for the whole run";
    QFile Log(crash_log_file());
    ASSERT_TRUE(Log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(Log.readAll()).contains("import section visuals"));
    EXPECT_TRUE(ProposalRepository().get_by_id(Id)->ContentHtml.contains("Visual of Problem Statement"));

    // A section written again keeps its one set of visuals, and nothing is saved for it.
    ImportProbe::queue_import_section_visuals(Import, "s1");
    ASSERT_TRUE(wait_until([&] { return Runs.count() > 1; }, WAIT_MS));
    EXPECT_EQ(Document.toPlainText().count("Visual of Problem Statement"), 1);
    EXPECT_EQ(Saves.count(), 1);
}

// A donor's form is answered in the donor's own places: no chart, table or figure cards of
// the program's are put under its questions, whatever their words.
TEST_F(ImportRunTest, ADonorsFormGetsNoVisuals) {
    const qint64 Id = store_import({spec("s1", "B. Summary of the project (max. 100 words)"), spec("s2", "Budget")},
                                   DONOR_FORM_IMPORT_KIND);
    ImportController& Import = open(Id);
    QStringList Built;
    ImportProbe::set_section_extras_maker(Import, [&Built](const QString& Name) {
        Built.append(Name);
        return QStringLiteral("<p>Visual of %1</p>").arg(Name);
    });
    for (const QString& SourceId : QStringList{"s1", "s2"}) {
        ImportProbe::queue_import_section_visuals(Import, SourceId);
    }
    QSignalSpy Runs(ImportProbe::run(Import).findChild<QTimer*>(QStringLiteral("import_visuals_timer")),
                    &QTimer::timeout);
    ASSERT_TRUE(wait_until([&] { return Runs.count() > 0; }, WAIT_MS));
    EXPECT_TRUE(Built.isEmpty()) << Built.join(u',').toStdString();
    EXPECT_FALSE(maker_editor(_screen.get())->document()->toPlainText().contains(QStringLiteral("Visual of")));
}

// ---- The import road ------------------------------------------------------------------------

TEST_F(ImportRunTest, AnImportedDocumentIsWrittenByTheModelSeveralSectionsAtOnce) {
    set_total_ram_mb(16384);
    make_model_ready();
    QTemporaryDir Files;
    const QString Path = import_fixtures::write_docx(import_fixtures::other_organisation_proposal(),
                                                     Files.filePath(QStringLiteral("Kestrel proposal.docx")));
    DialogHandlers Handlers;
    Handlers.OpenFile = [Path](QWidget*, const QString&, const QString&, const QString&) { return Path; };
    Handlers.Exec = [](QDialog&) { return int(QMessageBox::Ok); };
    const ScopedDialogHandlers Answered(Handlers);
    _screen = std::make_unique<ProposalMakerScreen>();
    ImportProbe::set_import_provider_maker(
        *run_part(), [] { return std::make_unique<QwenTextProvider>(QString::fromLatin1(MODEL_TAG_SMALL)); });
    hold_replies();

    ASSERT_TRUE(run_part()->import_existing_proposal());
    ASSERT_TRUE(wait_until([this] { return chat_requests() == 3 && status_text().contains("3 sections"); }, WAIT_MS));
    EXPECT_TRUE(status_text().startsWith(QStringLiteral("Writing 3 sections \u2014 0 of ")))
        << status_text().toStdString();
    EXPECT_EQ(overlay()->source_ids().size(), 3);
    const QStringList Written = waiting_import_sections(*plan());
    EXPECT_TRUE(Written.isEmpty());

    release_replies();
    ASSERT_TRUE(wait_for_run_end());
    ASSERT_TRUE(wait_until([this] { return status_text().isEmpty(); }, WAIT_MS));
    const qint64 Id = *ProposalMakerProbe::open(*_screen).id();
    // The store follows on the save's worker.
    EXPECT_TRUE(wait_until([&] { return waiting_import_sections(stored_plan(Id)).isEmpty(); }, WAIT_MS));
    int WithText = 0;
    for (const auto& [SourceId, Slots] : slots_from_plan(*plan())) {
        WithText += slot_text(SourceId).isEmpty() ? 0 : 1;
    }
    EXPECT_GT(WithText, 0);
    EXPECT_EQ(overlay()->phase(), ImportProgressOverlay::PHASE_IDLE);
}

TEST_F(ImportRunTest, ATableInTheModelsReplyLandsAsAnEditorTable) {
    set_total_ram_mb(16384);
    make_model_ready();
    const qint64 Id = store_import({spec("s1", "Section 1")});
    open(Id);
    Server.set_reply("POST", "/api/chat",
                     ModelServerStub::chat(REPLY + QStringLiteral("\n\n| Village | Mentors |\n|---|---|\n"
                                                                  "| Wagholi | 12 |\n| Lohgaon | 9 |\n\n"
                                                                  "Each mentor visits ten families.")));
    start_all();
    ASSERT_TRUE(wait_for_run_end());
    const QTextDocument& Document = *editor().document();
    QTextTable* Table = nullptr;
    for (QTextBlock Block = Document.begin(); Block.isValid() && Table == nullptr; Block = Block.next()) {
        Table = QTextCursor(Block).currentTable();
    }
    ASSERT_NE(Table, nullptr) << Document.toPlainText().toStdString();
    ASSERT_EQ(Table->rows(), 3);
    ASSERT_EQ(Table->columns(), 2);
    QStringList Cells;
    for (int Row = 0; Row < Table->rows(); ++Row) {
        for (int Column = 0; Column < Table->columns(); ++Column) {
            Cells.append(Table->cellAt(Row, Column).firstCursorPosition().block().text());
        }
    }
    EXPECT_EQ(Cells, (QStringList{"Village", "Mentors", "Wagholi", "12", "Lohgaon", "9"}));
    EXPECT_FALSE(Document.toPlainText().contains(u'|')) << Document.toPlainText().toStdString();
    EXPECT_TRUE(slot_text("s1").startsWith(REPLY)) << slot_text("s1").toStdString();
}

}  // namespace

// While sections keep landing, the store passes (each reads the whole document) come at most
// every IMPORT_STORE_INTERVAL_MS and, after a slow one, that many times its time later: on a
// long proposal their share of the GUI thread stays the same as on a short one.
TEST(ImportStoreDelay, PassesKeepToAShareOfTheTime) {
    const struct {
        qint64 SinceLastMs;
        qint64 LastPassMs;
        int DelayMs;
    } Cases[] = {
        {std::numeric_limits<int>::max(), 0, 0},  // the run's first pass: at once
        {0, 0, IMPORT_STORE_INTERVAL_MS},
        {400, 20, IMPORT_STORE_INTERVAL_MS - 400},
        {IMPORT_STORE_INTERVAL_MS + 5, 20, 0},
        {0, 300, 300 * IMPORT_STORE_COST_FACTOR},
        {1000, 300, 300 * IMPORT_STORE_COST_FACTOR - 1000},
        {500, -4, IMPORT_STORE_INTERVAL_MS - 500},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(import_store_delay_ms(Case.SinceLastMs, Case.LastPassMs), Case.DelayMs)
            << Case.SinceLastMs << " " << Case.LastPassMs;
    }
}
