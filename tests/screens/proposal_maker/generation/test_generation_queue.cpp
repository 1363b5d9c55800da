// The section generation queue: document order, the step loop with its typing skip,
// pause, resume, cancel and retry, drafting on workers, the three placement paths, the
// silent retry, the end of a batch, and teardown with work in flight.
#include <gtest/gtest.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPointer>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <atomic>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "platform/config.h"
#include "platform/crash_logger.h"
#include "platform/thread_keeper.h"
#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/generation/generation_queue.h"
#include "screens/proposal_maker/open_proposal.h"
#include "services/ai/ai_text_provider.h"
#include "services/document/proposal_sections.h"
#include "services/document/proposal_text_format.h"
#include "tests/support/ai_provider_fixture.h"
#include "tests/support/document_builder.h"
#include "tests/support/temp_home.h"

namespace {

const QString SMALL_TAG = QString::fromLatin1(MODEL_TAG_SMALL);

// Builds the origin a draft reports when the model did not write it. An empty Failure stands for
// offline by choice and leads to no notice; a filled one also makes the queue tell the writer the
// cause.
SectionOrigin written_offline(const std::optional<AiFailure>& Failure) {
    SectionOrigin Origin;
    Origin.IsOffline = true;
    Origin.Failure = Failure;
    return Origin;
}

// What the scripted provider was asked and how it answers. Gates hold a call until the
// test opens them (or the provider is aborted), so a test can act while work is in flight.
struct Script {
    // Guards the members that are not atomic, which a drafting worker reads and writes while the
    // test thread is busy. Code that leaves the lock out, such as a test that sets FailuresLeft,
    // runs before start() or after "finished", when no draft is out.
    std::mutex Mutex;
    QStringList Drafted;  // "<name>" or "<name> (regenerate)", in call order
    QStringList SkillTexts;
    // How many more calls for a section throw. A name that is absent counts as 0 and succeeds.
    // With {"Budget", 2} the first attempt throws and leaves 1, the second throws and leaves 0,
    // and a third would return a draft.
    QHash<QString, int> FailuresLeft;
    // Raised before the call waits at its gate, so WarmUps == 1 tells a test that the warm-up has
    // been entered, not that it is over.
    std::atomic<int> WarmUps{0};
    std::atomic<int> EndBatches{0};
    // Goes up before the wait at the draft gate and down after it. While the gate is shut, a value
    // of 1 means that a worker is held inside generate_section().
    std::atomic<int> DraftsInFlight{0};
    std::atomic<bool> IsEndBatchFailing{false};
    std::atomic<bool> IsWarmUpGateOpen{true};
    std::atomic<bool> IsDraftGateOpen{true};
    // Stays set once an abort has come: nothing clears it, and from then on the gates of this
    // script hold no call unless IsAbortSlow is set. A test that needs working gates after an
    // abort makes a new Script.
    std::atomic<bool> IsAborted{false};
    // A call that notices an abort only when its gate opens: the thread is still running
    // after its owner went away.
    std::atomic<bool> IsAbortSlow{false};
    // How each draft was written (by the model unless a test says otherwise) and its text
    // (none: "Draft of <name>.").
    SectionOrigin Origin;
    // An empty string is not the same as no value: with none the provider answers "Draft of
    // Goals.", with an empty string it hands back an empty draft.
    std::optional<QString> Text;

    // Returns a copy made under the lock, so the caller can compare it while workers go on
    // appending.
    QStringList drafted() {
        std::lock_guard Lock(Mutex);
        return Drafted;
    }
};

// Blocks the calling worker by polling every 5 ms. It returns when the gate opens, when an abort
// comes that is not marked slow, or after 20 s, so a gate that is never opened cannot hold a
// thread for good. The caller is not told which of the three ended the wait.
void wait_for_gate(const std::atomic<bool>& Gate, const std::atomic<bool>& Aborted,
                   const std::atomic<bool>& IsAbortSlow) {
    QElapsedTimer Timer;
    Timer.start();
    while (!Gate && !(Aborted && !IsAbortSlow) && Timer.elapsed() < 20000) {
        QThread::msleep(5);
    }
}

// Answers from a Script that it owns jointly with the fixture. A worker still running after the
// fixture has moved on to a new Script keeps its old one alive and writes there, so late calls do
// not show up in the new counts.
class ScriptedProvider : public OfflineTextProvider {
public:
    explicit ScriptedProvider(std::shared_ptr<Script> Given) : _s(std::move(Given)) {}

    // Waits at the gate first, then records the call, then throws or answers. As the record comes
    // before the throw, failed attempts appear in drafted() too, and a call still held at the gate
    // does not appear yet.
    QString generate_section(const QString& SectionName, const NGOProfile&, const std::optional<GrantCall>&,
                             bool IsRegenerate, const QString& SkillText) override {
        ++_s->DraftsInFlight;
        wait_for_gate(_s->IsDraftGateOpen, _s->IsAborted, _s->IsAbortSlow);
        --_s->DraftsInFlight;
        // Taken only after the wait: if the lock were held at the gate, a test that calls
        // drafted() or sets Origin in the meantime would block until the gate opens.
        std::lock_guard Lock(_s->Mutex);
        _s->Drafted.append(IsRegenerate ? SectionName + QStringLiteral(" (regenerate)") : SectionName);
        _s->SkillTexts.append(SkillText);
        // value() gives 0 for a name that is missing and does not insert it, so sections without
        // scripted failures fall through to the answer.
        if (_s->FailuresLeft.value(SectionName) > 0) {
            _s->FailuresLeft[SectionName] -= 1;
            throw std::runtime_error("scripted failure");
        }
        return _s->Text.value_or(QStringLiteral("Draft of %1.").arg(SectionName));
    }
    // Gives the script's current origin whichever section was drafted last, so one setting covers
    // the whole batch.
    SectionOrigin last_section_origin() const override {
        std::lock_guard Lock(_s->Mutex);
        return _s->Origin;
    }
    void warm_up() override {
        ++_s->WarmUps;
        wait_for_gate(_s->IsWarmUpGateOpen, _s->IsAborted, _s->IsAbortSlow);
    }
    void end_batch() override {
        // Counted before the throw, so a test can see that the call was made even when it fails.
        ++_s->EndBatches;
        if (_s->IsEndBatchFailing) {
            throw std::runtime_error("the model server has stopped");
        }
    }
    // Only sets the flag and returns, without waiting for the call in flight. A worker held at a
    // gate notices it at its next poll, about 5 ms later, unless IsAbortSlow keeps it there.
    void abort_requests() override { _s->IsAborted = true; }

private:
    std::shared_ptr<Script> _s;
};

// Runs a real GenerationQueueController on a real document with a scripted provider behind it. The
// signals are written down as short strings in _events, and a test compares that list with the
// order it expects. Tests steer the workers through the gates in _s and let the event loop run
// through the wait helpers.
class GenerationQueue : public AiProviderTest {
protected:
    void SetUp() override {
        AiProviderTest::SetUp();
        // The open proposal and its editor come before the controller, which is constructed on
        // *_open.
        show_open_proposal();
        // The last argument is the skill text that reaches the provider with each draft; a
        // section's hint is added to it after a blank line.
        _controller = std::make_unique<GenerationQueueController>(*_open, sample_ngo_profile(), sample_grant_call(),
                                                                  QStringLiteral("Skill"));
        use_scripted_provider(*_controller);
        // Looks up _editor at the time of the call, so it follows an editor made later by
        // show_open_proposal(). The pointer must not be empty whenever the controller asks for the
        // sections.
        _controller->set_sections_source([this] { return detect_sections(*_editor->document()); });
        log_signals(*_controller);
    }

    void TearDown() override {
        // The gates open before anything is destroyed, so a worker still held by a test can run to
        // its end. Without this the wait for the kept threads below could last until the gate's
        // own 20 s limit.
        _s->IsDraftGateOpen = true;
        _s->IsWarmUpGateOpen = true;
        _controller.reset();
        // The editor shows a document that belongs to the open proposal, so it goes first and the
        // proposal after it.
        _editor.reset();
        _open.reset();
        // A controller destroyed with a call in flight leaves its worker running. Those threads
        // have to be over before the base fixture takes down what they may still use.
        EXPECT_TRUE(wait_until([] { return kept_thread_count() == 0; }, 20000));
        AiProviderTest::TearDown();
    }

    // A new open proposal, whose text an editor shows and whose caret follows the editor's,
    // as on the maker's page.
    void show_open_proposal() {
        // Both callers get here with _editor and _open empty. With an old editor still in place,
        // this assignment would destroy the document it shows.
        _open = std::make_unique<OpenProposal>();
        _editor = std::make_unique<ProposalEditor>();
        _editor->show_document(&_open->text());
        // The controller is given the open proposal and no editor, so this connection is how a
        // caret set in the editor becomes known outside it. With _open as the context object, Qt
        // drops the connection when the proposal is destroyed.
        QObject::connect(_editor.get(), &QTextEdit::cursorPositionChanged, _open.get(),
                         [this] { _open->set_caret_position(_editor->textCursor().position()); });
    }

    // The maker copies the shared pointer held by _s at this moment. After _s is replaced, this
    // must be called again, or new providers would go on answering from the old script.
    void use_scripted_provider(GenerationQueueController& Queue) {
        Queue.set_provider_maker([Shared = _s] { return std::make_unique<ScriptedProvider>(Shared); });
    }

    // Turns the signals into the strings that the tests compare, such as "1/3 Budget" for progress
    // and "completed Budget" for an outcome. Drafts kept aside also go to _kept and messages for
    // the writer to _notices, so their wording can be checked apart from the order.
    void log_signals(GenerationQueueController& Queue) {
        QObject::connect(&Queue, &GenerationQueueController::WarmingUp, [this] { _events << "warming up"; });
        QObject::connect(&Queue, &GenerationQueueController::ProgressChanged,
                         [this](int Index, int Total, const QString& Name) {
                             _events << QStringLiteral("%1/%2 %3").arg(Index).arg(Total).arg(Name);
                         });
        QObject::connect(&Queue, &GenerationQueueController::SectionCompleted,
                         [this](const QString& Name) { _events << "completed " + Name; });
        QObject::connect(&Queue, &GenerationQueueController::SectionRegenerated,
                         [this](const QString& Name) { _events << "regenerated " + Name; });
        QObject::connect(&Queue, &GenerationQueueController::SectionFailed,
                         [this](const QString& Name) { _events << "failed " + Name; });
        QObject::connect(&Queue, &GenerationQueueController::DraftKeptAside,
                         [this](const QString& Name, const QString& Draft, bool IsOffline) {
                             _events << (IsOffline ? "kept offline " : "kept ") + Name;
                             _kept << Draft;
                         });
        QObject::connect(&Queue, &GenerationQueueController::QueueFinished, [this] { _events << "finished"; });
        QObject::connect(&Queue, &GenerationQueueController::SectionFellBack,
                         [this](const QString& Name, const QString& Message) {
                             _events << "fell back " + Name;
                             _notices << Message;
                         });
    }

    // Searches all the events since the list was last cleared. Before waiting for a second
    // "finished", a test has to clear _events, or the old entry ends the wait at once.
    bool wait_for_event(const QString& Event, int TimeoutMs = 10000) {
        return wait_until([&] { return _events.contains(Event); }, TimeoutMs);
    }
    bool wait_for_count(const QString& Event, int Count, int TimeoutMs = 10000) {
        return wait_until([&] { return _events.count(Event) >= Count; }, TimeoutMs);
    }
    // Runs the event loop for a while, so that whatever would happen, happens.
    static void settle(int Milliseconds = 700) {
        // The condition is never true, so the full time is always spent. That lets a test show
        // that something does not happen, such as a further event after a pause.
        wait_until([] { return false; }, Milliseconds);
    }

    // Headings (with an optional body line each) in this order.
    void build_document(const QList<std::pair<QString, QString>>& Sections) {
        DocumentBuilder Builder(*_editor->document());
        for (const auto& [Heading, Body] : Sections) {
            Builder.heading(Heading);
            if (!Body.isEmpty()) {
                Builder.paragraph(Body);
            }
        }
        // Forgets the building of the document as undo steps, so that undo afterwards reaches only
        // what came later.
        _editor->document()->clearUndoRedoStacks();
    }
    int heading_position(const QString& Name) {
        // Dereferences the lookup without a check: Name must be a section that has a heading in
        // the document.
        return find_status(detect_sections(*_editor->document()), Name)->HeadingBlock->StartPosition;
    }
    QString text() const { return _editor->document()->toPlainText(); }

    std::shared_ptr<Script> _s = std::make_shared<Script>();
    std::unique_ptr<OpenProposal> _open;
    std::unique_ptr<ProposalEditor> _editor;
    std::unique_ptr<GenerationQueueController> _controller;
    QStringList _events;
    QStringList _notices;
    QStringList _kept;
};

// ---- Order and start -------------------------------------------------------------------

TEST_F(GenerationQueue, QueuesTheNamesInDocumentOrderWithoutRepeats) {
    struct Case {
        QStringList Given;
        QStringList Queued;
    };
    // Known names come in their fixed order and a repeat is dropped, so Budget, Timeline, Budget
    // becomes Timeline, Budget. Names outside the fixed order follow at the end as they were
    // given, which is why Partnerships stays before Background. The match is exact: "budget" and
    // "Budget " with its trailing space are two unknown names and both stay.
    const Case Cases[] = {
        {{"Conclusion", "Budget", "Cover Letter"}, {"Cover Letter", "Budget", "Conclusion"}},
        {{"Budget", "Timeline", "Budget"}, {"Timeline", "Budget"}},
        {{"Specific Objectives", "Beneficiaries", "Objectives", "General Objective"},
         {"Objectives", "General Objective", "Specific Objectives", "Beneficiaries"}},
        {{"Partnerships", "Budget", "Background", "Executive Summary"},
         {"Executive Summary", "Budget", "Partnerships", "Background"}},
        {{"budget", "Budget ", "Annexures"}, {"Annexures", "budget", "Budget "}},
    };
    _s->IsWarmUpGateOpen = false;
    for (const Case& Row : Cases) {
        _controller->start(Row.Given);
        // Read straight after start(), with no event loop run in between: the whole batch is
        // sorted and counted before start() returns.
        EXPECT_EQ(_controller->queue(), Row.Queued) << Row.Given.join(", ").toStdString();
        EXPECT_EQ(_controller->total(), Row.Queued.size());
        EXPECT_TRUE(_controller->is_running());
        _controller->cancel();
    }
    EXPECT_EQ(generation_queue::_canonical_section_order().size(), 16);
    // Positions count from zero, so this is the sixth of the sixteen names.
    EXPECT_EQ(generation_queue::_canonical_section_order().at(5), QStringLiteral("General Objective"));
}

TEST_F(GenerationQueue, AnEmptyBatchWarmsUpAndFinishes) {
    _controller->start({});
    ASSERT_TRUE(wait_for_event("finished"));
    // Gives a second "finished" or a stray progress report the time to show up before the list is
    // compared as a whole.
    settle(100);
    EXPECT_EQ(_events, (QStringList{"warming up", "finished"}));
    EXPECT_EQ(_s->WarmUps, 1);
    EXPECT_EQ(_s->EndBatches, 1);
    EXPECT_FALSE(_controller->is_running());
}

// ---- Placement -------------------------------------------------------------------------

TEST_F(GenerationQueue, PlacesEachDraftByItsPathAsOneUndoStep) {
    // One section for each path: Executive Summary has a body to replace, Budget has a heading
    // with nothing under it, and Conclusion, which is asked for below, has no heading at all.
    DocumentBuilder Builder(*_editor->document());
    Builder.heading("Executive Summary");
    Builder.paragraph("Old summary text.");
    Builder.table({{"Item", "Cost"}, {"Books", "100"}});
    Builder.heading("Budget");
    Builder.heading("Annexures");
    Builder.paragraph("List of annexures.");
    _editor->document()->clearUndoRedoStacks();
    const QString Original = text();

    QStringList Inserted;
    _controller->set_on_section_inserted([&Inserted](const QString& Name, bool) { Inserted << Name; });
    _controller->set_section_extras_builder(
        [](const QString& Name) { return QStringLiteral("<p>Chart for %1</p>").arg(Name); });
    // Only Budget gets a hint. It reaches the provider as "Skill", a blank line and the hint,
    // while an empty hint leaves plain "Skill" with no blank line after it.
    _controller->set_section_hint_source(
        [](const QString& Name) { return Name == "Budget" ? QStringLiteral("Costs per year") : QString(); });
    _controller->start({"Conclusion", "Budget", "Executive Summary"});
    ASSERT_TRUE(wait_for_event("finished", 15000));

    EXPECT_EQ(_events,
              (QStringList{"warming up", "1/3 Executive Summary", "regenerated Executive Summary", "2/3 Budget",
                           "completed Budget", "3/3 Conclusion", "completed Conclusion", "finished"}));
    // Only the section that already had words is asked for as a regeneration. An empty heading and
    // a missing one both count as first drafts.
    EXPECT_EQ(_s->drafted(), (QStringList{"Executive Summary (regenerate)", "Budget", "Conclusion"}));
    EXPECT_EQ(_s->SkillTexts, (QStringList{"Skill", "Skill\n\nCosts per year", "Skill"}));
    EXPECT_EQ(Inserted, (QStringList{"Executive Summary", "Budget", "Conclusion"}));

    const QString After = text();
    // The old body is replaced, its table comes back after the new prose, no new chart.
    EXPECT_FALSE(After.contains("Old summary text."));
    EXPECT_LT(After.indexOf("Draft of Executive Summary."), After.indexOf("Books"));
    EXPECT_FALSE(After.contains("Chart for Executive Summary"));
    // Under the empty heading, with its banner and chart.
    EXPECT_LT(After.indexOf("Budget"), After.indexOf("Draft of Budget."));
    EXPECT_TRUE(After.contains("Chart for Budget"));
    // A new heading at its place in document order: before the annexures.
    const int ConclusionHeading = After.indexOf(QStringLiteral("Conclusion"));
    EXPECT_GT(ConclusionHeading, After.indexOf("Chart for Budget"));
    EXPECT_LT(ConclusionHeading, After.indexOf("Annexures"));
    EXPECT_TRUE(find_status(detect_sections(*_editor->document()), "Conclusion")->IsPresent);
    // One banner for each of the three drafts, the regenerated one included.
    EXPECT_EQ(After.count(AI_BANNER_PREFIX), 3);

    // One Ctrl+Z takes back one section, the last first.
    QTest::keyClick(_editor.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(text().contains("Draft of Conclusion."));
    EXPECT_TRUE(text().contains("Draft of Budget."));
    QTest::keyClick(_editor.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(text().contains("Draft of Budget."));
    EXPECT_TRUE(text().contains("Draft of Executive Summary."));
    QTest::keyClick(_editor.get(), Qt::Key_Z, Qt::ControlModifier);
    // Three undo steps for three sections bring back the starting text exactly, so banners,
    // charts, the new heading and the moved table all belong to the step of their own section.
    EXPECT_EQ(text(), Original);
}

TEST_F(GenerationQueue, WithoutSectionsEveryDraftGetsANewHeadingAtTheEnd) {
    build_document({{"Budget", "Our costs."}});
    // With no source the queue cannot know that a Budget heading exists. It therefore reports
    // "completed" and not "regenerated", and leaves the old section alone.
    _controller->set_sections_source(nullptr);
    _controller->start({"Budget"});
    ASSERT_TRUE(wait_for_event("finished"));
    EXPECT_EQ(_events.mid(1), (QStringList{"1/1 Budget", "completed Budget", "finished"}));
    EXPECT_TRUE(text().contains("Our costs."));
    // The last mention of Budget lies below the old text, so the new section was added after it
    // and not written over it.
    EXPECT_GT(text().lastIndexOf("Budget"), text().indexOf("Our costs."));
}

TEST_F(GenerationQueue, ScreenCallbacksThatRaise) {
    struct Case {
        const char* Name;
        // Installs the one callback or failure that the row is about. The int counts calls, for a
        // callback that throws the first time only.
        std::function<void(GenerationQueueController&, int&)> Arrange;
        QStringList Outcome;  // events after the progress report
        bool IsTextPlaced;
        const char* Logged;  // what the error log must hold afterwards
    };
    const Case Cases[] = {
        {"hint",
         [](GenerationQueueController& Queue, int&) {
             // A hint that throws costs no attempt: the section is drafted with the plain skill
             // text and no second progress report appears.
             Queue.set_section_hint_source([](const QString&) -> QString { throw std::runtime_error("no template"); });
         },
         {"completed Conclusion", "finished"},
         true,
         "no template"},
        {"visuals",
         [](GenerationQueueController& Queue, int&) {
             // Takes the place of the working chart builder set for every row. Its exception is
             // logged, and the draft still goes in at the first attempt.
             Queue.set_section_extras_builder([](const QString&) -> QString { throw std::runtime_error("no chart"); });
         },
         {"completed Conclusion", "finished"},
         true,
         "no chart"},
        {"page break",
         [](GenerationQueueController& Queue, int&) {
             // Throws at every call, so the first attempt and the silent retry both fail. The
             // section ends as failed with no draft in the document.
             Queue.set_page_break_decider([](int) -> bool { throw std::runtime_error("no layout"); });
         },
         {"1/1 Conclusion", "failed Conclusion", "finished"},
         false,
         "no layout"},
        {"section inserted, once",
         [](GenerationQueueController& Queue, int& Calls) {
             // Throws when the draft is already in the document. The attempt counts as failed
             // although its text stands, so the retry finds a section with words and reports it as
             // regenerated, not completed.
             Queue.set_on_section_inserted([&Calls](const QString&, bool) {
                 if (Calls++ == 0) {
                     throw std::runtime_error("no hints");
                 }
             });
         },
         {"1/1 Conclusion", "regenerated Conclusion", "finished"},
         true,
         "no hints"},
        {"the model, once",
         [this](GenerationQueueController&, int&) {
             // The model fails before anything is placed, so the retry still meets a section
             // without text and reports it as completed.
             _s->FailuresLeft = {{"Conclusion", 1}};
         },
         {"1/1 Conclusion", "completed Conclusion", "finished"},
         true,
         "scripted failure"},
    };
    for (const Case& Row : Cases) {
        _editor->clear();
        _events.clear();
        int Calls = 0;
        // A controller for this row alone, as callbacks stay set on a controller and would carry
        // over into the next row.
        GenerationQueueController Queue(*_open, sample_ngo_profile(), std::nullopt, QStringLiteral("Skill"));
        use_scripted_provider(Queue);
        Queue.set_sections_source([this] { return detect_sections(*_editor->document()); });
        Queue.set_section_extras_builder([](const QString&) { return QStringLiteral("<p>Chart</p>"); });
        log_signals(Queue);
        // Runs after the ordinary callbacks are set, so what the row installs is what the batch
        // uses.
        Row.Arrange(Queue, Calls);
        Queue.start({"Conclusion"});
        ASSERT_TRUE(wait_for_event("finished")) << Row.Name;
        // Skips "warming up" and the first "1/1 Conclusion". A row whose outcome starts with "1/1
        // Conclusion" therefore took a second attempt.
        EXPECT_EQ(_events.mid(2), Row.Outcome) << Row.Name;
        EXPECT_EQ(text().contains("Draft of Conclusion."), Row.IsTextPlaced) << Row.Name;
        // Placed once, even after the retry replaced what the failed attempt left.
        EXPECT_LE(text().count("Draft of Conclusion."), 1) << Row.Name;
        // What was swallowed is kept for whoever reads the log.
        QFile Log(crash_log_file());
        ASSERT_TRUE(Log.open(QIODevice::ReadOnly)) << Row.Name;
        EXPECT_TRUE(QString::fromUtf8(Log.readAll()).contains(QLatin1String(Row.Logged))) << Row.Name;
        Log.close();
        // Removed after each row, so that a message logged by an earlier row cannot satisfy the
        // check of a later one.
        Log.remove();
    }
    // The first entry belongs to the row whose hint throws: the skill text went through with
    // nothing added.
    EXPECT_EQ(_s->SkillTexts.first(), QStringLiteral("Skill"));
}

// ---- Step loop -------------------------------------------------------------------------

TEST_F(GenerationQueue, TheSectionBeingTypedInWaitsItsTurn) {
    build_document({{"Executive Summary", ""}, {"Budget", ""}, {"Conclusion", ""}});
    QTextCursor Caret = _editor->textCursor();
    // Three characters into the heading line counts as inside the section, so the queue treats the
    // writer as busy there.
    Caret.setPosition(heading_position("Executive Summary") + 3);
    _editor->setTextCursor(Caret);
    _controller->start({"Executive Summary", "Budget", "Conclusion"});
    ASSERT_TRUE(wait_for_event("finished", 15000));
    // The skipped section goes behind the others, and the numbers count sections as they are taken
    // up: Budget is 1/3 although it was second in the queue. The caret is never moved away, yet
    // Executive Summary is drafted once it is the only one left.
    EXPECT_EQ(_events,
              (QStringList{"warming up", "1/3 Budget", "completed Budget", "2/3 Conclusion", "completed Conclusion",
                           "3/3 Executive Summary", "completed Executive Summary", "finished"}));
}

TEST_F(GenerationQueue, TheCaretTestSpansFromAHeadingToTheNextOne) {
    build_document({{"Objectives", "Aims."}, {"General Objective", "Goal."}, {"Budget", "Costs."}});
    // The flat list sets subsections beside their parents, so Objectives ends where General
    // Objective begins and not at Budget.
    const QList<SectionStatus> Flat = flatten_sections(detect_sections(*_editor->document()));
    const auto Section = [&Flat](const QString& Name) { return *find_status(Flat, Name); };
    const int Objectives = heading_position("Objectives");
    const int General = heading_position("General Objective");
    const int Budget = heading_position("Budget");
    struct Case {
        int Caret;
        QString Name;
        bool IsInside;
    };
    // A section runs from the start of its heading up to, but not including, the start of the next
    // heading. General - 1 is the end of "Aims." and still belongs to Objectives, while General
    // itself does not. Budget + 9 is past the six letters and the paragraph break, two letters
    // into "Costs.". A section with no heading contains no caret.
    const Case Cases[] = {
        {Objectives, "Objectives", true},     {General - 1, "Objectives", true},
        {General, "Objectives", false},       {General, "General Objective", true},
        {Budget, "General Objective", false}, {Budget + 9, "Budget", true},
        {Objectives, "Budget", false},        {General + 2, "Specific Objectives", false},
    };
    for (const Case& Row : Cases) {
        QTextCursor Caret = _editor->textCursor();
        Caret.setPosition(Row.Caret);
        _editor->setTextCursor(Caret);
        EXPECT_EQ(_controller->cursor_within_section(Section(Row.Name), Flat), Row.IsInside)
            << Row.Name.toStdString() << " at " << Row.Caret;
    }
}

TEST_F(GenerationQueue, PauseHaltsAfterTheSectionInHandAndResumeGoesOn) {
    // Paused during the wait before drafting: that section is still drafted.
    _controller->start({"Budget", "Conclusion", "Timeline"});
    // Timeline comes first because the queue sorts the names. Its progress is reported before the
    // draft call starts, and that gap is where the pause falls.
    ASSERT_TRUE(wait_for_event("1/3 Timeline"));
    _controller->pause();
    ASSERT_TRUE(wait_for_event("completed Timeline"));
    settle();
    EXPECT_EQ(_events.last(), QStringLiteral("completed Timeline"));
    // A paused batch still counts as running, which tells it apart from one that was cancelled or
    // has finished.
    EXPECT_TRUE(_controller->is_running());

    // Paused while drafting: the draft is placed, then nothing more.
    _s->IsDraftGateOpen = false;
    // The gate was shut before this call, so the Budget draft is sure to be held in flight for the
    // pauses that follow.
    _controller->resume();
    ASSERT_TRUE(wait_until([this] { return _s->DraftsInFlight == 1; }, 5000));
    _controller->pause();
    _controller->resume();  // resumed with the draft still in flight: no second draft
    _controller->pause();
    _s->IsDraftGateOpen = true;
    ASSERT_TRUE(wait_for_event("completed Budget"));
    settle();
    EXPECT_EQ(_events.last(), QStringLiteral("completed Budget"));

    _controller->resume();
    ASSERT_TRUE(wait_for_event("finished"));
    // Each name appears once: resuming while the Budget draft was out did not ask for it again.
    EXPECT_EQ(_s->drafted(), (QStringList{"Timeline", "Budget", "Conclusion"}));
    EXPECT_EQ(_events.count("finished"), 1);
}

TEST_F(GenerationQueue, PauseDuringTheWarmUpHoldsTheFirstSection) {
    _s->IsWarmUpGateOpen = false;
    _controller->start({"Budget"});
    _controller->pause();
    _s->IsWarmUpGateOpen = true;
    settle();
    // The warm-up itself ran to its end, but no progress report follows it: the pause is looked at
    // before the first section is taken up.
    EXPECT_EQ(_events, QStringList{"warming up"});
    EXPECT_TRUE(_controller->is_running());
    _controller->resume();
    ASSERT_TRUE(wait_for_event("finished"));
    EXPECT_EQ(_events.mid(1), (QStringList{"1/1 Budget", "completed Budget", "finished"}));
}

TEST_F(GenerationQueue, CancelEndsTheBatchAtOnce) {
    // The three points at which a batch can be cancelled. WARM_UP and DRAFTING have a provider
    // call in flight; WAIT falls after the progress report and before the draft call, so there is
    // nothing to abort.
    enum Moment { WARM_UP, WAIT, DRAFTING };
    struct Case {
        const char* Name;
        Moment At;
        bool IsDraftFailing;
        QStringList Events;
        QStringList Drafted;
        bool IsAborted;
    };
    // Cancel reports the end of the batch at once. The call in flight is aborted, and
    // whatever it brings back afterwards (a draft, a failure) is dropped: nothing lands,
    // nothing is tried again, and no section is reported completed or failed.
    const Case Cases[] = {
        {"during the warm-up", WARM_UP, false, {"warming up", "finished"}, {}, true},
        {"during the wait", WAIT, false, {"warming up", "1/2 Budget", "finished"}, {}, false},
        {"while drafting", DRAFTING, false, {"warming up", "1/2 Budget", "finished"}, {"Budget"}, true},
        {"while a draft that fails is out", DRAFTING, true, {"warming up", "1/2 Budget", "finished"}, {"Budget"}, true},
    };
    for (const Case& Row : Cases) {
        _editor->clear();
        _events.clear();
        // A new script for each row, because the abort flag stays set and the recorded drafts add
        // up. The provider maker holds the old script until use_scripted_provider() is called
        // again below.
        _s = std::make_shared<Script>();
        if (Row.IsDraftFailing) {
            _s->FailuresLeft = {{"Budget", 1}};
        }
        use_scripted_provider(*_controller);
        // Only the gate of the call under test is shut, so the batch runs freely up to the moment
        // it is to be cancelled.
        _s->IsWarmUpGateOpen = Row.At != WARM_UP;
        _s->IsDraftGateOpen = Row.At != DRAFTING;
        _controller->start({"Budget", "Conclusion"});
        switch (Row.At) {
            case WARM_UP:
                ASSERT_TRUE(wait_until([this] { return _s->WarmUps == 1; }, 5000));
                break;
            case WAIT:
                ASSERT_TRUE(wait_for_event("1/2 Budget"));
                break;
            case DRAFTING:
                ASSERT_TRUE(wait_until([this] { return _s->DraftsInFlight == 1; }, 5000));
                break;
        }
        _controller->cancel();
        // Checked with no event loop run since cancel(), so the end of the batch is reported from
        // within that call.
        EXPECT_EQ(_events.count("finished"), 1) << Row.Name;
        EXPECT_FALSE(_controller->is_running()) << Row.Name;
        EXPECT_EQ(_s->IsAborted.load(), Row.IsAborted) << Row.Name;
        // Opens the gates so that whatever is still held can deliver, then waits a full second to
        // show that the late result has no effect.
        _s->IsWarmUpGateOpen = true;
        _s->IsDraftGateOpen = true;
        settle(1000);
        EXPECT_EQ(_events, Row.Events) << Row.Name;
        // In the drafting rows the provider still records Budget, since the aborted call leaves
        // the gate and goes on. What matters is that its result never reaches the document.
        EXPECT_EQ(_s->drafted(), Row.Drafted) << Row.Name;
        EXPECT_TRUE(text().isEmpty()) << Row.Name;
        // A retry after the cancel only queues the name.
        _controller->retry("Timeline");
        settle(600);
        EXPECT_EQ(_s->drafted(), Row.Drafted) << Row.Name;
        EXPECT_FALSE(_controller->is_running()) << Row.Name;
    }
    _controller->cancel();
    _controller->cancel();
    // The last row left one "finished" in the list, and each of the two extra cancels adds another
    // although no batch is running: 1 + 1 + 1 = 3.
    EXPECT_EQ(_events.count("finished"), 3);
}

TEST_F(GenerationQueue, ADraftNeverReplacesTextTheWriterChangedWhileItWasWritten) {
    struct Case {
        const char* Name;
        QString Drafted;
        QString Edited;  // the section the writer changes while the draft is out
        bool IsOffline;  // the drafts were written without the model
        QStringList Events;
    };
    const Case Cases[] = {
        {"typed into the empty section",
         "Budget",
         "Budget",
         false,
         {"1/2 Budget", "kept Budget", "2/2 Conclusion", "regenerated Conclusion", "finished"}},
        {"edited the written section",
         "Executive Summary",
         "Executive Summary",
         false,
         {"1/2 Executive Summary", "kept Executive Summary", "2/2 Conclusion", "regenerated Conclusion", "finished"}},
        // A change elsewhere does not hold the draft back.
        {"edited another section",
         "Executive Summary",
         "Budget",
         false,
         {"1/2 Executive Summary", "regenerated Executive Summary", "2/2 Conclusion", "regenerated Conclusion",
          "finished"}},
        // An offline draft kept aside keeps its own label when the writer places it.
        {"an offline draft kept aside",
         "Budget",
         "Budget",
         true,
         {"1/2 Budget", "kept offline Budget", "2/2 Conclusion", "regenerated Conclusion", "finished"}},
    };
    const QString WRITTEN = QStringLiteral("Typed meanwhile.");
    for (const Case& Row : Cases) {
        _editor->clear();
        // The caret stays on the cover line, so no section waits for the writer's typing.
        DocumentBuilder Builder(*_editor->document());
        Builder.paragraph("Cover");
        Builder.heading("Executive Summary");
        Builder.paragraph("Old summary.");
        Builder.heading("Budget");
        Builder.heading("Conclusion");
        Builder.paragraph("Closing words.");
        _events.clear();
        _kept.clear();
        {
            // The inner block releases the lock before the batch starts. The worker needs the same
            // mutex to record its call and to report its origin.
            std::lock_guard Lock(_s->Mutex);
            _s->Origin = Row.IsOffline ? written_offline(std::nullopt) : SectionOrigin{};
        }
        _s->IsDraftGateOpen = false;
        _controller->start({Row.Drafted, "Conclusion"});
        // Waits until the call is out, so the edit below falls between the moment the draft was
        // asked for and its delivery.
        ASSERT_TRUE(wait_until([this] { return _s->DraftsInFlight == 1; }, 5000)) << Row.Name;

        // The writer adds a paragraph at the end of the section.
        const SectionStatus Edited = *find_status(detect_sections(*_editor->document()), Row.Edited);
        QTextCursor Typing(_editor->document());
        Typing.setPosition(section_range(*_editor->document(), Edited, detect_sections(*_editor->document()))->second);
        // Steps back from the end of the section's range, so the new paragraph opens inside the
        // section and not in the heading that follows it.
        Typing.movePosition(QTextCursor::PreviousCharacter);
        // Plain formats are passed because insertBlock() without them copies those at the cursor.
        // In the empty Budget section that is the heading itself, and the typed line could then be
        // taken for a heading.
        Typing.insertBlock(QTextBlockFormat(), QTextCharFormat());
        Typing.insertText(WRITTEN);
        _s->IsDraftGateOpen = true;
        ASSERT_TRUE(wait_for_event("finished", 15000)) << Row.Name;
        // Conclusion is drafted in every row: a draft kept aside does not stop the batch or count
        // against the section after it.
        EXPECT_EQ(_events.mid(1), Row.Events) << Row.Name;
        EXPECT_TRUE(text().contains(WRITTEN)) << Row.Name;

        const QString Draft = QStringLiteral("Draft of %1.").arg(Row.Drafted);
        // Nothing was kept aside when the writer changed a different section. The draft must then
        // be in the document, and there is nothing left to place by hand.
        if (_kept.isEmpty()) {
            EXPECT_TRUE(text().contains(Draft)) << Row.Name;
            continue;
        }
        EXPECT_EQ(_kept, QStringList{Draft}) << Row.Name;
        EXPECT_FALSE(text().contains(Draft)) << Row.Name;

        // Kept drafts go in below the writer's text, before the next section, under the
        // label of how they were written, in one step.
        const QString Banner = Row.IsOffline ? OFFLINE_BANNER_PREFIX : AI_BANNER_PREFIX;
        const QString OtherBanner = Row.IsOffline ? AI_BANNER_PREFIX : OFFLINE_BANNER_PREFIX;
        const QString Before = text();
        place_draft_below_section(*_editor->document(), detect_sections(*_editor->document()), Row.Drafted, Draft,
                                  Row.IsOffline);
        const QString After = text();
        // The search for the banner starts at the typed text, so a banner standing higher up in
        // the document cannot be mistaken for the one just placed.
        const qsizetype Label = After.indexOf(Banner, After.indexOf(WRITTEN));
        EXPECT_LT(After.indexOf(WRITTEN), Label) << Row.Name;
        EXPECT_LT(Label, After.indexOf(Draft)) << Row.Name;
        EXPECT_LT(After.indexOf(Draft), After.indexOf("Conclusion")) << Row.Name;
        EXPECT_EQ(After.count(OtherBanner), Before.count(OtherBanner)) << Row.Name;
        EXPECT_EQ(find_status(detect_sections(*_editor->document()), Row.Drafted)->HeadingBlock->StartPosition,
                  heading_position(Row.Drafted))
            << Row.Name;
        // A single undo has to take back the banner and the draft together.
        _editor->undo();
        EXPECT_EQ(text(), Before) << Row.Name;
    }
}

TEST_F(GenerationQueue, RetryAfterTheEndDraftsOneMoreWithoutAWarmUp) {
    _controller->start({"Budget", "Timeline", "Conclusion"});
    ASSERT_TRUE(wait_for_event("finished", 15000));
    // Drops the first batch's "finished", which would otherwise end the next wait before the retry
    // had run.
    _events.clear();
    _controller->retry("Budget");
    ASSERT_TRUE(wait_for_event("finished"));
    // The retried section adds to the count of the finished batch: three sections and one more
    // give 4/4. Budget already holds its first draft, so it is regenerated.
    EXPECT_EQ(_events, (QStringList{"4/4 Budget", "regenerated Budget", "finished"}));
    EXPECT_EQ(_s->WarmUps, 1);
    EXPECT_EQ(_s->drafted().last(), QStringLiteral("Budget (regenerate)"));
}

// ---- Failures and the end of a batch ---------------------------------------------------

TEST_F(GenerationQueue, AFailedSectionIsTriedOnceMoreThenReported) {
    // One failure is used up by the silent retry, so Executive Summary still completes. Two
    // failures use up both attempts, so Budget is reported. The retry repeats the same progress
    // report, which is why "1/3" and "2/3" each appear twice.
    _s->FailuresLeft = {{"Executive Summary", 1}, {"Budget", 2}};
    _controller->start({"Conclusion", "Budget", "Executive Summary"});
    ASSERT_TRUE(wait_for_event("finished", 20000));
    EXPECT_EQ(_events, (QStringList{"warming up", "1/3 Executive Summary", "1/3 Executive Summary",
                                    "completed Executive Summary", "2/3 Budget", "2/3 Budget", "failed Budget",
                                    "3/3 Conclusion", "completed Conclusion", "finished"}));
    EXPECT_FALSE(text().contains("Draft of Budget."));

    // Queued again by retry after its report, it is reported on its next failure at once.
    _events.clear();
    // One failure is enough this time: Budget has had its silent retry in this batch, and retry()
    // does not give it another. The same single failure after a new start() is absorbed again.
    _s->FailuresLeft = {{"Budget", 1}};
    _controller->retry("Budget");
    ASSERT_TRUE(wait_for_event("finished"));
    EXPECT_EQ(_events, (QStringList{"4/4 Budget", "failed Budget", "finished"}));

    // A new batch gives every section a fresh silent retry.
    _events.clear();
    _s->FailuresLeft = {{"Budget", 1}};
    _controller->start({"Budget"});
    ASSERT_TRUE(wait_for_event("finished"));
    EXPECT_EQ(_events, (QStringList{"warming up", "1/1 Budget", "1/1 Budget", "completed Budget", "finished"}));
}

TEST_F(GenerationQueue, TheBatchFinishesEvenWhenTheProviderCannotEndIt) {
    _s->IsEndBatchFailing = true;
    _controller->start({"Budget"});
    ASSERT_TRUE(wait_for_event("finished"));
    // Waited for separately because "finished" does not wait for end_batch(), which may still be
    // on its way when the signal comes.
    ASSERT_TRUE(wait_until([this] { return _s->EndBatches == 1; }, 5000));
    EXPECT_EQ(_events, (QStringList{"warming up", "1/1 Budget", "completed Budget", "finished"}));
}

TEST_F(GenerationQueue, AProviderThatCannotBeMadeIsLoggedAndTheBatchStillEnds) {
    _controller->set_provider_maker(
        []() -> std::unique_ptr<AiTextProvider> { throw std::runtime_error("model folder unreadable"); });
    _controller->start({"Budget"});
    // No provider exists to warm up or draft with, yet the batch must still reach its end, or the
    // screen would wait for it without limit.
    ASSERT_TRUE(wait_for_event("finished"));
    const QString Log = QString::fromUtf8(read_test_file(crash_log_file()));
    EXPECT_TRUE(Log.contains(QStringLiteral("] section drafting: making the model provider\n"))) << Log.toStdString();
    EXPECT_TRUE(Log.contains(QStringLiteral("model folder unreadable"))) << Log.toStdString();
}

TEST_F(GenerationQueue, ADeliveryForAnotherProposalIsDropped) {
    bool IsCurrent = true;
    // The controller asks this when a result comes in. The flag is captured by reference, so the
    // test can make the batch outdated while its draft is still out.
    _controller->set_batch_check([&IsCurrent] { return IsCurrent; });
    _s->IsDraftGateOpen = false;
    _controller->start({"Budget"});
    ASSERT_TRUE(wait_until([this] { return _s->DraftsInFlight == 1; }, 5000));
    IsCurrent = false;
    _s->IsDraftGateOpen = true;
    // The provider has recorded the call at this point, but the result still has to travel back to
    // the controller. The settling after it gives that delivery time to arrive and be dropped.
    ASSERT_TRUE(wait_until([this] { return _s->drafted().size() == 1; }, 5000));
    settle();
    // No "finished" either: a batch that belongs to another proposal ends without a word.
    EXPECT_EQ(_events, (QStringList{"warming up", "1/1 Budget"}));
    EXPECT_TRUE(text().isEmpty());
    EXPECT_FALSE(_controller->is_running()) << "the worker is no longer counted";
}

// ---- Teardown --------------------------------------------------------------------------

TEST_F(GenerationQueue, TeardownWithADraftInFlight) {
    // The open proposal goes first: the late draft changes nothing and emits nothing.
    _s->IsDraftGateOpen = false;
    _controller->start({"Budget"});
    ASSERT_TRUE(wait_until([this] { return _s->DraftsInFlight == 1; }, 5000));
    // The fixture's controller outlives the proposal it was built on. When the draft comes back it
    // has to notice that the proposal is gone before it touches the document or asks for the
    // sections.
    _editor.reset();
    _open.reset();
    _s->IsDraftGateOpen = true;
    settle();
    EXPECT_EQ(_events, (QStringList{"warming up", "1/1 Budget"}));

    // The controller goes: its worker is kept until its thread ends, its call aborted.
    show_open_proposal();
    // Its signals are not logged, and it has no sections source. The checks that follow rest on
    // the kept threads, the abort flag and the document's text.
    auto Queue = std::make_unique<GenerationQueueController>(*_open, sample_ngo_profile(), std::nullopt);
    use_scripted_provider(*Queue);
    _s->IsDraftGateOpen = false;
    Queue->start({"Timeline"});
    ASSERT_TRUE(wait_until([this] { return _s->DraftsInFlight == 1; }, 5000));
    // Set before the controller goes, so the worker ignores the abort and is still at the gate
    // when the kept threads are counted. With a prompt abort the thread could be over before the
    // count.
    _s->IsAbortSlow = true;
    Queue.reset();
    // Destroying the controller returns without waiting for the worker: the thread is still held
    // at the shut gate and is counted as kept.
    EXPECT_EQ(kept_thread_count(), 1);
    EXPECT_TRUE(_s->IsAborted);
    _s->IsDraftGateOpen = true;
    EXPECT_TRUE(wait_until([] { return kept_thread_count() == 0; }, 5000));
    EXPECT_TRUE(text().isEmpty());

    // The same during the warm-up.
    _s = std::make_shared<Script>();
    // The new script has its abort flag clear and IsAbortSlow off. This time the abort alone has
    // to free the worker, as the warm-up gate is not opened before the threads are counted.
    Queue = std::make_unique<GenerationQueueController>(*_open, sample_ngo_profile(), std::nullopt);
    use_scripted_provider(*Queue);
    _s->IsWarmUpGateOpen = false;
    Queue->start({"Timeline"});
    ASSERT_TRUE(wait_until([this] { return _s->WarmUps == 1; }, 5000));
    Queue.reset();
    EXPECT_TRUE(_s->IsAborted);
    EXPECT_TRUE(wait_until([] { return kept_thread_count() == 0; }, 5000));
    // An aborted warm-up must not lead on to a draft.
    EXPECT_EQ(_s->drafted(), QStringList());
}

// ---- Drafts the model did not write ------------------------------------------------------

TEST_F(GenerationQueue, ADraftNotWrittenByTheModelCarriesItsOwnLabelAndTheWriterIsToldWhy) {
    const QString Memory = QStringLiteral("model requires more system memory (5.6 GiB) than is available (2.1 GiB)");
    // A failure gives a notice, an offline draft gives the offline banner, and the two are
    // independent: a time-out that leaves the section empty has a notice but no banner, and a
    // draft that is offline by choice has a banner but no notice.
    const struct {
        const char* Name;
        SectionOrigin Origin;
        std::optional<QString> Text;
        QString Banner;
        QString Notice;
    } Cases[] = {
        {"the model's draft", {}, std::nullopt, AI_BANNER_PREFIX, {}},
        {"offline after a server error", written_offline(AiFailure{AiFailureKind::ServerError, Memory}), std::nullopt,
         OFFLINE_BANNER_PREFIX,
         QStringLiteral("\u201CGoals\u201D got an offline draft. The AI model answered with an error (\u201C") +
             Memory + QStringLiteral("\u201D).")},
        {"left empty after a time-out", written_offline(AiFailure{AiFailureKind::TimedOut, {}}), QString(),
         QString(),  // nothing placed, nothing labelled
         QStringLiteral("\u201CGoals\u201D was left empty. The AI model took too long to answer.")},
        {"offline by the writer's choice", written_offline(std::nullopt), std::nullopt, OFFLINE_BANNER_PREFIX, {}},
    };
    for (const auto& Row : Cases) {
        _editor->document()->clear();
        build_document({{"Goals", ""}});
        _events.clear();
        _notices.clear();
        {
            std::lock_guard Lock(_s->Mutex);
            _s->Origin = Row.Origin;
            _s->Text = Row.Text;
        }
        _controller->start({"Goals"});
        ASSERT_TRUE(wait_for_event("finished")) << Row.Name;
        const QString Placed = text();
        // With an empty Banner both comparisons on the right are false, so this check and the next
        // one together require that neither label was placed.
        EXPECT_EQ(Placed.contains(AI_BANNER_PREFIX), Row.Banner == AI_BANNER_PREFIX) << Row.Name;
        EXPECT_EQ(Placed.contains(OFFLINE_BANNER_PREFIX), Row.Banner == OFFLINE_BANNER_PREFIX) << Row.Name;
        EXPECT_EQ(_notices, Row.Notice.isEmpty() ? QStringList() : QStringList{Row.Notice}) << Row.Name;
        // Even a section left empty counts as done here. The notice, and not the outcome, tells
        // the writer that there is no draft.
        EXPECT_TRUE(_events.contains("completed Goals") || _events.contains("regenerated Goals")) << Row.Name;
    }
}

// ---- Real providers --------------------------------------------------------------------

// Each way the model server can fail, through the real provider: the section gets the
// offline draft under its own banner and the writer reads the cause in words.
TEST_F(GenerationQueue, EachModelFailureIsToldWithTheOfflineDraft) {
    // A piece of a reply marked as not done. Sent alone, it makes a stream that ends before any
    // closing piece, which the provider must treat as broken off and not as a short answer.
    const QByteArray Piece = R"({"message":{"role":"assistant","content":"We train"},"done":false})";
    const struct {
        const char* Name;
        ModelServerStub::Reply Reply;
        QString Cause;
    } Cases[] = {
        {"the server's error",
         ModelServerStub::error(500, "model requires more system memory (5.6 GiB) than is available (2.1 GiB)"),
         QStringLiteral("The AI model answered with an error (\u201Cmodel requires more system memory (5.6 GiB) than "
                        "is available (2.1 GiB)\u201D).")},
        {"model not found", ModelServerStub::error(404, "model 'qwen2.5:0.5b' not found"),
         QStringLiteral("The AI model is not installed (\u201Cmodel 'qwen2.5:0.5b' not found\u201D).")},
        {"garbled", ModelServerStub::json(200, "{not json"), QStringLiteral("The AI model's reply could not be read.")},
        {"broken off", ModelServerStub::stream({Piece}),
         QStringLiteral("The AI model's reply broke off before its end, so none of it was used; try again in a "
                        "moment.")},
    };
    // Set once for all the rows: what changes from row to row is the reply of the stub server, not
    // the provider.
    _controller->set_provider_maker([] { return std::make_unique<QwenTextProvider>(SMALL_TAG); });
    for (const auto& Row : Cases) {
        _editor->document()->clear();
        build_document({{"Goals", ""}});
        _events.clear();
        _notices.clear();
        Server.set_reply("POST", "/api/chat", Row.Reply);
        _controller->start({"Goals"});
        ASSERT_TRUE(wait_for_event("finished", 30000)) << Row.Name;
        EXPECT_TRUE(text().contains(OFFLINE_BANNER_PREFIX)) << Row.Name;
        EXPECT_FALSE(text().contains(AI_BANNER_PREFIX)) << Row.Name;
        // Compares the whole list, so the cause must be told exactly once for the section.
        EXPECT_EQ(_notices, QStringList{QStringLiteral("\u201CGoals\u201D got an offline draft. ") + Row.Cause})
            << Row.Name;
    }
}

// A rewrite over sections that hold words (an imported proposal's) with a failing model:
// every section keeps its words, none is emptied or swapped for a profile draft, none is
// counted done, and the writer is told why.
TEST_F(GenerationQueue, ASectionKeepsItsWordsWhenTheModelFailsToRewriteIt) {
    const struct {
        const char* Name;
        ModelServerStub::Reply Reply;
        // Whether the profile asks for an empty section on failure. Both settings must end alike
        // here, since neither may cost a section the words it already has.
        bool LeavesEmpty;
        QString Cause;
    } Cases[] = {
        {"the server's error, offline drafts", ModelServerStub::error(500, "unexpected EOF"), false,
         QStringLiteral("The AI model answered with an error (\u201Cunexpected EOF\u201D).")},
        {"the server's error, empty on failure", ModelServerStub::error(500, "unexpected EOF"), true,
         QStringLiteral("The AI model answered with an error (\u201Cunexpected EOF\u201D).")},
        {"garbled", ModelServerStub::json(200, "{not json"), true,
         QStringLiteral("The AI model's reply could not be read.")},
    };
    for (const auto& Row : Cases) {
        NGOProfile Profile = sample_ngo_profile();
        Profile.AIPreferences.OnFailure =
            Row.LeavesEmpty ? QStringLiteral("Leave the section empty") : QStringLiteral("Use the offline draft");
        // A new controller for each row, because the failure preference travels in the profile
        // given to the constructor.
        auto Queue = std::make_unique<GenerationQueueController>(*_open, Profile, std::nullopt);
        Queue->set_sections_source([this] { return detect_sections(*_editor->document()); });
        Queue->set_provider_maker([] { return std::make_unique<QwenTextProvider>(SMALL_TAG); });
        _events.clear();
        _notices.clear();
        log_signals(*Queue);
        _editor->document()->clear();
        build_document({{"Executive Summary", "Our imported summary: we reach 1,200 girls in Pune."},
                        {"Problem Statement", "Our imported problem: girls leave school early."}});
        // Taken after the sections are built and before the batch starts. Comparing the full text
        // later also catches a stray banner or heading, not just lost words.
        const QString Before = text();
        Server.set_reply("POST", "/api/chat", Row.Reply);
        Queue->start({"Executive Summary", "Problem Statement"});
        ASSERT_TRUE(wait_for_event("finished", 30000)) << Row.Name;
        EXPECT_EQ(text(), Before) << Row.Name;
        EXPECT_FALSE(_events.contains("regenerated Executive Summary")) << Row.Name;
        EXPECT_TRUE(_events.contains("failed Executive Summary") && _events.contains("failed Problem Statement"))
            << Row.Name;
        ASSERT_FALSE(_notices.isEmpty()) << Row.Name;
        // Only the first notice is compared. Executive Summary comes first in the queue, and
        // Problem Statement fails after it with a message of its own.
        EXPECT_EQ(_notices.first(), QStringLiteral("\u201CExecutive Summary\u201D kept its text. ") + Row.Cause)
            << Row.Name;
    }
}

TEST_F(GenerationQueue, TheOfflineProviderDraftsThroughTheSamePath) {
    AppConfig Config = AppConfig::load();
    Config.use_slm = false;
    // Saved before the batch starts, so the setting is on disk by the time the factory is called
    // to make a provider.
    Config.save();
    _controller->set_provider_maker([] { return AiTextProviderFactory::create(); });
    _controller->start({"Executive Summary"});
    ASSERT_TRUE(wait_for_event("finished"));
    EXPECT_NE(dynamic_cast<OfflineTextProvider*>(_controller->provider()), nullptr);
    EXPECT_EQ(_events.mid(1), (QStringList{"1/1 Executive Summary", "completed Executive Summary", "finished"}));
    // More than the heading and the banner could account for, so a real draft was placed.
    EXPECT_GT(text().size(), 100);
    // With the model switched off, not a single chat request may reach the server.
    EXPECT_EQ(Server.count("POST", "/api/chat"), 0);
}

TEST_F(GenerationQueue, TheModelsTextIsOfferedWhileItStreamsIn) {
    const QStringList Pieces{"Our programme ", "reaches 1,200 girls ", "in Pune and Nashik ", "every year. "};
    Server.set_reply("POST", "/api/chat", ModelServerStub::streamed_chat(Pieces, "stop", 100));
    _controller->set_provider_maker([] { return std::make_unique<QwenTextProvider>(SMALL_TAG); });
    QStringList Streamed;
    QObject::connect(_controller.get(), &GenerationQueueController::DraftStreaming,
                     [&Streamed](const QString& Name, const QString& SoFar) { Streamed << Name + ": " + SoFar; });
    _controller->start({"Problem Statement"});
    ASSERT_TRUE(wait_for_event("finished", 30000));
    ASSERT_FALSE(Streamed.isEmpty());
    // The signal carries the text so far and not the latest piece: the first report equals the
    // first piece, and a later one equals all four joined, the trailing space included. How the
    // reports between them are split is left open.
    EXPECT_EQ(Streamed.first(), QStringLiteral("Problem Statement: Our programme "));
    EXPECT_TRUE(Streamed.contains(QStringLiteral("Problem Statement: ") + Pieces.join(QString())));
    EXPECT_TRUE(text().contains("1,200 girls"));
}

TEST_F(GenerationQueue, TheWindowStaysResponsiveWhileASlowModelWorks) {
    // A model that takes 5 s for every request, unloaded after the batch (little free memory).
    ModelServerStub::Reply Slow = ModelServerStub::chat(
        QStringLiteral("Our programme reaches 1,200 girls in Pune and Nashik every year. ").repeated(6));
    Slow.DelayMs = 5000;
    Server.set_reply("POST", "/api/chat", Slow);
    set_free_ram_mb(3000);
    _controller->set_provider_maker([] { return AiTextProviderFactory::create(); });

    // A 10 ms timer runs on the window's thread while the batch works. Whenever that thread is
    // blocked the ticks stop, and the longest time between two of them shows by how much.
    QEventLoop Loop;
    QElapsedTimer SinceTick;
    qint64 LongestGap = 0;
    QTimer Ticker;
    Ticker.setInterval(10);
    // restart() returns the time since the last tick and begins the next measurement in one step,
    // so no time is lost between two gaps.
    QObject::connect(&Ticker, &QTimer::timeout, [&] { LongestGap = std::max(LongestGap, SinceTick.restart()); });
    QObject::connect(_controller.get(), &GenerationQueueController::QueueFinished, &Loop, &QEventLoop::quit);
    // Ends the loop if the batch never finishes. The check for "finished" after it then fails, and
    // the test does not hang.
    QTimer::singleShot(60000, &Loop, &QEventLoop::quit);
    Ticker.start();
    // Started just before the batch, so time that start() itself spends blocking the thread counts
    // towards the first gap.
    SinceTick.start();
    _controller->start({"Problem Statement"});
    Loop.exec();
    ASSERT_TRUE(_events.contains("finished"));
    // The unload runs after the signal, on a kept worker.
    EXPECT_TRUE(wait_until(
        [this] {
            const QList<JsonValue> Bodies = chat_bodies();
            // The unload is the last chat request and is known by keep_alive 0. At least two
            // others must come before it. The timer goes on ticking during this wait, so the
            // unload is measured as well.
            return Bodies.size() >= 3 && Bodies.last().value("keep_alive") == JsonValue(0);
        },
        10000));
    SinceTick.restart();
    Ticker.stop();

    EXPECT_NE(dynamic_cast<QwenTextProvider*>(_controller->provider()), nullptr);
    EXPECT_TRUE(text().contains("1,200 girls"));
    // A model call on the window's thread would stall it for the whole 5 s reply; a loaded
    // machine can still delay a 10 ms tick by a scheduler slice or two.
    EXPECT_LT(LongestGap, 1000);
}

}  // namespace
