// Handing sections to the generation queue from the proposal maker: the regenerate
// question once per proposal and "Don't ask again", the snapshot before a batch, badges
// and progress, cancel, the order lock, drafts that arrive after another proposal was
// opened, and, with the local-model provider against the model stand-in, late drafts that
// never land over the writer's typing and a Cancel that aborts the request.
#include <gtest/gtest.h>
#include <QFile>
#include <QImage>
#include <QUrl>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <memory>
#include <stdexcept>

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QTemporaryDir>
#include "platform/thread_keeper.h"
#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/generation/generation_controller.h"
#include "screens/proposal_maker/generation/generation_queue.h"
#include "screens/proposal_maker/generation/kept_draft_notice.h"
#include "screens/proposal_maker/generation/streaming_draft_preview.h"
#include "screens/proposal_maker/import/import_controller.h"
#include "screens/proposal_maker/maker_constants.h"
#include "screens/proposal_maker/open_proposal.h"
#include "screens/proposal_maker/screen.h"
#include "screens/proposal_maker/versions/version_commands.h"
#include "services/ai/ai_text_provider.h"
#include "services/document/proposal_sections.h"
#include "services/document/proposal_text_format.h"
#include "services/visuals/document_visuals.h"
#include "storage/repositories/grant_call_repository.h"
#include "storage/repositories/proposal_repository.h"
#include "tests/support/ai_provider_fixture.h"
#include "tests/support/import_fixtures.h"
#include "tests/support/import_probe.h"
#include "tests/support/maker_screen.h"
#include "tests/support/maker_widgets.h"
#include "tests/support/proposal_maker_probe.h"
#include "tests/support/sections_panel_probe.h"
#include "widgets/dialogs.h"
#include "widgets/feedback.h"

namespace {

// How many drafts the stand-in model may finish; the next one waits until allowed.
struct Gate {
    std::atomic<int> DraftsAllowed{1000};
    std::atomic<int> DraftsStarted{0};
    std::atomic<int> DraftsFinished{0};
    std::atomic<bool> IsAborted{false};
    // The drafts are written from the profile, as when the model cannot be reached.
    std::atomic<bool> IsOffline{false};
    // The model fails each draft let through the gate.
    std::atomic<bool> IsFailing{false};
};

class GatedProvider : public OfflineTextProvider {
public:
    explicit GatedProvider(std::shared_ptr<Gate> Given) : _g(std::move(Given)) {}

    QString generate_section(const QString& SectionName, const NGOProfile&, const std::optional<GrantCall>&, bool,
                             const QString&) override {
        const int Turn = _g->DraftsStarted++;
        QElapsedTimer Timer;
        Timer.start();
        while (Turn >= _g->DraftsAllowed && !_g->IsAborted && Timer.elapsed() < 20000) {
            QThread::msleep(5);
        }
        ++_g->DraftsFinished;
        if (_g->IsFailing) {
            throw std::runtime_error("the model server went away");
        }
        return QStringLiteral("Drafted %1 text.").arg(SectionName);
    }
    void warm_up() override {}
    void end_batch() override {}
    void abort_requests() override { _g->IsAborted = true; }
    SectionOrigin last_section_origin() const override {
        if (!_g->IsOffline) {
            return {};
        }
        return {true, AiFailure{AiFailureKind::ServerGone, QString()}};
    }

private:
    std::shared_ptr<Gate> _g;
};

class MakerGenerationTest : public AiProviderTest {
protected:
    void SetUp() override {
        AiProviderTest::SetUp();
        NGOProfile Profile = sample_ngo_profile();
        Profile.OrganizationId = DEFAULT_ORGANIZATION_ID;
        NGOProfileRepository().save(Profile);
    }

    void TearDown() override {
        _g->DraftsAllowed = 1000;
        close_maker_screen(_screen);
        EXPECT_TRUE(wait_until([] { return kept_thread_count() == 0; }, 20000));
        AiProviderTest::TearDown();
    }

    static qint64 store(const QString& Title, const QString& Html) {
        Proposal Record;
        Record.Title = Title;
        Record.ContentHtml = Html;
        return ProposalRepository().save(Record);
    }

    // A fresh screen (as after a restart of the program) when Restart is true.
    ProposalMakerScreen* open(qint64 Id, bool Restart = false) {
        if (Restart) {
            close_maker_screen(_screen);
        }
        if (!_screen) {
            _screen = std::make_unique<ProposalMakerScreen>();
            ProposalMakerProbe::set_generation_provider(
                *_screen, [Shared = _g] { return std::make_unique<GatedProvider>(Shared); });
            _screen->resize(1280, 800);
            _screen->show();
        }
        EXPECT_TRUE(_screen->open_saved_proposal(static_cast<int>(Id)));
        return _screen.get();
    }

    SectionsPanel& panel() const { return *maker_sections_panel(_screen.get()); }

    // Selects the checklist rows of Names, as the writer does, and clicks Generate.
    void generate(const QStringList& Names) {
        SectionsPanel& Panel = panel();
        SectionsPanelProbe::list_widget(Panel)->clearSelection();
        for (int Row = 0; Row < SectionsPanelProbe::list_widget(Panel)->count(); ++Row) {
            QListWidgetItem* Item = SectionsPanelProbe::list_widget(Panel)->item(Row);
            if (Names.contains(Item->data(SECTION_NAME_ROLE).toString())) {
                Item->setSelected(true);
            }
        }
        ASSERT_EQ(SectionsPanelProbe::selected_generatable_names(Panel).size(), Names.size());
        ASSERT_TRUE(SectionsPanelProbe::generate_button(Panel)->isVisible());
        QTest::mouseClick(SectionsPanelProbe::generate_button(Panel), Qt::LeftButton);
    }

    bool is_batch_running() const {
        const QPointer<GenerationQueueController>& Queue = ProposalMakerProbe::generation_queue(*_screen);
        return Queue && Queue->is_running();
    }

    bool wait_for_batch_end() {
        return wait_until([this] { return !is_batch_running(); }, 20000) &&
               wait_until([this] { return !SectionsPanelProbe::is_generating(panel()); }, 5000);
    }

    QStringList version_labels(qint64 Id) const {
        QStringList Labels;
        for (const ProposalVersion& Version : ProposalMakerProbe::written_versions(_screen.get(), Id)) {
            Labels.append(Version.Label);
        }
        return Labels;
    }

    QString stored_html(qint64 Id) const { return ProposalRepository().get_by_id(Id)->ContentHtml; }

    std::shared_ptr<Gate> _g = std::make_shared<Gate>();
    std::unique_ptr<ProposalMakerScreen> _screen;
};

// Answers the regenerate question with Answer, ticking "Don't ask again" when asked to.
struct QuestionAnswerer {
    int Asked = 0;
    QMessageBox::StandardButton Answer = QMessageBox::Ok;
    bool TicksDontAsk = false;

    DialogHandlers handlers() {
        DialogHandlers Handlers;
        Handlers.Exec = [this](QDialog& Dialog) {
            auto* Box = qobject_cast<QMessageBox*>(&Dialog);
            if (Box == nullptr) {
                return 0;
            }
            ++Asked;
            EXPECT_EQ(Box->windowTitle(), REGENERATE_TITLE);
            EXPECT_EQ(Box->text(), REGENERATE_TEXT);
            EXPECT_EQ(Box->checkBox() ? Box->checkBox()->text() : QString(), REGENERATE_DONT_ASK);
            if (TicksDontAsk && Box->checkBox()) {
                Box->checkBox()->setChecked(true);
            }
            return static_cast<int>(Answer);
        };
        return Handlers;
    }
};

// How a paragraph is set: its line height and space after, its first run's family and size.
QString set_as(const QTextBlock& Block) {
    const QTextBlockFormat Paragraph = Block.blockFormat();
    const QTextCharFormat Run = Block.begin().fragment().charFormat();
    return QStringLiteral("line %1 (%2), %3 after, %4 %5pt")
        .arg(Paragraph.lineHeight())
        .arg(Paragraph.lineHeightType())
        .arg(Paragraph.bottomMargin())
        .arg(Run.fontFamilies().toStringList().join(QLatin1Char(',')))
        .arg(Run.fontPointSize());
}

QTextBlock block_reading(const QTextDocument& Document, const QString& Text) {
    for (QTextBlock Each = Document.begin(); Each.isValid(); Each = Each.next()) {
        if (Each.text() == Text) {
            return Each;
        }
    }
    return {};
}

// A proposal typeset when it opens: its one paragraph is set as every body paragraph prints.
// The caret stays on the cover line, so the batch runs in document order.
const QString TYPESET_SECTIONS = QStringLiteral(
    "<p>Cover</p><h1>Executive Summary</h1><p></p><h1>Sustainability</h1><p>Local committees keep the pumps "
    "running.</p>");
const QString TYPESET_BODY = QStringLiteral("Local committees keep the pumps running.");

const QString EMPTY_SECTIONS = QStringLiteral("<h1>Executive Summary</h1><p></p><h1>Budget</h1><p></p>");
const QString MIXED_SECTIONS =
    QStringLiteral("<h1>3. Objectives</h1><p>Our goals are written.</p><h1>Budget</h1><p></p>");

}  // namespace

TEST_F(MakerGenerationTest, EmptySectionsStartABatchWithoutAskingAndEndWithBadgesCleared) {
    const qint64 Id = store(QStringLiteral("Water"), EMPTY_SECTIONS);
    open(Id);
    // Nothing to pause, resume or cancel before the first batch.
    emit panel().PauseRequested();
    emit panel().ResumeRequested();
    emit panel().CancelRequested();
    QuestionAnswerer Questions;
    const ScopedDialogHandlers Answer(Questions.handlers());

    const QStringList Names{QStringLiteral("Executive Summary"), QStringLiteral("Budget"), QStringLiteral("Timeline")};
    _g->DraftsAllowed = 0;
    generate(Names);

    EXPECT_EQ(Questions.Asked, 0);
    EXPECT_EQ(version_labels(Id), QStringList{QStringLiteral("Before batch section generation")});
    EXPECT_EQ(ProposalMakerProbe::written_versions(_screen.get(), Id)[0].Trigger, VERSION_TRIGGER_AUTO_BATCH_GEN);
    EXPECT_TRUE(SectionsPanelProbe::is_generating(panel()));
    for (const QString& Name : Names) {
        EXPECT_EQ(checklist_badge(panel(), Name), GENERATION_BADGE_QUEUED) << Name.toStdString();
    }

    _g->DraftsAllowed = 1000;
    ASSERT_TRUE(wait_for_batch_end());
    for (const QString& Name : Names) {
        EXPECT_TRUE(stored_html(Id).contains(QStringLiteral("Drafted ") + Name)) << Name.toStdString();
        // The batch's badges are gone; each row tells it was generated.
        EXPECT_EQ(checklist_badge(panel(), Name), ORIGIN_BADGE_TEXT.value(ORIGIN_GENERATED)) << Name.toStdString();
    }
}

// A draft filled in from the profile is not the model's: its row says "auto", also where
// the model had written the section before.
TEST_F(MakerGenerationTest, AnOfflineDraftIsBadgedAutoAndNotGenerated) {
    const qint64 Id = store(QStringLiteral("Water"), EMPTY_SECTIONS);
    open(Id);
    QuestionAnswerer Questions;
    const ScopedDialogHandlers Answer(Questions.handlers());
    generate({QStringLiteral("Budget")});
    ASSERT_TRUE(wait_for_batch_end());
    ASSERT_EQ(checklist_badge(panel(), QStringLiteral("Budget")), ORIGIN_BADGE_TEXT.value(ORIGIN_GENERATED));

    _g->IsOffline = true;
    const QStringList Names{QStringLiteral("Executive Summary"), QStringLiteral("Budget"), QStringLiteral("Timeline")};
    generate(Names);
    ASSERT_TRUE(wait_for_batch_end());
    for (const QString& Name : Names) {
        EXPECT_TRUE(stored_html(Id).contains(QStringLiteral("Drafted ") + Name)) << Name.toStdString();
        EXPECT_EQ(checklist_badge(panel(), Name), QStringLiteral("auto")) << Name.toStdString();
    }
}

// Ctrl+Z that takes a regenerated draft out takes its row's "generated" with it: the row
// says again what it said before.
TEST_F(MakerGenerationTest, UndoingARegeneratedDraftGivesTheRowItsOriginBack) {
    const qint64 Id = store(QStringLiteral("Water"), MIXED_SECTIONS);
    open(Id);
    QuestionAnswerer Questions;
    const ScopedDialogHandlers Answer(Questions.handlers());
    const QString Before = checklist_badge(panel(), QStringLiteral("Objectives"));
    ASSERT_NE(Before, ORIGIN_BADGE_TEXT.value(ORIGIN_GENERATED));
    generate({QStringLiteral("Objectives")});
    ASSERT_TRUE(wait_for_batch_end());
    ASSERT_EQ(checklist_badge(panel(), QStringLiteral("Objectives")), ORIGIN_BADGE_TEXT.value(ORIGIN_GENERATED));
    QTextEdit* Editor = maker_text_view(_screen.get());
    while (!Editor->toPlainText().contains(QStringLiteral("Our goals are written.")) &&
           Editor->document()->isUndoAvailable()) {
        Editor->undo();
    }
    ASSERT_TRUE(Editor->toPlainText().contains(QStringLiteral("Our goals are written.")));
    EXPECT_TRUE(wait_until([&] { return checklist_badge(panel(), QStringLiteral("Objectives")) == Before; }, 5000))
        << checklist_badge(panel(), QStringLiteral("Objectives")).toStdString();
}

TEST_F(MakerGenerationTest, WrittenTextIsAskedAboutOncePerProposalAndSnapshotsBeforeRegenerating) {
    const qint64 First = store(QStringLiteral("First"), MIXED_SECTIONS);
    const qint64 Second = store(QStringLiteral("Second"), MIXED_SECTIONS);
    QuestionAnswerer Questions;
    const ScopedDialogHandlers Answer(Questions.handlers());
    // "Objectives" is the section headed "3. Objectives", which has text.
    const QStringList Names{QStringLiteral("Objectives"), QStringLiteral("Budget")};

    open(First);
    generate(Names);
    EXPECT_EQ(Questions.Asked, 1);
    EXPECT_EQ(version_labels(First).value(0), QStringLiteral("Before regenerating section text"));
    ASSERT_TRUE(wait_for_batch_end());

    generate(Names);
    EXPECT_EQ(Questions.Asked, 1);
    ASSERT_TRUE(wait_for_batch_end());

    open(Second);
    Questions.Answer = QMessageBox::Cancel;
    generate(Names);
    EXPECT_EQ(Questions.Asked, 2);
    EXPECT_TRUE(version_labels(Second).isEmpty());  // cancelled: no snapshot, no batch
    EXPECT_FALSE(SectionsPanelProbe::is_generating(panel()));
    // Asked counts whatever the answer was.
    generate(Names);
    EXPECT_EQ(Questions.Asked, 2);
    ASSERT_TRUE(wait_for_batch_end());

    // After a restart the first proposal is asked about again.
    open(First, true);
    generate(Names);
    EXPECT_EQ(Questions.Asked, 3);
    ASSERT_TRUE(wait_for_batch_end());
}

TEST_F(MakerGenerationTest, DontAskAgainWithCancelStartsNothingAndSilencesTheQuestionForGood) {
    const qint64 Id = store(QStringLiteral("Water"), MIXED_SECTIONS);
    open(Id);
    // Another setting changed elsewhere after the screen was built must survive.
    AppConfig Elsewhere = AppConfig::load();
    Elsewhere.currency_code = QStringLiteral("INR");
    Elsewhere.save();
    QuestionAnswerer Questions;
    Questions.Answer = QMessageBox::Cancel;
    Questions.TicksDontAsk = true;
    const ScopedDialogHandlers Answer(Questions.handlers());

    generate({QStringLiteral("Objectives")});
    EXPECT_EQ(Questions.Asked, 1);
    EXPECT_FALSE(ProposalMakerProbe::generation_queue(*_screen));
    EXPECT_FALSE(SectionsPanelProbe::is_generating(panel()));
    EXPECT_TRUE(ProposalMakerProbe::written_versions(_screen.get(), Id).isEmpty());
    EXPECT_TRUE(AppConfig::load().proposal_regenerate_warning_dismissed.value());
    EXPECT_EQ(AppConfig::load().currency_code.value(), QStringLiteral("INR"));

    // After a restart the proposal is no longer remembered; the setting still holds.
    open(Id, true);
    generate({QStringLiteral("Objectives")});
    EXPECT_EQ(Questions.Asked, 1);
    ASSERT_TRUE(wait_for_batch_end());
}

TEST_F(MakerGenerationTest, BadgesAndProgressFollowTheBatchAndCancelEndsIt) {
    // The caret stays on the cover line, so no section waits for the writer's typing and
    // the batch runs in document order: Executive Summary, Timeline, Budget.
    const qint64 Id = store(QStringLiteral("Water"), QStringLiteral("<p>Cover</p>") + EMPTY_SECTIONS);
    open(Id);
    _g->DraftsAllowed = 1;
    generate({QStringLiteral("Executive Summary"), QStringLiteral("Budget"), QStringLiteral("Timeline")});

    ASSERT_TRUE(wait_until([this] { return _g->DraftsStarted == 2; }, 20000));
    ASSERT_TRUE(wait_until(
        [this] { return panel().generation_status_label()->text().startsWith(QStringLiteral("Generating 2 of 3")); },
        5000));
    EXPECT_EQ(panel().generation_status_label()->text(),
              QStringLiteral("Generating 2 of 3 \u00B7 \"Timeline\" \u00B7 waiting for the model's first words"));
    EXPECT_EQ(checklist_badge(panel(), QStringLiteral("Executive Summary")), GENERATION_BADGE_DONE);
    EXPECT_EQ(checklist_badge(panel(), QStringLiteral("Timeline")), GENERATION_BADGE_GENERATING);
    EXPECT_EQ(checklist_badge(panel(), QStringLiteral("Budget")), GENERATION_BADGE_QUEUED);
    EXPECT_TRUE(stored_html(Id).contains(QStringLiteral("Drafted Executive Summary")));
    // While the batch runs the order is locked: drags are off and a drop moves nothing.
    EXPECT_FALSE(SectionsPanelProbe::list_widget(panel())->dragEnabled());
    const QString Plain = maker_editor(_screen.get())->toPlainText();
    emit panel().SectionMoveRequested(QStringLiteral("Budget"), QStringLiteral("Executive Summary"));
    EXPECT_EQ(maker_editor(_screen.get())->toPlainText(), Plain);
    // A second request while one runs is dropped without a snapshot.
    emit panel().GenerateRequested({QStringLiteral("Timeline")});
    EXPECT_EQ(ProposalMakerProbe::written_versions(_screen.get(), Id).size(), 1);

    ASSERT_TRUE(SectionsPanelProbe::cancel_button(panel())->isVisible());
    QTest::mouseClick(SectionsPanelProbe::cancel_button(panel()), Qt::LeftButton);
    EXPECT_FALSE(SectionsPanelProbe::is_generating(panel()));
    EXPECT_TRUE(SectionsPanelProbe::generate_button(panel())->isVisible());
    EXPECT_EQ(checklist_badge(panel(), QStringLiteral("Executive Summary")), ORIGIN_BADGE_TEXT.value(ORIGIN_GENERATED));
    EXPECT_NE(checklist_badge(panel(), QStringLiteral("Budget")), GENERATION_BADGE_QUEUED);
    EXPECT_TRUE(SectionsPanelProbe::list_widget(panel())->dragEnabled());

    // The draft that was on its worker is aborted and never lands.
    EXPECT_TRUE(_g->IsAborted);
    ASSERT_TRUE(wait_until([] { return kept_thread_count() == 0; }, 20000));
    EXPECT_EQ(_g->DraftsFinished, 2);
    EXPECT_FALSE(maker_editor(_screen.get())->toPlainText().contains(QStringLiteral("Drafted Timeline")));
    EXPECT_FALSE(stored_html(Id).contains(QStringLiteral("Drafted Timeline")));
}

TEST_F(MakerGenerationTest, ADraftInFlightNeverLandsInAProposalOpenedMeanwhile) {
    const qint64 First = store(QStringLiteral("First"), EMPTY_SECTIONS);
    const qint64 Second = store(QStringLiteral("Second"), QStringLiteral("<h1>Budget</h1><p>Second's own costs.</p>"));
    open(First);
    _g->DraftsAllowed = 0;
    generate({QStringLiteral("Budget")});
    ASSERT_TRUE(wait_until([this] { return _g->DraftsStarted == 1; }, 20000));

    open(Second);
    const QString SecondStored = stored_html(Second);
    _g->DraftsAllowed = 1000;
    ASSERT_TRUE(wait_until([this] { return _g->DraftsFinished == 1; }, 20000));
    // A worker queues its result for the GUI thread before it ends: once no worker is left,
    // the posted events hold every delivery, and handing them over lets each one land or not.
    ASSERT_TRUE(wait_until([] { return kept_thread_count() == 0; }, 20000));
    QCoreApplication::sendPostedEvents();

    EXPECT_FALSE(maker_editor(_screen.get())->toPlainText().contains(QStringLiteral("Drafted")));
    EXPECT_EQ(stored_html(Second), SecondStored);
    EXPECT_FALSE(stored_html(First).contains(QStringLiteral("Drafted")));
}

// Every road away from a proposal lets go of its batch: the draft in flight for it lands
// neither in what the page shows next (another proposal, a new one, an imported document, the
// restored text of its own) nor in the store, and what shows next keeps what it had.
TEST_F(MakerGenerationTest, ADraftInFlightLandsNowhereOnEveryRoadAwayFromItsProposal) {
    GrantCall Call;
    Call.Title = QStringLiteral("Clean Water for Schools");
    Call.DonorName = QStringLiteral("Rivers Foundation");
    const qint64 CallId = GrantCallRepository().save(Call);
    QTemporaryDir Files;
    const QString Document = import_fixtures::write_docx(import_fixtures::other_organisation_proposal(),
                                                         Files.filePath(QStringLiteral("Kestrel proposal.docx")));
    const auto choose = [this](qint64 Id) {
        QComboBox* Combo = maker_open_chooser(_screen.get());
        const int Row = Combo->findData(Id);
        ASSERT_GE(Row, 0);
        Combo->setCurrentIndex(Row);
        emit Combo->activated(Row);
    };
    struct Road {
        const char* Name;
        std::function<void(qint64 First, qint64 Second)> Leave;
    };
    const Road Roads[] = {
        {"another proposal from the Open chooser", [&](qint64, qint64 Second) { choose(Second); }},
        {"a new proposal for a grant call",
         [&](qint64, qint64) { ASSERT_TRUE(_screen->open_new_from_grant_call(static_cast<int>(CallId))); }},
        {"the reset", [&](qint64, qint64) { _screen->close_after_reset(); }},
        {"a version of it restored",
         [&](qint64 First, qint64) { restore_a_stored_version(*_screen, First, QStringLiteral("Before drafting")); }},
        {"a document imported over it",
         [&](qint64, qint64) {
             DialogHandlers Handlers;
             Handlers.OpenFile = [&Document](QWidget*, const QString&, const QString&, const QString&) {
                 return Document;
             };
             Handlers.Exec = [](QDialog&) { return int(QMessageBox::Ok); };
             const ScopedDialogHandlers Answers(Handlers);
             ImportController& Import = ImportProbe::controller(*_screen);
             ASSERT_TRUE(Import.import_existing_proposal());
             ASSERT_TRUE(wait_until(
                 [&Import] { return !ImportProbe::is_reading(Import) && !ImportProbe::worker(Import); }, 120000));
             ASSERT_TRUE(ProposalMakerProbe::wait_until_opened(_screen.get()));
             ASSERT_FALSE(ProposalMakerProbe::open(*_screen).record()->ImportedFrom.isEmpty());
         }},
    };
    for (const Road& Each : Roads) {
        SCOPED_TRACE(Each.Name);
        const qint64 First = store(QStringLiteral("First"), EMPTY_SECTIONS);
        const qint64 Second =
            store(QStringLiteral("Second"), QStringLiteral("<h1>Budget</h1><p>Second's own costs.</p>"));
        const QString SecondStored = stored_html(Second);
        open(First, true);
        _g->IsAborted = false;
        const int Started = _g->DraftsStarted;
        _g->DraftsAllowed = Started;
        generate({QStringLiteral("Budget")});
        ASSERT_TRUE(wait_until([&] { return _g->DraftsStarted == Started + 1; }, 20000));

        Each.Leave(First, Second);
        EXPECT_FALSE(is_batch_running());
        const std::optional<qint64> Next = ProposalMakerProbe::open(*_screen).id();
        _g->DraftsAllowed = 1000;
        ASSERT_TRUE(wait_until([&] { return _g->DraftsFinished == Started + 1; }, 20000));
        ASSERT_TRUE(wait_until([] { return kept_thread_count() == 0; }, 20000));
        QCoreApplication::sendPostedEvents();
        if (!Next) {
            // After the reset the writer opens another proposal.
            open(Second);
            QCoreApplication::sendPostedEvents();
        }

        const QString Page = maker_editor(_screen.get())->toPlainText();
        EXPECT_FALSE(Page.contains(QStringLiteral("Drafted"))) << Page.toStdString();
        EXPECT_FALSE(stored_html(First).contains(QStringLiteral("Drafted")));
        EXPECT_EQ(stored_html(Second), SecondStored);
        if (Next) {
            EXPECT_FALSE(stored_html(*Next).contains(QStringLiteral("Drafted")));
        }
        EXPECT_FALSE(is_batch_running());
    }
}

// The save of a landed draft follows a few turns later: a proposal opened in between
// neither loses the draft from the one it was written for nor takes it in.
TEST_F(MakerGenerationTest, AProposalOpenedJustAfterADraftLandsLeavesTheDraftWithItsOwnProposal) {
    const qint64 First = store(QStringLiteral("First"), EMPTY_SECTIONS);
    const qint64 Second = store(QStringLiteral("Second"), QStringLiteral("<h1>Budget</h1><p>Second's own costs.</p>"));
    const QString SecondStored = stored_html(Second);
    open(First);
    _g->DraftsAllowed = 0;
    generate({QStringLiteral("Budget")});
    const QPointer<GenerationQueueController> Queue = ProposalMakerProbe::generation_queue(*_screen);
    ASSERT_TRUE(Queue);
    bool IsSecondOpened = false;
    QObject::connect(Queue, &GenerationQueueController::SectionCompleted, _screen.get(),
                     [this, Second, &IsSecondOpened] {
                         // The writer's next turn: before the checklist's refresh and the save have run.
                         QTimer::singleShot(0, _screen.get(), [this, Second, &IsSecondOpened] {
                             IsSecondOpened = _screen->open_saved_proposal(static_cast<int>(Second));
                         });
                     });
    _g->DraftsAllowed = 1000;
    ASSERT_TRUE(wait_until([&IsSecondOpened] { return IsSecondOpened; }, 20000));
    // The turns the landing left behind (the checklist's refresh, then the save), and the
    // store's writes on their workers.
    for (int Turn = 0; Turn < 3; ++Turn) {
        QCoreApplication::sendPostedEvents();
    }
    ASSERT_TRUE(wait_until([] { return kept_thread_count() == 0; }, 20000));

    EXPECT_TRUE(stored_html(First).contains(QStringLiteral("Drafted Budget")));
    EXPECT_EQ(stored_html(Second), SecondStored);
    EXPECT_TRUE(maker_editor(_screen.get())->toPlainText().contains(QStringLiteral("Second's own costs.")));
    EXPECT_FALSE(maker_editor(_screen.get())->toPlainText().contains(QStringLiteral("Drafted")));
}

// What a batch writes takes the printed type as it is placed and is stored as it lands, the
// type and the store following the generation with nothing asking them to: after each draft,
// past a failed section, at the batch's end, at a Cancel and when another proposal is opened
// while a batch runs.
TEST_F(MakerGenerationTest, EachDraftIsTypesetAsPlacedAndStoredAsItLandsUntilTheBatchIsLeft) {
    const qint64 Id = store(QStringLiteral("Water"), TYPESET_SECTIONS);
    ProposalMakerScreen* Screen = open(Id);
    const OpenProposal& Open = ProposalMakerProbe::open(Screen);
    const QString Body = set_as(block_reading(Open.text(), TYPESET_BODY));
    const auto is_all_stored = [&Open] { return wait_until([&Open] { return !Open.has_unsaved_changes(); }, 20000); };

    // Each draft, while the batch goes on.
    _g->DraftsAllowed = 1;
    generate({QStringLiteral("Executive Summary"), QStringLiteral("Budget")});
    ASSERT_TRUE(
        wait_until([&] { return stored_html(Id).contains(QStringLiteral("Drafted Executive Summary")); }, 20000));
    EXPECT_TRUE(is_batch_running());
    EXPECT_EQ(set_as(block_reading(Open.text(), QStringLiteral("Drafted Executive Summary text."))), Body);

    // A section the model fails: the batch ends with what it wrote stored.
    _g->IsFailing = true;
    _g->DraftsAllowed = 1000;
    ASSERT_TRUE(wait_for_batch_end());
    EXPECT_TRUE(is_all_stored());
    EXPECT_FALSE(stored_html(Id).contains(QStringLiteral("Drafted Budget")));
    _g->IsFailing = false;

    // Cancel: the draft that landed before it is stored, the one held back never lands.
    _g->DraftsAllowed = _g->DraftsStarted + 1;
    generate({QStringLiteral("Budget"), QStringLiteral("Timeline")});
    ASSERT_TRUE(wait_until([&] { return stored_html(Id).contains(QStringLiteral("Drafted Timeline")); }, 20000));
    QTest::mouseClick(SectionsPanelProbe::cancel_button(panel()), Qt::LeftButton);
    ASSERT_TRUE(wait_for_batch_end());
    ASSERT_TRUE(wait_until([] { return kept_thread_count() == 0; }, 20000));
    EXPECT_TRUE(is_all_stored());
    EXPECT_EQ(set_as(block_reading(Open.text(), QStringLiteral("Drafted Timeline text."))), Body);
    EXPECT_FALSE(stored_html(Id).contains(QStringLiteral("Drafted Budget")));
    _g->IsAborted = false;

    // Another proposal opened as soon as a draft is placed: the draft is stored with its own
    // proposal, the next one lands nowhere.
    const qint64 Second = store(QStringLiteral("Second"), QStringLiteral("<h1>Budget</h1><p>Second's own costs.</p>"));
    const QString SecondStored = stored_html(Second);
    _g->DraftsAllowed = _g->DraftsStarted + 1;
    generate({QStringLiteral("Problem Statement"), QStringLiteral("Methodology")});
    ASSERT_TRUE(
        wait_until([&] { return Open.text().toPlainText().contains(QStringLiteral("Drafted Problem")); }, 20000));
    EXPECT_EQ(set_as(block_reading(Open.text(), QStringLiteral("Drafted Problem Statement text."))), Body);
    open(Second);
    ASSERT_TRUE(wait_until([] { return kept_thread_count() == 0; }, 20000));
    EXPECT_TRUE(is_all_stored());
    EXPECT_TRUE(stored_html(Id).contains(QStringLiteral("Drafted Problem Statement")));
    EXPECT_FALSE(stored_html(Id).contains(QStringLiteral("Drafted Methodology")));
    EXPECT_EQ(stored_html(Second), SecondStored);
}

// A draft the writer places from the notice is set as the text around it prints, in the
// placement's own undo step, and is stored at once.
TEST_F(MakerGenerationTest, AKeptDraftPlacedFromTheNoticeTakesThePrintedTypeAndIsStored) {
    const qint64 Id = store(QStringLiteral("Water"), TYPESET_SECTIONS);
    ProposalMakerScreen* Screen = open(Id);
    const OpenProposal& Open = ProposalMakerProbe::open(Screen);
    const QString Body = set_as(block_reading(Open.text(), TYPESET_BODY));
    const QString Before = Open.text().toPlainText();
    const QString DRAFT = QStringLiteral("Each pump committee keeps a repair fund of 4,200 shillings.");

    ProposalMakerProbe::generation(*Screen).keep_draft_aside(QStringLiteral("Sustainability"), DRAFT, false);
    QPushButton* Insert = button_labelled(Screen, KEPT_DRAFT_ACTION);
    ASSERT_NE(Insert, nullptr);
    QTest::mouseClick(Insert, Qt::LeftButton);

    EXPECT_EQ(set_as(block_reading(Open.text(), DRAFT)), Body);
    EXPECT_TRUE(stored_html(Id).contains(QStringLiteral("repair fund of 4,200 shillings")));
    QTest::keyClick(maker_editor(Screen), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Open.text().toPlainText(), Before);
}

// ---- The local-model provider against the model stand-in --------------------------------

namespace {

const QString MODEL_DRAFT = QStringLiteral(
    "Mentors meet each girl in the programme every week. Teachers keep a simple record of attendance in every "
    "village school. Parents join a meeting each month to look at progress and plan the next steps together.");

// The real provider, queue and screen; the stand-in answers the warm-up at once and holds
// the section's reply until the test releases it.
class MakerModelDraftTest : public MakerGenerationTest {
protected:
    void SetUp() override {
        MakerGenerationTest::SetUp();
        NGOProfile Profile = *NGOProfileRepository().get_by_organization(DEFAULT_ORGANIZATION_ID);
        Profile.AIPreferences.MinWords = 20;  // no continuation request for a short reply
        NGOProfileRepository().save(Profile);
    }

    // Opens the proposal and drafts its Executive Summary; returns once the section's
    // request is in and the stand-in holds its reply. With IsContinuing the first reply is
    // too short and the request for more is the one held.
    void draft_summary_held_back(qint64 Id, bool IsContinuing = false,
                                 ModelServerStub::Reply Held = ModelServerStub::chat(MODEL_DRAFT)) {
        Held.IsHeld = true;
        QList<ModelServerStub::Reply> Replies{ModelServerStub::chat(QStringLiteral("Hi."))};
        if (IsContinuing) {
            Replies.append(ModelServerStub::chat(QStringLiteral("Mentors visit the girls at home and at school.")));
        }
        Replies.append(Held);
        Server.queue_replies("POST", "/api/chat", Replies);
        const int Before = drafting_requests();
        ProposalMakerScreen* Screen = open(Id);
        ProposalMakerProbe::set_generation_provider(
            *Screen, [] { return std::make_unique<QwenTextProvider>(QString::fromLatin1(MODEL_TAG_SMALL)); });
        generate({QStringLiteral("Executive Summary")});
        ASSERT_TRUE(wait_until([&] { return drafting_requests() == Before + Replies.size(); }, 20000));
    }

    // Chat requests other than the model's unload at the end of a batch.
    int drafting_requests() const {
        int Count = 0;
        for (const JsonValue& Body : chat_bodies()) {
            Count += Body.value(QStringLiteral("keep_alive")).is_number() ? 0 : 1;
        }
        return Count;
    }

    QTextEdit& editor() const { return *maker_text_view(_screen.get()); }
};

const QString TWO_SECTIONS =
    QStringLiteral("<p>Cover</p><h1>Executive Summary</h1><p></p><h1>Budget</h1><p>Our costs.</p>");

}  // namespace

TEST_F(MakerModelDraftTest, TypingDuringALateDraftSurvivesAndTheNoticePlacesTheDraftBelowInOneStep) {
    const qint64 Id = store(QStringLiteral("Water"), TWO_SECTIONS);
    draft_summary_held_back(Id);

    // The writer types a paragraph under the heading while its draft is being written.
    const QList<SectionStatus> Sections = detect_sections(*editor().document());
    QTextCursor Caret(editor().document());
    Caret.setPosition(find_status(Sections, QStringLiteral("Executive Summary"))->HeadingBlock->StartPosition);
    Caret.movePosition(QTextCursor::EndOfBlock);
    editor().setTextCursor(Caret);
    const QString TYPED = QStringLiteral("Our own words for the summary.");
    QTest::keyClick(&editor(), Qt::Key_Return);
    QTest::keyClicks(&editor(), TYPED);
    ASSERT_TRUE(
        find_status(detect_sections(*editor().document()), QStringLiteral("Executive Summary"))->HasBodyContent);
    Server.release_held();

    ASSERT_TRUE(wait_for_batch_end());
    EXPECT_TRUE(editor().toPlainText().contains(TYPED));
    EXPECT_FALSE(editor().toPlainText().contains(QStringLiteral("Mentors meet")));
    // The save at the end of the batch stores the writer's text, not the draft.
    EXPECT_TRUE(stored_html(Id).contains(TYPED));
    EXPECT_FALSE(stored_html(Id).contains(QStringLiteral("Mentors meet")));

    // The writer is told, and one click puts the draft below their text.
    auto* Notice = _screen->findChild<KeptDraftNotice*>();
    ASSERT_NE(Notice, nullptr);
    EXPECT_TRUE(Notice->isVisible());
    const QString Message = kept_draft_message(QStringLiteral("Executive Summary"), 0);
    EXPECT_TRUE(std::ranges::any_of(Notice->findChildren<QLabel*>(),
                                    [&Message](const QLabel* Label) { return Label->text() == Message; }));
    const QString Before = editor().toPlainText();
    QPushButton* Insert = button_labelled(_screen.get(), KEPT_DRAFT_ACTION);
    ASSERT_NE(Insert, nullptr);
    QTest::mouseClick(Insert, Qt::LeftButton);
    EXPECT_FALSE(Notice->isVisible());
    const QString After = editor().toPlainText();
    const qsizetype Draft = After.indexOf(QStringLiteral("Mentors meet"));
    EXPECT_LT(After.indexOf(TYPED), After.indexOf(AI_BANNER_PREFIX));
    EXPECT_LT(After.indexOf(AI_BANNER_PREFIX), Draft);
    EXPECT_LT(Draft, After.indexOf(QStringLiteral("Budget")));
    EXPECT_TRUE(stored_html(Id).contains(QStringLiteral("Mentors meet")));
    QTest::keyClick(&editor(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(editor().toPlainText(), Before);

    // A kept draft belongs to its proposal: opening another one drops it.
    ProposalMakerProbe::generation(*_screen).on_queue_draft_kept_aside(QStringLiteral("Budget"), MODEL_DRAFT, false);
    EXPECT_TRUE(Notice->isVisible());
    open(store(QStringLiteral("Other"), TWO_SECTIONS));
    EXPECT_FALSE(Notice->isVisible());
    EXPECT_TRUE(Notice->drafts().isEmpty());
}

// The model fails while the writer types: the offline draft waits aside like a model's, and
// the notice of the failure says where it is, not that the section got it.
TEST_F(MakerModelDraftTest, AnOfflineDraftKeptAsideIsToldAsKeptAside) {
    const QString Memory = QStringLiteral("model requires more system memory (5.6 GiB) than is available (2.1 GiB)");
    const qint64 Id = store(QStringLiteral("Water"), TWO_SECTIONS);
    draft_summary_held_back(Id, false, ModelServerStub::error(500, Memory));
    const QList<SectionStatus> Sections = detect_sections(*editor().document());
    QTextCursor Caret(editor().document());
    Caret.setPosition(find_status(Sections, QStringLiteral("Executive Summary"))->HeadingBlock->StartPosition);
    Caret.movePosition(QTextCursor::EndOfBlock);
    editor().setTextCursor(Caret);
    QTest::keyClick(&editor(), Qt::Key_Return);
    QTest::keyClicks(&editor(), QStringLiteral("Our own words."));
    Server.release_held();

    ASSERT_TRUE(wait_for_batch_end());
    auto* Notice = _screen->findChild<KeptDraftNotice*>();
    ASSERT_NE(Notice, nullptr);
    ASSERT_EQ(Notice->drafts().size(), 1);
    EXPECT_TRUE(Notice->drafts().first().IsOffline);
    const QString Texts = maker_toast_texts(_screen.get()).join(QLatin1Char('\n'));
    EXPECT_TRUE(Texts.contains(QStringLiteral(
        "The offline draft for \u201CExecutive Summary\u201D waits above the page, as you edited the section.")))
        << Texts.toStdString();
    EXPECT_TRUE(Texts.contains(Memory)) << Texts.toStdString();
    EXPECT_FALSE(Texts.contains(QStringLiteral("got an offline draft"))) << Texts.toStdString();
}

TEST_F(MakerModelDraftTest, LeavingTheBatchAbortsTheRequestInFlightAndNothingLands) {
    enum Leave { CANCEL, OPEN_ANOTHER, CLOSE_MAKER };
    struct Case {
        const char* Name;
        Leave How;
        bool IsContinuing;
    };
    const Case Cases[] = {{"Cancel", CANCEL, false},
                          {"Cancel while more text is asked for", CANCEL, true},
                          {"opening another proposal", OPEN_ANOTHER, false},
                          {"closing the maker", CLOSE_MAKER, false}};
    int Row = 0;
    for (const auto& [Name, How, IsContinuing] : Cases) {
        ++Row;
        const qint64 Id = store(QStringLiteral("Water"), TWO_SECTIONS);
        draft_summary_held_back(Id, IsContinuing);
        const QString Shown = editor().toPlainText();
        const int Requests = drafting_requests();
        switch (How) {
            case CANCEL:
                QTest::mouseClick(SectionsPanelProbe::cancel_button(panel()), Qt::LeftButton);
                break;
            case OPEN_ANOTHER:
                open(store(QStringLiteral("Other"), TWO_SECTIONS));
                break;
            case CLOSE_MAKER:
                close_maker_screen(_screen);
                break;
        }
        // The stand-in sees the connection closed, and no further request comes.
        EXPECT_TRUE(wait_until([&] { return Server.hang_ups() == Row; }, 20000)) << Name;
        EXPECT_TRUE(wait_until([] { return kept_thread_count() == 0; }, 20000)) << Name;
        Server.release_held();
        EXPECT_EQ(drafting_requests(), Requests) << Name;
        if (How == CANCEL) {
            EXPECT_EQ(editor().toPlainText(), Shown) << Name;
            EXPECT_EQ(_screen->findChild<KeptDraftNotice*>(), nullptr) << Name;
        }
        EXPECT_FALSE(stored_html(Id).contains(AI_BANNER_PREFIX)) << Name;
        EXPECT_FALSE(stored_html(Id).contains(QStringLiteral("Mentors"))) << Name;
    }
}

// A server that fails every section of a batch on its own error is asked again further and
// further apart, never sooner than its Retry-After, and the writer is told once, naming the
// sections, with "Try again"; a batch with a section written tells each cause as before.
TEST_F(MakerModelDraftTest, AServerFailingEverySectionIsAskedLessAndLessOftenAndToldOnce) {
    ModelServerStub::Reply Busy = ModelServerStub::error(429, QStringLiteral("too many requests"));
    Busy.Headers = {{"Retry-After", "2"}};
    const struct {
        const char* Name;
        ModelServerStub::Reply Reply;
        int FirstWaitAtLeastMs;
    } Cases[] = {
        {"an error of the server", ModelServerStub::error(500, QStringLiteral("unexpected EOF")), 300},
        {"too many requests, with the wait it asks for", Busy, 1500},
    };
    for (const auto& Row : Cases) {
        SCOPED_TRACE(Row.Name);
        Server.set_reply("POST", "/api/chat", Row.Reply);
        ProposalMakerScreen* Screen = open(store(QStringLiteral("Water"), EMPTY_SECTIONS));
        ProposalMakerProbe::set_generation_provider(
            *Screen, [] { return std::make_unique<QwenTextProvider>(QString::fromLatin1(MODEL_TAG_SMALL)); });
        // Long enough a first wait that the test sees it before the next round begins.
        ProposalMakerProbe::generation_back_off_base_ms(*Screen) = 300;
        auto* Wait =
            ProposalMakerProbe::generation(*Screen).findChild<QTimer*>(QStringLiteral("generation_back_off_timer"));
        ASSERT_NE(Wait, nullptr);
        const int Before = drafting_requests();
        generate({QStringLiteral("Executive Summary"), QStringLiteral("Budget")});
        ASSERT_TRUE(wait_until([&] { return Wait->isActive(); }, 30000));
        EXPECT_GE(Wait->interval(), Row.FirstWaitAtLeastMs);
        const int FirstRound = drafting_requests() - Before;
        EXPECT_GE(FirstRound, 2);
        // Two more rounds, each wait at least twice the one before.
        int Waited = Wait->interval();
        for (int Round = 2; Round <= 3; ++Round) {
            ASSERT_TRUE(wait_until([&] { return !Wait->isActive(); }, 30000));
            ASSERT_TRUE(wait_until([&] { return Wait->isActive(); }, 30000));
            EXPECT_GE(Wait->interval(), std::min(2 * Waited, 4 * 300)) << Round;
            Waited = Wait->interval();
        }
        EXPECT_LE(drafting_requests() - Before, 3 * FirstRound);
        // One toast for all the rounds, naming the sections, with the writer's "Try again".
        const QStringList Told = maker_toast_texts(_screen.get()).filter(QStringLiteral("tried again"));
        ASSERT_EQ(Told.size(), 1) << maker_toast_texts(_screen.get()).join('\n').toStdString();
        EXPECT_TRUE(Told.first().contains(QStringLiteral(
            "\u201CExecutive Summary\u201D and \u201CBudget\u201D are tried again on their own, further and "
            "further apart; press \u201CTry again\u201D to try now.")))
            << Told.first().toStdString();
        EXPECT_TRUE(maker_toast_texts(_screen.get()).filter(QStringLiteral("got an offline draft")).isEmpty());
        EXPECT_NE(button_labelled(_screen.get(), QStringLiteral("Try again")), nullptr);
        // Cancel ends the waits; no round comes after it.
        ProposalMakerProbe::generation(*Screen).on_cancel_requested();
        ASSERT_TRUE(wait_for_batch_end());
        EXPECT_FALSE(Wait->isActive());
        close_maker_screen(_screen);
    }
}

// Toasts stand clear of the panel's Generate button, however many come, however long they
// are and however large the window.
TEST_F(MakerGenerationTest, ToastsLeaveThePanelsGenerateButtonFree) {
    open(store(QStringLiteral("Water"), EMPTY_SECTIONS));
    SectionsPanel& Panel = panel();
    for (int Row = 0; Row < SectionsPanelProbe::list_widget(Panel)->count(); ++Row) {
        SectionsPanelProbe::list_widget(Panel)->item(Row)->setSelected(true);
    }
    QPushButton* Generate = SectionsPanelProbe::generate_button(Panel);
    ASSERT_TRUE(Generate->isVisible());
    const QString Long = QStringLiteral(
        "The AI model answered with an error (\u201Cunexpected EOF\u201D), for every section. \u201CExecutive "
        "Summary\u201D and \u201CBudget\u201D are tried again on their own, further and further apart; press "
        "\u201CTry again\u201D to try now.");
    for (const QSize& Size : {QSize(1280, 800), QSize(1024, 700), QSize(1600, 900)}) {
        SCOPED_TRACE(Size.width());
        _screen->resize(Size);
        QCoreApplication::processEvents();
        const QRect Now(Generate->mapTo(_screen.get(), QPoint(0, 0)), Generate->size());
        QList<QPointer<Toast>> Shown;
        for (int Count = 0; Count < 6; ++Count) {
            Shown << show_toast(
                _screen.get(), Count % 3 == 2 ? Long : QStringLiteral("Saved."), QStringLiteral("warning"),
                QStringLiteral("Try again"), [] {}, 0);
            for (const QPointer<Toast>& Each : Shown) {
                EXPECT_FALSE(Each->geometry().intersects(Now))
                    << Count << ": toast " << Each->geometry().x() << "," << Each->geometry().y() << " "
                    << Each->width() << "x" << Each->height() << ", button " << Now.x() << "," << Now.y();
            }
        }
        dismiss_toasts(_screen.get());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A drafted Budget without a budget gets its plan's banner and a budget chart drawn from
// sample shares: stored as the first revision of a visual, counted for the export warning.
TEST_F(MakerGenerationTest, ADraftedSectionGetsItsBannerAndItsChartsTaggedAsSamples) {
    const qint64 Id = store(QStringLiteral("Water"), EMPTY_SECTIONS);
    open(Id);
    generate({QStringLiteral("Budget")});
    ASSERT_TRUE(wait_for_batch_end());

    const QTextDocument& Document = *maker_editor(_screen.get())->document();
    const VisualStore Store;
    QList<VisualSpec> Drawn;
    for (const auto& [Position, Name] : image_positions(Document)) {
        const auto Visual = parse_visual_source(Name);
        ASSERT_TRUE(Visual.has_value()) << Name.toStdString();
        EXPECT_EQ(Visual->second, 1);
        EXPECT_EQ(QImage(QUrl(Name).toLocalFile()).width(), 1740);
        ASSERT_TRUE(QFile::exists(Store.sidecar_path(Visual->first)));
        Drawn.append(*Store.load(Visual->first));
    }
    const auto Donut =
        std::find_if(Drawn.cbegin(), Drawn.cend(), [](const VisualSpec& Spec) { return Spec.Kind == VISUAL_DONUT; });
    ASSERT_NE(Donut, Drawn.cend());
    EXPECT_TRUE(Donut->IsSample);
    EXPECT_TRUE(Document.toPlainText().contains(QStringLiteral("Drafted Budget text.")));
    EXPECT_TRUE(stored_html(Id).contains(QStringLiteral("tmv-")));
    EXPECT_EQ(ProposalMakerProbe::count_sample_visuals(*_screen),
              std::count_if(Drawn.cbegin(), Drawn.cend(), [](const VisualSpec& Spec) { return Spec.IsSample; }));
}

// The card over the page shows the reply as prose: no chat preamble, no markdown marks.
TEST(StreamingPreviewText, ShowsTheReplyAsProse) {
    struct Case {
        const char* SoFar;
        const char* Shown;
    };
    for (const Case& Each : {
             Case{"Sure! Here is the Methodology section:\n\nWe train **forty** teachers.", "We train forty teachers."},
             Case{"## Methodology\nWe train teachers.", "Methodology\nWe train teachers."},
             Case{"We will:\n- train teachers\n* visit homes", "We will:\n\u2022 train teachers\n\u2022 visit homes"},
             Case{"", ""},
         }) {
        EXPECT_EQ(streaming_preview_text(QString::fromUtf8(Each.SoFar), QStringLiteral("Budget")),
                  QString::fromUtf8(Each.Shown))
            << Each.SoFar;
    }
}
