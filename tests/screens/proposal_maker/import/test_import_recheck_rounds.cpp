#include <gtest/gtest.h>
#include <QLabel>
#include <QMutex>

#include "screens/proposal_maker/chrome/status_band.h"
#include "screens/proposal_maker/import/display/import_progress_overlay.h"
#include "screens/proposal_maker/import/import_controller.h"
#include "screens/proposal_maker/lifecycle/autosave.h"
#include "screens/proposal_maker/maker_context.h"
#include "services/import/base/import_kinds.h"
#include "services/import/plan/import_plan_extras.h"
#include "storage/repositories/ngo_profile_repository.h"
#include "storage/repositories/proposal_repository.h"
#include "tests/screens/proposal_maker/import/import_model_test.h"
#include "tests/support/import_probe.h"
#include "tests/support/maker_screen.h"
#include "tests/support/proposal_maker_probe.h"

namespace {

using namespace import_model_test;

// Rounds of the output check on a ready model (the test's stand-in server): the check's
// answers come from a script, one per finish, and the sections are really written again.
class ImportRecheckRoundsTest : public ImportModelTest {
protected:
    void TearDown() override {
        if (_screen) {
            Server.release_held();
        }
        close_importing_maker_screen(_screen, WAIT_MS);
        AiProviderTest::TearDown();
    }

    // Two written sections of an imported outline, open with the model ready.
    void open_import(const QList<DocumentCheck>& Checks) {
        QList<SectionSpec> Specs = {spec(QStringLiteral("s1"), QStringLiteral("Problem")),
                                    spec(QStringLiteral("s2"), QStringLiteral("Approach"))};
        for (SectionSpec& Spec : Specs) {
            Spec.SlotText = QStringLiteral("Written before.");
        }
        _id = store_import(Specs);

        run_off_gui_thread([this] { manager().ensure_ready(); });
        ASSERT_EQ(manager().state(), AiModelState::READY);
        _screen = std::make_unique<ProposalMakerScreen>();
        auto Import = local_model_import(*_screen);
        _import = Import.get();
        ProposalMakerProbe::set_import(*_screen, std::move(Import));
        ASSERT_TRUE(_screen->open_saved_proposal(static_cast<int>(_id)));
        ProposalMakerProbe::set_import_checker(*_import, [this, Checks](const ImportCheckInput&) {
            const QMutexLocker Lock(&_lock);
            return Checks.value(_checks++, DocumentCheck{});
        });
    }

    int checks() {
        const QMutexLocker Lock(&_lock);
        return _checks;
    }
    // Finishes the run and waits until Count checks have been answered and the import is done.
    bool finish_after(int Count) {
        ImportProbe::finish_import_generation(*_import);
        return wait_until(
            [this, Count] {
                ImportProgressOverlay* Overlay = ProposalMakerProbe::import_progress(*_import);
                // The finish's store is written on the autosave's worker.
                return checks() == Count && !ImportProbe::is_import_writing(*_import) &&
                       ProposalMakerProbe::import_check_thread(*_import).isNull() &&
                       (!Overlay || Overlay->phase() == ImportProgressOverlay::PHASE_IDLE) &&
                       !ImportProbe::is_import_finishing(*_import) &&
                       !ProposalMakerProbe::saving(_screen.get()).has_pending_write();
            },
            WAIT_MS);
    }
    ImportPlan stored_plan() const { return *load_plan(*ProposalRepository().get_by_id(_id)); }

    std::unique_ptr<ProposalMakerScreen> _screen;
    ImportController* _import = nullptr;
    qint64 _id = 0;
    QMutex _lock;
    int _checks = 0;
};

DocumentCheck failing(const QStringList& SourceIds) {
    DocumentCheck Check;
    for (const QString& SourceId : SourceIds) {
        Check.add(SourceId, P_UNFINISHED);
    }
    return Check;
}

}  // namespace

// A failing section goes back to the model with its problem named, and the next check
// decides; a section with no budget left, or past the last round, is marked instead.
TEST_F(ImportRecheckRoundsTest, FailingSectionsAreWrittenAgainWithinTheirBudget) {
    struct Case {
        const char* Name;
        QList<DocumentCheck> Checks;
        int RoundBefore;
        int S1RetriesBefore;
        int ChecksRun;
        int RoundAfter;
        QString S1Marker;
        QString S2Marker;
    };
    const Case Cases[] = {
        {"written again, then passes", {failing({"s1"}), DocumentCheck{}}, 0, 0, 2, 1, MARKER_FILLED, MARKER_FILLED},
        {"budget spent: only the other section is written again",
         {failing({"s1", "s2"}), failing({"s1"})},
         0,
         MAX_RETRIES,
         2,
         1,
         MARKER_REVIEW,
         MARKER_FILLED},
        {"the sixth round marks instead",
         {failing({"s1"})},
         MAX_RECHECK_ROUNDS,
         0,
         1,
         MAX_RECHECK_ROUNDS,
         MARKER_REVIEW,
         MARKER_FILLED},
    };
    for (const Case& Each : Cases) {
        SCOPED_TRACE(Each.Name);
        _checks = 0;
        open_import(Each.Checks);
        ProposalMakerProbe::import_recheck_round(*_import) = Each.RoundBefore;
        ProposalMakerProbe::import_retries(*_import)->add("s1", Each.S1RetriesBefore);
        const int ChatsBefore = Server.count("POST", "/api/chat");
        ASSERT_TRUE(finish_after(Each.ChecksRun));
        EXPECT_EQ(ProposalMakerProbe::import_recheck_round(*_import), Each.RoundAfter);
        const ImportPlan Stored = stored_plan();
        EXPECT_EQ(Stored.item("s1")->Marker, Each.S1Marker);
        EXPECT_EQ(Stored.item("s2")->Marker, Each.S2Marker);
        if (Each.RoundAfter > Each.RoundBefore) {
            EXPECT_GT(Server.count("POST", "/api/chat"), ChatsBefore);
            // The model was told what to mend.
            bool IsToldTheProblem = false;
            for (const JsonValue& Body : chat_bodies()) {
                IsToldTheProblem = IsToldTheProblem || write_json(Body, JsonStyle::Cache).contains(P_UNFINISHED);
            }
            EXPECT_TRUE(IsToldTheProblem);
        } else {
            EXPECT_EQ(Server.count("POST", "/api/chat"), ChatsBefore);
        }
        Server.release_held();
        close_maker_screen(_screen);
    }
}

// The round's message counts only the sections written again: those with budget left.
TEST_F(ImportRecheckRoundsTest, RoundMessageCountsTheSectionsWrittenAgain) {
    open_import({DocumentCheck{}});
    ProposalMakerProbe::import_retries(*_import)->add("s2", MAX_RETRIES);
    ASSERT_TRUE(ImportProbe::recheck_import_output(*_import, failing({"s1", "s2"})));
    EXPECT_EQ(ProposalMakerProbe::status(*_screen).ai_action_label()->text(),
              QStringLiteral("Checking the result \u2014 1 section(s) did not pass; writing them again\u2026"));
    EXPECT_EQ(ProposalMakerProbe::import_retries(*_import)->count("s1"), 1);
    EXPECT_EQ(ProposalMakerProbe::import_retries(*_import)->count("s2"), MAX_RETRIES);
    ASSERT_TRUE(wait_until([this] { return checks() == 1 && !ImportProbe::is_import_writing(*_import); }, WAIT_MS));
}

// The rounds of one import write from the outline its first run read: a long document's
// outline is unpacked once for the import, not again for every round.
TEST_F(ImportRecheckRoundsTest, TheRoundsOfAnImportReadItsOutlineOnce) {
    open_import({failing({"s1"}), failing({"s2"}), DocumentCheck{}});
    const int ChatsBefore = Server.count("POST", "/api/chat");
    ASSERT_TRUE(finish_after(3));
    EXPECT_EQ(ProposalMakerProbe::import_recheck_round(*_import), 2);
    EXPECT_GT(Server.count("POST", "/api/chat"), ChatsBefore);
    EXPECT_EQ(ImportProbe::import_outline_reads(*_import), 1);
    EXPECT_EQ(stored_plan().item("s1")->Marker, MARKER_FILLED);
    EXPECT_EQ(stored_plan().item("s2")->Marker, MARKER_FILLED);
}
