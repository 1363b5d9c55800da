#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <optional>

#include "platform/thread_keeper.h"
#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/import/display/import_progress_overlay.h"
#include "screens/proposal_maker/import/display/import_report_dialog.h"
#include "screens/proposal_maker/import/import_controller.h"
#include "screens/proposal_maker/open_proposal.h"
#include "storage/repositories/ngo_profile_repository.h"
#include "storage/repositories/proposal_repository.h"
#include "tests/support/ai_provider_fixture.h"
#include "tests/support/import_fixtures.h"
#include "tests/support/import_probe.h"
#include "tests/support/maker_screen.h"
#include "tests/support/maker_widgets.h"
#include "tests/support/proposal_maker_probe.h"
#include "widgets/dialogs.h"

namespace {

constexpr int WAIT_MS = 180000;
// The longest the event loop may stand still while an import is read, written and checked.
// The window aims at 250 ms; the bound is loose so that a loaded machine does not fail the
// case, while a check or a read held on the GUI thread (seconds) still does.
constexpr qint64 LONGEST_GAP_MS = 3000;

const QString REPLY = QStringLiteral("Girls stay in school longer when mentors visit their families every month.");

// Records the longest time between two turns of the event loop, from a 10 ms repeating timer.
class LoopGapRecorder {
public:
    LoopGapRecorder() {
        _timer.setInterval(10);
        QObject::connect(&_timer, &QTimer::timeout, [this] { _longest = std::max(_longest, _clock.restart()); });
        _clock.start();
        _timer.start();
    }
    qint64 longest_ms() const { return _longest; }

private:
    QTimer _timer;
    QElapsedTimer _clock;
    qint64 _longest = 0;
};

// An import of another organisation's proposal from the file picker to its finish, on the
// stand-in model, with every message box answered at once.
class ImportAcceptanceTest : public AiProviderTest {
protected:
    void SetUp() override {
        AiProviderTest::SetUp();
        NGOProfile Profile = NGOProfileRepository().get_or_create();
        Profile.NGOName = QStringLiteral("Asha Foundation");
        NGOProfileRepository().save(Profile);
        Server.set_chat_text(REPLY);
        DialogHandlers Handlers;
        Handlers.OpenFile = [this](QWidget*, const QString&, const QString&, const QString&) { return _chosen; };
        Handlers.Exec = [](QDialog&) { return int(QMessageBox::Ok); };
        _handlers.emplace(Handlers);
    }

    void TearDown() override {
        close_importing_maker_screen(_screen, WAIT_MS);
        wait_until([] { return kept_thread_count() == 0; }, WAIT_MS);
        _handlers.reset();
        AiProviderTest::TearDown();
    }

    ImportController& open_maker() {
        run_off_gui_thread([this] { manager().ensure_ready(); });
        EXPECT_EQ(manager().state(), AiModelState::READY);
        _screen = std::make_unique<ProposalMakerScreen>();
        _screen->resize(1280, 800);
        _screen->show();
        ImportController& Import = ImportProbe::controller(*_screen);
        // The runs reach the stand-in without the provider factory's own readiness check.
        ImportProbe::set_import_provider_maker(
            Import, [] { return std::make_unique<QwenTextProvider>(QString::fromLatin1(MODEL_TAG_SMALL)); });
        return Import;
    }

    std::unique_ptr<ProposalMakerScreen> _screen;
    QString _chosen;
    QTemporaryDir _files;

private:
    std::optional<ScopedDialogHandlers> _handlers;
};

}  // namespace

TEST_F(ImportAcceptanceTest, ADocumentIsReadWrittenCheckedAndFinishedWithoutFreezingTheWindow) {
    const Proposal Source = import_fixtures::other_organisation_proposal();
    for (const QString& Name : {QStringLiteral("Kestrel proposal.docx"), QStringLiteral("Kestrel proposal.pdf")}) {
        SCOPED_TRACE(Name.toStdString());
        ImportController& Import = open_maker();
        const QString Path = _files.filePath(Name);
        _chosen = Name.endsWith(QStringLiteral(".pdf")) ? import_fixtures::write_pdf(Source, Path)
                                                        : import_fixtures::write_docx(Source, Path);
        const LoopGapRecorder Gaps;
        ASSERT_TRUE(Import.import_existing_proposal());
        OpenProposal& Open = ProposalMakerProbe::open(*_screen);
        const auto is_finished = [&] {
            ImportProgressOverlay* Overlay = ProposalMakerProbe::import_progress(Import);
            return Open.import_plan() && !ImportProbe::is_importing(Import) &&
                   !ImportProbe::is_import_writing(Import) &&
                   ProposalMakerProbe::import_check_thread(Import).isNull() &&
                   JsonValue(Open.import_plan()->Extra).contains(QStringLiteral("score_line")) &&
                   (!Overlay || Overlay->phase() == ImportProgressOverlay::PHASE_IDLE);
        };
        ASSERT_TRUE(wait_until(is_finished, WAIT_MS));
        RecordProperty(QStringLiteral("longest_gap_ms_%1").arg(QFileInfo(Name).suffix()).toStdString(),
                       static_cast<int>(Gaps.longest_ms()));
        EXPECT_LE(Gaps.longest_ms(), LONGEST_GAP_MS);

        // The import as it arrived is in History; the sections were written and checked.
        const qint64 Id = *Open.record()->Id;
        QStringList Labels;
        for (const ProposalVersion& Version : ProposalMakerProbe::written_versions(_screen.get(), Id)) {
            Labels.append(Version.Label);
        }
        EXPECT_TRUE(Labels.contains(QStringLiteral("Imported original \u00b7 ") + Name))
            << Labels.join(", ").toStdString();
        EXPECT_TRUE(maker_editor(_screen.get())->document()->toPlainText().contains(REPLY));
        EXPECT_GT(Server.count("POST", "/api/chat"), 0);
        const QString ScoreLine = JsonValue(Open.import_plan()->Extra).value(QStringLiteral("score_line")).to_string();
        EXPECT_TRUE(ScoreLine.startsWith(QStringLiteral("Proposal strength "))) << ScoreLine.toStdString();

        // The report shows the score line under the summary.
        Import.open_report();
        ImportReportDialog* Report = ProposalMakerProbe::import_report(Import);
        ASSERT_NE(Report, nullptr);
        bool IsScoreShown = false;
        for (const QLabel* Label : Report->findChildren<QLabel*>()) {
            IsScoreShown = IsScoreShown || Label->text().contains(ScoreLine);
        }
        EXPECT_TRUE(IsScoreShown);
        close_maker_screen(_screen);
    }
}
