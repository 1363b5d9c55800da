// Words the writer types into an imported proposal are never replaced by the model's text:
// on every road that writes its sections (the first run, the run that resumes once the model
// answers again, the rewrite round of the output check) and at every moment of it, checked
// over the real maker and the stand-in model server.
#include <gtest/gtest.h>
#include <QMutex>
#include <QSemaphore>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <atomic>

#include "screens/proposal_maker/generation/kept_draft_notice.h"
#include "screens/proposal_maker/import/display/import_progress_overlay.h"
#include "screens/proposal_maker/import/import_controller.h"
#include "screens/proposal_maker/import/import_jobs.h"
#include "screens/proposal_maker/lifecycle/autosave.h"
#include "screens/proposal_maker/maker_constants.h"
#include "screens/proposal_maker/open_proposal.h"
#include "services/document/document_anchors.h"
#include "services/import/plan/import_plan_extras.h"
#include "storage/repositories/proposal_repository.h"
#include "tests/screens/proposal_maker/import/import_model_test.h"
#include "tests/support/import_probe.h"
#include "tests/support/maker_screen.h"
#include "tests/support/maker_widgets.h"
#include "tests/support/proposal_maker_probe.h"

namespace {

using namespace import_model_test;

enum class Road { FIRST_WRITE, RESUME, CHECK_REWRITE };
enum class Moment { BEFORE_JOBS, QUEUED, REQUEST_OUT, STREAMING, LANDED_BEFORE_CHECK, DURING_CHECK };

const char* road_name(Road Each) {
    switch (Each) {
        case Road::FIRST_WRITE:
            return "first write";
        case Road::RESUME:
            return "resume once the model answers";
        case Road::CHECK_REWRITE:
            return "rewrite round of the check";
    }
    return "";
}

const char* moment_name(Moment Each) {
    switch (Each) {
        case Moment::BEFORE_JOBS:
            return "before the job list is built";
        case Moment::QUEUED:
            return "queued";
        case Moment::REQUEST_OUT:
            return "request out";
        case Moment::STREAMING:
            return "reply streaming";
        case Moment::LANDED_BEFORE_CHECK:
            return "landed before the check";
        case Moment::DURING_CHECK:
            return "during the check";
    }
    return "";
}

// What a programme officer of a small NGO types over a section, as words to look for.
const QString TYPED_TARGET = QStringLiteral(
    " In Barwani block 312 women farmers now keep seed banks, and the panchayat has given land for a fourth.");
const QString TYPED_OTHER =
    QStringLiteral(" Our field coordinator Meena Bai visits each village twice a month on the project motorbike.");

// A stand-in reply that reaches the editor in pieces, slowly enough to type while it comes.
ModelServerStub::Reply slow_stream() {
    return ModelServerStub::streamed_chat(
        {QStringLiteral("Girls stay in school "), QStringLiteral("longer when "), QStringLiteral("mentors visit "),
         QStringLiteral("their families "), QStringLiteral("every month.")},
        QStringLiteral("stop"), 400);
}

class ImportTypedWordsTest : public ImportModelTest {
protected:
    void TearDown() override {
        _gate.release(100);
        Server.set_reply("POST", "/api/chat", ModelServerStub::chat(REPLY));
        Server.release_held();
        close_importing_maker_screen(_screen, WAIT_MS);
        AiProviderTest::TearDown();
    }

    // Three sections of an imported call for proposals, one with the model at a time: the
    // first write and the resume start them empty (the resume waiting for the model), the
    // check's road starts them written. The check fails every section once, then passes.
    void open_import(Road Each) {
        set_total_ram_mb(4096);
        set_free_ram_mb(3000);
        QList<SectionSpec> Specs = {spec("s1", "Problem Statement"), spec("s2", "Project Approach"),
                                    spec("s3", "Monitoring and Evaluation")};
        for (SectionSpec& Spec : Specs) {
            if (Each == Road::RESUME) {
                Spec.Marker = MARKER_EMPTY;
                Spec.Reason = WAITING_FOR_MODEL_REASON;
            } else if (Each == Road::CHECK_REWRITE) {
                Spec.SlotText = QStringLiteral("Written by the model before.");
            }
        }
        _id = store_import(Specs);
        if (Each != Road::RESUME) {
            make_model_ready();
        }
        _screen = std::make_unique<ProposalMakerScreen>();
        auto Import = local_model_import(*_screen);
        _import = Import.get();
        ProposalMakerProbe::set_import(*_screen, std::move(Import));
        ASSERT_TRUE(_screen->open_saved_proposal(static_cast<int>(_id)));
        ProposalMakerProbe::set_import_checker(*_import, [this](const ImportCheckInput&) {
            int Number = 0;
            {
                const QMutexLocker Lock(&_lock);
                Number = ++_checks;
            }
            if (Number == 1) {
                _is_checking = true;
                _gate.tryAcquire(1, WAIT_MS);
                DocumentCheck Failing;
                for (const char* SourceId : {"s1", "s2", "s3"}) {
                    Failing.add(SourceId, P_UNFINISHED);
                }
                return Failing;
            }
            return DocumentCheck{};
        });
    }

    void make_model_ready() {
        run_off_gui_thread([this] { manager().ensure_ready(); });
        ASSERT_EQ(manager().state(), AiModelState::READY);
    }

    // Starts the road: the landing's run, the model coming back, or the run's end and its check.
    void start(Road Each) {
        switch (Each) {
            case Road::FIRST_WRITE:
                ImportProbe::start_import_generation(*_import, plan(), slots_from_plan(*plan()), {}, JsonValue(), {},
                                                     {});
                break;
            case Road::RESUME:
                make_model_ready();
                emit manager().StateChanged(state_text(AiModelState::READY));
                break;
            case Road::CHECK_REWRITE:
                ImportProbe::finish_import_generation(*_import);
                break;
        }
    }

    bool is_finished() {
        ImportProgressOverlay* Overlay = ProposalMakerProbe::import_progress(*_import);
        // The finish's store is written on the autosave's worker.
        return checks() > 0 && !ImportProbe::is_import_writing(*_import) &&
               ProposalMakerProbe::import_check_thread(*_import).isNull() &&
               (!Overlay || Overlay->phase() == ImportProgressOverlay::PHASE_IDLE) &&
               !ImportProbe::is_import_finishing(*_import) &&
               !ProposalMakerProbe::saving(_screen.get()).has_pending_write();
    }

    int checks() {
        const QMutexLocker Lock(&_lock);
        return _checks;
    }
    int chat_requests() const { return Server.count("POST", "/api/chat"); }
    const std::shared_ptr<ImportPlan>& plan() const { return ProposalMakerProbe::open(*_screen).import_plan(); }
    QTextEdit& editor() const { return *maker_text_view(_screen.get()); }
    QString slot_text(const QString& SourceId) const {
        const SlotsBySection Slots = slots_from_plan(*plan());
        for (const auto& [Id, Texts] : written_slot_texts(*editor().document(), Slots)) {
            if (Id == SourceId) {
                return Texts.join(QLatin1Char('\n'));
            }
        }
        return {};
    }
    // The caret goes to the end of the section's slot and the words are typed there.
    void type_into(const QString& SourceId, const QString& Text) {
        const QTextBlock Slot = anchor_map(*editor().document()).value(slot_anchor(SourceId, 0));
        ASSERT_TRUE(Slot.isValid()) << SourceId.toStdString();
        QTextCursor Caret(Slot);
        Caret.movePosition(QTextCursor::EndOfBlock);
        editor().setTextCursor(Caret);
        QTest::keyClicks(&editor(), Text);
    }

    std::unique_ptr<ProposalMakerScreen> _screen;
    ImportController* _import = nullptr;
    qint64 _id = 0;
    QMutex _lock;
    int _checks = 0;
    std::atomic<bool> _is_checking = false;
    QSemaphore _gate;
};

struct Row {
    Road Way;
    Moment When;
    QString Target;  // the section the road is about to write, or has just written
    QString Other;   // a second section, typed into at the same moment
};

}  // namespace

TEST_F(ImportTypedWordsTest, EveryTypedWordStaysOnEveryRoadAtEveryMoment) {
    // Moments a road never passes through are left out of its rows: the check's round builds
    // its jobs from the check's result, so nothing comes before that but the check itself.
    const QList<Row> Rows = {
        {Road::FIRST_WRITE, Moment::BEFORE_JOBS, "s2", "s3"},
        {Road::FIRST_WRITE, Moment::QUEUED, "s2", "s3"},
        {Road::FIRST_WRITE, Moment::REQUEST_OUT, "s1", "s3"},
        {Road::FIRST_WRITE, Moment::STREAMING, "s1", "s2"},
        {Road::FIRST_WRITE, Moment::LANDED_BEFORE_CHECK, "s1", "s3"},
        {Road::FIRST_WRITE, Moment::DURING_CHECK, "s1", "s2"},
        {Road::RESUME, Moment::BEFORE_JOBS, "s2", "s3"},
        {Road::RESUME, Moment::QUEUED, "s2", "s3"},
        {Road::RESUME, Moment::REQUEST_OUT, "s1", "s3"},
        {Road::RESUME, Moment::STREAMING, "s1", "s2"},
        {Road::RESUME, Moment::LANDED_BEFORE_CHECK, "s1", "s3"},
        {Road::RESUME, Moment::DURING_CHECK, "s1", "s2"},
        {Road::CHECK_REWRITE, Moment::QUEUED, "s2", "s3"},
        {Road::CHECK_REWRITE, Moment::REQUEST_OUT, "s1", "s3"},
        {Road::CHECK_REWRITE, Moment::STREAMING, "s1", "s2"},
        {Road::CHECK_REWRITE, Moment::LANDED_BEFORE_CHECK, "s1", "s2"},
        {Road::CHECK_REWRITE, Moment::DURING_CHECK, "s1", "s2"},
    };
    for (const Row& Each : Rows) {
        SCOPED_TRACE(std::string(road_name(Each.Way)) + ", " + moment_name(Each.When));
        _checks = 0;
        _is_checking = false;
        while (_gate.tryAcquire()) {
        }
        open_import(Each.Way);
        const int ChatsBefore = chat_requests();
        const auto TypeBoth = [&] {
            type_into(Each.Target, TYPED_TARGET);
            type_into(Each.Other, TYPED_OTHER);
        };
        // The round of the check writes only after the check: it lets it pass at once.
        if (Each.Way == Road::CHECK_REWRITE && Each.When != Moment::DURING_CHECK) {
            _gate.release();
        }
        switch (Each.When) {
            case Moment::BEFORE_JOBS:
                TypeBoth();
                start(Each.Way);
                _gate.release();
                break;
            case Moment::QUEUED:
            case Moment::REQUEST_OUT: {
                ModelServerStub::Reply Held = ModelServerStub::chat(REPLY);
                Held.IsHeld = true;
                Server.set_reply("POST", "/api/chat", Held);
                start(Each.Way);
                ASSERT_TRUE(wait_until([&] { return chat_requests() == ChatsBefore + 1; }, WAIT_MS));
                TypeBoth();
                Server.set_reply("POST", "/api/chat", ModelServerStub::chat(REPLY));
                Server.release_held();
                _gate.release();
                break;
            }
            case Moment::STREAMING:
                Server.queue_replies("POST", "/api/chat", {slow_stream()});
                start(Each.Way);
                ASSERT_TRUE(wait_until([&] { return chat_requests() == ChatsBefore + 1; }, WAIT_MS));
                TypeBoth();
                _gate.release();
                break;
            case Moment::LANDED_BEFORE_CHECK:
                if (Each.Way == Road::CHECK_REWRITE) {
                    TypeBoth();
                    start(Each.Way);
                    break;
                }
                {
                    // The first section lands; the second one's reply is held meanwhile.
                    ModelServerStub::Reply Held = ModelServerStub::chat(REPLY);
                    Held.IsHeld = true;
                    Server.queue_replies("POST", "/api/chat", {ModelServerStub::chat(REPLY), Held});
                    start(Each.Way);
                    ASSERT_TRUE(wait_until(
                        [&] { return chat_requests() == ChatsBefore + 2 && !slot_text(Each.Target).isEmpty(); },
                        WAIT_MS));
                    TypeBoth();
                    Server.release_held();
                    _gate.release();
                }
                break;
            case Moment::DURING_CHECK:
                start(Each.Way);
                ASSERT_TRUE(wait_until([&] { return _is_checking.load(); }, WAIT_MS));
                TypeBoth();
                _gate.release();
                break;
        }
        ASSERT_TRUE(wait_until([&] { return is_finished(); }, WAIT_MS));

        const QString Shown = editor().toPlainText();
        for (const QString& Typed : {TYPED_TARGET, TYPED_OTHER}) {
            EXPECT_TRUE(Shown.contains(Typed.trimmed())) << Typed.toStdString() << "\n" << Shown.toStdString();
            EXPECT_TRUE(wait_until(
                [&] { return ProposalRepository().get_by_id(_id)->ContentHtml.contains(Typed.trimmed()); }, WAIT_MS))
                << Typed.toStdString();
        }
        // The writer is told: the section says their words were kept, or what the check found
        // in them; the run's end names the sections kept, and a written text waits aside.
        const QString Toasts = maker_toast_texts(_screen.get()).join(QLatin1Char('\n'));
        for (const QString& SourceId : {Each.Target, Each.Other}) {
            const PlanItem* Item = plan()->item(SourceId);
            ASSERT_NE(Item, nullptr);
            EXPECT_NE(Item->Marker, MARKER_FILLED) << SourceId.toStdString();
            const bool IsKept = is_kept_as_typed(Item->Reason);
            // A section typed into while it waited its turn is never sent: it is kept as typed,
            // and only one whose request was out when the words came has a written text aside.
            const bool IsTypedWhileQueued =
                Each.When == Moment::QUEUED ||
                (SourceId == Each.Other && (Each.When == Moment::REQUEST_OUT || Each.When == Moment::STREAMING));
            const bool IsTypedWhileAsked =
                SourceId == Each.Target && (Each.When == Moment::REQUEST_OUT || Each.When == Moment::STREAMING);
            if (IsTypedWhileQueued) {
                EXPECT_TRUE(Item->Reason.startsWith(KEPT_AS_TYPED_REASON))
                    << SourceId.toStdString() << ": " << Item->Reason.toStdString();
            } else if (IsTypedWhileAsked) {
                EXPECT_TRUE(Item->Reason.startsWith(KEPT_ASIDE_REASON))
                    << SourceId.toStdString() << ": " << Item->Reason.toStdString();
            }
            EXPECT_TRUE(IsKept || Item->Reason.startsWith(QStringLiteral("Automatic check")))
                << SourceId.toStdString() << ": " << Item->Reason.toStdString();
            if (IsKept) {
                EXPECT_TRUE(Toasts.contains(QStringLiteral("Kept as you typed")) && Toasts.contains(Item->Heading))
                    << Toasts.toStdString();
            }
        }
        if (Each.When == Moment::REQUEST_OUT || Each.When == Moment::STREAMING) {
            auto* Notice = _screen->findChild<KeptDraftNotice*>();
            ASSERT_NE(Notice, nullptr);
            QStringList Kept;
            for (const KeptDraft& Draft : Notice->drafts()) {
                Kept.append(Draft.SectionName);
            }
            EXPECT_TRUE(Kept.contains(plan()->item(Each.Target)->Heading)) << Kept.join(", ").toStdString();
        }
        close_maker_screen(_screen);
        _import = nullptr;
    }
}
