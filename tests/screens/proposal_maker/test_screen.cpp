#include "screens/proposal_maker/maker_constants.h"
#include "screens/proposal_maker/screen.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QSplitter>
#include <QSplitterHandle>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <memory>

#include "desktop/registry/screen_factory.h"
#include "platform/config.h"
#include "platform/unsaved_work.h"
#include "screens/proposal_maker/editor/editor.h"
#include "screens/proposal_maker/editor/header_footer_dialog.h"
#include "screens/proposal_maker/editor/page_setup.h"
#include "screens/proposal_maker/lifecycle/autosave.h"
#include "screens/proposal_maker/open_proposal.h"
#include "screens/proposal_maker/panel/right_panel.h"
#include "storage/context/app_context.h"
#include "tests/support/maker_widgets.h"
#include "tests/support/proposal_maker_probe.h"
#include "tests/support/proposal_maker_records.h"
#include "tests/support/proposal_maker_screens_test.h"
#include "tests/support/temp_home.h"
#include "utils/sqlite_db.h"
#include "widgets/dialogs.h"

namespace {

class MakerScreenTest : public ProposalMakerScreensTest {
protected:
    // Shows the screen as the main window does (not spontaneously) and lets it settle.
    static void show(ProposalMakerScreen* Screen, int Width = 1280, int Height = 800) {
        Screen->resize(Width, Height);
        Screen->show();
        QApplication::processEvents();
        QApplication::processEvents();
    }
};

}  // namespace

// ---- First show -----------------------------------------------------------------------

TEST_F(MakerScreenTest, FirstShowWithNothingStoredKeepsTheEmptyStateAndNeverRetries) {
    ProposalMakerScreen* Screen = make_screen();
    show(Screen);

    EXPECT_TRUE(ProposalMakerProbe::has_auto_opened(Screen));
    EXPECT_FALSE(ProposalMakerProbe::open(Screen).record());
    EXPECT_TRUE(maker_empty_state(Screen)->isVisible());
    EXPECT_FALSE(maker_splitter(Screen)->isVisible());
    EXPECT_FALSE(maker_widget<QWidget>(Screen, "RightRailColumn")->isVisible());
    EXPECT_EQ(maker_open_chooser(Screen)->currentText(), OPEN_PROPOSAL_PLACEHOLDER);

    // A proposal stored later is not opened by a later show.
    store_proposal(proposal_titled(QStringLiteral("Later")), QStringLiteral("2026-12-01T10:00:00"));
    Screen->hide();
    show(Screen);
    EXPECT_FALSE(ProposalMakerProbe::open(Screen).record());
}

TEST_F(MakerScreenTest, FirstShowOpensTheNewestOfAnyOrganisationWithThatOrganisationsProfile) {
    store_profile(DEFAULT_ORGANIZATION_ID, QStringLiteral("Asha Foundation"));
    store_profile(QStringLiteral("org-river"), QStringLiteral("River Trust"));
    store_proposal(proposal_titled(QStringLiteral("Older"), DEFAULT_ORGANIZATION_ID),
                   QStringLiteral("2026-11-01T09:00:00"));
    const qint64 Newest = store_proposal(proposal_titled(QStringLiteral("Newest"), QStringLiteral("org-river")),
                                         QStringLiteral("2026-12-01T09:00:00"));

    ProposalMakerScreen* Screen = make_screen();
    // Before the first show the chooser already names the proposal that will open.
    EXPECT_EQ(maker_open_chooser(Screen)->currentData().toLongLong(), Newest);
    show(Screen);

    ASSERT_TRUE(ProposalMakerProbe::open(Screen).record());
    EXPECT_EQ(ProposalMakerProbe::open(Screen).record()->Id, Newest);
    EXPECT_EQ(maker_title_field(Screen)->text(), QStringLiteral("Newest"));
    EXPECT_EQ(maker_open_chooser(Screen)->currentData().toLongLong(), Newest);
    EXPECT_TRUE(maker_editor(Screen)->toPlainText().contains(QStringLiteral("Newest body")));
    EXPECT_TRUE(maker_splitter(Screen)->isVisible());
    EXPECT_FALSE(maker_empty_state(Screen)->isVisible());
    // The profile used for drafting and export is the proposal's own organisation's.
    EXPECT_EQ(ProposalMakerProbe::open(Screen).organization_id(), QStringLiteral("org-river"));
    EXPECT_EQ(ProposalMakerProbe::open(Screen).profile().OrganizationId, QStringLiteral("org-river"));
    EXPECT_EQ(maker_profile_chooser(Screen)->currentText(), QStringLiteral("River Trust"));
}

TEST_F(MakerScreenTest, FirstShowOpensWithoutAGrantCallWhenItsCallIsMissing) {
    GrantCall Call;
    Call.Title = QStringLiteral("Water Grants 2027");
    const qint64 CallId = GrantCallRepository().save(Call);

    struct Case {
        const char* Name;
        std::optional<qint64> GrantCallId;
    };
    for (const Case& Each : {Case{"unlinked", std::nullopt}, Case{"deleted call", 987654}}) {
        Proposal Record = proposal_titled(QString::fromLatin1(Each.Name));
        Record.GrantCallId = Each.GrantCallId;
        store_proposal(Record, QStringLiteral("2026-12-0%1T09:00:00").arg(Each.GrantCallId ? 2 : 1));

        ProposalMakerScreen* Screen = make_screen();
        // The chooser starts on the newest call; opening the proposal moves it to none.
        EXPECT_EQ(maker_grant_call_chooser(Screen)->currentData().toLongLong(), CallId) << Each.Name;
        show(Screen);
        ASSERT_TRUE(ProposalMakerProbe::open(Screen).record()) << Each.Name;
        EXPECT_EQ(ProposalMakerProbe::open(Screen).record()->Title, QString::fromLatin1(Each.Name));
        EXPECT_FALSE(ProposalMakerProbe::open(Screen).grant_call()) << Each.Name;
        EXPECT_EQ(maker_grant_call_chooser(Screen)->currentIndex(), 0) << Each.Name;
        EXPECT_EQ(maker_grant_call_chooser(Screen)->currentText(), NO_GRANT_CALL_ITEM);
    }
}

TEST_F(MakerScreenTest, AHandOffBeforeTheFirstShowIsKept) {
    const qint64 Older =
        store_proposal(proposal_titled(QStringLiteral("Older")), QStringLiteral("2026-11-01T09:00:00"));
    store_proposal(proposal_titled(QStringLiteral("Newest")), QStringLiteral("2026-12-01T09:00:00"));

    ProposalMakerScreen* Screen = make_screen();
    EXPECT_FALSE(Screen->open_saved_proposal(424242));
    ASSERT_TRUE(Screen->open_saved_proposal(static_cast<int>(Older)));
    show(Screen);

    EXPECT_EQ(ProposalMakerProbe::open(Screen).record()->Id, Older);
    EXPECT_FALSE(ProposalMakerProbe::has_auto_opened(Screen));
    EXPECT_EQ(maker_open_chooser(Screen)->currentData().toLongLong(), Older);
}

// The first show's turn ends with the window shown: the most recent proposal, whose lookup
// reads the stored list (and a long one's length), is opened in the turn after it. A hand-off
// in between is kept.
TEST_F(MakerScreenTest, TheMostRecentOpensInTheTurnAfterTheFirstShow) {
    const qint64 Older =
        store_proposal(proposal_titled(QStringLiteral("Older")), QStringLiteral("2026-11-01T09:00:00"));
    const qint64 Newest =
        store_proposal(proposal_titled(QStringLiteral("Newest")), QStringLiteral("2026-12-01T09:00:00"));
    struct Case {
        const char* Name;
        std::optional<qint64> HandedOff;
        qint64 Opened;
    };
    for (const Case& Each : {Case{"nothing handed off", std::nullopt, Newest}, Case{"a hand-off", Older, Older}}) {
        ProposalMakerScreen* Screen = make_screen();
        Screen->resize(1280, 800);
        Screen->show();
        EXPECT_FALSE(ProposalMakerProbe::open(Screen).record()) << Each.Name;
        if (Each.HandedOff) {
            ASSERT_TRUE(Screen->open_saved_proposal(static_cast<int>(*Each.HandedOff))) << Each.Name;
        }
        QApplication::processEvents();
        QApplication::processEvents();
        ASSERT_TRUE(ProposalMakerProbe::open(Screen).record()) << Each.Name;
        EXPECT_EQ(ProposalMakerProbe::open(Screen).record()->Id, Each.Opened) << Each.Name;
    }
}

TEST_F(MakerScreenTest, AListingFailureOnTheFirstShowLeavesTheEmptyStateQuietly) {
    store_proposal(proposal_titled(QStringLiteral("Stored")), QStringLiteral("2026-12-01T09:00:00"));
    ProposalMakerScreen* Screen = make_screen();
    SqliteConnection(maker_db_path()).exec(QStringLiteral("DROP TABLE proposal_versions; DROP TABLE proposals;"));

    show(Screen);
    EXPECT_TRUE(ProposalMakerProbe::has_auto_opened(Screen));
    EXPECT_FALSE(ProposalMakerProbe::open(Screen).record());
    EXPECT_TRUE(maker_empty_state(Screen)->isVisible());
}

// ---- Commands and choosers ------------------------------------------------------------

TEST_F(MakerScreenTest, NewBlankOpensAStoredProposalLinkedToTheChosenCall) {
    GrantCall Call;
    Call.Title = QStringLiteral("Water Grants 2027");
    Call.DonorName = QStringLiteral("Rural Water Fund");
    const qint64 CallId = GrantCallRepository().save(Call);

    ProposalMakerScreen* Screen = make_screen();
    show(Screen);
    ASSERT_FALSE(ProposalMakerProbe::open(Screen).record());
    QTest::mouseClick(maker_widget(Screen, "EmptyStateNewBlankButton"), Qt::LeftButton);

    ASSERT_TRUE(ProposalMakerProbe::open(Screen).record());
    const std::optional<Proposal> Stored =
        ProposalRepository().get_by_id(*ProposalMakerProbe::open(Screen).record()->Id);
    ASSERT_TRUE(Stored);
    EXPECT_EQ(Stored->Title, QStringLiteral("Untitled Proposal"));
    EXPECT_EQ(Stored->GrantCallId, CallId);
    EXPECT_EQ(Stored->DonorName, QStringLiteral("Rural Water Fund"));
    EXPECT_EQ(maker_title_field(Screen)->text(), QStringLiteral("Untitled Proposal"));
    EXPECT_EQ(maker_open_chooser(Screen)->currentData().toLongLong(), *Stored->Id);
    EXPECT_TRUE(maker_splitter(Screen)->isVisible());
    EXPECT_TRUE(maker_side_panel(Screen)->isVisible());
}

TEST_F(MakerScreenTest, SwitchingProposalsStoresTheTypingOfTheOneLeft) {
    const qint64 First =
        store_proposal(proposal_titled(QStringLiteral("First")), QStringLiteral("2026-12-02T09:00:00"));
    const qint64 Second =
        store_proposal(proposal_titled(QStringLiteral("Second")), QStringLiteral("2026-12-01T09:00:00"));
    ProposalMakerScreen* Screen = make_screen();
    show(Screen);
    ASSERT_EQ(ProposalMakerProbe::open(Screen).record()->Id, First);

    maker_editor(Screen)->moveCursor(QTextCursor::End);
    QTest::keyClicks(maker_editor(Screen), QStringLiteral(" typed here"));
    const int SecondRow = maker_open_chooser(Screen)->findData(Second);
    maker_open_chooser(Screen)->setCurrentIndex(SecondRow);
    emit maker_open_chooser(Screen)->activated(SecondRow);

    EXPECT_EQ(ProposalMakerProbe::open(Screen).record()->Id, Second);
    EXPECT_TRUE(ProposalRepository().get_by_id(First)->ContentHtml.contains(QStringLiteral("typed here")));
    // The placeholder row opens nothing.
    emit maker_open_chooser(Screen)->activated(0);
    EXPECT_EQ(ProposalMakerProbe::open(Screen).record()->Id, Second);
}

TEST_F(MakerScreenTest, TitleEditsAreStoredTrimmedOrAsUntitled) {
    store_proposal(proposal_titled(QStringLiteral("Original")), QStringLiteral("2026-12-01T09:00:00"));
    ProposalMakerScreen* Screen = make_screen();
    show(Screen);
    for (const auto& [Typed, Expected] :
         {std::pair{"  Clean Water  ", "Clean Water"}, std::pair{"   ", "Untitled Proposal"}}) {
        maker_title_field(Screen)->setText(QString::fromLatin1(Typed));
        emit maker_title_field(Screen)->editingFinished();
        // Saved at once, the write landing on a worker.
        ProposalMakerProbe::saving(Screen).wait_for_pending_writes();
        EXPECT_EQ(ProposalRepository().get_by_id(*ProposalMakerProbe::open(Screen).record()->Id)->Title,
                  QString::fromLatin1(Expected));
    }
}

// The screen going down while the writer is typing a title: the focus leaves the field as the
// widgets go, and nothing reaches a store or a part on the way (saving is the window's job
// before it closes the screen).
TEST_F(MakerScreenTest, GoingDownWithTheFocusInTheTitleStoresNothing) {
    store_proposal(proposal_titled(QStringLiteral("Original")), QStringLiteral("2026-12-01T09:00:00"));
    ProposalMakerScreen* Screen = make_screen();
    show(Screen);
    ASSERT_TRUE(ProposalMakerProbe::open(Screen).is_open());
    const qint64 Id = *ProposalMakerProbe::open(Screen).record()->Id;
    QApplication::setActiveWindow(Screen);
    ASSERT_TRUE(QTest::qWaitForWindowActive(Screen));
    QLineEdit* Title = maker_title_field(Screen);
    Title->setFocus();
    QTRY_VERIFY(Title->hasFocus());
    Title->selectAll();
    QTest::keyClicks(Title, QStringLiteral("Half typed"));
    close_maker_screen(_screens.back());
    EXPECT_EQ(ProposalRepository().get_by_id(Id)->Title, QStringLiteral("Original"));
}

TEST_F(MakerScreenTest, HeaderAndFooterAreStoredOnlyWhenTheDialogIsSaved) {
    ProposalMakerScreen* Screen = make_screen();
    QStringList Boxes;
    bool IsAccepting = true;
    ScopedDialogHandlers Handlers({.Exec = [&](QDialog& Dialog) {
        if (auto* Box = qobject_cast<QMessageBox*>(&Dialog)) {
            Boxes.append(Box->windowTitle() + QStringLiteral(": ") + Box->text());
            return int(QMessageBox::Ok);
        }
        auto& Strips = dynamic_cast<HeaderFooterDialog&>(Dialog);
        Strips.findChild<QLineEdit*>(QStringLiteral("HeaderTextInput"))
            ->setText(QStringLiteral("  {title}\t{donor}  "));
        Strips.findChild<QLineEdit*>(QStringLiteral("FooterTextInput"))->setText(QStringLiteral("Asha Foundation"));
        Strips.findChild<QCheckBox*>(QStringLiteral("PageNumbersCheckbox"))->setChecked(false);
        return int(IsAccepting ? QDialog::Accepted : QDialog::Rejected);
    }});

    ProposalMakerProbe::pages(*Screen).on_header_footer_clicked();
    EXPECT_EQ(Boxes, QStringList{QStringLiteral("No Proposal Open: Open or start a proposal first.")});

    Screen->open_blank_proposal();
    const qint64 Id = *ProposalMakerProbe::open(Screen).record()->Id;
    IsAccepting = false;
    emit maker_editor(Screen)->HeaderFooterEditRequested();
    EXPECT_TRUE(ProposalRepository().get_by_id(Id)->HeaderText.isEmpty());
    EXPECT_TRUE(ProposalMakerProbe::open(Screen).record()->ShowPageNumbers);

    IsAccepting = true;
    emit maker_editor(Screen)->HeaderFooterEditRequested();
    const std::optional<Proposal> Stored = ProposalRepository().get_by_id(Id);
    EXPECT_EQ(Stored->HeaderText, QStringLiteral("{title}\t{donor}"));
    EXPECT_EQ(Stored->FooterText, QStringLiteral("Asha Foundation"));
    EXPECT_FALSE(Stored->ShowPageNumbers);
    // The sheets draw the strips of the record the dialog changed.
    EXPECT_EQ(maker_editor(Screen)->header_footer_proposal()->HeaderText, Stored->HeaderText);
}

// ---- Saving ---------------------------------------------------------------------------

TEST_F(MakerScreenTest, PendingTypingSurvivesARestartAndAFailedSaveIsNamed) {
    ProposalMakerScreen* Screen = make_screen();
    show(Screen);
    EXPECT_TRUE(Screen->save_pending_changes().isEmpty());  // nothing open, nothing to store
    Screen->open_blank_proposal();
    maker_editor(Screen)->setFocus();
    QTest::keyClicks(maker_editor(Screen), QStringLiteral("Our wells serve 4,000 people"));
    EXPECT_TRUE(Screen->save_pending_changes().isEmpty());

    ProposalMakerScreen* Restarted = make_screen();
    show(Restarted);
    ASSERT_TRUE(ProposalMakerProbe::open(Restarted).record());
    EXPECT_TRUE(maker_editor(Restarted)->toPlainText().contains(QStringLiteral("Our wells serve 4,000 people")));

    // A failure is raised, and the main window's flush names the screen.
    QTest::keyClicks(maker_editor(Restarted), QStringLiteral(" today"));
    SqliteConnection(maker_db_path()).exec(QStringLiteral("DROP TABLE proposal_versions; DROP TABLE proposals;"));
    EXPECT_ANY_THROW(Restarted->save_pending_changes());
    EXPECT_EQ(save_all_pending_work({Restarted}), QStringList{QStringLiteral("changes in ProposalMaker")});
}

// ---- Editor splitter and right panel --------------------------------------------------

TEST_F(MakerScreenTest, RightPanelHasFourTabsInAFixedOrder) {
    ProposalMakerScreen* Screen = make_screen();
    QStringList Labels;
    for (int Index = 0; Index < maker_right_tabs(Screen)->count(); ++Index) {
        Labels.append(maker_right_tabs(Screen)->tabText(Index));
    }
    EXPECT_EQ(Labels, (QStringList{"Sections", "Donor Reqs", "Budget", "Answers"}));
    EXPECT_EQ(maker_right_tabs(Screen)->widget(0), maker_sections_panel(Screen));
    EXPECT_EQ(maker_right_tabs(Screen)->widget(3), ProposalMakerProbe::panel(*Screen).answer_page());
    EXPECT_EQ(ProposalMakerProbe::panel(*Screen).donor_reqs_tab_index(), 1);
    EXPECT_EQ(ProposalMakerProbe::panel(*Screen).budget_tab_index(), 2);
    EXPECT_EQ(maker_splitter(Screen)->widget(1), maker_side_panel(Screen));
    EXPECT_FALSE(maker_splitter(Screen)->isCollapsible(0));
    EXPECT_FALSE(maker_splitter(Screen)->isCollapsible(1));
    EXPECT_EQ(maker_widget(Screen, "CollapsePanelButton")->size(), QSize(32, 32));
    EXPECT_EQ(maker_widget(Screen, "CollapsePanelButton")->accessibleName(), QStringLiteral("Collapse panel"));
    EXPECT_EQ(maker_rail(Screen)->minimumWidth(), RAIL_WIDTH_PX);
    EXPECT_EQ(maker_widget(Screen, "ExpandPanelButton")->size(), QSize(RAIL_WIDTH_PX, RAIL_WIDTH_PX));
}

TEST_F(MakerScreenTest, NoDragMakesTheEditorNarrowerThanItsMinimum) {
    store_proposal(proposal_titled(QStringLiteral("Open")), QStringLiteral("2026-12-01T09:00:00"));
    ProposalMakerScreen* Screen = make_screen();
    show(Screen, 1280, 800);
    QSplitter* Splitter = maker_splitter(Screen);
    ASSERT_TRUE(Splitter->isVisible());
    // The opening split: the panel at its comfortable width, the editor the rest.
    const auto [EditorWidth, PanelWidth] = Screen->default_split_sizes(Splitter->width() - Splitter->handleWidth());
    EXPECT_EQ(Splitter->sizes(), (QList<int>{EditorWidth, PanelWidth}));

    QSplitterHandle* Handle = Splitter->handle(1);
    for (int Offset : {-2000, -300, 2000, -2000}) {
        const QPoint Start(Handle->width() / 2, Handle->height() / 2);
        const QPoint End = Start + QPoint(Offset, 0);
        QMouseEvent Press(QEvent::MouseButtonPress, Start, Handle->mapToGlobal(Start), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(Handle, &Press);
        QMouseEvent Move(QEvent::MouseMove, End, Handle->mapToGlobal(End), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(Handle, &Move);
        QMouseEvent Release(QEvent::MouseButtonRelease, End, Handle->mapToGlobal(End), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(Handle, &Release);
        QApplication::processEvents();
        EXPECT_GE(maker_widget<QWidget>(Screen, "ProposalEditorArea")->width(), EDITOR_PANE_MIN_WIDTH) << Offset;
        EXPECT_GE(maker_side_panel(Screen)->width(), RIGHT_PANEL_DRAG_MIN_WIDTH) << Offset;
    }
}

TEST_F(MakerScreenTest, CollapseAndExpandSwapThePanelAndTheRailColumn) {
    store_proposal(proposal_titled(QStringLiteral("Open")), QStringLiteral("2026-12-01T09:00:00"));
    ProposalMakerScreen* Screen = make_screen();
    show(Screen);
    maker_right_tabs(Screen)->setCurrentIndex(2);

    QTest::mouseClick(maker_widget(Screen, "CollapsePanelButton"), Qt::LeftButton);
    EXPECT_TRUE(Screen->is_right_panel_collapsed());
    EXPECT_FALSE(maker_side_panel(Screen)->isVisible());
    EXPECT_TRUE(maker_widget<QWidget>(Screen, "RightRailColumn")->isVisible());
    EXPECT_EQ(maker_rail(Screen)->currentIndex(), 2);

    emit maker_rail(Screen)->TabActivated(1);
    EXPECT_FALSE(Screen->is_right_panel_collapsed());
    EXPECT_TRUE(maker_side_panel(Screen)->isVisible());
    EXPECT_FALSE(maker_widget<QWidget>(Screen, "RightRailColumn")->isVisible());
    EXPECT_EQ(maker_right_tabs(Screen)->currentIndex(), 1);

    Screen->collapse_right_panel();
    QTest::mouseClick(maker_widget(Screen, "ExpandPanelButton"), Qt::LeftButton);
    EXPECT_TRUE(maker_side_panel(Screen)->isVisible());
    EXPECT_EQ(maker_right_tabs(Screen)->currentIndex(), 1);  // the tab it showed last
}

// ---- Registration and context -------------------------------------------------------

// The registered builder makes the screen with the context it was given: every store on
// the context's database, none on the configured one.
TEST_F(MakerScreenTest, TheRegisteredScreenWorksOnTheContextsDatabase) {
    const QString OwnDb = home() + QStringLiteral("/elsewhere/own.db");
    GrantCall Call;
    Call.Title = QStringLiteral("Clean Wells 2027");
    const qint64 CallId = GrantCallRepository(OwnDb).save(Call);

    register_proposal_maker_screen(AppContext::for_program(OwnDb));
    std::unique_ptr<QWidget> Made = ScreenFactory::create(QStringLiteral("ProposalMaker"));
    auto* Screen = qobject_cast<ProposalMakerScreen*>(Made.get());
    ASSERT_NE(Screen, nullptr);
    _screens.emplace_back(static_cast<ProposalMakerScreen*>(Made.release()));
    EXPECT_NE(qobject_cast<ProposalMakerScreenBase*>(Screen), nullptr);
    EXPECT_NE(dynamic_cast<SavesPendingWork*>(Screen), nullptr);
    for (const QString& Path : {ProposalMakerProbe::services(Screen).Profiles.db_path(),
                                ProposalMakerProbe::services(Screen).GrantCalls.db_path(),
                                ProposalMakerProbe::services(Screen).Proposals.db_path(),
                                ProposalMakerProbe::services(Screen).Budgets.db_path(),
                                ProposalMakerProbe::services(Screen).Answers.db_path()}) {
        EXPECT_EQ(Path, OwnDb);
    }

    // The call stored in the context's file is the one a new proposal links to.
    ASSERT_TRUE(Screen->open_blank_proposal());
    maker_editor(Screen)->setPlainText(QStringLiteral("Water for Ward 7"));
    EXPECT_TRUE(Screen->save_pending_changes().isEmpty());
    const QList<Proposal> Stored = ProposalRepository(OwnDb).list_all();
    ASSERT_EQ(Stored.size(), 1);
    EXPECT_EQ(Stored.first().GrantCallId, CallId);
    EXPECT_TRUE(Stored.first().ContentHtml.contains(QStringLiteral("Water for Ward 7")));
    EXPECT_TRUE(ProposalRepository().list_all().isEmpty());
}
