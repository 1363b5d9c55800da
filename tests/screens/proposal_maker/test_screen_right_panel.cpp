#include <gtest/gtest.h>

#include <QApplication>
#include <QFrame>
#include <QMouseEvent>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QSplitterHandle>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <memory>

#include "repositories/proposal_repository.h"
#include "screens/proposal_maker/screen.h"
#include "tests/support/proposal_maker_screens_test.h"

namespace {

class RightPanelTest : public ProposalMakerScreensTest {
protected:
    // A stored proposal, which the screen's first show opens.
    static void store_proposal() {
        Proposal Record;
        Record.Title = QStringLiteral("Clean Water for Kibera");
        Record.ContentHtml = QStringLiteral("<h1>Problem Statement</h1><p>Too few wells.</p>");
        ProposalRepository().save(Record);
    }

    static void show(ProposalMakerScreen* Screen) {
        Screen->resize(1280, 800);
        Screen->show();
        QApplication::processEvents();
        QApplication::processEvents();
    }

    ProposalMakerScreen* open_screen() {
        store_proposal();
        ProposalMakerScreen* Screen = make_screen();
        show(Screen);
        return Screen;
    }

    static QVariant stored(const QString& Key) { return QSettings().value(Key); }
};

// ---- Labels ---------------------------------------------------------------------------

TEST_F(RightPanelTest, ALabelGoesShortToTheStripAndWholeToTheRail) {
    ProposalMakerScreen* Screen = make_screen();
    struct Case {
        int Index;
        QString Full;
        QString Text;
        QString Tooltip;
    };
    const Case Cases[] = {
        {1, QStringLiteral("Donor Reqs (5/7)"), QStringLiteral("Donor Reqs \u2022"),
         QStringLiteral("Donor Reqs \u2014 5 of 7 met")},
        {1, QStringLiteral("Donor Reqs (7/7)"), QStringLiteral("Donor Reqs"),
         QStringLiteral("Donor Reqs \u2014 7 of 7 met")},
        {2, QStringLiteral("Budget \u26A0"), QStringLiteral("Budget \u2022"),
         QStringLiteral("Budget \u2014 does not add up")},
        {2, QStringLiteral("Budget (100%)"), QStringLiteral("Budget"), QStringLiteral("Budget \u2014 100%")},
        {2, QStringLiteral("Budget"), QStringLiteral("Budget"), QStringLiteral("Budget")},
    };
    for (const Case& Each : Cases) {
        Screen->_set_tab_label(Each.Index, Each.Full);
        EXPECT_EQ(Screen->right_tabs->tabText(Each.Index), Each.Text) << Each.Full.toStdString();
        EXPECT_EQ(Screen->right_tabs->tabToolTip(Each.Index), Each.Tooltip) << Each.Full.toStdString();
        EXPECT_EQ(Screen->right_panel_rail->tabText(Each.Index), Each.Full);
    }
    EXPECT_EQ(Screen->_tab_labels(), (QStringList{"Sections", "Donor Reqs (7/7)", "Budget", "Answers"}));

    // A longer label widens the measured strip.
    const int Before = Screen->_right_panel_strip_width;
    Screen->_set_tab_label(3, QStringLiteral("Answers to the donor's questions (12/12)"));
    EXPECT_GT(Screen->_right_panel_strip_width, Before);

    // Once the application quits, labels stay as they are.
    Screen->_on_app_about_to_quit();
    Screen->_set_tab_label(1, QStringLiteral("Donor Reqs (1/7)"));
    EXPECT_EQ(Screen->right_tabs->tabText(1), QStringLiteral("Donor Reqs"));
    EXPECT_EQ(Screen->right_panel_rail->tabText(1), QStringLiteral("Donor Reqs (7/7)"));
    EXPECT_EQ(Screen->_tab_state_labels.value(1), QStringLiteral("Donor Reqs (7/7)"));
}

TEST_F(RightPanelTest, TheStripIsMeasuredAndTabsElideOnlyBelowIt) {
    ProposalMakerScreen* Screen = make_screen();
    const int Strip = Screen->_right_panel_strip_width;
    EXPECT_GT(Strip, 0);
    EXPECT_GE(Screen->_right_panel_floor(), RIGHT_PANEL_DRAG_MIN_WIDTH);
    EXPECT_LE(Screen->_right_panel_floor(), Strip);
    EXPECT_EQ(Screen->right_panel_frame->minimumWidth(), Screen->_right_panel_floor());
    QTabBar* Bar = Screen->right_tabs->tabBar();
    Screen->_apply_tab_elide(Strip);
    EXPECT_EQ(Bar->elideMode(), Qt::ElideNone);
    Screen->_apply_tab_elide(Strip - 1);
    EXPECT_EQ(Bar->elideMode(), Qt::ElideRight);
    // Measuring puts the elided mode back.
    Screen->_measure_right_panel_strip();
    Screen->_measure_compressed_right_panel_strip();
    EXPECT_EQ(Bar->elideMode(), Qt::ElideRight);
    Screen->_apply_tab_elide(Strip);
    EXPECT_EQ(Bar->elideMode(), Qt::ElideNone);
}

// ---- Widths ---------------------------------------------------------------------------

TEST_F(RightPanelTest, DefaultSplitAndClampFollowTheFloorsAndTheEditorMinimum) {
    ProposalMakerScreen* Screen = make_screen();
    Screen->_right_panel_strip_width = 350;
    Screen->_right_panel_drag_floor = 180;
    struct Split {
        int Total;
        int Editor;
        int Panel;
    };
    const Split Splits[] = {
        {1400, 980, 420}, {1000, 640, 360}, {700, 520, 180},  {100, 0, 180},     {0, 0, 180},
        {-20, 0, 180},    {1275, 893, 382}, {1285, 899, 386}, {2000, 1400, 600},
    };
    for (const Split& Each : Splits) {
        EXPECT_EQ(Screen->default_split_sizes(Each.Total), std::make_pair(Each.Editor, Each.Panel)) << Each.Total;
    }
    EXPECT_EQ(Screen->_default_right_panel_width(), 420);
    Screen->_right_panel_strip_width = 460;
    EXPECT_EQ(Screen->default_split_sizes(1400), std::make_pair(940, 460));
    EXPECT_EQ(Screen->default_split_sizes(1275), std::make_pair(815, 460));
    EXPECT_EQ(Screen->_default_right_panel_width(), 460);

    Screen->editor_splitter->setHandleWidth(1);
    struct Clamp {
        int SplitterWidth;
        QVariant Width;
        int Expected;
    };
    const Clamp Clamps[] = {
        {1201, 700, 560},
        {1201, 300, 300},
        {1201, 150, 180},
        {1201, QVariant(), 180},
        {1201, QStringLiteral(""), 180},
        {1201, 450.7, 450},
        {800, 700, 180},
        {0, 700, 700},
    };
    for (const Clamp& Each : Clamps) {
        Screen->editor_splitter->resize(Each.SplitterWidth, 600);
        EXPECT_EQ(Screen->_clamped_panel_width(Each.Width), Each.Expected)
            << Each.SplitterWidth << " " << Each.Width.toString().toStdString();
    }
}

TEST_F(RightPanelTest, TheOpeningSplitIsSeventyThirtyOnceLaidOut) {
    ProposalMakerScreen* Screen = open_screen();
    ASSERT_TRUE(Screen->right_panel_frame->isVisible());
    EXPECT_FALSE(Screen->_is_default_split_pending);
    QSplitter* Splitter = Screen->editor_splitter;
    const auto [Editor, Panel] = Screen->default_split_sizes(Splitter->width() - Splitter->handleWidth());
    EXPECT_EQ(Splitter->sizes(), (QList<int>{Editor, Panel}));

    // While collapsed a requested split resizes nothing and is no longer pending.
    Screen->collapse_right_panel(true);
    Screen->_schedule_default_split();
    QApplication::processEvents();
    EXPECT_FALSE(Screen->_is_default_split_pending);
}

// ---- Collapse, expand, restore --------------------------------------------------------

TEST_F(RightPanelTest, CollapseStoresWidthAndModeAndExpandReopensAtTheStoredWidth) {
    ProposalMakerScreen* Screen = open_screen();
    Screen->right_tabs->setCurrentIndex(1);
    EXPECT_EQ(stored(RIGHT_PANEL_ACTIVE_TAB_SETTINGS_KEY).toInt(), 1);
    Screen->editor_splitter->setSizes({1280 - 500, 500});
    const int Width = Screen->_panel_width();

    QTest::mouseClick(Screen->collapse_panel_button, Qt::LeftButton);
    EXPECT_TRUE(Screen->is_right_panel_collapsed());
    EXPECT_TRUE(Screen->right_rail_column->isVisible());
    EXPECT_FALSE(Screen->right_panel_frame->isVisible());
    EXPECT_EQ(stored(RIGHT_PANEL_WIDTH_SETTINGS_KEY).toInt(), Width);
    EXPECT_TRUE(stored(RIGHT_PANEL_COLLAPSED_SETTINGS_KEY).toBool());
    EXPECT_EQ(Screen->right_panel_rail->count(), 4);
    EXPECT_EQ(Screen->right_panel_rail->currentIndex(), 1);

    // A second collapse writes nothing.
    QSettings().clear();
    Screen->collapse_right_panel(true);
    EXPECT_FALSE(stored(RIGHT_PANEL_COLLAPSED_SETTINGS_KEY).isValid());
    QSettings().setValue(RIGHT_PANEL_WIDTH_SETTINGS_KEY, Width);

    // A rail tab reopens the panel on that tab at the stored width; -1 and 4 keep the tab.
    emit Screen->right_panel_rail->TabActivated(2);
    QApplication::processEvents();
    EXPECT_FALSE(Screen->is_right_panel_collapsed());
    EXPECT_TRUE(Screen->right_panel_frame->isVisible());
    EXPECT_EQ(Screen->right_tabs->currentIndex(), 2);
    EXPECT_EQ(Screen->_panel_width(), Width);
    EXPECT_EQ(stored(RIGHT_PANEL_COLLAPSED_SETTINGS_KEY).toBool(), false);
    for (int Index : {-1, 4}) {
        Screen->expand_right_panel(Index);
        EXPECT_EQ(Screen->right_tabs->currentIndex(), 2);
    }

    // A drag of the handle stores the width it leaves.
    Screen->editor_splitter->setSizes({1280 - 450, 450});
    Screen->_on_splitter_moved();
    EXPECT_EQ(stored(RIGHT_PANEL_WIDTH_SETTINGS_KEY).toInt(), Screen->_panel_width());
}

TEST_F(RightPanelTest, HandleGesturesCollapseAndToggle) {
    ProposalMakerScreen* Screen = open_screen();
    QSplitterHandle* Handle = Screen->editor_splitter->handle(1);
    const QPoint Local(1, Handle->height() / 2);
    QMouseEvent Double(QEvent::MouseButtonDblClick, Local, Handle->mapToGlobal(Local), Qt::LeftButton, Qt::LeftButton,
                       Qt::NoModifier);
    QApplication::sendEvent(Handle, &Double);
    EXPECT_TRUE(Screen->is_right_panel_collapsed());
    QApplication::sendEvent(Handle, &Double);
    EXPECT_FALSE(Screen->is_right_panel_collapsed());
    QApplication::processEvents();

    // A press and a move 80 px right of the handle collapses the panel.
    const QPoint Far(80, Handle->height() / 2);
    QMouseEvent Press(QEvent::MouseButtonPress, Local, Handle->mapToGlobal(Local), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(Handle, &Press);
    QMouseEvent Move(QEvent::MouseMove, Far, Handle->mapToGlobal(Far), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Handle, &Move);
    EXPECT_TRUE(Screen->is_right_panel_collapsed());
    EXPECT_TRUE(stored(RIGHT_PANEL_COLLAPSED_SETTINGS_KEY).toBool());
}

TEST_F(RightPanelTest, ARestartRestoresModeAndTabFromTheStore) {
    struct Case {
        QVariant Tab;
        QVariant Collapsed;
        int ExpectedTab;
        bool ExpectedCollapsed;
    };
    const Case Cases[] = {
        {QVariant(), QVariant(), 0, false},
        {2, true, 2, true},
        {QStringLiteral("3"), QStringLiteral("TRUE"), 3, true},
        {9, 1, 0, true},
        {QStringLiteral("two"), QStringLiteral("yes"), 0, false},
        {QStringLiteral("1.5"), QStringLiteral("1"), 0, true},
    };
    for (const Case& Each : Cases) {
        QSettings Settings;
        Settings.clear();
        if (Each.Tab.isValid()) {
            Settings.setValue(RIGHT_PANEL_ACTIVE_TAB_SETTINGS_KEY, Each.Tab);
        }
        if (Each.Collapsed.isValid()) {
            Settings.setValue(RIGHT_PANEL_COLLAPSED_SETTINGS_KEY, Each.Collapsed);
        }
        Settings.sync();
        ProposalMakerScreen* Screen = make_screen();
        EXPECT_EQ(Screen->right_tabs->currentIndex(), Each.ExpectedTab) << Each.Tab.toString().toStdString();
        EXPECT_EQ(Screen->right_panel_rail->currentIndex(), Each.ExpectedTab);
        EXPECT_EQ(Screen->is_right_panel_collapsed(), Each.ExpectedCollapsed)
            << Each.Collapsed.toString().toStdString();
        // No proposal open: neither the panel nor the rail shows, in either mode.
        EXPECT_TRUE(Screen->right_panel_frame->isHidden());
        EXPECT_TRUE(Screen->right_rail_column->isHidden());
    }
}

TEST_F(RightPanelTest, ACollapsedRestartOpensOnTheRailAndExpandsToTheStoredWidth) {
    {
        QSettings Settings;
        Settings.setValue(RIGHT_PANEL_COLLAPSED_SETTINGS_KEY, true);
        Settings.setValue(RIGHT_PANEL_ACTIVE_TAB_SETTINGS_KEY, 1);
        Settings.setValue(RIGHT_PANEL_WIDTH_SETTINGS_KEY, QStringLiteral("not a width"));
    }
    ProposalMakerScreen* Screen = open_screen();
    EXPECT_TRUE(Screen->right_rail_column->isVisible());
    EXPECT_FALSE(Screen->right_panel_frame->isVisible());
    EXPECT_EQ(Screen->right_panel_rail->tabText(1), QStringLiteral("Donor Reqs"));
    QTest::mouseClick(Screen->expand_panel_button, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(Screen->right_tabs->currentIndex(), 1);
    // An unreadable stored width reads as none: the default width.
    EXPECT_EQ(Screen->_panel_width(), Screen->_clamped_panel_width(Screen->_default_right_panel_width()));
}

}  // namespace
