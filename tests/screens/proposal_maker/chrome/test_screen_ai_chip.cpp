// The AI status chip after the screen's readiness check and after a draft that met a
// failing model, what the writer is told about a model's draft (why it fell back, its
// words while it streams in, its figures to confirm), and the polish button's tooltip and
// accessible name for the open document.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <functional>
#include <memory>

#include "desktop/look/theme.h"
#include "platform/locale/locale_service.h"
#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/generation/streaming_draft_preview.h"
#include "screens/proposal_maker/maker_constants.h"
#include "screens/proposal_maker/panel/panel_pages.h"
#include "screens/proposal_maker/screen.h"
#include "services/document/proposal_text_format.h"
#include "storage/context/app_context.h"
#include "storage/repositories/ngo_profile_repository.h"
#include "storage/repositories/proposal_repository.h"
#include "tests/support/ai_provider_fixture.h"
#include "tests/support/maker_screen.h"
#include "tests/support/maker_widgets.h"
#include "tests/support/sections_panel_probe.h"
#include "widgets/feedback.h"

namespace {

class MakerAiChipTest : public AiProviderTest {
protected:
    void TearDown() override {
        close_maker_screen(_screen);
        AiProviderTest::TearDown();
    }

    ProposalMakerScreen* checked_screen() {
        _screen = std::make_unique<ProposalMakerScreen>();
        EXPECT_EQ(chip()->accessibleName(), QStringLiteral("Checking AI\u2026"));
        // At its default size the checklist's buttons can be squeezed to nothing.
        _screen->resize(1280, 800);
        _screen->show();  // the check starts on the first show
        EXPECT_TRUE(
            wait_until([this] { return chip()->accessibleName() != QStringLiteral("Checking AI\u2026"); }, 30000));
        return _screen.get();
    }

    const QLabel* chip() const { return maker_widget<QLabel>(_screen.get(), "RibbonAiStatus"); }

    // Stores a profile and a proposal with an empty "Executive Summary" (before the screen
    // is made, which reads the profiles); returns the proposal's id.
    static qint64 store_proposal() {
        NGOProfile Profile = sample_ngo_profile();
        Profile.OrganizationId = DEFAULT_ORGANIZATION_ID;
        NGOProfileRepository().save(Profile);
        Proposal Record;
        Record.Title = QStringLiteral("Water");
        Record.ContentHtml = QStringLiteral("<h1>Executive Summary</h1><p></p>");
        return ProposalRepository().save(Record);
    }

    // Opens the proposal on the shown screen and clicks Generate for its section, as the
    // writer does.
    SectionsPanel* generate_executive_summary(qint64 Id) {
        EXPECT_TRUE(_screen->open_saved_proposal(static_cast<int>(Id)));
        SectionsPanel* Panel = maker_sections_panel(_screen.get());
        for (int Row = 0; Row < SectionsPanelProbe::list_widget(*Panel)->count(); ++Row) {
            QListWidgetItem* Item = SectionsPanelProbe::list_widget(*Panel)->item(Row);
            Item->setSelected(Item->data(SECTION_NAME_ROLE).toString() == QLatin1String("Executive Summary"));
        }
        EXPECT_GT(SectionsPanelProbe::generate_button(*Panel)->height(), 0) << "a button with no room takes no click";
        QTest::mouseClick(SectionsPanelProbe::generate_button(*Panel), Qt::LeftButton);
        return Panel;
    }

    // The texts of the toasts over the screen, one per line.
    QString toasts() const { return maker_toast_texts(_screen.get()).join(QLatin1Char('\n')); }

    std::unique_ptr<ProposalMakerScreen> _screen;
};

}  // namespace

struct ChipCase {
    const char* Name;
    std::function<void(MakerAiChipTest&)> Arrange;
    QString Text;
    bool IsReady;
};

class MakerAiChipStates : public MakerAiChipTest, public ::testing::WithParamInterface<ChipCase> {};

TEST_P(MakerAiChipStates, ChipNamesThePublicModelAndTurnsGreenOnlyWhenReady) {
    const ChipCase& Each = GetParam();
    Each.Arrange(*this);
    checked_screen();
    const QLabel* Chip = chip();
    EXPECT_EQ(Chip->accessibleName(), Each.Text);
    EXPECT_FALSE(Chip->accessibleName().contains(manager().model_tag()));
    const QString Dot = Each.IsReady ? COLORS["success"] : COLORS["text_disabled"];
    EXPECT_TRUE(
        Chip->text().startsWith(QStringLiteral("<span style=\"color:") + Dot + QStringLiteral("\">\u25CF</span> ")))
        << Chip->text().toStdString();
    // The chip shows its whole state, never a shortened one.
    EXPECT_TRUE(Chip->text().endsWith(Each.Text.toHtmlEscaped())) << Chip->text().toStdString();
    EXPECT_EQ(Chip->styleSheet().contains(COLORS["success_soft"]), Each.IsReady);
}

INSTANTIATE_TEST_SUITE_P(
    States, MakerAiChipStates,
    ::testing::Values(ChipCase{"ready_larger_model",
                               [](MakerAiChipTest& Test) {
                                   Test.Server.set_models({QString::fromLatin1(MODEL_TAG_LARGE)});
                                   Test.use_manager(QString::fromLatin1(MODEL_TAG_LARGE));
                               },
                               QStringLiteral("Quillet Plus \u00B7 ready \u00B7 offline"), true},
                      ChipCase{"engine_missing",
                               [](MakerAiChipTest& Test) {
                                   // Nothing answers and nothing can start a server.
                                   Test.use_free_port();
                                   Test.remove_ollama_from_path();
                               },
                               QStringLiteral("Quillet Lite \u00B7 offline drafting (AI engine not installed)"), false},
                      ChipCase{"model_not_downloaded", [](MakerAiChipTest& Test) { Test.Server.set_models({}); },
                               QStringLiteral("Quillet Lite \u00B7 offline drafting (not downloaded)"), false}),
    [](const ::testing::TestParamInfo<ChipCase>& Info) { return std::string(Info.param.Name); });

// The check may start the model server, so it waits for the screen's first show and runs
// once; it asks the runtime of the screen's context. A check ends well within the second
// each quiet spell allows on the stand-in server.
TEST_F(MakerAiChipTest, TheReadinessCheckWaitsForTheFirstShowAndRunsOnce) {
    AiModelManager Runtime(QString::fromLatin1(MODEL_TAG_SMALL));
    QSignalSpy Checks(&Runtime, &AiModelManager::StateChanged);  // one per finished check
    _screen = std::make_unique<ProposalMakerScreen>(AppContext(StoreFactory(), LocaleService::instance(), Runtime));
    EXPECT_FALSE(Checks.wait(1000));
    EXPECT_EQ(Runtime.state(), AiModelState::NOT_CHECKED);

    _screen->show();
    EXPECT_TRUE(wait_until([this] { return chip()->accessibleName() != QStringLiteral("Checking AI\u2026"); }, 30000));
    EXPECT_EQ(Checks.count(), 1);
    EXPECT_EQ(Runtime.state(), AiModelState::READY);

    _screen->hide();
    _screen->show();
    EXPECT_FALSE(Checks.wait(1000));
    EXPECT_EQ(Checks.count(), 1);
}

// The whole path with the real provider: the model server fails the section with its own
// message; the section gets the offline draft under its own banner, the writer reads why,
// and the chip no longer says "ready".
TEST_F(MakerAiChipTest, AFailedDraftIsToldAndTheChipShowsTheRuntimesState) {
    const QString Memory = QStringLiteral("model requires more system memory (5.6 GiB) than is available (2.1 GiB)");
    Server.set_reply("POST", "/api/chat", ModelServerStub::error(500, Memory));

    const qint64 Id = store_proposal();
    checked_screen();
    EXPECT_EQ(chip()->accessibleName(), QStringLiteral("Quillet Lite \u00B7 ready \u00B7 offline"));
    SectionsPanel* Panel = generate_executive_summary(Id);

    ASSERT_TRUE(wait_until([&] { return toasts().contains(Memory); }, 30000)) << toasts().toStdString();
    EXPECT_TRUE(toasts().contains(QStringLiteral("\u201CExecutive Summary\u201D got an offline draft.")));
    const QString Page = maker_editor(_screen.get())->document()->toPlainText();
    EXPECT_TRUE(Page.contains(OFFLINE_BANNER_PREFIX)) << Page.toStdString();
    EXPECT_FALSE(Page.contains(AI_BANNER_PREFIX)) << Page.toStdString();
    EXPECT_TRUE(wait_until(
        [this] {
            return chip()->accessibleName() == QStringLiteral("Quillet Lite \u00B7 offline drafting (low memory)");
        },
        10000))
        << chip()->accessibleName().toStdString();
    EXPECT_TRUE(wait_until([Panel] { return !SectionsPanelProbe::is_generating(*Panel); }, 20000));
}

// A slow model's draft shows while it streams in: the status line counts its words and a
// card under the section's heading shows the text so far, without the model's preamble and
// marks; the page itself changes once, when the checked draft is placed.
TEST_F(MakerAiChipTest, WhileADraftStreamsInItShowsUnderItsHeadingAndTheStatusLineCountsItsWords) {
    QStringList Pieces{QStringLiteral("Sure! Here is the Executive Summary:\n\n")};
    for (int Index = 0; Index < 40; ++Index) {
        Pieces.append(QStringLiteral("Girls in **Pune** finish school. "));
    }
    Server.set_reply("POST", "/api/chat", ModelServerStub::streamed_chat(Pieces, "stop", 50));
    const qint64 Id = store_proposal();
    checked_screen();
    SectionsPanel* Panel = generate_executive_summary(Id);
    ProposalEditor* Editor = maker_editor(_screen.get());
    const QString PageBefore = Editor->document()->toPlainText();
    EXPECT_TRUE(wait_until(
        [Panel] { return Panel->generation_status_label()->text().contains(QStringLiteral(" words so far")); }, 30000))
        << Panel->generation_status_label()->text().toStdString();
    EXPECT_TRUE(Panel->generation_status_label()->text().startsWith(
        QStringLiteral("Generating 1 of 1 \u00B7 \"Executive Summary\" \u00B7 ")));

    auto* Preview = Editor->viewport()->findChild<StreamingDraftPreview*>();
    ASSERT_NE(Preview, nullptr);
    ASSERT_TRUE(
        wait_until([Preview] { return Preview->shown_text().contains(QStringLiteral("finish school")); }, 30000));
    EXPECT_TRUE(Preview->isVisible());
    EXPECT_EQ(Preview->section_name(), QStringLiteral("Executive Summary"));
    EXPECT_TRUE(Preview->shown_text().startsWith(QStringLiteral("Girls in Pune finish school.")))
        << Preview->shown_text().toStdString();
    const QTextCursor Heading(Editor->document()->findBlockByNumber(0));
    EXPECT_GE(Preview->geometry().top(), Editor->caret_rect(Heading).bottom());
    EXPECT_EQ(Editor->document()->toPlainText(), PageBefore) << "nothing unchecked reaches the page";
    // A click on the card stays on the card: the caret keeps its place in the text.
    QTextCursor Caret(Editor->document());
    Editor->setTextCursor(Caret);
    for (QWidget* Part : {static_cast<QWidget*>(Preview->findChild<QLabel*>()), static_cast<QWidget*>(Preview)}) {
        ASSERT_NE(Part, nullptr);
        QTest::mouseClick(Part, Qt::LeftButton, {}, QPoint(2, 2));
        EXPECT_EQ(Editor->textCursor().position(), 0) << Part->metaObject()->className();
    }

    EXPECT_TRUE(wait_until([Panel] { return !SectionsPanelProbe::is_generating(*Panel); }, 30000));
    EXPECT_FALSE(Preview->isVisible());
    const QString Page = Editor->document()->toPlainText();
    EXPECT_TRUE(Page.contains(QStringLiteral("finish school"))) << Page.toStdString();
    EXPECT_FALSE(Page.contains(QStringLiteral("Sure!"))) << Page.toStdString();
}

// A model's draft with a figure nobody gave is placed as the model's, the figure marked to
// confirm, and the writer is told how many figures the section has to check.
TEST_F(MakerAiChipTest, AModelDraftsFiguresToConfirmAreMarkedAndCounted) {
    Server.set_reply(
        "POST", "/api/chat",
        ModelServerStub::chat(QStringLiteral("Last year we reached 4,500 families across Pune and Nashik. "
                                             "This year 40% of them will run their own water committees.")));
    const qint64 Id = store_proposal();
    checked_screen();
    SectionsPanel* Panel = generate_executive_summary(Id);
    const QString Told = QStringLiteral(
        "\u201CExecutive Summary\u201D has 2 figures to confirm: they are marked [confirm: \u2026] in red.");
    ASSERT_TRUE(wait_until([&] { return toasts().contains(Told); }, 30000)) << toasts().toStdString();
    const QString Page = maker_editor(_screen.get())->document()->toPlainText();
    EXPECT_TRUE(Page.contains(AI_BANNER_PREFIX)) << Page.toStdString();
    EXPECT_TRUE(Page.contains(QStringLiteral("[confirm: 4,500] families"))) << Page.toStdString();
    EXPECT_TRUE(Page.contains(QStringLiteral("[confirm: 40%] of them"))) << Page.toStdString();
    EXPECT_TRUE(wait_until([Panel] { return !SectionsPanelProbe::is_generating(*Panel); }, 20000));
}

TEST_F(MakerAiChipTest, PolishButtonSaysWhatAClickWillDoForTheOpenDocument) {
    _screen = std::make_unique<ProposalMakerScreen>();
    QPushButton* Button = maker_widget(_screen.get(), "RibbonAiPolishAll");
    EXPECT_EQ(Button->toolTip(), POLISH_TOOLTIP_WORDING);
    EXPECT_EQ(Button->accessibleName(), QStringLiteral("Improve the wording of the whole proposal"));

    struct Case {
        const char* Name;
        QString ImportedFrom;
        QString ImportKind;
        bool IsRegenerate;
    };
    for (const Case& Each : {Case{"filled proposal", QStringLiteral("their.docx"), QStringLiteral("proposal"), true},
                             Case{"written here", QString(), QString(), false},
                             Case{"import before kinds were kept", QStringLiteral("old.pdf"), QString(), true},
                             Case{"donor template", QStringLiteral("form.docx"), QStringLiteral("template"), false},
                             Case{"outline", QStringLiteral("outline.docx"), QStringLiteral("outline"), false}}) {
        SCOPED_TRACE(Each.Name);
        Proposal Record;
        Record.Title = QString::fromLatin1(Each.Name);
        Record.ImportedFrom = Each.ImportedFrom;
        Record.ImportKind = Each.ImportKind;
        ASSERT_TRUE(_screen->open_saved_proposal(static_cast<int>(ProposalRepository().save(Record))));
        EXPECT_EQ(Button->toolTip(), Each.IsRegenerate ? POLISH_TOOLTIP_REGENERATE : POLISH_TOOLTIP_WORDING);
        EXPECT_EQ(Button->accessibleName(), Each.IsRegenerate
                                                ? QStringLiteral("Regenerate every section of this imported proposal")
                                                : QStringLiteral("Improve the wording of the whole proposal"));
    }
}
