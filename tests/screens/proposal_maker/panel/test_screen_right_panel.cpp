#include <gtest/gtest.h>

#include <QApplication>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QSplitter>
#include <QSplitterHandle>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <algorithm>
#include <memory>

#include "desktop/look/theme.h"
#include "screens/proposal_maker/maker_constants.h"
#include "screens/proposal_maker/panel/panel_pages.h"
#include "screens/proposal_maker/panel/right_panel.h"
#include "screens/proposal_maker/panel/right_panel_rail.h"
#include "screens/proposal_maker/screen.h"
#include "storage/repositories/grant_call_repository.h"
#include "storage/repositories/proposal_repository.h"
#include "tests/support/maker_widgets.h"
#include "tests/support/proposal_maker_probe.h"
#include "tests/support/proposal_maker_screens_test.h"

namespace {

// The right panel's widgets as a person finds them on the screen.
struct PanelWidgets {
    explicit PanelWidgets(ProposalMakerScreen* Screen)
        : Splitter(maker_splitter(Screen)),
          Frame(maker_side_panel(Screen)),
          Tabs(maker_right_tabs(Screen)),
          Rail(maker_rail(Screen)),
          RailColumn(maker_widget<QWidget>(Screen, "RightRailColumn")),
          Collapse(maker_widget(Screen, "CollapsePanelButton")),
          Expand(maker_widget(Screen, "ExpandPanelButton")),
          Sections(maker_sections_panel(Screen)) {}

    int panel_width() const { return Splitter->sizes().value(1); }

    QSplitter* Splitter;
    QFrame* Frame;
    QTabWidget* Tabs;
    RightPanelRail* Rail;
    QWidget* RailColumn;
    QPushButton* Collapse;
    QPushButton* Expand;
    SectionsPanel* Sections;
};

class RightPanelTest : public ProposalMakerScreensTest {
protected:
    // A stored proposal, which the screen's first show opens.
    static void store_proposal(const QString& Html = QStringLiteral("<h1>Problem Statement</h1><p>Too few wells.</p>"),
                               std::optional<qint64> GrantCallId = std::nullopt) {
        Proposal Record;
        Record.Title = QStringLiteral("Clean Water for Kibera");
        Record.ContentHtml = Html;
        Record.GrantCallId = GrantCallId;
        ProposalRepository().save(Record);
    }

    static void show(ProposalMakerScreen* Screen, QSize Size = QSize(1280, 800)) {
        Screen->resize(Size);
        Screen->show();
        QApplication::processEvents();
        QApplication::processEvents();
    }

    ProposalMakerScreen* open_screen(QSize Size = QSize(1280, 800)) {
        store_proposal();
        ProposalMakerScreen* Screen = make_screen();
        show(Screen, Size);
        return Screen;
    }

    static QVariant stored(const QString& Key) { return QSettings().value(Key); }
};

// ---- Labels ---------------------------------------------------------------------------

TEST_F(RightPanelTest, ALabelGoesShortToTheStripAndWholeToTheRail) {
    ProposalMakerScreen* Screen = make_screen();
    RightPanel& Panel = ProposalMakerProbe::panel(*Screen);
    const PanelWidgets Widgets(Screen);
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
        Panel.set_tab_label(Each.Index, Each.Full);
        EXPECT_EQ(Widgets.Tabs->tabText(Each.Index), Each.Text) << Each.Full.toStdString();
        EXPECT_EQ(Widgets.Tabs->tabToolTip(Each.Index), Each.Tooltip) << Each.Full.toStdString();
        // What the dot means is said, not only shown on hover.
        EXPECT_EQ(Widgets.Tabs->tabBar()->accessibleTabName(Each.Index), Each.Tooltip) << Each.Full.toStdString();
        EXPECT_EQ(Widgets.Rail->tabText(Each.Index), Each.Full);
    }
    EXPECT_EQ(Panel.tab_labels(), (QStringList{"Sections", "Donor Reqs (7/7)", "Budget", "Answers"}));

    // A longer label widens the measured strip.
    const int Before = ProposalMakerProbe::tab_strip_width(*Screen);
    Panel.set_tab_label(3, QStringLiteral("Answers to the donor's questions (12/12)"));
    EXPECT_GT(ProposalMakerProbe::tab_strip_width(*Screen), Before);

    // Once the application quits, labels stay as they are.
    ProposalMakerProbe::begin_quit(Screen);
    Panel.set_tab_label(1, QStringLiteral("Donor Reqs (1/7)"));
    EXPECT_EQ(Widgets.Tabs->tabText(1), QStringLiteral("Donor Reqs"));
    EXPECT_EQ(Widgets.Rail->tabText(1), QStringLiteral("Donor Reqs (7/7)"));
}

// Below the strip's width the tabs narrow their sides and take short names; a panel dragged
// narrower still gives way by scrolling, each label whole with the mark that ends it; they
// are never cut.
TEST_F(RightPanelTest, TheStripIsMeasuredAndBelowItTheTabsGiveWayWholeNeverCut) {
    ProposalMakerScreen* Screen = open_screen();
    RightPanel& Panel = ProposalMakerProbe::panel(*Screen);
    const PanelWidgets Widgets(Screen);
    const int Strip = ProposalMakerProbe::tab_strip_width(*Screen);
    EXPECT_GT(Strip, 0);
    EXPECT_GE(Widgets.Frame->minimumWidth(), RIGHT_PANEL_DRAG_MIN_WIDTH);
    EXPECT_LE(Widgets.Frame->minimumWidth(), Strip);
    QTabBar* Bar = Widgets.Tabs->tabBar();
    Panel.apply_tab_elide(Strip);
    EXPECT_EQ(Bar->elideMode(), Qt::ElideNone);
    EXPECT_FALSE(Bar->usesScrollButtons());
    Panel.apply_tab_elide(Strip - 1);
    EXPECT_EQ(Bar->elideMode(), Qt::ElideNone);
    EXPECT_FALSE(Bar->usesScrollButtons()) << "narrower sides hold the strip";

    // A panel dragged narrower than the shortest strip keeps its whole labels when a new
    // label re-measures it, its mark included.
    const int Total = Widgets.Splitter->width() - Widgets.Splitter->handleWidth();
    const int Narrow = std::max(Widgets.Frame->minimumWidth(), RIGHT_PANEL_DRAG_MIN_WIDTH);
    ASSERT_LT(Narrow, Strip);
    Widgets.Splitter->setSizes({Total - Narrow, Narrow});
    Panel.on_splitter_moved();
    ASSERT_EQ(Widgets.panel_width(), Narrow);
    Panel.set_tab_label(1, QStringLiteral("Donor Reqs ") + TAB_ATTENTION_DOT);
    QApplication::processEvents();
    EXPECT_EQ(Bar->elideMode(), Qt::ElideNone);
    EXPECT_TRUE(Bar->usesScrollButtons());
    for (int Index = 0; Index < Bar->count(); ++Index) {
        EXPECT_GE(Bar->tabRect(Index).width(), Bar->fontMetrics().horizontalAdvance(Bar->tabText(Index)))
            << Bar->tabText(Index).toStdString();
    }
    const int Wider = ProposalMakerProbe::tab_strip_width(*Screen);
    Widgets.Splitter->setSizes({Total - Wider, Wider});
    Panel.on_splitter_moved();
    EXPECT_FALSE(Bar->usesScrollButtons());
}

// Beside the folded rail of a scaled screen (1366 x 768 at 150 %, 1920 x 1080 at 200 %) the
// page keeps its minimum and the panel gets some 220-260 px, less than the four tabs' whole
// strip: every tab still shows whole, with nothing to scroll, and a tab that shows a shorter
// word keeps its whole name in its tooltip and in what a screen reader says.
TEST_F(RightPanelTest, BesideAScaledScreensPageEveryTabShowsWholeWithoutScrolling) {
    store_proposal();
    ProposalMakerScreen* Screen = make_screen();
    const PanelWidgets Widgets(Screen);
    QTabBar* Bar = Widgets.Tabs->tabBar();
    const QStringList Names{"Sections", "Donor Reqs", "Budget", "Answers"};
    for (const int Width : {855, 904}) {
        SCOPED_TRACE(std::to_string(Width));
        show(Screen, QSize(Width, 540));
        QApplication::processEvents();
        ASSERT_LT(Widgets.panel_width(), ProposalMakerProbe::tab_strip_width(*Screen)) << "not narrower than the strip";
        EXPECT_FALSE(Bar->usesScrollButtons());
        const QRect Shown(Bar->mapTo(Widgets.Frame, QPoint(0, 0)), Bar->size());
        for (int Index = 0; Index < Bar->count(); ++Index) {
            const QRect Tab = Bar->tabRect(Index);
            EXPECT_TRUE(Bar->rect().contains(Tab)) << Index << " cut by the bar";
            EXPECT_TRUE(Widgets.Frame->rect().contains(Tab.translated(Shown.topLeft())))
                << Index << " cut by the panel";
            EXPECT_GE(Tab.width(), Bar->fontMetrics().horizontalAdvance(Bar->tabText(Index)));
            if (Bar->tabText(Index) != Names.at(Index)) {
                EXPECT_EQ(Bar->accessibleTabName(Index), Names.at(Index));
                EXPECT_EQ(Widgets.Tabs->tabToolTip(Index), Names.at(Index));
            }
        }
        // The rail and the stored labels keep the whole names.
        EXPECT_EQ(ProposalMakerProbe::panel(*Screen).tab_labels(), Names);
    }
    // Wide again, the strip shows the whole names as before.
    show(Screen, QSize(1280, 800));
    QApplication::processEvents();
    for (int Index = 0; Index < Bar->count(); ++Index) {
        EXPECT_EQ(Bar->tabText(Index), Names.at(Index));
    }
}

// The maker's first show makes only the page of the tab it shows; another tab's page is
// made when that tab first shows, or when its page is asked for, under its own label.
TEST_F(RightPanelTest, OnlyTheShownTabsPageIsMadeUntilAnotherTabShows) {
    const auto made = [](QWidget* Screen, const char* ClassName) {
        const QList<QWidget*> All = Screen->findChildren<QWidget*>();
        return std::count_if(All.cbegin(), All.cend(), [ClassName](const QWidget* Each) {
            return QLatin1String(Each->metaObject()->className()) == QLatin1String(ClassName);
        });
    };
    ProposalMakerScreen* Screen = open_screen();
    RightPanel& Panel = ProposalMakerProbe::panel(*Screen);
    const PanelWidgets Widgets(Screen);
    ASSERT_EQ(Widgets.Tabs->currentIndex(), 0);
    EXPECT_EQ(made(Screen, "BudgetPanel"), 0);
    EXPECT_EQ(made(Screen, "AnswerPanel"), 0);
    Panel.set_tab_label(Panel.budget_tab_index(), QStringLiteral("Budget \u26A0"));

    Widgets.Tabs->setCurrentIndex(Panel.budget_tab_index());
    QApplication::processEvents();
    EXPECT_EQ(made(Screen, "BudgetPanel"), 1);
    EXPECT_EQ(made(Screen, "AnswerPanel"), 0);
    QWidget* Budget = Widgets.Tabs->currentWidget();
    EXPECT_STREQ(Budget->metaObject()->className(), "BudgetPanel");
    EXPECT_TRUE(Budget->isVisible());
    EXPECT_TRUE(Budget->isEnabled());
    EXPECT_EQ(Budget->contentsMargins(), QMargins(8, 8, 8, 8));
    EXPECT_EQ(Widgets.Tabs->tabText(Panel.budget_tab_index()), QStringLiteral("Budget \u2022"));
    EXPECT_EQ(Widgets.Tabs->tabToolTip(Panel.budget_tab_index()), QStringLiteral("Budget \u2014 does not add up"));
    EXPECT_EQ(Widgets.Tabs->tabBar()->accessibleTabName(Panel.budget_tab_index()),
              QStringLiteral("Budget \u2014 does not add up"));
    EXPECT_EQ(Panel.budget_page(), Budget);
    // Asked for, the Answers page is made without its tab showing.
    QWidget* Answers = Panel.answer_page();
    EXPECT_STREQ(Answers->metaObject()->className(), "AnswerPanel");
    EXPECT_EQ(Widgets.Tabs->widget(Panel.answers_tab_index()), Answers);
    EXPECT_EQ(Widgets.Tabs->currentWidget(), Budget);
}

// The panel's collapse and expand buttons reached with Tab show the focus ring at 3:1 and
// more against the panel, and nothing at rest.
TEST_F(RightPanelTest, TheCollapseAndExpandButtonsShowTheFocusRing) {
    ProposalMakerScreen* Screen = open_screen();
    RightPanel& Panel = ProposalMakerProbe::panel(*Screen);
    const PanelWidgets Widgets(Screen);
    QApplication::setActiveWindow(Screen->window());
    ASSERT_TRUE(QTest::qWaitForWindowActive(Screen->window()));
    const auto edge_contrast = [](QPushButton* Button) {
        // Grabbed with the panel behind it, as it shows.
        const QImage Shot =
            Button->window()->grab(QRect(Button->mapTo(Button->window(), QPoint(0, 0)), Button->size())).toImage();
        double Strongest = 1.0;
        for (int X = 0; X < 3; ++X) {
            Strongest = std::max(
                Strongest, contrast_ratio(Shot.pixelColor(X, Shot.height() / 2).name(), QString(COLORS["chrome"])));
        }
        return Strongest;
    };
    for (const bool IsCollapsed : {false, true}) {
        if (IsCollapsed) {
            Panel.collapse_right_panel(false);
            QApplication::processEvents();
        }
        QPushButton* Button = IsCollapsed ? Widgets.Expand : Widgets.Collapse;
        SCOPED_TRACE(Button->objectName().toStdString());
        ASSERT_TRUE(Button->isVisible());
        Widgets.Sections->setFocus(Qt::OtherFocusReason);
        EXPECT_LT(edge_contrast(Button), 3.0);
        Button->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([Button] { return Button->hasFocus(); }, 5000));
        EXPECT_GE(edge_contrast(Button), 3.0);
    }
}

// ---- Widths ---------------------------------------------------------------------------

TEST(RightPanelWidths, DefaultSplitAndClampFollowTheFloorsAndTheEditorMinimum) {
    struct Split {
        int Total;
        int Comfortable;
        int Editor;
        int Panel;
    };
    const Split Splits[] = {
        {1400, 380, 980, 420},  {1000, 380, 640, 360}, {700, 380, 520, 180},  {100, 380, 0, 180},
        {0, 380, 0, 180},       {-20, 380, 0, 180},    {1275, 380, 893, 382}, {1285, 380, 899, 386},
        {2000, 380, 1400, 600}, {1400, 460, 940, 460}, {1275, 460, 815, 460},
    };
    for (const Split& Each : Splits) {
        EXPECT_EQ(split_sizes_for(Each.Total, Each.Comfortable, 180), std::make_pair(Each.Editor, Each.Panel))
            << Each.Total << " " << Each.Comfortable;
    }

    // Available is what a splitter SplitterWidth wide leaves beside the editor's minimum
    // and a 1 px handle.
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
        const int Available = Each.SplitterWidth > 0 ? Each.SplitterWidth - EDITOR_PANE_MIN_WIDTH - 1 : 0;
        EXPECT_EQ(clamp_panel_width(Each.Width, 180, Available), Each.Expected)
            << Each.SplitterWidth << " " << Each.Width.toString().toStdString();
    }
}

TEST_F(RightPanelTest, TheOpeningSplitIsSeventyThirtyOnceLaidOut) {
    ProposalMakerScreen* Screen = open_screen();
    RightPanel& Panel = ProposalMakerProbe::panel(*Screen);
    const PanelWidgets Widgets(Screen);
    ASSERT_TRUE(Widgets.Frame->isVisible());
    EXPECT_FALSE(Panel.is_default_split_pending());
    QSplitter* Splitter = Widgets.Splitter;
    const auto [Editor, Width] = Screen->default_split_sizes(Splitter->width() - Splitter->handleWidth());
    EXPECT_EQ(Splitter->sizes(), (QList<int>{Editor, Width}));

    // While collapsed a requested split resizes nothing and is no longer pending.
    Screen->collapse_right_panel(true);
    Panel.schedule_default_split();
    QApplication::processEvents();
    EXPECT_FALSE(Panel.is_default_split_pending());
}

// ---- Collapse, expand, restore --------------------------------------------------------

TEST_F(RightPanelTest, CollapseStoresWidthAndModeAndExpandReopensAtTheStoredWidth) {
    ProposalMakerScreen* Screen = open_screen();
    const PanelWidgets Widgets(Screen);
    Widgets.Tabs->setCurrentIndex(1);
    EXPECT_EQ(stored(RIGHT_PANEL_ACTIVE_TAB_SETTINGS_KEY).toInt(), 1);
    Widgets.Splitter->setSizes({1280 - 500, 500});
    const int Width = Widgets.panel_width();

    QTest::mouseClick(Widgets.Collapse, Qt::LeftButton);
    EXPECT_TRUE(Screen->is_right_panel_collapsed());
    EXPECT_TRUE(Widgets.RailColumn->isVisible());
    EXPECT_FALSE(Widgets.Frame->isVisible());
    EXPECT_EQ(stored(RIGHT_PANEL_WIDTH_SETTINGS_KEY).toInt(), Width);
    EXPECT_TRUE(stored(RIGHT_PANEL_COLLAPSED_SETTINGS_KEY).toBool());
    EXPECT_EQ(Widgets.Rail->count(), 4);
    EXPECT_EQ(Widgets.Rail->currentIndex(), 1);

    // A second collapse writes nothing.
    QSettings().clear();
    Screen->collapse_right_panel(true);
    EXPECT_FALSE(stored(RIGHT_PANEL_COLLAPSED_SETTINGS_KEY).isValid());
    QSettings().setValue(RIGHT_PANEL_WIDTH_SETTINGS_KEY, Width);

    // A rail tab reopens the panel on that tab at the stored width; -1 and 4 keep the tab.
    emit Widgets.Rail->TabActivated(2);
    QApplication::processEvents();
    EXPECT_FALSE(Screen->is_right_panel_collapsed());
    EXPECT_TRUE(Widgets.Frame->isVisible());
    EXPECT_EQ(Widgets.Tabs->currentIndex(), 2);
    EXPECT_EQ(Widgets.panel_width(), Width);
    EXPECT_EQ(stored(RIGHT_PANEL_COLLAPSED_SETTINGS_KEY).toBool(), false);
    for (int Index : {-1, 4}) {
        Screen->expand_right_panel(Index);
        EXPECT_EQ(Widgets.Tabs->currentIndex(), 2);
    }

    // A drag of the handle stores the width it leaves.
    Widgets.Splitter->setSizes({1280 - 450, 450});
    ProposalMakerProbe::panel(*Screen).on_splitter_moved();
    EXPECT_EQ(stored(RIGHT_PANEL_WIDTH_SETTINGS_KEY).toInt(), Widgets.panel_width());
}

TEST_F(RightPanelTest, HandleGesturesCollapseAndToggle) {
    ProposalMakerScreen* Screen = open_screen();
    QSplitterHandle* Handle = PanelWidgets(Screen).Splitter->handle(1);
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
        const PanelWidgets Widgets(Screen);
        EXPECT_EQ(Widgets.Tabs->currentIndex(), Each.ExpectedTab) << Each.Tab.toString().toStdString();
        EXPECT_EQ(Widgets.Rail->currentIndex(), Each.ExpectedTab);
        EXPECT_EQ(Screen->is_right_panel_collapsed(), Each.ExpectedCollapsed)
            << Each.Collapsed.toString().toStdString();
        // No proposal open: neither the panel nor the rail shows, in either mode.
        EXPECT_TRUE(Widgets.Frame->isHidden());
        EXPECT_TRUE(Widgets.RailColumn->isHidden());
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
    const PanelWidgets Widgets(Screen);
    EXPECT_TRUE(Widgets.RailColumn->isVisible());
    EXPECT_FALSE(Widgets.Frame->isVisible());
    EXPECT_EQ(Widgets.Rail->tabText(1), QStringLiteral("Donor Reqs"));
    QTest::mouseClick(Widgets.Expand, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(Widgets.Tabs->currentIndex(), 1);
    // An unreadable stored width reads as none: the default width.
    const int Default =
        std::max({RIGHT_PANEL_DEFAULT_WIDTH, RIGHT_PANEL_MIN_WIDTH, ProposalMakerProbe::tab_strip_width(*Screen)});
    const int Available = Widgets.Splitter->width() - EDITOR_PANE_MIN_WIDTH - Widgets.Splitter->handleWidth();
    EXPECT_EQ(Widgets.panel_width(), clamp_panel_width(Default, Widgets.Frame->minimumWidth(), Available));
}

// ---- At 1366 x 768 --------------------------------------------------------------------

// What a laptop screen shows: every tab label whole, the section names readable without a
// horizontal scroll bar, and the Generate label measured on the button it stands on.
TEST_F(RightPanelTest, AtLaptopSizeEveryTabLabelAndSectionNameIsWhole) {
    GrantCall Call;
    Call.Title = QStringLiteral("Water and sanitation 2027");
    Call.Checklist.append(
        make_checklist_item(QStringLiteral("Gender analysis"), QString(), QString(), QString(), false));
    Call.Checklist.append(
        make_checklist_item(QStringLiteral("Sustainability plan"), QString(), QString(), QString(), false));
    const qint64 CallId = GrantCallRepository().save(Call);
    store_proposal(QStringLiteral("<h1>Problem Statement</h1><p>Too few wells.</p>"
                                  "<h1>Monitoring, Evaluation, Accountability and Learning</h1><p>Plan.</p>"),
                   CallId);
    // The window first shows smaller than the screen (the panel at its floor), then takes
    // the whole screen; the tabs carry their states and a long name.
    ProposalMakerScreen* Screen = make_screen();
    show(Screen, QSize(700, 600));
    const PanelWidgets Widgets(Screen);
    ASSERT_TRUE(Widgets.Frame->isVisible());
    ProposalMakerProbe::panel(*Screen).set_tab_label(2, QStringLiteral("Budget \u26A0"));
    ProposalMakerProbe::panel(*Screen).set_tab_label(3, QStringLiteral("Answers from the library"));
    // A batch runs while the window grows: the Generate button is hidden meanwhile.
    QListWidget* List = Widgets.Sections->findChild<QListWidget*>();
    ASSERT_NE(List, nullptr);
    List->setCurrentRow(0);
    QApplication::processEvents();
    QPushButton* Generate = Widgets.Sections->findChild<QPushButton*>(QStringLiteral("GenerateButton"));
    ASSERT_NE(Generate, nullptr);
    const QString Whole = Generate->accessibleName();
    ASSERT_TRUE(Whole.startsWith(QStringLiteral("\u26A1 Generate ")));
    Widgets.Sections->set_generating(true);
    QApplication::processEvents();
    Screen->resize(1366, 768);
    QApplication::processEvents();
    EXPECT_GE(Widgets.panel_width(), ProposalMakerProbe::tab_strip_width(*Screen));

    QTabBar* Bar = Widgets.Tabs->tabBar();
    EXPECT_EQ(Bar->elideMode(), Qt::ElideNone);
    EXPECT_TRUE(Widgets.Tabs->tabText(1).startsWith(QStringLiteral("Donor Reqs")));
    for (int Index = 0; Index < Bar->count(); ++Index) {
        const QRect Tab = Bar->tabRect(Index);
        EXPECT_LE(Tab.right(), Bar->width()) << Index;
        EXPECT_GE(Tab.width(), Bar->fontMetrics().horizontalAdvance(Bar->tabText(Index))) << Index;
    }

    EXPECT_FALSE(List->horizontalScrollBar()->isVisible());
    for (int Row = 0; Row < List->count(); ++Row) {
        const QRect ItemRect = List->visualItemRect(List->item(Row));
        EXPECT_LE(ItemRect.right(), List->viewport()->width()) << Row;
        const SectionRow Shown = List->item(Row)->data(SECTION_ROW_ROLE).value<SectionRow>();
        const SectionRowFace Face = section_row_face(Shown);
        const SectionRowGeometry Geometry = section_row_geometry(Face, Shown.Name, ItemRect, List->font());
        // The name shows whole: wide enough, or wrapped into its height.
        const QFontMetrics Name(section_row_name_font(Face, List->font()));
        const int NameNeeds =
            Name.boundingRect(QRect(0, 0, Geometry.Name.width(), 1 << 20), Qt::TextWordWrap, Shown.Name).height();
        EXPECT_GE(Geometry.Name.height(), NameNeeds)
            << Shown.Name.toStdString() << " " << Geometry.Name.width() << "x" << Geometry.Name.height();
        EXPECT_LE(Geometry.Name.right(), List->viewport()->width()) << Row;
        // The badge shows whole on one line.
        if (!Face.BadgeText.isEmpty()) {
            EXPECT_GE(Geometry.Badge.width(),
                      QFontMetrics(section_row_badge_font(List->font())).horizontalAdvance(Face.BadgeText))
                << Face.BadgeText.toStdString();
            EXPECT_LE(Geometry.Badge.right(), List->viewport()->width()) << Row;
        }
    }

    // After the batch ends, the Generate label is measured on the shown button.
    Widgets.Sections->set_generating(false);
    // Once the row is laid out again (no repaint of the list in between).
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(Generate->text(), Whole);

    // A width the writer dragged below the labels' stays when the window changes size.
    const int Narrow = ProposalMakerProbe::tab_strip_width(*Screen) - 60;
    const int Total = Widgets.Splitter->width() - Widgets.Splitter->handleWidth();
    Widgets.Splitter->setSizes({Total - Narrow, Narrow});
    ProposalMakerProbe::panel(*Screen).on_splitter_moved();
    Screen->resize(1360, 768);
    QApplication::processEvents();
    EXPECT_LT(Widgets.panel_width(), ProposalMakerProbe::tab_strip_width(*Screen));
}

// A label that grows after the window took the screen (the budget stops adding up once the
// Budget Editor is closed, a requirement goes unmet) widens the panel to the labels again.
TEST_F(RightPanelTest, AtLaptopSizeTheTabLabelsStayWholeWhenALabelChanges) {
    ProposalMakerScreen* Screen = open_screen(QSize(700, 600));
    const PanelWidgets Widgets(Screen);
    ASSERT_TRUE(Widgets.Frame->isVisible());
    Screen->resize(1366, 768);
    QApplication::processEvents();
    ASSERT_GE(Widgets.panel_width(), ProposalMakerProbe::tab_strip_width(*Screen));
    RightPanel& Panel = ProposalMakerProbe::panel(*Screen);
    const struct {
        int Index;
        const char* Label;
    } Changes[] = {
        {2, "Budget \u26A0"},
        {1, "Donor Reqs (1/4)"},
        {3, "Answers (0/3)"},
        {2, "Budget (100%)"},
    };
    QTabBar* Bar = Widgets.Tabs->tabBar();
    for (const auto& Change : Changes) {
        Panel.set_tab_label(Change.Index, QString::fromUtf8(Change.Label));
        QApplication::processEvents();
        EXPECT_GE(Widgets.panel_width(), ProposalMakerProbe::tab_strip_width(*Screen)) << Change.Label;
        EXPECT_EQ(Bar->elideMode(), Qt::ElideNone) << Change.Label;
        for (int Index = 0; Index < Bar->count(); ++Index) {
            EXPECT_LE(Bar->tabRect(Index).right(), Bar->width()) << Change.Label << " " << Index;
            EXPECT_GE(Bar->tabRect(Index).width(), Bar->fontMetrics().horizontalAdvance(Bar->tabText(Index)))
                << Change.Label << " " << Index;
        }
    }
}

}  // namespace
