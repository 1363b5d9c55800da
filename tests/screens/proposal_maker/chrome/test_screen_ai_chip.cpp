// The AI status chip after the screen's readiness check and after a draft that met a
// failing model (and why the draft fell back), and the polish button's tooltip and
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
#include "tests/support/maker_model_screen_test.h"
#include "tests/support/maker_screen.h"
#include "tests/support/maker_widgets.h"
#include "tests/support/sections_panel_probe.h"
#include "widgets/feedback.h"

namespace {

class MakerAiChipTest : public MakerModelScreenTest {};

}  // namespace

struct ChipCase {
    const char* Name;
    std::function<void(MakerAiChipTest&)> Arrange;
    QString Text;
    bool IsReady;
};

void PrintTo(const ChipCase& Case, std::ostream* Out) {
    *Out << Case.Name;
}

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
