#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QMutex>
#include <QSemaphore>
#include <QSet>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <stdexcept>

#include "platform/thread_keeper.h"
#include "screens/proposal_maker/import/writing/import_generation_controller.h"
#include "screens/proposal_maker/open_proposal.h"
#include "services/document/anchor_index.h"
#include "services/document/document_anchors.h"
#include "services/document/program_edit.h"
#include "services/document/sliced_html.h"
#include "services/import/plan/import_plan_extras.h"

namespace {

// Long enough never to end a wait on a loaded machine; a wait only ends early on success.
constexpr int WAIT_MS = 60000;

// Sections "A", "B" and "C", one answer slot each, with their plan and a log of signals.
// With IsKeptWords each slot holds the source's words ("Their words in A."), kept until the
// section's draft comes.
struct ControllerFixture {
    const QStringList Ids = {"A", "B", "C"};
    // The run writes into the open proposal's text, which the editor shows.
    OpenProposal Open;
    QTextEdit Editor;
    std::shared_ptr<ImportPlan> Plan = std::make_shared<ImportPlan>();
    QStringList Log;
    int Written = 0;

    explicit ControllerFixture(bool IsKeptWords = false) {
        QString Html;
        SlotsBySection Slots;
        for (const QString& Id : Ids) {
            Html +=
                QStringLiteral("<h1><a name=\"tm-sec-%1\">&#8203;</a>%1</h1><p><a name=\"tm-slot-%1-0\">%2</a></p>")
                    .arg(Id, IsKeptWords ? QStringLiteral("Their words in %1.").arg(Id) : QStringLiteral("&#8203;"));
            PlanItem Item;
            Item.SourceId = Id;
            Item.Action = IsKeptWords ? ACTION_FILL_AI : Item.Action;
            Plan->Items.append(Item);
            Slots.append({Id, {SlotInfo{slot_anchor(Id, 0), Id, 0, "paragraph"}}});
        }
        Editor.setDocument(&Open.text());
        Editor.setHtml(Html);
        if (IsKeptWords) {
            store_plan_extras(*Plan, std::nullopt, std::nullopt, Slots);
            note_kept_slot_words(*Plan, Open.text());
        }
    }

    SectionJob job(const QString& Id, std::function<SectionResult()> Write) {
        return SectionJob{*Plan->item(Id), std::move(Write), {SlotInfo{slot_anchor(Id, 0), Id, 0, "paragraph"}}};
    }

    static SectionResult answer(const QString& Id) {
        return SectionResult{Id, {GeneratedBlock{-1, "paragraph", "Text of " + Id}}, "FILLED"};
    }

    // Blocks on Gate (at most WAIT_MS), then answers.
    static std::function<SectionResult()> gated(const QString& Id, QSemaphore& Gate) {
        return [Id, &Gate] {
            Gate.tryAcquire(1, WAIT_MS);
            return answer(Id);
        };
    }

    std::unique_ptr<ImportGenerationController> make(QList<SectionJob> Jobs, int MaxParallel) {
        auto Controller = std::make_unique<ImportGenerationController>(
            &Open, Plan, std::move(Jobs), [this] { ++Written; }, nullptr, MaxParallel);
        auto* Raw = Controller.get();
        QObject::connect(Raw, &ImportGenerationController::SectionStarted, Raw,
                         [this](const QString& Id, int Started, int Total) {
                             Log.append(QStringLiteral("started %1 %2/%3").arg(Id).arg(Started).arg(Total));
                         });
        QObject::connect(Raw, &ImportGenerationController::SectionDone, Raw,
                         [this](const QString& Id) { Log.append("done " + Id); });
        QObject::connect(
            Raw, &ImportGenerationController::ProgressChanged, Raw,
            [this](const QStringList& Active, int Done, int Total) {
                Log.append(QStringLiteral("progress [%1] %2/%3").arg(Active.join(',')).arg(Done).arg(Total));
            });
        QObject::connect(Raw, &ImportGenerationController::QueueFinished, Raw, [this] { Log.append("finished"); });
        return Controller;
    }

    QStringList slot_text(const QString& Id) const {
        return written_slot_texts(*Editor.document(), {{Id, {SlotInfo{slot_anchor(Id, 0), Id, 0, "paragraph"}}}})
            .value(0)
            .second;
    }
};

// Section "A" of Count answer slots in Editor, the last holding LastText; its slots.
QList<SlotInfo> many_slot_section(QTextEdit& Editor, int Count, const QString& LastText = QString()) {
    QString Html = QStringLiteral("<h1><a name=\"tm-sec-A\">&#8203;</a>A</h1>");
    QList<SlotInfo> Slots;
    for (int Slot = 0; Slot < Count; ++Slot) {
        Html += QStringLiteral("<p><a name=\"%1\">&#8203;</a>%2</p>")
                    .arg(slot_anchor("A", Slot), Slot == Count - 1 ? LastText.toHtmlEscaped() : QString());
        Slots.append(SlotInfo{slot_anchor("A", Slot), "A", Slot, "paragraph"});
    }
    Editor.setHtml(Html);
    return Slots;
}

}  // namespace

class ImportGenerationControllerProbe {
public:
    static qsizetype most_slots_read_in_a_turn(const ImportGenerationController& Controller) {
        return Controller._most_slots_read_in_a_turn;
    }
    // How far the landing's reading of a result's slots has come; 0 when none is under way.
    static qsizetype landing_slots_read(const ImportGenerationController& Controller) {
        return Controller._landing_check ? Controller._landing_check->Next : 0;
    }
};

TEST(ImportGenerationController, ResultsLandInArrivalOrderWithThePromisedSignals) {
    ControllerFixture Fixture;
    QSemaphore GateA;
    QSemaphore GateC;
    auto Controller = Fixture.make({Fixture.job("A", ControllerFixture::gated("A", GateA)),
                                    Fixture.job("B", [] { return ControllerFixture::answer("B"); }),
                                    Fixture.job("C", ControllerFixture::gated("C", GateC))},
                                   2);
    // A answers once B has landed, C once A has: B, A, C arrive in that order, each alone. A
    // thread is given its next section as soon as its result comes, before that lands.
    QObject::connect(Controller.get(), &ImportGenerationController::SectionDone, Controller.get(),
                     [&](const QString& Id) {
                         if (Id == "B") {
                             GateA.release();
                         }
                     });
    QObject::connect(Controller.get(), &ImportGenerationController::ProgressChanged, Controller.get(),
                     [&](const QStringList&, int Done) {
                         if (Done == 2) {
                             GateC.release();
                         }
                     });
    int EditsOfWriter = 0;
    int EditsOfProgram = 0;
    QObject::connect(&Fixture.Editor, &QTextEdit::textChanged, &Fixture.Editor, [&] {
        ++(ProgramEditScope::is_active(*Fixture.Editor.document()) ? EditsOfProgram : EditsOfWriter);
    });
    Controller->start();
    Controller->start();
    EXPECT_TRUE(Fixture.Log.isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return Fixture.Log.contains("finished"); }, WAIT_MS));
    EXPECT_EQ(Fixture.Log,
              QStringList({"started A 1/3", "started B 2/3", "progress [A,B] 0/3", "started C 3/3",
                           "progress [A,C] 0/3", "done B", "progress [A,C] 1/3", "progress [C] 1/3", "done A",
                           "progress [C] 2/3", "progress [] 2/3", "done C", "progress [] 3/3", "finished"}));
    EXPECT_EQ(Fixture.Written, 3);
    // Every landing is the program's own edit, which leaves the writer's save delay alone.
    EXPECT_EQ(EditsOfWriter, 0);
    EXPECT_GE(EditsOfProgram, 3);
    for (const QString& Id : Fixture.Ids) {
        EXPECT_EQ(Fixture.slot_text(Id), QStringList{"Text of " + Id});
        EXPECT_EQ(Fixture.Plan->item(Id)->Marker, "FILLED");
    }
    EXPECT_FALSE(Controller->is_running());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Controller->has_running_workers(); }, WAIT_MS));
}

static void results_that_arrive_together_land_in_one_edit(bool IsKeptWords) {
    ControllerFixture Fixture(IsKeptWords);
    ASSERT_EQ(holds_kept_words(*Fixture.Plan, "B"), IsKeptWords);
    QSemaphore Gate;
    QList<SectionJob> Jobs = {Fixture.job("A", ControllerFixture::gated("A", Gate)),
                              Fixture.job("B", ControllerFixture::gated("B", Gate)),
                              Fixture.job("C", ControllerFixture::gated("C", Gate))};
    // A fourth section, with no slot, waits for a thread: it is handed to one as soon as a
    // result comes, before the results land.
    Fixture.Plan->Items.append(PlanItem{});
    Fixture.Plan->Items.last().SourceId = "D";
    Jobs.append(SectionJob{*Fixture.Plan->item("D"), [] { return ControllerFixture::answer("D"); }, {}});
    auto Controller = Fixture.make(Jobs, 3);
    Controller->start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Controller->running_workers().size() == 3; }, WAIT_MS));
    // All three answer while the event loop is not turning: their results wait together.
    std::atomic<int> Answered{0};
    for (SectionWriteWorker* Each : Controller->running_workers()) {
        QObject::connect(
            Each, &SectionWriteWorker::Finished, Each, [&Answered](int, const SectionResult&) { ++Answered; },
            Qt::DirectConnection);
    }
    Gate.release(3);
    QElapsedTimer Waited;
    Waited.start();
    while (Answered.load() < 3 && Waited.elapsed() < WAIT_MS) {
        QThread::yieldCurrentThread();
    }
    ASSERT_EQ(Answered.load(), 3);
    int Turn = 0;
    QTimer Ticks;
    Ticks.setInterval(0);
    QObject::connect(&Ticks, &QTimer::timeout, [&Turn] { ++Turn; });
    Ticks.start();
    QList<int> TurnsDone;
    std::optional<int> TurnStartedD;
    QObject::connect(Controller.get(), &ImportGenerationController::SectionDone, Controller.get(),
                     [&](const QString& Id) {
                         if (Id != "D") {
                             TurnsDone.append(Turn);
                         }
                     });
    QObject::connect(Controller.get(), &ImportGenerationController::SectionStarted, Controller.get(),
                     [&](const QString& Id) {
                         if (Id == "D") {
                             TurnStartedD = Turn;
                         }
                     });
    int Edits = 0;
    QObject::connect(Fixture.Editor.document(), &QTextDocument::contentsChange, Fixture.Editor.document(),
                     [&Edits](int, int, int) { ++Edits; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return Fixture.Log.contains("finished"); }, WAIT_MS));
    ASSERT_EQ(TurnsDone.size(), 3);
    EXPECT_EQ(TurnsDone[0], TurnsDone[2]);
    EXPECT_EQ(Edits, 1);
    ASSERT_TRUE(TurnStartedD.has_value());
    EXPECT_LE(*TurnStartedD, TurnsDone[0]);
    EXPECT_EQ(Fixture.Written, 4);
    for (const QString& Id : Fixture.Ids) {
        EXPECT_EQ(Fixture.slot_text(Id), QStringList{"Text of " + Id});
        EXPECT_EQ(Fixture.Plan->item(Id)->Marker, "FILLED");
        EXPECT_FALSE(holds_kept_words(*Fixture.Plan, Id));
    }
    EXPECT_EQ(Fixture.Editor.toPlainText(), QString("\u200bA\nText of A\n\u200bB\nText of B\n\u200bC\nText of C"));
}

// Sections written while the event loop was busy land together: in one turn and as one edit
// of the document, so that Qt lays a long document out again once for them, not once for each
// (each layout walks every block after the first change). Each still gets its own signals.
// The same when the slots hold the source's kept words: they give way to the drafts in the
// landing's one edit, so a long page is laid out again once for all of them.
TEST(ImportGenerationController, ResultsThatArriveTogetherLandInOneEdit) {
    for (const bool IsKeptWords : {false, true}) {
        SCOPED_TRACE(IsKeptWords ? "kept words" : "empty slots");
        results_that_arrive_together_land_in_one_edit(IsKeptWords);
    }
}

// A save writing the page in slices is on its way: the results wait for it, so that their
// edits far back in the page do not start its slices over, and go in once it is done; a save
// that never ends holds each of them only a short while.
TEST(ImportGenerationController, ResultsWaitForASaveWritingThePageInSlices) {
    for (const bool IsSaveEnding : {true, false}) {
        ControllerFixture Fixture;
        auto Save = std::make_unique<SlicedHtmlWriter>(*Fixture.Editor.document());
        auto Answered = std::make_shared<std::atomic<int>>(0);
        QList<SectionJob> Jobs;
        for (const QString& Id : Fixture.Ids) {
            Jobs.append(Fixture.job(Id, [Id, Answered] {
                SectionResult Result = ControllerFixture::answer(Id);
                ++*Answered;
                return Result;
            }));
        }
        auto Controller = Fixture.make(Jobs, 3);
        Controller->start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return *Answered == 3; }, WAIT_MS));
        // A few turns of the event loop, far less than the while a result may wait.
        int Turns = 0;
        ASSERT_TRUE(QTest::qWaitFor([&] { return ++Turns >= 10; }, WAIT_MS));
        EXPECT_EQ(Fixture.Written, 0) << (IsSaveEnding ? "a save that ends" : "a save that never ends");
        if (IsSaveEnding) {
            while (!Save->step(QDeadlineTimer(0))) {
            }
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return Fixture.Log.contains("finished"); }, WAIT_MS));
        EXPECT_EQ(Fixture.Written, 3);
        for (const QString& Id : Fixture.Ids) {
            EXPECT_EQ(Fixture.slot_text(Id), QStringList{"Text of " + Id});
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return !Controller->has_running_workers(); }, WAIT_MS));
    }
}

// A long page's save takes longer than the short while a result waits for it: once a landing
// has started its slices over, the results that follow wait for it to end, so that a run
// writing section after section cannot keep the page from ever being stored.
TEST(ImportGenerationController, AResultThatStartedASaveOverLetsItEndBeforeTheNextLands) {
    ControllerFixture Fixture;
    auto Save = std::make_unique<SlicedHtmlWriter>(*Fixture.Editor.document());
    QSemaphore GateB;
    auto Controller = Fixture.make({Fixture.job("A", [] { return ControllerFixture::answer("A"); }),
                                    Fixture.job("B", ControllerFixture::gated("B", GateB))},
                                   2);
    Controller->start();
    // A waits its short while, then goes in over the save.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Fixture.Written == 1; }, WAIT_MS));
    GateB.release();
    // B stays out for well past that short while: the save has not ended.
    QTest::qWait(3000);
    EXPECT_EQ(Fixture.Written, 1);
    EXPECT_TRUE(Fixture.slot_text("B").isEmpty());
    while (!Save->step(QDeadlineTimer(0))) {
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return Fixture.Log.contains("finished"); }, WAIT_MS));
    EXPECT_EQ(Fixture.slot_text("B"), QStringList{"Text of B"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Controller->has_running_workers(); }, WAIT_MS));
}

TEST(ImportGenerationController, CancelDropsResultsAndKeepsRunningThreadsAlive) {
    ControllerFixture Fixture;
    QSemaphore GateA;
    QSemaphore GateB;
    auto Controller = Fixture.make(
        {Fixture.job("A", ControllerFixture::gated("A", GateA)), Fixture.job("B", ControllerFixture::gated("B", GateB)),
         Fixture.job("C", [] { return ControllerFixture::answer("C"); })},
        2);
    Controller->start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Fixture.Log.size() == 3; }, WAIT_MS));
    Controller->cancel();
    EXPECT_FALSE(Controller->is_running());
    int ThreadsEnded = 0;
    QObject::connect(Controller.get(), &ImportGenerationController::ThreadsEnded, [&ThreadsEnded] { ++ThreadsEnded; });
    GateA.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Controller->running_workers().size() == 1; }, WAIT_MS));
    EXPECT_EQ(ThreadsEnded, 0);  // B's thread still runs
    QTest::qWait(0);
    EXPECT_EQ(Fixture.Log.size(), 3);  // nothing after the first fill
    EXPECT_EQ(Fixture.Written, 0);
    EXPECT_TRUE(Fixture.slot_text("A").isEmpty());

    // B still runs: its thread outlives the controller and ends on its own.
    const int KeptBefore = kept_thread_count();
    Controller.reset();
    EXPECT_EQ(kept_thread_count(), KeptBefore + 1);
    GateB.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return kept_thread_count() == KeptBefore; }, WAIT_MS));
    EXPECT_TRUE(Fixture.slot_text("B").isEmpty());
}

TEST(ImportGenerationController, FailingJobMarksItsSectionEmptyAndTheQueueGoesOn) {
    ControllerFixture Fixture;
    Fixture.Plan->item("A")->Reason = "old";
    auto Controller = Fixture.make({Fixture.job("A", []() -> SectionResult { throw std::runtime_error("model gone"); }),
                                    Fixture.job("B", [] { return ControllerFixture::answer("B"); })},
                                   0);
    EXPECT_EQ(Controller->max_parallel(), 1);
    Controller->start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Fixture.Log.contains("finished"); }, WAIT_MS));
    EXPECT_EQ(Fixture.Plan->item("A")->Marker, "EMPTY");
    EXPECT_EQ(Fixture.Plan->item("A")->Reason, "Generation failed");
    EXPECT_TRUE(Fixture.slot_text("A").isEmpty());
    EXPECT_EQ(Fixture.slot_text("B"), QStringList{"Text of B"});
    EXPECT_TRUE(Fixture.Log.contains("done A"));
}

TEST(ImportGenerationController, TheLastThreadEndingIsSaidOnceAfterACancel) {
    ControllerFixture Fixture;
    QSemaphore GateA;
    QSemaphore GateB;
    auto Controller = Fixture.make({Fixture.job("A", ControllerFixture::gated("A", GateA)),
                                    Fixture.job("B", ControllerFixture::gated("B", GateB))},
                                   2);
    int ThreadsEnded = 0;
    QObject::connect(Controller.get(), &ImportGenerationController::ThreadsEnded, [&ThreadsEnded] { ++ThreadsEnded; });
    Controller->start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Controller->running_workers().size() == 2; }, WAIT_MS));
    Controller->cancel();
    GateA.release();
    GateB.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ThreadsEnded > 0; }, WAIT_MS));
    QTest::qWait(0);
    EXPECT_EQ(ThreadsEnded, 1);
    EXPECT_FALSE(Controller->has_running_workers());
}

TEST(ImportGenerationController, AWorkerThatFailsNamesTheErrorsClass) {
    const struct {
        std::function<SectionResult()> Job;
        QString Reason;
    } Cases[] = {
        {[]() -> SectionResult { throw std::runtime_error("model gone"); }, "Generation failed (runtime_error)"},
        {[]() -> SectionResult { throw std::out_of_range("no slot"); }, "Generation failed (out_of_range)"},
        {[]() -> SectionResult { throw 42; }, "Generation failed (unknown error)"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Reason.toStdString());
        SectionWriteWorker Worker(7, Case.Job);
        Worker.close();
        std::optional<SectionResult> Got;
        QObject::connect(&Worker, &SectionWriteWorker::Finished, &Worker,
                         [&Got](int Index, const SectionResult& Result) {
                             EXPECT_EQ(Index, 7);
                             Got = Result;
                         });
        Worker.start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return Got.has_value(); }, WAIT_MS));
        Worker.wait();
        EXPECT_EQ(Got->Marker, "EMPTY");
        ASSERT_EQ(Got->Blocks.size(), 1);
        EXPECT_TRUE(Got->Blocks.first().IsEmpty);
        EXPECT_EQ(Got->Blocks.first().Reason, Case.Reason);
    }
}

TEST(ImportGenerationController, EmptyJobListFinishesAtOnceAndPausedQueueWaits) {
    ControllerFixture Fixture;
    auto Empty = Fixture.make({}, 3);
    Empty->start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Fixture.Log.contains("finished"); }, WAIT_MS));
    EXPECT_EQ(Fixture.Log, QStringList({"progress [] 0/0", "finished"}));

    Fixture.Log.clear();
    auto Controller = Fixture.make({Fixture.job("A", [] { return ControllerFixture::answer("A"); })}, 1);
    Controller->pause();
    Controller->start();
    QTest::qWait(0);
    EXPECT_TRUE(Fixture.Log.isEmpty());
    EXPECT_TRUE(Controller->is_running());
    Controller->resume();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Fixture.Log.contains("finished"); }, WAIT_MS));
    EXPECT_EQ(Fixture.slot_text("A"), QStringList{"Text of A"});
}

// The sections of a run are written on at most MaxParallel threads, each taking one section
// after another (what a thread keeps for the writer serves every section it writes), and the
// threads end with the queue.
TEST(ImportGenerationController, ARunsSectionsShareAtMostMaxParallelThreads) {
    ControllerFixture Fixture;
    QMutex Lock;
    QSet<QThread*> Threads;
    int Jobs = 0;
    QList<SectionJob> Queue;
    for (int Round = 0; Round < 3; ++Round) {
        for (const QString& Id : Fixture.Ids) {
            Queue.append(Fixture.job(Id, [&, Id] {
                const QMutexLocker Locker(&Lock);
                Threads.insert(QThread::currentThread());
                ++Jobs;
                // Nothing is written, so every section of the queue is sent in its turn.
                GeneratedBlock Nothing{-1, "paragraph"};
                Nothing.IsEmpty = true;
                return SectionResult{Id, {Nothing}, "EMPTY"};
            }));
        }
    }
    auto Controller = Fixture.make(Queue, 2);
    int ThreadsEnded = 0;
    QObject::connect(Controller.get(), &ImportGenerationController::ThreadsEnded, [&ThreadsEnded] { ++ThreadsEnded; });
    Controller->start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Fixture.Log.contains("finished"); }, WAIT_MS));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ThreadsEnded > 0; }, WAIT_MS));
    EXPECT_EQ(ThreadsEnded, 1);
    EXPECT_FALSE(Controller->has_running_workers());
    EXPECT_EQ(Jobs, 9);
    EXPECT_GE(Threads.size(), 1);
    EXPECT_LE(Threads.size(), 2);
    EXPECT_EQ(Fixture.Written, 9);
    EXPECT_EQ(Fixture.Log.filter("done ").size(), 9);
}

// Whether the writer typed into a section of many thousand slots is read over several turns,
// a part of its slots in each, before the section is sent; words typed into its last slot
// still keep it from the model.
TEST(ImportGenerationController, ASectionOfManySlotsIsReadOverSeveralTurnsBeforeItIsSent) {
    constexpr int SLOTS = 6000;
    for (const bool IsLastTyped : {false, true}) {
        OpenProposal Open;
        QTextEdit Editor;
        Editor.setDocument(&Open.text());
        const QList<SlotInfo> Slots =
            many_slot_section(Editor, SLOTS, IsLastTyped ? QStringLiteral("Typed by hand") : QString());
        auto Plan = std::make_shared<ImportPlan>();
        PlanItem Item;
        Item.SourceId = "A";
        Plan->Items.append(Item);
        std::atomic<bool> IsSent = false;
        QList<SectionJob> Jobs = {SectionJob{Item,
                                             [&IsSent] {
                                                 IsSent = true;
                                                 return ControllerFixture::answer("A");
                                             },
                                             Slots}};
        ImportGenerationController Controller(&Open, Plan, std::move(Jobs), nullptr);
        bool IsKeptAside = false;
        bool IsFinished = false;
        QObject::connect(&Controller, &ImportGenerationController::SectionKeptAside, &Controller,
                         [&] { IsKeptAside = true; });
        QObject::connect(&Controller, &ImportGenerationController::QueueFinished, &Controller,
                         [&] { IsFinished = true; });
        Controller.start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return IsFinished; }, WAIT_MS)) << IsLastTyped;
        EXPECT_EQ(IsSent, !IsLastTyped);
        EXPECT_EQ(IsKeptAside, IsLastTyped);
        EXPECT_EQ(Plan->item("A")->Marker, IsLastTyped ? MARKER_REVIEW : QStringLiteral("FILLED"));
        const qsizetype Most = ImportGenerationControllerProbe::most_slots_read_in_a_turn(Controller);
        EXPECT_GT(Most, 0);
        EXPECT_LE(Most, SLOTS / 4) << IsLastTyped;
        ASSERT_TRUE(QTest::qWaitFor([&] { return !Controller.has_running_workers(); }, WAIT_MS));
    }
}

// The result of a section of many thousand slots lands once its slots were read over several
// turns, a part of them in each; words the writer typed into a slot before the result came,
// or while its slots were being read, keep the result from the page. A result that lands is
// remembered as the program's own text.
TEST(ImportGenerationController, AManySlotSectionsResultIsReadOverSeveralTurnsBeforeItLands) {
    constexpr int SLOTS = 6000;
    enum class Typed { NEVER, BEFORE_THE_RESULT, WHILE_ITS_SLOTS_ARE_READ };
    for (const Typed When : {Typed::NEVER, Typed::BEFORE_THE_RESULT, Typed::WHILE_ITS_SLOTS_ARE_READ}) {
        SCOPED_TRACE(static_cast<int>(When));
        OpenProposal Open;
        QTextEdit Editor;
        Editor.setDocument(&Open.text());
        const QList<SlotInfo> Slots = many_slot_section(Editor, SLOTS);
        auto Plan = std::make_shared<ImportPlan>();
        PlanItem Item;
        Item.SourceId = "A";
        Plan->Items.append(Item);
        QSemaphore Gate;
        ImportGenerationController Controller(&Open, Plan,
                                              {SectionJob{Item, ControllerFixture::gated("A", Gate), Slots}}, nullptr);
        QString KeptAside;
        bool IsFinished = false;
        QObject::connect(&Controller, &ImportGenerationController::SectionKeptAside, &Controller,
                         [&](const QString&, const QString&, const QString& Text) { KeptAside = Text; });
        QObject::connect(&Controller, &ImportGenerationController::QueueFinished, &Controller,
                         [&] { IsFinished = true; });
        const auto TypeIntoFirstSlot = [&Editor] {
            QTextCursor Cursor(AnchorIndex::of(*Editor.document()).block_of(slot_anchor("A", 0)));
            Cursor.movePosition(QTextCursor::EndOfBlock);
            Cursor.insertText(QStringLiteral("Typed by hand"));
        };
        const auto FirstSlot = [&] {
            return AnchorIndex::of(*Editor.document()).written_slot_texts({{"A", Slots.mid(0, 1)}}).value(0).second;
        };
        Controller.start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !Controller.active_ids().isEmpty(); }, WAIT_MS));
        if (When == Typed::BEFORE_THE_RESULT) {
            TypeIntoFirstSlot();
        }
        // Between two turns of the landing's reading, once it has read a part of the slots.
        bool IsTyped = false;
        QTimer Typist;
        QObject::connect(&Typist, &QTimer::timeout, &Typist, [&] {
            if (When == Typed::WHILE_ITS_SLOTS_ARE_READ && !IsTyped &&
                ImportGenerationControllerProbe::landing_slots_read(Controller) > 0) {
                IsTyped = true;
                TypeIntoFirstSlot();
            }
        });
        Typist.start(0);
        Gate.release();
        ASSERT_TRUE(QTest::qWaitFor([&] { return IsFinished; }, WAIT_MS));
        EXPECT_EQ(IsTyped, When == Typed::WHILE_ITS_SLOTS_ARE_READ);
        if (When == Typed::NEVER) {
            EXPECT_EQ(FirstSlot(), QStringList{"Text of A"});
            EXPECT_EQ(Plan->item("A")->Marker, "FILLED");
            EXPECT_TRUE(KeptAside.isNull());
            const QStringList Now =
                AnchorIndex::of(*Editor.document()).written_slot_texts({{"A", Slots}}).value(0).second;
            EXPECT_TRUE(holds_only_program_text(*Plan, "A", Now));
        } else {
            EXPECT_EQ(FirstSlot(), QStringList{"Typed by hand"});
            EXPECT_EQ(Plan->item("A")->Marker, MARKER_REVIEW);
            EXPECT_EQ(KeptAside, "Text of A");
        }
        const qsizetype Most = ImportGenerationControllerProbe::most_slots_read_in_a_turn(Controller);
        EXPECT_GT(Most, 0);
        EXPECT_LE(Most, SLOTS / 4);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !Controller.has_running_workers(); }, WAIT_MS));
    }
}

// A filled proposal's words wait in its slots: the draft replaces them whole (a slot the draft
// leaves unwritten is emptied, never a mix of the two), and a section whose kept words the
// writer changed stays as the writer left it.
TEST(ImportGenerationController, KeptWordsGiveWayToTheDraftUnlessTheWriterChangedThem) {
    OpenProposal Open;
    QTextEdit Editor;
    Editor.setDocument(&Open.text());
    Editor.setHtml(
        QStringLiteral("<h1><a name=\"tm-sec-A\">&#8203;</a>A</h1>"
                       "<p><a name=\"tm-slot-A-0\">Their first paragraph.</a></p>"
                       "<p><a name=\"tm-slot-A-1\">Their second paragraph.</a></p>"
                       "<h1><a name=\"tm-sec-B\">&#8203;</a>B</h1>"
                       "<p><a name=\"tm-slot-B-0\">Their third paragraph.</a></p>"));
    const QList<SlotInfo> SlotsOfA = {SlotInfo{slot_anchor("A", 0), "A", 0, "paragraph"},
                                      SlotInfo{slot_anchor("A", 1), "A", 1, "paragraph"}};
    const QList<SlotInfo> SlotsOfB = {SlotInfo{slot_anchor("B", 0), "B", 0, "paragraph"}};
    auto Plan = std::make_shared<ImportPlan>();
    for (const QString& Id : {QStringLiteral("A"), QStringLiteral("B")}) {
        PlanItem Item;
        Item.SourceId = Id;
        Item.Action = ACTION_FILL_AI;
        Plan->Items.append(Item);
    }
    store_plan_extras(*Plan, std::nullopt, std::nullopt, SlotsBySection{{"A", SlotsOfA}, {"B", SlotsOfB}});
    ASSERT_TRUE(note_kept_slot_words(*Plan, Open.text()));
    ASSERT_TRUE(holds_kept_words(*Plan, "A"));
    // The writer adds to B's kept words before the run.
    QTextCursor Typing = Open.text().find(QStringLiteral("Their third paragraph."));
    Typing.movePosition(QTextCursor::EndOfBlock);
    Typing.insertText(QStringLiteral(" Our own note."));

    const auto Answer = [](const QString& Id) {
        return [Id] { return SectionResult{Id, {GeneratedBlock{-1, "paragraph", "Draft of " + Id}}, "FILLED"}; };
    };
    ImportGenerationController Controller(
        &Open, Plan,
        {SectionJob{*Plan->item("A"), Answer("A"), SlotsOfA}, SectionJob{*Plan->item("B"), Answer("B"), SlotsOfB}},
        [] {}, nullptr, 1);
    bool IsFinished = false;
    QObject::connect(&Controller, &ImportGenerationController::QueueFinished, &Controller,
                     [&IsFinished] { IsFinished = true; });
    Controller.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return IsFinished; }, WAIT_MS));
    const QString Page = Open.text().toPlainText();
    EXPECT_TRUE(Page.contains(QStringLiteral("Draft of A"))) << Page.toStdString();
    EXPECT_FALSE(Page.contains(QStringLiteral("Their first paragraph."))) << Page.toStdString();
    EXPECT_FALSE(Page.contains(QStringLiteral("Their second paragraph."))) << Page.toStdString();
    EXPECT_FALSE(holds_kept_words(*Plan, "A"));
    EXPECT_TRUE(Page.contains(QStringLiteral("Their third paragraph. Our own note."))) << Page.toStdString();
    EXPECT_FALSE(Page.contains(QStringLiteral("Draft of B"))) << Page.toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Controller.has_running_workers(); }, WAIT_MS));
}

// Sections whose source's words give way to their drafts are cleared in the landing's edit:
// in a long document the results that arrive together land one such section a turn, while a
// short one takes them together (above).
TEST(ImportGenerationController, ALongDocumentsKeptWordsGiveWayOneSectionALanding) {
    OpenProposal Open;
    QTextEdit Editor;
    Editor.setDocument(&Open.text());
    const QStringList Ids = {"A", "B", "C"};
    auto Plan = std::make_shared<ImportPlan>();
    SlotsBySection Slots;
    QString Html;
    for (const QString& Id : Ids) {
        Html += QStringLiteral(
                    "<h1><a name=\"tm-sec-%1\">&#8203;</a>%1</h1>"
                    "<p><a name=\"tm-slot-%1-0\">Their words in %1.</a></p>")
                    .arg(Id);
        PlanItem Item;
        Item.SourceId = Id;
        Item.Action = ACTION_FILL_AI;
        Plan->Items.append(Item);
        Slots.append({Id, {SlotInfo{slot_anchor(Id, 0), Id, 0, "paragraph"}}});
    }
    Html += QStringLiteral("<p>A paragraph of the report after its sections.</p>").repeated(30000);
    Editor.setHtml(Html);
    store_plan_extras(*Plan, std::nullopt, std::nullopt, Slots);
    ASSERT_TRUE(note_kept_slot_words(*Plan, Open.text()));

    QSemaphore Gate;
    QList<SectionJob> Jobs;
    for (const QString& Id : Ids) {
        Jobs.append(
            SectionJob{*Plan->item(Id),
                       [Id, &Gate] {
                           Gate.tryAcquire(1, WAIT_MS);
                           return SectionResult{Id, {GeneratedBlock{-1, "paragraph", "Draft of " + Id}}, "FILLED"};
                       },
                       {SlotInfo{slot_anchor(Id, 0), Id, 0, "paragraph"}}});
    }
    ImportGenerationController Controller(
        &Open, Plan, Jobs, [] {}, nullptr, 3);
    bool IsFinished = false;
    QObject::connect(&Controller, &ImportGenerationController::QueueFinished, &Controller,
                     [&IsFinished] { IsFinished = true; });
    Controller.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Controller.running_workers().size() == 3; }, WAIT_MS));
    // All three answer while the event loop is not turning: their results wait together.
    std::atomic<int> Answered{0};
    for (SectionWriteWorker* Each : Controller.running_workers()) {
        QObject::connect(
            Each, &SectionWriteWorker::Finished, Each, [&Answered](int, const SectionResult&) { ++Answered; },
            Qt::DirectConnection);
    }
    Gate.release(3);
    QElapsedTimer Waited;
    Waited.start();
    while (Answered.load() < 3 && Waited.elapsed() < WAIT_MS) {
        QThread::yieldCurrentThread();
    }
    ASSERT_EQ(Answered.load(), 3);
    int Turn = 0;
    QTimer Ticks;
    Ticks.setInterval(0);
    QObject::connect(&Ticks, &QTimer::timeout, [&Turn] { ++Turn; });
    Ticks.start();
    QList<int> TurnsDone;
    QObject::connect(&Controller, &ImportGenerationController::SectionDone, &Controller,
                     [&](const QString&) { TurnsDone.append(Turn); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return IsFinished; }, WAIT_MS));
    ASSERT_EQ(TurnsDone.size(), 3);
    EXPECT_LT(TurnsDone[0], TurnsDone[1]);
    EXPECT_LT(TurnsDone[1], TurnsDone[2]);
    const QString Page = Open.text().toPlainText();
    for (const QString& Id : Ids) {
        EXPECT_TRUE(Page.contains("Draft of " + Id)) << Id.toStdString();
        EXPECT_FALSE(Page.contains("Their words in " + Id)) << Id.toStdString();
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Controller.has_running_workers(); }, WAIT_MS));
}
