// The features that arrive later as the maker holds them: while only their null objects are
// there, their commands stand disabled with their tooltips; a feature put in their place
// enables them as it says, takes its tab's page and is connected to the screen.
#include <gtest/gtest.h>

#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTextCursor>
#include <memory>

#include "screens/proposal_maker/chrome/ribbon.h"
#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/maker_constants.h"
#include "screens/proposal_maker/panel/right_panel.h"
#include "screens/proposal_maker/panel/sections_controller.h"
#include "screens/proposal_maker/screen.h"
#include "tests/support/maker_screen.h"
#include "tests/support/maker_widgets.h"
#include "tests/support/proposal_maker_probe.h"
#include "tests/support/proposal_maker_screen_test.h"

namespace {

class FakeTemplates : public NullTemplates {
public:
    bool IsAvailable = false;
    int PickersOpened = 0;
    bool is_available() const override { return IsAvailable; }
    void open_template_picker() override { ++PickersOpened; }
    void become_available() {
        IsAvailable = true;
        emit AvailabilityChanged();
    }
};

class FakeImport : public NullImport {
public:
    using NullImport::NullImport;
    int ImportsStarted = 0;
    int Regenerations = 0;
    bool IsImported = false;
    bool is_available() const override { return true; }
    ImportState state() const override {
        ImportState State = NullImport::state();
        State.IsImportedProposal = State.IsImportedProposal || IsImported;
        return State;
    }
    void regenerate() override { ++Regenerations; }
    bool import_existing_proposal() override {
        ++ImportsStarted;
        return true;
    }
    void land() { emit ImportDocumentStarted(); }
};

class FakeAnswers : public NullAnswers {
public:
    int SnippetsSaved = 0;
    QStringList SectionsShown;
    void on_save_snippet_requested() override { ++SnippetsSaved; }
    void refresh_answer_panel(const QString& SectionName) override { SectionsShown.append(SectionName); }
    void relabel(const QString& Label) { emit TabLabelChanged(Label); }
};

class MakerFeaturesTest : public ProposalMakerScreenTest {
protected:
    ProposalMakerScreen* shown_screen() {
        ProposalMakerScreen* Screen = make_screen();
        Screen->resize(1280, 800);
        Screen->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(Screen));
        return Screen;
    }
};

}  // namespace

TEST_F(MakerFeaturesTest, CommandsOfAbsentFeaturesStandDisabledUntilTheirFeatureIsThere) {
    ProposalMakerScreen* Screen = shown_screen();
    // The shipped catalogue is there: the screen offers its templates.
    EXPECT_TRUE(maker_widget(Screen, "TemplatesButton")->isEnabled());
    EXPECT_TRUE(maker_widget(Screen, "EmptyStateTemplatesButton")->isEnabled());
    // Importing is there too.
    EXPECT_TRUE(maker_widget(Screen, "ImportButton")->isEnabled());
    EXPECT_TRUE(maker_widget(Screen, "EmptyStateImportButton")->isEnabled());
    ProposalMakerProbe::set_templates(*Screen, std::make_unique<NullTemplates>());
    ProposalMakerProbe::set_import(*Screen, std::make_unique<NullImport>(ProposalMakerProbe::open(Screen)));
    const struct {
        const char* Name;
        QPushButton* Button;
        QString ToolTip;
    } Commands[] = {
        {"header templates", maker_widget(Screen, "TemplatesButton"), TEMPLATES_BUTTON_TOOLTIP},
        {"empty state templates", maker_widget(Screen, "EmptyStateTemplatesButton"), TEMPLATES_BUTTON_TOOLTIP},
        {"header import", maker_widget(Screen, "ImportButton"), IMPORT_BUTTON_TOOLTIP},
        {"empty state import", maker_widget(Screen, "EmptyStateImportButton"), IMPORT_BUTTON_TOOLTIP},
    };
    for (const auto& Each : Commands) {
        SCOPED_TRACE(Each.Name);
        EXPECT_TRUE(Each.Button->isVisible());
        EXPECT_FALSE(Each.Button->isEnabled());
        EXPECT_EQ(Each.Button->toolTip(), Each.ToolTip);
    }

    // A catalogue that is not there yet keeps them disabled; once it says it is, they work.
    auto Templates = std::make_unique<FakeTemplates>();
    FakeTemplates* const TemplatesSeen = Templates.get();
    ProposalMakerProbe::set_templates(*Screen, std::move(Templates));
    EXPECT_FALSE(maker_widget(Screen, "TemplatesButton")->isEnabled());
    TemplatesSeen->become_available();
    EXPECT_TRUE(maker_widget(Screen, "TemplatesButton")->isEnabled());
    EXPECT_FALSE(maker_widget(Screen, "ImportButton")->isEnabled());
    auto Import = std::make_unique<FakeImport>(ProposalMakerProbe::open(Screen));
    FakeImport* const ImportSeen = Import.get();
    ProposalMakerProbe::set_import(*Screen, std::move(Import));
    for (const auto& Each : Commands) {
        SCOPED_TRACE(Each.Name);
        ASSERT_TRUE(Each.Button->isEnabled());
        QTest::mouseClick(Each.Button, Qt::LeftButton);
    }
    EXPECT_EQ(TemplatesSeen->PickersOpened, 2);
    EXPECT_EQ(ImportSeen->ImportsStarted, 2);
}

TEST_F(MakerFeaturesTest, AFeatureInPlaceOfTheNullOneTakesItsTabAndReachesTheScreen) {
    ProposalMakerScreen* Screen = shown_screen();
    ASSERT_TRUE(Screen->open_blank_proposal());
    QTabWidget* const Tabs = maker_right_tabs(Screen);
    const int Index = ProposalMakerProbe::panel(*Screen).answers_tab_index();
    const int Current = Tabs->currentIndex();
    const QPointer<QWidget> NullPage = Tabs->widget(Index);

    auto Answers = std::make_unique<FakeAnswers>();
    FakeAnswers* const AnswersSeen = Answers.get();
    ProposalMakerProbe::set_answers(*Screen, std::move(Answers));
    // The tab has not shown yet: its page is the new feature's once asked for.
    EXPECT_EQ(ProposalMakerProbe::panel(*Screen).answer_page(), AnswersSeen->tab_page());
    EXPECT_EQ(Tabs->widget(Index), AnswersSeen->tab_page());
    EXPECT_EQ(Tabs->tabText(Index), ANSWERS_TAB_LABEL);
    EXPECT_EQ(Tabs->currentIndex(), Current);
    QTRY_VERIFY(NullPage.isNull());

    // Its tab label and the selection toolbar's Save reach it through the screen.
    AnswersSeen->relabel(QStringLiteral("Answers (3 saved)"));
    EXPECT_EQ(Tabs->tabText(Index), ANSWERS_TAB_LABEL);
    EXPECT_EQ(Tabs->tabToolTip(Index), QStringLiteral("Answers \u2014 3 saved"));
    maker_editor(Screen)->setPlainText(QStringLiteral("Our community health workers visit every home."));
    QTextCursor Selection(maker_editor(Screen)->document());
    Selection.select(QTextCursor::Document);
    maker_editor(Screen)->setTextCursor(Selection);
    emit maker_editor(Screen)->SelectionActionRequested(SAVE_SNIPPET_ACTION_KEY);
    EXPECT_EQ(AnswersSeen->SnippetsSaved, 1);

    // An import that lands tells the main window through the screen.
    auto Import = std::make_unique<FakeImport>(ProposalMakerProbe::open(Screen));
    FakeImport* const ImportSeen = Import.get();
    ProposalMakerProbe::set_import(*Screen, std::move(Import));
    QSignalSpy Started(Screen, &ProposalMakerScreenBase::ImportDocumentStarted);
    ImportSeen->land();
    EXPECT_EQ(Started.count(), 1);
}

// The parts ask a feature for its work through the screen's roles: a feature put in place of
// another is the one they reach, and the old one is asked nothing more.
TEST_F(MakerFeaturesTest, ThePartsReachTheFeatureInPlaceNotTheOneBefore) {
    ProposalMakerScreen* Screen = shown_screen();
    open_blank_for_named_profile(*Screen, QStringLiteral("Lake Victoria Fisherfolk Network"));
    QPushButton* const PolishAll = maker_widget(Screen, "RibbonAiPolishAll");
    ASSERT_NE(PolishAll, nullptr);
    EXPECT_NE(PolishAll->accessibleName(), POLISH_NAME_REGENERATE);

    auto First = std::make_unique<FakeAnswers>();
    const QPointer<FakeAnswers> FirstSeen = First.get();
    ProposalMakerProbe::set_answers(*Screen, std::move(First));
    auto Answers = std::make_unique<FakeAnswers>();
    FakeAnswers* const AnswersSeen = Answers.get();
    ProposalMakerProbe::set_answers(*Screen, std::move(Answers));
    QTRY_VERIFY(FirstSeen.isNull());
    // The Sections panel's refresh tells the answer library in place which section holds the
    // caret.
    maker_editor(Screen)->setPlainText(QStringLiteral("Executive Summary\nWe train 40 fish traders."));
    ProposalMakerProbe::sections(*Screen).refresh_sections();
    ASSERT_FALSE(AnswersSeen->SectionsShown.isEmpty());

    // The imported proposal the new import feature reports: AI Polish All offers to
    // regenerate it, and a click asks that feature.
    auto Import = std::make_unique<FakeImport>(ProposalMakerProbe::open(Screen));
    Import->IsImported = true;
    FakeImport* const ImportSeen = Import.get();
    ProposalMakerProbe::set_import(*Screen, std::move(Import));
    ProposalMakerProbe::ribbon(*Screen).refresh_polish_button_tooltip();
    EXPECT_EQ(PolishAll->accessibleName(), POLISH_NAME_REGENERATE);
    ASSERT_TRUE(PolishAll->isEnabled());
    QTest::mouseClick(PolishAll, Qt::LeftButton);
    EXPECT_EQ(ImportSeen->Regenerations, 1);
}
